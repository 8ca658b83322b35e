// The `map` command: the proximity map's window, settings and files.
#include <cstdio>
#include <cstring>

#include "analysis/proximity.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/panel_map_page.h"
#include "ui/panel_objects.h"
#include "ui/proximity_map_window.h"

namespace {

// Carries out the map command: the first word after it is matched against map_options, the index
// found is the enumerator, and cmd_map switches on it. The enumerators must therefore keep the
// order of that table, with MAP_UNKNOWN last as its length. Numbers sit one place lower than their
// words: in "map open 300 200" the count is 3 and ints[1] is 300, while words[2] is the same 300
// as text. Whatever the option, the panel's sliders are refreshed at the end.
enum MapOption {
    MAP_OPEN,
    MAP_CLOSE,
    MAP_DEMO,
    MAP_DISTANCE,
    MAP_CLDISTANCE,
    MAP_NBEADS,
    MAP_ANGLE_OPTION,
    MAP_SCALE,
    MAP_IMGOUT,
    MAP_ONTOP,
    MAP_OFFSET,
    MAP_SHIFT,
    MAP_UNTRAN,
    MAP_CMODE,
    MAP_HEATMAP,
    MAP_CSVOUT,
    MAP_MODE,
    MAP_UNKNOWN,
};

// Compared in this order: the first the typed word abbreviates wins.
const char* const map_options[] = {"open",   "close",  "demo",   "distance", "cldistance",
                                   "nbeads", "angle",  "scale",  "imgout",   "ontop",
                                   "offset", "shift",  "untran", "cmode",    "heatmap",
                                   "csvout", "mode"};

int map_option(const char* typed)
{
    for (int k = 0; k < MAP_UNKNOWN; ++k)
        if (is_abbrev(typed, map_options[k]))
            return k;
    return MAP_UNKNOWN;
}

struct ModeWord {
    const char* word;
    int mode;
};
const ModeWord mode_words[] = {{"edges", MAP_EDGES},     {"cylinders", MAP_EDGES},
                               {"beads", MAP_BEADS},     {"vertices", MAP_BEADS},
                               {"lattice", MAP_LATTICE}, {"angle", MAP_ANGLE}};

// The mode word 2 names, or 0.
int mode_from_word(const CommandWords& w)
{
    // Words are tried before numbers. A number counts when it equals one of the four modes, which
    // is how the map window's m key gets here; 0 tells set_mode that nothing matched.
    for (const ModeWord& m : mode_words)
        if (is_abbrev(w.words[2], m.word))
            return m.mode;
    if (w.kinds[1] & WORD_INTEGER)
        for (int mode : {MAP_EDGES, MAP_BEADS, MAP_LATTICE, MAP_ANGLE})
            if (w.ints[1] == mode)
                return mode;
    return 0;
}

void set_mode(const CommandWords& w, bool with_value)
{
    if (with_value) {
        int mode = mode_from_word(w);
        // An unknown word leaves the mode as it was; the map is still recomputed below, as it is
        // for "map mode" with no value.
        if (mode)
            map_mode = mode;
        else
            print_error("!unknown option %s, use one of: edges/cylinders beads/vertices lattice",
                        w.words[2]);
    }
    print_message("map mode is `%s'\n", map_mode_name());
    recompute_proximity_map_now();
    // The cursor's cell was chosen on the map before this command, and the view is redrawn to take
    // its mark away.
    hide_map_cursor();
    redraw_view_window();
}

void clamping_distance(const CommandWords& w, bool with_value, bool deprecated)
{
    if (with_value) {
        // Zero, negative and NaN values fail this test and leave the old distance in force.
        if (w.doubles[1] > 0) {
            map_cldist = w.doubles[1];
            recompute_proximity_map_now();
        } else {
            print_error("!loathsome value of %f for clamping distance, ignoring...", w.doubles[1]);
        }
    }
    if (deprecated)
        print_error("!keyword `%s' is deprecated, but I'll allow it this time.  Use `cldist' "
                    "instead",
                    w.words[1]);
    print_message("clipping distance is %.2f\n", map_cldist);
}

void set_heatmap(const CommandWords& w, bool with_value)
{
    if (with_value) {
        if (select_heatmap(w.ints[1]))
            recompute_proximity_map_now();
        else
            print_error("!shocking value of %d for heatmap", w.ints[1]);
    }
    print_message("current heatmap is %d\n", heatmap_number);
}

}  // namespace

void cmd_map(CommandWords& w)
{
    build_map_page();
    const char* option = w.count >= 1 ? w.words[1] : "";
    bool with_value = w.count >= 2;
    int kind = map_option(option);
    switch (kind) {
    case MAP_OPEN:
        open_map_window(w.ints[1], w.ints[2], w.count - 1);
        // The window opens with any number of beads, but the map is computed from 4 up, the limit
        // map_motion and draw_proximity_pair also apply.
        if (nbeads >= 4)
            recompute_proximity_map_now();
        break;
    case MAP_CLOSE:
        close_map_window();
        break;
    case MAP_DEMO:
        execute_command_text("<proximity_map_demo.qvs");
        break;
    case MAP_DISTANCE:
    case MAP_CLDISTANCE:
        clamping_distance(w, with_value, kind == MAP_DISTANCE);
        break;
    case MAP_NBEADS:
        // Stored without a recompute here, unlike the clamping distance.
        if (with_value)
            map_bead_limit = w.ints[1];
        print_message("Bead limit set to %d\n", map_bead_limit);
        break;
    case MAP_ANGLE_OPTION:
    case MAP_SCALE: {
        // One reference serves both options. They shape the picture at drawing time in
        // apply_map_transform, so a redraw is enough and the matrix stays.
        double& value = kind == MAP_SCALE ? map_scale : map_angle;
        if (with_value) {
            value = w.doubles[1];
            refresh_map_window();
        }
        print_message(kind == MAP_SCALE ? "map scale is %f\n" : "map angle is %f\n", value);
        break;
    }
    case MAP_IMGOUT:
        // The count passed on tells the writer whether a name was typed after the option.
        write_map_image(w.words[2], w.count - 1);
        break;
    case MAP_ONTOP:
        if (with_value)
            map_on_top = w.ints[1] != 0;
        print_message("proximity map on top of other windows: ");
        print_message(map_on_top ? "yes\n" : "no\n");
        break;
    case MAP_OFFSET:
        // A number left out counts as 0: "map offset" alone centres the picture.
        map_xoff = w.doubles[1];
        map_yoff = w.doubles[2];
        recompute_proximity_map_now();
        break;
    case MAP_SHIFT:
        // Its two numbers are read and used by nothing.
        recompute_proximity_map_now();
        break;
    case MAP_UNTRAN:
        // With these values apply_map_transform maps the n cells exactly onto the unit square.
        map_angle = map_yoff = map_xoff = 0;
        map_scale = 1;
        recompute_proximity_map_now();
        break;
    case MAP_CMODE:
    case MAP_HEATMAP:
        set_heatmap(w, with_value);
        break;
    case MAP_CSVOUT:
        write_map_csv(w.words[2], w.count - 1);
        break;
    case MAP_MODE:
        set_mode(w, with_value);
        break;
    default:
        print_error("!unknown option `%s'", option);
        break;
    }
    // The page's sliders show what the line may have changed.
    refresh_sliders();
}

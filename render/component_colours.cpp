// Component colours from the hue mapping, the colour command, and the saved
// set of display parameters behind parsave and parrestore.
#include "render/component_colours.h"
#include "knot/view_matrix.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "render/draw.h"
#include "render/surface.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Component colours come either from a hue series or from values stored by the colour command, and
// a mode for tubes and one for cylinders record which is in use. `cmd_colour` sends its words to
// the random choice, the lookup or `set_component_colours`, which handles switches and listings or
// works out a range and a colour for `store_colour`. Without force, the hue series overwrites the
// records only if neither kind of drawing uses stored colours. The second half keeps one set of
// display parameters, and one shared list drives both saving and restoring.
void colour_components(int force)
{
    if (!comps)
        return;
    int m = knot_drawing_mode;
    // A kind that is not being drawn counts as coloured by hue, so its mode cannot hold back the
    // refresh.
    bool tubes_by_hue = params.scmode == 2 || (m & (DRAW_SMOOTH_TUBES | DRAW_LINES)) == 0;
    bool cylinders_by_hue = params.ccmode == 2 || (m & (DRAW_CYLINDERS | DRAW_LINES)) == 0;
    if (!force && !(tubes_by_hue && cylinders_by_hue))
        return;
    for (int i = 0; i < ncomps; i++) {
        double* c = comps[i].colour;
        // The hue advances by a fixed amount per component: with `hstart` 0.1 and `hincr` 0.2,
        // component 3 gets 0.7.
        hue_colour_mapping(params.hstart + i * params.hincr, params.saturation, params.value,
                           &c[0], &c[1], &c[2]);
    }
}

// ---- colour ----

// The names are words 2 .. count; each component draws one of them.
static void randomize_colours(CommandWords& w)
{
    // The count includes the `-randomize` word itself, so two names make 3.
    if (w.count < 3) {
        print_error("!need at least two colour names");
        return;
    }
    int saved_silent = params.silent;
    params.silent = 1;
    for (int i = 0; i < ncomps; i++) {
        int k = rand_integer(2, w.count + 1);
        double* c = comps[i].colour;
        parse_colour_rgb(w.words[k], &c[0], &c[1], &c[2]);
    }
    // Restored before the next command runs, so that its message follows the user's own setting.
    params.silent = saved_silent;
    // Going through the command sets the mode that fits the current drawing and marks the view for
    // redrawing.
    execute_command_text("colour on");
}

static void print_component_colour(int i)
{
    const double* c = comps[i].colour;
    print_message("%d: %f %f %f\n", i, c[0], c[1], c[2]);
}

void colour_init()
{
    if (!comps)
        return;
    colour_components(1);
    // Cylinders take precedence when the drawing mode includes them, the same choice as in
    // `set_component_colours`.
    int mode = (knot_drawing_mode & DRAW_CYLINDERS) ? params.ccmode : params.scmode;
    if (mode == 4)
        params.dirty = 1;
}

// No argument or one: the switches, else the listing of one or all colours.
static void colour_switch_or_listing(CommandWords& w, int* mode, int n)
{
    static constexpr const char* switches[] = {"init", "auto", "off", "on"};
    int which = -1;
    // The first match wins, so an abbreviation that fits both `off` and `on` is taken as `off`.
    for (int k = 0; k < (int)std::size(switches) && which < 0; k++)
        if (is_abbrev(w.words[1], switches[k]))
            which = k;
    switch (which) {
    case 0:
        colour_init();
        return;
    case 1:
        *mode = 2;
        set_hue_increment();
        return;
    case 2:
        *mode = 2;
        print_message_text("Fancy colouring disabled.\n");
        params.dirty = 1;
        return;
    case 3:
        print_message_text("Fancy colouring enabled.\n");
        *mode = 4;
        params.dirty = 1;
        return;
    }
    // Brings the records up to date if they follow the hue series. It is not forced, so colours
    // set by hand and in use are listed as they stand.
    colour_components(0);
    if (w.count == 0) {
        for (int i = 0; i < ncomps; i++)
            print_component_colour(i);
        return;
    }
    // The records past the link exist up to the capacity; nothing beyond.
    if (n < 0 || n >= maxcomps - 2) {
        print_error("!Bad value of %d for component number.", n);
        return;
    }
    print_component_colour(n);
}

static void store_colour(int first, int last, const double rgb[3], const char* description)
{
    // The range is trimmed to the records that may be written: components -2 to 3 become 0 to 3.
    // The upper limit matches the listing, which refuses numbers from `maxcomps - 2` on.
    first = std::max(first, 0);
    last = std::min(last, maxcomps - 3);
    if (params.verbose) {
        if (first == last)
            print_message("Setting colour of component #%d to %s.\n", first, description);
        else
            print_message("Setting colour of components #%d to #%d to %s.\n", first, last,
                          description);
    }
    for (int i = first; i <= last; i++)
        std::copy(rgb, rgb + 3, comps[i].colour);
    params.dirty = 1;
}

static void set_component_colours(CommandWords& w)
{
    // A pointer, so that the code below sets the mode of whichever kind is being drawn.
    int* mode = (knot_drawing_mode & DRAW_CYLINDERS) ? &params.ccmode : &params.scmode;
    int n = is_abbrev(w.words[1], "last") ? ncomps - 1 : w.ints[0];
    if (w.count <= 1) {
        colour_switch_or_listing(w, mode, n);
        return;
    }
    if (w.count >= 6) {
        *mode = 4;
        print_error("!Bad parameters.");
        return;
    }

    // 2 and 4 arguments name one component or "all", 3 and 5 a range.
    bool range = w.count == 3 || w.count == 5;
    int first = n, last = n;
    if (range) {
        // The two ends may come in either order: `colour 5 2 red` colours components 2 to 5.
        first = std::min(n, w.ints[1]);
        last = std::max(n, w.ints[1]);
    } else if (is_abbrev(w.words[1], "all")) {
        first = 0;
        last = ncomps - 1;
    }
    // Where the colour begins. `words` counts arguments from 1 and the number arrays from 0, hence
    // `words[given + 1]` but `ints[given]`. In `colour 2 4 255 0 0`, `given` is 2 and `ints[2]` is
    // 255.
    int given = range ? 2 : 1;  // the words before the colour

    double rgb[3];
    std::string description;
    if (w.count <= 3) {
        const char* spec = w.words[given + 1];
        // A colour that cannot be parsed returns before the mode is touched, so the display stays
        // as it was.
        if (!parse_colour_rgb(spec, &rgb[0], &rgb[1], &rgb[2]))
            return;
        description = std::string("`") + spec + "'";
        *mode = 4;
    } else {
        *mode = 4;
        const int* ints = &w.ints[given];
        const double* values = &w.doubles[given];
        const uint8_t* kinds = &w.kinds[given];
        char text[160];
        // All three numbers must be integers to count as RGB on a scale of 0 to 255; a single real
        // makes the triple HSV. So `255 128 0` is stored as 1, 0.502, 0.
        if ((kinds[0] & 3) == WORD_INTEGER && (kinds[1] & 3) == WORD_INTEGER &&
            (kinds[2] & 3) == WORD_INTEGER) {
            for (int k = 0; k < 3; k++)
                rgb[k] = ints[k] / 255.0;
            snprintf(text, sizeof text, "RGB of (%d, %d, %d)", ints[0], ints[1], ints[2]);
        } else {
            hsv_to_rgb(values[0], values[1], values[2], &rgb[0], &rgb[1], &rgb[2]);
            snprintf(text, sizeof text, "HSV of (%f, %f, %f)", values[0], values[1],
                     values[2]);
        }
        description = text;
    }
    store_colour(first, last, rgb, description.c_str());
}

// -lookup NAME: the channels as reals and as integers, the parser kept quiet.
static void look_up_colour(CommandWords& w)
{
    const char* name = w.words[2];
    int saved_silent = params.silent;
    params.silent = 1;
    int r, g, b;
    double rd, gd, bd;
    int found = parse_colour_ints(name, &r, &g, &b, &rd, &gd, &bd);
    // The setting must be back before the result is printed, or the answer itself would fall under
    // the silence meant for the parser.
    params.silent = saved_silent;
    if (found)
        print_message("%f %f %f %d %d %d\n", rd, gd, bd, r, g, b);
    else
        print_error("!colour `%s' not found", name);
}

// colour ? | -randomize NAME NAME ... | -lookup NAME | [N | all | last | A B]
//        [init | auto | off | on | SPEC | R G B | H S V]
void cmd_colour(CommandWords& w)
{
    if (!comps)
        return;
    const char* word = w.words[1];
    if (word[0] == '?' && word[1] == '\0') {  // only the word alone lists the database
        // A local array, because the lookup is handed a buffer with its size and a string literal
        // must not be written to.
        char request[] = "?";
        lookup_named_colour(request, sizeof request, nullptr, nullptr, nullptr);
        return;
    }
    if (is_abbrev(word, "-randomize"))
        randomize_colours(w);
    else if (!is_abbrev(word, "-lookup"))
        set_component_colours(w);
    else
        look_up_colour(w);
}

// ---- parsave and parrestore ----


static DisplayParameters saved_display{};
static bool display_saved = false;  // a restore before any save changes nothing
static char* saved_draw_function = nullptr;

// Both directions in one list, so that save and restore cannot drift apart.
template <class Copy>
static void each_display_parameter(DisplayParameters& s, Copy copy)
{
    // To save one more parameter, give `DisplayParameters` a field and add one line here. `copy`
    // is generic, so numbers of different types and the whole view matrix go through the same
    // call.
    NamedParams& p = params;
    copy(s.trx, p.trx);
    copy(s.try_, p.try_);
    copy(s.par[0], p.par0);
    copy(s.par[1], p.par1);
    copy(s.par[2], p.par2);
    copy(s.par[3], p.par3);
    copy(s.par[4], p.par4);
    copy(s.par[5], p.par5);
    copy(s.scale, p.scale);
    copy(s.knot_drawing_mode, knot_drawing_mode);
    copy(s.cyl_rad, p.cyl_rad);
    copy(s.bead_radius, p.bead_radius);
    copy(s.nsegments, p.nsegments);
    copy(s.ncurve, p.ncurve);
    copy(s.view_matrix, view_matrix);
    copy(s.vcn, p.vcn);
    copy(s.vcA, p.vcA);
    copy(s.saturation, p.saturation);
    copy(s.hstart, p.hstart);
    copy(s.hincr, p.hincr);
    copy(s.value, p.value);
    copy(s.background, p.background);
    copy(s.verbose, p.verbose);
    copy(s.silent, p.silent);
    copy(s.broff, p.broff);
}

void save_display_parameters(DisplayParameters& kept)
{
    each_display_parameter(kept, [](auto& k, auto& live) { k = live; });
}

void restore_display_parameters(const DisplayParameters& kept)
{
    // The shared list takes its record by non-const reference, so restoring works on a copy and
    // leaves the caller's record unchanged.
    DisplayParameters copy = kept;
    each_display_parameter(copy, [](auto& k, auto& live) { live = k; });
}

// There is a single saved set: a new save replaces it, and a restore leaves it in place, so it can
// be restored again.
void cmd_parsave(int restore)
{
    if (!restore) {
        save_display_parameters(saved_display);
        // Exports follow the drawing function without graphics too.
        set_string(&saved_draw_function, draw_function_name);
        display_saved = true;
        return;
    }
    if (!display_saved) {
        print_error("no saved display parameters");
        return;
    }
    restore_display_parameters(saved_display);
    // The drawing function is not part of the shared list, so it is put back separately, by name.
    if (saved_draw_function && saved_draw_function[0])
        set_draw_function(saved_draw_function);
}

// parsave | parrestore
void cmd_parsave(CommandWords& w)
{
    // One handler serves both commands and tells them apart by the command word.
    cmd_parsave(is_abbrev(w.command, "parrestore") ? 1 : 0);
}

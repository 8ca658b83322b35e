// The Welkarn zoo: what "Load Zoo", "Find Now", the zoo pages and a pick do,
// over the knot zoo's picker.
#include "tangle/welkarn_zoo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "analysis/relax_drivers.h"
#include "construct/deform.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "runtime/paths.h"
#include "tangle/calculator.h"
#include "tangle/paths.h"
#include "tangle/rational.h"
#include "tangle/welkarn.h"
#include "ui/modes.h"
#include "ui/panel_objects.h"
#include "ui/zoo.h"

// Fills the zoo's grid from a Conway table (types 0 and 1) or a fraction list (types 2 to 4) and
// turns picks into solver values. Loading sets the type and starts the picker at a one-based entry
// number; picks then come back with such numbers, either to build a cell's knot (choose 0) or to
// take the entry over. Paging moves the start and loads again. The pick functions rely on the type
// and target left by the last load.
int welkarn_zoo_size = 5;
int welkarn_zoo_kind = 1;
double welkarn_zoo_tube_scale = 0.35;
double welkarn_zoo_tube_radius = 0.4;
// First entry of the page, indexed by zoo type. Only types 0 and 1 page through it; the fraction
// lists keep their own first.
int welkarn_zoo_offsets[4] = {0, 0, 0, 0};
int welkarn_zoo_type = 0;
int welkarn_conway_target = 0;
PanelObject* welkarn_zoo_prev_button = nullptr;
PanelObject* welkarn_zoo_next_button = nullptr;

// Which fraction list each list zoo type shows.
enum { LIST_DISTANCE_1 = 0, LIST_F1G1 = 1, LIST_F2G2 = 2 };

static void impossible(const char* place)
{
    print_error("!Impossible (or at least extremely unlikely) situation. (%s)", place);
}

static void set_step_buttons(int enabled)
{
    // The buttons may still be null; a redraw is asked for only when the state really changes.
    for (PanelObject* b : {welkarn_zoo_prev_button, welkarn_zoo_next_button})
        if (b && b->enabled != enabled) {
            b->enabled = enabled;
            b->needs_redraw = 1;
            post_window_redisplay(PANEL_WINDOW);
        }
}

// Called again after a choice, since building the cells overwrites both the scale and the tube
// radius.
static void set_zoo_tubes()
{
    params.scale = welkarn_zoo_tube_scale;
    params.cyl_rad = welkarn_zoo_tube_radius;
}

// The caption the zoo shows under a cell, without the line end.
static void set_caption(const char* text)
{
    snprintf(zoo_picker_caption, sizeof zoo_picker_caption, "%s", text);
    size_t n = strlen(zoo_picker_caption);
    if (n > 0 && zoo_picker_caption[n - 1] == '\n')
        zoo_picker_caption[n - 1] = 0;
}

// N(p/q) through the calculator, or the tangle p/q itself for key ".".
static void build_rational_knot(int p, int q, char key = 'N')
{
    params.cyl_rad = 0.4;
    tangle_make_fraction(p, q);
    tangle_calc_apply(key);
}

static ConwayTable* current_table()
{
    return conway_tables ? &conway_tables[conway_table_index] : nullptr;
}

void welkarn_zoo_kind_changed()
{
    // An offset into one table means nothing in another, so every zoo starts again at its first
    // entry.
    std::fill(std::begin(welkarn_zoo_offsets), std::end(welkarn_zoo_offsets), 0);
    if (welkarn_zoo_kind == 1 || welkarn_zoo_kind == 2)
        conway_table_index = welkarn_zoo_kind - 1;
}

void welkarn_load_zoo(int type)
{
    start_relaxation(0);
    for (const char* line : {"sphere off", "colour off", "txt init", "select off", "scenery off", "mode s"})
        execute_command_text(line);
    set_zoo_tubes();
    set_idle_function(MODE_NORMAL);
    execute_command_text("string");
    welkarn_zoo_type = type;
    // Stepping is off after each load; only a pick from the distance-1 list turns it on.
    set_step_buttons(0);
    if (type > 4 || type < 0)
        return;
    int start = 0;
    if (type == 2 || type == 3) {
        FractionList* list = fraction_list(type == 2 ? LIST_F1G1 : LIST_F2G2);
        list->windowed = 1;
        // The target must be set before the command runs. With size 5 and first 50 the line reads
        // "construct dozo 25 50".
        dozo_target = list;
        char line[64];
        snprintf(line, sizeof line, "construct dozo %d %d", welkarn_zoo_size * welkarn_zoo_size, list->first);
        execute_command_text(line);
        start = list->first;
    } else if (type == 4) {
        if (!knot_distance_neighbours())
            return;
        start = fraction_list(LIST_DISTANCE_1)->first;
    } else {
        ConwayTable* table = current_table();
        // An empty table is loaded on first use; if that fails or it stays empty, no picker
        // starts.
        if (!table || (table->count == 0 && !conway_table_load()) || table->count == 0)
            return;
        welkarn_conway_target = type;
        start = welkarn_zoo_offsets[type];
    }
    // The picker counts from 1, the offsets from 0.
    zoo_start_picker(start + 1, welkarn_zoo_size, welkarn_zoo_size, 3);
}

void welkarn_zoo_page(int direction)
{
    int step = welkarn_zoo_size * welkarn_zoo_size;
    if (direction == 0)
        step = -step;
    int type = welkarn_zoo_type;
    if (type == 0 || type == 1) {
        ConwayTable* table = current_table();
        int count = table ? table->count : 0;
        int& offset = welkarn_zoo_offsets[type];
        // The min comes before the max so that short tables end at 0. With 60 entries and a step
        // of 25 the offset goes 0, 25, 35 and stays there; with 10 entries it would be -15 and
        // becomes 0.
        offset = std::max(std::min(offset + step, count - step), 0);
    } else if (type >= 2 && type <= 4) {
        FractionList* list = fraction_list(type == 4 ? LIST_DISTANCE_1 : type == 2 ? LIST_F1G1 : LIST_F2G2);
        // A complete list stops at its last page, which may be partly filled: 40 entries, first 25
        // and step 25 stay at 25. A windowed list has no upper limit here.
        if (!list->windowed && list->first + step >= list->count)
            step = 0;
        list->first = std::max(list->first + step, 0);
    }
    welkarn_load_zoo(type);
}

void welkarn_zoo_pick(int n, int choose)
{
    if (n <= 0)
        return;
    if (welkarn_zoo_type >= 2) {
        welkarn_list_pick(n, choose);
        return;
    }
    ConwayTable* table = current_table();
    if (!table || table->count <= 0)
        return;
    // Numbers past the end wrap round: in a table of 60, n = 61 shows entry 0.
    int i = (n - 1) % table->count;
    const ConwayEntry& e = table->entries[i];
    char caption[MESSAGE_BUFFER_SIZE];
    snprintf(caption, sizeof caption, "%d: %s   %d/%d\n", i, e.label, e.p, e.q);
    set_caption(caption);
    if (choose == 0) {
        if (welkarn_zoo_mode == 2) {
            build_rational_knot(e.p, e.q);
            return;
        }
        params.scale = 0.35;
        params.cyl_rad = 0.9;
        // Emptied before loading, so that ncomps == 0 afterwards means the file gave no knot.
        // Error messages are held back meanwhile, as there is a fallback.
        delete_component(0, "all", 1);
        complain_on_failure = 0;
        zoo_load_link(e.file_name);
        complain_on_failure = 1;
        if (ncomps == 0)  // not in the catalogue: built instead
            build_rational_knot(e.p, e.q);
        if (e.mirrored)
            scale_link(0, nullptr, 3, 1, 1, -1);
        return;
    }
    print_message_text(caption);
    execute_command_text("delete all");
    set_zoo_tubes();
    if (welkarn_conway_target == 0) {
        welkarn_A = e.p;
        welkarn_B = e.q;
    } else if (welkarn_conway_target == 1) {
        welkarn_Z = e.p;
        welkarn_V = e.q;
    } else {
        impossible("welkarn_zoo_pick");
        return;
    }
    welkarn_check_fractions();
    refresh_sliders();
}

void welkarn_list_pick(int n, int choose)
{
    if (n < 1)
        return;
    int i = n - 1;
    FractionList* list = nullptr;
    int *p_target = nullptr, *q_target = nullptr;
    char key = '.';
    switch (welkarn_zoo_type) {
    case 4:
        list = fraction_list(LIST_DISTANCE_1);
        set_step_buttons(1);
        if (list)
            list->current = i;
        p_target = &welkarn_Z;
        q_target = &welkarn_V;
        key = 'N';
        break;
    case 3:
        list = fraction_list(LIST_F2G2);
        p_target = &welkarn_f2;
        q_target = &welkarn_g2;
        break;
    case 2:
        list = fraction_list(LIST_F1G1);
        p_target = &welkarn_f1;
        q_target = &welkarn_g1;
        break;
    default:
        impossible("welkarn_list_pick");
        return;
    }
    if (!list) {
        print_error("!ctsfrz: null");
        return;
    }
    // A windowed list holds only the entries from first on. With first 25, pick 26 gives i = 25
    // and then index 0; the caption adds first again and shows 26.
    if (list->windowed)
        i -= list->first;
    // Grid cells beyond the end of the list arrive here too; the old knot is deleted so that it
    // does not show in them.
    if (i < 0 || i >= list->count || !list->numerators) {
        execute_command_text("delete all");
        set_caption("---");
        print_error("!index out of bounds.");
        return;
    }
    int p = list->numerators[i], q = list->denominators[i];
    const ConwayEntry* entry = conway_table_find(p, q);
    char caption[MESSAGE_BUFFER_SIZE];
    snprintf(caption, sizeof caption, "%d: %s %d/%d", i + 1 + (list->windowed ? list->first : 0),
             entry ? entry->label : "", p, q);
    set_caption(caption);
    if (choose == 0) {
        build_rational_knot(p, q, key);
        return;
    }
    *p_target = p;
    *q_target = q;
    execute_command_text("delete all");
    set_zoo_tubes();
    welkarn_check_fractions();
    refresh_sliders();
    // Choosing from the complete distance-1 list also starts the solver at once, which makes each
    // step button press solve the next neighbour.
    if (welkarn_zoo_type == 4 && !list->windowed)
        welkarn_solve();
}

void welkarn_zoo_step(int step)
{
    FractionList* list = fraction_list(LIST_DISTANCE_1);
    if (!list || (!list->numerators && list->count == 0))
        return;
    if (list->count < 1) {
        print_error("!Absurd size for distance 1 zoo!");
        return;
    }
    // Wraps both ways: with 10 entries, -1 from 0 gives 9 and +1 from 9 gives 0. The second
    // addition covers steps below -count, where % leaves a negative remainder.
    int n = ((step + list->count + list->current) % list->count + list->count) % list->count;
    welkarn_list_pick(n + 1, 1);
}

// The zoo's target for its prompt: the distance-1 list sets Z and V.
static int zoo_target()
{
    return welkarn_zoo_type == 4 ? 1 : welkarn_zoo_type;
}

void welkarn_zoo_setup()
{
    welkarn_zoo_pick_hook = welkarn_zoo_pick;
    welkarn_zoo_target_hook = zoo_target;
}

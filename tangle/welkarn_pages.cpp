// The Welkarn pages of the control panel: Dyna (relaxation inside and
// outside the sphere), R and X (the fractions, the solver and the zoo) and
// the examples, each built once; their callbacks and preference lines.
#include "tangle/welkarn_pages.h"

#include <cstdarg>
#include <string>
#include <cstring>
#include <strings.h>

#include "analysis/forces.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/scripts.h"
#include "runtime/window_table.h"
#include "tangle/calc_page.h"
#include "tangle/paths.h"
#include "tangle/welkarn.h"
#include "tangle/welkarn_zoo.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

// Builds four control-panel pages over the solver's globals and turns their buttons, rollers and
// boxes into commands or parameter changes. Each page function runs its body once, sets `building`
// so that the widget makers attach to the right subpanel, and places its rows downward from the
// top. Widgets hold pointers to the variables they show, so code that changes a fraction elsewhere
// has to refresh the sliders. Pointers to some widgets are kept so that later callbacks can enable
// or disable them, and they are null until their page exists. `welkarn_pages_install` connects all
// this to the panel, the `tsolver` command and the preferences.
double welkarn_dyna_inside_hooke = 2.0, welkarn_dyna_inside_charge = 1.5;
double welkarn_dyna_outside_hooke = 1.0, welkarn_dyna_outside_charge = 15.0;
// On/off states of the buttons "relax inside", "relax outside" and "relax all", in that order. At
// most one stays set after `welkarn_dyna_masses`.
int welkarn_dyna_states[3] = {0, 0, 0};
// 1 draws the graph in 2D and any other value in 3D; the drawing flag itself is derived in
// `welkarn_dist_graph_changed`.
int welkarn_dist_graph = 1;
int welkarn_switch_to_x_on_load = 1;
// `example_rows` overwrites this for each group, so after the examples page is built it holds the
// last group's row length.
int welkarn_examples_per_row = 5;
PanelObject* welkarn_radius_slider = nullptr;
// Indexed by example number, the same number the button passes to `welkarn_example_load`. Entries
// stay null until the examples page is built.
PanelObject* welkarn_example_buttons[WELKARN_EXAMPLES] = {};

namespace {

constexpr uint32_t WELKARN_MASK = 1u << CP_WELKARN;
// One bit for each page. The page function puts its own into `building` before it makes any
// widget.
constexpr int DYNA_PAGE = 2, R_PAGE = 4, X_PAGE = 8, EXAMPLES_PAGE = 16;
constexpr int ROLLER = SLIDER_HORIZONTAL | SLIDER_LINEAR | SLIDER_WHEEL;
constexpr int LOG_ROLLER = SLIDER_HORIZONTAL | SLIDER_LOG | SLIDER_WHEEL;
constexpr int SLIDER = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG_SLIDER = SLIDER_HORIZONTAL | SLIDER_LOG;
constexpr double ROLLER_WIDTH = 74, ROW_HEIGHT = 10;

constexpr const char* ZOO_KIND_LABELS = " knot| link| new1| new2";
constexpr const char* ZOO_MODE_LABELS = " cat| rat";
constexpr const char* DIST_GRAPH_LABELS = " 2D| 3D";

// The defaults the preference lines are written against.
constexpr int DEFAULT_ZOO_SIZE = 5, DEFAULT_ZOO_MODE = 1, DEFAULT_DIST_GRAPH = 1;
constexpr double DEFAULT_TUBE_SCALE = 0.35, DEFAULT_TUBE_RADIUS = 0.4;

static int run_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
static int run_line(const char* format, ...)
{
    char line[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return page_line_runner(line);
}

// ---- widget makers: one page, one subpanel ----

int32_t building = 0;  // the subpanel the widgets being made belong to

PanelObject* label(const char* text, double x, double y, double width = 60, double height = 10)
{
    return make_subpanel_label(text, WELKARN_MASK, building, x, y, width, height);
}

// `state`, when given, is the variable behind an on/off button, with `text` and `off_text` as its
// two labels. Plain push buttons leave both null.
PanelObject* button(const char* text, void (*callback)(int), int code, double x, double y,
                    double width, double height = ROW_HEIGHT, int* state = nullptr,
                    const char* off_text = nullptr)
{
    PackedColour colour = panel_colours.button;
    return make_subpanel_button(state, callback, code, text, off_text, colour, x, y, width, height,
                                colour, WELKARN_MASK, building);
}

// Give exactly one of `value` and `int_value` and null for the other; which one is set tells
// whether the slider moves a real or a whole number.
PanelObject* slider(int style, double* value, int* int_value, const char* text,
                    void (*callback)(), double x, double y, double width, double min, double max)
{
    return make_subpanel_slider(style, value, int_value, text, callback, WELKARN_MASK, x, y,
                                ROW_HEIGHT, width, min, max, building);
}

PanelObject* radio(int style, int* value, const char* labels, RadioCallback callback, double x,
                   double y, double item_size, double height)
{
    return make_subpanel_radio_button(style, value, labels, callback, WELKARN_MASK, building, x, y,
                                      item_size, height);
}

// A check box is a radio button of style 1 with a single label; the real radio groups on these
// pages use style 0.
PanelObject* check_box(int* value, const char* text, RadioCallback callback, double x, double y,
                       double item_size = 8, double height = 8)
{
    return radio(1, value, text, callback, x, y, item_size, height);
}

void disable(PanelObject* o)
{
    if (o)
        o->enabled = 0;
}

// ---- callback adapters for the toolkit's signatures ----

void solve_pressed(int)
{
    welkarn_solve();
}

void load_zoo_pressed(int type)
{
    // Types 0 to 3 are the knot rows A/B, Z/V, f1/g1 and f2/g2. Type 4 comes from the "Find Now"
    // button of the X page.
    welkarn_load_zoo(type);
}

void path_to_unknot_pressed(int)
{
    rpath_path_to_unknot();
}

void random_pressed(int)
{
    welkarn_random();
}

void toggle_nodes_pressed(int)
{
    welkarn_toggle_nodes();
}

void filter_changed(int, int*)
{
    welkarn_filter_f2g2_changed();
}

void auto_radius_changed(int, int*)
{
    welkarn_auto_radius_changed();
}

void zoo_kind_changed(int, int*)
{
    welkarn_zoo_kind_changed();
}

void dist_graph_changed(int, int*)
{
    welkarn_dist_graph_changed();
}

// The parts the R and X pages share: a knot's rollers under their "Load Zoo".
struct KnotRows {
    const char* title;
    double top;        // the title's y; the hint 10 below, the rollers 22 below
    int zoo_type;
    // These point at the solver's own globals, so a roller changes the fraction directly and there
    // is no copy to write back.
    int *numerator, *denominator;
    const char *numerator_label, *denominator_label;
};

// The "Load Zoo" button and both rollers, so callers can disable them.
struct KnotWidgets {
    PanelObject* load_zoo;
    PanelObject* rollers[2];
};

// Takes up 22 units below the title: a row at 263 has its hint and zoo button at 253 and its
// rollers at 241. The R page starts the next row 34 lower, at 229.
KnotWidgets knot_rows(const KnotRows& row)
{
    label(row.title, 4, row.top);
    label("Use rollers or click for zoo --> ", 4, row.top - 10);
    KnotWidgets w{};
    w.load_zoo = button("Load Zoo", load_zoo_pressed, row.zoo_type, 108, row.top - 10, 48);
    // Every roller move runs `welkarn_check_fractions`, so the Solve state follows the values and
    // the old browsing position is dropped. The f and g rollers use the same callback although
    // only A/B and Z/V are tested.
    w.rollers[0] = slider(ROLLER, nullptr, row.numerator, row.numerator_label,
                          welkarn_check_fractions, 4, row.top - 22, ROLLER_WIDTH, -6, 6);
    w.rollers[1] = slider(ROLLER, nullptr, row.denominator, row.denominator_label,
                          welkarn_check_fractions, 82, row.top - 22, ROLLER_WIDTH, -6, 6);
    return w;
}

// The zoo size slider, the kind and mode radios and the "zoo mode" label, at y.
void zoo_controls(double y)
{
    slider(SLIDER, nullptr, &welkarn_zoo_size, " zoo size", nullptr, 4, y, 80, 3, 9);
    // Radio heights are the item size times the number of labels: 4 x 6.857 = 27.428 for the kinds
    // and 2 x 6.857 = 13.714 for the modes. The taller group starts one mode-group height lower so
    // that their tops line up.
    radio(0, &welkarn_zoo_kind, ZOO_KIND_LABELS, zoo_kind_changed, 89, y - 13.714, 6.857, 27.428);
    radio(0, &welkarn_zoo_mode, ZOO_MODE_LABELS, nullptr, 114, y, 6.857, 13.714);
    label("zoo mode", 134, y, 50, 15);
}

void zoo_page_buttons(double y)
{
    button("zoo up", welkarn_zoo_page, 0, 4, y, 35);
    button("zoo down", welkarn_zoo_page, 1, 43, y, 35);
}

// Kept so that the "filter f2/g2" box can enable and disable them together.
PanelObject* f2g2_widgets[3];  // the third "Load Zoo" and the f2, g2 rollers

// ---- examples ----

struct ExampleGroup {
    // Both ends are included, so a group needs last - first + 1 names; 10 to 39 fills all 30
    // places. The numbers run on from group to group without a gap and also index
    // `welkarn_example_buttons`, which must therefore hold at least 63 entries.
    int first, last;       // button numbers
    const char* prefix;    // of the file the button loads: prefix, text, ".k"
    int per_row;
    const char* names[30];
};

// In button order; a group of shortest paths changes its row length at 52.
const ExampleGroup example_groups[] = {
    {0, 9, "rpath", 5,
     {"011", "022", "033", "044", "055", "066", "077", "088", "099", "126"}},
    {10, 39, "neigh", 5,
     {"000-07", "000-11", "000-20", "000-30", "000-70", "001-10", "001-25", "001-50",
      "002-10", "002-25", "002-50", "003-10", "003-25", "003-50", "004-25", "004-50",
      "005-25", "006-20", "007-20", "007-99", "008-99", "009-89", "010-77", "016-333",
      "020-200", "020-99", "056-251", "082-43", "096-268", "102-10"}},
    {40, 51, "spath", 4,
     {"1-1_3-1_D2", "1-1_3-2_D2", "1-1_5-3_D2", "1-1_7-1_D3", "1-1_7-6_D3", "13-1_13-12_D12",
      "2tref_D3", "3-1_5-1_D1+2", "5-1_5-4_D4", "5-3_13-8_D2", "5-4_3-1_D3", "9-1_9-8_D8"}},
    {52, 62, "spath", 8, {"A", "B", "C", "D8", "E", "F", "J", "M", "N", "P", "Q"}},
};

const ExampleGroup* example_group(int n)
{
    for (const ExampleGroup& g : example_groups)
        if (n >= g.first && n <= g.last)
            return &g;
    // Reached for numbers outside 0 to 62; callers have to test for null.
    return nullptr;
}

bool file_on_read_path(const char* name)
{
    FILE* file = nullptr;
    if (!open_in_path_quietly(name, "r", &file) || !file)
        return false;
    fclose(file);
    return true;
}

void example_pressed(int n)
{
    welkarn_example_load(n);
}

// Lays out buttons first..last from the row below y; returns the last row's y.
double example_rows(const ExampleGroup& g, double y)
{
    welkarn_examples_per_row = g.per_row;
    // Divides a width of 160 with gaps of 4 between the buttons and at both edges. Five in a row
    // gives (160 - 24) / 5 = 27.2, four gives 35 and eight gives 15.5.
    double width = (160 - 4.0 * (welkarn_examples_per_row + 1)) / welkarn_examples_per_row;
    double x = 4;
    int in_row = 0;
    y -= 14;
    for (int n = g.first; n <= g.last; ++n) {
        // The row is broken before a button is placed, not after, so a group that exactly fills
        // its last row does not open an empty one, and the returned y is that of a row in use.
        if (in_row == welkarn_examples_per_row) {
            in_row = 0;
            x = 4;
            y -= 14;
        }
        const char* name = nullptr;
        char file[64];
        welkarn_example_file(n, &name, file, sizeof file);
        PanelObject* o = button(name, example_pressed, n, x, y, width);
        // The test is made once, while the page is being built; a file that turns up later does
        // not enable its button.
        if (!file_on_read_path(file))
            disable(o);
        welkarn_example_buttons[n] = o;
        x += width + 4;
        ++in_row;
    }
    return y;
}

// A script of the pages: one on the read path wins over the shipped one.
void run_page_script(const char* name)
{
    if (file_on_read_path(name))
        run_line("<%s", name);
    else
        run_script_in_folder(folders[RESOURCE_FOLDER], name);
}

bool built(bool& done)
{
    // With graphics off, `done` is left clear, so a page asked for too early can still be built
    // later. Once built, later calls return at once.
    if (done || !graphics_enabled)
        return false;
    done = true;
    return true;
}

}  // namespace

// Example 12 lies in the group starting at 10, so it takes name 12 - 10 = 2, "000-20", and the
// file "neigh000-20.k". The name points into the static table and outlives the call; for an
// unknown number both outputs are left untouched.
bool welkarn_example_file(int n, const char** name, char* file, int size)
{
    const ExampleGroup* g = example_group(n);
    if (!g)
        return false;
    *name = g->names[n - g->first];
    snprintf(file, (size_t)size, "%s%s.k", g->prefix, *name);
    return true;
}

// ---- the pages ----

void welkarn_dyna_panel()
{
    static bool done = false;
    if (!built(done))
        return;
    // Must come before the first widget, since the makers read it at each call.
    building = DYNA_PAGE;
    label("Welkarn-Dyna", 4, 275, 60, 15);
    int* states = welkarn_dyna_states;
    button("stop relaxing", welkarn_dyna_masses, 0, 4, 263, 48, ROW_HEIGHT, &states[0],
           "relax inside");
    label("using parameters:", 56, 263, 48, 10);
    slider(LOG_ROLLER, &welkarn_dyna_inside_charge, nullptr, " charge", welkarn_dyna_inside_params,
           4, 251, ROLLER_WIDTH, 0.01, 2);
    slider(LOG_ROLLER, &welkarn_dyna_inside_hooke, nullptr, " hooke", welkarn_dyna_inside_params,
           82, 251, ROLLER_WIDTH, 0.01, 2);
    button("stop relaxing", welkarn_dyna_masses, 1, 4, 227, 48, ROW_HEIGHT, &states[1],
           "relax outside");
    label("using parameters:", 56, 227, 48, 10);
    slider(LOG_ROLLER, &welkarn_dyna_outside_charge, nullptr, " charge",
           welkarn_dyna_outside_params, 4, 215, ROLLER_WIDTH, 0.01, 2);
    slider(LOG_ROLLER, &welkarn_dyna_outside_hooke, nullptr, " hooke",
           welkarn_dyna_outside_params, 82, 215, ROLLER_WIDTH, 0.01, 2);
    // Passes code 3 but shows `states[2]`. Code 2 of the callback is "everything off" and has no
    // button on this page.
    button("stop relaxing", welkarn_dyna_masses, 3, 4, 191, 48, ROW_HEIGHT, &states[2],
           "relax all");
    slider(LOG_ROLLER, nullptr, &params.dstep, " dstep", nullptr, 4, 167, ROLLER_WIDTH, 1, 10);
    label("Sphere radius (Welkarn-X only)", 4, 146, 40, 10);
    check_box(&welkarn_dyna_auto_set, " auto set", auto_radius_changed, 4, 131);
    welkarn_radius_slider = slider(LOG_SLIDER, &welkarn_dyna_radius, nullptr, " radius",
                                   welkarn_radius_changed, 35, 131, 121, 1, 14);
    // The slider is usable only while auto set is off. `welkarn_auto_radius_changed` applies the
    // same rule when the box is clicked.
    if (welkarn_radius_slider)
        welkarn_radius_slider->enabled = welkarn_dyna_auto_set ? 0 : 1;
}

void welkarn_r_panel()
{
    static bool done = false;
    if (!built(done))
        return;
    welkarn_setup();
    building = R_PAGE;
    label("Welkarn-R", 4, 275, 60, 15);
    knot_rows({"Enter first knot, N(A/B)", 263, 0, &welkarn_A, &welkarn_B, " A", " B"});
    knot_rows({"Enter second knot, N(Z/V)", 229, 1, &welkarn_Z, &welkarn_V, " Z", " V"});
    knot_rows({"Choose", 195, 2, &welkarn_f1, &welkarn_g1, " f1", " g1"});
    // Only this row's widgets are kept, because it is the only one that the filter box switches on
    // and off.
    KnotWidgets f2 = knot_rows({"Choose", 161, 3, &welkarn_f2, &welkarn_g2, " f2", " g2"});
    f2g2_widgets[0] = f2.load_zoo;
    f2g2_widgets[1] = f2.rollers[0];
    f2g2_widgets[2] = f2.rollers[1];
    for (PanelObject* o : f2g2_widgets)
        if (o)
            o->enabled = welkarn_filter_f2g2 ? 1 : 0;
    check_box(&welkarn_filter_f2g2, " filter f2/g2", filter_changed, 4, 127);
    check_box(&welkarn_set_bead_masses, " set bead masses", nullptr, 39, 127);
    check_box(&welkarn_filter_duplicates, " filter duplicates", nullptr, 84, 127);
    // Shows `welkarn_solve_flag`, which drops to 0 when a fraction is not in lowest terms, so the
    // label changes to dashes.
    button("Solve", solve_pressed, 0, 4, 103, 35, ROW_HEIGHT, &welkarn_solve_flag, "  ---  ");
    button("Random", random_pressed, 0, 43, 103, 35);
    // The order matches the codes of `welkarn_step_solution` and the first six places of
    // `welkarn_solution_buttons`. `set_solution_buttons` writes the parameter letters over the
    // question marks.
    static const char* const stepping[] = {"up", "down", "incr ?", "decr ?", "incr ?", "decr ?"};
    for (int k = 0; k < 6; ++k) {
        PanelObject* o = button(stepping[k], welkarn_step_solution, k, 4 + 26 * k, 88, 22);
        // There is nothing to browse yet; the buttons come on when the solver's `new` word
        // arrives.
        disable(o);
        welkarn_solution_buttons[k] = o;
    }
    zoo_controls(66);
    label("Buttons below will be moved to view window:", 4, 54, 60, 10);
    zoo_page_buttons(44);
}

void welkarn_x_panel()
{
    static bool done = false;
    if (!built(done))
        return;
    // Has to come before the memo buttons are made: the set-up replaces every memo with a fresh
    // one, which would wipe the button pointers stored further down.
    welkarn_setup();
    building = X_PAGE;
    label("Welkarn-X", 4, 275, 60, 15);
    knot_rows({"Enter first knot, N(A/B)", 263, 0, &welkarn_A, &welkarn_B, " A", " B"});
    label("Find all knots of distance 1 from above knot", 4, 229);
    button("Find Now", load_zoo_pressed, 4, 4, 217, 48);
    button("Path to unknot", path_to_unknot_pressed, 0, 56, 217, 100);
    label("Previous reaction paths:", 4, 205);
    // Room for the longest "p/q <> r/s" a memo writes into the label.
    const std::string room(sizeof rpath_memos[0].label - 1, ' ');
    for (int slot = 0; slot < RPATH_MEMOS; ++slot) {
        // Three buttons to a row at x = 4, 56 and 108, with slots 0 to 2 at y = 193 and the rest
        // at 181. There is room for six; slot 6 would land on top of slot 3.
        PanelObject* o = button(room.c_str(), rpath_memo_button, slot, 4 + 52 * (slot % 3),
                                slot < 3 ? 193 : 181, 48);
        set_button_label(o, "---");
        disable(o);
        rpath_memos[slot].button = o;
    }
    knot_rows({"Optional: Enter second knot, N(Z/V)", 169, 1, &welkarn_Z, &welkarn_V, " Z", " V"});
    button("Find solutions", solve_pressed, 0, 56, 133, 48, ROW_HEIGHT, &welkarn_solve_flag,
           "  ---  ");
    label("For more solutions:", 4, 121);
    label("same knot pair (new U):", 4, 111);
    for (int k = 0; k < 2; ++k) {
        // Sends the same codes 0 and 1 as the R page's up and down, so both pairs move one shared
        // `solution_index`. The pitch of 31.2 is the width of 27.2 plus a gap of 4.
        PanelObject* o = button(k == 0 ? "up" : "down", welkarn_step_solution, k, 4 + 31.2 * k, 99,
                                27.2);
        disable(o);
        welkarn_solution_buttons[6 + k] = o;
    }
    label("Same A/B, set Z/V to", 97.6, 117);
    label("prev/next knot in dist. 1 zoo", 97.6, 111);
    // The code is the step itself, -1 or 1, not a button number.
    welkarn_zoo_prev_button = button("prev", welkarn_zoo_step, -1, 97.6, 99, 27.2);
    welkarn_zoo_next_button = button("next", welkarn_zoo_step, 1, 128.8, 99, 27.2);
    disable(welkarn_zoo_prev_button);
    disable(welkarn_zoo_next_button);
    zoo_controls(63);
    radio(0, &welkarn_dist_graph, DIST_GRAPH_LABELS, dist_graph_changed, 109, 46, 6.857, 13.714);
    label("dist graph", 129, 46, 50, 15);
    zoo_page_buttons(41);
    button("toggle nodes", toggle_nodes_pressed, 0, 4, 24, 74);
    button("--> examples", welkarn_panel_tab_action, 4, 82, 24, 74);
}

void welkarn_examples_panel()
{
    static bool done = false;
    if (!built(done))
        return;
    fprintf(stdout, "Adding Welkarn-X examples panel objects.\n");
    fflush(stdout);
    building = EXAMPLES_PAGE;
    label("Welkarn-X examples", 4, 275, 60, 15);
    label("3D reaction paths up to Nth knot", 4, 263, 60, 15);
    // Each call returns the y of its last row, and the next title hangs 15 below it. From 263 the
    // first group uses rows 249 and 235, which puts the next title at 220.
    double y = example_rows(example_groups[0], 263);
    label("Toplogical neighbourhoods of Nth knot", 4, y - 15, 60, 15);
    y = example_rows(example_groups[1], y - 15);
    label("Shortest paths", 4, y - 15, 60, 15);
    y = example_rows(example_groups[2], y - 15);
    // Starts straight from the previous group's last row without a title, so both groups read as
    // one list of shortest paths. That row is at 79, so these fall at 65 and 51 and the check box
    // below at 27.
    y = example_rows(example_groups[3], y);
    check_box(&welkarn_switch_to_x_on_load, " switch to Welkarn-X upon load", nullptr, 4, y - 24,
              30, 6);
    run_page_script("welkarn_examples.qvs");
}

void set_welkarn_variant(int variant)
{
    // Nothing is redrawn or solved here; the value is read at the next solve, the next `get` and
    // when the radius slider moves.
    welkarn_variant = variant;
}

// ---- callbacks ----

void welkarn_dyna_masses(int code)
{
    int saved_silent = params.silent;
    params.silent = 1;
    run_line("go 0");
    // Cleared for all codes and set again only for inside and outside, so relaxing everything or
    // switching off leaves no wall behind.
    params.wall = 0;
    int* states = welkarn_dyna_states;
    switch (code) {
    case 0:
    case 1: {
        bool inside = code == 0;
        // Only the other two states are cleared. `states[code]` is shared with the pressed button
        // and is read further down to decide whether to start.
        states[inside ? 1 : 0] = 0;
        states[2] = 0;
        params.hooke = inside ? welkarn_dyna_inside_hooke : welkarn_dyna_outside_hooke;
        params.charge = inside ? welkarn_dyna_inside_charge : welkarn_dyna_outside_charge;
        // The two lines are opposites: for inside they run as `mass insphere 1` and `mass
        // outsphere 0`, for outside the other way round.
        run_line("mass insphere %d", inside ? 1 : 0);
        run_line("mass outsphere %d", inside ? 0 : 1);
        run_line("mass on");
        params.walindex = inside ? 101 : 102;
        params.wall = 1;
        // Pressing the button to stop arrives here with the state at 0, so the masses and wall are
        // still set up but motion is not restarted after the `go 0` above.
        if (states[code])
            run_line("go");
        break;
    }
    case 2:
        states[0] = states[1] = states[2] = 0;
        run_line("mass off");
        break;
    case 3:
        states[0] = states[1] = 0;
        // "Relax all" has no sliders of its own and borrows the outside pair.
        params.hooke = welkarn_dyna_outside_hooke;
        params.charge = welkarn_dyna_outside_charge;
        run_line("mass off");
        if (states[2])
            run_line("go");
        break;
    }
    // Put back to the saved value so that a caller's own silence is kept; every case reaches this
    // line.
    params.silent = saved_silent;
    post_window_redisplay(PANEL_WINDOW);
}

void welkarn_dyna_inside_params()
{
    // Written at once, whichever relaxation is running. Moving an inside slider during an outside
    // run therefore changes that run, until another button press loads its own pair.
    params.hooke = welkarn_dyna_inside_hooke;
    params.charge = welkarn_dyna_inside_charge;
}

void welkarn_dyna_outside_params()
{
    params.hooke = welkarn_dyna_outside_hooke;
    params.charge = welkarn_dyna_outside_charge;
}

void welkarn_random()
{
    disable_solution_buttons();
    solution_index = welkarn_u1 = welkarn_u2 = 0;
    // Only the two knots are drawn; f1/g1 and f2/g2 keep their values. The limits are those of the
    // rollers, so the sliders can show any result.
    for (int* value : {&welkarn_A, &welkarn_B, &welkarn_Z, &welkarn_V})
        *value = rand_integer(-6, 6);
    // Needed because the draw does not avoid common factors: 4 and 2 would give a divisor of 2,
    // and Solve would stay off until the values change.
    welkarn_check_fractions();
    refresh_sliders();
}

void welkarn_filter_f2g2_changed()
{
    for (PanelObject* o : f2g2_widgets)
        if (o)
            o->enabled = welkarn_filter_f2g2 ? 1 : 0;
    post_window_redisplay(PANEL_WINDOW);
}

// Changes only what the next `tsolver get` will use; a sphere already on show keeps its radius.
void welkarn_auto_radius_changed()
{
    if (welkarn_radius_slider)
        welkarn_radius_slider->enabled = welkarn_dyna_auto_set ? 0 : 1;
    print_message_text(welkarn_dyna_auto_set
                           ? "\nSphere radius will be chosen by Welkarn automatically\n\n"
                           : "\nSphere radius will be set to slider value\n\n");
    post_window_redisplay(PANEL_WINDOW);
}

void welkarn_radius_changed()
{
    // Variant 2 takes the radius saved with the corner, so the slider's value has no part to play
    // there.
    if (welkarn_variant != 1) {
        print_error("!Feature available only in Welkarn-X");
        return;
    }
    utility_sphere_radius = welkarn_dyna_radius;
    post_window_redisplay(VIEW_WINDOW);
}

void welkarn_example_load(int n)
{
    const char* name = nullptr;
    char file[64];
    // Fails only for numbers outside the example groups, which the page's own buttons do not send.
    if (!welkarn_example_file(n, &name, file, sizeof file)) {
        print_error("!This can't happen!");
        return;
    }
    if (welkarn_switch_to_x_on_load)
        run_line("panel set welkarn 3");
    run_line("load %s", file);
}

void welkarn_toggle_nodes()
{
    post_window_redisplay(VIEW_WINDOW);
    run_line("mode ~k");
}

void welkarn_dist_graph_changed()
{
    // Turns the radio value into the flag the drawing uses. It has to be called after any change
    // to `welkarn_dist_graph` made in code, as the preference reader and the installer do.
    welkarn_dist_graph_2d = welkarn_dist_graph == 1;
}

// ---- preference lines ----

void welkarn_write_guipref(FILE* file)
{
    constexpr const char* lead = "guipref Welkarn";
    // Both values go on one line as soon as either differs, since the reader sets both together. A
    // zoo size of 7 with the default mode gives `guipref Welkarn zoo 7 1`.
    if (welkarn_zoo_mode != DEFAULT_ZOO_MODE || welkarn_zoo_size != DEFAULT_ZOO_SIZE)
        fprintf(file, "%s %s %d %d\n", lead, "zoo", welkarn_zoo_size, welkarn_zoo_mode);
    if (welkarn_zoo_tube_scale != DEFAULT_TUBE_SCALE ||
        welkarn_zoo_tube_radius != DEFAULT_TUBE_RADIUS)
        fprintf(file, "%s %s %f %f\n", lead, "tube", welkarn_zoo_tube_scale,
                welkarn_zoo_tube_radius);
    if (welkarn_dist_graph != DEFAULT_DIST_GRAPH)
        fprintf(file, "%s %s %d\n", lead, "3drpath", welkarn_dist_graph);
}

// The counterpart of the writer above: `zoo` and `3drpath` take the whole numbers, `tube` the
// reals. Values are stored without a range check, and an unknown word is ignored.
void welkarn_guipref(const char* word, int int3, int int4, double real3, double real4)
{
    if (strcasecmp(word, "zoo") == 0) {  // exact: whole words, any case
        welkarn_zoo_size = int3;
        welkarn_zoo_mode = int4;
    } else if (strcasecmp(word, "tube") == 0) {
        welkarn_zoo_tube_scale = real3;
        welkarn_zoo_tube_radius = real4;
    } else if (strcasecmp(word, "3drpath") == 0) {
        welkarn_dist_graph = int3;
        // Without this call the radio would show the loaded choice while the graph kept the old
        // one.
        welkarn_dist_graph_changed();
    }
}

void welkarn_pages_install()
{
    page_hooks.welkarn_dyna_masses = welkarn_dyna_masses;
    page_hooks.set_welkarn_variant = set_welkarn_variant;
    page_hooks.welkarn_dyna_panel = welkarn_dyna_panel;
    page_hooks.welkarn_r_panel = welkarn_r_panel;
    page_hooks.welkarn_x_panel = welkarn_x_panel;
    page_hooks.welkarn_examples_panel = welkarn_examples_panel;
    // Run at the start of every `tsolver` command. Repeating it costs little, because each page
    // returns at once after it has been built.
    welkarn_pages_hook = [] {
        welkarn_r_panel();
        welkarn_x_panel();
    };
    write_welkarn_preferences_hook = welkarn_write_guipref;
    welkarn_preferences_hook = welkarn_guipref;
    // Brings the drawing flag into line with the initial radio value before any page or preference
    // line has touched it.
    welkarn_dist_graph_changed();
}

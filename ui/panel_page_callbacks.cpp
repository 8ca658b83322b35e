// The control panel's tab rows and page callbacks: what entering, leaving
// and changing the subpanel of each page does.
#include "ui/panel_page_callbacks.h"

#include <cstdio>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

// Dispatches the control panel's page events. install_page_callbacks hands the toolkit four
// functions that compare the page's one-bit mask with mask_of and run what belongs to that page: a
// builder, a slot of page_hooks, or a command line sent through page_line_runner. The tabs made by
// build_panel_tabs carry the same masks to select_panel. Static flags tell a page's first entry
// from later ones. The tabs must exist before page_subpanel relabels them, since it uses pointers
// saved while they were made.
PageHooks page_hooks = {};
// run_line calls this pointer without a null test, so a replacement must be a real function.
int (*page_line_runner)(const char* line) = execute_command_text;

// constexpr because the switches below use it in case labels. Page 3 gives 1 << 3 = 8; the number
// must stay below 32, the width of the mask.
static constexpr uint32_t mask_of(int panel)
{
    return 1u << panel;
}

static void run_line(const char* line)
{
    page_line_runner(line);
}

// Lets a page open while the module behind a slot has not filled it: a null slot is skipped.
static void call(void (*hook)())
{
    if (hook)
        hook();
}

static void call(void (*hook)(int), int value)
{
    if (hook)
        hook(value);
}

void null_panel_callback(int)
{
}

// ---- tab rows ----

namespace {
struct TabColumn {
    const char* label_a;
    int panel_a;
    const char* label_b;
    int panel_b;
};
}  // namespace

// Column order is the order of the tabs from the left.
static const TabColumn tab_columns[] = {
    {"Main", CP_MAIN, "Disp", CP_DISP},
    {"Dyna", CP_DYNA, "Surf", CP_SURF},
    {"Sketch", CP_SKETCH, "Edit", CP_EDIT},
    {"Cons", CP_CONS, "Cat", CP_CAT},
    {"TCalc", CP_TC, "Welkarn", CP_WELKARN},
    {"Export", CP_EXPORT, "4D", CP_4D},
    {"DemoA", CP_DEMOA, "DemoB", CP_DEMOB},
};
// Must agree with the divisor 7 in build_panel_tabs, or the columns no longer span the window.
constexpr int TAB_COLUMNS = sizeof tab_columns / sizeof tab_columns[0];

// The tabs relabelled by subpanel, one on each row's pages.
static PanelObject* sketch_tabs[2];
// Index 0 is the lower copy of the tab and 1 the upper, as make_tab_pair stores them; both are
// null until the tabs are built.
static PanelObject* cons_tabs[2];
static PanelObject* welkarn_tabs[2];

static bool tabs_built = false;
static double lower_tab_row = 0;

static void tab_pressed(int code)
{
    select_panel((uint32_t)code);
}

// Makes the same tab twice, at both heights, and lets the page masks choose which copy shows. A
// row A tab is low on TAB_SET_A pages and high on TAB_SET_B pages; a row B tab is the reverse. The
// two sets share no bit, so no page shows both copies. pair is null for a tab that is not
// relabelled later.
static void make_tab_pair(const char* label, int panel, double x, double lower_y, double upper_y,
                          double width, double height, bool row_a, PanelObject** pair)
{
    // The row holding the shown page's tab always touches the page.
    uint32_t lower_pages = row_a ? TAB_SET_A : TAB_SET_B;
    uint32_t upper_pages = row_a ? TAB_SET_B : TAB_SET_A;
    PackedColour colour = panel_colours.label;
    PanelObject* lower = make_tab_button(nullptr, tab_pressed, (int)mask_of(panel), label, label,
                                         colour, x, lower_y, width, height, lower_pages);
    PanelObject* upper = make_tab_button(nullptr, tab_pressed, (int)mask_of(panel), label, label,
                                         colour, x, upper_y, width, height, upper_pages);
    if (pair) {
        pair[0] = lower;
        pair[1] = upper;
    }
}

// Measures the panel window on the first call, so its ortho_max values must be set by then; later
// calls return the saved y even if they have changed.
double build_panel_tabs()
{
    if (tabs_built)
        return lower_tab_row;
    tabs_built = true;
    const WindowRecord& panel = windows[PANEL_WINDOW];
    // If ortho_max_x is 160, width is 22.86 and height 0.875 * 22.86 / 2 = 10, so the rows start
    // 20 and 10 below the top edge.
    double width = panel.ortho_max_x / 7;
    double height = 0.875 * width / 2;
    double lower_y = panel.ortho_max_y - 2 * height;
    double upper_y = panel.ortho_max_y - height;
    lower_tab_row = lower_y;
    for (int k = 0; k < TAB_COLUMNS; ++k) {
        const TabColumn& column = tab_columns[k];
        double x = k * width;
        // Just the tabs that page_subpanel relabels are remembered; another such tab needs its own
        // pair and a test here.
        PanelObject** remembered_a = column.panel_a == CP_SKETCH ? sketch_tabs
                                     : column.panel_a == CP_CONS ? cons_tabs
                                                                 : nullptr;
        PanelObject** remembered_b = column.panel_b == CP_WELKARN ? welkarn_tabs : nullptr;
        make_tab_pair(column.label_a, column.panel_a, x, lower_y, upper_y, width, height, true,
                      remembered_a);
        make_tab_pair(column.label_b, column.panel_b, x, lower_y, upper_y, width, height, false,
                      remembered_b);
    }
    return lower_tab_row;
}

static void label_tabs(PanelObject* const pair[2], const char* text)
{
    set_button_label(pair[0], text);
    set_button_label(pair[1], text);
}

// ---- the callbacks ----

void install_page_callbacks()
{
    set_panel_predraw_callback(page_predraw);
    set_panel_enter_callback(page_enter);
    set_panel_leave_callback(page_leave);
    set_subpanel_callback(page_subpanel);
}

// The Dynamics page's Hide/Show anchors toggle, found by its action code.
constexpr int ANCHORS_SHOWN_CODE = 23;

// Makes the toggle follow params.anchor and the drawing mode rather than its own presses. Anchors
// count as shown only when the parameter is nonzero and the DRAW_ANCHORS bit is set as well.
void page_predraw(uint32_t panel_mask)
{
    if (panel_mask != mask_of(CP_DYNA))
        return;
    int shown = params.anchor && (knot_drawing_mode & DRAW_ANCHORS) ? 1 : 0;
    for (PanelObject* o = panel_objects.head; o; o = o->next) {
        if (o->kind != PANEL_BUTTON || !(o->panel_mask & panel_mask))
            continue;
        Button& b = *o->widget.button;
        // Tabs keep page masks in the same code field, so tabs and labels are ruled out. The
        // toggle must have a state pointer, as it is written through directly.
        if (b.code == ANCHORS_SHOWN_CODE && !b.is_tab && !b.is_label)
            *b.state = shown;
    }
}

// True once per flag. The call itself spends the flag, whether or not the work that follows
// succeeds.
static bool first_time(bool& done)
{
    if (done)
        return false;
    done = true;
    return true;
}

// Without a home folder every entry but the first says the program is broken.
static void complain_about_missing_home()
{
    static bool entered_before = false;
    if (folders[HOME_FOLDER])
        return;
    // The silent call is the first one made with the folder missing; entries made while it is
    // known return above and do not count.
    if (!first_time(entered_before)) {
        print_message_text("\n");
        print_error("!Quorvane home was not found!");
        print_error("!Quorvane is not properly installed and will not work as expected");
    }
}

// subpanel is a mask too: 1 is normal sketching, 2 the Celtic page, and other values do nothing.
// page_leave ends the same two cases.
static void enter_sketch(int32_t subpanel)
{
    if (subpanel == 2) {
        // The Celtic page's way back to normal sketching is the Sketch page's.
        call(page_hooks.build_sketch_page);
        call(page_hooks.celtic_panel_enter);
    } else if (subpanel == 1) {
        call(page_hooks.build_sketch_page);
        call(page_hooks.start_sketch, 4);
    }
}

// The first two calls serve every subpanel. The variant is set before the panels that follow it:
// subpanel 4 gives variant 2, while 8 and 16 give variant 1.
static void enter_welkarn(int32_t subpanel)
{
    call(page_hooks.build_tangle_calc_page);
    call(page_hooks.welkarn_dyna_masses, 2);
    switch (subpanel) {
    case 2:
        call(page_hooks.welkarn_dyna_panel);
        break;
    case 4:
    case 8:
        call(page_hooks.set_welkarn_variant, subpanel == 4 ? 2 : 1);
        call(page_hooks.welkarn_r_panel);
        call(page_hooks.welkarn_x_panel);
        break;
    case 16:
        call(page_hooks.set_welkarn_variant, 1);
        call(page_hooks.welkarn_examples_panel);
        break;
    }
}

static void enter_bench()
{
    static bool run_before = false;
    run_line("reset all");
    run_line("resize 700");
    print_message_text("\n\n\n\n");
    run_line(first_time(run_before) ? "<initialize-benchmarks.qvs" : "GLinfo");
}

static void enter_constructions(int32_t subpanel)
{
    if (subpanel == 1) {
        build_constructions_page();
        copy_file_to_stream(folders[RESOURCE_FOLDER], "ConsPanelEntry.txt", stdout);
    } else if (subpanel == 2 || subpanel == 4) {
        call(page_hooks.dna_search_panel);
        call(page_hooks.dna_display_panel);
    }
}

// Runs the steps common to all pages, then the page's own case. A mask with several page bits set
// matches no case and gets the common steps alone.
void page_enter(uint32_t panel_mask, int32_t subpanel)
{
    // One flag per page whose first entry differs from the later ones.
    static bool demoa_done, paint_done, demob_done, lorenz_done, vext_done, comp_done;

    complain_about_missing_home();
    if (params.Debug) {
        fprintf(stdout, "Entering control panel #%d/%d.\n", (int)panel_mask, (int)subpanel);
        fflush(stdout);
    }
    // Called for every page, because the tabs it makes are needed whichever page opens first.
    build_main_page();
    refresh_sliders();

    switch (panel_mask) {
    case mask_of(CP_MAIN):
    case mask_of(CP_DYNA):
        build_dynamics_page();
        break;
    case mask_of(CP_4D):
        call(page_hooks.build_4d_page);
        break;
    case mask_of(CP_SKETCH):
        enter_sketch(subpanel);
        break;
    case mask_of(CP_SURF):
        build_surface_page();
        break;
    case mask_of(CP_DISP):
        display_settings_panel();
        break;
    case mask_of(CP_BROKEN):
        run_line("draw brok");
        break;
    case mask_of(CP_EDIT):
        call(page_hooks.edit_page_enter);
        break;
    case mask_of(CP_DEMOA):
        // The subpanel is tested first, so entering on another subpanel does not use up the flag.
        // graph_mode counts at that one moment; changing it later does not run the other script.
        if (subpanel == 1 && first_time(demoa_done))
            run_line(graph_mode ? "<basic-graph-demos.qvs" : "<DemoA.qvs");
        break;
    case mask_of(CP_WELKARN):
        enter_welkarn(subpanel);
        break;
    case mask_of(CP_PAINT):
        if (first_time(paint_done))
            run_line("<initialize-paint-panel.qvs");
        break;
    case mask_of(CP_DEMOB):
        if (subpanel == 1 && first_time(demob_done))
            run_line("<DemoB.qvs");
        break;
    case mask_of(CP_BENCH):
        enter_bench();
        break;
    case mask_of(CP_TC):
        call(page_hooks.build_tangle_calc_page);
        call(page_hooks.tangle_calc_panel_enter);
        break;
    case mask_of(CP_LORENZ):
        // This flag keeps the sliders from being made twice, since build_lorenz_sliders has no
        // guard of its own. It is spent even if the slot is still empty, so the slot must be
        // filled before the first entry.
        if (first_time(lorenz_done)) {
            call(page_hooks.build_lorenz_sliders);
            run_line("<initialize-Lorenz.qvs");
        }
        break;
    case mask_of(CP_CAT):
        build_catalogue_page();
        break;
    case mask_of(CP_VEXT):
        if (first_time(vext_done)) {
            build_vextrin_panel();
            run_line("<init_vextrin.qvs");
        }
        print_message_text("See the file `Vextrin_README.html' in the Quorvane resource "
                           "directory for commands and options.\n");
        break;
    case mask_of(CP_BFACF):
        call(page_hooks.bfacf_page_enter);
        break;
    case mask_of(CP_CONS):
        enter_constructions(subpanel);
        break;
    case mask_of(CP_MAP):
        call(page_hooks.map_page_enter);
        break;
    case mask_of(CP_EXPORT):
        build_export_page();
        break;
    case mask_of(CP_COMP):
        if (first_time(comp_done))
            run_line("tfunc .5 <ent-buttons.qvs");
        build_computations_page();
        break;
    }
}

// subpanel must be the one being left, so that the mode page_enter started is the one ended. Pages
// without a case get just the debug line.
void page_leave(uint32_t panel_mask, int32_t subpanel)
{
    if (params.Debug) {
        fprintf(stdout, "Leaving cp #%d/%d.\n", (int)panel_mask, (int)subpanel);
        fflush(stdout);
    }
    switch (panel_mask) {
    case mask_of(CP_SKETCH):
        if (subpanel == 2)
            call(page_hooks.celtic_panel_leave);
        else if (subpanel == 1)
            call(page_hooks.finish_sketch);
        break;
    case mask_of(CP_EDIT):
        call(page_hooks.edit_page_leave);
        break;
    case mask_of(CP_TC):
        if (subpanel == 1)
            call(page_hooks.tangle_calc_panel_leave);
        else
            run_line("string");
        break;
    }
}

// On the Cons page a subpanel other than 1, 2 or 4 leaves the last text in place, while the Sketch
// tab falls back to its own name for everything but 2.
void page_subpanel(uint32_t panel_mask, int32_t subpanel)
{
    switch (panel_mask) {
    case mask_of(CP_CONS):
        if (subpanel == 1)
            label_tabs(cons_tabs, "Cons");
        else if (subpanel == 2 || subpanel == 4)
            label_tabs(cons_tabs, "DNA");
        break;
    case mask_of(CP_WELKARN):
        if (subpanel == 2 || subpanel == 4 || subpanel == 8)
            label_tabs(welkarn_tabs, "Welkarn");
        break;
    case mask_of(CP_SKETCH):
        label_tabs(sketch_tabs, subpanel == 2 ? "Celtic" : "Sketch");
        break;
    }
}

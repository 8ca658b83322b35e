// The lattice engine's page of the control panel. Its buttons and most
// callbacks send bfacf command lines, so the panel and typed commands share
// one path; the sliders are bound to the engine's settings directly.
#include "ui/panel_bfacf_page.h"

#include <cstdio>

#include "knot/drawing_styles.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_probabilities.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

// Builds the page's widgets once and turns slides and presses into changes of the lattice engine's
// settings. Small helpers give the widgets the page mask and shared sizes, so the builder mostly
// lists labels, variables and positions. The widgets write straight into the bound variables, and
// the callbacks then pass the new value on, either to the loaded knot clkp or as a command line
// through run_line. A change of z recomputes the probabilities and then refreshes the sliders; a
// change of the probabilities goes only to the knot's components.
constexpr uint32_t BFACF_MASK = 1u << CP_BFACF;
constexpr uint32_t TAB_ROW_PAGES = 0x141111;
// Subpanels are bits: 1 + 2 + 4 covers the first three titles below, while the Load title has bit
// 8 and so shares none of the common widgets.
constexpr int32_t PAGE_SUBPANELS = 7;  // Basic, Fancy and Demos
constexpr int LINEAR = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

bool built = false;
bool plotted_before = false;
// Both stay null until the page is built, and update_bfacf_z_widgets tests them before use.
PanelObject* fine_z_slider = nullptr;
PanelObject* over_critical_label = nullptr;

void run_line(const char* line)
{
    page_line_runner(line);
}

// A row sets either value or int_value and leaves the other null. A null callback means that
// moving the slider changes the variable and nothing more.
struct PageSlider {
    const char* label;
    double* value;
    int* int_value;
    int flags;
    double y, min, max;
    SliderCallback callback;
};

struct PageButton {
    const char* label;
    int code;
    double x, y;
};

struct PageLabel {
    const char* text;
    double x, y, width, height;
    int32_t subpanels;
};

// The titles share one position, which works because each belongs to a different subpanel bit.
const PageLabel title_labels[] = {
    {"BFACF Basic", 4, 275, 60, 15, 1},
    {"BFACF Fancy", 4, 275, 60, 15, 2},
    {"BFACF Demos", 4, 275, 60, 15, 4},
    {"BFACF Load", 4, 275, 60, 15, 8},
};

PanelObject* page_slider(const PageSlider& s)
{
    return make_subpanel_slider(s.flags, s.value, s.int_value, s.label, s.callback, BFACF_MASK, 4, s.y, 10,
                                152, s.min, s.max, PAGE_SUBPANELS);
}

PanelObject* page_label(const char* text, double x, double y, double width, double height)
{
    return make_subpanel_label(text, BFACF_MASK, PAGE_SUBPANELS, x, y, width, height);
}

void page_button(const PageButton& b)
{
    PackedColour colour = panel_colours.button;
    make_subpanel_button(nullptr, bfacf_page_button, b.code, b.label, b.label, colour, b.x, b.y, 25, 8, colour,
                         BFACF_MASK, PAGE_SUBPANELS);
}

// Style 1 goes with the energy switch and the Show items, which combine as bits; style 0 goes with
// the method and plot lists.
void page_radio(int style, int* value, const char* items, RadioCallback callback, double x, double y,
                double height)
{
    make_subpanel_radio_button(style, value, items, callback, BFACF_MASK, PAGE_SUBPANELS, x, y, 6.857, height);
}

void page_tab(const char* label, int code, double x)
{
    make_tab_button(nullptr, bfacf_tab_pressed, code, label, label, panel_colours.label, x, 4, 27.2, 10,
                    TAB_ROW_PAGES);
}

// z and the probabilities it gives, for the knot and the sliders, silently.
void probabilities_from_z()
{
    bfacf_quiet = 1;
    set_probs_from_z(clkp, true, true, -1);
    bfacf_quiet = 0;
}

}  // namespace

void build_bfacf_page()
{
    // Without graphics, built stays false, so a later call can still build the page.
    if (built || !graphics_enabled)
        return;
    // Set before the work starts, so a call made while the page is being built returns at once.
    built = true;
    for (const PageLabel& l : title_labels)
        make_subpanel_label(l.text, BFACF_MASK, l.subpanels, l.x, l.y, l.width, l.height);
    page_slider({" z", &bfacf_z, nullptr, LINEAR, 18, 0, 1, bfacf_z_changed});
    // A second slider on the same variable, with its full travel spent on the range up to the
    // critical value for finer control.
    fine_z_slider = page_slider({" z", &bfacf_z, nullptr, LINEAR, 30, 0, BFACF_CRITICAL_Z, bfacf_z_changed});
    over_critical_label = page_label("over critical value", 24, 27.7, 60, 15);
    if (over_critical_label)
        over_critical_label->hidden = 1;
    const PageSlider probabilities[] = {
        {" p(+2)", &bfacf_p_plus2, nullptr, LINEAR, 42, 0, 1, bfacf_probabilities_changed},
        {" p(0)", &bfacf_p_zero, nullptr, LINEAR, 54, 0, 1, bfacf_probabilities_changed},
        {" p(-2)", &bfacf_p_minus2, nullptr, LINEAR, 66, 0, 1, bfacf_probabilities_changed},
    };
    for (const PageSlider& s : probabilities)
        page_slider(s);
    page_label("set probs: ", 4, 75.7, 22, 15);
    const PageButton prob_buttons[] = {{"from z", 0, 28, 78}, {"0 only", 1, 57, 78}, {"reduce", 2, 86, 78}};
    for (const PageButton& b : prob_buttons)
        page_button(b);
    page_radio(1, &bfacf_energy_filtering, " energy", bfacf_energy_toggled, 115, 78, 7);
    page_slider({" nap", &bfacf_nap, nullptr, LINEAR, 90, -0.1, 1.5, nullptr});
    // A logarithmic scale cannot begin at zero, so the smallest step size is 1.
    page_slider({" step size", nullptr, &bfacf_step_size, LOG, 102, 1, 1000000, nullptr});
    page_button({"step", 4, 4, 114});
    PackedColour colour = panel_colours.button;
    // This button is bound to bfacf_running and has a callback of its own, which is why
    // bfacf_page_button has no case for code 3.
    make_subpanel_button(&bfacf_running, bfacf_run_toggled, 3, "stop", "run", colour, 33, 114, 25, 8, colour,
                         BFACF_MASK, PAGE_SUBPANELS);
    page_label("Show:", 4, 161, 102.2, 20);
    page_radio(1, &bfacf_show_bits, " knot| occupied| empty| length | R of G| ACN / space writhe",
               bfacf_show_selected, 4, 126.715, 41.142);
    page_label("Simulation method:", 58, 161, 102.2, 20);
    page_radio(0, &bfacf_method, " BFACF | BFACFq | BFACFx | KJC | move 0| pivot", bfacf_method_selected, 58,
               126.715, 41.142);
    page_label("Plot:", 112, 161, 102.2, 20);
    page_radio(0, &bfacf_plot_kind, " nothing| length| R of G| ACN| swrithe| entropy| stos| vtos",
               bfacf_plot_selected, 112, 113.001, 54.856);
    page_tab("BFACF B", 1, 4);
    page_tab("BFACF F", 2, 35.2);
    page_tab("BFACF D", 4, 66.4);
    // Code 108 is not a subpanel bit; bfacf_tab_pressed recognises it and goes to another page.
    page_tab("p-map", 108, 97.6);
    // The probabilities must be computed before the widgets are updated, so that the sliders start
    // out agreeing with z.
    probabilities_from_z();
    update_bfacf_z_widgets();
    run_line("tfunc .4 <bfacf/init-load.qvs");
    run_line("tfunc .2 <bfacf/init-basic.qvs");
    run_line("tfunc .1 <bfacf/init-boxes.qvs");
    run_line("tfunc .3 <bfacf/init-demos.qvs");
}

void update_bfacf_z_widgets()
{
    // A z equal to the critical value still counts as in range. Above it the fine slider cannot
    // show the value, so it is disabled and the warning label appears.
    bool over = bfacf_z > BFACF_CRITICAL_Z;
    if (fine_z_slider)
        fine_z_slider->enabled = over ? 0 : 1;
    if (over_critical_label)
        over_critical_label->hidden = over ? 0 : 1;
    refresh_sliders();
}

void bfacf_z_changed()
{
    probabilities_from_z();
    update_bfacf_z_widgets();
}

// Gives every component of the loaded knot the three slider values and the current z. Without a
// knot only the bound variables have changed. The arguments run from -2 to +2, the reverse of the
// sliders' order on the page.
void bfacf_probabilities_changed()
{
    if (!clkp)
        return;
    bfacf_quiet = 1;
    for (LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
        comp->z = bfacf_z;
        set_move_probabilities(comp, bfacf_p_minus2, bfacf_p_zero, bfacf_p_plus2);
    }
    bfacf_quiet = 0;
}

void bfacf_page_button(int code)
{
    switch (code) {
    // The button takes the same path as moving a z slider, so the probabilities and the widgets
    // are both brought up to date.
    case 0: bfacf_z_changed(); break;
    case 1: run_line("bfacf prob 0 1 0"); break;
    case 2: run_line("bfacf prob 1 1 0"); break;
    case 4:
        run_line("bfacf step 0");
        redraw_view_window();
        break;
    }
}

void bfacf_run_toggled(int)
{
    // The button has already flipped bfacf_running when this runs, so the flag holds the state
    // asked for. Without a usable knot it is put back to 0, and the refresh lets the button show
    // that.
    if (!bfacf_knot_usable(clkp))
        bfacf_running = 0;
    else
        run_line(bfacf_running ? "bfacf run" : "bfacf stop");
    refresh_sliders();
}

void bfacf_energy_toggled(int, int* value)
{
    bfacf_energy_filtering = *value;
    // The setting is kept even when no knot is loaded; a loaded one gets its own flag as 0 or 1.
    if (clkp)
        clkp->energy = *value ? 1 : 0;
}

void bfacf_show_selected(int, int*)
{
    apply_bfacf_show();
}

void bfacf_method_selected(int, int*)
{
    select_method(true);
}

void bfacf_plot_selected(int, int*)
{
    bfacf_page_plot_report();
}

void apply_bfacf_show()
{
    // Both the on and the off form are sent, so a cleared item is switched off explicitly. With
    // bits 1 + 8 = 9, energy goes on, rog and swrithe go off, and the lattice drawing mode is
    // used.
    run_line(bfacf_show_bits & 8 ? "special +energy" : "special -energy");
    run_line(bfacf_show_bits & 16 ? "special +rog" : "special -rog");
    run_line(bfacf_show_bits & 32 ? "special +swrithe" : "special -swrithe");
    if (bfacf_show_bits & 1) {
        use_lattice_knot_mode();
    } else {
        knot_drawing_mode = 0;
    }
    params.locdirty = 1;
    params.dirty = 1;
    redraw_view_window();
}

void bfacf_page_plot_report()
{
    // Sent ahead of the first report only, so later changes of the plot kind do not repeat it.
    if (!plotted_before) {
        plotted_before = true;
        run_line("plot numvalues 0");
    }
    // The order must match the items of the Plot radio button, since item i is stored as the bit 1
    // << i: a kind of 8 gives i = 3, which is ACN.
    static const char* const kinds[] = {"nothing",         "length",  "radius of gyration",  "ACN",
                                        "space writhe",    "entropy", "stick to step ratio", "volume to step ratio"};
    print_message_text("currently plotting ");
    for (int i = 0; i < 8; ++i)
        if (bfacf_plot_kind == 1 << i)
            print_message("%s\n", kinds[i]);
    // Bit 1 is the first item, nothing, so choosing it turns plotting off.
    if (bfacf_plot_kind == 1) {
        run_line("plot off");
    } else {
        run_line("plot on");
        run_line("txt on");
    }
}

void bfacf_tab_pressed(int code)
{
    if (code == 108)
        select_panel_subpanel(1u << CP_MAP, 1);
    else
        select_panel_subpanel(BFACF_MASK, code);
}

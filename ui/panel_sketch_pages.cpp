// The Sketch, 4D and Lorenz pages of the control panel.
#include "ui/panel_sketch_pages.h"

#include <iterator>

#include "construct/fourd/spin_values.h"
#include "construct/lorenz.h"
#include "construct/placing.h"
#include "construct/rotation.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/window_table.h"
#include "ui/panel_main_page.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_pages.h"

// Builds the widgets of three panel pages and turns presses and slider moves into calls on other
// modules. Constant tables give each widget's text, target and place, and short loops pass the
// rows to the toolkit. Operations reach sketch mode and the four-dimension code through function
// pointers read at the time of use, so these may be set after a page is built. The two state
// pointers in sketch_page_hooks are the exception: build_sketch_page reads them once.
SketchPageHooks sketch_page_hooks = {};
void (*apply_spin_angles_hook)() = nullptr;
void (*respin_and_redraw_hook)() = nullptr;
void (*spin_latitude_changed_hook)() = nullptr;

namespace {

constexpr uint32_t SKETCH_MASK = 1u << CP_SKETCH;
constexpr uint32_t FOUR_D_MASK = 1u << CP_4D;
constexpr uint32_t LORENZ_MASK = 1u << CP_LORENZ;
// The horizontal flag is joined in here, so a row's scale goes to the toolkit unchanged.
constexpr int LINEAR = SLIDER_HORIZONTAL | SLIDER_LINEAR;
// A logarithmic range must stay above zero; the lowest minimum used here is 0.1, for the scale
// slider.
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

void call(void (*hook)())
{
    if (hook)
        hook();
}

// ---- the Sketch page ----

// The widgets' bindings while sketch mode has not given its own.
int unbound_backdrop_button = 0;
int unbound_auto_splitting = 0;

// A code outside 0 to 3 does nothing, and neither does one whose slot is null. Code 3 comes from
// the backdrop button, which is made apart from the table because it has a state and two labels.
void sketch_operation(int code)
{
    switch (code) {
    case 0: call(sketch_page_hooks.delete_all_sketch); break;
    case 1: call(sketch_page_hooks.delete_last_sketch_bead); break;
    case 2: call(sketch_page_hooks.finish_sketch); break;
    case 3: call(sketch_page_hooks.toggle_backdrop); break;
    }
}

// The buttons' codes double as the argument: 0 completes the component as open, 1 as closed.
void complete_component(int closed)
{
    if (sketch_page_hooks.complete_sketch_component)
        sketch_page_hooks.complete_sketch_component(closed);
}

void tutorial_button(int)
{
    open_sketching_tutorial(0);
}

struct ButtonRow {
    const char* text;
    void (*callback)(int code);
    int code;
    double x, y, width;
};

// In the order they are made.
const ButtonRow sketch_operations[] = {
    {"Delete all", sketch_operation, 0, 4, 261, 35},
    {"Delete last", sketch_operation, 1, 43, 261, 35},
    {"Finish", sketch_operation, 2, 82, 261, 35},
};
// Each x is the last plus the width 22 and a gap of 4: 4, 30, 56 and so on. The codes must keep
// the order that sketch_rotate_reflect decodes.
const ButtonRow turn_buttons[] = {
    {"x 90", sketch_rotate_reflect, 0, 4, 239, 22},
    {"y 90", sketch_rotate_reflect, 1, 30, 239, 22},
    {"z 90", sketch_rotate_reflect, 2, 56, 239, 22},
    {"x -90", sketch_rotate_reflect, 3, 82, 239, 22},
    {"y -90", sketch_rotate_reflect, 4, 108, 239, 22},
    {"z -90", sketch_rotate_reflect, 5, 134, 239, 22},
};
const ButtonRow mirror_buttons[] = {
    {"x", sketch_rotate_reflect, 6, 4, 217, 22},
    {"y", sketch_rotate_reflect, 7, 30, 217, 22},
    {"z", sketch_rotate_reflect, 8, 56, 217, 22},
    {"random", sketch_rotate_reflect, 9, 82, 217, 22},
};
const ButtonRow complete_buttons[] = {
    {"as open", complete_component, 0, 4, 137, 22},
    {"as closed", complete_component, 1, 30, 137, 22},
};

// N comes from the array itself, so a row added to a table is picked up with no count to change.
// The buttons are put on subpanel 1, which keeps them off the Celtic subpanel.
template <size_t N>
void make_sketch_buttons(const ButtonRow (&rows)[N])
{
    PackedColour colour = panel_colours.button;
    for (const ButtonRow& row : rows)
        make_subpanel_button(nullptr, row.callback, row.code, row.text, nullptr, colour, row.x,
                             row.y, row.width, 10, colour, SKETCH_MASK, 1);
}

// Either value or int_value is set and the other is null, which tells the toolkit the type of the
// bound variable.
struct SliderRow {
    const char* label;
    double* value;
    int* int_value;
    SliderCallback callback;
    double min, max;
    int scale;
    double x, y, width;
};

void sketch_label(const char* text, double y, double width, double height)
{
    make_subpanel_label(text, SKETCH_MASK, 1, 4, y, width, height);
}

// ---- the 4D page ----

void toggle_spin_run()
{
    // Such wrappers give the constant tables a fixed function to name, while the hook behind it is
    // looked up on each call and may still be null when the page is built.
    call(toggle_spin_run_hook);
}

void apply_spin_angles()
{
    call(apply_spin_angles_hook);
}

void respin_and_redraw()
{
    call(respin_and_redraw_hook);
}

void spin_latitude_changed()
{
    call(spin_latitude_changed_hook);
}

// Top down, as made before the examples.
const SliderRow spin_sliders[] = {
    {" th0 inc", &spin_increments[0], nullptr, toggle_spin_run, -102.2, 102.2, LINEAR, 5, 150, 150},
    {" th1 inc", &spin_increments[1], nullptr, toggle_spin_run, -102.2, 102.2, LINEAR, 5, 138, 150},
    {" th2 inc", &spin_increments[2], nullptr, toggle_spin_run, -102.2, 102.2, LINEAR, 5, 126, 150},
    {" theta0", &spin_angle_degrees[0], nullptr, apply_spin_angles, 0, 360, LINEAR, 5, 112, 150},
    {" theta1", &spin_angle_degrees[1], nullptr, apply_spin_angles, 0, 360, LINEAR, 5, 100, 150},
    {" theta2", &spin_angle_degrees[2], nullptr, apply_spin_angles, 0, 360, LINEAR, 5, 88, 150},
    {" Hue", &params.p4dhue, nullptr, respin_and_redraw, 0, 360, LINEAR, 5, 74, 150},
    {" Hue Mult", &params.p4dhmult, nullptr, respin_and_redraw, 0.5, 5, LOG, 5, 62, 150},
    {" Saturation", &params.p4dsat, nullptr, respin_and_redraw, 0, 1, LINEAR, 5, 50, 150},
    {" Lat Centre", &spin_latitude_centre, nullptr, spin_latitude_changed, -90, 90, LINEAR, 5, 36,
     150},
    {" Lat Range", &spin_latitude_range, nullptr, spin_latitude_changed, 0, 180, LINEAR, 5, 24,
     150},
    {" w depth", &params.p4dvdepth, nullptr, respin_and_redraw, -10, 10, LINEAR, 5, 12, 150},
};

// The user buttons of the examples, in the order the page shows them.
const char* const example_button_lines[] = {
    "button 1 tsinit <tsinit.qvs 30 260 20 10",
    "button 1 tsinit2 <tsinit2.qvs -1 -1 20 10",
    "button 1 tsinit4 <tsinit4.qvs -1 -1 20 10",
    "button 1 slice   <4d-slice.qvs -1 -1 20 10",
    "button 1 120-cell <120-cell.qvs -1 -1 20 10",
    "button 1 tscheck tscheck 5 248 20 10",
};

struct RadioRow {
    int style;
    int* value;
    const char* items;
    double x, y, width, height;
};

const RadioRow mapping_radios[] = {
    {0, &four_d_projection_mode[0], " Ortho| Persp| Weird ", 5, 205, 20, 20},
    {1, &four_d_flags, " Surface| 4D cube| Axes", 36, 205, 20, 20},
    {0, &spin_update, " Noupdate| Update  ", 71, 205, 27, 20},
    {0, &params.p4dscm, " Depth| Latitude", 117, 205, 20, 20},
};

// The two axes of each plane, left to right.
const double axis_radio_x[6] = {56, 70, 92.652, 106.652, 129.305, 143.305};

// ---- the Lorenz page ----

const SliderRow lorenz_sliders[] = {
    {" x start", &lorenz_state.x, nullptr, nullptr, -55, 55, LINEAR, 5, 140, 150},
    {" y start", &lorenz_state.y, nullptr, nullptr, -55, 55, LINEAR, 5, 128, 150},
    {" z start", &lorenz_state.z, nullptr, nullptr, -55, 55, LINEAR, 5, 116, 150},
    {" sigma", &lorenz_parameters.sigma, nullptr, nullptr, 0.5, 20, LOG, 5, 99, 150},
    {" b", &lorenz_parameters.b, nullptr, nullptr, 1, 5, LOG, 5, 87, 150},
    {" r", &lorenz_parameters.r, nullptr, nullptr, 5, 55, LOG, 5, 75, 150},
};

// Passes no subpanel, unlike the slider loop of the Sketch page, so the rows belong to the page as
// a whole.
template <size_t N>
void make_slider_rows(const SliderRow (&rows)[N], uint32_t panel_mask)
{
    for (const SliderRow& row : rows)
        make_slider(row.scale, row.value, row.int_value, row.label, row.callback, panel_mask, row.x,
                    row.y, 10, row.width, row.min, row.max);
}

}  // namespace

// Codes 0 to 5 take the axis from code % 3 and the sign from code < 3: code 4 gives 4 % 3 = 1, so
// y by -90. Codes 6 to 8 subtract 6, so 7 mirrors in y. A code outside 0 to 9 changes nothing, yet
// the redisplay is still posted.
void sketch_rotate_reflect(int code)
{
    static const char* const axes[] = {"x", "y", "z"};
    if (code >= 0 && code < 6)
        rotate_about_axis(axes[code % 3], 0, "", 2, code < 3 ? 90 : -90);
    else if (code >= 6 && code < 9)
        reflect_link(axes[code - 6], 0, "", 1);
    else if (code == 9)
        reflect_link("r", 0, "", 1);
    post_window_redisplay(VIEW_WINDOW);
}

// Code 1 gives 1 << 1 = 2, the Celtic subpanel, and code 0 gives 1, normal sketching; enter_sketch
// tests for the same masks.
void sketch_subpanel_switch(int code)
{
    select_panel_subpanel(SKETCH_MASK, 1 << code);
}

// May be called on every entry, as enter_sketch does for both subpanels; the flag stops a second
// set of widgets.
void build_sketch_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    PackedColour colour = panel_colours.button;
    // Read on the first build only. If sketch mode fills these pointers later, the widgets stay
    // bound to the placeholders, so they must be set before the page is first entered.
    int* backdrop = sketch_page_hooks.backdrop_button ? sketch_page_hooks.backdrop_button
                                                      : &unbound_backdrop_button;
    int* auto_splitting = sketch_page_hooks.auto_splitting ? sketch_page_hooks.auto_splitting
                                                           : &unbound_auto_splitting;
    sketch_label("Sketch", 275, 40, 10);
    make_sketch_buttons(sketch_operations);
    make_subpanel_button(backdrop, sketch_operation, 3, "Kill Backdrop", "Load Backdrop", colour,
                         121, 261, 35, 10, colour, SKETCH_MASK, 1);
    sketch_label("Rotate about (degrees)...", 244, 102.2, 20);
    make_sketch_buttons(turn_buttons);
    sketch_label("Reflect ...", 222, 102.2, 20);
    make_sketch_buttons(mirror_buttons);
    // try_ has its underscore because try is a C++ keyword. The alpha row has no callback, so
    // moving it asks for no redisplay here.
    static const SliderRow view_sliders[] = {
        {" scale", &params.scale, nullptr, post_redisplay_if_dirty, 0.1, 2, LOG, 4, 203, 152},
        {" trx", &params.trx, nullptr, post_redisplay_if_dirty, -5, 5, LINEAR, 4, 189, 152},
        {" try", &params.try_, nullptr, post_redisplay_if_dirty, -5, 5, LINEAR, 4, 175, 152},
        {" alpha", &params.alpha, nullptr, nullptr, 0.3, 2, LOG, 4, 161, 152},
    };
    for (const SliderRow& row : view_sliders)
        make_subpanel_slider(row.scale, row.value, row.int_value, row.label, row.callback,
                             SKETCH_MASK, row.x, row.y, 10, row.width, row.min, row.max, 1);
    sketch_label("Complete this component...", 144, 102.2, 20);
    make_sketch_buttons(complete_buttons);
    sketch_label("After sketching...", 120, 102.2, 20);
    make_subpanel_radio_button(1, &params.clas, " centre link", nullptr, SKETCH_MASK, 1, 4, 117, 7,
                               7);
    make_subpanel_radio_button(1, auto_splitting, " enable auto splitting", nullptr, SKETCH_MASK, 1,
                               4, 108, 7, 7);
    sketch_label("YouTube Tutorials", 90, 102.2, 20);
    make_subpanel_button(nullptr, tutorial_button, 0, "basic sketching", nullptr, colour, 4, 83,
                         55, 10, colour, SKETCH_MASK, 1);
    // The two switch buttons share one place but not a subpanel: this one shows on 1 and leads to
    // 2, the next shows on 2 and leads back to 1.
    make_subpanel_button(nullptr, sketch_subpanel_switch, 1, "--> Celtic knotting", nullptr,
                         colour, 4, 4, 74, 10, colour, SKETCH_MASK, 1);
    make_subpanel_button(nullptr, sketch_subpanel_switch, 0, "--> Normal sketching", nullptr,
                         colour, 4, 4, 74, 10, colour, SKETCH_MASK, 2);
}

void build_4d_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    PackedColour colour = panel_colours.button;
    make_label("4D knots", FOUR_D_MASK, 4, 275, 40, 10);
    make_button(nullptr, panel_button_action, 10, "Spin", nullptr, colour, 5, 180, 17.798, 11,
                colour, FOUR_D_MASK);
    // As wide as the two buttons above it with their gap: 17.798 + 2 + 17.798 = 37.596. spin_run
    // is its state, which chooses between the two labels.
    make_button(&spin_run, panel_button_action, 11, "Stop movie", "Start movie", colour, 5, 167,
                37.597, 11, colour, FOUR_D_MASK);
    make_button(nullptr, panel_button_action, 12, "Reset", nullptr, colour, 24.798, 180, 17.798,
                11, colour, FOUR_D_MASK);
    // Rows are 12 apart within a group and 14 between groups, as from th2 inc at 126 to theta0 at
    // 112.
    make_slider_rows(spin_sliders, FOUR_D_MASK);
    make_label("Examples:", FOUR_D_MASK, 5, 258, 40, 14);
    // These buttons are made by running command lines, not by toolkit calls, so the command runner
    // must work by the page's first entry. The results are not checked.
    for (const char* line : example_button_lines)
        page_line_runner(line);
    // tsn is an int, so it goes in the second pointer and the first is null.
    make_slider(LINEAR, nullptr, &params.tsn, " tsn", nullptr, FOUR_D_MASK, 30, 248, 10, 125, -5, 5);
    make_label("4D -> 3D", FOUR_D_MASK, 5, 225, 40, 14);
    make_label("mapping", FOUR_D_MASK, 5, 221, 30, 14);
    for (const RadioRow& row : mapping_radios)
        make_radio_button(row.style, row.value, row.items, FOUR_D_MASK, row.x, row.y, row.width,
                          row.height);
    make_slider(LOG, &params.p4deye, nullptr, " 4D eye", respin_and_redraw, FOUR_D_MASK, 5, 193,
                10, 150, 5, 65);
    // k / 2 picks the plane and k % 2 the axis within it: k = 3 is plane 1, axis 1, at x 106.652.
    for (int k = 0; k < 6; ++k)
        make_radio_button(0, &rotation_planes[k / 2][k % 2], " w| z| y| x", FOUR_D_MASK,
                          axis_radio_x[k], 165, 10, 25);
}

// Has no built flag, unlike the two builders above, so a second call would make a second set;
// page_enter calls its slot behind a first-entry flag.
void build_lorenz_sliders()
{
    make_slider_rows(lorenz_sliders, LORENZ_MASK);
}

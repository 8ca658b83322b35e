// The Surface page (colouring and shape of smooth tubes and cylinders) and
// the Broken page (the transform of the broken-tube drawing).
#include "ui/panel_surface_pages.h"

#include "render/tube_styles.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

namespace {

// Builds the Surface and Broken pages from tables of sliders bound straight to the drawing
// parameters. make_slider_rows gives a whole table one callback, so the sliders of a table all
// report changes the same way, while the colouring radio buttons have a callback of their own.
// Each builder guards itself with a flag and may be called on every page entry.
constexpr uint32_t SURF_MASK = 1u << CP_SURF;
constexpr uint32_t BROKEN_MASK = 1u << CP_BROKEN;
// Upper end of the vcphi slider, one full turn in radians.
constexpr double TWO_PI = 6.283185307179586;

// A slider bound to a double or an int (the other pointer null).
struct SliderRow {
    const char* label;
    double* value;
    int* int_value;
    double min, max;
    // Linear or log alone; make_slider_rows adds the horizontal flag. A log row needs min above
    // zero, such as 0.02 for cyl-rad.
    int scale;
    // A mask, so one slider can show on several pages. cyl-rad has both bits, but
    // build_surface_page makes it, so it keeps that page's callback on the Broken page too.
    uint32_t panels;
    double y;
};

// Top down, in the order they are made.
const SliderRow surface_sliders[] = {
    {" hstart", &params.hstart, nullptr, 0, 360, SLIDER_LINEAR, SURF_MASK, 228.5},
    {" hincr", &params.hincr, nullptr, -180, 180, SLIDER_LINEAR, SURF_MASK, 216.5},
    {" satur", &params.saturation, nullptr, 0, 1, SLIDER_LINEAR, SURF_MASK, 204.5},
    {" value", &params.value, nullptr, 0, 1, SLIDER_LINEAR, SURF_MASK, 192.5},
    {" cyl-rad", &params.cyl_rad, nullptr, 0.02, 2, SLIDER_LOG, SURF_MASK | BROKEN_MASK, 180.5},
    {" broff", &params.broff, nullptr, -4, 6, SLIDER_LINEAR, SURF_MASK, 168.5},
    {" vcn  ", nullptr, &params.vcn, 0, 14, SLIDER_LINEAR, SURF_MASK, 156.5},
    {" vcA  ", &params.vcA, nullptr, -2, 2, SLIDER_LINEAR, SURF_MASK, 144.5},
    {" vcphi", &params.vcphi, nullptr, 0, TWO_PI, SLIDER_LINEAR, SURF_MASK, 132.5},
    {" bezcpp", &params.bezcpp, nullptr, 0, 1.5, SLIDER_LINEAR, SURF_MASK, 120.5},
    {" twist", &params.twist, nullptr, -300, 300, SLIDER_LINEAR, SURF_MASK, 108.5},
    {" fscale", &params.fscale, nullptr, 1, 2000, SLIDER_LOG, SURF_MASK, 96.5},
    {" cluster", &params.cluster_radius, nullptr, 0.02, 1.5, SLIDER_LOG, SURF_MASK, 84.5},
};

// The transform of the broken drawing, bottom up as made.
const SliderRow broken_sliders[] = {
    {" z rot", &offset_rotation.z, nullptr, -180, 180, SLIDER_LINEAR, BROKEN_MASK, 165},
    {" y rot", &offset_rotation.y, nullptr, -180, 180, SLIDER_LINEAR, BROKEN_MASK, 177},
    {" x rot", &offset_rotation.x, nullptr, -180, 180, SLIDER_LINEAR, BROKEN_MASK, 189},
    {" z trans", &offset_translation.z, nullptr, -2, 2, SLIDER_LINEAR, BROKEN_MASK, 201},
    {" y trans", &offset_translation.y, nullptr, -2, 2, SLIDER_LINEAR, BROKEN_MASK, 213},
    {" x trans", &offset_translation.x, nullptr, -2, 2, SLIDER_LINEAR, BROKEN_MASK, 225},
    {" z scale", &offset_scale.z, nullptr, 0.2, 5, SLIDER_LOG, BROKEN_MASK, 237},
    {" y scale", &offset_scale.y, nullptr, 0.2, 5, SLIDER_LOG, BROKEN_MASK, 249},
    {" x scale", &offset_scale.x, nullptr, 0.2, 5, SLIDER_LOG, BROKEN_MASK, 261},
};

// count must be the table's true length. Both callers divide sizes to get it, which works only on
// the array itself, not on a pointer like rows.
void make_slider_rows(const SliderRow* rows, int count, SliderCallback callback, double width)
{
    for (int i = 0; i < count; ++i) {
        const SliderRow& row = rows[i];
        make_slider(SLIDER_HORIZONTAL | row.scale, row.value, row.int_value, row.label, callback,
                    row.panels, 4, row.y, 10, width, row.min, row.max);
    }
}

// Fits the radio buttons' two-argument callback to a redraw that needs neither argument.
void colouring_mode_changed(int, int*)
{
    redraw_view_window_copy();
}

}  // namespace

void build_surface_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    make_label("Surface properties", SURF_MASK, 4, 275, 40, 10);
    make_label("colouring mode:", SURF_MASK, 4, 263, 60, 15);
    make_label("smooth tubes", SURF_MASK, 4, 257, 40, 15);
    make_label("cylinders", SURF_MASK, 44, 257, 40, 15);
    // The items choose 1, 2 and 4.
    const char* items = " mat| auto| fancy";
    // Three items in a height of 20.571 get 6.857 each, the same as the width. The two groups
    // share the item text but are bound to separate parameters.
    make_subpanel_radio_button(0, &params.scmode, items, colouring_mode_changed, SURF_MASK, 1, 6,
                               240.5, 6.857, 20.571);
    make_subpanel_radio_button(0, &params.ccmode, items, colouring_mode_changed, SURF_MASK, 1, 45,
                               240.5, 6.857, 20.571);
    // The rows step down by 12 from 228.5 to 84.5. They are given no subpanel, whereas the radio
    // buttons above are on subpanel 1 and the buttons below on 2.
    make_slider_rows(surface_sliders, sizeof surface_sliders / sizeof surface_sliders[0],
                     redraw_view_window, 152);
    PackedColour colour = panel_colours.button;
    make_subpanel_button(nullptr, surface_subpanel_switch, 0, "--> Basic", nullptr, colour, 4, 4,
                         42, 10, colour, SURF_MASK, 2);
    make_subpanel_button(nullptr, surface_button_nothing, 1, "enable", nullptr, colour, 56, 4, 40,
                         10, colour, SURF_MASK, 2);
    make_subpanel_button(nullptr, surface_button_nothing, 2, "draw flat", nullptr, colour, 108, 4,
                         40, 10, colour, SURF_MASK, 2);
}

void build_broken_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    make_label("Coming soon... ", BROKEN_MASK, 4, 275, 80, 10);
    // One callback serves all nine rows, since rotation, translation and scale are parts of a
    // single transform.
    make_slider_rows(broken_sliders, sizeof broken_sliders / sizeof broken_sliders[0],
                     set_matrix_broken_offset, 150);
}

// Code 0, from the Basic button, gives 1 << 0 = 1, the subpanel that holds the colouring radio
// buttons.
void surface_subpanel_switch(int code)
{
    select_panel_subpanel(SURF_MASK, 1 << code);
}

void surface_button_nothing(int)
{
}

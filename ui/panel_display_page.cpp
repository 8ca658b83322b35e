// The Display settings page: field of view and distance (optionally coupled),
// the projection, the accumulation weights, anaglyph stereo and the pixel
// aspect.
#include "ui/panel_display_page.h"

#include "render/accumulation.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/script_flow.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"
#include "ui/windows.h"

// Builds the display page once and ties its widgets to the state of the view. Sliders and choices
// edit shared variables in place, and callbacks then call the view code or run a command line. The
// widget pointers let later calls dim the perspective controls or enable the accumulation box
// again; they are null until display_settings_panel has run, so their users test them first.
static int anaglyph_button_state = 0;

static PanelObject* fov_slider = nullptr;
static PanelObject* distance_slider = nullptr;
static PanelObject* coupling_radio = nullptr;
static PanelObject* accumulation_radio = nullptr;

// When the two values are coupled, changing one can move the other, so the sliders are refreshed
// after the change is worked out.
static void fov_changed()
{
    fov_slider_changed();
    refresh_sliders();
}

static void distance_changed()
{
    distance_slider_changed();
    refresh_sliders();
}

static void projection_chosen(int, int* value)
{
    // A click on the panel can leave another window current, and the projection belongs to the
    // view's.
    make_view_window_current();
    if (*value == 1)
        execute_command_text("ortho");
    else if (*value == 2)
        execute_command_text("persp");
}

static void accumulation_switched(int, int*)
{
    // The accumulation buffer belongs to a GL context, so the view must be current before the
    // clear. Clearing at each switch keeps old frames out of the new picture.
    make_view_window_current();
    accum_clear();
}

// The button follows the stereo state the line leaves, so it never claims
// an anaglyph view that did not start.
static void anaglyph_pressed(int)
{
    // The state is read as already flipped by the click: 1 here means that stereo is asked for.
    execute_command_text(anaglyph_button_state ? "anag init" : "anag off");
    // A missing hook counts as off.
    anaglyph_button_state = anaglyph_on_hook && anaglyph_on_hook() ? 1 : 0;
}

void enable_perspective_controls(int enabled)
{
    // Before the page is built this does nothing, so the build ends with its own call to match the
    // projection in force.
    for (PanelObject* o : {fov_slider, distance_slider, coupling_radio})
        if (o)
            o->enabled = enabled;
}

// The y of the lower tab row, from the panel's bounds as the tabs are laid out.
static double tab_row_y(const WindowRecord& panel)
{
    // For a panel 160 wide this is 160 / 7 * 0.875 / 2 = 10, so two rows end 20 below the top.
    double tab_height = 0.875 * (panel.ortho_max_x / 7) / 2;
    return panel.ortho_max_y - 2 * tab_height;
}

void display_settings_panel()
{
    static bool built = false;
    if (built) {
        // Later calls build nothing and only make the accumulation box usable again.
        if (accumulation_radio)
            accumulation_radio->enabled = 1;
        return;
    }
    built = true;
    const uint32_t page = 1u << CP_DISP;
    const int horizontal = SLIDER_HORIZONTAL;
    const double left = 2.718, width = 155, row = 12;
    // A cursor that moves down from the tabs; a changed step shifts the widgets after it.
    double y = tab_row_y(windows[PANEL_WINDOW]) - 12.718;

    make_label("Display settings", page, left, y, 70, 10);
    y -= 14;
    fov_slider = make_slider(horizontal | SLIDER_LINEAR, &params.fov, nullptr, " FOV", fov_changed,
                             page, left, y, 10, width, FOV_LIMIT_LOW, FOV_LIMIT_HIGH);
    y -= row;
    distance_slider = make_slider(horizontal | SLIDER_LINEAR, &params.v_dist, nullptr, " Distance",
                                  distance_changed, page, left, y, 10, width, DISTANCE_LIMIT_LOW,
                                  DISTANCE_LIMIT_HIGH);
    y -= 24;
    coupling_radio = make_radio_button(0, &fov_distance_coupled, " Uncoupled| Coupled  ", page,
                                       left, y, 60, 20);
    make_subpanel_radio_button(0, &projection_choice, " Orthographic| Perspective",
                               projection_chosen, page, 1, 80, y, 75, 20);
    y -= 16;
    make_label("Accumulation buffer", page, left, y, 80, 10);
    y -= row;
    accumulation_radio = make_subpanel_radio_button(1, &accumulating, " enable",
                                                    accumulation_switched, page, 1, left, y, 40, 10);
    y -= row;
    const struct {
        const char* label;
        double* value;
    } weights[] = {{" decay", &accum_decay},
                   {" accum", &accum_accum},
                   {" return", &accum_return},
                   {" depth", &accum_depth}};
    // These sliders have no callback, so a drag only stores the new weight.
    for (const auto& weight : weights) {
        make_slider(horizontal | SLIDER_LINEAR, weight.value, nullptr, weight.label, nullptr, page,
                    left, y, 10, width, 0, 1);
        y -= row;
    }
    y -= 6;
    // Stereo may already be on when the page is built, so the state comes from the hook.
    anaglyph_button_state = anaglyph_on_hook && anaglyph_on_hook() ? 1 : 0;
    make_button(&anaglyph_button_state, anaglyph_pressed, 0, "disable anaglyph stereo",
                "enable anaglyph stereo", panel_colours.button, left, y, 90, 12,
                panel_colours.button, page);
    y -= 16;
    // Set half a row down, so that it sits beside both aspect sliders, which end short of x 126.
    make_button(nullptr, panel_button_action, 125, "reset", nullptr, panel_colours.button, 126,
                y - 6, 30, 10, panel_colours.button, page);
    // On a log scale from 0.5 to 2 the middle is 1, so halving and doubling lie equally far from
    // it.
    make_slider(horizontal | SLIDER_LOG, &pixel_aspect_x, nullptr, " pix asp x",
                pixel_aspect_changed, page, left, y, 10, 120, 0.5, 2);
    y -= row;
    make_slider(horizontal | SLIDER_LOG, &pixel_aspect_y, nullptr, " pix asp y",
                pixel_aspect_changed, page, left, y, 10, 120, 0.5, 2);
    // The utility sphere's widgets follow here; the sphere module is not in this build.
    enable_perspective_controls(projection_mode == 2);
}

// The Main page, the footer every page shows, and the button actions the
// pages and the Forces menu share.
#include "ui/panel_main_page.h"

#include <algorithm>
#include <span>
#include <string>

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "construct/modify.h"
#include "knot/drawing_styles.h"
#include "knot/history.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/display_extras.h"
#include "render/surface.h"
#include "render/trackball.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/window_table.h"
#include "ui/help_window.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_pages.h"
#include "ui/zoo.h"

// Builds the Main page and the footer row, and turns button codes into command lines, hook calls
// or direct changes of the drawing parameters. build_main_page lays the widgets out once; from
// then on a press reaches panel_button_action, which lets run_action do the work, puts aftwist
// back, records the code and posts a redraw of the view if params.dirty is set. The recorded code
// is how the Torus and 4D reset buttons recognise a repeated click, so it is stored after the
// action has run. Sliders and boxes have callbacks of their own, which limit values, drop
// conflicting styles and ask for redraws.
int last_panel_action = 0;

void (*toggle_spin_run_hook)() = nullptr;
void (*reset_spin_hook)(int increments) = nullptr;
void (*scale_to_sketch_size_hook)() = nullptr;
void (*reapply_clip_plane_hook)() = nullptr;
void (*sync_sphere_show_toggle_hook)(int old_value, int* value) = nullptr;

// Kept from build_footer so that set_history_buttons can switch the two; null until then, and null
// if the button could not be allocated.
static PanelObject* back_button;
static PanelObject* forward_button;

// n must be 0 to 31; the shift is unsigned, so bit 31 is usable too. Page 16 gives 0x10000.
constexpr uint32_t page(int n)
{
    return 1u << n;
}

static void not_available(const char* what)
{
    print_error("!%s is not available in this build", what);
}

static void run_panel_line(const char* line)
{
    execute_command_text(line);
}

static void print_prompt()
{
    // A null prompt_text prints as an empty string.
    print_message_text(prompt_text ? prompt_text : "");
}

// ---- the actions ----

// The view turned back to the identity, and the clip plane with it.
static void identity_view()
{
    // The rotation is set before the hook runs, so the clip plane is re-applied with the new view
    // in force.
    set_view_rotation("identity", 0, 0);
    if (reapply_clip_plane_hook)
        reapply_clip_plane_hook();
}

// "Torus" shows the next 64 on a repeated click; anything between starts over.
static void next_torus_zoo()
{
    static int start = 1;
    // last_panel_action still holds the previous click here, because panel_button_action stores
    // the new code only after run_action returns. Three clicks in a row give 1, 65 and 129; a
    // click on another button in between brings it back to 1.
    start = last_panel_action == 31 ? start + 64 : 1;
    print_message_text("\n\n\n\n\n");
    if (start == 1)
        print_message_text("First 64 torus knots in order of crossing number.\n");
    else
        print_message("Torus knots #%d to #%d in order of crossing number.\n", start, start + 63);
    print_message_text("Click button again to get next 64 torus knots.\n");
    run_panel_line(("zoo torus " + std::to_string(start) + " 8").c_str());
}

static void reset_spin()
{
    if (!reset_spin_hook) {
        not_available("The 4D spin");
        return;
    }
    // The first click resets the angles and prints the hint; a second click straight after it
    // finds its own code 12 recorded and resets the increments instead.
    if (last_panel_action == 12) {
        reset_spin_hook(1);
    } else {
        reset_spin_hook(0);
        print_message_text("\n\n *** Click button again to reset `inc' sliders to zero.\n\n");
    }
    refresh_sliders();
}

// "reset" restarts the mode of a page that has one by entering it again.
static void reset_all()
{
    run_panel_line("reset");
    refresh_sliders();
    // The tests below compare the whole mask, so they match when exactly one of these pages is
    // shown.
    uint32_t shown = current_panel;
    if (shown == page(CP_SKETCH) || shown == page(CP_EDIT) || shown == page(CP_TC)) {
        // The detour through Main is what restarts the mode: select_panel_subpanel runs the leave
        // and enter callbacks only when the page or subpage changes, so selecting the shown page
        // directly would run neither.
        select_panel(page(CP_MAIN));
        select_panel(shown);
    }
}

// The bits both style buttons clear before setting their own, so that the old style does not stay
// on under the new one. Drawing-mode bits outside the mask survive.
static constexpr int SMOOTH_CYLINDER_BEAD_STYLES = 0x73;

static void beads_and_cylinders()
{
    make_view_window_current();
    // Cylinders and tubes share params.cyl_rad, so each of the two style buttons loads the radius
    // remembered for its own style, and the refresh at the end moves the cyl-rad slider to it.
    params.cyl_rad = last_cylinder_radius;
    knot_drawing_mode = (knot_drawing_mode & ~SMOOTH_CYLINDER_BEAD_STYLES) | DRAW_CYLINDERS |
                        DRAW_BEADS;
    // The knot keeps its material while the anaglyph hook is set and answers true; a null hook
    // counts as off.
    if (!(anaglyph_on_hook && anaglyph_on_hook()))
        set_material_rgb("knot", 4, 0.2, 0.5, 1.0);
    refresh_sliders();
}

static void smooth_tubes()
{
    params.cyl_rad = last_tube_radius;
    knot_drawing_mode = (knot_drawing_mode & ~SMOOTH_CYLINDER_BEAD_STYLES) | DRAW_SMOOTH_TUBES;
    refresh_sliders();
}

static void flip_anchor_display()
{
    // Without an anchor the click changes nothing and asks for no redraw.
    if (!params.anchor)
        return;
    knot_drawing_mode ^= DRAW_ANCHORS;
    // panel_button_action sees this flag after the action and posts the redraw.
    params.dirty = 1;
}

// Runs the action; true when the prompt follows it.
static bool run_action(int code)
{
    switch (code) {
    case 3:
        // Holds for this one command: panel_button_action saved aftwist beforehand and puts it
        // back afterwards.
        params.aftwist = 1;
        run_panel_line("knot");
        return true;
    case 4: run_panel_line("knot 1"); return true;
    case 5: run_panel_line("knot 2"); return true;
    case 6: run_panel_line("knot 3"); return true;
    case 7: run_panel_line("knot 4"); return true;
    case 8: run_panel_line("knot special"); return true;
    case 10: run_panel_line("spin 0 0 0"); return true;
    case 11:
        if (toggle_spin_run_hook)
            toggle_spin_run_hook();
        else
            not_available("The 4D spin movie");
        return true;
    case 12: reset_spin(); return true;
    case 13: reset_all(); return false;
    case 14: run_panel_line("zoo"); return true;
    case 22: anchor_all_beads(); return false;
    case 23: flip_anchor_display(); return false;
    // The six lettered zoo buttons step by 64: code 25 runs "zoo 1 8", 26 runs "zoo 65 8" and 30
    // runs "zoo 321 8".
    case 25: case 26: case 27: case 28: case 29: case 30:
        run_panel_line(("zoo " + std::to_string(1 + 64 * (code - 25)) + " 8").c_str());
        return true;
    case 31: next_torus_zoo(); return true;
    case 32:
        print_message_text("\n\n\n\n\nA random selection of torus knots and links.\n");
        run_panel_line("zoo torus 0 5");
        return true;
    case 33: run_panel_line("undo"); return false;
    case 34: show_panel_help(); return true;
    case 36: history_back(); return false;
    case 37: history_forward(); return false;
    case 100:
        reset_forces();
        refresh_sliders();
        return true;
    case 101: beads_and_cylinders(); return false;
    case 102: smooth_tubes(); return false;
    case 114: run_panel_line("twfix"); return false;
    case 115:
        run_panel_line("force 2");
        run_panel_line("collision f");
        refresh_sliders();
        return true;
    case 116:
        run_panel_line("force 1");
        run_panel_line("collision a");
        run_panel_line("zero");
        refresh_sliders();
        return true;
    case 117: identity_view(); return false;
    case 118:
        if (scale_to_sketch_size_hook)
            scale_to_sketch_size_hook();
        else
            not_available("Scaling to the sketch size");
        return false;
    case 119:
        alternate_button_action();
        return false;
    case 120:
        run_panel_line("zero");
        params.dirty = 1;
        return true;
    case 121:
        // Clears the translation as well as the rotation, which identity_view takes back together
        // with the clip plane.
        params.trx = params.try_ = params.trz = 0;
        identity_view();
        return false;
    case 124: run_panel_line("centre"); return false;
    case 125:
        pixel_aspect_x = pixel_aspect_y = 1;
        run_panel_line("pixaspect 1 1");
        refresh_sliders();
        // Posted directly, so the redraw does not depend on params.dirty being set.
        post_window_redisplay(VIEW_WINDOW);
        return true;
    // A code with no case does nothing but still gets the prompt.
    default: return true;
    }
}

void panel_button_action(int code)
{
    // Whatever an action does to aftwist is undone after it, so the value lasts for the one press.
    int aftwist = params.aftwist;
    bool prompt = run_action(code);
    params.aftwist = aftwist;
    // Has to follow run_action: next_torus_zoo and reset_spin compare their code with the one from
    // the press before. Stored any earlier, every click would look like a repeat.
    last_panel_action = code;
    check_for_dirt();
    // Read after both the action and check_for_dirt, so a flag raised by either leads to a redraw
    // on this press.
    if (params.dirty)
        post_window_redisplay(VIEW_WINDOW);
    if (prompt)
        print_prompt();
}

// ---- the information buttons ----

void info_button_action(int code)
{
    // By code; 9 is the start-up script's button.
    static const char* const words[] = {"writhe", "homfly", "alex", "lnknum", "length", "angle",
                                        "thick",  "energy", "dowker", nullptr, "acn", "abn",
                                        "alex -1"};
    // One count for all the buttons together, not one for each.
    static int hints_shown = 0;
    // Must come before the table is used, since entry 9 is null. Without a preferences folder the
    // press does nothing.
    if (code == 9) {
        if (const char* folder = preferences_folder())
            run_panel_line(("www file \"" + std::string(folder) + "/quorvanerc.qvs\"").c_str());
        return;
    }
    // The table has 13 entries, so codes 0 to 12 pass; 12 runs "alex -1".
    if (code < 0 || code >= (int)std::size(words))
        return;
    if (hints_shown < 5) {
        ++hints_shown;
        print_message("\n\n\nClicking that button is equivalent to entering `%s' into the Command "
                      "Window\n\n",
                      words[code]);
    }
    run_panel_line(words[code]);
}

// ---- the Main page's callbacks ----

void set_draw_style(int code)
{
    // Indexed by the button's code, so the order must agree with the codes given to the buttons in
    // build_main_widgets: "hflat" there passes 7.
    static const char* const names[] = {"normal", "spectrum", "flat",  "broke",
                                        "sbroke", "skipping", "anorm", "hflat"};
    if (code < 0 || code >= (int)std::size(names))
        return;
    // Reset before the new function is chosen, so that an offset function left by an earlier style
    // does not carry over.
    broken_offset_function = normal_broken_offset;
    set_draw_function(names[code]);
    if (code == 5)
        print_message_text("Use parameters i, j, and k with the constraint that i + j + k > 0.\n");
    params.dirty = 1;
}

// The style that came on (set now, clear before) picks the ones it excludes;
// the first match of each group wins.
void main_draw_toggles_changed(int old_value, int* value)
{
    struct Exclusion {
        int style, excluded;
    };
    // Order matters when several styles come on at once: with large beads and points both new,
    // large beads match first and points are cleared.
    static const Exclusion bead_group[] = {
        {DRAW_LARGE_BEADS, DRAW_BEADS | DRAW_POINTS},
        {DRAW_BEADS, DRAW_LARGE_BEADS | DRAW_POINTS},
        {DRAW_POINTS, DRAW_BEADS | DRAW_LARGE_BEADS},
    };
    static const Exclusion tube_group[] = {
        {DRAW_LINES, DRAW_SMOOTH_TUBES | DRAW_CYLINDERS | DRAW_MITRED_CYLINDERS},
        {DRAW_CYLINDERS, DRAW_SMOOTH_TUBES | DRAW_MITRED_CYLINDERS | DRAW_LINES},
        {DRAW_SMOOTH_TUBES, DRAW_CYLINDERS | DRAW_MITRED_CYLINDERS | DRAW_LINES},
        {DRAW_MITRED_CYLINDERS, DRAW_SMOOTH_TUBES | DRAW_CYLINDERS | DRAW_LINES},
    };
    // Bits set now and clear before. If beads were on and large beads are ticked, this holds large
    // beads alone, so beads are cleared and the new choice stays. Unticking a box leaves it empty
    // and excludes nothing.
    int came_on = *value & ~old_value;
    for (std::span<const Exclusion> group :
         {std::span<const Exclusion>(bead_group), std::span<const Exclusion>(tube_group)})
        for (const Exclusion& e : group)
            if (came_on & e.style) {
                *value &= ~e.excluded;
                // Leaves the inner loop only; the other group is still checked, so one bead style
                // and one tube style can be on together.
                break;
            }
    // Compared after the exclusions, so a redraw is posted only for a real change.
    if (*value != old_value)
        post_window_redisplay(VIEW_WINDOW);
}

void tube_counts_changed()
{
    // The limits are needed although the sliders have ranges: wheel sliders are not clamped by
    // drag_slider and can run past either end. An ncurve dragged to -3 becomes 1.
    params.ncurve = std::max(1, params.ncurve);
    // The lower limit is applied last, so nsegments is at least 2 even if max_nseg were smaller.
    params.nsegments = std::max(2, std::min(params.nsegments, tube_rings.max_nseg));
    post_redisplay_if_dirty();
}

void progressive_changed(int, int*)
{
    print_message_text("\n\n *** If part of the zoo is missing (you see only every second knot or "
                       "none at all)\n     then try changing the `progressive' option.\n");
}

void scale_slider_changed()
{
    post_redisplay_if_dirty();
    view_matrices_state = 1;
}

void show_items_changed(int old_value, int* value)
{
    if (sync_sphere_show_toggle_hook)
        sync_sphere_show_toggle_hook(old_value, value);
    else if (*value != old_value)
        post_window_redisplay(VIEW_WINDOW);
}

static void exit_button(int)
{
    exit_program();
}

// ---- the builder ----

static void build_footer(double tab_row_y)
{
    constexpr uint32_t ALL = 0xffffffffu;
    // "undo" and "forward" sit at the same x, so their page masks must not overlap: forward is on
    // the TSOLVE page alone and undo on every other page.
    constexpr uint32_t ALL_BUT_TSOLVE = ~page(CP_TSOLVE);
    PackedColour colour = panel_colours.button;
    double y = tab_row_y - 12.718;
    auto footer_button = [&](int code, const char* text, double x, uint32_t panels, int32_t subs) {
        return make_subpanel_button(nullptr, panel_button_action, code, text, text, colour, x, y,
                                    18, 10, colour, panels, subs);
    };
    // Subpanel mask 14 is bits 1, 2 and 3, so neither history button appears on the TSOLVE page's
    // first subpanel.
    back_button = footer_button(36, "back", 56.409, page(CP_TSOLVE), 14);
    forward_button = footer_button(37, "forward", 77.127, page(CP_TSOLVE), 14);
    // Both start disabled, until set_history_buttons says that there is somewhere to go.
    for (PanelObject* o : {back_button, forward_button})
        if (o)
            o->enabled = 0;
    footer_button(33, "undo", 77.127, ALL_BUT_TSOLVE, -1);
    footer_button(13, "reset", 97.845, ALL, -1);
    footer_button(34, "help", 118.563, ALL, -1);
    // This button has a real state: activate_button flips program_running before exit_button is
    // called.
    make_subpanel_button(&program_running, exit_button, 0, "exit", "exit", colour, 139.282, y, 18,
                         10, colour, ALL, -1);
}

// Wheel sliders of the Main page: 75.923 by 10.
static void main_slider(int scale, double* value, int* int_value, const char* label,
                        SliderCallback callback, uint32_t panels, double x, double y, double min,
                        double max)
{
    // make_slider takes the height before the width.
    make_slider(scale | SLIDER_HORIZONTAL | SLIDER_WHEEL, value, int_value, label, callback, panels,
                x, y, 10, 75.923, min, max);
}

static void build_main_widgets()
{
    constexpr uint32_t MAIN = page(CP_MAIN);
    // One object with two page bits serves both pages, so the catalogue and zoo buttons are not
    // made twice.
    constexpr uint32_t MAIN_CAT = page(CP_MAIN) | page(CP_CAT);
    constexpr uint32_t MAIN_BROKEN = page(CP_MAIN) | page(CP_BROKEN);
    PackedColour colour = panel_colours.button;
    auto button = [&](ButtonCallback callback, int code, const char* text, double x, double y,
                      double width, double height, uint32_t panels) {
        make_button(nullptr, callback, code, text, text, colour, x, y, width, height, colour,
                    panels);
    };
    constexpr double CELL = 14.757;  // the catalogue and zoo buttons

    make_label("Knot catalogues", MAIN, 4, 275, 40, 10);
    static const char* const catalogue_labels[] = {"All", "1", "2", "3", "4"};
    static const double catalogue_x[] = {2.718, 20.194, 37.670, 55.146, 72.621};
    // Codes 3 to 7 follow the order of the labels, "All" being 3 and "4" being 7.
    for (int i = 0; i < 5; ++i)
        button(panel_button_action, 3 + i, catalogue_labels[i], catalogue_x[i], 263, CELL, 10,
               MAIN_CAT);
    button(panel_button_action, 8, "spec coll", 90.097, 263, 32.233, 10, MAIN_CAT);
    make_label("Load link randomly", MAIN_CAT, 15, 252.5, 70, 13);
    make_label("Load link from zoo", MAIN_CAT, 15, 233.320, 70, 13);
    make_radio_button(1, &zoo_info_text, " show labels ", MAIN_CAT, 62.718, 235.320, 6, 6);
    make_subpanel_radio_button(1, &zoo_scissor, " progressive", progressive_changed, MAIN_CAT, 1,
                               104.918, 235.320, 6, 6);
    button(panel_button_action, 14, "Rand", 2.718, 243.820, CELL, 10, MAIN_CAT);
    static const char* const zoo_labels[] = {"A", "B", "C", "D", "E", "F"};
    static const double zoo_x[] = {20.194, 37.670, 55.146, 72.621, 90.097, 107.573};
    for (int i = 0; i < 6; ++i)
        button(panel_button_action, 25 + i, zoo_labels[i], zoo_x[i], 243.820, CELL, 10, MAIN_CAT);
    button(panel_button_action, 31, "Torus", 125.049, 243.820, CELL, 10, MAIN_CAT);
    button(panel_button_action, 32, "RandT", 142.524, 243.820, CELL, 10, MAIN_CAT);
    button(info_button_action, 9, "preferences...", 4, 215, 40, 10, MAIN);

    make_label("Display", MAIN, 2.718, 193, 60, 15);
    make_label("show", MAIN, 110, 217.284, 20, 15);
    // The box height is shared equally among the labels: 89.141 over 13 gives rows of 6.857. A
    // label added without more height makes all the rows smaller.
    make_subpanel_radio_button(1, &special_mode,
                               " labels| axes| grid| orientation| attitude| tholders| energy|"
                               " euler| acn| rog| sphere| backdrop| scenery",
                               show_items_changed, MAIN, 1, 125, 138, 30, 89.141);
    make_subpanel_radio_button(1, &knot_drawing_mode,
                               " smooth| cylinders| Vcylinders| lines| beads| Beads| points| forces",
                               main_draw_toggles_changed, MAIN, 1, 2.718, 148, 30, 48);
    button(panel_button_action, 101, "beads & cyls", 35, 153, 40, 10, MAIN);
    button(panel_button_action, 102, "smooth tubes", 35, 168, 40, 10, MAIN);
    button(panel_button_action, 114, "twfix", 50, 183, 19.416, 12, MAIN);
    button(panel_button_action, 121, "untran", 74.416, 183, 19.416, 12, MAIN);
    button(panel_button_action, 124, "centre", 98.833, 183, 19.416, 12, MAIN);
    button(set_draw_style, 0, "norm", 80, 168, 16.180, 10, MAIN);
    button(set_draw_style, 2, "flat", 101.180, 168, 16.180, 10, MAIN);
    button(set_draw_style, 1, "spect", 80, 153, 16.180, 10, MAIN);
    button(set_draw_style, 7, "hflat", 101.180, 153, 16.180, 10, MAIN);

    // A log slider needs a minimum above 0. Its middle is the geometric mean of its limits, here
    // the square root of 0.1 times 2, about 0.447.
    main_slider(SLIDER_LOG, &params.scale, nullptr, " scale", scale_slider_changed, MAIN, 2.718,
                135, 0.1, 2);
    main_slider(SLIDER_LOG, &params.cyl_rad, nullptr, " cyl-rad", post_redisplay_if_dirty,
                MAIN_BROKEN, 2.718, 123, 0.1, 0.9);
    main_slider(SLIDER_LOG, &params.bead_radius, nullptr, " bead-rad", post_redisplay_if_dirty,
                MAIN, 81.359, 123, 0.1, 0.9);
    // An integer slider passes null for the double, and the slider then keeps a double of its own.
    main_slider(SLIDER_LINEAR, nullptr, &params.ncurve, " ncur", tube_counts_changed, MAIN_BROKEN,
                2.718, 111, 1, 10);
    main_slider(SLIDER_LINEAR, nullptr, &params.nsegments, " nseg", tube_counts_changed,
                MAIN_BROKEN, 81.359, 111, 3, 12);
    main_slider(SLIDER_LOG, &params.fscale, nullptr, " fscale", redraw_view_window, MAIN, 2.718, 99,
                1, 5000);
    main_slider(SLIDER_LOG, &params.ascale, nullptr, " ascale", redraw_view_window, MAIN, 81.359,
                99, 0.001, 0.05);
}

void build_main_page()
{
    static bool built = false;
    // Each maker appends to the object list, so a second run would put every widget there twice.
    if (built)
        return;
    built = true;
    // The tabs come first because the footer is placed below the row height they return.
    double tab_row_y = build_panel_tabs();
    build_footer(tab_row_y);
    // Belongs to the DEMOB page and shows on its subpanel with bit 1 set, the final argument being
    // the mask 2.
    make_subpanel_slider(SLIDER_LOG | SLIDER_HORIZONTAL | SLIDER_WHEEL | SLIDER_NARROW_LABEL,
                         &backdrop_scale, nullptr, " scale", redraw_view_window, page(CP_DEMOB), 4,
                         102.2, 10, 155, 0.1, 10, 2);
    build_main_widgets();
    build_broken_page();
    build_dynamics_page();
}

void set_history_buttons(int back_enabled, int forward_enabled)
{
    // Writes the object's own flag, which the button reads through its enabled pointer.
    if (back_button)
        back_button->enabled = back_enabled;
    if (forward_button)
        forward_button->enabled = forward_enabled;
}

// The Edit page and the `edit` command.
#include "ui/edit_page.h"

#include <cstdio>

#include "knot/memory.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/scenery_scale.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/edit.h"
#include "ui/modes.h"
#include "ui/panel_main_page.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"
#include "ui/picking.h"

// Builds the Edit page's widgets, bound directly to the globals they change, and puts the view
// into edit mode while the page is shown. A widget writes its variable first; its callback then
// carries the value on, to the current tool and its overlay, to the packed movement constraint, or
// to the enabled state of other widgets. Entering saves the interaction mode and leaving restores
// it, so the two calls must come in pairs. The widgets are built on the first entry and kept. The
// command at the end sets two of the same globals without touching the page.
int fix_bead_count = 1;
int fix_edge_length = 1;
int beads_and_cylinders_when_editing = 1;
int constraint_direction_choice = 0;
int constraint_plane_choice = 0;
int constraint_reports = 0;
int saved_interaction_mode = 0;
bool edit_page_built = false;

namespace {

// The page's own bit: the labels, radios, sliders and buttons below are all made with it.
constexpr uint32_t EDIT_MASK = 1u << CP_EDIT;
constexpr int LINEAR = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;
constexpr int MOVE_BEADS = 2;

// The flags at the last redraw request; show_flags_changed compares against it so that a click
// which changes nothing costs no redraw.
int last_show_flags = 15;
int unused_tools = 0;  // the disabled radio's own value

// The objects the callbacks enable and disable.
PanelObject* roisize_slider;
PanelObject* roidecay_slider;
PanelObject* fix_bead_box;
PanelObject* bead_count_slider;
PanelObject* fix_edge_box;
PanelObject* edge_length_slider;

// The widget pointers are null until build_edit_page fills them, so a callback that runs before
// then skips the widget.
void set_enabled(PanelObject* o, bool enabled)
{
    if (o)
        o->enabled = enabled ? 1 : 0;
}

// The add-loop boxes: the one changed enables its own slider when on; off,
// the other slider is enabled and the other box disabled; on, the other
// box is enabled.
void loop_box_changed(bool on, PanelObject* own_slider, PanelObject* other_slider,
                      PanelObject* other_box)
{
    // Example: switching off " fix at" beside " Nbead" disables that slider, enables " Edge len"
    // and locks its box, so the second box can't be switched off as well. Switching it on again
    // unlocks that box but leaves the " Edge len" slider as it was.
    set_enabled(own_slider, on);
    if (!on) {
        set_enabled(other_slider, true);
        set_enabled(other_box, false);
    } else {
        set_enabled(other_box, true);
    }
    post_window_redisplay(PANEL_WINDOW);
}

void page_label(const char* text, double x, double y)
{
    make_label(text, EDIT_MASK, x, y, 40, 10);
}

PanelObject* radio(int style, int* value, const char* items, RadioCallback callback, double x,
                   double y, double width, double height)
{
    return make_subpanel_radio_button(style, value, items, callback, EDIT_MASK, 1, x, y, width,
                                      height);
}

// A slider drives either a double or an int: callers pass one of value and int_value and null for
// the other.
PanelObject* slider(int flags, double* value, int* int_value, const char* label,
                    SliderCallback callback, double x, double y, double width, double min,
                    double max)
{
    return make_slider(flags, value, int_value, label, callback, EDIT_MASK, x, y, 10, width, min,
                       max);
}

}  // namespace

// Unpacks the constraint into the two radios' variables. Example: 64 gives direction 64 & 0x1f = 0
// and plane (64 >> 5) & 7 = 2. Call it after a change of movement_constraint, or the radios go on
// showing the old choice.
void report_movement_constraint()
{
    constraint_direction_choice = movement_constraint & 0x1f;
    constraint_plane_choice = (movement_constraint >> 5) & 7;
    // The count is tested before it is raised, so the first call still sets the radios but prints
    // nothing; later calls print.
    if (constraint_reports++ == 0)
        return;
    if (movement_constraint == CONSTRAINT_NONE) {
        print_message_text("\nmovement constraints off\n");
        return;
    }
    struct Direction {
        int mask;
        const char* text;
    };
    // Each mask is tested on its own, so one constraint can print several directions in this
    // order.
    static const Direction directions[] = {
        {CONSTRAINT_X_MASK, "x direction  "},
        {CONSTRAINT_Y_MASK, "y direction  "},
        {CONSTRAINT_Z_MASK, "z direction  "},
        {CONSTRAINT_KEEP_RADIUS, "r direction (radius)  "},
    };
    print_message_text("\nmovement constraints on, no movement in: ");
    for (const Direction& d : directions)
        if (movement_constraint & d.mask)
            print_message_text(d.text);
    print_message_text("\n");
}

// Values below 65 become the current tool. For others the radio's variable already holds the new
// value, so the old one is written back after the error message and the current tool stays as it
// is.
void choose_edit_tool(int old_value, int* value)
{
    if (*value < 65) {
        edit_tool = *value;
        // Takes no argument, so edit_tool has to be set before this call.
        set_edit_tool_overlay();
        return;
    }
    print_error("!Not implemented yet.");
    *value = old_value;
}

void enable_region_sliders(int, int* value)
{
    bool beads = *value == MOVE_BEADS;
    set_enabled(roisize_slider, beads);
    set_enabled(roidecay_slider, beads);
    post_window_redisplay(PANEL_WINDOW);
}

// This callback and the next are mirror images: each passes its own slider first, then the other
// pair's slider and box. Swapping arguments would lock the wrong widgets.
void loop_bead_count_fixed(int, int* value)
{
    loop_box_changed(*value != 0, bead_count_slider, edge_length_slider, fix_edge_box);
}

void loop_edge_length_fixed(int, int* value)
{
    loop_box_changed(*value != 0, edge_length_slider, bead_count_slider, fix_bead_box);
}

// Only reports; the radio has already stored the mode. With loop_offset 0.5 and mode 2 the text
// reads 0.500 times the radius, with another mode 0.500 absolute units.
void report_loop_offset_mode(int, int* value)
{
    print_message("\n\n *** Centre of the added loop will be offset by %.3f ", loop_offset);
    print_message_text(*value == 2 ? "times the radius of the loop.\n"
                                   : "absolute units (independent of the radius).\n");
}

// Replaces the whole constraint, not just its low five bits, so a chosen plane is dropped; the
// report then sets the plane radio's variable to 0.
void choose_constraint_direction(int, int* value)
{
    movement_constraint = *value & 0x1f;
    report_movement_constraint();
}

// The plane's three bits sit above the five direction bits. Example: 4 becomes 4 << 5 = 128, and
// the report reads it back as direction 0 and plane 4.
void choose_constraint_plane(int, int* value)
{
    movement_constraint = (*value & 7) << 5;
    report_movement_constraint();
}

void show_flags_changed(int, int*)
{
    if (edit_show_flags == last_show_flags)
        return;
    post_window_redisplay(VIEW_WINDOW);
    last_show_flags = edit_show_flags;
}

void build_edit_page()
{
    if (edit_page_built)
        return;
    // Without this flag each entry to the page would make the whole set of widgets again.
    edit_page_built = true;
    page_label("Edit", 4, 275);
    page_label("Region of", 4, 260);
    roisize_slider = slider(LINEAR, nullptr, &params.roisize, " roisize", nullptr, 30, 263, 126, 0,
                            15);
    page_label("influence", 4, 254);
    roidecay_slider = slider(LOG, &params.roidecay, nullptr, " roidecay", nullptr, 30, 251, 126,
                             0.05, 1);
    radio(0, &move_mode, " move components| move beads", enable_region_sliders, 4, 234, 5, 15);
    make_radio_button(1, &prohibit_unsafe, " prohibit unsafeness", EDIT_MASK, 59, 242, 7, 7);
    make_radio_button(1, &join_open_ends, " join open ends", EDIT_MASK, 59, 234, 7, 7);
    page_label("Default operation:", 4, 223);
    // Radio heights are 6.857 per item, here 6 * 6.857 = 41.142, and y is the lower edge: 181.858
    // + 41.142 = 223, the y of the heading. Adding an item means a taller radio and a lower y.
    radio(0, &default_edit_tool,
          " move bead/cyl - m| del bead/cyl - d| split cyl - s| add loop - u| length/angle - a|"
          " flex bead - f",
          choose_edit_tool, 4, 181.858, 6.857, 41.142);
    // Sits directly below the radio above, 154.43 + 27.428 = 181.858. It has its own variable so
    // that it never shows or alters the default tool, and no pointer is kept because no callback
    // enables it later.
    set_enabled(radio(0, &unused_tools, " pivot - p| crankshaft - k| swirl - i| change xing - x",
                      choose_edit_tool, 4, 154.43, 6.857, 27.428),
                false);
    make_label("Show:", EDIT_MASK, 54.666666666666664, 223, 40, 10);
    radio(1, &edit_show_flags,
          " help text| cylinder length| position| comp. handles| edge angle| turning angle",
          show_flags_changed, 54.666666666666664, 181.858, 6.857, 41.142);
    make_label("Movement constraint:", EDIT_MASK, 105.33333333333333, 223, 40, 10);
    radio(0, &constraint_direction_choice, " none| x| y| z| r", choose_constraint_direction,
          105.33333333333333, 188.715, 6.857, 34.285);
    // One item lower than the direction radio, 195.572 + 20.571 = 216.143 = 223 - 6.857, so xy, yz
    // and zx stand beside x, y and z rather than beside none.
    radio(0, &constraint_plane_choice, " xy| yz| zx", choose_constraint_plane, 119.04733333333333,
          195.572, 6.857, 20.571);
    page_label("Add loop constraints:", 4, 144.8302);
    fix_bead_box = radio(1, &fix_bead_count, " fix at", loop_bead_count_fixed, 5, 132.8302, 7, 7);
    set_enabled(fix_bead_box, false);
    bead_count_slider = slider(LOG, nullptr, &loop_bead_count, " Nbead", nullptr, 25, 132.8302,
                               131, 3, 22);
    fix_edge_box = radio(1, &fix_edge_length, " fix at", loop_edge_length_fixed, 5, 120.8302, 7, 7);
    set_enabled(fix_edge_box, false);
    edge_length_slider = slider(LOG, &loop_edge_length, nullptr, " Edge len", nullptr, 25,
                                120.8302, 131, 0.3, 5);
    radio(0, &loop_offset_mode, " abso| frac", report_loop_offset_mode, 4, 105.3302, 6.857, 13.714);
    slider(LINEAR, &loop_offset, nullptr, " offset", nullptr, 25, 106.8302, 131, -2, 2);
    page_label("Display", 4, 94.8302);
    PackedColour colour = panel_colours.button;
    PackedColour off = panel_rgba(0x44, 0xff, 0x33, 0xff);
    make_button(nullptr, panel_button_action, 102, "smooth tubes", nullptr, colour, 4, 82.8302, 35,
                10, off, EDIT_MASK);
    // Action 101 is also what edit_page_enter runs when the box beside this button is on.
    make_button(nullptr, panel_button_action, 101, "beads & cyls", nullptr, colour, 43, 82.8302,
                35, 10, off, EDIT_MASK);
    // Has no callback: the value is read on the next entry to the page, so a click here doesn't
    // change the current drawing.
    make_radio_button(1, &beads_and_cylinders_when_editing, " change to b & c when editing",
                      EDIT_MASK, 84, 82.8302, 7, 7);
    slider(LOG, &params.scale, nullptr, " scale", post_redisplay_if_dirty, 50, 68.8302, 106, 0.1,
           2);
    slider(LINEAR, nullptr, &params.ncurve, " ncur", tube_counts_changed, 50, 56.8302, 106, 1, 10);
    slider(LINEAR, nullptr, &params.nsegments, " nseg", tube_counts_changed, 50, 44.8302, 106, 3,
           12);
    slider(LOG, &params.cyl_rad, nullptr, " cyl-rad", post_redisplay_if_dirty, 50, 32.8302, 106,
           0.02, 2);
    slider(LOG, &params.bead_radius, nullptr, " bead-rad", post_redisplay_if_dirty, 50, 20.8302,
           106, 0.01, 1);
    slider(LOG, &scenery_display_scale, nullptr, " scenery", redraw_view_window, 50, 8.8302, 106,
           0.25, 4);
    radio(1, &special_mode,
          " labels| axes| grid| orientation| attitude| tholders| energy| euler| acn| rog| sphere",
          show_items_changed, 4, 2.6892, 30, 75.427);
}

void edit_page_enter()
{
    if (beads_and_cylinders_when_editing)
        panel_button_action(101);
    build_edit_page();
    // Read before the mode is switched below, because edit_page_leave hands this value back.
    // Entering twice without leaving would overwrite it with the mode in force at the second
    // entry.
    saved_interaction_mode = interaction_mode;
    set_idle_function(MODE_EDIT_PAGE);
    set_edit_callbacks(1);
    undo_save();
    // A grab tool is the relaxation's; the page's tools start from move.
    if (default_edit_tool > 10000)
        default_edit_tool = EDIT_TOOL_MOVE;
    // Each entry starts from the default tool, whatever tool was current before; the overlay is
    // then matched to it.
    edit_tool = default_edit_tool;
    set_edit_tool_overlay();
    // Brings the radios in line with a constraint that may have changed while the page was not
    // shown.
    report_movement_constraint();
}

// Puts back the saved mode and switches the edit callbacks off. The tool, its overlay and the
// movement constraint stay as they are.
void edit_page_leave()
{
    set_idle_function(saved_interaction_mode);
    set_edit_callbacks(0);
}

// edit OPTION VALUE [OPTION VALUE]...: prohibit | join, any case; a missing
// value reads 0.
void cmd_edit(CommandWords& w)
{
    // Words count from 1 but ints from 0, so ints[k] is the number in the word after words[k].
    // Example: `edit prohibit 1 join` sets prohibit_unsafe from ints[1] = 1, then join_open_ends
    // to 0 as no word follows. Pairs ahead of an unknown option have already taken effect.
    for (int k = 1; k <= w.count; k += 2) {
        int value = k + 1 <= w.count ? w.ints[k] : 0;
        if (is_abbrev_nocase(w.words[k], "prohibit")) {
            prohibit_unsafe = value;
        } else if (is_abbrev_nocase(w.words[k], "join")) {
            join_open_ends = value;
        } else {
            print_error("!unknown option `%s'", w.words[k]);
            return;
        }
    }
}

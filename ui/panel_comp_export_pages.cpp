// The Computations and Export pages: buttons that run measurements and
// exporters as command lines, the crossing projection and the STL settings.
#include "ui/panel_main_page.h"
#include "ui/panel_pages.h"

#include <iterator>
#include <string>

#include "analysis/crossings.h"
#include "media/image_out.h"
#include "media/stl_obj_jvx.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

// Lays out two control panel pages from tables and turns clicks on them into command lines or
// changed settings. Each builder runs once and gives its widgets the page's mask; sliders and
// radios are handed the addresses of the variables they show, so those variables have static or
// global lifetime. Export buttons carry a code that indexes a table of command lines. The StL
// bounds box and its sliders all end in show_stl_bounds, which changes the view's mode and asks
// for a redraw.
constexpr uint32_t COMP_MASK = 1u << CP_COMP;
constexpr uint32_t EXPORT_MASK = 1u << CP_EXPORT;
constexpr int SLIDER_ROW = SLIDER_LINEAR | SLIDER_HORIZONTAL;

// The radio keeps this address and reads it whenever it is drawn, so it cannot be a local of the
// builder.
static int projection_radio = 0;  // the projection's bit, as the radio shows it
static int stl_bounds_box = 0;    // the "Show StL" check box
static PanelObject* stl_bounds_object = nullptr;

// ---- Computations ----

namespace {
struct PageItem {
    int kind;  // PANEL_BUTTON, or -1 for a label
    const char* text;
    int code;
    double x, y, width, height;
};
}  // namespace

constexpr int LABEL = -1;

// Turns each row into a label or a button in table order. The buttons have no state variable, so
// they act as plain push buttons and the callback tells them apart by code alone. A label's code
// is ignored, which is why those rows hold 0.
static void make_page_items(const PageItem* items, size_t count, ButtonCallback callback,
                            uint32_t mask)
{
    for (size_t i = 0; i < count; ++i) {
        const PageItem& it = items[i];
        if (it.kind == LABEL)
            make_label(it.text, mask, it.x, it.y, it.width, it.height);
        else
            make_button(nullptr, callback, it.code, it.text, nullptr, panel_colours.button, it.x,
                        it.y, it.width, it.height, panel_colours.button, mask);
    }
}

// Creation order is the listing order of `panel info'.
static const PageItem computations_items[] = {
    {LABEL, "Computations", 0, 4, 275, 60, 15},
    {LABEL, "Physical properties", 0, 4, 263, 60, 15},
    {PANEL_BUTTON, "length", 4, 4, 253, 22, 10},
    {PANEL_BUTTON, "angle", 5, 30, 253, 22, 10},
    {PANEL_BUTTON, "thickness", 6, 56, 253, 22, 10},
    {PANEL_BUTTON, "energy", 7, 82, 253, 22, 10},
    {LABEL, "Topological invariants", 0, 4, 239, 60, 15},
    {PANEL_BUTTON, "alexander poly", 2, 4, 229, 48, 10},
    {PANEL_BUTTON, "determinant", 12, 4, 217, 48, 10},
    {PANEL_BUTTON, "HOMFLY poly", 1, 56, 229, 48, 10},
    {PANEL_BUTTON, "linking number", 3, 108, 229, 48, 10},
    {LABEL, "Other", 0, 4, 203, 60, 15},
    {PANEL_BUTTON, "writhe", 0, 4, 193, 22, 10},
    {PANEL_BUTTON, "dowker", 8, 30, 193, 22, 10},
    {PANEL_BUTTON, "acn", 10, 56, 193, 22, 10},
    {PANEL_BUTTON, "abn", 11, 82, 193, 22, 10},
    {LABEL, "Projection", 0, 134, 217, 60, 15},
};

void build_computations_page()
{
    // A second run would create each widget again on top of the first, so the flag is set before
    // anything is made.
    static bool built = false;
    if (built)
        return;
    built = true;
    make_page_items(computations_items, std::size(computations_items), info_button_action,
                    COMP_MASK);
    // Read before the radio is made, so that it starts out showing the projection already in force
    // and not the initial 0, which marks no item.
    projection_radio = crossing_projection_bit();
    make_subpanel_radio_button(0, &projection_radio, " x| y| z| view", crossing_projection_changed,
                               COMP_MASK, 1, 134, 189.572, 6.857, 27.428);
}

namespace {
struct ProjectionChoice {
    int bit;
    int index;
    const char* direction;
};
}  // namespace

// The bits follow the order of the radio's labels " x| y| z| view": item 0 is bit 1, item 1 is bit
// 2, item 2 is bit 4 and item 3 is bit 8. A label moved in the radio needs its row changed here.
static const ProjectionChoice projection_choices[] = {
    {1, PROJECTION_X, "x direction (to the yz plane)"},
    {2, PROJECTION_Y, "y direction (to the zx plane)"},
    {4, PROJECTION_Z, "z direction (to the xy plane)"},
    {8, PROJECTION_VIEW, "view direction (to the camera view plane)"},
};

// Builds one sentence from several pieces while making the choice. With `y` picked the value is 2,
// so the text says orthogonal, adds "y direction (to the zx plane)" and PROJECTION_Y is selected.
// A value that matches no row selects nothing.
void crossing_projection_changed(int, int* value)
{
    print_message_text("\n\n *** crossing (xing) projection set to ");
    print_message_text(*value == 8 ? "a perspective projection in the "
                                   : "an orthogonal projection in the ");
    for (const ProjectionChoice& choice : projection_choices)
        if (choice.bit == *value) {
            print_message_text(choice.direction);
            select_crossing_projection(choice.index);
        }
    print_message_text(".\n     This is used for dowker, writhe, lnknum, and all polynomial "
                       "calculations.\n");
}

// ---- Export ----

static const PageItem export_items_top[] = {
    {LABEL, "Export", 0, 4, 275, 60, 15},
    {LABEL, "Encapsulated PostScript", 0, 4, 263, 60, 15},
    {PANEL_BUTTON, "psout", 0, 4, 251, 22, 10},
    {PANEL_BUTTON, "EPS examples web site", 11, 30, 251, 77, 10},
    {LABEL, "Bitmap image", 0, 4, 227, 60, 15},
    {PANEL_BUTTON, "imgout", 2, 4, 215, 22, 10},
};

// Kept apart from the top table because the squish slider is created between the two, and the
// order of creation is the order of the listing.
static const PageItem export_items_surface[] = {
    {LABEL, "image squishing factor", 0, 94, 203, 60, 15},
    {LABEL, "Surface model", 0, 4, 191, 60, 15},
    {PANEL_BUTTON, "objout", 4, 4, 179, 22, 10},
    {LABEL, "OBJ polygonal mesh", 0, 30, 176, 60, 15},
    {PANEL_BUTTON, "jvxout", 6, 82, 179, 22, 10},
    {LABEL, "JavaView JVX", 0, 108, 176, 60, 15},
    {PANEL_BUTTON, "povout", 5, 4, 164, 22, 10},
    {LABEL, "POV-Ray Bezier patch", 0, 30, 161, 60, 15},
    {PANEL_BUTTON, "pfdxf", 8, 4, 149, 22, 10},
    {LABEL, "polygonal face DXF", 0, 30, 146, 60, 15},
    {PANEL_BUTTON, "dxf", 7, 82, 149, 22, 10},
    {LABEL, "b-spline patch DXF", 0, 108, 146, 60, 15},
    {PANEL_BUTTON, "stlout", 10, 4, 134, 22, 10},
    {LABEL, "StL", 0, 30, 131, 60, 15},
};

void build_export_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    const uint32_t m = EXPORT_MASK;
    make_page_items(export_items_top, std::size(export_items_top), export_button_action, m);
    // A slider takes a pointer to a floating value or to an integer one, with null for the other.
    // Here image_squish is the integer and runs from 1 to 12.
    make_slider(SLIDER_ROW | SLIDER_WHEEL, nullptr, &image_squish, " squish", nullptr, m, 82, 215,
                10, 74, 1, 12);
    make_page_items(export_items_surface, std::size(export_items_surface), export_button_action,
                    m);
    // This radio and the flavour radio below write straight into stl_settings and have no
    // callback, so choosing an item does not turn the bounds display on.
    make_radio_button(0, &stl_settings.ordering, "CW|CCW", m, 41, 131, 5, 15);
    make_label("vertex", m, 61, 134, 60, 15);
    make_label("order", m, 61, 128, 60, 15);
    make_radio_button(0, &stl_settings.flavour, "ASCII|binary|colour", m, 78, 128, 5, 18);
    make_label("StL", m, 100, 134, 60, 15);
    make_label("flavour", m, 100, 128, 60, 15);
    // The object is kept so that stl_bounds_changed can have the box redrawn when a slider sets
    // it.
    stl_bounds_object = make_subpanel_radio_button(1, &stl_bounds_box, "Show StL",
                                                   show_stl_bounds_changed, m, 1, 117, 134, 7, 7);
    make_label("space bounds", m, 124, 126, 60, 15);
    // The margin can be 0, so its slider is linear; a logarithmic scale has no place for zero, and
    // the scale slider below starts at 0.1. Both share a callback that switches the bounds on, so
    // the effect of moving them can be seen.
    make_slider(SLIDER_ROW, &stl_settings.margin, nullptr, " margin", stl_bounds_changed, m, 4, 116,
                10, 74, 0, 2);
    make_slider(SLIDER_LOG | SLIDER_HORIZONTAL, &stl_settings.scale, nullptr, " scale",
                stl_bounds_changed, m, 82, 116, 10, 74, 0.1, 10);
    make_slider(SLIDER_ROW | SLIDER_WHEEL, nullptr, &params.ncurve, " ncur", tube_counts_changed, m,
                4, 104, 10, 74, 1, 10);
    make_slider(SLIDER_ROW | SLIDER_WHEEL, nullptr, &params.nsegments, " nseg", tube_counts_changed,
                m, 82, 104, 10, 74, 3, 12);
    make_slider(SLIDER_LOG | SLIDER_HORIZONTAL | SLIDER_WHEEL, &params.cyl_rad, nullptr, " cyl-rad",
                post_redisplay_if_dirty, m, 4, 92, 10, 74, 0.02, 2);
    make_button(nullptr, export_button_action, 9, "draw flat", nullptr, panel_colours.button, 4, 80,
                48, 10, panel_colours.button, m);
    make_label("<-- click here to see polygons", m, 56, 77, 60, 15);
}

// The exporters' lines by button code; null: not an exporter.
static const char* const export_lines[] = {
    "psout", "plpsout", "imgout", nullptr, "objout", "povray",
    "jvxout", "dxf", "pfdxf", nullptr, "stlout",
};

// Codes 9 and 11 are dealt with first because they have no exporter line: 9 is a null entry and 11
// lies past the end of the table, whose last index is 10. For the rest the code is the index, so 4
// runs "objout" and then prints the hint naming that command. Negative codes, codes past the end
// and null entries do nothing.
void export_button_action(int code)
{
    if (code == 9) {
        execute_command_text("draw flat");
        print_message_text("\n\nUse the `ncur' and `nseg' sliders to set the surface refinement.\n");
        print_message_text("Polygons shown are exported as the polygonal mesh for the objout, "
                           "jvxout, stlout, and pfdxf commands,\n");
        print_message_text("and the polygon vertices are used as the spline mesh control points "
                           "for the povout and dxf commands.\n");
        return;
    }
    if (code == 11) {
        execute_command_text((std::string("www ") + PROGRAM_WEB_SITE + "/postscript").c_str());
        return;
    }
    if (code < 0 || code >= (int)std::size(export_lines) || !export_lines[code])
        return;
    print_message_text("\n");
    execute_command_text(export_lines[code]);
    print_message("*** Executed command `%s'. Use this command on the command line for more "
                  "options (see manual).\n",
                  export_lines[code]);
}

// The bounds follow the box, so they cannot come apart when `special_mode'
// was changed elsewhere meanwhile.
static void show_stl_bounds(bool on)
{
    // Only the bounds bit is set or cleared, so other modes held in special_mode stay as they are.
    // Doing it by the wanted state, not by toggling, makes repeated calls harmless, as happens
    // while a slider is dragged.
    if (on)
        special_mode |= SPECIAL_STL_BOUNDS;
    else
        special_mode &= ~SPECIAL_STL_BOUNDS;
    params.dirty = 1;
    post_window_redisplay(VIEW_WINDOW);
}

void show_stl_bounds_changed(int, int* value)
{
    // The check box has a single item, so its state is bit 0 of the value.
    show_stl_bounds(*value & 1);
}

void stl_bounds_changed()
{
    // Moving a slider ticks the box as well. Writing the variable does not redraw the widget, so
    // the object is flagged too; the pointer is null until the page has been built, and then only
    // the view is affected.
    stl_bounds_box = 1;
    if (stl_bounds_object)
        stl_bounds_object->needs_redraw = 1;
    show_stl_bounds(true);
}

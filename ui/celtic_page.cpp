// The "Celtic knotting" page: what is shown, the breakline and grid
// controls, the copy to the link and its after-copy choices; entering the
// page puts the view window into the Celtic editor's mode.
#include "ui/celtic_page.h"

#include <GL/freeglut.h>
#include <string>

#include "construct/celtic/celtic.h"
#include "knot/view_matrix.h"
#include "render/component_colours.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "runtime/window_table.h"
#include "ui/celtic_editor.h"
#include "ui/modes.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

// Switches the view window between its ordinary state and the grid editor, and wires the page's
// widgets to the grid and drawing calls. The widgets write straight into shared variables; the
// callbacks then clamp them, rebuild the grid or redraw. Entering saves the view's projection and
// pushes its matrices, and leaving undoes both, so the two calls must alternate; page_entered
// makes a repeated call of either do nothing. The scale in use on leaving is kept for the next
// entry.
constexpr uint32_t SKETCH_MASK = 1u << CP_SKETCH;
constexpr int32_t CELTIC_SUBPANEL = 2;
// Being negative is what counts: celtic_panel_enter tests the sign, so a real scale must never be
// below zero.
constexpr double NO_SCALE_REMEMBERED = -102.2;
constexpr double FIRST_SCALE = 1.5;

static bool page_entered = false;
// Unlike page_entered this is never reset, so the widgets outlive a leave and are reused on the
// next entry.
static bool page_built = false;
static double celtic_scale = NO_SCALE_REMEMBERED;
static int regular_auto_create = 0;
static int circular_auto_create = 0;
static int symmetry_choice = 0;  // shown, never applied
static Matrix4 outer_projection;  // the view's, kept while the editor has the window

bool celtic_panel_entered()
{
    return page_entered;
}

double celtic_remembered_scale()
{
    // Set on leaving, so while the page is open this still gives the scale of the previous visit,
    // not the live params.scale.
    return celtic_scale;
}

// ---- callbacks ----

void celtic_panel_button(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
        celtic_clear_breaks(code);
        break;
    case 5:
        // An assignment, not an or: all other layers go off and just the sixth check box, the knot
        // interlace (1 << 5), stays on before the diagram is made.
        celtic_show_flags = 32;
        [[fallthrough]];
    case 7:
        celtic_diagram(nullptr, nullptr);
        celtic_redraw_view();
        break;
    case 6:
    case 9:
        celtic_copy_to_link(code);
        break;
    case 8:
        celtic_dual();
        break;
    }
}

void celtic_create_grid(int code)
{
    // Any code but 0 makes the ring; the rectangle has no inner radius and passes 0.
    if (code == 0)
        make_celtic_grid(celtic_panel_ncols, celtic_panel_nrows, CELTIC_RECT, 0);
    else
        make_celtic_grid(celtic_panel_ncircum, celtic_panel_nradial, CELTIC_CIRC,
                         celtic_panel_inner_radius);
    celtic_redraw_view();
    celtic_auto_retrace();
}

static void at_least(int32_t& value, int32_t low)
{
    if (value < low)
        value = low;
}

void celtic_regular_slider()
{
    // Clamping comes before the rebuild, so a count of 0 reaches make_celtic_grid as 1. Without
    // auto create the new counts wait for the create button.
    at_least(celtic_panel_ncols, 1);
    at_least(celtic_panel_nrows, 1);
    if (regular_auto_create)
        celtic_create_grid(0);
}

// A ring needs three cells at least.
void celtic_circular_slider()
{
    at_least(celtic_panel_ncircum, 3);
    at_least(celtic_panel_nradial, 1);
    if (circular_auto_create)
        celtic_create_grid(1);
}

// The radius and the projection are only set when the copy shows the link.
void celtic_copy_note(int, int* value)
{
    // Bits 1 and 2 are the two set choices and 4 is show arena: 1, 2 or 3 prints the note, while 0
    // or 5 does not.
    if ((*value & 3) && !(*value & 4))
        print_message_text(
            "\n\nNote: set cyl-rad and set ortho will only performed when showing arena.\n");
}

static void show_flags_changed(int, int*)
{
    celtic_redraw_panel();
    celtic_redraw_view();
}

// ---- the page ----

namespace {
// One grid's title row. The count sliders are placed by hand 13 and 25 below y: 159 gives 146 and
// 134, so moving a block means changing those numbers too.
struct GridBlock {
    const char* title;
    int* auto_create;
    int code;
    double y;  // of the title row; the sliders follow below it
};
}  // namespace

static void label(const char* text, double x, double y, double width)
{
    make_subpanel_label(text, SKETCH_MASK, CELTIC_SUBPANEL, x, y, width, 10);
}

static PanelObject* push_button(void (*callback)(int), int code, const char* text, double x,
                                double y, double width, double height = 10)
{
    PackedColour colour = panel_colours.button;
    return make_subpanel_button(nullptr, callback, code, text, text, colour, x, y, width, height,
                                colour, SKETCH_MASK, CELTIC_SUBPANEL);
}

static PanelObject* check_boxes(int* value, const char* labels, RadioCallback callback, double x,
                                double y, double width, double height, int style = 1)
{
    return make_subpanel_radio_button(style, value, labels, callback, SKETCH_MASK,
                                      CELTIC_SUBPANEL, x, y, width, height);
}

static void int_slider(int* value, const char* text, SliderCallback callback, double y,
                       double min, double max)
{
    // The integer variable goes in the third argument. The inner radius goes in the second
    // instead, which is why its slider is made without this helper.
    make_subpanel_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, nullptr, value, text, callback,
                         SKETCH_MASK, 4, y, 10, 152, min, max, CELTIC_SUBPANEL);
}

static void grid_block_head(const GridBlock& block)
{
    label(block.title, 4, block.y, 50);
    check_boxes(block.auto_create, " auto create", nullptr, 58, block.y + 1, 45, 8);
    push_button(celtic_create_grid, block.code, "create", 122, block.y, 30);
}

// Top to bottom; the lower right corner is left to the example buttons.
void celtic_build_panel()
{
    if (page_built)
        return;
    // Set before the work starts, so the widgets are made and the examples read once in a run.
    page_built = true;
    label("Celtic knotting", 4, 275, 60);

    label("Show:", 4, 261, 30);
    check_boxes(&celtic_show_flags,
                " primary grid| secondary grid| tertiary grid| breaklines| knot path centreline|"
                " knot interlace| nugatory xings",
                show_flags_changed, 4, 203, 84, 56);
    push_button(celtic_panel_button, 7, "diagram", 96, 249, 30);
    check_boxes(&celtic_auto_diagram, " auto diagram", nullptr, 96, 238, 55, 8);

    label("Clear breaklines:", 4, 187, 70);
    push_button(celtic_panel_button, 3, "all", 4, 175, 22);
    push_button(celtic_panel_button, 1, "primary", 30, 175, 30);
    push_button(celtic_panel_button, 2, "secondary", 64, 175, 36);

    label("Apply symmetry:", 96, 224, 60);
    // The row is greyed out through the returned object, which is tested for null first.
    if (PanelObject* symmetry = check_boxes(&symmetry_choice, " left/right| top/bottom| C4| D4",
                                            nullptr, 96, 190, 60, 32, 0))
        symmetry->enabled = 0;

    const GridBlock regular{"Regular grid", &regular_auto_create, 0, 159};
    grid_block_head(regular);
    int_slider(&celtic_panel_ncols, " ncols", celtic_regular_slider, 146, 1, 6);
    int_slider(&celtic_panel_nrows, " nrows", celtic_regular_slider, 134, 1, 6);

    const GridBlock circular{"Circular grid", &circular_auto_create, 1, 118};
    grid_block_head(circular);
    int_slider(&celtic_panel_ncircum, " ncircum", celtic_circular_slider, 105, 3, 6);
    int_slider(&celtic_panel_nradial, " nradial", celtic_circular_slider, 93, 1, 6);
    make_subpanel_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, &celtic_panel_inner_radius, nullptr,
                         " innerR", celtic_circular_slider, SKETCH_MASK, 4, 81, 10, 152, 1, 2,
                         CELTIC_SUBPANEL);

    push_button(celtic_panel_button, 9, "copy to arena", 4, 64, 50, 12);
    label("After copying to arena:", 4, 50, 90);
    check_boxes(&celtic_after_copy, " set cyl-rad to -->| set ortho| show arena",
                celtic_copy_note, 4, 24, 80, 24);

    // The examples ship in the resource folder, which is not on the read path.
    if (folders[RESOURCE_FOLDER]) {
        std::string examples = std::string(folders[RESOURCE_FOLDER]) + "/CelticGridExamples.qvs";
        cmd_read(examples.c_str());
    }
}

static void view_size(int* width, int* height)
{
    *width = windows[VIEW_WINDOW].width;
    *height = windows[VIEW_WINDOW].height;
    // glutGet answers for the current window, so the view window must be made current before this
    // call; otherwise the recorded size is used.
    if (graphics_up() && windows[VIEW_WINDOW].open) {
        *width = glutGet(GLUT_WINDOW_WIDTH);
        *height = glutGet(GLUT_WINDOW_HEIGHT);
    }
}

static void push_view_matrices()
{
    view_matrices_state = 1;
    update_view_matrices();
    // Copied before the graphics test, so that pop_view_matrices has a projection to load even
    // when no window is up.
    outer_projection = cached_projection;
    if (!graphics_up())
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

static void pop_view_matrices()
{
    if (graphics_up()) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    // The picking and projection cache follow the view's own projection again.
    load_projection_matrix(outer_projection);
    view_matrices_state = 1;
}

void celtic_panel_enter()
{
    // A second entry would push the matrices again and overwrite outer_projection, losing the
    // state that leaving has to bring back.
    if (page_entered)
        return;
    page_entered = true;
    cmd_parsave(0);
    celtic_build_panel();
    set_idle_function(MODE_CELTIC_EDITOR);
    celtic_grid_present = 1;
    make_view_window_current();
    // Must come before celtic_reshape, so that what is saved is still the view's own state.
    push_view_matrices();
    int width, height;
    view_size(&width, &height);
    celtic_reshape(width, height);
    set_gl_lighting(false);
    celtic_redraw_view();
    // An existing grid is kept, so a design survives leaving and coming back.
    if (!celtic_cells)
        make_celtic_grid(4, 2, CELTIC_RECT, 0);
    execute_command_text("untran");
    // Set after untran, so the command cannot override it. The first entry finds -102.2 and takes
    // 1.5; after leaving at 2.0 the next starts at 2.0.
    params.scale = celtic_scale < 0 ? FIRST_SCALE : celtic_scale;
    check_for_dirt();
    // Cleared last, so check_for_dirt still sees the flag as the steps above left it.
    params.dirty = 0;
}

void celtic_panel_leave()
{
    // Without a matching entry the pops would underflow the matrix stacks.
    if (!page_entered)
        return;
    page_entered = false;
    // Matrix stacks belong to a window's context, so the pops need the same window current as the
    // pushes had.
    make_view_window_current();
    pop_view_matrices();
    set_idle_function(MODE_NORMAL);
    set_gl_lighting(true);
    // Read before cmd_parsave(1) runs, so it is the value the editor ended with.
    celtic_scale = params.scale;
    cmd_parsave(1);
    celtic_redraw_view();
}

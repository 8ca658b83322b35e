// The control panel inside the view window.
#include "ui/panel_in_view.h"

#include <GL/freeglut.h>

#include <cmath>

#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/window_table.h"
#include "ui/panel_window.h"
#include "ui/text_objects.h"
#include "ui/windows.h"

// Draws the control panel as an overlay in the view window and routes the mouse to it. A press
// inside it records where it began and picks a drag mode: the panel's own objects, moving or
// zooming. txt_panel_motion then acts by that mode, so embedded_panel_hit must see the press
// first. Position and scale live in embedded_panel, while the bounds come from the panel window's
// record. Objects are reached through hooks that may be null, so each is tested before its call.
EmbeddedPanel embedded_panel;

// A nonzero return on a left press means that an object took it, and the drag is then its own.
int (*embedded_panel_mouse_hook)(int button, int state, double x, double y) = nullptr;
void (*embedded_panel_motion_hook)(double x, double y) = nullptr;
void (*draw_embedded_panel_objects_hook)() = nullptr;
void (*resize_control_panel_hook)(int width, int height) = nullptr;

// A press the panel took and whose release has not come yet.
static bool press_held = false;

// ---- pure geometry ----

void window_to_panel_point(const EmbeddedPanel& panel, int x, int y, int window_height,
                           double* panel_x, double* panel_y)
{
    *panel_x = (x - panel.x) / panel.scale;
    *panel_y = (window_height - y - panel.y) / panel.scale;
}

// Points on the edges count as inside.
bool panel_point_inside(double panel_x, double panel_y, double width, double height)
{
    return panel_x >= 0 && panel_x <= width && panel_y >= 0 && panel_y <= height;
}

void move_embedded_panel(EmbeddedPanel& panel, int x, int y)
{
    // Window y grows downward and panel y upward, so the y difference is reversed. Pressed at
    // (100, 200) with the panel at (10, 10), a pointer at (130, 180) puts the panel at (40, 30).
    panel.x = panel.press_panel_x + (x - panel.press_x);
    panel.y = panel.press_panel_y + (panel.press_y - y);
}

void zoom_embedded_panel(EmbeddedPanel& panel, int x, int)
{
    // Dragging 300 pixels right doubles the scale and 300 left halves it. A positive scale stays
    // positive, which window_to_panel_point needs because it divides by it.
    panel.scale = panel.press_scale * std::pow(2.0, (x - panel.press_x) / 300.0);
    // Keeps the pressed point under its place on the screen. With panel x 10, scale 1 and point 50
    // it lies at 60; at scale 2 the panel moves to -40, and -40 + 2 * 50 is 60 again.
    panel.x = panel.press_panel_x + panel.press_point_x * (panel.press_scale - panel.scale);
    panel.y = panel.press_panel_y + panel.press_point_y * (panel.press_scale - panel.scale);
}

// ---- the view ----

static double panel_width()
{
    return windows[PANEL_WINDOW].ortho_max_x;
}

static double panel_height()
{
    return windows[PANEL_WINDOW].ortho_max_y;
}

static int view_height()
{
    return windows[VIEW_WINDOW].height;
}

static void resize_to_scale()
{
    // Rounded, as a plain cast would lose a pixel when a product falls just under a whole number.
    if (resize_control_panel_hook)
        resize_control_panel_hook((int)std::lround(panel_width() * embedded_panel.scale),
                                  (int)std::lround(panel_height() * embedded_panel.scale));
}

// The stereo module owns the flag; until it is built the start-up option
// that switches it on stands for it.
static bool split_stereo_active()
{
    if (split_stereo_on_hook)
        return split_stereo_on_hook() != 0;
    return window_options.sstereo_mode != 0;
}

void set_embedded_panel_shown(int shown)
{
    embedded_panel.shown = shown ? 1 : 0;
    // The panel window stops drawing while its objects are in the view.
    panel_in_view = embedded_panel.shown;
    redraw_view_window();
}

void draw_embedded_panel(int own_bracket)
{
    EmbeddedPanel& p = embedded_panel;
    // Done once, at the first draw, and ahead of the graphics test, so it happens even when
    // nothing can be drawn.
    if (!p.sized) {
        p.sized = 1;
        resize_to_scale();
        if (split_stereo_active())
            execute_command_text("tfunc .1 <tolvek_sstereo.qvs");
    }
    if (!graphics_up())
        return;
    // With own_bracket 0 the caller must have opened the overlay and must close it.
    if (own_bracket)
        txt_begin_overlay();
    double width = panel_width(), height = panel_height();
    glPushMatrix();
    // The backing quad at z -0.1 lands at 0.4 + 0.03 = 0.43 and panel z 0 at 0.4, so the two do
    // not share a depth.
    glTranslated(p.x, p.y, 0.4);
    glScaled(p.scale, p.scale, -0.3);
    glColor4d(0, 0, 0.25, 0.6);
    glBegin(GL_QUADS);
    glVertex3d(0, 0, -0.1);
    glVertex3d(width, 0, -0.1);
    glVertex3d(width, height, -0.1);
    glVertex3d(0, height, -0.1);
    glEnd();
    // Called before the matrix is popped, so the objects draw in panel coordinates.
    if (draw_embedded_panel_objects_hook)
        draw_embedded_panel_objects_hook();
    glPopMatrix();
    if (own_bracket)
        txt_end_overlay();
}

static void hand_release_to_panel(int button, double panel_x, double panel_y)
{
    if (embedded_panel_mouse_hook)
        embedded_panel_mouse_hook(button, GLUT_UP, panel_x, panel_y);
    redraw_view_window();
    params.dirty = 1;
}

bool embedded_panel_hit(int button, int state, int x, int y)
{
    EmbeddedPanel& p = embedded_panel;
    double px, py;
    window_to_panel_point(p, x, y, view_height(), &px, &py);
    bool inside = panel_point_inside(px, py, panel_width(), panel_height());
    if (state == GLUT_UP) {
        // Cleared at each release, so a press counts for one release only.
        bool held = press_held;
        press_held = false;
        // A slider dragged off the panel still ends its drag there.
        if (!inside && held && p.drag_mode == EMBEDDED_DRAG_PANEL) {
            hand_release_to_panel(button, px, py);
            return true;
        }
        if (!inside)
            return false;
        if (p.drag_mode != EMBEDDED_DRAG_NONE)
            hand_release_to_panel(button, px, py);
        return true;
    }
    if (!inside)
        return false;
    press_held = true;
    // Moving and zooming work from this snapshot and not from the last motion, so rounding does
    // not build up during a drag.
    p.press_x = x;
    p.press_y = y;
    p.press_scale = p.scale;
    p.press_panel_x = p.x;
    p.press_panel_y = p.y;
    p.press_point_x = px;
    p.press_point_y = py;
    switch (button) {
    case GLUT_RIGHT_BUTTON:
        p.drag_mode = EMBEDDED_DRAG_ZOOM;
        break;
    case GLUT_MIDDLE_BUTTON:
        p.drag_mode = EMBEDDED_DRAG_MOVE;
        break;
    case GLUT_LEFT_BUTTON:
        // The objects are asked first. A left press that none of them takes moves the panel
        // instead.
        p.drag_mode = embedded_panel_mouse_hook && embedded_panel_mouse_hook(button, state, px, py)
                          ? EMBEDDED_DRAG_PANEL
                          : EMBEDDED_DRAG_MOVE;
        break;
    default:
        break;
    }
    return true;
}

void txt_panel_motion(int x, int y)
{
    EmbeddedPanel& p = embedded_panel;
    switch (p.drag_mode) {
    case EMBEDDED_DRAG_PANEL: {
        double px, py;
        window_to_panel_point(p, x, y, view_height(), &px, &py);
        // The point is not limited to the panel, so an object can be handed positions beyond its
        // edges.
        if (embedded_panel_motion_hook)
            embedded_panel_motion_hook(px, py);
        break;
    }
    case EMBEDDED_DRAG_MOVE:
        move_embedded_panel(p, x, y);
        break;
    case EMBEDDED_DRAG_ZOOM:
        zoom_embedded_panel(p, x, y);
        // Zooming alone changes the size, so a move skips this.
        resize_to_scale();
        break;
    default:
        return;
    }
    redraw_view_window();
}

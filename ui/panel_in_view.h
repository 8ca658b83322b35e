// The control panel drawn inside the view window: a scaled, movable copy on a
// dark translucent backdrop, drawn in the text overlay pass, which takes
// mouse presses before the text objects and the view. A left press on an
// object works it; a middle drag (or a left one off the objects) moves the
// panel; a right drag zooms it about the pressed point.
#pragma once

enum EmbeddedDragMode : int {
    EMBEDDED_DRAG_NONE = 0,
    EMBEDDED_DRAG_PANEL = 1,  // the press went to a panel object
    EMBEDDED_DRAG_MOVE = 2,
    EMBEDDED_DRAG_ZOOM = 3,
};

struct EmbeddedPanel {
    int shown = 0;
    double scale = 2.0;       // window pixels per panel unit
    double x = 0, y = 0;      // the panel's origin, pixels from the left and bottom
    int drag_mode = EMBEDDED_DRAG_NONE;  // chosen at each press, never cleared
    int press_x = 0, press_y = 0;        // GLUT coordinates of the last press
    double press_scale = 0, press_panel_x = 0, press_panel_y = 0;
    double press_point_x = 0, press_point_y = 0;  // the pressed point in panel units
    int sized = 0;            // the drawing size was set once
};

extern EmbeddedPanel embedded_panel;

// The panel window module's in-view entry points, reached through these
// until that module is linked in (app/hooks.cpp points them at it).
extern int (*embedded_panel_mouse_hook)(int button, int state, double x, double y);
extern void (*embedded_panel_motion_hook)(double x, double y);
extern void (*draw_embedded_panel_objects_hook)();
extern void (*resize_control_panel_hook)(int width, int height);

// ---- pure geometry ----

// A window point in GLUT coordinates (origin top left) in panel units, the
// view window being window_height pixels high.
void window_to_panel_point(const EmbeddedPanel& panel, int x, int y, int window_height,
                           double* panel_x, double* panel_y);
// Inside the panel's width x height; the edges count as inside.
bool panel_point_inside(double panel_x, double panel_y, double width, double height);
// The panel dragged from the last press to (x, y).
void move_embedded_panel(EmbeddedPanel& panel, int x, int y);
// The panel zoomed by the drag from the last press to (x, y): twice the
// size for every 300 pixels to the right, the pressed point kept in place.
void zoom_embedded_panel(EmbeddedPanel& panel, int x, int y);

// ---- the view's overlay and mouse ----

// Shows or hides the panel in the view and redraws it.
void set_embedded_panel_shown(int shown);
// With own_bracket set it opens and closes its own overlay; else it draws
// into the overlay already open.
void draw_embedded_panel(int own_bracket);
// A press or release at a window point; true when it lies on the panel,
// which then owns it (the view must ignore it).
bool embedded_panel_hit(int button, int state, int x, int y);
// Every motion while a press the panel took is held.
void txt_panel_motion(int x, int y);

// The window table and the small redisplay functions the whole program
// calls after a change; the windows themselves are opened by the interface.
#pragma once

constexpr int WINDOW_COUNT = 10;
constexpr int NO_WINDOW = 10221022;  // the GLUT id of a record without a window

// Fixed slots of the table; 4 to 9 are free.
enum { VIEW_WINDOW = 0, PANEL_WINDOW = 1, COMMAND_WINDOW = 2, ROOT_WINDOW = 3 };

struct WindowRecord {
    int id;                             // GLUT window id, NO_WINDOW while there is none
    int x, y;                           // origin on the screen
    int width, height;                  // as last reshaped
    int reshape_width, reshape_height;  // the trackball's sphere size
    int open;                           // every window operation skips a record with 0
    double ortho_min_x, ortho_min_y, ortho_max_x, ortho_max_y;
    double x_scale, y_scale;            // orthographic units per pixel, across and up
    char name[32];                      // as `resize` and the layout files name it
};

extern WindowRecord windows[WINDOW_COUNT];

extern double view_aspect;                     // width / height of the view window
extern double pixel_aspect_x, pixel_aspect_y;  // read by the projections

void init_window_table();
// Makes the view window current when it is open.
void make_view_window_current();

// A redisplay of the view window was posted and no frame has been drawn
// since (set here where redisplays of the view are posted, cleared by each
// frame of the view).
extern int view_redisplay_pending;

void post_redisplay();
void post_window_redisplay(int index);
void redraw_view_window();
void redraw_view_window_copy();
void set_full_viewport(int width, int height);
// The view's GLUT idle callback, kept here as well: the standard-input
// loop pumps events itself and runs it as glutMainLoop would.
extern void (*idle_callback)();
void set_idle_callback(void (*idle)());
// One pass of GLUT's event loop and then the idle callback, if any, so
// windows stay live between input lines.
void pump_window_events();

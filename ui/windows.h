// The window table, the opening of the program's windows and the small
// redisplay functions the whole program calls after a change.
#pragma once

#include <string>

struct CommandWords;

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
    char name[32];                      // as `resize` and the layout files name it
};

extern WindowRecord windows[WINDOW_COUNT];

// What the command line asks of the windows; start-up fills it before any opens.
struct WindowOptions {
    int root_layout = 0;           // "-root", "-Tile"; "-noroot" clears it
    int tile_mode = 0;             // "-Tile C R I": the root window is one tile of the screen
    int tile_columns = 0, tile_rows = 0, tile_index = 0;
    int panel_window_enabled = 1;  // cleared by "-nopanel" and "-exhibit"
    int command_window_enabled = 1;  // cleared by "-nomonitor" and "-exhibit"
    int panel_to_back = 0;         // "-paneltoback"
    int sstereo_mode = 0;          // "-sstereo": panel inside the view, the stereo keys
    int vj_mode = 0;               // "-vjmode": the pointer is always hidden
    std::string font, font_folder; // "-font", "-fpath", handed to the control panel
};

extern WindowOptions window_options;

extern double view_aspect;                     // width / height of the view window
extern double pixel_aspect_x, pixel_aspect_y;  // read by the projections
extern int view_window_side;
extern int panel_window_x;       // where the control panel would like to open
extern int command_window_top;   // where the command window would like to open
extern int layout_screen_width, layout_screen_height;  // the screen the windows opened on
extern int cursor_choice;
extern int default_cursor_shape;
extern int cursor_state;         // 11 shown, 101 hidden by `cursor 2`

void init_window_table();
// Opens the view window (inside a root window in the root layout) with the
// current display mode and fills its record; start-up calls it once.
void open_view_window();
// The control panel and the command window, as the options allow; the view
// window is current again afterwards.
void open_other_windows();
void open_command_window();
// Sub-window kind 0 view, 1 control panel, 2 command inside the root window.
void root_subwindow_rect(int kind, int* x, int* y, int* width, int* height);
// A width of 0 takes the current window's size.
void view_window_reshape(int width, int height);
// Makes the view window current when it is open.
void make_view_window_current();

void post_redisplay();
void post_window_redisplay(int index);
void redraw_view_window();
void redraw_view_window_copy();
void set_full_viewport(int width, int height);
// One pass of GLUT's event loop, so windows stay live between input lines.
void pump_window_events();

// Shape 0 restores the default pointer, 1 hides it, 2 hides it for good;
// without an argument (count 0) the last choice is repeated.
void cmd_cursor(int value, int count);
// No argument prints the ratio; one sets x with y = 1; two set both.
void cmd_pixaspect(int count, double x, double y);
void pixel_aspect_changed();

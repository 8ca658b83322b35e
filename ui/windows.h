// The opening of the program's windows in their layouts, their reshaping,
// the pointer and the pixel aspect.
#pragma once

#include <string>

struct CommandWords;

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

extern int view_window_side;
extern int panel_window_x;       // where the control panel would like to open
extern int command_window_top;   // where the command window would like to open
extern int layout_screen_width, layout_screen_height;  // the screen the windows opened on
extern int cursor_choice;
extern int default_cursor_shape;
extern int cursor_state;         // 11 shown, 101 hidden by `cursor 2`

// Opens the view window (inside a root window in the root layout) with the
// current display mode and fills its record; start-up calls it once.
void open_view_window();
// The control panel and the command window, as the options allow; the view
// window is current again afterwards.
void open_other_windows();
void open_command_window();
// A screen laid out for this one size (1440 x 900) gets hand-placed windows.
bool laptop_screen();
// The title, marked in the shared-memory child.
std::string window_title(const char* base);
// A main window's close callback: the program ends.
void main_window_closed();
// Draws the control panel at once; the view window is current afterwards.
void draw_control_panel_now();
// Sub-window kind 0 view, 1 control panel, 2 command inside the root window.
void root_subwindow_rect(int kind, int* x, int* y, int* width, int* height);
// A width of 0 takes the current window's size.
void view_window_reshape(int width, int height);

// Shape 0 restores the default pointer, 1 hides it, 2 hides it for good;
// without an argument (count 0) the last choice is repeated.
void cmd_cursor(int value, int count);
// No argument prints the ratio; one sets x with y = 1; two set both.
void cmd_pixaspect(int count, double x, double y);
void pixel_aspect_changed();

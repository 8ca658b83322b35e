// The window table and the opening of the program's windows.
#pragma once

constexpr int WINDOW_COUNT = 10;
constexpr int NO_WINDOW = 10221022;  // the GLUT id of a record without a window

enum { VIEW_WINDOW = 0, PANEL_WINDOW = 1, COMMAND_WINDOW = 2, ROOT_WINDOW = 3 };

struct WindowRecord {
    int id;  // GLUT window id, NO_WINDOW when closed
    int open;
    char name[32];
    int x, y;
    int width, height;                  // as last reshaped
    int reshape_width, reshape_height;  // the trackball's sphere size
};

extern WindowRecord windows[WINDOW_COUNT];

void init_window_table();
// Opens the view window with the current display mode; its display and
// reshape callbacks are installed here.
void open_view_window();
void post_redisplay();
void post_window_redisplay(int index);
void redraw_view_window();
// One pass of GLUT's event loop, so windows stay live between input lines.
void pump_window_events();

// Moving, resizing, stacking and tiling the windows of the window table,
// full screen, and the layout memo scripts of `resize` lines.
#pragma once

// The view window before it went full screen: width, height, x, y.
extern int saved_window_geometry[4];
extern unsigned char in_fullscreen;
extern int viewport_map_n, viewport_map_c, viewport_tiles;
// Set by the video capture while it runs; null reads as not capturing.
extern int (*video_capturing_hook)();

// index -1 finds the window by name ("cpanel"/"panel", "command", "view"),
// the name then taking one argument. Nothing without graphics or in the
// root layout.
void resize_window(int index, const char* name, int a, int b, int c, int d, int e, int count);
// Sizes given on a logical 1280 x 1024 screen, scaled to the screen the
// windows opened on; nothing when the window is not open.
void place_window_scaled(int index, int w, int h, int x, int y);
// Each open window's size and origin read back into its record.
void refresh_window_records();
// as_default writes the layout memo of this screen in the preferences
// folder; otherwise NAME (".qvs" added), "QVwinfo.qvs" when count is 0.
void save_window_layout(int as_default, const char* name, int count);
void cmd_fullscreen(const char* word);
void leave_fullscreen();

// The size and origin `resize_window` gives a window of W x H at (X, Y).
struct WindowPlace {
    int width, height, x, y;
};
WindowPlace resize_target(bool square, int count, int a, int b, int c, int d, int width,
                          int height, int x, int y);

// The other side for an aspect ratio p:q: from a height (ratio_first, width
// = height p / q) or a width (height = width q / p), the given side raised
// to the next one that makes the other exact. False for absurd values.
bool ratio_size(bool ratio_first, int p, int q, int side, int* width, int* height);

// The viewport of tile K of T x T under the mapping K n + c, in a view of
// W x H; T is already checked to be at least 1.
WindowPlace tile_viewport(int k, int tiles, int map_n, int map_c, int width, int height);

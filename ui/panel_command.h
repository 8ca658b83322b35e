// The `panel` command: page switching, the panel's input and drawing
// switched off and on, the colour scheme set, written and inverted, the
// listing of the visible objects, buttons moved between pages, the memo
// of the panel's state kept between runs and the panel written as EPS.
#pragma once
#include <cstddef>
#include <cstdio>

extern int panel_memo;  // the panel's state is saved at exit

// What the window module holds and does for the command; app/hooks.cpp
// points these at it. Until it does, the command works on the panel's
// data alone: the variables are private ones and empty hooks do nothing.
extern double* panel_angle_variable;       // radians
extern int* panel_mouse_enabled_variable;  // 0: presses ignored, colours dimmed
extern int* panel_drawing_enabled_variable;
extern void (*install_panel_input_hook)();  // the panel window's mouse and motion callbacks
extern void (*choose_panel_font_hook)();    // the font for the panel window's width
// A slider's value in the panel's fixed-point form ("  1.00", "  0.500").
extern void (*format_slider_value_hook)(char* out, size_t size, double value);

// The visible objects with their places, sizes, pages and memory.
void list_panel_objects();
// "-" inverts the scheme; any other name gets the scheme as `panel colour`
// lines (".qvs" added), along the write path.
void write_panel_colours(const char* name);
// One colour of the scheme by name ("button", "blab" and the background's
// names set several); `silent` is kept as it was.
void set_panel_colour(const char* name, const char* value);
// The page and subpanel numbers as `panel` lines into FOLDER/cpanel.qvs
// (a temporary file renamed over it), when the panel exists, graphics are
// up and the memo is on.
void save_panel_state(const char* folder);
// The visible objects whose boxes start between y0 and y1 (panel units),
// as an EPS file (".eps" added) along the write path.
void write_panel_eps(const char* name, double y0, double y1);

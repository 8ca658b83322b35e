// The control panel's window: its opening and size, the drawing of the
// visible objects, and the mouse and keys that drag sliders, press buttons,
// choose radio items and type slider values; the same press, motion and
// release logic serves the panel drawn inside the view.
#pragma once
#include <cstddef>

#include "ui/fonts.h"

struct PanelObject;
struct WindowRecord;

// What the mouse is doing: -1 nothing, 0 dragging a slider, 1 holding a
// button, 2 choosing on a radio button, 3 typing into a slider.
extern int pw;
extern double panel_angle;         // radians, the drawing turned about the panel's centre
extern int panel_mouse_enabled;    // 0: presses ignored, every colour at half brightness
extern int panel_drawing_enabled;  // 0: the panel window is not redrawn
extern int panel_in_view;          // the panel is shown inside the view window instead
extern BitmapFont panel_font;

constexpr double PANEL_DOUBLE_CLICK_SECONDS = 0.204;
constexpr int TYPING_FIELD_SIZE = 16;
constexpr int TYPING_FIELD_LIMIT = 7;  // characters taken from a value, and typed while shorter

// Opens the panel window (once, by the window opener) with its callbacks,
// makes MAIN current and the view window current again. The font name and
// folder are not used.
void create_control_panel(const char* font_name, const char* font_path, int debug_level,
                          int preferred_x);

// The window callbacks.
void draw_control_panel();
void panel_reshape(int width, int height);
void control_panel_mouse(int button, int state, int x, int y);
void control_panel_motion(int x, int y);
void panel_keyboard(unsigned char key, int x, int y);
void panel_special_key(int key, int x, int y);

// The panel window's mouse and motion callbacks back on (the `panel` command
// takes them off); the view window is current afterwards.
void install_panel_input_callbacks();

// The panel's drawing size in pixels (the in-view panel when it is scaled):
// every object laid out again, the pixel scales and the font from it.
void resize_control_panel(double width, double height);
// The font for the panel window's width: Helvetica 18 above 516 pixels, 12
// above 386, else 10.
void choose_panel_font();
// The record's units per pixel from its bounds and size.
void update_pixel_scales(WindowRecord& record);

// The visible objects in the current GL context and matrices.
void draw_panel_objects();
// The same into the view window's context, with its own wheel list.
void draw_embedded_panel_objects();
// The in-view panel's press and release (left button only; the point in
// panel units): true when a press hit an object.
bool embedded_panel_mouse(int button, int state, double x, double y);
void embedded_panel_motion(double x, double y);

// Snaps a badly proportioned panel window to 429 : 827.
void fix_control_panel_aspect();
// The snap's size for a window of width x height: false when the shape is
// within a tenth of 429 : 827 and nothing changes.
bool panel_aspect_snap(int width, int height, int* new_width, int* new_height);

// A slider's value as the panel prints it: two blanks and a fixed-point
// number 6 wide (7 for negatives) with 0 to 4 decimals by magnitude; values
// of 1e6 and more as "%.3g" unless fixed_point is asked for.
void format_slider_value(char* out, size_t size, double value, bool fixed_point = false);
// A window pixel (GLUT's, y from the top) in panel units for a record and a
// drawing angle.
void panel_point_from_pixel(const WindowRecord& record, double angle, int px, int py, double* x,
                            double* y);

// The reminder for keys typed into a window that takes no text.
void nag_about_typing();

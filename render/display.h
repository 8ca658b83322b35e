// The view window's frame: the display callbacks and the scene drawer they
// call, clearing, single or double buffering, and the frame sequencer.
#pragma once
#include <cstddef>
#include <cstdint>

using DisplayRoutine = void (*)();

// What GLUT calls for the view window, and what exporters, `display` and the
// foreground relaxation loops call to draw a whole frame at once.
extern DisplayRoutine display_function;
// What display_scene draws between the view transform and the overlays.
extern DisplayRoutine scene_draw_function;

enum : int {
    DISPLAY_NORMAL = 0,
    DISPLAY_GLOWING = 1,
    DISPLAY_SYMMETRY = 2,
    DISPLAY_TROUGH = 3,
};
// The input-device channels, at the start of every normal and glow frame.
// `display celtic`: the Celtic editor's view, which the interface sets.
extern void (*celtic_display_hook)();
extern void (*vextrin_update_hook)();
// The selection and edit tools' overlay, after the link inside the view transform.
extern void (*edit_overlay_hook)();
// The DNA looping model, after the link inside the view transform.
extern void (*dna_draw_model_hook)();
// The text overlay pass in window pixels, after the scene: the text objects
// and the control panel inside the view.
extern void (*text_overlay_hook)();
// After each finished frame of the view: the movie recorder takes it.
extern void (*video_capture_tick_hook)();
extern int display_function_mode;

constexpr int GLOW_LAYERS_MIN = 2, GLOW_LAYERS_MAX = 222;
constexpr int SYMMETRY_ORDER_MAX = 108;
extern int glow_layers;      // layers of display_glowing
extern int symmetry_order;   // rotated copies of draw_symmetric_copies
extern int symmetry_mirror;  // 0 none, 1 mirrored in x, 2 mirrored in x and z

extern int double_buffered;  // a frame ends with a swap, else with a flush
extern int clear_mask;       // GL buffer bits cleared at each frame's start
extern int clear_once;       // the next frame clears colour and depth, then this resets
extern int clear_trail;      // the "t" choice of clrfun, for the trackball
extern int frame_locdirty;   // locdirty as the current frame began

extern unsigned char frames_running;  // while `frame` runs its frames
extern int current_frame;             // the base of frame +K and frame -K

void display_scene();
// One pass over the scene in the projection and look-at in force: the view
// transform when asked, the scene drawer and the extras inside the view.
// Every view frame and each stereo eye.
void draw_view_scene(bool transform);
// The overlays in window pixels, after the scene.
void draw_view_overlays();
// Swaps or flushes, as the buffering asks, and hands the frame to capture.
void end_view_frame();
void display_glowing();
void draw_symmetric_copies();

// Surfaces are wound counter-clockwise seen from outside; under a view that
// mirrors them (an odd number of negative scale factors) they show
// clockwise, and the front faces must follow.
bool view_scaling_mirrors();
void wind_front_faces(bool mirrored);

// The view's start-up state; start-up calls it once, right after the view
// window has opened.
void init_gl_state();
// The display callback and scene drawer of display_function_mode, on the view window.
void install_display_function();
// display_function_mode := mode, installed on the view window (as `dfunc`).
void set_display_function_mode(int mode);
// `dfunc reset`: the normal display function, installed.
void reset_display_function();
// `display` waits no more before a frame.
void reset_frame_period();

// Packed colours: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
void set_gl_colour_packed(uint32_t colour);
void set_gl_clear_colour_packed(uint32_t colour);
// As set_gl_clear_colour_packed, but only when the colour changed since the last call.
void update_clear_colour(uint32_t colour);

// Buffers filled with the live Dowker code and crossing information before
// each frame, cut at their capacity in bytes; none stops the updates.
void set_dowker_text_buffer(char* buffer, size_t capacity);
void set_xinginfo_text_buffer(char* buffer, size_t capacity);

// What every reader of the view's frame buffer calls first (pictures, depth
// maps, tiles, textures and backgrounds taken from the screen): when the
// view is dirty or a redisplay is pending, the frame is drawn now, so the
// pixels show what the lines before asked for. With graphics only.
void draw_pending_frame();

// The change callback of sliders and buttons: redraws the view when the
// redraw check finds the link or the view changed.
void post_redisplay_if_dirty();
// Lattice knots show better as cylinders and beads than as smooth tubes.
void use_cylinders_for_lattice();

// With graphics: 1 draws into the back buffer and swaps, 0 into the front
// buffer and flushes. Without graphics nothing.
void set_double_buffering(int on);
// The `clrfun` service: word is the first argument, number its integer,
// count the number of arguments. Without graphics nothing.
void cmd_clrfun(const char* word, int number, int count);

void reset_frame_actions();
// Runs the frame actions for the frames first .. last by step.
void run_frames(int first, int last, int step);

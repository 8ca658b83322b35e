// The user clip plane: OpenGL clip plane 0, given in the link's coordinates
// by a point and a unit normal, set by `clipplane` and dragged with the
// mouse near its point.
#pragma once
#include "knot/vector.h"

struct ClipPlane {
    int on = 0;
    int near = 0;  // the pointer within 1 unit of the point
    Vector point{0, 0, 0};
    Vector normal{0, 0, 1};  // the kept side: (x - point) . normal >= 0
    double equation[4] = {0, 0, 1, 0};
    // Columns v = u x normal, u (a unit perpendicular to the normal), the
    // normal, (0, 0, 0, 1).
    Matrix4 frame{};
    int drag_mode = 0;  // 0 none, 1 turning, 2 moving
    // At the press: the point's window position, the pointer, the view
    // rotation times the frame (turned by the drag) and the view's inverse.
    Vector press_window{0, 0, 0};
    int press_x = 0, press_y = 0;
    Matrix4 press_matrix{};
    Matrix4 press_view_inverse{};
};
extern ClipPlane clip_plane;

// `clipplane` with its first argument word, the argument count and the
// reals of words 2 to 4: 1 after a change, 0 after printing the settings (or an error).
int cmd_clipplane(const char* word, int count, double x, double y, double z);

// The equation from the point and normal, handed to OpenGL under the link's
// view transform (with graphics).
void set_clip_plane();
// Hands the equation to OpenGL under the modelview in force and enables
// clip plane 0 while the plane is on: each frame, after the view transform.
void enable_clip_plane();
void disable_clip_plane();
void compute_clip_plane_frame();
// The `clipplane` special: a grid in the plane about its point, brighter
// while the pointer is near, with a small sphere at the point unless a drag
// is under way; the plane does not clip its own drawing.
void draw_clip_plane();
// Off, and the passive-motion callback removed (the reset's step).
void clip_plane_off();

// The view window's callbacks while the plane is on; off, or away from the
// point, they pass everything to the view's mouse handling.
void clip_plane_passive_motion(int x, int y);
void clip_plane_mouse(int button, int state, int x, int y);
void clip_plane_motion(int x, int y);

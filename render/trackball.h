// Every way of turning the view: named rotations about model or screen axes,
// incremental turns, looking along a direction, baking the view into the
// beads, setting the matrix from two axes, and the view window's mouse
// (rotate, zoom, pan).
#pragma once
#include "construct/rotation.h"  // angle_unit scales the named rotations
#include "knot/view_matrix.h"
// The pointer shape a drag ends with (the windows' `cursor`), which start-up
// sets; nothing until then.
extern void (*cursor_hook)(int value, int count);

// "norotate", "home", "identity" (two letters at least), "unit" reset the
// view; "x", "y", "z", "r" turn it about a model axis and "i", "j", "k" about
// a screen axis by angle (count 2 or more: an angle was given); "fix" bakes
// the view into the beads first.
void set_view_rotation(const char* name, int count, double angle);
// The view from the direction (x, y, z) with the up axis 'x', 'y' or 'z'
// (or '0', '1', '2'); count is the argument count of "rotate dir X Y Z [UP]".
void rotate_view_to_direction(char up, int count, double x, double y, double z);
// Every bead p becomes its screen coordinates (p . a, p . b, p . a x b).
void apply_view_to_beads();
// The view reset, then turned by "z" a i/n, "y" b i/n, "x" c i/n.
void incremental_view_rotation(double a, double b, double c, double i, double n);
// Rows 0, 1, 2 of the view become a, b and a x b, not normalised.
void set_view_matrix_rows(const Vector& a, const Vector& b);

// ---- the view window's mouse ----
void enable_trackmouse();
// The variables a zoom and a pan change (`scale`, `trx`, `try` normally).
void bind_trackmouse_targets(double* zoom, double* x_offset, double* y_offset);
// Mode 0 free, 1 about a model axis, 2 about a screen axis; axis 0, 1, 2.
void set_trackmouse_axis(int mode, int axis);
// The GLUT cursor shown during a drag.
void set_trackmouse_drag_cursor(int shape);

// The text overlay's share of the view's mouse: a press or release it
// takes (true) never reaches the trackball, nor do the motions while that
// press is held.
extern bool (*text_click_hook)(int button, int state, int x, int y);
extern void (*text_motion_hook)(int x, int y);
// A press in the view while the spin plane is shown starts its adjustment
// and the spin display mode; none until start-up sets it.
extern void (*start_spin_display_hook)(int x, int y);

// The GLUT mouse and motion callbacks of the view window.
void trackmouse_mouse(int button, int state, int x, int y);
void trackmouse_motion(int x, int y);
// A drag without the text objects, modifier keys, switches or stereo fold.
void trackmouse_press(int button, int state, int x, int y);

// The free rotation of the virtual sphere applied to another matrix (the
// clip plane's); the matrix must outlive the drag.
void trackball_press_matrix(double centre_x, double centre_y, Matrix4* matrix, int button,
                            int state, int x, int y);
void trackball_drag_matrix(int x, int y);

// The frame at a bead: local y along the curve, local z as near to a
// reference direction as it can be. Orientation arrows and scenery objects
// placed on beads are drawn in it.
#pragma once
#include "knot/vector.h"

// The frame's columns x, t (along the curve), z and (0, 0, 0, 1), for bead
// i with the reference r: t = unit(next - prev), x = unit(t x r), z = x x t.
// Where t is parallel to r, x is a unit perpendicular of t; where the
// neighbours coincide the frame is the identity.
void bead_frame_matrix(Matrix4& frame, int bead, const Vector& reference);

// Multiply the current GL matrix by the frame at a bead, its reference the
// screen's z axis, the screen's y axis, or the world's z axis.
void bead_frame_view_z(int bead);
void bead_frame_view_y(int bead);
void bead_frame_world_z(int bead);

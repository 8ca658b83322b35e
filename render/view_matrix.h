// The view rotation: its rows are the screen axes in model coordinates.
#pragma once
#include "knot/vector.h"

// Column-major (element (r, c) at r + 4c), the identity at start.
extern Matrix4 view_matrix;
void set_view_rotation_identity();

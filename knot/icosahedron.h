// The regular icosahedron of unit circumradius: the frame of the subdivided
// spheres and of the faces links are laid onto.
#pragma once
#include "knot/vector.h"

constexpr int ICOSAHEDRON_CORNERS = 12, ICOSAHEDRON_TRIANGLES = 20;
extern const Vector icosahedron_corners[ICOSAHEDRON_CORNERS];
// As stored, each triangle runs clockwise seen from outside: (a, c, b) of
// {a, b, c} is counter-clockwise.
extern const int icosahedron_triangles[ICOSAHEDRON_TRIANGLES][3];

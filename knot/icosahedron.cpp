// The icosahedron's corners and triangles.
#include "knot/icosahedron.h"

// Builds the corners from two lengths whose squares add up to 1 (about 0.2764 + 0.7236), which
// puts each corner at distance 1 from the origin, and lists the faces as index triples into that
// corner table.
static constexpr double ICO_X = 0.525731112119133606, ICO_Z = 0.850650808352039932;

// clang-format off
const Vector icosahedron_corners[ICOSAHEDRON_CORNERS] = {
    {-ICO_X, 0, ICO_Z}, {ICO_X, 0, ICO_Z}, {-ICO_X, 0, -ICO_Z}, {ICO_X, 0, -ICO_Z},
    {0, ICO_Z, ICO_X}, {0, ICO_Z, -ICO_X}, {0, -ICO_Z, ICO_X}, {0, -ICO_Z, -ICO_X},
    {ICO_Z, ICO_X, 0}, {-ICO_Z, ICO_X, 0}, {ICO_Z, -ICO_X, 0}, {-ICO_Z, -ICO_X, 0}};

const int icosahedron_triangles[ICOSAHEDRON_TRIANGLES][3] = {
    {0, 4, 1}, {0, 9, 4}, {9, 5, 4}, {4, 5, 8}, {4, 8, 1}, {8, 10, 1}, {8, 3, 10}, {5, 3, 8},
    {5, 2, 3}, {2, 7, 3}, {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
    {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5}, {7, 2, 11}};
// clang-format on

// Spheres made by subdividing the icosahedron: the recursion under a time
// limit and the emitter that draws its triangles.
#pragma once
#include <cstdio>

#include "knot/vector.h"

// Receives each final triangle, counter-clockwise seen from outside, and the
// seconds since the subdivision began.
using SubdivisionCallback = void (*)(const Vector& a, const Vector& b, const Vector& c,
                                     double elapsed);

constexpr double SUBDIVISION_TIME_LIMIT = 10000000;
extern double subdivision_start;       // program time the current subdivision began
extern double subdivision_time_limit;  // seconds after which it gives up
// The drawing emitter's settings: corners also given as normals, and an
// open file that receives every triangle (the caller opens and closes it).
extern int emit_normals;
extern FILE* triangle_dump;

// Level n hands 20 x 4^n triangles with unit corners to the callback;
// false when the time limit ran out first.
bool subdivide_icosahedron(int level, SubdivisionCallback callback);
// The same within the given seconds (the limit then returns to its
// default). estimate: the seconds the whole subdivision takes at the pace
// it went, elapsed x all triangles / triangles done.
bool subdivide_icosahedron_timed(double* estimate, int level, SubdivisionCallback callback,
                                 double seconds);
// Each triangle's corners as GL vertices (and normals when asked) and, when
// triangle_dump is open, as a line of the file; the caller opens and closes
// the triangles primitive.
void draw_icosahedron(int level, int with_normals);

// The ten primitives through which all tube, cylinder, polygon and line
// geometry is emitted, and the named drawing functions that fill them.
#pragma once
#include "knot/vector.h"

struct SurfaceCallbacks {
    void (*emit_normal)(const Vector& n);
    void (*emit_vertex)(const Vector& v);
    void (*begin_polygon)();
    void (*end_polygon)();
    void (*begin_quad)();
    void (*end_quad)();
    void (*begin_line_strip)();
    void (*end_line_strip)();
    void (*begin_line_loop)();
    void (*end_line_loop)();
};

// The plain OpenGL set, filled at start-up and never changed afterwards.
// Every member is safe without a GL context (it does nothing then).
extern SurfaceCallbacks gl_surface_callbacks;
// The set in force: every generator calls these.
extern SurfaceCallbacks surface_callbacks;

// The quad being emitted: generators fill it, then call begin_quad, the four
// normal/vertex pairs and end_quad; whole-quad callbacks read it.
struct SurfaceQuad {
    Vector c0, c1, c2, c3;
    Vector nm0, nm1, nm2, nm3;
};
extern SurfaceQuad surface_quad;
// The quad count since the current tube began is the named parameter
// `par-Npoly` (params.par_Npoly): side = count mod nsegments, ring = count / nsegments.

void set_draw_function(const char* name);

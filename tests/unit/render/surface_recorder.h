// A callback set that records every primitive, so that sweeps and drawing
// modes can be checked quad by quad without GL.
#pragma once
#include <vector>

#include "render/surface.h"

enum class Primitive {
    normal,
    vertex,
    begin_polygon,
    end_polygon,
    begin_quad,
    end_quad,
    begin_line_strip,
    end_line_strip,
    begin_line_loop,
    end_line_loop,
};

struct RecordedPrimitive {
    Primitive kind;
    Vector v;  // for normals and vertices
};

// One quad as emitted: its four corners and normals in emission order.
struct RecordedQuad {
    Vector corner[4];
    Vector normal[4];
};

std::vector<RecordedPrimitive>& recorded_primitives();
// The recorder's set; install it with `surface_callbacks = recording_callbacks();`
// (or into gl_surface_callbacks, for paths that use the plain set directly).
SurfaceCallbacks recording_callbacks();
// Quads rebuilt from the record; a begin_quad .. end_quad run without
// exactly four normal/vertex pairs fails the check in the test that asks.
std::vector<RecordedQuad> recorded_quads(bool* well_formed = nullptr);
int count_recorded(Primitive kind);
void clear_recorded();

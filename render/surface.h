// The ten primitives through which all tube, cylinder, polygon and line
// geometry is emitted, and the named drawing functions that fill them.
#pragma once
#include "knot/vector.h"
#include "runtime/parameters.h"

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
// The slot routines of drawing functions that draw nothing there.
void empty_callback();
void discard_vertex(const Vector& v);

// The quad count since the current tube began is the named parameter
// `par-Npoly` (params.par_Npoly): side = count mod nsegments, ring = count / nsegments.

// The quad protocol on surface_quad, counted in `par-Npoly`. The corners are
// read back after begin_quad, which may move them (the broken surfaces).
inline void emit_surface_quad()
{
    const SurfaceQuad& q = surface_quad;
    surface_callbacks.begin_quad();
    // whole-quad writers read surface_quad and leave the corners unheard
    if (surface_callbacks.emit_vertex == discard_vertex &&
        surface_callbacks.emit_normal == discard_vertex) {
        surface_callbacks.end_quad();
        params.par_Npoly++;
        return;
    }
    surface_callbacks.emit_normal(q.nm0);
    surface_callbacks.emit_vertex(q.c0);
    surface_callbacks.emit_normal(q.nm1);
    surface_callbacks.emit_vertex(q.c1);
    surface_callbacks.emit_normal(q.nm2);
    surface_callbacks.emit_vertex(q.c2);
    surface_callbacks.emit_normal(q.nm3);
    surface_callbacks.emit_vertex(q.c3);
    surface_callbacks.end_quad();
    params.par_Npoly++;
}

void set_draw_function(const char* name);

// The selector's rows in their order: the export writers and the rows that
// run a script instead of installing callbacks are marked.
struct DrawFunctionInfo {
    const char* name = nullptr;
    bool export_only = false;
    bool script = false;
};
int draw_function_count();
DrawFunctionInfo draw_function_info(int index);  // a blank record outside the table
// The full name of the drawing function that name selects, or none.
const char* draw_function_full_name(const char* name);

// ---- the plain OpenGL members; each does nothing without graphics ----
void gl_emit_normal(const Vector& n);
void gl_emit_vertex(const Vector& v);
void gl_begin_polygon();
void gl_begin_quads();
void gl_begin_line_strip();
void gl_begin_line_loop();
void gl_end_primitive();

// Start-up: fills gl_surface_callbacks with the plain members, then selects
// "normal" (or "nothing" when the program runs without graphics).
void init_surface_callbacks();

// The name last given to set_draw_function that matched (as written).
constexpr int DRAW_FUNCTION_NAME_SIZE = 32;
extern char draw_function_name[DRAW_FUNCTION_NAME_SIZE];
extern int broken_drawing;               // a broken drawing function is in force
extern int allow_export_draw_functions;  // while 0 the export names are not recognised

// 0 remembers the current drawing function's name, 1 selects it again.
void save_restore_draw_function(int mode);

// The end-quad slot of the export names while their writers are not in this
// build: reports that once after each selection and writes nothing.
void unavailable_export_writer();

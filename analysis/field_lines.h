// Field lines: curves traced from start points (the beads, a square grid or
// a cubic grid) through the Lorenz system, the magnetic field of the link as
// a wire carrying a current, or the standard map in two and three
// dimensions; their settings and the lines last traced.
#pragma once
#include <vector>

#include "knot/vector.h"

struct CommandWords;

// The type table and the method table, in the order abbreviations pick.
enum FieldType : unsigned char {
    FIELD_LORENZ,
    FIELD_MAGNETIC,
    FIELD_STANDARD_MAP,
    FIELD_STANDARD_MAP_3D,
};
enum FieldMethod : unsigned char {
    FIELD_BEADS,
    FIELD_GRID,
    FIELD_CUBIC,
};

struct FieldSettings {
    unsigned char type;    // FieldType
    unsigned char method;  // FieldMethod
    int npoints;           // points per traced line; each line has npoints + 1 vertices
    int ncells;            // grid cells per side
    double step;           // scale of the magnetic step
    double gsize;          // half-size of the start grids
    double deltat;         // Euler time step of the Lorenz lines
    double K;              // kick of the standard map
    double poff, toff;     // phase offsets of the standard maps (momentum, angle)
    double start;          // size of the start points; drawn above 0.5
    bool operator==(const FieldSettings&) const = default;
};
extern FieldSettings field_settings;
// Counted by the last tracing: one line per start point, and the vertices
// traced after each line's start point.
extern int field_line_count;
extern int field_point_count;
// How often field_lines_for_frame traced rather than kept its lines.
extern int field_tracings;

// Traced lines as the drawing replays them: runs of vertices, each a line
// strip or a set of points, and the start points.
struct FieldRun {
    bool points;  // GL points rather than a line strip
    int first, count;
};
struct FieldTrace {
    std::vector<Vector> vertices;
    std::vector<FieldRun> runs;
    std::vector<Vector> starts;
    int line_count = 0, point_count = 0;
};

// field [KEYWORD [VALUE]] ...
void cmd_field(CommandWords& w);
// Every setting at its default except K; type "lorenz", method "beads".
void field_reset();

// The per-point tracers: each emits one line from its start point into out,
// ending it at the first point that is not finite.
using FieldTracer = void (*)(const Vector& start, FieldTrace& out);
void trace_lorenz_line(const Vector& start, FieldTrace& out);
void trace_magnetic_field_line(const Vector& start, FieldTrace& out);
void trace_standard_map(const Vector& start, FieldTrace& out);
void trace_standard_map_3d(const Vector& start, FieldTrace& out);
// Emits only the start point, among the start points.
void trace_start_point(const Vector& start, FieldTrace& out);

// The start-point methods: the tracer once for every start point.
void field_starts_beads(FieldTracer tracer, FieldTrace& out);
void field_starts_grid(FieldTracer tracer, FieldTrace& out);
void field_starts_cubic(FieldTracer tracer, FieldTrace& out);

// The field at point of the straight current segment from a to b; 0 within
// 1e-9 of the segment's line.
void segment_magnetic_field(Vector& out, const Vector& point, const Vector& a, const Vector& b);
// The sum over every edge of the link.
void link_magnetic_field(Vector& out, const Vector& point);

// Every line of the current type from the current method's start points,
// traced now; with start above 0.5 also the start points.
void field_trace(FieldTrace& out);
// The lines for this frame: traced again only when the link, the settings or
// the Lorenz parameters changed since the last call. Sets the counts.
const FieldTrace& field_lines_for_frame();

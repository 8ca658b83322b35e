// Field lines: the settings of `field', the start points, the four tracers
// and the lines kept from one frame to the next while nothing changed.
#include "analysis/field_lines.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "analysis/lorenz_system.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

static constexpr FieldSettings field_defaults = {
    .type = FIELD_LORENZ, .method = FIELD_BEADS, .npoints = 432, .ncells = 8,
    .step = 0.02, .gsize = 10, .deltat = 0.001, .K = 0.6, .poff = 0, .toff = 0, .start = 0,
};
FieldSettings field_settings = field_defaults;
int field_line_count = 0;
int field_point_count = 0;
int field_tracings = 0;

// Order picks abbreviations: "field type s" is the standard map, "3" the 3d one.
static constexpr const char* field_types[] = {"lorenz", "magnetic", "standardmap",
                                              "3dstandardmap"};
static constexpr const char* field_methods[] = {"beads", "grid", "cubic"};

static constexpr int LORENZ_STEPS_PER_POINT = 20;
static constexpr double TWO_PI = 2 * M_PI;

static bool finite(const Vector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

static void begin_run(FieldTrace& out, bool points)
{
    out.runs.push_back({points, (int)out.vertices.size(), 0});
}

static void emit(FieldTrace& out, const Vector& p)
{
    out.vertices.push_back(p);
    out.runs.back().count++;
}

// One line per start point; the vertices of its runs after their start
// point are its points.
static void count_run(FieldTrace& out)
{
    if (out.runs.back().count > 1)
        out.point_count += out.runs.back().count - 1;
}

// ---- the Lorenz system ----

void trace_lorenz_line(const Vector& start, FieldTrace& out)
{
    out.line_count++;
    begin_run(out, false);
    Vector p = start;
    for (int i = 0; i <= field_settings.npoints && finite(p); ++i) {
        emit(out, p);
        for (int k = 0; k < LORENZ_STEPS_PER_POINT; ++k)
            lorenz_euler_step(p, field_settings.deltat, lorenz_parameters);
    }
    count_run(out);
}

// ---- the magnetic field of the link ----

namespace {
// A current segment between two of the current's points, with what every
// evaluation of its field shares.
struct CurrentSegment {
    int a, b;  // indices into current_points
    Vector u;  // unit direction from a to b
    double length;
};
}  // namespace

static std::vector<Vector> current_points;  // the link's beads
static std::vector<CurrentSegment> segments;
static std::vector<double> inverse_distances;  // 1 / |point - p| for the p at hand

static bool unit_direction(Vector& u, double& length, const Vector& a, const Vector& b)
{
    Vector d = {b.x - a.x, b.y - a.y, b.z - a.z};
    length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0))
        return false;  // a point carries no current
    u = {d.x / length, d.y / length, d.z / length};
    return true;
}

static double inverse_distance(const Vector& a, const Vector& p)
{
    double d = std::sqrt((a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y) +
                         (a.z - p.z) * (a.z - p.z));
    return d > 0 ? 1 / d : 0;  // at an end the point is on the line, which adds nothing
}

// B = n ((L + f) / |b - p| - f / |w|) / r with w = a - p, f = w . u,
// n = unit(w x u) and r = |w x u|, the distance from the line.
static void add_segment_field(Vector& sum, const Vector& a, const Vector& u, double length,
                              double inverse_to_a, double inverse_to_b, const Vector& p)
{
    const Vector w = {a.x - p.x, a.y - p.y, a.z - p.z};
    const double f = w.x * u.x + w.y * u.y + w.z * u.z;
    const Vector c = {w.y * u.z - w.z * u.y, w.z * u.x - w.x * u.z, w.x * u.y - w.y * u.x};
    const double r2 = c.x * c.x + c.y * c.y + c.z * c.z;
    if (r2 < 1e-18)
        return;  // on the line, where the field has no limit
    const double k = ((length + f) * inverse_to_b - f * inverse_to_a) / r2;
    sum.x += k * c.x;
    sum.y += k * c.y;
    sum.z += k * c.z;
}

void segment_magnetic_field(Vector& out, const Vector& point, const Vector& a, const Vector& b)
{
    Vector p = point;  // out may be one of the operands
    Vector u, sum = {0, 0, 0};
    double length;
    if (unit_direction(u, length, a, b))
        add_segment_field(sum, a, u, length, inverse_distance(a, p), inverse_distance(b, p), p);
    out = sum;
}

static void collect_segment(int b, int)
{
    CurrentSegment s = {b, next_bead[b], {0, 0, 0}, 0};
    if (unit_direction(s.u, s.length, beads[b], beads[s.b]))
        segments.push_back(s);
}

static void collect_link_segments()
{
    current_points.assign(beads, beads + nbeads);
    inverse_distances.resize(current_points.size());
    segments.clear();
    if (next_bead)  // a graph's beads have no edges to carry a current
        for_each_edge(collect_segment);
}

// Neighbouring edges share a bead, so each bead's distance is taken once.
static void sum_field(Vector& out, const Vector& p)
{
    for (size_t k = 0; k < current_points.size(); ++k)
        inverse_distances[k] = inverse_distance(current_points[k], p);
    Vector sum = {0, 0, 0};
    for (const CurrentSegment& s : segments)
        add_segment_field(sum, current_points[s.a], s.u, s.length, inverse_distances[s.a],
                          inverse_distances[s.b], p);
    out = sum;
}

void link_magnetic_field(Vector& out, const Vector& point)
{
    Vector p = point;
    collect_link_segments();
    sum_field(out, p);
}

// One strip from start, each step step B long in the direction sign B.
static void trace_magnetic_strip(const Vector& start, double sign, FieldTrace& out)
{
    begin_run(out, false);
    Vector p = start;
    const double scale = sign * field_settings.step;
    for (int i = 0; i <= field_settings.npoints && finite(p); ++i) {
        Vector b;
        sum_field(b, p);
        emit(out, p);
        p.x += scale * b.x;
        p.y += scale * b.y;
        p.z += scale * b.z;
    }
    count_run(out);
}

void trace_magnetic_field_line(const Vector& start, FieldTrace& out)
{
    collect_link_segments();
    out.line_count++;
    trace_magnetic_strip(start, 1, out);
    trace_magnetic_strip(start, -1, out);
}

// ---- the standard maps ----

static double mod_two_pi(double a)
{
    return a - std::floor(a / TWO_PI) * TWO_PI;
}

// The square [-10, 10]^2 is one period of the map: x carries the momentum p,
// y the angle t. The 3d map keeps z and kicks by 1.3 + 0.07 z.
static void trace_kicked(const Vector& start, double kick, bool keep_z, FieldTrace& out)
{
    const double poff = field_settings.poff, toff = field_settings.toff;
    out.line_count++;
    begin_run(out, true);
    double x = start.x, y = start.y;
    double p = mod_two_pi((x + 10) * M_PI / 10 + poff);
    double t = mod_two_pi((y + 10) * M_PI / 10 + toff);
    for (int i = 0; i <= field_settings.npoints; ++i) {
        Vector at = {x, y, keep_z ? start.z : 0};
        if (!finite(at))
            break;
        emit(out, at);
        double kicked = kick * std::sin(t) + p;
        double p1 = mod_two_pi(kicked);
        double t1 = mod_two_pi(t + kicked);
        x = mod_two_pi(p1 + TWO_PI - poff) * 10 / M_PI - 10;
        y = mod_two_pi(t1 + TWO_PI - toff) * 10 / M_PI - 10;
        p = p1;
        t = t1;
    }
    count_run(out);
}

void trace_standard_map(const Vector& start, FieldTrace& out)
{
    trace_kicked(start, field_settings.K, false, out);
}

void trace_standard_map_3d(const Vector& start, FieldTrace& out)
{
    trace_kicked(start, 1.3 + 0.07 * start.z, true, out);
}

void trace_start_point(const Vector& start, FieldTrace& out)
{
    out.starts.push_back(start);
}

// ---- start points ----

void field_starts_beads(FieldTracer tracer, FieldTrace& out)
{
    for (int b = 0; b < nbeads; ++b)
        tracer(beads[b], out);
}

static double grid_value(int i)
{
    const double g = field_settings.gsize;
    return -g + i * 2 * g / field_settings.ncells;
}

void field_starts_grid(FieldTracer tracer, FieldTrace& out)
{
    for (int i = 0; i <= field_settings.ncells; ++i)
        for (int j = 0; j <= field_settings.ncells; ++j)
            tracer({grid_value(i), grid_value(j), 0}, out);
}

void field_starts_cubic(FieldTracer tracer, FieldTrace& out)
{
    for (int i = 0; i <= field_settings.ncells; ++i)
        for (int j = 0; j <= field_settings.ncells; ++j)
            for (int k = 0; k <= field_settings.ncells; ++k)
                tracer({grid_value(i), grid_value(j), grid_value(k)}, out);
}

// ---- tracing and the kept lines ----

static constexpr FieldTracer tracers[] = {trace_lorenz_line, trace_magnetic_field_line,
                                          trace_standard_map, trace_standard_map_3d};
static constexpr void (*methods[])(FieldTracer, FieldTrace&) = {
    field_starts_beads, field_starts_grid, field_starts_cubic};
static_assert(std::size(tracers) == std::size(field_types));
static_assert(std::size(methods) == std::size(field_methods));

// What the lines are kept in stays within memory: 16M vertices are 384 MB.
static constexpr double FIELD_VERTEX_LIMIT = 16 * 1024 * 1024;

static double start_point_count()
{
    const double side = field_settings.ncells + 1.0;
    switch (field_settings.method) {
    case FIELD_BEADS: return nbeads;
    case FIELD_GRID: return side * side;
    default: return side * side * side;
    }
}

void field_trace(FieldTrace& out)
{
    out.vertices.clear();
    out.runs.clear();
    out.starts.clear();
    out.line_count = out.point_count = 0;
    const double lines = start_point_count();
    const double per_line = (field_settings.type == FIELD_MAGNETIC ? 2.0 : 1.0) *
                            (field_settings.npoints + 1.0);
    if (lines * per_line > FIELD_VERTEX_LIMIT) {
        print_error("!%.0f field lines of %d points are too many to draw", lines,
                    field_settings.npoints);
        return;
    }
    auto method = methods[field_settings.method];
    method(tracers[field_settings.type], out);
    if (field_settings.start > 0.5)
        method(trace_start_point, out);
}

namespace {
// What the kept lines were traced from.
struct TracedFrom {
    bool valid = false;
    FieldSettings settings;
    LorenzParameters lorenz;
    std::vector<Vector> link;  // bead positions, then edge ends, as far as they matter
};
}  // namespace

static FieldTrace kept;
static TracedFrom kept_from;
static std::vector<Vector> link_now;

// The part of the link the lines depend on: the start beads, the current's edges.
static void link_key(std::vector<Vector>& key)
{
    static std::vector<Vector>* into;
    into = &key;
    key.clear();
    if (field_settings.method == FIELD_BEADS)
        key.insert(key.end(), beads, beads + nbeads);
    if (field_settings.type == FIELD_MAGNETIC && next_bead)
        for_each_edge([](int b, int) {
            into->push_back(beads[b]);
            into->push_back(beads[next_bead[b]]);
        });
}

static bool same_points(const std::vector<Vector>& a, const std::vector<Vector>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

const FieldTrace& field_lines_for_frame()
{
    const LorenzParameters& l = lorenz_parameters;
    link_key(link_now);
    bool same = kept_from.valid && kept_from.settings == field_settings &&
                kept_from.lorenz.sigma == l.sigma && kept_from.lorenz.r == l.r &&
                kept_from.lorenz.b == l.b && same_points(kept_from.link, link_now);
    if (!same) {
        field_trace(kept);
        field_tracings++;
        kept_from.valid = true;
        kept_from.settings = field_settings;
        kept_from.lorenz = l;
        kept_from.link.swap(link_now);
    }
    field_line_count = kept.line_count;
    field_point_count = kept.point_count;
    return kept;
}

void field_reset()
{
    double kick = field_settings.K;  // the kick outlives a reset
    field_settings = field_defaults;
    field_settings.K = kick;
    field_line_count = field_point_count = 0;
    kept_from.valid = false;
}

// ---- the command ----

// Order picks abbreviations: "s" is step, "st" still step, "sta" start.
enum FieldKeyword { TYPE, TRACER, NPOINTS, NCELLS, STEP, DELTAT, KICK, POFF, TOFF, GSIZE, START };
static constexpr const char* field_keywords[] = {"type", "tracer", "npoints", "ncells",
                                                 "step", "deltat", "K",      "poff",
                                                 "toff", "gsize",  "start"};

// The first name the typed word abbreviates; -1 for none.
template <size_t N>
static int pick(const char* typed, const char* const (&list)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (is_abbrev(typed, list[i]))
            return (int)i;
    return -1;
}

// "!Unknown option `%s', choose from: " and every name with a blank after it.
template <size_t N>
static void unknown_name(const char* typed, const char* const (&list)[N])
{
    std::string text = "!Unknown option `";
    text += typed;
    text += "', choose from: ";
    for (const char* name : list) {
        text += name;
        text += ' ';
    }
    print_error_text(text.c_str());
}

// A real setting and its message, "NAME set to %f" or "NAME to %f"; K and the
// offsets speak only when verbose, unless they are asked for.
static void real_setting(double& value, const char* name, const char* joint, bool quiet,
                         bool given, double typed)
{
    if (given)
        value = typed;
    if (!quiet || !given || params.verbose)
        print_message("%s%s%f\n", name, joint, value);
}

// Npoints and ncells: false, after the complaint, for a value below 1.
static bool count_setting(int& value, const char* name, bool given, int typed)
{
    if (given) {
        if (typed < 1) {
            print_error("!Absurd value of %d for %s (should be positive)", typed, name);
            return false;
        }
        value = typed;
    }
    print_message("%s set to %d\n", name, value);
    return true;
}

// field [type T | tracer M | npoints N | ncells N | step S | deltat T | K K |
//        poff P | toff T | gsize G | start S] ...
void cmd_field(CommandWords& w)
{
    FieldSettings& s = field_settings;
    if (w.count == 0) {
        print_message("Current field type is `%s', traced using the `%s' method.\n",
                      field_types[s.type], field_methods[s.method]);
        print_message("%d points drawn in %d field lines\n", field_point_count, field_line_count);
        return;
    }
    bool redraw = false;
    for (int i = 1; i <= w.count; i += 2) {
        const char* key = w.words[i];
        const bool given = i + 1 <= w.count;
        const char* value = given ? w.words[i + 1] : "";
        const int n = given ? w.ints[i] : 0;
        const double d = given ? w.doubles[i] : 0;
        int k = pick(key, field_keywords);
        if (k == TYPE || k == TRACER) {
            const bool type = k == TYPE;
            if (given) {
                int m = type ? pick(value, field_types) : pick(value, field_methods);
                if (m < 0) {
                    if (type)
                        unknown_name(value, field_types);
                    else
                        unknown_name(value, field_methods);
                    continue;
                }
                (type ? s.type : s.method) = (unsigned char)m;
                params.dirty = 1;  // the view follows at the next redraw check
            }
            if (type)
                print_message("field type set to `%s'\n", field_types[s.type]);
            else
                print_message("tracer method set to `%s'\n", field_methods[s.method]);
            continue;
        }
        if (k < 0) {
            print_error("!Unknown option `%s', choose from: type tracer npoints ncells step gsize "
                        "start",
                        key);
            break;
        }
        bool ok = true;
        switch (k) {
        case NPOINTS: ok = count_setting(s.npoints, "npoints", given, n); break;
        case NCELLS: ok = count_setting(s.ncells, "ncells", given, n); break;
        case STEP: real_setting(s.step, "step", " set to ", false, given, d); break;
        case DELTAT: real_setting(s.deltat, "deltat", " to ", false, given, d); break;
        case KICK: real_setting(s.K, "K", " to ", true, given, d); break;
        case POFF: real_setting(s.poff, "poff", " to ", true, given, d); break;
        case TOFF: real_setting(s.toff, "toff", " to ", true, given, d); break;
        case GSIZE: real_setting(s.gsize, "gsize", " set to ", false, given, d); break;
        case START: real_setting(s.start, "start", " set to ", false, given, d); break;
        }
        if (!ok)
            break;
        redraw = redraw || given;
    }
    if (redraw)
        redraw_view_window();
}

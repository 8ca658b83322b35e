// The smooth tube sweep and its closing, the strip sweep, the ring tables and
// their limits, the twist fixer and the graphics panic.
#include "render/tubes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "knot/arena.h"
#include "render/commands.h"
#include "render/component_colours.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tube_radius.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// The ring arrays come with start-up's set_max_nseg.
static constexpr TubeRings initial_tube_rings()
{
    TubeRings r{};
    r.nseg = 12;
    r.ncur = 3;
    r.nseg_real = 12;
    r.max_ncur = 60;
    return r;
}

TubeRings tube_rings = initial_tube_rings();
int graphics_panic_in_frame;

static int max_nseg_calls;

// ---- the strip sweep's own state ----
static int strip_rings_left;
static int strip_warmup;
static Vector strip_last, strip_second_last;

// ---- small vector arithmetic, inline for the sweep's inner loops ----

static inline Vector operator+(const Vector& a, const Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

static inline Vector operator-(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

static inline Vector operator*(double s, const Vector& a)
{
    return {s * a.x, s * a.y, s * a.z};
}

static inline double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static inline Vector cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector stays zero: nothing divides by 0.
static inline Vector unit(const Vector& a)
{
    double length = std::sqrt(dot(a, a));
    return length > 0 ? (1 / length) * a : a;
}

static inline double clamped_acos(double c)
{
    return std::acos(std::clamp(c, -1.0, 1.0));
}

static inline int positive_mod(int a, int n)
{
    int r = a % n;
    return r < 0 ? r + n : r;
}

// ---- tables and limits ----

void make_tube_circle_table()
{
    TubeRings& r = tube_rings;
    if (params.nsegments <= 0 || !r.cos_table)
        return;
    r.nseg = std::clamp(params.nsegments, 2, std::max(r.max_nseg, 2));
    r.nseg_real = r.nseg;
    r.ncur = std::clamp(params.ncurve, 1, std::max(r.max_ncur, 1));
    double step = 2 * std::numbers::pi / r.nseg;
    for (int j = 0; j <= r.nseg; ++j) {
        r.cos_table[j] = std::cos(j * step);
        r.sin_table[j] = std::sin(j * step);
    }
}

void set_max_nseg(int n)
{
    if (n <= 2) {
        print_error("!That value of %d is unacceptable.", n);
        return;
    }
    // Make the new arrays first, so a size that cannot be had changes nothing.
    size_t entries = (size_t)n + 1;
    double* tables[2];
    Vector* rings[6];
    bool ok = true;
    for (double*& t : tables)
        ok &= (t = (double*)calloc(entries, sizeof(double))) != nullptr;
    for (Vector*& ring : rings)
        ok &= (ring = (Vector*)calloc(entries, sizeof(Vector))) != nullptr;
    if (!ok) {
        for (double* t : tables)
            free(t);
        for (Vector* ring : rings)
            free(ring);
        print_error("!That value of %d is unacceptable.", n);
        return;
    }

    TubeRings& r = tube_rings;
    free(r.cos_table);
    free(r.sin_table);
    free(r.prev_points);
    free(r.new_points);
    free(r.prev_normals);
    free(r.new_normals);
    free(r.cap_rings[0]);
    free(r.cap_rings[1]);
    r.cos_table = tables[0];
    r.sin_table = tables[1];
    r.prev_points = rings[0];
    r.new_points = rings[1];
    r.prev_normals = rings[2];
    r.new_normals = rings[3];
    r.cap_rings[0] = rings[4];
    r.cap_rings[1] = rings[5];
    r.max_nseg = n;
    params.nsegments = std::max(std::min(params.nsegments, n), 2);
    make_tube_circle_table();

    if (max_nseg_calls++ > 0)  // start-up's call is silent
        print_message("Maximum allowable value for nseg set to %d.\n", n);
}

void set_max_ncur(int n)
{
    if (n <= 0)
        return;
    tube_rings.max_ncur = n;
    print_message("Maximum allowable value for ncur set to %d.\n", n);
}

// ---- emitting quads ----

// The band between ring `from` and ring `to`: side s of `from` starts at
// index s + offset, side s of `to` at s.
static void emit_band(const Vector* from_points, const Vector* from_normals,
                      const Vector* to_points, const Vector* to_normals, int offset)
{
    int nseg = tube_rings.nseg;
    SurfaceQuad& q = surface_quad;
    int k = offset;
    for (int i = 0; i < nseg; ++i) {
        int j = i + 1 == nseg ? 0 : i + 1;
        int k1 = k + 1 == nseg ? 0 : k + 1;
        q.c0 = from_points[k];
        q.c1 = from_points[k1];
        q.c2 = to_points[j];
        q.c3 = to_points[i];
        q.nm0 = from_normals[k];
        q.nm1 = from_normals[k1];
        q.nm2 = to_normals[j];
        q.nm3 = to_normals[i];
        emit_surface_quad();
        k = k1;
    }
}

// new ring i = centre + radius (cos_i u + sin_i v), with unit normals.
static void build_ring(const Vector& centre, const Vector& u, const Vector& v, double radius)
{
    const TubeRings& r = tube_rings;
    Vector* points = r.new_points;
    Vector* normals = r.new_normals;
    for (int i = 0; i < r.nseg; ++i) {
        Vector w = r.cos_table[i] * u + r.sin_table[i] * v;
        normals[i] = unit(w);
        points[i] = centre + radius * w;
    }
}

static void swap_rings()
{
    TubeRings& r = tube_rings;
    std::swap(r.prev_points, r.new_points);
    std::swap(r.prev_normals, r.new_normals);
}

// ---- the smooth sweep ----

void set_new_tube_flag(int on)
{
    TubeRings& r = tube_rings;
    r.new_tube = on;
    if (!on || params.nsegments <= 0)
        return;
    // The tables must match the section counts the tube is drawn with.
    int nseg = std::clamp(params.nsegments, 2, std::max(r.max_nseg, 2));
    int ncur = std::clamp(params.ncurve, 1, std::max(r.max_ncur, 1));
    if (nseg != r.nseg || ncur != r.ncur)
        make_tube_circle_table();
}

// a + t (b - a): exactly a when b equals a.
static inline Vector lerp(const Vector& a, const Vector& b, double t)
{
    return a + t * (b - a);
}

// The ncur points of the cubic Bezier corner m1, k1, k2, m2 at t = 0, 1/ncur, ...
// Evaluated by repeated interpolation, the same curve as the Bernstein sum,
// so that coinciding beads give coinciding points (zero steps), not rounding
// noise that would pass for a direction.
template <typename Sweep>
static void rounded_corner(const Vector& bead, const Vector& previous, const Vector& next,
                           Sweep sweep)
{
    double b = params.bezcpp;
    Vector m1 = lerp(previous, bead, 0.5);
    Vector m2 = lerp(next, bead, 0.5);
    Vector k1 = lerp(m1, bead, b);  // b bead + (1 - b) m1
    Vector k2 = lerp(m2, bead, b);
    int n = tube_rings.ncur;
    double dt = 1.0 / n;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        Vector a = lerp(m1, k1, t), c = lerp(k1, k2, t), d = lerp(k2, m2, t);
        Vector e = lerp(a, c, t), f = lerp(c, d, t);
        sweep(lerp(e, f, t));
        t += dt;
    }
}

void add_rounded_corner(const Vector& bead, const Vector& previous, const Vector& next)
{
    rounded_corner(bead, previous, next, [](const Vector& p) { sweep_tube_ring(p); });
}

void rounded_corner_points(const Vector& bead, const Vector& previous, const Vector& next,
                           void (*point)(const Vector& p))
{
    rounded_corner(bead, previous, next, point);
}

void sweep_tube_ring(const Vector& p)
{
    TubeRings& r = tube_rings;
    if (!r.cos_table)
        return;
    compute_tube_radius();

    if (r.new_tube) {
        r.new_tube = 0;
        r.last_centre = r.tube_start = p;
        r.first_ring = 1;
        r.twisting = params.twist != 0;
        if (r.twisting) {
            r.twist_angle = 0;
            r.twist_step = 2 * std::numbers::pi / r.nseg_real;
        }
        return;
    }

    Vector t = p - r.last_centre;
    double length = std::sqrt(dot(t, t));
    if (length == 0) {
        if (params.PanicAllow) {
            report_assertion("Null vector along path.", __LINE__, "tubes.cpp");
            graphics_panic();
        }
        return;
    }
    t = (1 / length) * t;

    // v = t x u: the sides advance counter-clockwise about the path, so that
    // every quad runs counter-clockwise seen from outside.
    Vector u;
    if (r.first_ring) {
        perpendicular_vector(u, t);
        u = unit(u);
    } else {
        u = cross(r.prev_v, t);
        double n = std::sqrt(dot(u, u));
        if (n > 1e-12) {
            u = (1 / n) * u;
        } else {  // a quarter turn in one step: no carried frame, start afresh
            perpendicular_vector(u, t);
            u = unit(u);
        }
    }
    Vector v = cross(t, u);
    if (r.first_ring) {
        r.first_u = u;
        r.first_v = v;
        r.first_centre = p;
    }

    double a = r.twist_angle;
    r.twist_angle += params.twist / 1000;
    if (r.twisting) {
        // Side i at angle a + i twist_step: the frame turned by a, then the table.
        double ca = std::cos(a), sa = std::sin(a);
        Vector ut = ca * u + sa * v;
        Vector vt = ca * v - sa * u;
        build_ring(p, ut, vt, r.tube_radius);
    } else {
        build_ring(p, u, v, r.tube_radius);
    }

    if (r.first_ring)
        r.first_ring = 0;
    else
        emit_band(r.prev_points, r.prev_normals, r.new_points, r.new_normals, 0);

    swap_rings();
    r.last_centre = p;
    r.prev_v = v;
    params.HVB += params.HVC;
}

void close_tube()
{
    TubeRings& r = tube_rings;
    if (!r.cos_table || r.new_tube || r.first_ring)
        return;  // no ring was made: nothing to close onto
    sweep_tube_ring(r.tube_start);

    compute_tube_radius();
    build_ring(r.first_centre, r.first_u, r.first_v, r.tube_radius);

    int nseg = r.nseg;
    int best = 0;
    if (!params.match) {
        double best_distance = distance_squared_vector(r.new_points[0], r.prev_points[0]);
        for (int k = 1; k < nseg; ++k) {
            double d = distance_squared_vector(r.new_points[0], r.prev_points[k]);
            if (d < best_distance) {
                best_distance = d;
                best = k;
            }
        }
    }
    int offset = params.atw ? positive_mod(params.twalign, nseg) : best;

    closing_twist_correction(r.first_centre, r.new_points[0], r.tube_start,
                             r.prev_points[offset]);
    emit_band(r.prev_points, r.prev_normals, r.new_points, r.new_normals, offset);
}

void closing_twist_correction(const Vector& first_centre, const Vector& first_side0,
                              const Vector& end_centre, const Vector& end_side)
{
    int beads_in_component = 0;
    if (current_component >= 0 && current_component < ncomps) {
        const Component& c = comps[current_component];
        beads_in_component = std::max(c.last - c.first + 1, 0);
    }
    int n = beads_in_component * tube_rings.ncur;
    if (n == 0)
        return;
    // Only the turn about the closing band's axis is twist: the sides are
    // compared in the plane across it, or the bend between the two rings
    // would count as twist where the path is coarse.
    Vector c = first_centre - end_centre;
    Vector axis = unit(c);
    Vector a = unit(first_side0 - first_centre);
    Vector b = unit(end_side - end_centre);
    a = unit(a - dot(a, axis) * axis);
    b = unit(b - dot(b, axis) * axis);
    // A ring of radius 0, or a side along the axis, has no turn to measure.
    double angle = dot(a, a) > 0 && dot(b, b) > 0 ? clamped_acos(dot(a, b)) * 1000 / n : 0;
    params.best_twist = angle;
    // Sides turn from u towards v = t x u, counter-clockwise about the path:
    // a first side ahead of the end side needs that much more twist.
    params.test_twist = dot(cross(a, b), c) < 0 ? angle : -angle;
}

// ---- the strip sweep ----

void start_strip_tube(int rings)
{
    strip_rings_left = rings;
    strip_warmup = 3;
    strip_last = strip_second_last = Vector{0, 0, 0};
}

void add_rounded_strip_corner(const Vector& bead, const Vector& previous, const Vector& next)
{
    rounded_corner(bead, previous, next, [](const Vector& p) { sweep_strip_ring(p); });
}

// unit(a), or false when a is zero and a panic is allowed.
static bool strip_unit(Vector& a)
{
    double length = std::sqrt(dot(a, a));
    if (length > 0) {
        a = (1 / length) * a;
        return true;
    }
    return !params.PanicAllow;  // else used unchanged
}

static void strip_null_vector(const char* what)
{
    char text[64];
    snprintf(text, sizeof text, "Null vector along path (%s).", what);
    report_assertion(text, __LINE__, "tubes.cpp");
}

void sweep_strip_ring(const Vector& p)
{
    TubeRings& r = tube_rings;
    if (!r.cos_table)
        return;
    if (strip_warmup > 1) {
        strip_warmup--;
        strip_second_last = strip_last;
        strip_last = p;
        return;
    }
    bool first = strip_warmup == 1;
    if (first) {
        strip_warmup = 0;
    } else {
        if (strip_rings_left <= 0)
            return;
        strip_rings_left--;
    }

    Vector t = p - strip_last;
    if (!strip_unit(t)) {
        strip_null_vector("tangent");
        graphics_panic();
        return;
    }
    Vector t_last = strip_last - strip_second_last;
    if (!strip_unit(t_last)) {
        strip_null_vector("last_tangent");
        print_labelled_vector("   loc ", p);
        print_message("\n");
        print_labelled_vector("   last_loc ", strip_last);
        print_message("\n");
        print_labelled_vector("   second_last_loc ", strip_second_last);
        print_message("\n\n");
        print_labelled_vector("   tangent ", t);
        print_message("\n");
        print_labelled_vector("   last_tangent ", t_last);
        print_message("\n");
        graphics_panic();
        return;
    }
    Vector u = t - t_last;  // the direction in which the tangent turns
    if (!strip_unit(u)) {
        strip_null_vector("u");
        graphics_panic();
        return;
    }
    Vector v = cross(t, u);
    strip_unit(v);
    u = cross(v, t);

    strip_second_last = strip_last;
    strip_last = p;
    build_ring(p, u, v, params.cyl_rad);
    if (!first)
        emit_band(r.prev_points, r.prev_normals, r.new_points, r.new_normals, 0);
    swap_rings();
}

// ---- the twist fixer ----

void cmd_twfix(int given, double base)
{
    int saved_scmode = params.scmode;
    int saved_mode = knot_drawing_mode;
    params.scmode = 1;
    knot_drawing_mode = 1;  // smooth tubes only
    if (given)
        params.twist = base;
    else
        base = params.twist;
    save_restore_draw_function(0);
    set_draw_function("nothing");  // measure without drawing
    params.itw = 0;

    for (int c = 0; c < ncomps; ++c) {
        if (!comps[c].closed)
            continue;
        first_drawn_component = last_drawn_component = c;
        params.twist = base;
        params.test_twist = 0;  // a tube that does not close measures nothing
        draw_knot();
        params.twist = params.test_twist + params.twist;
        comps[c].twist = params.twist;
    }

    first_drawn_component = 0;
    last_drawn_component = 1000000000;
    save_restore_draw_function(1);
    params.itw = ncomps >= 2;
    params.scmode = saved_scmode;
    knot_drawing_mode = saved_mode;
    params.dirty = 1;
}

// twfix [TWIST]
void cmd_twfix(CommandWords& w)
{
    cmd_twfix(w.count, w.count >= 1 ? w.doubles[0] : 0.0);
}

// ---- the graphics panic ----

void graphics_panic()
{
    params.Drawing = 0;
    graphics_panic_in_frame = 1;
    print_error("Graphics PANIC!  Setting parameter `Draw' to `off'.");
}

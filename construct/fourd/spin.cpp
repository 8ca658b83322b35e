// The knot turned into 4D: an arc spun about the spin plane into a knotted
// 2-sphere (optionally twisted as it spins), or the whole link suspended
// between two poles; the re-projection of the spun quads with depth colours.
#include <GL/freeglut.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "construct/commands.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"

constexpr double FULL_TURN = 2 * std::numbers::pi;
constexpr int FOUR_D_SCENE = 0x800;

SpinSegment4d* spin_segments = nullptr;
int nspin_segments = 0;
int maxspin_segments = 0;
unsigned char spin_loaded = 0;
unsigned char respin_needed = 1;
unsigned char spin_segments_current = 0;
unsigned char spin_plane_positioned = 0;

Segment4d* segments4d = nullptr;
int nsegments4d = 0;
Vector suspension_north_pole = {0, 0, 0}, suspension_south_pole = {0, 0, 0};
unsigned char suspension_current = 0;

Vector spin_centre = {0, 0, 0};
Vector spin_e0 = {1, 0, 0}, spin_e1 = {0, 1, 0}, spin_e2 = {0, 0, 1};

// What the last respin was made from, to see when the next must rebuild.
constexpr double NOT_YET = -102.2;
static Vector respun_centre = {NOT_YET, NOT_YET, NOT_YET};
static Vector respun_e2 = {NOT_YET, NOT_YET, NOT_YET};
static int respun_style = -102;
static int respun_tsn = 0;
// The twisted stretch too: a new range must twist anew.
static int respun_tsba = 0, respun_tsbb = 0;
static int allocated_steps = -1, allocated_beads = -1;

// The spin-plane beads as chosen, the last pair `splane` saw, and the arc's
// start and end in ring order (bead 0 both until the plane is positioned:
// then the arc is the whole ring).
static int plane_bead_a = 0, plane_bead_b = 1;
static int last_pair_a = -1022, last_pair_b = -1022;
static int arc_start = 0, arc_end = 0;

static double ring_hue = 0, ring_hue_increment = 260.0 / 80;
static PackedColour ring_colour = 0xffffffffu;

// The twist: centre, axis t with u and v across it (spin-frame coordinates).
struct Twist {
    Vector centre, t, u, v;
    int number;
};
static Twist twist = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0};
static bool twist_ready = false;

// ---- small vector helpers ----

// Inline here: these run for every corner of tens of thousands of quads.
static inline Vector minus(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

static inline double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static inline Vector cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A degenerate quad gets the zero normal rather than a stale one.
static Vector unit_or_zero(const Vector& v)
{
    double length = std::sqrt(dot(v, v));
    if (length == 0)
        return Vector{0, 0, 0};
    return Vector{v.x / length, v.y / length, v.z / length};
}

static Vector negated(const Vector& v)
{
    return Vector{-v.x, -v.y, -v.z};
}

static Vector frame_coordinates(const Vector& p)
{
    Vector r = minus(p, spin_centre);
    return Vector{dot(spin_e0, r), dot(spin_e1, r), dot(spin_e2, r)};
}

static int wrap_bead(int i, int n)
{
    int r = i % n;
    return r < 0 ? r + n : r;
}

static Vector quad_normal(const SpinSegment4d& s)
{
    return unit_or_zero(cross(minus(s.q3, s.q1), minus(s.q0, s.q2)));
}

// ---- the spin plane ----

static void draw_spin_plane()
{
    double size = params.p4dw;
    glBegin(GL_POLYGON);
    glNormal3d(spin_e2.x, spin_e2.y, spin_e2.z);
    const Vector* axes[4] = {&spin_e0, &spin_e1, &spin_e0, &spin_e1};
    for (int k = 0; k < 4; ++k) {
        double f = k < 2 ? size : -size;
        const Vector& e = *axes[k];
        glVertex3d(spin_centre.x + f * e.x, spin_centre.y + f * e.y, spin_centre.z + f * e.z);
    }
    glEnd();
    if (four_d_arrow_hook) {
        four_d_arrow_hook(spin_centre, spin_e2, 0.3 * size);
        four_d_arrow_hook(spin_centre, spin_e0, 0.3 * size);
        four_d_arrow_hook(spin_centre, spin_e1, 0.3 * size);
    }
}

void position_spin_plane()
{
    if (nbeads < 1)
        return;
    bool graphics = graphics_up();
    if (graphics && knot_drawing_mode == FOUR_D_SCENE)
        return;
    plane_bead_a = wrap_bead(plane_bead_a, nbeads);
    plane_bead_b = wrap_bead(plane_bead_b, nbeads);
    if (plane_bead_a == plane_bead_b)
        plane_bead_b = (plane_bead_a + 1) % nbeads;
    const Vector& pa = beads[plane_bead_a];
    const Vector& pb = beads[plane_bead_b];
    Vector d = minus(pa, pb);
    double chord = std::sqrt(dot(d, d));
    // Two beads in one place span no plane: it stays where it was.
    if (chord == 0)
        return;
    if (graphics && four_d_use_material_hook)
        four_d_use_material_hook(1);
    spin_e1 = Vector{d.x / chord, d.y / chord, d.z / chord};
    Vector p;
    perpendicular_vector(p, d);
    p = unit_or_zero(p);
    Vector q = unit_or_zero(cross(p, d));
    double alpha = params.p4dspangle * std::numbers::pi / 180.0;
    spin_e2 = Vector{p.x * std::cos(alpha) + q.x * std::sin(alpha),
                     p.y * std::cos(alpha) + q.y * std::sin(alpha),
                     p.z * std::cos(alpha) + q.z * std::sin(alpha)};
    spin_e0 = cross(spin_e1, spin_e2);
    spin_centre = Vector{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
    if (graphics && !exhibit_mode)
        draw_spin_plane();
    spin_plane_positioned = 1;
    respin_needed = 1;
    // The arc leaves A on the positive side; a successor on the plane itself
    // (rounding aside) sends it the long way round, from B.
    double h = dot(spin_e2, minus(beads[next_bead[plane_bead_a]], spin_centre));
    if (h > 1e-9 * chord) {
        arc_start = plane_bead_a;
        arc_end = plane_bead_b;
    } else {
        arc_start = plane_bead_b;
        arc_end = plane_bead_a;
    }
    spin_loaded = 0;
    ring_hue_increment = 260.0 / nbeads;
}

void begin_spin_plane_drag(int x, int y)
{
    (void)x;
    (void)y;
    if (nbeads < 1)
        return;
    if (four_d_backface_hook)
        four_d_backface_hook(0);
    spin_loaded = 0;
    respin_needed = 1;
}

// splane [A B [ANGLE]]
void cmd_splane(CommandWords& w)
{
    if (w.count < 2) {
        print_message("Current spin plane beads: %d %d   angle: %.2f\n", plane_bead_a, plane_bead_b,
                      params.p4dspangle);
        return;
    }
    if (nbeads < 3) {
        print_error("!not enough beads for a spin plane");
        return;
    }
    if (four_d_special_hook)
        four_d_special_hook("+spin");
    if (w.count >= 3)
        params.p4dspangle = w.doubles[2];
    int a = wrap_bead(w.ints[0], nbeads);
    int b = wrap_bead(w.ints[1], nbeads);
    if (a == b)
        b = (a + 2) % nbeads;
    plane_bead_a = a;
    plane_bead_b = b;
    if (a != last_pair_a || b != last_pair_b) {
        respin_needed = 1;
        last_pair_a = a;
        last_pair_b = b;
    }
    spin_loaded = 0;
    params.dirty = 1;
    if (!graphics_up())
        position_spin_plane();
}

void forget_spin_plane()
{
    spin_plane_positioned = 0;
}

// ---- spinning ----

// cos and sin of the k-th spin step for k = 0 .. steps - 1.
static std::vector<double> step_cos, step_sin;

static void fill_step_table(int steps)
{
    if ((int)step_cos.size() == steps)
        return;
    step_cos.resize(steps);
    step_sin.resize(steps);
    for (int k = 0; k < steps; ++k) {
        double theta = k * FULL_TURN / steps;
        step_cos[k] = std::cos(theta);
        step_sin[k] = std::sin(theta);
    }
}

static Point4d turned(const Vector& p, int k)
{
    return Point4d{p.x, p.y, p.z * step_cos[k], p.z * step_sin[k]};
}

static void store_quad(const Point4d& a0, const Point4d& b0, const Point4d& b1, const Point4d& a1,
                       const Vector& qa0, const Vector& qb0, const Vector& qb1, const Vector& qa1)
{
    SpinSegment4d& s = spin_segments[nspin_segments++];
    s.p0 = a0;
    s.p1 = b0;
    s.p2 = b1;
    s.p3 = a1;
    s.q0 = qa0;
    s.q1 = qb0;
    s.q2 = qb1;
    s.q3 = qa1;
    s.normal = quad_normal(s);
    s.reversed_normal = negated(s.normal);
    s.colour = ring_colour;
    s.visible = 1;
}

static Vector twist_point(const Vector& p, double phi)
{
    const Twist& t = twist;
    Vector r = minus(p, t.centre);
    double a = dot(t.u, r), b = dot(t.v, r), c = dot(t.t, r);
    double psi = t.number * phi;
    double cs = std::cos(psi), sn = std::sin(psi);
    double x = a * cs - b * sn, y = b * cs + a * sn;
    return Vector{t.u.x * x + t.v.x * y + t.t.x * c + t.centre.x,
                  t.u.y * x + t.v.y * y + t.t.y * c + t.centre.y,
                  t.u.z * x + t.v.z * y + t.t.z * c + t.centre.z};
}

// One edge's ring of quads. Twisted, both ends are first turned about the
// twist axis by the step's own spin angle; the ring still starts at the
// untwisted edge, and a whole number of twists in a whole turn closes it.
static void spin_edge(const Vector& a, const Vector& b, bool twisted)
{
    int steps = params.p4dss;
    Point4d a0 = turned(a, 0), b0 = turned(b, 0);
    const Point4d first_a = a0, first_b = b0;
    Vector qa0 = point_projection(a0), qb0 = point_projection(b0);
    for (int k = 0; k < steps; ++k) {
        Point4d a1, b1;
        if (k + 1 == steps) {
            a1 = first_a;
            b1 = first_b;
        } else if (twisted) {
            double theta = (k + 1) * FULL_TURN / steps;
            a1 = turned(twist_point(a, theta), k + 1);
            b1 = turned(twist_point(b, theta), k + 1);
        } else {
            a1 = turned(a, k + 1);
            b1 = turned(b, k + 1);
        }
        Vector qa1 = point_projection(a1), qb1 = point_projection(b1);
        store_quad(a0, b0, b1, a1, qa0, qb0, qb1, qa1);
        a0 = a1, b0 = b1, qa0 = qa1, qb0 = qb1;
    }
}

// Sets the twist from tsba, tsbb and tsn; false (after the message) when
// the range is unusable, and spinning is then plain.
static bool twist_spin_setup()
{
    int ba = params.tsba, bb = params.tsbb;
    if (ba >= bb || ba < 0 || bb >= nbeads) {
        print_error("!Bad order for tsba and tsbb.  You'll get ordinary spinning.");
        twist_ready = false;
        return false;
    }
    if (params.Debug)
        print_message_text(" * Twist spinning * ");
    Vector m = {(beads[ba].x + beads[bb].x) / 2, (beads[ba].y + beads[bb].y) / 2,
                (beads[ba].z + beads[bb].z) / 2};
    Vector h = minus(beads[ba], m);
    Vector axis = unit_or_zero(Vector{dot(spin_e0, h), dot(spin_e1, h), dot(spin_e2, h)});
    if (axis.x == 0 && axis.y == 0 && axis.z == 0) {
        // Both beads in one place give no axis to twist about.
        twist_ready = false;
        return false;
    }
    twist.number = params.tsn;
    twist.centre = frame_coordinates(m);
    twist.t = axis;
    Vector u;
    perpendicular_vector(u, axis);
    twist.u = unit_or_zero(u);
    twist.v = cross(twist.t, twist.u);
    twist_ready = true;
    return true;
}

// A new array is had before the old goes, so a failure keeps the surface.
static bool allocate_spin_segments()
{
    int64_t count = (int64_t)nbeads * params.p4dss;
    if (params.Debug)
        print_message_text("Getting memory for SpinSegment4ds.\n");
    SpinSegment4d* fresh = nullptr;
    if (count > 0 && count <= INT32_MAX)
        fresh = static_cast<SpinSegment4d*>(calloc((size_t)count, sizeof(SpinSegment4d)));
    if (!fresh) {
        print_error("!Can't get memory for SpinSegment4ds.");
        return false;
    }
    if (params.Debug)
        print_message("Got %d segments (%d bytes).\n", (int)count,
                      (int)(count * (int64_t)sizeof(SpinSegment4d)));
    free(spin_segments);
    spin_segments = fresh;
    maxspin_segments = (int)count;
    nspin_segments = 0;
    allocated_steps = params.p4dss;
    allocated_beads = nbeads;
    respin_needed = 1;
    return true;
}

// True when the arc from arc_start to arc_end runs inside the ring: an open
// component's last bead has no edge to its first.
static bool arc_is_whole()
{
    const Component& c = comps[0];
    int n = arc_start;
    for (int guard = 0; guard <= nbeads; ++guard) {
        if (!c.closed && n == c.last)
            return false;
        n = next_bead[n];
        if (n == arc_end)
            return true;
    }
    return false;
}

static bool between_twist_beads(int bead)
{
    return bead > params.tsba && bead < params.tsbb;
}

static void respin()
{
    nspin_segments = 0;
    respun_centre = spin_centre;
    respun_e2 = spin_e2;
    respun_style = surface_style;
    respun_tsn = params.tsn;
    respun_tsba = params.tsba;
    respun_tsbb = params.tsbb;
    if (params.Debug)
        print_message_text("\nRespinning ... ");
    ring_hue = 0;
    bool twisting = params.tsn != 0 && twist_spin_setup();
    fill_step_table(params.p4dss);
    int n = arc_start;
    do {
        int m = next_bead[n];
        Vector a = frame_coordinates(beads[n]);
        Vector b = frame_coordinates(beads[m]);
        if (surface_style >= 1 && surface_style <= 3) {
            ring_colour = four_d_colour(ring_hue, 1, 1);
            ring_hue += ring_hue_increment;
        }
        spin_edge(a, b, twisting && (between_twist_beads(n) || between_twist_beads(m)));
        n = m;
    } while (n != arc_end && nspin_segments + params.p4dss <= maxspin_segments);
    respin_needed = 0;
    if (params.Debug)
        print_message_text("Done.\n\n");
}

static bool same_vector(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

int spin_built_bead_count()
{
    return allocated_beads;
}

int spin_knot()
{
    if (!spin_loaded) {
        if (ncomps != 1 || nbeads < 1) {
            print_error("!Spinning only implemented for proper knots.");
            return 0;
        }
        if (params.p4dss < 1) {
            print_error("!4dss must be at least 1.");
            return 0;
        }
        if (!spin_plane_positioned)
            print_error("!Spin plane not positioned! \n         Results are unpredictable.");
    }
    four_d_kind = 2;
    build_rotation4d();
    recompute_surface_style();
    update_projection_mode();
    if (!spin_loaded &&
        (nbeads != allocated_beads || params.p4dss != allocated_steps || !spin_segments) &&
        !allocate_spin_segments())
        return 0;
    project_axis_ends();
    if (!spin_loaded &&
        (!same_vector(spin_centre, respun_centre) || !same_vector(spin_e2, respun_e2) ||
         params.tsn != respun_tsn || surface_style != respun_style ||
         (params.tsn != 0 && (params.tsba != respun_tsba || params.tsbb != respun_tsbb))))
        respin_needed = 1;
    // A loaded surface has no knot to respin from.
    if (respin_needed && !spin_loaded) {
        if (arc_start >= nbeads || arc_end >= nbeads)
            arc_start = arc_end = 0;
        if (!arc_is_whole()) {
            print_error("!Spin arc crosses the open end of the component.");
            return 0;
        }
        respin();
        // Depth colours come from the projection: give them at once.
        if (surface_style > 9)
            reproject_spin_segments();
    } else {
        reproject_spin_segments();
    }
    knot_drawing_mode = FOUR_D_SCENE;
    spin_segments_current = 1;
    suspension_current = 0;
    params.dirty = 1;
    if (four_d_special_hook)
        four_d_special_hook("-labels");
    if (graphics_up() && surface_style == 0 && four_d_backface_hook)
        four_d_backface_hook(1);
    return 1;
}

// The normal and, in the depth styles, the colour from the depths.
static void finish_plain_quad(SpinSegment4d& s, const double*)
{
    s.normal = quad_normal(s);
    s.reversed_normal = negated(s.normal);
}

static void finish_depth_quad(SpinSegment4d& s, const double* depth)
{
    finish_plain_quad(s, depth);
    if (four_d_hue_map.on) {
        s.colour = four_d_colour(four_d_map_hue(depth[0]), params.p4dsat, 1);
        return;
    }
    double value = 1;
    if (params.p4dvalue) {
        double delta = std::fabs(depth[0] - params.p4dvdepth);
        if (delta < params.p4dv0)
            value = 1;
        else if (delta - params.p4dv0 > params.p4dv1)
            value = 0;
        else
            value = 1 - (delta - params.p4dv0) / params.p4dv1;
    }
    double hue = (depth[0] + depth[1] + depth[2] + depth[3]) * params.p4dhmult + params.p4dhue;
    s.colour = four_d_colour(hue, params.p4dsat, value);
    s.visible = value >= 0.1 ? 1 : 0;
}

void reproject_spin_segments()
{
    project_spin_quads(spin_segments, nspin_segments,
                       surface_style > 9 ? finish_depth_quad : finish_plain_quad);
}

// ---- suspension ----

void suspend_knot()
{
    four_d_kind = 1;
    build_rotation4d();
    update_projection_mode();
    if (!segments4d || nsegments4d != nbeads) {
        Segment4d* fresh =
            nbeads > 0 ? static_cast<Segment4d*>(calloc((size_t)nbeads, sizeof(Segment4d)))
                       : nullptr;
        if (!fresh) {
            print_error("Can't get memory for Segment4ds.");
            suspension_current = 0;
            return;
        }
        free(segments4d);
        segments4d = fresh;
        nsegments4d = nbeads;
    }
    double pole = params.p4dw;
    Vector north = point_projection(Point4d{0, 0, 0, pole});
    Vector south = point_projection(Point4d{0, 0, 0, -pole});
    suspension_north_pole = north;
    suspension_south_pole = south;
    project_axis_ends();
    for (int i = 0; i < nbeads; ++i) {
        const Vector& p = beads[i];
        const Vector& r = beads[(i + 1) % nbeads];
        Segment4d& s = segments4d[i];
        s.a = point_projection(Point4d{p.x, p.y, p.z, 0});
        s.b = point_projection(Point4d{r.x, r.y, r.z, 0});
        triangle_normal_vector(s.north_normal, s.a, s.b, north);
        triangle_normal_vector(s.south_normal, s.b, s.a, south);
        s.north_normal_negated = negated(s.north_normal);
        s.south_normal_negated = negated(s.south_normal);
    }
    knot_drawing_mode = FOUR_D_SCENE;
    suspension_current = 1;
    spin_segments_current = 0;
    params.dirty = 1;
    recompute_surface_style();
    if (graphics_up() && surface_style == 0 && four_d_backface_hook)
        four_d_backface_hook(1);
}

// ---- the twist-spin check ----

static std::vector<Vector> twist_saved;
static int twist_first = 0;
static int twist_beads_at_start = 0;
static double twist_start = 0, twist_period = 2;
static void (*idle_before_twist)() = nullptr;

static void end_twist_check()
{
    set_idle_callback(idle_before_twist);
    idle_before_twist = nullptr;
    twist_saved.clear();
}

static void twist_check_idle()
{
    // Another link replaced the twisted one: there is nothing to put back.
    if (nbeads != twist_beads_at_start) {
        end_twist_check();
        return;
    }
    double phi = (get_time() - twist_start) * FULL_TURN / twist_period;
    int n = (int)twist_saved.size();
    if (phi > FULL_TURN) {
        for (int i = 0; i < n; ++i)
            beads[twist_first + i] = twist_saved[i];
        end_twist_check();
        print_message_text("\n *** Done twisting!\n\n");
    } else {
        for (int i = 0; i < n; ++i) {
            Vector t = twist_point(frame_coordinates(twist_saved[i]), phi);
            beads[twist_first + i] = Vector{
                spin_centre.x + spin_e0.x * t.x + spin_e1.x * t.y + spin_e2.x * t.z,
                spin_centre.y + spin_e0.y * t.x + spin_e1.y * t.y + spin_e2.y * t.z,
                spin_centre.z + spin_e0.z * t.x + spin_e1.z * t.y + spin_e2.z * t.z};
        }
    }
    params.dirty = 1;
    post_window_redisplay(VIEW_WINDOW);
}

// tscheck [SECONDS]
void cmd_tscheck(CommandWords& w)
{
    if (!graphics_up())
        return;
    twist_period = w.count >= 1 && w.doubles[0] > 0 ? w.doubles[0] : 2;
    if (ncomps < 1) {
        print_message_text("Nothing to twist spin check!\n");
        return;
    }
    // A check already running puts its beads back before the next starts.
    if (!twist_saved.empty()) {
        for (size_t i = 0; i < twist_saved.size() && twist_beads_at_start == nbeads; ++i)
            beads[twist_first + i] = twist_saved[i];
        end_twist_check();
    }
    if (!twist_spin_setup())
        return;
    twist_first = params.tsba;
    twist_beads_at_start = nbeads;
    twist_saved.assign(beads + params.tsba, beads + params.tsbb);
    twist_start = get_time();
    idle_before_twist = idle_callback;
    set_idle_callback(twist_check_idle);
    print_message_text("\n\n *** Twisting ... (wait until done)\n\n");
}

// The DNA looping model: its state, the `ldna' command, the random trials,
// the loops of prescribed length and the search.
#include "tangle/dna_loop.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/acn.h"
#include "analysis/geometry.h"
#include "construct/chains.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/component_defaults.h"
#include "knot/memory.h"
#include "render/component_colours.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "tangle/commands.h"
#include "tangle/dna_display.h"
#include "tangle/dna_results.h"
#include "tangle/dna_sphere.h"

static constexpr double DEGREE = 0.017453292519943295;
// A trial limit and a time limit that are, in effect, none.
static constexpr int NO_TRIAL_LIMIT = 1123456789;
// Passed as the time limit when the limit word is an integer, so that the trial count alone ends
// the search.
static constexpr double NO_TIME_LIMIT = 3225098419.2000003;  // 102.2 years
// In seconds. The timer call in dna_search also spells the delay as the word ".2", so the two have
// to change together.
static constexpr double RETRY_DELAY = 0.2;
// The last draw is given up before it is tested, so 21 draws have a chance of meeting the
// interior-angle range.
static constexpr int INTERIOR_ANGLE_DRAWS = 22;
// The curve may be evaluated this many times before dna_make_loop gives up; its loop runs one pass
// further only to fail.
static constexpr int LOOP_EVALUATIONS = 21;
// The joins of a post-recombination knot: two Bezier joins of 6 beads.
static constexpr int JOIN_BEADS = 12;

// Points and directions of the current trial, on a unit sphere about the origin. Both loop types
// are built from this one set, so it must not change between the inverse and the direct knot.
DnaGeometry dna_geometry;
DnaInverseResults dna_inverse;
DnaDirectResults dna_direct;
DnaChosen dna_chosen;
// Set to 1 by search_found once both knots of a trial have passed. Each new trial clears it, as do
// the start of a search and a reset.
int solution_found = 0;
// The type of the knot that make_loop last completed, 0 after a failure. Loading a slot through
// dna_memory_load brings back the type kept with it.
int dna_loop_type = 0;

// Angles are in degrees and lengths in sphere radii. The interior range is held twice, as degrees
// and as cosines, and the two must agree: 0 to 180 degrees is cosine 1 down to -1. In the same way
// close_cos is the cosine of close_distance.
static constexpr DnaSearchParams default_params{
        .method = DNA_METHOD_DEFAULT,
        .arc_least = 90,
        .arc_greatest = 90,
        .cone_angle = 60,
        .fan_angle = 60,
        .intangle_cos_low = -1,
        .intangle_cos_high = 1,
        .intangle_least = 0,
        .intangle_greatest = 180,
        .close_distance = 0,
        .close_cos = 1,
        .length0 = 7.2,
        .length1 = 14.4,
        .Nedges = 10,
        .acn_split = 3,
        .acn_inv_least = 0,
        .acn_inv_greatest = 0.1,
        .acn_dir_least = 0.6,
        .acn_dir_greatest = 3.0,
        .exclude = 1,
        .default_time_limit = 1.02,
        .join_type = 2,
        .save_level = 0,
};
DnaSearchParams dna_params = default_params;

// Restores the settings as well as the results, whereas dna_loop_reset leaves settings, geometry
// and measured values alone.
void dna_loop_defaults()
{
    dna_params = default_params;
    dna_geometry = DnaGeometry{};
    dna_inverse = DnaInverseResults{};
    dna_direct = DnaDirectResults{};
    dna_chosen = DnaChosen{};
    solution_found = 0;
    dna_loop_type = 0;
}

void dna_loop_reset()
{
    solution_found = 0;
    dna_loop_type = 0;
}

[[gnu::format(printf, 1, 2)]] static void verbose(const char* format, ...)
{
    // Tested before formatting, so a quiet run spends nothing on the text. Text longer than the
    // buffer is cut by vsnprintf.
    if (!params.verbose)
        return;
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    print_message_verbose(text);
}

static double angle_between(const Vector& a, const Vector& b)
{
    // Neither vector need be of unit length, but a zero vector gives 0/0 and so a NaN angle.
    double c = dot_vector(a, b) / (length_vector(a) * length_vector(b));
    // Rounding can carry the cosine of parallel vectors just past 1, where acos returns NaN; the
    // clamp turns that into 0 degrees, and the opposite case into 180.
    return std::acos(c > 1 ? 1 : c < -1 ? -1 : c) / DEGREE;
}

// The angle falls as the cosine rises, so callers pass the high cosine to get the least angle and
// the low cosine to get the greatest.
static double acos_degrees(double c)
{
    return std::acos(c > 1 ? 1 : c < -1 ? -1 : c) / DEGREE;
}

double dna_acn_function(int split)
{
    // With exclude set, the crossings within one domain are left out. The trial windows for acnI
    // and acnD are tested against this value, so changing exclude changes which knots pass.
    return dna_params.exclude ? acn_split_between(split) : acn_split(split);
}

// ---- the knot memory keeps no loop type: it is kept here by slot name ----

namespace {
// One entry per slot name; dna_memory_save overwrites the type of a name it already holds.
struct KeptType {
    std::string name;
    int type;
};
}  // namespace
static std::vector<KeptType> kept_types;

int dna_memory_save(const char* name)
{
    // The type is recorded only after the knot itself was stored, so a failed save leaves the
    // earlier entry for that name in place.
    if (!memory_save(name))
        return 0;
    for (KeptType& k : kept_types)
        if (k.name == name) {
            k.type = dna_loop_type;
            return 1;
        }
    kept_types.push_back(KeptType{name, dna_loop_type});
    return 1;
}

int dna_memory_load(const char* name)
{
    if (!memory_load_replace(name))
        return 0;
    // A slot whose name has no entry here still loads, and dna_loop_type then keeps its previous
    // value.
    for (const KeptType& k : kept_types)
        if (k.name == name) {
            dna_loop_type = k.type;
            break;
        }
    return 1;
}

// ---- one loop ----

void dna_edge_counts(int& edges0, int& edges1)
{
    // The shorter loop gets Nedges edges and the longer one a proportional number, so edges come
    // out about equally long in both. With 10 edges and lengths 7.2 and 14.4 the counts are 10 and
    // round(10 * 14.4 / 7.2) = 20, each edge near 0.72 R. Equal lengths take the second branch and
    // give Nedges twice.
    const double N = dna_params.Nedges, L0 = dna_params.length0, L1 = dna_params.length1;
    // Clamped so that an absurd ratio still gives a count the capacity test refuses.
    auto scaled = [](double x) { return x > 1e9 ? 1000000000 : round_to_int(x); };
    if (L1 > L0) {
        edges0 = dna_params.Nedges;
        edges1 = scaled(N * L1 / L0);
    } else {
        edges1 = dna_params.Nedges;
        edges0 = scaled(N * L0 / L1);
    }
}

// Here n counts edges, so n + 1 points are read.
static double polyline_length(const Vector* points, int n)
{
    double length = 0;
    for (int i = 0; i < n; ++i)
        length += distance_vector(points[i], points[i + 1]);
    return length;
}

// The inner control points of the curve of control length h.
static void control_points(const Vector& P, const Vector& dP, const Vector& Q, const Vector& dQ,
                           double h, Vector& P1, Vector& P2)
{
    P1 = Vector{P.x + h * dP.x, P.y + h * dP.y, P.z + h * dP.z};
    P2 = Vector{Q.x + h * dQ.x, Q.y + h * dQ.y, Q.z + h * dQ.z};
}

// The curve of control length h into the beads from nbeads on; its length.
static double evaluate_loop(const Vector& P, const Vector& dP, const Vector& Q, const Vector& dQ,
                            int n, double h)
{
    // The beads past nbeads serve as scratch space: nbeads is not advanced, so each evaluation
    // overwrites the one before. The caller must have checked that n + 1 more beads fit.
    Vector P1, P2;
    control_points(P, dP, Q, dQ, h, P1, P2);
    bezier_curve_points(beads + nbeads, n, P, P1, P2, Q);
    return polyline_length(beads + nbeads, n);
}

static Vector to_space(const Vector& p)
{
    // Takes a point from the unit sphere to the sphere in the scene: with radius 2, (0, 0, 1)
    // lands 2 above the centre along z. Directions are not passed through here, because the centre
    // would be added to them.
    const double R = dna_sphere_radius;
    const Vector& c = dna_sphere_centre;
    return Vector{c.x + R * p.x, c.y + R * p.y, c.z + R * p.z};
}

// Finds by search the control length h at which the Bezier curve from P to Q, sampled as n edges,
// has length L, then appends it as an open component. Everything is measured on the unit sphere
// until the end. On failure nbeads and ncomps are unchanged, though beads past nbeads may have
// been overwritten.
int dna_make_loop(const Vector& P, const Vector& dP, const Vector& Q, const Vector& dQ, int n,
                  double L)
{
    if (n < 1 || !beads || nbeads + n + 1 > maxbeads || ncomps + 1 > maxcomps - COMPONENT_SLACK)
        return 0;
    const double chord = distance_vector(P, Q);
    // No curve is shorter than its chord, so such a target is refused at once. Written as a
    // negated comparison, it also refuses a NaN.
    if (!(chord <= L))
        return 0;
    // A tolerance of 0.2 percent: for L = 7.2 the bracket must shrink below 0.0144.
    const double tol = 0.002 * L;
    double h = L / 1.4;
    // With h = 0 the inner control points fall on the ends and the curve is the straight chord,
    // which supplies a first sample without evaluating it.
    double prev_h = 0, prev_length = chord;
    // The ends of the bracket: the one whose curve is shorter than L is "low",
    // so the bisection closes whichever way the length runs with h.
    bool bracketed = false, done = false;
    double low_h = 0, low_length = 0, high_h = 0, high_length = 0;
    for (int evaluation = 1; evaluation <= LOOP_EVALUATIONS + 1; ++evaluation) {
        double length = evaluate_loop(P, dP, Q, dQ, n, h);
        // Reached when the allowed evaluations ran out without the bracket closing.
        if (evaluation > LOOP_EVALUATIONS)
            return 0;
        if (!bracketed) {
            // L lies strictly between the last two lengths, so some h between the two control
            // lengths gives it, and bisection can start.
            if ((prev_length > L && L > length) || (prev_length < L && L < length)) {
                bracketed = true;
                if (length < L) {
                    low_h = h, low_length = length, high_h = prev_h, high_length = prev_length;
                } else {
                    low_h = prev_h, low_length = prev_length, high_h = h, high_length = length;
                }
                h = (low_h + high_h) / 2;
            } else {
                prev_h = h, prev_length = length;
                // Until L is crossed, h moves by factors of 1.4. For L = 7.2 it starts at 5.14; if
                // that curve is too short, 7.2 is tried next.
                h = length < L ? h * 1.4 : h / 1.4;
            }
            continue;
        }
        if (length < L)
            low_h = h, low_length = length;
        else
            high_h = h, high_length = length;
        // The test is on the lengths at the two ends, not on h. L lies between them and the curve
        // just evaluated is one of them, so its length is within tol of L.
        if (high_length - low_length < tol) {
            done = true;
            break;
        }
        h = (low_h + high_h) / 2;
    }
    if (!done)
        return 0;
    // The last evaluation's control points, in space.
    Vector P1, P2;
    control_points(P, dP, Q, dQ, h, P1, P2);
    // A Bezier curve scales and shifts with its control points, so mapping the four points gives
    // the same curve enlarged by the sphere radius, of length about L * R. It replaces the
    // unit-sphere samples left in these beads.
    bezier_curve_points(beads + nbeads, n, to_space(P), to_space(P1), to_space(P2), to_space(Q));
    for (int b = nbeads; b <= nbeads + n; ++b)
        velocities[b] = accelerations[b] = Vector{0, 0, 0};
    Component& c = comps[ncomps];
    set_component_defaults(c);
    c.first = nbeads;
    // The last index is inclusive: n edges between n + 1 beads, as the component is open.
    c.last = nbeads + n;
    c.closed = 0;
    nbeads += n + 1;
    ncomps += 1;
    return 1;
}

// ---- one knot ----

// The message when loops of these counts cannot be held, extra beads beside.
static bool loops_fit(int edges0, int edges1, int extra)
{
    // An open loop has one bead more than edges, hence the 2. The default counts with the joins
    // need 10 + 20 + 2 + 12 = 44 beads. The sum is taken in long long because a clamped count can
    // already be a thousand million.
    long long need = (long long)edges0 + edges1 + 2 + extra;
    if (need <= maxbeads && maxcomps - COMPONENT_SLACK >= 2)
        return true;
    print_error("!Loops of %d and %d edges need %lld beads; the link holds %d.", edges0, edges1,
                need, maxbeads);
    return false;
}

// Replaces the whole link with the two loops of one type, built from dna_geometry, and measures
// them. Returns 1 only if both loops could be made, no inner bead is nearer the sphere's centre
// than asked, the ACN lies in its window (when check is set) and the configuration is safe. After
// a failure the link may still hold the rejected loops.
int make_loop(int type, int check, double least_distance_squared)
{
    int edges0, edges1;
    dna_edge_counts(edges0, edges1);
    if (dna_params.Nedges < 1 || !loops_fit(edges0, edges1, 0))
        return 0;
    dna_chosen.edges0 = edges0;
    dna_chosen.edges1 = edges1;
    // The old link is dropped here, so a caller that needs it must have saved it. The failures
    // above this point leave it alone.
    nbeads = ncomps = 0;
    dna_loop_type = 0;
    const DnaGeometry& g = dna_geometry;
    const double L0 = dna_params.length0, L1 = dna_params.length1;
    // The same four points are joined in two ways: inverse runs u0 to w0 and v0 to t0, direct runs
    // u0 to v0 and w0 to t0. The first loop takes length0 and the second length1. If the first
    // fails, the second is not attempted.
    bool made = type == INVERSE
                    ? dna_make_loop(g.u0, g.dir_u, g.w0, g.dir_w, edges0, L0) &&
                          dna_make_loop(g.v0, g.dir_v, g.t0, g.dir_t, edges1, L1)
                    : dna_make_loop(g.u0, g.dir_u, g.v0, g.dir_v, edges0, L0) &&
                          dna_make_loop(g.w0, g.dir_w, g.t0, g.dir_t, edges1, L1);
    // Done before looking at made, because the link has changed even when only one loop, or none,
    // was built.
    relink_components();
    params.locdirty = params.dirty = 1;
    if (knot_changed_hook)
        knot_changed_hook();
    if (!made)
        return 0;
    // The end beads are skipped: they lie on the sphere itself, and rounding could put them just
    // inside. With a limit of R * R the inner beads must stay outside the sphere; a limit of 0
    // turns the test off.
    for (int k = 0; k < ncomps; ++k)
        for (int b = comps[k].first + 1; b < comps[k].last; ++b)
            if (distance_squared_vector(beads[b], dna_sphere_centre) < least_distance_squared)
                return 0;
    const double R = dna_sphere_radius;
    double acn = dna_acn_function(dna_params.acn_split);
    // Read directly after the ACN call, as in search_found; keep the two together.
    double writhe = writhe_total;
    // The beads are in scene units, so dividing by R returns to sphere radii, comparable with the
    // target lengths.
    double length0 = component_edge_stats(false, 0, nullptr, nullptr, nullptr) / R;
    double length1 = component_edge_stats(false, 1, nullptr, nullptr, nullptr) / R;
    if (type == INVERSE) {
        DnaInverseResults& r = dna_inverse;
        r.acn = acn, r.writhe = writhe, r.length0 = length0, r.length1 = length1;
        // The points are on the unit sphere, so these chords are already in radii. The results are
        // stored before the window is tested, so a rejected knot leaves its values here too.
        r.separation0 = distance_vector(g.u0, g.w0);
        r.separation1 = distance_vector(g.v0, g.t0);
        if (check && !(dna_params.acn_inv_least <= acn && acn <= dna_params.acn_inv_greatest))
            return 0;
    } else {
        DnaDirectResults& r = dna_direct;
        r.acn = acn, r.writhe = writhe, r.length0 = length0, r.length1 = length1;
        r.separation0 = distance_vector(g.u0, g.v0);
        r.separation1 = distance_vector(g.w0, g.t0);
        if (check && !(dna_params.acn_dir_least <= acn && acn <= dna_params.acn_dir_greatest))
            return 0;
    }
    if (!configuration_is_safe())
        return 0;
    // Set only after the last test, so a rejected knot leaves the type at the 0 stored above.
    dna_loop_type = type;
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components(0);
    return 1;
}

// ---- one trial ----

// The point at arc a from v0 and its frame; the pair is kept for dir_v.
static void default_geometry_points(double arc, Vector& p, Vector& q, int& draws_ok)
{
    // Puts t0 at the pole and u0 at the arc from it in the xz plane, then draws v0 and w0, the
    // same arc apart, until the interior angle is in range. p and q go back to the caller as the
    // frame at the final v0.
    DnaGeometry& g = dna_geometry;
    const double a = arc * DEGREE;
    g.t0 = Vector{0, 0, 1};
    g.u0 = Vector{std::sin(a), 0, std::cos(a)};
    Vector t_u;
    sub_vector(t_u, g.t0, g.u0);
    // The unit chord between t0 and u0 is the fixed side of the interior angle and does not depend
    // on the draws.
    normalize_vector(t_u, t_u);
    draws_ok = 0;
    for (int draw = 1; draw <= INTERIOR_ANGLE_DRAWS; ++draw) {
        random_unit_vector(g.v0);
        perpendicular_pair_vector(p, q, g.v0);
        double f = rand_real(0, 2 * std::numbers::pi);
        double cf = std::cos(f), sf = std::sin(f), ca = std::cos(a), sa = std::sin(a);
        // cf * p + sf * q is a random unit vector perpendicular to v0, so this point lies at
        // exactly angle a from v0, in a random direction. With an arc of 90 degrees ca is 0 and w0
        // is that perpendicular vector.
        g.w0 = Vector{ca * g.v0.x + sa * (cf * p.x + sf * q.x),
                      ca * g.v0.y + sa * (cf * p.y + sf * q.y),
                      ca * g.v0.z + sa * (cf * p.z + sf * q.z)};
        Vector w_v;
        sub_vector(w_v, g.w0, g.v0);
        normalize_vector(w_v, w_v);
        // Both chords are of unit length, so the dot product is the cosine and compares directly
        // with the stored limits, without an acos per draw.
        double cosine = dot_vector(w_v, t_u);
        dna_chosen.intangle_cos = cosine;
        if (draw == INTERIOR_ANGLE_DRAWS)
            return;
        if (dna_params.intangle_cos_low <= cosine && cosine <= dna_params.intangle_cos_high) {
            draws_ok = 1;
            return;
        }
    }
}

static int default_geometry()
{
    DnaGeometry& g = dna_geometry;
    const DnaSearchParams& s = dna_params;
    double arc = rand_real(s.arc_least, s.arc_greatest);
    dna_chosen.arc = arc;
    Vector p, q;
    int drawn;
    default_geometry_points(arc, p, q, drawn);
    if (!drawn)
        return 0;
    // The largest cosine belongs to the nearest of the four cross pairs. With a closest distance
    // of 30 degrees the limit is 0.866, so a pair 20 degrees apart, cosine 0.940, rejects the
    // trial.
    double closest = std::fmax(std::fmax(dot_vector(g.t0, g.v0), dot_vector(g.u0, g.v0)),
                               std::fmax(dot_vector(g.t0, g.w0), dot_vector(g.u0, g.w0)));
    if (closest > s.close_cos)
        return 0;
    const double cone = s.cone_angle * DEGREE;
    // The cone vector is drawn about the z axis, and t0 is that axis, so no change of basis is
    // needed as there is for v0 below.
    random_cone_vector(g.dir_t, cone);
    dna_chosen.cone_t0 = angle_between(g.dir_t, g.t0);
    // The fan angle is the full opening, so the turn is half the draw: an angle of 60 gives -30 to
    // 30 degrees. dir_w is not drawn freely but is dir_t turned about w0 by that amount.
    double m = rand_real(-s.fan_angle, s.fan_angle);
    dna_chosen.fan_w0 = m / 2;
    rotate_about_vector(g.dir_w, g.dir_t, g.w0, m / 2 * DEGREE);
    Vector c;
    random_cone_vector(c, cone);
    // Carries the cone vector from the z axis to v0, using the frame that also placed w0. p and q
    // must belong to the v0 finally accepted.
    from_basis_vector(g.dir_v, c, p, q, g.v0);
    dna_chosen.cone_v0 = angle_between(g.dir_v, g.v0);
    m = rand_real(-s.fan_angle, s.fan_angle);
    dna_chosen.fan_u0 = m / 2;
    // The second fan mirrors the first: dir_u follows dir_v, turned about u0.
    rotate_about_vector(g.dir_u, g.dir_v, g.u0, m / 2 * DEGREE);
    return 1;
}

static void planar_geometry()
{
    DnaGeometry& g = dna_geometry;
    const double fan = dna_params.fan_angle;
    // Angles run from x towards z in the plane y = 0, so 0 is (1, 0, 0) and 90 is (0, 0, 1).
    auto in_plane = [](double theta) {
        return Vector{std::cos(theta * DEGREE), 0, std::sin(theta * DEGREE)};
    };
    // The four points sit around a quarter turn apart, each shifted by up to the whole fan angle
    // either way, not half as in the default method. With 60, t0 lies between 30 and 150 degrees.
    g.t0 = in_plane(90 + rand_real(-fan, fan));
    g.u0 = in_plane(rand_real(-fan, fan));
    g.v0 = in_plane(270 + rand_real(-fan, fan));
    g.w0 = in_plane(180 + rand_real(-fan, fan));
    const Vector* points[4] = {&g.t0, &g.u0, &g.v0, &g.w0};
    Vector* directions[4] = {&g.dir_t, &g.dir_u, &g.dir_v, &g.dir_w};
    for (int k = 0; k < 4; ++k) {
        Vector p, q, c;
        perpendicular_pair_vector(p, q, *points[k]);
        // Here each of the four directions is drawn in a cone about its own point, independently
        // of the others. The arc, interior-angle and closest-distance settings play no part.
        random_cone_vector(c, dna_params.cone_angle * DEGREE);
        from_basis_vector(*directions[k], c, p, q, *points[k]);
    }
}

int dna_try_solution()
{
    solution_found = 0;
    dna_loop_type = 0;
    const double R = dna_sphere_radius;
    // A method other than these two draws nothing and tries the geometry as it stands.
    if (dna_params.method == DNA_METHOD_DEFAULT) {
        if (!default_geometry())
            return 0;
    } else if (dna_params.method == DNA_METHOD_PLANAR)
        planar_geometry();
    // The inverse knot is tested first, and the direct one is built only if it passes. Each must
    // be stored before the next make_loop clears the link. On success the link holds the direct
    // knot; slot "inv" may hold the first half of a trial that later failed.
    if (!make_loop(INVERSE, 1, R * R))
        return 0;
    dna_memory_save("inv");
    if (!make_loop(DIRECT, 1, R * R))
        return 0;
    dna_memory_save("dir");
    if (dna_params.method == DNA_METHOD_DEFAULT) {
        // The cone angle is a full opening too, so a direction may lean half of it from its point,
        // plus 2 percent for rounding: 30.6 degrees for a cone of 60.
        const double limit = 1.02 * dna_params.cone_angle / 2;
        if (angle_between(dna_geometry.dir_t, dna_geometry.t0) > limit) {
            print_error("!dir_t chosen outside its cone!!  panicking!");
            return 0;
        }
        if (angle_between(dna_geometry.dir_v, dna_geometry.v0) > limit) {
            print_error("!dir_v chosen outside its cone!!  panicking!");
            return 0;
        }
    }
    return 1;
}

// ---- the search ----

// False after the message when the settings cannot make a knot at all.
static bool search_settings_usable()
{
    if (!(dna_params.length0 > 0 && dna_params.length1 > 0)) {
        print_error("!Target lengths must be positive (%f, %f).", dna_params.length0,
                    dna_params.length1);
        return false;
    }
    if (dna_params.Nedges < 1) {
        print_error("!Nedges must be at least 1 (%d).", dna_params.Nedges);
        return false;
    }
    // ldna_acnsplit stores whatever integer it is given, so the range is enforced here, before the
    // search.
    if (dna_params.acn_split < 1 || dna_params.acn_split > 16) {
        print_error("!Bad value for number of splits.");
        return false;
    }
    int edges0, edges1;
    dna_edge_counts(edges0, edges1);
    // Room for the joins is required from the start, because search_found builds the
    // post-recombination knot right after a success.
    return loops_fit(edges0, edges1, JOIN_BEADS);
}

static void print_loop_line(int component, double length, double separation)
{
    verbose("comp #%d, len %f R, sep %f R, len/sep %f; ", component, length, separation,
            length / separation);
}

static void search_found(int trials)
{
    solution_found = 1;
    const int split = dna_params.acn_split;
    // The link still holds the direct knot of the successful trial, so its totals must be taken
    // before the next knot is made. They use acn_split whatever exclude says.
    dna_direct.total_acn = acn_split(split);
    dna_direct.total_writhe = writhe_total;
    dna_make_pre_post("post");
    dna_direct.post_acn = acn_split_between(split);
    dna_direct.post_writhe = writhe_total;
    // Each figure describes the knot in the link at that moment: direct first, then post, then the
    // inverse brought back from its slot.
    if (dna_memory_load("inv")) {
        dna_inverse.total_acn = acn_split(split);
        dna_inverse.total_writhe = writhe_total;
    }
    // Leaves the direct knot as the current one before the row is recorded. Loading it also
    // restores the loop type.
    dna_memory_load("dir");
    if (dna_record_is_open())
        dna_record_row();
    params.svdate = 1;
    verbose("Success after %d trials, acnA = %f, acnB = %f.  Interior angle = %.2f degrees\n",
            trials, dna_inverse.acn, dna_direct.acn, acos_degrees(dna_chosen.intangle_cos));
    verbose("I: ");
    print_loop_line(0, dna_inverse.length0, dna_inverse.separation0);
    print_loop_line(1, dna_inverse.length1, dna_inverse.separation1);
    verbose("\nD: ");
    print_loop_line(0, dna_direct.length0, dna_direct.separation0);
    print_loop_line(1, dna_direct.length1, dna_direct.separation1);
    verbose("\n");
}

// Repeats trials until one succeeds or a limit is reached, and returns solution_found. limit_word
// is the limit as typed, needed only to write the retry line.
int dna_search(int trial_limit, double time_limit, int retry, const char* limit_word)
{
    // Either limit at zero or below replaces both: "ldna 0" searches for the default 1.02 seconds
    // with no real limit on trials.
    if (trial_limit <= 0 || time_limit <= 0) {
        trial_limit = NO_TRIAL_LIMIT;
        time_limit = dna_params.default_time_limit;
    }
    solution_found = 0;
    dna_model_replaced();
    if (!search_settings_usable()) {
        dna_status_label();
        return 0;
    }
    char duration[64];
    duration_text(duration, sizeof duration, time_limit);
    const DnaSearchParams& s = dna_params;
    verbose("trial limit = %d, time limit = %.2fs (%s)\n", trial_limit, time_limit, duration);
    verbose("looking for %.3f < acnI < %.3f, ", s.acn_inv_least, s.acn_inv_greatest);
    verbose("int angle %.2f-%.2f deg", acos_degrees(s.intangle_cos_high),
            acos_degrees(s.intangle_cos_low));
    verbose(", %.3f < acnD < %.3f, Nedges = %d, lengths = %.3f,%.3f R.\n", s.acn_dir_least,
            s.acn_dir_greatest, s.Nedges, s.length0, s.length1);
    const double start = get_time();
    int trials = 0, found = 0;
    // The clock is read between trials, so a trial under way is finished even if it overruns.
    while (!found && get_time() < start + time_limit) {
        found = dna_try_solution();
        // Counted after the trial, so a success on the very last one allowed is still kept in
        // found.
        if (++trials == trial_limit)
            break;
    }
    if (found)
        search_found(trials);
    else {
        verbose("Search failed after %d trials.", trials);
        // The link still holds loops of a rejected trial, so it is emptied, and the change
        // announced, rather than left to pass for a result.
        nbeads = ncomps = 0;
        relink_components();
        if (knot_changed_hook)
            knot_changed_hook();
        if (!retry)
            verbose("\n");
        else if (!graphics_up())
            verbose(" no retry without graphics\n");
        else {
            verbose(" Trying again in %.2f seconds...\n", RETRY_DELAY);
            // The retry is a command line run by the timer, not a nested call. Passing the typed
            // word keeps its kind: "500" stays a number of trials and "2.5" a number of seconds.
            std::string line = std::string("ldna try ") + limit_word;
            cmd_tfunction(".2", line.c_str(), 0, 0, "", 2, RETRY_DELAY, 0, 0);
        }
    }
    dna_status_label();
    double elapsed = get_time() - start;
    if (elapsed > 0)
        verbose("Search took %.1f seconds (%.1f trials per second)\n", elapsed, trials / elapsed);
    return solution_found;
}

// ---- ldna ----

// Argument k (from 1) as a number; a missing word reads 0.
static int int_arg(const CommandWords& w, int k)
{
    // Words count from 1, with the command's own name at 0, while ints, doubles and kinds start at
    // 0 for the first argument; hence k - 1.
    return k <= w.count ? w.ints[k - 1] : 0;
}
static double real_arg(const CommandWords& w, int k)
{
    return k <= w.count ? w.doubles[k - 1] : 0;
}

static void show_interior_range()
{
    verbose("Requiring I to have interior angle from %.2f to %.2f degrees\n",
            acos_degrees(dna_params.intangle_cos_high), acos_degrees(dna_params.intangle_cos_low));
}

static void ldna_nedges(const CommandWords& w)
{
    if (w.count >= 2) {
        if (int_arg(w, 2) < 1) {
            print_error("!Nedges must be at least 1 (%d).", int_arg(w, 2));
            return;
        }
        dna_params.Nedges = int_arg(w, 2);
    }
    verbose("Number of edges in shorter loop set to %d.\n", dna_params.Nedges);
}

static void set_range(const CommandWords& w, double& least, double& greatest)
{
    if (w.count < 2)
        return;
    // The values may come in either order. A single one is paired with the 0 of the missing word,
    // so "ldna acnA 0.2" means 0 to 0.2.
    double a = real_arg(w, 2), b = real_arg(w, 3);
    least = std::fmin(a, b);
    greatest = std::fmax(a, b);
}

static void ldna_acn_inverse(const CommandWords& w)
{
    set_range(w, dna_params.acn_inv_least, dna_params.acn_inv_greatest);
    verbose("Requiring %f < acnI < %f\n", dna_params.acn_inv_least, dna_params.acn_inv_greatest);
}

static void ldna_acn_direct(const CommandWords& w)
{
    set_range(w, dna_params.acn_dir_least, dna_params.acn_dir_greatest);
    verbose("Requiring %f < acnD < %f\n", dna_params.acn_dir_least, dna_params.acn_dir_greatest);
}

static void ldna_length(const CommandWords& w)
{
    if (w.count >= 2) {
        // With one value the second loop is twice as long: 7.2 gives 7.2 and 14.4. Both are
        // checked before either is stored, so a refused command changes nothing.
        double L0 = real_arg(w, 2), L1 = w.count >= 3 ? real_arg(w, 3) : 2 * L0;
        if (!(L0 > 0 && L1 > 0)) {
            print_error("!Target lengths must be positive (%f, %f).", L0, L1);
            return;
        }
        dna_params.length0 = L0;
        dna_params.length1 = L1;
    }
    verbose("Length of arcs %f / %f sphere radii.\n", dna_params.length0, dna_params.length1);
}

// The degrees of the range follow its cosines, as the panel shows them.
static void interior_degrees_from_cosines()
{
    dna_params.intangle_least = acos_degrees(dna_params.intangle_cos_high);
    dna_params.intangle_greatest = acos_degrees(dna_params.intangle_cos_low);
}

static void ldna_parallel(const CommandWords& w)
{
    if (w.count >= 2) {
        dna_params.intangle_cos_high = 1;
        // A nonzero value limits the cosine to 0 to 1, an interior angle of 0 to 90 degrees; zero
        // allows the full range of 0 to 180.
        dna_params.intangle_cos_low = int_arg(w, 2) ? 0 : -1;
        interior_degrees_from_cosines();
    }
    show_interior_range();
}

static void ldna_arc(const CommandWords& w)
{
    if (w.count >= 2) {
        dna_params.arc_least = real_arg(w, 2);
        // A single value fixes the arc, since both ends of the range become equal.
        dna_params.arc_greatest = w.count >= 3 ? real_arg(w, 3) : real_arg(w, 2);
    }
    verbose("Arc length between t0 and u0 (v0 and w0) set from %.2f to %.2f degrees.\n",
            dna_params.arc_least, dna_params.arc_greatest);
}

static void ldna_cone(const CommandWords& w)
{
    if (w.count >= 2)
        dna_params.cone_angle = real_arg(w, 2);
    verbose("Cone angle at t0 and v0 set to %.2f degrees.\n", dna_params.cone_angle);
    if (w.count >= 3) {
        dna_cone_height = real_arg(w, 3);
        // A missing word reads 0 and fails these tests, so slices and stacks keep their values
        // when only a height is given.
        if (int_arg(w, 4) >= 3)
            dna_cone_slices = int_arg(w, 4);
        if (int_arg(w, 5) >= 1)
            dna_cone_stacks = int_arg(w, 5);
        verbose("Cone height = %.2f R, slices = %d, stacks = %d\n", dna_cone_height,
                dna_cone_slices, dna_cone_stacks);
    }
}

static void ldna_fangle(const CommandWords& w)
{
    if (w.count >= 2)
        dna_params.fan_angle = real_arg(w, 2);
    verbose("Fan angle at u0 and w0 set to %.2f degrees.\n", dna_params.fan_angle);
    if (w.count >= 3) {
        dna_fan_height = real_arg(w, 3);
        verbose("Fan height = %.2f\n", dna_fan_height);
    }
}

static void ldna_intangle(const CommandWords& w)
{
    if (w.count >= 2) {
        set_range(w, dna_params.intangle_least, dna_params.intangle_greatest);
        // The ends change places, as cosine falls with the angle: 0 to 60 degrees becomes cosines
        // 0.5 to 1.
        dna_params.intangle_cos_low = std::cos(dna_params.intangle_greatest * DEGREE);
        dna_params.intangle_cos_high = std::cos(dna_params.intangle_least * DEGREE);
    }
    show_interior_range();
}

static void ldna_close(const CommandWords& w)
{
    if (w.count >= 2) {
        dna_params.close_distance = real_arg(w, 2);
        // Computed once here so that each trial can compare dot products directly. The zone caps
        // are drawn from the same setting, which is why they are told of the change.
        dna_params.close_cos = std::cos(dna_params.close_distance * DEGREE);
        dna_zones_changed();
    }
    verbose("Closest arc distance t0-v0, u0-v0, t0-w0, u0-w0 is %.2f degrees.\n",
            dna_params.close_distance);
}

static void ldna_browse(const CommandWords&) {}

static void ldna_svlevel(const CommandWords& w)
{
    if (w.count >= 2)
        dna_params.save_level = int_arg(w, 2);
    const int level = dna_params.save_level;
    verbose("DNA save level set to %d.\nSaving: ", level);
    if (level == 1 || level == 2)
        verbose("ACN, space writhe, loop lengths, sphere radius, ");
    verbose("loop type, points, directions\n");
}

static void ldna_acnsplit(const CommandWords& w)
{
    if (w.count >= 2)
        dna_params.acn_split = int_arg(w, 2);
    verbose("ACN sgauss split value is %d\n", dna_params.acn_split);
}

static void ldna_draw(const CommandWords& w)
{
    if (w.count < 2) {
        verbose("Draw mode set to %d.\n", dna_display_flags);
        return;
    }
    // An integer sets the flags; some other word in its place leaves them as they are and only
    // redisplays.
    if (w.kinds[1] & WORD_INTEGER)
        dna_set_display_flags(int_arg(w, 2));
    else
        dna_redisplay_view();
}

static void ldna_exclude(const CommandWords& w)
{
    if (w.count >= 2)
        dna_params.exclude = int_arg(w, 2);
    verbose("Calculation of ACN set to %s intradomainal crossings.\n",
            dna_params.exclude ? "exclude" : "include");
}

static void ldna_method(const CommandWords& w)
{
    if (w.count >= 2) {
        // An unknown word returns before the report, with the method unchanged.
        if (is_abbrev_nocase(w.words[2], "default"))
            dna_params.method = DNA_METHOD_DEFAULT;
        else if (is_abbrev_nocase(w.words[2], "planar"))
            dna_params.method = DNA_METHOD_PLANAR;
        else {
            print_error("!Unrecognized method.\n");
            return;
        }
    }
    verbose("Method set to %s",
            dna_params.method == DNA_METHOD_PLANAR ? "`planar'.\n" : "`default'.\n");
}

namespace {
// One option with up to three spellings; unused places are null and are skipped in the lookup.
struct LdnaOption {
    const char* words[3];
    void (*run)(const CommandWords& w);
};
}  // namespace

// Compared in this order, the first abbreviation matching: "a" is acnA, "p"
// parallel, "pr" pre, "m" minmaxA, "me" method, "c" cone, "cl" close.
// clang-format off
static const LdnaOption ldna_options[] = {
    {{"Nedges"},                     ldna_nedges},
    {{"minmaxA", "acnA", "acnI"},    ldna_acn_inverse},
    {{"minmaxB", "acnB", "acnD"},    ldna_acn_direct},
    {{"length"},                     ldna_length},
    {{"parallel"},                   ldna_parallel},
    {{"arc"},                        ldna_arc},
    {{"cone"},                       ldna_cone},
    {{"fangle"},                     ldna_fangle},
    {{"intangle"},                   ldna_intangle},
    {{"close"},                      ldna_close},
    {{"write"},                      ldna_write},
    {{"browse"},                     ldna_browse},
    {{"svlevel"},                    ldna_svlevel},
    {{"mass"},                       ldna_mass},
    {{"acnsplit"},                   ldna_acnsplit},
    {{"pre"},                        ldna_pre},
    {{"post"},                       ldna_post},
    {{"read", "load"},               ldna_read},
    {{"draw"},                       ldna_draw},
    {{"remake"},                     ldna_remake},
    {{"join"},                       ldna_join},
    {{"figure"},                     ldna_figure},
    {{"fopen"},                      ldna_fopen},
    {{"fclose"},                     ldna_fclose},
    {{"exclude"},                    ldna_exclude},
    {{"method"},                     ldna_method},
};
// clang-format on
static_assert(std::size(ldna_options) == 26);

static const LdnaOption* find_ldna_option(const char* typed)
{
    for (const LdnaOption& option : ldna_options)
        for (const char* word : option.words)
            if (word && is_abbrev_nocase(typed, word))
                return &option;
    return nullptr;
}

// The tokeniser also reads "t", "on" or "yes" as numbers; a limit is written as one.
static bool is_number_word(const CommandWords& w, int k)
{
    // Only the first character is tested, so "-5" and ".5" pass while "on" does not. The cast
    // matters because isalpha is undefined for negative char values.
    return (w.kinds[k - 1] & (WORD_INTEGER | WORD_REAL)) &&
           !std::isalpha((unsigned char)w.words[k][0]);
}

// Searches with the limit word: an integer counts trials, a real gives seconds.
static void ldna_search_with(const CommandWords& w, int k, int retry)
{
    // Only one of the two limits is replaced by the typed word; the other stays at its practically
    // endless value.
    int trials = NO_TRIAL_LIMIT;
    double seconds = NO_TIME_LIMIT;
    if (w.kinds[k - 1] & WORD_INTEGER)
        trials = int_arg(w, k);
    else
        seconds = real_arg(w, k);
    std::string limit_word = w.words[k];  // the search may run further lines
    dna_search(trials, seconds, retry, limit_word.c_str());
}

// ldna OPTION [VALUES] | ldna LIMIT | ldna try LIMIT
void cmd_ldna(CommandWords& w)
{
    // Options come before limits, so a word that abbreviates an option is never read as a number.
    // Only when none matches are "ldna LIMIT" and "ldna try LIMIT" considered.
    if (const LdnaOption* option = w.count >= 1 ? find_ldna_option(w.words[1]) : nullptr) {
        // Options that run further lines read their words from a copy.
        CommandWords copy = w;
        option->run(copy);
    } else if (w.count == 1) {
        if (is_number_word(w, 1))
            ldna_search_with(w, 1, 0);
        else
            print_error("!Unrecognized option.");
    } else if (w.count == 2) {
        if (strcmp(w.words[1], "try") != 0) {  // exact: the retry word is case-sensitive
            print_error("!Unrecognized option.");
            return;
        }
        ldna_search_with(w, 2, 1);
    } else
        return;
    // Reached after an option has run or a search was started, and also after an unrecognised
    // single word. The other refusals return earlier and leave the view as it was.
    params.locdirty = params.dirty = 1;
}

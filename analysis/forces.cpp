// The force laws and the terms of the relaxation step.
#include "analysis/forces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/commands.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Owned here and allocated by init_anchors, unless an allocation failed and it points at the
// arena's scratch_beads. Call init_anchors before indexing it, since the link may have grown or
// the arena's array may have moved.
Vector* anchors = nullptr;
int anchor_capacity = 0;
// Becomes 1 once anchors have been taken. anchor_force reads it to decide on automatic anchoring,
// and init_anchors to decide whether there are positions worth carrying into a larger array.
int anchors_set = 0;
Vector gravity_direction{0, -1, 0};
Vector utility_sphere_centre{0, 0, 0};
double utility_sphere_radius = 6;

int push_active = 0;
// The bead that mouse_ray_force last chose, or -1 for none. With pupmode 1 a value of 0 or more is
// held, so the push stays on one bead while the mouse moves.
int push_bead = -1;
Vector push_force{0, 0, 0};
// May be null. A false return means no ray for that screen point, and mouse_ray_force then leaves
// the push as it was.
bool (*screen_point_to_ray_hook)(int, int, Vector&, Vector&) = nullptr;

int grabbed_bead = -1;
int push_pull_active = 0;
// Multiplies the distance that drag_force moves the anchor along grab_ray, so its sign picks the
// direction of travel.
double push_pull_sign = 1;
Vector grab_ray{0, 0, 0};
Vector grab_anchor_window{0, 0, 0};
static Vector grab_anchor{0, 0, 0};

// Hands out a reference, so drag_force moves the stored point itself and the shift carries over to
// the next step.
Vector& grab_anchor_point()
{
    return grab_anchor;
}
void (*project_to_window_hook)(const Vector&, Vector&) = nullptr;

// The anchors share scratch_beads after a failed allocation.
static bool anchors_borrowed = false;

namespace {

struct RocketSettings {
    double strength;
    Vector orientation;
    Vector centre;
};

}  // namespace

constexpr RocketSettings initial_rockets{1.02, {1, 0, 0}, {0, 0, 0}};
static RocketSettings rockets = initial_rockets;

// ---- pairwise laws ----

// d (k |d|^2) factor, nothing inside the dead zone.
static void spring_of(const Vector& d, double factor, Vector& out)
{
    // The test is on the squared length, so SPRING_DEAD_ZONE is a squared distance too. Outside it
    // the force grows with the cube of the length: d = (2, 0, 0) with factor 1 has d2 = 4 and
    // gives (8k, 0, 0) for a spring constant k.
    double d2 = length_squared_vector(d);
    if (d2 < SPRING_DEAD_ZONE)
        out = Vector{0, 0, 0};
    else
        mult_vector(out, spring_constant * d2 * factor, d);
}

static double repulsion_factor(double d2)
{
    // The exponent applies to the squared distance, and callers multiply by the difference vector,
    // which adds one power back. With exponent 3 and beads 2 apart, d2 = 4 gives q/64, and the
    // force is 2q/64 = q/32. The floor keeps coinciding beads from dividing by zero.
    return charge_constant / std::pow(std::max(REPULSION_FLOOR, d2), charge_exponent);
}

static void add_to(Vector& acc, const Vector& f)
{
    add_vector(acc, acc, f);
}

static void subtract_from(Vector& acc, const Vector& f)
{
    sub_vector(acc, acc, f);
}

void spring_force(int a, int b, Vector& out)
{
    Vector d;
    // Points from a to b, so a positive constant pulls a towards b. Callers that want the reaction
    // on b subtract the same vector.
    sub_vector(d, beads[b], beads[a]);
    spring_of(d, 1, out);
}

void rest_length_spring_force(int a, int b, Vector& out)
{
    Vector d;
    sub_vector(d, beads[b], beads[a]);
    // Positive when stretched, negative when squeezed. The sign is kept apart because pow with a
    // fractional exponent needs a non-negative base. The vector d is not normalized, so the length
    // enters once more: rest length 1, length 3 and amfpower 2 give a factor of 2k and a force of
    // size 6k.
    double f = length_vector(d) - params.spring_length;
    double s = f < 0 ? -1 : 1;
    mult_vector(out, spring_constant * s * std::pow(std::fabs(f), params.amfpower - 1), d);
}

void electric_force(int a, int b, Vector& out)
{
    Vector d;
    // Taken the other way round from the springs, from b to a, so a positive charge pushes a away
    // from b.
    sub_vector(d, beads[a], beads[b]);
    mult_vector(out, repulsion_factor(length_squared_vector(d)), d);
}

void electric_force_at_point(Vector& out, const Vector& point)
{
    out = Vector{0, 0, 0};
    for (int i = 0; i < nbeads; ++i) {
        Vector d, f;
        sub_vector(d, beads[i], point);
        mult_vector(f, repulsion_factor(length_squared_vector(d)), d);
        add_to(out, f);
    }
}

double electric_potential(const Vector& p, const Vector& q)
{
    // Falls with the plain distance whatever charge_exponent is; the floor, a squared distance, is
    // applied before the root.
    return charge_constant / std::sqrt(std::max(REPULSION_FLOOR, distance_squared_vector(p, q)));
}

// Below this an edge or the distance of two midpoints gives no direction.
constexpr double SEGMENT_PAIR_DEGENERATE = 1e-12;

static void trace_vector(const char* label, const Vector& v)
{
    std::printf("%s (%f, %f, %f)\n", label, v.x, v.y, v.z);
}

// Works from the midpoints and directions of segments a-b and c-d, and writes what acts on c and
// d. Both outputs are cleared first, so each early return leaves zero forces. The result is 0
// unless want_energy is set.
double segment_pair_force(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                          Vector& out_c, Vector& out_d, bool want_energy)
{
    out_c = out_d = Vector{0, 0, 0};
    Vector m1, m2, r, u, v;
    midpoint_vector(m1, a, b);
    midpoint_vector(m2, c, d);
    sub_vector(r, m2, m1);
    sub_vector(u, b, a);
    sub_vector(v, d, c);
    double rho = length_vector(r), l1 = length_vector(u), l2 = length_vector(v);
    if (rho < SEGMENT_PAIR_DEGENERATE || l1 < SEGMENT_PAIR_DEGENERATE || l2 < SEGMENT_PAIR_DEGENERATE)
        return 0;
    mult_vector(r, 1 / rho, r);
    mult_vector(u, 1 / l1, u);
    mult_vector(v, 1 / l2, v);
    bool trace = params.Debug >= 1001;

    double cos_alpha = dot_vector(u, r);
    // When a-b points almost straight at the other midpoint, sin_alpha is below 0.01 and the pair
    // is dropped before any force has been added.
    if (1 - cos_alpha * cos_alpha < 0.0001)
        return 0;
    double sin_alpha = std::sqrt(1 - cos_alpha * cos_alpha);

    // Grows with both lengths and falls with the square of the midpoint distance: unit segments 2
    // apart with sin_alpha = 1 give K = syfmag / 4. The central force C divides by rho once more,
    // so it falls with the cube.
    double K = l1 * sin_alpha * l2 * params.syfmag / (rho * rho);
    Vector C;
    mult_vector(C, params.sytmag * K / rho, r);
    add_to(out_c, C);
    add_to(out_d, C);
    if (trace) {
        trace_vector("rhat", r);
        std::printf("rho = %f, cos_alpha = %f, sin_alpha = %f\n", rho, cos_alpha, sin_alpha);
        trace_vector("u", u);
        trace_vector("v", v);
        std::printf("K = %f\n", K);
        trace_vector("C", C);
    }

    double cos_beta = dot_vector(v, r);
    if (std::fabs(cos_beta) >= 0.00001) {
        Vector up, t;
        // Crossing twice leaves the part of r at right angles to v. For r = (0.6, 0.8, 0) and v =
        // (0, 1, 0), cos_beta is 0.8 and t is (0.6, 0, 0). With a negative cosine the order of the
        // cross product is swapped and the cosine made positive, so T still carries the cosine's
        // sign.
        cross_vector(up, r, v);
        if (cos_beta < 0) {
            cos_beta = -cos_beta;
            cross_vector(t, up, v);
        } else {
            cross_vector(t, v, up);
        }
        if (is_zero_vector(t)) {
            if (params.Debug)
                std::printf("found zero `that', cos_beta = %f\n", cos_beta);
        } else {
            normalize_vector(t, t);
            Vector T;
            mult_vector(T, K * cos_beta * params.syrmag, t);
            // Opposite forces on the two ends turn the segment c-d without adding any net force to
            // it.
            add_to(out_d, T);
            subtract_from(out_c, T);
            if (trace)
                trace_vector("T", T);
        }
    }
    // Scales the forces alone; the energy returned below is computed from the unscaled K.
    mult_vector(out_c, 0.01, out_c);
    mult_vector(out_d, 0.01, out_d);

    if (!want_energy || 1 - cos_beta * cos_beta < 0.00001)
        return 0;
    // This is K times sin_beta. The cosine may have lost its sign above, but the square does not
    // depend on it.
    return K * std::sqrt(1 - cos_beta * cos_beta);
}

// ---- edges ----

static bool has_edges(const Component& k)
{
    return k.last > k.first;
}

// The edges of a component run from its first bead to this one.
static int end_of_edges(const Component& k)
{
    // In an open component the last bead starts no edge, so the walk ends at the bead before it.
    // For beads 4 to 7 the edges start at 4, 5 and 6; a closed component has one more, starting at
    // 7.
    return k.closed ? k.last : prev_bead[k.last];
}

// Calls edge(b, next) once for every edge, component by component. It relies on a component's
// beads having consecutive indices, and skips components of fewer than two beads.
template <class EdgeFunction>
static void for_each_link_edge(EdgeFunction edge)
{
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (!has_edges(k))
            continue;
        for (int b = k.first, end = end_of_edges(k); b <= end; ++b)
            edge(b, next_bead[b]);
    }
}

// ---- the pair repulsion: all pairs, each once ----
//
// Positions go into structure-of-arrays scratch and every row i runs over
// its j > i in blocks of eight lanes. The lanes are GCC vector types of
// eight doubles whatever the machine's vector width (one AVX-512 register,
// two AVX ones, four SSE ones), every sum is taken in the same order and
// nothing is contracted into fused multiply-adds, so a run gives the same
// bits on any x86-64. Ring neighbours are left out by splitting the row,
// never subtracted afterwards. The sums leave out the charge, which
// multiplies each bead's total once at the end.

// Every function that takes or returns lanes is inlined, so the vector ABI
// never shows.
#pragma GCC diagnostic ignored "-Wpsabi"
constexpr int LANES = 8;
typedef double Lanes __attribute__((vector_size(8 * LANES)));
// Comparing two Lanes gives all ones in a lane where the test holds and zero elsewhere. This is
// why masks are combined with bit operators and why `keep ? x : 0.0` chooses lane by lane.
typedef long long LaneMask __attribute__((vector_size(8 * LANES)));

// A build may define QV_VECTOR_CLONES empty, to run the plain code alone.
#if !defined(QV_VECTOR_CLONES) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#elif !defined(QV_VECTOR_CLONES)
#define QV_VECTOR_CLONES
#endif
// Forced inlining puts the whole loop body inside each clone, where it is compiled for that
// clone's instruction set.
#define QV_INLINE inline __attribute__((always_inline))

static double* scratch_x;  // every array holds capacity + LANES entries
static double* scratch_y;
static double* scratch_z;
static double* scratch_ax;
static double* scratch_ay;
static double* scratch_az;
static int scratch_capacity = 0;

// Grows at least twofold so that a slowly growing link seldom reallocates. Old contents are
// dropped, which is fine because repulsion_pairs refills the arrays on each call. It is all or
// nothing: if one array fails, all six are freed and the capacity returns to 0, so a later call
// starts afresh.
static bool reserve_pair_scratch(int n)
{
    if (n <= scratch_capacity)
        return true;
    int capacity = std::max(n, 2 * scratch_capacity);
    double** arrays[] = {&scratch_x, &scratch_y, &scratch_z, &scratch_ax, &scratch_ay, &scratch_az};
    bool ok = true;
    for (double** a : arrays) {
        free(*a);
        *a = static_cast<double*>(calloc((size_t)capacity + LANES, sizeof(double)));
        ok = ok && *a;
    }
    if (!ok) {
        for (double** a : arrays) {
            free(*a);
            *a = nullptr;
        }
        scratch_capacity = 0;
        return false;
    }
    scratch_capacity = capacity;
    return true;
}

static QV_INLINE Lanes load_lanes(const double* p)
{
    Lanes v;
    // memcpy accepts an address of any alignment. Rows start at i + 1, so blocks seldom begin on a
    // vector boundary.
    memcpy(&v, p, sizeof v);
    return v;
}

static QV_INLINE void store_lanes(double* p, Lanes v)
{
    memcpy(p, &v, sizeof v);
}

static QV_INLINE Lanes splat(double x)
{
    return Lanes{} + x;
}

static QV_INLINE double lane_sum(Lanes v)
{
    // The brackets fix the order of the additions. Floating sums depend on that order, so changing
    // it changes the last bits of a run.
    return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

// 1 / s^E for E = 3, the default power 5.
struct CubeLaw {
    // Here s is the squared distance with the floor applied; times a component of the difference
    // this makes a force that falls as the fifth power of the distance.
    QV_INLINE Lanes operator()(Lanes s) const { return 1.0 / (s * s * s); }
};

// E an integer or a half-integer: |E| rounded down multiplications, one
// square root for the half.
struct HalfIntegerLaw {
    int whole;  // |E| rounded down
    bool half;
    bool negative;
    // For E = 2.5, whole is 2 and half is true, so p becomes s * s * sqrt(s) and the result is 1 /
    // p. A negative E gives p itself, and E = 0 leaves p at 1.
    QV_INLINE Lanes operator()(Lanes s) const
    {
        Lanes p = splat(1);
        for (int k = 0; k < whole; ++k)
            p *= s;
        if (half) {
            Lanes root;
            for (int k = 0; k < LANES; ++k)
                root[k] = std::sqrt(s[k]);
            p *= root;
        }
        return negative ? p : 1.0 / p;
    }
};

struct PowerLaw {
    double e;
    QV_INLINE Lanes operator()(Lanes s) const
    {
        // One pow call per lane, the slowest of the three laws, kept for exponents the multiplying
        // laws don't take.
        Lanes f;
        for (int k = 0; k < LANES; ++k)
            f[k] = 1.0 / std::pow(s[k], e);
        return f;
    }
};

namespace {

// The state of bead i while its row is worked through. The position is copied into every lane, and
// the sums stay apart until pair_rows folds them with lane_sum. The limit is a squared distance,
// HUGE_VAL for none.
struct PairRow {
    Lanes xi, yi, zi;
    Lanes sx, sy, sz;  // bead i's sum, lane by lane
    double limit2;
};

}  // namespace

// LANES pairs (i, j ..); lanes from `valid` on take no part.
template <bool Cutoff, class Law>
static QV_INLINE void pair_block(PairRow& row, int j, int valid, const Law& law)
{
    Lanes dx = row.xi - load_lanes(scratch_x + j);
    Lanes dy = row.yi - load_lanes(scratch_y + j);
    Lanes dz = row.zi - load_lanes(scratch_z + j);
    Lanes d2 = dx * dx + dy * dy + dz * dz;
    Lanes s = REPULSION_FLOOR < d2 ? d2 : REPULSION_FLOOR;
    Lanes f = law(s);
    Lanes fx = dx * f, fy = dy * f, fz = dz * f;
    if (Cutoff || valid < LANES) {
        LaneMask keep = (d2 == d2) | (d2 != d2);  // every lane
        // Written as "not greater", so a pair exactly at the limit still counts, as it does in
        // repulsion_pairs_plain.
        if (Cutoff)
            keep = ~(d2 > row.limit2);
        // A short block still loads eight entries. Those past the end may be a ring neighbour,
        // beads that the next range will handle, or padding, so their force must be zeroed.
        if (valid < LANES) {
            LaneMask lane;
            for (int k = 0; k < LANES; ++k)
                lane[k] = k;
            keep &= lane < (long long)valid;
        }
        fx = keep ? fx : 0.0;
        fy = keep ? fy : 0.0;
        fz = keep ? fz : 0.0;
    }
    row.sx += fx;
    row.sy += fy;
    row.sz += fz;
    // Bead j gets the opposite of what bead i gets, which is why one visit per pair is enough.
    // Masked lanes subtract zero and leave their entries as they were.
    store_lanes(scratch_ax + j, load_lanes(scratch_ax + j) - fx);
    store_lanes(scratch_ay + j, load_lanes(scratch_ay + j) - fy);
    store_lanes(scratch_az + j, load_lanes(scratch_az + j) - fz);
}

template <bool Cutoff, class Law>
static QV_INLINE void pair_range(PairRow& row, int from, int to, const Law& law)
{
    // Covers from up to but not including to. For 3 to 21 there are full blocks at 3 and 11, then
    // one at 19 with two valid lanes. An empty range does nothing.
    int j = from;
    for (; j + LANES <= to; j += LANES)
        pair_block<Cutoff>(row, j, LANES, law);
    if (j < to)
        pair_block<Cutoff>(row, j, to - j, law);
}

template <bool Cutoff, class Law>
static QV_INLINE void pair_rows(int n, double limit2, const Law& law)
{
    bool rings = next_bead && prev_bead;
    for (int i = 0; i < n; ++i) {
        PairRow row{splat(scratch_x[i]), splat(scratch_y[i]), splat(scratch_z[i]),
                    splat(0),            splat(0),            splat(0),
                    limit2};
        // The row i+1 .. n-1 without the ring neighbours above i.
        int skip[2] = {n, n};
        if (rings) {
            // Neighbours below i were left out in their own rows, so just those above matter here.
            // Any value that isn't in i + 1 .. n - 1 becomes n, which ends the loop over skip, and
            // so does the second of two equal neighbours.
            int a = next_bead[i], b = prev_bead[i];
            skip[0] = a > i && a < n ? a : n;
            skip[1] = b > i && b < n && b != a ? b : n;
            // The split below moves upwards through the row, so the skipped beads must be in
            // ascending order.
            if (skip[1] < skip[0])
                std::swap(skip[0], skip[1]);
        }
        int from = i + 1;
        // In a ring of six, row 0 skips 1 and 5: the range before 1 is empty, 2 to 4 are computed,
        // and nothing is left after 5.
        for (int e : skip) {
            if (e >= n)
                break;
            pair_range<Cutoff>(row, from, e, law);
            from = e + 1;
        }
        pair_range<Cutoff>(row, from, n, law);
        // Added rather than assigned, since earlier rows have already put their reactions on bead
        // i into this entry.
        scratch_ax[i] += lane_sum(row.sx);
        scratch_ay[i] += lane_sum(row.sy);
        scratch_az[i] += lane_sum(row.sz);
    }
}

template <class Law>
static QV_INLINE void pair_rows_for(int n, double limit2, const Law& law)
{
    // The choice is made once outside the loops, so unlimited repulsion does no distance test per
    // pair.
    if (limit2 == HUGE_VAL)
        pair_rows<false>(n, limit2, law);
    else
        pair_rows<true>(n, limit2, law);
}

// One cloned entry per law. The program picks the clone that suits the processor, and the complete
// double loop is inlined below it.
QV_VECTOR_CLONES static void cube_rows(int n, double limit2, CubeLaw law)
{
    pair_rows_for(n, limit2, law);
}

QV_VECTOR_CLONES static void half_integer_rows(int n, double limit2, HalfIntegerLaw law)
{
    pair_rows_for(n, limit2, law);
}

QV_VECTOR_CLONES static void power_rows(int n, double limit2, PowerLaw law)
{
    pair_rows_for(n, limit2, law);
}

// Exponents up to this many multiplications take the multiplying laws.
constexpr int MAX_MULTIPLIED_POWER = 64;

// The plain form, for a link whose scratch cannot be had.
static void repulsion_pairs_plain(double limit2)
{
    // Works on the beads and accelerations directly, with the same neighbours left out and the
    // same limit. The charge is applied pair by pair here, so results can differ from the lane
    // code in rounding.
    bool rings = next_bead && prev_bead;
    for (int i = 0; i < nbeads; ++i)
        for (int j = i + 1; j < nbeads; ++j) {
            if (rings && (i == next_bead[j] || i == prev_bead[j]))
                continue;
            Vector d;
            sub_vector(d, beads[i], beads[j]);
            double d2 = length_squared_vector(d);
            if (d2 > limit2)
                continue;
            Vector f;
            mult_vector(f, repulsion_factor(d2), d);
            add_to(accelerations[i], f);
            subtract_from(accelerations[j], f);
        }
}

static void repulsion_pairs(double limit2)
{
    int n = nbeads;
    if (n < 2)
        return;
    if (!reserve_pair_scratch(n)) {
        repulsion_pairs_plain(limit2);
        return;
    }
    for (int i = 0; i < n; ++i) {
        scratch_x[i] = beads[i].x;
        scratch_y[i] = beads[i].y;
        scratch_z[i] = beads[i].z;
    }
    // Cleared through the padding, because a short last block also reads and writes back entries
    // past n.
    std::fill(scratch_ax, scratch_ax + n + LANES, 0.0);
    std::fill(scratch_ay, scratch_ay + n + LANES, 0.0);
    std::fill(scratch_az, scratch_az + n + LANES, 0.0);
    // The arrays may be larger than this link and hold positions from a longer one. The padding
    // gets defined values; pair_block masks those lanes out of the sums.
    for (int k = n; k < n + LANES; ++k)
        scratch_x[k] = scratch_y[k] = scratch_z[k] = 0;

    // Exponent 3 has its own law, 2.5 is caught because twice it is whole, and 3.3 falls through
    // to pow. The bound of 64 limits the multiplications per block.
    double e = charge_exponent;
    double twice = 2 * e;
    if (e == 3) {
        cube_rows(n, limit2, CubeLaw{});
    } else if (twice == std::floor(twice) && std::fabs(e) <= MAX_MULTIPLIED_POWER) {
        int whole = (int)std::floor(std::fabs(e));
        bool half = std::fabs(e) != whole;
        half_integer_rows(n, limit2, HalfIntegerLaw{whole, half, e < 0});
    } else {
        power_rows(n, limit2, PowerLaw{e});
    }
    double q = charge_constant;
    for (int i = 0; i < n; ++i)
        add_to(accelerations[i], Vector{q * scratch_ax[i], q * scratch_ay[i], q * scratch_az[i]});
}

// ---- terms ----

void anchor_force()
{
    // Comes before any read of anchors: beads added since the last step need entries, and a
    // borrowed array may have moved.
    init_anchors();
    // Automatic anchoring takes the beads where they stand now, so this first step pulls none of
    // them.
    if (!anchors_set && params.ancauto)
        anchor_all_beads();
    for (int b = 0; b < nbeads; ++b) {
        Vector d, f;
        sub_vector(d, anchors[b], beads[b]);
        spring_of(d, params.ancmag, f);
        add_to(accelerations[b], f);
    }
}

void mechanical_force()
{
    // Each edge is computed once and applied to both ends with opposite signs, so the springs add
    // no net force to the link.
    for_each_link_edge([](int b, int c) {
        Vector d, f;
        sub_vector(d, beads[c], beads[b]);
        spring_of(d, 1, f);
        add_to(accelerations[b], f);
        subtract_from(accelerations[c], f);
    });
}

void rest_length_force()
{
    for_each_link_edge([](int b, int c) {
        Vector f;
        rest_length_spring_force(b, c, f);
        add_to(accelerations[b], f);
        subtract_from(accelerations[c], f);
    });
}

void thermal_force()
{
    for (int b = 0; b < nbeads; ++b) {
        Vector u, f;
        // Direction first, then size, one draw of each per bead. Swapping the calls would change
        // how the random sequence is used and so the outcome of a repeated run.
        random_unit_vector(u);
        double r = rand_uniform();
        mult_vector(f, r * params.thfstrength, u);
        add_to(accelerations[b], f);
    }
}

void electric_repulsion()
{
    // HUGE_VAL means no cutoff and is compared for equality in pair_rows_for, so keep this exact
    // value.
    repulsion_pairs(HUGE_VAL);
}

void short_range_repulsion()
{
    // Squared to match the squared distances it is compared with: aelmag 3 gives 9, and a pair
    // exactly 3 apart still repels.
    repulsion_pairs(params.aelmag * params.aelmag);
}

void gravity_force()
{
    Vector g;
    mult_vector(g, params.grastrength, gravity_direction);
    for (int b = 0; b < nbeads; ++b)
        add_to(accelerations[b], g);
}

void bend_force()
{
    for (int i = 0; i < nbeads; ++i) {
        Vector m, d, f;
        midpoint_vector(m, beads[prev_bead[i]], beads[next_bead[i]]);
        sub_vector(d, beads[i], m);
        spring_of(d, params.bencon, f);
        add_to(accelerations[i], f);
    }
}

// The distinct end beads of an open component, last first; none when closed
// or empty.
static int open_ends(const Component& k, int ends[2])
{
    if (k.closed || k.last < k.first)
        return 0;
    ends[0] = k.last;
    ends[1] = k.first;
    // A single bead is both first and last and is reported once, so it is not paired with itself.
    return k.last == k.first ? 1 : 2;
}

static void pull_ends_together(int e1, int e2)
{
    Vector d, g, h;
    sub_vector(d, beads[e2], beads[e1]);
    // Just the direction of this spring survives: normalizing removes its size, and par0 sets the
    // strength instead.
    spring_of(d, 1, g);
    normalize_vector(g, g);
    mult_vector(g, params.par0, g);
    add_to(accelerations[e1], g);
    subtract_from(accelerations[e2], g);
    Vector away;
    negate_vector(away, d);
    mult_vector(h, repulsion_factor(length_squared_vector(d)), away);
    subtract_from(accelerations[e1], h);
    add_to(accelerations[e2], h);
}

void end_force()
{
    // The loops meet every pair of ends in both orders. Taking it just when the second index is
    // smaller handles it once and rules out an end with itself: for ends 0 and 4, (4, 0) passes
    // and (0, 4) does not.
    for (int a = 0; a < ncomps; ++a) {
        int ends_a[2];
        int na = open_ends(comps[a], ends_a);
        for (int p = 0; p < na; ++p)
            for (int b = 0; b < ncomps; ++b) {
                int ends_b[2];
                int nb = open_ends(comps[b], ends_b);
                for (int q = 0; q < nb; ++q)
                    if (ends_b[q] < ends_a[p])
                        pull_ends_together(ends_a[p], ends_b[q]);
            }
    }
}

void tangent_force()
{
    for_each_link_edge([](int b, int c) {
        Vector t;
        sub_vector(t, beads[c], beads[b]);
        double length = length_vector(t);
        // An edge of no length has no direction and would divide by zero. For other edges the push
        // has size tanmag whatever the length, and goes to the edge's first bead alone, so the
        // last bead of an open component gets none.
        if (length == 0)
            return;
        mult_vector(t, params.tanmag / length, t);
        add_to(accelerations[b], t);
    });
}

void segment_pair_term()
{
    for (int i = 0; i < nbeads; ++i)
        for (int j = 0; j < nbeads; ++j) {
            // Both orders of a pair are visited, because segment_pair_force gives the force on its
            // second segment alone.
            if (i == j)
                continue;
            Vector fc, fd;
            segment_pair_force(beads[i], beads[next_bead[i]], beads[j], beads[next_bead[j]], fc, fd,
                               false);
            add_to(accelerations[j], fc);
            add_to(accelerations[next_bead[j]], fd);
        }
}

void drag_force()
{
    static double previous = -1;
    if (set_edit_mode_hook)
        set_edit_mode_hook(1);
    double now = get_time();
    // The first call has no earlier time: the anchor does not jump.
    double elapsed = previous < 0 ? 0 : now - previous;
    // Stored before the check for a grabbed bead, so time passed in calls without a grab is not
    // added to the anchor's first move.
    previous = now;
    if (grabbed_bead < 0 || grabbed_bead >= nbeads)
        return;
    Vector& anchor = grab_anchor_point();
    if (push_pull_active) {
        Vector step;
        // The anchor travels at a rate of 10 times the length of grab_ray per unit of get_time, so
        // its speed doesn't depend on how often steps are taken.
        mult_vector(step, push_pull_sign * elapsed * 10, grab_ray);
        add_to(anchor, step);
        if (project_to_window_hook)
            project_to_window_hook(anchor, grab_anchor_window);
    }
    Vector d;
    sub_vector(d, beads[grabbed_bead], anchor);
    // A linear spring towards the anchor, with a constant of about a third of dragmag.
    mult_vector(d, params.dragmag * 0.33333, d);
    subtract_from(accelerations[grabbed_bead], d);
}

void velocity_damping()
{
    for (int b = 0; b < nbeads; ++b) {
        Vector f;
        mult_vector(f, params.velmag, velocities[b]);
        subtract_from(accelerations[b], f);
    }
}

// ---- walls ----

// Beads with a mass on the wrong side of the utility sphere go to just
// inside (side -1) or just outside (side +1) it.
static void sphere_wall(int side)
{
    double r = utility_sphere_radius;
    for (int b = 0; b < nbeads; ++b) {
        // Beads of zero mass are left where they are, even on the wrong side.
        if (bead_masses[b] == 0)
            continue;
        Vector d;
        sub_vector(d, beads[b], utility_sphere_centre);
        double d2 = length_squared_vector(d);
        bool wrong = side < 0 ? d2 >= r * r : d2 <= r * r;
        // A bead exactly at the centre has no direction to be moved in, so it stays.
        if (!wrong || d2 == 0)
            continue;
        // Rescales the offset from the centre. With radius 6 and side -1, a bead 8 away is scaled
        // by 5.99 / 8 and lands at 5.99, clear of the boundary so that the same test doesn't catch
        // it again. Velocities are not touched.
        mult_vector(d, (r + side * 0.01) / std::sqrt(d2), d);
        add_vector(beads[b], utility_sphere_centre, d);
    }
}

static void bounce_wall()
{
    double r = utility_sphere_radius;
    for (int b = 0; b < nbeads; ++b)
        if (distance_squared_vector(beads[b], utility_sphere_centre) >= r * r)
            negate_self_vector(velocities[b]);
}

static void fall_back_wall()
{
    double r = utility_sphere_radius;
    for (int b = 0; b < nbeads; ++b) {
        if (distance_squared_vector(beads[b], utility_sphere_centre) <= r * r)
            continue;
        double length = length_vector(beads[b]);
        if (length == 0)
            continue;
        mult_vector(velocities[b], -params.par0 / length, beads[b]);
    }
}

static double& coordinate(Vector& v, int axis)
{
    // Returns a reference so that plane_wall can change the coordinate in place; any axis other
    // than 0 or 1 means z.
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

static void plane_wall(int axis)
{
    double value = params.walvalue;
    for (int b = 0; b < nbeads; ++b) {
        double& c = coordinate(beads[b], axis);
        if (c >= value)
            continue;
        // Mirrors the bead in the plane: with the wall at -5, a coordinate of -5.5 becomes -4.5.
        // Reversing the velocity on this axis sends it onwards from the wall.
        c = 2 * value - c;
        double& v = coordinate(velocities[b], axis);
        v = -v;
    }
}

void apply_wall()
{
    // Values 0 to 2 are a plane across x, y or z, and 101 to 104 the sphere walls. Other values
    // from 100 up do nothing, while negative ones and 3 to 99 combine the bouncing sphere with the
    // z plane.
    int w = params.walindex;
    if (w >= 100) {
        switch (w) {
        case 101: sphere_wall(-1); break;
        case 102: sphere_wall(1); break;
        case 103: bounce_wall(); break;
        case 104: fall_back_wall(); break;
        default: break;
        }
    } else if (w >= 0 && w <= 2) {
        plane_wall(w);
    } else {
        bounce_wall();
        plane_wall(2);
    }
}

// ---- anchors ----

void init_anchors()
{
    if (anchors_borrowed)
        anchors = scratch_beads;  // the arena's growth moves it
    if (nbeads <= anchor_capacity)
        return;
    if (params.verbose)
        print_message("initializing anchors...\n");
    Vector* fresh = static_cast<Vector*>(calloc((size_t)nbeads, sizeof(Vector)));
    if (!fresh) {
        print_error("!can't get memory for anchors (this is bad!)");
        // A borrowed array belongs to the arena and must not be freed here.
        if (!anchors_borrowed)
            free(anchors);
        anchors = scratch_beads;
        anchors_borrowed = true;
    } else {
        // Anchors taken before keep their places; the beads beyond them are
        // anchored where they stand, so that growth pulls no bead anywhere.
        int kept = anchors_set && anchors ? std::min(anchor_capacity, nbeads) : 0;
        if (kept > 0)
            memcpy(fresh, anchors, (size_t)kept * sizeof(Vector));
        if (anchors_set)
            for (int b = kept; b < nbeads; ++b)
                fresh[b] = beads[b];
        if (!anchors_borrowed)
            free(anchors);
        anchors = fresh;
        anchors_borrowed = false;
    }
    // Recorded after a failure too, so the allocation is not tried again until the link outgrows
    // this count.
    anchor_capacity = nbeads;
}

static void set_anchors(long long from, long long to, long long step)
{
    // Moves a negative start up to the first index of its own series that is not negative: -5 with
    // step 3 adds (5 + 2) / 3 * 3 = 6 and starts at 1. The step must be at least 1 and to at most
    // nbeads; callers see to both.
    if (from < 0)
        from += (-from + step - 1) / step * step;
    for (long long b = from; b < to; b += step)
        anchors[b] = beads[b];
}

static void start_anchoring()
{
    init_anchors();
    anchors_set = 1;
    // A redraw is needed just when the anchors are in use and being drawn.
    if (params.anchor && (knot_drawing_mode & DRAW_ANCHORS))
        params.dirty = 1;
    if (params.verbose)
        print_message("setting anchors...\n");
}

// anchor [beads I J K]
void cmd_anchor(CommandWords& w)
{
    start_anchoring();
    if (w.count == 0) {
        set_anchors(0, nbeads, 1);
        return;
    }
    if (!is_abbrev(w.words[1], "beads"))
        return;
    if (w.count < 2) {
        set_anchors(0, nbeads, 1);
        return;
    }
    // A step below 1 would keep the loop from advancing. The end J is exclusive and cut to the
    // link, so "beads 2 10 3" anchors 2, 5 and 8.
    long long step = w.ints[3] < 1 ? 1 : w.ints[3];
    set_anchors(w.ints[1], std::min(w.ints[2], nbeads), step);
}

void anchor_all_beads()
{
    start_anchoring();
    set_anchors(0, nbeads, 1);
}

// ---- the mouse-ray push ----

static int bead_nearest_line(const Vector& origin, const Vector& direction)
{
    // Stays -1 for an empty link. Of beads equally near, the lowest index wins, because the
    // comparison is strict.
    int best = -1;
    double best_d2 = HUGE_VAL;
    for (int b = 0; b < nbeads; ++b) {
        Vector p, along;
        sub_vector(p, beads[b], origin);
        // Removing the part along the line leaves the perpendicular offset. This holds only for a
        // unit direction, which is why mouse_ray_force normalizes first. The line runs both ways,
        // so beads behind the origin count too.
        mult_vector(along, dot_vector(p, direction), direction);
        sub_vector(p, p, along);
        double d2 = length_squared_vector(p);
        if (d2 < best_d2) {
            best_d2 = d2;
            best = b;
        }
    }
    return best;
}

void mouse_ray_force(int x, int y)
{
    Vector origin, direction;
    if (!screen_point_to_ray_hook || !screen_point_to_ray_hook(x, y, origin, direction))
        return;
    normalize_vector(direction, direction);
    // The value 1 pushes along the ray, any other pulls against it. The force is renewed before
    // the check below, so a held bead still follows the mouse's direction.
    mult_vector(push_force, push_active == 1 ? params.pmag : -params.pmag, direction);
    if (params.pupmode == 1 && push_bead >= 0)
        return;
    push_bead = bead_nearest_line(origin, direction);
}

// ---- velocities ----

static bool is_number(const CommandWords& w, int argument)
{
    // Arguments count from 1 as in words, while kinds, ints and doubles count from 0: the number
    // typed as words[2] is doubles[1].
    return argument <= w.count && (w.kinds[argument - 1] & (WORD_REAL | WORD_INTEGER)) != 0;
}

namespace {

// Both ends are inclusive and, once read, in ascending order.
struct VelocityRange {
    bool components;  // else beads
    int low, high;
};

}  // namespace

// Reads "comp I [J]", "comp last" or "bead I [J]" at argument k; moves k on.
static bool read_velocity_range(const CommandWords& w, int& k, bool components, VelocityRange& range)
{
    int low, high;
    if (components && k + 1 <= w.count && is_abbrev(w.words[k + 1], "last")) {
        low = high = ncomps - 1;
        k += 2;
    } else if (is_number(w, k + 1)) {
        // On entry k is the keyword, so words[k + 1] is the first number and its value is ints[k].
        // After k moves on by two, a second number would be words[k], with its value in ints[k -
        // 1].
        low = high = w.ints[k];
        k += 2;
        if (is_number(w, k)) {
            high = w.ints[k - 1];
            ++k;
        }
    } else {
        print_error("Missing a parameter");
        return false;
    }
    // The numbers may come in either order: "bead 7 3" means 3 to 7.
    range = {components, std::min(low, high), std::max(low, high)};
    int limit = components ? ncomps : nbeads;
    // This also rejects "comp last" on a link without components, where both ends are -1.
    if (range.low < 0 || range.high >= limit) {
        print_error(components ? "!Component numbers %d to %d out of range"
                               : "!Bead numbers %d to %d out of range",
                    range.low, range.high);
        return false;
    }
    return true;
}

static void set_velocity(int b, bool radial, double speed, const Vector& v)
{
    if (!radial) {
        velocities[b] = v;
        return;
    }
    // Radial means away from the origin: a bead at (0, 4, 0) with speed 2 gets (0, 2, 0), and a
    // negative speed points inwards. At the origin there is no direction, so the bead is stopped.
    double length = length_vector(beads[b]);
    if (length == 0)
        velocities[b] = Vector{0, 0, 0};
    else
        mult_vector(velocities[b], speed / length, beads[b]);
}

// velocity X Y Z | radial S, then comp I [J] | comp last | bead I [J]
void cmd_velocity(CommandWords& w)
{
    bool radial = w.count > 0 && is_abbrev(w.words[1], "radial");
    double speed = 0;
    Vector v{0, 0, 0};
    int k;
    if (radial) {
        if (!is_number(w, 2)) {
            print_error("Missing a parameter");
            return;
        }
        speed = w.doubles[1];
        k = 3;
    } else {
        if (!is_number(w, 1) || !is_number(w, 2) || !is_number(w, 3)) {
            print_error("Missing a parameter");
            return;
        }
        v = Vector{w.doubles[0], w.doubles[1], w.doubles[2]};
        k = 4;
    }
    // Without a range the velocity goes to every bead; on an empty link the range is 0 to -1 and
    // nothing is set.
    VelocityRange range{false, 0, nbeads - 1};
    // Each range replaces the one before, so the last one typed applies. All words are read before
    // any velocity is written, and an error leaves the velocities unchanged.
    while (k <= w.count) {
        const char* word = w.words[k];
        bool components = is_abbrev(word, "comp");
        if (!components && !is_abbrev(word, "bead")) {
            print_error("!Unknown option `%s'", word);
            return;
        }
        if (!read_velocity_range(w, k, components, range))
            return;
    }
    if (range.components) {
        for (int c = range.low; c <= range.high; ++c)
            for (int b = comps[c].first; b <= comps[c].last; ++b)
                set_velocity(b, radial, speed, v);
    } else {
        for (int b = range.low; b <= range.high; ++b)
            set_velocity(b, radial, speed, v);
    }
}

// ---- pinwheel rockets ----

// rocket [strength S | centre X Y Z | orientation X Y Z]
void cmd_rocket(CommandWords& w)
{
    if (w.count > 0) {
        const char* word = w.words[1];
        bool strength = is_abbrev(word, "strength");
        bool centre = !strength && is_abbrev(word, "centre");
        bool orientation = !strength && !centre && is_abbrev(word, "orientation");
        // Counts the keyword itself: strength takes one number after it, the two vectors three.
        int needed = strength ? 2 : 4;
        if ((strength || centre || orientation) && w.count < needed) {
            print_error("Missing a parameter");
        } else if (strength) {
            rockets.strength = w.doubles[1];
        } else if (centre || orientation) {
            Vector& v = centre ? rockets.centre : rockets.orientation;
            v = Vector{w.doubles[1], w.doubles[2], w.doubles[3]};
        }
    }
    // The settings are printed in every case, including after a missing parameter or an unknown
    // word, when they are unchanged.
    const RocketSettings& r = rockets;
    print_message("Pinwheel Rockets: strength %.2forientation (%.2f, %.2f, %.2f),  centre (%.2f, %.2f, "
                  "%.2f)\n",
                  r.strength, r.orientation.x, r.orientation.y, r.orientation.z, r.centre.x, r.centre.y,
                  r.centre.z);
}

void reset_force_laws()
{
    // Anchors, the utility sphere and the grab state are not reset here, nor is push_active.
    rockets = initial_rockets;
    gravity_direction = Vector{0, -1, 0};
    push_bead = -1;
    push_force = Vector{0, 0, 0};
}

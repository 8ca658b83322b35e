// Average crossing number, space writhe and thickness.
#include "analysis/acn.h"

#include <cmath>
#include <cstdio>

#include "analysis/commands.h"
#include "analysis/crossings.h"
#include "analysis/geometry.h"
#include "analysis/knot_changed.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Measures the link by summing over pairs of edges, by counting crossings along random directions
// and by searching for the smallest edge distance. A Gauss pass zeroes the two totals, puts its
// integrand in a file-level pointer, lets a pair iterator feed it bead indices and then scales the
// sums, so the totals mean something only once the pass has ended. Split passes must have their
// split count set first. Thickness passes keep their result in globals in the same way, and the
// commands read these right after the call, before another pass replaces them.
double acn_total = 0;
double writhe_total = 0;
int split_count = 1;
// Equal to 1 / split_count. set_split_count writes the two together; changing one alone would
// leave pieces that no longer add up to the edge.
static double split_reciprocal = 1;

double thickness_min = 1e18;
int thickness_edge_a = -1;
int thickness_edge_b = -1;

constexpr double TWO_PI = 6.283185307179586;
// A split pass costs n * n terms for each pair of edges, so 16 already means 256 terms a pair.
constexpr int MAX_SPLITS = 16;

// ---- the integrands ----

// Keeps a not-a-number, so that a degenerate pair still shows as one.
static double clamp_unit(double x)
{
    // Both comparisons are false for a not-a-number, so it falls through as x. The clamp is needed
    // because rounding can put the dot product of two unit vectors just above 1, where asin has no
    // value.
    return x > 1 ? 1 : x < -1 ? -1 : x;
}

// u x v over its length; not a number when u and v are parallel.
static Vector unit_cross(const Vector& u, const Vector& v)
{
    Vector n;
    cross_vector(n, u, v);
    // For parallel vectors l is 0, 1 / l is infinite, and infinity times 0 gives the not-a-number
    // that exact_pair_gauss tests for.
    double l = length_vector(n);
    mult_vector(n, 1 / l, n);
    return n;
}

// The directions from one edge to the other fill a four-sided patch of the unit sphere whose
// corners are the four end-to-end vectors. na to nd are the normals of its sides, and the four
// arcsines add up to its area. Example: edges (-1,0,0)-(1,0,0) and (0,-1,1)-(0,1,1) give four dot
// products of 1/2, so omega = 4 * pi/6, which is 1/3 after the pass divides by 2 pi.
void exact_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4)
{
    Vector r13, r14, r24, r23, r12, r34;
    sub_vector(r13, p3, p1);
    sub_vector(r14, p4, p1);
    sub_vector(r24, p4, p2);
    sub_vector(r23, p3, p2);
    sub_vector(r12, p2, p1);
    sub_vector(r34, p4, p3);
    Vector na = unit_cross(r13, r14), nb = unit_cross(r14, r24);
    Vector nc = unit_cross(r24, r23), nd = unit_cross(r23, r13);
    double omega = std::asin(clamp_unit(dot_vector(na, nb))) +
                   std::asin(clamp_unit(dot_vector(nb, nc))) +
                   std::asin(clamp_unit(dot_vector(nc, nd))) +
                   std::asin(clamp_unit(dot_vector(nd, na)));
    // One undefined normal spoils the whole sum. Leaving before the addition matters, since a
    // not-a-number in acn_total would stay there for the rest of the pass.
    if (std::isnan(omega))
        return;
    acn_total += omega;
    Vector c;
    cross_vector(c, r34, r12);
    // The sign of this triple product is the handedness of the pair. The example above gives -4,
    // so its 1/3 counts as -1/3 in the writhe. Edges in one plane give 0 and leave the writhe
    // alone.
    double s = dot_vector(c, r13);
    if (s > 0)
        writhe_total += omega;
    else if (s < 0)
        writhe_total -= omega;
}

// The Gauss integrand of two short pieces e1 at a and e2 at b.
static void add_gauss_term(const Vector& e1, const Vector& e2, const Vector& a, const Vector& b)
{
    Vector m, c;
    sub_vector(m, a, b);
    cross_vector(c, e1, e2);
    double r = length_vector(m);
    if (r == 0)
        return;  // pieces that meet: no direction to integrate over
    // The lengths of e1 and e2 are already in the cross product, so no step size is multiplied in.
    // Edges (-1,0,0)-(1,0,0) and (0,-1,1)-(0,1,1), taken whole at their midpoints, give -4 / 1, or
    // 0.64 crossings after scaling against the exact 0.33: the estimate is rough for edges that
    // are near compared with their length.
    double f = dot_vector(c, m) / (r * r * r);
    acn_total += std::fabs(f);
    writhe_total += f;
}

void midpoint_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4)
{
    Vector e1, e2, a, b;
    sub_vector(e1, p2, p1);
    sub_vector(e2, p4, p3);
    midpoint_vector(a, p1, p2);
    midpoint_vector(b, p3, p4);
    add_gauss_term(e1, e2, a, b);
}

void split_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4)
{
    Vector e1, e2;
    sub_vector(e1, p2, p1);
    sub_vector(e2, p4, p3);
    // From here e1 and e2 are one piece long, which both the offsets below and add_gauss_term rely
    // on.
    mult_vector(e1, split_reciprocal, e1);
    mult_vector(e2, split_reciprocal, e2);
    for (int k = 0; k < split_count; ++k) {
        Vector a, step;
        // The half puts the sample in the middle of its piece: with two splits the samples lie at
        // 1/4 and 3/4 of the edge.
        mult_vector(step, k + 0.5, e1);
        add_vector(a, p1, step);
        for (int l = 0; l < split_count; ++l) {
            Vector b;
            mult_vector(step, l + 0.5, e2);
            add_vector(b, p3, step);
            add_gauss_term(e1, e2, a, b);
        }
    }
}

// ---- the passes ----

using PairIntegrand = void (*)(const Vector&, const Vector&, const Vector&, const Vector&);
// The iterators take a plain function without extra data, so the integrand travels through this
// variable. One pass must therefore finish before another starts.
static PairIntegrand pass_integrand = exact_pair_gauss;

static void integrate_pair(int i, int, int j, int)
{
    pass_integrand(beads[i], beads[next_bead[i]], beads[j], beads[next_bead[j]]);
}

static void run_pass(PairIntegrand integrand, void (*pairs)(EdgePairFunction))
{
    acn_total = writhe_total = 0;
    pass_integrand = integrand;
    pairs(integrate_pair);
    // The iterators give each pair once, not in both orders, hence 2 pi here and not the 4 pi of
    // the double integral over ordered pairs.
    acn_total /= TWO_PI;
    writhe_total /= TWO_PI;
}

double average_crossing_number()
{
    run_pass(exact_pair_gauss, for_each_edge_pair);
    return acn_total;
}

void acn_and_writhe(double& acn, double& writhe)
{
    run_pass(exact_pair_gauss, for_each_edge_pair);
    acn = acn_total;
    writhe = writhe_total;
}

double space_writhe()
{
    run_pass(exact_pair_gauss, for_each_edge_pair);
    return writhe_total;
}

double acn_gauss_approx()
{
    run_pass(midpoint_pair_gauss, for_each_edge_pair);
    return acn_total;
}

static bool set_split_count(int n)
{
    // Checked before anything is written, so a refused n leaves the earlier count and its
    // reciprocal in step.
    if (n < 1 || n > MAX_SPLITS) {
        print_error("!Bad value for number of splits.");
        return false;
    }
    split_count = n;
    split_reciprocal = 1.0 / n;
    return true;
}

double acn_split(int n)
{
    if (!set_split_count(n))
        return 0;
    run_pass(split_pair_gauss, for_each_edge_pair);
    return acn_total;
}

double acn_split_between(int n)
{
    if (!set_split_count(n))
        return 0;
    run_pass(split_pair_gauss, for_each_edge_pair_between);
    return acn_total;
}

// ---- random projections ----

double acn_brute_force(int n, bool print)
{
    if (n <= 0)
        n = 500;
    // The view along z gives the search for the minimum a valid start. It is not part of the mean,
    // which covers just the n random views.
    Vector least_direction{0, 0, 1};
    int least = count_projection_crossings(least_direction);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        Vector d;
        random_unit_vector(d);
        int c = count_projection_crossings(d);
        sum += c;
        // Strictly fewer, so among equal views the earliest is kept.
        if (c < least) {
            least = c;
            least_direction = d;
        }
    }
    // The tolerance printed below is the mean over the square root of n: with 500 views, about 4.5
    // percent of the mean.
    double result = sum / n;
    if (print)
        print_message("Average xing # (bf: %d views) = %f +- %f   (min = %d, dir %f %f %f)\n", n,
                      result, std::sqrt(1.0 / n) * result, least, least_direction.x,
                      least_direction.y, least_direction.z);
    // The scratch beads still hold the last view tried, so the best one is projected again. The
    // depths come afterwards because the projection sets every z to 0.
    count_projection_crossings(least_direction);
    for (int i = 0; i < nbeads; ++i)
        scratch_beads[i].z = dot_vector(least_direction, beads[i]);
    return result;
}

void random_test_link()
{
    constexpr int MOST_BEADS = 4 * 6;
    // Room for the largest possible draw, 4 components of 6 beads, is reserved before the old link
    // is deleted, so a failure here leaves that link in place.
    if (!reserve_construction(MOST_BEADS, 4, 1))
        return;
    delete_all_components();
    // A rejected draw is thrown away whole: the counts restart at 0 and all components are drawn
    // again until the link has 3 beads and passes the safety test.
    do {
        nbeads = 0;
        ncomps = 0;
        int components = rand_integer_inclusive(1, 4);
        for (int c = 0; c < components; ++c) {
            int n = rand_integer_inclusive(2, 6);
            // About two in three components are open. The rest close only with 3 or more beads, so
            // a two-bead component is always open.
            int closed = rand_uniform() < 0.666 ? 0 : n >= 3;
            // Each bead is redrawn until it lies within 6 of the origin; 36 is that radius
            // squared.
            for (int b = nbeads; b < nbeads + n; ++b)
                do
                    random_cube_vector(beads[b], 6);
                while (length_squared_vector(beads[b]) > 36);
            append_component(n, closed);
        }
        relink_components();
        params.locdirty = 1;
        params.dirty = 1;
    } while (nbeads < 3 || !configuration_is_safe());
    knot_changed();
}

// ---- thickness ----

void thickness_pair_test(int p, int q, double& minimum, int& edge_a, int& edge_b)
{
    const Vector &p1 = beads[p], &p2 = beads[next_bead[p]];
    const Vector &a = beads[q], &b = beads[next_bead[q]];
    Vector u{0, 0, 0}, d;
    sub_vector(d, p2, p1);
    double length = length_vector(d);
    normalize_vector(u, d);
    Vector to_a, to_b;
    sub_vector(to_a, a, p1);
    sub_vector(to_b, b, p1);
    // Since u has length 1, ta and tb are distances along p from its start. With p of length 2,
    // ends at 2.5 and 3 are skipped, while ends at 1.5 and 3 are measured.
    double ta = dot_vector(to_a, u), tb = dot_vector(to_b, u);
    if ((ta > length && tb > length) || (ta < 0 && tb < 0))
        return;
    Vector e, f;
    double distance = segment_distance(p1, p2, a, b, e, f);
    if (distance < minimum) {
        minimum = distance;
        edge_a = p;
        edge_b = q;
    }
}

// The skip in the test is not symmetric: j may lie wholly beyond i while i still lies alongside j.
// A pair is left out only when both directions skip it.
void thickness_pair(int i, int j)
{
    thickness_pair_test(i, j, thickness_min, thickness_edge_a, thickness_edge_b);
    thickness_pair_test(j, i, thickness_min, thickness_edge_a, thickness_edge_b);
}

static void thickness_step(int i, int, int j, int)
{
    thickness_pair(i, j);
}

static double thickness_pass(void (*pairs)(EdgePairFunction))
{
    // Larger than any distance expected, so the first pair measured replaces it.
    thickness_min = 1e18;
    thickness_edge_a = thickness_edge_b = -1;
    pairs(thickness_step);
    return thickness_min;
}

double knot_thickness()
{
    return thickness_pass(for_each_edge_pair);
}

double thickness_alt()
{
    // A single component has no others to compare with, so it gets the ordinary pass.
    return thickness_pass(ncomps > 1 ? for_each_edge_pair_with_last : for_each_edge_pair);
}

double thickness_inverse()
{
    // Without any pair this is 1 / 1e18, so 1e-18 and not a division by zero.
    return 1 / knot_thickness();
}

// ---- the commands ----

// acn [exact | bf N | gauss | sgauss N | isgauss N | check N | test]
void cmd_acn(CommandWords& w)
{
    const char* word = w.count >= 1 ? w.words[1] : "";
    // The numbers run one place behind the words: in "acn bf 200" the 200 is words[2] and ints[1].
    int n = w.count >= 2 ? w.ints[1] : 0;
    double result = 0;
    if (w.count < 1 || is_abbrev(word, "exact")) {
        double writhe;
        acn_and_writhe(result, writhe);
        print_message("Average xing # = %f (exact), space writhe = %f\n", result, writhe);
    } else if (is_abbrev(word, "bf"))
        result = acn_brute_force(n, true);
    else if (is_abbrev(word, "gauss")) {
        result = acn_gauss_approx();
        print_error("!Option is deprecated, simply enter `acn'");
        print_message("Average xing # (Gauss approx) = %f, space writhe = %f\n", result,
                      writhe_total);
    } else if (is_abbrev(word, "sgauss")) {
        result = acn_split(n);
        print_error("!Option is deprecated, simply enter `acn'");
        print_message("Average xing # (Gauss approx, splitting) = %f, space writhe = %f\n", result,
                      writhe_total);
    } else if (is_abbrev(word, "isgauss")) {
        result = acn_split_between(n);
        print_message(
            "Average xing # (Gauss approx, splitting) = %f, space writhe = %f, interdomainal\n",
            result, writhe_total);
    } else if (is_abbrev(word, "check")) {
        int splits = n < 1 ? 7 : n;
        double between = acn_split_between(splits);
        // Saved now because the next pass overwrites writhe_total.
        double writhe_between = writhe_total;
        result = acn_split(splits);
        print_message("%f %f %f %f\n", result, between, writhe_total, writhe_between);
    } else if (is_abbrev(word, "test"))
        random_test_link();
    else {
        print_error("!Unknown option (choose from: bf #-of-views | gauss | sgauss #-of-splits | "
                    "abn).");
        return;  // nothing measured, nothing recorded
    }
    if (data_file_open) {
        record_real_value('a', result);
        record_real_value('W', writhe_total);
    }
}

// thickness [alt | setcyl]
void cmd_thickness(CommandWords& w)
{
    const char* word = w.count >= 1 ? w.words[1] : "";
    double thickness;
    if (is_abbrev(word, "alt")) {
        thickness = thickness_alt();
        print_message("alt ");
    } else if (is_abbrev(word, "setcyl")) {
        thickness = knot_thickness();
        // Without a pair the thickness is still 1e18, and the cylinder radius would become 5e17.
        if (thickness_edge_a < 0) {
            print_error("!no pair of non-adjacent edges");
            return;
        }
        // Half the smallest distance: cylinders of this radius around the two nearest edges just
        // touch.
        params.cyl_rad = thickness / 2;
        return;
    } else
        thickness = knot_thickness();
    print_message("thickness = %f (from %d to %d)\n", thickness, thickness_edge_a,
                  thickness_edge_b);
    if (data_file_open)
        record_real_value('t', thickness);
}

// othickness: the older method, over ordered bead pairs of one closed knot
void cmd_othickness(CommandWords&)
{
    if (ncomps != 1) {
        print_error("!Only implemented for one component knots.");
        return;
    }
    if (!comps[0].closed) {
        print_error("!Not implemented for open knots.");
        return;
    }
    // Local results, so this command leaves those of the last thickness pass untouched.
    double minimum = 1e18;
    int a = -1, b = -1;
    // Both (i, j) and (j, i) come up, which gives each pair the two directions of the test. The
    // condition drops edges that share a bead; in a triangle nothing is left and the minimum stays
    // 1e18.
    for (int i = comps[0].first; i <= comps[0].last; ++i)
        for (int j = comps[0].first; j <= comps[0].last; ++j)
            if (i != j && j != next_bead[i] && i != next_bead[j])
                thickness_pair_test(i, j, minimum, a, b);
    double length = knot_length();
    print_message("Thickness = %f from %d to %d, length = %f, ratio = %f\n", minimum, a, b, length,
                  length / minimum);
}

// Torus knots and links on the standard torus about the z axis.
#include "construct/torus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>

#include "construct/commands.h"
#include "construct/component_rotation.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/listing.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Builds torus knots and links by sampling one closed curve on a torus, cutting the samples into
// gcd(P, Q) equal components and turning these apart about the z axis. P and Q come from the
// arguments, from random draws or from a numbered list ordered by crossing number. The pair of
// profile functions shapes the tube's cross-section; it is shared state, so a choice made with
// "function" holds for later constructions until it is changed.
static constexpr double TWO_OVER_PI = 0.6366197723675814;
static constexpr double HALF_PI = 1.5707963267948966;
static constexpr double TWO_PI = 6.283185307179586;
static constexpr double DEGREE = 0.017453292519943295;

double triangle_cos(double x)
{
    // asin folds the angle back into -pi/2 .. pi/2, which makes straight ramps between -1 and 1;
    // at x = pi/4 the result is 0.5.
    return TWO_OVER_PI * asin(sin(x + HALF_PI));
}

double triangle_sin(double x)
{
    return TWO_OVER_PI * asin(sin(x));
}

double square_cos(double x)
{
    return triangle_cos(x) > 0 ? 1 : -1;
}

double square_sin(double x)
{
    // Zero counts as the low side, so the value at x = 0 is -1.
    return triangle_sin(x) > 0 ? 1 : -1;
}

double triangle_cos_squared(double x)
{
    // The argument is squared, not the result, so the waves get shorter as x moves away from 0.
    return TWO_OVER_PI * asin(sin(x * x + HALF_PI));
}

double triangle_sin_squared(double x)
{
    return TWO_OVER_PI * asin(sin(x * x));
}

static double plain_cos(double x)
{
    return cos(x);
}

static double plain_sin(double x)
{
    return sin(x);
}

double (*profile_cos)(double) = plain_cos;
double (*profile_sin)(double) = plain_sin;

void set_torus_function(int K)
{
    struct Profile {
        double (*cos)(double);
        double (*sin)(double);
    };
    static constexpr Profile profiles[] = {
        {plain_cos, plain_sin},
        {triangle_cos, triangle_sin},
        {square_cos, square_sin},
        {triangle_cos_squared, triangle_sin_squared},
    };
    // The cast turns a negative K into a huge number, so one comparison refuses both ends and the
    // profiles in force stay.
    if ((unsigned)K >= std::size(profiles)) {
        print_error("!unknown option `%d'", K);
        return;
    }
    profile_cos = profiles[K].cos;
    profile_sin = profiles[K].sin;
}

// The pairs 2 <= j <= k with crossing number k (j - 1) at most c: for each
// d = j - 1 the multiples of d from d (d + 1) to c.
static long long pairs_up_to(long long c)
{
    // For c = 6, d = 1 adds 6 - 1 = 5 and d = 2 adds 3 - 2 = 1, six pairs in all.
    long long n = 0;
    for (long long d = 1; d * (d + 1) <= c; ++d)
        n += c / d - d;
    return n;
}

// K = 1 is the pair (1, 1), larger K count through the list, and K below 1 draws a pair at random.
// Example: K = 7 wants the 6th pair; 4 pairs lie up to crossing number 5 and 6 up to 6, so c = 6
// and rank = 2. d = 1 uses up the first rank, d = 2 the second, giving (3, 3).
void torus_knot_by_number(int K, int* P, int* Q)
{
    if (K < 1) {
        *P = rand_integer(2, 9);
        *Q = rand_integer(*P + 1, 3 * *P + 1);
        return;
    }
    if (K == 1) {
        *P = *Q = 1;
        return;
    }
    // The smallest crossing number c whose pairs reach the (K-1)-th, then
    // the pair of that crossing number in order of j.
    long long wanted = K - 1, low = 1, high = 2;
    // Doubling finds an upper bound; the bisection then keeps high at a count that reaches wanted.
    while (pairs_up_to(high) < wanted)
        high *= 2;
    while (low < high) {
        long long mid = (low + high) / 2;
        if (pairs_up_to(mid) >= wanted)
            high = mid;
        else
            low = mid + 1;
    }
    long long c = low, rank = wanted - pairs_up_to(c - 1);
    for (long long d = 1; d * (d + 1) <= c; ++d)
        if (c % d == 0 && --rank == 0) {
            *P = (int)(d + 1);
            *Q = (int)(c / d);
            return;
        }
}

// Replaces the whole link. A count of 3 with N = 0 selects the automatic bead number and takes the
// remaining values from the parameters, so the trailing zeros are ignored. The panic setting is
// off only for the duration.
void make_torus_knot_number(int K, int* P, int* Q)
{
    int kept_panic = params.panic;
    params.panic = 0;
    int p = 0, q = 0;
    torus_knot_by_number(K, &p, &q);
    delete_all_components();
    construct_torus(" ", p, q, 0, 3, 0, 0, 0, 0);
    params.panic = kept_panic;
    if (P)
        *P = p;
    if (Q)
        *Q = q;
}

// Q in P .. 3P, for a P of any size.
static int random_q(int P)
{
    return rand_integer(P, (int)std::clamp(3LL * P + 1, (long long)INT_MIN, (long long)INT_MAX));
}

void construct_torus(const char* word1, int P, int Q, int N, int count, double R, double d,
                     double phi, double rot)
{
    // Both word forms carry their number K in Q, the second argument.
    if (is_abbrev(word1, "function")) {
        set_torus_function(Q);
        return;
    }
    if (count > 7) {
        print_error("!incorrect number of arguments");
        return;
    }
    if (count == 0)
        P = rand_integer(2, 9);
    if (count <= 1)
        Q = random_q(P);
    if (count <= 2)
        N = params.N_torus;
    if (count <= 3)
        R = params.R_torus;
    if (count <= 4)
        d = params.d_torus;
    if (count <= 5)
        phi = params.phi_torus;
    if (count <= 6)
        rot = params.rot_torus;
    // N = 0 is level 1, N = -1 level 2. Level 1 sizes each component from P and Q alone, so (2, 3)
    // gets 2 + 3 + 10 + 9 = 24 beads; from level 2 on N_torus is a lower bound.
    long long automatic = count <= 3 && N <= 0 ? 1LL - N : 0;  // the level m, 0 for none
    if (count >= 2 && is_abbrev(word1, "number"))
        torus_knot_by_number(Q, &P, &Q);
    if (P == 0)
        P = rand_integer(2, 9);
    if (Q == 0)
        Q = random_q(P);
    if (P == INT_MIN || Q == INT_MIN) {  // no positive counterpart
        print_error("!bad value for parameter");
        return;
    }
    // The name keeps the signs as given; below, only their product matters, and a negative one
    // mirrors the curve in z.
    const int typed_P = P, typed_Q = Q;
    double sign = 1;
    if (P < 0) {
        P = -P;
        sign = -sign;
    }
    if (Q < 0) {
        Q = -Q;
        sign = -sign;
    }
    if (P < 1 || Q < 1 || (R == 0 && d == 0)) {
        print_error("!bad value for parameter");
        return;
    }
    int g = std::gcd(P, Q);
    long long n;
    if (automatic) {
        n = (long long)P + Q + 10 + 3LL * std::max(P, Q);
        if (automatic >= 2)
            n = std::max(n, (long long)params.N_torus);
    } else
        n = N / g;
    if (n < 3) {
        print_error("!less than 3 beads per component");
        return;
    }
    long long total = n * g;
    if (total > INT_MAX) {
        print_error("!too many beads (%lld) to make construction", total);
        return;
    }
    const int T = (int)total;
    if (!begin_construction(T, g))
        return;

    char text[200];
    if (g == 1)
        snprintf(text, sizeof text, "torus knot (%d, %d)", typed_P, typed_Q);
    else
        snprintf(text, sizeof text, "%d-component torus link (%d, %d)", g, typed_P, typed_Q);
    set_link_name(text);
    if (count >= 4) {
        size_t used = strlen(text);
        snprintf(text + used, sizeof text - used, " (%d beads, R = %f, d = %f)", T, R, d);
    }
    if (params.verbose)
        print_message("Constructing %s\n", text);

    // Taken before the appends, so the last loop can find the new components.
    const int first_component = ncomps;
    // Each run of n beads spans 1/g of t, over which both angles make whole turns, so every run
    // closes on itself.
    double t = 0, step = 1.0 / T;
    for (int i = 0; i < T; ++i, t += step) {
        double a = TWO_PI * Q * t + phi * DEGREE;
        double b = TWO_PI * P * t + rot * DEGREE;
        double rho = R + d * profile_cos(a);
        beads[nbeads + i] = Vector{rho * cos(b), rho * sin(b), sign * d * profile_sin(a)};
    }
    // All positions are already written behind nbeads; each call takes the next n as one
    // component.
    for (int k = 0; k < g; ++k)
        append_construction((int)n, 1);
    // The runs trace the same curve until turned. One run meets a given tube angle at Q/g evenly
    // spaced longitudes, and g components share each gap: (4, 6) has gaps of 120 degrees and a
    // turn of 60.
    const double delta = 360.0 / (Q / g) / g;
    for (int k = 1; k < g; ++k)
        turn_component(first_component + k, 'z', ROTATE_ABOUT_ORIGIN, k * delta);
}

// torus [P [Q [N [R [d [phi [rot]]]]]]] | torus number K [N ...] | torus function K
void cmd_torus(CommandWords& w)
{
    construct_torus(w.words[1], w.ints[0], w.ints[1], w.ints[2], w.count, w.doubles[3],
                    w.doubles[4], w.doubles[5], w.doubles[6]);
}

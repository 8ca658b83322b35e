// Chains, hedgehogs, cubic lattice walks and Bezier arcs.
#include "construct/chains.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construct/commands.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"

static constexpr double PI = 3.141592653589793;
static constexpr double TWO_PI = 6.283185307179586;
static constexpr double DEGREE = 0.017453292519943295;

// When set, it may change the radius and centre that place_arc_end uses for the sphere; without it
// the sphere has radius 6 about the origin.
void (*dna_sphere_hook)(double& radius, Vector& centre) = nullptr;

// ---- Bezier arcs ----

void bezier_curve_points(Vector* out, int n, const Vector& P0, const Vector& P1,
                         const Vector& P2, const Vector& P3)
{
    // n is the number of intervals and must be at least 1; out needs room for n + 1 points. With n
    // = 2 the middle point has s = 0.5 and weights 0.125, 0.375, 0.375 and 0.125.
    double s = 0, step = 1.0 / n;
    for (int i = 0; i <= n; ++i, s += step) {
        double r = 1 - s;
        double a = r * r * r, b = 3 * s * r * r, c = 3 * s * s * r, d = s * s * s;
        out[i] = Vector{a * P0.x + b * P1.x + c * P2.x + d * P3.x,
                        a * P0.y + b * P1.y + c * P2.y + d * P3.y,
                        a * P0.z + b * P1.z + c * P2.z + d * P3.z};
    }
}

namespace {
// P[0] and P[3] are the ends of the curve, P[1] and P[2] its control points. The state lasts
// between commands, so one arc can be put together over several of them.
struct ArcState {
    Vector P[4];
    int ends;  // end points placed, 0 or 1
    double latitude, longitude;  // degrees
    bool in;
};
}  // namespace

static ArcState arc;

static void reset_arc()
{
    arc = ArcState{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0, 0, true};
}

static void build_arc(int N)
{
    // A bad count throws away the ends placed so far, so the next arc starts from nothing.
    if (N < 3 || N > 1022) {
        print_error("!ridiculous value of `%d' for number of beads", N);
        reset_arc();
        return;
    }
    if (!begin_construction(N, 1))
        return;
    // N beads have N - 1 intervals between them. The points go straight into the free space after
    // the last bead and are added to the link below.
    bezier_curve_points(beads + nbeads, N - 1, arc.P[0], arc.P[1], arc.P[2], arc.P[3]);
    // Both ends can now be placed again, while the latitude and longitude keep their values for
    // the next arc.
    arc.ends = 0;
    append_construction(N, 0);
}

// Places the next end at the current latitude and longitude.
static bool place_arc_end(bool in)
{
    if (arc.ends >= 2) {
        print_error("!incorrect usage");
        return false;
    }
    double radius = 6;
    Vector centre{0, 0, 0};
    if (dna_sphere_hook)
        dna_sphere_hook(radius, centre);
    arc.in = in;
    Vector S;
    // The angle is measured from the pole, so latitude 90 becomes 0 and the equator becomes 90
    // degrees.
    spherical_vector(S, radius, (90 - arc.latitude) * DEGREE, arc.longitude * DEGREE);
    // At the first end, in puts the control point at the centre, so the curve sets off inward.
    // With out it lies at twice the radius, 12 for the default sphere, and the curve sets off
    // outward.
    if (arc.ends == 0) {
        add_vector(arc.P[0], S, centre);
        if (in)
            sub_vector(arc.P[1], arc.P[0], S);
        else
            add_vector(arc.P[1], arc.P[0], S);
    } else {
        // At the second end the sides are swapped, because the curve arrives here: in means coming
        // from outside, so the control point lies beyond the sphere.
        add_vector(arc.P[3], S, centre);
        if (in)
            add_vector(arc.P[2], arc.P[3], S);
        else
            sub_vector(arc.P[2], arc.P[3], S);
    }
    arc.ends++;
    return true;
}

// arc N X0 Y0 Z0 X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3
// arc [init] [latitude [D]] [longitude [D]] in|out ... N
void cmd_arc(CommandWords& w)
{
    // One count and four points of three coordinates make 13 words; this form ignores any ends
    // placed earlier.
    if (w.count == 13) {
        for (int k = 0; k < 4; ++k)
            arc.P[k] = Vector{w.doubles[1 + 3 * k], w.doubles[2 + 3 * k], w.doubles[3 + 3 * k]};
        build_arc(w.ints[0]);
        return;
    }
    static bool used = false;
    if (!used) {
        used = true;
        reset_arc();
    }
    for (int i = 1; i <= w.count; ++i) {
        const char* word = w.words[i];
        // Words are numbered from 1 but their kinds and values from 0, so kinds[i] describes the
        // word after words[i]. In the same way doubles[i++] reads the following number and skips
        // it.
        bool number_follows = i < w.count && (w.kinds[i] & 3);
        // This test has to come before init, since "in" is also the start of that word.
        if (strcmp(word, "in") == 0 || strcmp(word, "out") == 0) {  // exact: in, out
            if (!place_arc_end(word[0] == 'i'))
                return;
        } else if (is_abbrev(word, "init")) {
            reset_arc();
        } else if (is_abbrev(word, "latitude")) {
            if (number_follows)
                arc.latitude = w.doubles[i++];
            print_message("latitude is %f\n", arc.latitude);
        } else if (is_abbrev(word, "longitude")) {
            if (number_follows)
                arc.longitude = w.doubles[i++];
            print_message("longitude is %f\n", arc.longitude);
        } else if (w.kinds[i - 1] == WORD_INTEGER) {
            // A bare integer is the bead count and finishes the command; words after it are not
            // read.
            build_arc(w.ints[i - 1]);
            return;
        } else {
            print_error("!something was incorrectly done");
            reset_arc();
        }
    }
}

// ---- chains ----

void construct_ring(const Vector& centre, const Vector& axis, int B, double radius)
{
    // Two perpendicular unit vectors span the plane of the ring, so the axis need not have unit
    // length but must not be zero. The caller must already have reserved room for B beads and one
    // component.
    Vector p, q;
    perpendicular_vector(p, axis);
    cross_vector(q, p, axis);
    normalize_vector(p, p);
    normalize_vector(q, q);
    mult_vector(p, radius, p);
    mult_vector(q, radius, q);
    const int first = nbeads;
    double t = 0, step = TWO_PI / B;
    for (int i = 0; i < B; ++i, t += step) {
        Vector& b = beads[first + i];
        b = Vector{centre.x + p.x * cos(t) + q.x * sin(t), centre.y + p.y * cos(t) + q.y * sin(t),
                   centre.z + p.z * cos(t) + q.z * sin(t)};
        velocities[first + i] = accelerations[first + i] = Vector{0, 0, 0};
        if (i > 0 && equal_vector(b, beads[first + i - 1]))
            print_error("zero length cylinder in `construct_ring'!!!");
    }
    Component& c = comps[ncomps];
    c.first = first;
    // The component is closed, so the last bead joins the first and no bead is repeated.
    c.last = first + B - 1;
    c.closed = 1;
    nbeads += B;
    ncomps += 1;
    relink_component(ncomps - 1);
}

void construct_chain(int C, int B, int count, double T, double A)
{
    // count is the number of words given, so the defaults replace just the values that were left
    // out.
    if (count == 0)
        C = 12;
    if (count <= 1)
        B = 9;
    if (C <= 3) {
        print_error("!can't make a chain with %d components", C);
        return;
    }
    if (B <= 3) {
        print_error("!can't make chains with %d beads in each ring", B);
        return;
    }
    double tilt = PI / 2;
    if (count >= 4)
        tilt += A * DEGREE;
    if (T != round(T))
        print_message_text("Non-integral number of half-twists may cause weirdness.\n");
    // Each ring is tilted a quarter turn plus its share of the twist from the one before. With C =
    // 5 and T = 0, five quarter turns would leave the last ring a quarter turn out of step with
    // the first; adding 0.5 brings the total to 3 PI, which matches.
    if (C % 2)
        T += 0.5;
    // The product is tested in 64 bits because the int product used below would overflow.
    if ((long long)C * B > 2147483647LL) {
        print_error("!too many beads (%lld) to make construction", (long long)C * B);
        return;
    }
    if (!begin_construction(C * B, C))
        return;
    const double twist = T * PI / C, tilt_step = twist + PI / 2, around = TWO_PI / C;
    // Neighbouring centres are 2 * D_chain * sin(PI / C) apart, and the radius is d_chain times
    // that distance. For C = 6 the distance is D_chain itself.
    const double rho = sin(PI / C) * 2 * params.d_chain * params.D_chain;
    for (int k = 0; k < C; ++k) {
        double f = k * around;
        Vector centre{params.D_chain * cos(f), params.D_chain * sin(f), 0};
        // The axis has no part along the circle of centres, so each ring reaches towards both its
        // neighbours whatever its tilt.
        Vector axis{cos(f) * cos(tilt), sin(f) * cos(tilt), sin(tilt)};
        construct_ring(centre, axis, B, rho);
        tilt += tilt_step;
    }
    if (params.auto_colour)
        set_hue_increment();
    params.locdirty = params.dirty = 1;
    knot_changed_hook();
}

// chain [C [B [T [A]]]]
void cmd_chain(CommandWords& w)
{
    construct_chain(w.ints[0], w.ints[1], w.count, w.doubles[2], w.doubles[3]);
}

// ---- hedgehogs ----

void hedgehog_points(Vector* out, int M, double L)
{
    struct Spike {
        Vector v;
        double key;
    };
    std::vector<Spike> spikes;
    spikes.reserve(2 * M);
    for (int m = 0; m < M; ++m) {
        Vector u;
        random_unit_vector(u);
        // Spikes come in opposite pairs, so their sum is zero in any order and the polygon closes.
        Spike plus{{L * u.x, L * u.y, L * u.z}, 0};
        plus.key = rand_uniform();
        Spike minus{{-L * u.x, -L * u.y, -L * u.z}, 0};
        minus.key = rand_uniform();
        spikes.push_back(plus);
        spikes.push_back(minus);
    }
    // Sorting by random keys shuffles the spikes; a stable sort gives the same order for equal
    // keys everywhere.
    std::stable_sort(spikes.begin(), spikes.end(),
                     [](const Spike& a, const Spike& b) { return a.key > b.key; });
    if (M <= 0)
        return;
    out[0] = Vector{0, 0, 0};
    // spikes[0] is not added, because it is the edge that leads from the last point back to the
    // first.
    for (int k = 1; k < 2 * M; ++k)
        add_vector(out[k], out[k - 1], spikes[k].v);
}

// hedgehog [N [L]]
void cmd_hedgehog(CommandWords& w)
{
    int N = w.count >= 1 ? w.ints[0] : params.N_torus;
    double L = w.count >= 2 ? w.doubles[1] : 1;
    if (N <= 3) {
        print_error_d("alarming number (%d) of vertices requested", N);
        return;
    }
    // An odd N loses one: 7 gives three pairs and six beads.
    const int M = N / 2;
    if (!begin_construction(2 * M, 1))
        return;
    hedgehog_points(beads + nbeads, M, L);
    append_construction(2 * M, 1);
}

// ---- cubic lattice walks ----

static constexpr int CUBIC_PLANE = CUBIC_SIDE * CUBIC_SIDE;
static constexpr int CUBIC_CELLS = CUBIC_PLANE * CUBIC_SIDE;  // 1259712

// One byte for each site: 0 is empty, any other value is the direction in which the walk left it.
static unsigned char* lattice = nullptr;
static int current_site[3] = {CUBIC_CENTRE, CUBIC_CENTRE, CUBIC_CENTRE};
static int start_site[3] = {CUBIC_CENTRE, CUBIC_CENTRE, CUBIC_CENTRE};
// Failures since the last successful step. From the sixth in a row, cmd_cubic no longer prints its
// error.
static int failed_steps = 0;

// Does no range check, so the caller must keep the site inside the lattice; cubic_cell is the
// checked way to read one.
static unsigned char& cell(const int s[3])
{
    return lattice[s[0] + CUBIC_SIDE * s[1] + CUBIC_PLANE * s[2]];
}

int cubic_cell(int x, int y, int z)
{
    if (!lattice || x < 0 || y < 0 || z < 0 || x >= CUBIC_SIDE || y >= CUBIC_SIDE ||
        z >= CUBIC_SIDE)
        return 0;
    const int s[3] = {x, y, z};
    return cell(s);
}

static bool at_lattice_edge(const int s[3])
{
    for (int a = 0; a < 3; ++a)
        if (s[a] <= 0 || s[a] >= CUBIC_SIDE - 1)
            return true;
    return false;
}

static bool boxed_in(const int s[3])
{
    for (int a = 0; a < 3; ++a)
        for (int step = -1; step <= 1; step += 2) {
            int n[3] = {s[0], s[1], s[2]};
            n[a] += step;
            if (cell(n) == 0)
                return false;
        }
    return true;
}

int cubic_step()
{
    int* site = current_site;
    // The edge test must come first: boxed_in reads all six neighbours, which would lie outside
    // the lattice at an edge site.
    if (at_lattice_edge(site) || boxed_in(site)) {
        failed_steps++;
        return 0;
    }
    for (int attempt = 0; attempt < 103; ++attempt) {
        double u = rand_uniform();
        int a = rand_integer(0, 3);
        int step = u < 0.5 ? 1 : -1;
        int candidate[3] = {site[0], site[1], site[2]};
        candidate[a] += step;
        if (cell(candidate) == 0) {
            // Axis and direction share one nonzero code. Axis 1 with step -1 gives 5; cubic_copy
            // takes 1 away, divides 4 by 4 for axis 1, and turns remainder 0 into step -1. The
            // site left behind is now occupied, so the walk cannot cross itself.
            int code = a * 4 + step + 2;
            cell(site) = (unsigned char)code;
            if (params.Debug)
                printf("setting %d %d %d to %d\n", site[0], site[1], site[2], code);
            for (int k = 0; k < 3; ++k)
                site[k] = candidate[k];
            failed_steps = 0;
            return 1;
        }
    }
    // The last candidate is drawn but not tried.
    rand_uniform();
    rand_integer(0, 3);
    failed_steps++;
    return 0;
}

void cubic_copy()
{
    undo_save();
    // Count first, so that a walk too long for the arena changes nothing.
    int n = 0, s[3] = {start_site[0], start_site[1], start_site[2]};
    // The walk's newest site has no code yet and ends the count, so a walk of 10 steps gives 10
    // beads. The limit stops a chain of codes that never reaches an empty site.
    while (n <= CUBIC_CELLS && cell(s)) {
        int code = cell(s);
        s[(code - 1) / 4] += (code - 1) % 4 - 1;
        n++;
    }
    if (n > maxbeads) {
        print_error("!too many beads");
        return;
    }
    delete_all_components();
    for (int k = 0; k < 3; ++k)
        s[k] = start_site[k];
    for (int i = 0; i < n; ++i) {
        beads[i] = Vector{(double)(s[0] - CUBIC_CENTRE), (double)(s[1] - CUBIC_CENTRE),
                          (double)(s[2] - CUBIC_CENTRE)};
        int code = cell(s);
        s[(code - 1) / 4] += (code - 1) % 4 - 1;
    }
    // An empty walk leaves the link without components.
    if (n > 0)
        append_construction(n, 0);
    params.dirty = 1;
}

static void allocate_lattice()
{
    if (lattice)
        return;
    // calloc clears the memory, so the new lattice is empty. It is allocated once and kept for
    // later commands.
    lattice = (unsigned char*)calloc(CUBIC_CELLS, 1);
    if (!lattice) {
        print_error("!no memory for the cubic lattice");
        return;
    }
    if (params.verbose) {
        char size[64];
        format_memory_size(size, sizeof size, CUBIC_CELLS);
        print_message("%s (%d bytes) allocated for cubic lattice\n", size, CUBIC_CELLS);
    }
}

// cubic init | moveto X Y Z | steps N | copy
void cmd_cubic(CommandWords& w)
{
    allocate_lattice();
    if (!lattice)
        return;
    const char* word = w.words[1];
    if (is_abbrev(word, "init")) {
        memset(lattice, 0, CUBIC_CELLS);
        for (int k = 0; k < 3; ++k)
            current_site[k] = start_site[k] = CUBIC_CENTRE;
    } else if (is_abbrev(word, "moveto")) {
        const int site[3] = {w.ints[1], w.ints[2], w.ints[3]};
        // Edge sites are refused because cubic_step cannot leave them.
        for (int k = 0; k < 3; ++k)
            if (site[k] < 1 || site[k] > CUBIC_SIDE - 2) {
                print_error("!can't place lattice site");
                return;
            }
        for (int k = 0; k < 3; ++k)
            current_site[k] = site[k];
    } else if (is_abbrev(word, "steps")) {
        for (int i = 0; i < w.ints[1]; ++i)
            if (!cubic_step()) {
                if (failed_steps <= 5)
                    print_error("!can't place lattice site");
                break;
            }
        // The walk is copied even if it stopped early, so the steps that did succeed are shown.
        cubic_copy();
    } else if (is_abbrev(word, "copy")) {
        cubic_copy();
    } else {
        print_error_s("!unknown option `%s", word);
    }
}

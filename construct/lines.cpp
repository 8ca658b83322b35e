// Lines, unknots, Hopf fibres and the tour ordering of the beads.
#include "construct/lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "construct/commands.h"
#include "construct/construction.h"
#include "construct/modify.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

static constexpr double TWO_PI = 6.283185307179586;
static constexpr double DEGREE = 0.017453292519943295;

static Vector line_direction = {0, 0, 1};
static int line_beads = 15;

void reset_line_options()
{
    line_direction = Vector{0, 0, 1};
    line_beads = 15;
}

// Place I of a G by G grid centred on the z axis; the origin, after the
// complaint, for G = 0.
static Vector grid_place(int G, int I)
{
    if (G == 0) {
        print_error("!can't have a grid size of 0");
        return Vector{0, 0, 0};
    }
    double half = (G - 1) / 2.0;
    return Vector{I % G - half, I / G - half, 0};
}

// ---- line ----

// line [X Y Z [X2 Y2 Z2]] | line grid G I | line number N | line direction X Y Z
void cmd_line(CommandWords& w)
{
    const char* word1 = w.words[1];
    if (is_abbrev(word1, "number")) {
        int N = w.ints[1];
        if (N <= 1)
            print_error("!number `%d' too small", N);
        else
            line_beads = N;
        return;
    }
    if (is_abbrev(word1, "direction")) {
        Vector d{w.doubles[1], w.doubles[2], w.doubles[3]};
        if (d.x == 0 && d.y == 0 && d.z == 0)
            print_error("!direction can't be null vector");
        else
            line_direction = d;
        return;
    }
    const int n = line_beads;
    if (!begin_construction(n, 1))
        return;
    Vector start;
    if (is_abbrev(word1, "grid"))
        start = grid_place(round_to_int(w.doubles[1]), round_to_int(w.doubles[2]));
    else
        start = Vector{w.doubles[0], w.doubles[1], w.doubles[2]};
    if (w.count == 6) {
        Vector end{w.doubles[3], w.doubles[4], w.doubles[5]};
        sub_vector(line_direction, end, start);
        mult_vector(line_direction, 1.0 / (n - 1), line_direction);
    }
    for (int i = 0; i < n; ++i) {
        Vector step;
        mult_vector(step, i, line_direction);
        add_vector(beads[nbeads + i], start, step);
    }
    append_construction(n, 0);
}

// ---- unknot ----

void construct_unknot(int N, const Vector& u, const Vector& v, const Vector& centre, double R)
{
    if (N < 3) {
        print_error("!too few beads");
        return;
    }
    if (!begin_construction(N, 1))
        return;
    if (params.verbose)
        print_message("constructing unknot with %d beads and radius %f\n", N, R);
    double t = 0, step = TWO_PI / N;
    for (int i = 0; i < N; ++i, t += step) {
        double c = cos(t), s = sin(t);
        beads[nbeads + i] = Vector{centre.x + R * (u.x * c + v.x * s),
                                   centre.y + R * (u.y * c + v.y * s),
                                   centre.z + R * (u.z * c + v.z * s)};
    }
    append_construction(N, 1);
}

// unknot [N [R [X Y Z | grid G I] [NX NY NZ | random]]] | unknot N R NX NY NZ
void cmd_unknot(CommandWords& w)
{
    const int count = w.count;
    int N = count >= 1 ? w.ints[0] : params.N_torus;
    double R = count >= 2 ? w.doubles[1] : params.R_torus;
    Vector u{1, 0, 0}, v{0, 1, 0}, centre{0, 0, 0};
    Vector normal{0, 0, 0};
    bool normal_given = false;
    if (count == 5) {
        normal = Vector{w.doubles[2], w.doubles[3], w.doubles[4]};
        normal_given = true;
    } else if (count >= 3) {
        if (is_abbrev(w.words[3], "grid"))
            centre = grid_place(w.ints[3], w.ints[4]);
        else
            centre = Vector{w.doubles[2], w.doubles[3], w.doubles[4]};
        if (count == 6 && is_abbrev(w.words[6], "random")) {
            random_unit_vector(normal);
            normal_given = true;
        } else if (count == 8) {
            normal = Vector{w.doubles[5], w.doubles[6], w.doubles[7]};
            normal_given = true;
        }
    }
    if (normal_given) {
        if (normal.x == 0 && normal.y == 0 && normal.z == 0) {
            print_error("!direction can't be null vector");
            return;
        }
        normalize_vector(normal, normal);
        perpendicular_pair_vector(u, v, normal);
    }
    if (N < 0) {
        negate_self_vector(v);
        N = N == INT_MIN ? INT_MAX : -N;  // too many either way
    }
    if (N < 3)
        N = params.N_torus;
    if (R == 0)
        R = params.R_torus;
    construct_unknot(N, u, v, centre, R);
}

// ---- hopf ----

// Below this the fibre's circle passes through the projection point.
static constexpr double HOPF_SMALLEST_HALF_SINE = 5e-7;

static bool fibre_passes_projection_point(double theta)
{
    return fabs(sin(theta / 2)) < HOPF_SMALLEST_HALF_SINE;
}

void construct_hopf_fibre(double theta, double phi)
{
    if (fibre_passes_projection_point(theta)) {
        print_error("!fibre passes through the projection point");
        return;
    }
    const int N = params.N_torus;
    if (N < 3) {
        print_error("!too few beads");
        return;
    }
    if (!begin_construction(N, 1))
        return;
    double m = sin(theta / 2), t = cos(theta / 2);
    double s = 0, step = TWO_PI / N;
    for (int i = 0; i < N; ++i, s += step) {
        double k = -2 / (t * sin(s) - 1);
        beads[nbeads + i] = Vector{k * m * cos(phi + s), k * m * sin(phi + s), k * t * cos(s)};
    }
    append_construction(N, 1);
}

static void fibre_over_point(const Vector& p)
{
    double r, theta, phi;
    to_spherical_vector(p, r, theta, phi);
    construct_hopf_fibre(theta, phi);
}

// The fibre over the point typed, as angles in degrees or as a direction.
static void fibre_over_words(const CommandWords& w)
{
    double theta, phi;
    if (w.count == 3) {
        double r;
        to_spherical_vector(Vector{w.doubles[0], w.doubles[1], w.doubles[2]}, r, theta, phi);
    } else {
        theta = w.doubles[0] * DEGREE;
        phi = w.doubles[1] * DEGREE;
    }
    // Refused before the undo level, which would keep an unchanged link.
    if (!fibre_passes_projection_point(theta))
        undo_save();
    construct_hopf_fibre(theta, phi);
}

// One fibre over the direction of every bead, in place of the link.
static void fibre_every_bead()
{
    const int old_beads = nbeads;
    if (old_beads <= 0)
        return;
    if (params.N_torus < 3) {  // before the link goes: no fibre could be built
        print_error("!too few beads");
        return;
    }
    long long total = (long long)old_beads * params.N_torus;
    if (total > INT_MAX) {
        print_error("!too many beads (%lld) to make construction", total);
        return;
    }
    if (!reserve_construction((int)total, old_beads, 1))
        return;
    const int kept_new = params.new_;
    params.new_ = 0;
    copy_beads_to_scratch();
    delete_all_components();
    for (int b = 0; b < old_beads; ++b)
        fibre_over_point(scratch_beads[b]);
    params.new_ = kept_new;
}

// hopf | hopf THETA PHI | hopf X Y Z
void cmd_hopf(CommandWords& w)
{
    if (w.count <= 1) {
        fibre_every_bead();
        return;
    }
    fibre_over_words(w);
}

// ---- tsp ----

namespace {
// The points not yet visited, sorted into a grid of cubic cells; a cell
// keeps its points in one run of `members`, the visited ones dropped from
// its end by swapping.
struct TourGrid {
    Vector low{0, 0, 0};
    double h = 1;
    int nx = 0, ny = 0, nz = 0;
    std::vector<int> start, alive, members, cell_of, slot_of;

    int cell(int i, int j, int k) const { return (k * ny + j) * nx + i; }
    int axis_cell(double x, double origin, int n) const
    {
        int c = (int)((x - origin) / h);
        return std::clamp(c, 0, n - 1);
    }
};
}  // namespace

static double point_distance(const Vector& a, const Vector& b)
{
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return sqrt(dx * dx + dy * dy + dz * dz);
}

// Cells of side h so that there are about two cells a point; false, no
// grid, when a bead is not finite or the extent overflows.
static bool build_tour_grid(TourGrid& g, const Vector* p, int n)
{
    Vector low = p[0], high = p[0];
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z))
            return false;
        min_vector(low, low, p[i]);
        max_vector(high, high, p[i]);
    }
    double ex = high.x - low.x, ey = high.y - low.y, ez = high.z - low.z;
    double longest = std::max({ex, ey, ez});
    if (!std::isfinite(longest))
        return false;
    if (!(longest > 0))
        longest = 1;
    auto cells_for = [&](double h) {
        return (double)(int)(ex / h + 1) * (int)(ey / h + 1) * (int)(ez / h + 1);
    };
    double h = longest;
    for (int halvings = 0; halvings < 60 && cells_for(h / 2) <= 2.0 * n; ++halvings)
        h /= 2;
    // Between h / 2 and h: a few bisection steps towards 2 n cells.
    double a = h / 2, b = h;
    for (int k = 0; k < 20; ++k) {
        double mid = (a + b) / 2;
        if (cells_for(mid) <= 2.0 * n)
            b = mid;
        else
            a = mid;
    }
    g.h = b;
    g.low = low;
    g.nx = (int)(ex / g.h + 1);
    g.ny = (int)(ey / g.h + 1);
    g.nz = (int)(ez / g.h + 1);
    const int cells = g.nx * g.ny * g.nz;
    g.start.assign(cells + 1, 0);
    g.alive.assign(cells, 0);
    g.members.resize(n);
    g.cell_of.resize(n);
    g.slot_of.resize(n);
    for (int i = 0; i < n; ++i) {
        int c = g.cell(g.axis_cell(p[i].x, low.x, g.nx), g.axis_cell(p[i].y, low.y, g.ny),
                       g.axis_cell(p[i].z, low.z, g.nz));
        g.cell_of[i] = c;
        g.start[c + 1]++;
    }
    for (int c = 0; c < cells; ++c)
        g.start[c + 1] += g.start[c];
    for (int i = 0; i < n; ++i) {
        int c = g.cell_of[i];
        int slot = g.start[c] + g.alive[c]++;
        g.members[slot] = i;
        g.slot_of[i] = slot;
    }
    return true;
}

static void remove_from_grid(TourGrid& g, int i)
{
    int c = g.cell_of[i];
    int last = g.start[c] + --g.alive[c];
    int slot = g.slot_of[i];
    int moved = g.members[last];
    g.members[slot] = moved;
    g.slot_of[moved] = slot;
    g.members[last] = i;
    g.slot_of[i] = last;
}

namespace {
struct Nearest {
    double distance = 1e19;
    int index = INT_MAX;
    void offer(double d, int i)
    {
        if (d < distance || (d == distance && i < index)) {
            distance = d;
            index = i;
        }
    }
};
}  // namespace

void nearest_neighbour_tour(const Vector* from, Vector* to, int n)
{
    if (n <= 0)
        return;
    // Without a grid (a bead off at infinity or not a number) every search
    // is the plain scan.
    TourGrid g;
    const bool finite = build_tour_grid(g, from, n);
    // The unvisited points in one list too, for the searches that would
    // visit more cells than there are points left.
    std::vector<int> left(n), place(n);
    for (int i = 0; i < n; ++i)
        left[i] = place[i] = i;
    int remaining = n;
    auto visit = [&](int i) {
        if (finite)
            remove_from_grid(g, i);
        int last = left[--remaining];
        left[place[i]] = last;
        place[last] = place[i];
    };
    int current = 0;
    visit(0);
    to[0] = from[0];
    for (int c = 1; c < n; ++c) {
        const Vector& p = from[current];
        Nearest best;
        long long cells_seen = 0;
        bool found = false;
        const int ci = finite ? g.axis_cell(p.x, g.low.x, g.nx) : 0,
                  cj = finite ? g.axis_cell(p.y, g.low.y, g.ny) : 0,
                  ck = finite ? g.axis_cell(p.z, g.low.z, g.nz) : 0;
        auto scan = [&](int i, int j, int k) {
            if (i < 0 || i >= g.nx)
                return;
            int cell = g.cell(i, j, k);
            ++cells_seen;
            for (int s = g.start[cell], e = s + g.alive[cell]; s < e; ++s) {
                int q = g.members[s];
                best.offer(point_distance(p, from[q]), q);
            }
        };
        const int widest = finite ? std::max({g.nx, g.ny, g.nz}) : -1;
        for (int r = 0; r <= widest && !found; ++r) {
            // The cells r steps away (in the largest axis difference).
            for (int k = std::max(ck - r, 0); k <= std::min(ck + r, g.nz - 1); ++k)
                for (int j = std::max(cj - r, 0); j <= std::min(cj + r, g.ny - 1); ++j) {
                    if (abs(k - ck) == r || abs(j - cj) == r) {
                        for (int i = std::max(ci - r, 0); i <= std::min(ci + r, g.nx - 1); ++i)
                            scan(i, j, k);
                    } else {
                        scan(ci - r, j, k);
                        if (r > 0)
                            scan(ci + r, j, k);
                    }
                }
            // Every point nearer than r h has been seen (shells 0 .. r); all
            // cells, once r reaches the widest side.
            found = r == widest ||
                    (best.index != INT_MAX && best.distance < r * g.h * (1 - 1e-9));
            if (!found && cells_seen > remaining)
                break;
        }
        if (!found) {
            best = Nearest{};
            for (int s = 0; s < remaining; ++s)
                best.offer(point_distance(p, from[left[s]]), left[s]);
        }
        // No distance below the start value 1e19 (beads at infinity): the
        // lowest bead left comes next.
        if (best.index == INT_MAX)
            best.index = *std::min_element(left.begin(), left.begin() + remaining);
        current = best.index;
        visit(current);
        to[c] = from[current];
    }
}

// tsp
void cmd_tsp(CommandWords& w)
{
    if (nbeads < 3) {
        print_error("!need more beads");
        return;
    }
    undo_save();
    std::swap(beads, scratch_beads);
    nearest_neighbour_tour(scratch_beads, beads, nbeads);
    params.locdirty = 1;
    params.dirty = 1;
}

// A projection just off the z axis (tangles lie near the plane z = 0, so it
// keeps their crossings), the arcs between under-crossings, and the
// colouring matrix whose minor is the determinant.
#include "tests/unit/tangle/link_invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "knot/arena.h"
#include "knot/load_save.h"

// Copies the positions, so the result stays valid when the arena is reloaded. Bead order is kept,
// and last is inclusive.
std::vector<Polygon> arena_link()
{
    std::vector<Polygon> link;
    for (int c = 0; c < ncomps; ++c) {
        Polygon p;
        for (int b = comps[c].first; b <= comps[c].last; ++b)
            p.push_back(beads[b]);
        link.push_back(p);
    }
    return link;
}

// Replaces whatever the arena held. A failed load returns an empty link, the same as a file
// without components would.
std::vector<Polygon> saved_link(const std::string& file)
{
    nbeads = ncomps = 0;
    if (!load_link_quietly(file.c_str(), "", 1))
        return {};
    return arena_link();
}

namespace {

// x and y are the place in the picture. z is kept as the height that decides which strand passes
// over.
struct Point2 {
    double x, y, z;
};

// Two rotations, first about x and then about y, so the link is moved rigidly and its type cannot
// change. The larger z is nearer the viewer.
Point2 project(const Vector& v)
{
    // Small turns about x and y: generic, and near the view along z.
    const double a = 0.0131, b = 0.0217;
    double y1 = v.y * std::cos(a) - v.z * std::sin(a);
    double z1 = v.y * std::sin(a) + v.z * std::cos(a);
    double x2 = v.x * std::cos(b) + z1 * std::sin(b);
    double z2 = -v.x * std::sin(b) + z1 * std::cos(b);
    return {x2, y1, z2};
}

// Edge i runs from bead i to the next one and t is the fraction along it, so edge + t orders the
// passes of a component. The sign is +1 when the under strand heads left of the over strand: over
// (1,0) with under (0,1) gives +1.
struct Crossing {
    int over_comp, over_edge;
    double over_t;
    int under_comp, under_edge;
    double under_t;
    int sign;
};

// Where on the component's walk (edge + fraction) an event lies.
struct Event {
    double at;
    int crossing;
};

// Being prime, it gives every nonzero residue an inverse. Two residues add up to less than 2^62,
// so sums fit in int64_t.
constexpr int64_t PRIME = 2305843009213693951LL;  // 2^61 - 1

// The product of two residues can take 122 bits, hence the 128-bit step. Both arguments must
// already be in 0..PRIME-1 for the result to be there too.
int64_t mulmod(int64_t a, int64_t b)
{
    return (int64_t)((__int128)a * b % PRIME);
}

// Square and multiply, for e >= 0. With e = 5, binary 101, r takes a and then a^4.
int64_t powmod(int64_t a, int64_t e)
{
    int64_t r = 1;
    for (; e; e >>= 1, a = mulmod(a, a))
        if (e & 1)
            r = mulmod(r, a);
    return r;
}

// |det| of a small integer matrix whose determinant is known to be small.
long long small_abs_determinant(std::vector<std::vector<int64_t>> m)
{
    // Gaussian elimination modulo PRIME on a private copy. Integer elimination over fractions
    // would grow or round; here the answer is exact as long as |det| is below PRIME / 2.
    int n = (int)m.size();
    int64_t det = 1;
    for (auto& row : m)
        for (auto& v : row)
            v = ((v % PRIME) + PRIME) % PRIME;
    for (int col = 0; col < n; ++col) {
        int pivot = -1;
        // Arithmetic is exact, so the first nonzero entry is as good a pivot as the largest. A
        // column without one means the determinant is 0.
        for (int r = col; r < n; ++r)
            if (m[r][col]) {
                pivot = r;
                break;
            }
        if (pivot < 0)
            return 0;
        if (pivot != col) {
            std::swap(m[pivot], m[col]);
            det = (PRIME - det) % PRIME;
        }
        det = mulmod(det, m[col][col]);
        // Fermat's little theorem: a^(PRIME - 2) is the inverse of a, which the pivot check has
        // made nonzero.
        int64_t inv = powmod(m[col][col], PRIME - 2);
        for (int r = col + 1; r < n; ++r) {
            int64_t f = mulmod(m[r][col], inv);
            if (!f)
                continue;
            // The difference can be negative, so PRIME is added before the remainder is taken.
            for (int k = col; k < n; ++k)
                m[r][k] = (m[r][k] - mulmod(f, m[col][k]) + PRIME) % PRIME;
        }
    }
    // A negative determinant sits near the top of the range: -5 is stored as PRIME - 5, and the
    // smaller of the two gives 5.
    return std::min(det, PRIME - det);
}

}  // namespace

// Flags come in the same component order as arena_link(), so the two results can be passed
// together to link_invariants().
std::vector<bool> arena_open()
{
    std::vector<bool> open;
    for (int c = 0; c < ncomps; ++c)
        open.push_back(!comps[c].closed);
    return open;
}

namespace {

// Tests each unordered pair of edges once: c2 starts at c1, and within one component j starts
// after i. The cost is quadratic in the number of edges.
std::vector<Crossing> find_crossings(const std::vector<Polygon>& link, const std::vector<bool>& open)
{
    std::vector<std::vector<Point2>> p(link.size());
    for (size_t c = 0; c < link.size(); ++c)
        for (const Vector& v : link[c])
            p[c].push_back(project(v));
    // Components beyond the end of the flags count as closed, so an empty vector means that all
    // are closed.
    auto is_open = [&](int c) { return c < (int)open.size() && open[c]; };
    auto edges = [&](int c) { return (int)p[c].size() - (is_open(c) ? 1 : 0); };
    std::vector<Crossing> crossings;
    for (int c1 = 0; c1 < (int)p.size(); ++c1)
        for (int c2 = c1; c2 < (int)p.size(); ++c2)
            for (int i = 0; i < edges(c1); ++i)
                for (int j = (c1 == c2 ? i + 1 : 0); j < edges(c2); ++j) {
                    int n1 = (int)p[c1].size(), n2 = (int)p[c2].size();
                    // Neighbouring edges share a bead and would meet there without crossing. The
                    // second test pairs the first edge with the closing one, which an open
                    // component does not have.
                    if (c1 == c2 && (j == i + 1 || (i == 0 && j == n1 - 1)))
                        continue;
                    const Point2& a = p[c1][i];
                    const Point2& b = p[c1][(i + 1) % n1];
                    const Point2& c = p[c2][j];
                    const Point2& d = p[c2][(j + 1) % n2];
                    double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
                    double den = rx * sy - ry * sx;
                    // Parallel edges, and edges of no length, have no single meeting point, and
                    // den is a divisor below.
                    if (std::fabs(den) < 1e-14)
                        continue;
                    // Solves a + t r = c + s (sx, sy) by cross products. With a = (0,0), b =
                    // (2,0), c = (1,-1), d = (1,3), den is 8, t is 0.5 and s is 0.25.
                    double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
                    double s = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
                    // Meetings exactly at a bead are left out, which is why the projection has to
                    // be generic.
                    if (t <= 0 || t >= 1 || s <= 0 || s >= 1)
                        continue;
                    double z1 = a.z + t * (b.z - a.z), z2 = c.z + s * (d.z - c.z);
                    Crossing x;
                    bool first_over = z1 > z2;
                    x.over_comp = first_over ? c1 : c2;
                    x.over_edge = first_over ? i : j;
                    x.over_t = first_over ? t : s;
                    x.under_comp = first_over ? c2 : c1;
                    x.under_edge = first_over ? j : i;
                    x.under_t = first_over ? s : t;
                    // The sign is taken from over to under, whichever edge came first in the
                    // loops. Reversing both strands leaves it unchanged.
                    double ox = first_over ? rx : sx, oy = first_over ? ry : sy;
                    double ux = first_over ? sx : rx, uy = first_over ? sy : ry;
                    x.sign = ox * uy - oy * ux > 0 ? 1 : -1;
                    crossings.push_back(x);
                }
    return crossings;
}

}  // namespace

LinkInvariants link_invariants(const std::vector<Polygon>& link, const std::vector<bool>& open)
{
    LinkInvariants result;
    result.components = (int)link.size();
    std::vector<Crossing> crossings = find_crossings(link, open);
    int n = (int)crossings.size();
    result.crossings = n;
    // Crossings within one component do not count. Two closed curves cross an even number of
    // times, so the half is whole: two crossings of sign +1 give linking number 1.
    if (link.size() >= 2) {
        int sum = 0;
        for (const Crossing& x : crossings)
            if ((x.over_comp == 0 && x.under_comp == 1) || (x.over_comp == 1 && x.under_comp == 0))
                sum += x.sign;
        result.linking01 = sum / 2;
    }
    // Arcs: each component is cut at its under-crossings.
    std::vector<int> arc_before(n), arc_after(n);
    int arcs = 0;
    bool free_component = false;
    for (int c = 0; c < (int)link.size(); ++c) {
        std::vector<Event> unders;
        for (int k = 0; k < n; ++k)
            if (crossings[k].under_comp == c)
                unders.push_back({crossings[k].under_edge + crossings[k].under_t, k});
        std::sort(unders.begin(), unders.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
        if (unders.empty()) {
            free_component = true;
            continue;
        }
        // Under-crossing u ends arc first + u and starts the next, wrapping at the end. With three
        // of them and first = 0, the last has arc 2 before it and arc 0 after it.
        int first = arcs;
        for (size_t u = 0; u < unders.size(); ++u) {
            arc_after[unders[u].crossing] = first + (int)((u + 1) % unders.size());
            arc_before[unders[u].crossing] = first + (int)u;
        }
        arcs += (int)unders.size();
    }
    // The arc that passes over: the one after the last under-crossing of its
    // component before the over point.
    auto arc_at = [&](int c, double at) {
        // With under-crossings at 1.5 and 4.2, an over point at 3 lies on the arc after 1.5. One
        // at 0.7 has none before it, so it takes the arc after 4.2, which runs through the start
        // of the walk.
        int best = -1;
        double best_at = -1, last_at = -1;
        int last = -1;
        for (int k = 0; k < n; ++k)
            if (crossings[k].under_comp == c) {
                double u = crossings[k].under_edge + crossings[k].under_t;
                if (u < at && u > best_at) {
                    best_at = u;
                    best = arc_after[k];
                }
                if (u > last_at) {
                    last_at = u;
                    last = arc_after[k];
                }
            }
        return best >= 0 ? best : last;
    };
    // This must return before the matrix is built: a component without under-crossings has no arc,
    // and arc_at would give -1 as an index.
    if (free_component) {
        // A component passing over everything lifts off: split, unless alone.
        result.determinant = link.size() == 1 ? 1 : 0;
        return result;
    }
    if (n <= 1) {
        result.determinant = 1;
        return result;
    }
    // Each crossing ends exactly one arc and every component has one by now, so arcs equals n and
    // the matrix is square.
    std::vector<std::vector<int64_t>> m(n, std::vector<int64_t>(arcs, 0));
    for (int k = 0; k < n; ++k) {
        const Crossing& x = crossings[k];
        // Entries are added, not assigned, because one arc can play two parts, as in a kink. Each
        // row then sums to 0.
        m[k][arc_at(x.over_comp, x.over_edge + x.over_t)] += 2;
        m[k][arc_before[k]] -= 1;
        m[k][arc_after[k]] -= 1;
    }
    // Zero row sums make the full determinant 0, so one row and one column are dropped. For a
    // three-crossing trefoil the minor has |det| = 2 * 2 - 1 * 1 = 3.
    std::vector<std::vector<int64_t>> minor(n - 1, std::vector<int64_t>(n - 1));
    for (int r = 0; r < n - 1; ++r)
        for (int c = 0; c < n - 1; ++c)
            minor[r][c] = m[r][c];
    result.determinant = small_abs_determinant(minor);
    return result;
}

Laurent mirrored(const Laurent& f)
{
    Laurent m;
    for (const auto& [power, c] : f)
        m[-power] = c;
    return m;
}

namespace {

// Halves the path while climbing: each visited node is hung on its grandparent, so later searches
// are shorter. A root is its own parent.
int find_root(std::vector<int>& parent, int x)
{
    while (parent[x] != x)
        x = parent[x] = parent[parent[x]];
    return x;
}

// Terms that cancel are erased, so equal polynomials are equal maps and can be compared with ==.
void add_term(Laurent& f, int power, long long c)
{
    if ((f[power] += c) == 0)
        f.erase(power);
}

Laurent multiply(const Laurent& a, const Laurent& b)
{
    Laurent r;
    for (const auto& [p, c] : a)
        for (const auto& [q, d] : b)
            add_term(r, p + q, c * d);
    return r;
}

}  // namespace

// Sums over all 2^n ways of smoothing the crossings, so each further crossing doubles the work. No
// open flags are passed: every component is taken as closed.
Laurent normalised_bracket(const std::vector<Polygon>& link)
{
    std::vector<Crossing> x = find_crossings(link, {});
    int n = (int)x.size();
    // Half-edges 4k + 0..3: over in, over out, under in, under out.
    std::vector<std::pair<int, int>> diagram;
    // A component that meets no crossing is one loop in every state, so it is counted once here.
    int free_loops = 0, writhe = 0;
    for (int c = 0; c < (int)link.size(); ++c) {
        std::vector<std::pair<double, int>> passes;  // where, and the half-edge coming in
        for (int k = 0; k < n; ++k) {
            if (x[k].over_comp == c)
                passes.push_back({x[k].over_edge + x[k].over_t, 4 * k});
            if (x[k].under_comp == c)
                passes.push_back({x[k].under_edge + x[k].under_t, 4 * k + 2});
        }
        if (passes.empty()) {
            free_loops++;
            continue;
        }
        std::sort(passes.begin(), passes.end());
        // Joins the end leaving one pass to the end entering the next, going round. The coming-in
        // half-edges are even, so + 1 is the outgoing one.
        for (size_t i = 0; i < passes.size(); ++i)
            diagram.push_back({passes[i].second + 1, passes[(i + 1) % passes.size()].second});
    }
    for (const Crossing& k : x)
        writhe += k.sign;
    Laurent bracket;
    // Bit k of state chooses the smoothing of crossing k, clear for A and set for B.
    for (long state = 0; state < (1L << n); ++state) {
        // Joins cannot be undone, so every state starts from separate half-edges.
        std::vector<int> parent(4 * n);
        for (int i = 0; i < 4 * n; ++i)
            parent[i] = i;
        auto join = [&](int a, int b) { parent[find_root(parent, a)] = find_root(parent, b); };
        for (const auto& [a, b] : diagram)
            join(a, b);
        int a_count = 0;
        for (int k = 0; k < n; ++k) {
            int oi = 4 * k, oo = oi + 1, ui = oi + 2, uo = oi + 3;
            bool smooth_a = !(state >> k & 1);
            a_count += smooth_a;
            // Counter-clockwise about the crossing: oo, uo, oi, ui when the
            // under strand turns left of the over strand, else oo, ui, oi, uo;
            // A joins the ends around the B corners, B those around the A.
            int turn_left[4] = {oo, uo, oi, ui}, turn_right[4] = {oo, ui, oi, uo};
            const int* h = x[k].sign > 0 ? turn_left : turn_right;
            if (smooth_a) {
                join(h[1], h[2]);
                join(h[3], h[0]);
            } else {
                join(h[0], h[1]);
                join(h[2], h[3]);
            }
        }
        // Each half-edge is joined once along the link and once at its crossing, so the joined
        // sets are closed loops, one root each.
        int loops = free_loops;
        for (int i = 0; i < 4 * n; ++i)
            loops += find_root(parent, i) == i;
        // A^(a - b) d^(loops - 1), d = -A^2 - A^-2.
        Laurent term{{a_count - (n - a_count), 1}};
        // One loop gives no factor d, hence the start at 1.
        for (int l = 1; l < loops; ++l)
            term = multiply(term, Laurent{{2, -1}, {-2, -1}});
        for (const auto& [p, c] : term)
            add_term(bracket, p, c);
    }
    // A kink of sign +1 has one state with two loops, A * d = -A^3 - A^-1, and one with a single
    // loop, A^-1. They sum to -A^3, and the factor -A^-3 makes it 1, as for a plain circle. An odd
    // negative writhe also leaves a nonzero remainder, so its sign is right.
    Laurent factor{{-3 * writhe, (writhe % 2) ? -1 : 1}};
    return multiply(bracket, factor);
}

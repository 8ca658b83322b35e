/*
 * Measures the current link by viewing it along a chosen direction. Both crossing functions build
 * a picture frame, cut components into edges and put pairs of edges through one test that gives a
 * sign or 0. One adds the signs between two components, the other counts the non-zero results over
 * the whole link. The edge length range reuses the edges without projecting them.
 */
#include "tests/unit/construct/link_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "knot/arena.h"

namespace {

struct Edge {
    Vector a, b;
    int component, index;
};

// Edges of component c in bead order, each with its position along it.
std::vector<Edge> edges_of(int c)
{
    std::vector<Edge> out;
    const Component& k = comps[c];
    int n = k.last - k.first + 1;
    int count = k.closed ? n : n - 1;
    for (int i = 0; i < count; ++i) {
        int from = k.first + i, to = k.first + (i + 1) % n;
        out.push_back({beads[from], beads[to], c, i});
    }
    return out;
}

// A frame (u, v) of the picture plane with d towards the viewer.
void frame(const Vector& direction, Vector& u, Vector& v, Vector& d)
{
    normalize_vector(d, direction);
    // The helper axis must stay well away from d, or the cross product shrinks towards zero before
    // it is normalised; d = (1, 0, 0) takes the y axis.
    Vector helper = std::abs(d.x) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0};
    cross_vector(u, helper, d);
    normalize_vector(u, u);
    cross_vector(v, d, u);
}

// 0 when the projected segments do not cross inside both, else the sign
// of the crossing (right-handed: over direction to under direction
// counter-clockwise gives +1).
int crossing_sign(const Edge& e, const Edge& f, const Vector& u, const Vector& v, const Vector& d)
{
    auto px = [&](const Vector& p) { return dot_vector(p, u); };
    auto py = [&](const Vector& p) { return dot_vector(p, v); };
    double ax = px(e.a), ay = py(e.a), bx = px(e.b) - ax, by = py(e.b) - ay;
    double cx = px(f.a), cy = py(f.a), dx = px(f.b) - cx, dy = py(f.b) - cy;
    double denominator = bx * dy - by * dx;
    if (denominator == 0)
        return 0;
    // Solves for the meeting point along both edges. With e from (-1, 0) to (1, 0) and f from (0,
    // -1) to (0, 1) the denominator is 4 and s = t = 0.5.
    double s = ((cx - ax) * dy - (cy - ay) * dx) / denominator;
    double t = ((cx - ax) * by - (cy - ay) * bx) / denominator;
    if (s <= 0 || s >= 1 || t <= 0 || t >= 1)
        return 0;
    Vector pe, pf, de, df;
    sub_vector(de, e.b, e.a);
    sub_vector(df, f.b, f.a);
    mult_vector(pe, s, de);
    add_vector(pe, pe, e.a);
    mult_vector(pf, t, df);
    add_vector(pf, pf, f.a);
    bool e_over = dot_vector(pe, d) > dot_vector(pf, d);
    Vector over = e_over ? de : df, under = e_over ? df : de, n;
    cross_vector(n, over, under);
    return dot_vector(n, d) > 0 ? 1 : -1;
}

}  // namespace

double linking_number(int a, int b, const Vector& direction)
{
    Vector u, v, d;
    frame(direction, u, v, d);
    int sum = 0;
    for (const Edge& e : edges_of(a))
        for (const Edge& f : edges_of(b))
            sum += crossing_sign(e, f, u, v, d);
    return sum / 2.0;
}

int crossings_along(const Vector& direction)
{
    Vector u, v, d;
    frame(direction, u, v, d);
    std::vector<Edge> all;
    for (int c = 0; c < ncomps; ++c) {
        std::vector<Edge> some = edges_of(c);
        all.insert(all.end(), some.begin(), some.end());
    }
    int count = 0;
    // Each pair is taken once. Neighbouring edges meet at their common bead, where s or t is 0 or
    // 1, so the strict bounds drop them.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (crossing_sign(all[i], all[j], u, v, d) != 0)
                ++count;
    return count;
}

void edge_length_range(int c, double& shortest, double& longest)
{
    // These starting values are also the result for a component without edges.
    shortest = 1e300;
    longest = 0;
    for (const Edge& e : edges_of(c)) {
        double l = distance_vector(e.a, e.b);
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
}

// The determinant of a knot, for tests: the Fox colouring matrix of a
// generic projection of a closed lattice walk, one row and column struck out.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "knot/vector.h"

namespace knot_determinant_detail {

// Each crossing is stored as two passes, one over and one under, sharing its number. Segment and t
// together give the order along the walk.
struct Pass {
    int segment;
    double t;  // along the segment
    int crossing;
    bool over;
};

// Gaussian elimination with partial pivoting, on a copy since the rows are overwritten. Row swaps
// may flip the sign, which the absolute value discards. For {{2, -1}, {-1, 2}} the pivots are 2
// and 1.5, giving 3.
inline double det_abs(std::vector<std::vector<double>> m)
{
    int n = (int)m.size();
    double det = 1;
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-12)
            return 0;
        std::swap(m[pivot], m[c]);
        det *= m[c][c];
        for (int r = c + 1; r < n; ++r) {
            double f = m[r][c] / m[c][c];
            for (int k = c; k < n; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    return std::fabs(det);
}

inline long knot_determinant(const std::vector<IntVector>& vertices)
{
    // The view runs along (a, b, 1), so z edges appear slanted instead of shrinking to points.
    // Unit edges on different axes then have den of size at least 0.14, well clear of the parallel
    // cutoff.
    const double a = 0.2718281828, b = 0.1414213562;
    int n = (int)vertices.size();
    auto u = [&](int i) { return vertices[i % n].x - a * vertices[i % n].z; };
    auto v = [&](int i) { return vertices[i % n].y - b * vertices[i % n].z; };
    // Points on one line of sight differ by k(a, b, 1), so this height changes by k(1 + 0.001a)
    // and still orders them by z.
    auto h = [&](int i) { return (double)vertices[i % n].z + 0.001 * vertices[i % n].x; };
    std::vector<Pass> passes;
    int crossings = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            // The first and last edges meet at vertex 0, so they are neighbours, like the pairs
            // that j = i + 2 skips.
            if (i == 0 && j == n - 1)
                continue;
            double x1 = u(i), y1 = v(i), dx1 = u(i + 1) - x1, dy1 = v(i + 1) - y1;
            double x2 = u(j), y2 = v(j), dx2 = u(j + 1) - x2, dy2 = v(j + 1) - y2;
            double den = dx1 * dy2 - dy1 * dx2;
            if (std::fabs(den) < 1e-12)
                continue;
            double t = ((x2 - x1) * dy2 - (y2 - y1) * dx2) / den;
            double s = ((x2 - x1) * dy1 - (y2 - y1) * dx1) / den;
            if (t <= 0 || t >= 1 || s <= 0 || s >= 1)
                continue;
            double hi = h(i) + t * (h(i + 1) - h(i)), hj = h(j) + s * (h(j + 1) - h(j));
            passes.push_back({i, t, crossings, hi > hj});
            passes.push_back({j, s, crossings, hj > hi});
            ++crossings;
        }
    // Fewer than two crossings always means the unknot. Returning here also guarantees an
    // under-pass for the search below.
    if (crossings < 2)
        return 1;
    std::sort(passes.begin(), passes.end(),
              [](const Pass& p, const Pass& q) { return p.segment != q.segment ? p.segment < q.segment : p.t < q.t; });
    // Arcs run from one under-pass to the next.
    int first_under = -1;
    for (size_t k = 0; k < passes.size(); ++k)
        if (!passes[k].over) {
            first_under = (int)k;
            break;
        }
    std::vector<int> over_arc(crossings), in_arc(crossings), out_arc(crossings);
    // With three crossings the first under-pass has arc 2 coming in and arc 0 going out, and a
    // full lap ends on arc 2 again.
    int arc = crossings - 1, m = (int)passes.size();  // the arc that ends at the first under-pass
    for (int step = 0; step < m; ++step) {
        const Pass& p = passes[(first_under + step) % m];
        if (p.over) {
            over_arc[p.crossing] = arc;
        } else {
            in_arc[p.crossing] = arc;
            arc = (arc + 1) % crossings;
            out_arc[p.crossing] = arc;
        }
    }
    std::vector<std::vector<double>> matrix(crossings - 1, std::vector<double>(crossings - 1, 0));
    for (int c = 0; c < crossings - 1; ++c) {
        // Values are added because one arc can play two parts at a crossing: in a simple loop the
        // over arc is also the incoming one, giving 2 - 1 = 1.
        auto add = [&](int column, double value) {
            if (column < crossings - 1)
                matrix[c][column] += value;
        };
        add(over_arc[c], 2);
        add(in_arc[c], -1);
        add(out_arc[c], -1);
    }
    // The entries are integers, so rounding only removes floating-point error; a trefoil gives 3.
    return std::lround(det_abs(matrix));
}

}  // namespace knot_determinant_detail

using knot_determinant_detail::knot_determinant;

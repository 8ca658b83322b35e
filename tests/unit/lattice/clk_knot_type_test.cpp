// The knot type never changes under the moves: every sampled conformation
// of a trefoil has determinant 3 and of an unknot 1, computed here from a
// generic projection by Fox colouring; a shrinking run never takes the
// trefoil below its 24 lattice edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice_fixture.h"
#include "runtime/random.h"

namespace {

struct Pass {
    int segment;
    double t;  // along the segment
    int crossing;
    bool over;
};

double det_abs(std::vector<std::vector<double>> m)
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

// |det| of the Fox colouring matrix, one row and column struck out.
long knot_determinant(const std::vector<IntVector>& vertices)
{
    const double a = 0.2718281828, b = 0.1414213562;
    int n = (int)vertices.size();
    auto u = [&](int i) { return vertices[i % n].x - a * vertices[i % n].z; };
    auto v = [&](int i) { return vertices[i % n].y - b * vertices[i % n].z; };
    auto h = [&](int i) { return (double)vertices[i % n].z + 0.001 * vertices[i % n].x; };
    std::vector<Pass> passes;
    int crossings = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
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
        auto add = [&](int column, double value) {
            if (column < crossings - 1)
                matrix[c][column] += value;
        };
        add(over_arc[c], 2);
        add(in_arc[c], -1);
        add(out_arc[c], -1);
    }
    return std::lround(det_abs(matrix));
}

std::vector<IntVector> ring_vertices(const LatticeKnot* clk)
{
    std::vector<IntVector> points;
    const LatticeEdge* e = clk->first->first;
    for (int k = 0; k < clk->first->nedges; ++k, e = e->next)
        points.push_back(e->start);
    return points;
}

TEST(KnotType, DeterminantOfTheTestRoutine)
{
    EXPECT_EQ(knot_determinant(walk_points("EDDWWUSUEEENDNWWSSSUUNND")), 3);
    EXPECT_EQ(knot_determinant(walk_points("NNEESSWW")), 1);
}

TEST(KnotType, MovesKeepTheDeterminant)
{
    struct Case {
        const char* walk;
        bool (*step)(LatticeKnot*);
        long determinant;
    };
    const Case cases[] = {
        {"EDDWWUSUEEENDNWWSSSUUNND", bfacf_step, 3},
        {"EDDWWUSUEEENDNWWSSSUUNND", kjc_step, 3},
        {"NNNEEESSSWWW", bfacf_step, 1},
    };
    set_lattice_size(64, 64, 64);
    int32_t saved_state = rand_state;
    set_rand_state(31);
    for (const Case& c : cases) {
        set_default_nedge_limits(0, 60);
        LatticeKnot* clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk);
        use_z_quietly(clk, 0.2134);
        for (int batch = 0; batch < 150; ++batch) {
            for (int a = 0; a < 400; ++a)
                c.step(clk);
            ASSERT_EQ(knot_determinant(ring_vertices(clk)), c.determinant) << c.walk << " batch " << batch;
        }
        expect_sound_knot(clk);
        clk_free_knot(clk);
    }
    set_default_nedge_limits(0, 2000000000);
    set_lattice_size(256, 256, 256);
    set_rand_state(saved_state);
}

TEST(KnotType, ShrinkingNeverGoesBelowTheTrefoilsLength)
{
    set_lattice_size(64, 64, 64);
    LatticeKnot* clk = knot_from_walk("EDDWWUSUEEENDNWWSSSUUNND");
    ASSERT_TRUE(clk);
    int32_t saved_state = rand_state;
    set_rand_state(8);
    for (double z : {0.3, 0.02}) {  // grow, then shrink hard
        use_z_quietly(clk, z);
        int least = clk->nedges;
        for (int a = 0; a < 300000; ++a) {
            bfacf_step(clk);
            least = std::min(least, (int)clk->nedges);
        }
        EXPECT_GE(least, 24);
    }
    EXPECT_EQ(knot_determinant(ring_vertices(clk)), 3);
    clk_free_knot(clk);
    set_lattice_size(256, 256, 256);
    set_rand_state(saved_state);
}

}  // namespace

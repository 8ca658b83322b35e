// Lines, unknots, Hopf fibres and the tour: fibres over two points link
// once, a circle's sense follows the sign of its count, and the tour is the
// greedy nearest-neighbour order with its tie rule, whatever the layout.
#include "construct/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/test_links.h"

namespace {

class LinesTest : public testing::Test {
protected:
    void TearDown() override
    {
        reset_line_options();
        memory_clear();
        nbeads = ncomps = 0;
    }
};

TEST_F(LinesTest, TwoHopfFibresLinkOnce)
{
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"hopf 90 0", "hopf 90 90"},     {"hopf 90 0", "hopf 30 200"},
        {"hopf 1 1 1", "hopf -1 0.5 -2"}, {"hopf 150 10", "hopf 170 10"},
        {"hopf 45 0", "hopf 135 180"},
    };
    int sign = 0;
    for (const Case& c : cases) {
        run_lines({"new = 0", c.first, c.second});
        ASSERT_EQ(ncomps, 2) << c.first << " / " << c.second;
        int lk = component_linking_number(0, 1);
        EXPECT_EQ(abs(lk), 1) << c.first << " / " << c.second;
        if (!sign)
            sign = lk;
        EXPECT_EQ(lk, sign) << "the Hopf fibration links all its fibres alike";
    }
}

TEST_F(LinesTest, HopfFibreBeadsLieOnTheProjectedGreatCircle)
{
    run_lines({"hopf 90 0"});
    ASSERT_EQ(nbeads, 80);
    EXPECT_NEAR(beads[20].x, 0, 1e-12);
    EXPECT_NEAR(beads[20].y, 2 + 2 * sqrt(2.0), 1e-12);  // 4.828
    EXPECT_NEAR(beads[20].z, 0, 1e-12);
    // Back through the stereographic map (scale 2 from (0, 0, 0, 1)) every
    // bead lies on the unit 3-sphere's great circle over the point (1, 0, 0).
    for (int b = 0; b < nbeads; ++b) {
        const Vector& p = beads[b];
        double r2 = (p.x * p.x + p.y * p.y + p.z * p.z) / 4;
        double w = (r2 - 1) / (r2 + 1);
        double x = p.x / 2 * (1 - w), y = p.y / 2 * (1 - w), z = p.z / 2 * (1 - w);
        EXPECT_NEAR(x * x + y * y + z * z + w * w, 1, 1e-12);
        // The fibre over (1, 0, 0): m = t, so x = z and y = w.
        EXPECT_NEAR(x, z, 1e-12) << b;
        EXPECT_NEAR(y, w, 1e-12) << b;
    }
}

TEST_F(LinesTest, HopfOverEveryBeadSkipsTheProjectionPoint)
{
    run_lines({"line number 4", "line direction 1 0 0", "line -1 0 0"});
    ASSERT_EQ(nbeads, 4);  // the second bead is the origin
    execute_command_text("hopf");
    EXPECT_EQ(ncomps, 3);
    EXPECT_EQ(nbeads, 3 * 80);
    EXPECT_EQ(params.new_, 1);
}

// The signed area of the projected circle: positive counter-clockwise.
static double signed_area()
{
    double a = 0;
    for (int i = 0; i < nbeads; ++i) {
        const Vector &p = beads[i], &q = beads[(i + 1) % nbeads];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

TEST_F(LinesTest, UnknotSenseAndSize)
{
    struct Case {
        const char* line;
        int beads;
        double area_sign;
        double radius;
    };
    const Case cases[] = {
        {"unknot 40 5", 40, 1, 5},   {"unknot -40 5", 40, -1, 5}, {"unknot 2", 80, 1, 8.25},
        {"unknot -2 3", 80, -1, 3},  {"unknot 30 0", 30, 1, 8.25},
    };
    for (const Case& c : cases) {
        run_lines({c.line});
        ASSERT_EQ(nbeads, c.beads) << c.line;
        EXPECT_GT(signed_area() * c.area_sign, 0) << c.line;
        for (int b = 0; b < nbeads; ++b)
            EXPECT_NEAR(length_vector(beads[b]), c.radius, 1e-12) << c.line;
    }
    // A circle about a normal lies in the plane through the centre
    // perpendicular to it.
    run_lines({"unknot 24 2 1 2 3 1 1 1"});
    for (int b = 0; b < nbeads; ++b) {
        Vector d{beads[b].x - 1, beads[b].y - 2, beads[b].z - 3};
        EXPECT_NEAR(length_vector(d), 2, 1e-12);
        EXPECT_NEAR(d.x + d.y + d.z, 0, 1e-12);
    }
}

// The order the tour must give, found the plain way.
static std::vector<int> greedy_order(const std::vector<Vector>& p)
{
    std::vector<int> order{0};
    std::vector<bool> used(p.size());
    used[0] = true;
    for (size_t c = 1; c < p.size(); ++c) {
        double best = 1e19;
        int pick = -1;
        for (size_t i = 0; i < p.size(); ++i)
            if (!used[i] && distance_vector(p[order.back()], p[i]) < best) {
                best = distance_vector(p[order.back()], p[i]);
                pick = (int)i;
            }
        used[pick] = true;
        order.push_back(pick);
    }
    return order;
}

TEST_F(LinesTest, TourIsTheGreedyOrderWhateverTheLayout)
{
    set_rand_state(12345);
    struct Layout {
        const char* name;
        std::vector<Vector> points;
    };
    std::vector<Layout> layouts;
    std::vector<Vector> cloud, flat, row, clumps, lattice, far;
    for (int i = 0; i < 1500; ++i)
        cloud.push_back({rand_real(-10, 10), rand_real(-10, 10), rand_real(-10, 10)});
    for (int i = 0; i < 800; ++i)
        flat.push_back({rand_real(-3, 3), rand_real(-50, 50), 2});
    for (int i = 0; i < 500; ++i)
        row.push_back({(double)((i * 37) % 500), 0, 0});
    for (int i = 0; i < 900; ++i) {
        double cx = (i % 3) * 100;
        clumps.push_back({cx + rand_real(0, 0.01), rand_real(0, 0.01), rand_real(0, 0.01)});
    }
    // Equal distances everywhere: the lowest index must win each tie.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k)
                lattice.push_back({(double)((i * 5) % 8), (double)j, (double)((k * 3) % 8)});
    lattice.push_back(lattice[17]);  // and a bead twice
    for (int i = 0; i < 300; ++i)
        far.push_back({rand_real(-1, 1) * pow(10, i % 7), rand_real(-1, 1), 0});
    layouts = {{"cloud", cloud}, {"flat", flat},       {"row", row},
               {"clumps", clumps}, {"lattice", lattice}, {"far", far}};
    for (const Layout& l : layouts) {
        std::vector<Vector> out(l.points.size());
        nearest_neighbour_tour(l.points.data(), out.data(), (int)l.points.size());
        std::vector<int> order = greedy_order(l.points);
        for (size_t c = 0; c < out.size(); ++c)
            ASSERT_TRUE(equal_vector(out[c], l.points[order[c]])) << l.name << " position " << c;
    }
}

TEST_F(LinesTest, TourTakesBeadsAtInfinityLastInTheirOrder)
{
    const double inf = INFINITY, nan = NAN;
    const std::vector<Vector> p = {{0, 0, 0}, {inf, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {2, 0, 0}};
    std::vector<Vector> out(p.size());
    nearest_neighbour_tour(p.data(), out.data(), (int)p.size());
    EXPECT_EQ(out[1].x, 1);
    EXPECT_EQ(out[2].x, 2);
    EXPECT_EQ(out[3].x, inf);
    EXPECT_TRUE(std::isnan(out[4].x));
    // Finite beads whose extent overflows a double: still the greedy order.
    const std::vector<Vector> wide = {{0, 0, 0}, {-1e308, 0, 0}, {1e308, 0, 0}, {1, 0, 0}};
    nearest_neighbour_tour(wide.data(), out.data(), 4);
    EXPECT_EQ(out[1].x, 1);
    EXPECT_EQ(out[2].x, -1e308);
    EXPECT_EQ(out[3].x, 1e308);
}

TEST_F(LinesTest, TspVisitsAScrambledRowInOrder)
{
    // Bead 0 at one end, the rest shuffled: the tour walks the row.
    std::vector<Vector> row;
    std::vector<int> place(60);
    std::iota(place.begin(), place.end(), 0);
    set_rand_state(99);
    for (int i = 59; i > 1; --i)
        std::swap(place[i], place[1 + rand_integer(0, i)]);
    for (int i : place)
        row.push_back({1.5 * i, 0.01 * (i % 2), 0});
    make_link({{std::vector<Vector>(row.begin(), row.begin() + 25), 1},
               {std::vector<Vector>(row.begin() + 25, row.end()), 0}});
    Vector* before = beads;
    execute_command_text("tsp");
    EXPECT_NE(beads, before);  // the tour is written into the other array
    for (int i = 0; i < 60; ++i)
        EXPECT_DOUBLE_EQ(beads[i].x, 1.5 * i) << i;
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(comps[0].last, 24);
    EXPECT_EQ(comps[1].closed, 0);
}

}  // namespace

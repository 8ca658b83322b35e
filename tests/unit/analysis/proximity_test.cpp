// The proximity map's mathematics: the four distances, the packed matrix,
// the bead limit's complaint, the heat maps and the cursor's steps.
#include "analysis/proximity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "runtime/parameter_table.h"

namespace {

class ProximityTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        map_mode = MAP_EDGES;
        map_bead_limit = 1500;
        map_reported_count = -1;
        map_cldist = 20;
        map_step_size = 0.2;
        map_steps = 9;
        hide_map_cursor();
    }
    void TearDown() override
    {
        nbeads = ncomps = 0;
        map_mode = MAP_EDGES;
        map_bead_limit = 1500;
        select_heatmap(0);
        set_parameter_defaults();
    }
};

// A knotted closed curve and an open arc: every kind of neighbour.
void make_test_link()
{
    make_link({{torus_knot_beads(23, 2, 3), 1},
               {{{0, 0, 9}, {1.3, 0.2, 9.4}, {2.1, 1.7, 8.6}, {0.2, 2.5, 9.9}}, 0}});
}

TEST_F(ProximityTest, TheMatrixIsSymmetricWithAZeroDiagonalInEveryMode)
{
    make_test_link();
    for (int mode : {MAP_EDGES, MAP_BEADS, MAP_LATTICE, MAP_ANGLE}) {
        SCOPED_TRACE(mode);
        map_mode = mode;
        recompute_proximity_map_now();
        ASSERT_TRUE(map_matrix_ready());
        ASSERT_EQ(matrix_beads, nbeads);
        int n = nbeads;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(stored_distance(i, i), 0.0);
            EXPECT_EQ(proximity_distance(i, i), 0.0);
            for (int j = i + 1; j < n; ++j) {
                EXPECT_EQ(stored_distance(i, j), stored_distance(j, i));
                EXPECT_EQ(proximity_distance(i, j), proximity_distance(j, i)) << i << " " << j;
                // Stored in single precision except for the angle kind.
                double fresh = proximity_distance(i, j);
                EXPECT_EQ(stored_distance(i, j), mode == MAP_ANGLE ? fresh : (double)(float)fresh);
            }
        }
    }
}

TEST_F(ProximityTest, TheFourDistancesOfARectangle)
{
    // Edges 0 and 2 (and the tangents of beads 1 and 3) are parallel, 2 apart.
    make_closed_link({{{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}});
    struct Case {
        int mode, i, j;
        double distance;
    };
    const Case cases[] = {
        {MAP_EDGES, 0, 2, 2},           {MAP_EDGES, 0, 1, 0},
        {MAP_BEADS, 0, 2, std::sqrt(13)}, {MAP_BEADS, 1, 3, std::sqrt(13)},
        {MAP_LATTICE, 0, 2, 5},         {MAP_ANGLE, 1, 3, 0},
        {MAP_ANGLE, 0, 1, 3},  // tangents at right angles: (1 - 0) * 3
        {16, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.i << ", " << c.j);
        map_mode = c.mode;
        EXPECT_NEAR(proximity_distance(c.i, c.j), c.distance, 1e-12);
    }
}

TEST_F(ProximityTest, TheLatticeDistanceRoundsEachAxisHalvesAwayFromZero)
{
    make_closed_link({{{0, 0, 0}, {2.5, -0.4, 1.49}, {-1.5, 0.6, 0}, {0, 0, 3}}});
    map_mode = MAP_LATTICE;
    EXPECT_EQ(proximity_distance(0, 1), 3 + 0 + 1);
    EXPECT_EQ(proximity_distance(0, 2), 2 + 1 + 0);
    EXPECT_EQ(proximity_distance(1, 2), 4 + 1 + 1);
}

TEST_F(ProximityTest, ParallelEdgesHaveNoAngleDistanceHoweverFarApart)
{
    make_closed_link({{{0, 0, 0}, {1, 0, 0}, {1, 50, 0}, {0, 50, 0}}});
    map_mode = MAP_ANGLE;
    EXPECT_EQ(proximity_distance(1, 3), 0);
    map_mode = MAP_BEADS;
    EXPECT_GT(proximity_distance(1, 3), 49);
}

TEST_F(ProximityTest, FewerThanFourBeadsComputeNothing)
{
    make_closed_link({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    recompute_proximity_map_now();
    EXPECT_FALSE(map_matrix_ready());
}

TEST_F(ProximityTest, TheBeadLimitIsReportedOncePerBeadCountUnlessAsked)
{
    make_closed_link({circle_beads(1501, 200)});
    std::string first = printed_by([] { compute_proximity_map(); });
    EXPECT_NE(first.find("map: too many beads!"), std::string::npos);
    EXPECT_NE(first.find("only allowing 1500 but you have 1501, use `map nbeads NEWMAX' to "
                         "increase limit"),
              std::string::npos);
    EXPECT_FALSE(map_matrix_ready());
    EXPECT_EQ(printed_by([] { compute_proximity_map(); }), "");
    // An explicit command reports it again.
    EXPECT_NE(printed_by([] { recompute_proximity_map_now(); }).find("too many beads"),
              std::string::npos);
    map_bead_limit = 2000;
    EXPECT_EQ(printed_by([] { compute_proximity_map(); }), "");
    EXPECT_TRUE(map_matrix_ready());
}

TEST_F(ProximityTest, ANewBeadCountHidesTheCursor)
{
    make_test_link();
    recompute_proximity_map_now();
    map_cursor_shown = 1;
    map_cursor_i = 5;
    map_cursor_j = 7;
    recompute_proximity_map_now();  // same count: the cursor stays
    EXPECT_EQ(map_cursor_shown, 1);
    EXPECT_EQ(map_cursor_i, 5);
    make_closed_link({trefoil_beads(30)});
    recompute_proximity_map_now();
    EXPECT_EQ(map_cursor_shown, 0);
    EXPECT_EQ(map_cursor_i, 0);
    EXPECT_EQ(map_cursor_j, 0);
}

TEST_F(ProximityTest, PageUpAndDownStepToTheFarthestAndNearestNeighbour)
{
    // Every bead at the origin but bead 2 at y = 10 and bead 6 at y = -10:
    // (2, 6) is the one cell at 20, its row and column neighbours at 10.
    std::vector<Vector> ring(8, Vector{0, 0, 0});
    ring[2] = {0, 10, 0};
    ring[6] = {0, -10, 0};
    make_closed_link({ring});
    map_mode = MAP_BEADS;
    recompute_proximity_map_now();
    struct Case {
        int i, j;
        bool up;
        int to_i, to_j;
    };
    const Case cases[] = {
        {1, 5, true, 2, 6},
        {2, 6, true, 2, 6},    // already the largest of its neighbourhood: it stays
        {2, 6, false, 1, 5},   // equal smallest: the first examined
        {3, 6, false, 3, 5},
        {0, 0, false, 7, 7},   // rows and columns wrap round
        {7, 1, true, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << ", " << c.j << (c.up ? " up" : " down"));
        map_cursor_i = c.i;
        map_cursor_j = c.j;
        map_step_cursor(c.up);
        EXPECT_EQ(map_cursor_i, c.to_i);
        EXPECT_EQ(map_cursor_j, c.to_j);
    }
}

TEST_F(ProximityTest, HeatMapsColourByTheirDistances)
{
    double rgb[3];
    map_cldist = 10;
    heat_grey(2.5, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], 0.75);
    EXPECT_DOUBLE_EQ(rgb[2], 0.75);
    heat_grey(30, rgb);
    EXPECT_DOUBLE_EQ(rgb[1], 0);
    heat_hue(0, rgb);  // hue map_hstart at full value: red
    EXPECT_DOUBLE_EQ(rgb[0], 1);
    EXPECT_DOUBLE_EQ(rgb[1], 0);
    EXPECT_DOUBLE_EQ(rgb[2], 0);
    heat_hue(10, rgb);  // clamped: black
    EXPECT_DOUBLE_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    // Steps of 0.2, nine of them: step k is red (9 - k) / 9, blue k / 9.
    struct Step {
        double d, red, blue;
    };
    for (const Step& s : {Step{0.1, 1, 0}, Step{0.7, 6 / 9.0, 3 / 9.0}, Step{1.85, 0, 1},
                          Step{1.99, 0, 1}, Step{2.01, 0, 0}}) {
        SCOPED_TRACE(s.d);
        heat_steps(s.d, rgb);
        EXPECT_NEAR(rgb[0], s.red, 1e-12);
        EXPECT_EQ(rgb[1], 0);
        EXPECT_NEAR(rgb[2], s.blue, 1e-12);
    }
    map_band_centre = 8;
    map_band_width = 2.5;
    heat_band(8, rgb);  // in the band's middle: red at full value
    EXPECT_DOUBLE_EQ(rgb[0], 1);
    heat_band(20, rgb);
    EXPECT_DOUBLE_EQ(rgb[0] + rgb[1] + rgb[2], 0);
}

TEST_F(ProximityTest, OnlyFiveHeatMapsCanBeSelected)
{
    EXPECT_TRUE(select_heatmap(3));
    EXPECT_EQ(heat_colour, heat_steps);
    EXPECT_EQ(heatmap_bits, 8);
    EXPECT_FALSE(select_heatmap(5));
    EXPECT_FALSE(select_heatmap(-1));
    EXPECT_EQ(heatmap_number, 3);
    EXPECT_EQ(heat_colour, heat_steps);
}

}  // namespace

// The geometric measurements on shapes with known answers: regular
// polygons, circles and straight chains.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/geometry.h"
#include "knot/arena.h"
#include "knot/clearance.h"

namespace {

// n beads of a regular polygon of circumradius r about the centre, in the
// plane z = centre.z.
std::vector<Vector> polygon(int n, double r, Vector centre = {0, 0, 0})
{
    // The height goes straight into circle_beads, so the loop below has only x and y left to
    // shift.
    std::vector<Vector> beads = circle_beads(n, r, centre.z);
    for (Vector& b : beads) {
        b.x += centre.x;
        b.y += centre.y;
    }
    return beads;
}

class Geometry : public testing::Test {
protected:
    void SetUp() override { start_command_lines(); }
};

TEST_F(Geometry, EdgeStatisticsOfPolygonsAndChains)
{
    struct Case {
        const char* name;
        Piece piece;
        // The ratio is the longest edge over the shortest, so 1 stands for equal edges.
        double total, mean, ratio;
    };
    // A regular n-gon of circumradius r has sides of 2 r sin(pi / n): the 100-gon of radius 5 has
    // a mean edge of 10 sin(pi / 100) and a hundred times that in total. Three beads at 0, 1 and 2
    // that are closed gain an edge of length 2 back to the start, giving a total of 4, a mean of
    // 4/3 and a ratio of 2.
    const Case cases[] = {
        {"triangle of radius 1", {polygon(3, 1), 1}, 3 * std::sqrt(3.0), std::sqrt(3.0), 1},
        {"hexagon of radius 2", {polygon(6, 2), 1}, 12, 2, 1},
        {"100-gon of radius 5", {polygon(100, 5), 1}, 1000 * std::sin(M_PI / 100),
         10 * std::sin(M_PI / 100), 1},
        // An open chain of n beads has n - 1 edges.
        {"open chain of 5 unit edges", {line_beads(6), 0}, 5, 1, 1},
        {"closed: the way back counts", {line_beads(3), 1}, 4, 4.0 / 3, 2},
        {"open square: three edges", {square_beads(2), 0}, 6, 2, 1},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        double ratio = 0, mean = 0, total = 0;
        // The total comes back twice, as the return value and through the last pointer, and both
        // are checked. With a single component it must also equal the length of the whole link.
        double result = component_edge_stats(false, 0, &ratio, &mean, &total);
        EXPECT_NEAR(result, c.total, 1e-9) << c.name;
        EXPECT_NEAR(total, c.total, 1e-9) << c.name;
        EXPECT_NEAR(mean, c.mean, 1e-9) << c.name;
        EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.name;
        EXPECT_NEAR(knot_length(), c.total, 1e-9) << c.name;
    }
}

TEST_F(Geometry, EdgeStatisticsPrintTheLongestAndShortestEdges)
{
    // A closed 1 by 3 rectangle has edges 1, 3, 1, 3, so the total is 8 and the average 2. Both
    // extremes occur twice, and the numbers in brackets show that the first of equal edges is
    // reported: edge 0 for the minimum, edge 1 for the maximum.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}}, 1}});
    testing::internal::CaptureStdout();
    // All three results may be null when just the printed line is wanted.
    component_edge_stats(true, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "#0: Nb 4  tot 8.000000 aspect 1.41      min 1.000000 (0) max 3.000000 (1) "
              "max/min = 3.000000 aver 2.000000\n");
}

TEST_F(Geometry, CentroidsAndRadiiOfGyration)
{
    struct Case {
        const char* name;
        Piece piece;
        Vector centroid;
        double gyration;
    };
    const Case cases[] = {
        {"polygon about the origin", {polygon(12, 3), 1}, {0, 0, 0}, 3},
        {"polygon moved away", {polygon(7, 2, {1, -2, 5}), 1}, {1, -2, 5}, 2},
        // n equally spaced beads: the variance of 0 .. n-1 is (n^2 - 1) / 12.
        {"straight chain of 5", {line_beads(5), 0}, {2, 0, 0}, std::sqrt(24.0 / 12)},
        {"straight chain of 10", {line_beads(10, 1, 1), 0}, {4.5, 1, 1}, std::sqrt(99.0 / 12)},
        {"one bead", {{{4, 4, 4}}, 0}, {4, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        // The start value matches no expected centroid, so a call that writes nothing fails the
        // checks. The -1 in mean_square serves the same end, as a mean square can't be negative.
        Vector centroid{9, 9, 9};
        component_centroid(centroid, 0);
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-9) << c.name;
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-9) << c.name;
        EXPECT_NEAR(centroid.z, c.centroid.z, 1e-9) << c.name;
        double mean_square = -1;
        EXPECT_NEAR(component_gyration_radius(0, &mean_square), c.gyration, 1e-9) << c.name;
        EXPECT_NEAR(mean_square, c.gyration * c.gyration, 1e-9) << c.name;
        EXPECT_NEAR(first_component_gyration_radius(), c.gyration, 1e-9) << c.name;
    }
    // The last case left one component, so indices 1 and -1 are both out of range and the vector
    // must keep its old contents.
    Vector untouched{7, 8, 9};
    component_centroid(untouched, 1);
    component_centroid(untouched, -1);
    EXPECT_EQ(untouched.x, 7);
    EXPECT_EQ(untouched.z, 9);
    // With no component at all the radius is 0, not the result of a division by zero beads.
    make_link({});
    EXPECT_EQ(first_component_gyration_radius(), 0);
}

TEST_F(Geometry, RadialAndOriginExtents)
{
    struct Case {
        const char* name;
        Piece piece;
        double radial_max, radial_min, origin_max, origin_min;
    };
    // The radial extent looks at beads only and ignores z: the square lifted to z = 3 gives 2 for
    // both ends. The origin distance is spatial, and its minimum runs over whole edges: the side
    // midpoints lie sqrt(2) from the axis, hence sqrt(2 + 9), while the corners give sqrt(4 + 9).
    // In the last chain no bead is at the origin, but the first edge passes through it, so the
    // minimum is 0.
    const Case cases[] = {
        // The edges of an n-gon come within r cos(pi / n) of its centre.
        {"square of radius 2 about the origin", {polygon(4, 2, {0, 0, 3}), 1}, 2, 2,
         std::sqrt(13.0), std::sqrt(2.0 + 9)},
        {"hexagon in the plane", {polygon(6, 1), 1}, 1, 1, 1, std::cos(M_PI / 6)},
        {"chain through the origin", {{{-2, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 0}, 5, 2, 5, 0},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        double high = -1, low = -1;
        EXPECT_NEAR(knot_radial_extent(&high, &low), c.radial_max, 1e-9) << c.name;
        EXPECT_NEAR(high, c.radial_max, 1e-9) << c.name;
        EXPECT_NEAR(low, c.radial_min, 1e-9) << c.name;
        EXPECT_NEAR(origin_distance_extremes(high, low), c.origin_max, 1e-9) << c.name;
        EXPECT_NEAR(high, c.origin_max, 1e-9) << c.name;
        EXPECT_NEAR(low, c.origin_min, 1e-9) << c.name;
    }
    make_link({});
    double high = -1, low = -1;
    EXPECT_EQ(origin_distance_extremes(high, low), 0);  // no edge: no nan
    EXPECT_EQ(low, 0);
    // Both output pointers may be null, and an empty link yields 0.
    EXPECT_EQ(knot_radial_extent(nullptr, nullptr), 0);
}

TEST_F(Geometry, BendAnglesOfPolygonsAndStraightChains)
{
    struct Case {
        const char* name;
        Piece piece;
        std::string printed;
    };
    // In the printed triples the bead with the angle stands between its two neighbours; on a
    // closed piece bead 0 has the last bead as its predecessor. The ends of an open chain have no
    // angle, so the bent chain averages 180 at bead 1 and 90 at bead 2 to 135.
    const Case cases[] = {
        {"straight chain: 180 at every inner bead", {line_beads(6), 0},
         "#0: min 180.000000 (0<--1-->2)   max 180.000000 (0<--1-->2)  max/min 1.000000  aver "
         "180.000000\n"},
        {"square: 90 everywhere, the first bead wins", {square_beads(2), 1},
         "#0: min 90.000000 (3<--0-->1)   max 90.000000 (3<--0-->1)  max/min 1.000000  aver "
         "90.000000\n"},
        // Ties keep the first bead; the largest starts at the second bead.
        {"square chain bent once", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 0},
         "#0: min 90.000000 (1<--2-->3)   max 180.000000 (0<--1-->2)  max/min 2.000000  aver "
         "135.000000\n"},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        testing::internal::CaptureStdout();
        component_bend_stats(0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
    }
    // Collinear beads give exactly 180 even when rounding pushes the cosine
    // past -1.
    make_link({{{{0, 0, 0}, {0.1, 0.2, 0.3}, {0.3, 0.6, 0.9}}, 0}});
    double angle = bead_bend_angle(1);
    EXPECT_FALSE(std::isnan(angle));
    // The tolerance is wider than the 1e-9 used elsewhere because the arc cosine is steep near -1:
    // a cosine off by 1e-16 already moves the angle by about 8e-7 degrees.
    EXPECT_NEAR(angle, 180, 1e-6);
}

TEST_F(Geometry, EdgePairDistances)
{
    struct Case {
        const char* name;
        Piece piece;
        double total, smallest;
    };
    // Edges that share a bead don't count as a pair. In a triangle every two edges do, so the
    // total is 0 and the smallest distance comes back as -1.
    const Case cases[] = {
        // The two pairs of opposite sides, each the side apart.
        {"square of side 3", {square_beads(3), 1}, 6, 3},
        {"triangle: no pair", {polygon(3, 1), 1}, 0, -1},
        // Edges 0-1 and 2-3 of a straight chain: one unit apart.
        {"open chain of four beads", {line_beads(4), 0}, 1, 1},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        EXPECT_NEAR(total_edge_distance(), c.total, 1e-9) << c.name;
        EXPECT_NEAR(smallest_edge_pair_distance(-1), c.smallest, 1e-9) << c.name;
    }
}

TEST_F(Geometry, EquilateralMeasure)
{
    // Equal edges: no deviation and an infinite ratio.
    make_link({{square_beads(2), 1}});
    testing::internal::CaptureStdout();
    // Exact equality works here, since infinity compares equal to itself.
    EXPECT_EQ(equilateral_measure(), std::numeric_limits<double>::infinity());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ratio is inf log(ratio) is inf OK "), std::string::npos) << printed;
    // Two components, or one open: refused.
    make_link({{polygon(8, 2), 1}, {polygon(4, 1, {10, 0, 0}), 1}});
    testing::internal::CaptureStdout();
    // A refusal returns -1, which can't be confused with the infinity of a perfect polygon.
    EXPECT_EQ(equilateral_measure(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Must be a proper knot.\n");
    make_link({{polygon(8, 2), 0}});
    forget_previous_complaint();
    // This capture just keeps the output out of the test log; its text is not checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(equilateral_measure(), -1);
    testing::internal::GetCapturedStdout();
}

}  // namespace

// Torus knots and links against what a torus knot is: gcd(p, q) closed
// components of N/gcd beads on the torus surface, the crossing number of
// the standard projection, the components' linking numbers, and the
// enumeration by crossing number; component turns and rotation senses.
#include "construct/torus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

#include "analysis/crossings.h"
#include "construct/component_rotation.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_links.h"

namespace {

class TorusTest : public testing::Test {
protected:
    void TearDown() override
    {
        set_torus_function(0);
        reset_rotation_senses_quietly();
        memory_clear();
        nbeads = ncomps = 0;
    }
    static void reset_rotation_senses_quietly()
    {
        testing::internal::CaptureStdout();
        reset_rotation_senses();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(TorusTest, ComponentsBeadsAndTheTorusSurface)
{
    struct Case {
        int p, q, n;
        double R, d;
    };
    const Case cases[] = {{2, 3, 81, 8.25, 2.75}, {2, 4, 80, 8.25, 2.75}, {3, 3, 90, 8.25, 2.75},
                          {4, 6, 120, 6, 3},      {3, 5, 99, 10, 1},      {6, 9, 90, 7, 2},
                          {5, 1, 50, 8, 2}};
    for (const Case& c : cases) {
        std::string line = "torus " + std::to_string(c.p) + " " + std::to_string(c.q) + " " +
                           std::to_string(c.n) + " " + std::to_string(c.R) + " " +
                           std::to_string(c.d);
        run_lines({line.c_str()});
        SCOPED_TRACE(line);
        int g = std::gcd(c.p, c.q);
        ASSERT_EQ(ncomps, g);
        ASSERT_EQ(nbeads, c.n / g * g);
        for (int k = 0; k < g; ++k) {
            EXPECT_EQ(comps[k].closed, 1);
            EXPECT_EQ(comps[k].last - comps[k].first + 1, c.n / g);
        }
        for (int b = 0; b < nbeads; ++b) {
            double rho = hypot(beads[b].x, beads[b].y);
            EXPECT_NEAR(hypot(rho - c.R, beads[b].z), c.d, 1e-9) << "bead " << b;
        }
        // No two beads coincide: every component is its own strand.
        for (int a = 0; a < nbeads; ++a)
            for (int b = a + 1; b < nbeads; ++b)
                ASSERT_GT(distance_vector(beads[a], beads[b]), 1e-6) << a << " " << b;
    }
}

// T(p, q) with p < q drawn on the standard torus shows q (p - 1) crossings
// seen along z, which is min(p (q - 1), q (p - 1)).
TEST_F(TorusTest, TheStandardProjectionHasTheCrossingNumber)
{
    struct Case {
        int p, q, n;
    };
    const Case cases[] = {{2, 3, 81}, {2, 5, 121}, {3, 4, 151}, {3, 5, 201},
                          {2, 7, 163}, {4, 5, 241}, {3, 7, 253}};
    for (const Case& c : cases) {
        std::string line =
            "torus " + std::to_string(c.p) + " " + std::to_string(c.q) + " " + std::to_string(c.n);
        run_lines({line.c_str()});
        int expected = std::min(c.p * (c.q - 1), c.q * (c.p - 1));
        EXPECT_EQ(count_projection_crossings(Vector{0, 0, 1}), expected) << line;
        // The mirror image has as many.
        line = "torus " + std::to_string(c.p) + " -" + std::to_string(c.q) + " " +
               std::to_string(c.n);
        run_lines({line.c_str()});
        EXPECT_EQ(count_projection_crossings(Vector{0, 0, 1}), expected) << line;
    }
}

TEST_F(TorusTest, LinkComponentsLinkPQOverGSquaredTimes)
{
    struct Case {
        int p, q, n;
    };
    const Case cases[] = {{2, 2, 80}, {2, 4, 120}, {3, 3, 99}, {2, 6, 160}, {4, 6, 240}};
    for (const Case& c : cases) {
        int g = std::gcd(c.p, c.q), expected = (c.p / g) * (c.q / g);
        int first_sign = 0;
        for (int mirror : {1, -1}) {
            std::string line = "torus " + std::to_string(c.p) + " " + std::to_string(mirror * c.q) +
                               " " + std::to_string(c.n);
            run_lines({line.c_str()});
            ASSERT_EQ(ncomps, g) << line;
            for (int a = 0; a < g; ++a)
                for (int b = a + 1; b < g; ++b) {
                    int lk = component_linking_number(a, b);
                    EXPECT_EQ(abs(lk), expected) << line << ": components " << a << ", " << b;
                    if (!first_sign)
                        first_sign = lk > 0 ? 1 : -1;
                    // Every pair links alike; the mirror image the other way.
                    EXPECT_EQ(lk > 0 ? 1 : -1, mirror * first_sign) << line;
                }
        }
    }
}

TEST_F(TorusTest, EnumerationByCrossingNumber)
{
    const int pairs[][2] = {{1, 1}, {2, 2}, {2, 3}, {2, 4},  {2, 5},  {2, 6},  {3, 3},
                            {2, 7}, {2, 8}, {3, 4}, {2, 9},  {2, 10}, {3, 5},  {2, 11},
                            {2, 12}, {3, 6}, {4, 4}, {2, 13}, {2, 14}, {3, 7}};
    for (int K = 1; K <= 20; ++K) {
        int P = 0, Q = 0;
        torus_knot_by_number(K, &P, &Q);
        EXPECT_EQ(P, pairs[K - 1][0]) << K;
        EXPECT_EQ(Q, pairs[K - 1][1]) << K;
    }
    // Counted the slow way: every pair 2 <= j <= k in order of k (j - 1), j.
    int K = 2;
    for (int c = 2; c <= 300; ++c)
        for (int j = 2; j <= c + 1; ++j)
            if (c % (j - 1) == 0 && c / (j - 1) >= j) {
                int P = 0, Q = 0;
                torus_knot_by_number(K++, &P, &Q);
                ASSERT_EQ(P, j) << "K " << K - 1;
                ASSERT_EQ(Q, c / (j - 1)) << "K " << K - 1;
            }
    // Far out the answer still comes at once and has the order's form.
    int P = 0, Q = 0;
    torus_knot_by_number(2000000000, &P, &Q);
    EXPECT_GE(P, 2);
    EXPECT_GE(Q, P);
}

TEST_F(TorusTest, ZooKnotByNumberUsesTheAutomaticCount)
{
    run_lines({"new = 0", "torus 2 3 30"});
    params.panic = 77;
    int P = 0, Q = 0;
    make_torus_knot_number(10, &P, &Q);
    EXPECT_EQ(P, 3);
    EXPECT_EQ(Q, 4);
    EXPECT_EQ(params.panic, 77);
    ASSERT_EQ(ncomps, 1);  // the link was replaced although `new` is 0
    EXPECT_EQ(nbeads, 3 + 4 + 10 + 3 * 4);
    make_torus_knot_number(7, nullptr, nullptr);
    EXPECT_EQ(ncomps, 3);
}

TEST_F(TorusTest, SquareWaveBeadsLieOnFourCircles)
{
    run_lines({"torus function 2", "torus 3 5 150 8 2"});
    ASSERT_EQ(nbeads, 150);
    for (int b = 0; b < nbeads; ++b) {
        double rho = hypot(beads[b].x, beads[b].y);
        EXPECT_NEAR(fabs(rho - 8), 2, 1e-12) << b;
        EXPECT_NEAR(fabs(beads[b].z), 2, 1e-12) << b;
    }
}

TEST_F(TorusTest, ProfileFunctions)
{
    struct Case {
        double x, tc, ts, sc, ss;
    };
    const double pi = M_PI;
    const Case cases[] = {
        {0, 1, 0, 1, -1},  // a zero triangle value gives -1
        {pi / 4, 0.5, 0.5, 1, 1},
        {pi / 2, 0, 1, -1, 1},
        {3 * pi / 4, -0.5, 0.5, -1, 1},
        {pi, -1, 0, -1, -1},
        {-pi / 4, 0.5, -0.5, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(triangle_cos(c.x), c.tc, 1e-12) << c.x;
        EXPECT_NEAR(triangle_sin(c.x), c.ts, 1e-12) << c.x;
        if (fabs(c.tc) > 1e-9) {
            EXPECT_EQ(square_cos(c.x), c.sc) << c.x;
        }
        if (fabs(c.ts) > 1e-9) {
            EXPECT_EQ(square_sin(c.x), c.ss) << c.x;
        }
    }
    EXPECT_EQ(square_sin(0), -1);
    EXPECT_NEAR(triangle_cos_squared(sqrt(pi / 2)), 0, 1e-12);
    EXPECT_NEAR(triangle_sin_squared(sqrt(pi / 2)), 1, 1e-12);
    set_torus_function(3);
    EXPECT_EQ(profile_cos, triangle_cos_squared);
    EXPECT_EQ(profile_sin, triangle_sin_squared);
    testing::internal::CaptureStdout();
    set_torus_function(4);
    set_torus_function(-1);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("unknown option `4'"), std::string::npos);
    EXPECT_NE(said.find("unknown option `-1'"), std::string::npos);
    EXPECT_EQ(profile_cos, triangle_cos_squared);  // a refused K changes nothing
    set_torus_function(0);
    EXPECT_EQ(profile_cos(1.0), cos(1.0));
}

TEST_F(TorusTest, ComponentTurnsPositionsAndVelocities)
{
    struct Case {
        char axis;
        const char* sense;  // rotsense word, or none
        Vector to;
    };
    // (1, 0, 0) turned by 90 degrees; (0, 1, 0) for the x axis.
    const Case cases[] = {
        {'z', nullptr, {0, 1, 0}}, {'Z', "L", {0, -1, 0}}, {'2', "r", {0, 1, 0}},
        {'y', nullptr, {0, 0, -1}}, {'1', "L", {0, 0, 1}},
        {'x', nullptr, {0, 0, 1}}, {'X', "Left", {0, 0, -1}},
    };
    for (const Case& c : cases) {
        reset_rotation_senses_quietly();
        if (c.sense) {
            std::string line = std::string("rotsense ") + c.axis + " " + c.sense;
            testing::internal::CaptureStdout();
            run_lines({line.c_str()});
            testing::internal::GetCapturedStdout();
        }
        Vector p = c.axis == 'x' || c.axis == 'X' ? Vector{0, 1, 0} : Vector{1, 0, 0};
        make_link({{{p, {5, 5, 5}}, 0}});
        velocities[0] = p;
        ASSERT_EQ(rotate_component(0, c.axis, ROTATE_ABOUT_ORIGIN, 90), 1);
        SCOPED_TRACE(testing::Message() << c.axis << " " << (c.sense ? c.sense : "-"));
        EXPECT_NEAR(beads[0].x, c.to.x, 1e-15);
        EXPECT_NEAR(beads[0].y, c.to.y, 1e-15);
        EXPECT_NEAR(beads[0].z, c.to.z, 1e-15);
        EXPECT_NEAR(velocities[0].x, c.to.x, 1e-15);
        EXPECT_NEAR(velocities[0].y, c.to.y, 1e-15);
        EXPECT_NEAR(velocities[0].z, c.to.z, 1e-15);
    }
}

TEST_F(TorusTest, ComponentTurnCentres)
{
    // A bar from (2, 0, 0) to (4, 0, 0) and an arm at (4, 2, 0) turned by 180
    // degrees about z through each centre.
    struct Case {
        int centre;
        Vector first;
    };
    const Case cases[] = {
        {ROTATE_ABOUT_ORIGIN, {-2, 0, 0}},
        {ROTATE_ABOUT_FIRST_BEAD, {2, 0, 0}},
        {ROTATE_ABOUT_CENTROID, {14.0 / 3, 4.0 / 3, 0}},  // centroid (10/3, 2/3, 0)
        {ROTATE_ABOUT_BOX_MIDDLE, {4, 2, 0}},            // box middle (3, 1, 0)
    };
    for (const Case& c : cases) {
        make_link({{{{2, 0, 0}, {4, 0, 0}, {4, 2, 0}}, 0}, {{{9, 9, 9}, {9, 8, 9}}, 0}});
        ASSERT_EQ(rotate_component(0, 'z', c.centre, 180), 1);
        EXPECT_NEAR(beads[0].x, c.first.x, 1e-12) << c.centre;
        EXPECT_NEAR(beads[0].y, c.first.y, 1e-12) << c.centre;
        EXPECT_EQ(beads[3].x, 9);  // the other component stays
    }
    make_link({{{{1, 0, 0}, {2, 0, 0}}, 0}});
    EXPECT_EQ(rotate_component(0, 'w', 0, 90), 0);
    EXPECT_EQ(rotate_component(1, 'z', 0, 90), 0);
    EXPECT_EQ(beads[0].x, 1);
}

// The turns that separate a link's components save no undo level of their
// own, so undo never gives back a half-built link.
TEST_F(TorusTest, OneUndoLevelForAWholeLink)
{
    run_lines({});
    int levels = undo_levels;
    undo_armed = 1;
    run_lines({"torus 3 3 60"});
    EXPECT_EQ(undo_levels, levels);  // the empty link had nothing to save
    undo_armed = 1;
    execute_command_text("torus 3 6 60");
    EXPECT_EQ(undo_levels, levels + 1);
    EXPECT_EQ(ncomps, 3);
}

}  // namespace

// The clearance constraint in the relaxation: a strand driven at another
// stops at `close' and passes through it when collisions are allowed; a
// knot pulled tight by its springs stays safe; moves that keep a distance
// below `close' are all refused; the largest force after a step.
#include "analysis/safety.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "relax_fixture.h"
#include "tests/support/test_links.h"

#include "analysis/pairs.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "runtime/parameters.h"

namespace {

class SafetyTest : public RelaxationTest {
protected:
    void SetUp() override
    {
        RelaxationTest::SetUp();
        reset_forces();
        relaxing = 1;
    }

    void TearDown() override
    {
        reset_forces();
        RelaxationTest::TearDown();
    }
};

// Open strand 0 along x at height 0; open strand 1 along y at x = 0.5 and
// height 1, every bead of it moving down by max-dr a step (inertial mover,
// no forces).
void make_crossing_strands()
{
    std::vector<Vector> lower, upper;
    for (int i = 0; i <= 10; ++i)
        lower.push_back(Vector{i - 5.0, 0, 0});
    for (int j = 0; j <= 10; ++j)
        upper.push_back(Vector{0.5, j - 5.0, 1});
    make_link({{lower, 0}, {upper, 0}});
    for (int b = comps[1].first; b <= comps[1].last; ++b)
        velocities[b] = Vector{0, 0, -1};
    params.mechforce = 0;
    params.elecforce = 0;
    force_type = 1;
}

TEST_F(SafetyTest, AStrandDrivenAtAnotherStopsAtCloseUnlessCollisionsAreAllowed)
{
    struct Case {
        const char* mode;
        int collision;
        bool stops;
    };
    const Case cases[] = {{"fast", 4, true}, {"none", 2, true}, {"allow", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        make_crossing_strands();
        collision_mode = c.collision;
        double lowest = 1e18;
        int refused = 0;
        for (int step = 0; step < 30; ++step) {
            relaxation_step();
            refused += refused_moves;
            lowest = std::min(lowest, min_segment_distance_between());
        }
        int middle = comps[1].first + 5;  // the bead right above strand 0
        if (c.stops) {
            EXPECT_GE(lowest, params.close);
            EXPECT_LT(lowest, params.close + params.max_dr);
            EXPECT_GT(refused, 0);
            EXPECT_GT(beads[middle].z, 0);
            EXPECT_TRUE(configuration_is_safe());
        } else {
            EXPECT_EQ(refused, 0);
            EXPECT_NEAR(beads[middle].z, 1 - 30 * params.max_dr, 1e-9);
            EXPECT_LT(lowest, 0.05);  // on its way through
        }
    }
}

TEST_F(SafetyTest, EveryMoveKeepingADistanceBelowCloseIsRefused)
{
    // Two squares 0.1 apart, the upper one sliding along x: no bead moves.
    std::vector<Vector> lower = square_beads(1), upper = square_beads(1);
    for (Vector& v : upper)
        v.z = 0.1;
    make_closed_link({lower, upper});
    for (int b = 4; b < 8; ++b)
        velocities[b] = Vector{1, 0, 0};
    std::vector<Vector> before(beads, beads + nbeads);
    params.mechforce = 0;
    params.elecforce = 0;
    force_type = 1;
    EXPECT_FALSE(configuration_is_safe());
    relaxation_step();
    EXPECT_EQ(refused_moves, 8);
    for (int b = 0; b < nbeads; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(beads[b].x, before[b].x);
        EXPECT_EQ(beads[b].y, before[b].y);
        EXPECT_EQ(beads[b].z, before[b].z);
    }
}

TEST_F(SafetyTest, AKnotPulledTightByItsSpringsStaysSafe)
{
    // Strong springs without repulsion shrink a small trefoil within a few
    // dozen steps until only the clearance test holds its strands apart.
    std::vector<Vector> small = trefoil_beads(60);
    for (Vector& v : small)
        mult_vector(v, 0.25, v);
    make_closed_link({small});
    params.elecforce = 0;
    params.hooke = 500;
    ASSERT_TRUE(configuration_is_safe());
    int refused = 0;
    for (int step = 0; step < 200; ++step) {
        relaxation_step();
        refused += refused_moves;
        ASSERT_TRUE(configuration_is_safe()) << "after step " << step;
    }
    EXPECT_GT(refused, 100);
    EXPECT_GE(min_segment_distance(), params.close);
    EXPECT_LT(min_segment_distance(), 2 * params.close);
}

TEST_F(SafetyTest, TheDefaultForcesKeepAKnotSafe)
{
    make_trefoil_link(90);
    for (int step = 0; step < 200; ++step) {
        relaxation_step();
        ASSERT_TRUE(configuration_is_safe()) << "after step " << step;
    }
}

TEST_F(SafetyTest, MinimumDistanceSkipsNeighboursAndAnOpenChainsRingLink)
{
    // Edges 0 and 2 of the open chain are 1 apart; its ring link from the
    // last bead to the first would cross edge 1.
    make_link({{{{-5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {5, 0, 1}}, 0}});
    EXPECT_DOUBLE_EQ(min_segment_distance(), 1);
    EXPECT_EQ(closest_pair_a, 0);
    EXPECT_EQ(closest_pair_b, 2);
    make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0}});
    EXPECT_EQ(min_segment_distance(), 0);
    EXPECT_EQ(closest_pair_a, -1);
    EXPECT_EQ(closest_pair_b, -1);
    EXPECT_EQ(min_segment_distance_between(), 1e18);
}

TEST_F(SafetyTest, FmaxSetStoresTheLargestForceOfTheLastStep)
{
    make_trefoil_link(60);
    relaxation_step();
    double largest = -1;
    for (int b = 0; b < nbeads; ++b)
        largest = std::max(largest, length_vector(accelerations[b]));
    ASSERT_GT(largest, 0);
    testing::internal::CaptureStdout();
    find_max_force(true);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(params.fmax, largest);
    EXPECT_NE(printed.find("(`fmax' set)."), std::string::npos) << printed;
}

}  // namespace

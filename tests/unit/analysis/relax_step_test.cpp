// The relaxation step's physics: how far the movers take a bead, the
// inertial bead that keeps going, the collision constraint and its open
// ends, ittarget, the idle step, the kept mover and the refused moves.
#include "analysis/relax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "analysis/knot_changed.h"
#include "analysis/relax_drivers.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

class RelaxStepTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        program_running = 1;
        reset_forces();
        masses_on = 0;
        relaxing = 0;
        refused_moves = 0;
    }

    void TearDown() override
    {
        relaxing = 0;
        masses_on = 0;
        reset_forces();
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // One step with relaxation switched on.
    static void step()
    {
        relaxing = 1;
        relaxation_step();
    }
};

// Only the spring acts between the two beads of an open chain (neighbours
// do not repel), pulling each toward the other by time_step k L^3 =
// 0.75 x 0.05 x L^3: 0.3 at L = 2, 2.4 at L = 4 before the cut.
void make_two_bead_chain(const Vector& from, const Vector& to)
{
    make_link({{{from, to}, 0}});
}

TEST_F(RelaxStepTest, TwoBeadChainMovesByForceTimesMassCutAtMaxDr)
{
    struct Case {
        double length, max_dr;
        int masses;
        double mass, moved;
    };
    const Case cases[] = {
        {2, 1, 0, 0, 0.3},      // uncut
        {4, 0.3, 0, 0, 0.3},    // 2.4 cut to max-dr
        {2, 0.3, 0, 0, 0.3},    // exactly max-dr: nothing to cut
        {2, 1, 1, 0.5, 0.15},   // the mass scales the move
        {2, 1, 1, 0, 0},        // mass 0 freezes the bead
        {4, 0.3, 1, 0.5, 0.3},  // 1.2 after the mass, then cut
        {2, 1, 0, 0.5, 0.3},    // masses off: the mass is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.length << " max-dr " << c.max_dr << " masses "
                                        << c.masses << " mass " << c.mass);
        make_two_bead_chain({0, 0, 0}, {c.length, 0, 0});
        params.max_dr = c.max_dr;
        masses_on = c.masses;
        bead_masses[0] = bead_masses[1] = c.mass;
        step();
        EXPECT_NEAR(beads[0].x, c.moved, 1e-12);
        EXPECT_NEAR(beads[1].x, c.length - c.moved, 1e-12);
        EXPECT_EQ(beads[0].y, 0);
        EXPECT_EQ(beads[0].z, 0);
        EXPECT_EQ(refused_moves, 0);
    }
}

TEST_F(RelaxStepTest, ZOnlyMoverCutsByTheWholeVector)
{
    struct Case {
        Vector direction;  // unit, from bead 0 to bead 1 at distance 2
        double max_dr, z_moved;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.1, 0.1},      // along z: the whole cut step
        {{0.6, 0, 0.8}, 0.1, 0.08},  // 0.3 cut to 0.1, then only its z part
        {{0.6, 0, 0.8}, 1, 0.24},    // uncut: the z part of 0.3
        {{0, 0.6, 0.8}, 0.1, 0.08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max-dr " << c.max_dr << " direction " << c.direction.x << " "
                                        << c.direction.y << " " << c.direction.z);
        Vector far{2 * c.direction.x, 2 * c.direction.y, 2 * c.direction.z};
        make_two_bead_chain({0, 0, 0}, far);
        params.max_dr = c.max_dr;
        force_type = 64;
        step();
        EXPECT_EQ(move_bead, move_z_only);
        EXPECT_EQ(beads[0].x, 0);
        EXPECT_EQ(beads[0].y, 0);
        EXPECT_NEAR(beads[0].z, c.z_moved, 1e-12);
        EXPECT_EQ(beads[1].x, far.x);
        EXPECT_EQ(beads[1].y, far.y);
        EXPECT_NEAR(beads[1].z, far.z - c.z_moved, 1e-12);
    }
}

TEST_F(RelaxStepTest, InertialBeadKeepsMovingAfterTheForcesStop)
{
    make_two_bead_chain({0, 0, 0}, {2, 0, 0});
    params.max_dr = 1;
    force_type = 1;
    step();  // the spring gives bead 0 velocity 0.75 x 0.4 = 0.3 and a move of 0.225
    EXPECT_NEAR(velocities[0].x, 0.3, 1e-12);
    EXPECT_NEAR(beads[0].x, 0.225, 1e-12);

    params.mechforce = 0;
    params.elecforce = 0;
    for (int i = 2; i <= 4; ++i) {
        step();
        EXPECT_NEAR(velocities[0].x, 0.3, 1e-12);
        EXPECT_NEAR(beads[0].x, 0.225 * i, 1e-12) << "after step " << i;
        EXPECT_NEAR(beads[1].x, 2 - 0.225 * i, 1e-12);
    }

    // The velocity is never cut, its move is.
    params.max_dr = 0.1;
    step();
    EXPECT_NEAR(velocities[0].x, 0.3, 1e-12);
    EXPECT_NEAR(beads[0].x, 0.9 + 0.1, 1e-12);

    // Overdamped, the same bead stops with its forces.
    force_type = 2;
    double x = beads[0].x;
    step();
    EXPECT_EQ(beads[0].x, x);

    force_type = 1;
    zero_velocities_and_forces();
    step();
    EXPECT_EQ(beads[0].x, x);
}

TEST_F(RelaxStepTest, IttargetEndsTheRunOnTheStepThatReachesIt)
{
    make_two_bead_chain({0, 0, 0}, {4, 0, 0});
    params.iteration = 4;
    params.ittarget = 5;
    step();
    EXPECT_EQ(params.iteration, 5);
    EXPECT_EQ(relaxing, 0);
    EXPECT_NEAR(beads[0].x, 0.1, 1e-12) << "the step that reaches ittarget still moves";

    relaxation_step();
    EXPECT_EQ(params.iteration, 5);
    EXPECT_NEAR(beads[0].x, 0.1, 1e-12);

    params.iteration = 0;
    params.ittarget = 7;
    relax_iterations(100);
    EXPECT_EQ(params.iteration, 7);
    EXPECT_EQ(relaxing, 0);
}

TEST_F(RelaxStepTest, StepChangesNothingWhileNotRelaxing)
{
    make_two_bead_chain({0, 0, 0}, {4, 0, 0});
    velocities[0] = Vector{1, 2, 3};
    accelerations[1] = Vector{4, 5, 6};
    params.iteration = 17;
    steps_since_change = 3;
    params.dirty = params.locdirty = 0;
    refused_moves = 9;
    force_type = 1;
    relaxing = 0;
    relaxation_step();
    EXPECT_EQ(params.iteration, 17);
    EXPECT_EQ(steps_since_change, 3);
    EXPECT_EQ(beads[0].x, 0);
    EXPECT_EQ(beads[1].x, 4);
    EXPECT_EQ(velocities[0].z, 3);
    EXPECT_EQ(accelerations[1].z, 6);
    EXPECT_EQ(params.dirty, 0);
    EXPECT_EQ(params.locdirty, 0);
    EXPECT_EQ(refused_moves, 9);
    EXPECT_EQ(move_bead, move_overdamped) << "not even the mover is chosen";

    // Nor while the program is ending.
    relaxing = 1;
    program_running = 0;
    relaxation_step();
    program_running = 1;
    EXPECT_EQ(params.iteration, 17);
    EXPECT_EQ(beads[0].x, 0);
}

TEST_F(RelaxStepTest, StepCountsIntoIterationAndStepsSinceChange)
{
    make_two_bead_chain({0, 0, 0}, {4, 0, 0});
    knot_changed();
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(params.iteration, 3);
    EXPECT_EQ(steps_since_change, 3);
}

TEST_F(RelaxStepTest, ForceTypeOutsideTheThreeKeepsThePreviousMover)
{
    struct Case {
        int first_type;
        BeadMover first, kept;
    };
    const Case cases[] = {
        {1, move_inertial, move_inertial},
        {2, move_overdamped, move_overdamped},
        {64, move_z_only, move_z_only},
    };
    for (int other : {0, 3, 65, -1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "from " << c.first_type << " to " << other);
            make_two_bead_chain({0, 0, 0}, {4, 0, 0});
            force_type = c.first_type;
            step();
            EXPECT_EQ(move_bead, c.first);
            force_type = other;
            step();
            EXPECT_EQ(move_bead, c.kept);
        }
    }
    // With masses on, types 1 and 2 choose the mass movers.
    masses_on = 1;
    force_type = 1;
    step();
    EXPECT_EQ(move_bead, move_inertial_mass);
    force_type = 2;
    step();
    EXPECT_EQ(move_bead, move_overdamped_mass);
}

// A still edge along x at z = 0 and, above it, a strand falling at unit
// speed (inertial, no forces), so every move is max-dr = 0.1 straight down.
void make_falling_strand(const std::vector<Vector>& strand, int closed)
{
    make_link({{{{-5, 0, 0}, {5, 0, 0}}, 0}, {strand, closed}});
    for (int b = 2; b < nbeads; ++b)
        velocities[b] = Vector{0, 0, -1};
    params.mechforce = 0;
    params.elecforce = 0;
    force_type = 1;
}

double lowest_strand_z()
{
    double z = HUGE_VAL;
    for (int b = 2; b < nbeads; ++b)
        z = std::min(z, beads[b].z);
    return z;
}

TEST_F(RelaxStepTest, CollisionAllowPassesThroughNoneAndFastHoldAtClose)
{
    struct Case {
        const char* mode;
        int collision;
        bool passes;
    };
    const Case cases[] = {{"allow", 1, true}, {"none", 2, false}, {"fast", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        make_falling_strand({{0, -5, 0.5}, {0, 5, 0.5}}, 0);
        collision_mode = c.collision;
        for (int i = 0; i < 10; ++i)
            step();
        if (c.passes) {
            EXPECT_NEAR(beads[2].z, -0.5, 1e-9);
            EXPECT_NEAR(beads[3].z, -0.5, 1e-9);
            EXPECT_EQ(refused_moves, 0);
        } else {
            // The falling edge never comes nearer than close (0.12).
            EXPECT_GT(0.5 * (beads[2].z + beads[3].z), params.close);
            EXPECT_GT(lowest_strand_z(), 0);
            EXPECT_EQ(refused_moves, 2) << "both beads refused in the last step";
        }
        EXPECT_EQ(beads[0].z, 0);
    }
}

// An open strand whose last-to-first ring link runs right above the still
// edge while its two real edges pass far from it: only a closed strand has
// that link as an edge, and only then is it held.
TEST_F(RelaxStepTest, OpenEndsAreTestedAgainstOneNeighbourOnly)
{
    struct Case {
        int closed;
        bool passes;
    };
    const Case cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed ? "closed" : "open");
        make_falling_strand({{0, -5, 0.5}, {10, 0, 0.5}, {0, 5, 0.5}}, c.closed);
        for (int i = 0; i < 10; ++i)
            step();
        // The far bead falls freely either way; the two ends carry the link.
        EXPECT_NEAR(beads[3].z, -0.5, 1e-9);
        double ends = std::min(beads[2].z, beads[4].z);
        if (c.passes) {
            EXPECT_NEAR(ends, -0.5, 1e-9);
            EXPECT_EQ(refused_moves, 0);
        } else {
            EXPECT_GT(ends, 0);
            EXPECT_EQ(refused_moves, 2);
        }
    }
}

TEST_F(RelaxStepTest, MoveThatIsNotFiniteLeavesTheBeadAndCountsAsRefused)
{
    // Either the time step is infinite, or the beads are so far apart that
    // the spring's force k L^3 overflows while the time step stays 0.75.
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int collision, type;
        double length, tinc;
    };
    const Case cases[] = {
        {1, 2, 2, inf}, {2, 2, 2, inf}, {4, 2, 2, inf}, {1, 1, 2, inf}, {4, 1, 2, inf}, {4, 64, 2, inf},
        {1, 2, 1e104, 15}, {4, 2, 1e104, 15}, {1, 1, 1e104, 15}, {4, 1, 1e104, 15}, {4, 64, 1e104, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collision " << c.collision << " force type " << c.type
                                        << " length " << c.length << " tinc " << c.tinc);
        make_two_bead_chain({0, 0, 0}, {c.length, 0, 0});
        velocities[0] = Vector{1, 0, 0};
        collision_mode = c.collision;
        force_type = c.type;
        params.tinc = c.tinc;
        step();
        EXPECT_EQ(refused_moves, 2);
        EXPECT_EQ(beads[0].x, 0);
        EXPECT_EQ(beads[1].x, c.length);
        EXPECT_EQ(params.iteration, 1) << "the step itself still counts";
        if (c.type == 1) {
            EXPECT_EQ(velocities[0].x, 0) << "a velocity that is not finite starts again from rest";
            EXPECT_EQ(velocities[1].x, 0);
        }
        if (c.length > 2)
            continue;
        params.tinc = 15;
        params.iteration = 0;
        step();
        EXPECT_EQ(refused_moves, 0) << "the count is per step";
        if (c.type != 64) {  // the chain lies along x: z-only moves nothing here
            EXPECT_GT(beads[0].x, 0);
            EXPECT_LE(beads[0].x, 0.1 + 1e-12);
        }
        params.iteration = 0;
    }
}

// A ring neighbour of a cluster moves before the others, by the mover left
// from the last step and without the clearance test; its force is spent.
TEST_F(RelaxStepTest, ClusterNeighbourMovesFirstAndCountsARefusedMove)
{
    std::vector<signed char> marks((size_t)maxbeads + BEAD_SLACK, 0);
    signed char* saved_marks = bead_clusters;
    int saved_count = nclusters;
    bead_clusters = marks.data();
    nclusters = 1;
    marks[0] = -1;

    make_two_bead_chain({0, 0, 0}, {4, 0, 0});
    step();  // overdamped: its move is cut to max-dr once, and the spent force moves it no further
    EXPECT_NEAR(beads[0].x, 0.1, 1e-12);
    EXPECT_NEAR(beads[1].x, 3.9, 1e-12);
    EXPECT_EQ(accelerations[0].x, 0);

    make_two_bead_chain({0, 0, 0}, {1e104, 0, 0});
    step();  // the force overflows: both beads stay, both refused
    EXPECT_EQ(beads[0].x, 0);
    EXPECT_EQ(refused_moves, 2);

    bead_clusters = saved_marks;
    nclusters = saved_count;
}

TEST_F(RelaxStepTest, OtherCollisionModesMoveNoBead)
{
    make_two_bead_chain({0, 0, 0}, {4, 0, 0});
    collision_mode = 3;
    step();
    EXPECT_EQ(beads[0].x, 0);
    EXPECT_EQ(beads[1].x, 4);
    EXPECT_EQ(params.iteration, 1);
}

TEST_F(RelaxStepTest, OneBeadComponentMovesOnce)
{
    // Inertial, so a second move would add the force to the velocity twice.
    // The lone bead is pushed away by the two beads of the chain.
    make_link({{{{0, 0, 0}}, 0}, {{{3, 0, 0}, {3, 1, 0}}, 0}});
    force_type = 1;
    step();
    double fx = -3 * 1.5 / 729 - 3 * 1.5 / 1000, fy = -1.5 / 1000;
    EXPECT_NEAR(velocities[0].x, 0.75 * fx, 1e-15);
    EXPECT_NEAR(velocities[0].y, 0.75 * fy, 1e-15);
    EXPECT_NEAR(beads[0].x, 0.75 * 0.75 * fx, 1e-15);
    EXPECT_EQ(refused_moves, 0);
}

TEST_F(RelaxStepTest, RmsDistanceIsTheRootOfTheSummedSquares)
{
    make_link({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1}});
    for (int b = 0; b < 3; ++b)
        scratch_beads[b] = beads[b];
    beads[0].x += 3;
    beads[1].y += 4;
    EXPECT_DOUBLE_EQ(rms_distance_to_saved(), 5);
    beads[2].z += 12;
    EXPECT_DOUBLE_EQ(rms_distance_to_saved(), 13);
}

}  // namespace

// The change notification: velocities and accelerations under zvareset, the
// change flags, the mirrored counts and the iteration count of a load.
#include "analysis/knot_changed.h"

#include <gtest/gtest.h>

#include "tests/support/test_drawing.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

class KnotChangedTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        // knot_changed takes its iteration count from this global, so a value left by an earlier
        // test would show up in params.iteration.
        loaded_iteration = 0;
    }

    // The link and the parameters are globals shared by the tests, so each test hands them back
    // empty and at their defaults.
    void TearDown() override
    {
        nbeads = ncomps = 0;
        loaded_iteration = 0;
        set_parameter_defaults();
    }
};

// Builds one closed component of n beads along the x axis, with n at least 1 because last is the
// inclusive index n - 1. Motion is nonzero in every coordinate, so clearing it is visible. The
// counts in params are left alone, which lets the tests see knot_changed copy them.
void make_moving_link(int n)
{
    for (int i = 0; i < n; ++i) {
        beads[i] = Vector{(double)i, 0, 0};
        velocities[i] = Vector{1, 2, 3};
        accelerations[i] = Vector{4, 5, 6};
    }
    comps[0].first = 0;
    comps[0].last = n - 1;
    comps[0].closed = 1;
    nbeads = n;
    ncomps = 1;
    relink_components();
}

TEST_F(KnotChangedTest, ZvaresetDecidesWhetherMotionSurvives)
{
    struct Case {
        int zvareset;
        double velocity_y, acceleration_z;
    };
    const Case cases[] = {{1, 0, 0}, {0, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zvareset);
        // The link is rebuilt for each case because the first one, with zvareset 1, wipes the
        // motion that the second must find intact.
        make_moving_link(4);
        params.zvareset = c.zvareset;
        knot_changed();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(velocities[i].y, c.velocity_y) << i;
            EXPECT_EQ(accelerations[i].z, c.acceleration_z) << i;
        }
        EXPECT_EQ(beads[3].x, 3) << "positions stay";
    }
}

TEST_F(KnotChangedTest, ResetsFlagsCountsAndTheStepCounters)
{
    struct Case {
        int loaded;
        int iteration;
    };
    const Case cases[] = {{0, 0}, {1234, 1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        make_moving_link(5);
        // Every value set here differs from the one expected afterwards, so a field that
        // knot_changed skips fails its check.
        params.dirty = params.locdirty = 0;
        params.nbeads = 99;
        params.ncomps = 98;
        params.iteration = 77;
        steps_since_change = 12;
        loaded_iteration = c.loaded;
        knot_changed();
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(params.locdirty, 1);
        EXPECT_EQ(params.nbeads, 5);
        EXPECT_EQ(params.ncomps, 1);
        EXPECT_EQ(params.iteration, c.iteration);
        // The loaded count is used once: after 1234 has gone into params.iteration it is cleared,
        // so the second call below yields 0.
        EXPECT_EQ(loaded_iteration, 0);
        EXPECT_EQ(steps_since_change, 0);
        // the next change of the link starts counting again
        knot_changed();
        EXPECT_EQ(params.iteration, 0);
    }
}

TEST_F(KnotChangedTest, NewCommandRunsIt)
{
    make_moving_link(3);
    params.nbeads = 0;
    params.iteration = 40;
    params.dirty = 0;
    execute_command_text("new");
    EXPECT_EQ(params.nbeads, 3);
    EXPECT_EQ(params.iteration, 0);
    EXPECT_EQ(params.dirty, 1);
    // The velocity started at 1. The test doesn't set zvareset itself, so this check depends on
    // the value already in force.
    EXPECT_EQ(velocities[0].x, 0);
}

}  // namespace

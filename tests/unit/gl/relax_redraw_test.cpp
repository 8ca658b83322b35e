// How often relaxation redraws the view with a display: the step posts a
// redisplay (or, with fredisplay, draws at once) every dstep steps and then
// updates the sound sources at every step that redraws; the foreground loops draw the view themselves
// on the same cadence.
#include <gtest/gtest.h>

#include <tuple>

#include "analysis/relax.h"
#include "analysis/relax_drivers.h"
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_links.h"
#include "view_context.h"

namespace {

int posted, drawn, sounded, loop_drawn;

// The step's and the loops' redraw hooks replaced by counters for the
// length of a test.
// The hooks a test replaces, as references, so that one assignment saves or
// restores them all.
auto redraw_hooks()
{
    return std::tie(display_scene_hook, post_view_redisplay_hook, openal_on_hook, oal_update_hook,
                    view_display_hook);
}

class RelaxRedrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved = redraw_hooks();
        redraw_hooks() = std::make_tuple([] { ++drawn; }, [] { ++posted; }, [] { return 1; },
                                         [] { ++sounded; }, [] { ++loop_drawn; });
        posted = drawn = sounded = loop_drawn = 0;
        program_running = 1;
        reset_forces();
    }

    void TearDown() override
    {
        redraw_hooks() = saved;
        params.dstep = 1;
        params.fredisplay = 0;
        params.iteration = 0;
        relaxing = 0;
    }

    std::tuple<void (*)(), void (*)(), int (*)(), void (*)(), void (*)()> saved;
};

TEST_F(RelaxRedrawTest, StepRedrawsEveryDstepStepsCountedBeforeTheIncrement)
{
    REQUIRE_VIEW();
    struct Case {
        int dstep, fredisplay;
        int posted, drawn, sounded;
    };
    // 12 steps from iteration 0: with dstep 5 at iterations 0, 5 and 10.
    const Case cases[] = {
        {5, 0, 3, 0, 3},
        {5, 1, 0, 3, 3},
        {1, 0, 12, 0, 12},
        {0, 0, 12, 0, 12},  // every step redraws, and the sound follows it
        {-3, 1, 0, 12, 12},
        {13, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dstep " << c.dstep << " fredisplay " << c.fredisplay);
        make_link({{line_beads(4), 0}});
        params.dstep = c.dstep;
        params.fredisplay = c.fredisplay;
        params.iteration = 0;
        posted = drawn = sounded = 0;
        relaxing = 1;
        for (int i = 0; i < 12; ++i)
            relaxation_step();
        relaxing = 0;
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(sounded, c.sounded);
        EXPECT_EQ(params.iteration, 12);
    }
}

TEST_F(RelaxRedrawTest, ForegroundLoopDrawsTheViewAfterEveryDstepSteps)
{
    REQUIRE_VIEW();
    struct Case {
        int dstep, drawn;
    };
    // 12 steps from iteration 0: iteration is 1 .. 12 after each step, so
    // dstep 5 draws after the 5th and the 10th.
    const Case cases[] = {{5, 2}, {1, 12}, {0, 12}, {12, 1}, {13, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dstep " << c.dstep);
        make_link({{line_beads(4), 0}});
        params.dstep = c.dstep;
        params.iteration = 0;
        loop_drawn = 0;
        relax_iterations(12);
        EXPECT_EQ(loop_drawn, c.drawn);
        EXPECT_EQ(params.iteration, 12);
        EXPECT_EQ(relaxing, 0);
    }
}

}  // namespace

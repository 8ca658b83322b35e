// The idle-driven relaxation as the interaction modes will run it: go's
// background forms with a display, the bead limit's stop, the two idle
// callbacks and the panel's go toggle. The interaction modes are a recorder
// here; with graphics on but no GLUT, every window call does nothing.
#include "analysis/relax_drivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"

namespace {

// Every mode asked for, in order. It lives at namespace scope because the recording lambda in
// SetUp captures nothing.
std::vector<int> modes;

// Each test starts with one closed ring of 8 beads, graphics flagged on, nothing relaxing and an
// empty list of modes. The bead count matters to the tests that set relax_bead_limit.
class RelaxDriversTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        start_command_lines();
        params.verbose = 0;
        reset_forces();
        make_link({{circle_beads(8, 2), 1}});
        graphics_enabled = 1;
        modes.clear();
        set_interaction_mode_hook = [](int mode) { modes.push_back(mode); };
        relaxing = 0;
        relax_steps_left = 0;
    }

    // All of these are globals, the hook included, so they are put back by hand; otherwise later
    // tests would still call the recorder or inherit the pace of a limited run.
    void TearDown() override
    {
        graphics_enabled = 0;
        set_interaction_mode_hook = nullptr;
        relaxing = 0;
        relax_steps_left = 0;
        frame_interval = 0;
        last_step_time = 0;
        reset_forces();
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
};

TEST_F(RelaxDriversTest, GoHandsItsStepsToTheIdleCallback)
{
    struct Case {
        const char* line;
        int relaxing, steps_left, mode;
    };
    // Mode 1 goes with an unpaced run, 13 with one that has a limit, and 0 with a stop. A missing
    // count or a word for endless becomes 2000000000. A count of 0 stops a plain go, but with a
    // limit it is raised to one step. With a limit, ago takes the background path too.
    const Case cases[] = {
        {"go 5", 1, 5, 1},
        {"go", 1, 2000000000, 1},
        {"go infinity", 1, 2000000000, 1},
        {"go Forever", 1, 2000000000, 1},
        {"go 0", 0, 0, 0},
        {"go -4", 0, 0, 0},
        {"go 7 limit 10", 1, 7, 13},
        {"go 0 limit 10", 1, 1, 13},
        {"ago 6 limit 10", 1, 6, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        params.iteration = 0;
        relaxing = 0;
        relax_steps_left = 0;
        modes.clear();
        EXPECT_EQ(printed_by_line(c.line), "");
        EXPECT_EQ(relaxing, c.relaxing);
        EXPECT_EQ(relax_steps_left, c.steps_left);
        EXPECT_EQ(modes, std::vector<int>{c.mode});
        EXPECT_EQ(params.iteration, 0) << "the idle callback makes the steps";
    }
    // The limit is in steps per second, so 4 gives an interval of 1/4 = 0.25 s.
    printed_by_line("go 3 limit 4");
    EXPECT_DOUBLE_EQ(frame_interval, 0.25);
    EXPECT_EQ(last_step_time, -1022.0) << "the first paced step runs at once";
}

TEST_F(RelaxDriversTest, AgoAndUntilRunInTheForegroundWithADisplay)
{
    // Both forms make their steps before the command returns, so iteration can be read at once and
    // no mode is asked for. It goes from 0 to 3, then by 2 more to 5.
    params.iteration = 0;
    printed_by_line("ago 3");
    EXPECT_EQ(params.iteration, 3);
    printed_by_line("go until 2 100");
    EXPECT_EQ(params.iteration, 5);
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(relaxing, 0);
}

TEST_F(RelaxDriversTest, BackgroundFormsWaitForTheInteractionModes)
{
    // Without a hook nobody would drive the idle callback, so the background forms must refuse and
    // leave relaxing at 0, even for a count or limit of 0.
    set_interaction_mode_hook = nullptr;
    for (const char* line : {"go", "go 5", "go inf", "go 5 limit 10", "go 5 limit 0", "go 0"}) {
        SCOPED_TRACE(line);
        // Every line is expected to print the same complaint, so the memory of the previous one is
        // cleared first.
        forget_previous_complaint();
        params.iteration = 0;
        EXPECT_EQ(printed_by_line(line), " *** command `go' is not available in this build\n");
        EXPECT_EQ(relaxing, 0);
        EXPECT_EQ(params.iteration, 0);
    }
    forget_previous_complaint();
    EXPECT_EQ(printed_by_line("ago 5 limit 10"), " *** command `ago' is not available in this build\n");
    EXPECT_EQ(relaxing, 0);
    // Plain ago runs in the foreground and needs no hook, so it still makes its steps.
    printed_by_line("ago 2");
    EXPECT_EQ(params.iteration, 2);
}

TEST_F(RelaxDriversTest, BeadLimitStopsEverythingAndNamesTheCommand)
{
    // The ring has 8 beads, one over this limit. The refusal also cancels the run already under
    // way with 40 steps left, and the limit it suggests is the bead count plus one, 9.
    relax_bead_limit = 7;
    relaxing = 1;
    relax_steps_left = 40;
    params.iteration = 0;
    std::string out = printed_by_line("go 5");
    EXPECT_EQ(out, "\n *** Number of beads (8) exceeds the limit allowed for relaxation (7)"
                   "\n     To increase the limit, enter the command `go beadlimit 9'\n");
    EXPECT_EQ(relaxing, 0);
    EXPECT_EQ(relax_steps_left, -1);
    EXPECT_EQ(modes, std::vector<int>{0});
    // The foreground form and the paced form are refused as well; the iteration count below shows
    // that neither made a step.
    for (const char* line : {"ago", "go 3 limit 10"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(printed_by_line(line), "");
    }
    EXPECT_EQ(params.iteration, 0);

    relax_bead_limit = 8;  // the limit itself may relax
    EXPECT_FALSE(relax_bead_limit_exceeded());
    // The same 8 beads against a limit of 7 no longer count as too many once graphics are off.
    graphics_enabled = 0;
    relax_bead_limit = 7;
    EXPECT_FALSE(relax_bead_limit_exceeded()) << "only with a display";
}

TEST_F(RelaxDriversTest, IdleCallbackStepsUntilItsCountRunsOut)
{
    for (void (*callback)() : {relax_idle_callback, relax_idle_callback_limited}) {
        params.iteration = 0;
        modes.clear();
        // With an interval of 0 the paced callback has nothing to wait for and must behave just
        // like the plain one.
        frame_interval = 0;
        start_relaxation(3);
        ASSERT_EQ(modes, std::vector<int>{1});
        for (int i = 0; i < 3; ++i)
            callback();
        EXPECT_EQ(params.iteration, 3);
        EXPECT_EQ(relaxing, 1);
        // The third step leaves relaxing on. Only this fourth call finds the count used up: it
        // makes no step, clears relaxing and asks for mode 0.
        callback();
        EXPECT_EQ(params.iteration, 3);
        EXPECT_EQ(relaxing, 0);
        EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    }
}

TEST_F(RelaxDriversTest, IdleCallbackEndsWhenRelaxingIsCleared)
{
    params.iteration = 0;
    // The target is reached with 8 of the 10 steps still to go, so the step itself clears
    // relaxing. The third call must add no step, and mode 0 must be asked for just once.
    params.ittarget = 2;
    start_relaxation(10);
    for (int i = 0; i < 3; ++i)
        relax_idle_callback();
    EXPECT_EQ(params.iteration, 2);
    EXPECT_EQ(relaxing, 0);
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
}

TEST_F(RelaxDriversTest, PacedCallbackWaitsTheFrameIntervalBetweenSteps)
{
    params.iteration = 0;
    printed_by_line("go 3 limit 50");  // 0.02 s between steps
    double start = get_time();
    // The first call steps without waiting and sets last_step_time to the current time. Each later
    // call waits inside itself until the interval has passed, which is why three calls make three
    // steps and the last two span at least 0.04 s.
    relax_idle_callback_limited();
    EXPECT_GE(last_step_time, start);
    double first = last_step_time;
    relax_idle_callback_limited();
    relax_idle_callback_limited();
    EXPECT_GE(last_step_time - first, 2 * 0.02 - 1e-9);  // the sums round
    EXPECT_EQ(params.iteration, 3);
}

TEST_F(RelaxDriversTest, GoToggleStartsOrStopsAfterItFlippedRelaxing)
{
    // The caller flips relaxing before calling go_button, which reads the new value: 1 means start
    // with the given count, 0 means stop.
    relaxing = 1;
    go_button(2000000000);
    EXPECT_EQ(relax_steps_left, 2000000000);
    EXPECT_EQ(modes, std::vector<int>{1});
    relaxing = 0;
    go_button(2000000000);
    EXPECT_EQ(relax_steps_left, 0);
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    // With 8 beads over a limit of 4 the start is refused, and relaxing goes back to 0 so that the
    // toggle does not stay on.
    relax_bead_limit = 4;
    relaxing = 1;
    testing::internal::CaptureStdout();
    go_button(100);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(relaxing, 0);
    EXPECT_EQ(relax_steps_left, -1);
}

}  // namespace

namespace {

TEST(DbeadsButton, DeletesDownToTheMinimumAndExplainsItselfFiveTimes)
{
    start_batch_link();
    start_command_lines();
    params.verbose = 0;
    // This global counts the explanations given so far; it starts at 0 here so that exactly the
    // first five uses explain.
    dbeads_explained = 0;
    const std::string explained =
        "\n\n**** This button is equivalent to `delete downto 0'.\n"
        "     Minimum number of beads in any component is controlled by the `dbmin' slider (below the "
        "button).\n";
    const std::string stuck =
        "**** If knot seems stuck, try changing `stusplit' to a non-zero value (slider to the right).\n\n";
    // Uses 1 to 5 print the explanation and the hint, use 6 two newlines and the hint, and use 7
    // only the two newlines, because a non-zero stusplit silences the hint.
    for (int use = 1; use <= 7; ++use) {
        SCOPED_TRACE(use);
        // The button deletes beads, so every use gets a new ring of 40.
        make_link({{circle_beads(40, 6), 1}});
        params.stusplit = use == 7 ? 5 : 0;
        testing::internal::CaptureStdout();
        dbeads_button();
        std::string out = testing::internal::GetCapturedStdout();
        std::string expected = (use <= 5 ? explained : std::string("\n\n")) + (use == 7 ? "" : stuck);
        EXPECT_EQ(out, expected);
        EXPECT_LT(nbeads, 40) << "nearly straight beads were deleted";
    }
    EXPECT_EQ(dbeads_explained, 5);
    // There is no fixture here to clean up, so the link and the parameters are reset by hand.
    nbeads = ncomps = 0;
    set_parameter_defaults();
}

}  // namespace

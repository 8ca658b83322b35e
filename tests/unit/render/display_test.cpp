// The frame without graphics: display_scene draws the knot once through the
// drawing function whatever scene drawer is installed, nothing while
// Drawing is 0; dfunc keeps its choices; the lattice switch to cylinders;
// the frame actions' reset.
#include "render/display.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

// Puts the recorder in place of the surface callbacks, so that a frame drawn without graphics
// leaves a list of primitives that the tests can count. The link is a single square, and the
// callbacks found at the start are kept for TearDown. The display function chosen by dfunc is
// global as well and goes back to normal there, or the next test would begin with the choice of
// the last one.
class DisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_drawing();
        set_nonprop_factors(1, 1, 1);
        make_square_link(2);
        // Must be read before the next line replaces the table, or TearDown would put the recorder
        // back.
        saved_callbacks = surface_callbacks;
        surface_callbacks = recording_callbacks();
        clear_recorded();
    }
    void TearDown() override
    {
        surface_callbacks = saved_callbacks;
        execute_command_text("dfunc normal");
    }
    SurfaceCallbacks saved_callbacks{};
};

TEST_F(DisplayTest, BatchFramesDrawTheKnotOnce)
{
    clear_recorded();
    // One direct drawing gives the number to compare with, so the test doesn't depend on the
    // section counts in force.
    draw_knot();
    const int once = count_recorded(Primitive::begin_quad);
    // With a count of 0 the comparisons below would hold whatever display_scene did.
    ASSERT_GT(once, 0);
    struct Case {
        const char* line;  // run before the frame
        int drawing;       // the Drawing parameter
        int times;         // the knot's quads drawn this many times
    };
    const Case cases[] = {
        {"dfunc normal", 1, 1},
        {"dfunc symmetry 6 2", 1, 1},  // the scene drawer is not used without graphics
        {"dfunc new", 1, 1},
        {"dfunc normal", 0, 0},        // Drawing 0 draws nothing
        {"dfunc reset", 1, 1},
    };
    for (const Case& c : cases) {
        execute_command_text(c.line);
        params.Drawing = c.drawing;
        clear_recorded();
        display_scene();
        EXPECT_EQ(count_recorded(Primitive::begin_quad), c.times * once) << c.line;
    }
}

TEST_F(DisplayTest, DfuncKeepsItsChoices)
{
    struct Case {
        const char* line;
        int mode;
        int layers;
        int order;
        int mirror;
    };
    // The rows run in order on the same globals, and each expects what the earlier ones left. The
    // layer count is kept within 2 and 222, so 1 becomes 2 and 500 becomes 222. The symmetry order
    // is not clipped but refused outside 1 to 108: 0 and 109 leave 6 and 2 in place. Choosing
    // another mode keeps the layers at 40.
    const Case cases[] = {
        {"dfunc glowing", DISPLAY_GLOWING, 22, 0, 0},
        {"dfunc glowing 1", DISPLAY_GLOWING, 2, 0, 0},
        {"dfunc glowing 500", DISPLAY_GLOWING, 222, 0, 0},
        {"dfunc g 40", DISPLAY_GLOWING, 40, 0, 0},
        {"dfunc symmetry 6 2", DISPLAY_SYMMETRY, 40, 6, 2},
        {"dfunc symmetry 0", DISPLAY_SYMMETRY, 40, 6, 2},    // refused
        {"dfunc symmetry 109", DISPLAY_SYMMETRY, 40, 6, 2},  // refused
        {"dfunc symmetry 108", DISPLAY_SYMMETRY, 40, 108, 2},
        {"dfunc symmetry 1 0", DISPLAY_SYMMETRY, 40, 1, 0},
        {"dfunc s", DISPLAY_SYMMETRY, 40, 1, 0},
        {"dfunc new", DISPLAY_TROUGH, 40, 1, 0},
        {"dfunc x", DISPLAY_TROUGH, 40, 1, 0},  // refused
        {"dfunc", DISPLAY_TROUGH, 40, 1, 0},    // refused
        {"dfunc reset", DISPLAY_NORMAL, 40, 1, 0},
    };
    // Set by hand, as the first row names no layer count and expects 22.
    glow_layers = 22;
    symmetry_order = symmetry_mirror = 0;
    for (const Case& c : cases) {
        execute_command_text(c.line);
        EXPECT_EQ(display_function_mode, c.mode) << c.line;
        EXPECT_EQ(glow_layers, c.layers) << c.line;
        EXPECT_EQ(symmetry_order, c.order) << c.line;
        EXPECT_EQ(symmetry_mirror, c.mirror) << c.line;
        // The glowing mode has a display function of its own; the other modes share display_scene
        // and differ in the scene drawer.
        EXPECT_EQ(display_function, c.mode == DISPLAY_GLOWING ? display_glowing : display_scene)
            << c.line;
    }
    params.background = 0x123456;
    execute_command_text("dfunc glowing");
    EXPECT_EQ(params.background, 0);  // glowing layers add up on black
}

TEST_F(DisplayTest, LatticeWalksTakeCylinders)
{
    struct Case {
        int mode;
        double radius;
        int mode_after;
        double radius_after;
    };
    // The switch acts only when the smooth tube bit is set. It then replaces the whole mode, so
    // the lines of the second row go as well, leaving cylinders and large beads, 0x2 | 0x20 =
    // 0x22. The radius drops to 0.108 only from above 0.5: 0.51 does, 0.5 itself stays.
    const Case cases[] = {
        {DRAW_SMOOTH_TUBES, 0.9, DRAW_CYLINDERS | DRAW_LARGE_BEADS, 0.108},
        {DRAW_SMOOTH_TUBES | DRAW_LINES, 0.5, 0x22, 0.5},  // not above 0.5: kept
        {DRAW_SMOOTH_TUBES, 0.51, 0x22, 0.108},
        {DRAW_LINES, 0.9, DRAW_LINES, 0.9},  // no smooth tubes: nothing changes
        {0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        knot_drawing_mode = c.mode;
        params.cyl_rad = c.radius;
        use_cylinders_for_lattice();
        EXPECT_EQ(knot_drawing_mode, c.mode_after) << c.mode;
        EXPECT_DOUBLE_EQ(params.cyl_rad, c.radius_after) << c.mode;
    }
}

TEST_F(DisplayTest, ResetClearsTheRunAndItsActions)
{
    struct Case {
        int verbose;
        const char* said;
    };
    const Case cases[] = {{1, "frame actions reset\n"}, {0, ""}};
    for (const Case& c : cases) {
        // Gives the reset an action to remove; without it the empty listing below would prove
        // nothing.
        execute_command_text("frame command \"echo %d\"");
        current_frame = 12;
        frames_running = 1;
        params.verbose = c.verbose;
        testing::internal::CaptureStdout();
        reset_frame_actions();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_EQ(current_frame, 0);
        EXPECT_EQ(frames_running, 0);
        // Verbose output is turned off before the listing is captured, so that the text holds the
        // six actions alone.
        params.verbose = 0;
        testing::internal::CaptureStdout();
        execute_command_text("frame");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "begin: << none >>\nsetup: << none >>\nscript: << none >>\n"
                  "post: << none >>\ncommand: << none >>\nend: << none >>\n");
    }
}

TEST_F(DisplayTest, BatchSwitchesDoNothing)
{
    struct Case {
        const char* line;
    };
    const Case cases[] = {{"clrfun n"}, {"clrfun 3"}, {"sbuffer"}, {"display limit 10"}};
    // The values are taken once before the loop, so a change made by an earlier line would also
    // show up in the later rows.
    const int mask = clear_mask, buffered = double_buffered;
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        execute_command_text(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.line;
        EXPECT_EQ(clear_mask, mask) << c.line;
        EXPECT_EQ(double_buffered, buffered) << c.line;
    }
}

}  // namespace

// enable, disable and scissor on a real view window (Xvfb and Mesa): the GL
// state each leaves, and the refusals in their order.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>

#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "view_context.h"

namespace {

TEST(GlSwitches, EnableAndDisableEachOption)
{
    REQUIRE_VIEW();
    make_view_window_current();
    EXPECT_EQ(printed_by_lines({"disable dith", "disable norm", "enable blend", "disable light"}), "");
    expect_switches({{"dithering", GL_DITHER, false},
                     {"normalising", GL_NORMALIZE, false},
                     {"blending", GL_BLEND, true},
                     {"lighting", GL_LIGHTING, false},
                     {"light 0 stays", GL_LIGHT0, true}});
    glDisable(GL_LIGHT0);
    EXPECT_EQ(printed_by_lines({"enable d", "enable normalize", "disable b", "enable l"}), "");
    expect_switches({{"dithering", GL_DITHER, true},
                     {"normalising", GL_NORMALIZE, true},
                     {"blending", GL_BLEND, false},
                     {"lighting", GL_LIGHTING, true},
                     {"light 0", GL_LIGHT0, true}});
}

TEST(GlSwitches, RefusalsInOrder)
{
    REQUIRE_VIEW();
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"enable lighting 10", " *** Bad value for parameter.\n"},
        {"enable lighting -1", " *** Bad value for parameter.\n"},
        {"enable", " *** Needs an argument.\n"},
        {"enable lighting 4", " *** Window not opened.\n"},
        {"enable fog", " *** Unknown option.\n"},
        {"disable x 0", " *** Unknown option.\n"},
    };
    for (const Case& c : cases) {
        forget_previous_complaint();
        EXPECT_EQ(printed_by_line(c.line), c.printed) << c.line;
    }
    // The command window is not opened here; with a window of its own the
    // number is refused for not being the view.
    windows[4].open = 1;
    forget_previous_complaint();
    EXPECT_EQ(printed_by_line("enable lighting 4"), " *** only supported for View Window\n");
    windows[4].open = 0;
}

TEST(GlSwitches, ScissorBoxAndOff)
{
    REQUIRE_VIEW();
    make_view_window_current();
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    EXPECT_EQ(printed_by_line("scissor 10 20"), "");
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 20);
    EXPECT_EQ(box[2], width - 20);
    EXPECT_EQ(box[3], height - 40);
    execute_command_text("scissor 5 6 0 0");
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], width - 5);
    EXPECT_EQ(box[3], height - 6);
    execute_command_text("scissor 7");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    execute_command_text("scissor 7 8");
    execute_command_text("scissor");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace

// enable, disable and scissor on a real view window (Xvfb and Mesa): the GL
// state each leaves, and the refusals in their order.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>
#include <vector>

#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "view_context.h"

namespace {

// Option words may be cut short: dith, d and norm work like the full words. The second batch
// undoes the first, so dithering, normalising, blending and lighting end as they were at start-up.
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
    // Disabling lighting left light 0 on, so it is switched off by hand here; otherwise the last
    // check could not show that enable l turns on light 0 as well as lighting.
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
    // 10 and -1 are refused as window numbers, while 4 is accepted as a number and refused because
    // that window is closed.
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
    // Two numbers are margins taken from both sides: 10 leaves width - 2 * 10 and 20 leaves height
    // - 2 * 20.
    EXPECT_EQ(box[2], width - 20);
    EXPECT_EQ(box[3], height - 40);
    execute_command_text("scissor 5 6 0 0");
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Zero for width and height means up to the far edge of the window, so the margin counts once
    // here.
    EXPECT_EQ(box[2], width - 5);
    EXPECT_EQ(box[3], height - 6);
    execute_command_text("scissor 7");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The single number above already switched the test off, so the box is set again to give the
    // bare command something to switch off.
    execute_command_text("scissor 7 8");
    execute_command_text("scissor");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace

namespace {

struct Box {
    int x, y, width, height;
    // Half-open on both axes: a box at 40 of width 20 holds columns 40 to 59, so boxes side by
    // side share no pixel.
    bool holds(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// The window's pixels unlike the colour, inside and outside the box.
void count_unlike(const Rgb& colour, const Box& box, int* inside, int* outside)
{
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    // The index arithmetic below takes the pixels as full window rows, so the viewport spans the
    // window during the read. It is put back because a caller may have a tile in force.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    std::vector<Rgb> pixels = frame_pixels();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    *inside = *outside = 0;
    // With a width of 400, pixel 805 is column 5 of row 2.
    for (int i = 0; i < (int)pixels.size(); ++i)
        if (!(pixels[i] == colour))
            ++*(box.holds(i % width, i / width) ? inside : outside);
}

TEST(GlSwitchesPictures, ScissorKeepsTheFrameInsideItsBox)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    glDisable(GL_SCISSOR_TEST);
    display_scene();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(1, 0, 0, 1);  // red where the next frame does not reach
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is put back before the frame is drawn; if red stayed, a frame clearing
    // itself with it would look untouched.
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    execute_command_text("scissor 40 30");
    display_scene();
    int inside = 0, outside = 0;
    count_unlike({255, 0, 0}, {40, 30, width - 80, height - 60}, &inside, &outside);
    write_picture("scissor.png");
    execute_command_text("scissor");
    EXPECT_GT(inside, (width - 80) * (height - 60) / 2) << "the frame is drawn inside the box";
    EXPECT_EQ(outside, 0) << "the margins keep what was there";
}

}  // namespace

namespace {

TEST(GlSwitchesPictures, VportTileDrawsIntoItsTileOnly)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    const Rgb background = unpacked(params.background);
    execute_command_text("vport tile 5");  // 4 x 4 tiles: column 1, row 1
    display_scene();
    int inside = 0, outside = 0;
    Box tile{width / 4, height / 4, width / 4, height / 4};
    count_unlike(background, tile, &inside, &outside);
    write_picture("vport_tile.png");
    execute_command_text("vport reset");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    EXPECT_GT(inside, 0) << "the link is drawn in the tile";
    EXPECT_EQ(outside, 0) << "nothing outside it";
    // A second frame at full size acts as the control: the same box must now have link pixels
    // outside it, which shows that the zero above came from the tile.
    display_scene();
    count_unlike(background, tile, &inside, &outside);
    EXPECT_GT(outside, 0) << "after reset the link spreads over the window";
}

}  // namespace

// Text objects under a real display: a text shows in its exact colour where
// it is placed only while the text display is on, a filled box shows its
// colour around the text, an object anchored to the top right edge shows
// there, one pinned to a bead beyond the link is not drawn until the link
// grows past it, autohide hides texts after a while without motion, a
// text in space starts where its point shows (a view offset moves it along
// the viewing ray only), and the pointer label shows with the texts.
#include "ui/text_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

const Rgb MAGENTA{255, 0, 255}, GREEN{0, 255, 0};

struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // rows from the bottom
};

Frame draw_frame()
{
    draw_view_frame();
    Frame f;
    f.width = windows[VIEW_WINDOW].width;
    f.height = windows[VIEW_WINDOW].height;
    f.pixels = frame_pixels();
    return f;
}

// Pixels of exactly this colour inside x0..x1, y0..y1 (from the bottom left).
int count_in(const Frame& f, const Rgb& colour, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = std::max(0, y0); y <= y1 && y < f.height; ++y)
        for (int x = std::max(0, x0); x <= x1 && x < f.width; ++x)
            n += f.pixels[(size_t)y * f.width + x] == colour;
    return n;
}

class TextObjectsGl : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_VIEW();
        ASSERT_TRUE(load_view_square());
        run_quietly("txt init");
    }
    void TearDown() override { run_quietly("txt init"); }
};

TEST_F(TextObjectsGl, ATextShowsInItsColourOnlyWhileTheDisplayIsOn)
{
    run_quietly("txt colour 1 0 1");
    run_quietly("txt font 4");
    run_quietly("txt 20 20 MMMMMMMM");
    int width = text_width(FONT_HELVETICA_18, "MMMMMMMM");
    Frame off = draw_frame();
    EXPECT_EQ(colour_count(off.pixels, MAGENTA), 0) << "drawn before txt on";
    run_quietly("txt on");
    Frame on = draw_frame();
    write_pixels_picture("txt_on.png", on.pixels, on.width, on.height);
    int all = colour_count(on.pixels, MAGENTA);
    int placed = count_in(on, MAGENTA, 20, 20, 20 + width, 20 + 18);
    EXPECT_GT(placed, 100);
    EXPECT_EQ(placed, all) << "text pixels outside the text's place";
    run_quietly("txt off");
    EXPECT_EQ(colour_count(draw_frame().pixels, MAGENTA), 0) << "drawn after txt off";
}

TEST_F(TextObjectsGl, AFilledBoxSurroundsItsTextAtTheTopRightEdge)
{
    run_quietly("txt on");
    run_quietly("txt colour 1 0 1");
    run_quietly("txt fill on");
    run_quietly("txt fcolour 0 1 0 1");
    run_quietly("txt right");
    run_quietly("txt -10 -30 MMMM");
    Frame f = draw_frame();
    write_pixels_picture("txt_box.png", f.pixels, f.width, f.height);
    int width = text_width(FONT_HELVETICA_12, "MMMM");
    // The text ends 10 pixels left of the right edge, its line 30 below the
    // top; margins 5 around it, 12.5 above.
    int x1 = f.width - 10, x0 = x1 - width, y0 = f.height - 30;
    EXPECT_GT(count_in(f, MAGENTA, x0, y0, x1, y0 + 12), 30);
    EXPECT_GT(count_in(f, GREEN, x0 - 5, y0 - 5, x1 + 5, y0 + 12), 100);
    EXPECT_EQ(count_in(f, GREEN, 0, 0, f.width - 1, y0 - 7), 0) << "box below its place";
    EXPECT_EQ(count_in(f, GREEN, 0, 0, x0 - 7, f.height - 1), 0) << "box left of its place";
}

TEST_F(TextObjectsGl, ABeadBeyondTheLinkIsNotDrawnUntilTheLinkGrows)
{
    run_quietly("txt on");
    run_quietly("txt colour 1 0 1");
    run_quietly("txt font 4");
    run_quietly("txt bead 6 MMMM");
    EXPECT_EQ(colour_count(draw_frame().pixels, MAGENTA), 0);
    run_quietly("torus 2 3 40");
    ASSERT_GT(nbeads, 6);
    params.scale = 0.3;  // the whole torus in view
    EXPECT_GT(colour_count(draw_frame().pixels, MAGENTA), 50);
}

TEST_F(TextObjectsGl, AutohideHidesTextsAfterTheirDelayWithoutMotion)
{
    run_quietly("txt on");
    run_quietly("txt colour 1 0 1");
    run_quietly("txt font 4");
    run_quietly("txt hide 0.4");
    run_quietly("txt autohide on");
    run_quietly("txt 20 20 MMMM");
    EXPECT_GT(colour_count(draw_frame().pixels, MAGENTA), 50) << "hidden at once";
    usleep(600 * 1000);
    EXPECT_EQ(colour_count(draw_frame().pixels, MAGENTA), 0) << "shown without motion";
    txt_autohide_motion(100, 100);
    EXPECT_GT(colour_count(draw_frame().pixels, MAGENTA), 50) << "hidden after motion";
    run_quietly("txt autohide off");
    usleep(600 * 1000);
    EXPECT_GT(colour_count(draw_frame().pixels, MAGENTA), 50) << "hidden with autohide off";
}

TEST_F(TextObjectsGl, ASpaceTextStartsWhereItsPointShowsWithOrWithoutAViewOffset)
{
    run_quietly("txt on");
    run_quietly("txt colour 1 0 1");
    run_quietly("txt font 4");
    int width = text_width(FONT_HELVETICA_18, "MMMM");
    for (const char* offset : {"", "txt voffset 0 0 2"}) {
        if (*offset)
            run_quietly(offset);
        run_quietly("txt 0.5 -0.5 0 MMMM");
        Frame f = draw_frame();
        int wx = 0, wy = 0;
        model_window_point(0.5, -0.5, 0, &wx, &wy);
        int all = colour_count(f.pixels, MAGENTA);
        EXPECT_GT(all, 100) << offset;
        EXPECT_EQ(count_in(f, MAGENTA, wx - 1, wy - 1, wx + width + 1, wy + 19), all) << offset;
        run_quietly("txt delete all");
    }
}

TEST_F(TextObjectsGl, ThePointerLabelShowsCentredOnItsBoxWithTheTexts)
{
    const Rgb BLACK{0, 0, 0};
    txt_set_pointer_label("MMMM", 200, 100);
    EXPECT_EQ(colour_count(draw_frame().pixels, BLACK), 0) << "shown with the texts off";
    run_quietly("txt on");
    Frame f = draw_frame();
    int width = text_width(FONT_HELVETICA_18, "MMMM");
    // GLUT's y counts down: the label's line is 10.2 pixels above the pointer.
    int x0 = 200 - width / 2, y0 = f.height + 10 - 100;
    int all = colour_count(f.pixels, BLACK);
    EXPECT_GT(all, 100);
    EXPECT_EQ(count_in(f, BLACK, x0 - 1, y0 - 1, x0 + width + 1, y0 + 19), all);
    txt_set_pointer_label(nullptr, 0, 0);
    EXPECT_EQ(colour_count(draw_frame().pixels, BLACK), 0) << "shown after it was hidden";
}

}  // namespace

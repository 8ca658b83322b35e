// The worms' frames as a person sees them in the view (Xvfb and Mesa): each
// segment's x and y axes in exactly the axis colours where the embedding
// put that segment's frame, and nothing of them without the worms special.
// The pictures are written as worms_*.png.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "render/display_extras.h"
#include "render/display_options.h"
#include "tangle/worms.h"
#include "view_context.h"

namespace {

Rgb packed_rgb(PackedColour c)
{
    return {(int)(c & 0xff), (int)(c >> 8 & 0xff), (int)(c >> 16 & 0xff)};
}

int viewport_size(int k)
{
    int v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return v[k];
}

std::vector<Rgb> frame(const char* picture)
{
    draw_view_frame();
    std::vector<Rgb> pixels = frame_pixels();
    write_pixels_picture(picture, pixels, viewport_size(2), viewport_size(3));
    return pixels;
}

bool near(const std::vector<Rgb>& pixels, double x, double y, const Rgb& colour)
{
    return colour_near_model_point(pixels, viewport_size(2), viewport_size(3), x, y, 0, colour);
}

TEST(WormFrames, EachSegmentsAxesShowInTheAxisColours)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    reset_3d_options();
    special_mode = 0;
    // Two unit segments along x in the view's plane: the first turned 90
    // degrees about y (its y axis up the screen), the second turned 90
    // degrees about its own direction (its x axis up the screen).
    for (const char* line : {"worm number 2 0", "worm edge 1 0", "worm theta 0 0",
                             "worm phi 90 0", "worm tau 0 0", "worm", "worm set 1 0 0 90"})
        run_line_quietly(line);
    ASSERT_EQ(worm_count(), 1);
    const Rgb x_colour = packed_rgb(special_options.colx), y_colour = packed_rgb(special_options.coly);
    ASSERT_NE(x_colour, y_colour);

    std::vector<Rgb> without = frame("worms_off.png");
    for (double y : {0.3, 0.6}) {
        EXPECT_FALSE(near(without, 0, y, y_colour)) << y;
        EXPECT_FALSE(near(without, 1, y, x_colour)) << y;
    }
    run_line_quietly("special +worms");
    std::vector<Rgb> with = frame("worms_frames.png");
    for (double y : {0.3, 0.6}) {
        SCOPED_TRACE(testing::Message() << "up the screen by " << y);
        EXPECT_TRUE(near(with, 0, y, y_colour)) << "the first frame's y axis at the origin";
        EXPECT_FALSE(near(with, 0, y, x_colour));
        EXPECT_TRUE(near(with, 1, y, x_colour)) << "the second frame's x axis at its bead";
        EXPECT_FALSE(near(with, 1, y, y_colour));
    }
    EXPECT_FALSE(near(with, 0.5, 0.6, x_colour)) << "between the frames";
    EXPECT_FALSE(near(with, 0.5, 0.6, y_colour));
    special_mode = 0;
    run_line_quietly("worm squish");
}

}  // namespace

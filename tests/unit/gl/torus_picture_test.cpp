// The torus knot T(2, 3) as a person sees it down the z axis: written out by
// imgout and read back, the background where nothing is drawn, the hole in
// the middle, and the picture's three-fold symmetry (a third of a turn about
// its centre maps it onto itself, a sixth does not).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

// Of the drawn pixels, the share that a turn by the angle about the
// picture's centre carries onto background (or out of the picture).
double turned_mismatch(const Picture& p, const Rgb& background, double degrees)
{
    double a = degrees * M_PI / 180, c = cos(a), s = sin(a);
    double cx = (p.width - 1) / 2.0, cy = (p.height - 1) / 2.0;
    long drawn = 0, missed = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) == background)
                continue;
            ++drawn;
            double dx = x - cx, dy = y - cy;
            int tx = (int)lround(cx + c * dx - s * dy), ty = (int)lround(cy + s * dx + c * dy);
            if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height || p.at(tx, ty) == background)
                ++missed;
        }
    return drawn ? (double)missed / drawn : 1;
}

TEST(TorusPicture, TrefoilSeenDownTheAxisHasThreeFoldSymmetry)
{
    REQUIRE_VIEW();
    testing::internal::CaptureStdout();
    execute_command_text("torus 2 3 81");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(nbeads, 81);
    set_view_rotation_identity();
    show_in_view(0.35, 0.6);
    make_view_window_current();
    display_scene();
    Picture picture;
    ASSERT_TRUE(imgout_picture("torus_2_3.ppm", picture));
    ASSERT_GT(picture.width, 100);
    ASSERT_GT(picture.height, 100);

    const Rgb background = unpacked(params.background);
    EXPECT_EQ(picture.at(0, 0), background) << "a corner";
    EXPECT_EQ(picture.at(picture.width - 1, picture.height - 1), background) << "a corner";
    EXPECT_EQ(picture.at(picture.width / 2, picture.height / 2), background)
        << "the hole of the torus";
    long drawn = 0, orange = 0;
    for (const Rgb& p : picture.pixels)
        if (!(p == background)) {
            ++drawn;
            orange += p.r > 200 && p.g > 80 && p.g < p.r && p.b < 80;  // the lit tube
        }
    EXPECT_GT(drawn, (long)picture.pixels.size() / 50) << "the knot fills part of the view";
    EXPECT_GT(orange, drawn / 3) << "the tube shows in its lit orange";

    const double third = turned_mismatch(picture, background, 120);
    const double back = turned_mismatch(picture, background, -120);
    const double sixth = turned_mismatch(picture, background, 60);
    std::cout << "drawn pixels carried onto background: a third of a turn " << third
              << ", back " << back << ", a sixth " << sixth << "\n";
    EXPECT_LT(third, 0.03);
    EXPECT_LT(back, 0.03);
    EXPECT_GT(sixth, 0.2);
    write_picture("torus_2_3.png");
}

}  // namespace

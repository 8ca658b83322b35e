// Satellites with a view window (Xvfb and Mesa): the sweep through the
// "companion" drawing function gives the same strands as without graphics,
// the drawing function in force before is back afterwards, and the next
// frame shows two lit tubes where the circle's double runs, with the
// background between them where the circle was. The picture is written as
// satellite_double.png for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/surface.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

TEST(SatelliteView, DoubleOfACircleDrawsTwoTubesAndGivesTheDrawingFunctionBack)
{
    REQUIRE_VIEW();
    run("unknot 40");
    ASSERT_EQ(nbeads, 40);
    set_view_rotation_identity();
    show_in_view(0.35, 0.9);  // the strands run 0.9 inside and outside the circle
    set_draw_function("normal");
    run("double");
    ASSERT_EQ(ncomps, 2);
    ASSERT_EQ(nbeads, 80);
    EXPECT_STREQ(draw_function_name, "normal");
    // Bead 0 of each strand lies on the circle's radius through its first
    // sampled band, 0.9 from the circle.
    double inner = std::hypot(beads[0].x, beads[0].y), outer = std::hypot(beads[40].x, beads[40].y);
    EXPECT_NEAR(std::fabs(outer - inner), 1.8, 0.05);

    params.cyl_rad = 0.3;
    display_scene();
    const Rgb background = unpacked(params.background);
    double angle = std::atan2(beads[0].y, beads[0].x);
    auto at = [&](double r) { return model_pixel(r * std::cos(angle), r * std::sin(angle), 0); };
    Rgb in = at(inner), out = at(outer), between = at(0.5 * (inner + outer));
    std::cout << "inner " << in << ", outer " << out << ", between " << between << "\n";
    EXPECT_NE(in, background) << "the inner strand's tube";
    EXPECT_NE(out, background) << "the outer strand's tube";
    EXPECT_GT(std::max({in.r, in.g, in.b}), 100) << "lit where it faces the light";
    EXPECT_GT(std::max({out.r, out.g, out.b}), 100) << "lit where it faces the light";
    EXPECT_EQ(between, background) << "nothing is left where the circle was";
    write_picture("satellite_double.png");
}

}  // namespace

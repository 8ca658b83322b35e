// A rotor's guide as a person sees it over the view: its path in its own
// colour, unlit, the line from its guide point to the bead it pulls, the
// marker at the guide point, and nothing of it once it is hidden. The
// picture is written as rotor_path.png (in QV_PICTURE_FOLDER, else the
// working folder, build/tests under ctest).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>
#include <vector>

#include "tests/support/test_links.h"

#include "analysis/rotors.h"
#include "knot/arena.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

bool is_red(const Rgb& c)
{
    return c.r >= 250 && c.g <= 5 && c.b <= 5;
}

// A pure red pixel within two pixels of where the model point shows.
bool red_near(const std::vector<Rgb>& frame, int width, int height, double x, double y, double z)
{
    return pixel_near_model_point(frame, width, height, x, y, z, is_red);
}

int red_pixels(const std::vector<Rgb>& frame)
{
    int n = 0;
    for (const Rgb& c : frame)
        n += is_red(c);
    return n;
}

TEST(RotorDrawing, ThePathAndTheLineToItsBeadShowInTheRotorsColour)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());  // (0,0,0) (1,0,0) (1,1,0) (0,1,0)
    run("rotor init");
    run("rotor colour #ff0000 add P");
    ASSERT_NE(find_rotor("P"), nullptr);
    // The link becomes a short strand in the middle of the path, off it.
    make_link({{{{0.5, 0.5, 0}, {0.6, 0.55, 0}}, 0}});
    run("rotor let P pull bead 0 off P");
    rotors_step();  // pulls bead 0 toward the guide at (0,0,0), which stays
    display_scene();

    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    std::vector<Rgb> frame = frame_pixels();
    ASSERT_EQ(frame.size(), (size_t)width * height);

    const Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int e = 0; e < 4; ++e) {
        const Vector& a = corners[e];
        const Vector& b = corners[(e + 1) % 4];
        for (double t : {0.3, 0.5, 0.7}) {
            SCOPED_TRACE(testing::Message() << "edge " << e << " at " << t);
            EXPECT_TRUE(red_near(frame, width, height, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                 0));
        }
    }
    EXPECT_TRUE(red_near(frame, width, height, 0.25, 0.25, 0)) << "the line to bead 0";
    EXPECT_FALSE(red_near(frame, width, height, 0.5, 0.2, 0)) << "inside the path, off the line";
    EXPECT_FALSE(red_near(frame, width, height, 0.8, 0.4, 0));
    const int shown = red_pixels(frame);
    EXPECT_GT(shown, 200);
    write_picture("rotor_path.png");

    // Turning, the guide is a wire icosahedron instead of a tetrahedron.
    run("rotor on P");
    display_scene();
    EXPECT_GT(red_pixels(frame_pixels()), shown + 100) << "thirty edges instead of six";

    run("rotor noshow P");
    display_scene();
    EXPECT_EQ(red_pixels(frame_pixels()), 0) << "a hidden rotor draws nothing";
    run("rotor init");
}

}  // namespace

// A component group as a person sees it: a line loop in its component's
// exact colour, lighting off, halfway between its states at state 0.5,
// placed at its position and turned by its angle; a group that is gone
// draws nothing. The pictures are written as component_group*.png (in
// QV_PICTURE_FOLDER, else the working folder, build/tests under ctest).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "render/component_groups.h"
#include "render/display.h"
#include "view_context.h"

namespace {

const Rgb RED{255, 0, 0};

// Centred squares: state 0 of side 1, state 1 of side 3.
std::vector<Vector> centred_square(double side)
{
    std::vector<Vector> s = square_beads(side);
    for (Vector& v : s)
        v = Vector{v.x - side / 2, v.y - side / 2, 0};
    return s;
}

struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    // The empty link's frame, then the group drawn into it under the view.
    void take(int group)
    {
        display_scene();
        glDrawBuffer(GL_BACK);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        multiply_view_transform();
        draw_component_group(group);
        glPopMatrix();
        int viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
        pixels = frame_pixels();
    }
    bool near(double x, double y, const Rgb& colour) const
    {
        return colour_near_model_point(pixels, width, height, x, y, 0, colour);
    }
    int count(const Rgb& colour) const { return colour_count(pixels, colour); }
    // Red at the middle of each edge of the square of this centre and half side.
    void expect_square(double cx, double cy, double half) const
    {
        const double mids[4][2] = {{cx - half, cy}, {cx + half, cy}, {cx, cy - half}, {cx, cy + half}};
        for (const auto& m : mids) {
            SCOPED_TRACE(testing::Message() << "edge middle " << m[0] << ", " << m[1]);
            EXPECT_TRUE(near(m[0], m[1], RED));
        }
        EXPECT_FALSE(near(cx, cy, RED)) << "inside the loop";
    }
};

TEST(ComponentGroupDrawing, AGroupShowsAsItsLineLoopWhereItIsPlaced)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    make_closed_link({centred_square(1), centred_square(3)});
    comps[0].colour[0] = 1;
    comps[0].colour[1] = comps[0].colour[2] = 0;
    int g = -1;
    printed_by([&] {
        free_groups();
        g = group_add("walker", 2);
    });
    ASSERT_EQ(g, 0);
    ASSERT_EQ(nbeads, 0);
    printed_by_lines({"group width 3", "group walker state 0.5 position 0.5 0.25 0"});

    glEnable(GL_LIGHTING);
    Frame frame;
    frame.take(g);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting as it was";
    frame.expect_square(0.5, 0.25, 1);  // halfway between half sides 0.5 and 1.5
    EXPECT_FALSE(frame.near(0.5 - 0.5, 0.25, RED)) << "not state 0";
    EXPECT_FALSE(frame.near(0.5 - 1.5, 0.25, RED)) << "not state 1";
    EXPECT_GT(frame.count(RED), 400);
    write_pixels_picture("component_group.png", frame.pixels, frame.width, frame.height);

    // Turned a quarter about z, the placed square turns about the origin.
    printed_by_lines({"group walker axis 0 0 1 angle 90"});
    frame.take(g);
    frame.expect_square(-0.25, 0.5, 1);
    EXPECT_FALSE(frame.near(0.5 + 1, 0.25, RED)) << "the unturned right edge went";
    write_pixels_picture("component_group_turned.png", frame.pixels, frame.width, frame.height);

    printed_by_lines({"group init"});
    frame.take(g);
    EXPECT_EQ(frame.count(RED), 0) << "a group that is gone draws nothing";
    glDisable(GL_LIGHTING);
}

}  // namespace

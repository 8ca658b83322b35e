// The aggregate over the view as a person sees it: seeded from a link, its
// segments (the link's edges and what grew on them) are lines of exactly
// green, the walkers white points, lighting left as it was; as tubes with
// luxo, and gone after init. The picture is written as dla_aggregate.png
// (in QV_PICTURE_FOLDER, else the working folder, build/tests under ctest).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <vector>

#include "tests/support/test_links.h"

#include "construct/dla.h"
#include "knot/arena.h"
#include "knot/vector.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/random.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

const Rgb GREEN{0, 255, 0};
const Rgb WHITE{255, 255, 255};

struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    void take()
    {
        display_scene();
        int viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
        pixels = frame_pixels();
    }
    // A pixel of the colour within two pixels of where the model point shows.
    bool near(const Vector& p, const Rgb& colour) const
    {
        return colour_near_model_point(pixels, width, height, p.x, p.y, p.z, colour);
    }
    int count(const Rgb& colour) const { return colour_count(pixels, colour); }
};

TEST(DlaDrawing, AnAggregateSeededFromALinkShowsAsGreenLines)
{
    REQUIRE_VIEW();
    vector_uniform_hook = rand_uniform;
    ASSERT_TRUE(load_view_square());  // (0,0,0) (1,0,0) (1,1,0) (0,1,0)
    run("dla init");
    run("dla luxo off");
    run("dla seed knot");
    ASSERT_EQ(nbeads, 0) << "the link went";
    ASSERT_EQ(dla_segments().size(), 4u);
    // Walkers inside the square, on a circle of their own link.
    make_closed_link({circle_beads(24, 0.3)});
    for (int i = 0; i < nbeads; ++i)
        add_vector(beads[i], beads[i], Vector{0.5, 0.5, 0});
    run("dla points knot");
    sRand(2);
    run("dla threshold 0.15");
    run("dla stepsize 0.04");
    run("dla 2d 1");
    run("dla 400");
    const size_t grown = dla_segments().size();
    ASSERT_GT(grown, 4u) << "something stuck";

    glEnable(GL_LIGHTING);
    Frame frame;
    frame.take();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting as it was";
    const Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int e = 0; e < 4; ++e)
        for (double t : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(testing::Message() << "edge " << e << " at " << t);
            Vector p;
            interpolate_vector(p, corners[e], corners[(e + 1) % 4], t);
            EXPECT_TRUE(frame.near(p, GREEN));
        }
    int green_middles = 0;
    for (size_t k = 4; k < grown; ++k)
        green_middles += frame.near(dla_segments()[k].middle, GREEN) ||
                         frame.near(dla_segments()[k].a, GREEN);
    EXPECT_GT(green_middles, (int)(grown - 4) * 9 / 10) << "the grown segments show green";
    int white_walkers = 0;
    for (const Vector& w : dla_walkers())
        white_walkers += frame.near(w, WHITE);
    EXPECT_GT(white_walkers, (int)dla_walkers().size() / 2) << "walkers show as white points";
    EXPECT_FALSE(frame.near(Vector{1.6, 0.5, 0}, GREEN)) << "beside the square";
    const int green = frame.count(GREEN);
    EXPECT_GT(green, 400);
    write_picture("dla_aggregate.png");

    // As tubes: lit, no longer exactly green.
    run("dla luxo on");
    frame.take();
    EXPECT_LT(frame.count(GREEN), green / 10);
    EXPECT_FALSE(frame.near(Vector{0.5, 0, 0}, unpacked(0x603010))) << "a tube on the edge";
    write_picture("dla_aggregate_tubes.png");

    run("dla init");
    frame.take();
    EXPECT_EQ(frame.count(GREEN), 0);
    EXPECT_EQ(frame.count(WHITE), 0);
    run("dla luxo off");
}

}  // namespace

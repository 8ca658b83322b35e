// The stereo frames as a person sees them: anaglyph draws the left eye
// through the red mask and the right through green and blue, so the link
// shows twice, red-only and cyan-only where the eyes' images part, and the
// mono view (before and after) has neither. Side by side, each half of the
// window shows the link. The anaglyph picture is written as
// stereo_anaglyph.png (in QV_PICTURE_FOLDER, else the working folder).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <vector>

#include "knot/drawing_styles.h"
#include "render/display.h"
#include "render/stereo.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

struct Counts {
    int red_only = 0, cyan_only = 0, lit = 0;
};

Counts count_pixels(const std::vector<Rgb>& pixels)
{
    Counts c;
    for (const Rgb& p : pixels) {
        c.red_only += p.r > 40 && p.g == 0 && p.b == 0;
        c.cyan_only += p.r == 0 && p.g > 40 && p.b > 40;
        c.lit += p.r + p.g + p.b > 0;
    }
    return c;
}

std::vector<Rgb> take_frame()
{
    display_scene();
    return frame_pixels();
}

TEST(StereoFrames, AnaglyphGivesRedOnlyAndCyanOnlyPixels)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    const struct {
        const char* name;
        int mode;
    } modes[] = {{"lines", DRAW_LINES}, {"smooth tubes", DRAW_SMOOTH_TUBES}};
    int saved_mode = knot_drawing_mode;
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        knot_drawing_mode = m.mode;
        params.background = 0;
        Counts mono = count_pixels(take_frame());
        EXPECT_GT(mono.lit, 100) << "the square shows";
        EXPECT_EQ(mono.red_only, 0);

        run("anaglyph on");
        ASSERT_EQ(anaglyph_on, 1);
        run("colour init");  // the components' colours taken again, grey now
        // In front of the screen plane the eyes see it apart; on it they agree.
        params.trz = 10;
        std::vector<Rgb> pixels = take_frame();
        Counts stereo = count_pixels(pixels);
        EXPECT_GT(stereo.red_only, 50) << "the left eye's image";
        EXPECT_GT(stereo.cyan_only, 50) << "the right eye's image";
        if (m.mode == DRAW_SMOOTH_TUBES) {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            write_pixels_picture("stereo_anaglyph.png", pixels, viewport[2], viewport[3]);
        }
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "the full mask is back";

        // The filters swap the eyes' colours: red now comes from the right.
        run("anaglyph gb.r");
        Counts swapped = count_pixels(take_frame());
        EXPECT_GT(swapped.red_only, 50);
        EXPECT_GT(swapped.cyan_only, 50);
        run("anaglyph r.gb");

        params.trz = 0;
        run("anaglyph off");
        ASSERT_EQ(anaglyph_on, 0);
        Counts after = count_pixels(take_frame());
        EXPECT_EQ(after.red_only, 0) << "mono again";
        EXPECT_EQ(after.lit, mono.lit) << "the view as it was";
    }
    knot_drawing_mode = saved_mode;
    params.background = 0x603010;
}

TEST(StereoFrames, PerspectiveWaitsWhileAnaglyphIsOn)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    run("anaglyph on");
    take_frame();
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    run("perspective 20");
    run("ortho");
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    EXPECT_EQ(orthographic_on, 2);
    run("anaglyph off");
    run("perspective 60");
}

TEST(StereoFrames, TheClipPlaneCutsBothEyes)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    params.background = 0;
    run("anaglyph on");
    params.trz = 10;
    Counts whole = count_pixels(take_frame());
    run("clipplane reset");
    run("clipplane point 0.5 0 0");
    run("clipplane normal 1 0 0");
    run("clipplane on");
    Counts cut = count_pixels(take_frame());
    run("clipplane flip");
    Counts other = count_pixels(take_frame());
    run("clipplane off");
    run("clipplane reset");
    params.trz = 0;
    run("anaglyph off");
    params.background = 0x603010;
    ASSERT_GT(whole.lit, 1000);
    // Each side keeps its part of both eyes' images, and only that.
    for (const Counts& c : {cut, other}) {
        EXPECT_LT(c.lit, whole.lit * 3 / 4);
        EXPECT_GT(c.red_only, 20);
        EXPECT_GT(c.cyan_only, 20);
    }
    EXPECT_NEAR(cut.lit + other.lit, whole.lit, whole.lit / 10);
}

TEST(StereoFrames, SideBySideShowsTheLinkInEachHalf)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    params.background = 0;
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    split_stereo_on = 1;
    init_stereo_eyes(width, height);
    display_scene();
    split_stereo_on = 0;
    EXPECT_EQ(windows[VIEW_WINDOW].reshape_width, width / 2) << "the mouse folds at the half";
    glViewport(0, 0, width, height);
    std::vector<Rgb> pixels = frame_pixels();
    int left = 0, right = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const Rgb& p = pixels[(size_t)y * width + x]; p.r + p.g + p.b > 0)
                ++(x < width / 2 ? left : right);
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
    windows[VIEW_WINDOW].reshape_width = width;
    init_stereo_eyes(width, height);
    run("anaglyph on");  // the way back to the mono camera
    run("anaglyph off");
    params.background = 0x603010;
}

}  // namespace

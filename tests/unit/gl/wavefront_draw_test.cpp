// Wave fronts in the view window (Xvfb and Mesa), against the same frames
// without them: circles in the mode-0 colour grow from the beads, facing the
// viewer under a turned view too; mode 7, or the style off, draws nothing.
#include "render/wavefront.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <vector>

#include "knot/drawing_styles.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/frame_cache.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    run_line_quietly(line);
}

// Frames 40 ms apart, so that the earlier waves have grown.
std::vector<Rgb> draw_frames(int n)
{
    make_view_window_current();
    for (int i = 0; i < n; ++i) {
        display_scene();
        usleep(40000);
    }
    return frame_pixels();
}

long count_colour(const std::vector<Rgb>& pixels, const Rgb& c)
{
    long n = 0;
    for (const Rgb& p : pixels)
        n += p == c;
    return n;
}

TEST(WavefrontDraw, CirclesInTheirColourOnlyInTheStyleAndADrawingMode)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    frame_cache_enabled = 0;
    knot_drawing_mode = DRAW_WAVE_FRONTS;
    run("wavefront rgb 0 1 0");
    run("wavefront c 4");
    run("wavefront nsegments 60");
    const Rgb green{0, 255, 0};
    struct Case {
        const char* what;
        const char* lines[2];
        bool drawn;
        const char* picture;
    } cases[] = {
        {"style off", {"wavefront nwaves 4", "mode l"}, false, nullptr},
        {"four slots", {"mode w", "wavefront init"}, true, "wavefront_circles.png"},
        {"turned view", {"rotate y 60", "wavefront init"}, true, "wavefront_turned.png"},
        {"mode 7", {"wavefront mode 7", "wavefront init"}, false, nullptr},
    };
    for (const Case& c : cases) {
        for (const char* line : c.lines)
            run(line);
        std::vector<Rgb> pixels = draw_frames(6);
        long n = count_colour(pixels, green);
        if (c.drawn)
            EXPECT_GT(n, 200) << c.what;
        else
            EXPECT_EQ(n, 0) << c.what;
        if (c.picture)
            write_pixels_picture(c.picture, pixels, glutGet(GLUT_WINDOW_WIDTH),
                                 glutGet(GLUT_WINDOW_HEIGHT));
    }
    run("reset all");
    set_view_rotation_identity();
    frame_cache_enabled = 1;
}

}  // namespace

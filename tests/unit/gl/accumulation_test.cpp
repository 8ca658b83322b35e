// The software accumulation buffer in the view window (Xvfb and Mesa), each
// picture against the same frame drawn without it: with decay d, accum 1 and
// return 1 a still frame settles at its colours over 1 - d, limited to 255
// (the grey background 68 at min(255, 68 / (1 - d))), double or single
// buffered; switched off, frames are as before; switching on or resizing
// the window starts the sum again.
#include "render/accumulation.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "render/display.h"
#include "runtime/reset.h"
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

std::vector<Rgb> draw_frames(int n)
{
    make_view_window_current();
    for (int i = 0; i < n; ++i)
        display_scene();
    return frame_pixels();
}

// Resized with the frames GLUT asks for meanwhile left undrawn, since they
// would add to the sum.
void resize_view(int width, int height)
{
    params.Drawing = 0;
    glutReshapeWindow(width, height);
    for (int i = 0; i < 30; ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
    params.Drawing = 1;
}

int settled(int channel, double decay)
{
    return std::min(255, (int)std::lround(channel / (1 - decay)));
}

class AccumulationTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(load_view_square());
        params.background = 0x444444;  // grey 68
        frame_cache_enabled = 0;
    }
    void TearDown() override
    {
        run("accbuffer off");
        run("accbuffer decay 1");
        set_double_buffering(1);
        frame_cache_enabled = 1;
    }
};

TEST_F(AccumulationTest, DecayTakesEveryPixelToItsColourOverOneMinusDecay)
{
    struct Case {
        double decay;
        bool single_buffered;
        int background;  // min(255, 68 / (1 - d))
        const char* picture;
    } cases[] = {
        {0.5, false, 136, "accumulation_decay_0.5.png"},
        {0.25, false, 91, nullptr},
        {0.8, false, 255, "accumulation_decay_0.8.png"},
        {0.5, true, 136, nullptr},
    };
    for (const Case& c : cases) {
        set_double_buffering(c.single_buffered ? 0 : 1);
        run("accbuffer off");
        std::vector<Rgb> plain = draw_frames(1);
        char line[64];
        snprintf(line, sizeof line, "accbuffer decay %g", c.decay);
        run(line);
        run("accbuffer on");
        std::vector<Rgb> summed = draw_frames(40);
        ASSERT_EQ(plain.size(), summed.size());
        const Rgb grey{68, 68, 68};
        long backgrounds = 0, link = 0, wrong = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            const Rgb& p = plain[i];
            const Rgb& s = summed[i];
            Rgb want{settled(p.r, c.decay), settled(p.g, c.decay), settled(p.b, c.decay)};
            bool off = std::abs(s.r - want.r) > 1 || std::abs(s.g - want.g) > 1 ||
                       std::abs(s.b - want.b) > 1;
            if (p == grey) {
                ++backgrounds;
                if (off && wrong < 5)
                    ADD_FAILURE() << "decay " << c.decay << ": background became " << s
                                  << ", not " << c.background;
            } else {
                ++link;
            }
            wrong += off;
        }
        EXPECT_GT(backgrounds, 100000) << c.decay;
        EXPECT_GT(link, 500) << c.decay << ": the square shows";
        EXPECT_EQ(wrong, 0) << "decay " << c.decay << (c.single_buffered ? " single" : "");
        EXPECT_EQ(settled(68, c.decay), c.background);
        if (c.picture)
            write_pixels_picture(c.picture, summed, glutGet(GLUT_WINDOW_WIDTH),
                                 glutGet(GLUT_WINDOW_HEIGHT));
    }
}

TEST_F(AccumulationTest, OffLeavesFramesAsTheyWere)
{
    run("accbuffer off");
    std::vector<Rgb> before = draw_frames(1);
    run("accbuffer decay 0.5");
    run("accbuffer on");
    draw_frames(5);
    run("accbuffer off");
    std::vector<Rgb> after = draw_frames(1);
    EXPECT_TRUE(before == after);
}

TEST_F(AccumulationTest, OnStartsFromAClearSum)
{
    // A second "on" forgets the bright sum of the first run.
    run("accbuffer decay 0.5");
    run("accbuffer on");
    draw_frames(30);
    run("accbuffer decay 1");
    run("accbuffer on");
    std::vector<Rgb> once = draw_frames(1);
    run("accbuffer off");
    std::vector<Rgb> plain = draw_frames(1);
    EXPECT_TRUE(once == plain);
}

TEST_F(AccumulationTest, AResizedWindowStartsTheSumAgain)
{
    // With decay 1, two frames after the restart are twice the frame; the
    // old sum of three frames would leave them white. (The first swap after
    // a resize may leave a new back buffer, so the second frame is read.)
    run("accbuffer decay 1");
    run("accbuffer on");
    draw_frames(3);
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    resize_view(width - 40, height - 20);
    ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width - 40);
    std::vector<Rgb> restarted = draw_frames(2);
    run("accbuffer off");
    std::vector<Rgb> plain = draw_frames(1);
    ASSERT_EQ(restarted.size(), plain.size());
    long wrong = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const Rgb& p = plain[i];
        Rgb twice{std::min(255, 2 * p.r), std::min(255, 2 * p.g), std::min(255, 2 * p.b)};
        wrong += std::abs(restarted[i].r - twice.r) > 1 || std::abs(restarted[i].g - twice.g) > 1 ||
                 std::abs(restarted[i].b - twice.b) > 1;
    }
    EXPECT_EQ(wrong, 0) << "background " << restarted[0] << " for " << plain[0];
    resize_view(width, height);
}

// A channel as Mesa's accumulation buffer sums it: in linear light, the
// window's bytes being sRGB; -1 where the sum passes 0.95, which Mesa's
// buffer does not keep (it wraps above 1).
double linear_light(int channel)
{
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int settled_in_linear_light(int channel, double decay)
{
    double linear = linear_light(channel) / (1 - decay);
    if (linear > 0.95)
        return -1;
    double back = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return (int)std::lround(255 * back);
}

// The window's own accumulation buffer, where the visual has one (this
// test asks for it when it is the first to open the view): the same
// settling at the colour over 1 - decay, but Mesa's buffer sums in linear
// light (68 settles at 78 with decay 0.25, not 91).
TEST(HardwareAccumulation, SettlesAtTheColourOverOneMinusDecayInLinearLight)
{
    view_display_mode_extra = GLUT_ACCUM;
    REQUIRE_VIEW();
    run("GLinfo");
    if (!accum_hardware_ok)
        GTEST_SKIP() << "the view has no accumulation buffer of more than 7 green bits";
    ASSERT_TRUE(load_view_square());
    params.background = 0x444444;
    frame_cache_enabled = 0;
    std::vector<Rgb> plain = draw_frames(1);
    run("accbuffer hardware");
    run("accbuffer decay 0.25");
    run("accbuffer on");
    std::vector<Rgb> summed = draw_frames(30);
    run("accbuffer off");
    run("accbuffer software");
    run("accbuffer decay 1");
    frame_cache_enabled = 1;
    ASSERT_EQ(plain.size(), summed.size());
    long compared = 0, link = 0, wrong = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const Rgb& p = plain[i];
        const Rgb& s = summed[i];
        int want[3] = {settled_in_linear_light(p.r, 0.25), settled_in_linear_light(p.g, 0.25),
                       settled_in_linear_light(p.b, 0.25)};
        if (want[0] < 0 || want[1] < 0 || want[2] < 0)
            continue;
        ++compared;
        link += !(p == Rgb{68, 68, 68});
        wrong += std::abs(s.r - want[0]) > 2 || std::abs(s.g - want[1]) > 2 ||
                 std::abs(s.b - want[2]) > 2;
    }
    EXPECT_EQ(settled_in_linear_light(68, 0.25), 78);
    EXPECT_EQ(summed[0], (Rgb{78, 78, 78})) << "the background";
    EXPECT_GT(link, 500) << "lit pixels of the link compared too";
    EXPECT_GT(compared, 100000);
    EXPECT_EQ(wrong, 0);
}

}  // namespace

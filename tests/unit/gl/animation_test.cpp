// Animations with a view window: every sweep step is drawn with its value,
// and the interrupts' stop ends sweeps and tweens that would run on.
#include "render/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "knot/view_matrix.h"
#include "render/display.h"
#include "runtime/command_words.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

std::vector<double> drawn;  // scale as each frame was drawn
size_t stop_at = 0;         // the frame that stops the animation; 0 never

void recording_display()
{
    drawn.push_back(params.scale);
    if (drawn.size() == stop_at)
        stop_parameter_animation();
}

// Swaps the display function for the recorder while a test runs.
struct RecordFrames {
    DisplayRoutine saved = display_function;
    double scale = params.scale;
    explicit RecordFrames(size_t stop)
    {
        drawn.clear();
        stop_at = stop;
        display_function = recording_display;
    }
    ~RecordFrames()
    {
        display_function = saved;
        params.scale = scale;
    }
};

TEST(Animation, EveryStepOfASweepIsDrawnWithItsValue)
{
    REQUIRE_VIEW();
    struct Case {
        const char* mode;
        double from, to;
        int steps;
        std::vector<double> values;
    } cases[] = {
        {nullptr, 0.2, 0.4, 3, {0.2, 0.3, 0.4}},
        {"linear", 2, 1, 5, {2, 1.75, 1.5, 1.25, 1}},
        {"log", 1, 100, 3, {1, 10, 100}},
        {"l", -1, -100, 3, {-1, -10, -100}},  // "l" abbreviates log first
    };
    for (const Case& c : cases) {
        RecordFrames record(0);
        animate_parameter("scale", c.steps, WORD_INTEGER, c.mode, c.mode ? 5 : 4, c.from, c.to,
                          c.steps);
        ASSERT_EQ(drawn.size(), c.values.size()) << c.from << " to " << c.to;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], c.values[i], 1e-12) << c.from << " to " << c.to << " step " << i;
        EXPECT_EQ(animation_running, 0);
    }
}

TEST(Animation, TheInterruptsStopEndsWhatWouldRunOn)
{
    REQUIRE_VIEW();
    // Each would take half a minute or more without the stop at frame 3.
    struct Case {
        const char* what;
        void (*run)();
    } cases[] = {
        {"sweep in steps",
         [] { animate_parameter("scale", 1000000, WORD_INTEGER, nullptr, 4, 1, 2, 0); }},
        {"sweep over seconds",
         [] { animate_parameter("scale", 0, WORD_REAL, nullptr, 4, 1, 2, 30); }},
        {"tween in real time",
         [] {
             store_key_frame(0);
             tween_real_time = 1;
             tween_key_frames(0, 0, 30);
         }},
    };
    for (const Case& c : cases) {
        RecordFrames record(3);
        c.run();
        EXPECT_EQ(drawn.size(), 3u) << c.what;
        EXPECT_EQ(animation_running, 0) << c.what;
    }
}

}  // namespace

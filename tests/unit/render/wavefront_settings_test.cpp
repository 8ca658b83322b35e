// `reset` brings every wave-front setting back and keeps the wave slots; the
// circle is rebuilt only when its segment count or phase was changed.
#include "render/wavefront_settings.h"

#include <gtest/gtest.h>

#include "app/hooks.h"
#include "runtime/executor.h"
#include "tests/support/test_commands.h"

namespace {

void expect_start_up_values(const WavefrontSettings& s)
{
    EXPECT_EQ(s.rotate, 1);
    EXPECT_EQ(s.nsegments, 102);
    EXPECT_EQ(s.phase, 90);
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.skip, 1);
    EXPECT_EQ(s.c, 5);
    EXPECT_EQ(s.rgb[0], 1);
    EXPECT_EQ(s.rgb[1], 0.5);
    EXPECT_EQ(s.rgb[2], 0);
    EXPECT_EQ(s.cmode[0], 33.33);
    EXPECT_EQ(s.cmode[1], 1);
    EXPECT_EQ(s.cmode[2], 1);
    EXPECT_EQ(s.cmode[3], 0);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.blending, 0);
    EXPECT_EQ(s.emission_ready, 0);
}

TEST(WavefrontSettings, ResetRestoresThemAndRebuildsAChangedCircle)
{
    install_hooks();
    start_command_lines();
    expect_start_up_values(WavefrontSettings{});
    struct Case {
        const char* what;
        int nsegments;
        double phase;
        int circle_valid_after;
    } cases[] = {
        {"same circle", 102, 90, 1},
        {"other segment count", 50, 90, 0},
        {"other phase", 102, 45, 0},
        {"both", 7, 0, 0},
    };
    for (const Case& c : cases) {
        WavefrontSettings& s = wavefront_settings;
        s = WavefrontSettings{2, c.nsegments, c.phase, 3, 4, 9, 222, {0.1, 0.2, 0.3},
                              {1, 0.5, 0.5, 2}, 1, 1, 1, 1};
        execute_command_text("reset");
        expect_start_up_values(s);
        EXPECT_EQ(s.nwaves, 222) << c.what << ": the slots stay";
        EXPECT_EQ(s.circle_valid, c.circle_valid_after) << c.what;
    }
}

}  // namespace

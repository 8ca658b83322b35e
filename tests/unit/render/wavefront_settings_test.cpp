// `reset` brings every wave-front setting back and keeps the wave slots; the
// circle is rebuilt only when its segment count or phase was changed.
#include "render/wavefront_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/hooks.h"
#include "runtime/executor.h"
#include "tests/support/test_commands.h"

namespace {

// What `wavefront info` shows, and the emission's state, as one row.
std::vector<double> shown_values(const WavefrontSettings& s)
{
    return {(double)s.rotate, (double)s.nsegments, s.phase, (double)s.start, (double)s.skip, s.c,
            s.rgb[0], s.rgb[1], s.rgb[2], s.cmode[0], s.cmode[1], s.cmode[2], s.cmode[3],
            (double)s.mode, (double)s.blending, (double)s.emission_ready};
}

const std::vector<double> start_up = {1, 102, 90, 0, 1, 5, 1, 0.5, 0, 33.33, 1, 1, 0, 0, 0, 0};

TEST(WavefrontSettings, ResetRestoresThemAndRebuildsAChangedCircle)
{
    install_hooks();
    start_command_lines();
    EXPECT_EQ(shown_values(WavefrontSettings{}), start_up);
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
        EXPECT_EQ(shown_values(s), start_up) << c.what;
        EXPECT_EQ(s.nwaves, 222) << c.what << ": the slots stay";
        EXPECT_EQ(s.circle_valid, c.circle_valid_after) << c.what;
    }
}

}  // namespace

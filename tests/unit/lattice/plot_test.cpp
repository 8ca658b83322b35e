// The strip chart's ring: absolute values, the overwrite count and the
// oldest-first order once it wraps, values dropped before it has slots;
// its size from the window for numbers out of range; init and reset keep
// the slots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lattice/plot.h"
#include "runtime/executor.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"

namespace {

// Drives the strip chart through the plot command and direct pushes, then reads back the global
// strip_chart. The chart has no slots until a numvalues command gives it some; after that, pushes
// fill a ring read oldest first. Chart, graphics flag and view window width are program-wide, so
// the fixture sets them before a test and restores them after it.
class Chart : public testing::Test {
protected:
    void SetUp() override
    {
        saved_graphics = graphics_enabled;
        saved_width = windows[VIEW_WINDOW].width;
        graphics_enabled = 1;  // the command works only with graphics; nothing is drawn here
        windows[VIEW_WINDOW].width = 500;
        // The buffer has to be freed before the struct is overwritten, which would lose the only
        // pointer to it here. Freeing null is harmless.
        free(strip_chart.values);
        strip_chart = StripChart{false, nullptr, 0, 0, 0, PlotStyle::lines, 25, 25, 1};
    }
    void TearDown() override
    {
        free(strip_chart.values);
        strip_chart = StripChart{false, nullptr, 0, 0, 0, PlotStyle::lines, 25, 25, 1};
        graphics_enabled = saved_graphics;
        windows[VIEW_WINDOW].width = saved_width;
    }
    int saved_graphics = 0, saved_width = 0;
};

TEST_F(Chart, ValuesBeforeAnySlotAreDropped)
{
    plot_push_value(5);
    // With no slots there is nowhere to write, so the push is not even counted, and reading gives
    // 0.
    EXPECT_EQ(strip_chart.pushed, 0);
    EXPECT_EQ(plot_value_at(0), 0);
}

TEST_F(Chart, TheRingWrapsOldestFirst)
{
    execute_command_text("plot numvalues 40");
    ASSERT_EQ(strip_chart.numvalues, 40);
    // Pushes -1, 2, -3, ... 42 into 40 slots. The last two overwrite 1 and 2, so index 0 reads 3
    // and index 39 reads 42.
    for (int k = 1; k <= 42; ++k)
        plot_push_value(k % 2 ? -k : k);  // negative values count as their size
    EXPECT_EQ(strip_chart.pushed, 42);
    EXPECT_EQ(strip_chart.overwrites, 2);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(plot_value_at(i), i + 3) << i;  // the 3rd ... 42nd
    // Init zeroes the counters but keeps the buffer and its 40 slots.
    execute_command_text("plot init");
    EXPECT_EQ(strip_chart.pushed, 0);
    EXPECT_EQ(strip_chart.overwrites, 0);
    EXPECT_EQ(strip_chart.numvalues, 40);
    EXPECT_TRUE(strip_chart.values);
}

TEST_F(Chart, SizesOutOfRangeComeFromTheWindow)
{
    struct Case {
        const char* line;
        int numvalues;
    };
    // 500 pixels less the origin's 25 and a margin of 5.
    const Case cases[] = {
        {"plot numvalues 40", 40},    {"plot numvalues 10000", 10000}, {"plot numvalues 39", 470},
        {"plot numvalues 10001", 470}, {"plot numvalues 0", 470},       {"plot numvalues -3", 470},
    };
    for (const Case& c : cases) {
        std::string out = printed_by([&] { execute_command_text(c.line); });
        EXPECT_EQ(strip_chart.numvalues, c.numvalues) << c.line;
        EXPECT_EQ(strip_chart.pushed, 0);
        EXPECT_NE(out.find("plotting " + std::to_string(c.numvalues) + " values\n"), std::string::npos) << out;
        // No row asks for 470 itself, so this value marks the fallback rows, the ones that must
        // also print the replacement command.
        bool from_window = c.numvalues == 470;
        EXPECT_EQ(out.find("using `plot numvalues 470'\n") != std::string::npos, from_window) << c.line;
    }
    execute_command_text("plot origin 100.4 50");
    execute_command_text("plot numvalues 1");
    // The fallback follows the chart's x origin: 500 - 100.4 - 5 = 394.6, which rounds to 395.
    EXPECT_EQ(strip_chart.numvalues, 395);  // 500 - 105.4, rounded
}

TEST_F(Chart, WordsAndReset)
{
    execute_command_text("plot numvalues 50");
    plot_push_value(3);
    struct Case {
        const char* line;
        bool visible;
        PlotStyle style;
    };
    // The rows depend on their order, since each starts from the state the previous one left:
    // "plot t" brings back the chart that "plot off" hid, and the unknown word changes neither
    // visibility nor style.
    const Case cases[] = {
        {"plot on", true, PlotStyle::lines},    {"plot off", false, PlotStyle::lines},
        {"plot t", true, PlotStyle::lines},     {"plot p", true, PlotStyle::points},
        {"plot l", true, PlotStyle::lines},     {"plot xyzzy", true, PlotStyle::lines},
    };
    for (const Case& c : cases) {
        printed_by([&] { execute_command_text(c.line); });
        EXPECT_EQ(strip_chart.visible, c.visible) << c.line;
        EXPECT_EQ(strip_chart.style, c.style) << c.line;
    }
    execute_command_text("plot scale 2.5");
    EXPECT_EQ(strip_chart.scale, 2.5);
    execute_command_text("plot sine");
    // The 3 pushed at the start plus one value from the sine command, which is therefore at index
    // 1.
    EXPECT_EQ(strip_chart.pushed, 2);
    EXPECT_GE(plot_value_at(1), 0);
    EXPECT_LE(plot_value_at(1), 216);
    // Reset hides the chart and empties it but keeps its 50 slots. The hidden state also matters
    // below, where "plot on" must fail to show it.
    plot_reset();
    EXPECT_FALSE(strip_chart.visible);
    EXPECT_EQ(strip_chart.pushed, 0);
    EXPECT_EQ(strip_chart.numvalues, 50);
    // Without graphics the command does nothing at all.
    graphics_enabled = 0;
    execute_command_text("plot on");
    EXPECT_FALSE(strip_chart.visible);
}

}  // namespace

// The window table without a display: the table's first state, the
// root-window division, and the cursor and pixel aspect commands.
#include "ui/windows.h"
#include "runtime/window_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/output_capture.h"

#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// Checks window state that needs no display: the table after init_window_table, the three
// rectangles root_subwindow_rect cuts from the root window, and the `pixaspect` and `cursor`
// commands. The table, the aspect factors and cursor_choice are globals, so the tests set them
// before use, and the division test and the WindowCommands fixture put back what they changed.
TEST(WindowTable, StartsWithoutWindows)
{
    init_window_table();
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        EXPECT_EQ(windows[i].id, 10221022) << i;
        EXPECT_EQ(windows[i].open, 0) << i;
        EXPECT_EQ(std::string(windows[i].name), "Window #" + std::to_string(i));
    }
}

TEST(WindowTable, RootWindowDivision)
{
    struct Rect {
        int x, y, width, height;
        bool operator==(const Rect&) const = default;
    };
    struct Case {
        int width, height;
        Rect view, panel, command;
    };
    // The view's side is width * 827 / 1256 rounded to the nearest pixel: 1200 gives 790.1, so
    // 790, and 100 gives 65.8, so 66. The panel takes the rest of the width (1200 - 790 = 410) and
    // the command strip the rest of the height (993 - 790 = 203).
    const Case cases[] = {
        // 827 : 429 across, the view square on the left
        {1256, 1000, {0, 0, 827, 827}, {827, 0, 429, 827}, {0, 827, 1256, 173}},
        {1200, 993, {0, 0, 790, 790}, {790, 0, 410, 790}, {0, 790, 1200, 203}},
        {2512, 2000, {0, 0, 1654, 1654}, {1654, 0, 858, 1654}, {0, 1654, 2512, 346}},
        {100, 100, {0, 0, 66, 66}, {66, 0, 34, 66}, {0, 66, 100, 34}},
    };
    init_window_table();
    for (const Case& c : cases) {
        windows[ROOT_WINDOW].width = c.width;
        windows[ROOT_WINDOW].height = c.height;
        Rect got[3];
        for (int kind = 0; kind < 3; ++kind)
            root_subwindow_rect(kind, &got[kind].x, &got[kind].y, &got[kind].width,
                                &got[kind].height);
        EXPECT_EQ(got[0], c.view) << c.width;
        EXPECT_EQ(got[1], c.panel) << c.width;
        EXPECT_EQ(got[2], c.command) << c.width;
    }
    // Drops the sizes set above, so that they do not reach later tests.
    init_window_table();
}

class WindowCommands : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        // With graphics off the commands run without a window to act on.
        graphics_enabled = 0;
        pixel_aspect_x = pixel_aspect_y = 1.0;
    }
    void TearDown() override { pixel_aspect_x = pixel_aspect_y = 1.0; }

    static std::string printed(const char* line) { return printed_by_line(line); }
};

TEST_F(WindowCommands, SetsAndShowsTheRatio)
{
    struct Case {
        const char* line;
        double x, y;
    };
    const Case cases[] = {
        {"pixaspect 2", 2, 1},    // one value: y is 1
        {"pixaspect 3 2", 3, 2},
        {"pixaspect 0.5", 0.5, 1},
    };
    EXPECT_EQ(printed("pixaspect"),
              "Current pixel aspect ratio is 1.000000 = 1.000000 / 1.000000, (x / y).\n");
    for (const Case& c : cases) {
        EXPECT_EQ(printed(c.line), "") << c.line;
        EXPECT_DOUBLE_EQ(pixel_aspect_x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(pixel_aspect_y, c.y) << c.line;
    }
    // A factor that is not positive is refused and the ratio kept.
    for (const char* line : {"pixaspect 0", "pixaspect 1 0", "pixaspect -2 1", "pixaspect 1 -1"}) {
        EXPECT_EQ(printed(line), " *** Bad value for parameter.\n") << line;
        // 0.5 and 1 come from the last accepted case. `pixaspect 1 0` has a good x and a bad y,
        // and must change neither.
        EXPECT_DOUBLE_EQ(pixel_aspect_x, 0.5) << line;
        EXPECT_DOUBLE_EQ(pixel_aspect_y, 1) << line;
    }
    EXPECT_EQ(printed("pixaspect 3 2"), "");
    EXPECT_EQ(printed("pixaspect"),
              "Current pixel aspect ratio is 1.500000 = 3.000000 / 2.000000, (x / y).\n");
}

TEST_F(WindowCommands, CursorDoesNothingWithoutGraphics)
{
    // A value other than the 2 asked for, so a command that took effect would show.
    cursor_choice = 100;
    EXPECT_EQ(printed("cursor 2"), "");
    EXPECT_EQ(cursor_choice, 100);
}

}  // namespace

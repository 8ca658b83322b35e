// The control panel window's pure parts, without a window: the slider value
// format, the aspect snap, window pixels to panel units with and without a
// turned drawing, the pixel scales, the font by width and the typing reminder.
#include "ui/panel_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/test_folder.h"

#include "app/hooks.h"
#include "runtime/speech.h"
#include "runtime/window_table.h"

namespace {

TEST(PanelWindow, ValueFormat)
{
    struct Case {
        double value;
        bool fixed_point;
        const char* text;
    };
    const Case cases[] = {
        {1, false, "    1.00"},
        {0.5, false, "   0.500"},
        {100, false, "     100"},
        {0, false, "  0.0000"},
        {1e6, false, "1e+06"},
        {1e6, true, "  1000000"},   // the fixed-point form asked for
        {-2.5, false, "    -2.50"},  // 7 wide for a negative
        {0.001234, false, "  0.0012"},  // never more than 4 decimals
        {12345.6, false, "   12346"},   // and never fewer than 0
        {999999, false, "  999999"},
    };
    for (const Case& c : cases) {
        char text[64];
        format_slider_value(text, sizeof text, c.value, c.fixed_point);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(PanelWindow, AspectSnap)
{
    struct Case {
        int width, height;
        bool changes;
        int new_width, new_height;
    };
    const Case cases[] = {
        {429, 827, false, 0, 0},
        {428, 825, false, 0, 0},
        {429, 900, false, 0, 0},  // within a tenth
        {429, 760, false, 0, 0},
        {429, 1000, true, 429, 827},  // too tall: the width's height is the smaller area
        {600, 827, true, 429, 827},   // too wide: the height's width is smaller
        {300, 300, true, 156, 300},
        {100, 30, true, 40, 77},      // narrower than 40
        {429, 429 * 2, false, 0, 0},  // 858: still within a tenth
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(panel_aspect_snap(c.width, c.height, &w, &h), c.changes)
            << c.width << " x " << c.height;
        if (c.changes) {
            EXPECT_EQ(w, c.new_width) << c.width << " x " << c.height;
            EXPECT_EQ(h, c.new_height) << c.width << " x " << c.height;
        }
    }
}

// The standard window: laid out for 429 x 827, capped to 428 x 825.
WindowRecord standard_panel()
{
    WindowRecord r{};
    r.width = 428;
    r.height = 825;
    r.ortho_max_x = 160;
    r.ortho_max_y = 827 * 160.0 / 429;
    update_pixel_scales(r);
    return r;
}

TEST(PanelWindow, PixelScalesComeFromTheActualSize)
{
    WindowRecord r = standard_panel();
    EXPECT_DOUBLE_EQ(r.x_scale, 160.0 / 428);
    EXPECT_DOUBLE_EQ(r.y_scale, 827 * 160.0 / 429 / 825);
    WindowRecord empty{};
    update_pixel_scales(empty);
    EXPECT_EQ(empty.x_scale, 0);
    EXPECT_EQ(empty.y_scale, 0);
}

TEST(PanelWindow, PixelToPanel)
{
    const WindowRecord r = standard_panel();
    double cx = 80, cy = r.ortho_max_y / 2;
    struct Case {
        double angle;
        int px, py;
        double x, y;
    };
    const Case cases[] = {
        {0, 0, 825, 0, 0},                        // bottom left
        {0, 428, 0, 160, r.ortho_max_y},          // top right
        {0, 214, 400, 214 * r.x_scale, 425 * r.y_scale},
        // a half turn: the pixel at the bottom left is the panel's top right
        {M_PI, 0, 825, 160, r.ortho_max_y},
        // a quarter turn, as the drawing turns: a point right of the centre
        // on the screen is one below it on the panel
        {M_PI / 2, (int)std::lround((cx + 10) / r.x_scale), (int)std::lround(825 - cy / r.y_scale),
         cx, cy - 10},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        panel_point_from_pixel(r, c.angle, c.px, c.py, &x, &y);
        EXPECT_NEAR(x, c.x, 0.2) << c.angle << " " << c.px << ", " << c.py;
        EXPECT_NEAR(y, c.y, 0.2) << c.angle << " " << c.px << ", " << c.py;
    }
}

TEST(PanelWindow, FontByWidth)
{
    struct Case {
        int width;
        BitmapFont font;
    };
    const Case cases[] = {
        {517, FONT_HELVETICA_18}, {516, FONT_HELVETICA_12}, {428, FONT_HELVETICA_12},
        {387, FONT_HELVETICA_12}, {386, FONT_HELVETICA_10}, {50, FONT_HELVETICA_10},
    };
    WindowRecord saved = windows[PANEL_WINDOW];
    for (const Case& c : cases) {
        windows[PANEL_WINDOW].width = c.width;
        choose_panel_font();
        EXPECT_EQ(panel_font, c.font) << c.width;
    }
    windows[PANEL_WINDOW] = saved;
}

TEST(PanelWindow, TypingReminderAndAnger)
{
    install_hooks();
    const std::string reminder = "\nMaybe you want to be typing into the command window?\n\n";
    // No speech program on PATH: what would be spoken is printed.
    TestFolder empty;
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", empty.path().c_str(), 1);
    std::string expected[15];
    expected[4] = expected[9] = expected[14] = reminder;
    expected[13] = " *** Approaching maximum anger level!\napproaching maximum anger level\n";
    for (int call = 1; call <= 14; ++call) {
        testing::internal::CaptureStdout();
        nag_about_typing();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected[call]) << "call " << call;
        // The angry call switches speech on in the voice Trinoids, and speaks.
        EXPECT_EQ(speech_on, call >= 13 ? 1 : 0) << "call " << call;
    }
    EXPECT_EQ(speech_voice, "Trinoids");
    say_reset();
    speech_voice.clear();
    setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace

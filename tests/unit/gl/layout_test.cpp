// Full screen by the End key and back, and the default layout memo (Xvfb and
// Mesa, no window manager): End toggles on the full-screen flag, so two
// presses give back the window as it was; the memo carries the logical
// screen size in its name and one resize line per open window.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>
#include <unistd.h>

#include "runtime/executor.h"
#include "runtime/preferences.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "ui/keys.h"
#include "view_context.h"

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
    make_view_window_current();
}

struct Geometry {
    int width, height, x, y;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.width << " x " << g.height << " at (" << g.x << ", " << g.y << ")";
}

Geometry view_geometry()
{
    make_view_window_current();
    return {glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT), glutGet(GLUT_WINDOW_X),
            glutGet(GLUT_WINDOW_Y)};
}

TEST(Fullscreen, EndTwiceRestoresTheWindow)
{
    REQUIRE_VIEW();
    execute_command_text("resize 600 500 20 30");
    settle();
    const Geometry before = view_geometry();
    ASSERT_EQ(before, (Geometry{600, 500, 20, 30}));

    special_key_handler(GLUT_KEY_END, 0, 0);
    settle();
    EXPECT_EQ(in_fullscreen, 1);
    Geometry full = view_geometry();
    EXPECT_EQ(full.width, glutGet(GLUT_SCREEN_WIDTH));
    EXPECT_EQ(full.height, glutGet(GLUT_SCREEN_HEIGHT));

    special_key_handler(GLUT_KEY_END, 0, 0);
    settle();
    EXPECT_EQ(in_fullscreen, 0);
    EXPECT_EQ(view_geometry(), before);

    // Again from another size: the saved geometry follows the window.
    execute_command_text("resize 400 300 50 60");
    settle();
    special_key_handler(GLUT_KEY_END, 0, 0);
    settle();
    special_key_handler(GLUT_KEY_END, 0, 0);
    settle();
    EXPECT_EQ(view_geometry(), (Geometry{400, 300, 50, 60}));
}

TEST(Fullscreen, PlainFullscreenKeepsTheSavedGeometry)
{
    REQUIRE_VIEW();
    execute_command_text("resize 500 400 10 20");
    settle();
    execute_command_text("fullscreen");
    settle();
    execute_command_text("fullscreen");  // already full screen: nothing saved
    settle();
    EXPECT_EQ(in_fullscreen, 1);
    execute_command_text("fullscreen toggle");
    settle();
    EXPECT_EQ(in_fullscreen, 0);
    EXPECT_EQ(view_geometry(), (Geometry{500, 400, 10, 20}));
}

TEST(LayoutMemo, WrittenUnderTheScreenSize)
{
    REQUIRE_VIEW();
    ASSERT_NE(preferences_folder(), nullptr);
    execute_command_text("resize 610 520 25 35");
    settle();
    std::string path = std::string(preferences_folder()) + "/winlayout_Linux_1280x1024.qvs";
    unlink(path.c_str());
    testing::internal::CaptureStdout();
    save_window_layout(1, "ignored", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Window layout saved!\nQuorvane will use this window layout upon next run.\n");
    EXPECT_EQ(file_text(path), "resize view 610 520 25 35\n");

    // Run back after a change, the memo restores the window.
    execute_command_text("resize 300 200 5 5");
    settle();
    execute_command_text(("<" + path).c_str());
    settle();
    EXPECT_EQ(view_geometry(), (Geometry{610, 520, 25, 35}));
}

}  // namespace

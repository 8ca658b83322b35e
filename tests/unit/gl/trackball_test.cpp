// The view window's mouse under a real display (Xvfb): button presses and
// drags sent to the window as X events reach the trackball through GLUT,
// which zooms, pans and turns the view; the modifier keys make the left
// button the right or the middle one.
#include "render/trackball.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <unistd.h>

#include <cmath>

#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "ui/windows.h"
#include "runtime/window_table.h"
#include "view_context.h"
#include "sent_pointer.h"

namespace {

// Sends real button drags to the view window and checks what they do to the view. The fixture
// registers handlers that count each GLUT call before passing it to the trackball's own, and gives
// the event sender the addresses of both counts. The tests then compare the zoom and pan in params
// and the turn in view_matrix with worked-out values. That state is global, so the fixture resets
// it before each test.
int mouse_events = 0, motion_events = 0;

void counted_mouse(int button, int state, int x, int y)
{
    ++mouse_events;
    trackmouse_mouse(button, state, x, y);
}

void counted_motion(int x, int y)
{
    ++motion_events;
    trackmouse_motion(x, y);
}

class MouseTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        // GLUT sets callbacks on the current window, so the view window has to be selected before
        // the handlers are registered.
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutMouseFunc(counted_mouse);
        glutMotionFunc(counted_motion);
        if (!pointer.attach(&mouse_events, &motion_events))
            GTEST_SKIP() << "Xlib is not reachable";
        width = windows[VIEW_WINDOW].reshape_width;
        height = windows[VIEW_WINDOW].reshape_height;
        ASSERT_GT(width, 100);
        ASSERT_GT(height, 100);
        enable_trackmouse();
        bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
        set_view_rotation_identity();
        params.scale = 0.5;
        params.trx = 1;
        params.try_ = 0.5;
        params.tbgain = 1;
    }

    // The number counts as X does: 1 left, 2 middle, 3 right. Coordinates are window pixels with y
    // growing downward.
    void drag(int number, unsigned modifiers, int x0, int y0, int x1, int y1)
    {
        pointer.drag(number, modifiers, x0, y0, x1, y1);
    }

    SentPointer pointer;
    int width = 0, height = 0;
};

TEST_F(MouseTest, ButtonsZoomAndPanThroughGlut)
{
    // A 300 pixel zoom drag doubles or halves the scale and multiplies the pan by the same factor:
    // 0.5, 1, 0.5 become 1, 2, 1 to the right. Panning moves one unit per 100 pixels, so 100
    // pixels down takes try_ from 0.5 to -0.5.
    struct Case {
        const char* what;
        int button;
        unsigned modifiers;
        int dx, dy;
        double scale, trx, tr_y;  // from 0.5, 1, 0.5
    } cases[] = {
        {"right, 300 pixels right", 3, 0, 300, 0, 1, 2, 1},
        {"right, 300 pixels left", 3, 0, -300, 0, 0.25, 0.5, 0.25},
        {"middle, 100 pixels down", 2, 0, 0, 100, 0.5, 1, -0.5},
        {"middle, 100 pixels right", 2, 0, 100, 0, 0.5, 2, 0.5},
        {"shift and left is right", 1, ShiftMask, 300, 0, 1, 2, 1},
        {"control and left is middle", 1, ControlMask, 0, 100, 0.5, 1, -0.5},
        {"alt and left is middle", 1, Mod1Mask, 100, 0, 0.5, 2, 0.5},
    };
    for (const Case& c : cases) {
        params.scale = 0.5;
        params.trx = 1;
        params.try_ = 0.5;
        set_view_rotation_identity();
        // Centres the drag on the window: 300 pixels right starts 150 left of the middle and ends
        // 150 right of it.
        int x0 = width / 2 - c.dx / 2, y0 = height / 2 - c.dy / 2;
        drag(c.button, c.modifiers, x0, y0, x0 + c.dx, y0 + c.dy);
        EXPECT_NEAR(params.scale, c.scale, 1e-12) << c.what;
        EXPECT_NEAR(params.trx, c.trx, 1e-12) << c.what;
        EXPECT_NEAR(params.try_, c.tr_y, 1e-12) << c.what;
        // Elements 0, 5, 10 and 15 are the diagonal: neither zoom nor pan may turn the view.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(view_matrix[i], i % 5 == 0 ? 1 : 0) << c.what << " element " << i;
    }
}

TEST_F(MouseTest, LeftDragTurnsTheViewOnTheVirtualSphere)
{
    // From the window centre 40 pixels right (or up): a turn of
    // 3 asin(40 / m) about the screen's y (or -x) axis, m the smaller side.
    struct Case {
        const char* what;
        unsigned modifiers;
        int dx, dy;
        Vector axis;
    } cases[] = {
        {"right", 0, 40, 0, {0, 1, 0}},
        {"up", 0, 0, -40, {-1, 0, 0}},
        {"shift with control is not a modifier", ShiftMask | ControlMask, 40, 0, {0, 1, 0}},
    };
    int m = std::min(width, height);
    for (const Case& c : cases) {
        set_view_rotation_identity();
        params.scale = 0.5;
        int x0 = width / 2, y0 = height / 2;
        double cx = width / 2.0, cy = height / 2.0;
        // The press point is the centre only to within half a pixel.
        Vector p{(x0 - cx) / m, (cy - y0) / m, 0}, q{(x0 + c.dx - cx) / m, (cy - y0 - c.dy) / m, 0};
        // Lifts both points onto the unit sphere, so the length of their cross product is the sine
        // of the angle between them.
        p.z = std::sqrt(1 - (p.x * p.x + p.y * p.y));
        q.z = std::sqrt(1 - (q.x * q.x + q.y * q.y));
        Vector axis;
        cross_vector(axis, p, q);
        drag(1, c.modifiers, x0, y0, x0 + c.dx, y0 + c.dy);
        Matrix4 expected;
        // With m 400 the sine is about 0.1, the angle 5.7 degrees and the expected turn 17.2.
        rotation_matrix4(expected, 3 * std::asin(length_vector(axis)) * 180 / M_PI, axis);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view_matrix[i], expected[i], 2e-6) << c.what << " element " << i;
        EXPECT_NEAR(axis.x / length_vector(axis), c.axis.x, 0.02) << c.what;
        EXPECT_NEAR(axis.y / length_vector(axis), c.axis.y, 0.02) << c.what;
        EXPECT_EQ(params.scale, 0.5) << c.what;
    }
}

TEST_F(MouseTest, SwitchedOffTheMouseLeavesTheViewAlone)
{
    const char* switches[] = {"trackmouse off", "trackmouse scale off"};
    for (const char* line : switches) {
        testing::internal::CaptureStdout();
        execute_command_text(line);
        testing::internal::GetCapturedStdout();
        drag(3, 0, 100, 100, 400, 100);
        EXPECT_EQ(params.scale, 0.5) << line;
        EXPECT_EQ(params.trx, 1) << line;
        // Undoes the first switch, so that the second is tested on its own.
        enable_trackmouse();
    }
}

}  // namespace

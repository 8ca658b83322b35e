// The control panel inside the view window under a real display: drawn in
// the text overlay pass over the knot on its translucent backdrop, a widget
// where the panel puts it, a click on the widget reaching it through GLUT and
// the trackball's mouse callback (the view untouched), and a 300-pixel right
// drag doubling the panel about the pressed point. The panel window module's
// drawing and object handling are stood in for by one widget of our own.
#include "ui/panel_in_view.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <X11/X.h>

#include <cmath>
#include <vector>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/trackball.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"
#include "sent_pointer.h"

namespace {

constexpr double PANEL_HEIGHT = 160.0 * 827 / 429;
// The stand-in widget, in panel units, and its colour.
constexpr double WIDGET_X0 = 10, WIDGET_X1 = 50, WIDGET_Y0 = 10, WIDGET_Y1 = 20;
const Rgb WIDGET{255, 204, 0};

struct PanelCall {
    int state;
    double x, y;
};
std::vector<PanelCall> widget_calls;
std::vector<std::pair<int, int>> resizes;
int mouse_events = 0, motion_events = 0;

void draw_widget()
{
    glColor3ub(255, 204, 0);
    glBegin(GL_QUADS);
    glVertex3d(WIDGET_X0, WIDGET_Y0, 0.05);
    glVertex3d(WIDGET_X1, WIDGET_Y0, 0.05);
    glVertex3d(WIDGET_X1, WIDGET_Y1, 0.05);
    glVertex3d(WIDGET_X0, WIDGET_Y1, 0.05);
    glEnd();
}

int widget_mouse(int, int state, double x, double y)
{
    bool on = x > WIDGET_X0 && x < WIDGET_X1 && y > WIDGET_Y0 && y < WIDGET_Y1;
    if (on || state == GLUT_UP)
        widget_calls.push_back({state, x, y});
    return on;
}

class InViewPanelGl : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        testing::internal::CaptureStdout();
        execute_command_text("torus 2 3 81");
        testing::internal::GetCapturedStdout();
        set_view_rotation_identity();
        show_in_view(0.35, 0.3);
        enable_trackmouse();
        bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
        make_view_window_current();
        glutMouseFunc([](int button, int state, int x, int y) {
            ++mouse_events;
            trackmouse_mouse(button, state, x, y);
        });
        glutMotionFunc([](int x, int y) {
            ++motion_events;
            trackmouse_motion(x, y);
        });
        if (!pointer.attach(&mouse_events, &motion_events))
            GTEST_SKIP() << "Xlib is not reachable";
        height = windows[VIEW_WINDOW].height;
        ASSERT_GT(windows[VIEW_WINDOW].width, 600);
        ASSERT_GT(height, 600);

        windows[PANEL_WINDOW].ortho_max_x = 160;
        windows[PANEL_WINDOW].ortho_max_y = PANEL_HEIGHT;
        embedded_panel = EmbeddedPanel{};
        embedded_panel.shown = 1;
        embedded_panel.x = 40;
        embedded_panel.y = 40;
        widget_calls.clear();
        resizes.clear();
        draw_embedded_panel_objects_hook = draw_widget;
        embedded_panel_mouse_hook = widget_mouse;
        resize_control_panel_hook = [](int width, int height) { resizes.emplace_back(width, height); };
    }

    void TearDown() override
    {
        draw_embedded_panel_objects_hook = nullptr;
        embedded_panel_mouse_hook = nullptr;
        resize_control_panel_hook = nullptr;
        embedded_panel = EmbeddedPanel{};
    }

    // The frame's colour at a window point counted from the bottom left.
    Rgb frame_at(int x, int y)
    {
        make_view_window_current();
        display_scene();
        std::vector<Rgb> pixels = frame_pixels();
        return pixels[(size_t)y * windows[VIEW_WINDOW].width + x];
    }

    void button(int number, bool down, int x, int y, unsigned state)
    {
        pointer.button(number, down, x, y, state);
    }
    void motion(int x, int y, unsigned state) { pointer.motion(x, y, state); }

    SentPointer pointer;
    int height = 0;
};

// 0.6 of the backdrop's dark blue over 0.4 of the background.
Rgb backdrop_colour()
{
    const Rgb background = unpacked(params.background);
    return Rgb{(int)std::lround(0.4 * background.r), (int)std::lround(0.4 * background.g),
               (int)std::lround(0.4 * background.b + 0.6 * 63.75)};
}

void expect_near(const Rgb& seen, const Rgb& expected, const char* what)
{
    EXPECT_NEAR(seen.r, expected.r, 3) << what << ": " << seen;
    EXPECT_NEAR(seen.g, expected.g, 3) << what << ": " << seen;
    EXPECT_NEAR(seen.b, expected.b, 3) << what << ": " << seen;
}

TEST_F(InViewPanelGl, DrawnOverTheKnotOnItsBackdrop)
{
    const Rgb background = unpacked(params.background);
    const Rgb backdrop = backdrop_colour();
    // Panel point (30, 15), the widget's middle, at 40 + 2 x.
    expect_near(frame_at(100, 70), WIDGET, "the widget");
    expect_near(frame_at(120, 540), backdrop, "the backdrop");
    expect_near(frame_at(380, 100), background, "right of the panel");
    expect_near(frame_at(100, 30), background, "below the panel");
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0], std::make_pair(320, (int)std::lround(2 * PANEL_HEIGHT)));
    write_picture("panel_in_view.png");

    embedded_panel.shown = 0;
    expect_near(frame_at(100, 70), background, "the panel hidden");
}

TEST_F(InViewPanelGl, ClickReachesTheWidgetAndRightDragDoublesThePanel)
{
    frame_at(0, 0);
    const double scale = params.scale;
    button(1, true, 100, height - 70, 0);
    button(1, false, 100, height - 70, Button1Mask);
    ASSERT_EQ(widget_calls.size(), 2u);
    EXPECT_EQ(widget_calls[0].state, GLUT_DOWN);
    EXPECT_NEAR(widget_calls[0].x, 30, 0.5);
    EXPECT_NEAR(widget_calls[0].y, 15, 0.5);
    EXPECT_EQ(widget_calls[1].state, GLUT_UP);
    EXPECT_EQ(embedded_panel.drag_mode, EMBEDDED_DRAG_PANEL);

    // From panel point (30, 30), above the widget, 300 pixels right.
    button(3, true, 100, height - 100, 0);
    motion(400, height - 100, Button3Mask);
    button(3, false, 400, height - 100, Button3Mask);
    EXPECT_DOUBLE_EQ(embedded_panel.scale, 4);
    EXPECT_NEAR(embedded_panel.x, -20, 0.01);
    EXPECT_NEAR(embedded_panel.y, -20, 0.01);
    ASSERT_FALSE(resizes.empty());
    EXPECT_EQ(resizes.back(), std::make_pair(640, (int)std::lround(4 * PANEL_HEIGHT)));
    // The view neither zoomed nor turned.
    EXPECT_EQ(params.scale, scale);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view_matrix[i], i % 5 == 0 ? 1 : 0) << "element " << i;

    // The widget now spans window x 20 to 180 and y 20 to 60.
    expect_near(frame_at(160, 30), WIDGET, "the doubled widget");
    expect_near(frame_at(100, 70), backdrop_colour(), "above the doubled widget");
    write_picture("panel_in_view_doubled.png");

    // A press outside the panel reaches the view.
    widget_calls.clear();
    button(3, true, 700, height - 100, 0);
    motion(1000, height - 100, Button3Mask);
    button(3, false, 1000, height - 100, Button3Mask);
    EXPECT_TRUE(widget_calls.empty());
    EXPECT_DOUBLE_EQ(embedded_panel.scale, 4);
    EXPECT_NEAR(params.scale, 2 * scale, 1e-12);
    params.scale = scale;
}

}  // namespace

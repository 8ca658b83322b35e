// The control panel inside the view without a window: window points in
// panel units, the panel's rectangle, moving and zooming drags, and which
// presses the panel takes, which it hands to its objects and which fall
// through to the view.
#include "ui/panel_in_view.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <vector>

#include "runtime/demo.h"
#include "runtime/window_table.h"

namespace {

constexpr double PANEL_HEIGHT = 160.0 * 827 / 429;
constexpr int VIEW_HEIGHT = 800;

TEST(InViewPanel, WindowPointsInPanelUnits)
{
    // At scale 2 with its corner at (100, 50), a window point maps to ((x - 100) / 2, (800 - y -
    // 50) / 2). So (100, 130) gives (0, 310), already above the panel's top: the conversion does
    // not clamp.
    EmbeddedPanel panel;
    panel.x = 100;
    panel.y = 50;
    panel.scale = 2;
    struct Case {
        int x, y;
        double panel_x, panel_y;
    } cases[] = {
        {100, 750, 0, 0},    // the origin: GLUT's y runs down from the top
        {420, 750, 160, 0},  // the right edge
        {100, 130, 0, 310},
        {99, 751, -0.5, -0.5},
        {0, 0, -50, 375},
    };
    for (const Case& c : cases) {
        double px, py;
        window_to_panel_point(panel, c.x, c.y, VIEW_HEIGHT, &px, &py);
        EXPECT_DOUBLE_EQ(px, c.panel_x) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(py, c.panel_y) << c.x << ", " << c.y;
    }
}

TEST(InViewPanel, EdgesBelongToThePanel)
{
    // Points exactly on the edge count as inside, here at two opposite corners. A miss of 0.001 on
    // each of the four sides is enough to be outside.
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},          {160, PANEL_HEIGHT, true}, {80, 100, true},
        {-0.001, 10, false},   {160.001, 10, false},      {10, -0.001, false},
        {10, PANEL_HEIGHT + 0.001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel_point_inside(c.x, c.y, 160, PANEL_HEIGHT), c.inside) << c.x << ", " << c.y;
}

TEST(InViewPanel, MoveFollowsThePointer)
{
    // The panel's y grows upwards and GLUT's downwards, so a pointer at 280 after a press at 300
    // adds 20: 20 + 20 = 40.
    EmbeddedPanel panel;
    panel.press_x = 200;
    panel.press_y = 300;
    panel.press_panel_x = 10;
    panel.press_panel_y = 20;
    move_embedded_panel(panel, 250, 280);  // 50 right, 20 up
    EXPECT_DOUBLE_EQ(panel.x, 60);
    EXPECT_DOUBLE_EQ(panel.y, 40);
    // Back at the press point the panel is back at its start, because its place is figured from
    // the press and not added up from one motion to the next.
    move_embedded_panel(panel, 200, 300);
    EXPECT_DOUBLE_EQ(panel.x, 10);
    EXPECT_DOUBLE_EQ(panel.y, 20);
}

TEST(InViewPanel, ZoomDoublesPerThreeHundredPixelsAboutThePressedPoint)
{
    // The scale is the one at the press times 2 to the power dx / 300. From 2, a drag of 150
    // pixels gives 2 * 2^0.5, and 300 to the left halves it to 1.
    struct Case {
        int dx;
        double scale;
    } cases[] = {{300, 4}, {-300, 1}, {600, 8}, {0, 2}, {150, 2 * std::sqrt(2.0)}};
    for (const Case& c : cases) {
        EmbeddedPanel panel;
        panel.scale = panel.press_scale = 2;
        panel.x = panel.press_panel_x = 30;
        panel.y = panel.press_panel_y = 40;
        panel.press_x = 330;  // over panel point (150, 100) in an 800-pixel view
        panel.press_y = VIEW_HEIGHT - 240;
        // The zoom holds this stored point still, so it is worked out after the place, scale and
        // press are set: (330 - 30) / 2 = 150 and (240 - 40) / 2 = 100.
        window_to_panel_point(panel, panel.press_x, panel.press_y, VIEW_HEIGHT,
                              &panel.press_point_x, &panel.press_point_y);
        ASSERT_DOUBLE_EQ(panel.press_point_x, 150);
        ASSERT_DOUBLE_EQ(panel.press_point_y, 100);
        // The 77 pixels of vertical travel must change nothing. At dx 300 the scale is 4, so the
        // corner has to move to 330 - 600 = -270 and 240 - 400 = -160.
        zoom_embedded_panel(panel, panel.press_x + c.dx, panel.press_y + 77);
        EXPECT_NEAR(panel.scale, c.scale, 1e-12) << c.dx;
        // The pressed point is where it was in the window.
        EXPECT_NEAR(panel.x + 150 * panel.scale, 330, 1e-9) << c.dx;
        EXPECT_NEAR(panel.y + 100 * panel.scale, 240, 1e-9) << c.dx;
    }
}

// The panel window module's in-view entry points, recorded; a press takes
// an object inside the stand-in box (10, 10) to (50, 20).
struct PanelCall {
    // Motion has no button or state, so its records hold -1 in both.
    int button, state;
    double x, y;
};
// The hooks are lambdas without captures and cannot reach the fixture's members, so what they
// record lives at namespace scope and SetUp has to empty it.
std::vector<PanelCall> mouse_calls;
std::vector<PanelCall> motion_calls;
std::vector<std::pair<int, int>> resizes;

// Sets up the globals that the panel's mouse code works on: the view's height for turning y over,
// the panel's extent for the edge test, and a shown panel at (100, 50). The hooks record calls in
// place of the panel window's own handlers.
class InViewMouse : public testing::Test {
protected:
    void SetUp() override
    {
        saved_view = windows[VIEW_WINDOW];
        saved_panel = windows[PANEL_WINDOW];
        windows[VIEW_WINDOW].height = VIEW_HEIGHT;
        windows[PANEL_WINDOW].ortho_max_x = 160;
        windows[PANEL_WINDOW].ortho_max_y = PANEL_HEIGHT;
        // The default scale is 2, which wx and wy below count on.
        embedded_panel = EmbeddedPanel{};
        embedded_panel.shown = 1;
        embedded_panel.x = 100;
        embedded_panel.y = 50;
        mouse_calls.clear();
        motion_calls.clear();
        resizes.clear();
        // The result decides the drag: 1 means an object took the press, 0 leaves it to move the
        // panel.
        embedded_panel_mouse_hook = [](int button, int state, double x, double y) {
            mouse_calls.push_back({button, state, x, y});
            return x > 10 && x < 50 && y > 10 && y < 20 ? 1 : 0;
        };
        embedded_panel_motion_hook = [](double x, double y) { motion_calls.push_back({-1, -1, x, y}); };
        resize_control_panel_hook = [](int width, int height) { resizes.emplace_back(width, height); };
    }
    void TearDown() override
    {
        // The hooks and window records are shared by the whole test program, so they are put back
        // for the tests that follow.
        embedded_panel_mouse_hook = nullptr;
        embedded_panel_motion_hook = nullptr;
        resize_control_panel_hook = nullptr;
        embedded_panel = EmbeddedPanel{};
        windows[VIEW_WINDOW] = saved_view;
        windows[PANEL_WINDOW] = saved_panel;
    }
    // GLUT coordinates of a panel point.
    static int wx(double panel_x) { return (int)std::lround(100 + 2 * panel_x); }
    // Panel (20, 15) becomes window (140, 720). A pixel is half a unit at scale 2, so rounding
    // loses at most a quarter of a unit, within the 0.5 the tests allow.
    static int wy(double panel_y) { return (int)std::lround(VIEW_HEIGHT - 50 - 2 * panel_y); }

    WindowRecord saved_view{}, saved_panel{};
};

TEST_F(InViewMouse, PressesChooseTheDrag)
{
    // A left press on the panel is offered to the objects first and moves the panel if none takes
    // it. The middle and right buttons skip the objects, and a press outside calls nothing at all.
    struct Case {
        const char* what;
        int button;
        double x, y;
        bool taken;
        int mode;
        size_t panel_calls;
    } cases[] = {
        {"left on an object", GLUT_LEFT_BUTTON, 20, 15, true, EMBEDDED_DRAG_PANEL, 1},
        {"left on the backdrop", GLUT_LEFT_BUTTON, 100, 200, true, EMBEDDED_DRAG_MOVE, 1},
        {"middle on an object", GLUT_MIDDLE_BUTTON, 20, 15, true, EMBEDDED_DRAG_MOVE, 0},
        {"right", GLUT_RIGHT_BUTTON, 100, 200, true, EMBEDDED_DRAG_ZOOM, 0},
        {"left outside", GLUT_LEFT_BUTTON, 170, 15, false, EMBEDDED_DRAG_NONE, 0},
        {"right below", GLUT_RIGHT_BUTTON, 20, -3, false, EMBEDDED_DRAG_NONE, 0},
    };
    for (const Case& c : cases) {
        // Cleared so that a press that falls through is not judged by the mode of the case before
        // it.
        embedded_panel.drag_mode = EMBEDDED_DRAG_NONE;
        mouse_calls.clear();
        EXPECT_EQ(embedded_panel_hit(c.button, GLUT_DOWN, wx(c.x), wy(c.y)), c.taken) << c.what;
        EXPECT_EQ(embedded_panel.drag_mode, c.mode) << c.what;
        ASSERT_EQ(mouse_calls.size(), c.panel_calls) << c.what;
        if (c.panel_calls) {
            EXPECT_NEAR(mouse_calls[0].x, c.x, 0.5) << c.what;
            EXPECT_NEAR(mouse_calls[0].y, c.y, 0.5) << c.what;
        }
        if (c.taken) {
            EXPECT_EQ(embedded_panel.press_x, wx(c.x)) << c.what;
            EXPECT_DOUBLE_EQ(embedded_panel.press_scale, 2) << c.what;
        }
        // Ends the drag before the next case. After an object drag this also records a release,
        // which is why mouse_calls is emptied at the top of the loop.
        embedded_panel_hit(c.button, GLUT_UP, wx(c.x), wy(c.y));
    }
}

TEST_F(InViewMouse, ObjectDragReachesTheObjectUntilRelease)
{
    ASSERT_TRUE(embedded_panel_hit(GLUT_LEFT_BUTTON, GLUT_DOWN, wx(20), wy(15)));
    txt_panel_motion(wx(40), wy(15));
    ASSERT_EQ(motion_calls.size(), 1u);
    EXPECT_NEAR(motion_calls[0].x, 40, 0.5);
    EXPECT_NEAR(motion_calls[0].y, 15, 0.5);
    EXPECT_DOUBLE_EQ(embedded_panel.x, 100);  // an object drag leaves the panel in place
    // Released off the panel, the drag still ends on its object.
    mouse_calls.clear();
    EXPECT_TRUE(embedded_panel_hit(GLUT_LEFT_BUTTON, GLUT_UP, wx(200), wy(15)));
    ASSERT_EQ(mouse_calls.size(), 1u);
    EXPECT_EQ(mouse_calls[0].state, GLUT_UP);
    // A later release outside belongs to the view.
    mouse_calls.clear();
    EXPECT_FALSE(embedded_panel_hit(GLUT_LEFT_BUTTON, GLUT_UP, wx(200), wy(15)));
    EXPECT_TRUE(mouse_calls.empty());
}

TEST_F(InViewMouse, MiddleDragMovesRightDragZooms)
{
    ASSERT_TRUE(embedded_panel_hit(GLUT_MIDDLE_BUTTON, GLUT_DOWN, wx(20), wy(15)));
    // 30 pixels right and 40 up, from (100, 50) to (130, 90). The press was over an object, yet
    // the object hears no motion.
    txt_panel_motion(wx(20) + 30, wy(15) - 40);
    EXPECT_DOUBLE_EQ(embedded_panel.x, 130);
    EXPECT_DOUBLE_EQ(embedded_panel.y, 90);
    EXPECT_TRUE(motion_calls.empty());
    embedded_panel_hit(GLUT_MIDDLE_BUTTON, GLUT_UP, wx(20) + 30, wy(15) - 40);

    // A fresh panel has its corner at (0, 0), and the press at the view's bottom left falls
    // exactly on it. Zooming about that point leaves x and y at 0.
    embedded_panel = EmbeddedPanel{};
    embedded_panel.shown = 1;
    ASSERT_TRUE(embedded_panel_hit(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, VIEW_HEIGHT));
    txt_panel_motion(300, VIEW_HEIGHT);
    EXPECT_DOUBLE_EQ(embedded_panel.scale, 4);
    EXPECT_DOUBLE_EQ(embedded_panel.x, 0);
    EXPECT_DOUBLE_EQ(embedded_panel.y, 0);
    ASSERT_FALSE(resizes.empty());
    EXPECT_EQ(resizes.back(), std::make_pair(640, (int)std::lround(4 * PANEL_HEIGHT)));
    // Still measured from the press: 2 * 2^-1 = 1, whatever scale the motion before had reached.
    txt_panel_motion(-300, VIEW_HEIGHT);
    EXPECT_DOUBLE_EQ(embedded_panel.scale, 1);
    EXPECT_EQ(resizes.back(), std::make_pair(160, (int)std::lround(PANEL_HEIGHT)));
}

TEST_F(InViewMouse, FirstDrawingSizesThePanelOnce)
{
    // The first drawing asks for 2 * 160 = 320 by 617 pixels, rounded from 616.88, and sets the
    // sized flag. The second finds the flag and asks for nothing.
    draw_embedded_panel(1);
    draw_embedded_panel(1);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0], std::make_pair(320, (int)std::lround(2 * PANEL_HEIGHT)));
    EXPECT_EQ(embedded_panel.sized, 1);
}

// The demo sequencer closes the panels, this one among them.
TEST_F(InViewMouse, DemoHidesThePanel)
{
    ASSERT_NE(hide_in_view_panel_hook, nullptr);
    hide_in_view_panel_hook();
    EXPECT_EQ(embedded_panel.shown, 0);
    // Any nonzero argument is stored as 1.
    set_embedded_panel_shown(7);
    EXPECT_EQ(embedded_panel.shown, 1);
}

}  // namespace

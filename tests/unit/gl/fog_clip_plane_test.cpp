// Fog and the clip plane in the view window (Xvfb and Mesa), each against the
// same frame drawn without it: black linear fog darkens lines by their
// distance from the eye; nothing of the link is left beyond the clip plane,
// under any view; the pointer near the plane's point moves and turns it,
// elsewhere it turns the view.
#include "render/clip_plane.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/frame_cache.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "sent_pointer.h"
#include "view_context.h"

namespace {

// The square as white lines, one unit across, straight ahead of the eye at
// the distance 8 - trz.
void show_white_square_lines(double trz)
{
    ASSERT_TRUE(load_view_square());
    params.scale = 1;
    params.trz = trz;
    knot_drawing_mode = DRAW_LINES;
    for (int k = 0; k < 3; ++k)
        comps[0].colour[k] = 1;
}

TEST(Fog, BlackFogDarkensFarLinesAndLeavesNearOnesWhite)
{
    REQUIRE_VIEW();
    // Linear fog from 7 to 10: none at 6, half at 8.5, all at 12.
    struct Case {
        const char* where;
        double trz;
        int grey;
    } cases[] = {
        {"near, before the fog starts", 2, 255},
        {"half way into the fog", -0.5, 128},
        {"far, beyond the fog's end", -4, 0},
    };
    run_quietly("fog range 7 10");
    run_quietly("fog mode linear");
    run_quietly("fog colour 0 0 0 1");
    const Rgb white{255, 255, 255}, background = unpacked(0x603010);
    for (const Case& c : cases) {
        show_white_square_lines(c.trz);
        run_quietly("fog off");
        draw_view_frame();
        std::vector<Rgb> clear = frame_pixels();
        run_quietly("fog on");
        draw_view_frame();
        std::vector<Rgb> fogged = frame_pixels();
        ASSERT_EQ(clear.size(), fogged.size());
        long lines = 0, wrong = 0, background_changed = 0;
        for (size_t i = 0; i < clear.size(); ++i) {
            if (clear[i] == white) {
                ++lines;
                const Rgb& f = fogged[i];
                wrong += std::abs(f.r - c.grey) > 3 || f.g != f.r || f.b != f.r;
            } else if (clear[i] == background) {
                background_changed += !(fogged[i] == background);  // cleared, not drawn
            }
        }
        EXPECT_GT(lines, 100) << c.where << ": the white square shows without fog";
        EXPECT_EQ(wrong, 0) << c.where << ": the line pixels are not the grey " << c.grey;
        EXPECT_EQ(background_changed, 0) << c.where;
        if (c.trz < -1)
            write_picture("fog_far_square.png");
    }
    run_quietly("fog off");
}

// Pixels of the frame on the kept side of the window line through the
// images of two model points, within a margin; side +1 or -1 picks it.
struct Line {
    int x0, y0, x1, y1;
    double side(int x, int y) const
    {
        double dx = x1 - x0, dy = y1 - y0;
        return ((x - x0) * dy - (y - y0) * dx) / std::hypot(dx, dy);
    }
};

Line window_line(double ax, double ay, double bx, double by)
{
    Line l{};
    model_window_point(ax, ay, 0, &l.x0, &l.y0);
    model_window_point(bx, by, 0, &l.x1, &l.y1);
    return l;
}

class ClipPlaneTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(load_view_square());
        run_quietly("clipplane reset");
        // Every frame sweeps the tube, so that frames compare like for like.
        frame_cache_enabled = 0;
    }
    void TearDown() override
    {
        frame_cache_enabled = 1;
        run_quietly("clipplane off");
        run_quietly("clipplane reset");
        set_view_rotation_identity();
    }
};

TEST_F(ClipPlaneTest, NothingOfTheLinkRemainsBeyondThePlaneUnderAnyView)
{
    // The plane x = 0.5 keeps x >= 0.5, or the other half once flipped; the
    // view turned about the screen's axis and about z carries the cut along.
    struct Case {
        const char* what;
        const char* view;  // a rotate line, or none
        bool flipped;
    } cases[] = {
        {"straight on", nullptr, false},
        {"flipped", nullptr, true},
        {"view turned 90 degrees about z", "rotate z 90", false},
        {"view turned 30 degrees about y", "rotate y 30", false},
    };
    const Rgb background = unpacked(0x603010);
    for (const Case& c : cases) {
        // The view turns after the plane is set: the plane must turn with it.
        set_view_rotation_identity();
        run_quietly("clipplane point 0.5 0 0");
        run_quietly("clipplane normal 1 0 0");
        if (c.flipped)
            run_quietly("clipplane flip");
        run_quietly("clipplane on");
        if (c.view)
            run_quietly(c.view);
        draw_view_frame();
        ViewFrame cut = grab_view_frame();
        run_quietly("clipplane off");
        draw_view_frame();
        ViewFrame whole = grab_view_frame();
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0)) << c.what << ": left on after the frame";

        // The window line of the plane (model x = 0.5 in the square's plane),
        // with +1 on the kept side; the tube's depth shifts it a little, and
        // the cut opens the tube's inside to view near it.
        Line plane = window_line(0.5, -1, 0.5, 2);
        int kx, ky;
        model_window_point(c.flipped ? 0 : 1, 0.5, 0, &kx, &ky);
        double kept_sign = plane.side(kx, ky) > 0 ? 1 : -1;
        long beyond_drawn = 0, kept_changed = 0, kept_drawn = 0, whole_beyond = 0;
        for (int y = 0; y < cut.height; ++y)
            for (int x = 0; x < cut.width; ++x) {
                double s = kept_sign * plane.side(x, y);
                if (s < -12) {
                    beyond_drawn += !(cut.at(x, y) == background);
                    whole_beyond += !(whole.at(x, y) == background);
                } else if (s > 40) {
                    kept_changed += (cut.at(x, y) == background) != (whole.at(x, y) == background);
                    kept_drawn += !(cut.at(x, y) == background);
                }
            }
        EXPECT_GT(whole_beyond, 500) << c.what << ": the link shows there without the plane";
        EXPECT_EQ(beyond_drawn, 0) << c.what << ": drawn beyond the plane";
        EXPECT_GT(kept_drawn, 500) << c.what << ": the kept half shows";
        // Where the link shows, not its shading, which the rasteriser
        // interpolates anew over every triangle the plane cuts; the few
        // pixels allowed are at the tube's seam, where it folds on itself.
        EXPECT_LE(kept_changed, kept_drawn / 200) << c.what << ": the kept half shows where it did";
        if (c.view && c.view[7] == 'y')
            write_picture("clip_plane_turned.png");
        run_quietly("clipplane off");
    }
}

TEST_F(ClipPlaneTest, OffDrawsTheWholeLinkAgain)
{
    draw_view_frame();
    ViewFrame whole = grab_view_frame();
    run_quietly("clipplane point 0.5 0 0");
    run_quietly("clipplane normal -1 0 0");
    run_quietly("clipplane on");
    draw_view_frame();
    EXPECT_FALSE(grab_view_frame().pixels == whole.pixels) << "the plane cuts";
    run_quietly("clipplane toggle");
    draw_view_frame();
    EXPECT_TRUE(grab_view_frame().pixels == whole.pixels) << "toggled off";
}

TEST_F(ClipPlaneTest, TheResetTurnsThePlaneOffAndKeepsItsPlace)
{
    run_quietly("clipplane point 0.5 0 0");
    run_quietly("clipplane on");
    run_quietly("reset");
    EXPECT_EQ(clip_plane.on, 0);
    EXPECT_EQ(clip_plane.point.x, 0.5);
}

int mouse_events = 0, motion_events = 0;

class ClipPlaneMouseTest : public ClipPlaneTest {
protected:
    void SetUp() override
    {
        ClipPlaneTest::SetUp();
        if (IsSkipped())
            return;
        glutSetWindow(windows[VIEW_WINDOW].id);
        run_quietly("clipplane point 0.5 0.5 0");
        run_quietly("clipplane normal 1 0 0");
        run_quietly("clipplane on");
        // Counted on the way to the plane's own callbacks, which "on" installed.
        glutMouseFunc([](int button, int state, int x, int y) {
            ++mouse_events;
            clip_plane_mouse(button, state, x, y);
        });
        glutMotionFunc([](int x, int y) {
            ++motion_events;
            clip_plane_motion(x, y);
        });
        glutPassiveMotionFunc([](int x, int y) {
            ++motion_events;
            clip_plane_passive_motion(x, y);
        });
        if (!pointer.attach(&mouse_events, &motion_events))
            GTEST_SKIP() << "Xlib is not reachable";
        enable_trackmouse();
        bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
        params.tbgain = 1;
        params.scale = 1;  // a unit of the link some 190 pixels across
        draw_view_frame();
        view_matrices_state = 1;
        Vector w;
        project_to_window(w, clip_plane.point);
        point_x = (int)std::lround(w.x);
        point_y = windows[VIEW_WINDOW].reshape_height - (int)std::lround(w.y);
    }
    void TearDown() override
    {
        ClipPlaneTest::TearDown();
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutMouseFunc(trackmouse_mouse);
        glutMotionFunc(trackmouse_motion);
    }

    SentPointer pointer;
    int point_x = 0, point_y = 0;  // GLUT coordinates of the plane's point
};

TEST_F(ClipPlaneMouseTest, ThePointerNearThePointMovesOrTurnsThePlane)
{
    pointer.motion(point_x + 2, point_y + 1, 0);
    ASSERT_EQ(clip_plane.near, 1) << "the pointer at the point";

    pointer.drag(2, 0, point_x + 2, point_y + 1, point_x + 22, point_y + 1);
    EXPECT_GT(clip_plane.point.x, 0.55) << "moved right along the screen's x";
    EXPECT_NEAR(clip_plane.point.y, 0.5, 0.02);
    EXPECT_NEAR(clip_plane.point.z, 0, 1e-6) << "in the plane through the point, facing the eye";
    EXPECT_EQ(clip_plane.normal.x, 1) << "moving keeps the normal";
    EXPECT_EQ(clip_plane.drag_mode, 0) << "the release ends the drag";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view_matrix[i], i % 5 == 0 ? 1 : 0) << "the view stays, element " << i;

    Vector point = clip_plane.point;
    Vector w;
    view_matrices_state = 1;
    project_to_window(w, point);
    int px = (int)std::lround(w.x), py = windows[VIEW_WINDOW].reshape_height - (int)std::lround(w.y);
    pointer.motion(px, py, 0);
    ASSERT_EQ(clip_plane.near, 1);
    pointer.drag(1, 0, px, py, px, py - 40);  // up: a turn about the screen's -x
    EXPECT_EQ(clip_plane.point.x, point.x) << "turning keeps the point";
    EXPECT_NEAR(length_vector(clip_plane.normal), 1, 1e-12);
    EXPECT_NEAR(clip_plane.normal.x, 1, 1e-6) << "a turn about x keeps a normal along x";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view_matrix[i], i % 5 == 0 ? 1 : 0) << "the view stays, element " << i;

    pointer.drag(1, 0, px, py, px + 40, py);  // right: a turn about the screen's y
    EXPECT_LT(clip_plane.normal.x, 0.99) << "the normal turned";
    EXPECT_LT(clip_plane.normal.z, -0.1) << "x turns towards -z about y";
    EXPECT_NEAR(length_vector(clip_plane.normal), 1, 1e-12);
    EXPECT_NEAR(clip_plane.equation[0], clip_plane.normal.x, 1e-12) << "the plane is set";
}

TEST_F(ClipPlaneMouseTest, APressAwayFromThePointTurnsTheView)
{
    int far_x = point_x - 300, far_y = point_y + 20;
    pointer.motion(far_x, far_y, 0);
    ASSERT_EQ(clip_plane.near, 0);
    pointer.drag(1, 0, far_x, far_y, far_x + 40, far_y);
    EXPECT_NE(view_matrix[0], 1) << "the view turned";
    EXPECT_EQ(clip_plane.point.x, 0.5);
    EXPECT_EQ(clip_plane.normal.x, 1) << "the plane stays in the link's coordinates";
}

}  // namespace

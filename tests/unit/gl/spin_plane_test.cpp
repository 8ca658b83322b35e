// The spin plane on the real view window: shown, it is positioned by the
// display pass and a press in the view starts its adjustment in the spin
// display mode; hidden, a press only turns the view. The twist check turns
// the twisted beads away and puts them back after its period.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display_extras.h"
#include "render/trackball.h"
#include "runtime/parameters.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "ui/modes.h"
#include "view_context.h"

namespace {

class SpinPlane : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_VIEW();
        set_idle_function(MODE_NORMAL);
        special_mode = 0;
        run_quietly("torus 2 3 60");
        knot_drawing_mode = 1;
    }
    void TearDown() override
    {
        special_mode = 0;
        knot_drawing_mode = 1;
        set_idle_function(MODE_NORMAL);
    }
    static void press_and_release(int x, int y)
    {
        trackmouse_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        trackmouse_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
};

TEST_F(SpinPlane, APressWhileTheSpinPlaneIsShownEntersTheSpinDisplay)
{
    run_quietly("splane 0 30");
    EXPECT_TRUE(special_mode & SPECIAL_SPIN);
    EXPECT_FALSE(spin_plane_positioned);  // with graphics the display pass places it
    draw_view_frame();
    EXPECT_TRUE(spin_plane_positioned);
    // The frame is the chord's: e1 along bead 0 - bead 30, c their midpoint.
    Vector chord;
    sub_vector(chord, beads[0], beads[30]);
    normalize_vector(chord, chord);
    EXPECT_NEAR(dot_vector(chord, spin_e1), 1, 1e-12);
    EXPECT_NEAR(spin_centre.x, (beads[0].x + beads[30].x) / 2, 1e-12);
    run_quietly("spin");
    spin_loaded = 1;  // as after a load: the press must clear it
    respin_needed = 0;
    press_and_release(200, 200);
    EXPECT_EQ(interaction_mode, MODE_SPIN_DISPLAY);
    EXPECT_FALSE(spin_loaded);
    EXPECT_TRUE(respin_needed);
}

TEST_F(SpinPlane, APressWithTheSpinPlaneHiddenKeepsTheMode)
{
    run_quietly("splane 0 30");
    run_quietly("special -spin");
    respin_needed = 0;
    press_and_release(200, 200);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_FALSE(respin_needed);
}

TEST_F(SpinPlane, TheTwistCheckPutsTheBeadsBackAfterItsPeriod)
{
    run_quietly("splane 0 30");
    draw_view_frame();
    ASSERT_TRUE(spin_plane_positioned);
    params.tsba = 35;
    params.tsbb = 50;
    params.tsn = 1;
    std::vector<Vector> start(beads, beads + nbeads);
    std::string said = printed_by_line("tscheck 0.4");
    EXPECT_NE(said.find("Twisting ... (wait until done)"), std::string::npos) << said;
    ASSERT_TRUE(idle_callback);
    double moved = 0;
    double begin = get_time();
    while (idle_callback && get_time() - begin < 5) {
        said = printed_by([] { idle_callback(); });
        for (int i = 36; i < 50; ++i)
            moved = std::max(moved, distance_vector(beads[i], start[i]));
        // beads outside the twisted stretch never move
        EXPECT_TRUE(equal_vector(beads[20], start[20]));
        EXPECT_LT(distance_vector(beads[35], start[35]), 1e-9);  // on the twist axis
        usleep(20000);
    }
    EXPECT_FALSE(idle_callback) << "the check did not end";
    EXPECT_NE(said.find("Done twisting!"), std::string::npos) << said;
    EXPECT_GT(moved, 0.5);
    for (int i = 0; i < nbeads; ++i)
        EXPECT_TRUE(equal_vector(beads[i], start[i])) << i;
    params.tsn = 0;
}

}  // namespace

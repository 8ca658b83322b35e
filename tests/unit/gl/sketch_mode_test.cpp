// Sketch mode in the real view window: beads clicked in through GLUT as X
// button events, then the Sketch page's operations as its buttons call
// them: "as closed" and "Delete last" right after it, "as closed" with one
// bead, "Delete all" and "Delete last" on nothing, "Finish" closing a
// component or dropping a short one and giving the display back, the
// automatic splitting switch, the arrow keys, and the alert while not
// sketching.
#include "ui/sketch.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdio>
#include <string>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display_extras.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "sent_pointer.h"
#include "tests/support/output_capture.h"
#include "ui/modes.h"
#include "view_context.h"

namespace {

int mouse_events = 0, motion_events = 0;

void counted_mouse(int button, int state, int x, int y)
{
    ++mouse_events;
    sketch_mouse(button, state, x, y);
}

void counted_motion(int x, int y)
{
    ++motion_events;
    sketch_motion(x, y);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

class SketchMode : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        if (sketching)
            finish_sketch();
        set_idle_function(MODE_NORMAL);
        delete_all_components();
        params.clas = 0;
        params.Debug = 0;
        params.alpha = 0.4;
        params.close = 0.12;
        params.stusplit = 0;
        params.panic = 7;
        special_mode = 5;  // the grid and another display
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
        sketch_auto_split = 0;
        printed_by(start_sketch);
        ASSERT_EQ(interaction_mode, MODE_SKETCH);
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutMouseFunc(counted_mouse);
        glutMotionFunc(counted_motion);
        if (!pointer.attach(&mouse_events, &motion_events))
            GTEST_SKIP() << "Xlib is not reachable";
        cx = windows[VIEW_WINDOW].reshape_width / 2;
        cy = windows[VIEW_WINDOW].reshape_height / 2;
    }
    void TearDown() override
    {
        if (sketching)
            printed_by(finish_sketch);
        delete_all_components();
    }

    // A left click, 70 pixels per step from the window centre.
    void click(int i, int j)
    {
        int x = cx + 70 * i, y = cy + 70 * j;
        pointer.button(1, true, x, y, 0);
        pointer.button(1, false, x, y, 0);
    }
    // The corners of a square, clockwise from the top left.
    void square()
    {
        click(-1, -1);
        click(1, -1);
        click(1, 1);
        click(-1, 1);
    }

    SentPointer pointer;
    int cx = 0, cy = 0;
};

TEST_F(SketchMode, DeleteLastRightAfterClosingReopensTheComponent)
{
    std::string placed = printed_by([this] { square(); });
    ASSERT_EQ(nbeads, 4) << placed;
    EXPECT_TRUE(contains(placed, "Bead #3 at ("));
    printed_by([] { complete_sketch_component(1); });
    EXPECT_EQ(comps[0].closed, 1);
    EXPECT_EQ(sketch_count, 0);
    std::string deleted = printed_by(delete_last_sketch_bead);
    EXPECT_EQ(deleted, "Bead number #3 deleted.\n");
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_EQ(nbeads, 3);
    EXPECT_EQ(sketch_count, 3);
    // The next click goes on with the same component.
    printed_by([this] { click(-1, 1); });
    EXPECT_EQ(ncomps, 1);
    EXPECT_EQ(comps[0].last, 3);
    EXPECT_TRUE(sketch_arena_consistent());
}

TEST_F(SketchMode, FinishClosesTheComponentAndGivesTheDisplayBack)
{
    printed_by([this] { square(); });
    std::string said = printed_by(finish_sketch);
    EXPECT_EQ(sketching, 0);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(comps[0].closed, 1);
    EXPECT_EQ(knot_drawing_mode, DRAW_LARGE_BEADS | DRAW_CYLINDERS);
    EXPECT_EQ(special_mode, 5);
    EXPECT_EQ(params.panic, 7);
    EXPECT_TRUE(contains(said, "Auto-splitting disabled, change `stusplit' to a non-zero value"))
        << said;
    // Finishing again does nothing.
    EXPECT_EQ(printed_by(finish_sketch), "");
}

TEST_F(SketchMode, FinishWithAutomaticSplittingSetsStusplit)
{
    sketch_auto_split = 1;
    printed_by([this] { square(); });
    std::string said = printed_by(finish_sketch);
    EXPECT_EQ(params.stusplit, 11);
    EXPECT_TRUE(contains(said, "Auto-splitting enabled, change `stusplit' to 0")) << said;
}

TEST_F(SketchMode, FinishDropsAComponentOfThreeBeads)
{
    printed_by([this] { square(); });
    printed_by([] { complete_sketch_component(0); });
    printed_by([this] {
        click(-2, -2);
        click(2, -2);
        click(2, 2);
    });
    ASSERT_EQ(ncomps, 2);
    std::string said = printed_by(finish_sketch);
    EXPECT_TRUE(contains(said, "Last component deleted due to lack of beads.")) << said;
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 4);
    EXPECT_EQ(comps[0].closed, 0);  // "as open" kept it open
}

TEST_F(SketchMode, RefusalsAndEmptyDrawings)
{
    printed_by([this] { click(0, 0); });
    std::string one = printed_by([] { complete_sketch_component(1); });
    EXPECT_TRUE(contains(one, "Need at least 2 beads in component.")) << one;
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_EQ(sketch_count, 1);
    printed_by(delete_all_sketch);
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(ncomps, 0);
    std::string none = printed_by(delete_last_sketch_bead);
    EXPECT_TRUE(contains(none, "No beads to delete.")) << none;
    // A click after "Delete all" starts a new component.
    printed_by([this] { click(1, 0); });
    EXPECT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 1);
}

TEST_F(SketchMode, ArrowKeysAddBeadsOneUnitFromTheLast)
{
    std::string said = printed_by([] { sketch_arrow_key(GLUT_KEY_RIGHT, 0, 0); });
    ASSERT_EQ(nbeads, 2);  // one at the origin first
    EXPECT_EQ(said, "incr by 1 0 0 to 1 0 0\n");
    printed_by([] { sketch_key_up('a', 0, 0); });
    ASSERT_EQ(nbeads, 3);
    EXPECT_DOUBLE_EQ(beads[2].z, 1);
    printed_by([] { sketch_arrow_key(GLUT_KEY_F1, 0, 0); });
    EXPECT_EQ(nbeads, 3);
    EXPECT_TRUE(sketch_arena_consistent());
}

// Refused in another mode and while the 4D scene is drawn; in sketch mode
// itself nothing happens.
TEST_F(SketchMode, RefusedOutsideTheNormalMode)
{
    EXPECT_EQ(printed_by(start_sketch), "");
    printed_by(finish_sketch);
    struct Case {
        const char* name;
        int mode, drawing;
    } cases[] = {
        {"the edit page's mode", MODE_EDIT_PAGE, DRAW_CYLINDERS},
        {"zoo loading", MODE_ZOO_LOADING, DRAW_CYLINDERS},
        {"the 4D scene", MODE_NORMAL, DRAW_CYLINDERS | DRAW_FOUR_D},
    };
    for (const Case& c : cases) {
        set_idle_function(c.mode);
        knot_drawing_mode = c.drawing;
        std::string said = printed_by(start_sketch);
        EXPECT_TRUE(contains(said, "Can't sketch while in this mode.")) << c.name << ": " << said;
        EXPECT_EQ(sketching, 0) << c.name;
        EXPECT_EQ(interaction_mode, c.mode) << c.name;
        EXPECT_EQ(knot_drawing_mode, c.drawing) << c.name;
    }
    set_idle_function(MODE_NORMAL);
}

// Back in sketch mode after the view left it, the display kept at the start
// is the one finishing gives back.
TEST_F(SketchMode, ReenteringKeepsTheDisplayToGiveBack)
{
    EXPECT_EQ(special_mode, 4);
    set_idle_function(MODE_NORMAL);
    printed_by(start_sketch);
    EXPECT_EQ(interaction_mode, MODE_SKETCH);
    printed_by(finish_sketch);
    EXPECT_EQ(special_mode, 5);
    EXPECT_EQ(params.panic, 7);
}

// "n" deletes everything and "u" takes it back; the drawing goes on in a
// new component either way, never past the end of the link.
TEST_F(SketchMode, KeysDeleteAllAndUndo)
{
    printed_by([this] { square(); });
    ASSERT_EQ(nbeads, 4);
    printed_by([] { sketch_key_up('n', 0, 0); });
    EXPECT_EQ(nbeads, 0);
    printed_by([this] { click(2, 0); });
    EXPECT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 1);
    printed_by([] { sketch_key_up('u', 0, 0); });
    EXPECT_EQ(nbeads, 4);
    printed_by([this] { click(0, 2); });
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(nbeads, 5);
    EXPECT_TRUE(sketch_arena_consistent());
}

// The backdrop shows only when its picture is on the read path; the button
// follows it, and finishing takes it away.
TEST_F(SketchMode, BackdropFollowsItsPicture)
{
    add_to_read_path(".");
    std::remove("qv-backdrop.pgm");
    printed_by(toggle_backdrop);
    EXPECT_EQ(backdrop_button, 0);
    FILE* f = std::fopen("qv-backdrop.pgm", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("P2\n1 1\n255\n128\n", f);
    std::fclose(f);
    printed_by(toggle_backdrop);
    EXPECT_EQ(backdrop_button, 1);
    printed_by(toggle_backdrop);
    EXPECT_EQ(backdrop_button, 0);
    printed_by(toggle_backdrop);
    printed_by(finish_sketch);
    EXPECT_EQ(backdrop_button, 0);
    std::remove("qv-backdrop.pgm");
}

TEST_F(SketchMode, PageButtonsWhileNotSketchingShowTheAlert)
{
    printed_by(finish_sketch);
    for (void (*button)() : {delete_last_sketch_bead, delete_all_sketch, toggle_backdrop}) {
        std::string said = printed_by(button);
        EXPECT_TRUE(contains(said, "Not sketching, press `Draw' to sketch.")) << said;
    }
    EXPECT_EQ(backdrop_button, 0);
}

}  // namespace

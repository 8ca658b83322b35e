// The zoo's two modes on the real view window, driven through their
// callbacks: loading cell by cell, the hand-over to picking, a pick, and
// every way out putting back the messages, the scissor test, the whole
// viewport, the display extras and the sizes. The tangle analysis's kind
// through its hooks, and refused without them.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "knot/arena.h"
#include "render/display_extras.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "ui/modes.h"
#include "ui/zoo.h"
#include "view_context.h"

namespace {

// At namespace scope because the hooks that fill these lists are lambdas without captures. SetUp
// empties both before each test.
std::vector<std::pair<int, int>> picker_calls;
std::vector<std::string> info_texts;

// Starts each test in the normal mode with known sizes, extras and message setting, which
// expect_put_back later looks for. The tests call the zoo's idle and mouse callbacks directly
// instead of waiting for GLUT to do so.
class ZooModes : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_VIEW();
        set_mode_record(MODE_ZOO_LOADING, zoo_loading_mode_record());
        set_mode_record(MODE_ZOO_PICKING, zoo_picking_mode_record());
        set_idle_function(MODE_NORMAL);
        picker_calls.clear();
        info_texts.clear();
        // A call that switches the text off is recorded as "(cleared)", so a test can see that the
        // last thing a zoo did was remove its caption.
        set_info_text_hook = [](int on, const char* text) {
            info_texts.push_back(on ? text : "(cleared)");
        };
        params.silent = 0;
        // The sizes differ from the 0.35 and 0.9 a torus zoo sets, so a value that was not put
        // back shows up.
        params.scale = 0.6;
        params.cyl_rad = 0.3;
        params.cfat = 0.9;
        special_mode = 0x10;
        // glutGet and the later GL queries answer for the current window, so the view is made
        // current before its size is read.
        make_view_window_current();
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    void TearDown() override
    {
        // Leaves a zoo that a failed test may have left running before its hooks are taken away.
        set_idle_function(MODE_NORMAL);
        set_info_text_hook = nullptr;
        welkarn_zoo_pick_hook = nullptr;
        welkarn_zoo_target_hook = nullptr;
        zoo_scissor = 0;
        params.silent = 0;
    }
    // Loads cells until the zoo hands over to picking (or gives up).
    std::string load_all()
    {
        // The bound of 1000 steps ends the loop if the zoo never leaves the loading mode; the
        // caller's check of the mode then reports it.
        return printed_by([] {
            for (int i = 0; i < 1000 && interaction_mode == MODE_ZOO_LOADING; ++i)
                zoo_loading_idle();
        });
    }
    // Checks that leaving a zoo restored the state from before it began. The silent argument is
    // the value params.silent had then, and the whole window must be the viewport again.
    void expect_put_back(const char* way, int silent = 0)
    {
        EXPECT_EQ(params.silent, silent) << way;
        EXPECT_EQ(special_mode, 0x10) << way;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << way;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0) << way;
        EXPECT_EQ(viewport[1], 0) << way;
        EXPECT_EQ(viewport[2], width) << way;
        EXPECT_EQ(viewport[3], height) << way;
        EXPECT_DOUBLE_EQ(params.scale, 0.6) << way;
        EXPECT_DOUBLE_EQ(params.cyl_rad, 0.3) << way;
    }
    int width = 0, height = 0;
};

TEST_F(ZooModes, LoadingSilentlyThenPickingACell)
{
    std::string printed = printed_by([] { zoo_start_torus(1, 2, 0, 2); });
    EXPECT_EQ(printed, "\n ***** Click any mouse button to terminate loading of zoo.\n");
    ASSERT_EQ(interaction_mode, MODE_ZOO_LOADING);
    EXPECT_EQ(params.silent, 1);
    EXPECT_DOUBLE_EQ(params.scale, 0.35);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.9);
    EXPECT_EQ(special_mode, 0x10 | 0x8000000) << "the info text shown while loading";
    EXPECT_EQ(ncomps, 0) << "the link before the zoo is deleted";
    zoo_loading_idle();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL counts from the bottom while cells are numbered from the top, so cell 0 of this
    // two-by-two grid starts half the height up, plus the margin.
    EXPECT_EQ(viewport[0], zoo_layout(width, height, 2, 2, params.zooborder).margin);
    EXPECT_EQ(viewport[1], height / 2 + viewport[0]) << "cell 0 is the top left";
    printed = load_all();
    EXPECT_EQ(printed, " ----> Click on a knot to load it. <----\n");
    ASSERT_EQ(interaction_mode, MODE_ZOO_PICKING);
    EXPECT_EQ(zoo_loaded_count(), 4);
    EXPECT_EQ(info_texts, (std::vector<std::string>{"K (1, 1)", "K (2, 2)", "K (2, 3)", "K (2, 4)"}));
    EXPECT_EQ(params.silent, 0);
    EXPECT_DOUBLE_EQ(params.scale, 0.35) << "the zoo's sizes until a pick";

    // Mouse positions count from the top, so three quarters of the height lies in the lower row:
    // row 1, column 0 of two columns is cell 2.
    zoo_pick_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, width / 4, height * 3 / 4);
    EXPECT_EQ(interaction_mode, MODE_ZOO_PICKING) << "a press picks nothing";
    zoo_pick_mouse(GLUT_LEFT_BUTTON, GLUT_UP, width / 4, height * 3 / 4);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 24) << "cell 2, the bottom left, is T(2, 3)";
    expect_put_back("a pick");
}

TEST_F(ZooModes, BothWaysOfDrawingShowAKnotInEveryCell)
{
    for (int scissor : {0, 1}) {
        zoo_scissor = scissor;
        params.background = 0x603010;
        printed_by([] { zoo_start_torus(1, 2, 0, 2); });
        // The scissored cells are drawn by the frames the idle steps post,
        // which GLUT holds back while another window hides this one.
        for (int i = 0; i < 100 && interaction_mode == MODE_ZOO_LOADING; ++i) {
            zoo_loading_idle();
            if (view_redisplay_pending && view_callbacks().display)
                view_callbacks().display();
        }
        ASSERT_EQ(interaction_mode, MODE_ZOO_PICKING);
        std::vector<Rgb> pixels = frame_pixels();
        ASSERT_EQ((int)pixels.size(), width * height);
        write_pixels_picture(scissor ? "zoo_scissored.png" : "zoo_direct.png", pixels, width, height);
        const Rgb lit = component_colour(0);
        // A lit pixel within two pixels of either centre line counts as between as well as for its
        // cell; drawing that strays over a margin makes that count nonzero.
        int cells[4] = {0, 0, 0, 0}, between = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!lit_like(pixels[(size_t)y * width + x], lit))
                    continue;
                if (std::abs(x - width / 2) < 3 || std::abs(y - height / 2) < 3)
                    ++between;
                // Rows from the bottom: cell 0 is the top left.
                ++cells[(y < height / 2 ? 2 : 0) + (x < width / 2 ? 0 : 1)];
            }
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(cells[k], 200) << "cell " << k << (scissor ? " scissored" : " direct");
        EXPECT_EQ(between, 0) << "the margins between the cells";
        // Leaves the picking mode so that the scissored round also starts from the normal one.
        set_idle_function(MODE_NORMAL);
    }
}

TEST_F(ZooModes, EveryWayOutPutsBackWhatTheZooChanged)
{
    // The way out is a plain function pointer, so the lambdas below capture nothing.
    struct Way {
        const char* name;
        int scissor;
        void (*leave)();
    } ways[] = {
        {"a click while loading, then another mode", 0,
         [] {
             zoo_loading_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 1, 1);
             set_idle_function(MODE_NORMAL);
         }},
        {"another mode while loading", 0, [] { set_idle_function(MODE_RELAXING); }},
        {"the normal mode while loading, scissored", 1, [] { set_idle_function(MODE_NORMAL); }},
        {"another mode while picking", 1,
         [] {
             for (int i = 0; i < 100 && interaction_mode == MODE_ZOO_LOADING; ++i)
                 zoo_loading_idle();
             set_idle_function(MODE_SPIN_DISPLAY);
         }},
        {"a zoo over a zoo, then a key's way out", 0,
         [] {
             zoo_loading_idle();
             // The second zoo starts while the first one's sizes and silence are in force. The
             // values put back at the end must still be those from before the first zoo, not its
             // 0.35 and 0.9.
             zoo_start_torus(1, 3, 0, 2);
             zoo_loading_idle();
             set_idle_function(MODE_NORMAL);
         }},
    };
    for (const Way& way : ways)
        for (int silent : {0, 1}) {
            // The normal mode comes first because leaving a zoo writes params.silent back, which
            // would undo the value set on the next line.
            set_idle_function(MODE_NORMAL);
            params.silent = silent;
            zoo_scissor = way.scissor;
            printed_by([] { zoo_start_torus(1, 2, 0, 2); });
            ASSERT_EQ(interaction_mode, MODE_ZOO_LOADING) << way.name;
            zoo_loading_idle();
            // Shows that the scissor test really was on in the scissored ways, without which
            // finding it off afterwards would prove nothing.
            EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) != 0, way.scissor != 0) << way.name;
            printed_by(way.leave);
            expect_put_back(way.name, silent);
            EXPECT_EQ(info_texts.back(), "(cleared)") << way.name;
        }
}

TEST_F(ZooModes, ClicksOutsideTheLoadedCellsAreIgnored)
{
    printed_by([] { zoo_start_torus(1, 3, 0, 2); });
    zoo_loading_idle();
    zoo_loading_idle();
    printed_by([] { zoo_loading_mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 5, 5); });
    ASSERT_EQ(interaction_mode, MODE_ZOO_PICKING);
    EXPECT_EQ(zoo_loaded_count(), 2) << "loading stopped where it was";
    int cell_width = width / 3, cell_height = height / 3;
    // With two cells of a three-by-three grid loaded, these points fall in cell 2, in cell 3 (the
    // start of the second row), and just past the last column and the last row, where the division
    // by 3 can leave a few spare pixels.
    for (auto [x, y] : {std::pair{cell_width * 2 + 3, 3}, std::pair{3, cell_height + 3},
                        std::pair{cell_width * 3, 3}, std::pair{3, cell_height * 3}}) {
        zoo_pick_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
        EXPECT_EQ(interaction_mode, MODE_ZOO_PICKING) << x << ", " << y;
    }
    // The middle button picks as well as the left one, and the point lies in the second column of
    // the top row.
    zoo_pick_mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, cell_width + 3, 3);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_EQ(ncomps, 2) << "cell 1 is the link T(2, 2)";
}

TEST_F(ZooModes, ThePickerKindThroughItsHooks)
{
    // With no pick hook the picker must refuse to start and leave the mode as it was.
    welkarn_zoo_pick_hook = nullptr;  // start-up sets the Welkarn zoo's
    std::string printed = printed_by([] { zoo_start_picker(5, 2, 0, 2); });
    EXPECT_EQ(printed, " *** The tangle analysis's zoo is not available in this build.\n");
    EXPECT_EQ(interaction_mode, MODE_NORMAL);

    welkarn_zoo_pick_hook = [](int key, int mode) { picker_calls.emplace_back(key, mode); };
    welkarn_zoo_target_hook = [] { return 1; };
    printed_by([] { zoo_start_picker(5, 2, 0, 2); });
    printed = load_all();
    EXPECT_EQ(printed, "Click on a knot to set Z and V values.\n");
    // Three pixels above the bottom edge, since mouse positions count from the top.
    zoo_pick_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 3, height - 3);  // the bottom left cell
    // Keys run from the first argument, 5, one per cell, and come with mode 0 while loading. The
    // click on cell 2 then passes 5 + 2 = 7 with mode 1.
    EXPECT_EQ(picker_calls,
              (std::vector<std::pair<int, int>>{{5, 0}, {6, 0}, {7, 0}, {8, 0}, {7, 1}}));
    expect_put_back("the picker's pick");
}

}  // namespace

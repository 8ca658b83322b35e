// Real windows under a display: where each layout puts the view, panel and
// command windows, the console filling while the command window is open,
// the command line shown on its bottom line, the cursor choice, closing a
// main window, and a window kept live while standard input is awaited.
#include "ui/windows.h"
#include "runtime/window_table.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

// A window's place and size in pixels, initialised in the order x, y, width, height. The defaulted
// equality lets one EXPECT_EQ compare all four values at once.
struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as Rect.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

// Set once and never cleared, because GLUT is started once per process. TearDown also reads it to
// tell whether SetUp got as far as starting GLUT.
bool glut_started = false;

// Once per process, whichever test of the folder comes first.
void ensure_glut()
{
    if (glut_started)
        return;
    // Another test in the same process may have started GLUT already, and freeglut treats a second
    // initialisation as an error.
    if (!glutGet(GLUT_INIT_STATE)) {
        static char name[] = "windows_test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        start_glut(&argc, argv);
    }
    // This runs even when GLUT was already started: the mode applies to windows created later, and
    // an earlier test may have left other bits in it.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);  // as start-up asks
    glut_started = true;
}

// Lets GLUT map the windows and run their first reshapes.
void settle()
{
    // The window system answers asynchronously, so one pass could return before the reshapes
    // arrive. Forty passes with 5 ms pauses wait at least 200 ms in all.
    for (int i = 0; i < 40; ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

// Where GLUT says the window is: on the screen, or inside its parent.
Rect glut_rect(int index)
{
    // glutGet reports on the current window, so this one is made current and stays so. Checks on
    // which window is current must come before a call to this.
    glutSetWindow(windows[index].id);
    return {glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y), glutGet(GLUT_WINDOW_WIDTH),
            glutGet(GLUT_WINDOW_HEIGHT)};
}

// The rectangle the program's own window table holds, as opposed to the one GLUT reports. Tests
// compare both with the same numbers to see that the table has kept up.
Rect record_rect(int index)
{
    const WindowRecord& r = windows[index];
    return {r.x, r.y, r.width, r.height};
}

// Gives each test default settings and an empty window table, and destroys its windows afterwards.
// The table-driven tests also call TearDown and SetUp by hand between cases, so both must work
// when run repeatedly within one test.
class Windows : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body does not run, but GoogleTest still calls
        // TearDown, which therefore has its own check.
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ensure_glut();
        set_parameter_defaults();
        graphics_enabled = 1;
        exhibit_mode = 0;
        shm_child = 0;
        window_options = WindowOptions{};
        console_enabled = 0;
        console_tab_mode = 0;
        view_aspect = 1.0;
        init_window_table();
        set_string(&prompt_text, "Quorvane> ");
    }
    void TearDown() override
    {
        if (!glut_started)
            return;
        // Destroying a window runs its close callback, which would end the run.
        for (int index : {COMMAND_WINDOW, PANEL_WINDOW, VIEW_WINDOW, ROOT_WINDOW}) {
            if (windows[index].id == NO_WINDOW)
                continue;
            // glutCloseFunc acts on the current window, so each window has to be made current
            // before its callback is removed.
            glutSetWindow(windows[index].id);
            glutCloseFunc(nullptr);
        }
        // Destroying the root window takes the windows inside it along. The others are destroyed
        // one by one only when there is no root; otherwise their ids would already be gone.
        if (windows[ROOT_WINDOW].id != NO_WINDOW)
            glutDestroyWindow(windows[ROOT_WINDOW].id);
        else
            for (int index : {COMMAND_WINDOW, PANEL_WINDOW, VIEW_WINDOW})
                if (windows[index].id != NO_WINDOW)
                    glutDestroyWindow(windows[index].id);
        // freeglut only marks a window for destruction; the event loop passes in here carry it out
        // before the table is cleared for the next test.
        settle();
        init_window_table();
        console_enabled = 0;
        exhibit_mode = 0;
        window_options = WindowOptions{};
        graphics_enabled = 0;
    }

    // Opens the layout for a logical screen of this size. The size is set first because the layout
    // is computed from it, and the line printed about it is checked. That the view is current is
    // checked before settle, so it reflects what opening the windows left.
    static void open_windows(int screen_w, int screen_h)
    {
        screen_width(screen_w);
        screen_height(screen_h);
        testing::internal::CaptureStdout();
        open_view_window();
        open_other_windows();
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(glutGetWindow(), windows[VIEW_WINDOW].id);
        EXPECT_EQ(said, "Using a logical screen size of " + std::to_string(screen_w) + " by " +
                            std::to_string(screen_h) + ".\n");
        settle();
    }
};

TEST_F(Windows, SeparateLayout)
{
    // The side is listed apart from the view's width because they differ on the hand-placed
    // screen: 726 against a view of 800.
    struct Case {
        int screen_w, screen_h;
        Rect view, panel, command;
        int side;
    };
    // In the first and last rows the command window is 9 narrower than the screen and starts 235
    // above its bottom edge: 1280 - 9 = 1271 and 1024 - 235 = 789, then 1024 - 9 = 1015 and 768 -
    // 235 = 533.
    const Case cases[] = {
        {1280, 1024, {0, 15, 826, 826}, {843, 15, 428, 825}, {0, 789, 1271, 126}, 826},
        // the one screen with hand-placed windows
        {1440, 900, {4, 44, 800, 800}, {813, 15, 344, 663}, {813, 731, 616, 128}, 726},
        {1024, 768, {0, 15, 619, 619}, {673, 15, 343, 661}, {0, 533, 1015, 126}, 619},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen_w) + " x " + std::to_string(c.screen_h));
        open_windows(c.screen_w, c.screen_h);
        EXPECT_EQ(glut_rect(VIEW_WINDOW), c.view);
        EXPECT_EQ(glut_rect(PANEL_WINDOW), c.panel);
        EXPECT_EQ(glut_rect(COMMAND_WINDOW), c.command);
        EXPECT_EQ(record_rect(VIEW_WINDOW), c.view);
        EXPECT_EQ(record_rect(COMMAND_WINDOW), c.command);
        EXPECT_EQ(view_window_side, c.side);
        // This value and the next follow from the side alone. A side of 826 gives 934 and 1001,
        // which are not the 843 and 789 where the panel and command windows appear.
        EXPECT_EQ(panel_window_x, c.side + 108);
        EXPECT_EQ(command_window_top, c.side + 175);
        EXPECT_EQ(layout_screen_width, c.screen_w);
        EXPECT_EQ(layout_screen_height, c.screen_h);
        EXPECT_EQ(windows[VIEW_WINDOW].reshape_width, c.view.width);
        EXPECT_EQ(windows[VIEW_WINDOW].reshape_height, c.view.height);
        EXPECT_STREQ(windows[VIEW_WINDOW].name, "view");
        EXPECT_STREQ(windows[PANEL_WINDOW].name, "cpanel");
        EXPECT_STREQ(windows[COMMAND_WINDOW].name, "command");
        for (int index : {VIEW_WINDOW, PANEL_WINDOW, COMMAND_WINDOW})
            EXPECT_EQ(windows[index].open, 1) << index;
        EXPECT_EQ(windows[ROOT_WINDOW].id, NO_WINDOW);
        EXPECT_EQ(console_enabled, 1);
        // Each case needs fresh windows. After the last case this leaves a reset fixture with no
        // windows open, which GoogleTest's own TearDown then finds.
        TearDown();
        SetUp();
    }
}

TEST_F(Windows, ViewAndPanelBounds)
{
    open_windows(1280, 1024);
    const WindowRecord& view = windows[VIEW_WINDOW];
    EXPECT_DOUBLE_EQ(view.ortho_min_x, -1);
    EXPECT_DOUBLE_EQ(view.ortho_min_y, -1);
    EXPECT_DOUBLE_EQ(view.ortho_max_x, 1);
    EXPECT_DOUBLE_EQ(view.ortho_max_y, 1);
    // 160 units across the width the panel was laid out for, 429 x 827
    const WindowRecord& panel = windows[PANEL_WINDOW];
    EXPECT_DOUBLE_EQ(panel.ortho_max_x, 160);
    // Both axes share one scale, so the height is 827 pixels at 160/429 units each, about 308.44.
    // The size GLUT reports, 428 x 825, would give about 308.41 and miss the tolerance.
    EXPECT_NEAR(panel.ortho_max_y, 827 * 160.0 / 429, 1e-9);
    EXPECT_DOUBLE_EQ(view_aspect, 1.0);
}

// Opening the panel installs the page callbacks and shows MAIN on subpanel 1.
TEST_F(Windows, ThePanelOpensOnMain)
{
    open_windows(1280, 1024);
    EXPECT_EQ(panel_enter_callback, page_enter);
    EXPECT_EQ(panel_leave_callback, page_leave);
    EXPECT_EQ(panel_subpanel_callback, page_subpanel);
    EXPECT_EQ(panel_predraw_callback, page_predraw);
    EXPECT_EQ(current_panel, 1u << CP_MAIN);
    EXPECT_EQ(current_subpanel, 1);
}

TEST_F(Windows, ExhibitCentresAnOnlyWindow)
{
    struct Case {
        int screen_w, screen_h;
        Rect view;
    };
    // The side is five sixths of the screen height, rounded down: 1024 * 5 / 6 = 853 and 900 * 5 /
    // 6 = 750. Half of what is left over goes before the window: (1280 - 853) / 2 = 213 across and
    // (1024 - 853) / 2 = 85 down.
    const Case cases[] = {
        {1280, 1024, {213, 85, 853, 853}},
        {1440, 900, {345, 75, 750, 750}},  // exhibit comes before the hand-placed screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen_w));
        // The settings are made inside the loop because the SetUp that ends each round puts them
        // back to their defaults.
        exhibit_mode = 1;
        window_options.panel_window_enabled = 0;
        window_options.command_window_enabled = 0;
        open_windows(c.screen_w, c.screen_h);
        EXPECT_EQ(glut_rect(VIEW_WINDOW), c.view);
        EXPECT_EQ(view_window_side, c.view.width);
        EXPECT_EQ(windows[PANEL_WINDOW].open, 0);
        EXPECT_EQ(windows[COMMAND_WINDOW].open, 0);
        EXPECT_EQ(console_enabled, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(Windows, RootAndTiledLayouts)
{
    struct Case {
        const char* label;
        int screen_w, screen_h;
        int tile_columns, tile_rows, tile_index;  // all 0: no tiling
        // The view, panel and command rectangles are relative to the root window. The command
        // window has two: its record straight after opening, and its place once the root's first
        // reshape has run.
        Rect root, view, panel, command_opened, command;
    };
    // The panel takes the width the view leaves, 1200 - 790 = 410. The command window opens 126
    // high and the reshape stretches it to the root's bottom, 993 - 790 = 203. A tile is the
    // screen divided by columns and rows, rounded down: 1280 / 3 = 426 and 1024 / 2 = 512.
    const Case cases[] = {
        {"root", 1280, 1024, 0, 0, 0, {15, 15, 1200, 993}, {0, 0, 790, 790},
         {790, 0, 410, 790}, {0, 790, 1200, 126}, {0, 790, 1200, 203}},
        // a root 1256 wide: the view square is 827, the panel 429
        {"tile 2 1 1", 2512, 1000, 2, 1, 1, {0, 1000, 1256, 1000}, {0, 0, 827, 827},
         {827, 0, 429, 827}, {0, 827, 1256, 126}, {0, 827, 1256, 173}},
        {"tile 3 2 4", 1280, 1024, 3, 2, 4, {426, 512, 426, 512}, {0, 0, 280, 280},
         {280, 0, 146, 280}, {0, 280, 426, 126}, {0, 280, 426, 232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        window_options.root_layout = 1;
        window_options.tile_mode = c.tile_columns != 0;
        window_options.tile_columns = c.tile_columns;
        window_options.tile_rows = c.tile_rows;
        window_options.tile_index = c.tile_index;
        screen_width(c.screen_w);
        screen_height(c.screen_h);
        // The steps of open_windows are repeated here without its final settle, because the
        // command window's record must be read before any event is handled.
        testing::internal::CaptureStdout();
        open_view_window();
        open_other_windows();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(glutGetWindow(), windows[VIEW_WINDOW].id);
        // as opened, before the root window's first reshape
        EXPECT_EQ(record_rect(COMMAND_WINDOW), c.command_opened);
        settle();
        EXPECT_EQ(glut_rect(ROOT_WINDOW), c.root);
        EXPECT_EQ(windows[ROOT_WINDOW].width, c.root.width);
        EXPECT_EQ(windows[ROOT_WINDOW].height, c.root.height);
        EXPECT_EQ(glut_rect(VIEW_WINDOW), c.view);
        EXPECT_EQ(glut_rect(PANEL_WINDOW), c.panel);
        EXPECT_EQ(glut_rect(COMMAND_WINDOW), c.command);
        EXPECT_EQ(record_rect(VIEW_WINDOW), c.view);
        TearDown();
        SetUp();
    }
}

TEST_F(Windows, UnsetLogicalSizeMeansTheScreen)
{
    int w, h;
    logical_screen_size(&w, &h);
    // Other tests set a logical size for the whole process. With one in force, opening the view
    // would print a line and lay out for that size instead of the real screen.
    if (w || h)
        GTEST_SKIP() << "a logical size is set in this process";
    testing::internal::CaptureStdout();
    open_view_window();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(layout_screen_width, glutGet(GLUT_SCREEN_WIDTH));
    EXPECT_EQ(layout_screen_height, glutGet(GLUT_SCREEN_HEIGHT));
}

TEST_F(Windows, ConsoleTakesTheMessagesOnceTheCommandWindowIsOpen)
{
    testing::internal::CaptureStdout();
    print_message("before the window\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "before the window\n");

    open_windows(1280, 1024);
    struct Case {
        const char* text;
        std::vector<std::string> bottom_up;
    };
    const Case cases[] = {
        {"hello\n", {"", "hello"}},
        {"part one, ", {"part one, ", "hello"}},
        {"part two\n", {"", "part one, part two", "hello"}},
    };
    EXPECT_STREQ(console_ring_line(0), "");  // opening emptied the ring
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        print_message_text(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.text;
        std::vector<std::string> lines;
        for (size_t k = 0; k < c.bottom_up.size(); ++k)
            lines.emplace_back(console_ring_line((int)k));
        EXPECT_EQ(lines, c.bottom_up) << c.text;
        EXPECT_EQ(glutGetWindow(), windows[VIEW_WINDOW].id) << c.text;
    }
    settle();  // the posted redisplays draw
}

TEST_F(Windows, CommandLineShowsOnTheBottomLine)
{
    open_windows(1280, 1024);
    print_message_text("earlier\n");
    show_command_line("abc", 1);
    EXPECT_STREQ(console_ring_line(0), "Quorvane> abc");
    // The prompt fills ten cells and the cursor argument was 1; the expected cell, 12, is one past
    // their sum.
    EXPECT_EQ(console_cursor_cell, 10 + 1 + 1);
    EXPECT_EQ(glutGetWindow(), windows[VIEW_WINDOW].id);
    // console_display is called directly rather than by GLUT, so the command window has to be made
    // current for it, and the view made current again afterwards.
    glutSetWindow(windows[COMMAND_WINDOW].id);
    console_display();
    make_view_window_current();
    EXPECT_EQ(console_cursor_cell, -1);  // the box is shown by one drawing only
    // a message starts over the command line where the last one stopped
    print_message_text("next\n");
    // The message took the place of "Quorvane> abc" instead of pushing it up: the command line is
    // in neither of these lines, and "earlier" has moved up by just one.
    EXPECT_STREQ(console_ring_line(1), "next");
    EXPECT_STREQ(console_ring_line(2), "earlier");
}

TEST_F(Windows, CommandWindowKeysRunTheLine)
{
    open_windows(1280, 1024);
    command_window_keyboard(1, 0, 0);
    for (char key : std::string("tinc = 4x"))
        command_window_keyboard((unsigned char)key, 0, 0);
    // Takes back the stray x typed last, so that the line reads "tinc = 4" before the next key
    // runs it.
    command_window_keyboard(8, 0, 0);
    EXPECT_STREQ(console_ring_line(0), "Quorvane> tinc = 4");
    command_window_keyboard(13, 0, 0);
    EXPECT_DOUBLE_EQ(params.tinc, 4);
    EXPECT_STREQ(console_ring_line(1), "Quorvane> tinc = 4");
    EXPECT_STREQ(console_ring_line(0), "Quorvane> ");
}

TEST_F(Windows, CursorRepeatsTheLastChoice)
{
    open_windows(1280, 1024);
    EXPECT_EQ(cursor_choice, 0);  // the view window's opening
    EXPECT_EQ(cursor_state, 11);
    struct Case {
        const char* line;
        int choice, state;
    };
    // The order matters: a bare "cursor" repeats the choice of the row before it, 2 the first time
    // and 7 the second. Choice 7 is kept as given, though its state is the same as for 0 and 1.
    const Case cases[] = {
        {"cursor 2", 2, 101}, {"cursor", 2, 101},  {"cursor 1", 1, 11},
        {"cursor 0", 0, 11},  {"cursor 7", 7, 11}, {"cursor", 7, 11},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        execute_command_text(c.line);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(cursor_choice, c.choice) << c.line;
        EXPECT_EQ(cursor_state, c.state) << c.line;
    }
}

TEST_F(Windows, PixaspectReappliesTheViewReshape)
{
    open_windows(1280, 1024);
    // Wiped so that the 826 expected below can only have been written by the reshape that the
    // command runs again.
    windows[VIEW_WINDOW].width = 0;
    execute_command_text("pixaspect 2");
    EXPECT_DOUBLE_EQ(pixel_aspect_x, 2);
    EXPECT_DOUBLE_EQ(pixel_aspect_y, 1);
    EXPECT_EQ(windows[VIEW_WINDOW].width, 826);
    // SetUp does not assign the pixel aspect, so the 2 is undone here to keep it from later tests
    // in the process.
    pixel_aspect_x = 1;
}

TEST_F(Windows, ClosingTheViewWindowEndsTheProgram)
{
    // The threadsafe style runs the test program anew for the child, so the child opens its own
    // display connection instead of sharing a forked one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The close callback, which TearDown normally removes, is left in place here and must end the
    // program. If it does not, _Exit(3) is reached and its status fails the check for 0.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // what exit_program prints, where the death test can see it
            window_options.command_window_enabled = 0;
            open_windows(1280, 1024);
            glutDestroyWindow(windows[VIEW_WINDOW].id);
            settle();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "Exiting Quorvane");
}

// ---- a window kept live while standard input is awaited ----

using Clock = std::chrono::steady_clock;

// One drawing of the view: when it happened and the value of tinc at that moment, which tells
// which command had already run.
struct Frame {
    Clock::time_point when;
    double tinc;
};
// At namespace scope because a GLUT display callback is a plain function with no argument to carry
// data.
std::vector<Frame> frames;

void counting_display()
{
    frames.push_back({Clock::now(), params.tinc});
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

// Other tests' windows share the display, and GLUT draws no window that is
// wholly covered: keep the view on top while the test runs.
bool keep_raising = false;

// Rearms itself every 20 ms. A GLUT timer cannot be cancelled, so clearing keep_raising makes the
// pending call return without touching the window or setting another.
void raise_view(int)
{
    if (!keep_raising)
        return;
    glutSetWindow(windows[VIEW_WINDOW].id);
    glutPopWindow();
    glutTimerFunc(20, raise_view, 0);
}

// A writer thread feeds two lines through a pipe standing in for standard input, while this thread
// reads commands and pumps window events. tinc starts at 1, becomes 7 by the timed command and 9
// by the second line, so the value stored with a frame dates it.
TEST_F(Windows, StandardInputKeepsTheWindowLive)
{
    window_options.command_window_enabled = 0;
    open_windows(1280, 1024);
    glutSetWindow(windows[VIEW_WINDOW].id);
    glutDisplayFunc(counting_display);
    frames.clear();
    params.tinc = 1;
    keep_raising = true;
    raise_view(0);

    // The pipe's read end takes over descriptor 0, and the real standard input is kept in
    // saved_stdin to be put back at the end.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int saved_stdin = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    std::atomic<long long> second_line_at{0};
    std::thread writer([&] {
        const char first[] = "tfunc 0.1 tinc=7\n";
        (void)!write(pipe_ends[1], first, sizeof first - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Noted before the write, so a frame stamped earlier cannot owe anything to the second
        // line. It is atomic because the other thread reads it.
        second_line_at = Clock::now().time_since_epoch().count();
        const char second[] = "tinc=9\n";
        (void)!write(pipe_ends[1], second, sizeof second - 1);
        // Closing the last write end gives the reader its end of input; without it
        // read_stdin_commands would go on waiting.
        close(pipe_ends[1]);
    });
    void (*saved_hook)() = stdin_wait_hook;
    stdin_wait_hook = pump_window_events;
    testing::internal::CaptureStdout();
    read_stdin_commands();
    testing::internal::GetCapturedStdout();
    stdin_wait_hook = saved_hook;
    // Cleared before settle, whose 200 ms outlast the 20 ms timer, so the last pending raise_view
    // runs while the view window still exists.
    keep_raising = false;
    settle();
    writer.join();
    dup2(saved_stdin, 0);
    close(saved_stdin);

    Clock::time_point second_line{Clock::duration(second_line_at.load())};
    bool drawn_while_waiting = false;
    for (const Frame& f : frames)
        if (f.tinc == 7 && f.when < second_line)
            drawn_while_waiting = true;
    // Lists each frame's tinc and its side of the second line, so that a failure shows whether the
    // command did not fire or was drawn too late.
    std::string seen;
    for (const Frame& f : frames)
        seen += std::to_string(f.tinc) + (f.when < second_line ? " before; " : " after; ");
    EXPECT_TRUE(drawn_while_waiting)
        << "the timed command fired and its redisplay was drawn before the next line came: " << seen;
    EXPECT_DOUBLE_EQ(params.tinc, 9);
}

}  // namespace

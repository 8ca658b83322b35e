// The command line without windows: each editing key's effect on the line
// and cursor, the 99-character limit, the history ring and its recall,
// Return's echo, execution, storing and dirt check, the special keys that
// need no window, and the key-binding table and its listing.
#include "ui/keys.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/output_capture.h"
#include "ui/modes.h"
#include "ui/windows.h"

namespace {

// These codes travel as single characters. They lie above 127, so a std::string has to hold them
// through a (char) cast, and they become 200 to 203 again only when read back as unsigned char.
constexpr unsigned char UP = 200, RIGHT = 201, DOWN = 202, LEFT = 203;

class CommandLine : public testing::Test {
protected:
    void SetUp() override
    {
        // The line, cursor, history and prompt are globals shared by all the tests, so each test
        // starts from a reset. A null prompt_text lets the echo of Return begin with the line
        // itself, which ReturnEchoesRunsStoresAndEmpties compares exactly.
        graphics_enabled = 0;
        reset_command_line();
        saved_prompt = prompt_text;
        prompt_text = nullptr;
    }
    void TearDown() override
    {
        reset_command_line();
        prompt_text = saved_prompt;
        // Cleared here as well, so that a test that ends early cannot leave debug output on for
        // the next one.
        params.Debug = 0;
    }
    char* saved_prompt = nullptr;
};

void type(const std::string& keys)
{
    // The unsigned loop variable matters: where char is signed, an arrow code such as 200 would
    // otherwise arrive as a negative number.
    for (unsigned char key : keys)
        command_window_keyboard(key, 0, 0);
}

std::string typed_line()
{
    // Takes the text by its stored length and not by its terminator, so a test can check the
    // terminator separately.
    return std::string(command_buffer, (size_t)command_length);
}

// Runs each line as if typed and ended with Return; what it printed.
std::string enter_lines(const std::vector<std::string>& lines)
{
    // GoogleTest allows one stdout capture at a time, so this helper must not be called while a
    // test has its own capture open.
    testing::internal::CaptureStdout();
    for (const std::string& line : lines) {
        type(line);
        command_window_keyboard(13, 0, 0);
    }
    return testing::internal::GetCapturedStdout();
}

TEST_F(CommandLine, EditingKeys)
{
    struct Case {
        const char* name;
        std::string keys;
        std::string line;
        int cursor;
    };
    const std::string ctrl_a = "\x01", ctrl_d = "\x04", ctrl_e = "\x05", ctrl_k = "\x0b",
                      ctrl_u = "\x15", back = "\x08", del = "\x7f";
    const std::string left(1, (char)LEFT), right(1, (char)RIGHT);
    // Delete works like Backspace: after "abc" and two lefts the cursor is at 1, and Delete
    // removes the "a" before it, leaving "bc" with the cursor at 0. In the control-code row the
    // literal is split before "b" because a hex escape takes every hex digit that follows, so
    // "\x02b" would be one character.
    const Case cases[] = {
        {"plain typing", "abc", "abc", 3},
        {"Ctrl-A then insert at the start", "abc" + ctrl_a + "x", "xabc", 1},
        {"Ctrl-D deletes under the cursor", "abc" + ctrl_a + ctrl_d, "bc", 0},
        {"Ctrl-D at the end does nothing", "abc" + ctrl_d, "abc", 3},
        {"Ctrl-E to the end", "abc" + ctrl_a + ctrl_e + "d", "abcd", 4},
        {"Backspace at the end", "abc" + back, "ab", 2},
        {"Delete before the cursor", "abc" + left + left + del, "bc", 0},
        {"Backspace at column 0", "abc" + ctrl_a + back, "abc", 0},
        {"Backspace on an empty line", back + del, "", 0},
        {"Ctrl-K cuts to the end", "abcdef" + left + left + left + ctrl_k, "abc", 3},
        {"Ctrl-U empties", "abc" + ctrl_u, "", 0},
        {"copy, cut and paste change nothing", "ab\x03\x18\x16", "ab", 2},
        {"other control codes go in", "a\x02" "b", "a\x02" "b", 3},
        {"left stops at 0", "ab" + left + left + left + "x", "xab", 1},
        {"right stops at the end", "ab" + right + "x", "abx", 3},
        {"insert in the middle", "ac" + left + "b", "abc", 2},
    };
    for (const Case& c : cases) {
        reset_command_line();
        type(c.keys);
        EXPECT_EQ(typed_line(), c.line) << c.name;
        EXPECT_EQ(command_cursor, c.cursor) << c.name;
        // Reading the buffer as a C string stops at the first zero byte, so this fails if a
        // deletion leaves old characters behind the shortened line.
        EXPECT_EQ(std::string(command_buffer), c.line) << c.name << ": the buffer ends with the line";
    }
}

TEST_F(CommandLine, CtrlKZeroesTheBytesAfterTheCursor)
{
    type("abcdef");
    type(std::string(3, (char)LEFT) + "\x0b");
    // Three lefts put the cursor at 3, so "def" is cut. The loop goes on to index 101, well past
    // the old text, which also means the buffer must have at least 102 bytes.
    for (int i = 3; i < 102; ++i)
        ASSERT_EQ(command_buffer[i], '\0') << i;
}

TEST_F(CommandLine, ALineHoldsNinetyNineCharacters)
{
    // The hundredth key is dropped without disturbing the 99 characters already there.
    type(std::string(100, 'x'));
    EXPECT_EQ(command_length, 99);
    EXPECT_EQ(typed_line(), std::string(99, 'x'));
    type(std::string(1, (char)LEFT) + "y");  // full: nothing goes in, wherever the cursor is
    EXPECT_EQ(typed_line(), std::string(99, 'x'));
    // Left moved the cursor from 99 to 98, and the refused "y" must not move it on again.
    EXPECT_EQ(command_cursor, 98);
}

TEST_F(CommandLine, HistoryRecall)
{
    struct Case {
        const char* name;
        std::vector<std::string> entered;
        std::string arrows;
        std::string line;
        // Expected memory_line_offset: how many slots back from the next free one the recall
        // stands, with 0 for the fresh line.
        int offset;
    };
    const std::string up(1, (char)UP), down(1, (char)DOWN);
    const Case cases[] = {
        {"up on an empty history recalls an empty slot", {}, up, "", 1},
        {"up recalls the last line", {"%one", "%two"}, up, "%two", 1},
        {"up twice the one before", {"%one", "%two"}, up + up, "%one", 2},
        {"down goes forward again", {"%one", "%two"}, up + up + down, "%two", 1},
        {"down from offset 1 empties the line", {"%one", "%two"}, up + down, "", 0},
        {"down at offset 0 empties the line", {"%one"}, down, "", 0},
        {"a line of blanks is stored", {"   "}, up, "   ", 1},
        {"an empty line is not stored", {"%one", ""}, up, "%one", 1},
        {"up past the history gives empty slots", {"%one"}, up + up + up, "", 3},
    };
    for (const Case& c : cases) {
        reset_command_line();
        enter_lines(c.entered);
        type(c.arrows);
        EXPECT_EQ(typed_line(), c.line) << c.name;
        // A recall leaves the cursor behind the last character, so typing continues the recalled
        // line; for an empty slot both numbers are 0.
        EXPECT_EQ(command_cursor, command_length) << c.name;
        EXPECT_EQ(memory_line_offset, c.offset) << c.name;
    }
}

TEST_F(CommandLine, TheRingKeepsFiftyFourSlotsAndRecallsFiftyThreeBack)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("%line " + std::to_string(i));
    enter_lines(lines);
    EXPECT_EQ(memory_line, 60 % 54);
    EXPECT_STREQ(command_history[5], "%line 59");
    EXPECT_STREQ(command_history[6], "%line 6");  // the oldest kept
    type(std::string(70, (char)UP));
    EXPECT_EQ(memory_line_offset, 53);
    EXPECT_EQ(typed_line(), "%line 7");
    type(std::string(1, (char)DOWN));
    EXPECT_EQ(typed_line(), "%line 8");
}

TEST_F(CommandLine, ReturnEchoesRunsStoresAndEmpties)
{
    // Both values start different from what is expected afterwards, so the checks below prove that
    // the entered line changed them.
    undo_armed = 0;
    params.tinc = 1;
    std::string printed = enter_lines({"tinc = 4"});
    EXPECT_EQ(printed, "tinc = 4\n") << "the line echoed after the (empty) prompt";
    EXPECT_DOUBLE_EQ(params.tinc, 4);
    EXPECT_EQ(undo_armed, 1);
    EXPECT_STREQ(command_history[0], "tinc = 4");
    EXPECT_EQ(memory_line, 1);
    EXPECT_EQ(command_length, 0);
    EXPECT_EQ(command_cursor, 0);
    EXPECT_STREQ(command_buffer, "");
}

TEST_F(CommandLine, ReturnResetsTheRecallOffset)
{
    enter_lines({"%one", "%two"});
    // Two ups bring back "%one" at offset 2. The empty string below adds no keys, so its Return
    // acts on the recalled text, which is stored a second time in slot 2: repeats are not merged.
    type(std::string(2, (char)UP));
    enter_lines({""});  // runs the recalled "%one" again
    EXPECT_EQ(memory_line_offset, 0);
    EXPECT_EQ(memory_line, 3);
    EXPECT_STREQ(command_history[2], "%one");
}

TEST_F(CommandLine, DebugFourReportsTheDirtCheck)
{
    params.Debug = 4;
    std::string clean = enter_lines({"%quiet"});
    // Starting from 0 makes "dirty = 1" a real change for the check to find.
    params.dirty = 0;
    std::string dirty = enter_lines({"dirty = 1"});
    params.Debug = 0;
    EXPECT_NE(clean.find("Checking for dirt ... "), std::string::npos) << clean;
    EXPECT_NE(dirty.find("Checking for dirt ... found some.\n"), std::string::npos) << dirty;
}

TEST_F(CommandLine, KeysLeaveZooLoading)
{
    // The two key entry points, ordinary and special, are tried separately, and the mode is set
    // again in between because the first key already left it. The fixture does not reset
    // interaction_mode, so the test ends by putting it back to normal.
    interaction_mode = MODE_ZOO_LOADING;
    type("a");
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    interaction_mode = MODE_ZOO_LOADING;
    special_key_handler(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    interaction_mode = MODE_RELAXING;
    type("b");
    EXPECT_EQ(interaction_mode, MODE_RELAXING) << "only mode 8 is left by a key";
    interaction_mode = MODE_NORMAL;
}

TEST_F(CommandLine, SpecialArrowsEditAsTheForwardedOnes)
{
    enter_lines({"%one", "%two"});
    special_key_handler(GLUT_KEY_UP, 0, 0);
    special_key_handler(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(typed_line(), "%one");
    // Left puts the cursor at 3, so "X" goes in before the "e". The first Right reaches the end at
    // 5 and the second has no effect.
    special_key_handler(GLUT_KEY_LEFT, 0, 0);
    type("X");
    EXPECT_EQ(typed_line(), "%onXe");
    special_key_handler(GLUT_KEY_RIGHT, 0, 0);
    special_key_handler(GLUT_KEY_RIGHT, 0, 0);
    type("!");
    EXPECT_EQ(typed_line(), "%onXe!");
    // Editing a recalled line keeps the recall offset: Down goes from 2 to 1 and replaces the
    // edited text with "%two".
    special_key_handler(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(typed_line(), "%two");
}

TEST_F(CommandLine, HomeCentresTheView)
{
    // Three different nonzero values, so that each one has to be cleared for the test to pass.
    params.trx = 1, params.try_ = 2, params.trz = 3;
    special_key_handler(GLUT_KEY_HOME, 0, 0);
    EXPECT_EQ(params.trx, 0);
    EXPECT_EQ(params.try_, 0);
    EXPECT_EQ(params.trz, 0);
}

// At namespace scope because the hooks below are lambdas without captures, which could not reach
// local variables of the test.
int fullscreen_state = 0;
int leave_calls = 0;

TEST_F(CommandLine, EndTogglesOnTheFullScreenState)
{
    in_fullscreen_hook = [] { return fullscreen_state; };
    leave_fullscreen_hook = [] {
        ++leave_calls;
        // Leaving clears the state as a real window would, so the next End sees no full screen;
        // each later step has to set it to 1 again.
        fullscreen_state = 0;
    };
    fullscreen_state = 1;
    special_key_handler(GLUT_KEY_END, 0, 0);
    EXPECT_EQ(leave_calls, 1) << "full screen: End leaves it";
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    special_key_handler(GLUT_KEY_END, 0, 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(leave_calls, 1);
    // Not full screen, End runs "full": the full-screen command, silent
    // without graphics (the display tests see the window change).
    EXPECT_EQ(printed, "") << "not full screen: End runs full: " << printed;
    fullscreen_state = 1;
    command_window_keyboard(27, 0, 0);
    EXPECT_EQ(leave_calls, 2) << "Esc leaves full screen too";
    fullscreen_state = 1;
    view_key_down(27, 0, 0);
    EXPECT_EQ(leave_calls, 3) << "and Esc pressed in the view window";
    fullscreen_state = 1;
    bound_key_up(27, 0, 0);
    EXPECT_EQ(leave_calls, 4) << "and Esc released there while keys are bound";
    // The state is 1 here, so a passed-on Esc would raise the count to 5.
    fullscreen_state = 1;
    view_key_up(27, 0, 0);
    EXPECT_EQ(leave_calls, 4) << "the view's release of Esc is not passed on";
    in_fullscreen_hook = nullptr;
    leave_fullscreen_hook = nullptr;
}

TEST_F(CommandLine, OtherSpecialKeysDoNothing)
{
    type("ab");
    for (int key : {GLUT_KEY_PAGE_UP, GLUT_KEY_PAGE_DOWN, GLUT_KEY_INSERT, 0x70 /* shift */})
        special_key_handler(key, 0, 0);  // the stereo keys only act under "-sstereo"
    EXPECT_EQ(typed_line(), "ab");
}

TEST_F(CommandLine, PageUpRunsTheStereoLinesUnderSstereo)
{
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    special_key_handler(GLUT_KEY_PAGE_UP, 0, 0);
    std::string plain = testing::internal::GetCapturedStdout();
    window_options.sstereo_mode = 1;
    testing::internal::CaptureStdout();
    special_key_handler(GLUT_KEY_PAGE_UP, 0, 0);
    std::string stereo = testing::internal::GetCapturedStdout();
    // Put back before the checks, since the other special-key test relies on the mode being off.
    window_options.sstereo_mode = 0;
    EXPECT_EQ(plain, "");
    // Both lines, "txt subw ..." and "accbuffer clear", are quiet without graphics.
    EXPECT_EQ(stereo, "");
}

TEST(KeyBindings, BindingAndListing)
{
    // This test does not use the fixture, so it turns graphics off itself.
    graphics_enabled = 0;
    set_key_binding('q', "echo q was released");
    set_key_binding('a', "");
    set_key_binding(200, "echo never");
    set_key_binding('q', "echo q again");  // a new binding replaces the old
    testing::internal::CaptureStdout();
    list_key_bindings();
    std::string listing = testing::internal::GetCapturedStdout();
    // The listing follows the key codes and not the order of binding: "a" comes first though "q"
    // was bound before it. An empty command is still listed, while the binding for 200 does not
    // appear.
    EXPECT_EQ(listing, "a --> \nq --> echo q again\n");

    testing::internal::CaptureStdout();
    bound_key_down('q', 0, 0);
    std::string on_press = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    bound_key_up('q', 0, 0);
    // Three releases that must stay silent: a key bound to an empty command, an unbound key, and a
    // code beyond the ASCII range.
    bound_key_up('a', 0, 0);
    bound_key_up('z', 0, 0);
    bound_key_up(230, 0, 0);
    std::string on_release = testing::internal::GetCapturedStdout();
    EXPECT_EQ(on_press, "") << "pressing a bound key does nothing";
    EXPECT_EQ(on_release, "q again\n") << "only the bound command runs, on release";
}

}  // namespace

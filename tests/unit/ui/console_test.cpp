// The console ring: wrapping at 128 columns, the control characters, the
// packing of tab mode, and standard output while the console is off.
#include "runtime/messages.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/program.h"

namespace {

class Console : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        console_tab_mode = 0;
        console_enabled = 1;
        console_clear();
    }
    void TearDown() override
    {
        console_enabled = 0;
        console_tab_mode = 0;
        console_clear();
    }
};

// The ring's lines from the bottom up, as many as expected.
std::vector<std::string> bottom_lines(size_t n)
{
    std::vector<std::string> lines;
    for (size_t k = 0; k < n; ++k)
        lines.emplace_back(console_ring_line((int)k));
    return lines;
}

std::string blanks(int n)
{
    return std::string(n, ' ');
}

TEST_F(Console, LongTextWrapsAtTheLineWidth)
{
    struct Case {
        std::string text;
        std::vector<std::string> bottom_up;
    };
    const std::string x128(128, 'x');
    const Case cases[] = {
        {std::string(300, 'x'), {std::string(44, 'x'), x128, x128, ""}},
        {std::string(128, 'x'), {x128, ""}},
        {std::string(129, 'x'), {"x", x128, ""}},
        {std::string(300, 'x') + "\n", {"", std::string(44, 'x'), x128, x128, ""}},
        {x128 + "\n" + "y", {"y", x128, ""}},
    };
    for (const Case& c : cases) {
        console_clear();
        console_append(c.text.c_str());
        EXPECT_EQ(bottom_lines(c.bottom_up.size()), c.bottom_up) << c.text.size() << " bytes";
    }
}

TEST_F(Console, ControlCharacters)
{
    struct Case {
        const char* text;
        std::vector<std::string> bottom_up;
    };
    const Case cases[] = {
        {"abc\tdef\n", {"", "abcdef", ""}},  // the tab stores nothing
        {"ab\bc", {"ac", ""}},
        {"ab\x7f" "c", {"ac", ""}},
        {"\b\bab", {"ab", ""}},              // nothing to go back over at column 0
        {"abc\b\b", {"a", ""}},              // the line ends where the column stands
        {"abc\b\n", {"", "ab", ""}},
        {"one\ntwo\n", {"", "two", "one", ""}},
        {"one\n\n", {"", "", "one", ""}},
    };
    for (const Case& c : cases) {
        console_clear();
        console_append(c.text);
        EXPECT_EQ(bottom_lines(c.bottom_up.size()), c.bottom_up) << c.text;
    }
}

TEST_F(Console, MessagesArriveInPieces)
{
    console_append("abc");
    console_append("\t");
    console_append("def");
    console_append("\n");
    console_append("ghi");
    EXPECT_EQ(bottom_lines(3), (std::vector<std::string>{"ghi", "abcdef", ""}));
}

TEST_F(Console, TabModePacksShortLinesIntoColumns)
{
    struct Case {
        const char* before;  // written with tab mode off
        std::string text;
        std::vector<std::string> bottom_up;
    };
    const std::string three = "a" + blanks(29) + "bb" + blanks(28) + "ccc" + blanks(27);
    const Case cases[] = {
        {"", "a\nbb\nccc\n", {three, ""}},
        // past column 97 a newline ends the line
        {"", "a\nbb\nccc\ndddddddd\n", {"", three + "dddddddd", ""}},
        // the blanks stop at column 98 at the latest
        {"", "a\nbb\nccc\ndd\n", {three + "dd" + blanks(6), ""}},
        {"", "a\nbb\nccc\ndd\ne\n", {"", three + "dd" + blanks(6) + "e", ""}},
        // at a tab stop the newline is dropped
        {"prev\n", "\nx", {"x", "prev", ""}},
        {"", std::string(30, 'a') + "\nb", {std::string(30, 'a') + "b", ""}},
        {"", std::string(60, 'a') + "\n\n\nb", {std::string(60, 'a') + "b", ""}},
    };
    for (const Case& c : cases) {
        console_clear();
        console_tab_mode = 0;
        console_append(c.before);
        console_tab_mode = 1;
        console_append(c.text.c_str());
        EXPECT_EQ(bottom_lines(c.bottom_up.size()), c.bottom_up) << c.text;
    }
}

TEST_F(Console, WhileOffTextGoesToStandardOutputUnchanged)
{
    const std::string texts[] = {"a\tb\bc\n", std::string(300, 'x'), "", "%s %d\n"};
    console_enabled = 0;
    for (const std::string& text : texts) {
        testing::internal::CaptureStdout();
        console_append(text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
        EXPECT_EQ(bottom_lines(1), std::vector<std::string>{""});
    }
}

TEST_F(Console, ClearingEmptiesEveryLineAndStartsAtColumnZero)
{
    for (int i = 0; i < CONSOLE_LINES + 3; ++i)
        console_append("line\n");
    console_append("partial");
    console_clear();
    for (int k = 0; k < CONSOLE_LINES; ++k)
        EXPECT_STREQ(console_ring_line(k), "") << k;
    console_append("new");
    EXPECT_STREQ(console_ring_line(0), "new");
}

TEST_F(Console, TheRingKeepsFiftySevenLines)
{
    for (int i = 0; i < CONSOLE_LINES + 5; ++i)
        console_append(("m" + std::to_string(i) + "\n").c_str());
    // the bottom line is the one being written; above it the newest first
    EXPECT_STREQ(console_ring_line(0), "");
    EXPECT_STREQ(console_ring_line(1), "m61");
    EXPECT_STREQ(console_ring_line(CONSOLE_LINES - 1), "m6");
}

}  // namespace

// Screen strings without graphics: the position words, nstring's
// placements with their alignment and boxes (positions stay at the origin
// without a projection), the hit test of the boxes, the blank character,
// string's forms, and the click that runs a box's command.
#include "render/screen_strings.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_drawing.h"

#include "render/display_extras.h"
#include "render/text_hooks.h"
#include "runtime/window_table.h"

namespace {

// Feeds the nstring and string commands lists of words and checks the slots they fill in
// screen_strings, the hit test over the boxes and the click handler, all without GL. Each test
// starts from empty slots and a 400 by 300 view window, the size that positions counted from the
// right, the top or the middle are worked out from. A replaced width hook counts 8 pixels for each
// character, so box corners can be computed by hand. The static helpers turn words into the
// parallel arrays that the commands take.
class ScreenStringsTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        reset_screen_strings();
        clear_screen_string_blank();
        windows[VIEW_WINDOW].width = 400;
        windows[VIEW_WINDOW].height = 300;
        // The hook is a global pointer, so the one in force is kept for TearDown to put back.
        kept_width_hook = text_width_hook;
        text_width_hook = [](const char* text) { return 8 * (int)strlen(text); };
    }
    void TearDown() override
    {
        text_width_hook = kept_width_hook;
        reset_screen_strings();
        clear_screen_string_blank();
        // The window table outlives the fixture, so the size set for this test must not stay
        // behind.
        windows[VIEW_WINDOW].width = windows[VIEW_WINDOW].height = 0;
        special_mode = 0;
    }
    static void nstring(std::vector<std::string> words)
    {
        std::vector<const char*> w;
        std::vector<int> n;
        for (const std::string& s : words) {
            w.push_back(s.c_str());
            // A word that is no number, such as "r-10", gives 0 here; the command still has its
            // text in w.
            n.push_back(atoi(s.c_str()));
        }
        // Padding lets a read of a word that was not given find an empty string instead of running
        // past the arrays. The count passed on is still the real one, which the short forms depend
        // on.
        while (w.size() < 5) {
            w.push_back("");
            n.push_back(0);
        }
        nstring_command(w.data(), n.data(), (int)words.size());
    }
    static void string(std::vector<std::string> words)
    {
        // The pointers stay valid during the call because words is a by-value parameter that lives
        // until the helper returns.
        std::vector<const char*> w;
        std::vector<int> n;
        std::vector<double> d;
        for (const std::string& s : words) {
            w.push_back(s.c_str());
            n.push_back(atoi(s.c_str()));
            d.push_back(atof(s.c_str()));
        }
        while (w.size() < 6) {
            w.push_back("");
            n.push_back(0);
            d.push_back(0);
        }
        string_command(w.data(), d.data(), n.data(), (int)words.size());
    }
    int (*kept_width_hook)(const char*) = nullptr;
};

TEST_F(ScreenStringsTest, PositionWords)
{
    // The offset is the length that a minus counts back from and that m halves: with 1000, "-10"
    // gives 990 and "m-20" gives 500 - 20 = 480. Halving drops the remainder, so 999 gives 499.
    // Alignment is 1 unless c makes it 2 or r makes it 3. A number too large for an int ends at
    // INT_MAX or INT_MIN, without the offset added.
    struct Case {
        const char* word;
        int offset, value, alignment;
    } cases[] = {
        {"10", 1000, 10, 1},     {"+10", 1000, 10, 1},    {"-10", 1000, 990, 1},
        {"r-10", 1000, 990, 3},  {"-10r", 1000, 990, 1},  // a digit ends the word
        {"mc", 1000, 500, 2},    {"m-20", 1000, 480, 1},  {"m+20", 1000, 520, 1},
        {"c-5", 1000, 995, 2},   {"l7", 1000, 7, 1},      {"f12", 1000, 12, 1},
        {"x12", 1000, 0, 1},     {"-x12", 1000, 1000, 1}, {"", 1000, 0, 1},
        {"m", 999, 499, 1},      {"-", 300, 300, 1},
        {"99999999999999999999", 1000, INT_MAX, 1},
        {"-99999999999999999999", 1000, INT_MIN, 1},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a parse that leaves the alignment unwritten is noticed.
        int alignment = -1;
        EXPECT_EQ(parse_screen_position(c.word, c.offset, &alignment), c.value) << c.word;
        EXPECT_EQ(alignment, c.alignment) << c.word;
    }
}

TEST_F(ScreenStringsTest, PlacementsAndBoxes)
{
    nstring({"r-10", "-30", "Hi", "3", "next"});
    const ScreenString& s = screen_strings.slots[3];
    EXPECT_STREQ(s.text, "Hi");
    EXPECT_STREQ(s.command, "next");
    // Group 1 marks a slot filled by nstring; string leaves 0 in the same field.
    EXPECT_EQ(s.group, 1);
    EXPECT_EQ(s.shown, 1);
    EXPECT_EQ(s.box, 1);
    // Right-aligned: the 16-pixel text ends 10 pixels from the right edge.
    const int pixels[4][2] = {{364, 260}, {400, 260}, {400, 290}, {364, 290}};
    // The text spans x 374 to 390 at y 270. The box adds 10 pixels on either side and reaches from
    // 10 below to 20 above, its corners running from the lower left round through the lower right.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.box_pixels[k][0], pixels[k][0]) << k;
        EXPECT_EQ(s.box_pixels[k][1], pixels[k][1]) << k;
    }
    EXPECT_EQ(s.position.x, 0) << "no projection without graphics";
    // GLUT y counts from the top: window y 270 is GLUT y 30.
    EXPECT_EQ(find_screen_string_at(380, 30), 3);
    EXPECT_EQ(find_screen_string_at(364, 30), -1) << "the edge is outside";
    EXPECT_EQ(find_screen_string_at(380, 10), -1) << "the top edge row is outside";
    EXPECT_EQ(find_screen_string_at(100, 150), -1);

    // A second box over the same point: the higher slot wins.
    nstring({"mc", "-30", "Wide_text", "7", "other"});
    // Nine characters make 72 pixels, centred on x 200, so the text spans 164 to 236 and stays
    // clear of slot 3's box.
    EXPECT_EQ(find_screen_string_at(200, 30), 7);
    nstring({"mc", "-30", "Wide_text", "2", "first"});
    // Slot 2 was placed last and 7 is still found, so the order of placement does not count.
    EXPECT_EQ(find_screen_string_at(200, 30), 7);
    // Placed again without a command, slot 7 loses its box.
    nstring({"mc", "-30", "Wide_text", "7"});
    EXPECT_EQ(screen_strings.slots[7].box, 0);
    EXPECT_STREQ(screen_strings.slots[7].command, "");
    EXPECT_EQ(find_screen_string_at(200, 30), 2);

    nstring({});
    EXPECT_EQ(find_screen_string_at(380, 30), -1) << "nstring alone clears every slot";
    EXPECT_EQ(screen_strings.slots[3].shown, 0);
}

TEST_F(ScreenStringsTest, RefusalsChangeNothing)
{
    nstring({"10", "10", "Text", "20"});
    // One character over what is taken: a command of 40 here, a text of 199 in the next call. The
    // longest accepted ones, 39 and 198, follow below.
    nstring({"10", "10", "Text", "4", std::string(40, 'c')});
    nstring({"10", "10", std::string(199, 'x'), "4"});
    // Both refused calls named slot 4, which must still be untouched.
    EXPECT_EQ(screen_strings.slots[4].shown, 0);
    EXPECT_EQ(screen_strings.any_box, 0);
    nstring({"10", "10", std::string(198, 'x'), "4", std::string(39, 'c')});
    EXPECT_EQ(strlen(screen_strings.slots[4].text), 198u);
    EXPECT_EQ(strlen(screen_strings.slots[4].command), 39u);
}

TEST_F(ScreenStringsTest, BlankCharacter)
{
    nstring({"blank", "_"});
    // The blank is exchanged for spaces when the text is placed, so one command word can show as
    // several.
    nstring({"10", "10", "a_b_c", "1"});
    EXPECT_STREQ(screen_strings.slots[1].text, "a b c");
    nstring({"repos"});
    clear_screen_string_blank();
    nstring({"10", "10", "a_b", "1"});
    EXPECT_STREQ(screen_strings.slots[1].text, "a_b");
}

TEST_F(ScreenStringsTest, StringForms)
{
    string({"4", "1", "2", "3", "5", "Hi"});
    // Every later step but the one naming slot 20 works on this slot or on all of them, so each
    // expectation builds on the state the steps before it left.
    ScreenString& s = screen_strings.slots[4];
    EXPECT_EQ(s.position.x, 1);
    EXPECT_EQ(s.position.y, 2);
    EXPECT_EQ(s.position.z, 3);
    EXPECT_EQ(s.font, 5);
    EXPECT_EQ(s.group, 0);
    EXPECT_EQ(s.shown, 1);
    EXPECT_STREQ(s.text, "Hi");
    // A slot number alone flips between hidden and shown and leaves the text as it was.
    string({"4"});
    EXPECT_EQ(s.shown, 0);
    string({"4"});
    EXPECT_EQ(s.shown, 1);
    string({"4", "New"});
    EXPECT_STREQ(s.text, "New");
    // Two dashes empty the text.
    string({"4", "-", "-"});
    EXPECT_STREQ(s.text, "");
    string({"4", "7", "8", "9"});
    EXPECT_EQ(s.font, 5) << "four words keep the font";
    EXPECT_STREQ(s.text, "");
    // A text of 199 characters is refused, so the slot keeps its empty one.
    string({"4", std::string(199, 'x')});
    EXPECT_STREQ(s.text, "");
    string({"20", "1", "2", "3"});
    string({});
    EXPECT_EQ(s.shown, 0);
}

TEST_F(ScreenStringsTest, ClickRunsTheBoxCommandOnRelease)
{
    // The text starts at x 10, so the box covers x 0 to 36 and y 0 to 30. The command is a made-up
    // word, so that running it would show as output.
    nstring({"10", "10", "Hi", "3", "zzunknownword"});
    // GLUT point inside the box: window (20, 15) is GLUT y 285.
    special_mode = 0;
    EXPECT_FALSE(screen_string_click(GLUT_LEFT_BUTTON, GLUT_DOWN, 20, 285))
        << "hidden strings take no clicks";
    special_mode = SPECIAL_VWTS;
    EXPECT_FALSE(screen_string_click(GLUT_RIGHT_BUTTON, GLUT_DOWN, 20, 285));
    EXPECT_FALSE(screen_string_click(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 100));
    // A release with no press taken before it is not the string's, so this must come before the
    // press that is taken.
    EXPECT_FALSE(screen_string_click(GLUT_LEFT_BUTTON, GLUT_UP, 200, 100));
    EXPECT_TRUE(screen_string_click(GLUT_LEFT_BUTTON, GLUT_DOWN, 20, 285));
    // Released elsewhere: the click is the string's, its command does not run.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(screen_string_click(GLUT_LEFT_BUTTON, GLUT_UP, 200, 100));
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
}

}  // namespace

// Text objects without a window: clicks through the mouse entry at window
// points inside and outside each box (left and right aligned, anchored to
// an edge, in the middle, disabled, without a command), the press-release
// pairing, selection within a group, the checks on bead and component
// numbers, knot labels going with a change of the link, live texts bound
// to their object, and the pointer label's own copy of its text.
#include "ui/text_objects.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/knot_changed.h"
#include "knot/arena.h"
#include "render/stereo.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

// Positions counted from the right or top edge, and the centre, are worked out from this size, so
// the expected numbers below follow from it.
constexpr int VIEW_W = 640, VIEW_H = 480;

// No window is opened: the fixture writes a size into the window table, which the text code reads,
// and puts the old size back afterwards. Objects and text_state are global too, so they are reset
// before and after each test.
class TextObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        saved_w = windows[VIEW_WINDOW].width;
        saved_h = windows[VIEW_WINDOW].height;
        windows[VIEW_WINDOW].width = VIEW_W;
        windows[VIEW_WINDOW].height = VIEW_H;
        txt_reset();
        text_state.display_off = 0;
        params.iteration = 0;
    }
    void TearDown() override
    {
        txt_reset();
        windows[VIEW_WINDOW].width = saved_w;
        windows[VIEW_WINDOW].height = saved_h;
    }
    int saved_w = 0, saved_h = 0;
};

// A press and a release at a window point from the bottom left: whether
// each was taken.
std::pair<bool, bool> click_bottom_left(double x, double y)
{
    // The y is turned into GLUT's count from the top: 45 from the bottom becomes 480 - 45 = 435.
    // Fractions are cut off, so a case near an edge needs about a pixel to spare.
    int gx = (int)x, gy = (int)(VIEW_H - y);
    bool down = txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_DOWN, gx, gy);
    bool up = txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_UP, gx, gy);
    return {down, up};
}

// The position goes in both as text and as numbers, because the text can say more: "c" stands for
// the centre, though atof makes 0 of it. Group, alignment and the other settings come from
// text_state as it is at the call.
TextObject* add_screen(const char* x, const char* y, const char* text, const char* command)
{
    return txt_add(TXT_SCREEN, 0, text, command, x, y, 0, atof(x), atof(y), 0.05);
}

TEST_F(TextObjects, ClicksInsideAndOutsideEachBox)
{
    // Each command adds its own power of ten, so the sum names the box that ran, and a second run
    // would show as well.
    add_screen("40", "40", "low", "iteration+=1");
    // Negative coordinates count from the right and top edges: -100 and -40 give 640 - 100 = 540
    // and 480 - 40 = 440.
    add_screen("-100", "-40", "corner", "iteration+=10");
    // The alignment applies to objects made after it is set, so it has to change before each
    // add_screen that needs it.
    text_state.alignment = TXT_ALIGN_RIGHT;
    add_screen("300", "40", "righty", "iteration+=100");
    text_state.alignment = TXT_ALIGN_CENTRE;
    add_screen("c", "c", "middle", "iteration+=1000");
    text_state.alignment = TXT_ALIGN_LEFT;
    add_screen("40", "200", "plain", nullptr);
    TextObject* off = add_screen("40", "300", "disabled", "iteration+=10000");
    off->flags |= TXT_DISABLED;
    // Margins: half the width of "M" left, right and below, 1.25 times it above.
    const double m = text_width(FONT_HELVETICA_12, "M");
    // Widths are measured rather than written down, so the edge cases hold whatever the font's
    // metrics are.
    const int low_w = text_width(FONT_HELVETICA_12, "low");
    const int righty_w = text_width(FONT_HELVETICA_12, "righty");
    const int middle_w = text_width(FONT_HELVETICA_12, "middle");
    const int corner_w = text_width(FONT_HELVETICA_12, "corner");
    // The boxes grow from the anchor according to the alignment. "low" starts at x = 40 and
    // "righty" ends at x = 300, both with m / 2 added on each side. If "M" were 10 wide, the box
    // of "low" would reach from y = 35 to y = 52.5.
    struct Case {
        const char* name;
        double x, y;
        int added;  // to iteration by the click; 0: not taken
    } cases[] = {
        {"low, inside", 42, 45, 1},
        {"low, near the right edge", 40 + low_w + m / 2 - 0.5, 40 - m / 2 + 1, 1},
        {"low, left of the margin", 40 - m / 2 - 1, 45, 0},
        {"low, right of the margin", 40 + low_w + m / 2 + 1, 45, 0},
        {"low, above the top margin", 45, 40 + 1.25 * m + 1, 0},
        {"low, below the bottom margin", 45, 40 - m / 2 - 1, 0},
        {"corner, inside", VIEW_W - 100 + 2, VIEW_H - 40 + 2, 10},
        {"corner, right of it", VIEW_W - 100 + corner_w + m / 2 + 1, VIEW_H - 38, 0},
        {"corner, left of it", VIEW_W - 100 - m / 2 - 1, VIEW_H - 38, 0},
        {"right aligned, inside its end", 298, 45, 100},
        {"right aligned, at its start", 301.0 - righty_w, 45, 100},
        {"right aligned, past its end", 300 + m / 2 + 1, 45, 0},
        {"centred, inside", VIEW_W / 2.0, VIEW_H / 2.0 + 3, 1000},
        {"centred, left of it", VIEW_W / 2.0 - middle_w / 2.0 - m / 2 - 1, VIEW_H / 2.0, 0},
        {"without a command", 45, 205, 0},
        {"disabled", 45, 305, 0},
    };
    for (const Case& c : cases) {
        params.iteration = 0;
        auto [down, up] = click_bottom_left(c.x, c.y);
        // Press and release both report being taken exactly when a command runs; otherwise the
        // click is left for other handlers.
        EXPECT_EQ(down, c.added != 0) << c.name;
        EXPECT_EQ(up, c.added != 0) << c.name;
        EXPECT_EQ(params.iteration, c.added) << c.name;
    }
}

TEST_F(TextObjects, APressAndAReleaseOnDifferentBoxesRunNothing)
{
    add_screen("40", "40", "one", "iteration+=1");
    add_screen("40", "100", "two", "iteration+=2");
    // The press is taken by "one" at y = 40, but the release at y = 105 lies in "two", so neither
    // command runs.
    EXPECT_TRUE(txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_DOWN, 42, VIEW_H - 45));
    EXPECT_FALSE(txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_UP, 42, VIEW_H - 105));
    EXPECT_EQ(params.iteration, 0);
    // A release after a press outside every box runs nothing either.
    EXPECT_FALSE(txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 10));
    EXPECT_FALSE(txt_mouse_click(GLUT_LEFT_BUTTON, GLUT_UP, 42, VIEW_H - 45));
    EXPECT_EQ(params.iteration, 0);
}

TEST_F(TextObjects, ClicksNeedTheDisplayOnAndACommandOfTwoCharacters)
{
    // A command of one character counts as none, so the box does not take the click.
    add_screen("40", "40", "short", "x");
    EXPECT_EQ(click_bottom_left(45, 45), std::make_pair(false, false));
    add_screen("40", "100", "long", "iteration+=1");
    text_state.display_off = 1;
    EXPECT_EQ(click_bottom_left(45, 105), std::make_pair(false, false));
    text_state.display_off = 0;
    EXPECT_EQ(click_bottom_left(45, 105), std::make_pair(true, true));
    // Only the last of the three clicks ran: the first had too short a command, and the second
    // came while the display was off.
    EXPECT_EQ(params.iteration, 1);
}

TEST_F(TextObjects, AClickSelectsWithinItsGroupAndSilentObjectsRunSilenced)
{
    // Objects take selectable and group from text_state when they are made, so a and b land in
    // group 3 and the third object in group 4.
    text_state.selectable = 1;
    text_state.group = 3;
    TextObject* a = add_screen("40", "40", "a", "iteration+=1");
    TextObject* b = add_screen("40", "100", "b", "echo b ran");
    text_state.group = 4;
    TextObject* other = add_screen("40", "160", "c", "iteration+=1");
    // Both are selected beforehand, so that the click on b has one selection to clear in its own
    // group and one to leave alone in the other.
    txt_select(a);
    txt_select(other);
    std::string out = printed_by([] { click_bottom_left(42, 105); });
    EXPECT_EQ(out, "b ran\n");
    EXPECT_FALSE(a->flags & TXT_SELECTED);
    EXPECT_TRUE(b->flags & TXT_SELECTED);
    EXPECT_TRUE(other->flags & TXT_SELECTED);
    // Silence is also taken over at creation, so only the object added next runs silenced.
    text_state.silent = 1;
    add_screen("40", "220", "quiet", "echo should not show");
    EXPECT_EQ(printed_by([] { click_bottom_left(42, 225); }), "");
    // The silence lasts for the command alone; left on, it would mute whatever runs afterwards.
    EXPECT_EQ(params.silent, 0);
}

TEST_F(TextObjects, BeadAndComponentNumbersAreChecked)
{
    make_link({{line_beads(7, 0), 0}});
    struct Case {
        // The bead kind is checked by value and the component kinds by number; the argument a kind
        // does not use is 0 here.
        int kind, number;
        double value;
        const char* message;
    } cases[] = {
        {TXT_BEAD, 0, -0.5, " *** Illegal value for bead number.\n"},
        {TXT_BEAD, 0, maxbeads + 1.0, " *** Illegal value for bead number.\n"},
        {TXT_BEAD, 0, 2.75, ""},
        {TXT_FIRST_BEAD, -1, 0, " *** Illegal value for component number.\n"},
        {TXT_LAST_BEAD, maxcomps + 1, 0, " *** Illegal value for component number.\n"},
        {TXT_LAST_BEAD, 0, 0, ""},
    };
    int made = 0;
    for (const Case& c : cases) {
        TextObject* t = nullptr;
        std::string out = printed_by([&] {
            t = txt_add(c.kind, c.number, "x", nullptr, nullptr, nullptr, c.value, 0, 0, 0);
        });
        EXPECT_EQ(out, c.message);
        // An empty message means the object must have been made, and any message that txt_add must
        // have returned null.
        EXPECT_EQ(t != nullptr, !*c.message);
        made += t != nullptr;
    }
    EXPECT_EQ(txt_object_count(), made);
    // Rejected calls leave nothing in the list, so its head is the first accepted case, the bead
    // at 2.75. That value splits into bead 2 and 0.75 of the way on.
    TextObject* bead = text_objects;
    EXPECT_EQ(bead->number, 2);
    EXPECT_DOUBLE_EQ(bead->fraction, 0.75);
}

TEST_F(TextObjects, KnotLabelsGoWithAChangeOfTheLink)
{
    add_screen("10", "10", "stays", nullptr);
    // The two objects differ only in the flag set below, so the flag alone decides which one
    // knot_changed removes.
    TextObject* label = add_screen("10", "40", "goes", nullptr);
    label->flags |= TXT_KNOT_LABEL;
    knot_changed();
    ASSERT_EQ(txt_object_count(), 1);
    EXPECT_STREQ(text_objects->s, "stays");
}

TEST_F(TextObjects, LiveTextsAreBoundToTheirObject)
{
    EXPECT_EQ(printed_by([] { txt_set_live_text(true); }), " *** no txt objects to set\n");
    TextObject* a = add_screen("10", "10", "code", nullptr);
    // True binds the live code and false the crossing read-out. Binding alone does not touch the
    // text, which still reads "code".
    txt_set_live_text(true);
    EXPECT_EQ(a->flags & TXT_LIVE_DOWKER, TXT_LIVE_DOWKER);
    EXPECT_STREQ(a->s, "code");
    TextObject* b = add_screen("10", "40", "second", nullptr);
    // Both calls act on b, the object added last: the first takes the code over from a, the second
    // replaces it on b with the other read-out.
    txt_set_live_text(true);
    txt_set_live_text(false);
    // One object holds the live code: the first one lost it; a text is one
    // live read-out at a time, the newer one.
    EXPECT_EQ(a->flags & TXT_LIVE_DOWKER, 0);
    EXPECT_EQ(b->flags & (TXT_LIVE_DOWKER | TXT_LIVE_XINGINFO), TXT_LIVE_XINGINFO);
    // Both buffers are of their full size: the whole size can be written.
    memset(b->s, 'x', XINGINFO_TEXT_SIZE - 1);
    // With size - 1 letters written, the terminator takes the last byte, so the buffer is used to
    // its very end.
    b->s[XINGINFO_TEXT_SIZE - 1] = 0;
    // Setting a fixed text also ends the live binding, or the next update would overwrite it.
    txt_set_text(b, "fixed");
    EXPECT_EQ(b->flags & (TXT_LIVE_DOWKER | TXT_LIVE_XINGINFO), 0);
    EXPECT_STREQ(b->s, "fixed");
    txt_delete(a);
    txt_delete(b);
    EXPECT_EQ(txt_object_count(), 0);
}

TEST_F(TextObjects, ThePointerLabelKeepsItsOwnCopy)
{
    char text[] = "component 3";
    txt_set_pointer_label(text, 100, 50);
    // Both strings have 11 characters, so the copy fits the array exactly. A label that merely
    // pointed at the array would change with it.
    strcpy(text, "overwritten");
    ASSERT_NE(pointer_label_object.s, nullptr);
    EXPECT_STREQ(pointer_label_object.s, "component 3");
    EXPECT_EQ(pointer_label_object.flags, TXT_SCREEN | TXT_FILL);
    // The pointer's y is turned to count from the bottom and raised a little: 480 + 10.2 - 50 =
    // 440.2.
    EXPECT_DOUBLE_EQ(pointer_label_object.position.y, VIEW_H + 10.2 - 50);
    EXPECT_DOUBLE_EQ(pointer_label_object.offset.x, -pointer_label_object.width / 2.0);
    // A null text removes the label.
    txt_set_pointer_label(nullptr, 0, 0);
    EXPECT_EQ(pointer_label_object.s, nullptr);
}

}  // namespace

namespace {

TEST_F(TextObjects, CrossingLabelsAreMadeInTheirOwnGroupAndBatch)
{
    text_state.group = 7;
    text_state.alignment = TXT_ALIGN_RIGHT;
    text_state.display_off = 0;
    add_screen("10", "10", "kept", nullptr);
    // Opening the batch switches to the label group and to centred text; closing it brings back
    // group 7 and right alignment, as checked below.
    txt_label_group(1);
    EXPECT_EQ(text_state.batching, 1);
    // The number stands 18 pixels from the crossing along the angle, and the sign 18 pixels a
    // quarter turn further. At angle 0 from (100, 200), that gives "3" at (118, 200) and "+" at
    // (100, 218). The number loses its own minus sign.
    txt_crossing_sign_label(1, -3, 100, 200, 0);
    txt_crossing_sign_label(-1, 4, 100, 200, M_PI);
    txt_crossing_sign_label(1, 5, 0, 200, 0);  // not on the window: nothing
    EXPECT_EQ(text_state.display_off, 0);
    txt_label_group(0);
    EXPECT_EQ(text_state.batching, 0);
    EXPECT_EQ(text_state.group, 7);
    EXPECT_EQ(text_state.alignment, TXT_ALIGN_RIGHT);
    struct Label {
        const char* text;
        double x, y;
    } labels[] = {{"3", 118, 200}, {"+", 100, 218}, {"4", 82, 200}, {"-", 100, 182}};
    // One kept object and two labels for each of the two crossings on the window make five.
    ASSERT_EQ(txt_object_count(), 5);
    // The list keeps the order of creation, so the labels start after "kept".
    TextObject* t = text_objects->next;
    for (const Label& l : labels) {
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->s, l.text);
        EXPECT_EQ(t->group, TXT_LABEL_GROUP);
        // The positions come from a sine and cosine, and M_PI is not exactly pi, hence the
        // tolerance.
        EXPECT_NEAR(t->position.x, l.x, 1e-9) << l.text;
        EXPECT_NEAR(t->position.y, l.y, 1e-9) << l.text;
        EXPECT_DOUBLE_EQ(t->offset.x, -t->width / 2.0) << l.text;  // centred
        t = t->next;
    }
    // The next batch replaces the labels; `xing 0' would remove them.
    txt_label_group(1);
    txt_label_group(0);
    // The second batch was empty, so the old labels are gone and only "kept" is left.
    EXPECT_EQ(txt_object_count(), 1);
}

TEST_F(TextObjects, LinkingNumbersShowTheirHalvesOrAQuestionMark)
{
    // The arguments are doubled values: 4, -2 and 6 print as 2, -1 and 3.
    txt_show_linking_numbers(4, -2, 6);
    // Here 3 is odd and also differs from 2 + 2; the whole text becomes a question mark.
    txt_show_linking_numbers(3, 2, 2);
    ASSERT_EQ(txt_object_count(), 2);
    EXPECT_STREQ(text_objects->s, "Lk = 2, Tw = -1, Wr = 3\n");
    EXPECT_STREQ(text_objects->next->s, "?\n");
    EXPECT_EQ(text_objects->font, FONT_HELVETICA_18);
    EXPECT_DOUBLE_EQ(text_objects->position.x, VIEW_W / 2.0);
    EXPECT_DOUBLE_EQ(text_objects->position.y, 108);
}

TEST_F(TextObjects, FindingByIndexAndTheNextFreeLine)
{
    EXPECT_DOUBLE_EQ(txt_next_free_y(), 30);
    EXPECT_EQ(printed_by([] { txt_find_by_index(0); }), " *** No txt entry with index `0'.\n");
    add_screen("10", "60", "high", nullptr);
    // An object at y = 60 leaves the line at 30 free, but one at 40 is too near, and the next free
    // line is then 85, above both.
    EXPECT_DOUBLE_EQ(txt_next_free_y(), 30);
    add_screen("10", "40", "low", nullptr);
    EXPECT_DOUBLE_EQ(txt_next_free_y(), 85);
    EXPECT_EQ(printed_by([] { txt_find_by_index(1); }), " *** Not implemented yet!\n");
    // The objects were made in group 0, the group after a reset. Only the first of them goes, and
    // "low" becomes the head of the list.
    EXPECT_TRUE(txt_delete_first_of_group(0));
    EXPECT_STREQ(text_objects->s, "low");
    // A group without objects gives false.
    EXPECT_FALSE(txt_delete_first_of_group(9));
}

}  // namespace

namespace {

TEST_F(TextObjects, AnaglyphModeGreysEveryColourSet)
{
    anaglyph_on = 1;
    double c[4];
    // The three colours are replaced by their mean, (0.9 + 0.3 + 0.0) / 3 = 0.4, while the fourth
    // value, 0.5, is kept.
    txt_set_colour(c, 0.9, 0.3, 0.0, 0.5);
    // The reset runs while the mode is still on, so that the default colours are greyed as well.
    txt_reset();
    // The flag is global and is switched off before the checks, so TearDown's reset restores the
    // ordinary colours for later tests.
    anaglyph_on = 0;
    EXPECT_DOUBLE_EQ(c[0], 0.4);
    EXPECT_DOUBLE_EQ(c[1], 0.4);
    EXPECT_DOUBLE_EQ(c[2], 0.4);
    EXPECT_DOUBLE_EQ(c[3], 0.5);
    // The reset greys are 0.4 and the white stays white.
    EXPECT_DOUBLE_EQ(text_state.fill_colour[0], 0.4);
    EXPECT_DOUBLE_EQ(text_state.colour[1], 1);
}

}  // namespace

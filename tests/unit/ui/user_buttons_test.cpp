// User buttons of `button`: the automatic layout, the labels, the kinds a
// flag makes, and what a press runs and leaves behind. Presses go through
// the panel button's own release action, as a click does.
#include "ui/user_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

namespace {

// Runs `button` command lines through execute_command_text and checks the panel objects they leave
// at the tail of panel_objects. The spacing, column count, height and blank character are global
// settings that tests change, so SetUp puts them back to known values; TearDown clears the shown
// page, the visible list and echoing. A test gets its object from run(), then reads its box,
// labels, masks and UserButton node, or presses it with activate_button. Within a test the order
// of the lines matters, because an automatic position follows from the button made before it.
struct UserButtons : testing::Test {
    void SetUp() override
    {
        for (const char* line : {"button hspace 5", "button vspace 5", "button Nbuttons 4",
                                 "button height 10", "button blank _"})
            execute_command_text(line);
        init_last_subpanel();
        current_panel = 0;
        current_subpanel = 0;
    }
    void TearDown() override
    {
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
        echo_commands = 0;
    }
};

// The object the line made, or null when it made none.
PanelObject* run(const char* line)
{
    // A line that adds an object moves the tail, so comparing the tail before and after tells the
    // two outcomes apart without reading any output.
    PanelObject* before = panel_objects.tail;
    execute_command_text(line);
    return panel_objects.tail == before ? nullptr : panel_objects.tail;
}

TEST_F(UserButtons, Layout)
{
    struct Case {
        const char* line;
        bool makes;
        double x, y, width, height;
    };
    // The panel is 160 wide: four columns and five gaps of 5 give (160 - 25) / 4 = 33.75 per
    // column, with columns at 5, 43.75, 82.5 and 121.25. Two columns also cover the gap between
    // them: 2 * 33.75 + 5 = 72.5. A new row lies vspace plus the new button's height lower: 100 -
    // 5 - 10 = 85, or 70 - 5 - 12 = 53 for the taller one. Two columns with gaps of 10 give (160 -
    // 30) / 2 = 65.
    const Case cases[] = {
        {"button DEMOA one \"echo 1\" 5 100 0 0 0 0", true, 5, 100, 33.75, 10},
        {"button DEMOA two x -1 -1 0 0 0 0", true, 43.75, 100, 33.75, 10},
        {"button DEMOA three x -1 -1 0 0 0 0", true, 82.5, 100, 33.75, 10},
        {"button DEMOA four x -1 -1 0 0 0 0", true, 121.25, 100, 33.75, 10},  // fills the row
        {"button DEMOA five x -1 -1 0 0 0 0", true, 5, 85, 33.75, 10},        // a new row
        {"button DEMOA two_wide x -1 -1 -2 0 0 0", true, 43.75, 85, 72.5, 10},
        {"button DEMOA three_wide x -1 -1 -3 0 0 0", true, 5, 70, 111.25, 10},  // does not fit
        {"button DEMOA margin x -2 -1 20 12 0 0", true, 5, 53, 20, 12},  // one row down, left
        {"button DEMOA fixed x 60 30 0 0.00001 0 0", true, 60, 30, 33.75, 10},
        {"button DEMOA below x 60 -1 -1 0 0 0", true, 60, 15, 33.75, 10},
        {"button pos 2", false, 0, 0, 0, 0},
        {"button DEMOA column_2 x -1 50 0 0 0 0", true, 82.5, 50, 33.75, 10},
        {"button push", false, 0, 0, 0, 0},
        {"button DEMOA pushed x -1 40 0 0 0 0", true, 121.25, 40, 33.75, 10},
        {"button pop", false, 0, 0, 0, 0},
        {"button DEMOA popped x -1 -1 0 0 0 0", true, 121.25, 50, 33.75, 10},
        {"button Nb 2", false, 0, 0, 0, 0},
        {"button hs 10", false, 0, 0, 0, 0},
        {"button p 1", false, 0, 0, 0, 0},  // "p" is pos, not push, with a value
        {"button DEMOA two_columns x -1 20 0 0 0 0", true, 85, 20, 65, 10},
        {"button he 4", false, 0, 0, 0, 0},
        {"button v 2", false, 0, 0, 0, 0},
        {"button DEMOA low x -2 -1 0 0 0 0", true, 10, 14, 65, 4},
        {"button DEMOA words_left_out x", true, 85, 14, 65, 4},  // automatic, one column
    };
    for (const Case& c : cases) {
        PanelObject* o = run(c.line);
        // Stops at the first mismatch, since later automatic positions build on this one and would
        // fail with it.
        ASSERT_EQ(o != nullptr, c.makes) << c.line;
        if (!o)
            continue;
        const PanelBox& box = o->widget.button->box;
        EXPECT_DOUBLE_EQ(box.x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(box.y, c.y) << c.line;
        EXPECT_DOUBLE_EQ(box.width, c.width) << c.line;
        EXPECT_DOUBLE_EQ(box.height, c.height) << c.line;
        EXPECT_EQ(o->panel_mask, 1u << CP_DEMOA) << c.line;
    }
}

TEST_F(UserButtons, ColumnWidth)
{
    EXPECT_DOUBLE_EQ(user_button_column_width(), 33.75);
    execute_command_text("button Nbuttons 3");
    // Three columns have four gaps of 5 around them: (160 - 20) / 3.
    EXPECT_DOUBLE_EQ(user_button_column_width(), 160.0 / 3 - 20.0 / 3);
    execute_command_text("button Nbuttons 0");  // refused: the width stays
    EXPECT_DOUBLE_EQ(user_button_column_width(), 160.0 / 3 - 20.0 / 3);
}

TEST_F(UserButtons, Kinds)
{
    // After the command come x, y, width, height, flags and subpanel, so this is a plain button
    // with flags 0 on subpanel 2.
    PanelObject* b = run("button SURF Start_demo \"echo hi there\" 0 0 0 0 0 2");
    ASSERT_NE(b, nullptr);
    const Button& button = *b->widget.button;
    EXPECT_STREQ(button.on_label, "Start demo");
    // Compares the pointers, not the text: both states share one string.
    EXPECT_EQ(button.off_label, button.on_label);
    EXPECT_EQ(button.callback, user_button_pressed);
    EXPECT_EQ(button.on_colour, panel_colours.button);
    EXPECT_EQ(button.off_colour, panel_colours.button);
    EXPECT_EQ(button.is_label, 0);
    EXPECT_EQ(b->panel_mask, 1u << CP_SURF);
    // Subpanel 2 is stored as a bit, 1 << 2 = 4.
    EXPECT_EQ(b->subpanel_mask, 4);
    EXPECT_EQ(b->enabled, 1);
    const UserButton* node = find_user_button(button.code);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->command, "echo hi there");
    EXPECT_EQ(node->button, b);
    EXPECT_EQ(node->active, 1);

    // Flag 4 makes the label. The page may be a number instead of a name.
    PanelObject* label = run("button 3 Just_a_label \"echo never\" 0 0 0 0 4 0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->widget.button->is_label, 1);
    EXPECT_STREQ(label->widget.button->on_label, "Just a label");
    EXPECT_EQ(label->panel_mask, 1u << 3);

    // Once `+` is the blank, an underscore in a label stays as typed.
    execute_command_text("button blank +");
    PanelObject* plus = run("button 30 Go+on_now x 0 0 0 0 0 0");
    ASSERT_NE(plus, nullptr);
    EXPECT_STREQ(plus->widget.button->on_label, "Go on_now");
    EXPECT_EQ(plus->panel_mask, 1u << 30);
    EXPECT_EQ(plus->widget.button->code, button.code + 1) << "a label takes no id";

    // Page 31 is accepted, unlike page 32 in NothingAdded, but its button gets the hidden mask.
    PanelObject* hidden = run("button 31 h x 0 0 0 0 0 0");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->panel_mask, HIDDEN_PANEL_MASK);
}

TEST_F(UserButtons, NothingAdded)
{
    PanelObject* first = run("button DEMOB one \"echo unique\" 0 0 0 0 16 0");
    ASSERT_NE(first, nullptr);
    // Unknown or too high pages, subpanels outside the range, a quoted page that is no page name
    // and incomplete lines must leave the tail where it was.
    const char* lines[] = {
        "button DEMOB again \"echo unique\" 0 0 0 0 16 0",  // the same command exists
        "button NOPAGE x y 0 0 0 0 0 0",
        "button 32 x y 0 0 0 0 0 0",
        "button 4D x y 0 0 0 0 0 32",
        "button 4D x y 0 0 0 0 0 -1",
        "button 4D \"BFACF knots\" y 0 0 0 0 0 0",
        "button 4D x",  // two words: not a keyword
        "button",
        "button wobble",
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const char* line : lines)
        EXPECT_EQ(run(line), nullptr) << line;
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // Commands are compared as written, so one trailing space is enough to get past flag 16.
    EXPECT_NE(run("button DEMOB other \"echo unique \" 0 0 0 0 16 0"), nullptr)
        << "another command";
    EXPECT_NE(run("button DEMOB dup \"echo unique\" 0 0 0 0 0 0"), nullptr) << "without flag 16";
}

TEST_F(UserButtons, PressesRunTheCommandLine)
{
    struct Case {
        int flags;
        int runs;  // of three presses
        bool kept;
        bool page_shown;
    };
    // Flag 1 leaves the button in place but inactive after one press. Flags 8 and 128 remove it,
    // and 8 also brings up its page; in 136 = 128 + 8 the page stays away, while 9 = 8 + 1 acts
    // like 8.
    const Case cases[] = {
        {0, 3, true, false},
        {1, 1, true, false},
        {8, 1, false, true},
        {128, 1, false, false},
        {136, 1, false, false},
        {9, 1, false, true},
        {16, 3, true, false},
    };
    for (const Case& c : cases) {
        current_panel = 0;
        // A value to recognise later: a press that shows the page must copy it to
        // current_subpanel.
        last_subpanel[CP_PAINT] = 2;
        std::string flags = std::to_string(c.flags);
        // a command of its own for each case, so flag 16 finds no twin
        std::string line = "button PAINT p \"tinc+=1 % " + flags + "\" 0 0 0 0 " + flags + " 1";
        PanelObject* o = run(line.c_str());
        ASSERT_NE(o, nullptr) << c.flags;
        // Taken before the presses, because a button that removes itself loses its node and can
        // then be looked up by number alone.
        int id = o->widget.button->code;
        params.tinc = 0;
        // The second and third press also hit buttons already used up or removed; these must run
        // nothing, and the object must still be readable afterwards.
        for (int press = 0; press < 3; ++press)
            activate_button(o);
        EXPECT_EQ(params.tinc, c.runs) << c.flags;
        UserButton* node = find_user_button(id);
        EXPECT_EQ(node != nullptr, c.kept) << c.flags;
        if (node) {
            EXPECT_EQ(node->active, !(c.flags & 1)) << c.flags;
        }
        EXPECT_EQ(o->panel_mask, c.kept ? 1u << CP_PAINT : HIDDEN_PANEL_MASK) << c.flags;
        EXPECT_EQ(current_panel, c.page_shown ? 1u << CP_PAINT : 0u) << c.flags;
        if (c.page_shown) {
            EXPECT_EQ(current_subpanel, 2) << "the page's last subpanel";
        }
    }
}

TEST_F(UserButtons, EchoShowsTheLine)
{
    PanelObject* o = run("button PAINT say \"echo from a button\" 0 0 0 0 0 0");
    ASSERT_NE(o, nullptr);
    echo_commands = 1;
    testing::internal::CaptureStdout();
    activate_button(o);
    std::string out = testing::internal::GetCapturedStdout();
    echo_commands = 0;
    // The first line is the command as echoed, the second what it prints.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "echo from a button\n");
    // The search starts at the first newline because the echoed line itself ends in the same words
    // and would match.
    EXPECT_NE(out.find("from a button\n", out.find('\n')), std::string::npos);
}

TEST_F(UserButtons, ShownPageShowsItAtOnce)
{
    // The second argument is a mask: 2 is 1 << 1, subpanel 1, so the first button belongs to the
    // shown subpanel and the second (mask 4) does not.
    select_panel_subpanel(1u << CP_BENCH, 2);
    PanelObject* o = run("button BENCH b x 0 0 0 0 0 1");
    PanelObject* elsewhere = run("button BENCH c x 0 0 0 0 0 2");
    std::vector<PanelObject*> shown;
    for (PanelObject* v = visible_objects; v; v = v->next_visible)
        shown.push_back(v);
    EXPECT_EQ(shown, std::vector<PanelObject*>{o});
    // Makes sure the second button exists, so that its absence from the list means it was left out
    // and not that it was never made.
    ASSERT_NE(elsewhere, nullptr);
}

}  // namespace

// The help window without a display: the loader's skip and cut rules, the
// `help` forms and their messages, the window's size and place, the rows the
// display draws with "More....", and the pointer's drag, button and corner.
#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/reset.h"
#include "runtime/strings.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "ui/fonts.h"

namespace {

// Copies the loader's current lines into a vector, so that one comparison checks their count,
// order and text.
std::vector<std::string> loaded_lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < help_line_count(); ++i)
        lines.push_back(help_line(i));
    return lines;
}

TEST(HelpLoader, SkipRulesAndCuts)
{
    const std::string a221(221, 'a');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a comment shows only the fourth line", "/* first\nplain\n*/ third\nfourth\n", {"fourth"}},
        {"a comment lasts to a line starting */", "/*\n/* again\nx */\n*/\nafter\n", {"after"}},
        {"an unended comment hides the rest", "before\n/*\nhidden\n", {"before"}},
        {"*/ outside a comment is shown", "*/ plain\n", {"*/ plain"}},
        {"a skipped block and its markers", "a\n%`- off\nb\n%`+ on\nc\n", {"a", "c"}},
        {"a block not ended hides the rest", "a\n%`-\nb\nc\n", {"a"}},
        {"a tab cuts the line", "left\tright\nnext\n", {"left", "next"}},
        {"a carriage return cuts the line", "dos line\r\n", {"dos line"}},
        {"other bytes stay", "caf\xc3\xa9 100%\n", {"caf\xc3\xa9 100%"}},
        {"a last line without a newline", "one\ntwo", {"one", "two"}},
        {"empty lines are kept", "\n\nx\n", {"", "", "x"}},
        {"220 characters are one line", std::string(220, 'b') + "\n", {std::string(220, 'b')}},
        {"a longer line is read 221 at a time", a221 + "ccc\n", {a221, "ccc"}},
        {"a marker in a read's tail counts", a221 + "/*\nhidden\n*/\nshown\n", {a221, "shown"}},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        // The same name serves each case, so every load must replace the lines of the case before;
        // a leftover would show as an extra entry.
        std::string path = folder.write("case.txt", c.text);
        EXPECT_EQ(load_help_text(path.c_str()), 1) << c.what;
        EXPECT_EQ(loaded_lines(), c.lines) << c.what;
    }
}

TEST(HelpLoader, EmptyFoundAndMissingKeepsTheText)
{
    TestFolder folder;
    // A known text is loaded first, so that the failed loads below can be seen to leave it alone.
    std::string shown = folder.write("shown.txt", "kept line\n");
    ASSERT_EQ(load_help_text(shown.c_str()), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(load_help_text(folder.path("absent.txt").c_str()), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Can't open file"), std::string::npos) << printed;
    EXPECT_EQ(loaded_lines(), std::vector<std::string>{"kept line"});
    // A folder is no help file.
    EXPECT_EQ(load_help_text(folder.path().c_str()), 0);
    EXPECT_EQ(loaded_lines(), std::vector<std::string>{"kept line"});

    for (const char* text : {"", "/* only a comment\n*/\n", "%`-\nhidden\n%`+\n"}) {
        std::string path = folder.write("empty.txt", text);
        EXPECT_EQ(load_help_text(path.c_str()), 1) << text;  // found, though nothing shows
        // Unlike a missing file, a file that is found replaces the text, even when that leaves no
        // lines.
        EXPECT_EQ(help_line_count(), 0) << text;
    }
    EXPECT_EQ(home_once, 0);
}

TEST(HelpCommand, CommandHelpFromTheReadPath)
{
    TestFolder folder;
    // `help zebra` is answered by help/zebra.txt under a folder of the read path, so the subfolder
    // is part of the lookup.
    ASSERT_EQ(mkdir(folder.path("help").c_str(), 0700), 0);
    folder.write("help/zebra.txt", "% the zebra\nzebra N: stripes\n");
    add_to_read_path(folder.path().c_str());

    EXPECT_EQ(printed_by_line("help zebra"), "");
    // The "%" line is kept: only "%`-" at the start of a line opens a skipped block.
    EXPECT_EQ(loaded_lines(), (std::vector<std::string>{"% the zebra", "zebra N: stripes"}));

    forget_previous_complaint();
    // The message quotes just the first 11 of these 16 letters. The search for "abcdefghijkl"
    // below fails if a twelfth gets through, and the one for "Can't open" makes sure that the
    // loader's own complaint is not printed as well.
    std::string printed = printed_by_line("help abcdefghijklmnop");
    EXPECT_NE(printed.find("No help for command `abcdefghijk' available yet"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("abcdefghijkl"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Can't open"), std::string::npos) << printed;
    EXPECT_EQ(loaded_lines(), (std::vector<std::string>{"% the zebra", "zebra N: stripes"}));
    EXPECT_EQ(printed_by_line("help"), "");
}

// A control panel showing page 7, subpanel 2.
int test_panel_number(const char* name, int* number)
{
    // Digits are accepted with *number left as it was, so the caller must already have stored the
    // value there; `help panel 7 seven.txt` depends on that.
    if (is_all_digits(name))
        return 1;
    // A page's number is its position here, so "EDIT" is 7, the page the tests show.
    static const char* const pages[] = {"MAIN", "4D", "SKETCH", "SURF", "DISP", "VIEW", "BROKEN", "EDIT"};
    for (int i = 0; i < 8; ++i)
        if (std::string(pages[i]) == name) {
            *number = i;
            return 1;
        }
    print_error("!Unknown control panel `%s'", name);
    *number = 0;
    return 0;
}

// The hooks and the file name are globals that outlive a test, so each test's settings are undone
// here.
class HelpPanelForms : public testing::Test {
protected:
    void TearDown() override
    {
        get_panel_number_hook = nullptr;
        current_panel_hook = nullptr;
        current_subpanel_hook = nullptr;
        help_file_name.clear();
    }
};

TEST_F(HelpPanelForms, PagesAndSubpanels)
{
    get_panel_number_hook = test_panel_number;
    // Both hooks answer with a bit mask in which page or subpanel n is bit n: page 7 is 128 and
    // subpanel 2 is 4.
    current_panel_hook = [] { return 1u << 7; };
    current_subpanel_hook = [] { return 1u << 2; };
    struct Case {
        const char* line;
        const char* file_name;  // after the line, from "before"
    } cases[] = {
        {"help panel any.txt", "any.txt"},
        {"help PANEL any.txt", "any.txt"},           // the form word in any case
        {"help p any.txt", "any.txt"},               // "p" is panel before popup
        {"help panel EDIT edit.txt", "edit.txt"},
        {"help panel 7 seven.txt", "seven.txt"},     // a page by number
        {"help panel MAIN main.txt", "before"},      // not the page shown
        {"help panel 40 far.txt", "before"},
        {"help panel EDIT 2 sub.txt", "sub.txt"},
        {"help panel EDIT 1 sub.txt", "before"},     // not the subpanel shown
        {"help panel MAIN 2 sub.txt", "before"},
        {"help panel EDIT 2 sub.txt more", "before"},  // five words do nothing
    };
    for (const Case& c : cases) {
        // Starting from a known name shows when a line declined: the name is still "before", and
        // nothing was printed.
        help_file_name = "before";
        EXPECT_EQ(printed_by_line(c.line), "") << c.line;
        EXPECT_EQ(help_file_name, c.file_name) << c.line;
    }
    help_file_name = "before";
    // A known page that is not shown is passed over silently, but a name that no page has brings
    // the lookup's complaint; the file name stays in both cases.
    std::string printed = printed_by_line("help panel NOPE x.txt");
    EXPECT_NE(printed.find("Unknown control panel `NOPE'"), std::string::npos) << printed;
    EXPECT_EQ(help_file_name, "before");

    // A name of any length is kept whole.
    std::string long_name(258, 'n');
    printed_by_line("help panel " + long_name);
    EXPECT_EQ(help_file_name, long_name);
}

TEST_F(HelpPanelForms, WithoutAControlPanel)
{
    get_panel_number_hook = nullptr;  // as in a build without the panel
    current_panel_hook = nullptr;
    current_subpanel_hook = nullptr;
    for (const char* line : {"help panel EDIT edit.txt", "help panel EDIT 2 sub.txt"}) {
        help_file_name = "before";
        // Both lines end in the same message, so the last complaint is forgotten before each one.
        forget_previous_complaint();
        std::string printed = printed_by_line(line);
        EXPECT_NE(printed.find("the control panel is not available in this build"),
                  std::string::npos)
            << line << ": " << printed;
        EXPECT_EQ(help_file_name, "before") << line;
    }
    // The form with a file name alone asks nothing of the panel, so it works without the hooks.
    EXPECT_EQ(printed_by_line("help panel only.txt"), "");
    EXPECT_EQ(help_file_name, "only.txt");
}

TEST_F(HelpPanelForms, PanelHelpButtonAsksItsScript)
{
    // Without the script nothing names a file.
    whats_new_pending = 1;
    // The stale name must be gone afterwards: the button clears it before asking the script, so an
    // old answer cannot pass for a new one.
    help_file_name = "stale.txt";
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    show_panel_help();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Can't open file `cpanel_help.qvs'"), std::string::npos) << printed;
    EXPECT_NE(printed.find("no help file available"), std::string::npos) << printed;
    // Pressing the button also ends the pending notice, even when no help file turns up.
    EXPECT_EQ(whats_new_pending, 0);
    EXPECT_EQ(help_file_name, "");

    // The script's line for the page shown picks the file.
    get_panel_number_hook = test_panel_number;
    current_panel_hook = [] { return 1u << 7; };
    current_subpanel_hook = [] { return 1u << 0; };
    TestFolder folder;
    std::string edit = folder.write("edit_page.txt", "the edit page\n");
    // The script has a line for each page, and `help panel` acts only on the one that matches the
    // page shown. The MAIN line names a file that was never written, so acting on it would show up
    // as a failure.
    folder.write("cpanel_help.qvs", "help panel MAIN " + folder.path("main_page.txt") +
                                        "\nhelp panel EDIT " + edit + "\n");
    // The button asks for the script by its bare name, so its folder has to be on the read path.
    add_to_read_path(folder.path().c_str());
    program_running = 1;  // as start-up leaves it, so that scripts run
    testing::internal::CaptureStdout();
    show_panel_help();
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("no help file"), std::string::npos) << printed;
    EXPECT_EQ(help_file_name, edit);
    EXPECT_EQ(loaded_lines(), std::vector<std::string>{"the edit page"});

    // A name the script gives that cannot be opened.
    folder.write("cpanel_help.qvs", "help panel EDIT " + folder.path("absent.txt") + "\n");
    // The script now names a file that does not exist: the button reports that no help is
    // available, and the text from the press before stays loaded.
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    show_panel_help();
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("no help file available"), std::string::npos) << printed;
    EXPECT_EQ(loaded_lines(), std::vector<std::string>{"the edit page"});
    // The fixture's TearDown does not restore this flag, so the test does it itself.
    program_running = 0;
}

TEST(HelpCommand, PopupFormsAndUnknownOptions)
{
    TestFolder folder;
    std::string path = folder.write("pop.txt", "popped\n");
    struct Case {
        std::string line;
        // The forms that open a popup write 0 or 1, so a 2 left afterwards means that the line did
        // not touch the flag, as with `close`.
        int handoff;  // afterwards, from 2
    } cases[] = {
        {"help popup " + path + " handoff", 1},
        {"help popup " + path, 0},
        {"help POPUP " + path + " handoff", 1},
        {"help popup " + path + " HANDOFF", 0},  // only the exact word hands keys on
        {"help popup " + path + " hand", 0},
        {"help popup close", 2},
        {"help po close", 2},
    };
    for (const Case& c : cases) {
        help_handoff = 2;
        EXPECT_EQ(printed_by_line(c.line), "") << c.line;
        EXPECT_EQ(help_handoff, c.handoff) << c.line;
        // The `close` lines load nothing, so there is no text to check for them.
        if (c.handoff != 2) {
            EXPECT_EQ(loaded_lines(), std::vector<std::string>{"popped"}) << c.line;
        }
    }
    // A form word may be shortened, as "p" and "po" are above, but "pan2" is no beginning of
    // "panel" and is refused.
    for (const char* line : {"help bogus x", "help pan2 x", "help x y z w"}) {
        forget_previous_complaint();
        std::string printed = printed_by_line(line);
        EXPECT_NE(printed.find("Unknown option."), std::string::npos) << line << ": " << printed;
    }
    help_handoff = 1;
    // The step is looked up by name because its place in the reset list is not fixed here. If no
    // step had that name, the flag would still be 1 and the last check would fail.
    for (int i = 0; i < reset_step_count(); ++i)
        if (std::string(reset_step(i).name) == "help-window flag") {
            ASSERT_NE(reset_step(i).run, nullptr);
            reset_step(i).run();
        }
    EXPECT_EQ(help_handoff, 0);
}

// The height is 15 a line plus 50, at least 60 and at most the screen less 65: 20 lines give 350,
// and 400 lines are cut to 959. The width is the widest line plus 10, limited by the screen first
// and raised to 487 after that. The window is centred and halves are cut toward zero, so (400 -
// 487) / 2 gives x = -43.
TEST(HelpWindowPlace, WidthAndHeightRules)
{
    const int label = text_width(FONT_HELVETICA_18, "close window");
    ASSERT_GT(label, 0);
    struct Case {
        int count, widest, screen_w, screen_h;
        HelpWindowPlace expected;
    } cases[] = {
        {1, 40, 1280, 1024, {487, 65, 396, 479}},       // the smallest width
        {0, 0, 1280, 1024, {487, 60, 396, 482}},        // the smallest height
        {20, 600, 1280, 1024, {610, 350, 335, 337}},    // widest line + 10
        {20, 2000, 1280, 1024, {1270, 350, 5, 337}},    // at most the screen less 10
        {20, 2000, 400, 1024, {487, 350, -43, 337}},    // but never below 487
        {400, 100, 1280, 1024, {487, 959, 396, 32}},    // at most the screen less 65
        {2000000000, 100, 1280, 1024, {487, 959, 396, 32}},
        {60, 100, 1280, 1024, {487, 950, 396, 37}},
    };
    // The row with 2000000000 lines guards the arithmetic: 15 times that does not fit a 32-bit
    // int, yet the height must still come out as the limit of 959.
    for (const Case& c : cases) {
        HelpWindowPlace p = help_window_place(c.count, c.widest, c.screen_w, c.screen_h);
        EXPECT_EQ(p.width, c.expected.width) << c.count << " " << c.widest;
        EXPECT_EQ(p.height, c.expected.height) << c.count << " " << c.widest;
        EXPECT_EQ(p.x, c.expected.x) << c.count << " " << c.widest;
        EXPECT_EQ(p.y, c.expected.y) << c.count << " " << c.widest;
    }
    // The label's own width rules only past 467 pixels, which it never is.
    EXPECT_LT(label + 20, 487);
}

TEST(HelpTextRows, MoreUntilDraggedToTheEnd)
{
    // 400 lines in the tallest window of a 1024-pixel screen.
    HelpGeometry g = help_geometry(487, 959);
    EXPECT_DOUBLE_EQ(g.first_baseline, 464.5);
    EXPECT_DOUBLE_EQ(g.more_limit, -434.5);
    EXPECT_DOUBLE_EQ(g.hidden_above, 489.5);
    EXPECT_DOUBLE_EQ(g.text_x, -238.5);

    std::vector<HelpTextRow> rows = help_text_rows(g, 0, 400);
    ASSERT_EQ(rows.size(), 62u);
    EXPECT_EQ(rows[0], (HelpTextRow{0, 464.5}));
    EXPECT_EQ(rows[59], (HelpTextRow{59, 464.5 - 59 * 15}));
    // Line 60 would sit below the limit: the two notes take its place.
    EXPECT_EQ(rows[60], (HelpTextRow{HELP_ROW_MORE, 464.5 - 60 * 15 - 15}));
    EXPECT_EQ(rows[61], (HelpTextRow{HELP_ROW_DRAG, 464.5 - 60 * 15 - 30}));

    // Dragged up 600 pixels: lines whose baseline reaches h/2 + 10 are gone.
    rows = help_text_rows(g, 600, 400);
    EXPECT_EQ(rows.front().line, 39);
    EXPECT_EQ(rows[rows.size() - 3].line, 99);
    EXPECT_EQ(rows[rows.size() - 2].line, HELP_ROW_MORE);

    // Dragged to the end: the last line shows, and no note.
    rows = help_text_rows(g, 400 * 15 - 900, 400);
    EXPECT_EQ(rows.back().line, 399);
    EXPECT_GE(rows.back().baseline, g.more_limit);

    // A short text ends without a note.
    rows = help_text_rows(help_geometry(487, 95), 0, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back(), (HelpTextRow{2, 47.5 - 15 - 30}));
}

class HelpPointer : public testing::Test {
protected:
    void SetUp() override
    {
        help_reshape(487, 200);  // the button spans x 243.5 +- (label / 2 + 5), y 160 .. 187
        help_scroll = 0;
        // The pointer's last place is remembered between tests, and the corner warning depends on
        // it. This puts it far from the corner and off the button.
        help_passive_motion(400, 100);
    }
};

TEST_F(HelpPointer, DragScrollsAndNeverBelowZero)
{
    // The press fixes the starting point; each motion then sets the scroll to its value at the
    // press plus the distance moved up since.
    help_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 150);
    help_motion(100, 50);
    EXPECT_DOUBLE_EQ(help_scroll, 100);  // dragged up 100 pixels
    help_motion(100, 170);
    EXPECT_DOUBLE_EQ(help_scroll, 0);
    // Measured from the press at 150, not from where the scroll stopped at 0: 150 - 10 is 140,
    // while counting from 170 would give 160.
    help_motion(100, 10);
    EXPECT_DOUBLE_EQ(help_scroll, 140);
    help_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 10);
    // The next drag goes on from where this one left the text.
    help_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    help_motion(100, 80);
    // The 140 left by the first drag plus the 20 of this one.
    EXPECT_DOUBLE_EQ(help_scroll, 160);
}

TEST_F(HelpPointer, CloseButtonAndCornerWarning)
{
    // The button's half width is half the label plus 5, so the cases with + 4 and + 6 fall on
    // either side of its right edge, even after the cast to int.
    const double half_label = text_width(FONT_HELVETICA_18, "close window") / 2.0;
    struct Case {
        int x, y;
        bool over;
    } cases[] = {
        {243, 173, true},
        {243, 161, true},
        {243, 160, false},  // on the edge is not inside
        {243, 187, false},
        {243, 186, true},
        {(int)(243.5 + half_label + 4), 173, true},
        {(int)(243.5 + half_label + 6), 173, false},
        {243, 120, false},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        help_passive_motion(c.x, c.y);
        EXPECT_EQ(help_close_hover, c.over) << c.x << "," << c.y;
        EXPECT_EQ(help_corner_warning, 0) << c.x << "," << c.y;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Nearing the top-left corner warns; standing still or moving away does not.
    const std::string warning =
        "\n\n\n\n *** Use the `close window' button to close the help window.\n";
    // The distances are squared and measured from the top-left corner, with 132 * 132 = 17424 as
    // the bound. Each step is compared with the one before, so their order matters: (60, 60) gives
    // 7200, and (90, 10) with 8200 is still within the bound but farther away.
    struct Step {
        int x, y;
        bool warns;
    } steps[] = {
        {120, 60, false},  // 18000: not within 132 pixels
        {100, 80, true},   // 16400, nearer
        {100, 80, false},  // no nearer
        {60, 60, true},
        {90, 10, false},   // 8200: farther than 7200
    };
    for (const Step& s : steps) {
        testing::internal::CaptureStdout();
        help_passive_motion(s.x, s.y);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, s.warns ? warning : "") << s.x << "," << s.y;
        // The flag follows the latest motion: it drops back to 0 as soon as a step does not warn.
        EXPECT_EQ(help_corner_warning, s.warns) << s.x << "," << s.y;
    }
}

TEST(HelpKeys, HandoffRunsTheFunctionKey)
{
    testing::internal::CaptureStdout();
    execute_command_text("function 1 \"echo first key\"");
    // With the flag at 1 the window passes the key on, and the command bound to F1 runs; with 0,
    // set below, the window deals with the key itself.
    help_handoff = 1;
    help_special_key(GLUT_KEY_F1, 0, 0);
    help_handoff = 0;
    // The notice is pending and F1 is pressed in the help window, yet nothing about What's New may
    // be printed here.
    whats_new_pending = 1;
    help_special_key(GLUT_KEY_F1, 0, 0);  // no preferences folder here: nothing
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("first key"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("What's New"), std::string::npos) << printed;
    // The key's binding would outlive the test, so it is emptied again.
    execute_command_text("function 1 \"\"");
}

}  // namespace

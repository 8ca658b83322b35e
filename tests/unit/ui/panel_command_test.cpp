// `panel` on a page of test objects made by the panel's constructors: every
// option and message, colour files byte for byte, double inversion, the
// listing's format and the EPS dump (rendered by ghostscript).
#include "ui/panel_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "ui/menus.h"
#include "ui/panel_objects.h"

namespace {

// A subpanel of a page no other test shows, so their visible lists keep out these objects.
constexpr int TEST_PAGE = 28;
// Equals 268435456, the panel number that the listing test expects in its text.
constexpr uint32_t TEST_MASK = 1u << TEST_PAGE;
// Equals 1073741824 in the listing. It is the highest bit an int32_t can hold without turning
// negative.
constexpr int32_t TEST_SUB = 1 << 30;

// The widgets keep the addresses of these variables, so they have to live as long as the page,
// which is never taken down.
double slider_value = 0.5;
int toggle_state = 1;
// The choice is kept as a bit: 2 is 1 << 1, so item 1, " two", is chosen. The EPS test looks for
// its marker.
int radio_value = 2;

// Plain pointers into the panel's object list, kept so that tests can reach each widget without a
// search.
struct TestPage {
    PanelObject *slider, *toggle, *label, *tab, *radio, *style1;
};

// Made once: the object list only grows.
const TestPage& test_page()
{
    // A function-local static runs the lambda on the first call only, so SetUp can call
    // test_page() for each test without adding the objects again.
    static TestPage page = [] {
        TestPage p;
        // The on label holds parentheses and a backslash because these need escaping in a
        // PostScript string, which the EPS test checks.
        p.slider = make_subpanel_slider(SLIDER_LINEAR, &slider_value, nullptr, "speed", nullptr,
                                        TEST_MASK, 10, 200, 100, 6, 0, 1, TEST_SUB);
        p.toggle = make_subpanel_button(&toggle_state, nullptr, 0, "Qz (a\\b)", "Off",
                                        panel_colours.button, 10, 180, 40, 10, panel_colours.button,
                                        TEST_MASK, TEST_SUB);
        p.label = make_subpanel_label("Heading", TEST_MASK, TEST_SUB, 10, 160, 50, 8);
        // Its target is the page that SetUp selects, so it counts as the current tab and is dumped
        // with a leading 1.
        p.tab = make_subpanel_tab_button(nullptr, nullptr, (int)TEST_MASK, "Tab", "Tab",
                                         panel_colours.label, 60, 290, 20, 10, TEST_MASK, TEST_SUB);
        p.radio = make_subpanel_radio_button(0, &radio_value, " one| two| three", nullptr,
                                             TEST_MASK, TEST_SUB, 10, 100, 40, 30);
        // The second radio style, with no state variable, so nothing is chosen in it.
        p.style1 = make_subpanel_radio_button(1, nullptr, "x|y", nullptr, TEST_MASK, TEST_SUB, 80,
                                              100, 40, 20);
        return p;
    }();
    return page;
}

struct PanelCommand : testing::Test {
    // Copied when the fixture is constructed, before SetUp, so TearDown can undo whatever a test
    // does to the scheme.
    PanelColours saved_colours = panel_colours;
    void SetUp() override
    {
        test_page();
        WindowRecord& panel = windows[PANEL_WINDOW];
        panel.ortho_min_x = 0;
        panel.ortho_min_y = 0;
        panel.ortho_max_x = 160;
        // Gives 308.438228, the panel height that the EPS test finds in the dump and in its
        // bounding box.
        panel.ortho_max_y = 160.0 * 827 / 429;
        panel_exists = 1;
        main_loop_started = 1;
        // Sets the remembered subpanels back, so that a `panel set` without a subpanel number ends
        // on bit 1 whatever ran before.
        init_last_subpanel();
        select_panel_subpanel(TEST_MASK, TEST_SUB);
        // Starts without a remembered complaint, so that the messages a test expects don't depend
        // on what was printed last.
        forget_previous_complaint();
    }
    void TearDown() override
    {
        panel_exists = 0;
        main_loop_started = 0;
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
        panel_colours = saved_colours;
        // The widgets hold their own colours, so restoring the scheme alone would leave them with
        // the test's.
        recolour_panel_objects();
        params.badEPSF = 0;
    }
};

TEST_F(PanelCommand, NothingWithoutThePanelOrBeforeTheLoop)
{
    // Each flag is lowered by itself with the other one up, so either is enough to make the
    // command do nothing. An unknown option must then stay silent too, and a valid `panel set 3`
    // must leave the page alone.
    for (int* flag : {&panel_exists, &main_loop_started}) {
        *flag = 0;
        EXPECT_EQ(printed_by_line("panel zebra"), "");
        execute_command_text("panel set 3");
        EXPECT_EQ(current_panel, TEST_MASK);
        *flag = 1;
    }
}

TEST_F(PanelCommand, SetAndMessages)
{
    // The expected panel and subpanel are bits, while the command takes numbers: "SURF 2" means
    // page 3 and subpanel 2, hence 1 << 3 and 4. In rows that fail, the page chosen by the loop
    // has to stay. Even "panel set 3 31", whose page is valid, changes neither value.
    struct Case {
        const char* line;
        uint32_t panel;
        int32_t subpanel;
        const char* printed;
    };
    const Case cases[] = {
        {"panel set 3", 1u << 3, 1, ""},
        {"panel set SURF 2", 1u << 3, 4, ""},
        {"panel s dyna", 1u << 12, 1, ""},
        {"panel set 30 0", 1u << 30, 1, ""},
        {"panel set 3 31", TEST_MASK, TEST_SUB, " *** Ignoring subpanel of 31.\n"},
        {"panel set 31", TEST_MASK, TEST_SUB, " *** ALERT: I'm afraid you can't do that.\n"},
        {"panel set 32", TEST_MASK, TEST_SUB, " *** Bad value for parameter.\n"},
        {"panel set 3 40", TEST_MASK, TEST_SUB, " *** Bad value for parameter.\n"},
        {"panel set zebra", TEST_MASK, TEST_SUB, " *** Unknown control panel `zebra'\n"},
        {"panel set", TEST_MASK, TEST_SUB, ""},
        {"panel set 3 2 1", TEST_MASK, TEST_SUB, ""},
        {"panel zebra", TEST_MASK, TEST_SUB, " *** Unknown option.\n"},
        {"panel", TEST_MASK, TEST_SUB, " *** Unknown option.\n"},
        {"panel colmenu a", TEST_MASK, TEST_SUB, " *** Wrong number of parameters.\n"},
    };
    for (const Case& c : cases) {
        // Repeated for each case because a successful one leaves another page selected.
        select_panel_subpanel(TEST_MASK, TEST_SUB);
        forget_previous_complaint();
        EXPECT_EQ(printed_by_line(c.line), c.printed) << c.line;
        EXPECT_EQ(current_panel, c.panel) << c.line;
        EXPECT_EQ(current_subpanel, c.subpanel) << c.line;
    }
}

TEST_F(PanelCommand, LastSubpanelMemoAngleColmenu)
{
    EXPECT_EQ(printed_by_line("panel lastsubpanel SURF 2"), "");
    // Stored as a bit: subpanel 2 becomes 4.
    EXPECT_EQ(last_subpanel[3], 4);
    EXPECT_EQ(printed_by_line("panel la 4 31"), " *** Ignoring lastsubpanel of 31.\n");
    // The refused 31 leaves the value that init_last_subpanel gave.
    EXPECT_EQ(last_subpanel[4], 1);
    // Page 31 can be given a remembered subpanel, although `panel set 31` is refused.
    execute_command_text("panel lastsubpanel 31 3");
    EXPECT_EQ(last_subpanel[31], 8);

    panel_memo = 1;
    EXPECT_EQ(printed_by_line("panel memo"), " *** Already enabled, no need to enable again.\n");
    panel_memo = 0;
    // With a further word the message is left out, but the setting still goes on.
    EXPECT_EQ(printed_by_line("panel memo 0"), "") << "any further word: on, silently";
    EXPECT_EQ(panel_memo, 1);
    panel_memo = 0;
    EXPECT_EQ(printed_by_line("panel memo"),
              "\n *** Panel settings upon Quorvane exit will be restored at next session.\n\n");

    // A reference to the panel's own variable, so each read below sees what the last command left
    // there.
    double& angle = *panel_angle_variable;
    execute_command_text("panel angle 90");
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);
    // Inverting switches between upright and upside down: from a quarter turn it goes to 0, and
    // from 0 the next one goes to pi. Both the short and the long word are accepted.
    execute_command_text("panel angle inv");
    EXPECT_EQ(angle, 0);
    execute_command_text("panel angle invert");
    EXPECT_DOUBLE_EQ(angle, M_PI);
    execute_command_text("panel reset");
    EXPECT_EQ(angle, 0);

    // The menu holds twenty entries; other tests may have filled it.
    int entries = colour_scheme_count();
    // The quotes make the command, spaces included, one parameter. With 20 entries already there
    // the message is expected in place of a new entry.
    std::string printed = printed_by_line("panel colmenu Dark \"panel colour low #000000\"");
    if (entries < 20)
        EXPECT_EQ(colour_scheme_count(), entries + 1);
    else
        EXPECT_EQ(printed, " *** Too many entries in menu\n");
}

TEST_F(PanelCommand, OffAndOn)
{
    // Both variables have to follow, the one for the mouse and the one for drawing; a panel that
    // is drawn but deaf, or the reverse, would fail.
    execute_command_text("panel off");
    EXPECT_EQ(*panel_mouse_enabled_variable, 0);
    EXPECT_EQ(*panel_drawing_enabled_variable, 0);
    execute_command_text("panel on");
    EXPECT_EQ(*panel_mouse_enabled_variable, 1);
    EXPECT_EQ(*panel_drawing_enabled_variable, 1);
    EXPECT_EQ(printed_by_line("panel draw"), "");
}

TEST_F(PanelCommand, MoveButtons)
{
    // The button is picked by the start of its label, here "Qz", and the page by name; page 12
    // gives the mask 1 << 12.
    execute_command_text("panel move Qz DYNA");
    EXPECT_EQ(test_page().toggle->panel_mask, 1u << 12);
    // The visible list must be rebuilt by the move; otherwise the panel would go on showing a
    // button that belongs to another page.
    for (PanelObject* o = visible_objects; o; o = o->next_visible)
        EXPECT_NE(o, test_page().toggle) << "gone from the page shown";
    EXPECT_EQ(printed_by_line("panel move Qz 32"), " *** Bad value for parameter.\n");
    EXPECT_EQ(test_page().toggle->panel_mask, 1u << 12);
    // Also puts the toggle back on the test page, which later tests need because the objects are
    // shared by the whole process.
    execute_command_text("panel move Q 28");
    EXPECT_EQ(test_page().toggle->panel_mask, TEST_MASK);
    EXPECT_EQ(test_page().label->panel_mask, TEST_MASK) << "\"Heading\" does not start with Q";
}

TEST_F(PanelCommand, SetOneColour)
{
    struct Case {
        const char* line;
        // The scheme members a line is meant to change, as pointers to members. Unused places are
        // null and skipped, so a row with {} expects no change at all.
        PackedColour PanelColours::*changed[3];
        const char* printed;
    };
    const PackedColour red = panel_rgba(255, 0, 0);
    const Case cases[] = {
        {"panel colour svalue #ff0000", {&PanelColours::svalue}, ""},
        {"panel colour BGCOLOR #ff0000", {&PanelColours::bgcolour}, ""},
        {"panel colour back #ff0000", {&PanelColours::bgcolour}, ""},
        {"panel color low #ff0000", {&PanelColours::low, &PanelColours::button}, ""},
        {"panel colour blab #ff0000", {&PanelColours::lowlab, &PanelColours::highlab}, ""},
        {"panel colour button #ff0000",
         {&PanelColours::button, &PanelColours::low, &PanelColours::high}, ""},
        {"panel colour h #ff0000", {&PanelColours::high}, ""},  // high before highlab
        {"panel colour set #ff0000", {}, ""},
        {"panel colour zebra #ff0000", {}, " *** Unrecognized option `zebra'.\n"},
        {"panel colour svalue 1 2", {}, ""},  // four words: nothing
    };
    for (const Case& c : cases) {
        panel_colours = default_panel_colours();
        // Starts as a copy of the defaults and gets red only in the listed members, so a colour
        // changed by mistake is caught as well as one that wasn't changed.
        PanelColours expected = panel_colours;
        for (PackedColour PanelColours::*m : c.changed)
            if (m)
                expected.*m = red;
        params.silent = 0;
        forget_previous_complaint();
        EXPECT_EQ(printed_by_line(c.line), c.printed) << c.line;
        // The command must leave the silent setting as it found it. This checks it for 0; the run
        // after the loop checks it for 1.
        EXPECT_EQ(params.silent, 0) << c.line;
        for (const PanelColourName& row : panel_scheme_colours)
            EXPECT_EQ(panel_colours.*row.colour, expected.*row.colour) << c.line << ": " << row.name;
        // Checked by itself, as the colour file below shows that button is not one of the named
        // lines although setting low changes it too.
        EXPECT_EQ(panel_colours.button, expected.button) << c.line;
    }
    params.silent = 1;
    execute_command_text("panel colour set #ff0000");
    EXPECT_EQ(params.silent, 1);
    params.silent = 0;

    // The objects take the scheme at once.
    execute_command_text("panel colour high #00ff00");
    execute_command_text("panel colour sbutton #0000ff");
    // The on colour of a button follows high, and the thumb of a slider follows sbutton.
    EXPECT_EQ(test_page().toggle->widget.button->on_colour, panel_rgba(0, 255, 0));
    EXPECT_EQ(test_page().slider->widget.slider->thumb_colour, panel_rgba(0, 0, 255));
}

TEST_F(PanelCommand, ColourFileAndInversion)
{
    TestFolder folder;
    panel_colours = default_panel_colours();
    // One colour that differs from the defaults, so the reading back below has something to
    // restore.
    execute_command_text("panel colour svalue #102030");
    std::string name = folder.path("scheme");
    EXPECT_EQ(printed_by_line("panel colour " + name),
              "Panel colour commands written to file `" + name + ".qvs'.\n");
    const std::string expected =
        "panel colour svalue #102030\n"
        "panel colour sbox #cc3300\n"
        "panel colour sbutton #0077bb\n"
        "panel colour label #ff9900\n"
        "panel colour rbfill #ff9900\n"
        "panel colour rbborder #cc3300\n"
        "panel colour press #b0b0b0\n"
        "panel colour high #000000\n"
        "panel colour low #000000\n"
        "panel colour highlab #000000\n"
        "panel colour lowlab #000000\n"
        "panel colour ghost #777777\n"
        "panel colour bgcolour #000033\n";
    EXPECT_EQ(read_file(name + ".qvs"), expected);
    // With the suffix already given, the file has to be written under the same name and not as
    // ".qvs.qvs".
    execute_command_text(("panel colour " + name + ".qvs").c_str());
    EXPECT_EQ(read_file(name + ".qvs"), expected) << "no second suffix";

    // Read back as a script the file gives the scheme again.
    PanelColours written = panel_colours;
    // Back to the defaults first, so that svalue can only come from the file.
    panel_colours = default_panel_colours();
    std::string lines = read_file(name + ".qvs");
    // Takes one line per newline. The file ends in a newline, so the last line is run too before
    // find returns npos.
    for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        execute_command_text(lines.substr(start, end - start).c_str());
    // The mask drops the alpha byte, which the six hex digits in the file don't carry.
    for (const PanelColourName& row : panel_scheme_colours)
        EXPECT_EQ(panel_colours.*row.colour & 0xffffff, written.*row.colour & 0xffffff) << row.name;
    PanelColours reread = panel_colours;  // every alpha 255 now

    execute_command_text("panel colour -");
    // Each channel becomes 255 minus itself: 10, 20, 30 turns into ef, df, cf. Red is the lowest
    // byte of a packed colour, so the number reads cfdfef.
    EXPECT_EQ(panel_colours.svalue & 0xffffff, 0xcfdfefu);
    EXPECT_EQ(test_page().toggle->widget.button->off_colour, panel_colours.low) << "recoloured";
    execute_command_text("panel colour -");
    // Compared in full, alpha included, so inverting twice has to give back exactly what was read
    // from the file.
    for (const PanelColourName& row : panel_scheme_colours)
        EXPECT_EQ(panel_colours.*row.colour, reread.*row.colour) << row.name;

    EXPECT_EQ(printed_by_line("panel colour /no/such/folder/x"),
              " *** Can't open file `/no/such/folder/x.qvs'\n");
}

TEST_F(PanelCommand, InfoListing)
{
    const TestPage& p = test_page();
    std::string printed = printed_by_line("panel info");
    // The number in parentheses goes up to the next multiple of 16 and is always larger than the
    // size itself: 40 gives 48, and 48 gives 64.
    auto memory = [](const PanelObject* o, int widget) {
        int m = (int)sizeof(PanelObject) + widget;
        return std::to_string(m) + " (" + std::to_string(m / 16 * 16 + 16) + ") bytes.\n";
    };
    const Slider& s = *p.slider->widget.slider;
    const Button& b = *p.toggle->widget.button;
    std::string expected = "List of visible panel objects:\n";
    expected += "SLIDER speed at (10.0, 200.0), size (100.0, 6.0), panel 268435456, " +
                memory(p.slider, s.memory);
    expected += "BUTTON Off/Qz (a\\b) at (10.0, 180.0), size (40.0, 10.0), panel 268435456, " +
                memory(p.toggle, b.memory);
    // Only the start is compared, which also fixes the order: the slider comes before the toggle,
    // and a button shows its off label before its on label.
    EXPECT_EQ(printed.substr(0, expected.size()), expected);
    // A label is listed as a button with the same text twice and a size of -1 by -1, not the 50 by
    // 8 it was made with.
    EXPECT_NE(printed.find("BUTTON Heading/Heading at (10.0, 160.0), size (-1.0, -1.0)"),
              std::string::npos);
    // Two spaces, because the first item's label is " one" with a space of its own.
    EXPECT_NE(printed.find("RADIO BUTTON  one at (10.0, 100.0), size (40.0, 30.0), panel 268435456"),
              std::string::npos);
    int total = 0, blocks = 0;
    // The totals are worked out again from the visible list. Each object is rounded up before
    // adding, so the second total is not the first one rounded.
    for (PanelObject* o = visible_objects; o; o = o->next_visible) {
        int widget = o->kind == PANEL_SLIDER   ? o->widget.slider->memory
                     : o->kind == PANEL_BUTTON ? o->widget.button->memory
                                               : o->widget.radio->memory;
        int m = (int)sizeof(PanelObject) + widget;
        total += m;
        blocks += m / 16 * 16 + 16;
    }
    std::string tail = "Total memory used is " + std::to_string(total) + " (" +
                       std::to_string(blocks) + ") bytes.\n" +
                       "Current control panel is 268435456, subpanel 1073741824\n";
    // Needed before the substr, since a shorter text would make the unsigned subtraction wrap and
    // substr throw.
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
}

bool has_line(const std::string& text, const std::string& line)
{
    // The newline put in front lets the first line match too. A line counts only if it is complete
    // and ends in a newline.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

int ghostscript_status(const std::string& path)
{
    // Interprets the file without drawing anything, so the exit status only tells whether the
    // PostScript runs. It needs gs on the path, and a path without single quotes.
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

TEST_F(PanelCommand, EpsDump)
{
    TestFolder folder;
    char* saved_resource = folders[RESOURCE_FOLDER];
    std::string resource = std::string(QV_BUILD_HOME) + "/resource";
    // The dump copies its header file from the resource folder, so the global is pointed at the
    // build's copy. It borrows the buffer of the local string, so it has to be set back before the
    // test returns.
    folders[RESOURCE_FOLDER] = resource.data();
    std::string name = folder.path("panel");
    EXPECT_EQ(printed_by_line("panel psout " + name), "Data written to file `" + name + ".eps'.\n");
    std::string eps = read_file(name + ".eps");
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%Title: " + name + ".eps\n%%Creator: Quorvane\n", 0), 0u);
    // Panel units are scaled by 2.2 and moved by 30: 30 + 160 * 2.2 = 382, and 30 + 308.438 * 2.2
    // = 708.56, cut to 708.
    EXPECT_TRUE(has_line(eps, "%%BoundingBox: 30 30 382 708")) << eps.substr(0, 400);
    EXPECT_NE(eps.find("%%EndComments\n\n% Procedures"), std::string::npos) << "the header file follows";
    EXPECT_NE(eps.find("30 dup translate 2.200000 dup scale\n\n0 setgray\n\n"
                       "0.000000 0.000000 160.000000 308.438228 drawopenbox\n"),
              std::string::npos);
    EXPECT_TRUE(has_line(eps, "(Qz \\(a\\\\b\\)) show")) << "escaped";
    EXPECT_TRUE(has_line(eps, "1 60.000000 290.000000 20.000000 10.000000 drawtab")) << "current tab";
    EXPECT_TRUE(has_line(eps, "0 setfontsize (speed) show"));
    EXPECT_TRUE(has_line(eps, "10.000000 200.000000 100.000000 6.000000 drawopenbox"));
    // item 1 of three is chosen: its marker in the middle row
    EXPECT_TRUE(has_line(eps, "15.000000 115.000000 4.500000 drawopencircle"));
    EXPECT_TRUE(has_line(eps, "15.000000 115.000000 4.000000 drawcircle"));
    // The three rows are 10 high and fill the box from 100 to 130. The chosen row runs from 110 to
    // 120 with its centre at 115; the row above it has its centre at 125 and must have no filled
    // circle.
    EXPECT_FALSE(has_line(eps, "15.000000 125.000000 4.000000 drawcircle"));
    EXPECT_TRUE(has_line(eps, "0 setfontsize ( one) show"));
    // In this style the marker is a square set in by 0.5 on each side: the upper of two rows
    // starts at y 110, so the square starts at 110.5 and is 10 - 2 * 0.5 = 9 wide.
    EXPECT_TRUE(has_line(eps, "80.500000 110.500000 9.000000 dup drawopenbox"));
    // The text compared is 12 characters long, so showpage has to be the very end of the file.
    EXPECT_EQ(eps.substr(eps.size() - 12), "\n\nshowpage\n\n");
    EXPECT_EQ(ghostscript_status(name + ".eps"), 0);

    // A strip of the panel: only what starts inside it, and no showpage.
    params.badEPSF = 1;
    std::string strip = folder.path("strip.eps");
    execute_command_text(("panel psout " + strip + " 150 250").c_str());
    std::string whole = read_file(strip);
    // Searched only from the translate on, because the header in front holds the drawing
    // procedures and could contain the same names.
    std::string part = whole.substr(whole.find("dup translate"));
    // The strip from 150 to 250 gives 30 + 150 * 2.2 = 360 and 30 + 250 * 2.2 = 580; the width is
    // the whole panel's.
    EXPECT_TRUE(has_line(whole, "%%BoundingBox: 30 360 382 580"));
    // The slider at y 200 lies in the strip. The tab at 290 is above it and the radio at 100
    // below, so neither may be drawn.
    EXPECT_NE(part.find("(speed) show"), std::string::npos);
    EXPECT_EQ(part.find("drawtab"), std::string::npos);
    EXPECT_EQ(part.find("drawopencircle"), std::string::npos);
    EXPECT_EQ(part.find("showpage"), std::string::npos);
    EXPECT_EQ(ghostscript_status(strip), 0);

    // From Y0 to the top.
    std::string top = folder.path("top");
    execute_command_text(("panel psout " + top + " 170").c_str());
    // 30 + 170 * 2.2 = 404 at the bottom, and the same top as the full dump.
    EXPECT_TRUE(has_line(read_file(top + ".eps"), "%%BoundingBox: 30 404 382 708"));

    EXPECT_EQ(printed_by_line("panel psout /no/such/folder/p"),
              " *** Can't open file `/no/such/folder/p.eps'\n");
    folders[RESOURCE_FOLDER] = saved_resource;
}

}  // namespace

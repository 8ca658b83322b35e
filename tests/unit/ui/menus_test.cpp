// The pop-up menu tree as data (every entry and value in order, the entries
// that depend on the windows and the panel memo) and what each handler runs
// for each value, read through the menu line hook.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"

namespace {

const char* menu_name(Menu menu)
{
    // There is no default branch, so a compiler can warn when a new Menu value is missing here.
    // The names are the test's own and appear after ">" in the expected strings.
    switch (menu) {
    case Menu::main: return "main";
    case Menu::colour_scheme: return "colour scheme";
    case Menu::window_layout: return "window layout";
    case Menu::control_panel: return "control panel";
    case Menu::www: return "www";
    case Menu::manuals: return "manuals";
    case Menu::forces: return "forces";
    case Menu::extras: return "extras";
    case Menu::platform: return "platform";
    case Menu::welkarn: return "welkarn";
    }
    return "?";
}

// "label=value" per entry, "label>menu" for a submenu, joined by "|".
std::string shown_entries(Menu menu, bool panel_open, bool panel_memo)
{
    std::string text;
    for (const MenuEntry& entry : menu_record(menu).entries) {
        // The filter gets both conditions as arguments, so a test can ask for any combination
        // without opening a window or writing a memo.
        if (!menu_entry_shown(entry, panel_open, panel_memo))
            continue;
        if (!text.empty())
            text += "|";
        text += entry.label;
        // Menu::main doubles as the mark for "opens no submenu", which works because no menu opens
        // the main one. So "Extras" is written "Extras>extras", and "reset all" is written "reset
        // all=1".
        if (entry.submenu != Menu::main)
            text += std::string(">") + menu_name(entry.submenu);
        else
            text += "=" + std::to_string(entry.value);
    }
    return text;
}

// At namespace scope so that the hook in select_entry, a lambda without captures, can add to it.
std::vector<std::string> lines_run;

struct MenuRun {
    std::vector<std::string> lines;
    std::string printed;
};

// Calls a menu handler as if its entry had been chosen, and returns the lines it sent to the hook
// together with what it printed. Both globals it uses are handled here: the list is emptied first
// and the hook removed afterwards, so calls do not affect each other.
MenuRun select_entry(void (*handler)(int), int value)
{
    lines_run.clear();
    // The text is copied into a std::string at once, so the record does not depend on how long the
    // handler keeps its buffer.
    menu_line_hook = [](const char* line) { lines_run.push_back(line); };
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    handler(value);
    // Braced initialisers are evaluated from left to right: the lines are copied first, then the
    // capture is closed.
    MenuRun run{lines_run, testing::internal::GetCapturedStdout()};
    menu_line_hook = nullptr;
    return run;
}

using Lines = std::vector<std::string>;

TEST(MenuTree, EveryEntryInOrder)
{
    struct Case {
        Menu menu;
        const char* entries;
    } cases[] = {
        {Menu::main, "Window layout>window layout|Control panel>control panel|WWW>www|"
                     "Manuals>manuals|Forces>forces|Extras>extras|Linux>platform|"
                     "reset all=1|preferences...=2|exit=1022"},
        {Menu::colour_scheme, ""},
        {Menu::window_layout, "standard=3|left=4|right=5|compact=7|fullscreen=6|"
                              "sstereo test=11|----=0|Save layout=1|Restore layout=2|"
                              "Save this layout as default=9"},
        {Menu::control_panel,
         "Colour scheme>colour scheme|Main=0|Dynamics=12|Sketch=2|Celtic knotting=102|Edit=7|"
         "4D=1|Surface=3|Comp=22|Constructions=19|Tangle calculator=14|Welkarn-X=309|"
         "Welkarn-R=209|DemoA=8|DemoB=11|Benchmarks=13| =-1| =-1|---- Experimental: ----=-1|"
         " =-1|BFACF=18|proximity maps=20|DNA looping=119|Lorenz=15|Paint=10|VX=17|??" "?=6|"
         "  =-1|Remember control panel settings=-1024|  =-1|Control panel in view window=-1025"},
        {Menu::www, "Quorvane Site=1|Quorvane Bulletin Board=15|Quorvane Download Site=2|"
                    "PostScript Examples=4|----=0|Make a donation!=3|"
                    "Calderwyne Software Home Page=12"},
        {Menu::manuals, "Quorvane Manual (PDF)=10|Rough Guide to the Quorvane Demos (PDF)=16|"
                        "Quorvane Manual (HTML)=11|Quorvane new commands (HTML)=14|"
                        "Welkarn>welkarn"},
        {Menu::welkarn, "PDF files:=0|Tangle Primer=5|Welkarn-X Manual=6|Welkarn-X Examples=7|"
                        "Welkarn-R Manual=8|Welkarn-R Examples=9"},
        {Menu::forces, "Init=100|Damped / no collisions (A)=115|"
                       "Undamped / allow collisions (B)=116"},
        {Menu::extras, "Frame rate=2|Utility sphere=1|Toggle anaglyph stereo on/off=3"},
        {Menu::platform, "Disable twosided lighting=0|Enable twosided lighting=1"},
    };
    // With the panel open and no memo, the entries that depend on either are present, so this is
    // the fullest form of each menu.
    for (const Case& c : cases)
        EXPECT_EQ(shown_entries(c.menu, true, false), c.entries) << menu_name(c.menu);
}

TEST(MenuTree, EntriesThatDependOnThePanelWindowAndItsMemo)
{
    // Without the control panel window the main menu has no Control panel entry.
    EXPECT_EQ(shown_entries(Menu::main, false, false),
              "Window layout>window layout|WWW>www|Manuals>manuals|Forces>forces|"
              "Extras>extras|Linux>platform|reset all=1|preferences...=2|exit=1022");
    // With a memo found at start-up the Remember entry and its spacer go; the
    // panel's own entries do not depend on its window.
    std::string without_memo = shown_entries(Menu::control_panel, false, false);
    // The spacer is searched for together with the Remember entry because an identical spacer
    // follows it; that second one must stay.
    const std::string remember = "|  =-1|Remember control panel settings=-1024";
    size_t at = without_memo.find(remember);
    // Stops the test here, since the cutting below makes no sense without a valid position.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(shown_entries(Menu::control_panel, true, true),
              without_memo.substr(0, at) + without_memo.substr(at + remember.size()));
}

TEST(MenuTree, EachMenuOnceAfterTheSubmenusItOpensWithItsHandler)
{
    // Three menus share www_menu_selected, so their values must not clash: www uses 1 to 4, 12 and
    // 15, manuals 10, 11, 14 and 16, welkarn 5 to 9. Only the inert 0 occurs in more than one of
    // them.
    struct Case {
        Menu menu;
        void (*selected)(int);
    } cases[] = {
        {Menu::main, main_menu_selected},       {Menu::colour_scheme, colour_scheme_selected},
        {Menu::window_layout, layout_menu_selected}, {Menu::control_panel, panel_menu_selected},
        {Menu::www, www_menu_selected},         {Menu::manuals, www_menu_selected},
        {Menu::welkarn, www_menu_selected},     {Menu::forces, forces_menu_selected},
        {Menu::extras, extras_menu_selected},   {Menu::platform, platform_menu_selected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu_record(c.menu).selected, c.selected) << menu_name(c.menu);

    // Collects the menus in tree order. GLUT attaches a submenu by the number of a menu that
    // already exists, so building in this order works only if each submenu comes before the menu
    // that opens it.
    std::vector<Menu> built;
    for (const MenuRecord& record : menu_tree()) {
        for (Menu seen : built)
            EXPECT_NE(seen, record.menu) << menu_name(record.menu) << " twice";
        for (const MenuEntry& entry : record.entries)
            if (entry.submenu != Menu::main) {
                // Looks only among the records already passed; a submenu that came later in the
                // tree, or was absent from it, leaves this false.
                bool before = false;
                for (Menu seen : built)
                    before = before || seen == entry.submenu;
                EXPECT_TRUE(before) << menu_name(entry.submenu) << " after "
                                    << menu_name(record.menu);
            }
        built.push_back(record.menu);
    }
    // No menu occurs twice, as checked above, so the right count means that none is left out. Main
    // comes last because it opens the others.
    EXPECT_EQ(built.size(), (size_t)MENU_COUNT);
    EXPECT_EQ(built.back(), Menu::main);
}

TEST(MenuHandlers, EachValueRunsItsLine)
{
    start_command_lines();
    // The expected addresses are built from the program's own constants, so a changed site needs
    // no change in the table.
    const std::string site = PROGRAM_WEB_SITE, maker = MAKER_WEB_SITE;
    // Panel values pack two numbers: the hundreds become the second argument and the rest the
    // first. So 12 gives "panel set 12 0", 119 gives "panel set 19 1" and 309 gives "panel set 9
    // 3". The negative values -1024 and -1025 have lines of their own, and -2 runs nothing. Rows
    // with values that no entry carries, such as 3 in the main menu or 13 in www, check that a
    // handler ignores them.
    struct Case {
        void (*handler)(int);
        int value;
        Lines lines;
        std::string printed;
    } cases[] = {
        {main_menu_selected, 1, {"reset all"}, ""},
        {main_menu_selected, 3, {}, ""},
        {layout_menu_selected, 3, {"wlay stan"}, ""},
        {layout_menu_selected, 4, {"wlay left"}, ""},
        {layout_menu_selected, 5, {"wlay right"}, ""},
        {layout_menu_selected, 7, {"wlay compact"}, ""},
        {layout_menu_selected, 6, {"wlay full"}, ""},
        {layout_menu_selected, 2, {"<QVwinfo.qvs"}, ""},
        {layout_menu_selected, 11, {"<sstereo-init.qvs"}, ""},
        {layout_menu_selected, 1, {}, ""},  // saved by a call, not a line (nothing without windows)
        {layout_menu_selected, 9, {}, ""},
        {panel_menu_selected, 0, {"panel set 0 0"}, ""},
        {panel_menu_selected, 12, {"panel set 12 0"}, ""},
        {panel_menu_selected, 102, {"panel set 2 1"}, ""},   // Celtic knotting
        {panel_menu_selected, 309, {"panel set 9 3"}, ""},   // Welkarn-X
        {panel_menu_selected, 209, {"panel set 9 2"}, ""},
        {panel_menu_selected, 119, {"panel set 19 1"}, ""},
        {panel_menu_selected, -1024, {"panel memo"}, ""},
        {panel_menu_selected, -1025, {"<cpanel_in_view.qvs"}, ""},
        {panel_menu_selected, -2, {}, ""},
        {colour_scheme_selected, 25, {}, ""},
        {www_menu_selected, 1, {"www " + site}, ""},
        {www_menu_selected, 2, {"www " + site + "/download"}, ""},
        {www_menu_selected, 3, {"www " + maker + "/QVdonate"}, ""},
        {www_menu_selected, 4, {"www " + site + "/postscript"}, ""},
        {www_menu_selected, 5, {"www " + site + "/QVman/TanglePrimer.pdf"}, ""},
        {www_menu_selected, 6, {"www " + site + "/QVman/Welkarn-Xmanual.pdf"}, ""},
        {www_menu_selected, 7, {"www " + site + "/QVman/Welkarn-Xexamples.pdf"}, ""},
        {www_menu_selected, 8, {"www " + site + "/QVman/Welkarn-Rmanual.pdf"}, ""},
        {www_menu_selected, 9, {"www " + site + "/QVman/Welkarn-Rexamples.pdf"}, ""},
        {www_menu_selected, 10, {"www " + site + "/manual/QVman.pdf"}, " *** Warning: Out of date!\n"},
        {www_menu_selected, 11, {"www " + site + "/manual/"},
         " *** Warning: Super out of date and often incorrect!\n"},
        {www_menu_selected, 12, {"www " + maker}, ""},
        {www_menu_selected, 13, {}, ""},
        {www_menu_selected, 14, {"www " + site + "/man"}, ""},
        {www_menu_selected, 15, {"www " + site + "/phpBB"}, ""},
        {www_menu_selected, 16, {"www " + site + "/QVman/RoughGuideQuorvaneDemos.pdf"}, ""},
        // the panel's action 115 runs its own lines, which the menu's hook does not see
        {forces_menu_selected, 115, {},
         "Force type is 2.\nCollision constraint set to: fast no collisions.\n"},
        {extras_menu_selected, 2, {"special ~frames"}, ""},
        {extras_menu_selected, 1, {"special ~sphere"}, ""},
        {extras_menu_selected, 3, {"anag init"}, ""},  // anaglyph off
        {extras_menu_selected, 4, {}, ""},
        {platform_menu_selected, 1, {}, ""},  // a call, nothing without windows
    };
    // Without this hook anaglyph counts as off, which is why the table expects "anag init" for
    // value 3.
    anaglyph_on_hook = nullptr;
    for (const Case& c : cases) {
        MenuRun run = select_entry(c.handler, c.value);
        EXPECT_EQ(run.lines, c.lines) << c.value;
        EXPECT_EQ(run.printed, c.printed) << c.value;
    }

    // Now the hook reports anaglyph as on, so the same entry has to switch it off.
    anaglyph_on_hook = [] { return 1; };
    EXPECT_EQ(select_entry(extras_menu_selected, 3).lines, Lines{"anag off"});
    anaglyph_on_hook = nullptr;

    // Static, so that the lambda below can use it without a capture.
    static int code = 0;
    // With this hook set, the forces menu hands its value over unchanged. The panel's own action
    // does not run, so 115 no longer prints the two messages expected in the table.
    panel_button_action_hook = [](int c) { code = c; };
    for (int value : {100, 115, 116}) {
        MenuRun run = select_entry(forces_menu_selected, value);
        EXPECT_EQ(code, value);
        EXPECT_EQ(run.printed, "");
    }
    panel_button_action_hook = nullptr;
}

TEST(MenuHandlers, SpacersAndSeparatorsDoNothing)
{
    start_command_lines();
    int inert = 0;
    // Goes through the records without the visibility filter, so a spacer that is hidden when a
    // memo exists is tried as well.
    for (const MenuRecord& record : menu_tree())
        for (const MenuEntry& entry : record.entries) {
            std::string label = entry.label;
            // Skips submenu entries and real commands. What remains is a label made only of
            // blanks, or one that starts with "----": rfind with position 0 matches at the start
            // and nowhere else.
            if (entry.submenu != Menu::main ||
                (label.find_first_not_of(' ') != std::string::npos && label.rfind("----", 0) != 0))
                continue;
            ++inert;
            MenuRun run = select_entry(record.selected, entry.value);
            EXPECT_EQ(run.lines, Lines{}) << "[" << label << "] " << entry.value;
            EXPECT_EQ(run.printed, "") << "[" << label << "] " << entry.value;
        }
    // The count also guards the filter: if it matched nothing, the loop would pass without testing
    // anything. The "PDF files:" heading is not among the eight, as its label is ordinary text.
    EXPECT_EQ(inert, 8);  // two separators, the experimental heading and five spacers
}

TEST(MenuHandlers, PreferencesOpenTheStartUpScriptAsOneWord)
{
    start_command_lines();
    const char* saved_home = user_home;
    // Without a home folder there is no path to build, so the handler prints a complaint and runs
    // no line.
    user_home = nullptr;
    MenuRun run = select_entry(main_menu_selected, 2);
    EXPECT_EQ(run.lines, Lines{});
    EXPECT_EQ(run.printed, " *** Can't find preferences folder.\n");

    TestFolder top;
    ASSERT_FALSE(top.path().empty());
    // The blank in the folder name is the point of the test: unquoted, the path would split into
    // two words.
    std::string home = top.path("my home");
    // Only the folder is made, not the script in it; the handler still issues its line for the
    // missing file.
    std::filesystem::create_directories(home + "/.Quorvane");
    // This is a bare pointer into the text of home, so home must stay unchanged while the handler
    // reads it.
    user_home = home.c_str();
    run = select_entry(main_menu_selected, 2);
    std::string file = home + "/.Quorvane/quorvanerc.qvs";
    // An assertion and not an expectation, because the next step takes the first element of the
    // list.
    ASSERT_EQ(run.lines, Lines{"www file \"" + file + "\""});
    // Run as a line, the quoted path stays one word despite its blank.
    std::string printed = printed_by_line(run.lines[0]);
    EXPECT_NE(printed.find("would open `" + file + "'"), std::string::npos) << printed;
    user_home = saved_home;
}

TEST(ColourScheme, TwentyEntriesEachRunningItsCommand)
{
    start_command_lines();
    // The values used below count from the first entry, so the list must be empty at the start.
    // Entries added here are not removed again, so a test that needs an empty list has to run
    // earlier.
    ASSERT_EQ(colour_scheme_count(), 0);
    for (int i = 0; i < COLOUR_SCHEME_LIMIT; ++i) {
        std::string label = "scheme " + std::to_string(i);
        std::string command = "colour scheme " + std::to_string(i);
        // Both strings are gone at the end of each round, so the selections further down find the
        // right commands only if the list keeps copies.
        add_colour_scheme_entry(label.c_str(), command.c_str());
    }
    EXPECT_EQ(colour_scheme_count(), COLOUR_SCHEME_LIMIT);
    testing::internal::CaptureStdout();
    // A full list refuses the entry with a message and leaves the count as it was.
    add_colour_scheme_entry("one too many", "echo never");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Too many entries in menu\n");
    EXPECT_EQ(colour_scheme_count(), COLOUR_SCHEME_LIMIT);

    // The value is the entry's position in order of adding: the first, one in the middle and the
    // last are tried.
    for (int value : {0, 7, 19})
        EXPECT_EQ(select_entry(colour_scheme_selected, value).lines,
                  Lines{"colour scheme " + std::to_string(value)});
    // One step outside the range on either side; both must run nothing.
    for (int value : {-1, 20})
        EXPECT_EQ(select_entry(colour_scheme_selected, value).lines, Lines{});
}

}  // namespace

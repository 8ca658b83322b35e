// The panel's scripts and help texts in the build's home folder: the help
// button finds a text for every page, the page scripts put their buttons
// clear of the page's own widgets, and every button runs commands the
// program knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "ui/help_window.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/user_buttons.h"

namespace {

const std::string home_basic = std::string(QV_BUILD_HOME) + "/basic/";

void start_in_build_home()
{
    start_command_lines();
    setenv("QUORVANE_HOME", QV_BUILD_HOME, 1);
    find_home();
    program_running = 1;  // as start-up leaves it, so that scripts run
}

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// ---- the help button's script ----

TEST(PanelHelpScript, NamesOnlyShippedHelpTexts)
{
    start_in_build_home();
    std::ifstream script(home_basic + "cpanel_help.qvs");
    ASSERT_TRUE(script) << "no cpanel_help.qvs in the home folder";
    int named = 0;
    for (std::string line; std::getline(script, line);) {
        std::vector<std::string> w = words_of(line);
        if (w.empty() || w[0][0] == '%')
            continue;
        ASSERT_GE(w.size(), 3u) << line;
        EXPECT_EQ(w[0], "help") << line;
        EXPECT_EQ(w[1], "panel") << line;
        const std::string& file = w.back();
        ++named;
        std::ifstream text(home_basic + file);
        ASSERT_TRUE(text) << line << ": no such file in basic/";
        int n = 0;
        for (std::string t; std::getline(text, t); ++n) {
            EXPECT_LE(t.size(), 100u) << file << " line " << n + 1;
            EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char c) { return c >= 32; }))
                << file << " line " << n + 1;
            for (const char* marker : {"/*", "*/", "%`-", "%`+"})
                EXPECT_NE(t.rfind(marker, 0), 0u) << file << " line " << n + 1;
        }
        EXPECT_GT(n, 5) << file;
        // `help NAME` shows a command's own text: no page text may take a
        // command word's name.
        std::string stem = file.substr(file.rfind('/') + 1);
        stem = stem.substr(0, stem.rfind('.'));
        for (int i = 0; i < command_row_count(); ++i)
            EXPECT_NE(stem, command_row(i).word) << file;
    }
    EXPECT_GE(named, 11);
}

TEST(PanelHelpScript, HelpButtonFindsEachPagesText)
{
    start_in_build_home();
    get_panel_number_hook = get_panel_number;
    current_panel_hook = [] { return (unsigned)current_panel; };
    current_subpanel_hook = [] { return (unsigned)current_subpanel; };
    struct Case {
        int page;
        int subpanel;       // a number: the mask is 1 << subpanel
        const char* title;  // how the text's first line begins
    } cases[] = {
        {CP_MAIN, 0, "Main page"},
        {CP_DYNA, 0, "Dynamics page"},
        {CP_SURF, 0, "Surface page"},
        {CP_SURF, 1, "Surface page"},
        {CP_BROKEN, 0, "Broken page"},
        {CP_DISP, 0, "Display settings page"},
        {CP_COMP, 0, "Computations page"},
        {CP_EXPORT, 0, "Export page"},
        {CP_CONS, 0, "Constructions page"},
        {CP_CONS, 1, "Control panel"},  // the DNA subpages have no text of their own
        {CP_CAT, 0, "Catalogue page"},
        {CP_VEXT, 0, "Vextrin page"},
        {CP_SKETCH, 0, "Control panel"},
        {CP_DEMOA, 0, "Control panel"},
    };
    for (const Case& c : cases) {
        current_panel = 1u << c.page;
        current_subpanel = 1 << c.subpanel;
        testing::internal::CaptureStdout();
        show_panel_help();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "") << c.page << "/" << c.subpanel;
        ASSERT_GT(help_line_count(), 0) << c.page;
        EXPECT_EQ(help_line(0).rfind(c.title, 0), 0u) << c.page << ": " << help_line(0);
    }
}

// ---- the page scripts ----

struct Rect {
    double x0, y0, x1, y1;
};

bool overlap(const Rect& a, const Rect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every page of the standard panel (160 x 308.4): the footer buttons from
// x 77.1 at y 275.7, the tab rows from y 288.4.
const Rect footer{77.1, 275.7, 157.3, 285.7};
const Rect tabs{0, 288.4, 160, 308.4};

TEST(PageScripts, ButtonsStayClearOfThePagesWidgetsAndRunKnownCommands)
{
    start_in_build_home();
    struct Case {
        const char* script;
        int page;
        std::vector<Rect> widgets;  // what the page itself holds
        int first_subpanel_buttons; // at least this many user buttons on subpanel 1
    } cases[] = {
        {"DemoA.qvs", CP_DEMOA, {}, 12},
        {"basic-graph-demos.qvs", CP_DEMOA, {}, 8},
        {"DemoB.qvs", CP_DEMOB, {{4, 102.2, 159, 112.2}}, 12},  // subpanel 2: the backdrop scale
        {"initialize-paint-panel.qvs", CP_PAINT, {}, 12},
        {"initialize-benchmarks.qvs", CP_BENCH, {}, 6},
        {"initialize-Lorenz.qvs", CP_LORENZ, {{5, 75, 155, 150}}, 8},       // the orbit sliders
        {"init_vextrin.qvs", CP_VEXT, {{4, 116, 156, 270}}, 8},             // channel sliders
        {"ent-buttons.qvs", CP_COMP, {{4, 189.5, 156, 290}}, 6},            // the page's buttons
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.script);
        uint32_t mask = 1u << c.page;
        c.widgets.push_back(footer);
        c.widgets.push_back(tabs);
        PanelObject* before = panel_objects.tail;
        std::string printed = printed_by_line(std::string("<") + c.script);
        EXPECT_EQ(printed, "");

        std::vector<PanelObject*> made;
        for (PanelObject* o = before ? before->next : panel_objects.head; o; o = o->next)
            made.push_back(o);
        int first_subpanel = 0;
        for (size_t i = 0; i < made.size(); ++i) {
            PanelObject* o = made[i];
            EXPECT_EQ(o->panel_mask, mask);
            Rect r{o->x0, o->y0, o->x1, o->y1};
            EXPECT_GE(r.x0, 0);
            EXPECT_LE(r.x1, 160);
            EXPECT_GE(r.y0, 0);
            for (const Rect& w : c.widgets)
                EXPECT_FALSE(overlap(r, w)) << "object at " << r.x0 << ", " << r.y0;
            for (size_t k = 0; k < i; ++k) {
                PanelObject* p = made[k];
                if (!(p->subpanel_mask & o->subpanel_mask))
                    continue;
                EXPECT_FALSE(overlap(r, {p->x0, p->y0, p->x1, p->y1}))
                    << "objects at " << r.x0 << ", " << r.y0 << " and " << p->x0 << ", " << p->y0;
            }
            const Button* b = o->kind == PANEL_BUTTON ? o->widget.button : nullptr;
            if (b && b->callback == user_button_pressed && o->subpanel_mask == 1)
                ++first_subpanel;
        }
        EXPECT_GE(first_subpanel, c.first_subpanel_buttons);

        for (PanelObject* o : made) {
            const Button* b = o->kind == PANEL_BUTTON ? o->widget.button : nullptr;
            if (!b || b->callback != user_button_pressed)
                continue;
            UserButton* u = find_user_button(b->code);
            ASSERT_NE(u, nullptr);
            std::string command = u->command;
            SCOPED_TRACE(command);
            if (command.find("go until") != std::string::npos)
                printed_by_line("torus 2 3 24");  // a timed run on a small knot is quick
            testing::internal::CaptureStdout();
            user_button_pressed(b->code);
            printed = testing::internal::GetCapturedStdout();
            for (const char* refusal : {"Unknown", "unknown", "Unrecognized", "Bad value",
                                        "Needs", "Wrong number", "usage"})
                EXPECT_EQ(printed.find(refusal), std::string::npos) << printed;
        }
        printed_by_line("go 0");
    }
}

// The colour scheme of interface/init.qvs sets each of the thirteen colours.
TEST(PanelInitScript, SetsEveryColourOfTheScheme)
{
    std::ifstream script(home_basic + "interface/init.qvs");
    ASSERT_TRUE(script);
    std::vector<std::string> names;
    for (std::string line; std::getline(script, line);) {
        std::vector<std::string> w = words_of(line);
        if (w.empty() || w[0][0] == '%')
            continue;
        ASSERT_EQ(w.size(), 4u) << line;
        EXPECT_EQ(w[0] + " " + w[1], "panel colour") << line;
        EXPECT_EQ(w[3].size(), 7u) << line;
        EXPECT_EQ(w[3][0], '#') << line;
        names.push_back(w[2]);
    }
    // Names that set more than one colour stand for all they set.
    std::vector<std::string> covered;
    for (const std::string& n : names) {
        if (n == "background")
            covered.push_back("bgcolour");
        else if (n == "blab")
            covered.insert(covered.end(), {"highlab", "lowlab"});
        else if (n == "button")
            covered.insert(covered.end(), {"high", "low"});
        else
            covered.push_back(n);
    }
    for (const PanelColourName& row : panel_scheme_colours)
        EXPECT_NE(std::find(covered.begin(), covered.end(), row.name), covered.end()) << row.name;
}

}  // namespace

namespace {

std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two texts the Constructions and Vextrin pages point to.
TEST(PanelPageTexts, ShipInTheResourceFolder)
{
    const std::string resource = std::string(QV_BUILD_HOME) + "/resource/";
    std::string guide = file_text(resource + "ConsPanelEntry.txt");
    for (const char* word : {"Torus", "Lissajous", "Chains", "auto create", "auto set"})
        EXPECT_NE(guide.find(word), std::string::npos) << word;

    // Every option word of the device commands is explained.
    std::string readme = file_text(resource + "Vextrin_README.html");
    for (const char* word : {"VXcom enable", "VXcom disable", "VXcom channels", "<code>twist</code>",
                             "<code>cyl</code>", "<code>hstart</code>", "leap bframe",
                             "leap eframe", "leap right_pry", "leap right_pinch",
                             "leap right_spos", "leap pos", "abcd", "cylmin", "hstamax"})
        EXPECT_NE(readme.find(word), std::string::npos) << word;
    EXPECT_NE(readme.find("</html>"), std::string::npos);
}

}  // namespace

// The control panel's tab rows and page callbacks without a window: where
// each tab sits and which pages show it, what entering, leaving and changing
// the subpanel of each page runs (command lines and the pages of other
// modules, watched through the line runner and the page hooks), the
// first-time entries, the relabelled tabs and the Dynamics page's pre-draw.
#include "ui/panel_page_callbacks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "ui/devices.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

namespace {

// Turns a page number into its one-bit mask, so several pages can be joined in one panel_mask.
// Page 21 gives 1 << 21 = 2097152, the number the debug messages below print. The number must stay
// within 0 to 31.
constexpr uint32_t page(int n)
{
    return 1u << n;
}

// The standard panel: 160 units wide, as high as the placement's 827 / 429.
constexpr double PANEL_WIDTH = 160;
// Comes to about 308.44 units. The leading 160.0 keeps the whole expression in floating point,
// where integers would cut off the fraction.
const double PANEL_HEIGHT = 160.0 * 827 / 429;

// Shared by the line runner and the recording hooks below, so command lines and hook calls land in
// one sequence and their relative order can be checked. Tests clear it just before the step they
// measure.
std::vector<std::string> calls;  // what the page callbacks ran, in order

// Stands in for the real command runner: the line is noted, not executed. The "line:" prefix keeps
// command lines apart from hook names in the same list.
int record_line(const char* line)
{
    calls.push_back(std::string("line:") + line);
    return 1;
}

// A page hook that records its name (and its argument).
#define RECORDER(name) [] { calls.push_back(name); }
// These lambdas capture nothing, which lets them convert to plain function pointers; they reach
// the list because it has namespace scope. An argument is joined with a space, so start_sketch
// called with 4 records "start_sketch 4".
#define RECORDER_INT(name) [](int v) { calls.push_back(std::string(name) + " " + std::to_string(v)); }

void watch_pages()
{
    page_line_runner = record_line;
    // The entries are matched to the hook members by position. Swapping two with the same
    // signature would still compile, but calls would then be recorded under the wrong names, so a
    // new hook has to go in at its declared place.
    page_hooks = {
        RECORDER("build_4d_page"),
        RECORDER("build_sketch_page"),
        RECORDER_INT("start_sketch"),
        RECORDER("finish_sketch"),
        RECORDER("celtic_panel_enter"),
        RECORDER("celtic_panel_leave"),
        RECORDER("edit_page_enter"),
        RECORDER("edit_page_leave"),
        RECORDER("build_tangle_calc_page"),
        RECORDER("tangle_calc_panel_enter"),
        RECORDER("tangle_calc_panel_leave"),
        RECORDER_INT("welkarn_dyna_masses"),
        RECORDER_INT("set_welkarn_variant"),
        RECORDER("welkarn_dyna_panel"),
        RECORDER("welkarn_r_panel"),
        RECORDER("welkarn_x_panel"),
        RECORDER("welkarn_examples_panel"),
        RECORDER("build_lorenz_sliders"),
        RECORDER("dna_search_panel"),
        RECORDER("dna_display_panel"),
        RECORDER("bfacf_page_enter"),
        RECORDER("map_page_enter"),
    };
    calls.clear();
}

// A writable array and not a string literal, because the folder table holds plain char pointers.
// It has static storage, so the table may keep pointing at it for as long as a test runs.
char home_text[] = "/nonexistent-home";

// The panel's state is global and outlives a single test, so the fixture resets what the tests
// rely on before each one and detaches its recorders afterwards. State that the page callbacks
// keep about first entries is not reset here, which is why some tests depend on who enters a page
// first.
class PageCallbacks : public testing::Test {
protected:
    void SetUp() override
    {
        // With the four callbacks empty, switching pages through the toolkit runs no page code.
        // Tests that want the full path call install_page_callbacks themselves; the others call
        // page_enter and its companions directly.
        set_panel_predraw_callback(nullptr);
        set_panel_enter_callback(nullptr);
        set_panel_leave_callback(nullptr);
        set_subpanel_callback(nullptr);
        set_parameter_defaults();
        panel_exists = 0;
        folders[HOME_FOLDER] = home_text;  // found: no complaint
        WindowRecord& panel = windows[PANEL_WINDOW];
        // The panel's size has to be set before the tabs are built, since their positions are
        // measured from its width and height.
        panel.ortho_max_x = PANEL_WIDTH;
        panel.ortho_max_y = PANEL_HEIGHT;
        lower_row = build_panel_tabs();
        // Comes last because it also empties the record, so each test starts with no calls noted.
        watch_pages();
    }
    void TearDown() override
    {
        // Puts the real command runner back and leaves the hooks empty, so nothing run after this
        // test writes into the record.
        page_line_runner = execute_command_text;
        page_hooks = {};
        folders[HOME_FOLDER] = nullptr;
        set_panel_predraw_callback(nullptr);
        set_panel_enter_callback(nullptr);
        set_panel_leave_callback(nullptr);
        set_subpanel_callback(nullptr);
    }
    double lower_row = 0;
};

// The tabs of the two rows, in creation order.
std::vector<PanelObject*> tab_objects()
{
    // The masks are compared for equality, not tested for a common bit: a tab object belongs to
    // one whole set, and tab buttons with other masks are left out. The kind is checked first
    // because widget.button only means something for a button.
    std::vector<PanelObject*> out;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_BUTTON && o->widget.button->is_tab &&
            (o->panel_mask == TAB_SET_A || o->panel_mask == TAB_SET_B))
            out.push_back(o);
    return out;
}

// Each tab exists twice, once per page set, so both the set and the panel are needed to pick one.
// The button's code is the page's bit, not its number. Returns null when there is no such tab.
const Button* tab_of(uint32_t pages, int panel)
{
    for (PanelObject* o : tab_objects())
        if (o->panel_mask == pages && o->widget.button->code == (int)page(panel))
            return o->widget.button;
    return nullptr;
}

// ---- tab rows ----

struct TabCase {
    // Counts from 0 at the left edge to 6, seven tabs to a row.
    int column;
    const char* label;
    int panel;
    // Tells which row the tab belongs to, not where it is drawn: either row can be the upper or
    // the lower one, depending on the page shown.
    bool row_a;
};
// Fourteen tabs, seven to a row. As each is made once for either page set, 28 objects are expected
// in all.
const TabCase tab_cases[] = {
    {0, "Main", 0, true},     {1, "Dyna", 12, true},   {2, "Sketch", 2, true},
    {3, "Cons", 19, true},    {4, "TCalc", 14, true},  {5, "Export", 21, true},
    {6, "DemoA", 8, true},    {0, "Disp", 4, false},   {1, "Surf", 3, false},
    {2, "Edit", 7, false},    {3, "Cat", 16, false},   {4, "Welkarn", 9, false},
    {5, "4D", 1, false},      {6, "DemoB", 11, false},
};

TEST_F(PageCallbacks, TabRowsSitAtTheTopByColumn)
{
    // With a width of 160, a column is about 22.86 units wide and a tab is 0.875 * 22.86 / 2 = 10
    // units high. The lower row therefore starts at 308.44 - 20 = 288.44 and the upper one at
    // 298.44.
    const double c = PANEL_WIDTH / 7, d = 0.875 * c / 2;
    EXPECT_DOUBLE_EQ(lower_row, PANEL_HEIGHT - 2 * d);
    EXPECT_DOUBLE_EQ(build_panel_tabs(), lower_row);  // once only
    // The fixture has already built the tabs and the line above asked again, so a count over 28
    // would mean that a repeated call adds duplicates.
    ASSERT_EQ(tab_objects().size(), 28u);
    for (const TabCase& t : tab_cases) {
        // Row A's tabs are low on set-A pages and high on set-B pages; row B's the reverse.
        struct {
            uint32_t pages;
            double y;
        } placements[] = {
            {TAB_SET_A, t.row_a ? PANEL_HEIGHT - 2 * d : PANEL_HEIGHT - d},
            {TAB_SET_B, t.row_a ? PANEL_HEIGHT - d : PANEL_HEIGHT - 2 * d},
        };
        for (auto& p : placements) {
            const Button* b = tab_of(p.pages, t.panel);
            // An assertion that ends the test, because the checks after it follow the pointer.
            ASSERT_NE(b, nullptr) << t.label;
            EXPECT_STREQ(b->on_label, t.label);
            EXPECT_DOUBLE_EQ(b->box.x, t.column * c) << t.label;
            EXPECT_DOUBLE_EQ(b->box.y, p.y) << t.label;
            EXPECT_DOUBLE_EQ(b->box.width, c) << t.label;
            EXPECT_DOUBLE_EQ(b->box.height, d) << t.label;
            EXPECT_EQ(b->on_label_colour, panel_colours.label) << t.label;
        }
    }
}

TEST_F(PageCallbacks, TheShownPagesTabRowTouchesThePage)
{
    // The sets are spelled out by number so that a change to either mask shows up here. No page is
    // in both, and of the numbers 0 to 22 only 5 and 22 are in neither.
    EXPECT_EQ(TAB_SET_A, page(0) | page(2) | page(6) | page(8) | page(10) | page(12) | page(13) |
                             page(14) | page(15) | page(17) | page(18) | page(19) | page(20) |
                             page(21));
    EXPECT_EQ(TAB_SET_B, page(1) | page(3) | page(4) | page(7) | page(9) | page(11) | page(16));
    const double d = 0.875 * PANEL_WIDTH / 7 / 2;
    for (int n = 0; n <= CP_COMP; ++n) {
        select_panel_subpanel(page(n), 1);  // no callbacks installed: only the visible list
        int tabs = 0;
        for (PanelObject* o = visible_objects; o; o = o->next_visible) {
            if (o->kind != PANEL_BUTTON || !o->widget.button->is_tab ||
                (o->panel_mask != TAB_SET_A && o->panel_mask != TAB_SET_B))
                continue;
            ++tabs;
            // The row holding this page's own tab is the lower one.
            if (o->widget.button->code == (int)page(n)) {
                // Reached only on pages that have a tab of their own. Page 3, for instance, is in
                // set B and its tab "Surf" is in row B, which is the lower row there. Pages
                // without a tab are checked by the count alone.
                EXPECT_DOUBLE_EQ(o->y0, PANEL_HEIGHT - 2 * d) << n;
            }
        }
        bool shows_tabs = n != CP_VIEW && n != CP_COMP;
        // Both rows are visible together, so a page with tabs shows all fourteen, and it must not
        // show the copies made for the other set as well.
        EXPECT_EQ(tabs, shows_tabs ? 14 : 0) << n;
    }
}

TEST_F(PageCallbacks, ATabBringsItsPanelBackOnItsLastSubpanel)
{
    init_last_subpanel();
    // Subpanel 4 is chosen because it differs from the 1 used for the next page: a tab that merely
    // opened the first subpanel, or kept the current one, would fail the check at the end.
    select_panel_subpanel(page(CP_CONS), 4);
    select_panel_subpanel(page(CP_MAIN), 1);
    // The loop walks a copied list of pointers, and it stops after one activation because the
    // tab's copy in the other set has the same code.
    for (PanelObject* o : tab_objects())
        if (o->widget.button->code == (int)page(CP_CONS) && o->panel_mask == TAB_SET_A) {
            activate_button(o);
            break;
        }
    EXPECT_EQ(current_panel, page(CP_CONS));
    EXPECT_EQ(current_subpanel, 4);
}

// ---- entering pages ----

struct EnterCase {
    int panel, subpanel;
    // Both lists are compared whole, so order and repetition count as well as content. An empty
    // list means that the entry must run nothing.
    std::vector<std::string> first, later;  // what the first and a later entry run
};

TEST_F(PageCallbacks, EnteringEachPage)
{
    const std::vector<std::string> none;
    // Every Welkarn subpanel starts with these two calls, whatever it adds of its own; the cases
    // below append the rest.
    const std::vector<std::string> welkarn = {"build_tangle_calc_page", "welkarn_dyna_masses 2"};
    // Takes its first list by value, so the shared beginnings can be extended without being
    // changed themselves.
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // These run on every entry to the page. The first entry then adds the initialising file and
    // later ones add "GLinfo" in its place.
    const std::vector<std::string> bench = {"line:reset all", "line:resize 700"};
    // Order matters: a page whose first entry is special is entered on the
    // subpanels that do not use it before the one that does.
    const EnterCase cases[] = {
        {CP_MAIN, 1, none, none},
        {CP_4D, 1, {"build_4d_page"}, {"build_4d_page"}},
        {CP_SKETCH, 1, {"build_sketch_page", "start_sketch 4"}, {"build_sketch_page", "start_sketch 4"}},
        {CP_SKETCH, 2, {"build_sketch_page", "celtic_panel_enter"},
         {"build_sketch_page", "celtic_panel_enter"}},
        {CP_SKETCH, 4, none, none},
        {CP_SURF, 1, none, none},
        {CP_DISP, 1, none, none},
        {CP_VIEW, 1, none, none},
        {CP_BROKEN, 1, {"line:draw brok"}, {"line:draw brok"}},
        {CP_EDIT, 1, {"edit_page_enter"}, {"edit_page_enter"}},
        {CP_DEMOA, 2, none, none},
        {CP_DEMOA, 1, {"line:<DemoA.qvs"}, none},
        {CP_WELKARN, 1, welkarn, welkarn},
        {CP_WELKARN, 2, plus(welkarn, {"welkarn_dyna_panel"}), plus(welkarn, {"welkarn_dyna_panel"})},
        {CP_WELKARN, 4, plus(welkarn, {"set_welkarn_variant 2", "welkarn_r_panel", "welkarn_x_panel"}),
         plus(welkarn, {"set_welkarn_variant 2", "welkarn_r_panel", "welkarn_x_panel"})},
        {CP_WELKARN, 8, plus(welkarn, {"set_welkarn_variant 1", "welkarn_r_panel", "welkarn_x_panel"}),
         plus(welkarn, {"set_welkarn_variant 1", "welkarn_r_panel", "welkarn_x_panel"})},
        {CP_WELKARN, 16, plus(welkarn, {"set_welkarn_variant 1", "welkarn_examples_panel"}),
         plus(welkarn, {"set_welkarn_variant 1", "welkarn_examples_panel"})},
        {CP_PAINT, 2, {"line:<initialize-paint-panel.qvs"}, none},
        {CP_DEMOB, 2, none, none},
        {CP_DEMOB, 1, {"line:<DemoB.qvs"}, none},
        {CP_DYNA, 1, none, none},
        {CP_BENCH, 1, plus(bench, {"line:<initialize-benchmarks.qvs"}), plus(bench, {"line:GLinfo"})},
        {CP_TC, 1, {"build_tangle_calc_page", "tangle_calc_panel_enter"},
         {"build_tangle_calc_page", "tangle_calc_panel_enter"}},
        {CP_LORENZ, 1, {"build_lorenz_sliders", "line:<initialize-Lorenz.qvs"}, none},
        {CP_CAT, 1, none, none},
        {CP_BFACF, 1, {"bfacf_page_enter"}, {"bfacf_page_enter"}},
        {CP_CONS, 2, {"dna_search_panel", "dna_display_panel"}, {"dna_search_panel", "dna_display_panel"}},
        {CP_CONS, 4, {"dna_search_panel", "dna_display_panel"}, {"dna_search_panel", "dna_display_panel"}},
        {CP_CONS, 8, none, none},
        {CP_MAP, 1, {"map_page_enter"}, {"map_page_enter"}},
        {CP_EXPORT, 1, none, none},
        {CP_COMP, 1, {"line:tfunc .5 <ent-buttons.qvs"}, none},
        {23, 1, none, none},
        {CP_HIDDEN, 1, none, none},
    };
    for (const EnterCase& c : cases) {
        // The page is entered twice in a row with no leaving in between. The first-entry state
        // lasts as long as the process, so the expected first lists hold only if nothing has
        // entered those pages before.
        for (int time = 0; time < 2; ++time) {
            calls.clear();
            testing::internal::CaptureStdout();
            page_enter(page(c.panel), c.subpanel);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(calls, time == 0 ? c.first : c.later)
                << "page " << c.panel << "/" << c.subpanel << ", entry " << time + 1;
        }
    }
}

TEST_F(PageCallbacks, EntryMessages)
{
    struct {
        int panel, subpanel;
        const char* printed;
    } cases[] = {
        {CP_BENCH, 1, "\n\n\n\n"},
        {CP_VEXT, 1,
         "See the file `Vextrin_README.html' in the Quorvane resource directory for commands and "
         "options.\n"},
    };
    for (auto& c : cases)
        for (int time = 0; time < 2; ++time) {
            // Printed text is searched for as a part of the output, since an entry may print more
            // than the message. Going round twice shows that these messages are not limited to the
            // first entry.
            testing::internal::CaptureStdout();
            page_enter(page(c.panel), c.subpanel);
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(out.find(c.printed), std::string::npos) << c.panel << ": " << out;
        }
    EXPECT_TRUE(vextrin_panel_built());

    // The debug messages give the page as its decimal mask followed by the subpanel. Different
    // subpanels are used for entering and leaving, 1 and 2, so neither message can pass by showing
    // the other's value.
    params.Debug = 1;
    testing::internal::CaptureStdout();
    page_enter(page(CP_EXPORT), 1);
    page_leave(page(CP_EXPORT), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Entering control panel #2097152/1.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Leaving cp #2097152/2.\n"), std::string::npos) << out;
}

TEST_F(PageCallbacks, ConstructionsShowTheirEntryNote)
{
    TestFolder resources;
    resources.write("ConsPanelEntry.txt", "Torus and Lissajous knots\nare built here.\n");
    // The string is a local copy because the folder table only borrows the pointer: it must stay
    // alive and unchanged until the old folder is put back. It is not const, so that data() gives
    // a writable pointer.
    std::string path = resources.path();
    char* saved = folders[RESOURCE_FOLDER];
    folders[RESOURCE_FOLDER] = path.data();
    testing::internal::CaptureStdout();
    page_enter(page(CP_CONS), 1);
    std::string out = testing::internal::GetCapturedStdout();
    folders[RESOURCE_FOLDER] = saved;
    EXPECT_NE(out.find("Torus and Lissajous knots\nare built here.\n"), std::string::npos) << out;
    // The note is the whole effect of subpanel 1. The DNA panels belong to subpanels 2 and 4, so
    // no hook may have run.
    EXPECT_TRUE(calls.empty());
}

// Pages of modules not in this build are empty; their lines still run.
TEST_F(PageCallbacks, EmptyHooksArePassedOver)
{
    // Only the hooks are emptied; the recording line runner stays in place. A callback that called
    // a hook without checking it would crash here.
    page_hooks = {};
    for (int n = 0; n <= CP_COMP; ++n)
        for (int sub : {1, 2, 4, 8, 16}) {
            if (n == CP_BENCH || n == CP_VEXT || n == CP_DEMOA || n == CP_DEMOB || n == CP_PAINT ||
                n == CP_LORENZ || n == CP_COMP || n == CP_CONS)
                continue;  // their first entries are the other test's
            testing::internal::CaptureStdout();
            page_enter(page(n), sub);
            page_leave(page(n), sub);
            page_subpanel(page(n), sub);
            testing::internal::GetCapturedStdout();
        }
    // Entering the page that draws "brok" runs its line on each of the five subpanels. Leaving TC
    // runs "string" on 2, 4, 8 and 16, while on 1 it goes to a hook, which is empty here. That
    // makes nine lines in all.
    std::vector<std::string> expected;
    for (int k = 0; k < 5; ++k)
        expected.push_back("line:draw brok");
    for (int k = 0; k < 4; ++k)
        expected.push_back("line:string");  // leaving TC on subpanels other than 1
    // Sorting makes the comparison about which lines ran and how often, not about the order in
    // which the loops reached them.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, expected);
}

// A page switch through the toolkit with the callbacks installed: VIEW only
// changes the visible list.
TEST_F(PageCallbacks, EnteringViewChangesOnlyTheVisibleList)
{
    // Done before the callbacks are installed and the output is captured, so that anything this
    // entry runs or prints is not counted against the switch to VIEW.
    page_enter(page(CP_MAIN), 1);  // as the window's opening does
    calls.clear();
    install_page_callbacks();
    EXPECT_EQ(panel_enter_callback, page_enter);
    EXPECT_EQ(panel_leave_callback, page_leave);
    EXPECT_EQ(panel_subpanel_callback, page_subpanel);
    EXPECT_EQ(panel_predraw_callback, page_predraw);
    // The starting page is set directly, not through the toolkit, so that the switch below is the
    // only one measured. It leaves MAIN, whose leaving runs nothing.
    current_panel = page(CP_MAIN);
    current_subpanel = 1;
    size_t objects = 0;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        ++objects;
    // Colours, drawing mode and object count are noted before the switch, as these are things a
    // page entry could alter without recording a call.
    PanelColours colours = panel_colours;
    int mode = knot_drawing_mode;
    testing::internal::CaptureStdout();
    select_panel_subpanel(page(CP_VIEW), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_TRUE(calls.empty());
    size_t after = 0;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        ++after;
    EXPECT_EQ(after, objects);
    EXPECT_EQ(memcmp(&colours, &panel_colours, sizeof colours), 0);
    EXPECT_EQ(knot_drawing_mode, mode);
    EXPECT_EQ(current_panel, page(CP_VIEW));
    // Each object left in the visible list must carry the page's bit, so nothing from the page
    // before may remain in it.
    for (PanelObject* o = visible_objects; o; o = o->next_visible)
        EXPECT_TRUE(o->panel_mask & page(CP_VIEW));
}

TEST_F(PageCallbacks, SketchToCelticEndsSketchingAndRelabels)
{
    install_page_callbacks();
    current_panel = page(CP_MAIN);
    current_subpanel = 1;
    select_panel_subpanel(page(CP_SKETCH), 1);
    EXPECT_STREQ(tab_of(TAB_SET_A, CP_SKETCH)->on_label, "Sketch");
    calls.clear();
    // Moving between subpanels of one page still counts as leaving and entering. The old
    // subpanel's finish_sketch has to come before the new one's calls, and the exact list checks
    // that order.
    select_panel_subpanel(page(CP_SKETCH), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"finish_sketch", "build_sketch_page",
                                             "celtic_panel_enter"}));
    // Both copies of the tab must change. If only one were relabelled, the old name would come
    // back on pages that show the other set.
    for (uint32_t pages : {TAB_SET_A, TAB_SET_B})
        EXPECT_STREQ(tab_of(pages, CP_SKETCH)->on_label, "Celtic");
    calls.clear();
    select_panel_subpanel(page(CP_MAIN), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"celtic_panel_leave"});
}

// Leaving is called directly, without a page having been entered, so the result depends on the
// page and subpanel passed in. On TC, subpanel 1 runs the hook while 2 and 8 run a command line.
TEST_F(PageCallbacks, LeavingPages)
{
    const struct {
        int panel, subpanel;
        std::vector<std::string> run;
    } cases[] = {
        {CP_SKETCH, 1, {"finish_sketch"}},   {CP_SKETCH, 2, {"celtic_panel_leave"}},
        {CP_SKETCH, 4, {}},                  {CP_EDIT, 1, {"edit_page_leave"}},
        {CP_TC, 1, {"tangle_calc_panel_leave"}}, {CP_TC, 2, {"line:string"}},
        {CP_TC, 8, {"line:string"}},         {CP_MAIN, 1, {}},
        {CP_WELKARN, 8, {}},                 {CP_CONS, 2, {}},
    };
    for (auto& c : cases) {
        calls.clear();
        page_leave(page(c.panel), c.subpanel);
        EXPECT_EQ(calls, c.run) << c.panel << "/" << c.subpanel;
    }
}

// The rows are steps of one sequence, not separate cases: labels persist, so each row also shows
// what earlier ones left behind. The Cons tab becomes "DNA" on 2, keeps it through 8, returns to
// "Cons" on 1 and changes again on 4. The last row puts it back, so the labels end as they were
// built.
TEST_F(PageCallbacks, SubpanelsRelabelTheirTabs)
{
    const struct {
        int panel, subpanel;
        const char *sketch, *cons, *welkarn;  // both tabs of each, after the change
    } cases[] = {
        {CP_SKETCH, 2, "Celtic", "Cons", "Welkarn"},
        {CP_SKETCH, 1, "Sketch", "Cons", "Welkarn"},
        {CP_SKETCH, 2, "Celtic", "Cons", "Welkarn"},
        {CP_SKETCH, 8, "Sketch", "Cons", "Welkarn"},
        {CP_CONS, 2, "Sketch", "DNA", "Welkarn"},
        {CP_CONS, 8, "Sketch", "DNA", "Welkarn"},  // no other subpanel changes it
        {CP_CONS, 1, "Sketch", "Cons", "Welkarn"},
        {CP_CONS, 4, "Sketch", "DNA", "Welkarn"},
        {CP_WELKARN, 16, "Sketch", "DNA", "Welkarn"},
        {CP_WELKARN, 4, "Sketch", "DNA", "Welkarn"},
        {CP_MAIN, 2, "Sketch", "DNA", "Welkarn"},
        {CP_CONS, 1, "Sketch", "Cons", "Welkarn"},
    };
    for (auto& c : cases) {
        page_subpanel(page(c.panel), c.subpanel);
        for (uint32_t pages : {TAB_SET_A, TAB_SET_B}) {
            EXPECT_STREQ(tab_of(pages, CP_SKETCH)->on_label, c.sketch) << c.panel << "/" << c.subpanel;
            EXPECT_STREQ(tab_of(pages, CP_CONS)->on_label, c.cons) << c.panel << "/" << c.subpanel;
            EXPECT_STREQ(tab_of(pages, CP_WELKARN)->on_label, c.welkarn)
                << c.panel << "/" << c.subpanel;
        }
    }
    // The other tabs keep their labels.
    EXPECT_STREQ(tab_of(TAB_SET_B, CP_TC)->on_label, "TCalc");
    EXPECT_STREQ(tab_of(TAB_SET_A, CP_CAT)->on_label, "Cat");
}

// The Dynamics page's Hide/Show toggle (code 23) follows anchoring and the
// anchor display; other pages' buttons of that code are left alone.
TEST_F(PageCallbacks, DynamicsPredrawShowsWhetherAnchorsAreShown)
{
    // Both start at 7, a value the toggle never takes, so a button that was written to can be told
    // from one that was left alone.
    int shown = 7, elsewhere = 7;
    make_button(&shown, nullptr, 23, "Hide", "Show", 0, 104, 167, 16.18, 10, 0, page(CP_DYNA));
    // Has the same code 23 but sits on page 25. The code alone is therefore not enough to find the
    // right button; the page's bit has to match too.
    make_button(&elsewhere, nullptr, 23, "x", "y", 0, 0, 0, 10, 10, 0, page(25));
    const struct {
        // The toggle is 1 only when anchor is set and the mode contains DRAW_ANCHORS. Other bits
        // do not matter: the first row adds smooth tubes and still gives 1, while the third has
        // tubes alone and gives 0.
        int anchor, mode, shown;
    } cases[] = {
        {1, DRAW_ANCHORS | DRAW_SMOOTH_TUBES, 1},
        {0, DRAW_ANCHORS, 0},
        {1, DRAW_SMOOTH_TUBES, 0},
        {0, 0, 0},
        {1, DRAW_ANCHORS, 1},
    };
    int saved_mode = knot_drawing_mode;
    for (auto& c : cases) {
        params.anchor = c.anchor;
        knot_drawing_mode = c.mode;
        page_predraw(page(CP_DYNA));
        EXPECT_EQ(shown, c.shown) << c.anchor << " " << c.mode;
    }
    page_predraw(page(CP_MAIN));  // other pages change nothing
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(elsewhere, 7);
    knot_drawing_mode = saved_mode;
}

TEST_F(PageCallbacks, NullCallbackDoesNothing)
{
    int state = 0;
    // The state goes from 0 to 1 because activating the button flips it, independently of the
    // callback. So a button may use this callback when only its value matters.
    PanelObject* o = make_button(&state, null_panel_callback, 5, "on", "off", 0, 0, 0, 10, 10, 0,
                                 page(26));
    activate_button(o);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(calls.empty());
}

// Without a home folder the first entry is quiet and every later one says
// so. Run in a fresh copy of the program, so that its first entry is this one.
TEST(PageCallbacksDeath, MissingHomeIsReportedFromTheSecondEntry)
{
    // In this style the child process starts the program again and runs just this test, so
    // first-entry state used up by other tests is fresh there. There is no fixture here, so the
    // statement sets up the folder and line runner itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status carries both results: 1 for a quiet first entry plus 2 for the message on
    // the second, so 3 means both held. A status of 1 or 2 tells which half succeeded.
    EXPECT_EXIT(
        {
            start_command_lines();
            folders[HOME_FOLDER] = nullptr;
            page_line_runner = [](const char*) { return 1; };
            testing::internal::CaptureStdout();
            page_enter(page(CP_VIEW), 1);
            std::string first = testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            page_enter(page(CP_VIEW), 1);
            std::string later = testing::internal::GetCapturedStdout();
            bool quiet = first.empty();
            bool said = later == "\n *** Quorvane home was not found!\n"
                                 " *** Quorvane is not properly installed and will not work "
                                 "as expected\n";
            std::_Exit((quiet ? 1 : 0) + (said ? 2 : 0));
        },
        testing::ExitedWithCode(3), "");
}

// In graph mode DemoA's first entry runs the graph demos instead.
TEST(PageCallbacksDeath, DemoAInGraphModeRunsTheGraphDemos)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // DemoA is entered twice but one line is expected, which covers both the choice of file in
    // graph mode and its running once. Setting graph_mode affects only the child process, and the
    // comparison comes back as exit status 0 or 1.
    EXPECT_EXIT(
        {
            start_command_lines();
            folders[HOME_FOLDER] = home_text;
            page_line_runner = record_line;
            calls.clear();
            graph_mode = 1;
            testing::internal::CaptureStdout();
            page_enter(page(CP_DEMOA), 1);
            page_enter(page(CP_DEMOA), 1);
            testing::internal::GetCapturedStdout();
            std::_Exit(calls == std::vector<std::string>{"line:<basic-graph-demos.qvs"} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

// The Main page and the footer as built on a panel of the standard window's
// bounds (every object's kind, label, box, masks and binding, in creation
// order), the button actions by code (the command lines each runs, what it
// sets and prints), the information buttons' hint, and the drawing-mode
// boxes' exclusive groups. An executable of its own: the footer shows on
// every page, which the visible lists of the other panel tests do not expect.
#include "ui/panel_main_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/relax.h"
#include "knot/arena.h"
#include "app/dispatcher.h"
#include "knot/drawing_styles.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/display_extras.h"
#include "render/surface.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"
#include "ui/menus.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"
#include "ui/sketch.h"
#include "ui/zoo.h"

namespace {

// Pages are kept as bits, so one mask can name several of them; n must stay below 32.
constexpr uint32_t page(int n)
{
    return 1u << n;
}

// The panel window's bounds as its opening sets them: 160 wide, the
// height in the window's proportion 827 / 429.
constexpr double PANEL_HEIGHT = 160.0 * 827 / 429;

// The objects of the builder, from the footer's first button on.
std::vector<PanelObject*> main_page_objects()
{
    // The bounds go in before the build because the footer's position is worked out from the
    // height of the window.
    windows[PANEL_WINDOW].ortho_min_x = windows[PANEL_WINDOW].ortho_min_y = 0;
    windows[PANEL_WINDOW].ortho_max_x = 160;
    windows[PANEL_WINDOW].ortho_max_y = PANEL_HEIGHT;
    build_main_page();
    std::vector<PanelObject*> out;
    for (PanelObject* o = panel_objects.head; o; o = o->next) {
        // Anything created earlier is skipped until the footer's first button, known by its code
        // and page together; from there on every object is kept. The kind is tested first, so that
        // the widget is read as a button only when it is one.
        if (out.empty() && !(o->kind == PANEL_BUTTON && o->widget.button->code == 36 &&
                             o->panel_mask == page(CP_TSOLVE)))
            continue;
        out.push_back(o);
    }
    return out;
}

// Brings function pointers and variable pointers to one type, so that callbacks and bound
// variables of any signature fit in the same table.
const void* address(auto* pointer)
{
    return reinterpret_cast<const void*>(pointer);
}

// The first three are all PANEL_BUTTON objects on the panel: a label is told apart by is_label, a
// push button by having the same pointer for both its labels.
enum Kind { LABEL, PUSH, TOGGLE, SLIDER, RADIO };

// A callback of the page's own, not reachable by name: any but null.
const char own_callback = 0;
// The address serves as a mark in the table. It belongs to a private variable, so no real callback
// can be equal to it.
const void* const OWN = &own_callback;

void expect_callback(const void* made, const void* expected, const std::string& what)
{
    if (expected == OWN)
        EXPECT_NE(made, nullptr) << what;
    else
        EXPECT_EQ(made, expected) << what;
}

// One row of the table, with the fields after the masks optional so that a label can stop there.
// The fields code and flags change meaning with the kind, as noted beside them.
struct Expected {
    Kind kind;
    const char* label;  // a radio's first item
    double x, y, width, height;
    uint32_t panels;
    int32_t subpanels;
    const void* callback = nullptr;
    int code = 0;                // a button's; a radio's item count
    const void* bound = nullptr; // a toggle's state, a slider's or radio's variable
    double min = 0, max = 0;     // a slider's range
    int flags = 0;               // a slider's style, a radio's
};

const char* kind_name(const PanelObject& o)
{
    if (o.kind == PANEL_SLIDER)
        return "slider";
    if (o.kind == PANEL_RADIO)
        return "radio";
    return o.widget.button->is_label ? "label" : "button";
}

// The assertions on the kind return from this function alone: the wrong widget is then not read,
// and the caller goes on with the next row.
void expect_object(const PanelObject& o, const Expected& e)
{
    const std::string what = e.label;
    switch (e.kind) {
    case LABEL:
    case PUSH:
    case TOGGLE: {
        ASSERT_EQ(o.kind, PANEL_BUTTON) << what << " is a " << kind_name(o);
        const Button& b = *o.widget.button;
        EXPECT_EQ(b.is_label, e.kind == LABEL) << what;
        EXPECT_STREQ(b.on_label, e.label);
        EXPECT_STREQ(b.off_label, e.label);
        EXPECT_DOUBLE_EQ(b.box.x, e.x) << what;
        EXPECT_DOUBLE_EQ(b.box.y, e.y) << what;
        EXPECT_DOUBLE_EQ(b.box.width, e.width) << what;
        EXPECT_DOUBLE_EQ(b.box.height, e.height) << what;
        // A label has no callback, code or colours to compare. The break leaves the switch, not
        // the function, so its masks are still checked at the end.
        if (e.kind == LABEL)
            break;
        expect_callback(address(b.callback), e.callback, what);
        EXPECT_EQ(b.code, e.code) << what;
        EXPECT_EQ(b.on_colour, panel_colours.button) << what;
        EXPECT_EQ(b.off_colour, panel_colours.button) << what;
        if (e.kind == TOGGLE)
            EXPECT_EQ(address(b.state), e.bound) << what;
        else
            EXPECT_EQ(b.on_label, b.off_label) << what << ": a push button has one label";
        break;
    }
    case SLIDER: {
        ASSERT_EQ(o.kind, PANEL_SLIDER) << what << " is a " << kind_name(o);
        const Slider& s = *o.widget.slider;
        EXPECT_STREQ(s.label, e.label);
        EXPECT_DOUBLE_EQ(s.outer_box.x, e.x) << what;
        EXPECT_DOUBLE_EQ(s.outer_box.y, e.y) << what;
        EXPECT_DOUBLE_EQ(s.outer_box.width, e.width) << what;
        EXPECT_DOUBLE_EQ(s.outer_box.height, e.height) << what;
        EXPECT_EQ(s.flags, e.flags) << what;
        EXPECT_DOUBLE_EQ(s.min, e.min) << what;
        EXPECT_DOUBLE_EQ(s.max, e.max) << what;
        // Compared exactly, unlike the callbacks of buttons and radios, so the OWN mark would fail
        // in a slider's row.
        EXPECT_EQ(address(s.callback), e.callback) << what;
        // A slider is bound to an integer or to a double, held in separate pointers; is_int tells
        // which of the two is in use.
        EXPECT_EQ(s.is_int ? address(s.int_value) : address(s.value), e.bound) << what;
        break;
    }
    case RADIO: {
        ASSERT_EQ(o.kind, PANEL_RADIO) << what << " is a " << kind_name(o);
        const RadioButton& r = *o.widget.radio;
        // Just the first item is compared here, as it names the row; the full lists of the two
        // long radios are checked after the table.
        EXPECT_STREQ(r.labels[0], e.label);
        EXPECT_DOUBLE_EQ(r.box.x, e.x) << what;
        EXPECT_DOUBLE_EQ(r.box.y, e.y) << what;
        EXPECT_DOUBLE_EQ(r.box.width, e.width) << what;
        EXPECT_DOUBLE_EQ(r.box.height, e.height) << what;
        EXPECT_EQ(r.style, e.flags) << what;
        EXPECT_EQ(r.count, e.code) << what;
        EXPECT_EQ(address(r.value), e.bound) << what;
        expect_callback(address(r.callback), e.callback, what);
        break;
    }
    }
    EXPECT_EQ(o.panel_mask, e.panels) << what;
    EXPECT_EQ(o.subpanel_mask, e.subpanels) << what;
}

TEST(MainPage, ObjectsInCreationOrder)
{
    // MC is 65536 + 1, pages 0 and 16, and MB is 64 + 1, pages 0 and 6. In the rows, ~512u shows
    // undo on every page but the one with back and forward, because undo and forward share the
    // same place.
    const uint32_t M = page(CP_MAIN), MC = 65537, MB = 65, ALL = 0xffffffffu;
    const void* action = address(panel_button_action);
    const void* info = address(info_button_action);
    const void* style = address(set_draw_style);
    const void* redisplay = address(post_redisplay_if_dirty);
    const void* redraw = address(redraw_view_window);
    const void* tubes = address(tube_counts_changed);
    // The height is about 308.438, which puts the footer row at about 275.720.
    const double T = PANEL_HEIGHT - 20 - 12.718;  // below the lower tab row
    const int LOG = SLIDER_LOG | SLIDER_HORIZONTAL | SLIDER_WHEEL;
    const int LIN = SLIDER_LINEAR | SLIDER_HORIZONTAL | SLIDER_WHEEL;
    // Two sliders of width SW share a row: 2.718 + 75.923 + 2.718 = 81.359, the x of the
    // right-hand one. The boxes are compared to a few units in the last place, so a coordinate
    // rounded further here would fail.
    const double C = 14.757, SW = 75.923;
    const void* toggles = address(main_draw_toggles_changed);
    const Expected table[] = {
        // the footer
        {PUSH, "back", 56.409, T, 18, 10, 512, 14, action, 36},
        {PUSH, "forward", 77.127, T, 18, 10, 512, 14, action, 37},
        {PUSH, "undo", 77.127, T, 18, 10, ~512u, -1, action, 33},
        {PUSH, "reset", 97.845, T, 18, 10, ALL, -1, action, 13},
        {PUSH, "help", 118.563, T, 18, 10, ALL, -1, action, 34},
        {TOGGLE, "exit", 139.282, T, 18, 10, ALL, -1, OWN, 0, &program_running},
        // the backdrop's scale on DemoB
        {SLIDER, " scale", 4, 102.2, 155, 10, 2048, 2, redraw, 0, &backdrop_scale, 0.1, 10,
         LOG | SLIDER_NARROW_LABEL},
        // the Main page
        {LABEL, "Knot catalogues", 4, 275, 40, 10, M, 1},
        {PUSH, "All", 2.718, 263, C, 10, MC, 1, action, 3},
        {PUSH, "1", 20.194, 263, C, 10, MC, 1, action, 4},
        {PUSH, "2", 37.670, 263, C, 10, MC, 1, action, 5},
        {PUSH, "3", 55.146, 263, C, 10, MC, 1, action, 6},
        {PUSH, "4", 72.621, 263, C, 10, MC, 1, action, 7},
        {PUSH, "spec coll", 90.097, 263, 32.233, 10, MC, 1, action, 8},
        {LABEL, "Load link randomly", 15, 252.5, 70, 13, MC, 1},
        {LABEL, "Load link from zoo", 15, 233.320, 70, 13, MC, 1},
        {RADIO, " show labels ", 62.718, 235.320, 6, 6, MC, 1, nullptr, 1, &zoo_info_text, 0, 0, 1},
        {RADIO, " progressive", 104.918, 235.320, 6, 6, MC, 1, address(progressive_changed), 1,
         &zoo_scissor, 0, 0, 1},
        {PUSH, "Rand", 2.718, 243.820, C, 10, MC, 1, action, 14},
        {PUSH, "A", 20.194, 243.820, C, 10, MC, 1, action, 25},
        {PUSH, "B", 37.670, 243.820, C, 10, MC, 1, action, 26},
        {PUSH, "C", 55.146, 243.820, C, 10, MC, 1, action, 27},
        {PUSH, "D", 72.621, 243.820, C, 10, MC, 1, action, 28},
        {PUSH, "E", 90.097, 243.820, C, 10, MC, 1, action, 29},
        {PUSH, "F", 107.573, 243.820, C, 10, MC, 1, action, 30},
        {PUSH, "Torus", 125.049, 243.820, C, 10, MC, 1, action, 31},
        {PUSH, "RandT", 142.524, 243.820, C, 10, MC, 1, action, 32},
        {PUSH, "preferences...", 4, 215, 40, 10, M, 1, info, 9},
        {LABEL, "Display", 2.718, 193, 60, 15, M, 1},
        {LABEL, "show", 110, 217.284, 20, 15, M, 1},
        {RADIO, " labels", 125, 138, 30, 89.141, M, 1, OWN, 13, &special_mode, 0, 0, 1},
        {RADIO, " smooth", 2.718, 148, 30, 48, M, 1, toggles, 8, &knot_drawing_mode, 0, 0, 1},
        {PUSH, "beads & cyls", 35, 153, 40, 10, M, 1, action, 101},
        {PUSH, "smooth tubes", 35, 168, 40, 10, M, 1, action, 102},
        {PUSH, "twfix", 50, 183, 19.416, 12, M, 1, action, 114},
        {PUSH, "untran", 74.416, 183, 19.416, 12, M, 1, action, 121},
        {PUSH, "centre", 98.833, 183, 19.416, 12, M, 1, action, 124},
        {PUSH, "norm", 80, 168, 16.180, 10, M, 1, style, 0},
        {PUSH, "flat", 101.180, 168, 16.180, 10, M, 1, style, 2},
        {PUSH, "spect", 80, 153, 16.180, 10, M, 1, style, 1},
        {PUSH, "hflat", 101.180, 153, 16.180, 10, M, 1, style, 7},
        {SLIDER, " scale", 2.718, 135, SW, 10, M, 1, address(scale_slider_changed), 0,
         &params.scale, 0.1, 2, LOG},
        {SLIDER, " cyl-rad", 2.718, 123, SW, 10, MB, 1, redisplay, 0, &params.cyl_rad, 0.1, 0.9,
         LOG},
        {SLIDER, " bead-rad", 81.359, 123, SW, 10, M, 1, redisplay, 0, &params.bead_radius, 0.1,
         0.9, LOG},
        {SLIDER, " ncur", 2.718, 111, SW, 10, MB, 1, tubes, 0, &params.ncurve, 1, 10, LIN},
        {SLIDER, " nseg", 81.359, 111, SW, 10, MB, 1, tubes, 0, &params.nsegments, 3, 12, LIN},
        {SLIDER, " fscale", 2.718, 99, SW, 10, M, 1, redraw, 0, &params.fscale, 1, 5000, LOG},
        {SLIDER, " ascale", 81.359, 99, SW, 10, M, 1, redraw, 0, &params.ascale, 0.001, 0.05, LOG},
    };
    std::vector<PanelObject*> made = main_page_objects();
    // More objects may follow those of the table, but fewer would make the loop below read past
    // the end.
    ASSERT_GE(made.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
        expect_object(*made[i], table[i]);
    EXPECT_EQ(made[0]->enabled, 0) << "back starts disabled";
    EXPECT_EQ(made[1]->enabled, 0) << "forward starts disabled";

    // The helper builds again as well, so an unchanged number of objects shows that repeated
    // builds add nothing.
    build_main_page();  // once only
    EXPECT_EQ(main_page_objects().size(), made.size());

    // The show boxes and the drawing modes, item by item.
    const RadioButton& shows = *made[30]->widget.radio;
    // The two radios are found by their place in the table, rows 30 and 31 counted from 0; a row
    // added above them shifts both indices.
    const char* show_items[] = {" labels", " axes", " grid", " orientation", " attitude",
                                " tholders", " energy", " euler", " acn", " rog", " sphere",
                                " backdrop", " scenery"};
    for (int i = 0; i < 13; ++i)
        EXPECT_STREQ(shows.labels[i], show_items[i]);
    const RadioButton& modes = *made[31]->widget.radio;
    const char* mode_items[] = {" smooth", " cylinders", " Vcylinders", " lines", " beads",
                                " Beads", " points", " forces"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(modes.labels[i], mode_items[i]);
}

TEST(MainPage, HistoryEnablesBackAndForward)
{
    std::vector<PanelObject*> made = main_page_objects();
    // The first argument is for back and the second for forward. Each is switched on alone, so
    // that a swap of the two would show.
    set_history_buttons(1, 0);
    EXPECT_EQ(made[0]->enabled, 1);
    EXPECT_EQ(made[1]->enabled, 0);
    set_history_buttons(0, 1);
    EXPECT_EQ(made[0]->enabled, 0);
    EXPECT_EQ(made[1]->enabled, 1);
    // The buttons outlive this test, and the table test expects to find both of them disabled.
    set_history_buttons(0, 0);
}

// ---- the actions ----

std::vector<std::string> lines_run;
// Holds one value for each noted line, taken before the line runs, to show what the command itself
// would see.
std::vector<int> aftwist_seen;

// Every tokenised line is noted, then run as usual; `www' only noted, so
// that no document opens.
int note_and_run(CommandWords& w)
{
    std::string line = w.words[0];
    for (int i = 1; i <= w.count; ++i)
        line += std::string(" ") + w.words[i];
    lines_run.push_back(line);
    aftwist_seen.push_back(params.aftwist);
    if (line.rfind("www", 0) == 0)
        return 1;
    return execute_command_words(w);
}

struct ActionRun {
    std::vector<std::string> lines;
    std::string printed;
};

// Puts the noting hook and a known prompt in place for each test, and takes them out again
// afterwards together with the page that is shown.
struct PanelActions : testing::Test {
    void SetUp() override
    {
        saved_words_hook = execute_words_hook;
        execute_words_hook = note_and_run;
        saved_prompt = prompt_text;
        // Made with strdup because TearDown releases it with free; the saved pointer is put back
        // after that and is not freed here.
        prompt_text = strdup("QV> ");
        echo_commands = 0;
    }
    void TearDown() override
    {
        execute_words_hook = saved_words_hook;
        free(prompt_text);
        prompt_text = saved_prompt;
        // Some tests select a page; clearing the selection and the visible list lets the next one
        // start with no page shown.
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
    }
    // Runs one action and returns what it ran and printed. The lists are emptied first, so the
    // lines belong to this click alone.
    ActionRun run(void (*callback)(int), int code)
    {
        lines_run.clear();
        aftwist_seen.clear();
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        callback(code);
        // Ends the capture as well as fetching the text; googletest allows one capture of standard
        // output at a time, so the next run needs this one closed.
        return {lines_run, testing::internal::GetCapturedStdout()};
    }
    int (*saved_words_hook)(CommandWords&) = nullptr;
    char* saved_prompt = nullptr;
};

bool ends_with(const std::string& text, const std::string& tail)
{
    // The size is compared first, since the subtraction would wrap round on a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using Lines = std::vector<std::string>;

TEST_F(PanelActions, LinesAndPromptByCode)
{
    // lines holds everything one click runs, in order: code 116 runs three commands, code 11 none.
    // prompt is checked both ways, so an action marked false must not end its output with the
    // prompt.
    struct Case {
        int code;
        Lines lines;
        bool prompt;
        const char* printed;  // a part of the output, or null; complaints show as "*** "
    };
    // The zoo pages advance by 64 knots, so codes 25 to 30 start at 64 (code - 25) + 1: 1 for code
    // 25 and 321 for code 30. Code 31 is left out because its line depends on the clicks before
    // it; it has a test of its own.
    const Case cases[] = {
        {3, {"knot"}, true, "*** Can't open file `"},  // a catalogue entry, not shipped here
        {4, {"knot 1"}, true, nullptr},
        {5, {"knot 2"}, true, nullptr},
        {6, {"knot 3"}, true, nullptr},
        {7, {"knot 4"}, true, nullptr},
        {8, {"knot special"}, true, nullptr},
        {10, {"spin 0 0 0"}, true, nullptr},  // no link: nothing to spin
        {11, {}, true, nullptr},              // the movie is off: no idle command
        {12, {}, true, "*** Click button again to reset `inc' sliders to zero."},
        {14, {"zoo"}, true, nullptr},  // without graphics the zoo says nothing
        {25, {"zoo 1 8"}, true, nullptr},
        {26, {"zoo 65 8"}, true, nullptr},
        {27, {"zoo 129 8"}, true, nullptr},
        {28, {"zoo 193 8"}, true, nullptr},
        {29, {"zoo 257 8"}, true, nullptr},
        {30, {"zoo 321 8"}, true, nullptr},
        {32, {"zoo torus 0 5"}, true, "\n\n\n\n\nA random selection of torus knots and links.\n"},
        {22, {}, false, nullptr},
        {33, {"undo"}, false, nullptr},
        {100, {}, true, nullptr},
        {114, {"twfix"}, false, nullptr},
        {115, {"force 2", "collision f"}, true, nullptr},
        {116, {"force 1", "collision a", "zero"}, true, nullptr},
        {117, {}, false, nullptr},
        {118, {}, false, nullptr},
        {119, {"alter"}, false, nullptr},
        {120, {"zero"}, true, nullptr},
        {121, {}, false, nullptr},
        {124, {"centre"}, false, nullptr},
        {125, {"pixaspect 1 1"}, true, nullptr},
        {13, {"reset"}, false, nullptr},
        {77, {}, true, nullptr},  // no action of its own
    };
    for (const Case& c : cases) {
        ActionRun r = run(panel_button_action, c.code);
        // reset restores the PostScript options through "psop" lines of its own.
        std::erase_if(r.lines, [](const std::string& l) { return l.rfind("psop ", 0) == 0; });
        EXPECT_EQ(r.lines, c.lines) << c.code;
        EXPECT_EQ(ends_with(r.printed, "QV> "), c.prompt) << c.code << ": " << r.printed;
        if (c.printed) {
            EXPECT_NE(r.printed.find(c.printed), std::string::npos) << c.code << ": " << r.printed;
        }
        // The code is remembered even when it has no action of its own, as with 77.
        EXPECT_EQ(last_panel_action, c.code);
    }
}

// The Forces menu's entry scales the link by the sketch tools' factor.
TEST_F(PanelActions, ScalingToTheSketchSizeUsesTheSketchFactor)
{
    // Bead 2 starts at (2, 2). The default factor 0.5 brings it to 1, and the second click works
    // on the link already scaled, so a factor of 4 gives 4.
    make_square_link(2);
    reset_sketch_parameters();
    run(panel_button_action, 118);
    EXPECT_DOUBLE_EQ(beads[2].x, 1);
    EXPECT_DOUBLE_EQ(beads[2].y, 1);
    sketch_scale_factor = 4;
    run(panel_button_action, 118);
    EXPECT_DOUBLE_EQ(beads[2].x, 4);
    // The factor is a global; resetting it also shows that 0.5 is the default the first click
    // used.
    reset_sketch_parameters();
    EXPECT_EQ(sketch_scale_factor, 0.5);
}

TEST_F(PanelActions, CatalogueLoadsWithAftwistOnThenRestored)
{
    // The flag is forced to 1 while the catalogue line runs and then gets its old value back.
    // Starting from 0 and from 1 tells a true restore from one that just clears or sets it. Code 3
    // fails to open its file here, and the flag comes back even so.
    params.aftwist = 0;
    run(panel_button_action, 3);
    EXPECT_EQ(aftwist_seen, std::vector<int>{1});
    EXPECT_EQ(params.aftwist, 0);
    params.aftwist = 1;
    run(panel_button_action, 4);
    EXPECT_EQ(aftwist_seen, std::vector<int>{1});
    EXPECT_EQ(params.aftwist, 1);
    params.aftwist = 0;
}

TEST_F(PanelActions, TorusCountsOnWhileRepeated)
{
    struct Case {
        int code;
        Lines lines;
        const char* heading;
    };
    // The order matters, since each repeated click moves on by 64: 1, 65, 129. Another button in
    // between, here 14, sends the count back to 1. The first row likewise needs the last action
    // before it to have been something other than 31.
    const Case cases[] = {
        {31, {"zoo torus 1 8"}, "First 64 torus knots in order of crossing number.\n"},
        {31, {"zoo torus 65 8"}, "Torus knots #65 to #128 in order of crossing number.\n"},
        {31, {"zoo torus 129 8"}, "Torus knots #129 to #192 in order of crossing number.\n"},
        {14, {"zoo"}, nullptr},
        {31, {"zoo torus 1 8"}, "First 64 torus knots in order of crossing number.\n"},
    };
    for (const Case& c : cases) {
        ActionRun r = run(panel_button_action, c.code);
        EXPECT_EQ(r.lines, c.lines);
        if (c.heading) {
            // The heading has to be at the very start of the output, after five empty lines, with
            // the hint for the next click right behind it.
            EXPECT_EQ(r.printed.rfind(std::string("\n\n\n\n\n") + c.heading +
                                          "Click button again to get next 64 torus knots.\n",
                                      0),
                      0u)
                << r.printed;
        }
    }
}

TEST_F(PanelActions, DrawingPresetsAndTranslation)
{
    // Each preset takes its radius from the one last used for its kind of drawing, so the 0.5 set
    // before each click must give way to 0.06 or 0.9.
    last_cylinder_radius = 0.06;
    last_tube_radius = 0.9;
    struct Case {
        int code;
        int mode_before, mode_after;
        double radius;
    };
    // A preset replaces the modes it competes with and leaves the others: 101 drops the smooth
    // tubes and points but keeps the force arrows, 102 drops the cylinders and large beads but
    // keeps the bead chain.
    const Case cases[] = {
        {101, DRAW_SMOOTH_TUBES | DRAW_POINTS | DRAW_FORCE_ARROWS,
         DRAW_FORCE_ARROWS | DRAW_CYLINDERS | DRAW_BEADS, 0.06},
        {102, DRAW_CYLINDERS | DRAW_LARGE_BEADS | DRAW_BEAD_CHAIN,
         DRAW_SMOOTH_TUBES | DRAW_BEAD_CHAIN, 0.9},
    };
    for (const Case& c : cases) {
        knot_drawing_mode = c.mode_before;
        params.cyl_rad = 0.5;
        run(panel_button_action, c.code);
        EXPECT_EQ(knot_drawing_mode, c.mode_after) << c.code;
        EXPECT_DOUBLE_EQ(params.cyl_rad, c.radius) << c.code;
    }
    params.trx = 1, params.try_ = 2, params.trz = 3;
    run(panel_button_action, 121);
    EXPECT_EQ(params.trx, 0);
    EXPECT_EQ(params.try_, 0);
    EXPECT_EQ(params.trz, 0);
    pixel_aspect_x = 2, pixel_aspect_y = 3;
    run(panel_button_action, 125);
    EXPECT_EQ(pixel_aspect_x, 1);
    EXPECT_EQ(pixel_aspect_y, 1);
    // Cleared first, so that the 1 found afterwards must come from the click.
    params.dirty = 0;
    run(panel_button_action, 120);
    EXPECT_EQ(params.dirty, 1);
    // The mode and radius are shared with the other tests, so they are put back by hand.
    knot_drawing_mode = 1;
    params.cyl_rad = 0.9;
}

TEST_F(PanelActions, AnchorDisplayFlipsOnlyWhileAnchoring)
{
    // Three clicks in turn: the first is ignored because anchoring is off, the second adds the
    // anchors and the third takes them away, with the smooth tubes untouched throughout.
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    params.anchor = 0;
    run(panel_button_action, 23);
    EXPECT_EQ(knot_drawing_mode, DRAW_SMOOTH_TUBES);
    params.anchor = 1;
    run(panel_button_action, 23);
    EXPECT_EQ(knot_drawing_mode, DRAW_SMOOTH_TUBES | DRAW_ANCHORS);
    run(panel_button_action, 23);
    EXPECT_EQ(knot_drawing_mode, DRAW_SMOOTH_TUBES);
    params.anchor = 0;
    knot_drawing_mode = 1;
}

TEST_F(PanelActions, PresetsOfTheRelaxation)
{
    // The letters of the collision commands end up as numbers: "collision a" gives mode 1 and
    // "collision f" gives mode 4.
    run(panel_button_action, 116);
    EXPECT_EQ(force_type, 1);
    EXPECT_EQ(collision_mode, 1);
    run(panel_button_action, 115);
    EXPECT_EQ(force_type, 2);
    EXPECT_EQ(collision_mode, 4);
    // Both values are spoilt first, so that code 100 has to set them itself; it does so without
    // running a command line.
    params.hooke = 7;
    force_type = 1;
    run(panel_button_action, 100);
    EXPECT_EQ(params.hooke, 1);
    EXPECT_EQ(force_type, 2);
}

// Kept outside the test so that the callbacks, which are lambdas without captures, can write to
// it.
std::vector<std::string> page_calls;

TEST_F(PanelActions, ResetEntersAModePageAgain)
{
    // The callbacks in force are saved and set again at the end, because the ones put in below
    // belong to this test.
    auto enter = panel_enter_callback, leave = panel_leave_callback;
    set_panel_enter_callback(
        [](uint32_t p, int32_t) { page_calls.push_back("enter " + std::to_string(p)); });
    set_panel_leave_callback(
        [](uint32_t p, int32_t) { page_calls.push_back("leave " + std::to_string(p)); });
    init_last_subpanel();
    struct Case {
        int shown;
        Lines calls;
    };
    // Reset goes from a mode page to page bit 1 and back, so each page is left and entered once:
    // for the sketch page that is leave 4, enter 1, leave 1, enter 4. The surface page is not
    // treated this way and sees no calls.
    const Case cases[] = {
        {CP_SKETCH, {"leave 4", "enter 1", "leave 1", "enter 4"}},
        {CP_EDIT, {"leave 128", "enter 1", "leave 1", "enter 128"}},
        {CP_TC, {"leave 16384", "enter 1", "leave 1", "enter 16384"}},
        {CP_SURF, {}},
    };
    for (const Case& c : cases) {
        select_panel_subpanel(page(c.shown), 1);
        // Selecting the page makes calls of its own, which are dropped here so that just those of
        // the reset are compared.
        page_calls.clear();
        run(panel_button_action, 13);
        EXPECT_EQ(page_calls, c.calls) << c.shown;
        EXPECT_EQ(current_panel, page(c.shown));
    }
    set_panel_enter_callback(enter);
    set_panel_leave_callback(leave);
}

TEST_F(PanelActions, ForcesMenuReachesTheActions)
{
    // The menu calls the action through this pointer, so it has to hold the very function the
    // panel's buttons use.
    ASSERT_EQ(address(panel_button_action_hook), address(panel_button_action));
}

// The hints are counted over all the information buttons together: five clicks on code 0 use them
// up, and the sixth, on a different button, prints none. The count lasts as long as the process,
// so this test has to come before others that use up hints.
TEST_F(PanelActions, InformationButtonsHintFiveTimes)
{
    for (int i = 1; i <= 6; ++i) {
        ActionRun r = run(info_button_action, i == 6 ? 12 : 0);
        const char* command = i == 6 ? "alex -1" : "writhe";
        EXPECT_EQ(r.lines, Lines{command}) << i;
        std::string hint = std::string("\n\n\nClicking that button is equivalent to entering `") +
                           command + "' into the Command Window\n\n";
        EXPECT_EQ(r.printed.rfind(hint, 0) == 0, i <= 5) << i << ": " << r.printed;
    }
    struct Case {
        int code;
        const char* line;
    };
    // Code 9 is missing because its line depends on the preferences folder; it is tested
    // separately. By now the hints are spent, so none of these may print one.
    const Case cases[] = {{1, "homfly"},  {2, "alex"},   {3, "lnknum"}, {4, "length"},
                          {5, "angle"},   {6, "thick"},  {7, "energy"}, {8, "dowker"},
                          {10, "acn"},    {11, "abn"},   {12, "alex -1"}};
    for (const Case& c : cases) {
        ActionRun r = run(info_button_action, c.code);
        EXPECT_EQ(r.lines, Lines{c.line}) << c.code;
        EXPECT_EQ(r.printed.find("Clicking that button"), std::string::npos) << c.code;
    }
    // Codes outside the known range, below as well as above, run nothing.
    for (int code : {-1, 13, 40})
        EXPECT_EQ(run(info_button_action, code).lines, Lines{}) << code;
}

TEST_F(PanelActions, PreferencesOpensTheStartUpScript)
{
    TestFolder home;
    ASSERT_FALSE(home.path().empty());
    const char* saved_home = user_home;
    // A borrowed pointer into the temporary folder's path; the old one has to be back before that
    // folder goes out of scope.
    user_home = home.path().c_str();
    ASSERT_TRUE(open_preferences_folder());
    ASSERT_NE(preferences_folder(), nullptr);
    ActionRun r = run(info_button_action, 9);
    // The hook notes this line without running it, so no viewer opens and the file itself need not
    // exist.
    EXPECT_EQ(r.lines, Lines{"www file " + std::string(preferences_folder()) + "/quorvanerc.qvs"});
    user_home = saved_home;
}

// ---- the Main page's callbacks ----

TEST(MainPageCallbacks, DrawingModeGroupsStayExclusive)
{
    // There are two exclusive groups: S, C, V and L for the tubes, b, B and P for the beads. F
    // belongs to neither.
    const int S = DRAW_SMOOTH_TUBES, C = DRAW_CYLINDERS, V = DRAW_MITRED_CYLINDERS,
              L = DRAW_LINES, b = DRAW_BEADS, B = DRAW_LARGE_BEADS, P = DRAW_POINTS,
              F = DRAW_FORCE_ARROWS;
    struct Case {
        int old_value, value, result;
    };
    // A bit present in the new value but not in the old is the box just ticked, and it clears the
    // rest of its own group. Ticking B with S, b and P set clears b and P and keeps S, which is in
    // the other group.
    const Case cases[] = {
        {S | C | V, S | C | V | L, L},          // lines clear the tubes
        {S | b | P, S | b | P | B, S | B},      // Beads clear beads and points
        {B | P, B | P | b, b},                  // beads clear Beads and points
        {b | B, b | B | P, P},                  // points clear beads and Beads
        {S | L, S | L | C, C},                  // cylinders clear the rest
        {C | V | L, C | V | L | S, S},          // smooth likewise
        {S | C | L, S | C | L | V, V},          // and Vcylinders
        {S | b, S | b | F, S | b | F},          // forces belong to no group
        {S | C | b, S | b, S | b},              // switching off clears nothing
        {L | b, L | b | C | B, C | B},          // one of each group at once
        {0, L | S, L},                          // two of a group: the first match wins
    };
    for (const Case& c : cases) {
        // The callback corrects the value in place, so it works on a copy and the table's own
        // number stays whole for the message.
        int value = c.value;
        main_draw_toggles_changed(c.old_value, &value);
        EXPECT_EQ(value, c.result) << std::hex << c.old_value << " to " << c.value;
    }
}

TEST(MainPageCallbacks, TubeCountsKeptInRange)
{
    struct Case {
        int ncurve, nsegments, ncurve_after, nsegments_after;
    };
    // The upper limit of nsegments is the size the rings were made for, so there has to be one; if
    // something has set it already, that size is kept.
    if (tube_rings.max_nseg == 0)
        set_max_nseg(40);  // as start-up does
    const int most = tube_rings.max_nseg;
    // ncurve is raised to at least 1 and nsegments is held between 2 and the ring limit. Values
    // already in range, such as 5 and 4, pass unchanged even when the other count is corrected.
    const Case cases[] = {
        {0, 1, 1, 2},
        {-3, 5, 1, 5},
        {4, most + 10, 4, most},
    };
    for (const Case& c : cases) {
        params.ncurve = c.ncurve;
        params.nsegments = c.nsegments;
        tube_counts_changed();
        EXPECT_EQ(params.ncurve, c.ncurve_after);
        EXPECT_EQ(params.nsegments, c.nsegments_after);
    }
    params.ncurve = 3;
    params.nsegments = 12;
}

TEST(MainPageCallbacks, DrawStylesAndMessages)
{
    struct Case {
        int code;
        const char* function;
        const char* printed;
    };
    const Case cases[] = {
        {0, "normal", ""},  {1, "spectrum", ""}, {2, "flat", ""},  {3, "broke", ""},
        {4, "sbroke", ""},
        {5, "skipping", "Use parameters i, j, and k with the constraint that i + j + k > 0.\n"},
        {6, "anorm", ""},   {7, "hflat", ""},
    };
    params.i = 1;  // skipping takes every i-th ring; 0 would be refused
    for (const Case& c : cases) {
        // Set to the blended offset before each style, so that finding the normal one afterwards
        // shows that every style puts it back.
        broken_offset_function = blend_broken_offset;
        params.dirty = 0;
        testing::internal::CaptureStdout();
        set_draw_style(c.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.code;
        EXPECT_STREQ(draw_function_name, c.function);
        EXPECT_EQ(broken_offset_function, normal_broken_offset) << c.code;
        EXPECT_EQ(params.dirty, 1) << c.code;
    }
    set_draw_function("normal");
    params.i = 0;

    testing::internal::CaptureStdout();
    // The advice is printed when the box is switched, on a line of its own after two empty ones;
    // the old value comes first and the bound variable second.
    progressive_changed(0, &zoo_scissor);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n *** If part of the zoo is missing (you see only every second knot or none at "
              "all)\n     then try changing the `progressive' option.\n");
    // Starts from 0 so that the 1 can come from nothing but the scale slider's callback.
    view_matrices_state = 0;
    scale_slider_changed();
    EXPECT_EQ(view_matrices_state, 1);
}

}  // namespace

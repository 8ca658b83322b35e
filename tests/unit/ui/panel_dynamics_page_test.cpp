// The Dynamics page without a window: every object it makes (force rows,
// the relaxation block on Main and on Dynamics, the step sliders) against
// its table, and what its buttons and sliders do: the go toggle, dbeads'
// command line, the anchors toggle kept from outside, and the max-dr
// warning.
#include "ui/panel_dynamics_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/relax.h"
#include "knot/drawing_styles.h"
#include "analysis/relax_drivers.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/unit/ui/panel_page_table.h"
#include "ui/modes.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_pages.h"

namespace {

// Masks of the two panels that carry a copy of the relaxation block. Lookups by label pass one of
// them to pick the copy, since both copies use the same labels.
constexpr uint32_t MAIN = 1;
constexpr uint32_t DYNA = 4096;
constexpr int H = SLIDER_HORIZONTAL;

// Reduced to plain addresses so that one table field can hold the callbacks of sliders and buttons
// alike.
const void* const REDRAW = callback_address(post_redisplay_if_dirty);
const void* const ACTION = callback_address(panel_button_action);
const void* const CHECK = callback_address(max_dr_close_check);

// Prepares every test alike, with the bounds set before the page is built in them. Only the first
// build adds objects; later ones find the page present, so widgets and program variables carry
// over from test to test. A test that depends on a starting value has to set it itself.
struct DynamicsPage : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        set_standard_panel_bounds();
        build_dynamics_page();
    }
    void TearDown() override
    {
        echo_commands = 0;
        // A press of go leaves a relaxation pending; clearing both variables keeps it from
        // reaching the next test.
        relaxing = 0;
        relax_steps_left = 0;
    }
};

// Expected sliders share the height 10 and the subpanel 1; what differs is passed in. The bound
// address and the callback are compared as pointers, with null for a slider that calls nothing.
ExpectedObject slider(const char* text, uint32_t panels, double x, double y, double width,
                      const void* bound, double min, double max, int flags, const void* callback)
{
    return {Kind::slider, text, panels, 1, x, y, width, 10, bound, callback, 0, min, max, flags};
}

// The code tells buttons apart that share panel_button_action. A button with a callback of its
// own, such as dbeads, has 0.
ExpectedObject push(const char* text, uint32_t panels, double x, double y, double width,
                    const void* callback, int code)
{
    return {Kind::push, text, panels, 1, x, y, width, 10, nullptr, callback, code};
}

// An on/off box is a radio on the Dynamics panel, 8 high instead of 10 and without a callback: a
// click only changes the bound variable.
ExpectedObject check_box(const char* text, double x, double y, double width, const int* bound)
{
    return {Kind::radio, text, DYNA, 1, x, y, width, 8, bound, nullptr, 1};
}

ExpectedObject label(const char* text, uint32_t panels, double x, double y, double width)
{
    return {Kind::label, text, panels, 1, x, y, width, 10, nullptr, nullptr, 0};
}

// The address of the state the Hide/Show button itself holds, so the table can name it without
// knowing the variable. Null when there is no such button, which makes the table comparison fail
// instead of crashing here.
const int* anchor_state()
{
    PanelObject* o = dynamics_anchor_button();
    return o ? o->widget.button->state : nullptr;
}

// A force row's slider: 127 wide at x 29.
ExpectedObject force_slider(const char* text, double y, const double* bound, double min,
                            double max, int scale)
{
    return slider(text, DYNA, 29, y, 127, bound, min, max, H | scale, REDRAW);
}

// Adds the rows of one copy of the relaxation block, moved up by dy. Both copies bind the same
// variables, so a change made on one panel also shows on the other. With dy 0 the go toggle lies
// at y 64, with 31 at y 95.
void append_relaxation_block(std::vector<ExpectedObject>& table, uint32_t mask, double dy)
{
    // The go toggle's code, 2000000000, is also the number of steps left that the GoToggle test
    // finds after a press has started relaxation.
    const std::vector<ExpectedObject> block = {
        {Kind::toggle, "go 0|go", mask, 1, 4, 64 + dy, 22.652, 14, &relaxing,
         callback_address(go_button), 2000000000},
        push("A", mask, 117.8, 73 + dy, 16.180, ACTION, 115),
        push("B", mask, 117.8, 58 + dy, 16.180, ACTION, 116),
        push("Init", mask, 140.8, 73 + dy, 16.180, ACTION, 100),
        push("zero", mask, 140.8, 58 + dy, 16.180, ACTION, 120),
        {Kind::radio, " Undamped| Damped | ??", mask, 1, 34, 61 + dy, 30, 20, &force_type,
         nullptr, 0},
        {Kind::radio, " Collide| ?? | No Collide", mask, 1, 74, 61 + dy, 30, 20, &collision_mode,
         nullptr, 0},
        slider(" dstep", mask, 4, 46 + dy, 152, &params.dstep, 1, 102, H | SLIDER_POWER, REDRAW),
        push("dbeads", mask, 4, 34 + dy, 16.180, SOME_CALLBACK, 0),
        slider(" stusplit", mask, 29, 34 + dy, 127, &params.stusplit, 0, 60, H | SLIDER_LINEAR,
               nullptr),
        slider(" dbmin", mask, 4, 22 + dy, 74, &params.dbmin, 3, 8, H | SLIDER_LINEAR, nullptr),
        slider(" dbfail", mask, 82, 22 + dy, 74, &params.dbfail, 10, 102, H | SLIDER_LINEAR,
               nullptr),
    };
    table.insert(table.end(), block.begin(), block.end());
}

// The expected page in creation order. Call it only after build_dynamics_page, because the
// Hide/Show row takes its binding from the finished button.
std::vector<ExpectedObject> dynamics_table()
{
    // Force rows are 12 apart, from y 263 down to 119, with the on/off box at x 4 and the slider
    // at x 29. The rows at 251 and 215 hold a second slider for the force above and so have no
    // box; the anchor row at 167 has buttons instead of a slider.
    std::vector<ExpectedObject> table = {
        label("Dynamics", DYNA, 4, 275, 40),
        check_box(" elec ", 4, 263, 8, &params.elecforce),
        force_slider(" charge", 263, &params.charge, 0.13, 30, SLIDER_LOG),
        force_slider(" power", 251, &params.power, 1, 6, SLIDER_LINEAR),
        check_box(" mech ", 4, 239, 8, &params.mechforce),
        force_slider(" hooke", 239, &params.hooke, 0.066, 30, SLIDER_LOG),
        check_box(" amech", 4, 227, 8, &params.amechforce),
        force_slider(" spring", 227, &params.spring_length, 0, 4, SLIDER_LINEAR),
        force_slider(" amfpower", 215, &params.amfpower, 0.4, 5, SLIDER_LINEAR),
        check_box(" symm ", 4, 203, 8, &params.symmforce),
        force_slider(" syfmag", 203, &params.syfmag, 0.05, 10, SLIDER_LOG),
        check_box(" velfo ", 4, 191, 8, &params.velforce),
        force_slider(" velmag", 191, &params.velmag, 0, 0.8, SLIDER_LINEAR),
        check_box(" grav ", 4, 179, 8, &params.gravity),
        force_slider(" grastr", 179, &params.grastrength, 0.005, 1, SLIDER_LOG),
        check_box(" anch ", 4, 167, 8, &params.anchor),
        check_box(" ancauto", 129, 167, 12, &params.ancauto),
        push("anch", DYNA, 40, 167, 16.180, ACTION, 22),
        label("set anchors", DYNA, 65, 167, 50),
        {Kind::toggle, "Hide|Show", DYNA, 1, 104, 167, 16.180, 10, anchor_state(), ACTION, 23},
        force_slider(" ancmag", 155, &params.ancmag, 0.01, 3, SLIDER_LOG),
        check_box(" therm", 4, 143, 8, &params.thermalforce),
        force_slider(" thfstr", 143, &params.thfstrength, 0.005, 1, SLIDER_LOG),
        check_box(" tanf", 4, 131, 8, &params.tanforce),
        force_slider(" tanmag", 131, &params.tanmag, 0.005, 9, SLIDER_LOG),
        check_box(" drag", 4, 119, 8, &params.drag),
        force_slider(" dragmag", 119, &params.dragmag, 0.2, 15, SLIDER_LOG),
        label("Dynamics", MAIN, 4, 88, 40),
    };
    append_relaxation_block(table, MAIN, 0);
    // Raised by 31, the block's lowest row moves from 22 to 53. That leaves the rows at 41 and 29
    // free for the step sliders below.
    append_relaxation_block(table, DYNA, 31);
    const int wheel = H | SLIDER_LOG | SLIDER_WHEEL;
    // Both sliders run the same check, because raising max-dr and lowering close can each break
    // the relation between the two.
    table.push_back(slider(" max-dr", DYNA, 4, 41, 74, &params.max_dr, 0.01, 2, wheel, CHECK));
    table.push_back(slider(" close", DYNA, 82, 41, 74, &params.close, 0.01, 2, wheel, CHECK));
    table.push_back(slider(" tinc", DYNA, 4, 29, 152, &params.tinc, 0.13, 30, H | SLIDER_LOG,
                           REDRAW));
    return table;
}

// The label a button shows for its state.
std::string shown_label(const PanelObject* o)
{
    // The on label belongs to a nonzero state. In the table's spelling it stands first, so
    // "Hide|Show" shows Hide at 1 and Show at 0.
    const Button& b = *o->widget.button;
    return *b.state ? b.on_label : b.off_label;
}

// Returns what f writes to standard output. GoogleTest allows one such capture at a time, so f
// must not start its own.
std::string printed_by(void (*f)())
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(DynamicsPage, ObjectsInOrder)
{
    const std::vector<ExpectedObject> table = dynamics_table();
    expect_object_run(table.data(), table.size());
    PanelObject* tail = panel_objects.tail;
    // The fixture builds the page before every test, so a build that added objects again would
    // duplicate the whole page.
    build_dynamics_page();
    EXPECT_EQ(panel_objects.tail, tail) << "built once";
}

TEST_F(DynamicsPage, GoColoursAndDstepPower)
{
    for (uint32_t mask : {MAIN, DYNA}) {
        PanelObject* go = find_panel_object("go 0|go", mask);
        ASSERT_NE(go, nullptr) << mask;
        // While running, go has a colour of its own; when stopped it must look like any ordinary
        // button.
        EXPECT_EQ(go->widget.button->on_colour, panel_rgba(0x00, 0xbb, 0x33)) << mask;
        EXPECT_EQ(go->widget.button->off_colour, panel_colours.button) << mask;
        PanelObject* dstep = find_panel_object(" dstep", mask);
        ASSERT_NE(dstep, nullptr) << mask;
        // The exponent that goes with the SLIDER_POWER scale in the table.
        EXPECT_DOUBLE_EQ(dstep->widget.slider->power, 2) << mask;
    }
}

// Each press flips relaxing and hands it to the relaxation starter.
TEST_F(DynamicsPage, GoToggle)
{
    struct Case {
        uint32_t mask;
        int relaxing_after;
        int steps_left;
        const char* shown;
    };
    // The rows form one sequence: each press starts from the state the previous one left. In the
    // last two, relaxation is started on Main and stopped on Dynamics.
    const Case cases[] = {
        {DYNA, 1, 2000000000, "go 0"},
        {DYNA, 0, 0, "go"},
        {MAIN, 1, 2000000000, "go 0"},
        {DYNA, 0, 0, "go"},  // the other copy stops it: both show the one variable
    };
    for (const Case& c : cases) {
        PanelObject* go = find_panel_object("go 0|go", c.mask);
        ASSERT_NE(go, nullptr);
        // The output is captured only to keep it out of the test log.
        testing::internal::CaptureStdout();
        activate_button(go);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(relaxing, c.relaxing_after) << c.mask;
        EXPECT_EQ(relax_steps_left, c.steps_left) << c.mask;
        EXPECT_EQ(shown_label(go), c.shown) << c.mask;
        // Looked up on Main whichever copy was pressed, so a press on Dynamics must change the
        // label there too.
        EXPECT_EQ(shown_label(find_panel_object("go 0|go", MAIN)), c.shown) << c.mask;
    }
}

TEST_F(DynamicsPage, DbeadsRunsItsLine)
{
    for (uint32_t mask : {MAIN, DYNA}) {
        PanelObject* dbeads = find_panel_object("dbeads", mask);
        ASSERT_NE(dbeads, nullptr);
        std::string out = echoed_output([&] { activate_button(dbeads); });
        // The line breaks on both sides make this match the whole line rather than part of a
        // longer one.
        EXPECT_NE(out.find("\ndel downto 0\n"), std::string::npos) << out;
    }
}

// The lines of the output that are one of the wanted lines, in order.
std::vector<std::string> lines_among(const std::string& out, const std::vector<std::string>& wanted)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a line break runs to the end of the text; start then becomes size +
        // 1 and the loop ends. For "zero\n" the line is "zero", start becomes 5, the size, and
        // nothing more is read.
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(start, end - start);
        for (const std::string& w : wanted)
            if (line == w)
                found.push_back(line);
        start = end + 1;
    }
    return found;
}

// The presets run their command lines (shown by -echo) on both copies.
TEST_F(DynamicsPage, PresetButtonsRunTheirLines)
{
    // Only these lines are looked for, so other output of a press does not disturb the comparison.
    const std::vector<std::string> commands = {"force 1", "force 2", "collision a",
                                               "collision f", "zero"};
    struct Case {
        const char* button;
        int force_before, collisions_before;
        std::vector<std::string> lines;
        int force_after, collisions_after;
    };
    // The starting values differ from the expected ones wherever a button must change them, so a
    // button that did nothing would fail. "zero" must leave both alone. "Init" reaches 2 and 4
    // without any of the listed lines, hence its empty list.
    const Case cases[] = {
        {"A", 1, 1, {"force 2", "collision f"}, 2, 4},
        {"B", 2, 4, {"force 1", "collision a", "zero"}, 1, 1},
        {"zero", 2, 4, {"zero"}, 2, 4},
        {"Init", 1, 1, {}, 2, 4},  // the defaults, set directly
    };
    for (uint32_t mask : {DYNA, MAIN}) {
        for (const Case& c : cases) {
            PanelObject* o = find_panel_object(c.button, mask);
            ASSERT_NE(o, nullptr) << c.button;
            // Set anew for each case, which makes the cases independent of their order and of the
            // panel.
            force_type = c.force_before;
            collision_mode = c.collisions_before;
            std::string out = echoed_output([&] { activate_button(o); });
            // The lists must be equal, so an extra or repeated command fails as much as a missing
            // one.
            EXPECT_EQ(lines_among(out, commands), c.lines) << c.button << " on " << mask;
            EXPECT_EQ(force_type, c.force_after) << c.button;
            EXPECT_EQ(collision_mode, c.collisions_after) << c.button;
        }
    }
}

// Hide / Show flips the anchor display while anchoring is on; the pre-draw
// callback then shows the toggle's state from the two.
TEST_F(DynamicsPage, AnchorsToggleFlipsTheDisplay)
{
    PanelObject* toggle = dynamics_anchor_button();
    ASSERT_NE(toggle, nullptr);
    struct Case {
        int anchor;
        int shown_before;
        int shown_after;
        const char* label;
    };
    // The label is Hide only when anchoring is on and the anchors are drawn. In the last row the
    // drawing bit is set, yet the label is Show because anchoring is off, and the press leaves the
    // bit as it was.
    const Case cases[] = {
        {1, 0, DRAW_ANCHORS, "Hide"},
        {1, DRAW_ANCHORS, 0, "Show"},
        {0, 0, 0, "Show"},  // without anchoring nothing changes
        {0, DRAW_ANCHORS, DRAW_ANCHORS, "Show"},
    };
    int saved_mode = knot_drawing_mode;
    for (const Case& c : cases) {
        params.anchor = c.anchor;
        // Replaces the anchor bit alone; the other drawing bits stay as they were.
        knot_drawing_mode = (saved_mode & ~DRAW_ANCHORS) | c.shown_before;
        // Brings the toggle in line with the variables just set, before the press. The second
        // call, after the press, picks up what the press changed.
        page_predraw(DYNA);
        activate_button(toggle);
        EXPECT_EQ(knot_drawing_mode & DRAW_ANCHORS, c.shown_after) << c.anchor << c.shown_before;
        page_predraw(DYNA);
        EXPECT_EQ(shown_label(toggle), c.label) << c.anchor << c.shown_before;
    }
    // The drawing mode belongs to the whole program, so the value from before the loop is put
    // back.
    knot_drawing_mode = saved_mode;
    params.anchor = 0;
}

// The page's pre-draw callback sets the toggle's state; the label follows it.
TEST_F(DynamicsPage, AnchorsToggleShowsItsState)
{
    PanelObject* toggle = dynamics_anchor_button();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle, find_panel_object("Hide|Show", DYNA));
    // The state is written through the button's own pointer, with no press or callback involved.
    // The run 1, 0, 1 passes through the change in both directions.
    for (int state : {1, 0, 1}) {
        *toggle->widget.button->state = state;
        EXPECT_EQ(shown_label(toggle), state ? "Hide" : "Show");
    }
    *toggle->widget.button->state = 0;
}

TEST_F(DynamicsPage, MaxDrWarning)
{
    const std::string warning =
        " *** Quorvane cannot maintain knot type during relaxation if max-dr >= close\n";
    const std::string relief = "\n *** relationship between max-dr and close is now satisfactory\n";
    struct Case {
        int collisions;
        double max_dr, close;
        std::string printed;
    };
    // The check remembers that it has warned, so the rows depend on their order. It warns when
    // max-dr first exceeds 0.995 * close, stays silent while that lasts, and prints the relief
    // once when it ends. With close at 1, 0.995 still counts as satisfactory and 0.9951 does not.
    // Mode 1 prints nothing and keeps the memory: the warning given in mode 2 is answered by the
    // relief only when mode 4 returns.
    const Case cases[] = {
        {4, 0.5, 1, ""},
        {4, 1.5, 1, warning},
        {4, 1.8, 1, ""},          // once only
        {4, 0.995, 1, relief},    // not above 0.995 close
        {4, 0.5, 1, ""},
        {4, 0.9951, 1, warning},  // just above
        {4, 0.5, 1, relief},
        {1, 1.5, 1, ""},          // collisions allowed: never a word
        {2, 1.5, 1, warning},
        {1, 0.5, 1, ""},          // the flag stays while collisions are allowed
        {4, 0.5, 1, relief},
        {4, 0.5, 0.4, warning},   // close lowered below max-dr
    };
    collision_mode = 4;
    params.max_dr = 0.1;
    params.close = 1;
    // With 0.1 against 1 the relation holds, so this call ends any warning an earlier test left.
    // Its output is dropped, since it may be the relief.
    printed_by(max_dr_close_check);  // the flag clear
    int step = 0;
    for (const Case& c : cases) {
        collision_mode = c.collisions;
        params.max_dr = c.max_dr;
        params.close = c.close;
        EXPECT_EQ(printed_by(max_dr_close_check), c.printed) << "step " << step;
        ++step;
    }
    collision_mode = 4;
}

// Dragging the max-dr wheel past close warns through its callback.
TEST_F(DynamicsPage, MaxDrSliderWarns)
{
    collision_mode = 4;
    params.max_dr = 0.1;
    params.close = 0.5;
    // Without this call a warning left over from an earlier test would keep the drag below silent.
    printed_by(max_dr_close_check);
    PanelObject* o = find_panel_object(" max-dr", DYNA);
    ASSERT_NE(o, nullptr);
    Slider& s = *o->widget.slider;
    // Done before the thumb's coordinates are read as the starting point of the drag.
    update_slider(s);
    double last_x = s.thumb_x, last_y = s.thumb_y;
    testing::internal::CaptureStdout();
    // Dragging to the end of the track gives the slider's maximum, 2, far above 0.995 * 0.5 =
    // 0.4975, so the callback must warn.
    drag_slider(s, s.thumb_end_x, last_y, &last_x, &last_y);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(params.max_dr, 2, 1e-9);
    EXPECT_EQ(out, " *** Quorvane cannot maintain knot type during relaxation if max-dr >= close\n");
    params.max_dr = 0.1;
    // With max-dr back at 0.1 this call clears the remembered warning and swallows the relief, so
    // neither reaches a later test.
    printed_by(max_dr_close_check);
}

// The Edit page and `edit` without a window: every object against its table,
// entering and leaving (mode 3 and back, the grab tool turned into move, the
// silent first report), the constraint radios and their reports, the tool
// radio's refusal, the add-loop boxes and region sliders enabling each
// other, the offset report, the show boxes' redraw, and `edit`'s pairs.
#include "ui/edit_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/display.h"
#include "render/display_extras.h"
#include "render/scenery_scale.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/unit/ui/panel_page_table.h"
#include "ui/edit.h"
#include "ui/modes.h"
#include "ui/panel_main_page.h"
#include "ui/panel_pages.h"
#include "ui/picking.h"

namespace {

// Panel mask shared by the rows of the table below. edit_object() also filters on it, so an object
// of another page with the same text and height is not picked up by mistake.
constexpr uint32_t EDIT = 0x80;
constexpr int LIN = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

// Callbacks are kept as plain addresses because slider, radio and button callbacks differ in
// signature, and the table has one field to compare them in.
const void* const IF_DIRTY = callback_address(post_redisplay_if_dirty);
const void* const TUBES = callback_address(tube_counts_changed);

// The page is built once per process: build_edit_page() adds nothing on a second call, so the
// tests share one set of panel objects. A test that changes an enabled flag or a bound global can
// therefore affect the tests after it, which is why several of them put values back at their end.
struct EditPage : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        // The bounds are set before the page is built, since the coordinates in edit_table() hold
        // for these standard bounds.
        set_standard_panel_bounds();
        build_edit_page();
        // These two are program globals that the tests below overwrite, so each test starts again
        // from no constraint and the move tool.
        movement_constraint = CONSTRAINT_NONE;
        default_edit_tool = EDIT_TOOL_MOVE;
    }
};

// Labels have a fixed 40 by 10 box and neither a bound variable nor a callback.
ExpectedObject label(const char* text, double x, double y)
{
    return {Kind::label, text, EDIT, 1, x, y, 40, 10, nullptr, nullptr, 0};
}

// Slider height is fixed at 10. The trailing min, max and flags are fields the other row builders
// leave at their defaults, and the 0 before them fills the style field.
ExpectedObject slider(const char* text, double x, double y, double width, const void* bound,
                      const void* callback, double min, double max, int flags)
{
    return {Kind::slider, text, EDIT, 1, x, y, width, 10, bound, callback, 0, min, max, flags};
}

// The items of one radio are joined by `|`, and h covers all of them: six items at 6.857 each give
// 41.142. Style 0 is used for the rows where one item is chosen, style 1 for the on/off boxes and
// for the show lists, where several items can be on together.
ExpectedObject radio(const char* items, double x, double y, double w, double h, const void* bound,
                     const void* callback, int style)
{
    return {Kind::radio, items, EDIT, 1, x, y, w, h, bound, callback, style};
}

// Taking a RadioCallback parameter gives the function name a definite type before its address is
// erased for the comparison.
const void* cb(RadioCallback f)
{
    return callback_address(f);
}

const std::vector<ExpectedObject>& edit_table()
{
    static const std::vector<ExpectedObject> table = {
        label("Edit", 4, 275),
        label("Region of", 4, 260),
        slider(" roisize", 30, 263, 126, &params.roisize, nullptr, 0, 15, LIN),
        label("influence", 4, 254),
        slider(" roidecay", 30, 251, 126, &params.roidecay, nullptr, 0.05, 1, LOG),
        radio(" move components| move beads", 4, 234, 5, 15, &move_mode, cb(enable_region_sliders), 0),
        radio(" prohibit unsafeness", 59, 242, 7, 7, &prohibit_unsafe, nullptr, 1),
        radio(" join open ends", 59, 234, 7, 7, &join_open_ends, nullptr, 1),
        label("Default operation:", 4, 223),
        radio(" move bead/cyl - m| del bead/cyl - d| split cyl - s| add loop - u| length/angle - a|"
              " flex bead - f",
              4, 181.858, 6.857, 41.142, &default_edit_tool, cb(choose_edit_tool), 0),
        radio(" pivot - p| crankshaft - k| swirl - i| change xing - x", 4, 154.43, 6.857, 27.428,
              nullptr, cb(choose_edit_tool), 0),
        label("Show:", 54.666666666666664, 223),
        radio(" help text| cylinder length| position| comp. handles| edge angle| turning angle",
              54.666666666666664, 181.858, 6.857, 41.142, &edit_show_flags, cb(show_flags_changed), 1),
        label("Movement constraint:", 105.33333333333333, 223),
        radio(" none| x| y| z| r", 105.33333333333333, 188.715, 6.857, 34.285,
              &constraint_direction_choice, cb(choose_constraint_direction), 0),
        radio(" xy| yz| zx", 119.04733333333333, 195.572, 6.857, 20.571, &constraint_plane_choice,
              cb(choose_constraint_plane), 0),
        label("Add loop constraints:", 4, 144.8302),
        radio(" fix at", 5, 132.8302, 7, 7, &fix_bead_count, cb(loop_bead_count_fixed), 1),
        slider(" Nbead", 25, 132.8302, 131, &loop_bead_count, nullptr, 3, 22, LOG),
        radio(" fix at", 5, 120.8302, 7, 7, &fix_edge_length, cb(loop_edge_length_fixed), 1),
        slider(" Edge len", 25, 120.8302, 131, &loop_edge_length, nullptr, 0.3, 5, LOG),
        radio(" abso| frac", 4, 105.3302, 6.857, 13.714, &loop_offset_mode,
              cb(report_loop_offset_mode), 0),
        slider(" offset", 25, 106.8302, 131, &loop_offset, nullptr, -2, 2, LIN),
        label("Display", 4, 94.8302),
        {Kind::push, "smooth tubes", EDIT, 1, 4, 82.8302, 35, 10, nullptr,
         callback_address(panel_button_action), 102},
        {Kind::push, "beads & cyls", EDIT, 1, 43, 82.8302, 35, 10, nullptr,
         callback_address(panel_button_action), 101},
        radio(" change to b & c when editing", 84, 82.8302, 7, 7, &beads_and_cylinders_when_editing,
              nullptr, 1),
        slider(" scale", 50, 68.8302, 106, &params.scale, IF_DIRTY, 0.1, 2, LOG),
        slider(" ncur", 50, 56.8302, 106, &params.ncurve, TUBES, 1, 10, LIN),
        slider(" nseg", 50, 44.8302, 106, &params.nsegments, TUBES, 3, 12, LIN),
        slider(" cyl-rad", 50, 32.8302, 106, &params.cyl_rad, IF_DIRTY, 0.02, 2, LOG),
        slider(" bead-rad", 50, 20.8302, 106, &params.bead_radius, IF_DIRTY, 0.01, 1, LOG),
        slider(" scenery", 50, 8.8302, 106, &scenery_display_scale,
               callback_address(redraw_view_window), 0.25, 4, LOG),
        radio(" labels| axes| grid| orientation| attitude| tholders| energy| euler| acn| rog| sphere",
              4, 2.6892, 30, 75.427, &special_mode, cb(show_items_changed), 1),
    };
    return table;
}

// Finds an object of the page by its text and its y. Text alone is not enough: the two ` fix at`
// boxes differ only in height, 132.8302 against 120.8302. The y is compared exactly, so callers
// pass the same literals as the table. The result is null when nothing matches, which callers
// assert against before using it.
PanelObject* edit_object(const char* text, double y)
{
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->panel_mask == EDIT && object_text(o) == text) {
            // The y is stored in a different member for each kind: a slider is placed by its outer
            // box, a radio by its own box, and the remaining kinds are read through the button.
            double oy = o->kind == PANEL_SLIDER ? o->widget.slider->outer_box.y
                        : o->kind == PANEL_RADIO ? o->widget.radio->box.y
                                                 : o->widget.button->box.y;
            if (oy == y)
                return o;
        }
    return nullptr;
}

// Runs a radio callback as the panel would, with the previous value and a pointer to the new one,
// and returns what it wrote to stdout. The callback may change *value, so callers can check it
// afterwards. Stderr is not captured here.
std::string printed(void (*f)(int, int*), int old_value, int* value)
{
    testing::internal::CaptureStdout();
    f(old_value, value);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(EditPage, ObjectsInOrder)
{
    std::vector<ExpectedObject> rows = edit_table();
    std::vector<PanelObject*> made = object_run(rows.data(), rows.size());
    // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(made.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectedObject e = rows[i];
        if (!e.bound)  // the disabled radio keeps a value of its own
            e.bound = made[i]->widget.radio->value;
        // Three objects start disabled: the two ` fix at` boxes and the radio in row 10. Each is
        // switched on for the comparison with its enabled row and then off again, since the object
        // lives on for the other tests.
        if (std::string(e.text) == " fix at" || i == 10) {
            EXPECT_EQ(made[i]->enabled, 0) << e.text << " starts disabled";
            made[i]->enabled = 1;
            expect_panel_object(made[i], e);
            made[i]->enabled = 0;
        } else {
            expect_panel_object(made[i], e);
        }
    }
    PanelObject* tail = panel_objects.tail;
    // An unchanged tail shows that the second call appended nothing. SetUp depends on this, as it
    // calls the builder before each test.
    build_edit_page();
    EXPECT_EQ(panel_objects.tail, tail) << "built once";
}

// Entering puts the view into mode 3, turns a grab tool into move and
// reports the constraint silently the first time; leaving restores the mode.
TEST_F(EditPage, EnterAndLeave)
{
    // Starts from a mode other than the page's own, so that both the switch on entering and the
    // return on leaving are visible.
    interaction_mode = 0;
    default_edit_tool = EDIT_TOOL_GRAB;
    beads_and_cylinders_when_editing = 0;
    // Zero means no report has been made yet, which is the state in which the constraint report
    // stays silent. The next test sets 1 to get the printed form.
    constraint_reports = 0;
    movement_constraint = CONSTRAINT_NO_Z;
    testing::internal::CaptureStdout();
    edit_page_enter();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(interaction_mode, MODE_EDIT_PAGE);
    EXPECT_EQ(saved_interaction_mode, 0);
    EXPECT_EQ(default_edit_tool, EDIT_TOOL_MOVE);
    EXPECT_EQ(edit_tool, EDIT_TOOL_MOVE);
    // A single-axis constraint appears in the direction radio under its own value, and the plane
    // radio is cleared to 0, so the two never show a choice at once here.
    EXPECT_EQ(constraint_direction_choice, CONSTRAINT_NO_Z);
    EXPECT_EQ(constraint_plane_choice, 0);
    edit_page_leave();
    EXPECT_EQ(interaction_mode, 0);
    beads_and_cylinders_when_editing = 1;
}

// After the first, every report prints; one radio clears the other.
TEST_F(EditPage, ConstraintRadiosAndReports)
{
    constraint_reports = 1;
    struct Case {
        void (*callback)(int, int*);
        int chosen;
        int constraint;
        int direction, plane;
        const char* report;
    };
    // A radio's value is the bit of the chosen item: r is the fifth direction, so 16, and zx the
    // third plane, so 4. Directions are stored as they are, while planes are shifted up by 5 bits:
    // 1 becomes 32 and 4 becomes 128.
    const Case cases[] = {
        {choose_constraint_direction, 16, 16, 16, 0,
         "\nmovement constraints on, no movement in: r direction (radius)  \n"},
        {choose_constraint_plane, 1, 32, 0, 1,
         "\nmovement constraints on, no movement in: x direction  y direction  \n"},
        {choose_constraint_plane, 4, 128, 0, 4,
         "\nmovement constraints on, no movement in: x direction  z direction  \n"},
        {choose_constraint_direction, 4, 4, 4, 0,
         "\nmovement constraints on, no movement in: y direction  \n"},
        {choose_constraint_direction, 1, 1, 1, 0, "\nmovement constraints off\n"},
    };
    // The rows run on the same globals in sequence, which is what tests the clearing: the second
    // row must take the direction radio from 16 to 0, and the fourth must take the plane radio
    // from 4 to 0.
    for (const Case& c : cases) {
        int value = c.chosen;
        EXPECT_EQ(printed(c.callback, 0, &value), c.report) << c.chosen;
        EXPECT_EQ(movement_constraint, c.constraint);
        EXPECT_EQ(constraint_direction_choice, c.direction);
        EXPECT_EQ(constraint_plane_choice, c.plane);
    }
}

TEST_F(EditPage, ToolRadioTakesTheSixAndRefusesTheRest)
{
    int value = EDIT_TOOL_FLEX;
    EXPECT_EQ(printed(choose_edit_tool, 1, &value), "");
    EXPECT_EQ(edit_tool, EDIT_TOOL_FLEX);
    // 128 is outside the tools that can be chosen. The old value passed is the split tool while
    // flex is current, so the check can tell that the radio gets back the old value it was given
    // and not the current edit_tool.
    value = 128;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    choose_edit_tool(EDIT_TOOL_SPLIT, &value);
    // The two streams are joined so that the check does not depend on which of them the message
    // goes to.
    std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Not implemented yet."), std::string::npos) << said;
    EXPECT_EQ(value, EDIT_TOOL_SPLIT) << "the previous value comes back";
    EXPECT_EQ(edit_tool, EDIT_TOOL_FLEX);
}

// Each box enables its own slider when on; off, it frees the other slider
// and disables the other box.
TEST_F(EditPage, AddLoopBoxesAndRegionSliders)
{
    PanelObject* bead_box = edit_object(" fix at", 132.8302);
    PanelObject* edge_box = edit_object(" fix at", 120.8302);
    PanelObject* beads = edit_object(" Nbead", 132.8302);
    PanelObject* edge = edit_object(" Edge len", 120.8302);
    ASSERT_TRUE(bead_box && edge_box && beads && edge);
    struct Case {
        void (*callback)(int, int*);
        int on;
        int beads, edge, bead_box, edge_box;  // enabled flags after
    };
    // The rows run in order on the same four objects. Turning the bead box off disables Nbead,
    // frees the edge length and locks the edge box; turning it on again releases everything. The
    // edge rows mirror this. In no row are both sliders disabled, so one of the two quantities can
    // still be adjusted.
    const Case cases[] = {
        {loop_bead_count_fixed, 0, 0, 1, 1, 0},
        {loop_bead_count_fixed, 1, 1, 1, 1, 1},
        {loop_edge_length_fixed, 0, 1, 0, 0, 1},
        {loop_edge_length_fixed, 1, 1, 1, 1, 1},
    };
    // Both boxes start disabled on a fresh page, so they are enabled first; otherwise a 0 in the
    // table could be left over from the start instead of being set by the callback.
    bead_box->enabled = edge_box->enabled = 1;
    for (const Case& c : cases) {
        int value = c.on;
        c.callback(!c.on, &value);
        EXPECT_EQ(beads->enabled, c.beads);
        EXPECT_EQ(edge->enabled, c.edge);
        EXPECT_EQ(bead_box->enabled, c.bead_box);
        EXPECT_EQ(edge_box->enabled, c.edge_box);
    }
    // Back to the initial state that ObjectsInOrder expects of these boxes.
    bead_box->enabled = edge_box->enabled = 0;

    PanelObject* roisize = edit_object(" roisize", 263);
    PanelObject* roidecay = edit_object(" roidecay", 251);
    ASSERT_TRUE(roisize && roidecay);
    // Mode 2 moves beads and needs the region sliders, mode 1 moves whole components and does not.
    // Trying 1 on both sides of 2 shows the sliders switching on and off again; 3 - mode is the
    // other choice, passed as the old value.
    for (int mode : {1, 2, 1}) {
        enable_region_sliders(3 - mode, &mode);
        EXPECT_EQ(roisize->enabled, mode == 2);
        EXPECT_EQ(roidecay->enabled, mode == 2);
    }
}

TEST_F(EditPage, OffsetReport)
{
    loop_offset = 0.25;
    // Choice 2 reads the offset as a fraction of the loop's radius, choice 1 as an absolute
    // length. The number is printed with three decimals, so 0.25 appears as 0.250.
    int value = 2;
    EXPECT_EQ(printed(report_loop_offset_mode, 1, &value),
              "\n\n *** Centre of the added loop will be offset by 0.250 times the radius of the "
              "loop.\n");
    value = 1;
    EXPECT_EQ(printed(report_loop_offset_mode, 2, &value),
              "\n\n *** Centre of the added loop will be offset by 0.250 absolute units "
              "(independent of the radius).\n");
    loop_offset = 0;
}

// `edit`'s pairs, from the left; an unknown word stops it with the pairs
// before it kept.
TEST_F(EditPage, EditCommandPairs)
{
    struct Case {
        const char* line;
        int prohibit, join;
        const char* said;
    };
    // Values carry over from row to row, so a row that names one option also checks that the other
    // is left alone: `Join 1` keeps prohibit at the 0 set before it. Case is ignored, and `p` and
    // `j` are enough. An option without a number is set to 0, as in the fourth and sixth rows. In
    // the fifth, join stays 0 because reading stops at `junk`.
    const Case cases[] = {
        {"edit prohibit 0 join 0", 0, 0, ""},
        {"edit Join 1", 0, 1, ""},
        {"edit PROHIBIT 1 j 0", 1, 0, ""},
        {"edit prohibit", 0, 0, ""},
        {"edit p 1 junk 1 join 1", 1, 0, "unknown option `junk'"},
        {"edit join 1 prohibit", 0, 1, ""},
    };
    // Both start at 1 so that the zeros of the first row are real changes.
    prohibit_unsafe = 1;
    join_open_ends = 1;
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        execute_command_text(c.line);
        std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(prohibit_unsafe, c.prohibit) << c.line;
        EXPECT_EQ(join_open_ends, c.join) << c.line;
        // An empty expectation means complete silence on both streams; otherwise the text only has
        // to occur somewhere in the output.
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.line << ": " << said;
        else
            EXPECT_EQ(said, "") << c.line;
    }
    prohibit_unsafe = 1;
    join_open_ends = 0;
}

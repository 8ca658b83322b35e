// The Sketch, 4D and Lorenz pages without a window: every object against
// its table, the two subpanel switches sharing one place, the turn and
// mirror buttons on a real link, sketch mode's buttons through their hooks,
// the 4D page's example button lines, and the Lorenz sliders writing the
// orbit's values.
#include "ui/panel_sketch_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construct/fourd/spin_values.h"
#include "construct/lorenz.h"
#include "knot/arena.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"
#include "tests/unit/ui/panel_page_table.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_pages.h"
#include "ui/sketch.h"

namespace {

// Page masks hold one bit per page: 2 is 1u << 1 and 4 is 1u << 2. find_panel_object compares the
// whole panel_mask for equality, so an object that also carried another page's bit would not be
// found under these values.
constexpr uint32_t FOUR_D = 2;
constexpr uint32_t SKETCH = 4;
constexpr uint32_t LORENZ = 1u << 15;
// The tables compare a slider's flags as one whole number, so orientation and scale are combined
// here: a slider with the right scale but a further style bit fails its row.
constexpr int LIN = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

// Callbacks that a header declares are compared by address. The page's file-local adapters cannot
// be named here, so their rows use SOME_CALLBACK, which accepts a non-null pointer, and tests
// further down press a number of them to see what they do.
const void* const ROTATE = callback_address(sketch_rotate_reflect);
const void* const SWITCH = callback_address(sketch_subpanel_switch);
const void* const ACTION = callback_address(panel_button_action);
const void* const IF_DIRTY = callback_address(post_redisplay_if_dirty);

// Filled while SetUpTestSuite builds the pages and read much later by FourDObjectsInOrder. Nothing
// clears it in between; a reset in SetUp would lose the lines, since the pages are not built again
// for each test.
std::vector<std::string> lines_run;

// Takes the place of the command executor during the build: it keeps the text of a line and runs
// nothing, so the test can compare the lines without the scripts they name being needed.
int record_line(const char* line)
{
    lines_run.push_back(line);
    return 1;
}

// The pages are built once for the whole suite, because the objects live on the global
// panel_objects list and a second build adds nothing. SetUp and TearDown therefore reset just the
// state around the objects: hooks, beads, callbacks and the current selection. A test that changes
// other globals has to put them back itself.
struct SketchPages : testing::Test {
    static void SetUpTestSuite()
    {
        start_command_lines();
        // No window is opened, so the bounds that opening would give are put in by hand before the
        // builders run: 160 wide and 160 * 827 / 429, about 308.4, high. The coordinates in the
        // tables belong to this size.
        set_standard_panel_bounds();
        // The recorder is in place for exactly the three builders and is replaced by the real
        // executor straight after them, so lines_run holds what building the pages sent and
        // nothing from the tests.
        page_line_runner = record_line;
        build_sketch_page();
        build_4d_page();
        build_lorenz_sliders();
        page_line_runner = execute_command_text;
        init_last_subpanel();
    }
    void SetUp() override
    {
        // Copied by value, so a test may clear or overwrite single hooks freely; TearDown puts the
        // whole set back even when an assertion ends the test early.
        saved_hooks = sketch_page_hooks;
        start_command_lines();
        make_closed_link({circle_beads(100, 1)});  // arena room for the torus
        // With these three null, a callback set elsewhere in the test program cannot run when a
        // test selects a page or a subpanel.
        set_panel_enter_callback(nullptr);
        set_panel_leave_callback(nullptr);
        set_subpanel_callback(nullptr);
    }
    void TearDown() override
    {
        sketch_page_hooks = saved_hooks;
        current_panel = 0;
        current_subpanel = 0;
        // This drops the head of the visible list and no objects: they stay linked on
        // panel_objects, where the next test looks them up again.
        visible_objects = nullptr;
    }
    SketchPageHooks saved_hooks;
};

// Labels of this page share x 4, the first subpanel and a null callback. expect_panel_object does
// compare that null, while it ignores the bound pointer and the code of a label.
ExpectedObject label(const char* text, double y, double width, double height)
{
    return {Kind::label, text, SKETCH, 1, 4, y, width, height, nullptr, nullptr, 0};
}

// The null bound is not compared for a push button; the check there is that its on and off labels
// are the same pointer. The subpanel argument exists for the one button that lives on mask 2.
ExpectedObject push(const char* text, double x, double y, double width, const void* callback,
                    int code, int32_t subpanels = 1)
{
    return {Kind::push, text, SKETCH, subpanels, x, y, width, 10, nullptr, callback, code};
}

// At x 4 and width 152 a slider ends at 156, which leaves the same margin of 4 on both sides of
// the 160 wide panel. The bound variable is a double, so a slider built on an int would fail the
// address comparison.
ExpectedObject sketch_slider(const char* text, double y, const double* bound, const void* callback,
                             double min, double max, int flags)
{
    return {Kind::slider, text, SKETCH, 1, 4, y, 152, 10, bound, callback, 0, min, max, flags};
}

// Rows stand in creation order, and the first one is the anchor from which object_run follows the
// list. The table is made at the first call, when the callback constants above are already
// initialised. Two rows carry a null bound as a placeholder, the backdrop toggle and the auto
// splitting radio; expect_sketch_page fills them in.
const std::vector<ExpectedObject>& sketch_table()
{
    static const std::vector<ExpectedObject> table = {
        label("Sketch", 275, 40, 10),
        push("Delete all", 4, 261, 35, SOME_CALLBACK, 0),
        push("Delete last", 43, 261, 35, SOME_CALLBACK, 1),
        push("Finish", 82, 261, 35, SOME_CALLBACK, 2),
        {Kind::toggle, "Kill Backdrop|Load Backdrop", SKETCH, 1, 121, 261, 35, 10, nullptr,
         SOME_CALLBACK, 3},
        label("Rotate about (degrees)...", 244, 102.2, 20),
        push("x 90", 4, 239, 22, ROTATE, 0),
        push("y 90", 30, 239, 22, ROTATE, 1),
        push("z 90", 56, 239, 22, ROTATE, 2),
        push("x -90", 82, 239, 22, ROTATE, 3),
        push("y -90", 108, 239, 22, ROTATE, 4),
        push("z -90", 134, 239, 22, ROTATE, 5),
        label("Reflect ...", 222, 102.2, 20),
        push("x", 4, 217, 22, ROTATE, 6),
        push("y", 30, 217, 22, ROTATE, 7),
        push("z", 56, 217, 22, ROTATE, 8),
        push("random", 82, 217, 22, ROTATE, 9),
        sketch_slider(" scale", 203, &params.scale, IF_DIRTY, 0.1, 2, LOG),
        sketch_slider(" trx", 189, &params.trx, IF_DIRTY, -5, 5, LIN),
        sketch_slider(" try", 175, &params.try_, IF_DIRTY, -5, 5, LIN),
        sketch_slider(" alpha", 161, &params.alpha, nullptr, 0.3, 2, LOG),
        label("Complete this component...", 144, 102.2, 20),
        push("as open", 4, 137, 22, SOME_CALLBACK, 0),
        push("as closed", 30, 137, 22, SOME_CALLBACK, 1),
        label("After sketching...", 120, 102.2, 20),
        {Kind::radio, " centre link", SKETCH, 1, 4, 117, 7, 7, &params.clas, nullptr, 1},
        {Kind::radio, " enable auto splitting", SKETCH, 1, 4, 108, 7, 7, nullptr, nullptr, 1},
        label("YouTube Tutorials", 90, 102.2, 20),
        push("basic sketching", 4, 83, 55, SOME_CALLBACK, 0),
        push("--> Celtic knotting", 4, 4, 74, SWITCH, 1),
        push("--> Normal sketching", 4, 4, 74, SWITCH, 0, 2),
    };
    return table;
}

void expect_sketch_page()
{
    // A copy, so that filling in the placeholders leaves the shared static table as it was.
    std::vector<ExpectedObject> rows = sketch_table();
    // The run is consecutive objects from "Sketch" on. An object inserted in the middle therefore
    // shifts all later rows, and the first text that differs shows where it went in.
    std::vector<PanelObject*> made = object_run(rows.data(), rows.size());
    ASSERT_EQ(made.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectedObject e = rows[i];
        // Sketch mode's own switches, as app/hooks.cpp hands them over.
        if (e.kind == Kind::toggle)
            e.bound = &backdrop_button;
        // The null test picks out the auto splitting radio: the other radio, " centre link",
        // already has &params.clas as its bound and must keep it.
        if (e.kind == Kind::radio && !e.bound)
            e.bound = &sketch_auto_split;
        expect_panel_object(made[i], e);
    }
}

// The text has to be given as object_text builds it: a toggle as "on|off", and slider and radio
// texts with their leading space. Without a match the result is null.
PanelObject* sketch_object(const char* text)
{
    return find_panel_object(text, SKETCH);
}

// The buttons change the beads in place, so a comparison needs real copies of the positions;
// keeping the beads pointer would compare the moved link with itself.
std::vector<Vector> bead_copy()
{
    return std::vector<Vector>(beads, beads + nbeads);
}

double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

TEST_F(SketchPages, SketchObjectsInOrder)
{
    expect_sketch_page();
    // An unchanged tail stands for "nothing was appended". By now page_line_runner is the real
    // executor, and lines_run cannot grow from this second call.
    PanelObject* tail = panel_objects.tail;
    build_sketch_page();
    build_4d_page();
    EXPECT_EQ(panel_objects.tail, tail) << "built once";
}

// The two switches share one place; each shows only on its own subpanel,
// and each takes the page to the other one.
TEST_F(SketchPages, SubpanelSwitchesShowOnTheirOwnSubpanel)
{
    PanelObject* celtic = sketch_object("--> Celtic knotting");
    PanelObject* normal = sketch_object("--> Normal sketching");
    ASSERT_NE(celtic, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(celtic->x0, normal->x0);
    EXPECT_EQ(celtic->y0, normal->y0);
    // Being shown is judged by membership of the visible_objects chain, which is linked through
    // next_visible, and not by the hidden flag, which the table expects to be 0 for both switches.
    auto shown = [](PanelObject* o) {
        for (PanelObject* v = visible_objects; v; v = v->next_visible)
            if (v == o)
                return true;
        return false;
    };
    struct Case {
        int32_t subpanel;
        PanelObject* shown;
        PanelObject* hidden;
        int32_t pressed_to;
    };
    // Subpanels are masks here: 1 is the first and 2 the second. The Celtic switch, code 1, shows
    // on mask 1 and must lead to 2; the normal switch, code 0, shows on mask 2 and must lead back
    // to 1.
    const Case cases[] = {{1, celtic, normal, 2}, {2, normal, celtic, 1}};
    for (const Case& c : cases) {
        // Selecting afresh in each pass keeps the second case independent of where the press in
        // the first one ended.
        select_panel_subpanel(SKETCH, c.subpanel);
        EXPECT_TRUE(shown(c.shown)) << c.subpanel;
        EXPECT_FALSE(shown(c.hidden)) << c.subpanel;
        activate_button(c.shown);
        EXPECT_EQ(current_panel, SKETCH);
        EXPECT_EQ(current_subpanel, c.pressed_to);
    }
}

// Each turn keeps its axis coordinate and turns the other two by a
// quarter; each mirror negates exactly one coordinate of every bead.
TEST_F(SketchPages, TurnAndMirrorButtons)
{
    struct Case {
        const char* text;
        Vector (*expected)(const Vector& p);
    };
    // As an example, "x 90" takes (1, 2, 3) to (1, -3, 2), and "x -90" takes that back to (1, 2,
    // 3). The mirror "x" gives (-1, 2, 3): it negates the coordinate it is named after.
    const Case cases[] = {
        {"x 90", [](const Vector& p) { return Vector{p.x, -p.z, p.y}; }},
        {"y 90", [](const Vector& p) { return Vector{p.z, p.y, -p.x}; }},
        {"z 90", [](const Vector& p) { return Vector{-p.y, p.x, p.z}; }},
        {"x -90", [](const Vector& p) { return Vector{p.x, p.z, -p.y}; }},
        {"y -90", [](const Vector& p) { return Vector{-p.z, p.y, p.x}; }},
        {"z -90", [](const Vector& p) { return Vector{p.y, -p.x, p.z}; }},
        {"x", [](const Vector& p) { return Vector{-p.x, p.y, p.z}; }},
        {"y", [](const Vector& p) { return Vector{p.x, -p.y, p.z}; }},
        {"z", [](const Vector& p) { return Vector{p.x, p.y, -p.z}; }},
    };
    execute_command_text("torus 2 3 24");
    ASSERT_EQ(nbeads, 24);
    for (const Case& c : cases) {
        // The cases run on from one another without restoring the link, so the reference is taken
        // anew before each press and rounding errors do not add up over nine buttons.
        std::vector<Vector> before = bead_copy();
        PanelObject* button = sketch_object(c.text);
        ASSERT_NE(button, nullptr) << c.text;
        activate_button(button);
        // Turns by the right-hand rule.
        double worst = 0;
        // The largest distance over all beads is gathered first, so a wrong button gives one
        // failure with its name and not one for each of the 24 beads.
        for (int i = 0; i < nbeads; ++i) {
            Vector e = c.expected(before[(size_t)i]);
            worst = std::max(worst, std::hypot(beads[i].x - e.x, beads[i].y - e.y, beads[i].z - e.z));
        }
        EXPECT_LT(worst, 1e-9) << c.text;
    }
    // x 90 and x -90 are opposite turns.
    std::vector<Vector> start = bead_copy();
    activate_button(sketch_object("x 90"));
    activate_button(sketch_object("x -90"));
    for (int i = 0; i < nbeads; ++i)
        EXPECT_NEAR(std::hypot(beads[i].x - start[(size_t)i].x, beads[i].y - start[(size_t)i].y,
                               beads[i].z - start[(size_t)i].z),
                    0, 1e-9);
}

// "random" mirrors in one plane through the origin: p' = p - 2 (p.n) n for
// a unit n found from any bead that moved.
TEST_F(SketchPages, RandomMirrorIsAPlaneThroughTheOrigin)
{
    execute_command_text("torus 2 3 24");
    // A trial starts from the beads the previous one left, which does no harm: a mirror keeps
    // distances, so the link is as good a subject as before.
    for (int trial = 0; trial < 3; ++trial) {
        std::vector<Vector> before = bead_copy();
        activate_button(sketch_object("random"));
        // A bead lying in the mirror plane does not move and says nothing about the normal. The
        // threshold of 1e-3 also passes over beads that move so little that rounding would spoil
        // the direction taken from them.
        int moved = -1;
        for (int i = 0; i < nbeads && moved < 0; ++i)
            if (std::hypot(beads[i].x - before[(size_t)i].x, beads[i].y - before[(size_t)i].y,
                           beads[i].z - before[(size_t)i].z) > 1e-3)
                moved = i;
        ASSERT_GE(moved, 0) << "the mirror moved nothing";
        // Before minus after is 2 (p.n) n, a multiple of the normal. With p = (3, 0, 0) and its
        // image (-3, 0, 0) the difference is (6, 0, 0), which scales to (1, 0, 0). If p.n is
        // negative, n comes out reversed, but it enters the formula twice and the sign cancels.
        Vector n = {before[(size_t)moved].x - beads[moved].x, before[(size_t)moved].y - beads[moved].y,
                    before[(size_t)moved].z - beads[moved].z};
        double length = std::sqrt(dot(n, n));
        n = {n.x / length, n.y / length, n.z / length};
        // One moved bead would fit some mirror by itself; the proof is that the same n explains
        // all the beads. A plane at a distance c from the origin would add 2 c n to each image and
        // fail here.
        for (int i = 0; i < nbeads; ++i) {
            const Vector& p = before[(size_t)i];
            double d = dot(p, n);
            EXPECT_NEAR(beads[i].x, p.x - 2 * d * n.x, 1e-9) << i;
            EXPECT_NEAR(beads[i].y, p.y - 2 * d * n.y, 1e-9) << i;
            EXPECT_NEAR(beads[i].z, p.z - 2 * d * n.z, 1e-9) << i;
        }
    }
}

// The operations reach sketch mode through the hooks; with none set the
// buttons do nothing and the page goes on.
TEST_F(SketchPages, SketchButtonsCallTheirOperations)
{
    // Static, because the lambdas below capture nothing and can still name a variable of static
    // storage.
    static std::vector<std::string> calls;
    const char* const buttons[] = {"Delete all", "Delete last", "Finish",
                                   "Kill Backdrop|Load Backdrop", "as open", "as closed"};
    // First pass with the hooks empty: the presses have to return quietly. The second pass sets
    // the hooks and presses the same buttons in the same order, which is the order of the expected
    // list.
    sketch_page_hooks = {};
    for (const char* text : buttons)
        activate_button(sketch_object(text));
    calls.clear();
    sketch_page_hooks.delete_all_sketch = [] { calls.push_back("delete all"); };
    sketch_page_hooks.delete_last_sketch_bead = [] { calls.push_back("delete last"); };
    sketch_page_hooks.finish_sketch = [] { calls.push_back("finish"); };
    sketch_page_hooks.toggle_backdrop = [] { calls.push_back("backdrop"); };
    // The argument comes from the button pressed: "as open" has code 0 and "as closed" code 1,
    // hence "complete 0" and "complete 1".
    sketch_page_hooks.complete_sketch_component = [](int closed) {
        calls.push_back("complete " + std::to_string(closed));
    };
    for (const char* text : buttons)
        activate_button(sketch_object(text));
    EXPECT_EQ(calls, (std::vector<std::string>{"delete all", "delete last", "finish", "backdrop",
                                               "complete 0", "complete 1"}));
    PanelObject* splitting = sketch_object(" enable auto splitting");
    ASSERT_NE(splitting, nullptr);
    EXPECT_EQ(*splitting->widget.radio->value, 0) << "off at start";
}

TEST_F(SketchPages, TutorialButtonOpensTheSketchingPage)
{
    testing::internal::CaptureStdout();
    activate_button(sketch_object("basic sketching"));
    std::string out = testing::internal::GetCapturedStdout();
    // The expected address is put together from tutorial_site(), so the check holds for whatever
    // site is configured. It looks for the message within the output and allows other text around
    // it.
    EXPECT_NE(out.find("would open `" + tutorial_site() + "/tut/basic-sketching'"),
              std::string::npos)
        << out;
}

TEST_F(SketchPages, FourDObjectsInOrder)
{
    // A short name for the column of adapters; rows with nullptr instead demand that the widget
    // has no callback at all.
    const void* ANY = SOME_CALLBACK;  // the page's adapters
    auto slider = [](const char* text, double x, double y, double width, const void* bound,
                     const void* callback, double min, double max, int flags) {
        return ExpectedObject{Kind::slider, text, FOUR_D, 1, x, y, width, 10, bound, callback, 0,
                              min, max, flags};
    };
    auto radio = [](const char* items, double x, double y, double w, double h, const void* bound,
                    int style) {
        return ExpectedObject{Kind::radio, items, FOUR_D, 1, x, y, w, h, bound, nullptr, style};
    };
    // Hides the namespace's label helper within this test, since that one fixes the Sketch mask
    // and x 4.
    auto label = [](const char* text, double x, double y, double w, double h) {
        return ExpectedObject{Kind::label, text, FOUR_D, 1, x, y, w, h, nullptr, nullptr, 0};
    };
    // Creation order is not position: "Reset" stands beside "Spin" at y 180 but comes after the
    // toggle at y 167. The page is checked in two runs, each found by its own first row, so
    // objects between "Examples:" and " tsn" would not disturb either.
    const std::vector<ExpectedObject> before_examples = {
        label("4D knots", 4, 275, 40, 10),
        {Kind::push, "Spin", FOUR_D, 1, 5, 180, 17.798, 11, nullptr, ACTION, 10},
        {Kind::toggle, "Stop movie|Start movie", FOUR_D, 1, 5, 167, 37.597, 11, &spin_run, ACTION,
         11},
        {Kind::push, "Reset", FOUR_D, 1, 24.798, 180, 17.798, 11, nullptr, ACTION, 12},
        slider(" th0 inc", 5, 150, 150, &spin_increments[0], ANY, -102.2, 102.2, LIN),
        slider(" th1 inc", 5, 138, 150, &spin_increments[1], ANY, -102.2, 102.2, LIN),
        slider(" th2 inc", 5, 126, 150, &spin_increments[2], ANY, -102.2, 102.2, LIN),
        slider(" theta0", 5, 112, 150, &spin_angle_degrees[0], ANY, 0, 360, LIN),
        slider(" theta1", 5, 100, 150, &spin_angle_degrees[1], ANY, 0, 360, LIN),
        slider(" theta2", 5, 88, 150, &spin_angle_degrees[2], ANY, 0, 360, LIN),
        slider(" Hue", 5, 74, 150, &params.p4dhue, ANY, 0, 360, LIN),
        slider(" Hue Mult", 5, 62, 150, &params.p4dhmult, ANY, 0.5, 5, LOG),
        slider(" Saturation", 5, 50, 150, &params.p4dsat, ANY, 0, 1, LIN),
        slider(" Lat Centre", 5, 36, 150, &spin_latitude_centre, ANY, -90, 90, LIN),
        slider(" Lat Range", 5, 24, 150, &spin_latitude_range, ANY, 0, 180, LIN),
        slider(" w depth", 5, 12, 150, &params.p4dvdepth, ANY, -10, 10, LIN),
        label("Examples:", 5, 258, 40, 14),
    };
    std::vector<ExpectedObject> after_examples = {
        slider(" tsn", 30, 248, 125, &params.tsn, nullptr, -5, 5, LIN),
        label("4D -> 3D", 5, 225, 40, 14),
        label("mapping", 5, 221, 30, 14),
        radio(" Ortho| Persp| Weird ", 5, 205, 20, 20, &four_d_projection_mode[0], 0),
        radio(" Surface| 4D cube| Axes", 36, 205, 20, 20, &four_d_flags, 1),
        radio(" Noupdate| Update  ", 71, 205, 27, 20, &spin_update, 0),
        radio(" Depth| Latitude", 117, 205, 20, 20, &params.p4dscm, 0),
        slider(" 4D eye", 5, 193, 150, &params.p4deye, ANY, 5, 65, LOG),
    };
    // The positions form three pairs, one for each plane, with 14 units between the two radios of
    // a pair: 56 and 70, 92.652 and 106.652, 129.305 and 143.305.
    const double axis_x[6] = {56, 70, 92.652, 106.652, 129.305, 143.305};
    // k / 2 is the plane and k % 2 the place within it: k = 3 is the radio at x 106.652, bound to
    // rotation_planes[1][1].
    for (int k = 0; k < 6; ++k)
        after_examples.push_back(
            radio(" w| z| y| x", axis_x[k], 165, 10, 25, &rotation_planes[k / 2][k % 2], 0));
    expect_object_run(before_examples.data(), before_examples.size());
    expect_object_run(after_examples.data(), after_examples.size());
    // The whole list is compared, in order, so a line sent by the Sketch or Lorenz builder would
    // fail here too: all three ran under the recorder.
    EXPECT_EQ(lines_run, (std::vector<std::string>{
                             "button 1 tsinit <tsinit.qvs 30 260 20 10",
                             "button 1 tsinit2 <tsinit2.qvs -1 -1 20 10",
                             "button 1 tsinit4 <tsinit4.qvs -1 -1 20 10",
                             "button 1 slice   <4d-slice.qvs -1 -1 20 10",
                             "button 1 120-cell <120-cell.qvs -1 -1 20 10",
                             "button 1 tscheck tscheck 5 248 20 10",
                         }));
}

// The axis radios of one plane write its two masks; the 4D callbacks are
// hooks the page reaches through, nothing while null.
TEST_F(SketchPages, FourDWidgetsWriteTheirValues)
{
    // Plane 0 starts with two different bits, 8 and 1, in the pair of masks that the radios for k
    // = 0 and k = 1 are bound to.
    EXPECT_EQ(rotation_planes[0][0], 8);
    EXPECT_EQ(rotation_planes[0][1], 1);
    static int applied = 0, respun = 0, latitudes = 0;
    PanelObject* theta1 = find_panel_object(" theta1", FOUR_D);
    PanelObject* hue = find_panel_object(" Hue", FOUR_D);
    PanelObject* centre = find_panel_object(" Lat Centre", FOUR_D);
    ASSERT_TRUE(theta1 && hue && centre);
    for (PanelObject* o : {theta1, hue, centre})
        o->widget.slider->callback();  // null hooks: nothing
    apply_spin_angles_hook = [] { ++applied; };
    respin_and_redraw_hook = [] { ++respun; };
    spin_latitude_changed_hook = [] { ++latitudes; };
    // update_slider comes first because the drag starts from the thumb position it leaves.
    // Dragging 50 units beyond the end has to stop at the maximum, 360.
    Slider& s = *theta1->widget.slider;
    update_slider(s);
    double last_x = s.thumb_x, last_y = s.thumb_y;
    drag_slider(s, s.thumb_end_x + 50, last_y, &last_x, &last_y);
    EXPECT_DOUBLE_EQ(spin_angle_degrees[1], 360);
    hue->widget.slider->callback();
    centre->widget.slider->callback();
    // The count of 1 for the angles comes from the drag itself, as theta1's callback is not called
    // directly once the hooks are set. The other two come from the direct calls, and exact counts
    // show that no slider reaches a neighbour's hook.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(respun, 1);
    EXPECT_EQ(latitudes, 1);
    // TearDown restores sketch_page_hooks but not these three or the angle, so they are put back
    // here for the tests that follow.
    apply_spin_angles_hook = nullptr;
    respin_and_redraw_hook = nullptr;
    spin_latitude_changed_hook = nullptr;
    spin_angle_degrees[1] = 0;
}

// Each Lorenz slider dragged past its end writes that end into the value
// the next orbit uses.
TEST_F(SketchPages, LorenzSlidersSetTheOrbit)
{
    struct Case {
        const char* text;
        double* bound;
        double y;
        bool to_max;
        double end;
    };
    // The cases mix both ends, so clamping is tried at the minimum as well as the maximum: "
    // sigma" pulled left must stop at 0.5 and " b" pulled right at 5.
    const Case cases[] = {
        {" x start", &lorenz_state.x, 140, true, 55},  {" y start", &lorenz_state.y, 128, false, -55},
        {" z start", &lorenz_state.z, 116, true, 55},  {" sigma", &lorenz_parameters.sigma, 99, false, 0.5},
        {" b", &lorenz_parameters.b, 87, true, 5},     {" r", &lorenz_parameters.r, 75, true, 55},
    };
    // The drags write into the program's own orbit values, so both structures are copied here and
    // put back after the loop.
    Vector state = lorenz_state;
    LorenzParameters parameters = lorenz_parameters;
    for (const Case& c : cases) {
        PanelObject* o = find_panel_object(c.text, LORENZ);
        ASSERT_NE(o, nullptr) << c.text;
        Slider& s = *o->widget.slider;
        EXPECT_DOUBLE_EQ(s.outer_box.x, 5) << c.text;
        EXPECT_DOUBLE_EQ(s.outer_box.y, c.y) << c.text;
        EXPECT_DOUBLE_EQ(s.outer_box.width, 150) << c.text;
        // With no callback, the value found after the drag must have been written by the slider
        // code itself.
        EXPECT_EQ(s.callback, nullptr) << c.text;
        update_slider(s);
        double last_x = s.thumb_x, last_y = s.thumb_y;
        // The target lies 50 units outside the thumb's travel on the chosen side, so the result is
        // the end of the range and does not depend on the exact length of the track.
        double to = c.to_max ? s.thumb_end_x + 50 : s.thumb_start_x - 50;
        drag_slider(s, to, last_y, &last_x, &last_y);
        EXPECT_NEAR(*c.bound, c.end, 1e-9) << c.text;
    }
    lorenz_state = state;
    lorenz_parameters = parameters;
}

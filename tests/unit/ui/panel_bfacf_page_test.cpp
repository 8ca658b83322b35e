// The lattice engine's panel page without a window: its objects, the z
// widgets, and the lines and settings its callbacks change.
#include "ui/panel_bfacf_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "knot/drawing_styles.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"
#include "tests/unit/lattice/lattice_fixture.h"
#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

constexpr uint32_t BFACF = 1u << CP_BFACF;

// Command lines caught by record_line, in order. Tests clear it before the step they look at.
std::vector<std::string> lines_run;
// Filled by the first SetUp of the process only. The page is built once, so later fixtures would
// find no building lines to record.
std::vector<std::string> build_lines;

// Stands in for execute_command_text: the line is noted but not carried out, so a test sees what a
// callback asks for without its effects.
int record_line(const char* line)
{
    lines_run.push_back(line);
    return 1;
}

struct BfacfPage : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        set_standard_panel_bounds();
        graphics_enabled = 1;
        // Has to be set before the page is built, since building runs lines of its own that must
        // be recorded and not executed.
        page_line_runner = record_line;
        lines_run.clear();
        build_bfacf_page();
        if (build_lines.empty())
            build_lines = lines_run;
        // A second build must add nothing; if it did, the object count checked in the first test
        // would be too high.
        build_bfacf_page();  // once only
        lines_run.clear();
        bfacf_running = 0;
        bfacf_method = METHOD_BFACF;
    }
    void TearDown() override
    {
        // Puts the real runner back, since it is a global that other tests in the same process
        // rely on.
        page_line_runner = execute_command_text;
        // Frees the lattice that a test put into clkp, so the next one starts with an empty
        // engine.
        clk_free();
        bfacf_running = 0;
        bfacf_z = 0.20815;
    }
};

PanelObject* object_labelled(const char* text, int nth = 0)
{
    // The kind says which member of widget is valid, so it is tested before a label is read. A
    // button is matched by its on label and a radio by its first item. nth counts equal labels
    // from 0 and goes down on a match only: with nth = 1 the first " z" is passed over and the
    // second returned. Without a match the result is null, which callers have to check.
    for (PanelObject* o : page_objects(BFACF)) {
        const char* label = o->kind == PANEL_SLIDER   ? o->widget.slider->label
                            : o->kind == PANEL_BUTTON ? o->widget.button->on_label
                                                      : o->widget.radio->labels[0];
        if (!std::strcmp(label, text) && nth-- == 0)
            return o;
    }
    return nullptr;
}

TEST_F(BfacfPage, BuiltOnceWithItsObjectsInPlace)
{
    EXPECT_EQ(page_objects(BFACF).size(), 29u);
    EXPECT_EQ(build_lines, (std::vector<std::string>{"tfunc .4 <bfacf/init-load.qvs", "tfunc .2 <bfacf/init-basic.qvs",
                                                     "tfunc .1 <bfacf/init-boxes.qvs", "tfunc .3 <bfacf/init-demos.qvs"}));
    // The expected subpanels value is a bit mask: 8 is the fourth subpanel alone, 7 the first
    // three, and -1 has every bit set.
    struct Case {
        const char* text;
        int nth;
        int kind;
        double x0, y0;
        int32_t subpanels;
    };
    const Case cases[] = {
        {"BFACF Load", 0, PANEL_BUTTON, 4, 275, 8},
        {" z", 0, PANEL_SLIDER, 4, 18, 7},
        {" z", 1, PANEL_SLIDER, 4, 30, 7},
        {" p(-2)", 0, PANEL_SLIDER, 4, 66, 7},
        {"reduce", 0, PANEL_BUTTON, 86, 78, 7},
        {" step size", 0, PANEL_SLIDER, 4, 102, 7},
        {" knot", 0, PANEL_RADIO, 4, 126.715, 7},
        {" nothing", 0, PANEL_RADIO, 112, 113.001, 7},
        {"p-map", 0, PANEL_BUTTON, 97.6, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PanelObject* o = object_labelled(c.text, c.nth);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->kind, c.kind);
        EXPECT_EQ(o->subpanel_mask, c.subpanels);
        // A slider is placed by its outer_box, while buttons and radios have a single box, so the
        // position is read from a different member for each kind.
        const PanelBox& box = o->kind == PANEL_SLIDER   ? o->widget.slider->outer_box
                              : o->kind == PANEL_BUTTON ? o->widget.button->box
                                                        : o->widget.radio->box;
        EXPECT_NEAR(box.x, c.x0, 1e-9);
        EXPECT_NEAR(box.y, c.y0, 1e-9);
    }
    PanelObject* step_size = object_labelled(" step size");
    // Compares addresses: the slider has to act on the engine's own variable and not on a copy.
    EXPECT_EQ(step_size->widget.slider->int_value, &bfacf_step_size);
    EXPECT_TRUE(step_size->widget.slider->flags & SLIDER_LOG);
    PanelObject* tab = object_labelled("p-map");
    // The mask has six bits set, so one tab object serves six pages.
    EXPECT_EQ(tab->panel_mask, 0x141111u);
    // The run button is found as "stop" because the lookup uses the on label. It reads "stop"
    // while bfacf_running is 1 and "run" while it is 0.
    PanelObject* run = object_labelled("stop");
    ASSERT_TRUE(run);
    EXPECT_STREQ(run->widget.button->off_label, "run");
    EXPECT_EQ(run->widget.button->state, &bfacf_running);
}

TEST_F(BfacfPage, TheFineZSliderStopsAtTheCriticalValue)
{
    PanelObject* fine = object_labelled(" z", 1);
    PanelObject* label = object_labelled("over critical value");
    ASSERT_TRUE(fine && label);
    struct Case {
        double z;
        int enabled, hidden;
    };
    // 0.2134 and 0.21341 close in on the limit from both sides. The last row goes back below it,
    // so the update has to undo the disabling as well. The slider is enabled exactly when the
    // warning label is hidden, which is why both columns hold the same number.
    const Case cases[] = {{0.1, 1, 1}, {0.2134, 1, 1}, {0.21341, 0, 0}, {0.9, 0, 0}, {0.2, 1, 1}};
    for (const Case& c : cases) {
        bfacf_z = c.z;
        update_bfacf_z_widgets();
        EXPECT_EQ(fine->enabled, c.enabled) << c.z;
        EXPECT_EQ(label->hidden, c.hidden) << c.z;
    }
}

TEST_F(BfacfPage, ProbabilitiesFromTheSlidersAndFromZ)
{
    // Two components, so that the loops below notice a callback that updates only the first one.
    clkp = knot_from_walks({"NNEESSWW", "NESW"});
    ASSERT_TRUE(clkp);
    bfacf_z = 0.2;
    bfacf_p_minus2 = 0.1;
    bfacf_p_zero = 0.2;
    bfacf_p_plus2 = 0.3;
    // The capture shows that the callback prints nothing.
    testing::internal::CaptureStdout();
    bfacf_probabilities_changed();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
        EXPECT_DOUBLE_EQ(comp->p_minus2, 0.1);
        EXPECT_DOUBLE_EQ(comp->p_plus2, 0.3);
        EXPECT_DOUBLE_EQ(comp->z, 0.2);
    }
    testing::internal::CaptureStdout();
    // The other direction: the probabilities are now worked out from z = 0.2, so the 0.1 set by
    // hand has to go, and the new values have to reach both components.
    bfacf_page_button(0);  // from z
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    double pm2 = bfacf_p_minus2, pp2 = bfacf_p_plus2;
    EXPECT_NE(pm2, 0.1);
    for (LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
        EXPECT_DOUBLE_EQ(comp->p_minus2, pm2);
        EXPECT_DOUBLE_EQ(comp->p_plus2, pp2);
    }
    // These changes go straight to the engine, without a command line.
    EXPECT_TRUE(lines_run.empty());
}

TEST_F(BfacfPage, ButtonsRunBfacfLines)
{
    struct Case {
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {{1, {"bfacf prob 0 1 0"}}, {2, {"bfacf prob 1 1 0"}}, {4, {"bfacf step 0"}}};
    for (const Case& c : cases) {
        // Emptied per case, so that each code is compared with its own line only.
        lines_run.clear();
        bfacf_page_button(c.code);
        EXPECT_EQ(lines_run, c.lines) << c.code;
    }
}

TEST_F(BfacfPage, RunToggle)
{
    struct Case {
        const char* what;
        std::vector<std::string> walks;
        int method;
        const char* complaint;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing loaded", {}, METHOD_BFACF, " *** nuthin' loaded in BFACF engine\n", {}},
        {"pivot on a link", {"NESW", "NESW"}, METHOD_PIVOT, " *** pivot method is forbidden for links!\n", {}},
        {"pivot on a knot", {"NNEESSWW"}, METHOD_PIVOT, "", {"bfacf run"}},
        {"a knot", {"NNEESSWW"}, METHOD_BFACF, "", {"bfacf run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case needs an empty engine, and the later ones must not keep the knot loaded
        // before them.
        clk_free();
        if (!c.walks.empty())
            clkp = knot_from_walks(c.walks);
        bfacf_method = c.method;
        lines_run.clear();
        // The callback sees the value after the click, so 1 means "start". When it refuses, it has
        // to set the variable back to 0, or the button would go on saying "stop".
        bfacf_running = 1;  // the toolkit has flipped it
        testing::internal::CaptureStdout();
        bfacf_run_toggled(3);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.complaint);
        EXPECT_EQ(lines_run, c.lines);
        // A complaint means the start was refused, so a case with a message expects 0 and a case
        // without one expects 1.
        EXPECT_EQ(bfacf_running, *c.complaint ? 0 : 1);
    }
    // A value of 0 on entry is the click on "stop". The knot from the last case is still loaded,
    // and the method is not checked again.
    bfacf_running = 0;
    lines_run.clear();
    bfacf_run_toggled(3);
    EXPECT_EQ(lines_run, std::vector<std::string>{"bfacf stop"});
}

TEST_F(BfacfPage, ShowSelection)
{
    struct Case {
        int bits, mode_before;
        double cyl_rad_before;
        int mode_after;
        double cyl_rad_after;
        std::vector<std::string> lines;
    };
    const int cyl_beads = DRAW_CYLINDERS | DRAW_LARGE_BEADS;
    // Bits 8, 16 and 32 switch energy, rog and swrithe, and each selection sends all three lines,
    // with "+" or "-". Bit 1 asks for the knot: a cylinder mode is kept as it is, other modes
    // become cylinders with beads, and without the bit the mode becomes 0. In the second case the
    // radius also drops from 0.5 to 0.1, while 0.2 is left alone in the others.
    const Case cases[] = {
        {3, 0, 0.2, cyl_beads, 0.2, {"special -energy", "special -rog", "special -swrithe"}},
        {1, DRAW_SMOOTH_TUBES, 0.5, cyl_beads, 0.1, {"special -energy", "special -rog", "special -swrithe"}},
        {1 | 8 | 32, DRAW_CYLINDERS, 0.2, DRAW_CYLINDERS, 0.2, {"special +energy", "special -rog", "special +swrithe"}},
        {2 | 16, cyl_beads, 0.2, 0, 0.2, {"special -energy", "special +rog", "special -swrithe"}},
    };
    // TearDown does not restore these drawing settings, so the test saves them itself and puts
    // them back at the end.
    int saved_mode = knot_drawing_mode;
    double saved_cyl = params.cyl_rad, saved_bead = params.bead_radius;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // The global and the value passed in carry the same bits, so the result doesn't depend on
        // which of them the callback reads.
        bfacf_show_bits = c.bits;
        knot_drawing_mode = c.mode_before;
        params.cyl_rad = c.cyl_rad_before;
        lines_run.clear();
        int value = c.bits;
        bfacf_show_selected(0, &value);
        EXPECT_EQ(lines_run, c.lines);
        EXPECT_EQ(knot_drawing_mode, c.mode_after);
        EXPECT_DOUBLE_EQ(params.cyl_rad, c.cyl_rad_after);
    }
    knot_drawing_mode = saved_mode;
    params.cyl_rad = saved_cyl;
    params.bead_radius = saved_bead;
    bfacf_show_bits = 3;
}

TEST_F(BfacfPage, PlotReport)
{
    // The order of the cases counts. Kind 1 comes twice, and only its first run sends "plot
    // numvalues 0", so the first row holds only if no earlier test in the process has made a plot
    // report. Kind 3 matches no single name: the text stops after the prefix, without a newline,
    // yet plotting is still switched on.
    struct Case {
        int kind;
        const char* printed;
        std::vector<std::string> lines;
    };
    // The first report since start-up sizes the chart first.
    const Case cases[] = {
        {1, "currently plotting nothing\n", {"plot numvalues 0", "plot off"}},
        {2, "currently plotting length\n", {"plot on", "txt on"}},
        {64, "currently plotting stick to step ratio\n", {"plot on", "txt on"}},
        {128, "currently plotting volume to step ratio\n", {"plot on", "txt on"}},
        {1, "currently plotting nothing\n", {"plot off"}},
        {3, "currently plotting ", {"plot on", "txt on"}},
    };
    for (const Case& c : cases) {
        bfacf_plot_kind = c.kind;
        lines_run.clear();
        testing::internal::CaptureStdout();
        int value = c.kind;
        bfacf_plot_selected(0, &value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(lines_run, c.lines) << c.kind;
    }
    bfacf_plot_kind = 1;
}

TEST_F(BfacfPage, EnergyRadioAndTabs)
{
    // A knot has to be loaded, since the toggle is also checked on the knot itself and not only in
    // the global setting.
    clkp = knot_from_walk("NNEESSWW");
    int value = 1;
    bfacf_energy_toggled(0, &value);
    EXPECT_EQ(bfacf_energy_filtering, 1);
    EXPECT_EQ(clkp->energy, 1);
    value = 0;
    bfacf_energy_toggled(1, &value);
    EXPECT_EQ(clkp->energy, 0);

    // Code 2 stays on this page and opens the subpanel with that bit, while 108 leads to the map
    // page and its first subpanel.
    bfacf_tab_pressed(2);
    EXPECT_EQ(current_panel, BFACF);
    EXPECT_EQ(current_subpanel, 2);
    bfacf_tab_pressed(108);
    EXPECT_EQ(current_panel, 1u << CP_MAP);
    EXPECT_EQ(current_subpanel, 1);
}

}  // namespace

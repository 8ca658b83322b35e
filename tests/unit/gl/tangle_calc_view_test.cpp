// The tangle calculator's view and page on real windows: five tangles in a
// 3 x 3 grid with the top one (the 0 tangle, open in its middle) in the
// bottom right cell and the top row empty; the page entered through the
// program's page callbacks starts mode 4, its keys pressed with real
// X events reach the calculator, and leaving the page ends the mode. The
// pictures tangle_calc_grid.png and tangle_calc_page.png are written to
// QV_PICTURE_FOLDER, else the working folder.
#include "tangle/calc_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/component_colours.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "panel_pointer.h"
#include "sent_pointer.h"
#include "tangle/calculator.h"
#include "tangle/conway.h"
#include "tangle/tangles.h"
#include "ui/modes.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "view_context.h"

namespace {

constexpr uint32_t TC_PAGE = 1u << CP_TC;
const Rgb BACKGROUND = {0, 0, 0};

void clear_stack()
{
    while (tangle_pop())
        ;
}

// Pixels unlike the background (the cleared colour) inside the rectangle.
int lit_in(const ViewFrame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += std::abs(brightness(f.at(x, y)) - brightness(BACKGROUND)) > 40;
    return n;
}

// One frame as mode 4 draws it, read back.
ViewFrame calculator_frame()
{
    make_view_window_current();
    update_clear_colour(0);
    display_function();
    return grab_view_frame();
}

PanelObject* tc_button(const char* label)
{
    return page_button(TC_PAGE, label);
}

}  // namespace

TEST(TangleCalculatorView, CellsOfTheGrid)
{
    struct Case {
        int i, n, x, y, w, h;
    } cases[] = {
        {0, 1, 0, 0, 300, 200},      {0, 2, 150, 0, 150, 100},  {1, 2, 0, 0, 150, 100},
        {0, 5, 200, 0, 100, 66},     {1, 5, 100, 0, 100, 66},   {2, 5, 0, 0, 100, 66},
        {3, 5, 200, 66, 100, 66},    {4, 5, 100, 66, 100, 66},  {8, 9, 0, 132, 100, 66},
        {9, 10, 150, 100, 75, 50},
    };
    for (const Case& c : cases) {
        TangleCell cell = tangle_grid_cell(c.i, c.n, 300, 200);
        EXPECT_EQ(cell.x, c.x) << c.i << " of " << c.n;
        EXPECT_EQ(cell.y, c.y) << c.i << " of " << c.n;
        EXPECT_EQ(cell.width, c.w);
        EXPECT_EQ(cell.height, c.h);
    }
}

TEST(TangleCalculatorView, FiveTanglesFillTheBottomTwoRows)
{
    REQUIRE_VIEW();
    set_mode_record(MODE_TANGLE_CALCULATOR, tangle_calc_mode_record());
    params.background = 0;
    params.cyl_rad = 0.15;
    params.bead_radius = 0.2;
    clear_stack();
    tangle_calc_run_quiet("12340");  // the 0 tangle on top
    ASSERT_EQ(ntangles, 5);
    set_idle_function(MODE_TANGLE_CALCULATOR);
    ASSERT_EQ(display_function, tangle_calc_display_function);
    ViewFrame f = calculator_frame();
    write_pixels_picture("tangle_calc_grid.png", f.pixels, f.width, f.height);
    int w = f.width / 3, h = f.height / 3;
    // Column and row from the bottom left of each tangle, top first.
    const int filled[5][2] = {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}};
    for (const auto& cell : filled)
        EXPECT_GT(lit_in(f, cell[0] * w, cell[1] * h, w, h), 200)
            << "cell " << cell[0] << "," << cell[1];
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(lit_in(f, column * w, 2 * h, w, h), 0) << "top row " << column;
    EXPECT_EQ(lit_in(f, 0, h, w, h), 0) << "left of the middle row";
    // The 0 tangle's two arcs leave its middle open; the integer tangles
    // cross there.
    int middle = std::max(2, w / 20);
    EXPECT_EQ(lit_in(f, 2 * w + w / 2 - middle, h / 2 - middle, 2 * middle, 2 * middle), 0);
    EXPECT_GT(lit_in(f, w / 2 - middle, h / 2 - middle, 2 * middle, 2 * middle), 0);

    clear_stack();  // an empty stack: a cleared window
    ViewFrame empty = calculator_frame();
    EXPECT_EQ(lit_in(empty, 0, 0, empty.width, empty.height), 0);
    set_idle_function(MODE_NORMAL);
}

TEST(TangleCalculatorPage, KeysReachTheCalculator)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    SentPointer pointer;
    if (!attach_panel_pointer(pointer))
        GTEST_SKIP() << "Xlib is not reachable";
    testing::internal::CaptureStdout();
    set_mode_record(MODE_TANGLE_CALCULATOR, tangle_calc_mode_record());
    page_hooks.build_tangle_calc_page = build_tangle_calculator_page;
    page_hooks.tangle_calc_panel_enter = tangle_calc_panel_enter;
    page_hooks.tangle_calc_panel_leave = tangle_calc_panel_leave;
    install_page_callbacks();
    select_panel_subpanel(1u << CP_MAIN, 1);
    clear_stack();
    params.cyl_rad = 0.05;  // not the preset's
    select_panel_subpanel(TC_PAGE, 1);
    EXPECT_EQ(interaction_mode, MODE_TANGLE_CALCULATOR);
    EXPECT_EQ(calc_display_active, 1);
    int width = 0, height = 0;
    std::vector<Rgb> page = panel_frame_pixels(&width, &height);
    write_pixels_picture("tangle_calc_page.png", page, width, height);

    // Keys send their letters' codes; the polyhedron row leaves out S and c.
    const struct {
        const char* label;
        int code;
    } codes[] = {{" 0 ", 48}, {" | ", 124}, {" ` ", 96}, {" N ", 'N'}, {" f ", 'f'}, {" m ", 'm'}};
    for (const auto& c : codes) {
        PanelObject* key = tc_button(c.label);
        ASSERT_NE(key, nullptr) << c.label;
        EXPECT_EQ(key->widget.button->code, c.code) << c.label;
    }
    int polyhedron_keys = 0;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_BUTTON && (o->panel_mask & TC_PAGE) && o->y0 > 132 && o->y0 < 133)
            ++polyhedron_keys;
    EXPECT_EQ(polyhedron_keys, BASIC_POLYHEDRA - 2);

    click_panel_object(pointer, tc_button(" 3 "));
    EXPECT_EQ(ntangles, 1);
    click_panel_object(pointer, tc_button(" ! "));
    EXPECT_EQ(ntangles, 2);
    click_panel_object(pointer, tc_button(" # "));
    EXPECT_EQ(ntangles, 1);
    tangle_page_integer = -2;
    click_panel_object(pointer, tc_button("<-- create"));
    EXPECT_EQ(ntangles, 2);
    click_panel_object(pointer, tc_button(" * "));
    EXPECT_EQ(ntangles, 1);
    nbeads = ncomps = 0;
    click_panel_object(pointer, tc_button(" N "));
    EXPECT_EQ(ntangles, 0);
    EXPECT_GT(nbeads, 0);
    EXPECT_EQ(ncomps, 1);

    // The sense radio is the calculator's, its items bit 0 math, bit 1 bio.
    bool radio = false;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_RADIO && (o->panel_mask & TC_PAGE))
            radio = o->widget.radio->value == &tangle_sense && o->widget.radio->count == 2;
    EXPECT_TRUE(radio);

    // Entering again while in mode 4 keeps what the first entry saved.
    EXPECT_NE(params.cyl_rad, 0.05) << "the preset of cylinders with beads";
    params.cyl_rad = 0.777;
    tangle_calc_panel_enter();
    EXPECT_EQ(params.cyl_rad, 0.777);
    cmd_parsave(1);
    EXPECT_EQ(params.cyl_rad, 0.05);

    // The Welkarn page's three tabs, made by the same builder, and the way
    // back to this page.
    const struct {
        const char* label;
        int subpanel;
    } tabs[] = {{"--> Welkarn-X", 8}, {"--> Welkarn-R", 4}, {"--> Welkarn-Dyna", 2}};
    for (const auto& tab : tabs) {
        PanelObject* o = page_button(1u << CP_WELKARN, tab.label);
        ASSERT_NE(o, nullptr) << tab.label;
        welkarn_panel_tab_action(o->widget.button->code);
        EXPECT_EQ(current_panel, 1u << CP_WELKARN) << tab.label;
        EXPECT_EQ(current_subpanel, tab.subpanel) << tab.label;
    }
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    welkarn_panel_tab_action(0);
    EXPECT_EQ(current_panel, TC_PAGE);
    EXPECT_EQ(current_subpanel, 1);
    EXPECT_EQ(interaction_mode, MODE_TANGLE_CALCULATOR);

    // Leaving the page ends the mode.
    select_panel_subpanel(1u << CP_MAIN, 1);
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_EQ(calc_display_active, 0);
    testing::internal::GetCapturedStdout();
}

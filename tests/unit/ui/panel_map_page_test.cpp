// The proximity-map page without a window: every object against its table,
// and the lines its radio buttons and buttons run.
#include "ui/panel_map_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/proximity.h"
#include "runtime/executor.h"
#include "tests/support/test_commands.h"
#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

// Pages are bits of a mask, so the page's number is turned into its bit.
constexpr uint32_t MAP = 1u << CP_MAP;
constexpr int LIN = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

std::vector<std::string> lines_run;

// Stands in for execute_command_text through page_line_runner, so the callbacks' lines are kept as
// text and not carried out.
int record_line(const char* line)
{
    lines_run.push_back(line);
    return 1;
}

// The page is built before each test, and twice over, so the builder has to notice that its
// objects exist already. Lines are emptied and the recorder put in after building, so a test sees
// just the lines its own calls run.
struct MapPage : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        set_standard_panel_bounds();
        build_map_page();
        build_map_page();  // once only
        lines_run.clear();
        page_line_runner = record_line;
    }
    void TearDown() override
    {
        // The real runner and the edges mode go back, since both are globals that outlive the
        // test.
        page_line_runner = execute_command_text;
        map_mode = MAP_EDGES;
    }
};

// The sliders share one height, 10, and one callback, so a row gives just its place, variable,
// range and flags.
PageRow slider(const char* text, double x, double y, double w, const void* bound, double min,
               double max, int flags)
{
    PageRow r{'S', text, x, y, w, 10};
    r.bound = bound;
    r.slider = map_slider_changed;
    r.min = min;
    r.max = max;
    r.flags = flags;
    return r;
}

// One callback serves the three buttons; the code tells them apart.
PageRow button(const char* text, double x, double y, int code)
{
    PageRow r{'B', text, x, y, 40, 10};
    r.button = map_paint_button;
    r.code = code;
    return r;
}

// The width is the height of one item: 27.428 / 4 and 34.285 / 5 both come to 6.857. The two lists
// therefore start at the same top, 113.057, though their bottoms differ.
PageRow radio(const char* text, double x, double y, double h, const void* bound,
              RadioCallback callback)
{
    PageRow r{'R', text, x, y, 6.857, h};
    r.bound = bound;
    r.radio = callback;
    return r;
}

TEST_F(MapPage, EveryObjectInItsPlace)
{
    expect_page(MAP, {
        slider(" xoff", 4, 255, 74, &map_xoff, -10.8, 10.8, LIN | SLIDER_WHEEL),
        slider(" yoff", 82, 255, 74, &map_yoff, -10.8, 10.8, LIN | SLIDER_WHEEL),
        slider(" scale", 4, 243, 152, &map_scale, 0.2, 10, LOG),
        slider(" angle", 4, 231, 152, &map_angle, 0, 360, LIN),
        button("untran", 4, 216.6, 2),
        slider(" hstart", 4, 192.6, 152, &map_hstart, 0, 360, LIN),
        slider(" hrange", 4, 180.6, 152, &map_hrange, 0, 360, LIN),
        slider(" cldist", 4, 168.6, 152, &map_cldist, 0.5, 108, LOG),
        slider(" M", 4, 156.6, 152, &map_step_size, 0.05, 108, LOG),
        slider(" steps", 4, 144.6, 152, &map_steps, 2, 22, LOG),
        slider(" D", 4, 132.6, 152, &map_band_centre, 0.5, 108, LOG),
        slider(" W", 4, 120.6, 152, &map_band_width, 0.1, 54, LOG),
        {'L', "mode:", 4, 106.2, 102.2, 20},
        radio(" edges| beads| lattice| angle", 4, 85.629, 27.428, &map_mode, map_mode_selected),
        {'L', "heatmap:", 58, 106.2, 102.2, 20},
        radio(" 0| 1| 2| 3| 4", 58, 78.772, 34.285, &heatmap_bits, map_heatmap_selected),
        button("paint", 4, 58.2, 0),
        button("no paint", 48, 58.2, 1),
    });
}

TEST_F(MapPage, TheRadioButtonsRunMapLines)
{
    // The callback gets the old value and a pointer to the new one, and the line it runs carries
    // the new mode's own number, 4 for the lattice.
    int value = MAP_LATTICE;
    map_mode_selected(MAP_EDGES, &value);
    value = MAP_ANGLE;
    map_mode_selected(MAP_LATTICE, &value);
    // Not a mode: the value goes back to what the first argument says.
    value = 16;
    // A refused value runs no line either: the list checked below has four entries for five calls.
    map_mode_selected(2, &value);
    EXPECT_EQ(value, 2);
    // Heatmap values are single bits, and the line gives the bit's index: 8 becomes 3 and 1
    // becomes 0.
    value = 8;
    map_heatmap_selected(1, &value);
    value = 1;
    map_heatmap_selected(8, &value);
    EXPECT_EQ(lines_run,
              (std::vector<std::string>{"map mode 4", "map mode 8", "map heatmap 3", "map heatmap 0"}));
}

TEST_F(MapPage, TheButtonsPaintOrUndoTheTransform)
{
    struct Case {
        int code;
        std::vector<std::string> lines;
    };
    // Order matters in these lists: the colour function is set before the display line runs. Code
    // 0 then sets it to n again, and code 1 leaves it at zf.
    const Case cases[] = {
        {0, {"clrfun zf", "disp t", "clrfun n"}},
        {1, {"clrfun zf", "disp t"}},
        {2, {"map untran"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case is compared with the whole record, so the lines of the one before must go.
        lines_run.clear();
        map_paint_button(c.code);
        EXPECT_EQ(lines_run, c.lines);
    }
}

}  // namespace

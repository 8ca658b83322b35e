// The Surface and Broken pages without a window: every object against its
// table, which objects each Surface subpanel shows, the subpanel switch,
// and the Broken sliders rebuilding the broken-tube transform.
#include "ui/panel_surface_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "render/tube_styles.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/unit/ui/panel_page_table.h"
#include "ui/panel_pages.h"

namespace {

// Compares the objects that the two page builders append to the global panel list with
// hand-written tables, then drives those objects through selection, button presses and a slider
// drag. The tables serve twice: as the expected run of objects, and as the source of the texts a
// subpanel should show. Selecting a panel rebuilds the visible list, which the tests filter down
// to a page's own objects. Pages, selection and transform are globals that outlive a test, so the
// fixture clears the selection and the drag test restores the transform.
constexpr uint32_t SURF = 8;
constexpr uint32_t BROKEN = 64;
constexpr int LIN = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

// Callbacks are held as untyped addresses so that one table field can hold functions of different
// signatures, such as the switch, which takes a code.
const void* const REDRAW = callback_address(redraw_view_window);
const void* const OFFSET = callback_address(set_matrix_broken_offset);
const void* const SWITCH = callback_address(surface_subpanel_switch);
const void* const NOTHING = callback_address(surface_button_nothing);

// The builders run before every test but add objects only the first time, so later tests work on
// the same objects.
struct SurfacePages : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        set_standard_panel_bounds();
        build_surface_page();
        build_broken_page();
        init_last_subpanel();
    }
    void TearDown() override
    {
        // Only the selection is undone. The objects stay in the panel list, because a page that
        // has been built is not built again.
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
    }
};

ExpectedObject label(const char* text, double x, double y, double width, double height)
{
    return {Kind::label, text, SURF, 1, x, y, width, height, nullptr, nullptr, 0};
}

// The panel mask defaults to the Surface page alone; a slider shared with another page passes both
// bits, as cyl-rad does with 8 | 64 = 72.
ExpectedObject surface_slider(const char* text, double y, const void* bound, double min,
                              double max, int flags, uint32_t panels = SURF)
{
    return {Kind::slider, text, panels, 1, 4, y, 152, 10, bound, REDRAW, 0, min, max, flags};
}

// These belong to subpanel 2, and texts() relies on that value to tell them from the other rows.
ExpectedObject button(const char* text, double x, double width, const void* callback, int code)
{
    return {Kind::push, text, SURF, 2, x, 4, width, 10, nullptr, callback, code};
}

// Unlike the Surface sliders, these call the function that rebuilds the offset matrix, not a plain
// redraw.
ExpectedObject broken_slider(const char* text, double y, const double* bound, double min,
                             double max, int flags)
{
    return {Kind::slider, text, BROKEN, 1, 4, y, 150, 10, bound, OFFSET, 0, min, max, flags};
}

// Rows stand in build order, since the run is compared one by one. The sliders step down by 12,
// from 228.5 to 84.5. The static table lives on after the call, so its data() pointer stays valid
// for callers.
const std::vector<ExpectedObject>& surface_table()
{
    static const std::vector<ExpectedObject> table = {
        label("Surface properties", 4, 275, 40, 10),
        label("colouring mode:", 4, 263, 60, 15),
        label("smooth tubes", 4, 257, 40, 15),
        label("cylinders", 44, 257, 40, 15),
        {Kind::radio, " mat| auto| fancy", SURF, 1, 6, 240.5, 6.857, 20.571, &params.scmode,
         SOME_CALLBACK, 0},
        {Kind::radio, " mat| auto| fancy", SURF, 1, 45, 240.5, 6.857, 20.571, &params.ccmode,
         SOME_CALLBACK, 0},
        surface_slider(" hstart", 228.5, &params.hstart, 0, 360, LIN),
        surface_slider(" hincr", 216.5, &params.hincr, -180, 180, LIN),
        surface_slider(" satur", 204.5, &params.saturation, 0, 1, LIN),
        surface_slider(" value", 192.5, &params.value, 0, 1, LIN),
        surface_slider(" cyl-rad", 180.5, &params.cyl_rad, 0.02, 2, LOG, SURF | BROKEN),
        surface_slider(" broff", 168.5, &params.broff, -4, 6, LIN),
        surface_slider(" vcn  ", 156.5, &params.vcn, 0, 14, LIN),
        surface_slider(" vcA  ", 144.5, &params.vcA, -2, 2, LIN),
        surface_slider(" vcphi", 132.5, &params.vcphi, 0, 6.283185307179586, LIN),
        surface_slider(" bezcpp", 120.5, &params.bezcpp, 0, 1.5, LIN),
        surface_slider(" twist", 108.5, &params.twist, -300, 300, LIN),
        surface_slider(" fscale", 96.5, &params.fscale, 1, 2000, LOG),
        surface_slider(" cluster", 84.5, &params.cluster_radius, 0.02, 1.5, LOG),
        button("--> Basic", 4, 42, SWITCH, 0),
        button("enable", 56, 40, NOTHING, 1),
        button("draw flat", 108, 40, NOTHING, 2),
    };
    return table;
}

// The sliders are listed from the bottom up, from y = 165 to 165 + 8 * 12 = 261, because that is
// the order in which they are built.
const std::vector<ExpectedObject>& broken_table()
{
    static const std::vector<ExpectedObject> table = {
        {Kind::label, "Coming soon... ", BROKEN, 1, 4, 275, 80, 10, nullptr, nullptr, 0},
        broken_slider(" z rot", 165, &offset_rotation.z, -180, 180, LIN),
        broken_slider(" y rot", 177, &offset_rotation.y, -180, 180, LIN),
        broken_slider(" x rot", 189, &offset_rotation.x, -180, 180, LIN),
        broken_slider(" z trans", 201, &offset_translation.z, -2, 2, LIN),
        broken_slider(" y trans", 213, &offset_translation.y, -2, 2, LIN),
        broken_slider(" x trans", 225, &offset_translation.x, -2, 2, LIN),
        broken_slider(" z scale", 237, &offset_scale.z, 0.2, 5, LOG),
        broken_slider(" y scale", 249, &offset_scale.y, 0.2, 5, LOG),
        broken_slider(" x scale", 261, &offset_scale.x, 0.2, 5, LOG),
    };
    return table;
}

std::vector<PanelObject*> surface_objects()
{
    return object_run(surface_table().data(), surface_table().size());
}

// The page's own objects in the visible list (tabs and the footer left out).
std::vector<std::string> shown_of(const std::vector<PanelObject*>& own)
{
    std::set<PanelObject*> mine(own.begin(), own.end());
    std::vector<std::string> shown;
    for (PanelObject* o = visible_objects; o; o = o->next_visible)
        if (mine.count(o))
            shown.push_back(object_text(o));
    return shown;
}

// With false it returns the rows whose subpanel is not 2: 19 of the 22 Surface rows, and all ten
// Broken rows.
std::vector<std::string> texts(const std::vector<ExpectedObject>& rows, bool subpanel_two)
{
    std::vector<std::string> out;
    for (const ExpectedObject& e : rows)
        if ((e.subpanels == 2) == subpanel_two)
            out.push_back(e.text);
    return out;
}

}  // namespace

TEST_F(SurfacePages, ObjectsInOrder)
{
    expect_object_run(surface_table().data(), surface_table().size());
    expect_object_run(broken_table().data(), broken_table().size());
    // New objects would move the tail of the list, so an unchanged tail shows that the second pair
    // of calls appended nothing.
    PanelObject* tail = panel_objects.tail;
    build_surface_page();
    build_broken_page();
    EXPECT_EQ(panel_objects.tail, tail) << "built once";
}

// Subpanel 2 shows only its three buttons; subpanel 1 everything else.
TEST_F(SurfacePages, SubpanelsShowTheirObjects)
{
    std::vector<PanelObject*> own = surface_objects();
    struct Case {
        int32_t subpanel;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {1, texts(surface_table(), false)},
        {2, {"--> Basic", "enable", "draw flat"}},
    };
    for (const Case& c : cases) {
        select_panel_subpanel(SURF, c.subpanel);
        EXPECT_EQ(shown_of(own), c.shown) << c.subpanel;
    }
}

TEST_F(SurfacePages, ButtonsSwitchOrDoNothing)
{
    // Starting on subpanel 2 lets both results show: "enable" must leave the 2 alone, while "-->
    // Basic" must change it to 1.
    select_panel_subpanel(SURF, 2);
    PanelObject* enable = find_panel_object("enable", SURF);
    PanelObject* basic = find_panel_object("--> Basic", SURF);
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(basic, nullptr);
    activate_button(enable);
    EXPECT_EQ(current_panel, SURF);
    EXPECT_EQ(current_subpanel, 2);
    activate_button(basic);
    EXPECT_EQ(current_panel, SURF);
    EXPECT_EQ(current_subpanel, 1);
    // Index 3 is the bit number of the Surface mask, as 1 << 3 is 8. The switch also has to record
    // the subpanel there.
    EXPECT_EQ(last_subpanel[3], 1);
    for (int code : {1, 3})
        surface_subpanel_switch(code);
    // Read after the loop, this is the result of code 3: 1 << 3 is 8, just as code 0 gave 1 << 0 =
    // 1.
    EXPECT_EQ(current_subpanel, 8);
}

// The Broken page shows its own sliders and the Surface page's cyl-rad.
TEST_F(SurfacePages, BrokenShowsCylRad)
{
    std::vector<PanelObject*> own = object_run(broken_table().data(), broken_table().size());
    // shown_of() reports only objects it is given, so the shared slider has to be added or it
    // would be missing from the result.
    own.push_back(find_panel_object(" cyl-rad", SURF | BROKEN));
    select_panel(BROKEN);
    std::vector<std::string> expected = texts(broken_table(), false);
    expected.push_back(" cyl-rad");
    std::vector<std::string> shown = shown_of(own);
    // The order follows which page was built first.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
}

// A drag of a Broken slider writes its part of the transform and makes the
// matrix offset current with the matrix rebuilt.
TEST_F(SurfacePages, BrokenSlidersSetTheTransform)
{
    struct Case {
        const char* text;
        double* bound;
        double at_end;
        int matrix_index;  // the column-major entry that shows it
    };
    // In column-major order, entry 12 is column 3, row 0, the x translation; entry 10 is column 2,
    // row 2, the z scale.
    const Case cases[] = {
        {" x trans", &offset_translation.x, 2, 12},
        {" z scale", &offset_scale.z, 5, 10},
    };
    for (const Case& c : cases) {
        // Each case starts from the identity transform, so the checked matrix entry equals the
        // slider's value with no rotation or other scale mixed in.
        offset_rotation = {0, 0, 0};
        offset_translation = {0, 0, 0};
        offset_scale = {1, 1, 1};
        // The other offset function and a zero dirty flag are set first, so that the checks below
        // can only pass if the drag changes them.
        broken_offset_function = normal_broken_offset;
        params.dirty = 0;
        PanelObject* o = find_panel_object(c.text, BROKEN);
        ASSERT_NE(o, nullptr) << c.text;
        Slider& s = *o->widget.slider;
        // The bound value was just set directly, so the thumb is brought up to date before its
        // position is used as the start of the drag.
        update_slider(s);
        double last_x = s.thumb_x, last_y = s.thumb_y;
        // The target lies 50 units past the end of the thumb's travel, so the value must stop at
        // the slider's maximum, 2 or 5, and not run beyond it.
        drag_slider(s, s.thumb_end_x + 50, last_y, &last_x, &last_y);
        EXPECT_NEAR(*c.bound, c.at_end, 1e-9) << c.text;
        EXPECT_EQ(broken_offset_function, matrix_broken_offset) << c.text;
        EXPECT_NEAR(offset_matrix[c.matrix_index], c.at_end, 1e-9) << c.text;
        EXPECT_EQ(params.dirty, 1) << c.text;
    }
    offset_translation = {0, 0, 0};
    offset_scale = {1, 1, 1};
    // Rebuilds the matrix from the reset values. This also makes the matrix offset current, so the
    // normal function has to be put back afterwards. The rotation needs no reset, as neither case
    // changes it from zero.
    set_matrix_broken_offset();
    broken_offset_function = normal_broken_offset;
}

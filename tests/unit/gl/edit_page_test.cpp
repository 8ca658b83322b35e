// The Edit page shown in the panel window and chosen on with real X events:
// entering puts the view into edit mode silently, the constraint radios
// print the full report from the second change on and one clears the
// other ("r" then "xy" leaves only the plane), and the default-operation
// radio makes its tool current, and a show box redraws the view only
// when the bits changed. The picture edit_page.png is written to
// QV_PICTURE_FOLDER, else the working folder.
#include "ui/edit_page.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/window_table.h"
#include "panel_pointer.h"
#include "sent_pointer.h"
#include "ui/edit.h"
#include "ui/modes.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/picking.h"
#include "view_context.h"

namespace {

constexpr uint32_t EDIT_PAGE = 1u << CP_EDIT;

PanelObject* edit_radio(const char* first_item)
{
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_RADIO && (o->panel_mask & EDIT_PAGE) &&
            std::strcmp(o->widget.radio->labels[0], first_item) == 0)
            return o;
    return nullptr;
}

// Presses item `item` of the radio; what the press printed.
std::string choose(SentPointer& pointer, const PanelObject* o, int item)
{
    double x, y;
    radio_marker_centre(*o->widget.radio, item, &x, &y);
    int px, py;
    panel_pixel_of(x, y, &px, &py);
    testing::internal::CaptureStdout();
    pointer.button(1, true, px, py, 0);
    pointer.button(1, false, px, py, Button1Mask);
    return testing::internal::GetCapturedStdout();
}

TEST(EditPageWindow, RadiosChooseToolsAndReportConstraints)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    SentPointer pointer;
    if (!attach_panel_pointer(pointer))
        GTEST_SKIP() << "Xlib is not reachable";
    set_panel_enter_callback([](uint32_t panel, int32_t) {
        if (panel == EDIT_PAGE)
            edit_page_enter();
    });
    set_panel_leave_callback([](uint32_t panel, int32_t) {
        if (panel == EDIT_PAGE)
            edit_page_leave();
    });
    default_edit_tool = EDIT_TOOL_GRAB;  // left by a relaxation grab
    movement_constraint = CONSTRAINT_NONE;
    testing::internal::CaptureStdout();
    select_panel(EDIT_PAGE);
    std::string entered = testing::internal::GetCapturedStdout();
    ASSERT_EQ(current_panel, EDIT_PAGE);
    EXPECT_EQ(entered.find("movement constraints"), std::string::npos) << "the first report is silent";
    EXPECT_EQ(interaction_mode, MODE_EDIT_PAGE);
    EXPECT_EQ(default_edit_tool, EDIT_TOOL_MOVE);
    EXPECT_EQ(edit_tool, EDIT_TOOL_MOVE);

    int width = 0, height = 0;
    std::vector<Rgb> page = panel_frame_pixels(&width, &height);
    write_pixels_picture("edit_page.png", page, width, height);

    PanelObject* direction = edit_radio(" none");
    PanelObject* plane = edit_radio(" xy");
    PanelObject* tools = edit_radio(" move bead/cyl - m");
    ASSERT_TRUE(direction && plane && tools);
    EXPECT_EQ(choose(pointer, direction, 4),
              "\nmovement constraints on, no movement in: r direction (radius)  \n");
    EXPECT_EQ(movement_constraint, CONSTRAINT_KEEP_RADIUS);
    EXPECT_EQ(choose(pointer, plane, 0),
              "\nmovement constraints on, no movement in: x direction  y direction  \n");
    EXPECT_EQ(movement_constraint, CONSTRAINT_NO_XY);
    EXPECT_EQ(constraint_direction_choice, 0) << "choosing a plane clears the direction";
    EXPECT_EQ(constraint_plane_choice, 1);
    EXPECT_EQ(choose(pointer, direction, 0), "\nmovement constraints off\n");
    EXPECT_EQ(constraint_plane_choice, 0);

    choose(pointer, tools, 5);
    EXPECT_EQ(default_edit_tool, EDIT_TOOL_FLEX);
    EXPECT_EQ(edit_tool, EDIT_TOOL_FLEX);
    choose(pointer, tools, 0);
    EXPECT_EQ(edit_tool, EDIT_TOOL_MOVE);

    // A show box redraws the view when the bits changed since the last look.
    PanelObject* show = edit_radio(" help text");
    ASSERT_NE(show, nullptr);
    int flags = edit_show_flags;
    choose(pointer, show, 4);  // edge angle
    EXPECT_EQ(edit_show_flags, flags ^ 16);
    view_redisplay_pending = 0;
    show_flags_changed(edit_show_flags, &edit_show_flags);
    EXPECT_EQ(view_redisplay_pending, 0) << "nothing new to show";
    edit_show_flags ^= 16;  // as the box does, with the redraw left to look at
    show_flags_changed(flags ^ 16, &edit_show_flags);
    EXPECT_EQ(view_redisplay_pending, 1);

    select_panel(1u << CP_MAIN);
    EXPECT_EQ(interaction_mode, 0) << "leaving restores the mode";
    set_panel_enter_callback(nullptr);
    set_panel_leave_callback(nullptr);
}

}  // namespace

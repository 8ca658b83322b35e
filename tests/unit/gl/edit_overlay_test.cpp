// Edit mode's overlays as a person sees them, written by imgout and read
// back: the Edit page's hints and component handles with nothing picked,
// the hints gone (texts kept) with help text off, the move tool's marker
// and position text on a picked bead, the add-loop preview's markers, and
// nothing at all once the edit callbacks are off.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "tests/support/test_links.h"
#include "ui/edit.h"
#include "ui/edit_overlay.h"
#include "ui/panel_objects.h"
#include "ui/picking.h"
#include "view_context.h"

namespace {

constexpr Rgb HINT{255, 230, 204};          // (1, .9, .8)
constexpr Rgb TEXT{255, 204, 153};          // (1, .8, .6)
constexpr Rgb HANDLE{102, 128, 153};        // (.4, .5, .6), an unmarked component
constexpr Rgb BEAD_MARKER{255, 204, 128};   // (1, .8, .5)
constexpr Rgb LOOP_MARKER{51, 255, 51};     // (.2, 1, .2)

bool close_to(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Pixels of that colour in the rows [top, bottom) of the picture (top row 0).
long count_colour(const Picture& p, const Rgb& c, int top, int bottom)
{
    long n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, p.height); ++y)
        for (int x = 0; x < p.width; ++x)
            n += close_to(p.at(x, y), c);
    return n;
}

TEST(EditOverlay, HintsHandlesAndToolMarkersShowByTheirSettings)
{
    REQUIRE_VIEW();
    make_link({{circle_beads(10, 3), 1}});
    set_view_rotation_identity();
    show_in_view(1, 0.1);
    make_view_window_current();
    void (*saved_hook)() = edit_overlay_hook;
    uint32_t saved_panel = current_panel;
    edit_overlay_hook = draw_edit_overlay;
    current_panel = 0x80;  // the Edit page
    default_edit_tool = edit_tool = EDIT_TOOL_MOVE;
    reset_edit_state();
    set_edit_callbacks(1);
    set_edit_tool_overlay();

    struct Case {
        const char* name;
        int show_flags;
        int tool;
        bool pick_bead;
        bool callbacks_on;
        long hints, handles, texts, bead_markers, loop_markers;  // 1: some, 0: none
    };
    const Case cases[] = {
        {"nothing picked on the Edit page", 15, EDIT_TOOL_MOVE, false, true, 1, 1, 0, 0, 0},
        {"help text and handles off", 0, EDIT_TOOL_MOVE, false, true, 0, 0, 0, 0, 0},
        {"move tool on a bead", 15, EDIT_TOOL_MOVE, true, true, 1, 1, 1, 1, 0},
        {"move tool on a bead, help text off", 14, EDIT_TOOL_MOVE, true, true, 0, 1, 1, 1, 0},
        {"add-loop preview", 8, EDIT_TOOL_ADD_LOOP, true, true, 0, 1, 0, 0, 1},
        {"edit callbacks off", 15, EDIT_TOOL_MOVE, true, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_show_flags = c.show_flags;
        edit_tool = c.tool;
        set_edit_tool_overlay();
        set_edit_callbacks(c.callbacks_on ? 1 : 0);
        pick_kind = c.pick_bead ? PICK_BEAD : PICK_NOTHING;
        pick_index = c.pick_bead ? 0 : -1;
        display_scene();
        Picture picture;
        ASSERT_TRUE(imgout_picture("edit_overlay.ppm", picture));
        const int h = picture.height;
        // Hints sit from 75 pixels above the bottom down; texts from 20 below the top.
        long hints = count_colour(picture, HINT, h - 90, h - 10);
        long texts = count_colour(picture, TEXT, 0, 40);
        long handles = count_colour(picture, HANDLE, 0, h);
        long bead_markers = count_colour(picture, BEAD_MARKER, 0, h);
        long loop_markers = count_colour(picture, LOOP_MARKER, 0, h);
        EXPECT_EQ(hints > 20, c.hints == 1) << hints;
        EXPECT_EQ(handles > 20, c.handles == 1) << handles;
        EXPECT_EQ(texts > 20, c.texts == 1) << texts;
        EXPECT_EQ(bead_markers > 10, c.bead_markers == 1) << bead_markers;
        EXPECT_EQ(loop_markers > 20, c.loop_markers == 1) << loop_markers;
        if (c.pick_bead && c.show_flags == 15 && c.callbacks_on)
            write_picture("edit_overlay_move.png");
    }
    set_edit_callbacks(0);
    pick_kind = PICK_NOTHING;
    pick_index = -1;
    edit_show_flags = 15;
    current_panel = saved_panel;
    edit_overlay_hook = saved_hook;
}

}  // namespace

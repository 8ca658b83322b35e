// The Celtic knotting page and the editor's mode on the real view window:
// entering and leaving (mode, scale, the display parameters given back),
// the grid layers and the interlace in their exact colours, picking and the
// left button at projected edge midpoints and spokes, and the keys.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cmath>
#include <string>
#include <vector>

#include "construct/celtic/celtic.h"
#include "knot/colour.h"
#include "render/display.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "ui/celtic_editor.h"
#include "ui/celtic_page.h"
#include "ui/modes.h"
#include "view_context.h"

namespace {

// Each test works through the editor's global state. The fixture enters the page with a known
// background, known layers and no cells. A test then lays out a small grid, changes it through
// handlers or directly, and checks the global fields, the captured output or a drawn frame. Frames
// are probed at model points, which are projected to window pixels when the check runs, so grid
// and view must stay as they were drawn until the checks are done. The pointer goes the same way:
// a model point is projected, turned to a y from the top and handed to the motion handler.
const Rgb BACKGROUND{0x10, 0x30, 0x60};
const Rgb PRIMARY{0, 102, 102};
const Rgb SECONDARY{51, 51, 51};
const Rgb TERTIARY{0, 128, 0};
const Rgb PRIMARY_BREAK{255, 153, 0};
const Rgb SECONDARY_BREAK{255, 0, 0};

// The page is entered before each test body and left after it, so a test that leaves the page
// itself has to keep `entered` in step.
class CelticEditor : public testing::Test {
protected:
    // `remembered_before` is read before entering and `scale_on_entry` after it, so the first test
    // can tell whether an earlier visit in this process left a scale. `entered` is set last: if
    // setup stops early, TearDown does not leave a page that was not entered.
    void SetUp() override
    {
        REQUIRE_VIEW();
        // The red byte is the lowest: 0x603010 gives red 0x10, green 0x30 and blue 0x60, which is
        // BACKGROUND.
        params.background = 0x603010;
        // 43 is 1 + 2 + 8 + 32: primary grid, secondary grid, breaklines and interlace. The other
        // bits used below are 4 for the tertiary grid, 16 for centrelines and 64 for the nugatory
        // markers.
        celtic_show_flags = 43;
        celtic_auto_diagram = 0;  // the pictures show exactly what a test sets up
        celtic_clear_paths();
        celtic_free_cells();
        remembered_before = celtic_remembered_scale();
        celtic_panel_enter();
        scale_on_entry = params.scale;
        entered = true;
    }
    void TearDown() override
    {
        if (entered)
            celtic_panel_leave();
        // Paths are globals that outlive the test, including those that path_around linked in by
        // hand.
        celtic_clear_paths();
    }
    bool entered = false;
    double remembered_before = 0, scale_on_entry = 0;
};

// Where a model point of the editor's picture lies: pixels from the left and
// from the bottom, and the pointer's y from the top.
struct WindowPoint {
    int x, y, pointer_y;
};

// Rounds to whole pixels, so a probe can be off by up to half a pixel each way. In a window 600
// high, a point 200 above the bottom has pointer_y 400.
WindowPoint window_point(const Vector& model)
{
    Vector w;
    project_to_window(w, model);
    int x = (int)lround(w.x), y = (int)lround(w.y);
    return {x, y, windows[VIEW_WINDOW].height - y};
}

// Colours given as thirds or tenths round either way.
bool alike(const Rgb& a, const Rgb& b, int slack)
{
    // The slack is inclusive and holds for each channel alone: with slack 1, a channel of 76 or 78
    // still matches 77, but one that is 2 off fails the whole colour.
    return std::abs(a.r - b.r) <= slack && std::abs(a.g - b.g) <= slack &&
           std::abs(a.b - b.b) <= slack;
}

// Pixels are stored row by row from the bottom, so y from window_point indexes them directly and
// pointer_y must not be used here.
struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // Some pixel within two of the point has the colour: lines are one pixel wide.
    bool near(const Vector& model, const Rgb& colour, int slack = 0) const
    {
        WindowPoint p = window_point(model);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int x = p.x + dx, y = p.y + dy;
                // Neighbours outside the window are skipped before the index is formed, so a point
                // at the border is judged by the pixels that exist, and one far outside gives
                // false.
                if (x >= 0 && y >= 0 && x < width && y < height &&
                    alike(pixels[(size_t)y * width + x], colour, slack))
                    return true;
            }
        return false;
    }
    // Reads exactly one pixel, so it suits wide lines and empty ground, while thin lines need
    // near(). The point must project inside the window, as the index is used unchecked.
    Rgb at(const Vector& model) const
    {
        WindowPoint p = window_point(model);
        return pixels[(size_t)p.y * width + p.x];
    }
    long count(const Rgb& colour, int slack = 0) const
    {
        long n = 0;
        for (const Rgb& p : pixels)
            n += alike(p, colour, slack);
        return n;
    }
};

// Draws with whatever flags, grid and paths are set at the moment of the call, then reads the size
// from the viewport so that it fits the pixels. The picture file is for viewing; the checks use
// the returned copy.
Frame draw_frame(const char* picture)
{
    celtic_display();
    Frame f;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    f.width = viewport[2];
    f.height = viewport[3];
    f.pixels = frame_pixels();
    write_pixels_picture(picture, f.pixels, f.width, f.height);
    return f;
}

// t = 0 gives a and t = 1 gives b. The tests choose t such as 0.3 or 0.6 to stay clear of corners,
// midpoints and centres, where lines of other layers meet.
Vector between(const Vector& a, const Vector& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// A closed path around the inner points of a cell, by hand, in the colour
// the k-th path of a diagram gets; sign -1 on the segment after point 0.
CelticPath* path_around(const CelticCell& cell, int k, CelticPath* previous)
{
    // The path becomes the head of the global list when `previous` is null, otherwise it is hung
    // behind `previous`. To get a second path in the list, the first must be passed in; a null
    // there would replace the head.
    auto* path = new CelticPath{};
    CelticPathPoint* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto* p = new CelticPathPoint{};
        p->position = cell.inner_points[i];
        p->cell_index = cell.index;
        p->point_number = i;
        // The sign of a point governs the segment that leaves it, so only the segment from inner
        // point 0 to 1 passes under.
        p->sign = i == 0 ? -1 : 1;
        (last ? last->next : path->first_point) = p;
        last = p;
    }
    // The points form a ring: following `next` from the last one leads back to the first, so a
    // walk has to stop by count or by meeting the first point again.
    last->next = path->first_point;
    path->last_point = last;
    path->point_count = 4;
    path->complete = 1;
    // With saturation 0.8 and value 1 the weakest channel is 0.2, or 51 of 255. For k = 0, hue 33
    // gives green 1 - 0.8 * (1 - 33/60) = 0.64, or 163; for k = 1, hue 63 gives red 0.96, or 245.
    hsv_to_rgb(33 + 30 * k, 0.8, 1, &path->red, &path->green, &path->blue);
    (previous ? previous->next : celtic_paths) = path;
    return path;
}

// Rounds to the nearest step so that the result can be compared exactly with drawn pixels: 0.96 *
// 255 = 244.8 becomes 245.
Rgb path_colour(const CelticPath& path)
{
    return {(int)lround(path.red * 255), (int)lround(path.green * 255),
            (int)lround(path.blue * 255)};
}

TEST_F(CelticEditor, EnteringLendsTheViewAndLeavingGivesItBack)
{
    // A negative value means that no scale is remembered yet. When several tests share a process,
    // an earlier one may have left a scale, and 1.5 cannot be expected then.
    if (remembered_before < 0) {  // a fresh process, as under ctest
        EXPECT_EQ(scale_on_entry, 1.5) << "before any Celtic scale is remembered";
    }
    // Undoes the fixture's entry, so that the values set next are the ones the following entry has
    // to save and give back.
    celtic_panel_leave();
    entered = false;
    params.scale = 0.7;
    params.trx = 0.25;
    params.cyl_rad = 0.42;
    // With the cells gone, the entry below has to make a grid of its own, which the count of 8
    // then shows.
    celtic_free_cells();

    celtic_panel_enter();
    EXPECT_EQ(interaction_mode, MODE_CELTIC_EDITOR);
    EXPECT_TRUE(celtic_panel_entered());
    const ViewCallbacks& c = view_callbacks();
    EXPECT_EQ(c.display, celtic_display);
    EXPECT_EQ(display_function, celtic_display) << "what pictures and `display` draw";
    EXPECT_EQ(c.reshape, celtic_reshape);
    EXPECT_EQ(c.mouse, celtic_mouse);
    EXPECT_EQ(c.motion, celtic_motion);
    EXPECT_EQ(c.passive_motion, celtic_passive_motion);
    EXPECT_EQ(c.keyboard, celtic_keyboard);
    EXPECT_EQ(c.keyboard_up, celtic_keyboard_up);
    EXPECT_EQ(passive_motion_installed, 1);
    EXPECT_EQ(params.scale, scale_on_entry) << "the scale the last visit left";
    EXPECT_EQ(params.trx, 0) << "untran";
    EXPECT_EQ(celtic_grid_present, 1);
    EXPECT_EQ(celtic_cell_count(), 8) << "a 4 x 2 grid when there was none";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(params.dirty, 0);

    // A second entry while entered changes nothing.
    params.trx = 5;
    // trx = 5 is a telltale: a repeated entry that ran in full would reset it to 0. It would also
    // save the Celtic values over the user's, which the checks for 0.7 and 0.25 after leaving
    // would catch.
    celtic_panel_enter();
    EXPECT_EQ(params.trx, 5);

    // Differs from both 0.7 and the entry scale, so the checks can tell the remembered Celtic
    // scale from the restored one.
    params.scale = 2.25;
    celtic_panel_leave();
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_FALSE(celtic_panel_entered());
    EXPECT_EQ(passive_motion_installed, 0);
    EXPECT_EQ(view_callbacks().passive_motion, nullptr);
    EXPECT_NE(display_function, celtic_display);
    EXPECT_EQ(params.scale, 0.7);
    EXPECT_EQ(params.trx, 0.25) << "saved on the first entry only";
    EXPECT_EQ(params.cyl_rad, 0.42);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(celtic_remembered_scale(), 2.25);
    celtic_panel_leave();  // not entered: nothing
    EXPECT_EQ(params.scale, 0.7);

    // Enters once more to see the remembered scale, and leaves the page entered as TearDown
    // expects.
    celtic_panel_enter();
    entered = true;
    EXPECT_EQ(params.scale, 2.25) << "the Celtic scale is remembered";
    EXPECT_EQ(celtic_cell_count(), 8);
}

TEST_F(CelticEditor, LayersShowInTheirColours)
{
    // Two cells side by side that share the line x = 0. Edge i runs from corner i to the next one:
    // 0 is the lower edge, 1 the right, 2 the upper and 3 the left. The shared edge is therefore
    // edge 1 of cell 0 and edge 3 of cell 1.
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    CelticCell* c = celtic_cells;
    // By hand, so that the picture does not wait for the breakline setters.
    c[0].primary_breaks[1] = c[1].primary_breaks[3] = 1;  // the shared edge
    c[1].secondary_breaks[2] = 1;                         // the upper spoke of cell 1
    const Vector lower_edge = between(c[0].corners[0], c[0].corners[1], 0.3);
    const Vector spoke0 = between(c[0].centre, c[0].edge_midpoints[2], 0.6);
    const Vector shared = between(c[0].corners[1], c[0].corners[2], 0.3);
    const Vector broken_spoke = between(c[1].centre, c[1].edge_midpoints[2], 0.6);
    const Vector inner = between(c[0].inner_points[0], c[0].inner_points[1], 0.5);

    celtic_show_flags = 1 | 2 | 8;
    Frame f = draw_frame("celtic_grid_layers.png");
    EXPECT_TRUE(f.near(lower_edge, PRIMARY)) << "an edge of the primary grid";
    EXPECT_TRUE(f.near(spoke0, SECONDARY)) << "a spoke of the secondary grid";
    EXPECT_TRUE(f.near(shared, PRIMARY_BREAK)) << "the primary breakline";
    EXPECT_TRUE(f.near(broken_spoke, SECONDARY_BREAK)) << "the secondary breakline";
    // This point lies on the shared edge, where the primary grid would show too. Finding neither
    // grid colour within two pixels means that the breakline covers it.
    EXPECT_FALSE(f.near({0, 0.5, 0}, PRIMARY) || f.near({0, 0.5, 0}, SECONDARY))
        << "the breakline lies above both grids";
    EXPECT_EQ(f.at({-1.5, 0.5, 0}), BACKGROUND) << "inside a cell";
    EXPECT_FALSE(f.near(inner, TERTIARY)) << "the tertiary grid is not shown";

    // The tertiary layer alone, so that the zero counts below also show that no other layer leaks
    // in.
    celtic_show_flags = 4;
    Frame t = draw_frame("celtic_tertiary.png");
    EXPECT_TRUE(t.near(inner, TERTIARY)) << "the quad of inner points";
    EXPECT_TRUE(t.near(between(c[0].inner_points[1], c[1].inner_points[0], 0.5), TERTIARY))
        << "a link across the shared edge";
    EXPECT_EQ(t.count(PRIMARY_BREAK), 0);
    EXPECT_EQ(t.count(PRIMARY), 0);

    // `display celtic` draws the same picture; 'I' adds the numbers.
    celtic_show_flags = 1;
    Frame plain = draw_frame("celtic_without_labels.png");
    // 'I' is a toggle, so the second press further down is needed to keep the labels out of the
    // later frames.
    celtic_keyboard('I', 0, 0);
    execute_command_text("display celtic");
    // Built by hand because draw_frame calls celtic_display directly, while this picture has to
    // come from the command. The window has not changed, so the size of the plain frame still
    // holds.
    Frame labelled;
    labelled.width = plain.width;
    labelled.height = plain.height;
    labelled.pixels = frame_pixels();
    write_pixels_picture("celtic_index_labels.png", labelled.pixels, labelled.width,
                         labelled.height);
    celtic_keyboard('I', 0, 0);
    EXPECT_GT(labelled.count(PRIMARY), plain.count(PRIMARY) + 20) << "the numbers";
    EXPECT_FALSE(plain.near(c[0].centre, PRIMARY));
    bool number_at_centre = false;
    // The digit is made of thin strokes whose exact place is not fixed here, so points from 0.2
    // left to about 0.4 right of the centre are tried, a little above it, and one hit is enough.
    for (double dx = -0.2; dx <= 0.4; dx += 0.05)
        number_at_centre |= labelled.near({c[1].centre.x + dx, c[1].centre.y + 0.1, 0}, PRIMARY);
    EXPECT_TRUE(number_at_centre) << "the cell's index at its centre";

    // An inactive cell is not drawn at all.
    celtic_show_flags = 1 | 8;
    // The check uses the lower edge of cell 1, which belongs to that cell alone. The shared edge
    // would prove nothing, as cell 0 is still active and has it too.
    c[1].active = 0;
    Frame i = draw_frame("celtic_inactive.png");
    EXPECT_FALSE(i.near(between(c[1].corners[0], c[1].corners[1], 0.5), PRIMARY));
    EXPECT_FALSE(i.near(broken_spoke, SECONDARY_BREAK));
    EXPECT_TRUE(i.near(lower_edge, PRIMARY));
}

TEST_F(CelticEditor, InterlaceInThePathColoursWithGapsUnder)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    CelticCell* c = celtic_cells;
    CelticPath* first = path_around(c[0], 0, nullptr);
    CelticPath* second = path_around(c[1], 1, first);
    const Rgb hue33 = path_colour(*first), hue63 = path_colour(*second);
    EXPECT_EQ(hue33, (Rgb{255, 163, 51})) << "hue 33, saturation 0.8, value 1";
    EXPECT_EQ(hue63, (Rgb{245, 255, 51})) << "hue 63";

    // Interlace only. Its lines are wide enough to read single pixels with at(), which makes the
    // gap checks exact.
    celtic_show_flags = 32;
    Frame f = draw_frame("celtic_interlace.png");
    const CelticCell& a = c[0];
    const CelticCell& b = c[1];
    EXPECT_EQ(f.at(between(a.inner_points[1], a.inner_points[2], 0.5)), hue33);
    EXPECT_EQ(f.at(between(b.inner_points[2], b.inner_points[3], 0.5)), hue63);
    EXPECT_EQ(f.at(between(a.inner_points[0], a.inner_points[1], 0.1)), hue33)
        << "an under-passing segment starts drawn";
    // The gap runs from 0.25 to 0.75 of the segment, so the probes at 0.1 and 0.9 meet colour and
    // the one at 0.5 meets the background.
    EXPECT_EQ(f.at(between(a.inner_points[0], a.inner_points[1], 0.5)), BACKGROUND)
        << "and leaves out its middle half";
    EXPECT_EQ(f.at(between(a.inner_points[0], a.inner_points[1], 0.9)), hue33);
    EXPECT_GT(f.count(hue33), 200) << "lines five times the scale wide";
    EXPECT_EQ(f.count(PRIMARY), 0) << "only the interlace is shown";

    // An incomplete path has no interlace, only its centreline.
    second->complete = 0;
    // The path stays in the list with its points; only the flag changes, and that alone takes its
    // interlace away.
    Frame g = draw_frame("celtic_interlace_incomplete.png");
    EXPECT_EQ(g.count(hue63), 0);
    celtic_show_flags = 16;
    Frame h = draw_frame("celtic_centrelines.png");
    EXPECT_TRUE(h.near(between(b.inner_points[0], b.inner_points[1], 0.5), hue63));
    EXPECT_TRUE(h.near(between(a.inner_points[0], a.inner_points[1], 0.5), hue33))
        << "the centreline does not break under";
}

// Moves the pointer only. The handler updates the hovered cell, edge or spoke, on which a
// following click acts.
void point_at(const Vector& model)
{
    WindowPoint p = window_point(model);
    celtic_passive_motion(p.x, p.pointer_y);
}

// The position 0, 0 does not matter: the click acts on what the last motion picked, so point_at
// has to come first.
void left_click()
{
    celtic_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    celtic_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
}

TEST_F(CelticEditor, PointerPicksEdgesSpokesAndCells)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    CelticCell* c = celtic_cells;
    // This midpoint lies on edge 1 of cell 0 and on edge 3 of cell 1 alike; the tie goes to the
    // cell that comes first in the list.
    point_at(c[0].edge_midpoints[1]);
    EXPECT_EQ(celtic_hovered_cell, &c[0]) << "the first cell in list order";
    EXPECT_EQ(c[0].hover_edge, 1);
    EXPECT_TRUE(c[0].highlighted);
    EXPECT_TRUE(celtic_editor.hovered_edge);
    EXPECT_FALSE(celtic_editor.hovered_spoke);

    point_at(between(c[1].centre, c[1].edge_midpoints[0], 0.5));
    EXPECT_EQ(celtic_hovered_cell, &c[1]);
    EXPECT_EQ(c[1].hover_edge, 0);
    EXPECT_FALSE(c[0].highlighted);
    EXPECT_TRUE(celtic_editor.hovered_spoke);
    EXPECT_FALSE(celtic_editor.hovered_edge);

    // Halfway from centre to corner is far from both spokes and edges, and moving there must also
    // drop the earlier pick.
    point_at(between(c[0].centre, c[0].corners[0], 0.5));  // nothing there
    EXPECT_EQ(celtic_hovered_cell, nullptr);
    EXPECT_FALSE(celtic_editor.hovered_spoke || celtic_editor.hovered_edge);

    // Without the secondary grid shown, spokes are not picked.
    celtic_show_flags = 1;
    // The same point picked a spoke above, so the only difference is the missing secondary bit.
    point_at(between(c[1].centre, c[1].edge_midpoints[0], 0.5));
    EXPECT_EQ(celtic_hovered_cell, nullptr);

    // The highlight: the hovered edge lifted in cyan.
    celtic_show_flags = 1;
    point_at(c[1].edge_midpoints[0]);
    Frame f = draw_frame("celtic_hovered_edge.png");
    EXPECT_TRUE(f.near(between(c[1].corners[0], c[1].corners[1], 0.3), (Rgb{0, 255, 255})));
    EXPECT_TRUE(f.near(between(c[0].corners[0], c[0].corners[1], 0.3), PRIMARY));
}

TEST_F(CelticEditor, OtherButtonsDragTheView)
{
    params.scale = 1.5;
    celtic_mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    EXPECT_TRUE(celtic_editor.view_drag);
    // The zoom factor is 2 to the power of the distance over 300: 300 pixels to the right turn 1.5
    // into 3.0.
    celtic_motion(400, 100);
    EXPECT_DOUBLE_EQ(params.scale, 3.0) << "the trackball's zoom: twice per 300 pixels";
    celtic_mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 400, 100);
    EXPECT_FALSE(celtic_editor.view_drag);
    // Another 300 pixels, which would give 6.0 if the drag were still on.
    celtic_motion(700, 100);
    EXPECT_DOUBLE_EQ(params.scale, 3.0) << "no drag without a button down";

    // The pointer still picks under the new scale.
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    point_at(celtic_cells[1].edge_midpoints[1]);
    EXPECT_EQ(celtic_hovered_cell, &celtic_cells[1]);
    EXPECT_EQ(celtic_cells[1].hover_edge, 1);
}

TEST_F(CelticEditor, ActiveEditKeyAndClickToggleACell)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    CelticCell* c = celtic_cells;
    celtic_keyboard('a', 0, 0);
    EXPECT_TRUE(celtic_editor.active_edit);
    // A point like this picks nothing in normal mode; while 'a' is held, the whole cell is picked.
    point_at(between(c[1].centre, c[1].corners[2], 0.5));
    EXPECT_EQ(celtic_hovered_cell, &c[1]);
    left_click();
    EXPECT_EQ(c[1].active, 0);
    EXPECT_EQ(c[0].active, 1);
    left_click();
    EXPECT_EQ(c[1].active, 1);
    celtic_keyboard_up('a', 0, 0);
    EXPECT_FALSE(celtic_editor.active_edit);
    left_click();  // the hover state is still an edge-less cell: nothing to edit
    EXPECT_EQ(c[1].active, 1);

    // 'i' lists each cell picked, once while the pointer stays on it.
    celtic_keyboard('i', 0, 0);
    EXPECT_TRUE(celtic_editor.cell_info && celtic_editor.active_edit);
    // Marks one entry in each array, so that the listing shows both the order of the numbers and
    // which array each group comes from.
    c[1].visits[2] = 3;
    c[1].primary_breaks[0] = 1;
    testing::internal::CaptureStdout();
    point_at(c[1].centre);
    // Still inside cell 1, so it adds no line: three moves print two lines.
    point_at(between(c[1].centre, c[1].corners[0], 0.2));
    point_at(c[0].centre);
    std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listed, "index: 1 mark:0 0 3 0  pbreak 1 0 0 0\n"
                      "index: 0 mark:0 0 0 0  pbreak 0 0 0 0\n");
    celtic_keyboard_up('x', 0, 0);
    EXPECT_FALSE(celtic_editor.cell_info) << "any release ends the listing";
    EXPECT_TRUE(celtic_editor.active_edit) << "only a or i ends the active edit";
    celtic_keyboard_up('i', 0, 0);
    EXPECT_FALSE(celtic_editor.active_edit);
}

TEST_F(CelticEditor, ClicksToggleBreaklinesOnBothSides)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    CelticCell* c = celtic_cells;

    point_at(c[0].edge_midpoints[1]);
    left_click();
    EXPECT_EQ(c[0].primary_breaks[1], 1);
    EXPECT_EQ(c[1].primary_breaks[3], 1) << "the facing edge too";
    EXPECT_FALSE(c[0].highlighted);

    // A spoke across an edge with a primary breakline changes nothing.
    point_at(between(c[0].centre, c[0].edge_midpoints[1], 0.5));
    // Without this the checks below could pass simply because no spoke had been picked.
    ASSERT_TRUE(celtic_editor.hovered_spoke);
    left_click();
    EXPECT_EQ(c[0].secondary_breaks[1], 0);
    EXPECT_EQ(c[1].secondary_breaks[3], 0);

    // The same place as before, named through cell 1. The edge lies in both cells, so both entries
    // must return to 0 whichever of them is picked.
    point_at(c[1].edge_midpoints[3]);
    left_click();
    EXPECT_EQ(c[0].primary_breaks[1], 0) << "clicked again from the other side";
    EXPECT_EQ(c[1].primary_breaks[3], 0);

    // The primary breakline was removed just above, so this spoke can now take a secondary one.
    // The two kinds exclude each other, and the order of these clicks matters.
    point_at(between(c[1].centre, c[1].edge_midpoints[3], 0.5));
    left_click();
    EXPECT_EQ(c[1].secondary_breaks[3], 1);
    EXPECT_EQ(c[0].secondary_breaks[1], 1) << "the neighbour's facing spoke";
    EXPECT_FALSE(celtic_editor.hovered_spoke) << "the release clears it";

    // An edge with a secondary breakline on it takes no primary one.
    point_at(c[0].edge_midpoints[1]);
    left_click();
    EXPECT_EQ(c[0].primary_breaks[1], 0);

    // A spoke of the grid's rim has no neighbour to cross to.
    point_at(between(c[0].centre, c[0].edge_midpoints[3], 0.5));
    left_click();
    EXPECT_EQ(c[0].secondary_breaks[3], 0);

    Frame f = draw_frame("celtic_clicked_breaklines.png");
    EXPECT_TRUE(f.near(between(c[0].centre, c[0].edge_midpoints[1], 0.6), SECONDARY_BREAK));
}

TEST_F(CelticEditor, KeysChangeTheDesignAndTheLayers)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    struct LayerKey {
        unsigned char key;
        int flags_before, flags_after;
    };
    // 'k' and 'n' swap the interlace for centrelines: 43 - 32 + 16 = 27. 'r' does the reverse: 16
    // + 4 becomes 32 + 4 = 36. 't' drops 64 and adds 16: 77 becomes 29. Layers with other bits
    // stay as they were.
    const LayerKey layer_keys[] = {
        {'k', 43, 27}, {'n', 43, 27}, {'r', 43, 43}, {'t', 77, 29}, {'r', 16 + 4, 36},
    };
    for (const LayerKey& k : layer_keys) {
        celtic_show_flags = k.flags_before;
        // The captured text is thrown away; only the flags count in this loop.
        testing::internal::CaptureStdout();
        celtic_keyboard(k.key, 0, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(celtic_show_flags, k.flags_after) << k.key;
    }
    EXPECT_EQ(idle_callback, celtic_step_idle) << "'t' steps in the idle loop";
    // Called by hand, since no main loop runs here.
    idle_callback();
    EXPECT_EQ(idle_callback, nullptr) << "and stops when a step does nothing";

    celtic_auto_diagram = 1;
    testing::internal::CaptureStdout();
    celtic_keyboard('R', 0, 0);
    celtic_keyboard('R', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Auto complete turned off.\nAuto complete turned on.\n");
    EXPECT_EQ(celtic_auto_diagram, 1);
    // Back to the fixture's value, so that the edits below do not trace a diagram by themselves.
    celtic_auto_diagram = 0;

    celtic_keyboard('I', 0, 0);
    EXPECT_TRUE(celtic_editor.index_labels);
    celtic_keyboard('I', 0, 0);
    EXPECT_FALSE(celtic_editor.index_labels);

    // Copies, not references: the rotation rewrites the corners in place.
    const Vector c1 = celtic_cells[0].corners[1], d1 = celtic_cells[1].corners[1];
    testing::internal::CaptureStdout();
    celtic_keyboard('z', 0, 0);
    std::string rotated = testing::internal::GetCapturedStdout();
    // Either cell may be chosen, so the output has to say which. The assert also guards the index:
    // "rotating cell #" has 15 characters, which puts the digit at position 15.
    ASSERT_TRUE(rotated == "rotating cell #0\n" || rotated == "rotating cell #1\n") << rotated;
    const CelticCell& turned = celtic_cells[rotated[15] - '0'];
    const Vector& was = rotated[15] == '0' ? c1 : d1;
    EXPECT_EQ(turned.corners[0].x, was.x) << "corner 1 became corner 0";
    EXPECT_EQ(turned.corners[0].y, was.y);

    path_around(celtic_cells[0], 0, nullptr);
    celtic_current_path = nullptr;
    testing::internal::CaptureStdout();
    celtic_keyboard('p', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "'p' without a current path";
    celtic_keyboard('d', 0, 0);
    EXPECT_EQ(celtic_paths, nullptr) << "'d' clears the paths";

}

TEST_F(CelticEditor, ClearKey)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    celtic_set_primary_break(&celtic_cells[0], 1, 1);
    celtic_cells[0].secondary_breaks[0] = 1;
    celtic_cells[1].active = 0;
    celtic_keyboard('c', 0, 0);
    EXPECT_EQ(celtic_cells[0].primary_breaks[1], 0);
    EXPECT_EQ(celtic_cells[1].primary_breaks[3], 0);
    EXPECT_EQ(celtic_cells[0].secondary_breaks[0], 0);
    EXPECT_EQ(celtic_cells[1].active, 1);
}

TEST_F(CelticEditor, MirrorKeys)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    // Copied first, since the mirror keys change the stored corner. Negation is exact for doubles,
    // so the results can be compared without a tolerance.
    const Vector corner = celtic_cells[0].corners[0];
    celtic_keyboard('x', 0, 0);
    EXPECT_EQ(celtic_cells[0].corners[0].x, -corner.x);
    EXPECT_EQ(celtic_cells[0].corners[0].y, corner.y);
    celtic_keyboard('y', 0, 0);
    EXPECT_EQ(celtic_cells[0].corners[0].x, -corner.x);
    EXPECT_EQ(celtic_cells[0].corners[0].y, -corner.y);
}

TEST_F(CelticEditor, TracingKeysAndThePage)
{
    make_celtic_grid(2, 2, CELTIC_RECT, 0);
    celtic_show_flags = 43;
    celtic_keyboard('r', 0, 0);
    ASSERT_NE(celtic_paths, nullptr);
    ASSERT_NE(celtic_paths->next, nullptr) << "a 2 x 2 grid gives two strands";
    const Rgb hue33 = path_colour(*celtic_paths), hue63 = path_colour(*celtic_paths->next);
    EXPECT_EQ(hue33, (Rgb{255, 163, 51}));
    EXPECT_EQ(hue63, (Rgb{245, 255, 51}));
    Frame f = draw_frame("celtic_traced_2x2.png");
    EXPECT_GT(f.count(hue33), 200);
    EXPECT_GT(f.count(hue63), 200);

    // Drops the traced strands so that 'n' starts on an empty design; 'p' then lists the path that
    // 'n' and 'k' built.
    celtic_keyboard('d', 0, 0);
    testing::internal::CaptureStdout();
    celtic_keyboard('n', 0, 0);
    celtic_keyboard('k', 0, 0);
    celtic_keyboard('p', 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("New path started at"), std::string::npos) << out;
    EXPECT_NE(out.find("0: ("), std::string::npos) << out;

    celtic_panel_button(7);
    EXPECT_NE(celtic_paths, nullptr) << "the diagram button";
}

TEST_F(CelticEditor, NugatoryMarkersRecount)
{
    make_celtic_grid(2, 1, CELTIC_RECT, 0);
    ASSERT_EQ(celtic_diagram(nullptr, nullptr), 1);
    celtic_show_flags = 64;
    // 0.3 * 255 is 76.5, and the other two channels also end in a half, so each may round up or
    // down. The checks use a slack of 1 for this reason.
    const Rgb marker{77, 128, 179};  // (0.3, 0.5, 0.7)
    Frame f = draw_frame("celtic_nugatories.png");
    EXPECT_EQ(celtic_nugatories, 2) << "both passages of the one crossing";
    EXPECT_EQ(celtic_smallest_path, 8);
    EXPECT_TRUE(f.near(celtic_cells[0].edge_midpoints[1], marker, 1)) << "at the crossing";
    // A square of 16 by 16 has 256 pixels, so one marker is enough to pass 200.
    EXPECT_GT(f.count(marker, 1), 200) << "points 16 wide";
    draw_frame("celtic_nugatories_again.png");
    EXPECT_EQ(celtic_nugatories, 2) << "a redraw counts again instead of adding";
}

TEST_F(CelticEditor, PageCreatesGrids)
{
    celtic_panel_ncols = 3;
    // Below the least number of rows. The slider handler raises it to 1, so the grid has 3 * 1 = 3
    // cells; in the same way, 2 around becomes 3, and 3 * 2 gives 6.
    celtic_panel_nrows = 0;
    celtic_regular_slider();
    EXPECT_EQ(celtic_panel_nrows, 1) << "clamped";
    celtic_create_grid(0);
    EXPECT_EQ(celtic_cell_count(), 3);
    EXPECT_EQ(celtic_shape, CELTIC_RECT);
    celtic_panel_ncircum = 2;
    celtic_panel_nradial = 2;
    celtic_circular_slider();
    EXPECT_EQ(celtic_panel_ncircum, 3) << "clamped";
    celtic_create_grid(1);
    EXPECT_EQ(celtic_cell_count(), 6);
    EXPECT_EQ(celtic_shape, CELTIC_CIRC);
    EXPECT_EQ(celtic_shape_parameter, celtic_panel_inner_radius);

    int choice = 3;
    testing::internal::CaptureStdout();
    // Two calls with the values swapped; the expected text shows that only one of them prints the
    // note.
    celtic_copy_note(7, &choice);
    choice = 7;
    celtic_copy_note(3, &choice);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\nNote: set cyl-rad and set ortho will only performed when showing arena.\n");
    // The page's settings are globals and would carry over to later tests in the same process. 4
    // by 2 is also the grid size that the entering test expects.
    celtic_panel_ncols = 4;
    celtic_panel_nrows = 2;
    celtic_panel_ncircum = 12;
    celtic_panel_nradial = 3;
}

}  // namespace

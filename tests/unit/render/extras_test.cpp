// The display extras' logic without a window: where orientation arrows go,
// bead label texts by label-mode, `drop` and the backdrop's defaults, the
// info lines, the read-outs' texts (the frame rate "stabilizing" for its
// first calls and again after a reset of its count), and the polar grid and
// circle through the surface callbacks.
#include "render/extras_draw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_links.h"
#include "surface_recorder.h"

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display_options.h"
#include "render/labels_grid.h"
#include "render/stereo.h"
#include "render/surface.h"
#include "runtime/parameters.h"

namespace {

// Bead numbers run on from one component to the next, so the expected beads are indices into the
// whole link, not into a component.
struct ArrowCase {
    const char* what;
    std::vector<std::pair<int, int>> components;  // bead count, closed
    int ostart, ostep;
    std::vector<int> beads;
};

TEST(OrientationArrows, BeadsTheyGoAt)
{
    // In the two-component row the closed ten beads give 2 and 6, as 10 is past their last bead 9.
    // The open six are beads 10 to 15, so their first arrow is at 10 + 1 + 2 = 13, and 17 is past
    // bead 14.
    const ArrowCase cases[] = {
        // The open component's end beads are skipped: 1 + 3, then 24 is past 23.
        {"open 25, ostart 3, ostep 20", {{25, 0}}, 3, 20, {4}},
        {"closed 25, ostart 3, ostep 20", {{25, 1}}, 3, 20, {3, 23}},
        {"open 25, ostart 0, ostep 11", {{25, 0}}, 0, 11, {1, 12, 23}},
        {"two components", {{10, 1}, {6, 0}}, 2, 4, {2, 6, 13}},
        {"too short for its start", {{4, 0}}, 3, 1, {}},
    };
    SpecialOptions kept = special_options;
    for (const ArrowCase& c : cases) {
        std::vector<Piece> pieces;
        for (auto [n, closed] : c.components)
            pieces.push_back({circle_beads(n, 5), closed});
        make_link(pieces);
        special_options.ostart = c.ostart;
        special_options.ostep = c.ostep;
        // With no array and zero room the call just returns the count, which sizes the vector for
        // the second call that fills it.
        int n = orientation_arrow_beads(nullptr, 0);
        std::vector<int> at(n);
        orientation_arrow_beads(at.data(), n);
        EXPECT_EQ(at, c.beads) << c.what;
    }
    special_options = kept;
    // The arena is shared between tests, so the link is emptied for the next one.
    nbeads = ncomps = 0;
}

TEST(BeadLabels, TextByLabelMode)
{
    make_link({{line_beads(3), 0}});
    bead_masses[0] = 1;
    bead_masses[1] = 1;
    bead_masses[2] = 1.5;
    // Modes 1 and 2 print the mass times 100, so 1.5 reads 150. Modes outside the known ones, here
    // 7 and -1, fall back to the bare bead number.
    const struct {
        int mode;
        int bead;
        const char* text;
    } cases[] = {{0, 2, "2"}, {1, 2, "150"}, {2, 2, "2:150"}, {1, 0, "100"}, {7, 2, "2"}, {-1, 1, "1"}};
    int kept = params.label_mode;
    for (const auto& c : cases) {
        params.label_mode = c.mode;
        char text[40];
        bead_label_text(text, sizeof text, c.bead);
        EXPECT_STREQ(text, c.text) << "label-mode " << c.mode;
    }
    params.label_mode = kept;
    nbeads = ncomps = 0;
}

TEST(BeadLabels, LeaderLinesThroughTheSurfaceCallbacks)
{
    // A closed component of 40 beads: a leader line per bead, and component
    // labels at its 1st, 16th and 31st beads.
    make_link({{circle_beads(40, 10), 1}});
    set_view_rotation_identity();
    SurfaceCallbacks kept = surface_callbacks;
    surface_callbacks = recording_callbacks();
    clear_recorded();
    double kept_radius = params.cyl_rad;
    params.cyl_rad = 0.5;
    draw_bead_labels();
    // The 40 bead leaders and 3 component leaders make 43 strips, each of two vertices.
    EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 43);
    EXPECT_EQ(count_recorded(Primitive::vertex), 86);
    std::vector<Vector> starts;
    const std::vector<RecordedPrimitive>& r = recorded_primitives();
    for (size_t k = 0; k + 1 < r.size(); ++k)
        if (r[k].kind == Primitive::begin_line_strip)
            starts.push_back(r[k + 1].v);
    // Each bead's line, then for beads 0, 15 and 30 the component's line.
    ASSERT_EQ(starts.size(), 43u);
    // A component's line directly follows the leader of its bead, which shifts later strips by
    // one. Bead 0 is strip 0 and its component line strip 1; beads 1 to 15 take strips 2 to 16, so
    // the next component line is 17, and likewise 33.
    const int component_lines[] = {1, 17, 33};
    const int at_beads[] = {0, 15, 30};
    for (int k = 0; k < 3; ++k) {
        const Vector& p = starts[component_lines[k]];
        EXPECT_NEAR(distance_vector(p, beads[at_beads[k]]), 0, 1e-12) << k;
    }
    // A bead's leader is cyl-rad + 1.022 long.
    const Vector& a = r[1].v;
    const Vector& b = r[2].v;
    EXPECT_NEAR(distance_vector(a, b), 1.522, 1e-12);
    params.cyl_rad = kept_radius;
    surface_callbacks = kept;
    nbeads = ncomps = 0;
}

TEST(Backdrop, DropAndDefaults)
{
    reset_backdrop_colours();
    EXPECT_EQ(backdrop_colours[0], 0xff884422u);
    EXPECT_EQ(backdrop_colours[1], 0xff884422u);
    EXPECT_EQ(backdrop_colours[2], 0xff330033u);
    EXPECT_EQ(backdrop_colours[3], 0xff330033u);
    // A corner of -1 matches no k in the loop below, so such a row demands that all four colours
    // stay as they were. Packed colours hold red in the lowest byte, which is why #ff0000 becomes
    // 0xff0000ff.
    const struct {
        const char* w1;
        const char* w2;
        const char* printed;
        int corner;
        PackedColour colour;
    } cases[] = {
        {"ca", "#ff0000", "", 0, 0xff0000ffu},
        {"cc", "#00ff00", "", 2, 0xff00ff00u},
        {"ce", "#ff0000", " *** Bad value for index.\n", -1, 0},
        {"c", "#ff0000", " *** Bad value for index.\n", -1, 0},
        {"xa", "#ff0000", " *** Unknown option.\n", -1, 0},
        {"a", "red", "", -1, 0},  // a prefix of "all": nothing
        {"all", "red", "", -1, 0},
    };
    for (const auto& c : cases) {
        reset_backdrop_colours();
        PackedColour before[4];
        std::copy(backdrop_colours, backdrop_colours + 4, before);
        // Cleared for each row, so that a 1 afterwards can only come from this command, and
        // refused or ignored words must leave it at 0.
        params.dirty = 0;
        std::string printed = printed_by([&] { drop_command(c.w1, c.w2, 2, 0, 0, 0); });
        EXPECT_EQ(printed, c.printed) << c.w1;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(backdrop_colours[k], k == c.corner ? c.colour : before[k]) << c.w1 << k;
        EXPECT_EQ(params.dirty, c.corner >= 0 ? 1 : 0) << c.w1;
    }
    drop_command("pb", "1", 4, 1, 2, 3);
    EXPECT_EQ(backdrop_corners[1].x, 1);
    EXPECT_EQ(backdrop_corners[1].y, 2);
    EXPECT_EQ(backdrop_corners[1].z, 3);
    // Anaglyph greys: the defaults and a dropped colour's mean.
    anaglyph_on = 1;
    reset_backdrop_colours();
    // The grey defaults are values of their own, not means of the coloured ones: 0x88, 0x44 and
    // 0x22 would average 0x4f, not 0x55.
    EXPECT_EQ(backdrop_colours[0], 0xff555555u);
    EXPECT_EQ(backdrop_colours[3], 0xff292929u);
    // Pure red averages 255 / 3 = 85, which is 0x55 in each channel.
    drop_command("cd", "#ff0000", 2, 0, 0, 0);
    EXPECT_EQ(backdrop_colours[3], 0xff555555u);
    // The flag must go off before the reset, since the reset picks grey or coloured defaults by
    // it.
    anaglyph_on = 0;
    reset_backdrop_colours();
}

TEST(PickComponent, DuplicatesOrDeletesTheComponentUnderThePoint)
{
    make_closed_link({square_beads(2), square_beads(1)});
    int (*kept)(int, int) = component_at_point_hook;
    // Stands in for picking on the screen: points left of x = 100 hit component 1, the others
    // report -1 for nothing hit.
    component_at_point_hook = [](int x, int) { return x < 100 ? 1 : -1; };
    EXPECT_EQ(printed_by([] { pick_component_action(0, 10, 10); }), "Component #1 duplicated.\n");
    EXPECT_EQ(ncomps, 3);
    EXPECT_EQ(printed_by([] { pick_component_action(0, 200, 10); }), "");  // nothing there
    EXPECT_EQ(ncomps, 3);
    // Action 2 also removes the component under the point; here just the count is checked, and the
    // printed text is swallowed.
    printed_by([] { pick_component_action(2, 10, 10); });
    EXPECT_EQ(ncomps, 2);
    std::string deleted = printed_by([] { pick_component_action(1, 10, 10); });
    EXPECT_NE(deleted.find("Component #1 deleted.\n"), std::string::npos) << deleted;
    EXPECT_EQ(ncomps, 1);
    component_at_point_hook = kept;
    nbeads = ncomps = 0;
}

TEST(TextFileBlock, LinesOverTheLimitAreRefused)
{
    // mkstemp writes the final name over the X's, so this has to be a writable array.
    char name[] = "/tmp/qv_text_block_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The two long lines sit on either side of the limit: 200 characters are refused and 199
    // accepted.
    std::string text = "short line\n" + std::string(200, 'x') + "\n" + std::string(199, 'y') + "\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    std::string printed = printed_by([&] { draw_text_file_block(name); });
    EXPECT_NE(printed.find("line 2 of"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("line 3 of"), std::string::npos) << printed;
    unlink(name);
}

TEST(InfoText, Lines)
{
    set_info_text(1, "one");
    set_info_text(2, "two");
    EXPECT_STREQ(info_text_line(1), "one");
    EXPECT_STREQ(info_text_line(2), "two");
    set_info_text(2, nullptr);
    EXPECT_STREQ(info_text_line(2), "");
    EXPECT_STREQ(info_text_line(1), "one");
    set_info_text(0, nullptr);
    EXPECT_STREQ(info_text_line(1), "");
}

TEST(ReadOuts, Texts)
{
    char text[400];
    // The call count outlives a test, so without this reset earlier calls could use up part of the
    // stabilizing run.
    reset_frame_rate_counter();
    for (int k = 0; k < RATE_STABILIZING_CALLS; ++k) {
        overlay_fps_text(text, sizeof text);
        ASSERT_STREQ(text, "stabilizing") << "call " << k;
    }
    overlay_fps_text(text, sizeof text);
    // The rate depends on the machine's timing, so just the start of the text is fixed.
    EXPECT_EQ(std::string(text).rfind("fps = ", 0), 0u) << text;
    reset_frame_rate_counter();
    overlay_fps_text(text, sizeof text);
    EXPECT_STREQ(text, "stabilizing");

    set_view_rotation_identity();
    overlay_euler_text(text, sizeof text);
    EXPECT_STREQ(text, "0.0 0.0 0.0");
    // Last angle first: a turn about z alone shows first.
    rotation_matrix4(view_matrix, 30, Vector{0, 0, 1});
    overlay_euler_text(text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 5), "30.0 ") << text;
    set_view_rotation_identity();

    make_closed_link({square_beads(2), square_beads(1)});
    overlay_length_text(text, sizeof text);
    // Each component gives a pair, its longest edge over its shortest and then its average edge: 2
    // / 2 and 2 for the first square, 1 / 1 and 1 for the second.
    EXPECT_STREQ(text, "Length (mx / mn : aver) = (1.000 2.000) (1.000 1.000)");
    overlay_rog_text(text, sizeof text);
    // The square root of 2 is the distance from the centre to a corner of the side 2 square, so
    // the smaller second component does not enter the figure.
    EXPECT_STREQ(text, "rog = 1.414214");
    nbeads = ncomps = 0;
}

TEST(PolarGrid, SpokesAndRings)
{
    SurfaceCallbacks kept = surface_callbacks;
    surface_callbacks = recording_callbacks();
    clear_recorded();
    // The arguments are the spoke count, the spokes' inner end as a fraction of the radius, the
    // radius and the ring step. Rings start at one step from the centre, so the one at 0.5 lies
    // inside the spokes' inner end at 1.
    draw_polar_grid(4, 0.5, 2, 0.5);  // 4 spokes; rings at 0.5, 1, 1.5 and 2
    EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 4);
    EXPECT_EQ(count_recorded(Primitive::begin_line_loop), 4);
    EXPECT_EQ(count_recorded(Primitive::vertex), 4 * 2 + 4 * 50);
    const std::vector<RecordedPrimitive>& r = recorded_primitives();
    EXPECT_NEAR(r[1].v.x, 2, 1e-12);   // the first spoke from radius 2
    EXPECT_NEAR(r[2].v.x, 1, 1e-12);   // to radius 2 x 0.5
    EXPECT_NEAR(r.back().v.z, 0, 0);
    clear_recorded();
    draw_polar_grid(0, 1, 1, 2);  // one spoke at least; a step beyond the radius: no rings
    EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 1);
    EXPECT_EQ(count_recorded(Primitive::begin_line_loop), 0);
    clear_recorded();
    // The second argument is the radius, and the loop has 50 vertices just like a ring of the
    // grid.
    draw_circle_loop(7, 3);
    EXPECT_EQ(count_recorded(Primitive::vertex), 50);
    for (const RecordedPrimitive& p : recorded_primitives()) {
        if (p.kind == Primitive::vertex) {
            EXPECT_NEAR(std::hypot(p.v.x, p.v.y), 3, 1e-12);
        }
    }
    surface_callbacks = kept;
}

}  // namespace

// The per-component style letters without GL: what each letter sends through
// the surface callbacks, the trough's quads (counted in par-Npoly) with
// closed and open cross-sections and short components, the cross-section's
// limits, trough print, and mode with component numbers selecting the
// display function "new".
#include "render/component_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameters.h"
#include "surface_recorder.h"

namespace {

constexpr int RING_BEADS = 12;

// Two closed circles of 12 beads, radius 3, the second one 10 along x.
void make_two_rings()
{
    std::vector<Vector> second = circle_beads(RING_BEADS, 3);
    for (Vector& v : second)
        v.x += 10;
    make_link({{circle_beads(RING_BEADS, 3), 1}, {second, 1}});
}

// The quads the letters of component c send through the callbacks.
std::vector<RecordedQuad> quads_of_letters(int c, const char* letters)
{
    snprintf(comps[c].mode, sizeof comps[c].mode, "%s", letters);
    SurfaceCallbacks saved = surface_callbacks;
    surface_callbacks = recording_callbacks();
    clear_recorded();
    draw_component_styles(c);
    std::vector<RecordedQuad> quads = recorded_quads();
    surface_callbacks = saved;
    return quads;
}

double distance_to_z_axis_circle(const Vector& p, double centre_x, double r)
{
    double ring = std::hypot(p.x - centre_x, p.y) - r;
    return std::hypot(ring, p.z);
}

// The cross-section becomes a closed (or open) circle of n beads, radius r.
void install_circle_section(int n, double r, int closed)
{
    make_link({{circle_beads(n, r), closed}});
    printed_by([] { install_trough_section(); });
}

class ComponentStyles : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_drawing();
        params.nsegments = 8;
        params.ncurve = 3;
        check_section_counts();
    }
};

struct LetterCase {
    const char* letters;
    int quads;  // per component of 12 beads, 8 sides, 3 ring steps per bead
};

// c: one cylinder per edge; s: the smooth tube's 36 rings closed on the
// first; letters repeat their drawing; the rest draw nothing here.
const LetterCase letter_cases[] = {
    {"", 0},
    {"c", RING_BEADS * 8},
    {"s", RING_BEADS * 3 * 8},
    {"cs", RING_BEADS * 8 + RING_BEADS * 3 * 8},
    {"cc", 2 * RING_BEADS * 8},
    {"qzl-", 0},
    {"x", 0},  // no cross-section installed
    {"bB", 0},  // spheres are drawn with GL only
};

TEST_F(ComponentStyles, EachLetterDrawsOnceMore)
{
    make_two_rings();
    for (const LetterCase& l : letter_cases) {
        SCOPED_TRACE(l.letters);
        EXPECT_EQ((int)quads_of_letters(1, l.letters).size(), l.quads);
        EXPECT_EQ(current_component, 1);
    }
}

// Cylinders and the smooth tube take the component's own radius, whatever
// the global cyl-rad and the mcyl switch say.
TEST_F(ComponentStyles, CylindersAndTubeTakeTheComponentRadius)
{
    make_two_rings();
    comps[1].radius = 0.7;
    params.cyl_rad = 0.2;
    for (const char* letters : {"c", "s"}) {
        SCOPED_TRACE(letters);
        std::vector<RecordedQuad> quads = quads_of_letters(1, letters);
        ASSERT_FALSE(quads.empty());
        double farthest = 0, nearest = 1e9;
        for (const RecordedQuad& q : quads)
            for (const Vector& v : q.corner) {
                double d = distance_to_z_axis_circle(v, 10, 3);
                farthest = std::max(farthest, d);
                nearest = std::min(nearest, d);
            }
        // Chords and rounded corners stay near the circle of the beads.
        EXPECT_NEAR(farthest, 0.7, 0.12);
        EXPECT_GT(nearest, 0.4);
    }
}

// A closed ring of 12 beads x 3 steps = 36 path points gives 36 bands: the
// sweep ends through its first two points again, so the trough has no gap;
// a closed outline of n points joins back (n quads per band), an open one
// does not (n - 1).
TEST_F(ComponentStyles, TroughQuadsFollowTheCrossSection)
{
    struct Case {
        const char* name;
        int section_beads, section_closed, quads;
    };
    const Case cases[] = {
        {"closed outline", 8, 1, 36 * 8},
        {"open outline", 8, 0, 36 * 7},
        {"smallest outline", 3, 1, 36 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install_circle_section(c.section_beads, 5, c.section_closed);
        EXPECT_EQ(trough_section_points(), c.section_beads);
        EXPECT_EQ(trough_section_is_open(), c.section_closed ? 0 : 1);
        make_two_rings();
        params.par_Npoly = -5;
        EXPECT_TRUE(quads_of_letters(0, "x").empty()) << "the trough is plain GL";
        EXPECT_EQ(params.par_Npoly, c.quads);
    }
}

// The range runs first .. last closed, and without the end beads open; it
// must span 6 beads or more.
TEST_F(ComponentStyles, ShortComponentsGetNoTrough)
{
    install_circle_section(8, 5, 1);
    struct Case {
        int beads, closed, drawn;
    };
    const Case cases[] = {{7, 1, 1}, {6, 1, 0}, {9, 0, 1}, {8, 0, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.beads) + (c.closed ? " closed" : " open"));
        make_link({{circle_beads(c.beads, 3), c.closed}});
        params.par_Npoly = 0;
        quads_of_letters(0, "x");
        EXPECT_EQ(params.par_Npoly > 0, c.drawn == 1) << params.par_Npoly;
    }
}

TEST_F(ComponentStyles, CrossSectionLimits)
{
    install_circle_section(8, 5, 1);
    for (int beads : {2, 1001}) {
        make_link({{line_beads(beads), 0}});
        std::string printed = printed_by([] { install_trough_section(); });
        EXPECT_EQ(printed, " *** bad value of `" + std::to_string(beads) +
                               "' for number of beads\n");
        EXPECT_EQ(trough_section_points(), 8) << "the old outline stays";
        EXPECT_EQ(trough_section_is_open(), 0);
    }
    make_link({{line_beads(1000), 0}});
    EXPECT_EQ(printed_by([] { install_trough_section(); }),
              "current knot with 1000 beads installed as trough cross section\n");
    EXPECT_EQ(trough_section_is_open(), 1);
}

TEST_F(ComponentStyles, TroughPrintListsTheRingTable)
{
    params.nsegments = 4;
    std::string printed = printed_by_lines({"trough print", "trough nothing", "trough"});
    EXPECT_EQ(printed,
              "0: 1.000000 0.000000\n1: 0.000000 1.000000\n"
              "2: -1.000000 0.000000\n3: -0.000000 -1.000000\n");
}

TEST_F(ComponentStyles, ModeWithComponentsSelectsTheStylesDrawer)
{
    make_two_rings();
    display_function_mode = DISPLAY_NORMAL;
    install_display_function();
    std::string untouched = comps[1].mode;
    EXPECT_EQ(printed_by_line("mode cx 0"), "0 0\n");
    EXPECT_EQ(display_function_mode, DISPLAY_TROUGH);
    EXPECT_EQ(scene_draw_function, &draw_trough_tubes);
    EXPECT_STREQ(comps[0].mode, "cx");
    EXPECT_EQ(comps[1].mode, untouched);
    printed_by_line("dfunc normal");
    EXPECT_EQ(scene_draw_function, &draw_knot);
    printed_by_line("dfunc new");
    EXPECT_EQ(scene_draw_function, &draw_trough_tubes);
    printed_by_line("dfunc normal");
}

}  // namespace

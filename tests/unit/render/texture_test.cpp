// The texture repeats of each component: around the tube as asked (4 for 0,
// nseg for -1), along it as asked or from the component's length over the
// tube's circumference, within int range, and printed with Debug.
#include "render/texture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "tests/support/output_capture.h"
#include "runtime/parameters.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

namespace {

// A square of side 2 (length 8) and one of side 5 (length 20).
void make_two_squares()
{
    make_closed_link({square_beads(2), square_beads(5)});
}

struct RepeatCase {
    const char* what;
    int u, v;
    double cyl_rad;
    double u_repeat, v_repeat[2];
};

// nseg 12 and ncur 3 below: the link's 8 beads give 24 for a v of -1.
const RepeatCase repeat_cases[] = {
    // 8 / (2 pi 0.1) x 8 = 320 / pi = 101.86; 20 / (2 pi 0.1) x 8 = 800 / pi = 254.65
    {"8 around, along from each length", 8, 0, 0.1, 8, {102, 255}},
    // 8 / (2 pi 0.5) x 4 = 32 / pi = 10.19; 20 / pi x 4 = 25.46
    {"0 around is 4", 0, 0, 0.5, 4, {10, 25}},
    {"both given", 3, 7, 0.1, 3, {7, 7}},
    {"-1 around is nseg", -1, 5, 0.1, 12, {5, 5}},
    {"-1 along is the link's beads times ncur", 2, -1, 0.1, 2, {24, 24}},
    {"no radius: along as around", 6, 0, 0, 6, {6, 6}},
    {"negative radius: along as around", 6, 0, -0.2, 6, {6, 6}},
    {"a radius too small: along stays an int", 8, 0, 1e-300, 8, {INT_MAX, INT_MAX}},
};

TEST(TextureRepeats, EachComponentGetsItsOwnRepeats)
{
    for (const RepeatCase& c : repeat_cases) {
        SCOPED_TRACE(c.what);
        start_batch_drawing();
        params.nsegments = 12;
        params.ncurve = 3;
        make_two_squares();
        params.cyl_rad = c.cyl_rad;
        set_texture_repeats(c.u, c.v);
        ASSERT_EQ(ncomps, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(comps[k].u_repeat, c.u_repeat) << "component " << k;
            EXPECT_EQ(comps[k].v_repeat, c.v_repeat[k]) << "component " << k;
        }
    }
}

TEST(TextureRepeats, WithoutComponentsNothingHappens)
{
    start_batch_drawing();
    params.Debug = 1;
    EXPECT_EQ(printed_by([] { set_texture_repeats(8, 0); }), "");
    params.Debug = 0;
}

TEST(TextureRepeats, DebugPrintsEachComponent)
{
    start_batch_drawing();
    make_two_squares();
    params.cyl_rad = 0.1;
    params.Debug = 1;
    std::string out = printed_by([] { set_texture_repeats(8, 0); });
    params.Debug = 0;
    EXPECT_EQ(out, "Component #0: u_repeat = 8.000000, v_repeat = 102.000000\n"
                   "Component #1: u_repeat = 8.000000, v_repeat = 255.000000\n");
}

}  // namespace

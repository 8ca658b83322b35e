// Spools: unit steps inside the sphere and outside the cylinder, closed or
// open as chosen, a failed walk keeping the link.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "construct/spools.h"
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

TEST(Spools, UnitStepsInsideTheSphereOutsideTheCylinder)
{
    start_command_lines();
    init_knot_arena();
    params.verbose = 0;
    struct Case {
        const char* line;
        int n;
        double big_r, r, h;
    };
    // The first line gives no numbers and so checks the defaults 80, 10, 1 and 0.1; the last
    // leaves out only h, which falls back to 0.1.
    const Case cases[] = {
        {"spool", 80, 10, 1, 0.1},
        {"spool 500 6 2 0.3", 500, 6, 2, 0.3},
        {"spool 300 4 0.5 0.2", 300, 4, 0.5, 0.2},
        {"spool 200 20 3", 200, 20, 3, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Seeding inside the loop makes each walk repeatable whatever the cases before it drew.
        sRand(5);
        printed_by_line(c.line);
        ASSERT_EQ(ncomps, 1);
        ASSERT_EQ(nbeads, c.n);
        // Compared with the current setting, not a fixed value, since an earlier test may have
        // changed it.
        EXPECT_EQ(comps[0].closed, spool_closed);
        for (int b = 0; b < nbeads; ++b) {
            const Vector& p = beads[b];
            // The cylinder's axis is z, so x and y alone give the distance from it; the slack is
            // for rounding.
            EXPECT_GE(std::hypot(p.x, p.y), c.r - 1e-12) << b;
            EXPECT_LE(length_vector(p), c.big_r + 1e-12) << b;
            // The last bead has no successor here, so the gap back to bead 0 goes unmeasured even
            // in a closed spool.
            if (b + 1 < nbeads) {
                EXPECT_NEAR(distance_vector(p, beads[b + 1]), 1, 1e-9) << b;
            }
        }
    }
}

TEST(Spools, ClosedOrOpenAsChosen)
{
    start_command_lines();
    init_knot_arena();
    params.verbose = 0;
    // Setting 0 first gives the later toggle a known start: 0, then 1.
    printed_by_line("spool closed 0");
    printed_by_line("spool 20");
    EXPECT_FALSE(comps[0].closed);
    printed_by_line("spool closed toggle");
    printed_by_line("spool 20");
    EXPECT_TRUE(comps[0].closed);
}

TEST(Spools, AFailedWalkKeepsTheLink)
{
    start_command_lines();
    make_square_link(2);
    params.verbose = 0;
    forget_previous_complaint();
    // Sphere and cylinder both have radius 5, which leaves no room between them.
    EXPECT_EQ(printed_by_line("spool 50 5 5"),
              " *** invalid parameters\n *** construction failed for some reason\n");
    EXPECT_EQ(nbeads, 4);
    EXPECT_EQ(ncomps, 1);
}

TEST(Spools, TheWalkStartsOutsideAWideCylinder)
{
    std::vector<Vector> points(50);
    sRand(3);
    // The walk fills the caller's array, so it must already hold 50 points.
    ASSERT_EQ(make_spool(50, points.data(), 12, 4, 0.2, nullptr), 1);
    EXPECT_TRUE(equal_vector(points[0], Vector{4, 0, 0}));
    for (const Vector& p : points)
        EXPECT_GE(std::hypot(p.x, p.y), 4 - 1e-12);
}

}  // namespace

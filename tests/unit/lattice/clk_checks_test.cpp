// Checks and statistics of a lattice knot: consistency with open chains,
// the lattice check with obstacles and emptied sites, arc separation, edge
// shapes, tightness, fill percent and steps per stick, the walk check's
// exits and the two fatal routines.
#include "lattice/clk_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "lattice/clk_lattice.h"
#include "lattice/clk_sites.h"
#include "lattice_fixture.h"

namespace {

// The size is set after the base SetUp, so 30 sites a side holds for each knot a test then builds.
class Checks : public LatticeTest {
protected:
    void SetUp() override
    {
        LatticeTest::SetUp();
        set_lattice_size(30, 30, 30);
    }
    // Makes the walk the engine's knot, for the routines that read clkp.
    void load(const std::string& walk)
    {
        // Frees the knot of an earlier call; load runs several times in one test and overwriting
        // clkp would leak the old one.
        clk_free();
        clkp = knot_from_walk(walk);
        ASSERT_TRUE(clkp);
    }
};

TEST_F(Checks, OpenChainsPassTheConsistencyCode)
{
    // The reader makes an open chain of a walk whose ends are not neighbours.
    const char* chains[] = {"EE", "EEE", "ENEN", "NNNEEESSU"};
    // Even the two edges of "EE" must pass, although a ring counted as three is refused below:
    // open chains are held to a lower minimum length.
    for (const char* walk : chains) {
        LatticeKnot* k = knot_from_text(coordinate_text({walk_points(walk)}));
        ASSERT_TRUE(k) << walk;
        ASSERT_TRUE(k->first->flags & LATTICE_OPEN_CHAIN) << walk;
        EXPECT_EQ(clk_consistency_code(k), 0) << walk;
        // The end of the chain is not the first edge's start: a broken step
        // before it still fails.
        k->first->first->next->start.y += 1;
        EXPECT_EQ(clk_consistency_code(k), 9) << walk;
        clk_free_knot(k);
    }
    // A ring with a closed and an open component.
    LatticeKnot* k = knot_from_text(coordinate_text({walk_points("NESW"), walk_points("EEE", {0, 0, 5})}));
    ASSERT_TRUE(k);
    EXPECT_EQ(clk_consistency_code(k), 0);
    clk_free_knot(k);
}

TEST_F(Checks, SquareIsConsistentAndThreeEdgesAreNot)
{
    clk = knot_from_walk("NESW");
    ASSERT_TRUE(clk);
    EXPECT_EQ(clk_consistency_code(clk), 0);
    // Only the stored count is lowered; the links still form a square. No closed walk on this
    // lattice has fewer than four steps, so 3 gives the short-component code 7.
    clk->first->nedges = 3;
    EXPECT_EQ(clk_consistency_code(clk), 7);
}

// The check leaves the knot's own sites empty and counts what is still occupied. Obstacles are
// therefore reported without failing it, while a knot site found empty does fail it.
TEST_F(Checks, LatticeCheckCountsObstaclesAndEmptiedSites)
{
    struct Case {
        const char* name;
        int obstacles;
        bool empty_a_site;
        bool passes;
    };
    const Case cases[] = {
        {"clean", 0, false, true},
        {"two obstacles", 2, false, true},
        {"an emptied knot site", 0, true, false},
        {"both", 1, true, false},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk("NNNESSSW");
        ASSERT_TRUE(clk);
        for (int k = 0; k < c.obstacles; ++k)
            clk->sites[site_index(IntVector{3 + k, 3, 3})] = 1;
        if (c.empty_a_site)
            clk->sites[site_index(clk->first->first->next->start)] = 0;
        // Starts at a value no count can have, so a case that expects 0 shows the result was
        // really written, also when the check fails.
        long long obstacles = -1;
        testing::internal::CaptureStdout();
        bool passed = clk_check_lattice(clk, &obstacles);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(passed, c.passes) << c.name;
        EXPECT_EQ(obstacles, c.obstacles) << c.name;
        EXPECT_EQ(out.find("lattice checks out!") != std::string::npos, c.passes) << c.name;
        EXPECT_EQ(out.find("is not OCCUPIED") != std::string::npos, c.empty_a_site) << c.name;
        EXPECT_EQ(out.find("obstacle sites") != std::string::npos, c.obstacles > 0) << c.name;
        // The knot's own sites are empty now; only the obstacles are left.
        EXPECT_EQ(lattice_count_occupied(clk), c.obstacles) << c.name;
        // Restores the occupancy the check removed, including the site a case emptied by hand,
        // before the knot is tested as sound.
        clk_mark_sites(clk, 1);
        expect_sound_knot(clk, c.obstacles);
        clk_free_knot(clk);
        clk = nullptr;
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(clk_check_lattice(nullptr));
    testing::internal::GetCapturedStdout();
}

TEST_F(Checks, LatticeCheckEmptiesTheEndOfAnOpenChain)
{
    clk = knot_from_text(coordinate_text({walk_points("EEE")}));
    ASSERT_TRUE(clk);
    testing::internal::CaptureStdout();
    // Three edges cover four sites. The last one is no edge's start, so clearing starts alone
    // would leave one site occupied.
    EXPECT_TRUE(clk_check_lattice(clk));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lattice_count_occupied(clk), 0);
}

TEST_F(Checks, SiteSeparationTakesTheShorterWay)
{
    clk = knot_from_walks({"NNNESSSW", "NESW"}, false);
    ASSERT_TRUE(clk);
    // The separation is the smaller number of edges of the two ways round: (0, 0, 0) to (1, 1, 0)
    // is 6 forward and 2 back, so 2. Sites on different components give 1000000000. A first point
    // without an edge gives -1 whatever the second is; -2 means that only the second has none.
    struct Case {
        IntVector a, b;
        int separation;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 3, 0}, 4},  {{0, 0, 0}, {0, 1, 0}, 1}, {{0, 0, 0}, {1, 0, 0}, 1},
        {{0, 0, 0}, {1, 1, 0}, 2},  {{0, 0, 0}, {0, 0, 0}, 0}, {{0, 0, 0}, {0, 0, 6}, 1000000000},
        {{9, 9, 9}, {0, 0, 0}, -1}, {{9, 9, 9}, {8, 8, 8}, -1},  // no edge at either: -1
        {{0, 0, 0}, {8, 8, 8}, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clk_site_separation(clk, c.a, c.b), c.separation)
            << c.a.x << c.a.y << c.a.z << " " << c.b.x << c.b.y << c.b.z;
}

// An edge is classed by its two ring neighbours: c1 when both are in line with it, c2 when both
// turn and point in opposite directions, c3 when just one is in line, c4 when both turn but are
// not opposite. In NNNESSSW the middle N and middle S give c1 = 2, E and W give c2 = 2, and the
// other four edges give c3 = 4.
TEST_F(Checks, EdgeShapes)
{
    struct Case {
        const char* walk;
        int c1, c2, c3, c4;
    };
    const Case cases[] = {
        {"NNNESSSW", 2, 2, 4, 0},
        {"NESW", 0, 4, 0, 0},
        {"NNEESSWW", 0, 0, 8, 0},
        {"NNNEEESSSWWW", 4, 0, 8, 0},
        {"NEUSWD", 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk) << c.walk;
        int c1, c2, c3, c4;
        clk_edge_shapes(clk, c1, c2, c3, c4);
        EXPECT_EQ(c1, c.c1) << c.walk;
        EXPECT_EQ(c2, c.c2) << c.walk;
        EXPECT_EQ(c3, c.c3) << c.walk;
        EXPECT_EQ(c4, c.c4) << c.walk;
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(Checks, TightnessAndStatisticsOfTheEnginesKnot)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bfacf_is_tight());  // nothing loaded
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(clk_box_fill_percent(), 0);
    EXPECT_EQ(clk_steps_per_stick(), 0);
    // Fill is the edge count over the bonds inside the bounding box. NNNESSSW spans 2 by 4 sites
    // with 4 bonds along x and 6 along y, so 8 of 10 gives 80. Steps per stick divides the edges
    // by the straight runs: 8 over 4 is 2.
    struct Case {
        const char* walk;
        bool tight;
        double fill, per_stick;
    };
    const Case cases[] = {
        {"NESW", true, 100, 1},  // extents 1, 1, 0: 4 bonds
        {"NNNESSSW", true, 80, 2},
        {"NNEESSWW", false, 100.0 * 8 / 12, 2},
        {"NNNEEESSSWWW", false, 100.0 * 12 / 24, 3},
    };
    for (const Case& c : cases) {
        load(c.walk);
        EXPECT_EQ(bfacf_is_tight(), c.tight) << c.walk;
        EXPECT_DOUBLE_EQ(clk_box_fill_percent(), c.fill) << c.walk;
        EXPECT_DOUBLE_EQ(clk_steps_per_stick(), c.per_stick) << c.walk;
    }
    // Blocking every corner makes the 2 by 2 square tight; freeing the
    // corner sites of a width-1 rectangle empties its own sites.
    load("NNEESSWW");
    clk_mark_corner_sites(clkp, 1);
    EXPECT_TRUE(bfacf_is_tight());
    // All four corners of this square flip onto the same site, its middle, so blocking them adds
    // one site to the knot's eight.
    EXPECT_EQ(lattice_count_occupied(clkp), 9);
}

using ChecksDeath = Checks;

// Each case damages one property of a fresh ring. Only the low eight bits of an exit status
// survive, so 343 arrives as 87 and 93454 as 14. The texts are regular expressions, hence the
// escaped parentheses.
TEST_F(ChecksDeath, WalkCheckExitsWithTheStatusOfItsFault)
{
    // This style starts the test program again for a death statement and repeats the test up to
    // it, so the steps before it must be repeatable.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* name;
        void (*spoil)(LatticeKnot*);
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"too few edges", [](LatticeKnot* k) { k->nedges = 3; }, 102, "Ridiculous number of edges \\(3\\)"},
        {"no unit step", [](LatticeKnot* k) { k->first->first->increment = IntVector{2, 0, 0}; }, 343 & 0xff,
         "bad increment of \\(2, 0, 0\\)"},
        {"wrong direction", [](LatticeKnot* k) { k->first->first->direction = 1; }, 93454 & 0xff,
         "is not direction East"},
        {"broken walk", [](LatticeKnot* k) { k->first->first->next->start.x += 1; }, 103, "Bad increment!"},
        {"bad links", [](LatticeKnot* k) { k->first->first->next->prev = k->first->last; }, 110,
         "not connected properly"},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk("NNEESSWW");
        ASSERT_TRUE(clk);
        c.spoil(clk);
        EXPECT_EXIT(clk_check_increments(clk), testing::ExitedWithCode(c.status), c.text) << c.name;
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(ChecksDeath, FatalRoutines)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(clk_panic("out of edges"), testing::ExitedWithCode(343 & 0xff), "panick exit!  out of edges");
    EXPECT_EXIT(clk_fatal("no lattice"), testing::ExitedWithCode(102), "no lattice");
}

TEST_F(Checks, WalkCheckPassesSoundKnotsAndOpenChains)
{
    clk = knot_from_text(coordinate_text({walk_points("NNEESSWW"), walk_points("EEEN", {0, 0, 5})}));
    ASSERT_TRUE(clk);
    // A fault would end the process and there is no result to compare, so getting past this call
    // is the whole test.
    clk_check_increments(clk);  // returns
    SUCCEED();
}

}  // namespace

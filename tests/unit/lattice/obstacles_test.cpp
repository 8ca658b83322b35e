// Obstacles in the site lattice: corner sites, spheres and their shells,
// inversion, dilation, curbs, and the curb note that waits for music.
#include "lattice/obstacles.h"

#include <gtest/gtest.h>

#include <string>

#include "knot/arena.h"
#include "lattice/bfacf_command.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_sites.h"
#include "lattice_fixture.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"

namespace {

// Checks how obstacles are written into the site table a lattice knot shares with its own
// vertices. One group of tests calls the lattice functions directly on a unit square in a 30-site
// lattice, clearing the knot's own marks first where a bare count is wanted. The other group sends
// text through the command interpreter and inspects the global knot clkp and the captured output.
// Most checks compare a count of occupied sites with one worked out by hand, so a leftover mark
// from an earlier step would show up.
class Obstacles : public LatticeTest {
protected:
    // The size must be set before the knot is built, since the knot takes its limits from the
    // lattice (30 - 2 = 28 along x).
    void SetUp() override
    {
        LatticeTest::SetUp();
        set_lattice_size(30, 30, 30);
        clk = knot_from_walk("NESW");
        ASSERT_TRUE(clk);
    }
    long long occupied() const { return lattice_count_occupied(clk); }
    // Coordinates here count from the lattice's corner, 0 to 29, while spheres, curbs and bounding
    // boxes count from the centre: a sphere's x = -14 is x = 1 here. Returning a reference lets a
    // test plant any mark directly.
    uint8_t& site(int x, int y, int z) { return clk->sites[site_index(IntVector{x, y, z})]; }
};

TEST_F(Obstacles, DilatingOneSiteTwiceGivesTheTaxicabBall)
{
    clk_mark_sites(clk, 0);
    site(10, 10, 10) = 1;
    lattice_dilate(clk);
    // The seed and its 6 face neighbours; the second pass adds the 18 sites at taxicab distance 2,
    // giving 25.
    EXPECT_EQ(occupied(), 7);
    lattice_dilate(clk);
    EXPECT_EQ(occupied(), 25);
    EXPECT_EQ(site(12, 10, 10), 1);
    EXPECT_EQ(site(11, 11, 10), 1);
    // At taxicab distance 3, so two passes cannot reach it; growth through edges or corners would.
    EXPECT_EQ(site(11, 11, 11), 0);
}

TEST_F(Obstacles, DilationLeavesOtherValuesAndTheOuterLayer)
{
    clk_mark_sites(clk, 0);
    site(0, 5, 5) = 1;  // outer layer: does not grow
    site(5, 5, 5) = 1;
    site(6, 5, 5) = 3;  // a knot marked 3 stays 3
    lattice_dilate(clk);
    EXPECT_EQ(site(0, 6, 5), 0);
    EXPECT_EQ(site(6, 5, 5), 3);
    // The two seeds plus five new neighbours of (5, 5, 5). The sixth neighbour holds 3, which is
    // neither overwritten nor counted as occupied.
    EXPECT_EQ(occupied(), 2 + 5);
}

TEST_F(Obstacles, InversionTurnsTransientMarksIntoOnes)
{
    site(3, 3, 3) = 2;
    site(4, 4, 4) = 3;
    lattice_invert(clk);
    // The square's four vertices turn from 1 to 0 and everything else becomes 1, so 27000 - 4
    // sites are occupied.
    EXPECT_EQ(occupied(), 30LL * 30 * 30 - 4);
    EXPECT_EQ(site(3, 3, 3), 1);
    EXPECT_EQ(site(4, 4, 4), 1);
    EXPECT_EQ(clk_count_sites_with(clk, 0), 4);
}

TEST_F(Obstacles, SphereFills)
{
    struct Case {
        const char* name;
        double r, x, y, z;
        long long sites;
    };
    // A site belongs to the sphere when its distance from the centre is strictly less than r.
    // Radius 1 thus holds one site, and radius 2 holds the whole 3 x 3 x 3 cube, whose corners lie
    // at the square root of 3. In the cut case lattice x = 0 is left alone, so 2 x 9 = 18 sites
    // remain.
    const Case cases[] = {
        {"radius 0", 0, 5, 5, 5, 0},
        {"radius 1: the centre alone", 1, 5, 5, 5, 1},
        {"radius 2", 2, 5, 5, 5, 27},
        {"radius 3", 3, 5, 5, 5, 93},
        {"centred outside the lattice", 3, 20, 0, 0, 0},
        {"cut by the outer layer", 2, -14, 0, 0, 18},  // x = 1 and 2 only (lattice x = 1 .. 2)
    };
    for (const Case& c : cases) {
        clk_mark_sites(clk, 0);
        char message[200];
        lattice_fill_sphere(clk, 1, message, sizeof message, c.r, c.x, c.y, c.z);
        EXPECT_EQ(occupied(), c.sites) << c.name;
        // Clearing with the same sphere must undo the fill exactly; it also shows that a null
        // message of size 0 is accepted.
        lattice_fill_sphere(clk, 0, nullptr, 0, c.r, c.x, c.y, c.z);
        EXPECT_EQ(occupied(), 0) << c.name;
    }
    char message[200];
    lattice_fill_sphere(clk, 1, message, sizeof message, 2.5, 1, 2, 3);
    EXPECT_STREQ(message, "filling lattice with sphere of radius 2.50 centered at (1.00, 2.00, 3.00)\n");
    lattice_fill_sphere(clk, 0, message, sizeof message, 2.5, 1, 2, 3);
    EXPECT_STREQ(message, "clearing lattice with sphere of radius 2.50 centered at (1.00, 2.00, 3.00)\n");
}

TEST_F(Obstacles, SphereShellBesideAndAcrossTheKnot)
{
    site(2, 2, 2) = 1;  // another obstacle does not grow
    EXPECT_EQ(lattice_sphere_shell(clk, 3, 8, 0, 0), 0);
    // The shell is the sites outside the ball that touch it by a face: 102 for radius 3. The
    // square's 4 vertices and the lone obstacle make up the rest.
    EXPECT_EQ(occupied(), 102 + 4 + 1);
    // The sphere at (0.5, 2, 0) holds (0, 2, 0) and (1, 2, 0); the square's
    // top side lies on its shell.
    clk_free_knot(clk);
    clk = knot_from_walk("NESW");
    EXPECT_EQ(lattice_sphere_shell(clk, 1, 0.5, 2, 0), 2);
    // This ball holds only (1, 2, 0), so of the square just (1, 1, 0) lies on the shell. The
    // returned value follows the number of knot vertices there.
    EXPECT_EQ(lattice_sphere_shell(clk, 1, 1, 2, 0), 1);
    EXPECT_EQ(lattice_sphere_shell(clk, 1.5, 0, 0, 0), 0);  // all four inside, cleared
    // The count runs over the knot's own vertices, not the lattice, where far more than four sites
    // are 0.
    EXPECT_EQ(clk_count_sites_with(clk, 0), 4);
}

TEST_F(Obstacles, CornerSitesOfTheSquareAreItsOwnSites)
{
    clk_mark_corner_sites(clk, 0);
    // At each bend the marked site is the one completing the unit square. For this knot those are
    // its own four vertices, so marking with 0 empties the lattice.
    EXPECT_EQ(occupied(), 0);
    clk_free_knot(clk);
    clk = knot_from_walk("NNEESSWW");
    clk_mark_corner_sites(clk, 1);
    // Eight vertices plus the middle site, which completes the unit square at all four bends.
    EXPECT_EQ(occupied(), 9);
}

TEST_F(Obstacles, CurbsOnEverySide)
{
    // TearDown frees only the knot clk points to at the end, so the old one has to go before clk
    // is replaced.
    clk_free_knot(clk);
    clk = knot_from_walk("NNNESSSW");  // knot x 0 .. 1, y -2 .. 1 about the centre
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    int table[6];
    for (int& t : table)
        t = NO_CURB;
    struct Case {
        const char* side;
        int distance;
        bool accepted;
        int moved;
        long long added;  // sites written (17 x 17 planes)
    };
    const int plane = 17 * 17;
    // The rows run in order on one table. The second +x finds its wall already in place, so it is
    // accepted but moves nothing. +Z writes sites yet reports no move and leaves no table entry.
    const Case cases[] = {
        {"+x", 0, true, 4, plane},     {"+x", 0, true, 0, 0},           {"-y", 0, true, 2, plane},
        {"+x", 100, true, 0, 0},       {"-z", 1, true, 3, plane},       {"+Z", 0, true, 0, plane},
        {"*x", 0, false, 0, 0},        {"+q", 0, false, 0, 0},          {"", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        long long before = occupied();
        // Starting from -1 shows that a refused or idle call also writes moved, as 0.
        int moved = -1;
        LatticeKnot* saved = clkp;
        EXPECT_EQ(lattice_place_curb(clk, c.side, c.distance, table, moved), c.accepted) << c.side;
        EXPECT_EQ(clkp, saved);
        EXPECT_EQ(moved, c.moved) << c.side;
        // A new plane can cross sites that are already set, so growth may fall short of 289; only
        // some growth is required.
        EXPECT_GE(occupied() - before, c.added ? 1 : 0) << c.side;
        if (!c.added) {
            EXPECT_EQ(occupied(), before) << c.side;
        }
    }
    // The table entry is moved less one: +x reports 4 and fills entry 3. Distances 0 and 1 both
    // leave the wall one site outside the knot's box.
    EXPECT_EQ(table[3], max.x + 1);
    EXPECT_EQ(table[1], min.y - 1);
    EXPECT_EQ(table[2], min.z - 1);
    EXPECT_EQ(table[0], NO_CURB);
    EXPECT_EQ(table[4], NO_CURB);
    EXPECT_EQ(table[5], NO_CURB);
}

// ---- through the bfacf command ----

struct ObstacleCommands : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        // The arena is set up once for the whole program, by whichever test gets here first.
        if (maxbeads == 0)
            init_knot_arena();
        params.verbose = 0;
        run("bfacf size 20");
    }
    void TearDown() override
    {
        bfacf_music_on_hook = nullptr;
        run("bfacf size 256");
    }
    // Joins both streams, standard output first, whatever order the text was printed in.
    static std::string run(const std::string& line)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        execute_command_text(line.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
    }
};

TEST_F(ObstacleCommands, CurbNotesPlayOnlyWhileMusicIsOn)
{
    // Static, so that the hook's lambda can read it without a capture.
    static int music = 0;
    bfacf_music_on_hook = [] { return music; };
    run("bfacf curb init");
    run("bfacf news NESW");
    ASSERT_NE(clkp, nullptr);
    music = 0;
    std::string quiet = run("bfacf curb +x 0");
    EXPECT_EQ(quiet.find("play"), std::string::npos) << quiet;
    // Forgets the +x wall; otherwise the next curb would stand where it already is and play
    // nothing even with music on.
    run("bfacf curb init");
    music = 1;
    std::string loud = run("bfacf curb +x 0");
    // +x moved: side 4, note 2 * 4 + 74; the play command answers for itself.
    EXPECT_NE(loud.find("play"), std::string::npos) << loud;
    std::string again = run("bfacf curb +x 0");  // the wall did not move
    EXPECT_EQ(again.find("play"), std::string::npos) << again;
}

TEST_F(ObstacleCommands, BoxHoldsTheKnotThroughManyMoves)
{
    run("bfacf news NESW");
    run("bfacf box 4");
    ASSERT_NE(clkp, nullptr);
    // The box is the surface of a 9-site cube, 729 - 343 = 386 sites at distance 4 from the
    // centre, plus the square's 4 vertices. The knot keeps -3 to 3 inside.
    EXPECT_EQ(lattice_count_occupied(clkp), 9LL * 9 * 9 - 7 * 7 * 7 + 4);
    run("bfacf step 200000");
    IntVector min, max;
    clk_bounding_box(min, max, clkp);
    EXPECT_GE(min.x, -3);
    EXPECT_LE(max.x, 3);
    EXPECT_GE(min.z, -3);
    EXPECT_LE(max.z, 3);
    // A closed ring has as many vertices as edges, so the walls are intact if the count is still
    // 386 plus the current length.
    EXPECT_EQ(lattice_count_occupied(clkp), 9LL * 9 * 9 - 7 * 7 * 7 + clkp->nedges);
    expect_sound_knot(clkp, 9LL * 9 * 9 - 7 * 7 * 7);
}

}  // namespace

namespace {

TEST_F(Obstacles, RecentringFitsAnExtentOfTheLimitAndNoMore)
{
    clk_free_knot(clk);
    clk = knot_from_walk("N" + std::string(12, 'E') + "S" + std::string(12, 'W'));
    ASSERT_TRUE(clk);
    EXPECT_EQ(clk->limits.x, 28);  // the lattice less 2
    // Lowering the limit by hand brings the boundary to the knot: an extent equal to the limit
    // fits and returns 0, one more returns 1 and must leave the knot sound.
    clk->limits.x = 12;  // the knot's extent
    EXPECT_EQ(clk_recentre(clk), 0);
    expect_sound_knot(clk);
    clk->limits.x = 11;
    EXPECT_EQ(clk_recentre(clk), 1);
    expect_sound_knot(clk);
}

TEST_F(Obstacles, RecentringMovesTheEndOfAnOpenChain)
{
    clk_free_knot(clk);
    clk = knot_from_text(coordinate_text({walk_points("EEEN")}));
    ASSERT_TRUE(clk);
    // The old marks must be cleared before the edges shift, because they are found through the
    // edges' positions.
    clk_mark_sites(clk, 0);
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            e->start.y -= 9;
    }
    clk_mark_sites(clk, 1);
    IntVector old_end;
    // No edge starts at the chain's last point, so a loop over edge starts alone would leave its
    // old mark behind.
    add_int_vector(old_end, clk->first->last->start, clk->first->last->increment);
    ASSERT_EQ(site(old_end.x, old_end.y, old_end.z), 1);
    EXPECT_EQ(clk_recentre(clk), 0);
    EXPECT_EQ(site(old_end.x, old_end.y, old_end.z), 0);
    expect_sound_knot(clk);
}

}  // namespace

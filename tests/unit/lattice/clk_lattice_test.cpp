// The lattice knot: direction tables, site index, bonds, records, the pool
// and its regions, building, the coordinate reader, and the edge operations.
#include "lattice/clk_lattice.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lattice/clk_checks.h"
#include "lattice/clk_sites.h"
#include "lattice_fixture.h"

namespace {

// Many expected numbers below follow from the 40 sites a side: the centre is 20 and a knot's
// limits are 38.
class Lattice : public LatticeTest {
protected:
    void SetUp() override
    {
        LatticeTest::SetUp();
        set_lattice_size(40, 40, 40);
    }
};

// For two unit steps this is 1 when they agree, -1 when they are opposite and 0 when they are
// perpendicular, so it checks the tables without relying on them.
int dot(const IntVector& a, const IntVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST(LatticeDirections, TablesAgreeWithTheUnitSteps)
{
    // Pins the numbering: 0 to 5 are N, E, W, S, U, D. Opposites are therefore 0 and 3, 1 and 2, 4
    // and 5.
    const IntVector steps[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int d = 0; d < 6; ++d) {
        EXPECT_TRUE(equal_int_vector(unit_step[d], steps[d])) << d;
        EXPECT_EQ(direction_of_increment(unit_step[d]), d);
        IntVector back;
        negate_int_vector(back, unit_step[d]);
        EXPECT_EQ(opposite_direction[d], direction_of_increment(back)) << d;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(is_perpendicular[d][k], dot(unit_step[d], unit_step[k]) == 0) << d << k;
            EXPECT_EQ(is_opposite[d][k], dot(unit_step[d], unit_step[k]) == -1) << d << k;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(is_perpendicular[d][perpendicular_directions[d][k]]);
    }
    // The draw order of the perpendiculars: N/S: W U E D; E/W: N U S D; U/D: N E W S.
    const int order[6][4] = {{2, 4, 1, 5}, {0, 4, 3, 5}, {0, 4, 3, 5}, {2, 4, 1, 5}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    for (int d = 0; d < 6; ++d)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(perpendicular_directions[d][k], order[d][k]);
    EXPECT_STREQ(direction_names[5], "Down");
}

TEST(LatticeDirections, OnlyUnitStepsHaveADirection)
{
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z) {
                IntVector v{x, y, z};
                bool unit = std::abs(x) + std::abs(y) + std::abs(z) == 1;
                EXPECT_EQ(is_unit_step(v), unit);
                if (!unit) {
                    EXPECT_EQ(direction_of_increment(v), -1) << x << y << z;
                }
            }
    EXPECT_EQ(direction_of_increment(IntVector{2000000000, 0, 0}), -1);
    // Squares taken in 32 bits would wrap: INT32_MIN squared leaves 0, and the 1 in z would then
    // pass this off as a unit step. Its absolute value does not fit an int either.
    EXPECT_FALSE(is_unit_step(IntVector{INT32_MIN, 0, 1}));
}

// The index is x + X * y + X * Y * z for sizes X and Y, so (3, 4, 5) in a 10 by 20 by 30 lattice
// gives 3 + 40 + 1000 = 1043. Sizes of 2000, 2000 and 1000 make 4000000000 sites, past the largest
// 32-bit int, so the products must be formed in size_t.
TEST(LatticeSites, IndexUsesSizesBeyondInt)
{
    set_lattice_size(1000, 1000, 1000);
    EXPECT_EQ(lattice_xyz, (size_t)1000000000);
    EXPECT_EQ(site_index(IntVector{999, 999, 999}), (size_t)999999999);
    set_lattice_size(2000, 2000, 1000);
    EXPECT_EQ(lattice_xyz, (size_t)4000000000u);
    EXPECT_EQ(site_index(IntVector{1, 2, 999}), (size_t)1 + 2000 * 2 + (size_t)4000000 * 999);
    set_lattice_size(10, 20, 30);
    EXPECT_EQ(lattice_xy, (size_t)200);
    EXPECT_EQ(site_index(IntVector{3, 4, 5}), (size_t)(3 + 40 + 1000));
    set_lattice_size(256, 256, 256);
}

// The step from p in direction d and the step back from its neighbour must share a slot, or a bond
// marked one way would look free the other way. In the block, a line of 4 sites along an axis has
// 3 inner bonds and 2 leaving it; 5 bonds on 16 lines for 3 axes give 240.
TEST(LatticeBonds, EachBondHasOneSlotWhicheverWayItIsWalked)
{
    set_lattice_size(12, 12, 12);
    std::set<size_t> slots;
    for (int x = 2; x < 6; ++x)
        for (int y = 2; y < 6; ++y)
            for (int z = 2; z < 6; ++z)
                for (int d = 0; d < 6; ++d) {
                    IntVector p{x, y, z}, q;
                    add_int_vector(q, p, unit_step[d]);
                    size_t slot = bond_index(p, d);
                    EXPECT_EQ(slot, bond_index(q, opposite_direction[d]));
                    EXPECT_LT(slot, 3 * lattice_xyz);
                    slots.insert(slot);
                }
    // 4^3 sites, each with 3 bonds upwards and the bonds entering the block
    // from below: 3 * 4^2 * 5 distinct bonds along each axis... counted: every
    // distinct undirected bond once.
    EXPECT_EQ(slots.size(), (size_t)(3 * 4 * 4 * 5));
    set_lattice_size(256, 256, 256);
}

TEST_F(Lattice, BondArrayMarksEveryEdge)
{
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    ASSERT_TRUE(clk_build_bonds(clk));
    size_t marked = 0;
    for (size_t i = 0; i < 3 * lattice_xyz; ++i)
        marked += clk->bonds[i] == 1;
    EXPECT_EQ(marked, (size_t)8);
    LatticeEdge* e = clk->first->first;  // N from the start
    EXPECT_TRUE(clk_bond_taken(clk, e->start, 0));
    EXPECT_TRUE(clk_bond_taken(clk, e->next->start, 3));  // the same bond walked back
    // The closing W edge arrives from the east, so of these two bonds at the start only the
    // eastern one is taken.
    EXPECT_FALSE(clk_bond_taken(clk, e->start, 1) && clk_bond_taken(clk, e->start, 2));
    clk_mark_bond(clk, e, 0);
    EXPECT_FALSE(clk_bond_taken(clk, e->start, 0));
}

TEST_F(Lattice, AddEdgeBuildsARing)
{
    clk = clk_new_knot();
    ASSERT_TRUE(clk);
    set_default_nedge_limits(6, 90);
    LatticeComponent* comp = clk_add_component(clk);
    EXPECT_EQ(comp->min_nedges, 6);
    EXPECT_EQ(comp->max_nedges, 90);
    EXPECT_EQ(comp->owner, clk);
    // A lone edge is linked to itself, so the ring has no null link even at this stage, and a
    // later edge goes in between last and first.
    LatticeEdge* a = clk_add_edge(clk, comp, IntVector{0, 0, 0}, IntVector{0, 1, 0});
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->prev, a);
    LatticeEdge* b = clk_add_edge(clk, comp, IntVector{0, 1, 0}, IntVector{3, 1, 0});
    EXPECT_EQ(a->direction, 0);
    // A step that is not a unit step is still linked in and counted; direction -1 marks it, so a
    // caller can refuse it.
    EXPECT_EQ(b->direction, -1);
    EXPECT_FALSE(is_unit_step(b->increment));
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(comp->first, a);
    EXPECT_EQ(comp->last, b);
    EXPECT_EQ(comp->nedges, 2);
    EXPECT_EQ(clk->nedges, 2);
    EXPECT_EQ(b->component, comp);
    EXPECT_EQ(clk_add_component(clk)->index, 1);
    EXPECT_EQ(clk->ncomps, 2);
}

TEST_F(Lattice, BuildPlacesThePoolAndTheSites)
{
    clk = knot_from_walks({"NNEESSWW", "NESW"});
    ASSERT_TRUE(clk);
    expect_sound_knot(clk);
    EXPECT_EQ(clk->recentre, 1);
    EXPECT_EQ(clk->poolsize, DEFAULT_POOL_SIZE);
    EXPECT_EQ(clk->nedges, 12);
    EXPECT_EQ(clk->nfrozen, 0);
    EXPECT_EQ(clk->ncomps, 2);
    EXPECT_EQ(clk->first->index, 0);
    EXPECT_EQ(clk->last->index, 1);
    for (int slot = 0; slot < clk->poolsize; ++slot)
        EXPECT_EQ(clk->pool[slot]->id, slot);
    // Ring order fills the pool from slot 0, component by component.
    EXPECT_EQ(clk->pool[0], clk->first->first);
    // The first component's eight edges fill slots 0 to 7.
    EXPECT_EQ(clk->pool[8], clk->last->first);
    EXPECT_TRUE(equal_int_vector(clk->limits, IntVector{38, 38, 38}));
    EXPECT_TRUE(equal_int_vector(clk->origin, IntVector{20, 20, 20}));  // centred: relative to the middle
    EXPECT_EQ(component_letters(clk->first), "NNEESSWW");
}

TEST_F(Lattice, BuildPutsTheBoxMidpointAtTheCentre)
{
    // Box (10,10,5)..(13,11,5): midpoint (11.5, 10.5, 5) rounds to (12, 11, 5).
    clk = knot_from_text(coordinate_text({walk_points("NEEESWWW", IntVector{10, 10, 5})}), false);
    ASSERT_TRUE(clk);
    // The origin is the lattice centre less the rounded midpoint: 20 - 12, 20 - 11 and 20 - 5.
    // Adding it to a typed coordinate gives the lattice site.
    EXPECT_TRUE(equal_int_vector(clk->origin, IntVector{8, 9, 15}));
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    EXPECT_TRUE(equal_int_vector(min, IntVector{10, 10, 5}));
    EXPECT_TRUE(equal_int_vector(max, IntVector{13, 11, 5}));
    int dx, dy, dz;
    clk_extent(dx, dy, dz, clk);
    EXPECT_EQ(dx * 100 + dy * 10 + dz, 310);
}

// An open chain has no closing edge, so six steps give six edges on seven sites. Both end edges
// are pinned when the knot is built and so lie in the frozen part of the pool, slots 0 and 1, in
// either order.
TEST_F(Lattice, OpenChainKeepsItsEndsPinnedAndMarked)
{
    clk = knot_from_text(coordinate_text({walk_points("NNEESS")}), true);
    ASSERT_TRUE(clk);
    LatticeComponent* comp = clk->first;
    EXPECT_TRUE(comp->flags & LATTICE_OPEN_CHAIN);
    EXPECT_EQ(comp->nedges, 6);
    EXPECT_EQ(clk->nedges, 6);
    EXPECT_EQ(clk->nfrozen, 2);
    EXPECT_TRUE(comp->first->pinned && comp->last->pinned);
    EXPECT_LT(comp->first->locpool, 2);
    EXPECT_LT(comp->last->locpool, 2);
    EXPECT_EQ(component_letters(comp), "NNEESS");
    expect_sound_knot(clk);
    IntVector end;
    add_int_vector(end, comp->last->start, comp->last->increment);
    // The last site is no edge's start and has to be reached through the last edge: two steps east
    // of the centred start at (20, 20, 20).
    EXPECT_TRUE(equal_int_vector(end, IntVector{22, 20, 20}));
    EXPECT_EQ(clk_count_sites_with(clk, 1), 7);
}

// An accepted text leaves the error empty and gives a sound knot; a refused one gives its exact
// message and no knot. A blank or text line ends the current component, and words after the three
// numbers of a point are ignored.
TEST_F(Lattice, ReaderTable)
{
    struct Case {
        const char* name;
        std::string text;
        bool centre;
        int poolsize;
        const char* err;  // empty: accepted
        int nedges, ncomps;
    };
    std::string square = "0 0 0\n0 1 0\n1 1 0\n1 0 0\n";
    // 8 edges: pool bound 8*108/100 + 108 = 116.
    std::string oblong = coordinate_text({walk_points("NNEESSWW")});
    // 37 steps east, one north, 37 back and the closing edge make 76. An extent of 37 is the
    // largest that a lattice of 40 accepts; the 38 of the next walk is refused.
    std::string wide37 = coordinate_text({walk_points(std::string(37, 'E') + "N" + std::string(37, 'W'))});
    std::string wide38 = coordinate_text({walk_points(std::string(38, 'E') + "N" + std::string(38, 'W'))});
    // In the bad increment case (1, 1, 0) to (3, 1, 0) gives (2, 0, 0), and the blank line counts
    // towards the reported line number. The centred case fails by position, not by size: 30 + 20 =
    // 50 lies past the last site, 39.
    const Case cases[] = {
        {"square", square, false, DEFAULT_POOL_SIZE, "", 4, 1},
        {"text lines separate", "# a square\n" + square + "\n\nthen\n" + "5 5 5\n5 6 5\n6 6 5\n6 5 5\n", false,
         DEFAULT_POOL_SIZE, "", 8, 2},
        {"trailing words", "0 0 0 a\n0 1 0\n1 1 0 7\n1 0 0\n", false, DEFAULT_POOL_SIZE, "", 4, 1},
        {"bad increment", "0 0 0\n0 1 0\n\n1 1 0\n3 1 0\n", false, DEFAULT_POOL_SIZE,
         "bad increment of (2, 0, 0) seen on line #4\n", 0, 0},
        {"extent of dimension - 3", wide37, false, DEFAULT_POOL_SIZE, "", 76, 1},
        {"extent of dimension - 2", wide38, false, DEFAULT_POOL_SIZE,
         " *** Knot has excessive extent in one or more dimensions\n", 0, 0},
        {"pool at its bound", oblong, false, 116, "", 8, 1},
        {"pool below its bound", oblong, false, 115, "poolsize too small\n", 0, 0},
        {"no points", "nothing\n\n", false, DEFAULT_POOL_SIZE, "no lattice points in the coordinate file\n", 0, 0},
        {"empty file", "", false, DEFAULT_POOL_SIZE, "no lattice points in the coordinate file\n", 0, 0},
        {"revisits a site", "0 0 0\n0 1 0\n1 1 0\n1 0 0\n0 0 0\n", false, DEFAULT_POOL_SIZE,
         "walk is not self-avoiding\n", 0, 0},
        {"one point", "3 3 3\n", false, DEFAULT_POOL_SIZE, "component #0 has too few edges\n", 0, 0},
        {"two points", "3 3 3\n3 4 3\n", false, DEFAULT_POOL_SIZE, "component #0 has too few edges\n", 0, 0},
        {"outside the lattice when centred", "30 0 0\n30 1 0\n31 1 0\n31 0 0\n", true, DEFAULT_POOL_SIZE,
         "knot does not fit in the lattice\n", 0, 0},
        {"too long a line", "0 0 0" + std::string(120, ' ') + "\n0 1 0\n1 1 0\n1 0 0\n", false, DEFAULT_POOL_SIZE,
         "line 1 of the coordinate file is too long\n", 0, 0},
        // Not a point: the three after it make an open chain of two edges.
        {"number past int", "0 0 99999999999\n0 1 0\n1 1 0\n1 0 0\n", false, DEFAULT_POOL_SIZE, "", 2, 1},
    };
    for (const Case& c : cases) {
        std::string err;
        LatticeKnot* k = knot_from_text(c.text, c.centre, c.poolsize, &err);
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(k != nullptr, c.err[0] == 0) << c.name;
        if (k) {
            EXPECT_EQ(k->nedges, c.nedges) << c.name;
            EXPECT_EQ(k->ncomps, c.ncomps) << c.name;
            expect_sound_knot(k);
            clk_free_knot(k);
        }
    }
}

TEST_F(Lattice, CentreTakesCoordinatesFromTheLatticeCentre)
{
    clk = knot_from_text("5 5 5\n5 6 5\n6 6 5\n6 5 5\n", true);
    ASSERT_TRUE(clk);
    // A typed 5 becomes 20 + 5; centring shifts the coordinates but does not move the knot itself
    // to the middle.
    EXPECT_EQ(clk->sites[site_index(IntVector{25, 25, 25})], 1);
    EXPECT_EQ(clk->sites[site_index(IntVector{26, 26, 25})], 1);
}

// The pool keeps three regions in order: frozen edges in the slots below nfrozen, movable edges
// from there up to nedges, unused edges after that. Freezing, thawing and unlinking move an edge
// across a border, and each edge's locpool must follow its slot.
TEST_F(Lattice, PoolRegionsUnderFreezeThawAndUnlink)
{
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    LatticeComponent* comp = clk->first;
    LatticeEdge* a = ring_edge(comp, 3);
    LatticeEdge* b = ring_edge(comp, 5);
    clk_freeze_edge(clk, a);
    EXPECT_EQ(clk->nfrozen, 1);
    EXPECT_EQ(a->locpool, 0);
    // A second freeze must not raise nfrozen again, or the frozen region would take in an edge
    // that can still move.
    clk_freeze_edge(a);  // through the owner; already frozen
    EXPECT_EQ(clk->nfrozen, 1);
    clk_freeze_edge(b);
    EXPECT_EQ(clk->nfrozen, 2);
    EXPECT_EQ(b->locpool, 1);
    // Slot 0 falls to b, the one edge still frozen, so the frozen region keeps no gap.
    clk_thaw_edge(clk, a);
    EXPECT_EQ(clk->nfrozen, 1);
    EXPECT_GE(a->locpool, 1);
    clk_thaw_edge(a);
    EXPECT_EQ(clk->nfrozen, 1);
    expect_sound_knot(clk);
    // Unlinking a frozen edge keeps the regions ordered: it leaves the
    // frozen region first.
    LatticeEdge* last_free = clk->pool[clk->nedges];
    clk_unlink_edge(clk, comp, b);
    EXPECT_EQ(clk->nfrozen, 0);
    EXPECT_EQ(clk->nedges, 7);
    EXPECT_EQ(comp->nedges, 7);
    EXPECT_EQ(b->locpool, 7);
    // Slot 8 was already the first unused one; b takes slot 7 in front of it and this neighbour
    // stays where it was.
    EXPECT_EQ(clk->pool[8], last_free);
    for (int slot = 0; slot < clk->poolsize; ++slot)
        EXPECT_EQ(clk->pool[slot]->locpool, slot);
    clk_swap_slots(clk, 0, 5);
    EXPECT_EQ(clk->pool[0]->locpool, 0);
    EXPECT_EQ(clk->pool[5]->locpool, 5);
}

TEST_F(Lattice, UnlinkMovesTheComponentEnds)
{
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    LatticeComponent* comp = clk->first;
    LatticeEdge* first = comp->first;
    LatticeEdge* last = comp->last;
    // An unlinked edge keeps its own next and prev, which is how the expectations can read the new
    // ends from it.
    clk_unlink_edge(clk, comp, first);
    EXPECT_EQ(comp->first, first->next);
    clk_unlink_edge(clk, comp, last);
    EXPECT_EQ(comp->last, last->prev);
    EXPECT_EQ(comp->last->next, comp->first);
    EXPECT_EQ(comp->nedges, 6);
}

TEST_F(Lattice, FreezeComponentAndLimits)
{
    clk = knot_from_walks({"NNEESSWW", "NESW"});
    ASSERT_TRUE(clk);
    EXPECT_TRUE(clk_freeze_component(clk, 1, true));
    EXPECT_EQ(clk->nfrozen, 4);
    EXPECT_FALSE(clk_freeze_component(clk, 2, true));
    EXPECT_TRUE(clk_freeze_component(clk, 1, false));
    EXPECT_EQ(clk->nfrozen, 0);
    EXPECT_FALSE(clk_freeze_component(nullptr, 0, true));
    EXPECT_TRUE(clk_set_nedge_limits(clk, 4, 40, 1));
    EXPECT_EQ(clk->last->max_nedges, 40);
    EXPECT_EQ(clk->first->max_nedges, 2000000000);
    // An index of -1 sets the limits of both components, where the earlier call with 1 left the
    // first at its default.
    EXPECT_TRUE(clk_set_nedge_limits(clk, 6, 50, -1));
    EXPECT_EQ(clk->first->min_nedges, 6);
    EXPECT_EQ(clk->last->max_nedges, 50);
    EXPECT_FALSE(clk_set_nedge_limits(nullptr, 0, 1, -1));
    expect_sound_knot(clk);
}

TEST_F(Lattice, FindAndFreezeAtAPoint)
{
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    IntVector p{1, 2, 0};
    LatticeEdge* e = clk_find_edge(clk, p);
    ASSERT_TRUE(e);
    // N, N, E leads to (1, 2, 0), so the edge starting there is at ring position 3, counted from
    // 0.
    EXPECT_EQ(e, ring_edge(clk->first, 3));
    EXPECT_TRUE(equal_int_vector(p, IntVector{1, 2, 0}));  // the typed point stays as it was
    EXPECT_FALSE(clk_find_edge(clk, IntVector{1, 1, 0}));
    EXPECT_FALSE(clk_find_edge(nullptr, p));
    EXPECT_TRUE(clk_freeze_edge_at(clk, p));
    EXPECT_TRUE(e->pinned);
    EXPECT_EQ(e->locpool, 0);
    EXPECT_EQ(clk->nfrozen, 1);
    EXPECT_FALSE(clk_freeze_edge_at(clk, IntVector{9, 9, 9}));
    EXPECT_FALSE(clk_freeze_edge_at(nullptr, p));
}

TEST_F(Lattice, FreeClearsTheCurrentKnot)
{
    clkp = knot_from_walk("NESW");
    ASSERT_TRUE(clkp);
    // The global pointer must be cleared as well, or the second call would free the same knot
    // twice.
    clk_free();
    EXPECT_EQ(clkp, nullptr);
    clk_free();  // nothing loaded: nothing happens
}

// The cases also fix which fault is reported first. Moving the second edge's start into the middle
// of the square puts it on an empty site too, yet 9 is expected and not 8. A component count of 3
// also disagrees with the knot's total of 8, yet 7 is expected and not 6.
TEST_F(Lattice, ConsistencyCodes)
{
    struct Case {
        const char* name;
        void (*spoil)(LatticeKnot*);
        int code;
    };
    const Case cases[] = {
        {"sound", [](LatticeKnot*) {}, 0},
        {"pool slot", [](LatticeKnot* k) { k->pool[2]->locpool = 5; }, 1},
        {"prev link", [](LatticeKnot* k) { k->first->first->next->prev = k->first->last; }, 3},
        {"owner", [](LatticeKnot* k) { k->first->first->next->component = nullptr; }, 5},
        {"edge total", [](LatticeKnot* k) { k->nedges = 9; }, 6},
        {"site", [](LatticeKnot* k) { k->sites[site_index(k->first->first->start)] = 0; }, 8},
        {"walk", [](LatticeKnot* k) { k->first->first->next->start.x += 1; }, 9},
        {"direction", [](LatticeKnot* k) { k->first->first->direction = 3; }, 10},
        {"short component", [](LatticeKnot* k) { k->first->nedges = 3; }, 7},
    };
    for (const Case& c : cases) {
        LatticeKnot* k = knot_from_walk("NNEESSWW");
        ASSERT_TRUE(k);
        c.spoil(k);
        EXPECT_EQ(clk_consistency_code(k), c.code) << c.name;
        clk_free_knot(k);
    }
}

// A move in direction d shifts s by one along one axis. Upwards it may reach the last site, so
// with 20 sites in x, 18 passes and 19 hits. Downwards site 0 is out of bounds, so 2 passes and 1
// hits. The null knot shows that the answer rests on the lattice size alone.
TEST(LatticeWalls, WallTestTable)
{
    set_lattice_size(20, 30, 40);
    struct Case {
        int d;
        IntVector s;
        bool hits;
    };
    const Case cases[] = {
        {2, {1, 10, 10}, true},  {2, {2, 10, 10}, false}, {1, {18, 10, 10}, false}, {1, {19, 10, 10}, true},
        {0, {5, 28, 10}, false}, {0, {5, 29, 10}, true},  {3, {5, 1, 10}, true},    {3, {5, 2, 10}, false},
        {4, {5, 5, 38}, false},  {4, {5, 5, 39}, true},   {5, {5, 5, 1}, true},     {5, {5, 5, 2}, false},
        {0, {1, 1, 1}, false},  // only the coordinate the move changes counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(clk_hits_wall(nullptr, c.d, c.s), c.hits) << c.d << " " << c.s.x << " " << c.s.y << " " << c.s.z;
    set_lattice_size(256, 256, 256);
}

TEST_F(Lattice, RecentreMovesOnlyTheKnot)
{
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    // Push the knot off centre by hand, as many moves would.
    clk_mark_sites(clk, 0);
    // Slots 0 to 7 hold all eight edges, so this shifts the whole ring. The sites are cleared
    // before and marked after, because marking works from these starts and could no longer find
    // the old sites once they have changed.
    for (int k = 0; k < 8; ++k)
        clk->pool[k]->start.x -= 15;
    clk_mark_sites(clk, 1);
    IntVector old_site = clk->first->first->start;
    // Recentring may clear and set only the knot's own sites, so this mark has to survive it.
    clk->sites[site_index(IntVector{30, 30, 30})] = 1;  // an obstacle
    EXPECT_EQ(clk_recentre(clk), 0);
    EXPECT_EQ(clk->sites[site_index(old_site)], 0);
    EXPECT_EQ(clk->sites[site_index(IntVector{30, 30, 30})], 1);
    expect_sound_knot(clk, 1);
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    EXPECT_EQ(min.x + clk->origin.x, 19);  // box 2 wide about the centre 20
    EXPECT_EQ(clk_recentre(nullptr), 1);
    // Lowered by hand so that the extent alone makes the next call fail.
    clk->limits.x = 1;  // extent 2 no longer fits
    EXPECT_EQ(clk_recentre(clk), 1);
}

}  // namespace

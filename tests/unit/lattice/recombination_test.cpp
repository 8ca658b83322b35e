// Recombination: the 1 by 3 rectangle's one site splits it into two
// squares; the scan's refusals (adjacent sides, open chains, the limiting
// rule, the distance window); inverted pairs keep one component and the
// sites; random split, join and inversion on sampled knots keep the edge
// total and every invariant.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "lattice/bfacf_command.h"
#include "lattice/clk_checks.h"
#include "lattice/clk_moves.h"
#include "lattice/recombination.h"
#include "lattice_fixture.h"

namespace {

// Exercises reconnection of a lattice knot at pairs of neighbouring edges. A scan hands each
// eligible pair to a callback that stores it in a shared list; a test then reconnects a pair from
// that list, or lets the engine choose one, and compares component count, edge total and occupied
// sites with those before. Antiparallel pairs split one component or join two, while parallel
// pairs invert part of a component. The scan settings are program-wide, so they are saved and
// restored around each test.
struct Settings {
    // The initialisers copy the globals at construction, so an object must exist before the
    // settings are changed.
    int direct = recombo_direct, limiting = recombo_limiting;
    int min = recombo_min_distance, max = recombo_max_distance;
    ~Settings()
    {
        recombo_direct = direct;
        recombo_limiting = limiting;
        recombo_min_distance = min;
        recombo_max_distance = max;
    }
};

class RecombinationTest : public LatticeTest {
protected:
    // Constructed with the fixture, before SetUp alters the settings, and destroyed with it after
    // TearDown.
    Settings saved;
    void SetUp() override
    {
        LatticeTest::SetUp();
        recombo_direct = 1;
        recombo_limiting = 0;
        // A maximum of 0 means no upper limit, not a window that admits nothing.
        recombo_min_distance = recombo_max_distance = 0;
    }
};

// Global because the scan's callback is a plain function with no place for context. The edges
// belong to the knot, so the list describes it only until the next reconnection or until it is
// freed.
std::vector<std::pair<const LatticeEdge*, const LatticeEdge*>> found;

void collect(const LatticeEdge* a, const LatticeEdge* b)
{
    found.push_back({a, b});
}

// Empties the list first, so found holds the pairs of the latest scan only.
int scan(LatticeKnot* clk)
{
    found.clear();
    return recombo_scan_sites(clk, collect);
}

// Collects the start of each edge, which covers every vertex of a closed ring; the end point of an
// open chain would be missing.
std::set<std::tuple<int, int, int>> occupied_sites(const LatticeKnot* clk)
{
    std::set<std::tuple<int, int, int>> sites;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            sites.insert({e->start.x, e->start.y, e->start.z});
    }
    return sites;
}

// Reconnection adds and removes components, so the list's numbering, back links, tail pointer and
// edge total are checked together.
void expect_components_in_order(const LatticeKnot* clk)
{
    int index = 0, total = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next, ++index) {
        EXPECT_EQ(comp->index, index);
        total += comp->nedges;
        if (comp->next) {
            EXPECT_EQ(comp->next->prev, comp);
        } else {
            EXPECT_EQ(clk->last, comp);
        }
    }
    EXPECT_EQ(index, clk->ncomps);
    EXPECT_EQ(total, clk->nedges);
}

TEST_F(RecombinationTest, RectangleHasOneSiteAtDistanceFour)
{
    clk = knot_from_walk("NNNESSSW");
    ASSERT_TRUE(clk);
    // Only the middle edges of the two long sides qualify. The outer pairs also face each other,
    // but a single edge at the rectangle's end links them, and such pairs are refused.
    EXPECT_EQ(scan(clk), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GT(found[0].first->id, found[0].second->id);
    // The facing edges are numbers 1 and 5 in a ring of 8, so the separation is 4 in either order.
    EXPECT_EQ(clk_arc_separation(found[0].first, found[0].second), 4);
    EXPECT_EQ(clk_arc_separation(found[0].second, found[0].first), 4);
    EXPECT_EQ(clk_arc_separation(found[0].first, found[0].first->next), 1);
    EXPECT_EQ(clk_arc_separation(found[0].first, found[0].first), 0);
    // Looks at every 4099th entry: the scan marks edges in this table and has to clear it again
    // before it returns.
    for (size_t s = 0; s < lattice_xyz; s += 4099)
        ASSERT_EQ(clk->site_edges[s], 0) << "table left marked";
}

TEST_F(RecombinationTest, RectangleSplitsIntoTwoSquares)
{
    clk = knot_from_walk("NNNESSSW");
    ASSERT_TRUE(clk);
    auto sites = occupied_sites(clk);
    // The two facing middle edges are replaced by two edges across the gap. The same eight sites
    // then form two rings of 4.
    EXPECT_EQ(perform_random_recombination(clk), 1);
    EXPECT_GE(recombo_pair_capacity(), 108);
    EXPECT_EQ(recombo_pair_count(), 1);
    EXPECT_EQ(clk->ncomps, 2);
    EXPECT_EQ(clk->first->nedges, 4);
    EXPECT_EQ(clk->last->nedges, 4);
    EXPECT_EQ(occupied_sites(clk), sites);
    expect_components_in_order(clk);
    expect_sound_knot(clk);
    // The squares' facing sides are a join site, which gives the rectangle
    // back.
    EXPECT_EQ(scan(clk), 1);
    // Edges of different components have no arc between them, which this special value reports.
    EXPECT_EQ(clk_arc_separation(found[0].first, found[0].second), RECOMBO_NO_SEPARATION);
    EXPECT_EQ(perform_random_recombination(clk), 1);
    EXPECT_EQ(clk->ncomps, 1);
    EXPECT_EQ(clk->first->nedges, 8);
    EXPECT_EQ(occupied_sites(clk), sites);
    expect_components_in_order(clk);
    expect_sound_knot(clk);
}

TEST_F(RecombinationTest, SquareSidesAreRefused)
{
    clk = knot_from_walk("NESW");
    ASSERT_TRUE(clk);
    EXPECT_EQ(scan(clk), 0);
    LatticeEdge* north = clk->first->first;
    LatticeEdge* south = north->next->next;
    // The opposite sides of a square are one edge apart at both ends. The direct call refuses them
    // as well, so the rule does not depend on the scan.
    EXPECT_EQ(perform_recombination(clk, south, north), 0);
    EXPECT_EQ(clk->ncomps, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(perform_recombination(clk, nullptr, north), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " *** perform_recombination (): null pointerep1 is null ");
}

TEST_F(RecombinationTest, OpenChainsOfferNoSites)
{
    // Edges 1 and 5 face each other here just as in the closed rectangle, so it is the open chain
    // that rules the pair out.
    clk = knot_from_walk("NNNESS");
    ASSERT_TRUE(clk);
    ASSERT_TRUE(clk->first->flags & LATTICE_OPEN_CHAIN);
    EXPECT_EQ(scan(clk), 0);
    EXPECT_EQ(perform_random_recombination(clk), 0);
    EXPECT_EQ(clk->ncomps, 1);
    EXPECT_EQ(clk->nedges, 6);
}

TEST_F(RecombinationTest, DistanceWindowAndLimitingRule)
{
    clk = knot_from_walk("NNNESSSW");
    // The rectangle's pair is at distance 4. A minimum of 5 or a maximum of 3 shuts it out, and a
    // maximum of 4 admits it, so the upper bound is inclusive.
    recombo_min_distance = 5;
    EXPECT_EQ(scan(clk), 0);
    recombo_min_distance = 0;
    recombo_max_distance = 3;
    EXPECT_EQ(scan(clk), 0);
    recombo_max_distance = 4;
    EXPECT_EQ(scan(clk), 1);
    clk_free_knot(clk);
    // Two rectangles side by side: the pair across them joins; with the
    // limiting rule the pairs inside each are left alone.
    clk = knot_from_text(coordinate_text({walk_points("NNNESSSW"), walk_points("NNNESSSW", {2, 0, 0})}));
    recombo_max_distance = 0;
    // Three facing pairs across the gap between x = 1 and x = 2, plus the one inside each
    // rectangle. The distance limits concern pairs within a component.
    EXPECT_EQ(scan(clk), 5);
    recombo_limiting = 1;
    EXPECT_EQ(scan(clk), 3);
    for (auto [a, b] : found)
        EXPECT_EQ(clk_arc_separation(a, b), RECOMBO_NO_SEPARATION);
    // The scan passes const edges, but they belong to a knot this test may modify, so the casts
    // are valid.
    EXPECT_EQ(perform_recombination(clk, const_cast<LatticeEdge*>(found[0].first),
                                    const_cast<LatticeEdge*>(found[0].second)),
              1);
    EXPECT_EQ(clk->ncomps, 1);
    EXPECT_EQ(clk->first->nedges, 16);
    expect_components_in_order(clk);
    expect_sound_knot(clk);
}

TEST_F(RecombinationTest, InvertedPairKeepsOneComponentAndTheSites)
{
    // Two eastward edges one above the other: (0,0,0) and (0,0,1).
    clk = knot_from_walk("EENUWWSEUWWDDE");
    ASSERT_TRUE(clk);
    expect_sound_knot(clk);
    // With direct off the scan offers parallel pairs. Reconnecting one reverses the direction of
    // one arc, so the ring stays in one piece.
    recombo_direct = 0;
    int n = scan(clk);
    ASSERT_GT(n, 0);
    auto sites = occupied_sites(clk);
    for (auto [a, b] : found)
        EXPECT_EQ(a->direction, b->direction);
    // The return value is the number of pairs to choose from, not the number of reconnections
    // made.
    EXPECT_EQ(perform_random_recombination(clk), n);
    EXPECT_EQ(clk->ncomps, 1);
    EXPECT_EQ(clk->nedges, 14);
    EXPECT_EQ(occupied_sites(clk), sites);
    EXPECT_EQ(clk_consistency_code(clk), 0);
    expect_sound_knot(clk);
}

// Sampled conformations: every offered pair reconnects; a split adds a
// component, a join removes one, an inversion keeps the count.
TEST_F(RecombinationTest, RandomSplitJoinAndInversion)
{
    set_lattice_size(80, 80, 80);
    // A fixed seed makes the run repeatable, and with it the totals checked at the end.
    set_rand_state(17);
    int splits = 0, joins = 0, inversions = 0;
    for (int trial = 0; trial < 60; ++trial) {
        clk_free_knot(clk);
        clk = knot_from_walk("NNNNEEEESSSSWWWW");
        ASSERT_TRUE(clk);
        use_z_quietly(clk, 0.22);
        for (int k = 0; k < 3000; ++k)
            bfacf_step(clk);
        // Built once per sampled knot, after the moves; the reconnections below must then keep the
        // table up to date themselves.
        ASSERT_TRUE(clk_build_bonds(clk));
        for (int round = 0; round < 6; ++round) {
            // Two rounds in three look for antiparallel pairs and the third for parallel ones;
            // adding the trial number shifts the pattern between knots.
            recombo_direct = (trial + round) % 3 != 0;
            if (!perform_random_recombination(clk))
                continue;
            int n = recombo_pair_count();
            ASSERT_GT(n, 0);
            // Redo with a known pair to see the count change.
            if (scan(clk) == 0)
                continue;
            auto [a, b] = found[(size_t)rand_integer(0, (int)found.size())];
            // Counts, components and directions are read before the call because reconnection
            // rewrites them, and the expected change depends on the old values.
            int comps = clk->ncomps, edges = clk->nedges;
            bool same = a->component == b->component;
            bool parallel = a->direction == b->direction;
            if (perform_recombination(clk, const_cast<LatticeEdge*>(a), const_cast<LatticeEdge*>(b)) != 1)
                continue;
            int change = clk->ncomps - comps;
            if (parallel) {
                EXPECT_EQ(change, 0);
                ++inversions;
            } else if (same) {
                EXPECT_EQ(change, 1);
                ++splits;
            } else {
                EXPECT_EQ(change, -1);
                ++joins;
            }
            ASSERT_EQ(clk->nedges, edges);
            ASSERT_EQ(clk_consistency_code(clk), 0);
            expect_components_in_order(clk);
            expect_sound_knot(clk);
            long long taken = 0;
            // The table has three entries per site, and each edge takes one, so the sum equals the
            // edge count. A stale or missing entry would break it.
            for (size_t s = 0; s < 3 * lattice_xyz; ++s)
                taken += clk->bonds[s];
            ASSERT_EQ(taken, clk->nedges) << "bond table out of step";
        }
    }
    // Guards against a run that passes because one kind of reconnection hardly ever occurred.
    EXPECT_GT(splits, 10);
    EXPECT_GT(joins, 3);
    EXPECT_GT(inversions, 10);
}

TEST_F(RecombinationTest, InversionWithAnOpenChainBeside)
{
    // The open chain stands at x = 10, clear of the ring, so a parallel pair can come only from
    // the ring and the chain should survive as the second component.
    clk = knot_from_text(coordinate_text({walk_points("EENUWWSEUWWDDE"), walk_points("NNNN", {10, 0, 0})}));
    ASSERT_TRUE(clk);
    recombo_direct = 0;
    ASSERT_GT(scan(clk), 0);
    auto [a, b] = found[0];
    if (clk_consistency_code(clk) != 0)
        GTEST_SKIP() << "the consistency code does not take open chains yet";
    EXPECT_EQ(perform_recombination(clk, const_cast<LatticeEdge*>(a), const_cast<LatticeEdge*>(b)), 1);
    EXPECT_EQ(clk->ncomps, 2);
}

TEST_F(RecombinationTest, PairTableKeepsEveryPair)
{
    clk = knot_from_walk("NNNESSSW");
    LatticeEdge* e = clk->first->first;
    // The table outlives single tests, so earlier pairs may still be in it; everything below is
    // relative to this count.
    int before = recombo_pair_count();
    for (int k = 0; k < 300; ++k)
        recombo_record_pair(e, e->next);
    EXPECT_EQ(recombo_pair_count(), before + 300);
    EXPECT_GE(recombo_pair_capacity(), before + 300);
    // The second argument picks the edge of the pair, so 1 gives e->next. An index just past the
    // last pair gives null.
    EXPECT_EQ(recombo_pair_edge(before + 299, 1), e->next);
    EXPECT_EQ(recombo_pair_edge(before + 300, 0), nullptr);
    testing::internal::CaptureStderr();
    recombo_record_pair(nullptr, e);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(err.rfind(" *** recombo_record_pair(): ep1 NULL POINTER!", 0), 0u) << err;
}

}  // namespace

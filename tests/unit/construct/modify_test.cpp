// The local edits checked against what they must keep: alternate's walk
// over and under with the crossings of the projection unchanged; crankshaft
// moves keeping every edge length, the sphere restrictions, self-avoidance
// and the falling energy, and dropped on a broken ring; the sweep's marks
// against every edge pair; jitter's reach; inversion and bending undone.
#include "construct/modify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "analysis/energies.h"
#include "analysis/forces.h"
#include "analysis/geometry.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/kernels.h"
#include "knot/clearance.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

// Gives each test the same start: quiet commands, the z projection, default mangle options and a
// fixed random seed. TearDown also puts the utility sphere back to radius 6 about the origin,
// because the inversion test changes it and the setting is global.
struct ModifyTest : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        params.verbose = 0;
        select_crossing_projection(PROJECTION_Z);
        reset_mangle_options();
        set_rand_state(12345);
    }
    void TearDown() override
    {
        free_crossing_list();
        reset_mangle_options();
        utility_sphere_centre = Vector{0, 0, 0};
        utility_sphere_radius = 6;
        nbeads = ncomps = 0;
    }
};

// Edge pairs and projected points of the current crossing list, sorted.
using CrossingKey = std::tuple<int, int, double, double>;
// Taking the smaller edge first drops the information which edge is over, so a crossing that only
// swaps its strands keeps its key. Sorting removes the order of the list. The points are compared
// exactly, so x and y of the projection must not drift at all.
std::vector<CrossingKey> crossing_keys()
{
    build_crossing_list();
    std::vector<CrossingKey> keys;
    for (const Crossing* c = crossings.head; c; c = c->next)
        keys.emplace_back(std::min(c->over_edge, c->under_edge),
                          std::max(c->over_edge, c->under_edge), c->x, c->y);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Over (true) or under at each passage, along the closed component 0.
std::vector<bool> passages_along_walk()
{
    build_crossing_list();
    std::vector<bool> over;
    // The outer loop follows the beads and the inner one the crossings on edge b. A crossing of
    // the component with itself is met on both of its edges, so it gives two entries, one true and
    // one false.
    for (int b = comps[0].first; b <= comps[0].last; ++b)
        for (const Crossing* c = edge_crossings[b]; c; c = next_crossing_on_edge(c, b))
            over.push_back(c->over_edge == b);
    return over;
}

TEST_F(ModifyTest, AlternateMakesTheWalkAlternateWithTheCrossingsKept)
{
    struct Case {
        int beads, p, q, crossings;
    };
    // The expected count is q (p - 1) for these torus knots: (3, 4) gives 4 * 2 = 8 and (2, 7)
    // gives 7 * 1 = 7.
    const Case cases[] = {{60, 2, 3, 3}, {150, 2, 5, 5}, {200, 3, 4, 8}, {900, 3, 5, 10},
                          {400, 2, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p << ", " << c.q << ")");
        make_closed_link({torus_knot_beads(c.beads, c.p, c.q)});
        std::vector<CrossingKey> before = crossing_keys();
        ASSERT_EQ((int)before.size(), c.crossings);
        for (int b = 0; b < nbeads; ++b)
            ASSERT_LE(edge_crossing_counts[b], 1) << "the knot must cross once per edge at most";
        alternate_link("");
        EXPECT_EQ(crossing_keys(), before);
        std::vector<bool> walk = passages_along_walk();
        // The walk is a cycle, so the modulo below also compares the last passage with the first.
        // Strict alternation can close up because the number of passages, twice the crossings, is
        // even.
        ASSERT_EQ(walk.size(), 2u * c.crossings);
        for (size_t i = 0; i < walk.size(); ++i)
            EXPECT_NE(walk[i], walk[(i + 1) % walk.size()]) << "passage " << i;
        EXPECT_TRUE(walk[0]) << "the first crossing goes over";
        for (int b = 0; b < nbeads; ++b)
            EXPECT_TRUE(beads[b].z == 0 || std::fabs(beads[b].z) == 1) << b;
    }
}

// The heights of the crossing edges' start beads, along component 0.
std::vector<double> crossing_edge_heights()
{
    build_crossing_list();
    std::vector<double> heights;
    for (int b = comps[0].first; b <= comps[0].last; ++b)
        if (edge_crossing_counts[b] > 0)
            heights.push_back(beads[b].z);
    return heights;
}

// Each letter sets one passage: o puts it at 1 and any other letter used here at -1. After the
// last letter the heights alternate, starting opposite to it, so "oo" gives 1, 1, -1, 1 and so on.
// An empty sequence starts over, and letters beyond the ten passages have no effect.
TEST_F(ModifyTest, AlternateFollowsTheSequenceFirst)
{
    struct Case {
        const char* sequence;
        std::vector<double> heights;
    };
    // The (2, 5) torus knot: ten passages.
    const Case cases[] = {
        {"", {1, -1, 1, -1, 1, -1, 1, -1, 1, -1}},
        {"u", {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1}},
        {"oo", {1, 1, -1, 1, -1, 1, -1, 1, -1, 1}},
        {"ou", {1, -1, 1, -1, 1, -1, 1, -1, 1, -1}},
        {"xyzzy", {-1, -1, -1, -1, -1, 1, -1, 1, -1, 1}},
        {"ooooooooooooo", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        make_closed_link({torus_knot_beads(150, 2, 5)});
        alternate_link(c.sequence);
        EXPECT_EQ(crossing_edge_heights(), c.heights);
    }
}

// The pair callback has no parameter for a result, so the marks are gathered here. The vector must
// be sized to nbeads before the pairs are visited.
std::vector<int> expected_marks;

void mark_if_crossing(int b1, int, int b2, int)
{
    if (segments_cross_2d(beads[b1], beads[next_bead[b1]], beads[b2], beads[next_bead[b2]]))
        expected_marks[(size_t)b1] = expected_marks[(size_t)b2] = 1;
}

TEST_F(ModifyTest, AlternateMarksTheEdgesEveryPairTestFinds)
{
    // Tangled random polygons, closed and open, and a short closed one: the
    // marks left in the scratch array against the test of every edge pair.
    std::vector<Piece> pieces;
    // Pieces 0 and 2 are closed, 1 and 3 open, with 150, 170, 190 and 210 beads, so pairs within
    // and between both kinds are covered.
    for (int c = 0; c < 4; ++c) {
        std::vector<Vector> points;
        for (int i = 0; i < 150 + 20 * c; ++i)
            points.push_back({rand_real(-5, 5), rand_real(-5, 5), rand_real(-1, 1)});
        pieces.push_back({points, c % 2 == 0});
    }
    pieces.push_back({square_beads(3), 1});
    pieces.push_back({{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}}, 1});
    make_link(pieces);
    for (int b = 0; b < nbeads; ++b)
        beads[b].z = 0;
    expected_marks.assign((size_t)nbeads, 0);
    for_each_edge_pair(mark_if_crossing);
    alternate_link("");
    const int* marks = bead_marks();
    int marked = 0;
    for (int b = 0; b < nbeads; ++b) {
        EXPECT_EQ(marks[b], expected_marks[(size_t)b]) << b;
        marked += marks[b];
    }
    // Guards against an empty comparison: if hardly any edges crossed, two arrays of zeros would
    // agree as well.
    EXPECT_GT(marked, nbeads / 2);
}

std::vector<double> edge_lengths()
{
    std::vector<double> lengths;
    for (int b = 0; b < nbeads; ++b)
        lengths.push_back(distance_vector(beads[b], beads[next_bead[b]]));
    return lengths;
}

// The lengths are indexed by start bead, so the same edge is compared before and after. The
// tolerance covers rounding that builds up over 300 moves. The last check shows that beads did
// move, since a routine that did nothing would keep the lengths too.
TEST_F(ModifyTest, CrankshaftMovesKeepEveryEdgeLength)
{
    make_link({{trefoil_beads(60), 1}, {line_beads(12, 20), 0}});
    std::vector<double> before = edge_lengths();
    std::vector<Vector> start(beads, beads + nbeads);
    for (int i = 0; i < 300; ++i)
        mangle_knot_once(M_PI);
    std::vector<double> after = edge_lengths();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-9) << i;
    EXPECT_FALSE(std::equal(start.begin(), start.end(), beads,
                            [](const Vector& a, const Vector& b) { return equal_vector(a, b); }));
}

TEST_F(ModifyTest, AWalkThatNeverReachesTheSecondBeadDropsTheMove)
{
    // Rings 0-1-2 and 3-4-5 inside one component of six beads: the second
    // bead is never a neighbour of the first, so it lies on the other ring.
    make_closed_link({circle_beads(6, 3)});
    std::vector<Vector> start(beads, beads + nbeads);
    const int next[] = {1, 2, 0, 4, 5, 3}, prev[] = {2, 0, 1, 5, 3, 4};
    // Only the neighbour tables change; component 0 still spans six beads. In a ring of three both
    // other beads are neighbours of the first, so any second bead that is not a neighbour is out
    // of reach, and a walk without a stop would circle for ever.
    std::copy(next, next + 6, next_bead);
    std::copy(prev, prev + 6, prev_bead);
    for (int i = 0; i < 50; ++i)
        mangle_knot_once(M_PI);
    relink_components();
    for (int b = 0; b < nbeads; ++b)
        EXPECT_TRUE(equal_vector(beads[b], start[(size_t)b])) << b;
}

TEST_F(ModifyTest, MangleKeepsItsRestrictionsAndSelfAvoidance)
{
    make_closed_link({circle_beads(40, 5)});
    execute_command_text("mangle inside 5.5");
    execute_command_text("mangle outside 3");
    execute_command_text("mangle 300 60");
    // The largest distance comes first here, unlike in edge_length_range, which gives the shortest
    // first.
    double largest, smallest;
    origin_distance_extremes(largest, smallest);
    EXPECT_LE(largest, 5.5);
    EXPECT_GE(smallest, 3);

    // The inside and outside limits last from one command to the next, so they are cleared before
    // self-avoidance is tested alone.
    reset_mangle_options();
    make_closed_link({trefoil_beads(80)});
    // A start that was already unsafe would make the check after the moves meaningless.
    ASSERT_TRUE(configuration_is_safe());
    execute_command_text("mangle 200 90 0 0 1");
    EXPECT_TRUE(configuration_is_safe());

    // Both together: a refused unsafe move is not brought back by the
    // restriction's restore, even when the link starts outside the sphere.
    execute_command_text("mangle inside 1");
    execute_command_text("mangle 200 90 0 0 1");
    EXPECT_TRUE(configuration_is_safe());
}

TEST_F(ModifyTest, MinemdNeverRaisesTheEnergy)
{
    make_closed_link({trefoil_beads(50)});
    // The ripple spoils the smooth curve, giving the descent something to gain, so a strict drop
    // can be asked of the first run. The second run may find no better position and need only not
    // rise.
    for (int b = 0; b < nbeads; ++b)
        beads[b].x += 0.3 * std::sin(7.0 * b);
    double start = md_energy();
    execute_command_text("mangle minemd 300 10");
    double end = md_energy();
    EXPECT_LT(end, start);
    double before = end;
    execute_command_text("mangle minemd");
    EXPECT_LE(md_energy(), before);
}

TEST_F(ModifyTest, JitterReachesNoFurtherThanTheAmplitude)
{
    struct Case {
        int flag;
        double amplitude, reach;
    };
    // With flag 0 the amplitude argument is ignored and the reach is a third of this value: 0.9 /
    // 3 = 0.3, although 7 is passed. The lower bound of a quarter of the reach shows that the
    // beads really moved.
    params.close = 0.9;
    const Case cases[] = {{1, 0.5, 0.5}, {1, 0, 0}, {0, 7, 0.3}};
    for (const Case& c : cases) {
        make_closed_link({circle_beads(30, 4)});
        std::vector<Vector> start(beads, beads + nbeads);
        jitter_link(c.flag, c.amplitude);
        double furthest = 0;
        for (int b = 0; b < nbeads; ++b)
            furthest = std::max(furthest, distance_vector(beads[b], start[(size_t)b]));
        EXPECT_LE(furthest, c.reach + 1e-12) << c.flag << " " << c.amplitude;
        if (c.reach > 0) {
            EXPECT_GT(furthest, c.reach / 4);
        }
    }
}

TEST_F(ModifyTest, FlexableBeads)
{
    make_link({{square_beads(1), 1}, {line_beads(3, 5), 0}});
    struct Case {
        int bead;
        bool flexable;
    };
    // Beads 0 to 3 form the closed square and 4 to 6 the open line. The line's ends have one
    // neighbour each and cannot flex, its middle bead 5 can, and -1 and 7 lie outside the link.
    const Case cases[] = {{-1, false}, {0, true}, {3, true}, {4, false},
                          {5, true},   {6, false}, {7, false}};
    for (const Case& c : cases)
        EXPECT_EQ(can_flex_bead(c.bead), c.flexable) << c.bead;
    // Bead 0 goes to its mirror image across the diagonal through its two neighbours, from (0, 0,
    // 0) to (1, 1, 0). A second flex therefore brings it back.
    flex_bead(0);
    EXPECT_TRUE(equal_vector(beads[0], Vector{1, 1, 0}));
    flex_bead(0);
    EXPECT_TRUE(equal_vector(beads[0], Vector{0, 0, 0}));
}

TEST_F(ModifyTest, InversionAndBendingAreUndoneByTheirOpposites)
{
    make_closed_link({trefoil_beads(40)});
    std::vector<Vector> start(beads, beads + nbeads);
    auto near_start = [&] {
        for (int b = 0; b < nbeads; ++b)
            if (distance_vector(beads[b], start[(size_t)b]) > 1e-9)
                return false;
        return true;
    };
    utility_sphere_centre = Vector{1, 2, -3};
    // Inversion sends a distance r from the centre to 16 / r, so 2 becomes 8 and 8 becomes 2
    // again. The check between the two calls rules out a routine that leaves the beads alone.
    utility_sphere_radius = 4;
    moebius_link();
    EXPECT_FALSE(near_start());
    moebius_link();
    EXPECT_TRUE(near_start());

    // A factor of 1 changes nothing, and 0.8 * 1.25 = 1 undoes the bend. The shrinking factor has
    // to come first, because enlarging the angles first could carry one past pi.
    bend_link(1);
    EXPECT_TRUE(near_start());
    bend_link(0.8);
    EXPECT_FALSE(near_start());
    bend_link(1.25);  // no polar angle passed pi, so the scaling comes back
    EXPECT_TRUE(near_start());
}

}  // namespace

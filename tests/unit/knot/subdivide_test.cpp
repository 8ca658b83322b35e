// Splitting edges, smooth subdivision and renumbering: bead counts, link
// order, what moves with the beads, and the crossings of a projection, which
// neither splitting nor renumbering may change.
#include "knot/subdivide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "analysis/knot_changed.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"

namespace {

// Builds small links in the global arena, edits them by command text or direct calls, and checks
// the arrays afterwards. Splitting and refining add beads, montonize renumbers them, and each edit
// must leave components as contiguous ranges with matching next and previous links. Positions,
// velocities, cluster ids and the picked bead have to follow their beads, and the crossing counts
// seen from fixed directions must survive splitting and renumbering. A link is made before any
// state is set on its beads, and the shared parameters and counters carry over unless a test
// resets them.
class SubdivideTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        params.verbose = 0;
        masses_on = 0;
        // With zero steps "split stuck" and "split smaxaccel" leave the link as it is; the test of
        // their working forms sets 5 after making its link.
        steps_since_change = 0;
        picked_bead = -1;
    }

    void TearDown() override
    {
        memory_clear();
        picked_bead = -1;
    }

    static void run(const std::string& line)
    {
        printed_by_line(line);
    }
};

// Every component owns a contiguous range, linked in ascending order.
void expect_link_order()
{
    // Each range must start right after the one before. Ranges 0 to 7 and 8 to 12 leave 13 here at
    // the end, which must equal nbeads, so no bead lies outside a component.
    int expected_first = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        EXPECT_EQ(k.first, expected_first) << "component " << c;
        for (int b = k.first; b <= k.last; ++b) {
            // The closed flag is not consulted: in an open component too, the last bead links back
            // to the first.
            EXPECT_EQ(next_bead[b], b == k.last ? k.first : b + 1) << "bead " << b;
            EXPECT_EQ(prev_bead[b], b == k.first ? k.last : b - 1) << "bead " << b;
        }
        expected_first = k.last + 1;
    }
    EXPECT_EQ(expected_first, nbeads);
}

int crossings_along(const Vector& direction)
{
    return count_projection_crossings(direction);
}

// Directions in general position: no edge of the test links is seen end on.
const Vector view_directions[] = {{0.3, -0.2, 0.93}, {0.5, 0.6, 0.62}, {-0.41, 0.77, 0.3}};

TEST_F(SubdivideTest, SplitCounts)
{
    const Piece unit_square = {square_beads(1), 1};
    const Piece open_chain = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0};
    // On unit edges "split 0.3" makes 4 pieces of 0.25, so 16 beads, and "split 0.5" makes 3, so
    // 12. "split 0.2" would need pieces shorter than 0.24 and changes nothing. An open chain of 3
    // beads has only 2 edges and gains 2 beads. After "cyl" a single number names the edge, which
    // gets one new bead; a second number says how many new beads it gets.
    struct Case {
        const char* line;
        std::vector<Piece> link;
        int beads;
    };
    // Pieces shorter than close x minsplitfactor (0.24) are not made.
    const Case cases[] = {
        {"split 0.3", {unit_square}, 16},
        {"split 0.5", {unit_square}, 12},
        {"split 0.2", {unit_square}, 4},
        {"split", {unit_square}, 8},
        {"split 1 2", {unit_square}, 8},
        {"split cylinder 0 3", {unit_square}, 7},
        {"split cyl 3", {unit_square}, 5},
        {"split", {open_chain}, 5},
        {"split 0.4", {open_chain}, 7},
        {"split", {unit_square, open_chain}, 13},
        {"split maxaccel", {unit_square}, 6},
        {"split stuck", {unit_square}, 4},
        {"split smaxaccel", {unit_square}, 4},
        {"split 0", {unit_square}, 4},
        {"split cyl 0 0", {unit_square}, 4},
        {"split cyl 0 -3", {unit_square}, 4},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        run(c.line);
        EXPECT_EQ(nbeads, c.beads) << c.line;
        // The parameter copy of the count has to be kept in step with the arena's.
        EXPECT_EQ(params.nbeads, nbeads) << c.line;
        expect_link_order();
    }
}

TEST_F(SubdivideTest, SplitMessagesAndRefusals)
{
    make_square_link(1);
    EXPECT_EQ(printed_by_line("split -0.5"), " *** bad value (-0.500000) for split length\n");
    EXPECT_EQ(printed_by_line("split smaxaccel"), "ignoring...\n");
    forget_previous_complaint();
    EXPECT_NE(printed_by_line("split cyl").find("split cyl <<cylinder number>> [<<number new beads>>]"),
              std::string::npos);
    // Two thousand million new beads: the 64-bit total is refused whole.
    forget_previous_complaint();
    std::string out = printed_by_line("split cyl 0 2000000000");
    EXPECT_NE(out.find("too many beads"), std::string::npos) << out;
    EXPECT_EQ(nbeads, 4);
    // Splitting the square would give 8 beads, over the limit of 3, so the whole command is
    // refused rather than done in part.
    params.maxsplit = 3;
    run("split");
    EXPECT_EQ(nbeads, 4) << "more beads than maxsplit";
    // The parameters outlive this test, so the low limit must not stay behind.
    params.maxsplit = 100000;
}

TEST_F(SubdivideTest, RelaxedFormsReadTheStepsSinceChange)
{
    // With steps taken the stuck form marks the two close opposite edges of
    // a thin rectangle, and smaxaccel splits at the largest acceleration.
    make_link({{{{0, 0, 0}, {2, 0, 0}, {2, 0.1, 0}, {0, 0.1, 0}}, 1}});
    steps_since_change = 5;
    run("split stuck");
    // The long edges are 0.1 apart, inside stuthresh (0.15), and each gets one new bead: 4 + 2 =
    // 6.
    EXPECT_EQ(nbeads, 6);
    expect_link_order();
    make_square_link(1);
    accelerations[2] = {0, 3, 0};
    steps_since_change = 5;
    run("split smaxaccel");
    EXPECT_EQ(nbeads, 6);
    // New beads are numbered in ring order, so the midpoint before the old bead 2 takes index 2,
    // the old bead moves to 3, and the midpoint after it becomes 4.
    EXPECT_DOUBLE_EQ(beads[2].x, 1);
    EXPECT_DOUBLE_EQ(beads[2].y, 0.5) << "the edge into bead 2 was split";
    EXPECT_DOUBLE_EQ(beads[4].y, 1);
    EXPECT_DOUBLE_EQ(beads[4].x, 0.5) << "and the edge out of it";
}

TEST_F(SubdivideTest, SplitGrowsTheArena)
{
    // Edges are about 2 pi 1000 / 4000 = 1.57 long, so the halves of 0.79 stay above the shortest
    // allowed piece and every edge is split.
    make_closed_link({circle_beads(4000, 1000)});
    // Without this the arena might already be large enough and the test would pass with no growth.
    ASSERT_LT(maxbeads, 8000);
    testing::internal::CaptureStdout();
    execute_command_text("split");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nbeads, 8000);
    EXPECT_GE(maxbeads, 8000);
    expect_link_order();
    // Bead 1 is the midpoint of the first old edge, so the old positions must have survived the
    // growth.
    EXPECT_NEAR(beads[1].x, (1000 + 1000 * std::cos(2 * M_PI / 4000)) / 2, 1e-9);
}

TEST_F(SubdivideTest, SplitAndMontonizeKeepCrossings)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Vector>> link;
    };
    std::vector<Vector> ring_b = circle_beads(24, 6);
    // Turns the ring into the xz plane and moves it by its radius, so that it passes through the
    // centre of the first ring and the two are linked.
    for (Vector& v : ring_b)
        v = {v.x + 6, 0.0, v.y};
    const Case cases[] = {
        {"trefoil", {trefoil_beads(60)}},
        {"torus knot (2, 5)", {torus_knot_beads(90, 2, 5)}},
        {"Hopf link", {circle_beads(24, 6), ring_b}},
    };
    // The fixed seed makes a failing numbering come back on the next run.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        make_closed_link(c.link);
        std::vector<int> before;
        for (const Vector& d : view_directions)
            before.push_back(crossings_along(d));
        // Equal counts would prove little if the first view showed no crossing.
        EXPECT_GT(before[0], 0) << c.name;
        run("split");
        expect_link_order();
        for (size_t i = 0; i < std::size(view_directions); ++i)
            EXPECT_EQ(crossings_along(view_directions[i]), before[i]) << c.name << " split";
        // Scramble the numbering, keeping each ring, then renumber.
        std::vector<int> place(nbeads);
        for (int b = 0; b < nbeads; ++b)
            place[b] = b;
        std::shuffle(place.begin(), place.end(), random);
        // Positions and links are copied first, because the loop below overwrites entries it has
        // yet to read.
        std::vector<Vector> positions(beads, beads + nbeads);
        std::vector<int> next(next_bead, next_bead + nbeads);
        for (int b = 0; b < nbeads; ++b) {
            beads[place[b]] = positions[b];
            // The velocity records the old number, so after renumbering bead b must carry b again.
            velocities[place[b]] = {(double)b, 0, 0};
            // Both ends of a link go through place: if old beads 3 and 4 move to 7 and 2,
            // next_bead[7] becomes 2 and prev_bead[2] becomes 7.
            next_bead[place[b]] = place[next[b]];
            prev_bead[place[next[b]]] = place[b];
        }
        // Only the first bead of each record is read; last stays above it.
        for (int k = 0; k < ncomps; ++k) {
            comps[k].first = place[comps[k].first];
            comps[k].last = nbeads - 1;
        }
        picked_bead = place[5];
        // The rings were in ascending order before the scramble and their first beads are kept, so
        // walking them in turn must restore exactly the old numbers.
        ASSERT_EQ(montonize(), 1);
        expect_link_order();
        EXPECT_EQ(picked_bead, 5) << c.name;
        for (int b = 0; b < nbeads; ++b) {
            EXPECT_EQ(beads[b].x, positions[b].x) << c.name << " bead " << b;
            EXPECT_EQ(velocities[b].x, b) << "velocities move with their beads";
        }
        for (size_t i = 0; i < std::size(view_directions); ++i)
            EXPECT_EQ(crossings_along(view_directions[i]), before[i]) << c.name << " montonize";
    }
}

TEST_F(SubdivideTest, MontonizeOfABrokenRingEmptiesTheLink)
{
    make_square_link(1);
    // The walk from bead 0 closes after beads 0, 1 and 2, so it counts 3 of 4. The link is then
    // emptied instead of being left half renumbered.
    next_bead[2] = 0;  // bead 3 is left out of the ring
    EXPECT_EQ(printed_by_lines({}), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(montonize(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "montonize(): index (3) != number_of_beads (4)\n");
    EXPECT_EQ(ncomps, 0);
    EXPECT_EQ(nbeads, 0);
    // A ring that never comes back to its first bead is bounded too.
    make_square_link(1);
    // The walk goes 0, 1, 2, 3 and would then circle through 1 for ever. It stops once four beads
    // are counted, and renumbering links bead 3 back to bead 0.
    next_bead[3] = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(montonize(), 1) << "all four beads were met";
    testing::internal::GetCapturedStdout();
    expect_link_order();
}

TEST_F(SubdivideTest, RefineCounts)
{
    struct Case {
        const char* line;
        Piece piece;
        int beads;
    };
    // The factor is 2 when none is given. A closed ring of n beads becomes n k; an open piece
    // becomes (n - 2) k + 3, so 4 beads give 7 for factor 2 and 11 for factor 4, and 2 beads give
    // 3. A single bead and factors below 2 leave the count alone.
    const Case cases[] = {
        {"refine", {square_beads(1), 1}, 8},
        {"refine 2", {trefoil_beads(30), 1}, 60},
        {"refine 3", {trefoil_beads(30), 1}, 90},
        {"refine", {circle_beads(3, 1), 1}, 6},
        {"refine", {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 0}, 7},
        {"refine 4", {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 0}, 11},
        {"refine", {{{0, 0, 0}, {2, 0, 0}}, 0}, 3},
        {"refine", {{{0, 0, 0}}, 0}, 1},
        {"refine 1", {square_beads(1), 1}, 4},
        {"refine -2", {square_beads(1), 1}, 4},
        // 4 x 2^30 wraps to 0 in 32 bits; the product is taken in 64.
        {"refine 1073741824", {square_beads(1), 1}, 4},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        run(c.line);
        EXPECT_EQ(nbeads, c.beads) << c.line;
        expect_link_order();
    }
    make_link({{{{0, 0, 0}, {2, 0, 0}}, 0}});
    run("refine");
    EXPECT_DOUBLE_EQ(beads[1].x, 1) << "the midpoint of a two-bead piece";
}

TEST_F(SubdivideTest, RefineSamplesTheBezierCurveOfEachBead)
{
    make_square_link(1);
    run("refine");
    // Bead 0 at the origin: its curve runs from (0, 0.5) to (0.5, 0) with the
    // control points pulled two thirds of the way to the corner.
    const double e = params.bezcpp;
    // Bead 0 is now the start of the first curve, the midpoint of the edge from old bead 3, and no
    // longer the corner.
    EXPECT_NEAR(beads[0].x, 0, 1e-12);
    EXPECT_NEAR(beads[0].y, 0.5, 1e-12);
    // The control points are (0, p1) and (p1, 0). With factor 2 a curve is sampled at its start
    // and its middle, where the cubic weights are 1/8, 3/8, 3/8 and 1/8. For e = 2/3, p1 is 1/6
    // and both coordinates come to 0.125.
    double p1 = 0.5 * (1 - e), half = 0.5;
    double y = 0.125 * 0.5 + 0.375 * p1 + 0.375 * 0 + 0.125 * 0;
    double x = 0.125 * 0 + 0.375 * 0 + 0.375 * p1 + 0.125 * half;
    EXPECT_NEAR(beads[1].x, x, 1e-9);
    EXPECT_NEAR(beads[1].y, y, 1e-9);
    // The end of the first curve is the start of the next, so it appears once, as the first sample
    // for old bead 1.
    EXPECT_NEAR(beads[2].x, 0.5, 1e-12);
    EXPECT_NEAR(beads[2].y, 0, 1e-12);
}

TEST_F(SubdivideTest, EditsStoreAnUndoLevel)
{
    make_square_link(1);
    undo_armed = 1;
    run("split");
    EXPECT_EQ(nbeads, 8);
    undo_levels_back(1);
    EXPECT_EQ(nbeads, 4);
    // Armed again so that the second edit does not depend on what the first left in the flag.
    undo_armed = 1;
    run("refine");
    EXPECT_EQ(nbeads, 8);
    undo_levels_back(1);
    EXPECT_EQ(nbeads, 4);
}

TEST_F(SubdivideTest, ClusteredComponentsAreNotSplit)
{
    make_link({{square_beads(1), 1}, {{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, 1}});
    ASSERT_EQ(allocate_cluster_array(), 1);
    nclusters = 1;
    // Bead 6 is offset 2 of the second square. This one id keeps the whole component from being
    // split, and when the first square grows to 8 beads the id must move along to bead 10.
    bead_clusters[6] = 2;
    run("split");
    EXPECT_EQ(comps[0].last - comps[0].first + 1, 8);
    EXPECT_EQ(comps[1].last - comps[1].first + 1, 4);
    EXPECT_EQ(bead_clusters[comps[1].first + 2], 2) << "the cluster id moved with its bead";
    // The count is global and would otherwise reach later tests.
    nclusters = 0;
}

TEST_F(SubdivideTest, CloseEdgesAndTheStuckTarget)
{
    struct Case {
        const char* name;
        // The edges run from a to b and from c to d; e and f are the expected closest points, e on
        // the first edge and f on the second.
        Vector a, b, c, d;
        double distance;
        Vector e, f;
    };
    // Close pairs are marked at both start beads when within stuthresh (0.15).
    const Case cases[] = {
        {"skew, interior points", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0.1}, {0, 1, 0.1}, 0.1, {0, 0, 0}, {0, 0, 0.1}},
        {"parallel apart", {0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {1, 0.5, 0}, 0.5, {0, 0, 0}, {0, 0.5, 0}},
        {"end to end", {0, 0, 0}, {1, 0, 0}, {1.1, 0, 0}, {2, 0, 0}, 0.1, {1, 0, 0}, {1.1, 0, 0}},
        {"end to middle", {0, 0, 0}, {2, 0, 0}, {1, 0.12, 0}, {1, 1, 0}, 0.12, {1, 0, 0}, {1, 0.12, 0}},
    };
    for (const Case& c : cases) {
        make_link({{{c.a, c.b}, 0}, {{c.c, c.d}, 0}});
        // Each piece has two beads, so the edges start at beads 0 and 2. The marks are cleared to
        // keep an earlier case from showing through.
        bead_marks()[0] = bead_marks()[2] = 0;
        mark_close_edges(0, 0, 2, 1);
        // Distances 0.1 and 0.12 are marked and 0.5 is not, yet the closest points are checked in
        // either case. For the parallel edges many pairs are equally close, and the pair at the
        // start beads is the one expected.
        bool marked = c.distance <= params.stuthresh;
        EXPECT_EQ(bead_marks()[0], marked) << c.name;
        EXPECT_EQ(bead_marks()[2], marked) << c.name;
        EXPECT_NEAR(distance_vector(close_point_a, close_point_b), c.distance, 1e-12) << c.name;
        EXPECT_NEAR(distance_vector(close_point_a, c.e), 0, 1e-12) << c.name;
        EXPECT_NEAR(distance_vector(close_point_b, c.f), 0, 1e-12) << c.name;
    }
    // The last case's link, 0.12 apart, is still in the arena. The target is the current iteration
    // plus itstuck: 5 + 10 = 15.
    params.itstuck = 10;
    params.iteration = 5;
    find_stuck_edges();
    EXPECT_EQ(params.ittarget, 15);
}

}  // namespace

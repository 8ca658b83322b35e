// The grid behind the clearance test against the test over every edge: on
// random links of closed and open chains, with several `close` values, moves
// short and long and self-avoidance off for some components, both must give
// every answer alike while the grid follows the moves it is told of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/clearance.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

class ClearanceGridTest : public testing::Test {
protected:
    void SetUp() override { start_batch_link(); }

    void TearDown() override
    {
        while (clearance_grid_active())
            clearance_grid_end();
        std::fill(selfavoid_flags, selfavoid_flags + SELFAVOID_FLAGS, 1);
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
};

struct LinkCase {
    int components;
    int max_beads;     // per component
    double step;       // largest edge of the random walks
    double spread;     // components start within this cube
    double close;
};

// A random walk per component, closed or open at random (open ones may have
// one or two beads); steps vary so that a few edges are much longer.
std::vector<Piece> random_pieces(std::mt19937& random, const LinkCase& c)
{
    std::uniform_real_distribution<double> unit(-1, 1), share(0, 1);
    std::vector<Piece> pieces;
    for (int k = 0; k < c.components; ++k) {
        Piece piece;
        piece.closed = share(random) < 0.5;
        int n = 1 + (int)(share(random) * c.max_beads);
        if (piece.closed)
            n = std::max(n, 3);
        Vector at{unit(random) * c.spread, unit(random) * c.spread, unit(random) * c.spread};
        for (int i = 0; i < n; ++i) {
            piece.beads.push_back(at);
            double length = c.step * (share(random) < 0.05 ? 4 : share(random));
            Vector d{unit(random), unit(random), unit(random)};
            normalize_vector(d, d);
            mult_vector(d, length, d);
            add_vector(at, at, d);
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// A bead with an edge and one of its neighbours, as the movers pair them.
bool pick_move(std::mt19937& random, int& bead, int& neighbour, int& component)
{
    std::uniform_int_distribution<int> any(0, nbeads - 1);
    bead = any(random);
    component = component_of_bead(bead);
    const Component& k = comps[component];
    if (k.last == k.first)
        return false;
    bool to_next = random() & 1;
    if (!k.closed && bead == k.first)
        to_next = true;
    if (!k.closed && bead == k.last)
        to_next = false;
    neighbour = to_next ? next_bead[bead] : prev_bead[bead];
    return true;
}

bool safe_over_all_segments()
{
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last <= k.first)
            continue;
        for (int b = k.first; b <= k.last; ++b) {
            bool has_next = k.closed || b < k.last, has_prev = k.closed || b > k.first;
            if (has_next && !move_keeps_clearance_all_segments(beads[b], b, next_bead[b], c))
                return false;
            if (has_prev && !move_keeps_clearance_all_segments(beads[b], b, prev_bead[b], c))
                return false;
        }
    }
    return true;
}

TEST_F(ClearanceGridTest, GridAndAllSegmentsAgreeOnRandomLinksAndMoves)
{
    const LinkCase cases[] = {
        {1, 40, 1.0, 1, 0.12},   {3, 30, 1.0, 3, 0.12},  {8, 20, 1.0, 4, 0.12},
        {5, 25, 0.5, 2, 0.05},   {4, 30, 2.0, 5, 0.5},   {2, 40, 1.0, 2, 1.5},
        {7, 15, 1.0, 50, 0.12},  {6, 30, 0.3, 1, 0.2},   {10, 12, 1.5, 6, 0.3},
    };
    const double move_scales[] = {0.05, 0.3, 1, 3, 20};
    std::mt19937 random(1414);
    std::uniform_real_distribution<double> unit(-1, 1), share(0, 1);
    long trials = 0, refused = 0, grid_answers = 0, grid_refused = 0;
    for (const LinkCase& c : cases)
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << "components " << c.components << " close "
                                            << c.close << " round " << round);
            make_link(random_pieces(random, c));
            params.close = c.close;
            for (int& flag : selfavoid_flags)
                flag = share(random) < 0.7;
            clearance_grid_begin();
            ASSERT_TRUE(clearance_grid_active());
            for (int t = 0; t < 400; ++t) {
                int bead, neighbour, component;
                if (!pick_move(random, bead, neighbour, component))
                    continue;
                double scale = move_scales[random() % std::size(move_scales)];
                Vector p{beads[bead].x + unit(random) * scale, beads[bead].y + unit(random) * scale,
                         beads[bead].z + unit(random) * scale};
                // Now and then a caller names another component, as the sketch tools may.
                if (share(random) < 0.05)
                    component = (int)(random() % ncomps);
                int answer = clearance_grid_query(p, bead, neighbour, component);
                grid_answers += answer >= 0;
                grid_refused += answer == 0;
                bool grid = move_keeps_clearance(p, bead, neighbour, component);
                bool all = move_keeps_clearance_all_segments(p, bead, neighbour, component);
                ASSERT_EQ(grid, all) << "trial " << t << " bead " << bead;
                ++trials;
                refused += !all;
                // Accepted moves are taken, and some refused ones too, so that
                // the grid must follow edges that grow, shrink and cross cells.
                if (all || share(random) < 0.2) {
                    beads[bead] = p;
                    clearance_grid_moved(bead);
                }
            }
            ASSERT_TRUE(clearance_grid_active());
            EXPECT_EQ(configuration_is_safe(), safe_over_all_segments());
            clearance_grid_end();
            EXPECT_FALSE(clearance_grid_active());
        }
    EXPECT_GT(trials, 15000);
    // Both answers occur often, and the grid itself gave most of them.
    EXPECT_GT(refused, trials / 20);
    EXPECT_LT(refused, trials - trials / 20);
    EXPECT_GT(grid_answers, trials / 2);
    EXPECT_GT(grid_refused, grid_answers / 10);
}

TEST_F(ClearanceGridTest, EdgesWithHugeOrNonFiniteEndsAreTestedAsEveryEdgeTestsThem)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double odd_values[] = {1e15, -1e300, NAN, INFINITY};
    for (double odd : odd_values) {
        SCOPED_TRACE(odd);
        make_link({{circle_beads(40, 3), 1}, {line_beads(20, 0.5, 0.1), 0}});
        beads[7].y = odd;  // two edges of the ring
        beads[45].z = odd;  // two edges of the chain
        clearance_grid_begin();
        ASSERT_TRUE(clearance_grid_active());
        for (int t = 0; t < 2000; ++t) {
            int bead, neighbour, component;
            if (!pick_move(random, bead, neighbour, component))
                continue;
            Vector p{beads[bead].x + unit(random), beads[bead].y + unit(random),
                     beads[bead].z + unit(random)};
            ASSERT_EQ(move_keeps_clearance(p, bead, neighbour, component),
                      move_keeps_clearance_all_segments(p, bead, neighbour, component))
                << "trial " << t;
        }
        clearance_grid_end();
    }
}

TEST_F(ClearanceGridTest, ChangesThatInvalidateTheGridFallBackToEveryEdge)
{
    make_closed_link({circle_beads(30, 5), circle_beads(30, 5.05, 0.05)});
    clearance_grid_begin();
    ASSERT_TRUE(clearance_grid_active());
    // The two rings are 0.07 apart: every bead of the first is too close.
    EXPECT_FALSE(move_keeps_clearance(beads[0], 0, 1, 0));
    params.close = 0.01;
    EXPECT_FALSE(clearance_grid_active());
    EXPECT_TRUE(move_keeps_clearance(beads[0], 0, 1, 0));
    params.close = 0.12;
    add_link_component(line_beads(3, 40), 0);  // the bead count changes
    EXPECT_FALSE(clearance_grid_active());
    EXPECT_EQ(clearance_grid_query(beads[0], 0, 1, 0), -1);
    EXPECT_FALSE(move_keeps_clearance(beads[0], 0, 1, 0));
    clearance_grid_end();
}

TEST_F(ClearanceGridTest, BeginsNestAndOnlyTheOuterEndDropsTheGrid)
{
    make_closed_link({circle_beads(12, 3)});
    clearance_grid_begin();
    EXPECT_TRUE(configuration_is_safe());  // begins and ends inside the pass
    EXPECT_TRUE(clearance_grid_active());
    clearance_grid_end();
    EXPECT_FALSE(clearance_grid_active());
}

TEST_F(ClearanceGridTest, ANewSegmentLongerThanEveryEdgeStillFindsItsNeighbours)
{
    // Short edges; one bead of the open chain jumps far across the ring, so
    // its new edge, many cells long, passes 0.05 from the ring's far side.
    std::vector<Vector> ring = circle_beads(200, 10);
    make_link({{ring, 1}, {{{30, 0, 0}, {31, 0, 0}}, 0}});
    clearance_grid_begin();
    Vector p{-10 - 0.05, -3, 0};
    beads[201] = Vector{-10 - 0.05, 3, 0};
    clearance_grid_moved(201);
    EXPECT_EQ(clearance_grid_query(p, 200, 201, 1), 0);
    EXPECT_EQ(move_keeps_clearance(p, 200, 201, 1),
              move_keeps_clearance_all_segments(p, 200, 201, 1));
    Vector clear{-10 - 0.5, -3, 0};
    beads[201] = Vector{-10 - 0.5, 3, 0};
    clearance_grid_moved(201);
    EXPECT_EQ(clearance_grid_query(clear, 200, 201, 1), 1);
    clearance_grid_end();
}

}  // namespace

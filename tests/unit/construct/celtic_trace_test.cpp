// Tracing Celtic grids against what knotwork on a grid is: the strand and
// crossing counts of plain rectangles and rings, the small grids worked out
// by hand, breakline patterns, every refusal of the stepper, and the copy
// into the link (alternating over and under, linked as the diagram says).
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "construct/celtic/celtic.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

// The designer's settings as a run starts with them.
void reset_designer_settings()
{
    // These values match what the tests assume without setting them: no smallest strand length,
    // kinks allowed, step messages on. Several tests overwrite them, so both SetUp and TearDown
    // call this, and a changed setting cannot leak into the next test.
    celtic_smallest = 0;
    celtic_no_nugatories = 0;
    celtic_after_copy = 7;
    celtic_step_verbose = 1;
    celtic_hue = 33;
}

// The tracer, the grid and the link are all held in globals, so each test starts from a fresh
// arena and gives everything back afterwards. SetUp creates no grid: a test has to build one
// before tracing, except where the refusal for having no cells is the point.
class CelticTraceTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        params.verbose = 0;
        reset_designer_settings();
    }
    void TearDown() override
    {
        // Paths go before cells because the two refer to each other: path points name cells and
        // cells hold pointers to path points in crossing_points.
        celtic_clear_paths();
        celtic_free_cells();
        memory_clear();
        nbeads = ncomps = 0;
        set_parameter_defaults();
        reset_designer_settings();
    }
};

// The counts start at -1 so that a diagram which never wrote them cannot pass for one that found
// nothing, where both are 0.
struct Diagram {
    int ok = 0, segments = -1, paths = -1;
    std::vector<int> lengths;  // points of each path, in list order
    std::string output;
};

// Traces whatever grid is current, including breaklines and inactive cells set by the caller. The
// lengths are read from the global path list afterwards, so a failed diagram also reports the
// paths it had begun. Google Test allows one stdout capture at a time, so this must not be called
// inside output_of().
Diagram diagram_of_grid()
{
    Diagram d;
    testing::internal::CaptureStdout();
    d.ok = celtic_diagram(&d.segments, &d.paths);
    d.output = testing::internal::GetCapturedStdout();
    for (CelticPath* p = celtic_paths; p; p = p->next)
        d.lengths.push_back(p->point_count);
    return d;
}

// Builds a new grid and traces it untouched. A test that needs breaklines or inactive cells calls
// make_celtic_grid() itself, edits the cells and then uses diagram_of_grid().
Diagram trace(int columns, int rows, int32_t shape, double parameter = 0)
{
    EXPECT_EQ(make_celtic_grid(columns, rows, shape, parameter), 1);
    return diagram_of_grid();
}

// Runs f and hands back what it printed. Expectations inside f still count towards the running
// test. Calls cannot be nested, since a second stdout capture would begin before the first one
// ended.
template <typename F>
std::string output_of(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The cells can be reached both by index from celtic_cells and through their next pointers; i is
// not checked and has to be below columns times rows.
CelticCell& cell(int i)
{
    return celtic_cells[i];
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
void for_each_cell(void (*f)(CelticCell& c))
{
    for (CelticCell* c = celtic_cells; c; c = c->next)
        f(*c);
}

// ---- the truths ----

TEST_F(CelticTraceTest, RectanglesHaveGcdStrandsAndTwoCrMinusCPlusRCrossings)
{
    // The crossing count is the number of edges shared by two cells: (c - 1) * r between columns
    // plus c * (r - 1) between rows, which is 2cr - c - r. For 3 x 2 that is 4 + 3 = 7, with gcd 1
    // giving one strand through all 24 points.
    const int sizes[][2] = {{1, 1}, {2, 1}, {1, 5}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 2},
                            {4, 4}, {4, 6}, {6, 4}, {5, 3}, {6, 9}, {8, 12}, {7, 7}, {10, 4},
                            {12, 18}, {15, 10}, {1, 9}, {9, 1}, {16, 16}, {20, 30}};
    for (const auto& s : sizes) {
        const int c = s[0], r = s[1];
        SCOPED_TRACE(std::to_string(c) + " x " + std::to_string(r));
        Diagram d = trace(c, r, CELTIC_RECT);
        ASSERT_EQ(d.ok, 1);
        const int strands = std::gcd(c, r);
        EXPECT_EQ(d.paths, strands);
        EXPECT_EQ(d.segments, 4 * c * r);
        EXPECT_EQ(celtic_crossings, 2 * c * r - c - r);
        // The strands share the 4cr points equally, so the division is exact: 4 x 6 has 96 points
        // on gcd 2 strands, 48 on each.
        for (int length : d.lengths)
            EXPECT_EQ(length, 4 * c * r / strands);
        EXPECT_EQ(celtic_smallest_path, 4 * c * r / strands);
    }
}

TEST_F(CelticTraceTest, RingsHaveGcdStrandsAndOneCrossingPerSharedEdge)
{
    // Columns run round the ring and close up, so each of the k rings has c shared edges, and c
    // more lie between each pair of adjoining rings: c * k + c * (k - 1) = c * (2k - 1). For 12
    // cells in 3 rings that is 36 + 24 = 60 crossings, on gcd(12, 6) = 6 strands of 144 / 6 = 24
    // points.
    const int sizes[][2] = {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 2},
                            {7, 3}, {12, 3}, {8, 4}, {9, 3}, {10, 5}, {16, 2}, {24, 6}};
    for (const auto& s : sizes) {
        const int c = s[0], k = s[1];
        SCOPED_TRACE(std::to_string(c) + " cells in " + std::to_string(k) + " rings");
        Diagram d = trace(c, k, CELTIC_CIRC, 3);
        ASSERT_EQ(d.ok, 1);
        const int strands = std::gcd(c, 2 * k);
        EXPECT_EQ(d.paths, strands);
        EXPECT_EQ(d.segments, 4 * c * k);
        EXPECT_EQ(celtic_crossings, c * (2 * k - 1));
        for (int length : d.lengths)
            EXPECT_EQ(length, 4 * c * k / strands);
    }
}

// Every edge two active cells share without a breakline on it or on its
// spokes carries one crossing, whatever the pattern around it.
TEST_F(CelticTraceTest, EachUnbrokenSharedEdgeIsOneCrossing)
{
    // The fixed seed makes the 200 patterns repeatable. Adding, removing or reordering a random
    // call below changes every pattern after it.
    set_rand_state(4825);
    for (int trial = 0; trial < 200; ++trial) {
        const bool ring = trial % 2;
        const int columns = (ring ? 3 : 1) + rand_integer(0, 7), rows = 1 + rand_integer(0, 6);
        ASSERT_EQ(make_celtic_grid(columns, rows, ring ? CELTIC_CIRC : CELTIC_RECT, 2), 1);
        // Which cells are active is settled for the whole grid before any edge is looked at,
        // because whether an edge counts depends on both of its cells.
        const double inactive = 0.3 * rand_uniform(), broken = 0.4 * rand_uniform();
        for (CelticCell* c = celtic_cells; c; c = c->next)
            c->active = rand_uniform() >= inactive;
        int expected = 0;
        for (CelticCell* c = celtic_cells; c; c = c->next)
            for (int k = 0; k < 4; ++k) {
                CelticCell* n = c->neighbours[k];
                // Each shared edge is seen from both of its cells. Comparing addresses keeps one
                // of the two visits; without it an edge would be drawn for twice and expected
                // twice.
                if (!n || n < c || !c->active || !n->active)
                    continue;
                // Either kind of breakline costs the edge its crossing, so the kind is chosen at
                // random through a pointer to member. It is set on both sides, where facing[k] is
                // the index that the neighbour gives to the same edge.
                if (rand_uniform() < broken) {
                    auto breaks = rand_uniform() < 0.5 ? &CelticCell::primary_breaks
                                                        : &CelticCell::secondary_breaks;
                    (c->*breaks)[k] = (n->*breaks)[c->facing[k]] = 1;
                } else
                    ++expected;
            }
        SCOPED_TRACE("trial " + std::to_string(trial));
        Diagram d = diagram_of_grid();
        ASSERT_EQ(d.ok, 1) << d.output;
        EXPECT_EQ(celtic_crossings, expected);
    }
}

// ---- the small grids worked out by hand ----

TEST_F(CelticTraceTest, SmallGridsGiveTheirStrandsCrossingsAndKinks)
{
    // Lengths are compared as a whole vector, so the number and order of the paths have to match
    // as well as their sizes.
    struct Case {
        int columns, rows;
        int32_t shape;
        int paths;
        std::vector<int> lengths;
        int crossings, nugatories;
    };
    const Case cases[] = {
        {1, 1, CELTIC_RECT, 1, {4}, 0, 0},
        {2, 1, CELTIC_RECT, 1, {8}, 1, 2},
        {2, 2, CELTIC_RECT, 2, {8, 8}, 4, 0},
        {3, 2, CELTIC_RECT, 1, {24}, 7, 0},
        {3, 3, CELTIC_RECT, 3, {12, 12, 12}, 12, 0},
        {4, 4, CELTIC_RECT, 4, {16, 16, 16, 16}, 24, 0},
        {3, 1, CELTIC_CIRC, 1, {12}, 3, 0},
        {4, 1, CELTIC_CIRC, 2, {8, 8}, 4, 0},
        {5, 2, CELTIC_CIRC, 1, {40}, 15, 0},
        {12, 3, CELTIC_CIRC, 6, {24, 24, 24, 24, 24, 24}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                     (c.shape == CELTIC_CIRC ? " ring" : ""));
        Diagram d = trace(c.columns, c.rows, c.shape, 4);
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.paths, c.paths);
        EXPECT_EQ(d.lengths, c.lengths);
        EXPECT_EQ(celtic_crossings, c.crossings);
        EXPECT_EQ(celtic_nugatories, c.nugatories);
        EXPECT_EQ(d.output, "");  // quiet while `verbose` is off
    }
}

// Follows a strand that has nowhere to go but round its own cell, checking the messages, the
// stored points and the behaviour once it has closed.
TEST_F(CelticTraceTest, OneCellClosesByFourNorthMoves)
{
    ASSERT_EQ(make_celtic_grid(1, 1, CELTIC_RECT, 0), 1);
    std::string out = output_of([] { EXPECT_EQ(celtic_start_path(1), 1); });
    EXPECT_EQ(out, "New path started at (-0.500000, 0.500000).\n");
    EXPECT_EQ(celtic_current_point, 3);
    celtic_step_verbose = 1;
    out = output_of([] {
        // The fourth move returns to the starting point and still reports success while closing
        // the path; it is the fifth call that returns 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(celtic_path_step(), 1);
        EXPECT_EQ(celtic_path_step(), 0);
    });
    // In "turned a/b", b is the sum of the turns before the latest one: it reads 0, 0, -2, -4
    // while a is 0, -2, -2, -2. A quarter turn counts as 2, and the minus sign goes with this
    // clockwise course.
    EXPECT_EQ(out,
              "new point (0.500000, 0.500000) in cell 0/2, just moved N from 0/3 (turned 0/0), "
              "possible moves: N E \n"
              "new point (0.500000, -0.500000) in cell 0/1, just moved N from 0/2 (turned -2/0), "
              "possible moves: N \n"
              "new point (-0.500000, -0.500000) in cell 0/0, just moved N from 0/1 (turned "
              "-2/-2), possible moves: N \n"
              "new point (-0.500000, 0.500000) in cell 0/3, just moved N from 0/0 (turned "
              "-2/-4), possible moves: N \n"
              "Path completed!\n"
              "Current path is complete.\n");
    CelticPath* path = celtic_paths;
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->complete, 1);
    const int points[] = {3, 2, 1, 0};
    CelticPathPoint* p = path->first_point;
    for (int i = 0; i < 4; ++i, p = p->next) {
        EXPECT_EQ(p->point_number, points[i]);
        EXPECT_EQ(p->turning, -2);  // the first point's: the turn its first move could not know
        EXPECT_EQ(p->id, i);
        EXPECT_EQ(p->partner, nullptr);
    }
    // Because the last point leads back to the first, a walk over a finished path has to count its
    // points and cannot wait for a null pointer.
    EXPECT_EQ(p, path->first_point);  // a ring once complete
    EXPECT_EQ(celtic_turning, 2);
    // The closed loop has used all four points of the only cell, so there is no free point left to
    // start from.
    out = output_of([] { EXPECT_EQ(celtic_start_path(1), 0); });
    EXPECT_EQ(out, "Can't find any new paths.\n");
}

// Two cells in a row give a figure of eight: one strand of 8 points that crosses itself once in
// the middle.
TEST_F(CelticTraceTest, TwoCellsSummaryAndListing)
{
    ASSERT_EQ(make_celtic_grid(2, 1, CELTIC_RECT, 0), 1);
    params.verbose = 1;
    Diagram d = diagram_of_grid();
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.output, "8 knot path segments in 1 component, 1 crossings, 2 nugatory crossings, "
                        "smallest component 8 points\n");
    EXPECT_EQ(celtic_smallest_path, 8);
    std::string listing = output_of([] { celtic_print_path(celtic_current_path); });
    // Edge n leads from point n to the next one. Edge 1 runs from (-0.5, 0.5) to (0.5, -0.5) and
    // edge 5 from (0.5, 0.5) to (-0.5, -0.5); they meet at the origin, and each names the other.
    // The turns add up to 0, as they must for a figure of eight.
    EXPECT_EQ(listing, "0: (-1.500000, 0.500000), turning angle = -2 \n"
                       "1: (-0.500000, 0.500000), turning angle = -1 crosses edge 5.\n"
                       "2: (0.500000, -0.500000), turning angle = 1 \n"
                       "3: (1.500000, -0.500000), turning angle = 2 \n"
                       "4: (1.500000, 0.500000), turning angle = 2 \n"
                       "5: (0.500000, 0.500000), turning angle = 1 crosses edge 1.\n"
                       "6: (-0.500000, -0.500000), turning angle = -1 \n"
                       "7: (-1.500000, -0.500000), turning angle = -2 \n");
    EXPECT_EQ(output_of([] { celtic_print_path(nullptr); }), "");
}

TEST_F(CelticTraceTest, SummaryWordsFollowTheirCounts)
{
    params.verbose = 1;
    celtic_bad_path = 1;  // a stranded path of an earlier diagram does not count
    ASSERT_EQ(make_celtic_grid(1, 1, CELTIC_RECT, 0), 1);
    // With its one cell inactive the grid has nothing to trace. The smallest length then keeps its
    // starting value of 1000000, and "component" stays singular for 0 as it does for 1.
    cell(0).active = 0;
    EXPECT_EQ(diagram_of_grid().output, "0 knot path segments in 0 component, 0 crossings, 0 "
                                        "nugatory crossings, smallest component 1000000 points\n");
    EXPECT_EQ(trace(3, 3, CELTIC_RECT).output,
              "36 knot path segments in 3 components, 12 crossings, 0 nugatory crossings, "
              "smallest component 12 points\n");
}

// ---- nugatory crossings ----

std::vector<Vector> marks;
// The callback receives a point and no context, so the marks are collected in a variable at
// namespace scope, which the caller clears before each round.
void record_mark(const Vector& point)
{
    marks.push_back(point);
}

TEST_F(CelticTraceTest, NugatoryMarksSitAtTheKinkAndARecountStartsAfresh)
{
    ASSERT_EQ(trace(2, 1, CELTIC_RECT).ok, 1);
    ASSERT_EQ(celtic_nugatories, 2);
    // The first diagram has already counted the kinks. Two further rounds must each leave the
    // count at 2; a recount that added to the old value would reach 4.
    for (int round = 0; round < 2; ++round) {
        marks.clear();
        for (CelticPath* p = celtic_paths; p; p = p->next)
            EXPECT_EQ(celtic_path_size(p, record_mark), 8);
        EXPECT_EQ(celtic_nugatories, 2) << "round " << round;
        ASSERT_EQ(marks.size(), 2u);
        // Both marks lie at the origin, where the diagonals between the two cells cross.
        for (const Vector& m : marks)
            EXPECT_TRUE(equal_vector(m, Vector{0, 0, 0}));
    }
    // A path that is not complete has no size.
    celtic_paths->complete = 0;
    EXPECT_EQ(celtic_path_size(celtic_paths, nullptr), 0);
    EXPECT_EQ(celtic_path_size(nullptr, nullptr), 0);
}

// A kink counts both of its passages wherever the crossing lies, also
// where two ring cells' diagonals do not share their midpoints.
TEST_F(CelticTraceTest, KinksCountOnRingsAsOnRectangles)
{
    // One edge of each grid is broken on both sides. This opens a ring of 3 or 4 cells into a
    // chain with 2 or 3 crossings, and cuts the 3 x 1 rectangle into a single cell and a pair with
    // 1 crossing. The nugatory count is 2 for all these chain lengths.
    struct Case {
        int columns, rows;
        int32_t shape;
        int broken_cell, broken_edge;
        int crossings, nugatories;
    };
    const Case cases[] = {
        {3, 1, CELTIC_CIRC, 0, 1, 2, 2},
        {4, 1, CELTIC_CIRC, 0, 3, 3, 2},
        {4, 1, CELTIC_CIRC, 1, 1, 3, 2},
        {3, 1, CELTIC_RECT, 0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        ASSERT_EQ(make_celtic_grid(c.columns, c.rows, c.shape, 3), 1);
        CelticCell& broken = cell(c.broken_cell);
        broken.primary_breaks[c.broken_edge] = 1;
        broken.neighbours[c.broken_edge]->primary_breaks[broken.facing[c.broken_edge]] = 1;
        ASSERT_EQ(diagram_of_grid().ok, 1);
        EXPECT_EQ(celtic_crossings, c.crossings);
        EXPECT_EQ(celtic_nugatories, c.nugatories);
    }
}

// ---- breakline patterns ----

TEST_F(CelticTraceTest, EverySpokeBrokenStrandsTheFirstPath)
{
    ASSERT_EQ(make_celtic_grid(3, 3, CELTIC_RECT, 0), 1);
    // With all its spokes broken a cell offers no valid move, so the tracer gives up on the very
    // first step.
    for_each_cell([](CelticCell& c) {
        for (int k = 0; k < 4; ++k)
            c.secondary_breaks[k] = 1;
    });
    Diagram d = diagram_of_grid();
    EXPECT_EQ(d.ok, 0);
    EXPECT_EQ(d.output, "\n\n *** Couldn't find a valid move.  Probably due to bad breakline "
                        "placement.\n *** Bad path found.\n");
    EXPECT_EQ(celtic_bad_path, 1);
    ASSERT_NE(celtic_paths, nullptr);
    // A stranded path is marked complete although it never closed: it holds just its starting
    // point. Success therefore has to be read from the return value or celtic_bad_path, not from
    // this flag.
    EXPECT_EQ(celtic_paths->complete, 1);
    EXPECT_EQ(celtic_paths->point_count, 1);
}

TEST_F(CelticTraceTest, EveryEdgeBrokenLeavesEachCellItsOwnLoop)
{
    // The third number selects the ring shape. Each strand is shut into its own cell, so there are
    // as many paths as cells, four points each, and no crossings: 5 x 2 gives ten loops.
    const int sizes[][3] = {{3, 3, 0}, {5, 2, 0}, {6, 2, 1}};
    for (const auto& s : sizes) {
        ASSERT_EQ(make_celtic_grid(s[0], s[1], s[2] ? CELTIC_CIRC : CELTIC_RECT, 4), 1);
        for_each_cell([](CelticCell& c) {
            for (int k = 0; k < 4; ++k)
                c.primary_breaks[k] = 1;
        });
        Diagram d = diagram_of_grid();
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.paths, s[0] * s[1]);
        EXPECT_EQ(d.lengths, std::vector<int>(s[0] * s[1], 4));
        EXPECT_EQ(celtic_crossings, 0);
        EXPECT_EQ(celtic_smallest_path, 4);
    }
}

TEST_F(CelticTraceTest, ABreaklineMarkedOnOneSideOfAnEdgeStopsBothSides)
{
    // Only the neighbour's side of each edge carries the flag: the strand
    // must bounce from both sides alike.
    ASSERT_EQ(make_celtic_grid(2, 1, CELTIC_RECT, 0), 1);
    // Edge 3 of cell 1 is the one it shares with cell 0, whose own edge 1 stays unmarked. Were the
    // flag honoured from one side only, the strand could still cross from cell 0; the two loops of
    // 4 show that it does not.
    cell(1).primary_breaks[3] = 1;
    Diagram d = diagram_of_grid();
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.lengths, (std::vector<int>{4, 4}));
    EXPECT_EQ(celtic_crossings, 0);
}

// With every edge broken there is one strand per cell, so two columns make the row count set the
// number of strands: 5111 rows give 10222, which is allowed, and 5112 rows would need 10224.
TEST_F(CelticTraceTest, APathLimitOf10222Strands)
{
    struct Case {
        int rows, ok;
        const char* output;
    };
    const Case cases[] = {
        {5111, 1, ""},
        {5112, 0, " *** String limit exceeded, aborting!  Probably due to bad breakline pattern.\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(make_celtic_grid(2, c.rows, CELTIC_RECT, 0), 1);
        for_each_cell([](CelticCell& cell) {
            for (int k = 0; k < 4; ++k)
                cell.primary_breaks[k] = 1;
        });
        Diagram d = diagram_of_grid();
        EXPECT_EQ(d.ok, c.ok) << c.rows;
        EXPECT_EQ(d.output, c.output);
        // The strand that exceeds the limit is already in the list when the diagram stops, hence
        // 10223 paths and not 10222.
        EXPECT_EQ(d.lengths.size(), c.ok ? 10222u : 10223u);
    }
}

TEST_F(CelticTraceTest, InactiveCellsAreLeftOut)
{
    ASSERT_EQ(make_celtic_grid(3, 3, CELTIC_RECT, 0), 1);
    // An entirely inactive grid is a valid diagram with no strands, not an error.
    for_each_cell([](CelticCell& c) { c.active = 0; });
    Diagram d = diagram_of_grid();
    EXPECT_EQ(d.ok, 1);
    EXPECT_EQ(d.segments, 0);
    EXPECT_EQ(d.paths, 0);
    EXPECT_EQ(celtic_paths, nullptr);
    // The centre cell alone is one four-point loop.
    cell(4).active = 1;
    // The same grid is traced again after the change: a diagram starts over and does not add to
    // the previous one.
    d = diagram_of_grid();
    EXPECT_EQ(d.lengths, std::vector<int>{4});
    EXPECT_EQ(celtic_paths->first_point->cell_index, 4);
}

// ---- the stepper's refusals ----

TEST_F(CelticTraceTest, SteppingWithoutAPositionOrAPath)
{
    EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_diagram(nullptr, nullptr), 0); }),
              " *** No cells.\n");
    ASSERT_EQ(make_celtic_grid(2, 2, CELTIC_RECT, 0), 1);
    // Gives the tracer a position, so that the refusal below can be put down to the new grid.
    output_of([] { celtic_start_path(0); });
    // A new grid ends the tracing position.
    ASSERT_EQ(make_celtic_grid(2, 2, CELTIC_RECT, 0), 1);
    EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_path_step(), 0); }), " *** no current_cell\n");
    output_of([] { celtic_start_path(0); });
    // Clearing the paths leaves the current cell in place, so the next step gets past the position
    // check and fails for want of a path, with a different message.
    celtic_clear_paths();
    EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_path_step(), 0); }), "No current path.\n");
    output_of([] { celtic_start_path(0); });
    celtic_current_path->complete = 1;
    // Stepping on a finished path is refused either way; with step messages off it is refused
    // silently.
    celtic_step_verbose = 0;
    EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_path_step(), 0); }), "");
}

// The stepper infers its direction from the previous and current positions. Each case forces a
// pair that no legal move could produce and expects a refusal.
TEST_F(CelticTraceTest, ImpossiblePreviousPositionsAreReported)
{
    struct Case {
        int current_cell, current_point, previous_cell, previous_point;
        const char* output;
    };
    // In a 2 x 1 grid: from cell 1 point 0, Q is cell 0; from cell 0 point
    // 1, R is cell 1.
    const Case cases[] = {
        {1, 0, 0, 3, " *** Impossible situation A.\n"},
        {0, 1, 1, 1, " *** Impossible situation B.\n"},
        {0, 3, 0, 3, " *** Impossible situation C.\n"},
        {0, 3, 0, 1, " *** Impossible situation C.\n"},
    };
    // For situation C the previous point is either the current point itself or the one diagonally
    // opposite in the same cell, as points 3 and 1 are. Moves within a cell go to an adjoining
    // point, so neither can be where the strand came from.
    for (const Case& c : cases) {
        ASSERT_EQ(make_celtic_grid(2, 1, CELTIC_RECT, 0), 1);
        celtic_clear_paths();
        output_of([] { celtic_start_path(0); });
        // The positions are overwritten after celtic_start_path(), since starting a path sets them
        // itself.
        celtic_current_cell = &cell(c.current_cell);
        celtic_current_point = c.current_point;
        celtic_previous_cell = &cell(c.previous_cell);
        celtic_previous_point = c.previous_point;
        EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_path_step(), 0); }), c.output);
        EXPECT_EQ(celtic_bad_path, 1);
        // A refused step also closes the path, so that later steps on it stop at once.
        EXPECT_EQ(celtic_current_path->complete, 1);
    }
}

TEST_F(CelticTraceTest, ACellFacingItselfDoesNotMove)
{
    ASSERT_EQ(make_celtic_grid(1, 1, CELTIC_RECT, 0), 1);
    // The cell's edge 2 is joined to itself, so a move across it from point 3 lands on point 3
    // again. The tracer has to notice that the position did not change and fail the diagram.
    cell(0).neighbours[2] = &cell(0);
    cell(0).facing[2] = 2;
    Diagram d = diagram_of_grid();
    EXPECT_EQ(d.ok, 0);
    EXPECT_EQ(d.output, " *** Position not updated!  current = 0/3, previous = 0/3, "
                        "up/current/previous tert = up = 2/3/3.\n\nB: up is 2\nAttempted move "
                        "NW.\n *** Bad path found.\n");
}

// A crossing is recorded in both cells that share the edge, and the two records have to agree
// before the second passage can be paired with the first.
TEST_F(CelticTraceTest, OneSidedCrossingRecordsAreInconsistent)
{
    ASSERT_EQ(make_celtic_grid(2, 1, CELTIC_RECT, 0), 1);
    output_of([] { celtic_start_path(0); });
    output_of([] { EXPECT_EQ(celtic_path_step(), 1); });  // N to point 2, before the diagonal
    // Only cell 0 is given a record for the shared edge. The next move takes the diagonal across
    // that edge and finds nothing to match it in cell 1.
    cell(0).crossing_points[1] = celtic_paths->first_point;
    EXPECT_EQ(output_of([] { EXPECT_EQ(celtic_path_step(), 0); }),
              " *** celtic_xing(): inconsistent information.\n");
    EXPECT_EQ(celtic_bad_path, 1);
}

// Files may hold neighbours that do not point back and facing bytes of any
// value: every diagram and copy of such a grid ends, in bounds.
TEST_F(CelticTraceTest, BrokenNeighbourLinksEndWithoutAFault)
{
    set_rand_state(1022);
    int succeeded = 0, failed = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const bool ring = trial % 3 == 0;
        const int columns = (ring ? 3 : 1) + rand_integer(0, 6), rows = 1 + rand_integer(0, 6);
        ASSERT_EQ(make_celtic_grid(columns, rows, ring ? CELTIC_CIRC : CELTIC_RECT, 3), 1);
        const int n = columns * rows, changes = 1 + rand_integer(0, 4);
        // Between one and four changes are made per grid, each on one side only. A neighbour may
        // become any cell, the cell itself included, and facing may take any value of a signed
        // byte.
        for (int i = 0; i < changes; ++i) {
            CelticCell& c = cell(rand_integer(0, n));
            const int k = rand_integer(0, 4);
            switch (rand_integer(0, 5)) {
            case 0: c.neighbours[k] = &cell(rand_integer(0, n)); break;
            case 1: c.neighbours[k] = nullptr; break;
            case 2: c.facing[k] = (int8_t)(rand_integer(0, 256) - 128); break;
            case 3: c.primary_breaks[k] = 1; break;
            default: c.secondary_breaks[k] = 1; break;
            }
        }
        Diagram d = diagram_of_grid();
        if (d.ok) {
            ++succeeded;
            // A sound grid has at most four segments per cell; here broken links are allowed up to
            // five, which still bounds the trace by the size of the grid.
            EXPECT_LE(d.segments, 5 * n);
            for (CelticPath* p = celtic_paths; p; p = p->next)
                EXPECT_EQ(p->complete, 1);
            std::string out = output_of([] { celtic_copy_to_link(0); });
            EXPECT_EQ(ncomps, d.paths);
        } else
            ++failed;
        // Single steps after the diagram end too.
        output_of([] {
            celtic_step_verbose = 1;
            // The cap of 100 steps ends the loop even when the stepper keeps finding moves.
            for (int i = 0; i < 100 && celtic_path_step(); ++i) {
            }
            celtic_print_path(celtic_current_path);
        });
    }
    // Both outcomes must turn up among the 400 trials, or the test would have exercised just one
    // of the two ways a diagram can end.
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
}

// ---- colours ----

TEST_F(CelticTraceTest, PathHuesStartAt33AndStepBy30)
{
    // Fifteen strands are enough to pass 360: path 11 would have hue 363 and wraps to 3.
    celtic_hue = 200;  // the diagram starts again at 33
    Diagram d = trace(15, 15, CELTIC_RECT);
    ASSERT_EQ(d.paths, 15);
    int k = 0;
    for (CelticPath* p = celtic_paths; p; p = p->next, ++k) {
        double r, g, b;
        hsv_to_rgb(std::fmod(33 + 30.0 * k, 360), 0.8, 1, &r, &g, &b);
        EXPECT_DOUBLE_EQ(p->red, r) << k;
        EXPECT_DOUBLE_EQ(p->green, g) << k;
        EXPECT_DOUBLE_EQ(p->blue, b) << k;
    }
    // The hue left behind is the one for the next path: 33 + 450 = 483, which wraps to 123.
    EXPECT_DOUBLE_EQ(celtic_hue, std::fmod(33 + 30.0 * 15, 360));
    celtic_hue = -10;
    // Adds one path by hand: -10 + 30 = 20. The new path becomes the current one and goes to the
    // end of the list, after the fifteen already there.
    celtic_new_path();
    EXPECT_DOUBLE_EQ(celtic_hue, 20);
    EXPECT_EQ(celtic_current_path->next, nullptr);
}

// ---- the copy into the link ----

// Bead pairs of a copied component: (inner point, crossing bead).
void expect_alternating_copy(double lift_direction)
{
    // Counts raised passages. A crossing has one raised and one lowered passage, so over the whole
    // link the total has to equal celtic_crossings.
    int over = 0;
    for (int c = 0; c < ncomps; ++c) {
        ASSERT_EQ(comps[c].closed, 1);
        int previous = 0;
        // Beads come in pairs, an inner point followed by the bead on the segment after it, so a
        // component always has an even number of beads. That keeps the crossing beads on odd
        // indices throughout the link, which the partner search below relies on.
        for (int b = comps[c].first; b <= comps[c].last; b += 2) {
            EXPECT_EQ(beads[b].z, 0) << "inner point " << b;
            const double z = beads[b + 1].z * lift_direction;
            // A crossing bead at height 0 belongs to a segment that crosses nothing. It is skipped
            // without touching previous, so alternation is judged from one real passage to the
            // next.
            if (z == 0)
                continue;
            EXPECT_NEAR(std::fabs(z), 0.3, 1e-12) << "crossing bead " << b + 1;
            const int sign = z > 0 ? 1 : -1;
            EXPECT_NE(sign, previous) << "two passages alike in a row at bead " << b + 1;
            previous = sign;
            over += sign > 0;
            // The other passage of the crossing lies below it.
            int partners = 0;
            // The two passages of a crossing share x and y and have opposite heights, so the
            // partner is found by position, and there must be exactly one.
            for (int o = 1; o < nbeads; o += 2)
                if (o != b + 1 && std::fabs(beads[o].x - beads[b + 1].x) < 1e-9 &&
                    std::fabs(beads[o].y - beads[b + 1].y) < 1e-9) {
                    EXPECT_NEAR(beads[o].z, -beads[b + 1].z, 1e-12);
                    ++partners;
                }
            EXPECT_EQ(partners, 1);
        }
    }
    EXPECT_EQ(over, celtic_crossings);
}

TEST_F(CelticTraceTest, TheCopyAlternatesAndLiftsCrossingsAlongTheNormal)
{
    struct Case {
        int columns, rows;
        int32_t shape;
        bool mirrored;
    };
    const Case cases[] = {{3, 3, CELTIC_RECT, false}, {4, 2, CELTIC_RECT, false},
                          {5, 3, CELTIC_RECT, true},  {3, 1, CELTIC_CIRC, false},
                          {12, 3, CELTIC_CIRC, false}, {6, 2, CELTIC_CIRC, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        ASSERT_EQ(make_celtic_grid(c.columns, c.rows, c.shape, 4), 1);
        if (c.mirrored)  // normals to -z
            for_each_cell([](CelticCell& cell) {
                // Negating x reverses the order in which the corners go round. The points derived
                // from the corners have to be recomputed afterwards, or the trace would still use
                // the old ones.
                for (Vector& corner : cell.corners)
                    corner.x = -corner.x;
                celtic_derive_points(&cell);
            });
        std::string out = output_of([] { celtic_copy_to_link(6); });
        EXPECT_EQ(out, "");
        int points = 0;
        for (CelticPath* p = celtic_paths; p; p = p->next)
            points += p->point_count;
        // Each path point yields its own bead and one for the segment that follows. The copy has
        // traced the grid itself; no diagram was made beforehand.
        ASSERT_EQ(nbeads, 2 * points);
        expect_alternating_copy(c.mirrored ? -1 : 1);
        // Seen nearly along the normal, the knot shows the diagram's crossings.
        EXPECT_EQ(projection_crossings(Vector{0.013, 0.007, 1}), celtic_crossings);
    }
}

TEST_F(CelticTraceTest, TheTwoByTwoCopyIsLinkedTwice)
{
    ASSERT_EQ(make_celtic_grid(2, 2, CELTIC_RECT, 0), 1);
    params.verbose = 1;
    std::string out = output_of([] { celtic_copy_to_link(0); });
    EXPECT_EQ(out, "16 knot path segments in 2 components, 4 crossings, 0 nugatory crossings, "
                   "smallest component 8 points\n"
                   "Celtic knot copied to Quorvane arena, 32 beads, 2 components, 4 crossings.\n");
    ASSERT_EQ(ncomps, 2);
    // Two strands with four crossings between them, all of one sign, link 4 / 2 = 2 times. The
    // sign depends on the directions in which the strands were traced, so it is dropped.
    EXPECT_EQ(std::abs(component_linking_number(0, 1)), 2);
    EXPECT_EQ(params.nbeads, 32);
    EXPECT_EQ(params.ncomps, 2);
}

// The square link has 4 beads, while a copied grid has 8 per cell, so the bead count alone tells
// whether the copy took place. The strands of 12 in the 3 x 3 grid show that the smallest length
// is inclusive: 12 lets them through and 13 does not.
TEST_F(CelticTraceTest, RefusedCopiesLeaveTheLink)
{
    struct Case {
        int columns, rows, smallest, no_nugatories;
        bool copies;
    };
    const Case cases[] = {
        {1, 1, 5, 0, false},  // a four-point strand below the smallest allowed
        {1, 1, 4, 0, true},
        {2, 1, 0, 1, false},  // the kink of two cells
        {2, 2, 0, 1, true},
        {3, 3, 13, 0, false},
        {3, 3, 12, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        make_square_link();
        ASSERT_EQ(make_celtic_grid(c.columns, c.rows, CELTIC_RECT, 0), 1);
        celtic_smallest = c.smallest;
        celtic_no_nugatories = (unsigned char)c.no_nugatories;
        EXPECT_EQ(output_of([] { celtic_copy_to_link(0); }), "");
        if (c.copies)
            EXPECT_EQ(nbeads, 8 * c.columns * c.rows);
        else
            EXPECT_EQ(nbeads, 4);
    }
}

TEST_F(CelticTraceTest, AFailedDiagramOrReservationLeavesTheLink)
{
    make_square_link();
    ASSERT_EQ(make_celtic_grid(3, 3, CELTIC_RECT, 0), 1);
    for_each_cell([](CelticCell& c) {
        for (int k = 0; k < 4; ++k)
            c.secondary_breaks[k] = 1;
    });
    output_of([] { celtic_copy_to_link(0); });
    EXPECT_EQ(nbeads, 4);

    // The arena grows at most to twice its size in one construction.
    const int columns = maxbeads / 4 + 1;
    // The column count is maxbeads / 4 + 1, and one row needs 8 beads per column, which is always
    // more than twice maxbeads: with 1000 beads, 251 columns would need 2008.
    ASSERT_EQ(make_celtic_grid(columns, 1, CELTIC_RECT, 0), 1);
    const int levels = undo_levels;
    // Undo is armed so that a saved level would show. A refused copy must not leave one behind,
    // since nothing was changed.
    undo_armed = 1;
    std::string out = output_of([] { celtic_copy_to_link(0); });
    EXPECT_EQ(out, " *** too many beads (" + std::to_string(8 * columns) +
                       ") to make construction\n");
    EXPECT_EQ(nbeads, 4);
    EXPECT_EQ(undo_levels, levels);
}

TEST_F(CelticTraceTest, TheCopySavesOneUndoLevelAndAnEmptyGridEmptiesTheLink)
{
    make_square_link();
    ASSERT_EQ(make_celtic_grid(2, 2, CELTIC_RECT, 0), 1);
    // An empty diagram succeeds, so unlike a refused copy this one goes ahead and replaces the
    // square with nothing. The undo step at the end brings its 4 beads back.
    for_each_cell([](CelticCell& c) { c.active = 0; });
    const int levels = undo_levels;
    undo_armed = 1;
    EXPECT_EQ(output_of([] { celtic_copy_to_link(0); }), "");
    EXPECT_EQ(undo_levels, levels + 1);
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(ncomps, 0);
    output_of([] { undo_levels_back(1); });
    EXPECT_EQ(nbeads, 4);
}

TEST_F(CelticTraceTest, AfterCopyChoicesAndAutoColour)
{
    // The choices act as bits: the radius becomes 0.3 with 7 and 5, but stays at 0.9 with 1 and 6,
    // so bits 1 and 4 are both needed. It also depends on the origin: 9 allows the change, 6 and 0
    // do not, even with all three bits set.
    struct Case {
        int origin, choices;
        double cyl_rad;
    };
    const Case cases[] = {{9, 7, 0.3}, {9, 5, 0.3}, {9, 1, 0.9}, {9, 6, 0.9},
                          {6, 7, 0.9}, {0, 7, 0.9}};
    for (const Case& c : cases) {
        params.cyl_rad = 0.9;
        celtic_after_copy = c.choices;
        ASSERT_EQ(make_celtic_grid(3, 3, CELTIC_RECT, 0), 1);
        output_of([&c] { celtic_copy_to_link(c.origin); });
        EXPECT_DOUBLE_EQ(params.cyl_rad, c.cyl_rad) << c.origin << " " << c.choices;
    }
    // Uses the 3 x 3 grid left by the last case. With automatic colouring the hue step spreads the
    // strands over the circle, 360 / 3 = 120; without it the 7 set here has to survive.
    for (int auto_colour = 0; auto_colour < 2; ++auto_colour) {
        params.auto_colour = auto_colour;
        params.hincr = 7;
        output_of([] { celtic_copy_to_link(0); });
        EXPECT_DOUBLE_EQ(params.hincr, auto_colour ? 120 : 7);  // three strands
    }
}

}  // namespace

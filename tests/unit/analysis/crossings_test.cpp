// Crossing counts of projections, on links built through the arena.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "knot/arena.h"
#include "knot/kernels.h"
#include "runtime/parameter_table.h"

namespace {

TEST(SegmentsOverlap2d, MeetingTest)
{
    struct Case {
        const char* name;
        Vector p1, p2, q1, q2;
        bool meet;
    };
    const Case cases[] = {
        {"a plain cross", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
        {"z is ignored", {0, 0, 5}, {2, 2, -5}, {0, 2, 1}, {2, 0, 9}, true},
        {"apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},
        {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        {"a T touching the middle", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        {"boxes overlap, lines do not", {0, 0, 0}, {2, 2, 0}, {1.5, 0, 0}, {2, 0.4, 0}, false},
        {"collinear overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},
        {"collinear apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false},
        {"parallel apart", {0, 0, 0}, {2, 1, 0}, {0, 1, 0}, {2, 2, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segments_overlap_2d(c.p1, c.p2, c.q1, c.q2), c.meet) << c.name;
}

TEST(CountProjectionCrossings, CountsAlongADirection)
{
    set_parameter_defaults();
    const Piece square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1};
    // A bow tie: the edges 0-1 and 2-3 cross once seen along z.
    const Piece bow_tie = {{{0, 0, 0}, {2, 2, 1}, {2, 0, 0}, {0, 2, 1}}, 1};
    const Piece triangle = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1};
    // Two squares linked like a Hopf link, one flat and one upright.
    const Piece ring_a = {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1};
    const Piece ring_b = {{{1, 1, -1}, {3, 1, -1}, {3, 1, 1}, {1, 1, 1}}, 1};
    // An open chain bent into a crossing: its last bead starts no edge.
    const Piece open_cross = {{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 1}}, 0};
    const Piece open_short = {{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}}, 0};
    struct Case {
        const char* name;
        std::vector<Piece> link;
        Vector direction;
        int crossings;
    };
    const Case cases[] = {
        {"a square has none", {square}, {0, 0, 1}, 0},
        {"a triangle has no self pairs", {triangle}, {0, 0, 1}, 0},
        {"a bow tie from above", {bow_tie}, {0, 0, 1}, 1},
        // Seen edge-on its opposite edges overlap: one count; neighbours never pair.
        {"a square seen edge-on", {square}, {0, 1, 0}, 1},
        // The second square stands upright and folds onto a line: two
        // crossings with the first and its own two overlapping edges.
        {"two linked squares", {ring_a, ring_b}, {0, 0, 1}, 3},
        {"an open chain crossing itself", {open_cross}, {0, 0, 1}, 1},
        {"an open chain of two edges", {open_short}, {0, 0, 1}, 0},
        {"no link", {}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        EXPECT_EQ(count_projection_crossings(c.direction), c.crossings) << c.name;
    }
}

}  // namespace

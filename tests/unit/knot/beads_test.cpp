// The bead, edge and component operations: the edge iterators, deletions
// that carry each bead's state with it, refusals that change nothing, the
// clearance test and the midpoint slide.
#include "knot/beads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "runtime/parameters.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

namespace {

// Each test builds a small link in the global bead and component arrays, calls one operation, and
// compares the arrays, the return value or the printed text with values worked out by hand. Those
// arrays, the parameters, the kept tangle holders and the self-avoidance flags outlive a test, so
// the fixture resets state on both sides of it. Labels and holders go by bead index, so a test
// puts them on after make_link has built the link they refer to.
class BeadsTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        forget_kept_sections(nullptr);
        // Flag 1 makes a component avoid itself. One test clears an entry, so the flags go back to
        // 1 both here and in TearDown.
        for (int& f : selfavoid_flags)
            f = 1;
    }
    void TearDown() override
    {
        forget_kept_sections(nullptr);
        memory_clear();
        nbeads = ncomps = 0;
        for (int& f : selfavoid_flags)
            f = 1;
    }
};

// Gives every bead a state that names it: velocity (i, 0, 0), acceleration
// (0, i, 0), mass i.
void label_beads()
{
    // The label is the bead's index at this moment. After a deletion or a swap it still tells the
    // old index, and small integers are exact in floating point, so EXPECT_EQ can compare them.
    for (int i = 0; i < nbeads; ++i) {
        velocities[i] = Vector{(double)i, 0, 0};
        accelerations[i] = Vector{0, (double)i, 0};
        bead_masses[i] = i;
    }
}

// Filled by the iterators' callbacks in the order of their visits. It lies at namespace scope so
// that the lambdas need no capture, and has to be cleared before each iteration.
std::vector<std::string> recorded;

// Writes each edge as its first bead and its component: 0/0-3/1 is the edge from bead 0 of
// component 0 with the edge from bead 3 of component 1.
std::string pair_text(int b1, int c1, int b2, int c2)
{
    return std::to_string(b1) + "/" + std::to_string(c1) + "-" + std::to_string(b2) + "/" +
           std::to_string(c2);
}

// The order of the visits stays in the text, so a comparison checks order as well as content. No
// visit at all gives an empty string.
std::string joined()
{
    std::string s;
    for (const std::string& r : recorded)
        s += (s.empty() ? "" : " ") + r;
    return s;
}

// Adds holders of these four beads as a knot file's THOL section brings them.
void read_holder(int b0, int b1, int b2, int b3)
{
    // A fatal failure leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(add_tangle_holder(b0, b1, b2, b3));
}

}  // namespace

TEST_F(BeadsTest, EdgeIteratorsVisitTheEdgesAndThePairsThatShareNoBead)
{
    struct Case {
        const char* what;
        std::vector<Piece> link;
        // An edge goes by its first bead, so an open chain of 4 has edges 0, 1 and 2, and only 0
        // and 2 share no bead. `between` takes pairs from two different components; `with_last`
        // holds those of the last component's edges, named first, with earlier components' edges.
        std::string edges, pairs, between, with_last;
    };
    const std::vector<Case> cases = {
        {"open chain of 4", {{line_beads(4), 0}}, "0/0 1/0 2/0", "0/0-2/0", "", ""},
        {"closed ring of 4: first and last edge meet", {{square_beads(1), 1}},
         "0/0 1/0 2/0 3/0", "0/0-2/0 1/0-3/0", "", ""},
        {"closed ring of 3 has no pair", {{line_beads(3), 1}}, "0/0 1/0 2/0", "", "", ""},
        {"a chain of 3 and a chain of 2",
         {{line_beads(3), 0}, {line_beads(2, 5), 0}},
         "0/0 1/0 3/1", "0/0-3/1 1/0-3/1", "0/0-3/1 1/0-3/1", "3/1-0/0 3/1-1/0"},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        recorded.clear();
        for_each_edge([](int b, int k) { recorded.push_back(std::to_string(b) + "/" + std::to_string(k)); });
        EXPECT_EQ(joined(), c.edges) << c.what;
        recorded.clear();
        // On a ring's closing edge the next bead is the ring's first one, so the expected value
        // comes from next_bead and not from b + 1. Both ends lie in the same component.
        for_each_edge_next([](int b, int k, int n, int kn) {
            EXPECT_EQ(n, next_bead[b]);
            EXPECT_EQ(kn, k);
        });
        for_each_edge_pair([](int b1, int c1, int b2, int c2) { recorded.push_back(pair_text(b1, c1, b2, c2)); });
        EXPECT_EQ(joined(), c.pairs) << c.what;
        recorded.clear();
        for_each_edge_pair_between([](int b1, int c1, int b2, int c2) { recorded.push_back(pair_text(b1, c1, b2, c2)); });
        EXPECT_EQ(joined(), c.between) << c.what;
        recorded.clear();
        for_each_edge_pair_with_last([](int b1, int c1, int b2, int c2) { recorded.push_back(pair_text(b1, c1, b2, c2)); });
        EXPECT_EQ(joined(), c.with_last) << c.what;
    }
}

TEST_F(BeadsTest, OverlappingPairsOnlyForComponentsWhoseBoxesMeet)
{
    // The second chain crosses the first at x = 0.5, so their boxes meet. The third lies at y =
    // 50, out of reach of both, and must add no pair.
    make_link({{line_beads(2), 0}, {{{0.5, -1, 0}, {0.5, 1, 0}}, 0}, {line_beads(2, 50), 0}});
    recorded.clear();
    for_each_edge_pair_overlapping([](int b1, int c1, int b2, int c2) { recorded.push_back(pair_text(b1, c1, b2, c2)); });
    EXPECT_EQ(joined(), "0/0-2/1");
}

TEST_F(BeadsTest, SmallQueries)
{
    // With no component there is none that is open, so the answer is true; the queries that return
    // a bead answer -1 instead.
    EXPECT_TRUE(all_components_closed()) << "an empty link";
    EXPECT_EQ(longest_edge(), -1);
    EXPECT_EQ(min_acceleration_bead(), -1);
    make_link({{square_beads(1), 1}, {{{0, 0, 5}, {3, 0, 5}, {3, 4, 5}}, 0}});
    EXPECT_FALSE(all_components_closed());
    // The square takes beads 0 to 3 and the chain 4 to 6, so only 4 and 6 are open ends.
    EXPECT_FALSE(is_open_end_bead(0));
    EXPECT_TRUE(is_open_end_bead(4));
    EXPECT_FALSE(is_open_end_bead(5));
    EXPECT_TRUE(is_open_end_bead(6));
    // The chain's edges have lengths 3 and 4. Joining bead 6 back to bead 4 would give 5 and win,
    // so this shows that the link is left out.
    EXPECT_EQ(longest_edge(), 5) << "the open chain's closing link is no edge";
    EXPECT_DOUBLE_EQ(longest_edge_length, 4);
    label_beads();
    accelerations[0] = Vector{0, 1, 0};  // ties bead 1: the first wins
    EXPECT_EQ(min_acceleration_bead(), 0);
}

TEST_F(BeadsTest, DeletingABeadCarriesEveryBeadsStateWithIt)
{
    make_link({{circle_beads(6, 5), 1}, {circle_beads(5, 5, 20), 1}});
    label_beads();
    // The cluster array has to be allocated before the loop below can write to it.
    allocate_cluster_array();
    for (int i = 0; i < nbeads; ++i)
        bead_clusters[i] = (unsigned char)i;
    // Copied before the call: bead 3 moves down to place 2 and must arrive with its coordinates
    // unchanged.
    Vector after = beads[3];
    ASSERT_EQ(delete_bead(2), 1);
    EXPECT_EQ(nbeads, 10);
    // The rings held beads 0 to 5 and 6 to 10. Without bead 2 the first ends at 4 and the second
    // runs from 5 to 9.
    EXPECT_EQ(comps[0].last, 4);
    EXPECT_EQ(comps[1].first, 5);
    EXPECT_EQ(comps[1].last, 9);
    EXPECT_EQ(params.nbeads, 10);
    for (int i = 2; i < nbeads; ++i) {
        EXPECT_EQ(velocities[i].x, i + 1) << i;
        EXPECT_EQ(accelerations[i].y, i + 1) << i;
        EXPECT_EQ(bead_masses[i], i + 1) << i;
        EXPECT_EQ(bead_clusters[i], i + 1) << i;
    }
    EXPECT_TRUE(equal_vector(beads[2], after));
    // Both rings must still close after the renumbering: the first ring's last bead leads to 0,
    // and the second ring's first bead comes after 9.
    EXPECT_EQ(next_bead[4], 0);
    EXPECT_EQ(prev_bead[5], 9);
}

TEST_F(BeadsTest, RefusedDeletionsChangeNothing)
{
    struct Case {
        const char* what;
        std::vector<Piece> link;
        int bead;
        // Runs after the holders are dropped and dbmin is set to 3, so a case can override either.
        void (*prepare)();
    };
    // Bead 5 is one past the end of a chain of 5. With dbmin at -5 only the rule that a component
    // keeps its last bead can refuse. In the final case bead 2 would slide from (2, 2, 0) to the
    // midpoint (2, 0, 0), and the other chain crosses that path at y = 1.
    const std::vector<Case> cases = {
        {"not a bead", {{line_beads(5), 0}}, 5, [] {}},
        {"a component of dbmin beads", {{line_beads(3), 0}}, 0, [] {}},
        {"the last bead of a component, whatever dbmin",
         {{line_beads(3), 0}, {line_beads(1, 5), 1}},
         3,
         [] { params.dbmin = -5; }},
        {"a tangle holder's bead", {{line_beads(6), 1}}, 2, [] { read_holder(1, 2, 3, 4); }},
        // A chain lies across the segment that would join bead 2's neighbours.
        {"the slide would collide",
         {{{{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}, {4, 0, 0}}, 0},
          {{{2, 1, -1}, {2, 1, 1}}, 0}},
         2,
         [] {}},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        // A holder left from the case before would also protect bead 2 in the last case, which has
        // to be refused for the collision alone.
        forget_kept_sections(nullptr);
        params.dbmin = 3;
        c.prepare();
        std::vector<Vector> before(beads, beads + nbeads);
        int n = nbeads;
        EXPECT_EQ(delete_bead(c.bead), 0) << c.what;
        EXPECT_EQ(nbeads, n) << c.what;
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(equal_vector(beads[i], before[(size_t)i])) << c.what << " bead " << i;
    }
    params.dbmin = 3;
    // The chain of the last case without the obstacle. Success here shows that the refusal came
    // from the collision and not from the shape or the bead count.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}, {4, 0, 0}}, 0}});
    EXPECT_EQ(delete_bead(2), 1) << "the same slide with nothing in its way";
}

TEST_F(BeadsTest, HolderBeadsAboveADeletedBeadMoveDown)
{
    make_link({{circle_beads(8, 4), 1}});
    read_holder(0, 5, 6, 7);
    // Bead 3 belongs to no holder and may go. Holder bead 0 lies below it and keeps its number; 5,
    // 6 and 7 each drop by one.
    ASSERT_EQ(delete_bead(3), 1);
    const KeptHolder& h = kept_holders()[0];
    EXPECT_EQ(h.bead[0], 0);
    EXPECT_EQ(h.bead[1], 4);
    EXPECT_EQ(h.bead[2], 5);
    EXPECT_EQ(h.bead[3], 6);
}

TEST_F(BeadsTest, CollapsingKeepsHolderBeadsAndRenumbersTheOthers)
{
    make_link({{line_beads(7), 0}});
    read_holder(0, 2, 5, 6);
    testing::internal::CaptureStdout();
    collapse_edges(1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "collapsing edges by removing 1 bead\n");
    EXPECT_EQ(nbeads, 6) << "bead 4 goes, bead 2 is a holder's";
    const KeptHolder& h = kept_holders()[0];
    EXPECT_EQ(h.bead[0], 0);
    // Bead 2 lies below the removed bead and stays 2, while 5 and 6 become 4 and 5.
    EXPECT_EQ(h.bead[1], 2);
    EXPECT_EQ(h.bead[2], 4);
    EXPECT_EQ(h.bead[3], 5);
}

TEST_F(BeadsTest, DeletingMarkedBeadsChecksEveryComponentFirst)
{
    make_link({{line_beads(5), 0}, {line_beads(3, 4), 0}});
    std::vector<Vector> before(beads, beads + nbeads);
    int* marks = bead_marks();
    // Every bead's mark is set to 0 first, so that only the beads marked below can be deleted.
    std::fill(marks, marks + nbeads, 0);
    marks[2] = 1;  // would go: the first chain keeps 4
    marks[6] = marks[7] = 1;  // the second would keep 1
    testing::internal::CaptureStdout();
    delete_marked_beads();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** open component collapsed to less than 2 beads!!  this can't happen!!\n");
    // The mark on bead 2 was allowed by itself. It is kept all the same, because one component
    // that would shrink too far stops the whole deletion before anything moves.
    EXPECT_EQ(nbeads, 8);
    EXPECT_TRUE(equal_vector(beads[2], before[2]));

    // The marks on beads 2 and 6 survived the refused call and are used again. The second chain
    // now keeps 5 and 7, just the two beads an open component needs.
    marks[7] = 0;
    label_beads();
    delete_marked_beads();
    EXPECT_EQ(nbeads, 6);
    EXPECT_EQ(comps[0].last, 3);
    EXPECT_EQ(comps[1].first, 4);
    EXPECT_EQ(comps[1].last, 5);
    // Old indices in their new order: 0, 1, 3, 4 are the first chain and 5, 7 the second.
    const double kept_velocity[] = {0, 1, 3, 4, 5, 7};
    for (int i = 0; i < nbeads; ++i)
        EXPECT_EQ(velocities[i].x, kept_velocity[i]) << i;
}

TEST_F(BeadsTest, SwappingComponentsOfDifferentSizesKeepsRangesAndState)
{
    make_link({{line_beads(2), 0}, {line_beads(3, 2), 1}, {line_beads(4, 4), 0}});
    label_beads();
    read_holder(1, 2, 5, 8);
    comps[0].radius = 0.1;
    comps[2].radius = 0.3;
    // The components hold beads 0-1, 2-4 and 5-8. Swapping the outer two puts 5-8 first, so the
    // middle one moves too, from 2 to 4, because the sizes differ.
    swap_components(0, 2, 2);
    EXPECT_EQ(comps[0].first, 0);
    EXPECT_EQ(comps[0].last, 3);
    EXPECT_EQ(comps[1].first, 4);
    EXPECT_EQ(comps[1].last, 6);
    EXPECT_EQ(comps[2].first, 7);
    EXPECT_EQ(comps[2].last, 8);
    EXPECT_EQ(comps[0].radius, 0.3);
    EXPECT_EQ(comps[2].radius, 0.1);
    EXPECT_EQ(comps[1].closed, 1);
    // The old index of the bead that now stands at each place.
    const double velocity[] = {5, 6, 7, 8, 2, 3, 4, 0, 1};
    for (int i = 0; i < nbeads; ++i) {
        EXPECT_EQ(velocities[i].x, velocity[i]) << i;
        EXPECT_EQ(bead_masses[i], velocity[i]) << i;
    }
    EXPECT_EQ(beads[0].y, 4);
    // The links run round even in an open chain: its last bead points to its first. It is `closed`
    // that tells whether this link is an edge.
    EXPECT_EQ(next_bead[3], 0);
    const KeptHolder& h = kept_holders()[0];
    // Old bead 1 was the second of its chain, which now starts at 7, so it becomes 8. In the same
    // way 2 becomes 4, 5 becomes 0 and 8 becomes 3.
    const int holder[] = {8, 4, 0, 3};  // the holder's beads moved with their components
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h.bead[i], holder[i]) << i;
}

TEST_F(BeadsTest, SlideStopsShortOfTheMidpointAndTestsIt)
{
    // The length of one step of the slide. From 0.25 the bead goes to 0.15 and 0.05 and stops;
    // from 0.3 it stops at 0.1, as a third step would land on the midpoint.
    params.max_dr = 0.1;
    struct Case {
        const char* what;
        double height;  // of the middle bead above its neighbours' line
        double expected;
    };
    const Case cases[] = {
        {"on the midpoint: no step", 0, 0},
        {"two steps, then the midpoint", 0.25, 0.05},
        {"exactly three steps away: two steps", 0.3, 0.1},
    };
    for (const Case& c : cases) {
        make_link({{{{0, 0, 0}, {1, c.height, 0}, {2, 0, 0}}, 0}});
        EXPECT_TRUE(slide_bead_to_midpoint(1, 0)) << c.what;
        EXPECT_NEAR(beads[1].y, c.expected, 1e-12) << c.what;
    }
    // Steps of length 0 would never reach the midpoint. The call must still return, report success
    // and leave the bead where it is.
    params.max_dr = 0;
    make_link({{{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0}});
    EXPECT_TRUE(slide_bead_to_midpoint(1, 0)) << "a step of no length takes none";
    EXPECT_EQ(beads[1].y, 1);
}

TEST_F(BeadsTest, ABeadOnItsNeighboursLineSlidesOnlyWhenItsPlaceIsClear)
{
    // Another strand passes over the bead at a height of 0.05, then 0.5.
    const double heights[] = {0.05, 0.5};
    for (double h : heights) {
        SCOPED_TRACE(h);
        make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0}, {{{1, -1, h}, {1, 1, h}}, 0}});
        // The bead already lies on its midpoint, so no step is taken, yet its place is still
        // tested. The expected answer is computed from params.close and follows that setting.
        EXPECT_EQ(slide_bead_to_midpoint(1, 0), h > params.close);
        EXPECT_EQ(beads[1].x, 1);
        EXPECT_EQ(beads[1].y, 0);
    }
}

TEST_F(BeadsTest, ClearanceAndTheSelfAvoidanceFlags)
{
    // Component 0 is a chain whose bead 1 would come within 0.05 of its own
    // edge 3-4; a second component lies 0.1 from the same path.
    auto self_link = [] {
        make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, 0}});
    };
    self_link();
    // Bead 4 ends edge 3-4 at (1, 1, 0), 0.05 away from this point.
    Vector p{1, 0.95, 0};
    EXPECT_FALSE(move_keeps_clearance(p, 1, 0, 0));
    selfavoid_flags[0] = 0;
    EXPECT_TRUE(move_keeps_clearance(p, 1, 0, 0)) << "component 0 may pass itself";
    // The new strand stands at x = y = 0.5, and the point tried next is 0.05 from it. A cleared
    // flag lifts only the test of a component against itself.
    add_link_component({{0.5, 0.5, -1}, {0.5, 0.5, 1}}, 0);
    EXPECT_FALSE(move_keeps_clearance(Vector{0.5, 0.45, 0}, 1, 0, 0))
        << "but not another component";
    selfavoid_flags[0] = 1;
    std::vector<Piece> seven;
    // Six chains far from the path take beads 0 to 11 and components 0 to 5. The folded chain
    // becomes component 6 and starts at bead 12, so 13, 12 and 6 stand for the earlier 1, 0 and 0.
    for (int i = 0; i < 6; ++i)
        seven.push_back({line_beads(2, 10.0 * i + 10), 0});
    seven.push_back({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, 0});
    make_link(seven);
    selfavoid_flags[0] = 0;
    EXPECT_TRUE(move_keeps_clearance(p, 13, 12, 6))
        << "component 6 shares component 0's flag";
}

TEST_F(BeadsTest, BendAnglesAndBeadDesignators)
{
    make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 0}, {line_beads(5, 3), 1}});
    // The angle is the one between the two edges at the bead, so a straight run gives 180 and not
    // 0.
    EXPECT_DOUBLE_EQ(bead_bend_angle(1), 180);
    EXPECT_NEAR(bead_bend_angle(2), 90, 1e-12);
    struct Case {
        const char* word;
        bool ok;
        int bead;
        const char* printed;
    };
    // Component 1 holds beads 4 to 8: first 4, last 8, middle 6. In component 0, with beads 0 to
    // 3, the middle rounds down to 1. Words of another form succeed without setting a bead, while
    // a component number past the last one is refused.
    const Case cases[] = {
        {"F1", true, 4, ""}, {"l1", true, 8, ""},  {"M1", true, 6, ""},
        {"m0", true, 1, ""}, {"12", true, 99, ""}, {"Fx", true, 99, ""},
        {"L2", false, 99, " *** bad value (2) for component number\n"},
    };
    for (const Case& c : cases) {
        // No designator here yields 99, so finding it afterwards shows that the bead was not
        // written.
        int bead = 99;
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse_bead_designator(bead, c.word), c.ok) << c.word;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.word;
        EXPECT_EQ(bead, c.bead) << c.word;
    }
}

TEST_F(BeadsTest, SegmentComponentsMakeRoomFirst)
{
    // One place is left free and a segment needs two, so the arrays have to grow before it is
    // added.
    make_link({{circle_beads(maxbeads - 1, 100), 1}});
    int before = maxbeads;
    testing::internal::CaptureStdout();
    add_segment_component(Vector{0, 0, 0}, Vector{1, 0, 0});
    testing::internal::GetCapturedStdout();
    EXPECT_GT(maxbeads, before);
    EXPECT_EQ(ncomps, 2);
    // The ring had before - 1 beads, and the segment adds 2.
    EXPECT_EQ(nbeads, before + 1);
    EXPECT_EQ(comps[1].closed, 0);
    EXPECT_EQ(next_bead[nbeads - 1], nbeads - 2);
    EXPECT_EQ(beads[nbeads - 1].x, 1);
}

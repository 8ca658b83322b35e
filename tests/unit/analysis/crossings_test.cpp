// The crossing list of a projection and the crossing counters, on links
// built through the arena and on the knot fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixture_links.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "knot/arena.h"
#include "knot/kernels.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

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


// A crossing through a bead is one crossing, not one for each of the bead's
// two edges; a projection that only touches there counts an even number.
TEST(CountProjectionCrossings, ACrossingAtABeadCountsOnce)
{
    set_parameter_defaults();
    // The top edge of the rectangle runs along y = 0 through x = -2 .. 2.
    const Piece rectangle = {{{-2, 0, 0}, {2, 0, 0}, {2, -3, 0}, {-2, -3, 0}}, 1};
    const Piece rectangle_with_bead = {
        {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, -3, 0}, {-2, -3, 0}}, 1};
    // Down through its bead at the origin, back up through (-1, 0).
    const Piece through = {{{-1, 1, 1}, {0, 0, 1}, {1, -1, 1}, {-1, -1, 1}}, 1};
    const Piece touch_above = {{{-1, 1, 1}, {0, 0, 1}, {1, 1, 1}, {0, 2, 1}}, 1};
    const Piece touch_below = {{{-1, -1, 1}, {0, 0, 1}, {1, -1, 1}, {0, -2, 1}}, 1};
    struct Case {
        const char* name;
        std::vector<Piece> link;
        int crossings;
    };
    const Case cases[] = {
        {"a bead on an edge", {rectangle, through}, 2},
        {"a bead on a bead", {rectangle_with_bead, through}, 2},
        {"the same, the other way round", {through, rectangle_with_bead}, 2},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        EXPECT_EQ(count_projection_crossings(Vector{0, 0, 1}), c.crossings) << c.name;
    }
    // A touch is a bead moved a little to one side of the edge: which side
    // depends on the axes of the projection plane, not on the link.
    make_link({rectangle, touch_above});
    int above = count_projection_crossings(Vector{0, 0, 1});
    make_link({rectangle, touch_below});
    int below = count_projection_crossings(Vector{0, 0, 1});
    EXPECT_EQ(above % 2, 0);
    EXPECT_EQ(below % 2, 0);
    EXPECT_EQ(above + below, 2);
}

TEST(MaxPlaneIntersections, MostEdgesAcrossOnePlane)
{
    set_parameter_defaults();
    make_link({});
    EXPECT_EQ(max_plane_intersections(Vector{1, 0, 0}), 0);
    make_link({{circle_beads(12, 5), 1}});
    EXPECT_EQ(max_plane_intersections(Vector{1, 0, 0}), 2);
    EXPECT_EQ(max_plane_intersections(Vector{0, 0, 1}), 0);  // flat across the direction
    // A zigzag along x crosses a plane across y once per edge; the open
    // chain's last bead starts no edge.
    make_link({{{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}}, 0}});
    EXPECT_EQ(max_plane_intersections(Vector{0, 1, 0}), 4);
}

// ---- the crossing list ----

class CrossingListTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        select_crossing_projection(PROJECTION_Z);
        crossing_search = CrossingSearch::automatic;
    }
    void TearDown() override
    {
        free_crossing_list();
        select_crossing_projection(PROJECTION_Z);
        crossing_search = CrossingSearch::automatic;
        nbeads = ncomps = 0;
    }
};

// A bow tie whose edge 0 -> 1 runs along x and whose edge 2 -> 3 runs along
// y at the height given, crossing it once at (1, 1).
std::vector<Piece> crossed_bow_tie(double upper_z)
{
    return {{{{0, 1, 0}, {4, 1, 0}, {1, -2, upper_z}, {1, 2, upper_z}}, 1}};
}

TEST_F(CrossingListTest, RecordsTheOverEdgeTheFractionsAndTheSign)
{
    make_link(crossed_bow_tie(2));
    ASSERT_EQ(build_crossing_list(), 1);
    const Crossing& c = *crossings.head;
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_EQ(c.over_edge, 2);  // the upper edge is nearer a viewer on +z
    EXPECT_EQ(c.under_edge, 0);
    EXPECT_DOUBLE_EQ(c.over_param, 0.75);
    EXPECT_DOUBLE_EQ(c.under_param, 0.25);
    EXPECT_DOUBLE_EQ(c.x, 1);
    EXPECT_DOUBLE_EQ(c.y, 1);
    EXPECT_DOUBLE_EQ(c.mean_z, 1);
    // Over along +y (90 degrees), under along +x (0): sin(0 - 90) < 0.
    EXPECT_EQ(c.sign, -1);
    EXPECT_DOUBLE_EQ(c.label_angle, 135 * std::numbers::pi / 180);
    EXPECT_EQ(crossing_writhe, -1);
    EXPECT_EQ(edge_crossings[0], &c);
    EXPECT_EQ(edge_crossings[2], &c);
    EXPECT_EQ(edge_crossing_counts[0], 1);
    EXPECT_EQ(edge_crossing_counts[1], 0);
    free_crossing_list();
    EXPECT_EQ(crossings.head, nullptr);
    EXPECT_EQ(ncrossings, 0);

    // Below instead of above: the edges change roles and the sign flips.
    make_link(crossed_bow_tie(-2));
    ASSERT_EQ(build_crossing_list(), 1);
    EXPECT_EQ(crossings.head->over_edge, 0);
    EXPECT_EQ(crossings.head->sign, 1);
    // Equal depths: the later edge of the pair is over.
    make_link(crossed_bow_tie(0));
    ASSERT_EQ(build_crossing_list(), 1);
    EXPECT_EQ(crossings.head->over_edge, 2);
}

TEST_F(CrossingListTest, ProjectionsTurnTheLinkAsTheirNamesSay)
{
    // Seen along x the point (x, y, z) lies at (z, y) with depth -x; along y
    // at (x, -z) with depth y.
    struct Case {
        int projection;
        std::vector<Piece> link;
        int over_edge;
        double x, y;
    };
    auto turned = [](int projection, double upper) {
        std::vector<Piece> link = crossed_bow_tie(upper);
        for (Piece& p : link)
            for (Vector& b : p.beads)
                b = projection == PROJECTION_X ? Vector{-b.z, b.y, b.x} : Vector{b.x, b.z, -b.y};
        return link;
    };
    const Case cases[] = {
        {PROJECTION_X, turned(PROJECTION_X, 2), 2, 1, 1},
        {PROJECTION_X, turned(PROJECTION_X, -2), 0, 1, 1},
        {PROJECTION_Y, turned(PROJECTION_Y, 2), 2, 1, 1},
        {PROJECTION_Y, turned(PROJECTION_Y, -2), 0, 1, 1},
        {PROJECTION_TEST, crossed_bow_tie(2), 2, 1, 1},
    };
    for (const Case& c : cases) {
        select_crossing_projection(c.projection);
        make_link(c.link);
        ASSERT_EQ(build_crossing_list(), 1) << c.projection;
        EXPECT_EQ(crossings.head->over_edge, c.over_edge) << c.projection;
        EXPECT_NEAR(crossings.head->x, c.x, 1e-12) << c.projection;
        EXPECT_NEAR(crossings.head->y, c.y, 1e-12) << c.projection;
    }
}

TEST_F(CrossingListTest, PairsNeitherNeighboursNorParallelEdges)
{
    struct Case {
        const char* name;
        std::vector<Piece> link;
        int crossings;
    };
    const Case cases[] = {
        {"a triangle", {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1}}, 0},
        // Seen edge-on, the square's opposite edges overlap but are parallel.
        {"a square seen edge-on", {{{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, 1}}, 0},
        // Its crossing is between edge 1 and the closing edge 3 -> 0 ...
        {"a bow tie", {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 1}, {2, 2, 1}}, 1}}, 1},
        // ... which an open chain does not have: its last bead starts no edge.
        {"an open bow tie", {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 1}, {2, 2, 1}}, 0}}, 0},
        {"an open chain crossing itself", {{{{2, 0, 0}, {0, 0, 0}, {2, 2, 1}, {2, -1, 1}}, 0}}, 1},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        EXPECT_EQ(build_crossing_list(), c.crossings) << c.name;
    }
}

// Along an edge the crossings run by their fraction on that edge, whatever
// order they were found in.
TEST_F(CrossingListTest, ChainsRunAlongTheirEdges)
{
    // A long edge 0 -> 1 along x, crossed by three upright squares found in
    // the order x = 3, 1, 2.
    std::vector<Piece> link = {{{{0, 0, 0}, {4, 0, 0}, {4, -1, 0}, {0, -1, 0}}, 1}};
    for (double x : {3.0, 1.0, 2.0})
        link.push_back({{{x, -0.5, 1}, {x, 0.5, 1}, {x + 0.2, 0.5, 1}, {x + 0.2, -0.5, 1}}, 1});
    make_link(link);
    ASSERT_EQ(build_crossing_list(), 6);
    std::vector<double> along;
    std::vector<int> ids;
    for (const Crossing* c = edge_crossings[0]; c; c = next_crossing_on_edge(c, 0)) {
        along.push_back(c->under_param);
        ids.push_back(c->id);
    }
    const double expected[] = {0.25, 0.3, 0.5, 0.55, 0.75, 0.8};
    ASSERT_EQ(along.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(along[(size_t)i], expected[i], 1e-12);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(edge_crossing_counts[0], 6);
    int id = 0;
    for (const Crossing* c = crossings.head; c; c = c->next)
        EXPECT_EQ(c->id, id++);
    EXPECT_EQ(crossings.tail->id, 5);
}

TEST_F(CrossingListTest, RefusesLinksItCannotWorkWith)
{
    struct Case {
        const char* name;
        std::vector<Piece> link;
        int mxbx;
        unsigned char closed_only;
        const char* message;
    };
    const Piece square = {square_beads(2), 1};
    const Case cases[] = {
        {"nothing", {}, 20000, 1, " *** nothing loaded\n"},
        {"too many beads", {square, square}, 7, 1,
         " *** number of beads (8) exceeds maximum number allowed (7) for this operation, try "
         "setting mxbx = 8\n\n"},
        {"an open component", {square, {square_beads(2), 0}}, 20000, 1,
         " *** Can't work with that thing!  Need all components closed!  Component #1 is open!!\n"},
        {"too few vertices", {square, {{{0, 0, 0}, {1, 0, 0}}, 1}}, 20000, 1,
         " *** Component #1 has too few vertices!  Not bothering any more...\n"},
        {"open is fine for the writhe", {square, {square_beads(2), 0}}, 20000, 0, ""},
        {"too few, also for the writhe", {{{{0, 0, 0}, {1, 0, 0}}, 0}}, 20000, 0,
         " *** Component #0 has too few vertices!  Not bothering any more...\n"},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        params.mxbx = c.mxbx;
        require_closed = c.closed_only;
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        bool fit = check_link_for_crossings();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fit, c.message[0] == '\0') << c.name;
        EXPECT_EQ(printed, c.message) << c.name;
    }
    require_closed = 1;
}

TEST_F(CrossingListTest, ListsByIdAndFindsACrossing)
{
    make_link(crossed_bow_tie(2));
    double x = 0, y = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(list_crossings(true, 0, &x, &y, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0 0  0 2  0.250000 0.750000  1.000000 1.000000  -1\n");
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(list_crossings(false, -1, nullptr, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(list_crossings(false, 1, &x, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** No crossing with that ID number.\n");
    EXPECT_EQ(crossings.head, nullptr);  // freed again
}

TEST_F(CrossingListTest, WorkArraysGrowWithSlackAndEmptyOnZero)
{
    reserve_crossing_arrays(0);
    EXPECT_EQ(projected_points, nullptr);
    EXPECT_EQ(edge_crossings, nullptr);
    EXPECT_EQ(edge_crossing_counts, nullptr);
    reserve_crossing_arrays(10);
    ASSERT_NE(projected_points, nullptr);
    Vector* before = projected_points;
    edge_crossing_counts[29] = 7;  // n + 20 entries
    reserve_crossing_arrays(30);   // within the capacity: kept
    EXPECT_EQ(projected_points, before);
    EXPECT_EQ(edge_crossing_counts[29], 7);
    reserve_crossing_arrays(31);
    EXPECT_EQ(edge_crossing_counts[29], 0);  // fresh, zero-filled
    reserve_crossing_arrays(0);
    EXPECT_EQ(projected_points, nullptr);
}

// ---- the grid gives the list of the scan of all pairs ----

struct CrossingRecord {
    int id, under_edge, over_edge, sign;
    double under_param, over_param, x, y;
    bool operator==(const CrossingRecord&) const = default;
};

struct ListCopy {
    std::vector<CrossingRecord> records;
    std::vector<std::vector<int>> chains;  // ids along each edge
    std::vector<int> matrix;
    int writhe = 0;
    bool operator==(const ListCopy&) const = default;
};

ListCopy list_by(CrossingSearch search, bool overlapping, bool with_matrix)
{
    crossing_search = search;
    overlapping_only = overlapping;
    std::vector<int> matrix(with_matrix ? (size_t)ncomps * ncomps : 0, 0);
    link_matrix = with_matrix ? matrix.data() : nullptr;
    build_crossing_list();
    ListCopy copy;
    for (const Crossing* c = crossings.head; c; c = c->next)
        copy.records.push_back({c->id, c->under_edge, c->over_edge, c->sign, c->under_param,
                                c->over_param, c->x, c->y});
    for (int e = 0; e < nbeads; ++e) {
        std::vector<int> chain;
        for (const Crossing* c = edge_crossings[e]; c; c = next_crossing_on_edge(c, e))
            chain.push_back(c->id);
        copy.chains.push_back(chain);
    }
    copy.writhe = crossing_writhe;
    copy.matrix = matrix;
    free_crossing_list();
    link_matrix = nullptr;
    overlapping_only = 0;
    return copy;
}

// Random walks of a few components, some open, some folded flat so that
// edges overlap and beads meet edges in the projection.
std::vector<Piece> random_link(std::mt19937& generator)
{
    std::uniform_int_distribution<int> components(1, 4), length(3, 120), coin(0, 3);
    std::normal_distribution<double> step(0, 1);
    std::vector<Piece> link;
    for (int c = components(generator); c > 0; --c) {
        Piece p;
        p.closed = coin(generator) != 0;
        bool flat = coin(generator) == 0;
        bool lattice = coin(generator) == 0;
        Vector at = {step(generator) * 3, step(generator) * 3, step(generator)};
        for (int i = length(generator); i > 0; --i) {
            Vector d = {step(generator), step(generator), step(generator)};
            if (lattice)  // on whole numbers: many edges meet at beads
                d = {std::round(d.x), std::round(d.y), std::round(d.z)};
            if (flat)
                d.z = 0;
            at = {at.x + d.x, at.y + d.y, at.z + d.z};
            p.beads.push_back(at);
        }
        link.push_back(p);
    }
    return link;
}

TEST_F(CrossingListTest, TheGridFindsTheListOfTheScanOfAllPairs)
{
    std::mt19937 generator(1848);
    int compared = 0, crossings_seen = 0;
    for (int trial = 0; trial < 300; ++trial) {
        make_link(random_link(generator));
        for (int projection : {PROJECTION_Z, PROJECTION_X, PROJECTION_Y}) {
            select_crossing_projection(projection);
            for (bool overlapping : {false, true}) {
                ListCopy plain = list_by(CrossingSearch::all_pairs, overlapping, true);
                ListCopy grid = list_by(CrossingSearch::grid, overlapping, true);
                ASSERT_EQ(plain, grid) << "trial " << trial << " projection " << projection
                                       << (overlapping ? " overlapping" : "");
                ++compared;
                crossings_seen += (int)plain.records.size();
            }
        }
    }
    EXPECT_EQ(compared, 1800);
    EXPECT_GT(crossings_seen, 10000);  // the lists were not all empty
}

// ---- the fixtures are generic ----

// Every tested projection of the knot fixtures crosses away from the beads,
// so their codes and linking numbers are those of the diagrams.
TEST_F(CrossingListTest, TheBraidFixturesCrossAwayFromBeads)
{
    struct Case {
        const char* file;
        int components, z_crossings;
    };
    const Case cases[] = {
        {"hopf.txt", 2, 2},           {"whitehead.txt", 2, 5},  {"figure_eight.txt", 1, 4},
        {"torus_2_3.txt", 1, 3},      {"torus_2_4.txt", 2, 4},  {"torus_2_5.txt", 1, 5},
        {"torus_2_6.txt", 2, 6},      {"torus_3_4.txt", 1, 8},  {"bead_crossing.txt", 1, 6},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_fixture(c.file)) << c.file;
        EXPECT_EQ(ncomps, c.components) << c.file;
        bool degenerate = std::string(c.file) == "bead_crossing.txt";
        for (int projection : {PROJECTION_X, PROJECTION_Y, PROJECTION_Z}) {
            select_crossing_projection(projection);
            int n = build_crossing_list();
            if (projection == PROJECTION_Z) {
                EXPECT_EQ(n, c.z_crossings) << c.file;
            }
            int at_beads = 0;
            for (const Crossing* x = crossings.head; x; x = x->next)
                for (double f : {x->under_param, x->over_param})
                    at_beads += f < 1e-6 || f > 1 - 1e-6;
            free_crossing_list();
            if (!degenerate) {
                EXPECT_EQ(at_beads, 0) << c.file << " projection " << projection;
            } else if (projection == PROJECTION_Z) {
                EXPECT_EQ(at_beads, 2) << "the crossing at bead 1 is found by both its edges";
            }
        }
    }
}

}  // namespace

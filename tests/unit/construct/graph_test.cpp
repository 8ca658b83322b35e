// Graph mode: the graph files penta and tree leave (edges read back from
// the bytes), the representation switch, the reader's refusals, and the
// library builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"

#include "analysis/relax.h"
#include "construct/graph.h"
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

using Edge = std::pair<int, int>;

// A graph file as its bytes say: the vertex count, the edges (smaller
// vertex first) with their kinds, the count of list entries.
struct ReadBack {
    int n = -1;
    std::set<Edge> edges;
    std::set<Edge> kind1;
    // Counts both directions, so an edge between two vertices adds two.
    int entries = 0;
    bool rest_zero = true;  // matrix entries past the packed triangle
    bool symmetric = true;  // every list entry has its mirror
};

template <class T>
T take(const std::string& bytes, size_t& at)
{
    // Copies the bytes because a value may lie at any offset in the string. Past the end it gives
    // zero but still moves on, so a file cut short shows in the size comparison that ends both
    // readers.
    T value{};
    if (at + sizeof value <= bytes.size())
        memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

ReadBack read_matrix_file(const std::string& bytes)
{
    ReadBack r;
    size_t at = 0;
    r.n = take<int32_t>(bytes, at);
    // The matrix takes n * n entries in the file, but only the first n * (n - 1) / 2 of them hold
    // the pairs above the diagonal. For 35 vertices that is 595 of 1225, and the others are
    // expected to be zero.
    long long packed = (long long)r.n * (r.n - 1) / 2;
    std::vector<int16_t> entries;
    for (long long e = 0; e < (long long)r.n * r.n; ++e)
        entries.push_back(take<int16_t>(bytes, at));
    for (int i = 0; i < r.n; ++i)
        for (int j = i + 1; j < r.n; ++j)
            if (entries[graph_pair_index(i, j, r.n)])
                r.edges.insert({i, j});
    for (long long e = packed; e < (long long)entries.size(); ++e)
        r.rest_zero = r.rest_zero && entries[e] == 0;
    // The positions follow, three doubles or 24 bytes for each vertex, and nothing may come after
    // them.
    EXPECT_EQ(at + 24 * (size_t)r.n, bytes.size());
    return r;
}

ReadBack read_list_file(const std::string& bytes)
{
    ReadBack r;
    size_t at = 0;
    r.n = take<int32_t>(bytes, at);
    // Keeps each entry with its direction and kind. As a multiset it also keeps repeats, so the
    // symmetry test, which wants exactly one mirror, fails on an entry listed twice as well as on
    // a missing one.
    std::multiset<std::pair<Edge, int>> directed;
    for (int v = 0; v < r.n; ++v) {
        int k = take<int16_t>(bytes, at);
        for (int e = 0; e < k; ++e) {
            uint16_t entry = take<uint16_t>(bytes, at);
            // The low twelve bits are the neighbour and the top four the kind: 0x1005 is vertex 5
            // with kind 1.
            int to = entry & 0xfff, kind = entry >> 12;
            directed.insert({{v, to}, kind});
            Edge edge{std::min(v, to), std::max(v, to)};
            (kind == 1 ? r.kind1 : r.edges).insert(edge);
            ++r.entries;
        }
    }
    for (const auto& [edge, kind] : directed)
        r.symmetric = r.symmetric && directed.count({{edge.second, edge.first}, kind}) == 1;
    EXPECT_EQ(at + 24 * (size_t)r.n, bytes.size());
    return r;
}

// Rings of 5, 10 and 20: each ring closed, and every odd place of an outer
// ring joined to the vertex at half that place in the ring inside it.
std::set<Edge> three_ring_edges()
{
    std::set<Edge> edges;
    // Each ring starts where the one inside it ends. The ring edges number 5 + 10 + 20 = 35 and
    // the spokes 5 + 10 = 15, which gives the fifty that the penta test expects.
    const int start[] = {0, 5, 15}, size[] = {5, 10, 20};
    // At the last place the next vertex is the ring's first, so min and max put the smaller one in
    // front: the inner ring closes with 0 and 4.
    for (int r = 0; r < 3; ++r)
        for (int p = 0; p < size[r]; ++p)
            edges.insert({start[r] + std::min(p, (p + 1) % size[r]),
                          start[r] + std::max(p, (p + 1) % size[r])});
    for (int r = 1; r < 3; ++r)
        for (int p = 1; p < size[r]; p += 2)
            edges.insert({start[r - 1] + p / 2, start[r] + p});
    return edges;
}

class GraphMode : public testing::Test {
protected:
    // The arena is released before the mode and representation change and made again after it, so
    // that its buffers fit them. The fixed seed makes random positions and trees repeat from run
    // to run.
    void SetUp() override
    {
        start_command_lines();
        release_knot_arena();
        graph_mode = 1;
        graph_rep = 1;
        init_knot_arena();
        params.verbose = 0;
        sRand(7);
    }
    // The same order back to the ordinary mode, so that tests outside this group do not find a
    // graph arena.
    void TearDown() override
    {
        release_knot_arena();
        graph_mode = 0;
        graph_rep = 1;
        init_knot_arena();
    }

    // Runs a command that makes a graph and returns the bytes of its saved file. Each call writes
    // over the same g.graph, which stays in the folder for a test that wants to load it.
    std::string saved(const char* line_before)
    {
        printed_by_line(line_before);
        std::string path = folder.path("g.graph");
        printed_by_line("save " + path);
        return read_file(path);
    }

    TestFolder folder;
};

TEST_F(GraphMode, PentaIsThirtyFiveVerticesAndTheFiftyRingAndSpokeEdges)
{
    ReadBack m = read_matrix_file(saved("penta"));
    EXPECT_EQ(m.n, 35);
    EXPECT_EQ(m.edges, three_ring_edges());
    EXPECT_EQ(m.edges.size(), 50u);
    EXPECT_TRUE(m.rest_zero);

    // The switch drops the edges, so the graph has to be made again before it is saved as a list.
    printed_by_line("graph list");
    ReadBack l = read_list_file(saved("penta"));
    EXPECT_EQ(l.n, 35);
    EXPECT_EQ(l.edges, three_ring_edges());
    // Fifty edges, each listed at both of its ends.
    EXPECT_EQ(l.entries, 100);
    EXPECT_TRUE(l.symmetric);
    EXPECT_TRUE(l.kind1.empty());

    ReadBack j = read_list_file(saved("penta 3 join"));
    EXPECT_EQ(j.edges, three_ring_edges());
    std::set<Edge> across;
    // The outer ring is vertices 15 to 34, so the opposite vertex is ten places on: ten joins,
    // from 15 and 25 to 24 and 34.
    for (int v = 15; v < 25; ++v)
        across.insert({v, v + 10});
    EXPECT_EQ(j.kind1, across);
    EXPECT_EQ(j.entries, 100 + 2 * 10);
    EXPECT_TRUE(j.symmetric);
}

TEST_F(GraphMode, PentaWithoutTheListMakesNoJoinsAndConstrainFlattensTheOuterRing)
{
    ReadBack m = read_matrix_file(saved("penta 3 join"));
    EXPECT_EQ(m.edges, three_ring_edges());
    printed_by_line("penta 3 constrain");
    // The outer ring starts at 15, and vertices above this index are the ones kept flat. A penta
    // without constrain puts back an index beyond any vertex, which flattens none.
    EXPECT_EQ(graph_flatten_index, 14);
    printed_by_line("penta 4");
    // Four rings have 5 + 10 + 20 + 40 = 75 vertices.
    EXPECT_EQ(nbeads, 75);
    EXPECT_EQ(graph_flatten_index, 1000000);
}

TEST_F(GraphMode, PentaGrowsTheCapacityUpToTheRepresentationsLimit)
{
    // r rings have 5 * (2^r - 1) vertices: 2555 for nine, 5115 for ten and 10235 for eleven. The
    // list stops at 4096 vertices and the matrix at 8192, so ten rings are refused by the first
    // and taken by the second.
    struct Case {
        int rep;
        const char* line;
        int beads;  // -1: refused
        const char* message;
    };
    const Case cases[] = {
        {2, "penta 9", 2555, ""},
        {2, "penta 10", -1, " *** too many vertices (5115)\n"},
        {1, "penta 10", 5115, ""},
        {1, "penta 11", -1, " *** too many vertices (10235)\n"},
        {1, "penta 0", -1, " *** penta needs at least one ring (0)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        release_knot_arena();  // a capacity smaller than the graph
        graph_rep = c.rep;
        // Room for only 100 beads, so the larger graphs have to make the arrays grow before they
        // can be stored.
        allocate_beads(100, 1);
        allocate_components(100, 1);
        // Fifteen vertices that are still expected after a refusal.
        printed_by_line("penta 2");
        forget_previous_complaint();
        std::string out = printed_by_line(c.line);
        if (c.beads < 0) {
            EXPECT_EQ(out, c.message);
            EXPECT_EQ(nbeads, 15);  // the old graph is kept
        } else {
            EXPECT_EQ(nbeads, c.beads);
            EXPECT_GE(maxbeads, c.beads);
            EXPECT_TRUE(c.rep == 2 ? graph_adjacency_list != nullptr
                                   : graph_adjacency_matrix != nullptr);
        }
    }
}

// The vertices reached from vertex 0 over the edges.
int reached_from_zero(const std::set<Edge>& edges, int n)
{
    // The edges are stored one way round, so each is entered at both of its ends.
    std::vector<std::vector<int>> next(n);
    for (auto [a, b] : edges) {
        next[a].push_back(b);
        next[b].push_back(a);
    }
    std::vector<int> seen(n, 0), todo{0};
    seen[0] = 1;
    int count = 1;
    while (!todo.empty()) {
        int v = todo.back();
        todo.pop_back();
        for (int w : next[v])
            if (!seen[w]) {
                // Marked when it is put on the list, not when it is taken off, so a vertex reached
                // along two edges is counted once. Vertex 0 is counted from the start, so n must
                // be at least 1.
                seen[w] = 1;
                ++count;
                todo.push_back(w);
            }
    }
    return count;
}

TEST_F(GraphMode, ATreeHasOneEdgeFewerThanVerticesAndIsConnected)
{
    struct Case {
        const char* line;
        int seed;
        int beads;  // 0: any
    };
    const Case cases[] = {
        {"tree 0.9 0 1", 3, 0},  {"tree 0.5 0.3 3", 4, 0},   {"tree 0.6 0.35 2 500", 5, 0},
        {"tree 0 1 1", 6, 102},  {"tree 0.7 0.3 4 400", 8, 0}, {"tree 1 0 1", 9, 102},
        {"tree 0.2 0.2 0", 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case has its own seed, so its tree does not depend on the cases before it.
        sRand(c.seed);
        ReadBack m = read_matrix_file(saved(c.line));
        EXPECT_EQ(m.n, nbeads);
        if (c.beads) {
            EXPECT_EQ(m.n, c.beads);
        }
        // One edge fewer than vertices, together with every vertex being reached from 0, leaves no
        // room for a cycle. A tree of one vertex passes with no edges.
        EXPECT_EQ((int)m.edges.size(), m.n - 1);
        EXPECT_EQ(reached_from_zero(m.edges, m.n), m.n);
        EXPECT_TRUE(m.rest_zero);
    }
}

TEST_F(GraphMode, AChainGrowsFromVertexZeroInIndexOrder)
{
    sRand(11);
    ReadBack m = read_matrix_file(saved("tree 1 0 1"));
    ASSERT_EQ(m.n, 102);
    // Each new vertex hangs on the one before it, so the chain's edges are 0 1, 1 2 and so on to
    // 100 101.
    for (int v = 0; v + 1 < m.n; ++v)
        EXPECT_TRUE(m.edges.count({v, v + 1})) << v;
}

TEST_F(GraphMode, ChoosingARepresentationDropsTheEdgesAndMakesItsBuffer)
{
    printed_by_line("penta");
    EXPECT_TRUE(graph_adjacent(0, 1));
    printed_by_line("graph list");
    EXPECT_EQ(graph_rep, 2);
    EXPECT_EQ(graph_adjacency_matrix, nullptr);
    ASSERT_NE(graph_adjacency_list, nullptr);
    EXPECT_EQ(nbeads, 35);
    EXPECT_FALSE(graph_adjacent(0, 1));
    // The end mark sits just past the slots of the last possible vertex, so the buffer is one
    // entry longer than the capacity times the slots.
    EXPECT_EQ(graph_adjacency_list[(long long)maxbeads * GRAPH_LIST_SLOTS], GRAPH_LIST_END);
    printed_by_line("penta");
    printed_by_line("graph matrix");
    EXPECT_EQ(graph_adjacency_list, nullptr);
    ASSERT_NE(graph_adjacency_matrix, nullptr);
    EXPECT_FALSE(graph_adjacent(0, 1));
}

TEST_F(GraphMode, AGraphFileReadsBackAsItWasWritten)
{
    for (int rep : {1, 2}) {
        SCOPED_TRACE(rep);
        graph_rep = rep;
        // Setting graph_rep alone does not change the buffers; this call makes the one that
        // belongs to it.
        make_graph_adjacency(rep);
        std::string first = saved(rep == 2 ? "penta 3 join" : "tree 0.6 0.3 2");
        int n = nbeads;
        // Puts a graph of five vertices in place first, so that the counts and bytes compared
        // below can only come from the file.
        printed_by_line("penta 1");
        std::string out = printed_by_line("load " + folder.path("g.graph"));
        EXPECT_EQ(out, "Graph loaded from `" + folder.path("g.graph") + "'.\n");
        EXPECT_EQ(nbeads, n);
        std::string path = folder.path("again.graph");
        printed_by_line("save " + path);
        EXPECT_EQ(read_file(path), first);
    }
}

// Builds a graph file by hand: the head as 32-bit numbers, the body as 16-bit ones, then a zeroed
// position of 24 bytes for each vertex asked for. The parts need not agree, which is how the
// faulty files are made.
std::string bytes_of(std::initializer_list<int32_t> head, std::vector<int16_t> body,
                     int positions)
{
    std::string b;
    for (int32_t v : head)
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
    for (int16_t v : body)
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
    b.append((size_t)positions * 24, '\0');
    return b;
}

TEST_F(GraphMode, AFaultyFileIsRefusedBeforeAnythingChanges)
{
    struct Case {
        int rep;
        const char* what;
        std::string bytes;
        const char* fault;
    };
    // A neighbour count of 10 followed by ten entries, which is more than a vertex may have.
    std::vector<int16_t> ten(1 + 10, 1);
    ten[0] = 10;
    // Most faults are one value away from a sound file. A matrix for two vertices needs four
    // entries, so three are too few and five too many. 0x1005 has kind 1 and vertex 5, which must
    // be refused in a graph of two even though the whole number is not the index.
    const Case cases[] = {
        {1, "empty", "", "no vertex count"},
        {1, "negative count", bytes_of({-1}, {}, 0), "bad vertex count"},
        {1, "count past the matrix limit", bytes_of({8193}, {}, 0), "bad vertex count"},
        {2, "count past the list limit", bytes_of({4097}, {}, 0), "bad vertex count"},
        {1, "matrix cut short", bytes_of({2}, {0, 1, 0}, 2), "too short"},
        {1, "matrix with bytes over", bytes_of({2}, {0, 1, 0, 0, 7}, 2), "too long"},
        {2, "ten neighbours", bytes_of({1}, ten, 1), "too many neighbours"},
        {2, "negative neighbour count", bytes_of({1}, {-1}, 1), "too many neighbours"},
        {2, "neighbour out of range", bytes_of({2}, {1, 2, 1, 0}, 2), "neighbour out of range"},
        {2, "kind bits do not hide a bad index", bytes_of({2}, {1, 0x1005, 0}, 2),
         "neighbour out of range"},
        {2, "count larger than the file", bytes_of({3}, {1, 1}, 0), "too short"},
        {2, "list with bytes over", bytes_of({1}, {0, 0}, 1), "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph_rep = c.rep;
        make_graph_adjacency(c.rep);
        // A graph of fifteen vertices to lose: its count, first position and first edge are
        // compared after the refusal.
        printed_by_line("penta 2");
        Vector first = beads[0];
        std::string path = folder.write("bad.graph", c.bytes);
        forget_previous_complaint();
        std::string out = printed_by_line("load " + path);
        EXPECT_EQ(out, " *** not a graph file of this representation: `" + path + "' (" + c.fault +
                           ")\n");
        EXPECT_EQ(nbeads, 15);
        EXPECT_TRUE(equal_vector(beads[0], first));
        EXPECT_TRUE(graph_adjacent(0, 1));
    }
}

TEST_F(GraphMode, ASoundSmallFileIsTaken)
{
    graph_rep = 2;
    make_graph_adjacency(2);
    // Each of the two vertices lists the other with kind 1: 0x1001 is vertex 1 and 0x1000 is
    // vertex 0. No zeroed positions are asked for, because the six doubles are appended below.
    std::string b = bytes_of({2}, {1, 0x1001, 1, 0x1000}, 0);
    double xyz[6] = {1, 2, 3, 4, 5, 6};
    b.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    printed_by_line("load " + folder.write("two.graph", b));
    ASSERT_EQ(nbeads, 2);
    EXPECT_TRUE(graph_adjacent(0, 1));
    EXPECT_EQ(beads[1].z, 6);
    EXPECT_EQ(graph_entry_kind(graph_adjacency_list[0]), 1);
}

TEST_F(GraphMode, RandomGraphsAndTheOrientation)
{
    printed_by_line("penta 2");
    // The argument is a percentage. At 100 all pairs are joined and at 0 none, so the result is
    // certain although the graph is random.
    random_graph(100);
    for (int i = 0; i < 15; ++i)
        for (int j = i + 1; j < 15; ++j)
            EXPECT_TRUE(graph_adjacent(i, j));
    random_graph(0);
    for (int i = 0; i < 15; ++i)
        for (int j = i + 1; j < 15; ++j)
            EXPECT_FALSE(graph_adjacent(i, j));
    for (int v = 0; v < 15; ++v)
        EXPECT_LE(std::abs(beads[v].x), params.pgsize);

    // All the distances before the turn. They must be the same afterwards, which shows that the
    // graph was only moved as a rigid body; k walks through them in the same order below.
    std::vector<double> before;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j)
            before.push_back(distance_vector(beads[i], beads[j]));
    graph_orient();
    Vector mean{0, 0, 0};
    // The first five vertices, the inner ring, have their centre at the origin. Vertex 0 then lies
    // on the positive x axis and vertex 1 in the xy plane with y above zero.
    for (int v = 0; v < 5; ++v)
        add_vector(mean, mean, beads[v]);
    EXPECT_NEAR(length_vector(mean), 0, 1e-9);
    EXPECT_GT(beads[0].x, 0);
    EXPECT_NEAR(beads[0].y, 0, 1e-9);
    EXPECT_NEAR(beads[0].z, 0, 1e-9);
    EXPECT_NEAR(beads[1].z, 0, 1e-9);
    EXPECT_GT(beads[1].y, 0);
    size_t k = 0;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j)
            EXPECT_NEAR(distance_vector(beads[i], beads[j]), before[k++], 1e-9);
}

TEST_F(GraphMode, AStepAddsTheLiftToPairForcesThatCancelAndMovesAtMostMaxDr)
{
    // Without the central force only the lift and the pair forces are left, and these can be told
    // apart by their sums.
    params.zforce = 0.5;
    params.cent_potential = 0;
    for (int rep : {1, 2}) {
        SCOPED_TRACE(rep);
        graph_rep = rep;
        make_graph_adjacency(rep);
        printed_by_line(rep == 2 ? "penta 3 join" : "penta 3");
        std::vector<Vector> before(beads, beads + nbeads);
        testing::internal::CaptureStdout();
        relax_graph(1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "z ");
        // Pair forces are equal and opposite, so they vanish from the sum and leave the lift: 0.5
        // * 35 = 17.5 in z for three rings. The sum of the absolute values gives the scale for the
        // tolerances, since rounding grows with the size of the forces added.
        Vector sum{0, 0, 0}, size{0, 0, 0};
        for (int v = 0; v < nbeads; ++v) {
            add_vector(sum, sum, accelerations[v]);
            Vector a;
            abs_vector(a, accelerations[v]);
            add_vector(size, size, a);
            // A step may be as long as max_dr, so a little is allowed for rounding.
            EXPECT_LE(distance_vector(beads[v], before[v]), params.max_dr + 1e-12) << v;
        }
        EXPECT_GT(size.x, 1);  // the pairs pull
        EXPECT_NEAR(sum.x, 0, 1e-9 * size.x);
        EXPECT_NEAR(sum.y, 0, 1e-9 * size.y);
        EXPECT_NEAR(sum.z, 0.5 * nbeads, 1e-9 * size.z);
        testing::internal::CaptureStdout();
        relax_graph(3);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "z z z ");
    }
}

TEST_F(GraphMode, TheCentralForceStartsEachSumAndFlatVerticesStayFlat)
{
    params.cent_potential = -0.25;
    params.zforce = 0;
    printed_by_line("graph list");
    printed_by_line("penta 3 constrain");
    // The choice keeps the vertices and the flat outer ring but drops the edges, so the central
    // force is left alone in each sum.
    printed_by_line("graph list");  // no edges: the list adds no other force
    ASSERT_EQ(nbeads, 35);
    std::vector<Vector> before(beads, beads + nbeads);
    relax_graph(1);
    for (int v = 0; v < nbeads; ++v) {
        SCOPED_TRACE(v);
        Vector pull, step;
        mult_vector(pull, -0.25, before[v]);
        // Equal to the last bit, as nothing else may be added to the pull of -0.25 times the
        // position.
        EXPECT_TRUE(equal_vector(accelerations[v], pull));
        // The expected move is the force times the time step. If it is longer than max_dr it is
        // shortened to that length and keeps its direction.
        mult_vector(step, time_step, pull);
        if (length_vector(step) > params.max_dr)
            mult_vector(step, params.max_dr / length_vector(step), step);
        Vector expected;
        add_vector(expected, before[v], step);
        EXPECT_NEAR(beads[v].x, expected.x, 1e-12);
        EXPECT_NEAR(beads[v].y, expected.y, 1e-12);
        // Vertices 15 to 34 are the flat outer ring, whose z is set to zero whatever the step
        // would give.
        EXPECT_NEAR(beads[v].z, v > 14 ? 0 : expected.z, 1e-12);
    }
}

}  // namespace

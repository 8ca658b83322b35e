// The polytope files the build writes and their reader, and the visible
// bytes that spslice and spactivate set.
#include "construct/fourd/fourd_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

namespace {

double distance4(const Point4d& a, const Point4d& b)
{
    double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z, w = a.w - b.w;
    return std::sqrt(x * x + y * y + z * z + w * w);
}

// The text is copied into a static string so that its bytes outlive this call, even when the
// caller passes a temporary. The next call overwrites them, so a test closes one stream before it
// opens another.
FILE* text_stream(const std::string& text)
{
    static std::string kept;
    kept = text;
    return open_fuzz_input((const uint8_t*)kept.data(), kept.size());
}

// One regular polytope: the number that names its file, its vertices, its edges counted once each,
// and the edges meeting at a vertex. The columns check one another, since vertices times degree is
// twice the edges: 600 * 4 = 2 * 1200 for the 120-cell.
struct PolytopeCase {
    int number;
    size_t vertices, edges;
    int degree;
};

}  // namespace

TEST(PolytopeFiles, AreRegularWithRadiusTenAndNearestNeighbourEdges)
{
    const PolytopeCase cases[] = {
        {5, 5, 10, 4},    {8, 16, 32, 4},   {16, 8, 24, 6},
        {24, 24, 96, 8},  {120, 600, 1200, 4}, {600, 120, 720, 12},
    };
    for (const PolytopeCase& c : cases) {
        SCOPED_TRACE(c.number);
        std::string name = std::string(QV_BUILD_HOME) + "/special/" + std::to_string(c.number) +
                           "cell.ascii";
        FILE* f = fopen(name.c_str(), "r");
        ASSERT_NE(f, nullptr) << name;
        char line[256];
        // fgets keeps the newline, which is the one character allowed beyond the limit.
        while (fgets(line, sizeof line, f))
            EXPECT_LE(strlen(line), (size_t)POLYTOPE_LINE_LIMIT + 1) << line;
        // The length check has read to the end of the file, so the reader needs the stream back at
        // its start.
        rewind(f);
        Polytope p;
        ASSERT_TRUE(read_polytope(f, name.c_str(), p));
        fclose(f);
        ASSERT_EQ(p.vertices.size(), c.vertices);
        // The edge list is flat, two vertex indices for each edge, hence twice the count.
        ASSERT_EQ(p.edges.size(), 2 * c.edges);

        for (const Point4d& v : p.vertices)
            EXPECT_NEAR(distance4(v, Point4d{0, 0, 0, 0}), 10, 1e-9);
        // The first edge sets the length that the others are compared with. The size check above
        // has already ensured that there is one.
        double edge = distance4(p.vertices[p.edges[0]], p.vertices[p.edges[1]]);
        std::vector<int> degree(p.vertices.size(), 0);
        // A symmetric table of the pairs seen so far. Marking both orders means that an edge
        // listed again the other way round, as b a after a b, is caught too.
        std::vector<std::vector<bool>> joined(p.vertices.size(),
                                              std::vector<bool>(p.vertices.size(), false));
        for (size_t e = 0; e < p.edges.size(); e += 2) {
            int a = p.edges[e], b = p.edges[e + 1];
            ASSERT_NE(a, b);
            EXPECT_FALSE(joined[a][b]) << "edge twice";
            joined[a][b] = joined[b][a] = true;
            EXPECT_NEAR(distance4(p.vertices[a], p.vertices[b]), edge, 1e-9);
            ++degree[a];
            ++degree[b];
        }
        for (int d : degree)
            EXPECT_EQ(d, c.degree);
        // No two vertices closer than an edge, and every pair at edge length joined.
        for (size_t a = 0; a < p.vertices.size(); ++a)
            for (size_t b = a + 1; b < p.vertices.size(); ++b) {
                // Together with the checks above, this makes the edge list exactly the set of
                // nearest pairs. The 1e-9 absorbs rounding in the written coordinates, on either
                // side of the edge length.
                double d = distance4(p.vertices[a], p.vertices[b]);
                EXPECT_GT(d, edge - 1e-9);
                if (d < edge + 1e-9) {
                    EXPECT_TRUE(joined[a][b]);
                }
            }
    }
}

TEST(PolytopeReader, ReadsWFirstAndRefusesBadFilesKeepingThePrevious)
{
    start_command_lines();
    Polytope p;
    // The layout is a vertex count, that many lines of four numbers, an edge count, and a line of
    // two indices for each edge. The first number of a vertex is w, so "4 1 2 3" becomes x = 1, y
    // = 2, z = 3, w = 4.
    FILE* f = text_stream("2\n4 1 2 3\n-4 -1 -2 -3\n1\n0 1\n");
    ASSERT_TRUE(read_polytope(f, "good", p));
    fclose(f);
    ASSERT_EQ(p.vertices.size(), 2u);
    EXPECT_EQ(p.vertices[0].x, 1);
    EXPECT_EQ(p.vertices[0].y, 2);
    EXPECT_EQ(p.vertices[0].z, 3);
    EXPECT_EQ(p.vertices[0].w, 4);

    // A line of the limit's length is read; one character more is refused.
    {
        Polytope q;
        // 94 blanks and the seven characters of "1 2 3 4" make 101, and the carriage return and
        // newline do not count towards the limit. The refused line below has 95 blanks and so 102
        // characters, although both lines take 103 bytes with their endings.
        FILE* g = text_stream("1\n" + std::string(94, ' ') + "1 2 3 4\r\n0\n");
        EXPECT_TRUE(read_polytope(g, "longest", q));
        fclose(g);
        EXPECT_EQ(q.vertices.size(), 1u);
    }
    const std::string long_line = "1\n" + std::string(95, ' ') + "0 0 0 0\n0\n";
    const char* const bad[] = {
        "",                                  // empty
        "0\n0\n",                            // no vertices
        "-3\n",                              // negative count
        "100001\n",                          // too many vertices
        "2\n1 2 3 4\n",                      // short
        "1\n1 2 3\n0\n",                     // three numbers
        "1\n1 2 3 4 5\n0\n",                 // five numbers
        "1\nnan 0 0 0\n0\n",                 // not finite
        "1\n1e999 0 0 0\n0\n",               // overflow
        "1\na b c d\n0\n",                   // not numbers
        "1\n0 0 0 0\n",                      // no edge count
        "1\n0 0 0 0\n1000001\n",             // too many edges
        "1\n0 0 0 0\n2\n0 0\n",              // an edge missing
        "1\n0 0 0 0\n1\n0\n",                // half an edge
        "1\n0 0 0 0\n1\n99999999999999999999 0\n",  // index beyond any integer
        long_line.c_str(),                   // line over the limit
    };
    // All these files are read into the p that holds the two vertices of the good file, so a
    // reader that stored anything before it had checked the whole file would show in the vertex
    // count.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The cases expect the same message text, so the previous complaint is cleared before each
        // one.
        forget_previous_complaint();
        std::string out = printed_by([&] {
            FILE* g = text_stream(text);
            EXPECT_FALSE(read_polytope(g, "bad.ascii", p));
            fclose(g);
        });
        EXPECT_NE(out.find("bad polytope file `bad.ascii'"), std::string::npos) << out;
        EXPECT_EQ(p.vertices.size(), 2u) << "the previous polytope stays";
    }
}

TEST(PolytopeReader, OutOfRangeIndicesAreReportedAndBecomeZero)
{
    start_command_lines();
    Polytope p;
    std::string out = printed_by([&] {
        // With five vertices the valid indices are 0 to 4. The edge "3 99" becomes 3 0 and "-1 4"
        // becomes 0 4, each with a report naming the end at fault, and the file is still accepted.
        FILE* f = text_stream("5\n1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\n5 0 0 0\n2\n3 99\n-1 4\n");
        EXPECT_TRUE(read_polytope(f, "five", p));
        fclose(f);
    });
    EXPECT_NE(out.find("bad value of 99 found for b!"), std::string::npos) << out;
    EXPECT_NE(out.find("bad value of -1 found for a!"), std::string::npos) << out;
    EXPECT_EQ(p.edges, (std::vector<int>{3, 0, 0, 4}));
}

TEST(FourDDrawingMode, LettersReplaceAddOrToggleAndPickThePolytope)
{
    start_command_lines();
    struct Case {
        int before;
        const char* mode;
        const char* next;
        int words;
        int after;
        int polytope;
    };
    // The letters stand for bits: s is 1, c is 2, a is 4 and p is 8. A leading + adds to the bits
    // before and ~ toggles them, so "~sc" turns 3 into 0 and 4 into 7; without a sign the old bits
    // are replaced. The x in "sxp" sets no bit. After p the next word, if there is one, picks the
    // polytope.
    const Case cases[] = {
        {1, "+c", nullptr, 1, 1 | 2, 4},
        {1 | 2, "~sc", nullptr, 1, 0, 4},
        {4, "~sc", nullptr, 1, 4 | 1 | 2, 4},
        {1, "ca", nullptr, 1, 2 | 4, 4},
        {1, "p", "2", 2, 8, 2},
        {1, "p", nullptr, 1, 8, 4},
        {1, "sxp", "7", 2, 1 | 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        four_d_flags = c.before;
        // Set again for each case, so that "p" without a following word shows that the selection
        // of 4 is kept.
        polytope_selected = 4;
        printed_by([&] { set_4d_drawing_mode(c.mode, c.next, c.words); });
        EXPECT_EQ(four_d_flags, c.after);
        EXPECT_EQ(polytope_selected, c.polytope);
    }
    // Both are globals, and the last case leaves 9 and 7 in them for whatever test runs next.
    four_d_flags = 1;
    polytope_selected = 4;
}

namespace {

// Ten edges of 30 quads each, owned by the test while it runs.
struct SpunArray {
    std::vector<SpinSegment4d> quads;
    SpinSegment4d* kept;
    int kept_count;
    // Points the global array and its count at this object's own quads and remembers the old
    // values. The vector must keep its size while the object lives, because the global holds its
    // raw data pointer.
    explicit SpunArray(int n) : quads((size_t)n), kept(spin_segments), kept_count(nspin_segments)
    {
        spin_segments = quads.data();
        nspin_segments = n;
    }
    // Puts the globals back at the end of the scope, also when a failed ASSERT returns early, so
    // that they do not point into freed storage.
    ~SpunArray()
    {
        spin_segments = kept;
        nspin_segments = kept_count;
    }
    // One digit for each quad in array order, so a visible value of 2 appears as '2'.
    std::string pattern() const
    {
        std::string s;
        for (const SpinSegment4d& q : quads)
            s += (char)('0' + q.visible);
        return s;
    }
};

}  // namespace

TEST(SpunSlices, SliceHidesThePolesThenShowsBandsAndRefusesZeroOrNegative)
{
    start_command_lines();
    params.p4dss = 3;
    SpunArray a(3 * 10);
    // With three quads to an edge, the pole of 1 hides the first and the last edge. The eight
    // edges between them repeat two shown and one hidden, and the last band is cut off by the far
    // pole.
    EXPECT_EQ(slice_spin_segments(1, 2, 1), nullptr);
    EXPECT_EQ(a.pattern(), "000" "111111000" "111111000" "111111" "000");
    EXPECT_EQ(slice_spin_segments(0, 1, 1), nullptr);
    EXPECT_EQ(a.pattern(), "111000111000111000111000111000");
    for (auto [slice, gap] : {std::pair{0, 1}, {1, 0}, {0, 0}})
        EXPECT_STREQ(slice_spin_segments(0, slice, gap), "!last two parameters must be non-zero.");
    EXPECT_STREQ(slice_spin_segments(0, -1, 1), "!last two parameters must be positive.");
    EXPECT_STREQ(slice_spin_segments(0, 2, -1), "!last two parameters must be positive.");
    EXPECT_EQ(a.pattern(), "111000111000111000111000111000") << "a refusal changes nothing";

    // The pole is clamped to half the arc, so the two hidden ends meet.
    std::string out = printed_by_line("spslice 99 1 1");
    EXPECT_EQ(out.substr(0, out.find('\n')), "pole = 5, slice = 1, gap = 1");
    EXPECT_EQ(a.pattern(), std::string(30, '0'));
    params.p4dss = 30;
}

TEST(SpunSlices, ActivateMapsLatitudesOntoTheArray)
{
    start_command_lines();
    SpunArray a(10);
    struct Case {
        double lat0, lat1;
        unsigned char value;
        int from, to;
        const char* pattern;
    };
    // Latitudes -90 to 90 spread over the ten quads, and (lat + 90) / 180 * 10 is rounded down: 45
    // gives 7.5 and so 7, -45 gives 2.5 and so 2. Values beyond the poles are clamped, a reversed
    // pair is swapped, and equal latitudes change nothing. The cases build on each other, so each
    // pattern includes what earlier ones set.
    const Case cases[] = {
        {-90, 90, 1, 0, 10, "1111111111"},
        {0, 90, 0, 5, 10, "1111100000"},
        {90, -90, 2, 0, 10, "2222222222"},
        {-200, -45, 0, 0, 2, "0022222222"},
        {45, 1000, 1, 7, 10, "0022222111"},
        {10, 10, 0, 5, 5, "0022222111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat0);
        // -1 is no valid result, so a bound that the call did not write would be noticed.
        int from = -1, to = -1;
        activate_spin_segments(c.lat0, c.lat1, c.value, &from, &to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(a.pattern(), c.pattern);
    }
}

TEST(DepthToHueMap, ColoursTheDepthStylesWhenTheSurfaceIsReprojected)
{
    start_command_lines();
    graphics_enabled = 0;
    init_knot_arena();
    // A constant map: every depth maps to hue 120.
    std::string out = printed_by_lines({"unknot 20", "splane 0 10", "4dscm = 1", "4dsm = 1",
                                        "4dcurve -1000 1000 120 120", "spin 40 30 20",
                                        "spin 40 30 20"});
    EXPECT_NE(out.find("-1000.000000 maps to hue of 120.000000"), std::string::npos) << out;
    ASSERT_GT(nspin_segments, 0);
    // With one hue for all depths, each quad must carry exactly this packed colour, whatever its
    // depth.
    const PackedColour green = four_d_colour(120, params.p4dsat, 1);
    for (int i = 0; i < nspin_segments; ++i)
        ASSERT_EQ(spin_segments[i].colour, green) << i;
    EXPECT_DOUBLE_EQ(four_d_map_hue(-5000), 120);

    // A ramp: below W0 the first hue, above W1 the last, linear between.
    printed_by_lines({"4dcurve 0 10 100 200"});
    EXPECT_DOUBLE_EQ(four_d_map_hue(-1), 100);
    EXPECT_DOUBLE_EQ(four_d_map_hue(5), 150);
    EXPECT_DOUBLE_EQ(four_d_map_hue(11), 200);
    // Without numbers 4dcurve switches the map off, which the check below relies on.
    printed_by_lines({"4dcurve", "4dscm = 2", "4dsm = 1"});
    EXPECT_FALSE(four_d_hue_map.on);
}

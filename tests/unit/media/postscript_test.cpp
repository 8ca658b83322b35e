// The PostScript collector: the order of the sort, the string pieces, the
// crossing marks of torus knots, the coordinate pairs against printf, the
// image samples, and the spun surface's quads handed to the collector.
#include "media/postscript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "export_helpers.h"
#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "media/ps_options.h"
#include "media/ps_text.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

class PostScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        for (int i = 0; i < 16; ++i)
            view_matrix[i] = (i % 5 == 0) ? 1 : 0;
        reset_ps_extent();
        build_ps_axes(true);
    }
    void TearDown() override
    {
        free_ps_fragments();
        ps_fragment_count = ps_fragment_index = 0;
        ps_collecting = 0;
        nbeads = ncomps = 0;
        set_parameter_defaults();
        snprintf(ps_coord_format, sizeof ps_coord_format, "%s", "%.2f %.2f ");
    }
};


TEST_F(PostScriptTest, TheSortIsAscendingAndKeepsEqualKeysInCollectionOrder)
{
    // Both the counted comparison sort (under Debug) and the radix sort;
    // negative keys, -0 beside +0 and a huge key.
    const double keys[] = {5, 1, 3, 1, 5, 0, 3, 1, -2.5, -0.0, 1e300, -7};
    const int expected[] = {11, 8, 5, 9, 1, 3, 7, 2, 6, 0, 4, 10};
    for (int debug : {0, 1}) {
        params.Debug = debug;
        ASSERT_TRUE(allocate_ps_fragments(std::size(keys)));
        ps_fragment_count = std::size(keys);
        for (size_t i = 0; i < std::size(keys); ++i) {
            ps_fragments[i].sort_key = keys[i];
            ps_fragments[i].frag_kind = (int)i;  // remembers where it came from
        }
        testing::internal::CaptureStdout();
        sort_fragments();
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown.find("number of qsort comparisons is") != std::string::npos, debug == 1);
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(ps_fragment_in_order((int64_t)i).frag_kind, expected[i])
                << "place " << i << " debug " << debug;
    }
    params.Debug = 0;
}

TEST_F(PostScriptTest, CompareFragmentsAnswersMinusOneZeroOrOne)
{
    PsFragment a{}, b{};
    a.sort_key = 1;
    b.sort_key = 2;
    EXPECT_EQ(compare_fragments(&a, &b), -1);
    EXPECT_EQ(compare_fragments(&b, &a), 1);
    EXPECT_EQ(compare_fragments(&a, &a), 0);
}

TEST_F(PostScriptTest, PairsMatchPrintfAtEveryPrecision)
{
    const double values[] = {0, -0.0, 0.005, -0.005, 1.125, 306.4449999, -1e-9, 123456.789, 2.5};
    const char* formats[] = {"%.2f %.2f ", "%.0f %.0f ", "%.1f %.1f ", "%.3f %.3f ",
                             "%.4f %.4f ", "%.7f %.7f ", "%8.3f %8.3f ", "%g %g "};
    for (const char* format : formats) {
        snprintf(ps_coord_format, sizeof ps_coord_format, "%s", format);
        for (double x : values) {
            char* text = nullptr;
            size_t size = 0;
            FILE* f = open_memstream(&text, &size);
            write_ps_pair(f, x, -x);
            fclose(f);
            char expected[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            snprintf(expected, sizeof expected, format, x, -x);
#pragma GCC diagnostic pop
            EXPECT_EQ(std::string(text, size), expected) << format << " of " << x;
            free(text);
        }
    }
}

TEST_F(PostScriptTest, FixedNumbersMatchPrintfAlsoNearHalvesAndAtTheExtremes)
{
    std::vector<double> values = {0.125, 0.375, 2.675, 1.005, -1.005, 0.5, 1.5, 2.5, -0.5, 1e14,
                                  -1e15, 1e300, 5e-324, -0.0, 0.0049999999999999, 999.9999999,
                                  999999999999999.4, 99999.995, 9.9999999996, 0.05, 10, 100,
                                  // where the number's whole part or its scaled form
                                  // outgrows the short paths
                                  99999999.996, 99999999.4, 100000000, 100000000.25,
                                  42949672.95, 42949672.96, 4294967295.4, 4294967296.6,
                                  -99999999.5, 1e8 - 1, 1e7, 9999999.999, 9999.995,
                                  9999.994, 999.995, 99.995, 9.995, -9999.996};
    srand48(7);
    for (int i = 0; i < 20000; ++i)
        values.push_back((drand48() - 0.5) * pow(10, (int)(drand48() * 12) - 3));
    for (int precision = 0; precision <= 9; ++precision)
        for (double x : values) {
            char mine[PS_FIXED_ROOM], theirs[PS_FIXED_ROOM];
            *ps_format_fixed(mine, x, precision) = '\0';
            snprintf(theirs, sizeof theirs, "%.*f", precision, x);
            ASSERT_STREQ(mine, theirs) << x << " at " << precision;
        }
}

TEST_F(PostScriptTest, StringPiecesRunFromMidpointToMidpointPastTheOverlap)
{
    params.bezcpp = 0.5;
    params.psfudge = 0.1;
    const double p[2] = {0, 0}, q[2] = {2, 0}, r[2] = {2, 2};
    double out[8];
    string_piece_points(p, q, r, out);
    // M1 (1, 0), C1 (1.5, 0), C2 (2, 0.5), M2 (2, 1); each end moved away from its control
    const double expected[8] = {0.95, 0, 1.5, 0, 2, 0.5, 2, 1.05};
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-12) << k;
}

struct TorusCase {
    int p, q, marks;
};

TEST_F(PostScriptTest, TorusKnotsSeenDownTheirAxisHaveTheFewestCrossingsAllOfOneSign)
{
    // T(p, q) winding p < q times about the z axis: seen down the axis there
    // are q (p - 1) = min(p (q - 1), q (p - 1)) crossings, all of one sign.
    for (TorusCase c : {TorusCase{2, 3, 3}, TorusCase{2, 5, 5}, TorusCase{3, 4, 8}}) {
        // a prime count keeps every crossing off the beads
        make_closed_link({torus_knot_beads(239, c.p, c.q)});
        std::vector<PsCrossing> found;
        for_each_crossing(
            [](const PsCrossing& x, void* data) {
                static_cast<std::vector<PsCrossing>*>(data)->push_back(x);
            },
            &found);
        ASSERT_EQ((int)found.size(), c.marks) << c.p << "," << c.q;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].sign, found[0].sign);
            EXPECT_EQ(found[i].number, (int)i);
        }
        EXPECT_EQ(collect_crossing_marks(nullptr, nullptr), c.marks);
    }
}

TEST_F(PostScriptTest, ASegmentPairAtEqualDepthHasTheSecondOver)
{
    // two closed squares lying flat, crossing in the plane z = 0
    make_closed_link({{{-1, 0, 0}, {1, 0, 0}, {1, -3, 0}, {-1, -3, 0}},
                      {{0, -1, 0}, {0, 1, 0}, {3, 1, 0}, {3, -1, 0}}});
    std::vector<PsCrossing> found;
    for_each_crossing(
        [](const PsCrossing& x, void* data) {
            static_cast<std::vector<PsCrossing>*>(data)->push_back(x);
        },
        &found);
    ASSERT_EQ(found.size(), 2u);
    // first pair: bead 0's edge along +x, bead 4's edge along +y
    EXPECT_NEAR(found[0].x, 0, 1e-12);
    EXPECT_NEAR(found[0].y, 0, 1e-12);
    EXPECT_NEAR(found[0].over, 90, 1e-9);
    EXPECT_NEAR(found[0].under, 0, 1e-9);
    EXPECT_EQ(found[0].sign, -1);
}

TEST_F(PostScriptTest, OneSamplePerTriangleIsItsCentreOfMass)
{
    params.psM = params.psN = 1;
    std::string s = written_by([](FILE* f) { write_grey_image(f, 1, 1, 0.2, 0.6, 0.8); });
    // 0.2 + 0.4 / 2 + 0.6 / 2 = 0.7; 0.7 x 253 = 177.1
    EXPECT_EQ(s, "{<b1>}\n");
    s = written_by([](FILE* f) { write_grey_image(f, 2, 1, 0.99999, 0.99999, 0.99999); });
    EXPECT_EQ(s, "{<fcfc>}\n");
}

TEST_F(PostScriptTest, TheSpunSurfaceHandsEveryVisibleQuadFacingTheViewer)
{
    // two quads in the plane z = 0, wound opposite ways, and a hidden one
    SpinSegment4d quads[3] = {};
    quads[0].q0 = {0, 0, 0};
    quads[0].q1 = {1, 0, 0};
    quads[0].q2 = {1, 1, 0};
    quads[0].q3 = {0, 1, 0};
    quads[1] = quads[0];
    std::swap(quads[1].q1, quads[1].q3);
    quads[2] = quads[0];
    quads[0].visible = quads[1].visible = 1;
    SpinSegment4d* saved = spin_segments;
    int saved_count = nspin_segments;
    spin_segments = quads;
    nspin_segments = 3;
    ps_collecting = 0;
    ps_quads_seen = 0;
    params.psbackface = 1;
    postscript_spun_surface();
    EXPECT_EQ(ps_quads_seen, 2);  // both face the viewer after the turn
    ps_collecting = 1;
    ASSERT_TRUE(allocate_ps_fragments(2));
    ps_fragment_index = 0;
    postscript_spun_surface();
    spin_segments = saved;
    nspin_segments = saved_count;
    ASSERT_EQ(ps_fragment_index, 2);
    for (int i = 0; i < 2; ++i) {
        const PsFragment& f = ps_fragments[i];
        EXPECT_EQ(f.frag_kind, 0);
        EXPECT_DOUBLE_EQ(f.sort_key, 400);
        // corners q0, q3, q2, q1 of the quad
        EXPECT_DOUBLE_EQ(f.values[2], quads[i].q3.x);
        EXPECT_DOUBLE_EQ(f.values[3], quads[i].q3.y);
        EXPECT_DOUBLE_EQ(f.values[6], quads[i].q1.x);
        EXPECT_DOUBLE_EQ(f.values[7], quads[i].q1.y);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(f.shades[k], 0.99999, 1e-12);  // lit head on
    }
}

struct PgmCase {
    const char* what;
    std::string bytes;
    int ok;
};

TEST_F(PostScriptTest, TheTextureReaderRefusesWhatIsNotARawPgmOfAFewMegapixels)
{
    char folder[] = "/tmp/qv-texture-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    std::string path = std::string(folder) + "/t.pgm";
    snprintf(ps_texture_file, sizeof ps_texture_file, "%s", path.c_str());
    const PgmCase cases[] = {
        {"a 2 x 2 image with a comment", "P5\n# c\n2 2\n255\n\x10\x20\x30\x40", 1},
        {"not P5", "P2\n2 2\n255\n1 2 3 4", 0},
        {"too wide", "P5\n8193 1\n255\n", 0},
        {"no rows", "P5\n4 0\n255\n", 0},
        {"sixteen-bit samples", "P5\n2 2\n65535\n\x10\x20\x30\x40\x50\x60\x70\x80", 0},
        {"short of samples", "P5\n2 2\n255\n\x10\x20\x30", 0},
        {"no size", "P5\n# only comments\n", 0},
    };
    params.nsegments = 3;
    for (const PgmCase& c : cases) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        EXPECT_EQ(read_texture_image(), c.ok) << c.what;
    }
    // The good image stays after the refusals: quad 4 is ring 1, side 1 of
    // three sides, so 2 x 2 samples at rows 2, 3 and columns 2, 3 wrap to it.
    std::string s = written_by([](FILE* f) { write_texture_image(f, 4, 2, 2); });
    EXPECT_EQ(s, "{<10203040>}\n");
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace

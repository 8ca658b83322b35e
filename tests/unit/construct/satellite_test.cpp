// Satellites: the collector's sampling of a sweep (line A at side 0, line V
// at the opposite side, clasp points at the quarter turns of the first ten
// bands, once per edge), its stop at the arrays' capacity and the refusal
// that follows, the warning for uneven lines, the builders' bead orders and
// joints, the unknown type, and a link's round trip through temporary files
// that leaves none behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "construct/satellite.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/tubes.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"

namespace {

// The point of a quad: x the band, y the side, z the quad's number.
Vector fake_point;
int fake_edges = 0;
int fake_extra_bands = 0;  // bands past one per edge, as a sharp join may add

void feed_band(int band, int nsegments, int& number)
{
    for (int side = 0; side < nsegments; ++side) {
        fake_point = Vector{(double)band, (double)side, (double)number++};
        collect_companion_ring();
    }
}

// What a sweep of fake_edges edges gives the collector: ncurve bands of
// nsegments quads per edge, then any extra bands.
void fake_sweep()
{
    int number = 0;
    int bands = fake_edges * params.ncurve + fake_extra_bands * params.ncurve;
    for (int band = 0; band < bands; ++band)
        feed_band(band, params.nsegments, number);
}

class SatelliteTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        set_max_nseg(40);  // start-up's ring arrays, which the twist fixer's sweep needs
        saved_sweep = companion_sweep_hook;
        saved_point = companion_sweep_point;
        companion_sweep_point = &fake_point;
    }
    void TearDown() override
    {
        companion_sweep_hook = saved_sweep;
        companion_sweep_point = saved_point;
        fake_extra_bands = 0;
    }
    void (*saved_sweep)() = nullptr;
    const Vector* saved_point = nullptr;
};

TEST_F(SatelliteTest, CollectorTakesOppositeSidesOncePerEdgeAndTheClaspOfTenBands)
{
    struct Case {
        int nsegments, ncurve, edges;
    };
    const Case cases[] = {{12, 3, 40}, {8, 3, 6}, {16, 4, 25}, {4, 5, 7}, {40, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nsegments << " sides, " << c.ncurve << " bands, "
                                        << c.edges << " edges");
        params.nsegments = c.nsegments;
        params.ncurve = c.ncurve;
        fake_edges = c.edges;
        reset_satellite_collector(c.nsegments, c.ncurve);
        fake_sweep();
        const SatelliteCollector& s = satellite_collector();
        int e = c.nsegments / 4;
        ASSERT_EQ(s.cindex, c.edges);
        EXPECT_EQ(s.a_count, c.edges);
        EXPECT_EQ(s.v_count, c.edges);
        EXPECT_EQ(s.flip, 0);
        EXPECT_FALSE(s.overflowed);
        for (int i = 0; i < c.edges; ++i) {
            EXPECT_EQ(accelerations[i].x, i * c.ncurve) << i;  // the edge's first band
            EXPECT_EQ(accelerations[i].y, 0) << i;
            EXPECT_EQ(velocities[i].x, i * c.ncurve) << i;
            EXPECT_EQ(velocities[i].y, 2 * e) << i;
        }
        int clasp = std::min(2 * c.edges, SATELLITE_CLASP_POINTS);
        ASSERT_EQ(s.clasp_count, clasp);
        for (int k = 0; k < clasp; ++k) {
            EXPECT_EQ(s.clasp[k].x, (k / 2) * c.ncurve) << k;
            EXPECT_EQ(s.clasp[k].y, k % 2 == 0 ? e : 3 * e) << k;
        }
    }
}

TEST_F(SatelliteTest, CollectorStopsAtTheArraysCapacity)
{
    params.nsegments = 12;
    params.ncurve = 3;
    fake_edges = maxbeads + 7;
    reset_satellite_collector(12, 3);
    Vector guard = velocities[maxbeads];
    fake_sweep();
    const SatelliteCollector& s = satellite_collector();
    EXPECT_EQ(s.cindex, maxbeads);
    EXPECT_TRUE(s.overflowed);
    EXPECT_TRUE(equal_vector(velocities[maxbeads], guard));
}

std::vector<std::string> scratch_names();

// A sweep with more bands than edges, as at very sharp joins: the lines no
// longer fit, and the link and the tube settings stay as they were, for a
// knot and for a link (whose round trip leaves no temporary file).
TEST_F(SatelliteTest, TooManyBandsRefuseAndKeepTheLink)
{
    companion_sweep_hook = [] {
        fake_edges = nbeads;
        fake_extra_bands = maxbeads;
        fake_sweep();
    };
    struct Case {
        const char* type;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"double", {maxbeads / 2}},
        {"cable", {maxbeads / 2}},
        {"double", {30, 40}},
        {"companion", {30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " of " << c.sizes.size() << " components");
        params.nsegments = 10;
        params.ncurve = 1;
        params.atw = 0;
        params.twalign = 3;
        knot_drawing_mode = 5;
        std::vector<std::vector<Vector>> pieces;
        for (int k = 0; k < (int)c.sizes.size(); ++k)
            pieces.push_back(circle_beads(c.sizes[k], 8, 3.0 * k));
        make_closed_link(pieces);
        std::vector<Vector> before(beads, beads + nbeads);
        std::vector<std::string> files = scratch_names();
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        cmd_companion(c.type);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Construction failed because of overly acute cylinder join "
                               "(see manual)."),
                  std::string::npos)
            << printed;
        EXPECT_EQ(satellite_collector().cindex, maxbeads);
        ASSERT_EQ(ncomps, (int)c.sizes.size());
        ASSERT_EQ(nbeads, (int)before.size());
        for (int b = 0; b < nbeads; ++b)
            EXPECT_TRUE(equal_vector(beads[b], before[b])) << b;
        EXPECT_EQ(params.nsegments, 10);
        EXPECT_EQ(params.ncurve, 1);
        EXPECT_EQ(params.atw, 0);
        EXPECT_EQ(params.twalign, 0);
        EXPECT_EQ(knot_drawing_mode, 5);
        EXPECT_EQ(scratch_names(), files);
    }
}

// A sweep that stops between the two points of a pair: the lines differ by
// one point, which the report warns of; the build takes the pairs.
TEST_F(SatelliteTest, UnevenLinesWarn)
{
    companion_sweep_hook = [] {
        fake_edges = nbeads;
        fake_sweep();
        fake_point = Vector{-1, -1, -1};
        collect_companion_ring();  // side 0 of one more band: line A alone
    };
    make_closed_link({circle_beads(20, 5)});
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    cmd_companion("cable");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("cindex = 20, cflip = 1, v's = 20, a's = 21."), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("WARNING: cvcount not equal to cacount (could be bad!)."),
              std::string::npos)
        << printed;
    EXPECT_EQ(nbeads, 40);
}

TEST_F(SatelliteTest, UnknownTypeChangesNothing)
{
    make_closed_link({circle_beads(20, 5)});
    testing::internal::CaptureStdout();
    cmd_companion("triple");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Unknown type."), std::string::npos) << printed;
    EXPECT_EQ(nbeads, 20);
    EXPECT_EQ(ncomps, 1);
}

// Lines with known points: V[i] = (i, 1, 0), A[i] = (i, -1, 0), clasp k = (k, 0, 5).
void fill_lines(int c)
{
    params.nsegments = 12;
    params.ncurve = 3;
    fake_edges = c;
    reset_satellite_collector(12, 3);
    fake_sweep();
    for (int i = 0; i < c; ++i) {
        velocities[i] = Vector{(double)i, 1, 0};
        accelerations[i] = Vector{(double)i, -1, 0};
    }
}

TEST_F(SatelliteTest, DoubleAndCableTakeVThenA)
{
    const int c = 9;
    make_closed_link({circle_beads(c, 5)});
    fill_lines(c);
    build_double_link(c);
    ASSERT_EQ(ncomps, 2);
    ASSERT_EQ(nbeads, 2 * c);
    EXPECT_EQ(comps[0].first, 0);
    EXPECT_EQ(comps[0].last, c - 1);
    EXPECT_EQ(comps[1].first, c);
    EXPECT_EQ(comps[1].last, 2 * c - 1);
    EXPECT_EQ(next_bead[c - 1], 0);
    EXPECT_EQ(next_bead[2 * c - 1], c);
    for (int i = 0; i < c; ++i) {
        EXPECT_TRUE(equal_vector(beads[i], Vector{(double)i, 1, 0})) << i;
        EXPECT_TRUE(equal_vector(beads[c + i], Vector{(double)i, -1, 0})) << i;
        EXPECT_TRUE(equal_vector(velocities[i], Vector{0, 0, 0})) << i;  // at rest
    }

    make_closed_link({circle_beads(c, 5)});
    fill_lines(c);
    build_cable_knot(c);
    ASSERT_EQ(ncomps, 1);
    ASSERT_EQ(nbeads, 2 * c);
    EXPECT_TRUE(comps[0].closed);
    EXPECT_EQ(next_bead[2 * c - 1], 0);
    EXPECT_TRUE(equal_vector(beads[c], Vector{0, -1, 0}));
}

TEST_F(SatelliteTest, CompanionRunsThroughTheClaspAndBackAlongA)
{
    const int c = 10;
    make_closed_link({circle_beads(c, 5)});
    fill_lines(c);
    std::vector<Vector> clasp(satellite_collector().clasp, satellite_collector().clasp + 12);
    build_companion_knot(c);
    const int n = 2 * c + 12;
    ASSERT_EQ(ncomps, 1);
    ASSERT_EQ(nbeads, n);
    EXPECT_TRUE(comps[0].closed);

    // Before the joints are rounded off.
    std::vector<Vector> plain(n);
    for (int i = 0; i < c; ++i) {
        plain[i] = Vector{(double)i, 1, 0};
        plain[c + 12 + i] = Vector{(double)(c - 1 - i), -1, 0};
    }
    const int order[12] = {0, 2, 4, 6, 8, 10, 11, 9, 7, 5, 3, 1};
    for (int j = 0; j < 12; ++j)
        plain[c + j] = clasp[order[j]];
    const double w[3] = {3.0 / 8, 2.0 / 8, 1.0 / 8};
    std::vector<Vector> want = plain;
    for (int k = 0; k < 3; ++k) {
        Vector d;
        sub_vector(d, want[n - 1 - k], want[k]);
        mult_vector(d, w[k], d);
        add_vector(want[k], want[k], d);
        sub_vector(want[n - 1 - k], want[n - 1 - k], d);
        sub_vector(d, want[n / 2 - 1 - k], want[n / 2 + k]);
        mult_vector(d, w[k], d);
        add_vector(want[n / 2 + k], want[n / 2 + k], d);
        sub_vector(want[n / 2 - 1 - k], want[n / 2 - 1 - k], d);
    }
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(distance_vector(beads[i], want[i]), 0, 1e-12) << i;
    // Away from the joints the beads are the lines' and the clasp's own.
    for (int i : {3, 4, c - 1, c, c + 1, c + 2, c + 9, c + 10, c + 11, c + 12, n - 4})
        EXPECT_TRUE(equal_vector(beads[i], plain[i])) << i;
    // The first joint pulls bead 0 three eighths of the way to the last bead.
    EXPECT_NEAR(beads[0].y, 1 - 0.75, 1e-12);
}

TEST_F(SatelliteTest, SingleClosedComponentOverAllBeads)
{
    make_link({{line_beads(5), 0}, {line_beads(4, 3), 1}, {line_beads(3, 6), 0}});
    make_single_closed_component();
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(comps[0].first, 0);
    EXPECT_EQ(comps[0].last, 11);
    EXPECT_TRUE(comps[0].closed);
    for (int b = 0; b < 12; ++b) {
        EXPECT_EQ(next_bead[b], (b + 1) % 12);
        EXPECT_EQ(prev_bead[b], (b + 11) % 12);
    }
}

std::vector<std::string> scratch_names()
{
    char name[1024];
    temporary_file_name(name, sizeof name);
    std::string folder = name;
    folder = folder.substr(0, folder.rfind('/'));
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Through the real sweep: each component of a link alone, its satellite in
// a temporary file, the files appended in order and removed afterwards.
TEST_F(SatelliteTest, LinksGoThroughTemporaryFilesAndLeaveNone)
{
    companion_sweep_point = saved_point;
    params.verbose = 0;
    struct Case {
        const char* type;
        std::vector<int> sizes;  // beads per component after
    };
    const Case cases[] = {
        {"double", {12, 12, 20, 20, 16, 16}},
        {"cable", {24, 40, 32}},
        {"companion", {36, 52, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        make_closed_link({circle_beads(12, 8), circle_beads(20, 4, 5), circle_beads(16, 2, -5)});
        std::vector<std::string> before = scratch_names();
        testing::internal::CaptureStdout();
        cmd_companion(c.type);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(ncomps, (int)c.sizes.size());
        for (int k = 0; k < ncomps; ++k) {
            EXPECT_EQ(comps[k].last - comps[k].first + 1, c.sizes[k]) << k;
            EXPECT_TRUE(comps[k].closed) << k;
        }
        EXPECT_EQ(scratch_names(), before);
    }
}

}  // namespace

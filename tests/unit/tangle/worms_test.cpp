// Worms: the shape of the default worm, links measured into worms and
// embedded back onto their beads, angles read back from frames, the edit
// tool's angles, and WORM sections through a save and a load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/media/export_helpers.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "knot/load_save.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/worms.h"

namespace {

// Runs worm commands as text on the program's global beads and components, then checks the worms,
// the beads they are embedded on and the sections they are saved as. A worm holds one segment for
// each edge, so n segments give n + 1 beads. The "worm" command draws segments from the
// distributions and embeds them as beads, while "worm current" measures existing beads back into
// segments. These globals outlive a test, so SetUp gives them fixed values and TearDown empties
// the worms and the arena again.
class WormsTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        params.verbose = 0;
        // A constant clock keeps the time from making two saves differ; the save and load test
        // compares two files byte for byte.
        knot_file_clock = [] { return (int64_t)1700000000; };
        nbeads = ncomps = 0;
        forget_kept_sections(nullptr);
        worm_free_all();
        worm_number_distribution = {20, 0};
        worm_edge_distribution = {1, 0};
        // These are degrees, while a segment holds radians: an untouched angle reads back as 30 *
        // pi / 180. The zero beside each number means no spread.
        worm_theta_distribution = worm_phi_distribution = worm_tau_distribution = {30, 0};
    }
    void TearDown() override
    {
        worm_free_all();
        nbeads = ncomps = 0;
    }

    // The result is what the line printed, so comparing it with an empty string checks that the
    // command had no complaint.
    static std::string run(const char* line)
    {
        return said_by([&] { execute_command_text(line); });
    }

    static std::vector<Vector> all_beads()
    {
        return std::vector<Vector>(beads, beads + nbeads);
    }

    // The beads of one component from points; closed or open.
    static void add_component(const std::vector<Vector>& points, bool closed)
    {
        // The points go in behind the last counted bead before append_component runs, since that
        // call is told only how many there are.
        for (size_t k = 0; k < points.size(); ++k)
            beads[nbeads + (int)k] = points[k];
        append_component((int)points.size(), closed);
    }
};

double edge_length(int a, int b)
{
    return distance_vector(beads[a], beads[b]);
}

// Dividing by both lengths leaves the angle alone, whatever the edges measure. Bead b needs a
// neighbour on both sides in the same component, and neither edge may have length zero.
double bend_cosine(int b)
{
    Vector d1, d2;
    sub_vector(d1, beads[b], beads[b - 1]);
    sub_vector(d2, beads[b + 1], beads[b]);
    return dot_vector(d1, d2) / (length_vector(d1) * length_vector(d2));
}

TEST_F(WormsTest, TheDefaultWormHasUnitEdgesAndEqualBends)
{
    EXPECT_EQ(run("worm"), "");
    ASSERT_EQ(worm_count(), 1);
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 21);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_TRUE(worms_present());
    for (int b = 0; b + 1 < nbeads; ++b)
        EXPECT_NEAR(edge_length(b, b + 1), 1, 1e-12) << b;
    // With theta and phi at 30 degrees the expected cosine is cos 30 squared, 0.75, a bend of
    // about 41.4 degrees. The two end beads are left out because they have one edge each.
    for (int b = 1; b + 1 < nbeads; ++b)
        EXPECT_NEAR(std::acos(bend_cosine(b)), std::acos(0.75), 1e-12) << b;
    // the segments know their beads, and the first bead is the origin
    const Worm* worm = worm_at(0);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(worm->segments[k].bead, k);
        EXPECT_EQ(worm_find_segment(k), &worm->segments[k]);
    }
    // Bead 20 ends the last edge and starts none, so it belongs to no segment.
    EXPECT_EQ(worm_find_segment(20), nullptr);
    EXPECT_EQ(beads[0].x, 0);
    run("worm 1 2 3");
    ASSERT_EQ(ncomps, 2) << "every worm is embedded again, in list order";
    EXPECT_EQ(comps[1].first, 21);
    EXPECT_EQ(beads[21].x, 1);
    EXPECT_EQ(beads[21].z, 3);
}

TEST_F(WormsTest, CurrentLeavesEveryBeadInPlace)
{
    struct Case {
        const char* what;
        void (*make)();
    } cases[] = {
        {"the default worm", [] { execute_command_text("worm"); }},
        {"worms of spread angles and lengths",
         [] {
             // A fixed seed makes the spread angles and lengths the same on each run.
             sRand(7);
             execute_command_text("worm number 60 0");
             execute_command_text("worm theta 40 90");
             execute_command_text("worm phi 10 120");
             execute_command_text("worm tau -20 180");
             execute_command_text("worm edge 1 0.4");
             execute_command_text("worm 0 0 0");
             execute_command_text("worm -3 1 2");
         }},
        {"an open lattice staircase of right angles",
         [] {
             // Each unit edge turns a quarter from the one before, in changing directions. A
             // quarter turn is the limit that the frame test below keeps phi away from when it
             // compares angles.
             add_component({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1},
                            {2, 2, 0}, {2, 1, 0}, {3, 1, 0}, {3, 1, -1}, {3, 0, -1}},
                           false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once for the whole test, not once per case. Without this call
        // the second case would start with the first one's beads, and its spreads would carry on
        // into the third.
        SetUp();
        said_by(c.make);
        // The loop over the beads would pass without checking anything if a case had made none.
        ASSERT_GT(nbeads, 2);
        std::vector<Vector> before = all_beads();
        int components = ncomps;
        EXPECT_EQ(run("worm current"), "");
        ASSERT_EQ(nbeads, (int)before.size());
        EXPECT_EQ(ncomps, components);
        EXPECT_EQ(worm_count(), components);
        for (int b = 0; b < nbeads; ++b) {
            EXPECT_NEAR(beads[b].x, before[(size_t)b].x, 1e-9) << b;
            EXPECT_NEAR(beads[b].y, before[(size_t)b].y, 1e-9) << b;
            EXPECT_NEAR(beads[b].z, before[(size_t)b].z, 1e-9) << b;
        }
    }
}

TEST_F(WormsTest, AClosedComponentBecomesAnOpenChainEndingOnItsFirstBead)
{
    // a closed lattice rectangle of 10 beads, and a closed circle beside it
    add_component({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {2, 2, 0},
                   {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
                  true);
    std::vector<Vector> circle;
    for (int k = 0; k < 7; ++k)
        circle.push_back({5 + std::cos(k * 2 * M_PI / 7), std::sin(k * 2 * M_PI / 7), 0.5});
    add_component(circle, true);
    std::vector<Vector> before = all_beads();
    EXPECT_EQ(run("worm current"), "");
    ASSERT_EQ(worm_count(), 2);
    EXPECT_EQ(worm_at(0)->segments.size(), 10u);
    EXPECT_EQ(worm_at(1)->segments.size(), 7u);
    ASSERT_EQ(ncomps, 2);
    // The 10 edges of the rectangle give 11 beads and the 7 of the circle give 8, which makes 19
    // and starts the second component at 11.
    EXPECT_EQ(nbeads, 19);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_EQ(comps[1].first, 11);
    // The first worm gained a bead, so beads of the circle sit one higher than before: new 11 is
    // old 10 and new 17 is old 16. Beads 10 and 18 are the added ends.
    struct Check {
        int bead;
        Vector at;
    } checks[] = {{0, before[0]},  {4, before[4]},   {9, before[9]}, {10, before[0]},
                  {11, before[10]}, {17, before[16]}, {18, before[10]}};
    for (const Check& c : checks) {
        EXPECT_NEAR(distance_vector(beads[c.bead], c.at), 0, 1e-9) << c.bead;
    }
}

TEST_F(WormsTest, AnglesReadFromTheFramesEmbedAgain)
{
    sRand(3);
    run("worm number 200 0");
    run("worm theta 0 100");
    run("worm phi 0 100");
    run("worm tau 0 100");
    run("worm");
    Worm* worm = worm_at(0);
    ASSERT_NE(worm, nullptr);
    // This has to be a copy, because worm_angles_from_frames overwrites the angles in the worm
    // itself.
    std::vector<WormSegment> embedded = worm->segments;
    worm_angles_from_frames(*worm);
    // within their ranges the signed angles come back as they were given
    for (size_t k = 0; k < embedded.size(); ++k) {
        const WormSegment &a = embedded[k], &b = worm->segments[k];
        // Outside these ranges another set of angles can describe the same turn, so the values
        // need not agree. The segments skipped here are still covered by the comparison of
        // positions after the rebuild.
        if (std::fabs(a.phi) < M_PI / 2 - 1e-3 && std::fabs(a.theta) < M_PI &&
            std::fabs(a.tau) < M_PI) {
            EXPECT_NEAR(b.theta, a.theta, 1e-9) << k;
            EXPECT_NEAR(b.phi, a.phi, 1e-9) << k;
            EXPECT_NEAR(b.tau, a.tau, 1e-9) << k;
        }
    }
    std::vector<Vector> before = all_beads();
    worm_rebuild_all();
    for (int b = 0; b < nbeads; ++b)
        EXPECT_NEAR(distance_vector(beads[b], before[(size_t)b]), 0, 1e-9) << b;
}

TEST_F(WormsTest, TheEditToolTurnsOneSegmentOrEveryLaterOne)
{
    run("worm");
    WormSegment* s = worm_find_segment(5);
    ASSERT_NE(s, nullptr);
    // A last argument of 0 changes this segment alone, so segment 6 keeps its 30 degrees.
    worm_set_segment_angle(s, 1, 0.5, 0);
    EXPECT_DOUBLE_EQ(worm_segment_angle(s, 1), 0.5);
    EXPECT_DOUBLE_EQ(worm_find_segment(6)->phi, 30 * M_PI / 180);
    // A last argument of 1 carries the angle on to the end of the worm, here segments 5 to 19, and
    // leaves segment 4 as it was.
    worm_set_segment_angle(s, 2, 1.25, 1);
    for (int b = 5; b < 20; ++b)
        EXPECT_DOUBLE_EQ(worm_segment_angle(worm_find_segment(b), 2), 1.25) << b;
    EXPECT_DOUBLE_EQ(worm_find_segment(4)->tau, 30 * M_PI / 180);
    EXPECT_DOUBLE_EQ(worm_segment_angle(s, 0), 30 * M_PI / 180);
    // the beads follow only when the worms are rebuilt
    Vector end = beads[20];
    worm_rebuild_all();
    EXPECT_GT(distance_vector(end, beads[20]), 0.1);
}

// The bytes of the worms' sections as the knot file's writer puts them.
std::string worm_section_bytes()
{
    return written_by(worm_write_sections);
}

uint32_t be32(const std::string& bytes, size_t at)
{
    // The cast to unsigned char comes first because char may be signed: a byte 0x80 would
    // otherwise widen to 0xffffff80 and spill into the higher bytes of the result.
    auto b = [&](size_t i) { return (uint32_t)(unsigned char)bytes[at + i]; };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

TEST_F(WormsTest, EachWormIsOneSectionCountingVersionAndSegments)
{
    EXPECT_EQ(worm_section_bytes(), "") << "nothing without worms";
    run("worm number 3 0");
    run("worm 1 2 3");
    run("worm number 1 0");
    run("worm");
    std::string bytes = worm_section_bytes();
    // Behind the 8 bytes of name and length, three segments take 64: 4 for the version, 12 for the
    // origin and 3 x 16. The length field says 52 because it leaves out the origin. One segment
    // takes 32 and says 20.
    ASSERT_EQ(bytes.size(), 8u + 64 + 8 + 32);
    EXPECT_EQ(bytes.substr(0, 4), "WORM");
    EXPECT_EQ(be32(bytes, 4), 52u) << "4 + 16k for 3 segments";
    EXPECT_EQ(be32(bytes, 8), 0u) << "version";
    EXPECT_EQ(be32(bytes, 12), 0x3f800000u) << "x = 1";
    EXPECT_EQ(be32(bytes, 20), 0x40400000u) << "z = 3";
    EXPECT_EQ(be32(bytes, 24), 0x3f800000u) << "edge 1";
    EXPECT_EQ(bytes.substr(72, 4), "WORM");
    EXPECT_EQ(be32(bytes, 76), 20u);
}

TEST_F(WormsTest, WormsSurviveASaveAndALoadByteForByte)
{
    TestFolder folder;
    params.sformat = 0;
    sRand(11);
    run("worm number 12 3");
    run("worm theta 10 40");
    run("worm edge 0.8 0.2");
    run("worm");
    run("worm 2 -1 0.5");
    ASSERT_EQ(worm_count(), 2);
    std::vector<size_t> counts = {worm_at(0)->segments.size(), worm_at(1)->segments.size()};
    std::string first = folder.path("first.k"), second = folder.path("second.k");
    ASSERT_EQ(save_link(first.c_str(), 1), 1);
    // Squish removes both the worms and their components, so whatever is found after the load came
    // from the file.
    run("worm squish");
    EXPECT_EQ(worm_count(), 0);
    EXPECT_EQ(ncomps, 0);
    ASSERT_EQ(load_link(first.c_str(), first.c_str(), 1), 1);
    ASSERT_EQ(worm_count(), 2);
    EXPECT_EQ(worm_at(0)->segments.size(), counts[0]);
    EXPECT_EQ(worm_at(1)->segments.size(), counts[1]);
    EXPECT_FLOAT_EQ((float)worm_at(1)->origin.x, 2);
    EXPECT_EQ(kept_section_count("WORM"), 0) << "the worms took their sections over";
    ASSERT_EQ(save_link(second.c_str(), 1), 1);
    std::string a = read_file(first), b = read_file(second);
    // Two files that could not be read would compare equal as empty strings.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("WORM"), std::string::npos);
    // a file without worms frees them
    run("worm squish");
    run("worm");
    std::string plain = folder.path("plain.k");
    // Freeing the worms leaves their beads in place, so the file saved next holds a link but no
    // worm. The worm made after it gives the load something to free.
    worm_free_all();
    ASSERT_EQ(save_link(plain.c_str(), 1), 1);
    run("worm");
    ASSERT_EQ(load_link(plain.c_str(), plain.c_str(), 1), 1);
    EXPECT_EQ(worm_count(), 0);
    EXPECT_FALSE(worms_present());
}

TEST_F(WormsTest, SectionsThatCannotBeWormsAreRefused)
{
    TestFolder folder;
    const std::string header = std::string("Quorvane 1.0  \f\n");
    auto be = [](uint32_t v) {
        return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    };
    // A good length is 4 + 16k with k at least 1. The last case asks for maxbeads segments, which
    // need one bead more than there is room for.
    struct Case {
        const char* what;
        uint32_t length;
        const char* said;
    } cases[] = {
        {"no segment", 4, "bad length (4) in WORM section"},
        {"short of one segment", 16, "bad length (16) in WORM section"},
        {"more beads than the capacity", 4 + 16u * (uint32_t)maxbeads, "bad length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A worm is there before the load, so a count of 0 afterwards shows that a refused file
        // does not leave the old one standing.
        run("worm");
        // The body is the same in each case, a version, an origin and one segment, so the length
        // field alone decides the refusal.
        std::string bytes = header + "WORM" + be(c.length) + be(0) + std::string(12, '\0') +
                            std::string(16, '\0') + "endf";
        std::string path = folder.write("bad.k", bytes);
        std::string out = said_by([&] { EXPECT_EQ(load_link(path.c_str(), path.c_str(), 1), 0); });
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(worm_count(), 0);
    }
}

}  // namespace

// Aggregation: seeds from the link's edges, the sticking test (long seed
// segments included), walkers restarting just outside the aggregate, walks
// kept in the plane in 2d mode, growth from a point seed, and what init and
// the reset step leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "construct/dla.h"
#include "knot/arena.h"
#include "knot/kernels.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/reset.h"

namespace {

class Dla : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        vector_uniform_hook = rand_uniform;  // as start-up sets it: one generator for all
        printed_by_lines({"dla init", "dla luxo off"});
    }
    void TearDown() override { printed_by_line("dla init"); }
};

// Walkers at these points: the link of one open component through them,
// taken as walkers.
void walkers_at(const std::vector<Vector>& points)
{
    make_link({{points, 0}});
    printed_by_line("dla points knot");
    ASSERT_EQ(nbeads, 0);
    ASSERT_EQ(dla_walkers().size(), points.size());
}

TEST_F(Dla, SeedFromTheLinkTakesEveryEdgeAndDeletesTheLink)
{
    struct Case {
        std::vector<Piece> link;
        int segments;
    };
    const Case cases[] = {
        {{{trefoil_beads(80), 1}}, 80},
        {{{line_beads(6), 0}}, 5},                               // open: one edge fewer
        {{{square_beads(2), 1}, {line_beads(3, 5), 0}}, 4 + 2},  // components in order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        printed_by_line("dla init");
        make_link(c.link);
        // The edges, component by component: a closed one's last bead joins its first.
        std::vector<std::pair<Vector, Vector>> edges;
        for (int k = 0; k < ncomps; ++k)
            for (int b = comps[k].first; b <= comps[k].last; ++b) {
                if (b < comps[k].last)
                    edges.push_back({beads[b], beads[b + 1]});
                else if (comps[k].closed)
                    edges.push_back({beads[b], beads[comps[k].first]});
            }
        ASSERT_EQ((int)edges.size(), c.segments);
        EXPECT_EQ(printed_by_line("dla seed knot"), "");
        EXPECT_EQ(nbeads, 0);
        EXPECT_EQ(ncomps, 0);
        EXPECT_TRUE(dla_shown());
        const std::vector<DlaSegment>& s = dla_segments();
        ASSERT_EQ(s.size(), edges.size());
        double radius = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            EXPECT_TRUE(equal_vector(s[k].a, edges[k].first)) << k;
            EXPECT_TRUE(equal_vector(s[k].b, edges[k].second)) << k;
        }
        for (const DlaSegment& d : s) {
            Vector m;
            midpoint_vector(m, d.a, d.b);
            EXPECT_TRUE(equal_vector(d.middle, m));
            EXPECT_EQ(d.parent, -1);
            EXPECT_EQ(d.depth, 0);
            radius = std::max(radius, length_vector(m));
        }
        EXPECT_DOUBLE_EQ(dla_radius(), radius);
    }
}

// One walker tried against the seed (-5,0,0)-(5,0,0) and a point seed at
// (0,3,0), threshold 0.1.
TEST_F(Dla, AWalkerSticksWithinTheThresholdOfAnySegment)
{
    struct Case {
        Vector walker;
        bool sticks;
        Vector from;  // the new segment's start: the nearest point
    };
    const Case cases[] = {
        {{0.02, 0.05, 0}, true, {0.02, 0, 0}},   // by the middle
        {{3, 0.05, 0}, true, {3, 0, 0}},         // far from the middle of the long seed
        {{-4.97, 0, 0.09}, true, {-4.97, 0, 0}}, // near its end
        {{5.05, 0, 0.05}, true, {5, 0, 0}},      // past its end, within reach of the end
        {{3, 0.11, 0}, false, {}},               // just outside the threshold
        {{5.2, 0, 0}, false, {}},                // beyond the end
        {{0, 2.95, 0}, true, {0, 3, 0}},         // by the point seed
        {{0, 2.5, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walker.x << " " << c.walker.y << " " << c.walker.z);
        printed_by_lines({"dla init", "dla seed -5 0 0 5 0 0", "dla seed 0 3 0"});
        walkers_at({c.walker});
        ASSERT_DOUBLE_EQ(dla_radius(), 3);
        dla_check_walker(0);
        const std::vector<DlaSegment>& s = dla_segments();
        if (!c.sticks) {
            EXPECT_EQ(s.size(), 2u);
            EXPECT_TRUE(equal_vector(dla_walkers()[0], c.walker));
            continue;
        }
        ASSERT_EQ(s.size(), 3u);
        EXPECT_NEAR(distance_vector(s[2].a, c.from), 0, 1e-12);
        EXPECT_TRUE(equal_vector(s[2].b, c.walker));
        EXPECT_EQ(s[2].depth, 0);
        // Restarted on the sphere just outside the aggregate.
        EXPECT_NEAR(length_vector(dla_walkers()[0]), dla_radius() * 1.08, 1e-9);
    }
}

TEST_F(Dla, WithoutSeedsWalkersMoveAndNothingSticks)
{
    walkers_at(circle_beads(20, 0.01));
    std::vector<Vector> start = dla_walkers();
    sRand(3);
    printed_by_line("dla 50");
    EXPECT_TRUE(dla_segments().empty());
    const std::vector<Vector>& now = dla_walkers();
    int moved = 0;
    for (size_t j = 0; j < now.size(); ++j) {
        moved += !equal_vector(now[j], start[j]);
        // 50 steps of at most 0.05.
        EXPECT_LE(distance_vector(now[j], start[j]), 50 * 0.05 + 1e-12);
    }
    EXPECT_EQ(moved, 20);
}

// The walkers after so many passes from the same start and generator state.
std::vector<Vector> after_passes(const std::vector<Vector>& start, int passes)
{
    printed_by_line("dla points clear");
    walkers_at(start);
    sRand(4);
    dla_run(passes);
    return dla_walkers();
}

TEST_F(Dla, AnIntegerWordIsAPassCount)
{
    const std::vector<Vector> start = circle_beads(6, 2);
    struct Case {
        const char* line;
        int passes;
    };
    const Case cases[] = {
        {"dla 2", 2},  // not 2d, which "2" begins
        {"dla 7", 7},
        {"dla", 1000},
        {"dla 0", 0},
        {"dla -3", 0},
        {"dla \\pdstep", 1},  // a parameter's value
        {"dla yes", 1},  // a word read as 1, after every keyword was tried
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Vector> expected = after_passes(start, c.passes);
        printed_by_line("dla points clear");
        walkers_at(start);
        sRand(4);
        EXPECT_EQ(printed_by_line(c.line), "");
        ASSERT_EQ(dla_walkers().size(), expected.size());
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_TRUE(equal_vector(dla_walkers()[j], expected[j])) << j;
        EXPECT_FALSE(dla_2d());
    }
}

TEST_F(Dla, GrowsFromAPointSeed)
{
    printed_by_line("dla seed 0 0 0");
    ASSERT_EQ(dla_segments().size(), 1u);
    EXPECT_DOUBLE_EQ(dla_radius(), 0);
    walkers_at(circle_beads(40, 0.3));
    sRand(1);
    printed_by_line("dla 100");
    const std::vector<DlaSegment>& s = dla_segments();
    ASSERT_GT(s.size(), 1u);
    // Each new segment starts within the threshold of the aggregate grown
    // before it, and ends at the walker that stuck.
    for (size_t k = 1; k < s.size(); ++k) {
        double nearest = 1e9;
        for (size_t i = 0; i < k; ++i) {
            nearest = std::min(nearest, point_segment_distance(s[k].a, s[i].a, s[i].b));
        }
        EXPECT_LT(distance_vector(s[k].a, s[k].b), 0.1) << k;
        EXPECT_LT(nearest, 1e-9) << k << ": starts on the aggregate";
    }
    double radius = 0;
    for (const DlaSegment& d : s)
        radius = std::max(radius, length_vector(d.middle));
    EXPECT_DOUBLE_EQ(dla_radius(), radius);
}

TEST_F(Dla, TwoDimensionalWalksStayInTheirPlanes)
{
    printed_by_lines({"dla seed 0 0 0", "dla 2d 1"});
    ASSERT_TRUE(dla_2d());
    // Walkers off the plane keep their heights; restarts lie in z = 0.
    std::vector<Vector> start = circle_beads(30, 0.12, 0.04);
    walkers_at(start);
    sRand(9);
    printed_by_line("dla 400");
    int restarted = 0;
    for (const Vector& p : dla_walkers()) {
        EXPECT_TRUE(p.z == 0.04 || p.z == 0) << p.z;
        restarted += p.z == 0;
    }
    EXPECT_GT(restarted, 0);
    for (size_t k = 1; k < dla_segments().size(); ++k)
        EXPECT_TRUE(dla_segments()[k].b.z == 0.04 || dla_segments()[k].b.z == 0);
    printed_by_line("dla compact");
    for (const Vector& p : dla_walkers())
        EXPECT_LE(std::hypot(p.x, p.y), dla_radius() * 1.08 + 1e-12);
}

TEST_F(Dla, CompactBringsFarWalkersBack)
{
    printed_by_line("dla seed 0 0 0 2 0 0");
    walkers_at({{0.5, 0.5, 0}, {30, 0, 0}, {0, -40, 5}});
    printed_by_line("dla compact");
    const std::vector<Vector>& w = dla_walkers();
    EXPECT_TRUE(equal_vector(w[0], Vector{0.5, 0.5, 0})) << "inside the radius: stays";
    EXPECT_NEAR(length_vector(w[1]), 1.08, 1e-12);
    EXPECT_NEAR(length_vector(w[2]), 1.08, 1e-12);
}

TEST_F(Dla, InitAndTheResetStepKeepOnlyTheDisplayFlags)
{
    auto grow = [] {
        make_square_link(2);
        printed_by_lines({"dla seed knot", "dla threshold 0.3", "dla stepsize 0.2", "dla 2d 1",
                          "dla luxo on"});
        walkers_at({{1, 1, 0}});
        ASSERT_EQ(dla_segments().size(), 4u);
    };
    void (*reset_step_run)() = nullptr;
    for (int i = 0; i < reset_step_count(); ++i)
        if (std::string(reset_step(i).name) == "aggregation")
            reset_step_run = reset_step(i).run;
    ASSERT_NE(reset_step_run, nullptr) << "reset clears the aggregate";
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way ? "reset step" : "dla init");
        grow();
        params.dirty = 0;
        testing::internal::CaptureStdout();
        if (way)
            reset_step_run();
        else
            execute_command_text("dla init");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no announcement";
        EXPECT_TRUE(dla_segments().empty());
        EXPECT_TRUE(dla_walkers().empty());
        EXPECT_EQ(dla_radius(), 0);
        EXPECT_EQ(dla_threshold(), 0.1);
        EXPECT_EQ(dla_stepsize(), 0.05);
        EXPECT_FALSE(dla_2d());
        EXPECT_TRUE(dla_luxo());
        EXPECT_TRUE(dla_shown());
        EXPECT_EQ(params.dirty, 1);
    }
    EXPECT_EQ(printed_by_line("dla luxo off"), "");
    testing::internal::CaptureStdout();
    dla_reset(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DLA threshold is 0.100000\nDLA stepsize is 0.050000\n");
}

}  // namespace

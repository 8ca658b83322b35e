// Bead placement on a fixed ray straight down the z axis, without a window:
// the first bead of a component below or above the beads near its ray,
// a crossing of the new edge alone (both its beads pushed past the strand),
// crossings of the new and the previous edge (a riser bead above the
// previous one), the level after a crossing, and the beads taken back when
// they would come too close; then the arena check's failures.
#include "ui/sketch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tests/support/test_links.h"

namespace {

constexpr double ALPHA = 0.4, CLOSE = 0.12;
constexpr double LIFT = 1.1 * CLOSE;  // 0.132
constexpr double JITTER = 0.001 * CLOSE + 1e-12;

Vector at(double x, double y, double z)
{
    return Vector{x, y, z};
}

// n + 1 beads from a to b.
std::vector<Vector> strand(const Vector& a, const Vector& b, int n)
{
    std::vector<Vector> v;
    for (int i = 0; i <= n; ++i) {
        double t = (double)i / n;
        v.push_back(at(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)));
    }
    return v;
}

struct PlaceCase {
    const char* name;
    std::vector<Piece> strands;   // the link before the drawing
    std::vector<Vector> drawn;    // the component being drawn, before the new bead
    int over;
    double x, y;                  // the ray's foot
    int beads_added;              // to the drawn component (0: taken back)
    int level;                    // what place_bead returns
    std::vector<double> drawn_z;  // the drawn component's heights afterwards
};

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        params.alpha = ALPHA;
        params.close = CLOSE;
        params.Debug = 0;
        sketching = 1;
    }
    void TearDown() override { sketching = 0; sketch_count = 0; }
};

TEST_F(Placement, OnAFixedRay)
{
    const double d = ALPHA;
    const Piece under_strand{strand(at(0, -2.25, -d), at(0, 1.75, -d), 8), 0};  // along y at x = 0
    const Piece over_strand{strand(at(0, -2.25, d), at(0, 1.75, d), 8), 0};
    const Piece across_at_y1{strand(at(0.6, 1, -d), at(1.6, 1, -d), 4), 0};  // along x at y = 1
    const PlaceCase cases[] = {
        {"a first bead on its level with nothing near", {under_strand}, {}, 0, 1, 0, 1, 0, {-d}},
        {"a first bead under the beads near its ray", {under_strand}, {}, 0, 0, 0.25, 1, 0,
         {-d - LIFT}},
        {"a first bead over the beads near its ray", {under_strand}, {}, 1, 0, 0.25, 1, 1, {d}},
        {"a first bead over an over strand", {over_strand}, {}, 1, 0, 0.25, 1, 1, {d + LIFT}},
        {"no crossing: the level stays", {under_strand}, {at(0.5, 0, -d)}, 0, 1.5, 0, 1, 0,
         {-d, -d}},
        {"under an under strand: both beads pushed below it, the level flips", {under_strand},
         {at(-1, 0, -d)}, 0, 1, 0, 1, 1, {-d - LIFT, -d - LIFT}},
        {"over an under strand: nothing to lift, the level flips", {under_strand},
         {at(-1, 0, d)}, 1, 1, 0, 1, 0, {d, d}},
        {"over an over strand: both beads lifted above it", {over_strand}, {at(-1, 0, d)}, 1, 1,
         0, 1, 0, {d + LIFT, d + LIFT}},
        {"the new and the previous edge cross: a riser above the previous bead",
         {under_strand, across_at_y1}, {at(-1, 0, -d), at(1, 0, -d)}, 0, 1, 2, 2, 1,
         {-d, -d, -d - LIFT, -d - LIFT}},
        {"a riser too close to a strand: both new beads are taken back",
         {under_strand, across_at_y1, {{at(0.9, 0.05, -d - 0.07), at(0.95, 0.05, -d - 0.07)}, 0}},
         {at(-1, 0, -d), at(1, 0, -d)}, 0, 1, 2, 0, 0, {-d, -d}},
        {"a bead too close to a strand's end is taken back",
         {{strand(at(0.5, 0.05, -d), at(0.5, 3, -d), 6), 0}}, {at(-1, 0, -d)}, 0, 1, 0, 0, 0,
         {-d}},
        {"taken back after a lift: the previous bead comes down again",
         {under_strand, {strand(at(0.5, 0.05, -d - LIFT), at(0.5, 1, -d - LIFT), 2), 0}},
         {at(-1, 0, -d)}, 0, 1, 0, 0, 0, {-d}},
    };
    for (const PlaceCase& c : cases) {
        std::vector<Piece> link = c.strands;
        std::vector<Vector> drawn = c.drawn;
        drawn.push_back(at(0, 0, 0));  // the new bead as new_sketch_bead appends it
        link.push_back(Piece{drawn, 0});
        make_link(link);
        sketch_count = (int)drawn.size();
        int beads_before = nbeads;
        int level = place_bead_on_ray(c.over, at(c.x, c.y, 10), at(0, 0, 1));
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(nbeads, beads_before - 1 + c.beads_added) << c.name;
        ASSERT_EQ(comps[ncomps - 1].last - comps[ncomps - 1].first + 1, (int)c.drawn_z.size())
            << c.name;
        EXPECT_EQ(sketch_count, (int)c.drawn_z.size()) << c.name;
        for (size_t k = 0; k < c.drawn_z.size(); ++k)
            EXPECT_NEAR(beads[comps[ncomps - 1].first + (int)k].z, c.drawn_z[k], JITTER)
                << c.name << ", bead " << k;
        if (c.beads_added > 0) {
            const Vector& p = beads[nbeads - 1];
            EXPECT_NEAR(p.x, c.x, JITTER) << c.name;
            EXPECT_NEAR(p.y, c.y, JITTER) << c.name;
        }
        EXPECT_TRUE(sketch_arena_consistent()) << c.name;
    }
}

// A perspective ray meets the level where it crosses it, not below its origin.
TEST_F(Placement, SlantedRayMeetsTheLevel)
{
    make_link({{{at(0, 0, 0)}, 0}});
    sketch_count = 1;
    place_bead_on_ray(1, at(0, 0, 8.4), at(0.6, 0, 0.8));
    EXPECT_NEAR(beads[0].x, -6, 1e-9);
    EXPECT_NEAR(beads[0].z, ALPHA, 1e-9);
}

// A bead past the capacity grows the arena, as constructions do; the slot
// just past the beads in use (the edit tools' anchor) is never written.
TEST_F(Placement, ANewBeadGrowsTheArena)
{
    make_link({{line_beads(3), 1}});
    const int capacity = maxbeads;
    make_link({{line_beads(capacity), 1}});
    ASSERT_EQ(maxbeads, capacity);
    sketch_count = 0;
    testing::internal::CaptureStdout();
    new_sketch_bead(0, 100, 100);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("Too many beads"), std::string::npos) << said;
    EXPECT_GT(maxbeads, capacity + 1);
    EXPECT_EQ(nbeads, capacity + 1);
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(sketch_count, 1);
    EXPECT_TRUE(sketch_arena_consistent());
    // The same point again is ignored.
    new_sketch_bead(0, 105, 100);
    EXPECT_EQ(nbeads, capacity + 1);
}

TEST(SketchCheck, FindsBrokenLinksAndRanges)
{
    struct Case {
        const char* name;
        void (*spoil)();
        bool passes;
    };
    const Case cases[] = {
        {"a sound link", [] {}, true},
        {"no beads and no components", [] { nbeads = ncomps = 0; }, true},
        {"a next link out of order", [] { next_bead[1] = 3; }, false},
        {"a prev link out of order", [] { prev_bead[2] = 0; }, false},
        {"a ring that does not close", [] { next_bead[3] = 3; }, false},
        {"a ring whose first bead does not point back", [] { prev_bead[0] = 0; }, false},
        {"the first component after bead 0", [] { comps[0].first = 1; }, false},
        {"a gap between components", [] { comps[1].first = 5; }, false},
        {"the last component short of the last bead", [] { ++nbeads; }, false},
        {"a component ending before it starts", [] { comps[1].last = comps[1].first - 1; },
         false},
        {"beads without components", [] { ncomps = 0; }, false},
    };
    // The dump lists each bead's links and each component's range.
    make_link({{line_beads(2), 1}});
    next_bead[0] = 0;
    params.Debug = 1;
    testing::internal::CaptureStdout();
    sketch_check("dump");
    std::string dump = testing::internal::GetCapturedStdout();
    params.Debug = 0;
    EXPECT_NE(dump.find("number of beads = 2.\n1 <-- 0 --> 0\n0 <-- 1 --> 0\n"
                        "number of components = 1.\ncomponent 0:  first 0, last 1\n"),
              std::string::npos)
        << dump;
    for (const Case& c : cases) {
        make_link({{line_beads(4), 1}, {line_beads(3, 2), 0}});
        c.spoil();
        EXPECT_EQ(sketch_arena_consistent(), c.passes) << c.name;
        params.Debug = 1;
        testing::internal::CaptureStdout();
        bool reported = sketch_check("table");
        std::string out = testing::internal::GetCapturedStdout();
        params.Debug = 0;
        EXPECT_EQ(reported, c.passes) << c.name;
        EXPECT_NE(out.find("Sketching, checking stuff (table) "), std::string::npos) << c.name;
        if (c.passes) {
            EXPECT_NE(out.find("ok.\n"), std::string::npos) << c.name;
        } else {
            EXPECT_NE(out.find("Failing sketching check at table.\n"), std::string::npos) << c.name;
            EXPECT_NE(out.find("number of beads = "), std::string::npos) << c.name;
            EXPECT_NE(out.find("number of components = "), std::string::npos) << c.name;
        }
    }
    // Without Debug nothing is checked or said.
    make_link({{line_beads(4), 1}});
    next_bead[0] = 2;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sketch_check("quiet"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace

// The DNA looping model: loops of prescribed length, the edge counts, the
// geometry of one trial, and what a found pair always satisfies: loops of
// the right edge counts, outside the sphere with their ends on it, of their
// target lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_commands.h"
#include "tests/unit/tangle/dna_loop_start.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"

namespace {

// Checks the loop builder, the edge-count rule, the geometry of single trials and whole searches,
// all of which work through global state: the bead and component arrays, the parameters, the last
// geometry and the solution flags. The fixture resets that state and the random seed before each
// test, so a test only sets the parameters it is about. A test then calls the model, usually with
// its printed text captured, and measures what was left in the globals. Lengths are given in
// sphere radii and angles in degrees.
constexpr double DEGREE = 0.017453292519943295;

class DnaLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        start_dna_loop_model();
    }

    // Searches with ranges wide enough that a pair is found within the trials.
    static int search_wide(int trials)
    {
        dna_params.acn_inv_least = 0;
        dna_params.acn_inv_greatest = 20;
        dna_params.acn_dir_least = 0;
        dna_params.acn_dir_greatest = 20;
        int found = 0;
        // The captured text is dropped here; the result comes out through the reference capture,
        // because said_by itself returns what was printed.
        said_by([&] { found = dna_search(trials, 1e9, 0, "500"); });
        return found;
    }

    static double component_length(int c)
    {
        double length = 0;
        // The index last is the final bead itself, so the loop stops one before it: beads 0 to 10
        // give 10 edges. No closing edge is added, so this is right for open components only.
        for (int b = comps[c].first; b < comps[c].last; ++b)
            length += distance_vector(beads[b], beads[b + 1]);
        return length;
    }

    static double angle(const Vector& a, const Vector& b)
    {
        // Expects unit vectors. Rounding can push their dot product slightly past 1 or -1, where
        // acos gives NaN, hence the clamp.
        return std::acos(std::fmax(-1, std::fmin(1, dot_vector(a, b)))) / DEGREE;
    }
};

TEST_F(DnaLoopTest, LoopClosesOnItsLengthOrIsRefused)
{
    // P and Q are end points on the unit sphere, dP and dQ the directions there, n the edge count
    // and L the length in sphere radii. The last field is the expected return value.
    struct Case {
        Vector P, dP, Q, dQ;
        int n;
        double L;
        int made;
    };
    const Vector up{0, 0, 1}, down{0, 0, -1}, x{1, 0, 0}, mx{-1, 0, 0};
    // The chord between up and x is sqrt(2), about 1.414, so 1.5 just fits and 1.3 cannot.
    // Opposite points are 2 apart, so a single edge can have length 2 but not 2.5.
    const Case cases[] = {
        {up, up, x, x, 10, 7.2, 1},            // a quarter circle apart
        {up, up, x, x, 40, 30, 1},             // long: the control length grows
        {up, up, x, x, 3, 1.5, 1},             // barely longer than the chord
        {up, up, down, down, 25, 14.4, 1},     // opposite points
        {x, up, mx, up, 1, 2.5, 0},            // one edge is its chord, never longer
        {up, up, x, x, 10, 1.3, 0},            // chord sqrt(2) is longer
        {up, up, x, x, 0, 7.2, 0},             // no edges
        {up, up, x, x, -4, 7.2, 0},
    };
    for (const Case& c : cases) {
        // Emptying the arena puts each new loop at component 0 and bead 0, and lets a refused case
        // show that it added nothing.
        nbeads = ncomps = 0;
        int made = dna_make_loop(c.P, c.dP, c.Q, c.dQ, c.n, c.L);
        SCOPED_TRACE(testing::Message() << "n " << c.n << " L " << c.L);
        ASSERT_EQ(made, c.made);
        if (!made) {
            EXPECT_EQ(nbeads, 0);
            EXPECT_EQ(ncomps, 0);
            continue;
        }
        ASSERT_EQ(ncomps, 1);
        // An open chain of n edges has n + 1 beads, so 10 edges use beads 0 to 10 and last equals
        // n.
        EXPECT_EQ(nbeads, c.n + 1);
        EXPECT_EQ(comps[0].first, 0);
        EXPECT_EQ(comps[0].last, c.n);
        EXPECT_EQ(comps[0].closed, 0);
        const double R = dna_sphere_radius;
        // With radius 6 a length of 7.2 becomes 43.2, and the tolerance of 0.2 percent allows
        // about 0.086 either way.
        EXPECT_NEAR(component_length(0), c.L * R, 0.002 * c.L * R);
        EXPECT_NEAR(distance_vector(beads[0], Vector{R * c.P.x, R * c.P.y, R * c.P.z}), 0, 1e-9);
        EXPECT_NEAR(distance_vector(beads[c.n], Vector{R * c.Q.x, R * c.Q.y, R * c.Q.z}), 0, 1e-9);
        if (c.n < 10)
            continue;
        // A fine enough polyline leaves P along dP.
        Vector d;
        sub_vector(d, beads[1], beads[0]);
        normalize_vector(d, d);
        // Both vectors have unit length, so a dot product above 0.5 means the first edge lies
        // within 60 degrees of dP.
        EXPECT_GT(dot_vector(d, c.dP), 0.5);
    }
}

TEST_F(DnaLoopTest, LoopsThatDoNotFitTheBeadsAreRefusedBeforeBuilding)
{
    // Only 5 beads are left free, while a loop of 10 edges needs 11. The refusal must come before
    // any bead is added, so both counts have to stay as they were.
    nbeads = maxbeads - 5;
    ncomps = 0;
    const int before = nbeads;
    EXPECT_EQ(dna_make_loop(Vector{0, 0, 1}, Vector{0, 0, 1}, Vector{1, 0, 0}, Vector{1, 0, 0}, 10,
                            7.2),
              0);
    EXPECT_EQ(nbeads, before);
    EXPECT_EQ(ncomps, 0);
    nbeads = 0;
    dna_params.Nedges = maxbeads;  // two loops of at least maxbeads edges
    std::string out = said_by([] { EXPECT_EQ(dna_search(3, 1e9, 0, "3"), 0); });
    EXPECT_NE(out.find("beads"), std::string::npos) << out;
    EXPECT_EQ(ncomps, 0);
}

TEST_F(DnaLoopTest, EdgeCountsFollowTheTargetRatio)
{
    struct Case {
        int N;
        double L0, L1;
        int e0, e1;
    };
    const Case cases[] = {
        {10, 7.2, 14.4, 10, 20}, {10, 14.4, 7.2, 20, 10}, {10, 5, 5, 10, 10},
        {9, 6, 10, 9, 15},       {12, 10, 6, 20, 12},     {7, 3, 4, 7, 9},  // 9.33
        {3, 2, 5, 3, 8},  // 7.5 rounds away from zero
    };
    for (const Case& c : cases) {
        dna_params.Nedges = c.N;
        dna_params.length0 = c.L0;
        dna_params.length1 = c.L1;
        int e0 = 0, e1 = 0;
        // The shorter loop gets Nedges and the longer one is scaled by the ratio of lengths. For
        // 12 edges with lengths 10 and 6, loop 1 keeps 12 and loop 0 gets 12 * 10 / 6 = 20. Equal
        // lengths give equal counts.
        dna_edge_counts(e0, e1);
        EXPECT_EQ(e0, c.e0) << c.N << " " << c.L0 << " " << c.L1;
        EXPECT_EQ(e1, c.e1) << c.N << " " << c.L0 << " " << c.L1;
    }
}

TEST_F(DnaLoopTest, DefaultTrialPlacesPointsAtTheArcAndDirectionsInTheirCones)
{
    dna_params.arc_least = 75;
    dna_params.arc_greatest = 105;
    dna_params.cone_angle = 50;
    dna_params.fan_angle = 40;
    int geometries = 0;
    for (int trial = 0; trial < 200; ++trial) {
        said_by([] { dna_try_solution(); });
        const DnaGeometry& g = dna_geometry;
        // A zero dir_u marks a trial that set no full geometry, and such a trial is skipped. This
        // works because the geometry is cleared at the end of each counted pass; without that, an
        // old result would be measured again.
        if (g.dir_u.x == 0 && g.dir_u.y == 0 && g.dir_u.z == 0)
            continue;
        ++geometries;
        const double a = dna_chosen.arc;
        EXPECT_GE(a, 75);
        EXPECT_LE(a, 105);
        EXPECT_NEAR(g.t0.z, 1, 1e-12);
        EXPECT_NEAR(angle(g.t0, g.u0), a, 1e-9);
        EXPECT_NEAR(angle(g.v0, g.w0), a, 1e-6);
        // The cone angle is the full opening, so a direction may lean at most half of 50 degrees
        // from its point. The fan angle is halved in the same way, 40 giving 20 to either side.
        EXPECT_LE(angle(g.dir_t, g.t0), 25 + 1e-9);
        EXPECT_LE(angle(g.dir_v, g.v0), 25 + 1e-9);
        EXPECT_NEAR(dot_vector(g.dir_w, g.dir_t), 0, 1e-9);
        EXPECT_NEAR(dot_vector(g.dir_u, g.dir_v), 0, 1e-9);
        EXPECT_LE(std::fabs(dna_chosen.fan_u0), 20);
        EXPECT_LE(std::fabs(dna_chosen.fan_w0), 20);
        dna_geometry = DnaGeometry{};
    }
    // Guards against the loop passing because nearly every trial was skipped.
    EXPECT_GT(geometries, 100);
}

TEST_F(DnaLoopTest, PlanarTrialJittersThePointsInTheXzPlane)
{
    dna_params.method = DNA_METHOD_PLANAR;
    dna_params.fan_angle = 0;
    dna_params.cone_angle = 0;
    said_by([] { dna_try_solution(); });
    const DnaGeometry& g = dna_geometry;
    const Vector expected[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    // The pointers lead into the global geometry, so they also show the results of the later
    // trials without being set again.
    const Vector* points[4] = {&g.t0, &g.u0, &g.v0, &g.w0};
    const Vector* directions[4] = {&g.dir_t, &g.dir_u, &g.dir_v, &g.dir_w};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(distance_vector(*points[k], expected[k]), 0, 1e-12) << k;
        EXPECT_NEAR(distance_vector(*directions[k], expected[k]), 0, 1e-12) << k;
    }
    // With the fan open, each point may move within the plane, so y stays exactly 0. The bound
    // checked here is the whole fan angle, not half of it as in the default method.
    dna_params.fan_angle = 30;
    for (int trial = 0; trial < 50; ++trial) {
        said_by([] { dna_try_solution(); });
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(points[k]->y, 0);
            EXPECT_LE(angle(*points[k], expected[k]), 30 + 1e-9);
        }
    }
}

// The pair a search leaves, for several edge counts and target lengths.
TEST_F(DnaLoopTest, FoundPairsHoldTheirStructuralTruths)
{
    struct Case {
        int N;
        double L0, L1;
        double R;
    };
    const Case cases[] = {
        {10, 7.2, 14.4, 6}, {12, 10, 6, 6}, {9, 8, 8, 3}, {15, 6, 11, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.N << " " << c.L0 << " " << c.L1 << " R " << c.R);
        // Starting again from the defaults keeps one case's parameters out of the next. The sphere
        // is then moved off the origin, so distances taken from the wrong centre would show up.
        dna_loop_defaults();
        dna_sphere_radius = c.R;
        dna_sphere_centre = Vector{1, -2, 0.5};
        dna_params.Nedges = c.N;
        dna_params.length0 = c.L0;
        dna_params.length1 = c.L1;
        ASSERT_EQ(search_wide(500), 1);
        EXPECT_EQ(solution_found, 1);
        EXPECT_EQ(dna_loop_type & DNA_LOOP_KIND_MASK, DIRECT);
        int e0, e1;
        dna_edge_counts(e0, e1);
        // Equal lengths take the second branch of both choices, which does no harm as both counts
        // are then N.
        const int shorter = c.L1 > c.L0 ? e0 : e1, longer = c.L1 > c.L0 ? e1 : e0;
        EXPECT_EQ(shorter, c.N);
        EXPECT_EQ(longer, (int)std::lround(c.N * std::fmax(c.L0, c.L1) / std::fmin(c.L0, c.L1)));
        for (const char* slot : {"dir", "inv"}) {
            SCOPED_TRACE(slot);
            ASSERT_EQ(dna_memory_load(slot), 1);
            EXPECT_EQ(dna_loop_type, slot[0] == 'd' ? DIRECT : INVERSE);
            ASSERT_EQ(ncomps, 2);
            EXPECT_EQ(comps[0].last - comps[0].first, e0);
            EXPECT_EQ(comps[1].last - comps[1].first, e1);
            const double targets[2] = {c.L0, c.L1};
            for (int k = 0; k < 2; ++k) {
                const Component& m = comps[k];
                EXPECT_EQ(m.closed, 0);
                EXPECT_NEAR(distance_vector(beads[m.first], dna_sphere_centre), c.R, 1e-9);
                EXPECT_NEAR(distance_vector(beads[m.last], dna_sphere_centre), c.R, 1e-9);
                // The end beads are left out because they lie on the sphere only up to rounding,
                // and this comparison has no tolerance.
                for (int b = m.first + 1; b < m.last; ++b)
                    EXPECT_GE(distance_vector(beads[b], dna_sphere_centre), c.R);
                EXPECT_NEAR(component_length(k), targets[k] * c.R, 0.002 * targets[k] * c.R);
            }
        }
    }
}

TEST_F(DnaLoopTest, FailedSearchLeavesAnEmptyLinkAndCountsItsTrials)
{
    dna_params.acn_inv_least = 50;  // no loop pair winds that much
    dna_params.acn_inv_greatest = 60;
    params.verbose = 1;
    std::string out = said_by([] { EXPECT_EQ(dna_search(25, 1e9, 1, "25"), 0); });
    EXPECT_NE(out.find("Search failed after 25 trials. no retry without graphics"),
              std::string::npos)
        << out;
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(ncomps, 0);
    EXPECT_EQ(solution_found, 0);
}

TEST_F(DnaLoopTest, LimitsOfZeroOrLessSearchForTheDefaultTime)
{
    params.verbose = 1;
    // The result is not checked, since a pair may or may not turn up in the time. With a trial
    // limit this large, the time limit is what ends an unsuccessful search.
    std::string out = said_by([] { dna_search(-1, 1e9, 0, "-1"); });
    EXPECT_NE(out.find("trial limit = 1123456789, time limit = 1.02s"), std::string::npos) << out;
}

TEST_F(DnaLoopTest, ResetForgetsTheSolution)
{
    // The search must succeed first; otherwise the flags could be zero already and the reset would
    // prove nothing.
    ASSERT_EQ(search_wide(500), 1);
    dna_loop_reset();
    EXPECT_EQ(solution_found, 0);
    EXPECT_EQ(dna_loop_type, 0);
}

}  // namespace

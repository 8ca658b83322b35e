// Chains, hedgehogs, cubic walks and Bezier arcs against what they are:
// neighbouring rings link once and others not at all, hedgehog edges
// cancel in pairs of one length, walks are self-avoiding unit steps on the
// lattice, and arcs run between their sphere points in the asked sense.
#include "construct/chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/dna_sphere.h"

namespace {

// The tests drive the program's global link (beads, comps and their counts) through typed
// commands, so they share state across the whole binary.
class ChainsTest : public testing::Test {
protected:
    // Empties the link after every test, a failed ASSERT included, so that no bead or component
    // carries over into the next one.
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
    }
};

TEST_F(ChainsTest, NeighbouringRingsLinkOnceAndOthersNot)
{
    const char* lines[] = {"chain",          "chain 4 12",      "chain 5 12",    "chain 7 16",
                           "chain 8 12 2",   "chain 9 20 3",    "chain 6 10 0 30", "chain 16 12"};
    for (const char* line : lines) {
        run_lines({line});
        const int C = ncomps;
        // With three rings every pair would be neighbours, so four is the least that also tests a
        // pair that must not link.
        ASSERT_GE(C, 4) << line;
        for (int a = 0; a < C; ++a)
            for (int b = a + 1; b < C; ++b) {
                // The rings close up in a circle: with C = 12, ring 0 neighbours ring 1 and also
                // ring 11.
                bool neighbours = b == a + 1 || (a == 0 && b == C - 1);
                // Only the size of the linking number is fixed here; its sign depends on how the
                // two rings are oriented.
                EXPECT_EQ(abs(component_linking_number(a, b)), neighbours ? 1 : 0)
                    << line << ": rings " << a << " and " << b;
            }
    }
}

TEST_F(ChainsTest, RingsOfTheChainsSize)
{
    run_lines({"D-chain = 10", "d-chain = 0.75", "chain 6 10"});
    ASSERT_EQ(ncomps, 6);
    // Neighbouring centres on a circle of radius 10 lie 2 * 10 * sin(pi/6) = 10 apart, and 0.75 of
    // that gives a ring radius of 7.5.
    const double rho = 15 * sin(M_PI / 6);
    for (int c = 0; c < ncomps; ++c) {
        ASSERT_EQ(comps[c].last - comps[c].first + 1, 10);
        EXPECT_EQ(comps[c].closed, 1);
        double f = c * 2 * M_PI / 6;
        Vector centre{10 * cos(f), 10 * sin(f), 0};
        for (int b = comps[c].first; b <= comps[c].last; ++b)
            EXPECT_NEAR(distance_vector(beads[b], centre), rho, 1e-12);
    }
}

TEST_F(ChainsTest, HedgehogEdgesCancelInPairs)
{
    struct Case {
        const char* line;
        int beads;
        double length;
    };
    // An odd bead count comes out one lower, 7 as 6 and 5 as 4, because edges that cancel in pairs
    // must be even in number. The bare command gives 80 edges of length 1.
    const Case cases[] = {{"hedgehog 7", 6, 1}, {"hedgehog 40 2.5", 40, 2.5},
                          {"hedgehog", 80, 1},  {"hedgehog 5 0.1", 4, 0.1}};
    for (const Case& c : cases) {
        set_rand_state(2024);
        run_lines({c.line});
        ASSERT_EQ(nbeads, c.beads) << c.line;
        EXPECT_EQ(comps[0].closed, 1);
        EXPECT_EQ(beads[0].x, 0);
        std::vector<Vector> edges;
        for (int b = 0; b < nbeads; ++b) {
            // The modulo brings in the closing edge from the last bead to the first, without which
            // one edge would lack its partner.
            const Vector &p = beads[b], &q = beads[(b + 1) % nbeads];
            edges.push_back({q.x - p.x, q.y - p.y, q.z - p.z});
            EXPECT_NEAR(length_vector(edges.back()), c.length, 1e-9) << c.line << " edge " << b;
        }
        // Each edge has an unused opposite partner.
        std::vector<bool> used(edges.size());
        for (size_t i = 0; i < edges.size(); ++i) {
            if (used[i])
                continue;
            used[i] = true;
            bool found = false;
            // A partner is marked used as soon as it is found, so one edge cannot cancel two
            // others. If every edge is matched this way, the edges sum to zero and the polygon
            // closes.
            for (size_t j = 0; j < edges.size() && !found; ++j)
                if (!used[j] && fabs(edges[i].x + edges[j].x) < 1e-9 &&
                    fabs(edges[i].y + edges[j].y) < 1e-9 && fabs(edges[i].z + edges[j].z) < 1e-9)
                    used[j] = found = true;
            EXPECT_TRUE(found) << c.line << ": edge " << i << " has no opposite";
        }
    }
}

// Every bead a lattice point one unit step from the last, none twice.
static void expect_lattice_walk(const char* what)
{
    // Exact comparison of doubles is enough for the set, since the coordinates are checked to be
    // whole numbers.
    std::set<std::tuple<double, double, double>> seen;
    for (int b = 0; b < nbeads; ++b) {
        const Vector& p = beads[b];
        ASSERT_LT(b, 200000);
        EXPECT_EQ(p.x, round(p.x)) << what;
        EXPECT_EQ(p.y, round(p.y)) << what;
        EXPECT_EQ(p.z, round(p.z)) << what;
        EXPECT_TRUE(seen.insert({p.x, p.y, p.z}).second) << what << ": bead " << b << " again";
        if (b > 0) {
            // For whole coordinates, absolute differences that sum to 1 mean that exactly one
            // coordinate changed, and by one.
            EXPECT_EQ(fabs(p.x - beads[b - 1].x) + fabs(p.y - beads[b - 1].y) +
                          fabs(p.z - beads[b - 1].z),
                      1)
                << what << ": bead " << b;
        }
    }
}

TEST_F(ChainsTest, CubicWalksAreSelfAvoidingUnitLatticeWalks)
{
    for (int seed : {1, 2, 3, 77, 1000}) {
        set_rand_state(seed);
        run_lines({"cubic init", "cubic steps 10"});
        ASSERT_EQ(ncomps, 1);
        // The start at the origin counts among the 10 beads.
        EXPECT_EQ(nbeads, 10);
        EXPECT_EQ(comps[0].closed, 0);
        EXPECT_TRUE(equal_vector(beads[0], Vector{0, 0, 0}));
        expect_lattice_walk("10 steps");
        // A long walk crowds itself and still never meets itself.
        execute_command_text("cubic steps 3000");
        // Only a lower bound is asked for, since a step can fail and end the walk early, as the
        // next test shows.
        EXPECT_GT(nbeads, 1000);
        expect_lattice_walk("3010 steps");
    }
}

TEST_F(ChainsTest, AWalkStopsAtTheLatticeEdge)
{
    set_rand_state(5);
    run_lines({"cubic init", "cubic moveto 105 54 54"});
    // From next to the edge the walk soon reaches x = 107 or another face.
    bool stopped = false;
    // The cap keeps the test from looping forever if no step ever returns 0.
    for (int k = 0; k < 20000 && !stopped; ++k)
        stopped = cubic_step() == 0;
    ASSERT_TRUE(stopped);
    EXPECT_EQ(cubic_step(), 0) << "later steps fail at once";
    EXPECT_EQ(cubic_step(), 0);
    // The cells the walk left hold the codes of its steps.
    EXPECT_NE(cubic_cell(105, 54, 54), 0);
    run_lines({"cubic init"});
    EXPECT_EQ(cubic_cell(105, 54, 54), 0);
}

TEST_F(ChainsTest, BezierPoints)
{
    Vector out[5];
    // Four intervals give five points, at t = 0, 1/4, 1/2, 3/4 and 1, so the array needs one place
    // more than the count passed.
    bezier_curve_points(out, 4, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    EXPECT_TRUE(equal_vector(out[0], Vector{0, 0, 0}));
    EXPECT_NEAR(out[4].x, 0, 1e-15);
    EXPECT_NEAR(out[4].y, 1, 1e-15);
    // At t = 1/2 both inner control points weigh 3/8, so x = 3/8 + 3/8 = 0.75, and y = 3/8 + 1/8 =
    // 0.5.
    EXPECT_NEAR(out[2].x, 0.75, 1e-15);
    EXPECT_NEAR(out[2].y, 0.5, 1e-15);
    EXPECT_NEAR(out[1].x, 3 * 0.25 * 0.75 * 0.75 + 3 * 0.25 * 0.25 * 0.75, 1e-15);
}

TEST_F(ChainsTest, ArcsEndOnTheDnaSphereInTheirSense)
{
    struct Case {
        const char* line;
        Vector from, to;
        // Each flag says on which side of the sphere the bead next to that end lies: 1 for
        // outside, 0 for inside. The third arc leaves its pole outside the sphere and reaches the
        // other from within.
        int leaves_outward, arrives_inward;
    };
    const Case cases[] = {
        {"arc latitude 0 longitude 0 out latitude 0 longitude 90 in 20", {6, 0, 0}, {0, 6, 0}, 1, 1},
        {"arc init latitude 0 longitude 0 in latitude 0 longitude 90 out 20", {6, 0, 0}, {0, 6, 0}, 0, 0},
        {"arc init latitude 90 out latitude -90 out 30", {0, 0, 6}, {0, 0, -6}, 1, 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        run_lines({c.line});
        testing::internal::GetCapturedStdout();
        ASSERT_GE(nbeads, 20) << c.line;
        EXPECT_EQ(comps[0].closed, 0);
        const Vector &first = beads[0], &second = beads[1], &before = beads[nbeads - 2],
                     &last = beads[nbeads - 1];
        EXPECT_NEAR(distance_vector(first, c.from), 0, 1e-12) << c.line;
        EXPECT_NEAR(distance_vector(last, c.to), 0, 1e-12) << c.line;
        // The length from the origin tells inside from outside only while the sphere has radius 6
        // and is centred there.
        EXPECT_EQ(length_vector(second) > 6, (bool)c.leaves_outward) << c.line;
        EXPECT_EQ(length_vector(before) > 6, (bool)c.arrives_inward) << c.line;
    }
    // The sphere is the DNA model's, wherever it is.
    dna_sphere_radius = 2;
    dna_sphere_centre = Vector{1, 1, 1};
    testing::internal::CaptureStdout();
    run_lines({"arc init latitude 0 longitude 0 out latitude 90 in 10"});
    testing::internal::GetCapturedStdout();
    // The sphere is put back before any check, because a failing ASSERT returns at once and would
    // leave later tests with the moved one.
    dna_sphere_radius = 6;
    dna_sphere_centre = Vector{0, 0, 0};
    ASSERT_EQ(nbeads, 10);
    // Latitude 0, longitude 0 is the centre plus the radius along x, (1 + 2, 1, 1); latitude 90
    // adds the radius along z instead.
    EXPECT_NEAR(distance_vector(beads[0], Vector{3, 1, 1}), 0, 1e-12);
    EXPECT_NEAR(distance_vector(beads[9], Vector{1, 1, 3}), 0, 1e-12);
}

}  // namespace

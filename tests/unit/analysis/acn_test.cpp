// The average crossing number, space writhe and thickness on links whose
// values are known: planar links, a Hopf link, trefoils, regular polygons.
#include "analysis/acn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/clearance.h"
#include "runtime/parameter_table.h"
#include "runtime/random.h"

namespace {

const double pi = std::acos(-1.0);

class AcnTest : public testing::Test {
protected:
    double (*saved_uniform)() = vector_uniform_hook;
    void SetUp() override
    {
        start_batch_link();
        vector_uniform_hook = rand_uniform;  // as start-up sets it: one seed for every draw
    }
    void TearDown() override
    {
        vector_uniform_hook = saved_uniform;
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
};

// Two flat rings, one in the xy plane and one in the xz plane, each through
// the other's middle: a Hopf link whose linking number is +1 or -1.
std::vector<Piece> hopf_link(int n)
{
    std::vector<Vector> flat = circle_beads(n, 2), upright;
    for (const Vector& p : circle_beads(n, 2))
        upright.push_back({p.x + 2, 0, p.y});
    return {{flat, 1}, {upright, 1}};
}

// Seen from almost every direction a flat link shows the crossings of its
// own plane: the exact integral counts them, and its writhe is exactly 0.
TEST_F(AcnTest, APlanarLinkHasNoSpaceWritheAndTheCrossingsOfItsPlane)
{
    // A flat figure-eight curve: the two lobes cross once in the middle.
    std::vector<Vector> eight;
    for (int i = 0; i < 40; ++i) {
        double t = 2 * pi * i / 40;
        eight.push_back({3 * std::sin(t), 3 * std::sin(t) * std::cos(t), 0});
    }
    // Two flat rings crossing each other twice.
    std::vector<Vector> beside = circle_beads(16, 2);
    for (Vector& p : beside)
        p.x += 3;
    struct Case {
        const char* name;
        std::vector<Piece> link;
        double acn;
    };
    const Case cases[] = {
        {"a ring", {{circle_beads(12, 3), 1}}, 0},
        {"two rings one inside the other", {{circle_beads(10, 2), 1}, {circle_beads(10, 3), 1}}, 0},
        {"a figure eight", {{eight, 1}}, 1},
        {"two overlapping rings", {{circle_beads(16, 2), 1}, {beside, 1}}, 2},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        double acn = -1, writhe = 1;
        acn_and_writhe(acn, writhe);
        EXPECT_EQ(writhe, 0.0) << c.name;  // exactly: every pair lies in one plane
        EXPECT_EQ(space_writhe(), 0.0) << c.name;
        // asin near 1 keeps about half the digits of its argument.
        EXPECT_NEAR(acn, c.acn, 1e-7) << c.name;
    }
}

TEST_F(AcnTest, SpaceWritheBetweenTwoClosedComponentsIsTwiceTheLinkingNumber)
{
    for (int n : {4, 8, 30}) {
        make_link(hopf_link(n));
        // Each ring is flat, so its own writhe is 0: all of it is 2 Lk.
        double writhe = space_writhe();
        EXPECT_NEAR(std::fabs(writhe), 2.0, 1e-9) << n << " beads";
        EXPECT_GE(average_crossing_number(), 2.0 - 1e-9) << n << " beads";
        // The split integrals between the components approach the same value.
        acn_split_between(16);
        EXPECT_NEAR(writhe_total, writhe, 0.05) << n << " beads";
    }
    // The mirror image negates it.
    make_link(hopf_link(8));
    double writhe = space_writhe();
    for (int i = 0; i < nbeads; ++i)
        beads[i].z = -beads[i].z;
    EXPECT_NEAR(space_writhe(), -writhe, 1e-12);
}

TEST_F(AcnTest, TheApproximationsApproachTheExactIntegral)
{
    make_trefoil_link(60);
    double acn, writhe;
    acn_and_writhe(acn, writhe);
    EXPECT_GT(acn, 3.0);
    EXPECT_GT(std::fabs(writhe), 3.0);
    EXPECT_NEAR(acn_gauss_approx(), acn, 0.05 * acn);
    EXPECT_NEAR(writhe_total, writhe, 0.05 * std::fabs(writhe));
    EXPECT_NEAR(acn_split(16), acn, 0.002 * acn);
    EXPECT_NEAR(writhe_total, writhe, 0.002 * std::fabs(writhe));
    EXPECT_EQ(acn_split_between(4), 0.0);  // one component: no pairs between
}

TEST_F(AcnTest, BadSplitCountsChangeNothing)
{
    make_trefoil_link(30);
    acn_split(3);
    double writhe = writhe_total;
    for (int n : {0, 17, -2}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(acn_split(n), 0.0) << n;
        EXPECT_EQ(acn_split_between(n), 0.0) << n;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Bad value for number of splits."), std::string::npos) << n;
        EXPECT_EQ(split_count, 3);
        EXPECT_EQ(writhe_total, writhe);
    }
}

TEST_F(AcnTest, DegeneratePairsAddNothingToTheExactIntegral)
{
    struct Case {
        const char* name;
        Vector p1, p2, p3, p4;
    };
    const Case cases[] = {
        {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}},
        {"coincident", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        acn_total = writhe_total = 0.5;
        exact_pair_gauss(c.p1, c.p2, c.p3, c.p4);
        EXPECT_EQ(acn_total, 0.5) << c.name;
        EXPECT_EQ(writhe_total, 0.5) << c.name;
    }
    // Two long skew segments crossing at right angles: nearly a whole
    // crossing, 2 pi of solid angle over the four quarters.
    acn_total = writhe_total = 0;
    exact_pair_gauss({-1000, 0, 0}, {1000, 0, 0}, {0, -1000, 1}, {0, 1000, 1});
    EXPECT_NEAR(acn_total, 2 * pi, 0.01);
    EXPECT_NEAR(std::fabs(writhe_total), 2 * pi, 0.01);
}

TEST_F(AcnTest, BruteForceOfATrefoilNeverSeesFewerThanThreeCrossings)
{
    make_trefoil_link(60);
    sRand(11);
    testing::internal::CaptureStdout();
    double mean = acn_brute_force(200, true);
    std::string out = testing::internal::GetCapturedStdout();
    int least = -1;
    ASSERT_NE(out.find("(bf: 200 views)"), std::string::npos) << out;
    ASSERT_EQ(sscanf(out.c_str() + out.find("min = "), "min = %d", &least), 1) << out;
    EXPECT_GE(least, 3);
    EXPECT_GE(mean, 3.0);
    // The mean of projections agrees with the integral.
    EXPECT_NEAR(mean, average_crossing_number(), 0.3);
    // The same seed, the same views.
    sRand(11);
    EXPECT_EQ(acn_brute_force(200, false), mean);
}

TEST_F(AcnTest, BruteForceLeavesTheLeastProjectionWithItsDepth)
{
    // A flat ring seen from above has no crossings: z is the least view.
    make_link({{circle_beads(8, 2, 1.5), 1}});
    sRand(3);
    EXPECT_EQ(acn_brute_force(10, false), 0.0);
    for (int i = 0; i < nbeads; ++i)
        EXPECT_DOUBLE_EQ(scratch_beads[i].z, 1.5) << i;
}

TEST_F(AcnTest, RandomTestLinkIsSafeAndReproducible)
{
    for (int seed : {1, 2, 77}) {
        sRand(seed);
        random_test_link();
        std::vector<Vector> first(beads, beads + nbeads);
        int components = ncomps;
        EXPECT_GE(nbeads, 3);
        EXPECT_GE(ncomps, 1);
        EXPECT_LE(ncomps, 4);
        EXPECT_TRUE(configuration_is_safe());
        for (int c = 0; c < ncomps; ++c) {
            int n = comps[c].last - comps[c].first + 1;
            EXPECT_GE(n, 2);
            EXPECT_LE(n, 6);
            if (comps[c].closed) {
                EXPECT_GE(n, 3);
            }
        }
        for (int i = 0; i < nbeads; ++i)
            EXPECT_LE(std::sqrt(beads[i].x * beads[i].x + beads[i].y * beads[i].y +
                                beads[i].z * beads[i].z),
                      6.0);
        sRand(seed);
        random_test_link();
        ASSERT_EQ(nbeads, (int)first.size());
        EXPECT_EQ(ncomps, components);
        for (int i = 0; i < nbeads; ++i)
            EXPECT_EQ(beads[i].x, first[i].x);
    }
}

TEST_F(AcnTest, ARegularOddPolygonHasThickness2RCos3PiOver2N)
{
    const double r = 5;
    for (int n : {5, 7, 9, 15, 41, 101}) {
        make_link({{circle_beads(n, r), 1}});
        EXPECT_NEAR(knot_thickness(), 2 * r * std::cos(3 * pi / (2 * n)), 1e-9) << n;
        EXPECT_GE(thickness_edge_a, 0);
        EXPECT_GE(thickness_edge_b, 0);
        EXPECT_NEAR(thickness_inverse(), 1 / (2 * r * std::cos(3 * pi / (2 * n))), 1e-9) << n;
    }
}

TEST_F(AcnTest, ThicknessWithoutPairs)
{
    make_link({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1}});
    EXPECT_EQ(knot_thickness(), 1e18);
    EXPECT_EQ(thickness_edge_a, -1);
    EXPECT_EQ(thickness_edge_b, -1);
    nbeads = ncomps = 0;
    EXPECT_EQ(knot_thickness(), 1e18);
    EXPECT_EQ(thickness_alt(), 1e18);
}

TEST_F(AcnTest, ThePairTestSkipsEdgesWhollyBeforeOrBeyond)
{
    struct Case {
        const char* name;
        Vector q1, q2;  // against the edge (0,0,0)-(1,0,0)
        double distance;  // or -1: skipped
    };
    const Case cases[] = {
        {"side by side", {0, 1, 0}, {1, 1, 0}, 1},
        {"beyond the end", {1.5, 1, 0}, {2.5, 1, 0}, -1},
        {"before the start", {-2.5, 1, 0}, {-1.5, 1, 0}, -1},
        {"overlapping the end", {0.5, 2, 0}, {1.5, 2, 0}, 2},
        {"spanning the edge", {-1, 0, 3}, {2, 0, 3}, 3},
        {"across, beyond both ends", {-1, 1, 0}, {2, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        make_link({{{{0, 0, 0}, {1, 0, 0}}, 0}, {{c.q1, c.q2}, 0}});
        double minimum = 1e18;
        int a = -1, b = -1;
        thickness_pair_test(0, 2, minimum, a, b);
        if (c.distance < 0) {
            EXPECT_EQ(minimum, 1e18) << c.name;
            EXPECT_EQ(a, -1) << c.name;
            // Both ways: from the other edge this one is also wholly off.
            thickness_pair_test(2, 0, minimum, a, b);
            EXPECT_EQ(minimum, 1e18) << c.name;
        } else {
            EXPECT_NEAR(minimum, c.distance, 1e-12) << c.name;
            EXPECT_EQ(a, 0) << c.name;
            EXPECT_EQ(b, 2) << c.name;
        }
    }
}

TEST_F(AcnTest, AlternativeThicknessMeasuresTheLastComponentAgainstTheOthers)
{
    // Two rings 1 apart, the lower one much closer to itself across a pinch.
    std::vector<Vector> pinched = {{0, 0, 0}, {4, 0, 0}, {4, 0.3, 0}, {0, 0.3, 0}};
    std::vector<Vector> above = {{0, -1, 2}, {4, -1, 2}, {4, 1, 2}, {0, 1, 2}};
    make_link({{pinched, 1}, {above, 1}});
    EXPECT_NEAR(knot_thickness(), 0.3, 1e-12);
    EXPECT_NEAR(thickness_alt(), 2.0, 1e-12);
    EXPECT_GE(thickness_edge_a, 4);  // the last component's edge comes first
    EXPECT_LT(thickness_edge_b, 4);
    make_link({{pinched, 1}});
    EXPECT_NEAR(thickness_alt(), 0.3, 1e-12);
}

// Two components in three are open; two-bead ones always are.
TEST_F(AcnTest, RandomTestLinksAreMostlyOpen)
{
    int open = 0, total = 0;
    for (int seed = 1; seed < 400; ++seed) {
        sRand(seed);
        random_test_link();
        for (int c = 0; c < ncomps; ++c) {
            ++total;
            open += !comps[c].closed;
        }
    }
    EXPECT_GT(open, 0.65 * total);
    EXPECT_LT(open, 0.85 * total);
}

}  // namespace

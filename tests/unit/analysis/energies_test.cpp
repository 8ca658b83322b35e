// The knot energies on shapes whose values are known by hand: regular
// polygons, squares stacked above each other, lattice squares.
#include "analysis/energies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "analysis/acn.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

const double pi = std::acos(-1.0);

class EnergyTest : public testing::Test {
protected:
    void SetUp() override { start_batch_link(); }
    void TearDown() override
    {
        nbeads = ncomps = 0;
        set_energy_coefficients(0, 0, 0, 0);
        energy_model = md_energy;
        set_parameter_defaults();
    }
};

std::vector<Vector> shifted(std::vector<Vector> beads, const Vector& by)
{
    for (Vector& p : beads)
        p = {p.x + by.x, p.y + by.y, p.z + by.z};
    return beads;
}

// The MD energy of a regular n-gon is what MDnorm subtracts for n beads.
TEST_F(EnergyTest, MdNormOfARegularPolygonIsZero)
{
    for (int n = 4; n <= 18; ++n) {
        make_link({{circle_beads(n, 3), 1}});
        // The table's values for 15 and 17 beads are the least exact.
        EXPECT_NEAR(md_norm_energy(), 0, n == 15 || n == 17 ? 5e-3 : 1e-5) << n << " beads";
    }
    // Hand values: a square's two opposite pairs, a hexagon's six pairs one
    // edge apart plus three opposite pairs at sqrt 3 sides.
    make_link({{square_beads(2), 1}});
    EXPECT_NEAR(md_energy(), 2.0, 1e-12);
    EXPECT_NEAR(md_old_energy(), 2.0, 1e-12);
    make_link({{circle_beads(6, 1), 1}});
    EXPECT_NEAR(md_energy(), 7.0, 1e-12);
    EXPECT_NEAR(md_old_energy(), 7.0, 1e-12);
    // Past the table the fits stand in; a large polygon stays near them.
    make_link({{circle_beads(250, 3), 1}});
    EXPECT_NEAR(md_energy() - md_norm_energy(), 1.6450707307 * 250 - 0.10798721548, 1e-9);
    EXPECT_NEAR(md_norm_energy() / md_energy(), 0, 0.01);
}

TEST_F(EnergyTest, MdNormCorrection)
{
    struct Case {
        int n;
        double correction;
    };
    const Case cases[] = {
        {0, 0}, {3, 0}, {4, 2.0}, {10, 14.750776}, {18, 28.667725},
        {19, -5.88831e-9 * 130321 + 3.00773e-6 * 6859 - 5.56206e-4 * 361 + 1.69009 * 19 - 1.54393},
        {200, -5.88831e-9 * 1.6e9 + 3.00773e-6 * 8e6 - 5.56206e-4 * 4e4 + 1.69009 * 200 - 1.54393},
        {201, 1.6450707307 * 201 - 0.10798721548},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(md_norm_correction(c.n), c.correction, 1e-9) << c.n;
}

TEST_F(EnergyTest, PairEnergiesOfTwoStackedSquares)
{
    // Squares of side s at heights 0 and h: from each upper edge the lower
    // edge below it and the two beside it are h away, the opposite one
    // sqrt(s^2 + h^2).
    const double s = 2, h = 0.5;
    std::vector<Vector> low = square_beads(s), high = shifted(low, {0, 0, h});
    make_link({{low, 1}, {high, 1}});
    double between = 4 * (3 * s * s / (h * h) + s * s / (s * s + h * h));
    EXPECT_NEAR(md_between_energy(), between, 1e-9);
    EXPECT_NEAR(md_energy(), between + 2 * 2.0, 1e-9);  // plus each square's own two pairs
    EXPECT_NEAR(maxmin_energy(), h, 1e-12);
    // One component: nothing between, and maxmin needs two.
    make_link({{low, 1}});
    EXPECT_EQ(md_between_energy(), 0);
    EXPECT_EQ(maxmin_energy(), 0);
    make_link({{low, 1}, {high, 1}, {shifted(low, {0, 0, 5}), 1}});
    EXPECT_EQ(maxmin_energy(), 0);
}

TEST_F(EnergyTest, ShapeEnergiesOfRegularPolygons)
{
    params.bangle = 30;
    params.spring_length = 1.4;
    const double r = 3;
    for (int n : {5, 8, 13}) {
        make_link({{circle_beads(n, r), 1}});
        double side = 2 * r * std::sin(pi / n);
        double inner = 180 - 360.0 / n;
        EXPECT_NEAR(angle_energy(), n * std::fabs(inner - 30), 1e-9) << n;
        EXPECT_NEAR(length_energy(), n * std::fabs(side - 1.4), 1e-9) << n;
        EXPECT_NEAR(eek_energy(), 0, 1e-9) << n;
        EXPECT_EQ(nbeads_energy(), n);
        EXPECT_EQ(ncomps_energy(), 1);
        double thickness = knot_thickness();
        EXPECT_NEAR(athickness_energy(), thickness, 1e-12);
        EXPECT_NEAR(ithickness_energy(), 1 / thickness, 1e-12);
        EXPECT_NEAR(thickness_energy(), n * side / thickness, 1e-9);
        EXPECT_NEAR(avxingnum_energy(), average_crossing_number(), 1e-12);
    }
}

TEST_F(EnergyTest, EekOfUnevenPolygons)
{
    // A 2 by 1 rectangle: lengths 2 and 1, all angles right.
    make_link({{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1}});
    EXPECT_NEAR(eek_energy(), (2.0 / 1.0 - 1) * 1000, 1e-9);
    // A straight bead (angle pi) beside right angles, in an open chain: the
    // acos argument of the straight bead is -1 exactly or just past it.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 0}});
    EXPECT_TRUE(std::isfinite(eek_energy()));
    EXPECT_TRUE(std::isfinite(angle_energy()));
}

TEST_F(EnergyTest, CubicIsZeroExactlyOnTheLattice)
{
    struct Case {
        const char* name;
        std::vector<Vector> beads;
        double energy;
    };
    const Case cases[] = {
        {"unit square", square_beads(1), 0},
        {"square of side 3 off the origin", shifted(square_beads(3), {2, -1, 4}), 0},
        {"shifted by a quarter along x", shifted(square_beads(2), {0.25, 0, 0}), 4 * 0.0625},
        // Edges of 0.4 are too short: g = 1 for each bead.
        {"tiny square", square_beads(0.4), 0.64 + 4 * 3.0},
        // Halves round away from zero: 1.5 is 0.5 off, so is each edge.
        {"side 1.5", square_beads(1.5), 1.0 + 4 * 3 * 0.25},
    };
    for (const Case& c : cases) {
        make_link({{c.beads, 1}});
        EXPECT_NEAR(cubic_energy(), c.energy, 1e-12) << c.name;
    }
}

TEST_F(EnergyTest, SizeIsTheDiagonalOfTheBox)
{
    make_link({{{{0, 0, 0}, {3, 0, 0}, {3, 4, 12}}, 1}});
    EXPECT_NEAR(size_energy(), 13, 1e-12);
}

TEST_F(EnergyTest, CombinedModels)
{
    make_link({{circle_beads(7, 2), 1}});
    double a = angle_energy(), l = length_energy(), md = md_energy();
    set_energy_coefficients(1, 2, 3, 4);
    EXPECT_NEAR(ang_md_energy(), a * a + 2 * md * md + 3 * a + 4 * md, 1e-9);
    EXPECT_NEAR(length_md_energy(), l * l + 2 * md * md + 3 * l + 4 * md, 1e-9);
    set_energy_coefficients(0, 0, 0, 0);
    EXPECT_EQ(ang_md_energy(), 0);
}

TEST_F(EnergyTest, ShortestIsCloseOverTheMinimumDistance)
{
    // Stacked squares 0.5 apart: their nearest edges are 0.5 apart.
    std::vector<Vector> low = square_beads(2);
    make_link({{low, 1}, {shifted(low, {0, 0, 0.5}), 1}});
    params.close = 0.12;
    EXPECT_NEAR(shortest_energy(), 0.12 / 0.5 * 100, 1e-12);
}

// With the segment-pair law every ordered pair of a square's edges, adjacent
// or opposite, has energy l1 l2 sin(alpha) sin(beta) / rho^2 = 1.
TEST_F(EnergyTest, SymmOfASquareCountsOneForEachOrderedPair)
{
    for (double side : {1.0, 2.5}) {
        make_link({{square_beads(side), 1}});
        EXPECT_NEAR(symm_energy(), 12, 1e-9) << side;
    }
}

TEST_F(EnergyTest, TracedSymmShowsPairsZeroAndFiveAndLeavesDebugOff)
{
    make_link({{circle_beads(8, 2), 1}});
    double plain = symm_energy();
    params.Debug = 3;
    testing::internal::CaptureStdout();
    double traced = symm_trace_energy();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(params.Debug, 0);
    EXPECT_EQ(traced, plain);
    EXPECT_NE(out.find("\n\n0 5:"), std::string::npos) << out;
    EXPECT_NE(out.find("\n5 0:"), std::string::npos) << out;
    EXPECT_NE(out.find("value is "), std::string::npos) << out;
}

TEST_F(EnergyTest, FormatsAcceptOneFloatingConversion)
{
    struct Case {
        const char* format;
        bool accepted;
        const char* text;  // of 2.5 when accepted
    };
    const Case cases[] = {
        {"E = %f", true, "E = 2.500000"},
        {"%g", true, "2.5"},
        {"energy %8.3e units", true, "energy 2.500e+00 units"},
        {"%-+9.2f|", true, "+2.50    |"},
        {"100%% sure: %lf", true, "100% sure: 2.500000"},
        {"%%%G%%", true, "%2.5%"},
        {"%a", true, "0x1.4p+1"},
        {"no conversion", false, nullptr},
        {"%%", false, nullptr},
        {"%f %f", false, nullptr},
        {"%d", false, nullptr},
        {"%s", false, nullptr},
        {"%n", false, nullptr},
        {"%*f", false, nullptr},
        {"%Lf", false, nullptr},
        {"%1000f", false, nullptr},
        {"%.9999f", false, nullptr},
        {"%f %", false, nullptr},
        {"%", false, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set_energy_format("E = %f"));
        EXPECT_EQ(set_energy_format(c.format), c.accepted) << c.format;
        char text[200];
        format_energy_value(text, sizeof text, 2.5);
        if (c.accepted) {
            EXPECT_STREQ(text, c.text) << c.format;
            EXPECT_STREQ(current_energy_format(), c.format);
        } else {
            EXPECT_STREQ(text, "E = 2.500000") << c.format;  // the old format stays
            EXPECT_STREQ(current_energy_format(), "E = %f");
        }
    }
}

}  // namespace

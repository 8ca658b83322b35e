// The exact polynomial engines against known values and against each other
// on the knot tables: Alexander polynomials from the sparse determinant,
// HOMFLY polynomials from the skein relation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/knot_diagrams.h"

#include "analysis/polynomial_io.h"
#include "analysis/polynomial_math.h"

namespace {

// Tests exact integer polynomials, the sparse determinant and the HOMFLY computation, first on
// small inputs worked out by hand and then against each other on the knot tables. Alexander
// polynomials come from a diagram's arc presentation, HOMFLY polynomials from a Gauss diagram that
// is simplified first. The two routes meet in alexander_from_homfly, whose result must equal the
// determinant's. Most comparisons go through the text form, so they also depend on the order in
// which terms are written and on normalisation.
IntPoly alexander_of(const GaussDiagram& d)
{
    ArcPresentation knot;
    EXPECT_TRUE(arc_presentation_of(d, knot));
    return alexander_polynomial(knot);
}

// Takes its own copy of the diagram because simplifying changes it in place.
std::string homfly_of(GaussDiagram d)
{
    simplify_gauss_diagram(d);
    return homfly_text(homfly_polynomial(d));
}

// P(v^-1, -z): the polynomial of the mirror image.
HomflyPoly mirror(const HomflyPoly& p)
{
    HomflyPoly m;
    // A key holds the powers of v and z. For an odd negative power the remainder is -1, which
    // still counts as true, so z^-1 terms change sign too: the positive Hopf link's -v^3*z^-1
    // becomes v^-3*z^-1, as in the negative one.
    for (const auto& [power, c] : p)
        m[{-power.first, power.second}] = power.second % 2 ? -c : c;
    return m;
}

TEST(IntPoly, TextAndArithmetic)
{
    struct Case {
        IntPoly p;
        const char* text;
    };
    // Coefficients start at the constant term, while the text starts at the highest power. The
    // last case needs more than 64 bits.
    const Case cases[] = {
        {{}, "0"},
        {{1}, "1"},
        {{-1}, "-1"},
        {{1, -3, 1}, "t^2-3*t+1"},
        {{0, -1}, "-t"},
        {{2, 0, -5, 0, 1}, "t^4-5*t^2+2"},
        {{mpz_class("123456789012345678901234567890"), 1}, "t+123456789012345678901234567890"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int_poly_text(c.p), c.text);

    IntPoly a{1, -1, 1}, b{-2, 0, 3, 7};
    IntPoly product = multiply_int_polys(a, b);
    EXPECT_EQ(divide_int_polys_exactly(product, a), b);
    EXPECT_EQ(divide_int_polys_exactly(product, b), a);
    // This is -t^4+3*t^3-t^2: normalising divides out t^2 and makes the leading coefficient
    // positive.
    IntPoly shifted{0, 0, -1, 3, -1};
    normalise_int_poly(shifted);
    EXPECT_EQ(int_poly_text(shifted), "t^2-3*t+1");
    EXPECT_EQ(evaluate_int_poly({1, -3, 1}, -1), 5);
    // 4 + 6 + 1 = 11; the odd power makes the middle term positive.
    EXPECT_EQ(evaluate_int_poly({1, -3, 1}, -2), 11);
}

TEST(PolyMatrix, DeterminantWithPivotingAndZeros)
{
    // [[0, t, 1], [1, 0, 2], [t, 1, 0]]: det = 0 - t(0 - 2t) + 1(1 - 0) = 2t^2 + 1
    PolyMatrix m;
    m.size = 3;
    // The top left entry stays empty, so elimination cannot start there and must pick another
    // pivot, keeping track of the sign.
    add_to_poly_matrix(m, 0, 1, {0, 1});
    add_to_poly_matrix(m, 0, 2, {1});
    add_to_poly_matrix(m, 1, 0, {1});
    add_to_poly_matrix(m, 1, 2, {2});
    add_to_poly_matrix(m, 2, 0, {0, 1});
    add_to_poly_matrix(m, 2, 1, {1});
    EXPECT_EQ(int_poly_text(poly_matrix_determinant(m)), "2*t^2+1");
    // An entry that sums to zero is dropped; a zero column gives 0.
    add_to_poly_matrix(m, 1, 0, {-1});
    add_to_poly_matrix(m, 2, 0, {0, -1});
    EXPECT_EQ(int_poly_text(poly_matrix_determinant(m)), "0");
    // A matrix of size 0 has determinant 1, which is what makes a knot without crossings come out
    // as 1.
    EXPECT_EQ(int_poly_text(poly_matrix_determinant(PolyMatrix{})), "1");
}

TEST(PolyMatrix, BigIntegerDeterminant)
{
    // diag(10^20, 10^20, 3) with a swap: -3 * 10^40.
    PolyMatrix m;
    m.size = 3;
    // 10^20 is already beyond 64 bits, so the product comes out right only if big integers are
    // kept throughout.
    mpz_class big("100000000000000000000");
    add_to_poly_matrix(m, 0, 1, {big});
    add_to_poly_matrix(m, 1, 0, {big});
    add_to_poly_matrix(m, 2, 2, {3});
    EXPECT_EQ(int_poly_text(poly_matrix_determinant(m)),
              "-30000000000000000000000000000000000000000");
}

TEST(Alexander, KnownKnots)
{
    struct Case {
        const char* name;
        const char* polynomial;
    };
    const Case cases[] = {
        {"3.1", "t^2-t+1"},
        {"4.1", "t^2-3*t+1"},
        {"5.1", "t^4-t^3+t^2-t+1"},
        {"5.2", "2*t^2-3*t+2"},
        {"6.1", "2*t^2-5*t+2"},
        {"8.18", "t^6-5*t^5+10*t^4-13*t^3+10*t^2-5*t+1"},
    };
    std::vector<TableKnot> table = table_planar_diagrams(8);
    for (const Case& c : cases) {
        auto k = std::find_if(table.begin(), table.end(), [&](auto& t) { return t.name == c.name; });
        ASSERT_NE(k, table.end()) << c.name;
        IntPoly p = alexander_of(k->diagram);
        EXPECT_EQ(int_poly_text(p), c.polynomial) << c.name;
        if (k->name == "8.18") {
            // At t = -1 all terms add up in size: 1 + 5 + 10 + 13 + 10 + 5 + 1 = 45.
            EXPECT_EQ(evaluate_int_poly(p, -1), 45);
        }
    }
}

TEST(Alexander, TorusKnotTwo101)
{
    ArcPresentation knot;
    ASSERT_TRUE(arc_presentation_of(gauss_of_braid(2, std::vector<int>(101, 1)), knot));
    IntPoly p = alexander_polynomial(knot);
    ASSERT_EQ(p.size(), 101u);
    // The polynomial is t^100-t^99+...-t+1, so coefficients at even powers are 1 and those at odd
    // powers -1.
    for (size_t k = 0; k < p.size(); ++k)
        EXPECT_EQ(p[k], k % 2 ? -1 : 1) << k;
}

TEST(Homfly, KnownLinks)
{
    struct Case {
        const char* name;
        GaussDiagram d;
        const char* polynomial;
    };
    // The values fit the skein relation v^-1*P(+) - v*P(-) = z*P(0). Changing one crossing of the
    // positive Hopf link gives the unlink and smoothing it gives the unknot, so P =
    // v^2*(v^-1-v)*z^-1 + v*z = -v^3*z^-1+v*z^-1+v*z.
    const Case cases[] = {
        {"unknot", gauss_of_braid(1, {}), "1"},
        {"unknot with a kink", gauss_of_braid(2, {1}), "1"},
        {"two-component unlink", gauss_of_braid(2, {}), "-v*z^-1+v^-1*z^-1"},
        {"negative trefoil", gauss_of_braid(2, {-1, -1, -1}), "2*v^-2-v^-4+v^-2*z^2"},
        {"positive trefoil", gauss_of_braid(2, {1, 1, 1}), "-v^4+2*v^2+v^2*z^2"},
        {"figure eight", gauss_of_braid(3, {1, -2, 1, -2}), "v^2-1+v^-2-z^2"},
        {"positive Hopf link", gauss_of_braid(2, {1, 1}), "-v^3*z^-1+v*z^-1+v*z"},
        {"negative Hopf link", gauss_of_braid(2, {-1, -1}), "-v^-1*z^-1+v^-3*z^-1-v^-1*z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(homfly_of(c.d), c.polynomial) << c.name;
}

TEST(Homfly, SimplifyingRemovesLoopsAndBigons)
{
    // The trefoil braid with a kink and a cancelling pair added.
    GaussDiagram d = gauss_of_braid(3, {1, 1, 2, -2, 1, 2});
    // The pair 2, -2 cancels, and the last 2 is then the only crossing with the third strand, a
    // loop that can be removed. The three crossings of the trefoil remain.
    simplify_gauss_diagram(d);
    EXPECT_EQ(d.signs.size(), 3u);
    EXPECT_EQ(homfly_text(homfly_polynomial(d)), "-v^4+2*v^2+v^2*z^2");
    // Equal signs on a bigon are no second move.
    GaussDiagram twist = gauss_of_braid(2, {1, 1});
    simplify_gauss_diagram(twist);
    EXPECT_EQ(twist.signs.size(), 2u);
}

// Every table knot up to ten crossings: the Alexander polynomial that the
// HOMFLY polynomial gives at v = 1, z = t^1/2 - t^-1/2 is the determinant's;
// |Alexander(1)| = 1; the braid and the planar diagram agree up to mirror.
TEST(Homfly, AgreesWithAlexanderOnTheTables)
{
    std::vector<TableKnot> diagrams = table_planar_diagrams(10);
    std::vector<TableKnot> braids = table_braids(10);
    ASSERT_GT(diagrams.size(), 250u);
    int knots = 0;
    for (const TableKnot& k : diagrams) {
        if (k.components != 1)
            continue;
        ++knots;
        IntPoly from_matrix = alexander_of(k.diagram);
        // The determinant above uses the diagram as tabulated and the HOMFLY route a simplified
        // copy, so a simplification that changed the knot would show as a mismatch.
        GaussDiagram simple = k.diagram;
        simplify_gauss_diagram(simple);
        HomflyPoly homfly = homfly_polynomial(simple);
        EXPECT_EQ(int_poly_text(alexander_from_homfly(homfly)), int_poly_text(from_matrix)) << k.name;
        // The value itself may be -1, since normalising fixes the sign by the leading coefficient:
        // t^2-3*t+1 gives 1 - 3 + 1 = -1.
        EXPECT_EQ(abs(evaluate_int_poly(from_matrix, 1)), 1) << k.name;
        auto b = std::find_if(braids.begin(), braids.end(), [&](auto& t) { return t.name == k.name; });
        ASSERT_NE(b, braids.end()) << k.name;
        GaussDiagram braid = b->diagram;
        simplify_gauss_diagram(braid);
        HomflyPoly from_braid = homfly_polynomial(braid);
        // The two tables may hold opposite mirror images of a knot, which HOMFLY can tell apart.
        // The Alexander polynomial cannot, so below it must match exactly.
        EXPECT_TRUE(from_braid == homfly || from_braid == mirror(homfly)) << k.name;
        EXPECT_EQ(int_poly_text(alexander_of(b->diagram)), int_poly_text(from_matrix)) << k.name;
    }
    // An exact count, so that a knot lost from the table cannot go unnoticed.
    EXPECT_EQ(knots, 249);
}

// Links: the HOMFLY polynomial at v = 1 still follows the Conway skein, and
// a mirror image gives P(v^-1, -z).
TEST(Homfly, MirrorOfTableLinks)
{
    for (const TableKnot& k : table_planar_diagrams(7)) {
        if (k.components == 1)
            continue;
        GaussDiagram d = k.diagram, m = k.diagram;
        // Swapping over and under at every passage reverses the sign of every crossing, so both
        // have to be flipped before simplifying; one alone would not describe the mirror image.
        for (auto& comp : m.components)
            for (Passage& p : comp)
                p.over = !p.over;
        for (int& s : m.signs)
            s = -s;
        simplify_gauss_diagram(d);
        simplify_gauss_diagram(m);
        EXPECT_EQ(homfly_text(homfly_polynomial(m)), homfly_text(mirror(homfly_polynomial(d))))
            << k.name;
    }
}

}  // namespace

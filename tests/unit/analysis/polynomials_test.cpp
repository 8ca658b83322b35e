// The crossing passages of bead links and the polynomials they give:
// torus knots and links of known polynomials, mirror images, and the files
// the programs are fed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/test_links.h"

#include "analysis/polynomial_io.h"
#include "analysis/polynomials.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

struct Polynomials {
    int crossings = 0;
    int writhe = 0;
    std::string homfly;
    std::string alexander;             // from the determinant
    std::string alexander_of_homfly;   // P at v = 1, z = t^1/2 - t^-1/2
};

Polynomials polynomials_of_link()
{
    Polynomials r;
    GaussDiagram d;
    EXPECT_TRUE(link_gauss_diagram(d));
    r.crossings = (int)d.signs.size();
    for (int s : d.signs)
        r.writhe += s;
    GaussDiagram simple = d;
    simplify_gauss_diagram(simple);
    HomflyPoly p = homfly_polynomial(simple);
    r.homfly = homfly_text(p);
    r.alexander_of_homfly = int_poly_text(alexander_from_homfly(p));
    ArcPresentation knot;
    if (arc_presentation_of(d, knot))
        r.alexander = int_poly_text(alexander_polynomial(knot));
    return r;
}

std::vector<Vector> mirrored(std::vector<Vector> beads)
{
    for (Vector& b : beads)
        b.z = -b.z;
    return beads;
}

TEST(LinkPolynomials, TorusKnotsFromBeads)
{
    set_parameter_defaults();
    struct Case {
        const char* name;
        int p, q, beads;
        const char* alexander;
    };
    // Bead counts that put no bead at a crossing.
    const Case cases[] = {
        {"T(2, 3)", 2, 3, 301, "t^2-t+1"},
        {"T(2, 5)", 2, 5, 301, "t^4-t^3+t^2-t+1"},
        {"T(3, 4)", 3, 4, 403, "t^6-t^5+t^3-t+1"},
        {"T(3, 5)", 3, 5, 503, "t^8-t^7+t^5-t^4+t^3-t+1"},
    };
    for (const Case& c : cases) {
        make_closed_link({torus_knot_beads(c.beads, c.p, c.q)});
        Polynomials r = polynomials_of_link();
        // The standard diagram: q (p - 1) crossings of one sign.
        EXPECT_EQ(r.crossings, c.q * (c.p - 1)) << c.name;
        EXPECT_EQ(std::abs(r.writhe), r.crossings) << c.name;
        EXPECT_EQ(r.alexander, c.alexander) << c.name;
        EXPECT_EQ(r.alexander_of_homfly, c.alexander) << c.name;

        make_closed_link({mirrored(torus_knot_beads(c.beads, c.p, c.q))});
        Polynomials m = polynomials_of_link();
        EXPECT_EQ(m.writhe, -r.writhe) << c.name;
        EXPECT_EQ(m.alexander, c.alexander) << c.name;
        EXPECT_NE(m.homfly, r.homfly) << c.name;  // torus knots are chiral
    }
}

TEST(LinkPolynomials, HopfLinkAndItsMirror)
{
    set_parameter_defaults();
    std::vector<Vector> a = circle_beads(24, 2), b;
    for (int i = 0; i < 24; ++i) {
        double s = 2 * M_PI * (i + 0.13) / 24;
        b.push_back(Vector{2 + 2 * cos(s), 0.7 * sin(s), 2 * sin(s)});
    }
    make_closed_link({a, b});
    Polynomials r = polynomials_of_link();
    EXPECT_EQ(r.crossings, 2);
    EXPECT_EQ(r.homfly, r.writhe < 0 ? "-v^-1*z^-1+v^-3*z^-1-v^-1*z" : "-v^3*z^-1+v*z^-1+v*z");
    EXPECT_TRUE(r.alexander.empty());  // no arcs for a link
    make_closed_link({mirrored(a), mirrored(b)});
    Polynomials m = polynomials_of_link();
    EXPECT_EQ(m.writhe, -r.writhe);
    EXPECT_EQ(m.homfly, m.writhe < 0 ? "-v^-1*z^-1+v^-3*z^-1-v^-1*z" : "-v^3*z^-1+v*z^-1+v*z");
}

TEST(LinkPolynomials, PassagesFollowEachEdgeInOrder)
{
    set_parameter_defaults();
    // Edge 0 runs high along x and is crossed from below first by edge 3 at
    // x = 7 (crossing 0, found first), then by edge 5 at x = 3 (crossing 1):
    // along edge 0 the walk meets crossing 1 before crossing 0.
    make_closed_link({{{0, 0, 1}, {10, 0, 1}, {10, 4, 0}, {7, 4, 0}, {7, -3, 0}, {3, -3, 0},
                       {3, 4, 0}, {-2, 4, 0}}});
    GaussDiagram d;
    ASSERT_TRUE(link_gauss_diagram(d));
    EXPECT_EQ(homfly_input_text(d), "1\n\n4\n\n1 1  0 1  0 -1  1 -1  \n\n0 -1\n1 1\n");
    ArcPresentation knot;
    ASSERT_TRUE(arc_presentation_of(d, knot));
    EXPECT_EQ(alexander_input_text(knot), "\n2\n1 -1\n1 1\n");
    EXPECT_EQ(int_poly_text(alexander_polynomial(knot)), "1");
}

TEST(LinkPolynomials, RefusedLinks)
{
    set_parameter_defaults();
    GaussDiagram d;
    make_link({});
    EXPECT_FALSE(link_gauss_diagram(d));
    make_link({{square_beads(2), 0}});
    EXPECT_FALSE(link_gauss_diagram(d));
    make_link({{{{0, 0, 0}, {1, 0, 0}}, 1}});
    EXPECT_FALSE(link_gauss_diagram(d));
    params.mxbx = 3;
    make_square_link();
    EXPECT_FALSE(link_gauss_diagram(d));
    set_parameter_defaults();
}

}  // namespace

// The square-to-disc map and the transforms of trform, checked against
// properties they must have rather than against their own formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "construct/modify.h"
#include "construct/transforms.h"
#include "construct/warp.h"
#include "knot/arena.h"
#include "runtime/parameters.h"

namespace {

std::complex<double> map(double x, double y)
{
    double u, v;
    conformal_square_to_disc(x, y, u, v);
    return {u, v};
}

TEST(ConformalSquareToDisc, IsEvenAndConformal)
{
    const double points[][2] = {{0.2, 0.1}, {0.5, -0.3}, {-0.7, 0.2}, {0.9, 0.05}, {0.3, 0.6}};
    const double h = 1e-6;
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        std::complex<double> f = map(p[0], p[1]), g = map(-p[0], -p[1]);
        EXPECT_NEAR(f.real(), g.real(), 1e-12);
        EXPECT_NEAR(f.imag(), g.imag(), 1e-12);
        // Cauchy-Riemann: the derivative along y is i times that along x.
        std::complex<double> dx = (map(p[0] + h, p[1]) - map(p[0] - h, p[1])) / (2 * h);
        std::complex<double> dy = (map(p[0], p[1] + h) - map(p[0], p[1] - h)) / (2 * h);
        std::complex<double> i_dx = std::complex<double>(0, 1) * dx;
        EXPECT_NEAR(std::abs(dy - i_dx) / std::abs(dx), 0, 1e-6);
    }
}

TEST(ConformalSquareToDisc, NearTheOriginIsATurnedScaling)
{
    const double K = 1.854074677;
    std::complex<double> z(1e-4, 3e-5);
    std::complex<double> expected = K / 2 * std::polar(1.0, M_PI / 4) * z;
    std::complex<double> f = map(z.real(), z.imag());
    EXPECT_NEAR(std::abs(f - expected) / std::abs(z), 0, 1e-6);
}

TEST(Trform, TheIcosahedronFaceHoldsTheLinksPlane)
{
    start_command_lines();
    params.verbose = 0;
    for (int face : {0, 7, 19}) {
        SCOPED_TRACE(face);
        make_link({{{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-3, 1, 0}, {0, 0, 1}}, 1}});
        printed_by_line("trform icosahedron " + std::to_string(face) + " 5");
        // The image of the xy plane is the face's plane at distance |m|, and
        // (0, 0, 1) lies one unit outside it along the normal.
        Vector m = beads[0], n;
        normalize_vector(n, m);
        double d = length_vector(m);
        EXPECT_GT(d, 3.5);
        EXPECT_LT(d, 4.5);
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR(dot_vector(beads[b], n), d, 1e-9) << b;
        EXPECT_NEAR(dot_vector(beads[4], n), d + 1, 1e-9);
        // Distances stay: the face is reached by a rigid motion.
        EXPECT_NEAR(distance_vector(beads[0], beads[2]), 2, 1e-9);
        EXPECT_NEAR(distance_vector(beads[1], beads[3]), std::sqrt(17), 1e-9);
    }
}

TEST(Trform, RefusalsMoveNoBead)
{
    start_command_lines();
    params.verbose = 0;
    const std::vector<Vector> start = {{1, 1, 1}, {0, 0, 0}, {2, 0, 1}};
    for (const char* line : {"trform toroidal 1", "trform conformal 0", "trform conformal",
                             "trform legendre", "trform icosahedron 20", "trform bogus",
                             "trform radcyl"}) {
        SCOPED_TRACE(line);
        // legendre refuses the open chain the beads make there
        make_link({{start, std::string(line) == "trform legendre" ? 0 : 1}});
        forget_previous_complaint();
        EXPECT_FALSE(printed_by_line(line).empty());
        for (int b = 0; b < 3; ++b)
            EXPECT_TRUE(equal_vector(beads[b], start[b])) << b;
    }
}

TEST(CopyBeadsToScratch, CopiesEveryPosition)
{
    make_link({{circle_beads(7, 2, 1), 1}});
    copy_beads_to_scratch();
    for (int b = 0; b < nbeads; ++b)
        EXPECT_TRUE(equal_vector(scratch_beads[b], beads[b]));
}

}  // namespace

namespace {

TEST(WrapLink, ARowBecomesACircleShortOfTheGap)
{
    make_link({{line_beads(10), 0}});
    wrap_link("y", 2, 1);
    const double radius = 10 / (2 * M_PI);
    for (int b = 0; b < 10; ++b) {
        EXPECT_NEAR(std::hypot(beads[b].x, beads[b].z), radius, 1e-12) << b;
        EXPECT_EQ(beads[b].y, 0) << b;
    }
    // Bead 9 stands one tenth of a turn short of bead 0 (at angle 0 on +z).
    EXPECT_NEAR(beads[0].x, 0, 1e-12);
    EXPECT_NEAR(beads[0].z, radius, 1e-12);
    double angle = std::atan2(beads[9].x, beads[9].z);
    EXPECT_NEAR(angle, -36 * M_PI / 180, 1e-12);
}

TEST(WrapLink, HeightsBecomeRadii)
{
    make_link({{{{0, 1, 0.5}, {3, 2, -0.5}, {6, 0, 0}}, 0}});
    wrap_link("y", 2, 5);
    const double radius = 11 / (2 * M_PI);
    EXPECT_NEAR(std::hypot(beads[0].x, beads[0].z), radius + 0.5, 1e-12);
    EXPECT_NEAR(std::hypot(beads[1].x, beads[1].z), radius - 0.5, 1e-12);
    EXPECT_EQ(beads[0].y, 1);
    EXPECT_EQ(beads[1].y, 2);
}

}  // namespace

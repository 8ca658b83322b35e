// Principal axes of bead sets with known moments, and the Jacobi method on
// symmetric matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/principal_axes.h"
#include "knot/arena.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// |a . b| = 1 for unit vectors along the same line.
double alignment(const Vector& a, const Vector& b)
{
    return std::abs(a.x * b.x + a.y * b.y + a.z * b.z);
}

std::vector<Vector> ellipse(int n, double a, double b, double turn)
{
    std::vector<Vector> beads;
    for (int i = 0; i < n; ++i) {
        double s = 2 * M_PI * i / n, x = a * std::cos(s), y = b * std::sin(s);
        beads.push_back({x * std::cos(turn) - y * std::sin(turn),
                         x * std::sin(turn) + y * std::cos(turn), 0});
    }
    return beads;
}

TEST(PrincipalAxes, KnownMoments)
{
    start_command_lines();
    const double turn = M_PI / 6;
    struct Case {
        const char* name;
        std::vector<Vector> beads;
        Vector centre;
        Vector axis1, axis2;  // (0, 0, 0): any direction will do
        double ratio;
    };
    const Case cases[] = {
        // The largest moment is about z; the other two are equal.
        {"a planar circle about the origin", circle_beads(60, 3), {0, 0, 0}, {0, 0, 1}, {0, 0, 0},
         2},
        {"a circle about its own centre", circle_beads(40, 1, 5), {0, 0, 5}, {0, 0, 1}, {0, 0, 0},
         2},
        // Moments N b^2 / 2 about the long axis, N a^2 / 2 about the short
        // one and N (a^2 + b^2) / 2 about z.
        {"a turned ellipse", ellipse(90, 3, 1, turn), {0, 0, 0}, {0, 0, 1},
         {-std::sin(turn), std::cos(turn), 0}, 10},
        // d = (0, s, s): the tie prefers the lower index.
        {"beads on a line along x", line_beads(5, 0, 0), {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, inf},
        // A zero tensor: the identity's first two columns and the ratio 1.
        {"a single bead at the centre", {{1, 2, 3}}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        make_link({{c.beads, 1}});
        Vector axis1{9, 9, 9}, axis2{9, 9, 9};
        double ratio = principal_axes(axis1, axis2, 0, nbeads - 1, c.centre);
        if (std::isinf(c.ratio)) {
            EXPECT_TRUE(std::isinf(ratio) && ratio > 0) << c.name << ": " << ratio;
        } else {
            EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.name;
        }
        EXPECT_NEAR(alignment(axis1, c.axis1), 1, 1e-9) << c.name;
        if (c.axis2.x || c.axis2.y || c.axis2.z) {
            EXPECT_NEAR(alignment(axis2, c.axis2), 1, 1e-9) << c.name;
        }
        EXPECT_NEAR(alignment(axis1, axis2), 0, 1e-9) << c.name;
    }
}

TEST(PrincipalAxes, OverTheWholeLinkAboutTheOrigin)
{
    start_command_lines();
    make_link({{circle_beads(24, 2), 1}});
    Vector axis1, axis2;
    EXPECT_NEAR(knot_principal_axes(axis1, axis2), 2, 1e-9);
    EXPECT_NEAR(alignment(axis1, {0, 0, 1}), 1, 1e-9);
    // A range of beads: half a circle is no longer symmetric about z.
    double half = principal_axes(axis1, axis2, 0, 12, Vector{0, 0, 0});
    EXPECT_GT(half, 1);
}

TEST(JacobiEigen, DiagonalisesSymmetricMatrices)
{
    struct Case {
        const char* name;
        double m[3][3];
    };
    const Case cases[] = {
        {"diagonal", {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}},
        {"full", {{4, 1, -2}, {1, 2, 0.5}, {-2, 0.5, 3}}},
        {"repeated eigenvalues", {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}},
        {"negative and zero", {{0, 2, 0}, {2, 0, 0}, {0, 0, -1}}},
        {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        double a[4][4] = {}, d[4] = {}, v[4][4] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i + 1][j + 1] = c.m[i][j];
        int rotations = -1;
        ASSERT_TRUE(jacobi_eigen(a, 3, d, v, &rotations)) << c.name;
        EXPECT_GE(rotations, 0) << c.name;
        // M v = d v for each column, and the columns are orthonormal.
        for (int k = 1; k <= 3; ++k) {
            for (int i = 0; i < 3; ++i) {
                double mv = 0;
                for (int j = 0; j < 3; ++j)
                    mv += c.m[i][j] * v[j + 1][k];
                EXPECT_NEAR(mv, d[k] * v[i + 1][k], 1e-9) << c.name << " column " << k;
            }
            for (int l = 1; l <= 3; ++l) {
                double dot = v[1][k] * v[1][l] + v[2][k] * v[2][l] + v[3][k] * v[3][l];
                EXPECT_NEAR(dot, k == l ? 1 : 0, 1e-9) << c.name;
            }
        }
    }
}

}  // namespace

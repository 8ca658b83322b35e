// Lorenz orbits: the trajectory goes on from call to call, a diverging
// orbit gives the state back, and the fixed points stay put.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "construct/lorenz.h"

namespace {

const LorenzParameters classic{10, 28, 8.0 / 3};

TEST(LorenzOrbit, TwoCallsMakeOneTrajectory)
{
    Vector a{1, 0, 0}, b{1, 0, 0};
    std::vector<Vector> whole(60), first(25), second(35);
    ASSERT_TRUE(lorenz_orbit(60, 7, a, classic, 0.002, whole.data()));
    ASSERT_TRUE(lorenz_orbit(25, 7, b, classic, 0.002, first.data()));
    ASSERT_TRUE(lorenz_orbit(35, 7, b, classic, 0.002, second.data()));
    for (int k = 0; k < 25; ++k)
        EXPECT_TRUE(equal_vector(whole[k], first[k])) << k;
    for (int k = 0; k < 35; ++k)
        EXPECT_TRUE(equal_vector(whole[25 + k], second[k])) << k;
    EXPECT_TRUE(equal_vector(a, b));
}

TEST(LorenzOrbit, FixedPointsStayAndSkipZeroStands)
{
    // (+-sqrt(b (r - 1)), +-sqrt(b (r - 1)), r - 1) and the origin are fixed.
    double q = std::sqrt(classic.b * (classic.r - 1));
    for (Vector fixed : {Vector{q, q, classic.r - 1}, Vector{-q, -q, classic.r - 1},
                         Vector{0, 0, 0}}) {
        Vector s = fixed;
        std::vector<Vector> out(10);
        ASSERT_TRUE(lorenz_orbit(10, 50, s, classic, 0.001, out.data()));
        for (const Vector& p : out)
            EXPECT_LT(distance_vector(p, fixed), 1e-9);
    }
    Vector s{3, 4, 5};
    std::vector<Vector> out(4);
    ASSERT_TRUE(lorenz_orbit(4, 0, s, classic, 0.01, out.data()));
    for (const Vector& p : out)
        EXPECT_TRUE(equal_vector(p, Vector{3, 4, 5}));
}

TEST(LorenzOrbit, ADivergingOrbitGivesTheStateBack)
{
    Vector s{1, 1, 1};
    std::vector<Vector> out(200);
    EXPECT_FALSE(lorenz_orbit(200, 20, s, classic, 5, out.data()));
    EXPECT_TRUE(equal_vector(s, Vector{1, 1, 1}));
}

}  // namespace

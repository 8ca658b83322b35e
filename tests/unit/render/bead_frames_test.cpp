// Frames at beads: orthonormal and right-handed, y along the curve (from
// the predecessor to the successor), z as near the reference as it can be;
// the degenerate cases give a frame still orthonormal.
#include "render/bead_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"

namespace {

Vector column(const Matrix4& f, int k)
{
    return Vector{f[4 * k], f[4 * k + 1], f[4 * k + 2]};
}

void expect_orthonormal(const Matrix4& f, const std::string& what)
{
    Vector x = column(f, 0), y = column(f, 1), z = column(f, 2);
    EXPECT_NEAR(dot_vector(x, x), 1, 1e-12) << what;
    EXPECT_NEAR(dot_vector(y, y), 1, 1e-12) << what;
    EXPECT_NEAR(dot_vector(z, z), 1, 1e-12) << what;
    EXPECT_NEAR(dot_vector(x, y), 0, 1e-12) << what;
    EXPECT_NEAR(dot_vector(y, z), 0, 1e-12) << what;
    EXPECT_NEAR(dot_vector(x, z), 0, 1e-12) << what;
    Vector c;
    cross_vector(c, x, y);  // right-handed: x x y = z
    EXPECT_NEAR(distance_vector(c, z), 0, 1e-12) << what;
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(f[7], 0);
    EXPECT_EQ(f[11], 0);
    EXPECT_EQ(f[12], 0);
    EXPECT_EQ(f[13], 0);
    EXPECT_EQ(f[14], 0);
    EXPECT_EQ(f[15], 1);
}

TEST(BeadFrames, OrthonormalWithYAlongTheCurve)
{
    make_trefoil_link(60);
    const Vector references[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.6, 0, 0.8}};
    for (const Vector& r : references)
        for (int i = 0; i < nbeads; ++i) {
            std::string what = "bead " + std::to_string(i);
            Matrix4 f;
            bead_frame_matrix(f, i, r);
            expect_orthonormal(f, what);
            Vector t;
            sub_vector(t, beads[next_bead[i]], beads[prev_bead[i]]);
            normalize_vector(t, t);
            EXPECT_NEAR(distance_vector(column(f, 1), t), 0, 1e-12) << what;
            // z is r with its share along t taken out, normalised.
            Vector z;
            mult_vector(z, -dot_vector(r, t), t);
            add_vector(z, z, r);
            normalize_vector(z, z);
            EXPECT_NEAR(distance_vector(column(f, 2), z), 0, 1e-12) << what;
            EXPECT_GT(dot_vector(column(f, 2), r), 0) << what;
        }
}

TEST(BeadFrames, DegenerateNeighbours)
{
    // The curve runs along the reference at bead 1: still a frame, y along x.
    make_link({{line_beads(3), 0}});
    Matrix4 f;
    bead_frame_matrix(f, 1, Vector{1, 0, 0});
    expect_orthonormal(f, "along the reference");
    EXPECT_NEAR(distance_vector(column(f, 1), Vector{1, 0, 0}), 0, 1e-12);
    // Coinciding neighbours and beads out of range give the identity.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 1}});
    bead_frame_matrix(f, 1, Vector{0, 0, 1});
    expect_orthonormal(f, "coinciding neighbours");
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[5], 1);
    bead_frame_matrix(f, nbeads, Vector{0, 0, 1});
    EXPECT_EQ(f[10], 1);
    nbeads = ncomps = 0;
}

}  // namespace

// Identity clusters: glued beads relax as one point, random beads come from
// the generator, and the ids stop at what a signed byte holds.
#include "analysis/clusters.h"

#include <gtest/gtest.h>
#include <cmath>

#include "tests/support/test_links.h"
#include "relax_fixture.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"

namespace {

using ClustersTest = RelaxationTest;

bool same_point(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(ClustersTest, AGluedPairRelaxesAsOnePoint)
{
    // A ring pinched at two opposite beads: the pinch moves, both beads with it.
    make_closed_link({circle_beads(16, 4)});
    glue_beads("0", 0, 8, 2);
    ASSERT_EQ(nclusters, 1);
    ASSERT_TRUE(same_point(beads[0], beads[8])) << "the second bead jumps onto the first";
    Vector start = beads[0];
    Vector neighbour = beads[1];
    relaxing = 1;
    for (int step = 0; step < 200; ++step) {
        relaxation_step();
        // Each member moves by its own forces, after the neighbours moved
        // before it in the pass: they part by a little, never by much.
        ASSERT_LT(std::sqrt(distance_squared_vector(beads[0], beads[8])), 0.05)
            << "apart after step " << step;
    }
    EXPECT_LT(std::sqrt(distance_squared_vector(beads[0], beads[8])), 1e-3) << "and close up";
    EXPECT_GT(distance_squared_vector(beads[0], start), 1) << "the pinch moved";
    EXPECT_GT(distance_squared_vector(beads[1], neighbour), 1e-4) << "its neighbours moved";
    // The springs to the cluster's neighbours hold them near the pinch.
    EXPECT_LT(distance_squared_vector(beads[1], beads[0]), 16.0);
    EXPECT_LT(distance_squared_vector(beads[9], beads[0]), 16.0);
    execute_command_text("glue fix");
    EXPECT_TRUE(same_point(beads[0], beads[8])) << "fix puts them together again";
}

TEST_F(ClustersTest, WithoutAGlueTheSameBeadsDrift)
{
    make_closed_link({circle_beads(16, 4)});
    relaxing = 1;
    for (int step = 0; step < 20; ++step)
        relaxation_step();
    EXPECT_GT(distance_squared_vector(beads[0], beads[8]), 1.0);
}

TEST_F(ClustersTest, NegativeNumbersAreTwoDrawsOfTheGenerator)
{
    make_closed_link({circle_beads(40, 10)});
    sRand(4242);
    int i = rand_integer(0, nbeads), j = rand_integer(0, nbeads);
    ASSERT_NE(i, j);
    sRand(4242);
    glue_beads("-1", -1, -1, 2);
    EXPECT_EQ(bead_clusters[i], 1);
    EXPECT_EQ(bead_clusters[j], 1);
    EXPECT_TRUE(same_point(beads[i], beads[j]));
}

TEST_F(ClustersTest, IdsStopAt127)
{
    make_closed_link({circle_beads(700, 111)});
    for (int k = 0; k < 127; ++k)
        glue_beads("", 5 * k, 5 * k + 2, 2);
    ASSERT_EQ(nclusters, 127);
    EXPECT_EQ(bead_clusters[5 * 126], 127);
    EXPECT_EQ(bead_clusters[5 * 126 + 1], -127);
    Vector before = beads[642];
    glue_beads("", 640, 642, 2);
    EXPECT_EQ(nclusters, 127);
    EXPECT_EQ(bead_clusters[640], 0);
    EXPECT_EQ(bead_clusters[642], 0);
    EXPECT_TRUE(same_point(beads[642], before)) << "a refused glue moves nothing";
}

TEST_F(ClustersTest, AMemberBesideAnotherClusterIsRefused)
{
    // Cluster 1 holds beads 0 and 4; 5 is its neighbour. Gluing 6 would
    // make 5 a neighbour of cluster 2 too, so nothing changes.
    make_closed_link({circle_beads(12, 4)});
    glue_beads("", 0, 4, 2);
    Vector before = beads[8];
    glue_beads("", 6, 8, 2);
    EXPECT_EQ(nclusters, 1);
    EXPECT_EQ(bead_clusters[5], -1);
    EXPECT_EQ(bead_clusters[6], 0);
    EXPECT_TRUE(same_point(beads[8], before));
}

}  // namespace

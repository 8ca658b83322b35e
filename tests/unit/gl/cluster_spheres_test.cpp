// Cluster spheres in the view (Xvfb and Mesa): one lit sphere where the
// members of a cluster meet, none on their neighbours, and none once the
// clusters are freed. The picture is written as cluster_spheres.png (in
// QV_PICTURE_FOLDER, else the working folder) for a person to look at.
#include <gtest/gtest.h>


#include "analysis/clusters.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

TEST(ClusterSpheres, ASphereWhereTheMembersMeet)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    knot_drawing_mode = DRAW_CLUSTERS;
    params.cluster_radius = 0.3;
    int verbose = params.verbose;
    params.verbose = 0;
    glue_beads("", 0, 2, 2);  // bead 2 (1, 1) jumps onto bead 0 (0, 0)
    params.verbose = verbose;
    ASSERT_EQ(nclusters, 1);
    display_scene();
    const Rgb background = unpacked(params.background);
    Rgb sphere = model_pixel(0, 0, 0);
    std::cout << "sphere centre " << sphere << "\n";
    // The cluster material is an orange brown: red over green over blue.
    EXPECT_GT(sphere.r, sphere.g);
    EXPECT_GT(sphere.g, sphere.b);
    EXPECT_GT(sphere.r, 100) << "lit where it faces the light";
    EXPECT_EQ(model_pixel(1, 1, 0), background) << "bead 2 left its place";
    EXPECT_EQ(model_pixel(1, 0, 0), background) << "a neighbour is no member";
    write_picture("cluster_spheres.png");

    run("glue initialize");
    display_scene();
    EXPECT_EQ(model_pixel(0, 0, 0), background) << "freed clusters draw nothing";
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
}

}  // namespace

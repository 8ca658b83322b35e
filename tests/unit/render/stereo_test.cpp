// The stereo eye model without GL: the screen a viewer 68 cm away sees in an
// 800 x 600 window, the halved width side by side, each eye's off-axis
// frustum and look-at, and the captured first-frame matrices.
#include "render/stereo.h"

#include <gtest/gtest.h>

#include "render/view.h"

namespace {

// The eye passes replace the camera; every test here gives it back.
class StereoEyes : public testing::Test {
protected:
    void SetUp() override
    {
        update_view_matrices();
        saved_look_at = look_at_matrix;
        saved_projection = cached_projection;
        saved_orthographic = orthographic_on;
    }
    void TearDown() override
    {
        look_at_matrix = saved_look_at;
        load_projection_matrix(saved_projection);
        orthographic_on = saved_orthographic;
        split_stereo_on = 0;
        eye_separation = 3;
        init_stereo_eyes(800, 600);
    }
    Matrix4 saved_look_at, saved_projection;
    int saved_orthographic = 0;
};

struct EyeModelCase {
    int width, height;
    unsigned char split;
    double half_width, half_height;
};

TEST_F(StereoEyes, TheScreenIsSeenAtItsPhysicalSize)
{
    const EyeModelCase cases[] = {
        {800, 600, 0, 4.4847, 3.3635},
        {1600, 600, 1, 4.4847, 3.3635},  // side by side: each eye gets half
        {400, 400, 0, 2.24235, 2.24235},
    };
    for (const EyeModelCase& c : cases) {
        split_stereo_on = c.split;
        eye_separation = 3;
        init_stereo_eyes(c.width, c.height);
        StereoEyeModel m;
        stereo_eye_model(m);
        EXPECT_NEAR(m.upper_corner.x, c.half_width, 1e-4) << c.width;
        EXPECT_NEAR(m.upper_corner.y, c.half_height, 1e-4) << c.width;
        EXPECT_NEAR(m.upper_corner.z, -27.6142, 1e-4);
        EXPECT_NEAR(m.lower_corner.x, -c.half_width, 1e-4);
        EXPECT_NEAR(m.lower_corner.y, -c.half_height, 1e-4);
        EXPECT_NEAR(m.lower_corner.z, -27.6142, 1e-4);
        EXPECT_NEAR(m.near_plane, 5.5228, 1e-4);
        EXPECT_EQ(m.far_plane, 1022);
        EXPECT_NEAR(m.separation, 3 * 0.40609137, 1e-12);
        EXPECT_NEAR(stereo_eye.z, 27.6142, 1e-4);
        EXPECT_EQ(stereo_direction.z, -1);
        EXPECT_EQ(stereo_up.y, 1);
    }
    split_stereo_on = 0;
}

TEST_F(StereoEyes, EachEyeLooksThroughTheSameScreenFromItsOwnSide)
{
    split_stereo_on = 0;
    eye_separation = 3;
    init_stereo_eyes(800, 600);
    const double half = 3 * 0.40609137 / 2, near = 5.5228;
    struct EyeCase {
        int eye;
        double shift;  // where the eye sits in x
    } cases[] = {{0, -half}, {1, half}};
    for (const EyeCase& c : cases) {
        stereo_eye_projection(c.eye);
        // The screen's edges relative to this eye, scaled onto the near plane.
        EXPECT_NEAR(stereo_frustum[0], (-4.4847 - c.shift) * near / 27.6142, 1e-4) << c.eye;
        EXPECT_NEAR(stereo_frustum[1], (4.4847 - c.shift) * near / 27.6142, 1e-4) << c.eye;
        EXPECT_NEAR(stereo_frustum[2], -3.3635 * near / 27.6142, 1e-4);
        EXPECT_NEAR(stereo_frustum[3], 3.3635 * near / 27.6142, 1e-4);
        EXPECT_NEAR(stereo_frustum[4], near, 1e-4);
        EXPECT_EQ(stereo_frustum[5], 1022);
        EXPECT_EQ(orthographic_on, 2);
    }
    // The first frame's matrices stand for the view: the right eye's
    // look-at moves the world left by the half separation.
    EXPECT_NEAR(look_at_matrix.m[12], -half, 1e-9);
    EXPECT_NEAR(look_at_matrix.m[14], -27.6142, 1e-4);
    // Once captured, later eyes leave them alone.
    stereo_eye_projection(0);
    EXPECT_NEAR(look_at_matrix.m[12], -half, 1e-9);
    // A wider spacing rebuilds the model and captures again.
    set_eye_separation(6);
    stereo_eye_projection(0);
    EXPECT_NEAR(look_at_matrix.m[12], 3 * 0.40609137, 1e-9);
    eye_separation = 3;
}

TEST_F(StereoEyes, TheFlyingEyeIsNormalised)
{
    stereo_set_eye(Vector{1, 2, 3}, Vector{0, 0, -5}, Vector{0, 2, 0});
    EXPECT_EQ(stereo_eye.x, 1);
    EXPECT_EQ(stereo_eye.z, 3);
    EXPECT_DOUBLE_EQ(stereo_direction.z, -1);
    EXPECT_DOUBLE_EQ(stereo_up.y, 1);
    init_stereo_eyes(800, 600);
}

}  // namespace

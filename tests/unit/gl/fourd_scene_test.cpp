// The 4D scene in the view (Xvfb and Mesa): the 4D cube alone in its three
// colours, the axes in their hues, a surface hidden by spactivate, the
// orthographic and perspective pictures of one surface, and the suspension
// covering the window centre. Each test writes its picture as fourd_*.png
// (in QV_PICTURE_FOLDER, else the working folder) for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "construct/fourd/fourd.h"
#include "construct/fourd/fourd_scene.h"
#include "construct/fourd/spin_values.h"
#include "knot/drawing_styles.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

using Frame = ViewFrame;

Frame drawn_frame()
{
    draw_view_frame();
    return grab_view_frame();
}

struct RgbOrder {
    bool operator()(const Rgb& a, const Rgb& b) const
    {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};
using Histogram = std::map<Rgb, int, RgbOrder>;

Histogram colour_histogram(const std::vector<Rgb>& pixels)
{
    Histogram h;
    for (const Rgb& p : pixels)
        ++h[p];
    return h;
}

// An unknot of 20 beads spun about the plane through beads 0 and 10 (which
// a frame positions), the view straight, the scene small enough to fit, in
// this 4D projection, turned so that its spin shows.
// The view straight ahead at this scale, cleared to its background before
// each frame, whatever earlier tests left.
void straight_view(double scale)
{
    set_view_rotation_identity();
    show_in_view(scale, 0.1);
    cmd_clrfun("zf", 0, 1);
    make_view_window_current();
}

void spun_unknot(const char* projection, double scale = 0.3)
{
    run_quietly("unknot 20");
    straight_view(scale);
    run_quietly("4dsm = 1");
    run_quietly("splane 0 10");
    draw_view_frame();
    run_quietly((std::string("4dto3d ") + projection).c_str());
    run_quietly("spin 40 30 20");
    four_d_flags = FOUR_D_SURFACE;
}

Rgb rgb_of(PackedColour c)
{
    return Rgb{(int)(c & 0xff), (int)((c >> 8) & 0xff), (int)((c >> 16) & 0xff)};
}

TEST(FourDScene, TheCubeAloneIsExactlyBlueRedAndGreen)
{
    REQUIRE_VIEW();
    spun_unknot("perspective", 0.2);
    run_quietly("spin 0 0 0");
    run_quietly("4doptions display c");
    Frame f = drawn_frame();
    write_pixels_picture("fourd_tesseract.png", f.pixels, f.width, f.height);

    const Rgb background = unpacked(params.background);
    const Rgb blue{0, 0, 255}, red{255, 0, 0}, green{0, 255, 0};
    Histogram h = colour_histogram(f.pixels);
    for (const auto& [colour, count] : h)
        EXPECT_TRUE(colour == background || colour == blue || colour == red || colour == green)
            << colour << " seen " << count << " times";
    EXPECT_GT(h[blue], 200);
    EXPECT_GT(h[red], 200);
    EXPECT_GT(h[green], 100);
    // The cube at w = +4dw is the larger one in perspective.
    const double s = params.p4dw;
    Vector corner = point_projection(Point4d{s, s, -s, s});
    EXPECT_TRUE(pixel_near_model_point(f.pixels, f.width, f.height, corner.x, corner.y, corner.z,
                                       [&](const Rgb& c) { return c == blue || c == green; }));
    Vector inner = point_projection(Point4d{s, s, -s, -s});
    EXPECT_TRUE(colour_near_model_point(f.pixels, f.width, f.height, inner.x, inner.y, inner.z, red));
    four_d_flags = FOUR_D_SURFACE;
}

TEST(FourDScene, TheAxesShowInTheirHues)
{
    REQUIRE_VIEW();
    spun_unknot("orthographic");
    run_quietly("spin 30 0 60");  // w leans into x and z, so no axis hides another
    rotation_matrix4(view_matrix, 45, Vector{1, 0, 0});
    run_quietly("4doptions display a");
    Frame f = drawn_frame();
    write_pixels_picture("fourd_axes.png", f.pixels, f.width, f.height);
    for (int axis = 0; axis < 4; ++axis) {
        SCOPED_TRACE(axis);
        Rgb hue = rgb_of(four_d_colour(90.0 * axis, 0.7, 1));
        const Vector& end = four_d_axis_ends[axis];
        EXPECT_TRUE(colour_near_model_point(f.pixels, f.width, f.height, 0.7 * end.x,
                                            0.7 * end.y, 0.7 * end.z, hue))
            << "expected " << hue;
        EXPECT_GT(colour_count(f.pixels, hue), 30);
    }
    set_view_rotation_identity();
    four_d_flags = FOUR_D_SURFACE;
}

// The labels follow `4doptions font`: Times Roman 24 paints far more of the
// x axis' hue than Times Roman 10 for the same long label.
TEST(FourDScene, AxisLabelsDrawInTheirChosenFont)
{
    REQUIRE_VIEW();
    spun_unknot("orthographic");
    run_quietly("spin 30 0 60");
    rotation_matrix4(view_matrix, 45, Vector{1, 0, 0});
    run_quietly("4doptions display a");
    run_quietly("4doptions axes WWWWWWWW y z w");
    const Rgb hue = rgb_of(four_d_colour(0, 0.7, 1));
    int counts[2];
    const char* fonts[2] = {"4doptions font 0", "4doptions font 1"};
    for (int k = 0; k < 2; ++k) {
        run_quietly(fonts[k]);
        Frame f = drawn_frame();
        if (k == 1)
            write_pixels_picture("fourd_label_font.png", f.pixels, f.width, f.height);
        counts[k] = colour_count(f.pixels, hue);
    }
    EXPECT_GT(counts[1], counts[0] + 150) << counts[0] << " against " << counts[1];
    run_quietly("4doptions axes x y z w");
    run_quietly("4doptions font 4");
    set_view_rotation_identity();
    four_d_flags = FOUR_D_SURFACE;
}

TEST(FourDScene, ASurfaceHiddenBySpactivateLeavesTheBackground)
{
    REQUIRE_VIEW();
    spun_unknot("perspective");
    const Rgb background = unpacked(params.background);
    Frame shown = drawn_frame();
    write_pixels_picture("fourd_surface.png", shown.pixels, shown.width, shown.height);
    size_t drawn = shown.pixels.size() - (size_t)colour_count(shown.pixels, background);
    EXPECT_GT(drawn, 2000u) << "the spun surface shows first";

    run_quietly("spactivate -90 0 0");
    Frame half = drawn_frame();
    size_t half_drawn = half.pixels.size() - (size_t)colour_count(half.pixels, background);
    EXPECT_LT(half_drawn, drawn);
    EXPECT_GT(half_drawn, 0u);

    run_quietly("spactivate -90 90 0");
    Frame hidden = drawn_frame();
    write_pixels_picture("fourd_hidden.png", hidden.pixels, hidden.width, hidden.height);
    EXPECT_EQ(colour_count(hidden.pixels, background), (int)hidden.pixels.size());
}

TEST(FourDScene, OrthographicAndPerspectivePicturesDiffer)
{
    REQUIRE_VIEW();
    spun_unknot("orthographic");
    Frame ortho = drawn_frame();
    write_pixels_picture("fourd_orthographic.png", ortho.pixels, ortho.width, ortho.height);
    run_quietly("4dto3d perspective");
    run_quietly("spin 40 30 20");
    Frame persp = drawn_frame();
    write_pixels_picture("fourd_perspective.png", persp.pixels, persp.width, persp.height);
    ASSERT_EQ(ortho.pixels.size(), persp.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < ortho.pixels.size(); ++i)
        differing += !(ortho.pixels[i] == persp.pixels[i]);
    EXPECT_GT(differing, 1000u);
}

TEST(FourDScene, TheSuspensionReachesTheWindowCentre)
{
    REQUIRE_VIEW();
    run_quietly("unknot 20");
    run_quietly("special -spin");  // the plane the earlier tests showed crosses the centre
    straight_view(0.3);
    four_d_flags = FOUR_D_SURFACE;
    const Rgb background = unpacked(params.background);
    Frame ring = drawn_frame();
    EXPECT_EQ(ring.pixels[(size_t)(ring.height / 2) * ring.width + ring.width / 2], background)
        << "the ring alone leaves its centre empty";

    run_quietly("4dto3d orthographic");
    run_quietly("suspend 0 0 0");
    EXPECT_EQ(knot_drawing_mode, DRAW_FOUR_D);
    Frame f = drawn_frame();
    write_pixels_picture("fourd_suspension.png", f.pixels, f.width, f.height);
    Rgb centre = f.pixels[(size_t)(f.height / 2) * f.width + f.width / 2];
    EXPECT_NE(centre, background);
    // The 4D scene's material (diffuse 0.3, 0.1, 0) lit where the cones face the light.
    EXPECT_TRUE(lit_like(centre, Rgb{77, 26, 0})) << centre;
    EXPECT_LT(centre.b, 30) << centre;
}

}  // namespace

namespace {

TEST(FourDScene, APolytopeComesFromItsFileAndAMissingOneKeepsThePrevious)
{
    REQUIRE_VIEW();
    spun_unknot("perspective");
    const Rgb background = unpacked(params.background);
    add_to_read_path(QV_BUILD_HOME "/special");
    run_quietly("4doptions display p 2");
    Frame sixteen = drawn_frame();
    write_pixels_picture("fourd_polytope.png", sixteen.pixels, sixteen.width, sixteen.height);
    EXPECT_EQ(polytope.vertices.size(), 8u) << "the 16-cell";
    size_t drawn = sixteen.pixels.size() - (size_t)colour_count(sixteen.pixels, background);
    EXPECT_GT(drawn, 1000u);

    run_quietly("4doptions display p 6");  // 108 names no file
    Frame missing = drawn_frame();
    EXPECT_TRUE(missing.pixels == sixteen.pixels) << "the 16-cell stays";

    run_quietly("4doptions display p 9");  // no such polytope
    Frame none = drawn_frame();
    EXPECT_EQ(colour_count(none.pixels, background), (int)none.pixels.size());
    run_quietly("4doptions display s");
    polytope_selected = 4;
}

}  // namespace

namespace {

// markers.4ds: a tube start (2) with its two points, a skip (3), a sphere
// (4) on the point (2, 0, 0) in the loaded colour, and a sphere (5) on
// (3, 0, 0) in the colour of hue 120 that the segment between carries.
TEST(FourDScene, MarkerCodesPutSpheresWhereTheyPoint)
{
    REQUIRE_VIEW();
    run_quietly("unknot 20");
    run_quietly("special -spin");
    straight_view(1);
    run_quietly("bead-radius = 0.3");
    run_quietly("4dsm = 8");
    run_quietly("4dto3d orthographic");
    run_quietly("spin 0 0 0");
    run_quietly("sload " QV_SOURCE_TREE "/tests/fixtures/fourd/markers.4ds");
    ASSERT_EQ(nspin_segments, 9);
    four_d_flags = FOUR_D_SURFACE;
    const Rgb background = unpacked(params.background);
    Frame f = drawn_frame();
    write_pixels_picture("fourd_markers.png", f.pixels, f.width, f.height);
    Rgb green = model_pixel(3, 0, 0.3);
    EXPECT_GT(green.g, green.r + 40) << green;
    EXPECT_GT(green.g, green.b + 40) << green;
    Rgb loaded = model_pixel(2, 0, 0.3);  // 0xffaa8844: blue over green over red
    EXPECT_GT(loaded.b, loaded.r) << loaded;
    EXPECT_GT(loaded.g, loaded.r) << loaded;
    EXPECT_EQ(model_pixel(0.5, 0, 0), background) << "no tube without a point after its start";
    EXPECT_EQ(model_pixel(2.5, 0, 0), background);
    run_quietly("bead-radius = 0.18");
    run_quietly("4dsm = 1");
}

}  // namespace

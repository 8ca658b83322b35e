// What a person sees of the utility sphere and of screen strings (Xvfb and
// Mesa): the lit sphere in its material's colour where it faces the light,
// every kind unchanged by back-face culling (the wire geodesic sphere keeps
// its near half), and screen strings with their boxes where they were put.
// The pictures go to utility_sphere_*.png and screen_strings.png.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/forces.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "render/materials.h"
#include "render/screen_strings.h"
#include "render/utility_sphere.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

constexpr int BACKGROUND = 0x444444;

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

// No link, the straight view at scale 1, the start-up light, the sphere of
// radius 2 at the origin shown.
void view_sphere(const char* kind)
{
    nbeads = ncomps = 0;
    params.trx = params.try_ = params.trz = 0;
    set_view_rotation_identity();
    set_nonprop_factors(1, 1, 1);
    params.scale = 1;
    params.Drawing = 1;
    params.background = BACKGROUND;
    display_function_mode = DISPLAY_NORMAL;
    install_display_function();
    set_double_buffering(1);
    cmd_clrfun("zf", 0, 1);
    reset_lights();
    make_view_window_current();
    run("sphere reset");
    run(kind);
    run("sphere 2");
    run("sphere on");
}

void hide_sphere()
{
    run("sphere reset");
    run("sphere off");
    cmd_backface(1);
}

size_t drawn_pixels(const std::vector<Rgb>& frame)
{
    size_t n = 0;
    for (const Rgb& p : frame)
        n += !(p == unpacked(BACKGROUND));
    return n;
}

// The frame drawn with and without back-face culling: the pixels drawn
// without it, the pixels the two differ in and those drawn with it.
struct CullingPictures {
    size_t drawn, differing, drawn_culled;
};
CullingPictures culling_pictures()
{
    cmd_backface(1);
    display_scene();
    std::vector<Rgb> culled = frame_pixels();
    cmd_backface(0);
    display_scene();
    std::vector<Rgb> all = frame_pixels();
    CullingPictures p{drawn_pixels(all), 0, drawn_pixels(culled)};
    for (size_t i = 0; i < all.size() && i < culled.size(); ++i)
        p.differing += !(culled[i] == all[i]);
    return p;
}

TEST(UtilitySphere, LitSphereShowsItsColourWhereItFacesTheLight)
{
    REQUIRE_VIEW();
    view_sphere("sphere luxo 3");
    cmd_backface(1);
    display_scene();
    const Material& m = material_record(11);
    Rgb colour{(int)(255 * m.diffuse[0]), (int)(255 * m.diffuse[1]), (int)(255 * m.diffuse[2])};
    Rgb centre = model_pixel(0, 0, 2);
    std::cout << "sphere centre " << centre << ", material " << colour << "\n";
    EXPECT_TRUE(lit_like(centre, colour)) << centre;
    // Toward the rim the surface turns from the light and darkens.
    Rgb rim = model_pixel(1.9, 0, 0.6);
    EXPECT_LT(brightness(rim), brightness(centre)) << rim;
    EXPECT_EQ(model_pixel(2.5, 0, 0), unpacked(BACKGROUND)) << "outside the sphere";
    write_picture("utility_sphere_luxo.png");
    hide_sphere();
}

TEST(UtilitySphere, EveryKindSurvivesBackFaceCulling)
{
    REQUIRE_VIEW();
    for (const char* kind : {"sphere luxo", "sphere teapot", "sphere cheapo", "sphere icos 2"}) {
        SCOPED_TRACE(kind);
        view_sphere(kind);
        // The teapot is seen from its side: from above, the gap round its
        // lid would show its inside.
        if (std::string(kind) == "sphere teapot")
            run("rotate x -80");
        auto [drawn, differing, drawn_culled] = culling_pictures();
        EXPECT_GT(drawn, frame_pixels().size() / 100) << "the sphere fills part of the view";
        if (std::string(kind) == "sphere icos 2") {
            // Culling leaves the near half of the wire triangles: fewer lines,
            // none missing from the near side.
            EXPECT_GT(differing, 0u);
            EXPECT_GT(drawn_culled, drawn / 3);
        } else {
            EXPECT_LE(differing, drawn / 200) << differing << " of " << drawn << " pixels differ";
        }
        std::string name = std::string("utility_sphere_") + (kind + 7) + ".png";
        for (char& c : name)
            if (c == ' ')
                c = '_';
        cmd_backface(1);
        display_scene();
        write_picture(name.c_str());
    }
    hide_sphere();
}

// In a mirrored view the teapot's outside still faces the viewer: culling
// changes nothing there either, and the scene's winding comes back after it.
TEST(UtilitySphere, TeapotUnderAMirroredView)
{
    REQUIRE_VIEW();
    view_sphere("sphere teapot");
    run("rotate x -80");
    run("nonprop -1 1 1");
    auto [drawn, differing, drawn_culled] = culling_pictures();
    EXPECT_GT(drawn, frame_pixels().size() / 100);
    EXPECT_GT(drawn_culled, drawn / 2);
    EXPECT_LE(differing, drawn / 200) << differing << " of " << drawn << " pixels differ";
    run("nonprop 1 1 1");
    hide_sphere();
}

// The near half of the wire geodesic sphere is what culling keeps: every
// line pixel left lies in front of the sphere's centre.
TEST(UtilitySphere, CulledWireSphereKeepsItsNearSide)
{
    REQUIRE_VIEW();
    view_sphere("sphere icos 2");
    cmd_backface(1);
    display_scene();
    std::vector<Rgb> frame = frame_pixels();
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    std::vector<float> depth((size_t)width * height);
    glReadBuffer(double_buffered ? GL_BACK : GL_FRONT);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    update_view_matrices();
    Vector centre{0, 0, 0};
    project_to_window(centre, Vector{0, 0, 0});
    size_t lines = 0, far = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == unpacked(BACKGROUND))
            continue;
        ++lines;
        far += depth[i] > centre.z + 1e-4;
    }
    ASSERT_GT(lines, 100u);
    EXPECT_EQ(far, 0u) << far << " of " << lines << " line pixels behind the centre";
    hide_sphere();
}

TEST(ScreenStrings, StringsAndBoxesShowWherePlaced)
{
    REQUIRE_VIEW();
    view_sphere("sphere cheapo");
    run("sphere off");
    special_mode |= SPECIAL_VWTS;
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    run("nstring 40 40 MMMMMMMM 3 version");
    run("string 5 3 3 0 0 MMMMMMMM");
    display_scene();
    std::vector<Rgb> frame = frame_pixels();
    auto at = [&](int x, int y) { return frame[(size_t)y * width + x]; };
    // The box of slot 3 spans from 10 pixels left of and below the text to
    // 20 above it; its border strip below the text is the box's green.
    Rgb box = at(35, 33);
    std::cout << "box " << box << "\n";
    EXPECT_NEAR(box.r, 26, 2);
    EXPECT_NEAR(box.g, 179, 2);
    EXPECT_NEAR(box.b, 77, 2);
    // The text itself in `colt', white.
    int white = 0;
    for (int y = 40; y < 53; ++y)
        for (int x = 40; x < 110; ++x)
            white += at(x, y) == (Rgb{255, 255, 255});
    EXPECT_GT(white, 40) << "white text pixels over the box";
    // The string of the scene starts at its point.
    int sx, sy;
    model_window_point(3, 3, 0, &sx, &sy);
    int near_point = 0;
    for (int y = sy; y < sy + 13 && y < height; ++y)
        for (int x = sx; x < sx + 60 && x < width; ++x)
            near_point += at(x, y) == (Rgb{255, 255, 255});
    EXPECT_GT(near_point, 40) << "text at the scene point (" << sx << ", " << sy << ")";
    write_picture("screen_strings.png");
    // Without the special bit nothing of them shows.
    special_mode &= ~SPECIAL_VWTS;
    display_scene();
    EXPECT_EQ(drawn_pixels(frame_pixels()), 0u);
    run("nstring");
    hide_sphere();
}

}  // namespace

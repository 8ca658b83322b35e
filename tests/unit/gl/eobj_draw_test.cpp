// An EOBJ object drawn in the view (Xvfb and Mesa), against the picture
// without it: a face turned to the light shows its lit colour, an unlit
// polygon its exact colour, a fancy face its corner normals' light, and a
// back face of a culling object nothing. The picture is written as
// eobj_object.png for a person to look at.
#include "render/eobj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

const eOBJ* shown = nullptr;

void draw_shown()
{
    draw_eobj(shown);
}

eOBJptr read_text(const std::string& text)
{
    testing::internal::CaptureStdout();
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    eOBJptr object = read_eobj(file, 0, 1.0);
    fclose(file);
    testing::internal::GetCapturedStdout();
    return object;
}

// Four squares beside the link's square (0..1 at z = 0): a red face turned
// partly to the viewer (away from the sharp highlight of its material), a
// green unlit polygon, a blue flat face with tilted corner normals, and a
// white face turned away (culled).
constexpr const char* panel_text =
    "# panels\n17\n"
    "-1.2 -1.2 0.5\n-0.75 -1.2 0.76\n-0.75 -0.75 0.76\n-1.2 -0.75 0.5\n"
    "-0.65 -1.2 0.5\n-0.2 -1.2 0.5\n-0.2 -0.75 0.5\n-0.65 -0.75 0.5\n"
    "-1.2 -0.65 0.5\n-0.75 -0.65 0.5\n-0.75 -0.2 0.5\n-1.2 -0.2 0.5\n"
    "-0.65 -0.65 0.5\n-0.2 -0.65 0.5\n-0.2 -0.2 0.5\n-0.65 -0.2 0.5\n"
    "0.5 0 0.866\n"
    "c 0.8 0.2 0.2\nf 0 1 2 3\n"
    "c 0.2 0.6 0.4\ng 4 5 6 7\n"
    "c 0.2 0.4 1\nF 8 16 9 16 10 16 11 16\n"
    "c 1 1 1\nf 12 15 14 13\n";

TEST(EobjDrawing, FacesShowTheirLitColourAndPolygonsTheirOwn)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    eOBJptr object = read_text(panel_text);
    ASSERT_NE(object, nullptr);

    const Vector red_at{-0.975, -0.975, 0.63}, green_at{-0.425, -0.975, 0.5},
        blue_at{-0.975, -0.425, 0.5}, away_at{-0.425, -0.425, 0.5};
    display_scene();
    const Rgb before[4] = {model_pixel(red_at.x, red_at.y, red_at.z),
                           model_pixel(green_at.x, green_at.y, green_at.z),
                           model_pixel(blue_at.x, blue_at.y, blue_at.z),
                           model_pixel(away_at.x, away_at.y, away_at.z)};

    void (*kept)() = edit_overlay_hook;
    shown = object;
    edit_overlay_hook = draw_shown;
    display_scene();
    const Rgb red = model_pixel(red_at.x, red_at.y, red_at.z);
    const Rgb green = model_pixel(green_at.x, green_at.y, green_at.z);
    const Rgb blue = model_pixel(blue_at.x, blue_at.y, blue_at.z);
    const Rgb away = model_pixel(away_at.x, away_at.y, away_at.z);
    write_picture("eobj_object.png");
    edit_overlay_hook = kept;
    shown = nullptr;

    const Rgb background = unpacked(0x603010);
    for (const Rgb& c : before)
        EXPECT_EQ(c, background);
    EXPECT_TRUE(lit_like(red, {204, 51, 51})) << red;
    EXPECT_GT(red.r, 2 * red.g) << red;
    EXPECT_EQ(green, (Rgb{51, 153, 102}));
    EXPECT_TRUE(lit_like(blue, {51, 102, 255})) << blue;
    EXPECT_GT(blue.b, 2 * blue.r) << blue;
    EXPECT_EQ(away, background);
    free_eobj(object);
}

}  // namespace

// The background picture in the view window (Xvfb and Mesa): loaded with
// `3doptions bgimage`, it fills the background of every frame, the link is
// drawn over it, and its rows stand the right way up.
#include "render/display_options.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

constexpr Rgb TOP{200, 40, 90}, BOTTOM{30, 170, 220};

// A raw PPM whose upper half is TOP and lower half BOTTOM.
std::string write_two_band_ppm(const char* name, int width, int height)
{
    std::string path = view_home() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = y < height / 2 ? TOP : BOTTOM;
            unsigned char rgb[3] = {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
    return path;
}

// Leaves no picture behind for the next test of this process.
struct DropBackground {
    ~DropBackground()
    {
        if (background_image.texture)
            glDeleteTextures(1, &background_image.texture);
        background_image.texture = 0;
        background_image.background = 0;
        background_image.scale = 10;
    }
};

TEST(BackgroundImage, FillsTheBackgroundBehindTheLink)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    DropBackground drop;
    display_scene();
    std::vector<Rgb> without = frame_pixels();
    const Rgb background = unpacked(params.background);

    std::string path = write_two_band_ppm("bands.ppm", 64, 48);
    ASSERT_FALSE(path.empty());
    execute_command_text(("3doptions bgimage " + path + " 10 background").c_str());
    ASSERT_NE(background_image.texture, 0u);
    EXPECT_EQ(background_image.background, 1);
    // 1280 / scale units wide whatever the picture's size, centred.
    EXPECT_DOUBLE_EQ(background_image.corner1.x - background_image.corner0.x, 128);
    EXPECT_DOUBLE_EQ(background_image.corner1.y - background_image.corner0.y, 96);

    display_scene();
    std::vector<Rgb> with = frame_pixels();
    write_pixels_picture("background_image.png", with, glutGet(GLUT_WINDOW_WIDTH),
                         glutGet(GLUT_WINDOW_HEIGHT));
    ASSERT_EQ(with.size(), without.size());
    int width = glutGet(GLUT_WINDOW_WIDTH), height = (int)(with.size() / width);
    size_t background_pixels = 0, wrong = 0, link_changed = 0, link_pixels = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        int row = (int)(i / width);  // from the bottom
        if (without[i] == background) {
            ++background_pixels;
            // The magnified texels blend the bands near the middle.
            if (std::abs(row - height / 2) < height / 10)
                continue;
            const Rgb& band = row >= height / 2 ? TOP : BOTTOM;
            if (!(with[i] == band))
                ++wrong;
        } else {
            ++link_pixels;
            if (!(with[i] == without[i]))
                ++link_changed;
        }
    }
    EXPECT_GT(background_pixels, with.size() / 2);
    EXPECT_GT(link_pixels, 100u);
    EXPECT_EQ(wrong, 0u) << "every background pixel shows the picture, top band on top";
    EXPECT_EQ(link_changed, 0u) << "the link is drawn over the picture unchanged";
}

// With the alpha key on, the key colour (black) of a keyed picture lets the
// clear colour through; with it off, black is drawn as black.
TEST(BackgroundImage, TheAlphaKeyLetsTheBackgroundColourThrough)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    DropBackground drop;
    std::string path = view_home() + "/black.ppm";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fprintf(f, "P6\n4 4\n255\n");
    for (int i = 0; i < 16 * 3; ++i)
        fputc(0, f);
    fclose(f);
    const Rgb background = unpacked(params.background);
    const Rgb black{0, 0, 0};
    struct Case {
        const char* key;
        Rgb corner;
    } cases[] = {{"off", black}, {"on", background}};
    for (const Case& c : cases) {
        execute_command_text((std::string("3doptions bgimage alpha ") + c.key).c_str());
        execute_command_text(("3doptions bgimage " + path + " 10 background").c_str());
        ASSERT_NE(background_image.texture, 0u) << c.key;
        display_scene();
        std::vector<Rgb> pixels = frame_pixels();
        EXPECT_EQ(pixels[0], c.corner) << "alpha " << c.key;
    }
    execute_command_text("3doptions bgimage alpha off");
}

TEST(BackgroundImage, ARefusedLoadKeepsThePictureAway)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    DropBackground drop;
    display_scene();
    std::vector<Rgb> without = frame_pixels();
    struct Case {
        const char* what;
        std::string line;
    } cases[] = {
        {"missing file", "3doptions bgimage " + view_home() + "/nosuch 10 background"},
        {"scale 0 from a default of 0",
         "3doptions bgimage scale 0; 3doptions bgimage " + view_home() + "/bands 0 background"},
    };
    write_two_band_ppm("bands.ppm", 8, 8);
    for (const Case& c : cases) {
        execute_command_text(c.line.c_str());
        EXPECT_EQ(background_image.texture, 0u) << c.what;
        display_scene();
        EXPECT_EQ(frame_pixels(), without) << c.what;
    }
    execute_command_text("3doptions bgimage scale 54");
}

}  // namespace

// The parts of image output that need no window: the format a name asks
// for, the squish of a frame buffer, the tile order and the projection each
// tile renders with.
#include "media/image_out.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "knot/view_matrix.h"

namespace {

TEST(ImageOut, FormatFromTheNameEnd)
{
    struct Case {
        const char* name;
        int fallback;
        int expected;
    };
    const Case cases[] = {
        {"knot-pict", IMAGE_PNG, IMAGE_PNG},  // no extension: the setting
        {"pic.PPM", IMAGE_PNG, IMAGE_PPM},    // case does not matter
        {"pic.ppm", IMAGE_PNG, IMAGE_PPM},   {"a.pgm", IMAGE_PNG, IMAGE_PGM},
        {"a.Raw", IMAGE_PNG, IMAGE_RAW},     {"a.bmp", IMAGE_PNG, IMAGE_BMP},
        {"a.jpg", IMAGE_PNG, IMAGE_JPEG},    {"a.jpeg", IMAGE_PNG, IMAGE_PNG},  // not a format's
        {"a.jpeg", IMAGE_GIF, IMAGE_GIF},    {"a.png", IMAGE_JPEG, IMAGE_PNG},
        {"a.TIF", IMAGE_PNG, IMAGE_TIFF},    {"a.tiff", IMAGE_PPM, IMAGE_PPM},
        {"a.gif", IMAGE_PNG, IMAGE_GIF},     {"a.jp2", IMAGE_PNG, IMAGE_JP2},
        {"ppm", IMAGE_PNG, IMAGE_PNG},       // the dot belongs to the extension
        {"a.png.ppm", IMAGE_PNG, IMAGE_PPM}, {"", IMAGE_BMP, IMAGE_BMP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image_format_from_name(c.name, c.fallback), c.expected) << c.name;
}

TEST(ImageOut, FormatNames)
{
    struct Case {
        int format;
        const char* word;
        const char* title;
        const char* suffix;
    };
    const Case cases[] = {
        {IMAGE_PPM, "PPM", "PPM", ".ppm"},   {IMAGE_PGM, "PGM", "PGM", ".pgm"},
        {IMAGE_RAW, "RAW", "RAW", ".raw"},   {IMAGE_BMP, "BMP", "BMP", ".bmp"},
        {IMAGE_JPEG, "JPG", "JPEG", ".jpg"}, {IMAGE_PNG, "PNG", "PNG", ".png"},
        {IMAGE_TIFF, "TIF", "TIFF", ".tif"}, {IMAGE_GIF, "GIF", "GIF", ".gif"},
        {IMAGE_JP2, "JP2", "JPEG 2000", ".jp2"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(image_format_word(c.format), c.word);
        EXPECT_STREQ(image_format_title(c.format), c.title);
        EXPECT_STREQ(image_format_suffix(c.format), c.suffix);
    }
    for (int code : {0, 3, 512, -1}) {
        EXPECT_EQ(image_format_word(code), nullptr) << code;
        EXPECT_EQ(image_format_title(code), nullptr) << code;
    }
}

// A bottom-up RGBA block whose red is its pixel number, green the column
// and blue the row.
std::vector<unsigned char> numbered_block(int width, int height)
{
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            unsigned char* p = &rgba[((size_t)j * width + i) * 4];
            p[0] = (unsigned char)(j * width + i);
            p[1] = (unsigned char)i;
            p[2] = (unsigned char)j;
            p[3] = 7;
        }
    return rgba;
}

TEST(ImageOut, SquishSizes)
{
    struct Case {
        int width, height, squish, new_width, new_height;
    };
    const Case cases[] = {
        {400, 300, 3, 133, 100},  // remainders dropped
        {400, 300, 1, 400, 300},  // untouched
        {400, 300, 2, 200, 150}, {5, 3, 2, 2, 1}, {7, 7, 7, 1, 1}, {6, 6, 7, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> rgba((size_t)c.width * c.height * 4, 9);
        int width = c.width, height = c.height;
        squish_rgba(rgba.data(), width, height, c.squish);
        EXPECT_EQ(width, c.new_width) << c.width << "/" << c.squish;
        EXPECT_EQ(height, c.new_height) << c.height << "/" << c.squish;
    }
}

TEST(ImageOut, SquishMeansTruncatedAndStoredFromTheStart)
{
    struct Case {
        int width, height, squish;
        int i, j;             // output pixel, from the lower left
        int r, g, b;          // expected means
    };
    // Red: pixel numbers; the means of a square of k x k pixels starting at
    // (x, y) are (y * w + x) + ((k - 1) / 2) * (w + 1), truncated.
    const Case cases[] = {
        {4, 2, 2, 0, 0, (0 + 1 + 4 + 5) / 4, (0 + 1 + 0 + 1) / 4, (0 + 0 + 1 + 1) / 4},
        {4, 2, 2, 1, 0, (2 + 3 + 6 + 7) / 4, (2 + 3 + 2 + 3) / 4, (0 + 0 + 1 + 1) / 4},
        // 5 x 3 by 2: the top row (12 .. 14) and the right column stay out.
        {5, 3, 2, 0, 0, (0 + 1 + 5 + 6) / 4, 0, 0},
        {5, 3, 2, 1, 0, (2 + 3 + 7 + 8) / 4, (2 + 3 + 2 + 3) / 4, 0},
        // 6 x 6 by 3, the upper right output pixel.
        {6, 6, 3, 1, 1, (21 + 22 + 23 + 27 + 28 + 29 + 33 + 34 + 35) / 9, 4, 4},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> rgba = numbered_block(c.width, c.height);
        int width = c.width, height = c.height;
        squish_rgba(rgba.data(), width, height, c.squish);
        const unsigned char* p = &rgba[((size_t)c.j * width + c.i) * 4];
        EXPECT_EQ(p[0], c.r) << c.width << "x" << c.height << " (" << c.i << ", " << c.j << ")";
        EXPECT_EQ(p[1], c.g) << c.width << "x" << c.height << " (" << c.i << ", " << c.j << ")";
        EXPECT_EQ(p[2], c.b) << c.width << "x" << c.height << " (" << c.i << ", " << c.j << ")";
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageOut, TilesTopRowFirstWithNarrowerEdges)
{
    struct Case {
        int image_width, image_height, tile_width, tile_height;
        int columns, rows;
        int k;
        TileRect expected;
    };
    const Case cases[] = {
        // 2 x 2 of 100 x 80: the top left tile comes first.
        {200, 160, 100, 80, 2, 2, 0, {0, 80, 100, 80, 0}},
        {200, 160, 100, 80, 2, 2, 1, {100, 80, 100, 80, 1}},
        {200, 160, 100, 80, 2, 2, 2, {0, 0, 100, 80, 0}},
        {200, 160, 100, 80, 2, 2, 3, {100, 0, 100, 80, 1}},
        // 250 x 130 of 100 x 100: the right column and the top row narrower.
        {250, 130, 100, 100, 3, 2, 0, {0, 100, 100, 30, 0}},
        {250, 130, 100, 100, 3, 2, 2, {200, 100, 50, 30, 2}},
        {250, 130, 100, 100, 3, 2, 5, {200, 0, 50, 100, 2}},
        {250, 130, 100, 100, 3, 2, 3, {0, 0, 100, 100, 0}},
        // One tile.
        {50, 40, 50, 40, 1, 1, 0, {0, 0, 50, 40, 0}},
    };
    for (const Case& c : cases) {
        TileGrid grid = make_tile_grid(c.image_width, c.image_height, c.tile_width, c.tile_height);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        TileRect t = tile_rect(grid, c.k);
        std::string where = std::to_string(c.image_width) + "x" + std::to_string(c.image_height) +
                            " tile " + std::to_string(c.k);
        EXPECT_EQ(t.x, c.expected.x) << where;
        EXPECT_EQ(t.y, c.expected.y) << where;
        EXPECT_EQ(t.width, c.expected.width) << where;
        EXPECT_EQ(t.height, c.expected.height) << where;
        EXPECT_EQ(t.column, c.expected.column) << where;
    }
}

// glFrustum's matrix, as OpenGL defines it.
Matrix4 frustum(double l, double r, double b, double t, double n, double f)
{
    Matrix4 m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

// Every tile's projection is the whole frustum's or box's narrowed to the
// tile's share of the image.
TEST(ImageOut, TileProjectionIsTheSubFrustumOrSubBox)
{
    struct Case {
        bool box;
        double l, r, b, t, n, f;
        int image_width, image_height, tile_width, tile_height;
    };
    const Case cases[] = {
        {false, -2, 2, -1.5, 1.5, 1, 28, 400, 300, 100, 100},
        {false, -0.6, 0.6, -0.6, 0.6, 1, 28, 1652, 1652, 826, 826},
        {false, -1, 3, -2, 0.5, 0.5, 9, 250, 130, 100, 100},  // off centre, narrower edges
        {true, -4, 4, -3, 3, -22, 22, 900, 600, 300, 300},
        {true, -1, 2, -5, 1, 1, 5, 250, 130, 100, 60},
    };
    for (const Case& c : cases) {
        Matrix4 whole;
        if (c.box)
            ortho_matrix4(whole, c.l, c.r, c.b, c.t, c.n, c.f);
        else
            whole = frustum(c.l, c.r, c.b, c.t, c.n, c.f);
        TileGrid grid = make_tile_grid(c.image_width, c.image_height, c.tile_width, c.tile_height);
        for (int k = 0; k < grid.columns * grid.rows; ++k) {
            TileRect tile = tile_rect(grid, k);
            double l = c.l + (c.r - c.l) * tile.x / c.image_width;
            double r = c.l + (c.r - c.l) * (tile.x + tile.width) / c.image_width;
            double b = c.b + (c.t - c.b) * tile.y / c.image_height;
            double t = c.b + (c.t - c.b) * (tile.y + tile.height) / c.image_height;
            Matrix4 expected;
            if (c.box)
                ortho_matrix4(expected, l, r, b, t, c.n, c.f);
            else
                expected = frustum(l, r, b, t, c.n, c.f);
            double narrowed[16];
            tile_projection(narrowed, whole.m, grid, tile);
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(narrowed[e], expected[e], 1e-9)
                    << (c.box ? "box" : "frustum") << " tile " << k << " element " << e;
        }
    }
}

TEST(ImageOut, OneTileKeepsTheProjection)
{
    const double whole[16] = {1.5, 0.1, 0, 0, -0.2, 1.2, 0, 0, 0.3, 0.4, -1.1, -1, 0, 0, -2, 0};
    TileGrid grid = make_tile_grid(640, 480, 640, 480);
    double narrowed[16];
    tile_projection(narrowed, whole, grid, tile_rect(grid, 0));
    for (int e = 0; e < 16; ++e)
        EXPECT_DOUBLE_EQ(narrowed[e], whole[e]) << e;
}

}  // namespace

// The arithmetic of the window layout commands: where `resize` puts a
// window, aspect-ratio sizes and their rounding, and `vport` tiles.
#include "ui/layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ResizeTarget, ByCountAndSquare)
{
    // The window is 800 x 600 at (10, 20).
    struct Case {
        bool square;
        int count, a, b, c, d;
        WindowPlace expected;
    } cases[] = {
        {false, 1, 500, 0, 0, 0, {500, 500, 10, 20}},
        {false, 2, 500, 400, 0, 0, {500, 400, 10, 20}},
        {false, 0, 0, 0, 0, 0, {800, 600, 10, 20}},
        {false, 3, 500, 400, 30, 0, {500, 400, 30, 30}},
        {false, 4, 500, 400, 30, 40, {500, 400, 30, 40}},
        {false, 5, 500, 400, 30, 40, {500, 400, 30, 40}},
        {false, 4, 0, -5, 30, 40, {800, 600, 30, 40}},  // sizes <= 0 kept
        {false, 1, -1, 0, 0, 0, {800, 600, 10, 20}},
        {true, 3, 500, 400, 30, 0, {600, 600, 10, 20}},  // square ignores the numbers
    };
    for (const auto& c : cases) {
        WindowPlace p = resize_target(c.square, c.count, c.a, c.b, c.c, c.d, 800, 600, 10, 20);
        EXPECT_EQ(p.width, c.expected.width) << c.count << " " << c.a;
        EXPECT_EQ(p.height, c.expected.height) << c.count << " " << c.b;
        EXPECT_EQ(p.x, c.expected.x) << c.count << " " << c.c;
        EXPECT_EQ(p.y, c.expected.y) << c.count << " " << c.d;
    }
}

TEST(RatioSize, RoundsTheGivenSideUp)
{
    struct Case {
        bool ratio_first;
        int p, q, side;
        bool ok;
        int width, height;
    } cases[] = {
        {false, 4, 3, 640, true, 640, 480},   // width given
        {false, 4, 3, 641, true, 644, 483},   // width raised to a multiple of 4
        {true, 4, 3, 479, true, 640, 480},    // height raised to 480
        {true, 4, 3, 480, true, 640, 480},
        {true, 16, 9, 480, true, 864, 486},
        {true, 1, 1, 5, true, 5, 5},          // the smallest side allowed
        {true, 4, 3, 4, false, 0, 0},         // side too small
        {true, 0, 3, 400, false, 0, 0},       // multiplying term 0
        {true, 4, 0, 400, false, 0, 0},       // dividing term 0
        {true, 4, 1001, 400, false, 0, 0},    // dividing term over 1000
        {true, 4, 1000, 400, true, 2, 500},   // and at 1000
        {false, 1001, 3, 400, false, 0, 0},   // width given: p divides
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(ratio_size(c.ratio_first, c.p, c.q, c.side, &width, &height), c.ok)
            << c.p << ":" << c.q << " " << c.side;
        EXPECT_EQ(width, c.width) << c.p << ":" << c.q << " " << c.side;
        EXPECT_EQ(height, c.height) << c.p << ":" << c.q << " " << c.side;
    }
}

TEST(TileViewport, NumbersUnderTheMapping)
{
    struct Case {
        int k, tiles, n, c;
        WindowPlace expected;  // in a view of 800 x 600
    } cases[] = {
        {5, 4, 1, 0, {200, 150, 200, 150}},   // column 1, row 1
        {0, 4, 1, 0, {200, 150, 0, 0}},
        {15, 4, 1, 0, {200, 150, 600, 450}},  // the last tile
        {16, 4, 1, 0, {200, 150, 0, 0}},      // wraps to the first
        {3, 2, 2, 1, {400, 300, 400, 300}},   // 7 mod 4 = 3
        {-2, 4, 1, 0, {200, 150, 400, 0}},    // |k| taken
        {7, 1, 1, 0, {800, 600, 0, 0}},
        {2, 3, 1, 0, {266, 200, 533, 0}},     // 800 / 3 does not divide
    };
    for (const auto& c : cases) {
        WindowPlace v = tile_viewport(c.k, c.tiles, c.n, c.c, 800, 600);
        EXPECT_EQ(v.width, c.expected.width) << c.k << " of " << c.tiles;
        EXPECT_EQ(v.height, c.expected.height) << c.k << " of " << c.tiles;
        EXPECT_EQ(v.x, c.expected.x) << c.k << " of " << c.tiles;
        EXPECT_EQ(v.y, c.expected.y) << c.k << " of " << c.tiles;
    }
}

}  // namespace

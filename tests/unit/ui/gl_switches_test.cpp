// The scissor box from margins, widths and heights, in a view of 800 x 600.
#include "ui/gl_switches.h"

#include <gtest/gtest.h>

namespace {

struct BoxCase {
    int count, a, b, c, d;
    ScissorBox expected;
};

TEST(ScissorBox, FromMarginsAndSizes)
{
    const BoxCase cases[] = {
        {2, 10, 20, 0, 0, {10, 20, 780, 560}},     // margins on both sides
        {3, 10, 20, 300, 0, {10, 20, 300, 560}},   // width given, height from the margin
        {3, 10, 20, 0, 0, {10, 20, 790, 560}},     // width 0: to the right edge
        {4, 10, 20, 300, 200, {10, 20, 300, 200}}, // the box as given
        {4, 10, 20, 0, 0, {10, 20, 790, 580}},     // 0s: to the right and top edges
        {4, 10, 20, 300, 0, {10, 20, 300, 580}},
        {2, 400, 300, 0, 0, {400, 300, 800 - 400, 600 - 300}},  // margins of half: 0 becomes the rest
    };
    for (const BoxCase& c : cases) {
        ScissorBox box = scissor_box(c.count, c.a, c.b, c.c, c.d, 800, 600);
        EXPECT_EQ(box.x, c.expected.x) << c.count << " " << c.a << " " << c.c;
        EXPECT_EQ(box.y, c.expected.y) << c.count << " " << c.b << " " << c.d;
        EXPECT_EQ(box.width, c.expected.width) << c.count << " " << c.a << " " << c.c;
        EXPECT_EQ(box.height, c.expected.height) << c.count << " " << c.b << " " << c.d;
    }
}

}  // namespace

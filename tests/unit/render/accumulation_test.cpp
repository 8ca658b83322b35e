// The software accumulation buffer's arithmetic: the one-pass frame step
// gives the bytes of GL_MULT, GL_ACCUM and GL_RETURN done one after another,
// rounds to the nearest byte and keeps within 0..255.
#include "render/accumulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Two accumulation buffers start equal, and each is carried through three rounds, one by the
// single call and the other by multiply, add and return in that order. A difference left in the
// floats can therefore still show in the bytes of a later round.
TEST(SoftwareAccumulation, OnePassStepEqualsTheThreeOperations)
{
    struct Case {
        // Decay 0 discards the old sum, {0.75, 2, 3} drives values past the top of the range, and
        // a back of -1 drives them below zero.
        float decay, accum, back;
    } cases[] = {{1, 1, 1}, {0.5f, 1, 1}, {0.9f, 0.1f, 1}, {0, 1, 0.5f}, {0.75f, 2, 3}, {1, 1, -1}};
    constexpr long count = 300;
    for (const Case& c : cases) {
        std::vector<float> a(4 * count), b(4 * count);
        for (long i = 0; i < 4 * count; ++i)
            a[i] = b[i] = (float)((i * 7919) % 997) / 997.0f;
        std::vector<uint8_t> frame(4 * count), one(4 * count), three(4 * count);
        for (long i = 0; i < 4 * count; ++i)
            frame[i] = (uint8_t)(i * 37 % 256);
        for (int round = 0; round < 3; ++round) {
            // The step overwrites the pixels it reads, so each round needs a fresh copy of the
            // frame.
            one = frame;
            software_accum_step(a.data(), one.data(), count, c.decay, c.accum, c.back);
            software_accum_multiply(b.data(), count, c.decay);
            software_accum_add(b.data(), frame.data(), count, c.accum);
            software_accum_return(three.data(), b.data(), count, c.back);
            EXPECT_EQ(one, three) << c.decay << " " << c.accum << " " << c.back;
        }
    }
}

TEST(SoftwareAccumulation, ReturnRoundsToTheNearestByteWithinRange)
{
    struct Case {
        float sum, back;
        // With back 4, 68 becomes 272 and is held at 255; 10.3 goes down to 10 and 10.7 up to 11.
        int byte;
    } cases[] = {
        {68 / 255.0f, 1, 68},   {68 / 255.0f, 2, 136}, {68 / 255.0f, 4, 255},
        {1.0f, 1, 255},         {-0.5f, 1, 0},         {10.3f / 255, 1, 10},
        {10.7f / 255, 1, 11},   {0, 1, 0},             {0.4f, -1, 0},
    };
    for (const Case& c : cases) {
        float sum[4] = {c.sum, c.sum, c.sum, c.sum};
        uint8_t out[4] = {};
        software_accum_return(out, sum, 1, c.back);
        EXPECT_EQ(out[0], c.byte) << c.sum * 255 << " x " << c.back;
    }
}

}  // namespace

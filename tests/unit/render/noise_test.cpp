// Gradient noise and its texture: the generator gives the C library's
// random() sequence, the noise vanishes on the lattice, stays within
// [-1, 1] and repeats with its frequency, so the texture tiles; and the orb
// colour cycle.
#include "render/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "render/orbs.h"

namespace {

TEST(NoiseRandom, GivesTheCLibrarySequenceForASeed)
{
    // Seed 0 is a special case in the C library, which replaces it by 1, and the last seed is too
    // large for a signed 32-bit integer, so it checks how the seed is converted.
    for (unsigned seed : {30757u, 1u, 0u, 4000000000u}) {
        char state[128];
        // Must be zeroed before initstate_r, which looks at the state pointer inside it. The
        // 128-byte buffer selects the same kind of generator as random() uses by default, and has
        // to live as long as the draws.
        random_data reference{};
        initstate_r(seed, state, sizeof state, &reference);
        NoiseRandom ours;
        noise_random_seed(ours, seed);
        for (int k = 0; k < 5000; ++k) {
            int32_t expected = 0;
            random_r(&reference, &expected);
            // Stops at the first difference, because each later number depends on earlier ones and
            // would only repeat the failure.
            ASSERT_EQ(noise_random_next(ours), expected) << "seed " << seed << ", draw " << k;
        }
    }
}

constexpr int frequencies[] = {4, 8, 16, 32, 256};

TEST(Noise, IsZeroAtLatticePoints)
{
    for (int f : frequencies) {
        set_noise_frequency(f);
        // The sweep starts below 0 and ends past f, so negative coordinates and the wrap are both
        // covered. The step grows with f, 1 at 4 but 33 at 256, to keep the number of points
        // small. Zero is exact because the offset to the lattice corner is zero.
        for (int x = -3; x <= f + 3; x += 1 + f / 8)
            for (int y = -2; y <= 5; ++y)
                for (int z : {0, 1, f - 1, f, 2 * f + 1})
                    ASSERT_EQ(noise3(Vector{(double)x, (double)y, (double)z}), 0)
                        << "F " << f << " at " << x << " " << y << " " << z;
    }
}

// Points off the lattice, the same for every run.
Vector sample_point(int k, double extent)
{
    // Multiples of irrational numbers modulo 1 spread evenly without a random generator. Taking
    // off 0.3 makes some coordinates negative: with extent 8, k = 1 gives x = (0.618 - 0.3) * 8,
    // about 2.54, and the range is -2.4 to 5.6.
    double u = std::fmod(k * 0.6180339887498949, 1.0), v = std::fmod(k * 0.7548776662466927, 1.0),
           w = std::fmod(k * 0.5698402909980532, 1.0);
    return {(u - 0.3) * extent, (v - 0.3) * extent, (w - 0.3) * extent};
}

TEST(Noise, StaysWithinPlusMinusOneAndIsNotFlat)
{
    for (int f : frequencies) {
        set_noise_frequency(f);
        double low = 0, high = 0;
        for (int k = 1; k < 20000; ++k) {
            // An extent of twice the frequency takes the points from -0.6 to 1.4 periods, across
            // the wrap on both sides.
            double n = noise3(sample_point(k, 2.0 * f));
            ASSERT_LE(std::fabs(n), 1.0) << "F " << f;
            low = std::min(low, n);
            high = std::max(high, n);
        }
        // A noise that was zero everywhere would pass both the lattice test and the bound above;
        // these two limits rule it out.
        EXPECT_LT(low, -0.3) << "F " << f;
        EXPECT_GT(high, 0.3) << "F " << f;
    }
}

TEST(Noise, RepeatsWithItsFrequencyAlongEachAxis)
{
    for (int f : frequencies) {
        set_noise_frequency(f);
        for (int k = 1; k < 2000; ++k) {
            Vector p = sample_point(k, f);
            double n = noise3(p);
            // One period along each axis alone, then a mixed step with a negative and a double
            // period, which a wrap handling only one positive period would fail.
            for (Vector step : {Vector{(double)f, 0, 0}, Vector{0, (double)f, 0},
                                Vector{0, 0, (double)f}, Vector{(double)-f, (double)f, 2.0 * f}}) {
                Vector q{p.x + step.x, p.y + step.y, p.z + step.z};
                // Not exact equality, since adding f to a coordinate rounds away some of its low
                // bits.
                ASSERT_NEAR(noise3(q), n, 1e-9) << "F " << f << " step " << step.x << " "
                                                 << step.y << " " << step.z;
            }
        }
    }
}

TEST(Noise, ANewFrequencyRebuildsTheTables)
{
    set_noise_frequency(8);
    // Off the lattice on purpose: at a lattice point the noise is 0 for both frequencies and the
    // comparison would say nothing.
    Vector p{0.3, 1.7, 2.2};
    double at8 = noise3(p);
    set_noise_frequency(16);
    EXPECT_NE(noise3(p), at8);
    set_noise_frequency(8);
    EXPECT_EQ(noise3(p), at8) << "the same seed, the same tables";
}

// The pixels belong to the caller and are released with free, so the default deleter of unique_ptr
// would be the wrong one.
struct FreePixels {
    void operator()(unsigned char* p) const { free(p); }
};

TEST(NoiseTexture, HoldsOneOctavePerChannelAndTiles)
{
    std::unique_ptr<unsigned char, FreePixels> pixels(make_3d_noise_texture());
    ASSERT_TRUE(pixels);
    constexpr int n = NOISE_TEXTURE_SIZE;
    const unsigned char* t = pixels.get();
    // Four bytes per texel with k varying fastest. The cast makes the whole index product size_t
    // rather than int.
    auto texel = [&](int i, int j, int k, int channel) {
        return (int)t[(((size_t)i * n + j) * n + k) * 4 + channel];
    };
    for (int octave = 0; octave < 4; ++octave) {
        int f = 4 << octave;
        double amplitude = 0.5 / (1 << octave);
        // noise3 works with the frequency last set, so this has to come before any call of the
        // lambda below.
        set_noise_frequency(f);
        auto expected = [&](int i, int j, int k) {
            Vector p{(double)i * f / n, (double)j * f / n, (double)k * f / n};
            // Maps noise from -1..1 to 0..256 times the amplitude: octave 0 runs from 0 to 128
            // with zero noise at 64, octave 3 from 0 to 16 with zero noise at 8.
            return (int)((noise3(p) + 1) * amplitude * 128);
        };
        int low = 255, high = 0;
        for (int i = 0; i < n; i += 7)
            for (int j = 0; j < n; j += 5)
                for (int k = 0; k < n; ++k) {
                    int v = texel(i, j, k, octave);
                    ASSERT_EQ(v, expected(i, j, k)) << "octave " << octave;
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
        EXPECT_LE(high, (int)(2 * amplitude * 128)) << "octave " << octave;
        // Asks for more than a quarter of the octave's full range, 32 of 128 for octave 0.
        EXPECT_GT(high - low, (int)(amplitude * 64)) << "octave " << octave << " is flat";
        // One texture further on along any axis is the texture again, so the
        // repeated texture has no seam.
        for (int a = 0; a < n; a += 3)
            for (int b = 0; b < n; b += 3) {
                // Index n gives the coordinate f exactly, one full period on, so even the
                // truncated integers must agree.
                ASSERT_EQ(expected(n, a, b), texel(0, a, b, octave));
                ASSERT_EQ(expected(a, n, b), texel(a, 0, b, octave));
                ASSERT_EQ(expected(a, b, n), texel(a, b, 0, octave));
            }
    }
}

TEST(Orbs, ColourCyclesFromLowToHighAndBack)
{
    Orb o = default_orb();
    EXPECT_DOUBLE_EQ(o.cycle, 9.32);
    // The four stretches fill the cycle of 4 in this order: fading in over 0 to 1, high to 2,
    // fading out to 3, low to 4. At 2.25 a quarter of the fade out is done, so the colour is 0.75
    // of the high one plus 0.25 of the low one.
    o.hi = o.lo = o.fade_in = o.fade_out = 1;
    o.cycle = 4;
    o.age = 0;
    o.high_colour = {1, 0.5, 0};
    o.low_colour = {0, 0, 1};
    struct Case {
        double t;
        Vector colour;
    } cases[] = {
        {0, {0, 0, 1}},          // low at the start
        {0.5, {0.5, 0.25, 0.5}},  // half way in
        {1, {1, 0.5, 0}},        // high from 1
        {1.9, {1, 0.5, 0}},
        {2, {1, 0.5, 0}},        // to 2, then fading out
        {2.25, {0.75, 0.375, 0.25}},
        {3, {0, 0, 1}},          // low again at 3
        {3.9, {0, 0, 1}},
        {5, {1, 0.5, 0}},        // the next cycle
        {-3, {1, 0.5, 0}},       // before the start, by the positive remainder
    };
    for (const Case& c : cases) {
        Vector seen = orb_colour(o, c.t);
        EXPECT_NEAR(seen.x, c.colour.x, 1e-12) << "t " << c.t;
        EXPECT_NEAR(seen.y, c.colour.y, 1e-12) << "t " << c.t;
        EXPECT_NEAR(seen.z, c.colour.z, 1e-12) << "t " << c.t;
    }
    o.age = 1;  // a phase offset moves the whole cycle earlier
    // With age 1, time 0 is read as 1, where the orb is fully high, and time 2 as 3, where it is
    // fully low.
    EXPECT_NEAR(orb_colour(o, 0).x, 1, 1e-12);
    EXPECT_NEAR(orb_colour(o, 2).z, 1, 1e-12);
}

// One letter is not always enough: "h" and "hi" give 1 but "hc" gives 6, and "i" gives 3 but "inf"
// gives 5. The longer words have to be told apart before the short ones are accepted.
TEST(Orbs, KeywordsInTheirOrder)
{
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"a", 0}, {"h", 1}, {"hi", 1}, {"l", 2}, {"i", 3}, {"inf", 5}, {"o", 4},
                 {"hc", 6}, {"lcolour", 7}, {"x", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(orb_keyword(c.word), c.code) << c.word;
}

}  // namespace

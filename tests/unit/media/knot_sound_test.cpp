// The tone's numbers: full scale clips rather than wraps, and the world
// waveform walks the knot from its first bead, interpolating along edges
// and closing the curve.
#include "media/knot_sound.h"

#include <gtest/gtest.h>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

namespace {

TEST(KnotSound, SampleValuesClipAtFullScale)
{
    struct Case {
        double value;
        int sample;
    } cases[] = {
        {0, 0},          {0.5, 16383},      {-0.5, -16383}, {1, 32766},    {-1, -32766},
        {1.00003, 32767}, {1.5, 32767},     {-1.5, -32767}, {7.0, 32767},  {-100, -32767},
        {0.25 / 32766, 0}, {0.5 / 32766, 1}, {-0.5 / 32766, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound_sample_value(c.value), c.sample) << c.value;
}

TEST(KnotSound, TheWorldWaveWalksTheClosedKnot)
{
    start_batch_drawing();
    make_square_link(10);  // corners (0,0), (10,0), (10,10), (0,10)
    struct Case {
        double t, x, y;
    } cases[] = {
        {0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {2.25, 0.75, 1}, {3.5, 0, 0.5}, {3.99, 0, 0.01},
    };
    for (const Case& c : cases) {
        WavePoint p = knot_wave_world(c.t);
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.t;
    }
}

}  // namespace

// The random picture changes of unattended shows, with the program's
// generator: each routine takes exactly the draws it should (replayed from
// the same state), and over many calls its choices come at their rates.
#include "ui/demo_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/hooks.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/materials.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

// Tests share one generator, so each seeds it first and compares the result with a replay of the
// same draws or with known rates.
class DemoRoutines : public testing::Test {
protected:
    void SetUp() override
    {
        install_hooks();
        start_command_lines();
        params.verbose = 0;
        // The flag outlives a call, and the flash test reads it before its first one, so it starts
        // cleared along with the knot's emission colour.
        emission_flashed = false;
        set_material_colour("knot", 'e', 5, 0, 0, 0);
    }
};

// Within four standard deviations of the rate over n trials.
void expect_rate(int hits, int n, double rate, const char* what)
{
    // The spread of a binomial count: with n 20000 and rate 0.05 sigma is about 30.8, so a count
    // within about 124 of 1000 passes.
    double sigma = std::sqrt(n * rate * (1 - rate));
    EXPECT_NEAR(hits, n * rate, 4 * sigma + 1) << what;
}

TEST_F(DemoRoutines, BlendTakesOneDrawAgainstP)
{
    for (double p : {0.0, 0.25, 0.5, 1.0})
        for (int seed = 1; seed <= 20; ++seed) {
            sRand(seed);
            // The replay: keep the seeded state, make the draws expected of the routine, note
            // where they end, then put the state back so that the routine meets the same numbers.
            int32_t state = rand_state;
            bool additive = rand_uniform() < p;
            int32_t after = rand_state;
            set_rand_state(state);
            // With echo on, the commands the routine issues reach standard output, so the captured
            // text shows which blend it chose.
            echo_commands = 1;
            testing::internal::CaptureStdout();
            demo_random_blend(p);
            std::string printed = testing::internal::GetCapturedStdout();
            echo_commands = 0;
            EXPECT_EQ(printed, additive ? "clrfun 1\nblend one one\n" : "clrfun 0\nblend sa msa\n")
                << "p " << p << " seed " << seed;
            // An extra or missing draw would leave another state even when the right blend was
            // printed.
            EXPECT_EQ(rand_state, after);
        }
}

TEST_F(DemoRoutines, AFlashLightsTheKnotOneTimeInTwentyAndGoesOutAtTheNextCall)
{
    const int material = material_number("knot");
    int flashes = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        bool was = emission_flashed;
        sRand(i + 1);
        int32_t state = rand_state;
        bool lit = rand_integer(0, 20) == 0;
        set_rand_state(state);
        demo_flash_emission();
        // The flag must follow this call's draw alone: a flash from the call before goes out
        // unless 0 is drawn again.
        EXPECT_EQ(emission_flashed, lit) << "call " << i << (was ? " after a flash" : "");
        const float* e = material_record(material).emission;
        EXPECT_EQ(e[0], lit ? 1.0f : 0.0f);
        EXPECT_EQ(e[1], 0.0f);
        EXPECT_EQ(e[2], 0.0f);
        flashes += lit;
    }
    expect_rate(flashes, n, 0.05, "flashes");
}

TEST_F(DemoRoutines, HuesAtTheirRates)
{
    // hstart changes one time in four, or, between 102.2 and 204.4 (the
    // bounds excluded), five times in eight; either way it becomes 250 one
    // time in 25.
    struct Case {
        // hstart stays put only when neither change happens, so it changes at 1 - 0.72 = 0.28
        // outside the band and at 1 - 0.36 = 0.64 inside it.
        double hstart, changed;
    } cases[] = {{0, 1 - 0.75 * 0.96}, {150, 1 - 0.375 * 0.96}, {102.2, 1 - 0.75 * 0.96},
                 {204.4, 1 - 0.75 * 0.96}, {204.3, 1 - 0.375 * 0.96}};
    const int n = 20000;
    for (const Case& c : cases) {
        sRand(11);
        int changed = 0, at_250 = 0, saturated = 0, hincr_zero = 0, hincr_kept = 0,
            hincr_negative = 0, value_zero = 0, value_high = 0;
        for (int i = 0; i < n; ++i) {
            // The routine changes the parameters in place, so they are put back before each call.
            // hstart never starts at 250, saturation at 1, or hincr and value at 0, so those
            // counts hold only what this call set.
            params.hstart = c.hstart;
            params.saturation = 0.25;
            params.hincr = 7;
            params.value = 0.5;
            demo_random_hues();
            changed += params.hstart != c.hstart;
            at_250 += params.hstart == 250;
            saturated += params.saturation == 1;
            hincr_zero += params.hincr == 0;
            hincr_kept += std::fabs(params.hincr) == 7;
            hincr_negative += params.hincr < 0;
            value_zero += params.value == 0;
            value_high += params.value >= 0.8;
            ASSERT_GE(params.hstart, 0);
            ASSERT_LT(params.hstart, 360);
            ASSERT_GE(params.value, 0);
            ASSERT_LT(params.value, 1);
            ASSERT_LT(std::fabs(params.hincr), 120);
        }
        std::string at = "hstart " + std::to_string(c.hstart);
        expect_rate(changed, n, c.changed, at.c_str());
        expect_rate(at_250, n, 0.04, "hstart 250");
        expect_rate(saturated, n, 0.5, "saturation 1");
        expect_rate(hincr_zero, n, 1.0 / 20, "hincr 0");
        expect_rate(hincr_kept, n, 17.0 / 20, "hincr kept");
        // Zero has no sign, so only the 19 in 20 calls with a nonzero hincr can come out negative,
        // half of them: 0.475.
        expect_rate(hincr_negative, n, (19.0 / 20) / 2, "hincr negated");
        expect_rate(value_zero, n, 1.0 / 30, "value 0");
        // b of 7 or 9..29 gives [0.8, 1); b of 1..6 or 8 gives [0.3, 1).
        expect_rate(value_high, n, 22.0 / 30 + (7.0 / 30) * (0.2 / 0.7), "value 0.8 or more");
    }
}

bool same_matrix(const Matrix4& a, const Matrix4& b)
{
    // Bytes are compared, so even 0 against -0 counts as a difference.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Mirrorings in x, y and z, then maybe turns, then the view: the replayed
// draws say which mirrorings the first bead shows when nothing turned.
TEST_F(DemoRoutines, OrientationTakesItsDrawsInOrder)
{
    set_view_rotation_identity();
    const Matrix4 identity = view_matrix;
    int identities = 0, turns = 0, mirrored[3] = {0, 0, 0};
    const int n = 4000;
    for (int rotate = 0; rotate <= 1; ++rotate)
        for (int seed = 1; seed <= n / 2; ++seed) {
            sRand(seed);
            int32_t state = rand_state;
            bool mirror[3];
            for (int k = 0; k < 3; ++k)
                mirror[k] = rand_uniform() < (k < 2 ? 0.5 : 0.01);
            bool turned = rand_integer(0, 102) == 0;
            if (turned) {
                ++turns;
                // Three angles are drawn when rotate is set, one otherwise. Their values are
                // dropped, since only the generator's position matters here.
                for (int k = 0; k < (rotate ? 3 : 1); ++k)
                    rand_real(0, 360);
            }
            bool to_identity = rand_integer(0, 4) == 3;
            int32_t after = rand_state;
            set_rand_state(state);
            // Starting from the identity, a view the routine left alone would fail for each seed
            // whose draw is not 3.
            set_view_rotation_identity();
            // The first bead's coordinates are nonzero, so a changed sign shows a mirroring in
            // that axis.
            make_closed_link({{{1, 2, 3}, {4, 1, 2}, {2, 5, 1}, {0, 0, 4}}});
            demo_random_orientation(rotate);
            EXPECT_EQ(rand_state, after) << "seed " << seed << " rotate " << rotate;
            if (!turned) {
                EXPECT_EQ(beads[0].x, mirror[0] ? -1 : 1) << "seed " << seed;
                EXPECT_EQ(beads[0].y, mirror[1] ? -2 : 2) << "seed " << seed;
                EXPECT_EQ(beads[0].z, mirror[2] ? -3 : 3) << "seed " << seed;
            }
            for (int k = 0; k < 3; ++k)
                mirrored[k] += mirror[k];
            EXPECT_EQ(same_matrix(view_matrix, identity), to_identity) << "seed " << seed;
            identities += to_identity;
        }
    expect_rate(identities, n, 0.25, "identity view");
    expect_rate(mirrored[0], n, 0.5, "mirrored in x");
    expect_rate(mirrored[2], n, 0.01, "mirrored in z");
    // One draw in 102 over 4000 calls makes about 39 turns.
    EXPECT_GT(turns, 10) << "the turning branch ran";
}

}  // namespace

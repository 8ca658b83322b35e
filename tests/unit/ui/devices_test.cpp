// The device channels' arithmetic: raw channels (A from the cursor's x, B one
// less the cursor's y, C to H 0), mapped values m x raw + b, and the targets
// written from them; the hand tracker's calibrated mapping of its points.
#include "ui/devices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "analysis/forces.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

namespace {

enum Target { CYL, TWIST, HSTART };

// Channels count from 0 for A to 7 for H. The value gain x raw + offset goes to twist as it is,
// but for the other two targets it is a fraction of their range: 0.5 between cylmin 0.1 and cylmax
// 2.0 gives 0.1 + 0.5 x 1.9 = 1.05.
struct Mapping {
    Target target;
    int channel;
    double gain, offset;
};

struct MappingCase {
    const char* name;
    Mapping mappings[3];
    // Entries past count are zero-filled, which would read as CYL on channel 0, so the loop must
    // stop at count.
    int count;
    // A later target keeps the range from SetUp, and twist has none.
    double range_min, range_max;  // cylmin/cylmax or hstamin/hstamax of the first target
    double cyl_rad, twist, hstart;  // expected; the start values where unmapped
};

// Test listings show a case by its name, not its bytes.
void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr double START_CYL = 0.9, START_TWIST = 0.0, START_HSTART = 33.0;

const MappingCase mapping_cases[] = {
    {"cyl at cylmax from B", {{CYL, 1, 1, 0}}, 1, 0.1, 2.0, 2.0, START_TWIST, START_HSTART},
    {"cyl half way from B", {{CYL, 1, 0.5, 0}}, 1, 0.1, 2.0, 1.05, START_TWIST, START_HSTART},
    {"cyl from A's offset only", {{CYL, 0, 2, 0.25}}, 1, 0.1, 2.0, 0.575, START_TWIST,
     START_HSTART},
    {"cyl in a range of its own", {{CYL, 1, 1, -0.5}}, 1, -3, 5, 1.0, START_TWIST, START_HSTART},
    {"cyl at cylmin from a silent channel", {{CYL, 4, 3, 0}}, 1, 0.1, 2.0, 0.1, START_TWIST,
     START_HSTART},
    {"twist from H's offset", {{TWIST, 7, 5, -1.5}}, 1, 0, 0, START_CYL, -1.5, START_HSTART},
    {"twist from B's gain", {{TWIST, 1, -2, 0}}, 1, 0, 0, START_CYL, -2.0, START_HSTART},
    {"hstart at hstamax from B", {{HSTART, 1, 1, 0}}, 1, 0, 360, START_CYL, START_TWIST, 360},
    {"hstart from D's offset", {{HSTART, 3, 1, 0.5}}, 1, 0, 360, START_CYL, START_TWIST, 180},
    {"hstart in a signed range", {{HSTART, 1, 0.25, 0}}, 1, -360, 360, START_CYL, START_TWIST,
     -180},
    {"all three from B", {{CYL, 1, 0.5, 0.5}, {TWIST, 1, 0.5, 0.5}, {HSTART, 1, 0.5, 0.5}}, 3,
     0.1, 2.0, 2.0, 1.0, 360},
    {"three channels", {{CYL, 0, 1, 0.5}, {TWIST, 1, 3, 0}, {HSTART, 2, 1, 0.25}}, 3, 0.1, 2.0,
     1.05, 3.0, 90},
};

// Serves the table and the single tests alike, so SetUp must not call GetParam, which has no value
// in a TEST_F.
class DeviceChannels : public testing::TestWithParam<MappingCase> {
protected:
    void SetUp() override
    {
        start_command_lines();
        for (int i = 0; i < VEXTRIN_CHANNELS; ++i) {
            // Gain 1 and offset 0 pass a raw value through unchanged, so channels a case does not
            // map still have a known value.
            channel_gain[i] = 1;
            channel_offset[i] = 0;
        }
        cyl_channel = twist_channel = hstart_channel = UNMAPPED;
        cylmin = 0.1, cylmax = 2.0, hstamin = 0, hstamax = 360;
        channel_divisor_a = 1279, channel_divisor_b = 1023;
        params.cyl_rad = START_CYL;
        params.twist = START_TWIST;
        params.hstart = START_HSTART;
    }
    void TearDown() override
    {
        // These globals would carry over into later tests; gains and offsets are left, as SetUp
        // sets them anew.
        cyl_channel = twist_channel = hstart_channel = UNMAPPED;
        channel_divisor_a = channel_divisor_b = -1;
    }
};

TEST_P(DeviceChannels, TargetsFollowTheMappedChannels)
{
    const MappingCase& c = GetParam();
    for (int k = 0; k < c.count; ++k) {
        const Mapping& m = c.mappings[k];
        // Gain and offset belong to the channel, not the target: the case with all three from B
        // writes the same pair three times.
        channel_gain[m.channel] = m.gain;
        channel_offset[m.channel] = m.offset;
        (m.target == CYL ? cyl_channel : m.target == TWIST ? twist_channel : hstart_channel) =
            m.channel;
    }
    if (c.mappings[0].target == CYL)
        cylmin = c.range_min, cylmax = c.range_max;
    else if (c.mappings[0].target == HSTART)
        hstamin = c.range_min, hstamax = c.range_max;
    vextrin_update();
    EXPECT_NEAR(params.cyl_rad, c.cyl_rad, 1e-12);
    EXPECT_NEAR(params.twist, c.twist, 1e-12);
    EXPECT_NEAR(params.hstart, c.hstart, 1e-12);
    for (int i = 0; i < VEXTRIN_CHANNELS; ++i) {
        // The cursor counts as standing at 0, 0 here, so A reads 0 and B reads 1 - 0 = 1.
        double raw = i == 1 ? 1.0 : 0.0;
        EXPECT_DOUBLE_EQ(channel_values[i], channel_gain[i] * raw + channel_offset[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Mappings, DeviceChannels, testing::ValuesIn(mapping_cases),
                         [](const testing::TestParamInfo<MappingCase>& info) {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores here, so "cyl
                             // from A's offset only" becomes cyl_from_A_s_offset_only. Case names
                             // must stay distinct after this change.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

TEST_F(DeviceChannels, OnlyAnEnabledSimulatorWritesInTheFrame)
{
    // B at raw 1 and gain 1 reaches the top of the range, so a write shows as cylmax, 2.0, against
    // the start value 0.9.
    cyl_channel = 1;
    vextrin_enabled = 0;
    vextrin_frame_hook();
    EXPECT_EQ(params.cyl_rad, START_CYL);
    vextrin_enabled = 1;
    vextrin_frame_hook();
    EXPECT_EQ(params.cyl_rad, 2.0);
    vextrin_enabled = 0;
}

TEST_F(DeviceChannels, ChannelsAtRestHaveNoNegativeZero)
{
    // A cursor position of 0 divided by -1 is -0.0, which compares equal to 0; only signbit tells
    // them apart.
    channel_divisor_a = channel_divisor_b = -1;  // as before any VXmap
    EXPECT_FALSE(std::signbit(read_channel_a()));
    EXPECT_EQ(read_channel_b(), 1.0);
    // The product -1 x 0 is -0, and adding the offset 0 makes it +0.
    channel_gain[0] = -1;
    vextrin_update();
    EXPECT_FALSE(std::signbit(channel_values[0]));
}

TEST_F(DeviceChannels, ResetDisablesOnlyWhenAskedTo)
{
    struct {
        int reset_disables, enabled_after;
    } cases[] = {{0, 1}, {1, 0}};
    for (auto c : cases) {
        // Set again for each case, because a reset may clear it.
        vextrin_enabled = 1;
        vextrin_reset_disables = c.reset_disables;
        vextrin_reset();
        EXPECT_EQ(vextrin_enabled, c.enabled_after) << c.reset_disables;
    }
    vextrin_enabled = vextrin_reset_disables = 0;
}

TEST_F(DeviceChannels, TheSlotsKeepTheChannelsAndLabelsAssigned)
{
    // Letters fill the slots in order, in either case. The unknown q is reported and leaves slot 2
    // on C, yet uses up its place, so h lands in slot 3.
    std::string out = printed_by_line("VXcom channels g B q h");
    EXPECT_NE(out.find(" mG  bG\n mB  bB\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Bad value of `q'"), std::string::npos) << out;
    EXPECT_TRUE(vextrin_panel_built());
    struct {
        int channel;
        const char *gain, *offset;
    } expected[VEXTRIN_SLOTS] = {{6, " mG", " bG"}, {1, " mB", " bB"}, {2, " mC", " bC"},
                                 {7, " mH", " bH"}};
    for (int slot = 0; slot < VEXTRIN_SLOTS; ++slot) {
        const VextrinSlot& s = vextrin_slot(slot);
        EXPECT_EQ(s.channel, expected[slot].channel) << slot;
        EXPECT_STREQ(s.gain_label, expected[slot].gain) << slot;
        EXPECT_STREQ(s.offset_label, expected[slot].offset) << slot;
    }
}

TEST_F(DeviceChannels, VXmapSetsTheDivisorsFromTheScreen)
{
    printed_by_line("VXmap c twist 2 0.5");
    // One less than the width, so that the last column, 1279 on a screen 1280 wide, divides to
    // exactly 1.
    EXPECT_EQ(channel_divisor_a, screen_width(0) - 1);
    EXPECT_EQ(channel_divisor_b, screen_height(0) - 1);
    EXPECT_EQ(twist_channel, 2);
    EXPECT_EQ(channel_gain[2], 2);
    EXPECT_EQ(channel_offset[2], 0.5);
}

// The tracker's millimetres, in tenths, into model coordinates.
TEST(HandTracker, PointsMapThroughTheCalibratedRanges)
{
    start_command_lines();
    printed_by_line("leap");  // the first line calibrates only
    struct {
        // x from -2000 to 2000, y from 1000 to 5000 and z from -1000 to 1000 each map to -10 to
        // 10. In the last row 100 / 200 = 0.5, (3000 - 3000) / 200 = 0 and 50 / 100 = 0.5. The
        // first row's y of 0 lies below its range and runs on to -15, unclamped.
        double in[3], out[3];
    } cases[] = {
        {{0, 0, 0}, {0, -15, 0}},
        {{-2000, 1000, -1000}, {-10, -10, -10}},
        {{2000, 5000, 1000}, {10, 10, 10}},
        {{100, 3000, 50}, {0.5, 0, 0.5}},
    };
    for (auto& c : cases) {
        char line[120];
        snprintf(line, sizeof line, "leap right_spos %g %g %g", c.in[0], c.in[1], c.in[2]);
        std::string out = printed_by_line(line);
        EXPECT_NEAR(utility_sphere_centre.x, c.out[0], 1e-12) << line;
        EXPECT_NEAR(utility_sphere_centre.y, c.out[1], 1e-12) << line;
        EXPECT_NEAR(utility_sphere_centre.z, c.out[2], 1e-12) << line;
        EXPECT_EQ(gravity_direction.y, utility_sphere_centre.y);
        EXPECT_EQ(out.substr(0, 4), "pos ");
    }
    // The radius is 0.25 + 0.5 x pinch, so 0.96 gives 0.73. The full pinch comes first, so the
    // second row also shows gravity being switched off again.
    struct {
        double pinch, radius;
        int gravity;
    } pinches[] = {{1, 0.75, 1}, {0.96, 0.73, 0}, {0, 0.25, 0}};
    for (auto& p : pinches) {
        char line[80];
        snprintf(line, sizeof line, "leap right_pinch %g", p.pinch);
        printed_by_line(line);
        EXPECT_NEAR(utility_sphere_radius, p.radius, 1e-12) << line;
        EXPECT_EQ(params.gravity, p.gravity) << line;
    }
}

}  // namespace

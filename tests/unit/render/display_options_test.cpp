// `3doptions` without graphics: what each option stores, the abbreviation
// order, the clamps, both palettes, and `reset`.
#include "render/display_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/forces.h"
#include "app/hooks.h"
#include "render/draw.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"

namespace {

// Runs option lines through the command executor and reads the results from globals such as
// special_options, gravity_direction and params. Those outlive a test, so the colour palette and
// the default options are loaded both before and after each one. Tests that loop over cases load
// them again per case, which keeps one option's value from hiding the failure of the next.
struct OptionsTest : ::testing::Test {
    void SetUp() override
    {
        install_hooks();
        start_command_lines();
        init_3d_options(0);
    }
    void TearDown() override { init_3d_options(0); }
};

// The bytes from high to low are alpha, blue, green, red, so opaque red has its 0xff at the low
// end.
constexpr PackedColour RED = 0xff0000ff;

TEST_F(OptionsTest, ColourOptionsTakeAWordOrHueSaturationValue)
{
    struct Case {
        const char* line;
        // A pointer to member lets one loop read a different field of special_options for each
        // row.
        PackedColour SpecialOptions::* target;
        PackedColour expected;
    } cases[] = {
        {"3doptions col #f00", &SpecialOptions::colx, RED},  // the first colour option
        {"3doptions colx 0 1 1", &SpecialOptions::colx, RED},
        {"3doptions colo rgbi:255/0/0", &SpecialOptions::colo, RED},
        {"3doptions colG 120 1 1", &SpecialOptions::colG, 0xff00ff00},
        {"3doptions colg #00f", &SpecialOptions::colg, 0xffff0000},
        {"3doptions colus rgbi:1/2/3", &SpecialOptions::colus, 0xff030201},
        {"3doptions colF 0 0 0.5", &SpecialOptions::colF, 0xff7f7f7f},
    };
    // One argument is read as a colour word, three as hue, saturation and value. Hue 120 at full
    // strength is green, 0xff00ff00; value 0.5 without saturation gives 0.5 * 255 = 127.5, cut to
    // 127 = 0x7f in each channel.
    for (const Case& c : cases) {
        init_3d_options(0);
        execute_command_text(c.line);
        EXPECT_EQ(special_options.*c.target, c.expected) << c.line;
    }
    PackedColour before = special_options.colx;
    execute_command_text("3doptions colx nosuchcolourname");
    EXPECT_EQ(special_options.colx, before) << "a colour word that fails changes nothing";
}

TEST_F(OptionsTest, NumbersAndTheirClamps)
{
    SpecialOptions& o = special_options;
    // Exactly one of real and integer is set in a row; the loop picks the one that is not null and
    // compares it as a double.
    struct Case {
        const char* line;
        double SpecialOptions::* real;
        int SpecialOptions::* integer;
        double expected;
    } cases[] = {
        {"3doptions ostep 0", nullptr, &SpecialOptions::ostep, 1},
        {"3doptions ostep 7", nullptr, &SpecialOptions::ostep, 7},
        {"3doptions ostart -5", nullptr, &SpecialOptions::ostart, 0},
        {"3doptions ostart 9", nullptr, &SpecialOptions::ostart, 9},
        {"3doptions font 6", nullptr, &SpecialOptions::font, 6},
        {"3doptions ascale 2.5", &SpecialOptions::ascale, nullptr, 2.5},
        {"3doptions oscale 0.25", &SpecialOptions::oscale, nullptr, 0.25},
        {"3doptions och 100", &SpecialOptions::ochmax, nullptr, 100},
        {"3doptions an", nullptr, &SpecialOptions::anagtex, 0},
        {"3doptions anagtex x", nullptr, &SpecialOptions::anagtex, 1},
    };
    for (const Case& c : cases) {
        init_3d_options(0);
        execute_command_text(c.line);
        double got = c.real ? o.*c.real : o.*c.integer;
        EXPECT_EQ(got, c.expected) << c.line;
    }
    // Two numbers set the first two elements and leave 0.1 in the third; the next line gives three
    // and replaces that too.
    execute_command_text("3doptions ipos 5 6");
    EXPECT_EQ(std::vector<double>(o.ipos, o.ipos + 3), (std::vector<double>{5, 6, 0.1}));
    execute_command_text("3doptions ipos 1 2 0.5");
    EXPECT_EQ(std::vector<double>(o.ipos, o.ipos + 3), (std::vector<double>{1, 2, 0.5}));
}

TEST_F(OptionsTest, AxesGravityAndTheDrawingSettingsTheyFeed)
{
    execute_command_text("3doptions axes east north");
    EXPECT_STREQ(special_options.axis_labels[0], "x") << "two labels are refused";
    execute_command_text("3doptions axis east north up");
    EXPECT_STREQ(special_options.axis_labels[0], "east");
    EXPECT_STREQ(special_options.axis_labels[2], "up");

    // The direction is stored at unit length: (3, 0, -4) has length 5, which gives 0.6 and -0.8. A
    // zero vector has no length to divide by, so the line after it must leave these values
    // standing.
    execute_command_text("3doptions gravity 3 0 -4");
    EXPECT_DOUBLE_EQ(gravity_direction.x, 0.6);
    EXPECT_DOUBLE_EQ(gravity_direction.z, -0.8);
    execute_command_text("3doptions gravity 0 0 0");
    EXPECT_DOUBLE_EQ(gravity_direction.x, 0.6) << "a zero direction is refused";

    // Cleared by hand, because the accepted options above may have marked the view already.
    params.dirty = 0;
    execute_command_text("3doptions nosuch");
    EXPECT_EQ(params.dirty, 0) << "a refused option leaves the view clean";
    execute_command_text("3doptions ostep 3");
    EXPECT_EQ(params.dirty, 1);
}

TEST_F(OptionsTest, PalettesAndReset)
{
    init_3d_options(0);
    // A copy, since the next init_3d_options overwrites the global.
    SpecialOptions colour = special_options;
    init_3d_options(1);
    SpecialOptions grey = special_options;
    // Red stays at 255 while green and blue fall to half of it, 127 = 0x7f.
    EXPECT_EQ(colour.colx, 0xff7f7fffu) << "hue 0 at saturation 0.5";
    EXPECT_EQ(grey.colx, 0xffffffffu);
    EXPECT_EQ(colour.colb, 0xff336699u) << "x words are alpha, blue, green, red";
    EXPECT_EQ(grey.colb, 0xff666666u);
    EXPECT_EQ(colour.colF, 0xffffff00u);
    EXPECT_EQ(grey.colF, 0xff999999u);
    EXPECT_EQ(colour.colG, grey.colG);
    EXPECT_EQ(colour.colt, 0xffffffffu);
    EXPECT_EQ(colour.colo, 0u);

    // From here the state is moved away from the defaults. The grey palette is still loaded, with
    // colx white, so finding the colour value after the reset proves that the palette was loaded
    // anew and not merely left alone.
    special_options.colus = 0xff123456;
    execute_command_text("3doptions ostep 9");
    execute_command_text("3doptions gravity 1 0 0");
    background_image.alpha_key = 1;
    execute_command_text("reset");
    EXPECT_EQ(special_options.ostep, 20);
    EXPECT_EQ(special_options.colx, colour.colx) << "reset without anaglyph: the colour palette";
    EXPECT_EQ(special_options.colus, 0xff123456u) << "the defaults leave the sphere colour";
    EXPECT_EQ(gravity_direction.y, -1);
    EXPECT_EQ(background_image.alpha_key, 0);
}

}  // namespace

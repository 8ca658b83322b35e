// Packed colours, the hue mappings, the colour-name database, the colour
// specification parser, cmode, component colours, the colour command and
// parsave.
#include "knot/colour.h"
#include "knot/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/component_colours.h"
#include "render/surface.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/program.h"

#include "command_line.h"

namespace {

// Absolute slack for channels whose expected value is a plain quotient or an exact fraction. Cases
// that pass through the hue factor 0.01666666, which is a little less than 1/60, bring a wider
// tolerance of their own.
constexpr double TOLERANCE = 1e-9;

// light blue comes before LightBlue with another value, so file order shows.
const char* const TEST_DATABASE =
    "5\n"
    "255   0   0\t\tred\n"
    "173 216 230\t\tlight blue\n"
    "173 216 231\t\tLightBlue\n"
    "  0 255   0\t\tgreen\n"
    " 11  22  33\t\tMixed Case Name\n";

// Holds a name that TEST_DATABASE lacks, so whether "only" is found tells which of the two files
// is loaded at that moment.
const char* const ONE_ENTRY_DATABASE = "1\n  1   2   3\t\tonly\n";

// The colour code works on globals: the parameters, the saturation scale, the cmode settings and a
// colour database that is loaded at the first lookup and then remembered. The fixture sets these
// to known values before a test, and gives the test a temporary resource folder with its own
// colours.txt, so that a test may rewrite or delete the file without touching another's.
class ColourTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        params.silent = 0;
        params.duc = 0;
        params.verbose = 0;
        params.dirty = 0;
        params.background = 0x444444;
        saturation_scale = 1.0;
        set_cmode_defaults();
        set_colour_anaglyph(0);

        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a pointer to a literal. The resulting name is copied into folder before the array goes
        // out of scope.
        char pattern[] = "/tmp/colour_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        saved_resource_folder = folders[RESOURCE_FOLDER];
        // The table receives a bare pointer into the buffer of folder, not a copy of the text.
        // Assigning to folder or growing it during a test could leave the table pointing at freed
        // memory.
        folders[RESOURCE_FOLDER] = folder.data();
        write_database(TEST_DATABASE);
        // Comes after the folder and the file are in place. It makes the next lookup read this
        // file instead of answering from a database that an earlier test left loaded.
        colour_database_reset();
    }

    void TearDown() override
    {
        // The file goes first because rmdir removes a directory only when it is empty.
        unlink(database_path().c_str());
        rmdir(folder.c_str());
        // The old pointer returns before the fixture, and with it the string the table pointed
        // into, is destroyed. The reset that follows drops the entries read from the deleted file.
        folders[RESOURCE_FOLDER] = saved_resource_folder;
        colour_database_reset();
        params.verbose = 0;
        params.dirty = 0;
        saturation_scale = 1.0;
        set_cmode_defaults();
        set_colour_anaglyph(0);
    }

    std::string database_path() const { return folder + "/colours.txt"; }

    // Opening with "w" truncates, so a test can replace the file at any time. A database that is
    // already loaded does not notice: the new text counts only after colour_database_reset(), or
    // when no lookup has happened since the last reset. A failed assertion here returns from this
    // helper, not from the calling test.
    void write_database(const char* text)
    {
        FILE* file = fopen(database_path().c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(text, file);
        fclose(file);
    }

    // Owns the characters that folders[RESOURCE_FOLDER] points to while the test runs.
    std::string folder;
    char* saved_resource_folder = nullptr;
};

// Runs parse_colour with all its outputs connected and returns what it printed. Both arrays are in
// the order red, green, blue, alpha. The caller fills them beforehand with values no colour gives,
// such as -7, and can then tell an output that was written from one that was left alone.
std::string parse_output(const char* text, int* result, int ints[4], double reals[4],
                         PackedColour* packed)
{
    testing::internal::CaptureStdout();
    *result = parse_colour(text, &ints[0], &ints[1], &ints[2], &ints[3], &reals[0], &reals[1],
                           &reals[2], &reals[3], packed);
    return testing::internal::GetCapturedStdout();
}

// ---- packed words and hue mappings ----

TEST_F(ColourTest, UnpackGivesTheLowThreeBytesAsFractions)
{
    struct Case {
        PackedColour word;
        double red, green, blue;
    };
    // Red sits in the lowest byte, blue in the third. In 0xFF336699 the low byte 0x99 is 153, so
    // red is 153 / 255 = 0.6; 0x66 gives green 0.4 and 0x33 gives blue 0.2.
    const Case cases[] = {
        {0xFF336699u, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0},
        {0x000000FFu, 1.0, 0.0, 0.0},
        {0x00FF0000u, 0.0, 0.0, 1.0},
        {0xFF000000u, 0.0, 0.0, 0.0},  // alpha is not returned
    };
    for (const Case& c : cases) {
        // No channel can be -1, so an output that unpack_colour failed to write would fail the
        // comparison.
        double r = -1, g = -1, b = -1;
        unpack_colour(c.word, &r, &g, &b);
        EXPECT_NEAR(r, c.red, TOLERANCE) << std::hex << c.word;
        EXPECT_NEAR(g, c.green, TOLERANCE) << std::hex << c.word;
        EXPECT_NEAR(b, c.blue, TOLERANCE) << std::hex << c.word;
    }
}

TEST_F(ColourTest, HsvToRgbFollowsTheSectors)
{
    // The scale is put into the global saturation_scale before the call. The tolerance covers the
    // reals alone; the packed word has to match bit for bit.
    struct Case {
        double hue, saturation, value, scale;
        double red, green, blue;
        double tolerance;
        PackedColour packed;
    };
    // The packed bytes are truncated, not rounded: a channel of 0.5 gives 127.5 and so 0x7F. This
    // differs from parse_colour, whose integers round the same half up to 128. The wide 1e-3
    // leaves room for a negative hue that is first moved up by 7200: 7170 x 0.01666666 is about
    // 119.49995 instead of 119.5, an error that 1e-5 would not admit.
    const Case cases[] = {
        {0, 1, 1, 1, 1, 0, 0, TOLERANCE, 0xFF0000FFu},
        // 120 x 0.01666666 falls just short of 2: sector 1, red a hair above 0
        {120, 1, 1, 1, 0, 1, 0, 1e-5, 0xFF00FF00u},
        {240, 1, 1, 1, 0, 0, 1, 1e-5, 0xFFFF0000u},
        // green 0.9999998: its integer part of 255 times is 254
        {60, 0.5, 1, 1, 1, 1, 0.5, 1e-5, 0xFF7FFEFFu},
        // -30 is 7170: sector 5, half-way back from magenta to red
        {-30, 1, 1, 1, 1, 0, 0.5, 1e-3, 0xFF7F00FFu},
        {330, 1, 1, 1, 1, 0, 0.5, 1e-3, 0xFF7F00FFu},
        // no saturation: grey of the value
        {200, 0, 0.5, 1, 0.5, 0.5, 0.5, TOLERANCE, 0xFF7F7F7Fu},
        {200, -1, 0.25, 1, 0.25, 0.25, 0.25, TOLERANCE, 0xFF3F3F3Fu},
        // value clamped to 0..1, saturation to at most 1
        {0, 1, 2, 1, 1, 0, 0, TOLERANCE, 0xFF0000FFu},
        {0, 1, -1, 1, 0, 0, 0, TOLERANCE, 0xFF000000u},
        {0, 3, 1, 1, 1, 0, 0, TOLERANCE, 0xFF0000FFu},
        // the scale multiplies the saturation before the clamp
        {0, 1, 1, 0.5, 1, 0.5, 0.5, TOLERANCE, 0xFF7F7FFFu},
        {0, 0.5, 1, 2, 1, 0, 0, TOLERANCE, 0xFF0000FFu},
        {0, 1, 1, 0, 1, 1, 1, TOLERANCE, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        saturation_scale = c.scale;
        double r = -1, g = -1, b = -1;
        PackedColour packed = hsv_to_rgb(c.hue, c.saturation, c.value, &r, &g, &b);
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " s " << c.saturation << " v "
                                        << c.value << " scale " << c.scale);
        EXPECT_NEAR(r, c.red, c.tolerance);
        EXPECT_NEAR(g, c.green, c.tolerance);
        EXPECT_NEAR(b, c.blue, c.tolerance);
        EXPECT_EQ(packed, c.packed);
        // The same call without output pointers: they are optional, and leaving them out must not
        // change the packed word.
        EXPECT_EQ(hsv_to_rgb(c.hue, c.saturation, c.value), c.packed);
    }
}

TEST_F(ColourTest, NegativeHueIsTheSameAs7200More)
{
    // The hues reach from a fraction of a turn to almost three turns below zero. 7200 is twenty
    // whole turns, and the sums are exact in a double, for example -359.5 + 7200 = 6840.5. That is
    // why the channels can be compared for equality and not merely for closeness: both calls have
    // to go through the same arithmetic.
    const double hues[] = {-30, -90, -359.5, -1000};
    for (double hue : hues) {
        double r1, g1, b1, r2, g2, b2;
        PackedColour a = hsv_to_rgb(hue, 0.8, 0.9, &r1, &g1, &b1);
        PackedColour b = hsv_to_rgb(hue + 7200, 0.8, 0.9, &r2, &g2, &b2);
        EXPECT_EQ(a, b) << hue;
        EXPECT_EQ(r1, r2) << hue;
        EXPECT_EQ(g1, g2) << hue;
        EXPECT_EQ(b1, b2) << hue;
    }
}

TEST_F(ColourTest, SinusoidalMapping)
{
    // The anaglyph flag goes through set_colour_anaglyph before each case. When exact is false the
    // packed word is not compared, since a channel that ends a hair below 1 would be truncated to
    // 254 instead of 255.
    struct Case {
        double hue, saturation, value;
        int anaglyph;
        double red, green, blue;
        bool exact;  // channels exact enough for their integer parts
    };
    // Sine of 60 degrees. At hue 0 it serves green, with phase 60, and blue, with phase 120,
    // because both angles have the same sine.
    const double s60 = std::sin(std::numbers::pi / 3);
    // With value 1 a channel is 0.5 + 0.5 x saturation x the sine of hue plus phase. At hue 90 the
    // angles are 90, 150 and 210 degrees with sines 1, 0.5 and -0.5, which gives 1, 0.75 and 0.25.
    // The case with value 3 expects blue to reach 1, so value is not a plain factor on the
    // finished channel: 3 x 0.25 would stay at 0.75.
    const Case cases[] = {
        // initial phases 0, 60, 120; frequencies and amplitudes 1
        {0, 1, 1, 0, 0.5, 0.5 + 0.5 * s60, 0.5 + 0.5 * s60, true},
        {90, 1, 1, 0, 1, 0.75, 0.25, true},
        {-270, 1, 1, 0, 1, 0.75, 0.25, false},  // 6930 is 90 on the wheel
        {90, 0, 1, 0, 0.5, 0.5, 0.5, true},
        {270, 1, 1, 0, 0, 0.25, 0.75, true},
        // value is not clamped beforehand: only the result is
        {90, 1, 3, 0, 1, 1, 1, true},
        {90, 1, 1, 1, 2.0 / 3, 2.0 / 3, 2.0 / 3, true},  // anaglyph: the mean
    };
    for (const Case& c : cases) {
        set_colour_anaglyph(c.anaglyph);
        double r = -1, g = -1, b = -1;
        PackedColour packed = sinusoidal_hue_colour(c.hue, c.saturation, c.value, &r, &g, &b);
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " anaglyph " << c.anaglyph);
        EXPECT_NEAR(r, c.red, 1e-9);
        EXPECT_NEAR(g, c.green, 1e-9);
        EXPECT_NEAR(b, c.blue, 1e-9);
        if (!c.exact)
            continue;
        // Built with truncating casts, as the mapping packs its channels: 0.75 x 255 = 191.25
        // becomes 191, and 0.25 x 255 = 63.75 becomes 63.
        PackedColour expected = 0xFF000000u | (PackedColour)(c.blue * 255) << 16 |
                                (PackedColour)(c.green * 255) << 8 | (PackedColour)(c.red * 255);
        EXPECT_EQ(packed, expected);
    }
}

TEST_F(ColourTest, SinusoidalSaturationIsNotScaled)
{
    // Were the scale applied here as in hsv_to_rgb, a scale of 0 would flatten the three channels
    // to the grey 0.5. Red at 1 and blue at 0.25 show that this mapping leaves it out.
    saturation_scale = 0;
    double r, g, b;
    sinusoidal_hue_colour(90, 1, 1, &r, &g, &b);
    EXPECT_NEAR(r, 1, 1e-9);
    EXPECT_NEAR(b, 0.25, 1e-9);
}

TEST_F(ColourTest, SinusoidalSettingsShapeEachChannel)
{
    // The frequency multiplies the phase as well as the hue. Red at hue 0 with phase 90 and
    // frequency 2 takes the sine of 180 degrees, so it is 0.5 x 0.5 = 0.25; a frequency acting on
    // the hue alone would take the sine of 90 degrees and give 0.5. Green starts from 0.5, is
    // tripled to 1.5 and cut to 1.
    sinusoidal_colour_settings = {{90, 0, 0}, {2, 1, 1}, {0.5, 3, 1}};
    double r, g, b;
    sinusoidal_hue_colour(0, 1, 1, &r, &g, &b);
    EXPECT_NEAR(r, 0.5 * (0.5 + 0.5 * std::sin(std::numbers::pi)), 1e-9);  // sin(2 x 90 degrees)
    EXPECT_NEAR(g, 1, 1e-9);                                    // 3 x 0.5 clamped
    EXPECT_NEAR(b, 0.5, 1e-9);
}

// ---- parse_colour: the accepted forms ----

TEST_F(ColourTest, ParseAcceptedForms)
{
    struct Case {
        const char* text;
        int background;
        int red, green, blue, alpha;
        double alpha_d;
    };
    // A short hexadecimal digit is doubled, which is the same as times 17: 8 becomes 0x88 = 136,
    // and A becomes 170. Four and eight digits put alpha first. Fractions round to the nearest
    // integer, so 0.5 x 255 = 127.5 gives 128 and 0.25 x 255 = 63.75 gives 64. For "auto" the
    // channels are judged one by one: on 0x800080 red and blue have their top bit set and become
    // 0, while green becomes 255.
    const Case cases[] = {
        {"#f00", 0, 255, 0, 0, 255, 1},
        {"#8f00", 0, 255, 0, 0, 136, 136 / 255.0},
        {"#0f0", 0, 0, 255, 0, 255, 1},
        {"#00f", 0, 0, 0, 255, 255, 1},
        {"#ABC", 0, 170, 187, 204, 255, 1},  // letters count by their lower case
        {"#ff0000", 0, 255, 0, 0, 255, 1},
        {"#336699", 0, 0x33, 0x66, 0x99, 255, 1},
        {"#80ff0000", 0, 255, 0, 0, 128, 128 / 255.0},
        {"#00000000", 0, 0, 0, 0, 0, 0},
        {"16711680", 0, 0, 0, 255, 255, 1},  // blue is bits 16-23
        {"255", 0, 255, 0, 0, 255, 1},
        {"65280", 0, 0, 255, 0, 255, 1},
        {"4278190335", 0, 255, 0, 0, 255, 1},  // alpha bits of the number are ignored
        {"0", 0, 0, 0, 0, 255, 1},
        {"rgb:1/0/0", 0, 255, 0, 0, 255, 1},
        {"rgb:0.5/0.25/1", 0, 128, 64, 255, 255, 1},  // halves away from zero
        {"rgb:1/0/0/0.5", 0, 255, 0, 0, 255, 1},      // a fourth number is ignored
        {"rgb: 1/ 0/ 0", 0, 255, 0, 0, 255, 1},
        {"rgba:1/0/0/0.5", 0, 255, 0, 0, 128, 0.5},
        {"rgba:0/0/1/0", 0, 0, 0, 255, 0, 0},
        {"hsv:120/1/1", 0, 0, 255, 0, 255, 1},
        {"hsv:0/0/0.5", 0, 128, 128, 128, 255, 1},
        {"rgbi:10.5/20.4/255", 0, 11, 20, 255, 255, 1},
        {"rgbi:0/128/64", 0, 0, 128, 64, 255, 1},
        {"auto", 0x000000, 255, 255, 255, 255, 1},
        {"auto", 0xFFFFFF, 0, 0, 0, 255, 1},
        {"auto", 0x444444, 255, 255, 255, 255, 1},
        {"auto", 0x800080, 0, 255, 0, 255, 1},  // the top bit of each channel decides
        {"auto", 0x008000, 255, 0, 255, 255, 1},
        {"red", 0, 255, 0, 0, 255, 1},
        {"light blue", 0, 173, 216, 230, 255, 1},
    };
    for (const Case& c : cases) {
        // Only "auto" depends on the background. It is set for all cases, so that none inherits
        // the background of the one before.
        params.background = c.background;
        int ints[4] = {-7, -7, -7, -7};
        double reals[4] = {-7, -7, -7, -7};
        PackedColour packed = 7;
        int result;
        std::string out = parse_output(c.text, &result, ints, reals, &packed);
        SCOPED_TRACE(testing::Message() << c.text << " on " << std::hex << c.background);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(ints[0], c.red);
        EXPECT_EQ(ints[1], c.green);
        EXPECT_EQ(ints[2], c.blue);
        EXPECT_EQ(ints[3], c.alpha);
        EXPECT_NEAR(reals[3], c.alpha_d, 1e-9);
        // The packed word carries the alpha of the text, unlike the word from hsv_to_rgb, whose
        // top byte is 0xFF in the cases above. "#80ff0000" therefore has to pack as 0x800000FF.
        PackedColour expected = (PackedColour)c.alpha << 24 | (PackedColour)c.blue << 16 |
                                (PackedColour)c.green << 8 | (PackedColour)c.red;
        EXPECT_EQ(packed, expected);
    }
}

TEST_F(ColourTest, ParseRealsOfEachForm)
{
    struct Case {
        const char* text;
        double red, green, blue;
    };
    // The reals of the rgb form come back as typed, even outside 0 to 1, while those of the rgbi
    // form are made from the rounded integers: 10.5 becomes 11 first and then 11 / 255.
    const Case cases[] = {
        {"#f00", 1, 0, 0},
        {"#336699", 0.2, 0.4, 0.6},
        {"16711680", 0, 0, 1},
        {"rgb:0.3/0.7/2", 0.3, 0.7, 2},  // as given, not clamped
        {"rgb:-1/0/0", -1, 0, 0},
        {"rgbi:51/102/153", 0.2, 0.4, 0.6},
        {"rgbi:10.5/0/0", 11 / 255.0, 0, 0},
        {"hsv:240/1/1", 0, 0, 1},
        {"auto", 1, 1, 1},
        {"light blue", 173 / 255.0, 216 / 255.0, 230 / 255.0},
    };
    // A black background makes "auto" come out as white.
    params.background = 0;
    for (const Case& c : cases) {
        double r = -7, g = -7, b = -7;
        testing::internal::CaptureStdout();
        int result = parse_colour_rgb(c.text, &r, &g, &b);
        testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result, 1);
        // The slack of 1e-5 is for the hsv case, where 240 x 0.01666666 falls just below sector 4
        // and leaves a trace of a neighbouring channel.
        EXPECT_NEAR(r, c.red, 1e-5);
        EXPECT_NEAR(g, c.green, 1e-5);
        EXPECT_NEAR(b, c.blue, 1e-5);
    }
}

TEST_F(ColourTest, HsvFormUsesTheSaturationScale)
{
    // With scale 0.5 the full saturation of the text drops to 0.5. Green and blue are then 0.5 as
    // reals, and 127.5 rounds to 128.
    const struct {
        double scale;
        int red, green, blue;
    } cases[] = {
        {1, 255, 0, 0},
        {0.5, 255, 128, 128},
        {0, 255, 255, 255},
    };
    for (const auto& c : cases) {
        saturation_scale = c.scale;
        int r = -7, g = -7, b = -7;
        double rd, gd, bd;
        EXPECT_EQ(parse_colour_ints("hsv:0/1/1", &r, &g, &b, &rd, &gd, &bd), 1);
        EXPECT_EQ(r, c.red) << c.scale;
        EXPECT_EQ(g, c.green) << c.scale;
        EXPECT_EQ(b, c.blue) << c.scale;
    }
}

TEST_F(ColourTest, ReadsNumbersAsPercentLfDoes)
{
    // Accepted or refused as "%lf/%lf/%lf" of this C library; what follows is ignored.
    struct Case {
        const char* text;
        bool accepted;
        double red;
    };
    // A number is read as far as it can go, and the next character then has to be the "/" of the
    // pattern. "1e5x" stops at the x and fails, while "1/0/0junk" passes because the pattern ends
    // with the third number. "infin" begins "infinity" without finishing it, and "0x" promises
    // hexadecimal digits that do not come, so neither counts as a number.
    const Case cases[] = {
        {"rgb:.5/.5/.5", true, 0.5},
        {"rgb:+1/-0/1e0", true, 1},
        {"rgb:1/0/0junk", true, 1},
        {"rgb:1/ 0/ 0", true, 1},
        {"rgb:  1/0/0", true, 1},
        {"rgb:0x1/0/0", true, 1},   // hexadecimal reals
        {"rgb:1e/0/0", true, 1},    // "1e" is read whole and converts as 1
        {"rgb:1e+/0/0", true, 1},
        {"rgb:25e-2/0/0", true, 0.25},
        {"rgb:1 /0/0", false, 0},   // no blank before a "/"
        {"rgb:./1/1", false, 0},
        {"rgb:-/1/1", false, 0},
        {"rgb:1/0/x", false, 0},
        {"rgb:1//0/0", false, 0},
        {"rgb:1,0,0,0", false, 0},
        {"rgb:0x/0/0", false, 0},
        {"rgb:infin/0/0", false, 0},
        {"rgb:1e5x/0/0", false, 0},
    };
    for (const Case& c : cases) {
        double r = -7, g = -7, b = -7;
        testing::internal::CaptureStdout();
        int result = parse_colour_rgb(c.text, &r, &g, &b);
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_NEAR(r, c.red, 1e-12);
            EXPECT_EQ(out, "");
        } else {
            // A refused text leaves the output at its starting value, so a caller can keep its old
            // colour without saving it first.
            EXPECT_EQ(r, -7);
            EXPECT_EQ(out, " *** invalid triplet colour specification!\n");
        }
    }
}

// ---- parse_colour: hexadecimal details ----

TEST_F(ColourTest, XFormIsBlueFirstAndDeprecated)
{
    struct Case {
        const char* text;
        int red, green, blue, alpha;
        const char* choices;
    };
    // Here the low byte is red, the reverse of the "#" form: x336699 means red 0x99, green 0x66,
    // blue 0x33, and the suggested replacement is accordingly #996633. The short form follows the
    // same order, so x0ff is blue 0 with green and red full, which is yellow. Names such as `blue'
    // are offered although the test database has no such entry, so they do not come from the file.
    // The alpha of x80ff0000 is returned but does not appear in the suggestions.
    const Case cases[] = {
        {"x0000ff", 255, 0, 0, 255, "`red', `rgbi:255/0/0', `#ff0000', or `rgb:1.00/0.00/0.00'"},
        {"0x0000ff", 255, 0, 0, 255, "`red', `rgbi:255/0/0', `#ff0000', or `rgb:1.00/0.00/0.00'"},
        {"xff0000", 0, 0, 255, 255, "`blue', `rgbi:0/0/255', `#0000ff', or `rgb:0.00/0.00/1.00'"},
        {"x000", 0, 0, 0, 255, "`black', `rgbi:0/0/0', `#000000', or `rgb:0.00/0.00/0.00'"},
        {"xfff", 255, 255, 255, 255,
         "`white', `rgbi:255/255/255', `#ffffff', or `rgb:1.00/1.00/1.00'"},
        {"x0ff", 255, 255, 0, 255,
         "`yellow', `rgbi:255/255/0', `#ffff00', or `rgb:1.00/1.00/0.00'"},
        {"xf0f", 255, 0, 255, 255,
         "`magenta', `rgbi:255/0/255', `#ff00ff', or `rgb:1.00/0.00/1.00'"},
        {"xff0", 0, 255, 255, 255,
         "`cyan', `rgbi:0/255/255', `#00ffff', or `rgb:0.00/1.00/1.00'"},
        {"x0f0", 0, 255, 0, 255, "`green', `rgbi:0/255/0', `#00ff00', or `rgb:0.00/1.00/0.00'"},
        {"x336699", 153, 102, 51, 255, "`rgbi:153/102/51', `#996633', or `rgb:0.60/0.40/0.20'"},
        {"x80ff0000", 0, 0, 255, 128, "`blue', `rgbi:0/0/255', `#0000ff', or `rgb:0.00/0.00/1.00'"},
    };
    for (const Case& c : cases) {
        int ints[4] = {-7, -7, -7, -7};
        double reals[4];
        PackedColour packed = 0;
        int result;
        std::string out = parse_output(c.text, &result, ints, reals, &packed);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ints[0], c.red);
        EXPECT_EQ(ints[1], c.green);
        EXPECT_EQ(ints[2], c.blue);
        EXPECT_EQ(ints[3], c.alpha);
        // The text is compared character for character, its spelling included, so a change to the
        // wording in the parser has to be made here too.
        EXPECT_EQ(out, std::string("Specifiying colours using this method is deprecated and "
                                   "support may disappear without notice.\nUse one of ") +
                           c.choices +
                           " instead.\nEnter the command `help colours' for more "
                           "information.\n");
    }
}

TEST_F(ColourTest, RandomHexDigitsGiveMultiplesOf17)
{
    // An r stands for one random digit, and the short form doubles each digit: a digit d becomes
    // 17 x d, from 0 to 255. Two hundred rounds try many digits. Alpha stays 255, as three digits
    // name none.
    for (int i = 0; i < 200; i++) {
        int ints[4];
        double reals[4];
        PackedColour packed;
        int result;
        std::string out = parse_output("#rrr", &result, ints, reals, &packed);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(out, "");
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(ints[k] % 17, 0) << ints[k];
            EXPECT_GE(ints[k], 0);
            EXPECT_LE(ints[k], 255);
        }
        EXPECT_EQ(ints[3], 255);
    }
}

TEST_F(ColourTest, RandomHexDigitsMixWithFixedOnes)
{
    // In "#f00rff" the random digit is the low half of green, so green lies between 0 and 15 while
    // red and blue are fixed. Seeing an odd value at least once shows that the digit really
    // varies; an r read as 0 would make green 0 in each round.
    bool saw_odd_low_digit = false;
    for (int i = 0; i < 200; i++) {
        int r, g, b;
        double rd, gd, bd;
        ASSERT_EQ(parse_colour_ints("#f00rff", &r, &g, &b, &rd, &gd, &bd), 1);
        EXPECT_EQ(r, 0xf0);
        EXPECT_EQ(g / 16, 0);
        EXPECT_EQ(b, 0xff);
        saw_odd_low_digit |= (g % 2) == 1;
    }
    EXPECT_TRUE(saw_odd_low_digit);
}

// ---- parse_colour: errors ----

TEST_F(ColourTest, ParseErrorsReportAndWriteNothing)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The hexadecimal forms take 3, 4, 6 or 8 digits. "0x12345" loses its leading 0 and leaves
    // five digits, so it is refused. A prefix form needs at least nine characters: "rgb:1/0/x" is
    // long enough and fails as a triplet, while "rgb:1/0/" with eight is looked up as a name,
    // which explains its different message. Prefixes and "auto" are matched with their case.
    const Case cases[] = {
        {"#", " *** invalid colour specification\n"},
        {"#ff", " *** invalid colour specification\n"},
        {"#ff000", " *** invalid colour specification\n"},
        {"#ff0000000", " *** invalid colour specification\n"},
        {"x12", " *** invalid colour specification\n"},
        {"0x12345", " *** invalid colour specification\n"},  // "x12345" is 6 long
        {"rgb:1/0/x", " *** invalid triplet colour specification!\n"},
        {"hsv:1,2,3", " *** invalid triplet colour specification!\n"},
        {"rgbi:1/2/x", " *** invalid triplet colour specification!\n"},
        {"rgba:1/0/0", " *** invalid quad colour specification!\n"},
        {"rgba:1/0/0/", " *** invalid quad colour specification!\n"},
        {"cmyk:1/0/0/0",
         " *** invalid colour spec `cmyk:1/0/0/0', use one of: rgb:  hsv:  rgbi:  rgba:\n"},
        {"RGB:1/0/0",
         " *** invalid colour spec `RGB:1/0/0', use one of: rgb:  hsv:  rgbi:  rgba:\n"},
        {"hsva:1/0/0/1",
         " *** invalid colour spec `hsva:1/0/0/1', use one of: rgb:  hsv:  rgbi:  rgba:\n"},
        // 8 characters: too short for a prefix form, so a name
        {"rgb:1/0/", " *** can't find colour `rgb:1/0/' in database\n"},
        {"hsv:1/2/", " *** can't find colour `hsv:1/2/' in database\n"},
        {"purple", " *** can't find colour `purple' in database\n"},
        {"Auto", " *** can't find colour `Auto' in database\n"},
        {"", " *** can't find colour `' in database\n"},
    };
    for (const Case& c : cases) {
        int ints[4] = {-7, -7, -7, -7};
        double reals[4] = {-7, -7, -7, -7};
        PackedColour packed = 7;
        int result;
        std::string out = parse_output(c.text, &result, ints, reals, &packed);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out, c.message);
        // The integers, the reals and the packed word keep their starting values: a refused colour
        // writes none of them, not even the channels that could be read.
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(ints[k], -7);
            EXPECT_EQ(reals[k], -7);
        }
        EXPECT_EQ(packed, 7u);
    }
}

TEST_F(ColourTest, HexadecimalFormsTakeOnlyHexadecimalDigits)
{
    struct Case {
        const char* text;
        bool accepted;
        int red, green, blue, alpha;
    };
    // The signed, spaced and dotted texts are here because a general number reader would take
    // "-12", "+f0" or " f0" without complaint. The digits are therefore checked one by one.
    // "#Ff00" has four digits and so starts with alpha: F is alpha 255, f is red 255 and the two
    // zeros are green and blue.
    const Case cases[] = {
        {"#aBc", true, 170, 187, 204, 255},
        {"#FfFfFf", true, 255, 255, 255, 255},
        {"#Ff00", true, 255, 0, 0, 255},  // alpha F
        {"#09afAF", true, 0x09, 0xaf, 0xaf, 255},
        {"#ggg", false, 0, 0, 0, 0},
        {"#f0g", false, 0, 0, 0, 0},
        {"#RRR", false, 0, 0, 0, 0},  // only the lower-case r is the random digit
        {"#zf00", false, 0, 0, 0, 0},
        {"#ff00zz", false, 0, 0, 0, 0},
        {"#80ff000g", false, 0, 0, 0, 0},
        {"#-12", false, 0, 0, 0, 0},
        {"#+f0", false, 0, 0, 0, 0},
        {"# f0", false, 0, 0, 0, 0},
        {"#f0.", false, 0, 0, 0, 0},
        {"x00g0ff", false, 0, 0, 0, 0},  // refused before any deprecation note
        {"0x00g0ff", false, 0, 0, 0, 0},
        {"xxxx", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int ints[4] = {-7, -7, -7, -7};
        double reals[4] = {-7, -7, -7, -7};
        PackedColour packed = 7;
        int result;
        std::string out = parse_output(c.text, &result, ints, reals, &packed);
        SCOPED_TRACE(c.text);
        if (c.accepted) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(out, "");
            EXPECT_EQ(ints[0], c.red);
            EXPECT_EQ(ints[1], c.green);
            EXPECT_EQ(ints[2], c.blue);
            EXPECT_EQ(ints[3], c.alpha);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out, " *** invalid colour specification\n");
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(ints[k], -7);
            EXPECT_EQ(reals[k], -7);
        }
        EXPECT_EQ(packed, 7u);
    }
}

TEST_F(ColourTest, RefusedHexadecimalTextDrawsNoRandomDigits)
{
    // The bad digit stands after the random ones, before them and at the end of longer texts, in
    // both the "#" and the "x" form. This catches a parser that draws while it is still checking.
    const char* texts[] = {"#rrg", "#grr", "#rr00rg", "xrrrrrz"};
    for (const char* text : texts) {
        // rand_state has to come through unchanged, so the whole text must be checked before the
        // first r is drawn. Otherwise a mistyped colour would shift the random numbers that later
        // code receives.
        int32_t before = rand_state;
        double r = -7, g = -7, b = -7;
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse_colour_rgb(text, &r, &g, &b), 0) << text;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rand_state, before) << text;
        EXPECT_EQ(r, -7) << text;
    }
}

TEST_F(ColourTest, ShortPrefixFormWithoutDatabase)
{
    folders[RESOURCE_FOLDER] = nullptr;
    // Needed after the folder is cleared, so that the next lookup decides afresh that there is no
    // database. The eight-character text then counts as a name and ends in the missing-database
    // message instead of a format error.
    colour_database_reset();
    int ints[4] = {-7, -7, -7, -7};
    double reals[4];
    PackedColour packed = 7;
    int result;
    std::string out = parse_output("rgb:1/0/", &result, ints, reals, &packed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, " *** there doesn't seem to be any colour name database\n");
    EXPECT_EQ(ints[0], -7);
    // every other form still works
    out = parse_output("rgb:1/0/0", &result, ints, reals, &packed);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ints[0], 255);
}

TEST_F(ColourTest, PrefixFormsSayWhatTheyReadWhenVerboseAboveOne)
{
    struct Case {
        const char* text;
        int verbose;
        const char* message;
    };
    // What is printed is what the form holds after reading: the rgbi case shows the rounded 11 and
    // 20, while the hsv case shows hue, saturation and value before they are converted. A verbose
    // level of 1 is still silent.
    const Case cases[] = {
        {"rgb:1/0/0", 2, "r = 1.000000, g = 0.000000, b = 0.000000\n"},
        {"rgba:1/0/0/0.5", 2, "r = 1.000000, g = 0.000000, b = 0.000000, a = 0.500000\n"},
        {"hsv:120/1/1", 2, "h = 120.000000, s = 1.000000, v = 1.000000\n"},
        {"rgbi:10.5/20.4/255", 2, "R = 11, G = 20, B = 255\n"},
        {"rgb:1/0/0", 1, ""},
        {"hsv:120/1/1", 0, ""},
    };
    for (const Case& c : cases) {
        params.verbose = c.verbose;
        int ints[4];
        double reals[4];
        PackedColour packed;
        int result;
        std::string out = parse_output(c.text, &result, ints, reals, &packed);
        EXPECT_EQ(result, 1) << c.text;
        EXPECT_EQ(out, c.message) << c.text << " verbose " << c.verbose;
    }
}

TEST_F(ColourTest, WrappersGiveTheSameColour)
{
    const char* texts[] = {"#336699", "rgb:0.2/0.4/0.6", "rgbi:51/102/153", "green"};
    for (const char* text : texts) {
        int r = -7, g = -7, b = -7;
        double rd = -7, gd = -7, bd = -7, r2 = -7, g2 = -7, b2 = -7;
        EXPECT_EQ(parse_colour_ints(text, &r, &g, &b, &rd, &gd, &bd), 1) << text;
        EXPECT_EQ(parse_colour_rgb(text, &r2, &g2, &b2), 1) << text;
        EXPECT_EQ(rd, r2) << text;
        EXPECT_EQ(gd, g2) << text;
        EXPECT_EQ(bd, b2) << text;
        // Ties the two sets of outputs together: the integer is the real times 255, rounded to the
        // nearest. The four texts were chosen so that this holds across the hexadecimal, rgb, rgbi
        // and named forms.
        EXPECT_EQ(r, (int)std::lround(rd * 255)) << text;
        EXPECT_EQ(g, (int)std::lround(gd * 255)) << text;
        EXPECT_EQ(b, (int)std::lround(bd * 255)) << text;
    }
    // every output is optional
    EXPECT_EQ(parse_colour("#336699"), 1);
    PackedColour packed = 0;
    EXPECT_EQ(parse_colour("#336699", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, &packed),
              1);
    EXPECT_EQ(packed, 0xFF996633u);
}

// ---- the database ----

TEST_F(ColourTest, NamesMatchIgnoringCaseAndBlanks)
{
    struct Case {
        const char* request;
        int found;
        int red, green, blue;
    };
    // A name has to match over its whole length, so neither "light" nor "reds" finds anything.
    // Blanks inside or before the name are skipped, while those after its last character are not.
    // A name that is missing from a loaded database still sets the outputs, to the grey 102,
    // whereas parse_colour leaves its outputs alone in the same situation.
    const Case cases[] = {
        {"red", 1, 255, 0, 0},
        {"RED", 1, 255, 0, 0},
        {"light blue", 1, 173, 216, 230},
        {"LightBlue", 1, 173, 216, 230},  // the first entry in file order wins
        {"lightblue", 1, 173, 216, 230},
        {"LIGHT BLUE", 1, 173, 216, 230},
        {"  light   blue", 1, 173, 216, 230},
        {"l i g h t b l u e", 1, 173, 216, 230},
        {"mixedcasename", 1, 11, 22, 33},
        {"Mixed Case Name", 1, 11, 22, 33},
        {"red ", 0, 102, 102, 102},  // blanks after the last character count
        {"light", 0, 102, 102, 102},
        {"reds", 0, 102, 102, 102},
        {"purple", 0, 102, 102, 102},
    };
    for (const Case& c : cases) {
        char name[64];
        snprintf(name, sizeof name, "%s", c.request);
        int r = -7, g = -7, b = -7;
        testing::internal::CaptureStdout();
        int found = lookup_named_colour(name, sizeof name, &r, &g, &b);
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.request);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(r, c.red);
        EXPECT_EQ(g, c.green);
        EXPECT_EQ(b, c.blue);
        // The lookup gets a writable buffer because "random" is replaced there by the name drawn.
        // Other requests have to stay as they were, blanks and case included.
        EXPECT_STREQ(name, c.request);
        EXPECT_EQ(out, c.found ? std::string()
                               : std::string(" *** can't find colour `") + c.request +
                                     "' in database\n");
    }
}

TEST_F(ColourTest, VerboseLookupTellsTheOtherForms)
{
    params.verbose = 1;
    char name[] = "Light Blue";
    int r, g, b;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
    // The request is repeated as typed, not as the database spells it. The numbers are the same
    // colour in three forms: 173, 216 and 230 are ad, d8 and e6 in hexadecimal, and 173 / 255 =
    // 0.678 prints as 0.68.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "getting named colour `Light Blue'...\n"
              "colour `Light Blue' can also be specified as `rgbi:173/216/230', `#add8e6' or "
              "`rgb:0.68/0.85/0.90'\n");
}

TEST_F(ColourTest, VeryVerboseLoadListsTheDatabase)
{
    // No reset is needed here: nothing has been looked up since SetUp reset the database, so this
    // file is the one that gets loaded. Its entries separate numbers and name once by a space and
    // once by a tab, and both have to be read.
    write_database("2\n255 0 0 red\n  1  2  3\tlight blue\n");
    params.verbose = 103;
    char name[] = "red";
    int r, g, b;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
    // The listing comes first because loading happens inside the first lookup, before that lookup
    // reports on its own request.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "found 2 named colours\n"
              "red is 255 0 0\n"
              "light blue is 1 2 3\n"
              "getting named colour `red'...\n"
              "colour `red' can also be specified as `rgbi:255/0/0', `#ff0000' or "
              "`rgb:1.00/0.00/0.00'\n");
}

TEST_F(ColourTest, RandomNamePicksAnEntryAndReplacesTheRequest)
{
    struct Entry {
        const char* name;
        int red, green, blue;
    };
    const Entry entries[] = {{"red", 255, 0, 0},         {"light blue", 173, 216, 230},
                             {"LightBlue", 173, 216, 230}, {"green", 0, 255, 0},
                             {"Mixed Case Name", 11, 22, 33}};
    // One bit for each entry whose name has been drawn. Five entries make 1 + 2 + 4 + 8 + 16 = 31,
    // and with 300 draws it is practically certain that each comes up.
    int seen = 0;
    for (int i = 0; i < 300; i++) {
        char name[64] = "random";
        int r = -7, g = -7, b = -7;
        ASSERT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
        bool known = false;
        // strcmp keeps case and blanks apart, so "light blue" and "LightBlue" count as two entries
        // here, although the lookup itself treats them as the same name.
        for (int k = 0; k < 5; k++)
            if (strcmp(name, entries[k].name) == 0) {
                known = true;
                seen |= 1 << k;
                // "LightBlue" is found as the earlier "light blue"
                EXPECT_EQ(r, entries[k].red) << name;
                EXPECT_EQ(g, entries[k].green) << name;
                EXPECT_EQ(b, entries[k].blue) << name;
            }
        EXPECT_TRUE(known) << name;
    }
    EXPECT_EQ(seen, 31);
}

TEST_F(ColourTest, RandomNameStaysInsideASmallBuffer)
{
    write_database("1\n 11  22  33\t\tMixed Case Name\n");
    // Eight bytes hold seven characters and the terminator, so the drawn name is cut to "Mixed C".
    // The colour still has to be that of the full entry: the cut name would match nothing in the
    // database.
    char name[8] = "random";
    int r = -7, g = -7, b = -7;
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
    EXPECT_STREQ(name, "Mixed C");
    EXPECT_EQ(r, 11);
    EXPECT_EQ(g, 22);
    EXPECT_EQ(b, 33);

    double rd, gd, bd;
    // The same request through the parser, which hands the lookup a buffer of its own. Red is then
    // 11 / 255.
    EXPECT_EQ(parse_colour_rgb("random", &rd, &gd, &bd), 1);
    EXPECT_NEAR(rd, 11 / 255.0, 1e-12);
}

TEST_F(ColourTest, QuestionMarkOpensTheDatabaseFile)
{
    char name[] = "?";
    int r = -7, g = -7, b = -7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "would open `" + database_path() + "'\n");
    // The outputs stay untouched, unlike those of a name that is not found, which become 102.
    EXPECT_EQ(r, -7);
}

TEST_F(ColourTest, UnusableDatabases)
{
    struct Case {
        const char* contents;  // none: no file
        const char* first_output;
    };
    const char* const none = " *** there doesn't seem to be any colour name database\n";
    // A file that cannot be used is reported twice in the first lookup, once by the loader and
    // once by the lookup that finds no entries. The string is declared before the cases because
    // they keep pointers into it.
    const std::string rong = std::string(" *** something is rong!\n") + none;
    const Case cases[] = {
        {nullptr, none},
        {"2\n255 0 0 red\n255 x 0 blue\n", rong.c_str()},
        {"3\n255 0 0 red\n0 0 255 blue\n", rong.c_str()},  // fewer entries than counted
        {"1\n255 0 red\n", rong.c_str()},
        {"1\n256 0 0 red\n", rong.c_str()},  // channels are 0..255
        {"many\n255 0 0 red\n", rong.c_str()},
        {"", rong.c_str()},
    };
    for (const Case& c : cases) {
        // Removes the previous file first, so that the case without contents really runs with no
        // file at all.
        unlink(database_path().c_str());
        if (c.contents)
            write_database(c.contents);
        colour_database_reset();
        SCOPED_TRACE(c.contents ? c.contents : "(no file)");
        // The second attempt shows that a failed load is remembered like a successful one: the
        // complaint about the contents does not return, and only the missing-database message is
        // printed.
        for (int attempt = 0; attempt < 2; attempt++) {
            char name[] = "red";
            int r = -7, g = -7, b = -7;
            testing::internal::CaptureStdout();
            EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
            std::string out = testing::internal::GetCapturedStdout();
            // the file is read once; later lookups only say there is none
            EXPECT_EQ(out, attempt == 0 ? c.first_output : none);
            EXPECT_EQ(r, -7);
        }
        // the other forms keep working
        double rd, gd, bd;
        EXPECT_EQ(parse_colour_rgb("#f00", &rd, &gd, &bd), 1);
    }
}

TEST_F(ColourTest, NoResourceFolderMeansNoDatabaseForTheRun)
{
    folders[RESOURCE_FOLDER] = nullptr;
    colour_database_reset();
    char name[] = "red";
    int r = -7, g = -7, b = -7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
    // found later is too late: the first lookup decided
    folders[RESOURCE_FOLDER] = folder.data();
    // The folder now points at a valid file that contains red. That the lookup still fails shows
    // that the earlier decision is kept until a reset, and that the folder is not looked at again.
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** there doesn't seem to be any colour name database\n"
              " *** there doesn't seem to be any colour name database\n");
}

TEST_F(ColourTest, DatabaseIsReadOnceUntilReset)
{
    char name[8];
    int r, g, b;
    snprintf(name, sizeof name, "only");
    testing::internal::CaptureStdout();
    // This failing lookup matters for its side effect: it loads TEST_DATABASE. Without it the file
    // written next would be the first one read, and the second lookup would succeed.
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);  // loads TEST_DATABASE
    testing::internal::GetCapturedStdout();
    write_database(ONE_ENTRY_DATABASE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
    testing::internal::GetCapturedStdout();
    // From here the new file counts, and the name that failed twice is found with the values 1, 2,
    // 3.
    colour_database_reset();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(ColourTest, DatabaseNameIsTheRestOfTheLineFromItsFirstLetter)
{
    const std::string long_tail(200, 'a');
    // The first entry ends in a carriage return and a line feed and has runs of blanks inside its
    // name; neither may prevent a match. The third is longer than a line is allowed to be.
    write_database(("3\n1 2 3    dark  sea green\r\n4 5 6 - * x11 gray\n7 8 9\tlong" +
                    long_tail + "\n")
                       .c_str());
    struct Case {
        const char* request;
        int found, red;
    };
    const Case cases[] = {
        {"darkseagreen", 1, 1},
        {"x11gray", 1, 4},  // signs before the first letter are not part of it
        {"x11 gray", 1, 4},
    };
    for (const Case& c : cases) {
        char name[64];
        snprintf(name, sizeof name, "%s", c.request);
        int r = -7, g = -7, b = -7;
        testing::internal::CaptureStdout();
        EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), c.found) << c.request;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.red) << c.request;
    }
    // a line is read with at most 107 characters: the name is cut there
    char name[200];
    snprintf(name, sizeof name, "long%s", long_tail.c_str());
    int r, g, b;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 0);
    testing::internal::GetCapturedStdout();
    // Of the 107 characters that are read, the numbers with their separators take 6 and "long"
    // takes 4. That leaves 97 letters a, and the request has to have just that many: the longer
    // one above finds nothing.
    snprintf(name, sizeof name, "long%s", std::string(107 - 6 - 4, 'a').c_str());
    EXPECT_EQ(lookup_named_colour(name, sizeof name, &r, &g, &b), 1);
    EXPECT_EQ(r, 7);
}

// ---- cmode ----

CommandWords& command_line(const std::vector<const char*>& arguments)
{
    // One static object serves all calls, so the returned reference is valid only until the next
    // call refills it. Clearing it first keeps words of an earlier, longer command from showing
    // through.
    static CommandWords w;
    memset(&w, 0, sizeof w);
    snprintf(w.words[0], sizeof w.words[0], "cmode");
    w.command = "cmode";
    // The count leaves out the command word. Argument i therefore has its text in words[i + 1],
    // but its kind and values under index i.
    w.count = (int)arguments.size();
    for (int i = 0; i < w.count; i++) {
        snprintf(w.words[i + 1], sizeof w.words[i + 1], "%s", arguments[i]);
        char* end;
        double value = strtod(arguments[i], &end);
        // A word is a number only if strtod consumes all of it: "30" qualifies, while "?" does not
        // and stays text. Whole values are classed as integers, so "30" is WORD_INTEGER and "0.5"
        // is WORD_REAL; its entry in ints is rounded, here to 1.
        bool number = end != arguments[i] && *end == '\0';
        w.kinds[i] = number ? (value == std::floor(value) ? WORD_INTEGER : WORD_REAL) : WORD_TEXT;
        w.doubles[i] = number ? value : 0;
        w.ints[i] = number ? (int)std::lround(value) : 0;
    }
    return w;
}

std::string run_cmode(const std::vector<const char*>& arguments)
{
    testing::internal::CaptureStdout();
    cmd_cmode(command_line(arguments));
    return testing::internal::GetCapturedStdout();
}

TEST_F(ColourTest, CmodeSettings)
{
    struct Case {
        std::vector<const char*> arguments;
        int verbose;
        bool sinusoidal;
        SinusoidalColourSettings settings;
        const char* output;
    };
    const SinusoidalColourSettings initial = {{0, 60, 120}, {1, 1, 1}, {1, 1, 1}};
    // Options 1, 2 and 3 set the phases, frequencies and amplitudes. Values that are not given
    // keep what they had, so "1 30" changes only the first phase, and a fourth value is ignored.
    // Each of the three also switches to the sinusoidal mapping, even without values. An unknown
    // option leaves mapping and settings alone.
    const Case cases[] = {
        {{}, 0, false, initial, ""},
        {{"0"}, 0, false, initial, ""},
        {{"1"}, 0, true, initial, ""},
        {{"1", "30"}, 0, true, {{30, 60, 120}, {1, 1, 1}, {1, 1, 1}}, ""},
        {{"1", "30", "45"}, 0, true, {{30, 45, 120}, {1, 1, 1}, {1, 1, 1}}, ""},
        {{"1", "10", "20", "30", "40"}, 0, true, {{10, 20, 30}, {1, 1, 1}, {1, 1, 1}}, ""},
        {{"2", "2", "3"}, 0, true, {{0, 60, 120}, {2, 3, 1}, {1, 1, 1}}, ""},
        {{"3", "0.5", "0.25", "0.125"}, 0, true, {{0, 60, 120}, {1, 1, 1}, {0.5, 0.25, 0.125}},
         ""},
        {{"1", "10", "20", "30"}, 1, true, {{10, 20, 30}, {1, 1, 1}, {1, 1, 1}},
         "phases = (10.000, 20.000, 30.000).\n"},
        {{"2", "4"}, 1, true, {{0, 60, 120}, {4, 1, 1}, {1, 1, 1}},
         "frequencies = (4.000, 1.000, 1.000).\n"},
        {{"3"}, 1, true, initial, "amplitudes = (1.000, 1.000, 1.000).\n"},
        {{"7"}, 0, false, initial, " *** Unknown option.\n"},
        {{"4", "1"}, 0, false, initial, " *** Unknown option.\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults. Otherwise the mapping and values set by one case
        // would carry over to the next, and "keeps what it had" could not be told from "sets the
        // default".
        set_cmode_defaults();
        params.verbose = c.verbose;
        params.dirty = 0;
        std::string joined;
        for (const char* a : c.arguments)
            joined += std::string(" ") + a;
        SCOPED_TRACE("cmode" + joined);
        EXPECT_EQ(run_cmode(c.arguments), c.output);
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(hue_colour_mapping == sinusoidal_hue_colour, c.sinusoidal);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(sinusoidal_colour_settings.phase[k], c.settings.phase[k]);
            EXPECT_EQ(sinusoidal_colour_settings.frequency[k], c.settings.frequency[k]);
            EXPECT_EQ(sinusoidal_colour_settings.amplitude[k], c.settings.amplitude[k]);
        }
    }
}

TEST_F(ColourTest, CmodeZeroReturnsToHsv)
{
    run_cmode({"1", "30"});
    EXPECT_EQ(hue_colour_mapping, sinusoidal_hue_colour);
    run_cmode({"0"});
    EXPECT_EQ(hue_colour_mapping, hsv_to_rgb);
    EXPECT_EQ(sinusoidal_colour_settings.phase[0], 30);  // settings are kept
}

TEST_F(ColourTest, CmodeListing)
{
    struct Case {
        std::vector<const char*> before;
        const char* output;
    };
    // The listing is written as cmode commands that would bring the state back. For the HSV
    // mapping "cmode 0" is enough; for the sinusoidal one the three lines carry phases,
    // frequencies and amplitudes, whichever of them was set.
    const Case cases[] = {
        {{}, "cmode 0\n"},
        {{"1", "30", "45", "90"},
         "cmode 1 30.000000 45.000000 90.000000\n"
         "cmode 2 1.000000 1.000000 1.000000\n"
         "cmode 3 1.000000 1.000000 1.000000\n"},
        {{"3", "0.5"},
         "cmode 1 0.000000 60.000000 120.000000\n"
         "cmode 2 1.000000 1.000000 1.000000\n"
         "cmode 3 0.500000 1.000000 1.000000\n"},
    };
    for (const Case& c : cases) {
        set_cmode_defaults();
        if (!c.before.empty())
            run_cmode(c.before);
        params.dirty = 0;
        for (const char* word : {"?", "list", "show"}) {
            EXPECT_EQ(run_cmode({word}), c.output) << word;
            // Listing is a question and does not mark the view as changed, whereas the setting
            // forms above mark it.
            EXPECT_EQ(params.dirty, 0) << word;
        }
    }
}

TEST_F(ColourTest, CmodeRandomSettings)
{
    for (int i = 0; i < 50; i++) {
        set_cmode_defaults();
        params.dirty = 0;
        EXPECT_EQ(run_cmode({"-1"}), "");
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(hue_colour_mapping, sinusoidal_hue_colour);
        for (int k = 0; k < 3; k++) {
            // Phases and amplitudes may take any real value in their half-open ranges, but the
            // frequencies have to be whole numbers from 2 to 5.
            const SinusoidalColourSettings& s = sinusoidal_colour_settings;
            EXPECT_GE(s.phase[k], 0);
            EXPECT_LT(s.phase[k], 360);
            EXPECT_GE(s.amplitude[k], 0);
            EXPECT_LT(s.amplitude[k], 1);
            EXPECT_EQ(s.frequency[k], std::floor(s.frequency[k]));
            EXPECT_GE(s.frequency[k], 2);
            EXPECT_LE(s.frequency[k], 5);
        }
    }
}

TEST_F(ColourTest, CmodeShuffleKeepsEachSetOfValues)
{
    bool moved = false;
    for (int i = 0; i < 20; i++) {
        // The values within a set differ, and the three sets have none in common. A lost, doubled
        // or misplaced value would therefore show after sorting.
        sinusoidal_colour_settings = {{10, 20, 30}, {2, 3, 4}, {0.1, 0.2, 0.3}};
        params.dirty = 0;
        EXPECT_EQ(run_cmode({"102"}), "");
        EXPECT_EQ(params.dirty, 1);
        // A copy is sorted, so that the global keeps the shuffled order for the check at the end
        // of the loop.
        SinusoidalColourSettings s = sinusoidal_colour_settings;
        std::sort(std::begin(s.phase), std::end(s.phase));
        std::sort(std::begin(s.frequency), std::end(s.frequency));
        std::sort(std::begin(s.amplitude), std::end(s.amplitude));
        EXPECT_EQ(s.phase[0], 10);
        EXPECT_EQ(s.phase[1], 20);
        EXPECT_EQ(s.phase[2], 30);
        EXPECT_EQ(s.frequency[0], 2);
        EXPECT_EQ(s.frequency[2], 4);
        EXPECT_EQ(s.amplitude[0], 0.1);
        EXPECT_EQ(s.amplitude[2], 0.3);
        moved |= sinusoidal_colour_settings.phase[0] != 10;
    }
    // A shuffle may leave the first phase in place by chance, so one changed order in twenty
    // rounds is enough.
    EXPECT_TRUE(moved);
}

TEST_F(ColourTest, HueMappingFollowsCmode)
{
    run_cmode({"1"});
    double r, g, b;
    // Hue 90 tells the two mappings apart by green: the sinusoidal one gives 0.75, from the sine
    // of 150 degrees, while HSV gives full green in sector 1.
    hue_colour_mapping(90, 1, 1, &r, &g, &b);
    EXPECT_NEAR(r, 1, 1e-9);
    EXPECT_NEAR(g, 0.75, 1e-9);
    run_cmode({"0"});
    hue_colour_mapping(90, 1, 1, &r, &g, &b);
    EXPECT_NEAR(g, 1, 1e-5);  // hsv: sector 1 at 90
}

// ---- component colours, the colour command, parsave ----

struct Rgb {
    double red, green, blue;
};

// Eighths are exact in a double, and no test here sets this colour, so finding it again means that
// the record was not written.
constexpr Rgb KEPT = {0.125, 0.25, 0.375};  // the colour every component starts with

// Adds a small link of three components to the colour fixture, for the code that stores colours in
// the component records. The base class still provides the database, which the colour command
// needs for names.
class ComponentColourTest : public ColourTest {
protected:
    void SetUp() override
    {
        // The base goes first and the defaults follow, so verbose and dirty are cleared again
        // after them. The arena has to be initialised before build_link writes beads and component
        // records.
        ColourTest::SetUp();
        set_parameter_defaults();
        params.verbose = 0;
        params.dirty = 0;
        init_knot_arena();
        knot_drawing_mode = 1;
        build_link(3);
    }

    void TearDown() override
    {
        // The additions of this class are undone before the base cleans up, in the reverse order
        // of SetUp.
        nbeads = ncomps = 0;
        knot_drawing_mode = 1;
        set_parameter_defaults();
        ColourTest::TearDown();
    }

    // n components of two beads each, all coloured KEPT.
    static void build_link(int n)
    {
        nbeads = ncomps = 0;
        for (int c = 0; c < n; c++) {
            // The beads are written just past the current end, and append_component then takes
            // them in and advances nbeads, so the next pass writes behind them.
            beads[nbeads] = Vector{(double)c, 0, 0};
            beads[nbeads + 1] = Vector{(double)c, 1, 0};
            append_component(2, 1);
        }
        // Colours two records more than the link has. Tests look at these to see that code working
        // over the components stops at the last one. Clearing dirty comes last, so that building
        // the link does not count as a change made by the code under test.
        for (int c = 0; c < n + 2; c++)
            set_colour(c, KEPT);
        params.dirty = 0;
    }

    static void set_colour(int c, Rgb rgb)
    {
        comps[c].colour[0] = rgb.red;
        comps[c].colour[1] = rgb.green;
        comps[c].colour[2] = rgb.blue;
    }

    static std::string run(const char* command, const std::string& arguments)
    {
        CommandWords& w = tokenised(command, arguments);
        testing::internal::CaptureStdout();
        // parsave and parrestore share one handler, which has to go by the command word. Anything
        // else goes to the colour command, and so "color" takes the same way as "colour".
        if (strcmp(command, "parsave") == 0 || strcmp(command, "parrestore") == 0)
            cmd_parsave(w);
        else
            cmd_colour(w);
        return testing::internal::GetCapturedStdout();
    }
};

void expect_colour(int c, Rgb rgb, double tolerance = 1e-9)
{
    EXPECT_NEAR(comps[c].colour[0], rgb.red, tolerance) << "component " << c;
    EXPECT_NEAR(comps[c].colour[1], rgb.green, tolerance) << "component " << c;
    EXPECT_NEAR(comps[c].colour[2], rgb.blue, tolerance) << "component " << c;
}

TEST_F(ComponentColourTest, SetHueIncrementSpreadsTheHues)
{
    struct Case {
        int components;
        double hincr;
        int dirty;
    };
    // The increment is 360 divided by the number of components, except that a single component
    // gets 180, not 360. With none, the increment of 120 set below is left alone and the view is
    // not marked as changed.
    const Case cases[] = {
        {0, 120, 0},  // nothing happens without components
        {1, 180, 1},
        {2, 180, 1},
        {3, 120, 1},
        {4, 90, 1},
        {7, 360.0 / 7, 1},
    };
    for (const Case& c : cases) {
        build_link(c.components);
        params.hincr = 120;
        params.hstart = 10;
        params.saturation = 0.8;
        params.value = 0.9;
        params.scmode = 4;  // stored colours are replaced all the same
        params.dirty = 0;
        set_hue_increment();
        SCOPED_TRACE(testing::Message() << c.components << " components");
        EXPECT_DOUBLE_EQ(params.hincr, c.hincr);
        EXPECT_EQ(params.dirty, c.dirty);
        for (int i = 0; i < c.components; i++) {
            double r, g, b;
            // The expected colours come from hsv_to_rgb, which is the mapping in force after
            // set_cmode_defaults(). Component i is at hue 10 + i times the new increment, so with
            // four components the hues are 10, 100, 190 and 280.
            hsv_to_rgb(10 + i * c.hincr, 0.8, 0.9, &r, &g, &b);
            expect_colour(i, {r, g, b});
        }
        expect_colour(c.components, KEPT);  // past the link nothing changes
    }
}

TEST_F(ComponentColourTest, ThreeComponentsBecomeRedGreenBlue)
{
    params.hstart = 0;
    params.saturation = 1;
    params.value = 1;
    set_hue_increment();
    expect_colour(0, {1, 0, 0}, 1e-5);
    expect_colour(1, {0, 1, 0}, 1e-5);
    expect_colour(2, {0, 0, 1}, 1e-5);
}

TEST_F(ComponentColourTest, ColourComponentsFollowsTheColourModes)
{
    struct Case {
        int force, mode, scmode, ccmode;
        bool recoloured;
    };
    // Without force, the colours are recomputed only if each style that is drawn takes its colour
    // by hue, which is mode 2. scmode speaks for the tubes, ccmode for the cylinders, and lines
    // ask for both. In drawing mode 0x3 with scmode 2, a ccmode of 2 recolours and a ccmode of 4
    // does not, since the cylinders would then lose the colours stored for them.
    const Case cases[] = {
        {0, 0x1, 2, 1, true},    // tubes by hue; no cylinders or lines drawn
        {0, 0x1, 4, 1, false},   // tubes take stored colours
        {1, 0x1, 4, 1, true},
        {0, 0x1, 1, 2, false},
        {0, 0x2, 4, 1, false},   // cylinders take stored colours
        {0, 0x2, 4, 2, true},    // no tubes, cylinders by hue
        {0, 0x8, 2, 1, false},   // lines count for both
        {0, 0x8, 2, 2, true},
        {0, 0x8, 4, 2, false},
        {0, 0x10, 4, 4, true},   // beads only: neither condition applies
        {0, 0x3, 2, 2, true},
        {0, 0x3, 2, 4, false},
        {1, 0x3, 1, 1, true},
    };
    for (const Case& c : cases) {
        build_link(3);
        knot_drawing_mode = c.mode;
        params.scmode = c.scmode;
        params.ccmode = c.ccmode;
        params.hstart = 0;
        params.hincr = 120;
        // With no saturation the result is the grey of the value whatever the hue is, so one
        // expected colour serves all three components. KEPT is not a grey and cannot be mistaken
        // for it.
        params.saturation = 0;
        params.value = 0.5;
        colour_components(c.force);
        SCOPED_TRACE(testing::Message() << "force " << c.force << " mode " << c.mode
                                        << " scmode " << c.scmode << " ccmode " << c.ccmode);
        for (int i = 0; i < 3; i++)
            expect_colour(i, c.recoloured ? Rgb{0.5, 0.5, 0.5} : KEPT);
        EXPECT_EQ(params.dirty, 0);
    }
}

TEST_F(ComponentColourTest, ColourComponentsUsesTheCurrentHueMapping)
{
    hue_colour_mapping = sinusoidal_hue_colour;
    params.hstart = 90;
    params.hincr = 180;
    params.saturation = 1;
    params.value = 1;
    colour_components(1);
    expect_colour(0, {1, 0.75, 0.25});  // the sinusoidal mapping at 90
    expect_colour(1, {0, 0.25, 0.75});  // and at 270
}

TEST_F(ComponentColourTest, ColourSetsComponents)
{
    const Rgb red = {1, 0, 0}, green = {0, 1, 0}, blue = {0, 0, 1};
    struct Case {
        const char* arguments;
        int drawing_mode;
        Rgb colours[3];
        int scmode, ccmode;
        int dirty;
        const char* output;
    };
    // The number of words decides how they are read: two are a component and a colour text, three
    // a range and a text, four a component and three numbers, five a range and three numbers.
    // Three integers are bytes of red, green and blue, but one real among them makes them hue,
    // saturation and value. "all 120 1 1" is thus nearly black with red 120 / 255, while "all
    // 120.5 1 1" is green with blue near 0.0083.
    const Case cases[] = {
        {"2 255 0 0", 1, {KEPT, KEPT, red}, 4, 1, 1, ""},
        // not all integers: hue 0.5, saturation 1, value 1
        {"2 0.5 1 1", 1, {KEPT, KEPT, {1, 0.5 * 0.01666666, 0}}, 4, 1, 1, ""},
        {"all 120 1 1", 1, {{120 / 255.0, 1 / 255.0, 1 / 255.0},
                            {120 / 255.0, 1 / 255.0, 1 / 255.0},
                            {120 / 255.0, 1 / 255.0, 1 / 255.0}}, 4, 1, 1, ""},
        {"all 120.5 1 1", 1, {{0, 1, 0.5 * 0.01666666}, {0, 1, 0.5 * 0.01666666},
                              {0, 1, 0.5 * 0.01666666}}, 4, 1, 1, ""},
        {"all red", 1, {red, red, red}, 4, 1, 1, ""},
        {"a #0f0", 1, {green, green, green}, 4, 1, 1, ""},
        {"0 1 #00f", 1, {blue, blue, KEPT}, 4, 1, 1, ""},
        {"1 0 #00f", 1, {blue, blue, KEPT}, 4, 1, 1, ""},
        {"-3 0 #00f", 1, {blue, KEPT, KEPT}, 4, 1, 1, ""},  // kept within the table
        {"2 0 0 255 0", 1, {green, green, green}, 4, 1, 1, ""},
        {"last #f00", 1, {KEPT, KEPT, red}, 4, 1, 1, ""},
        {"l 0 0 255", 1, {KEPT, KEPT, blue}, 4, 1, 1, ""},
        {"1 rgb:0/1/0", 1, {KEPT, green, KEPT}, 4, 1, 1, ""},
        // with the cylinder bit the cylinders' mode changes
        {"1 #f00", 0x2, {KEPT, red, KEPT}, 2, 4, 1, ""},
        {"1 #f00", 0x3, {KEPT, red, KEPT}, 2, 4, 1, ""},
        {"1 #f00", 0x8, {KEPT, red, KEPT}, 4, 1, 1, ""},
        // a refused colour ends the command with the parser's message
        {"1 purple", 1, {KEPT, KEPT, KEPT}, 2, 1, 0,
         " *** can't find colour `purple' in database\n"},
        {"0 2 #ggg", 1, {KEPT, KEPT, KEPT}, 2, 1, 0, " *** invalid colour specification\n"},
        {"1 2 3 4 5 6", 1, {KEPT, KEPT, KEPT}, 4, 1, 0, " *** Bad parameters.\n"},
        {"1 2 3 4 5 6 7", 0x2, {KEPT, KEPT, KEPT}, 2, 4, 0, " *** Bad parameters.\n"},
    };
    for (const Case& c : cases) {
        build_link(3);
        knot_drawing_mode = c.drawing_mode;
        // Neither mode starts at 4, the mode for stored colours, so the case shows which of the
        // two the command switched. That is scmode, unless the drawing mode has the cylinder bit
        // 0x2, when it is ccmode.
        params.scmode = 2;
        params.ccmode = 1;
        SCOPED_TRACE(testing::Message() << "colour " << c.arguments << " in mode "
                                        << c.drawing_mode);
        EXPECT_EQ(run("colour", c.arguments), c.output);
        for (int i = 0; i < 3; i++)
            expect_colour(i, c.colours[i], 1e-6);
        EXPECT_EQ(params.scmode, c.scmode);
        EXPECT_EQ(params.ccmode, c.ccmode);
        EXPECT_EQ(params.dirty, c.dirty);
    }
}

TEST_F(ComponentColourTest, ColourTellsWhatItSetsWhenVerbose)
{
    struct Case {
        const char* arguments;
        const char* output;
    };
    // The message shows how the words were understood. A range is put in ascending order, so "2 0"
    // is reported as #0 to #2, and "all" as the first to the last component.
    const Case cases[] = {
        {"1 #f00", "Setting colour of component #1 to `#f00'.\n"},
        {"0 1 255 0 0", "Setting colour of components #0 to #1 to RGB of (255, 0, 0).\n"},
        {"2 0.5 1 1", "Setting colour of component #2 to HSV of (0.500000, 1.000000, 1.000000).\n"},
        {"2 0 rgb:1/0/0", "Setting colour of components #0 to #2 to `rgb:1/0/0'.\n"},
        {"all 1 2 3", "Setting colour of components #0 to #2 to RGB of (1, 2, 3).\n"},
    };
    params.verbose = 1;
    for (const Case& c : cases)
        EXPECT_EQ(run("colour", c.arguments), c.output) << c.arguments;
}

TEST_F(ComponentColourTest, ColourRangesStayWithinTheTable)
{
    // The command may write records past the link but not beyond this bound. The range up to
    // 1000000 is cut to the last record below it, as the message and the colour of that record
    // both show.
    const int capacity = maxcomps - 2;
    params.verbose = 1;
    EXPECT_EQ(run("colour", "1 1000000 #f00"),
              "Setting colour of components #1 to #" + std::to_string(capacity - 1) +
                  " to `#f00'.\n");
    expect_colour(capacity - 1, {1, 0, 0});
    expect_colour(0, KEPT);
    EXPECT_EQ(params.dirty, 1);
}

TEST_F(ComponentColourTest, ColourSwitches)
{
    struct Case {
        const char* arguments;
        int scmode_before;
        int scmode;
        int dirty;
        bool recoloured;
        const char* output;
    };
    // "init" recomputes the hues but leaves the colour mode alone, and marks the view as changed
    // only when stored colours are on display. "auto" also goes back to mode 2 and spreads the
    // hues anew. "on" and "off" switch the mode without touching any stored colour.
    const Case cases[] = {
        {"on", 2, 4, 1, false, "Fancy colouring enabled.\n"},
        {"off", 4, 2, 1, false, "Fancy colouring disabled.\n"},
        {"o", 4, 2, 1, false, "Fancy colouring disabled.\n"},  // off comes first
        {"init", 2, 2, 0, true, ""},
        {"init", 4, 4, 1, true, ""},
        {"i", 1, 1, 0, true, ""},
        {"auto", 4, 2, 1, true, ""},  // the hue increment marks the view changed
        {"a", 4, 2, 1, true, ""},
    };
    for (const Case& c : cases) {
        build_link(3);
        params.scmode = c.scmode_before;
        params.hstart = 0;
        // Not what three components call for, so an increment that was computed anew can be told
        // from one that was merely kept: after "auto" it has to be 360 / 3 = 120.
        params.hincr = 17;
        params.saturation = 0;
        params.value = 0.5;
        SCOPED_TRACE(testing::Message() << "colour " << c.arguments << " from scmode "
                                        << c.scmode_before);
        EXPECT_EQ(run("colour", c.arguments), c.output);
        EXPECT_EQ(params.scmode, c.scmode);
        EXPECT_EQ(params.dirty, c.dirty);
        for (int i = 0; i < 3; i++)
            expect_colour(i, c.recoloured ? Rgb{0.5, 0.5, 0.5} : KEPT);
    }
    build_link(3);
    run("colour", "auto");
    EXPECT_EQ(params.hincr, 120);
}

TEST_F(ComponentColourTest, ColourOffKeepsStoredColours)
{
    run("colour", "all red");
    EXPECT_EQ(params.scmode, 4);
    EXPECT_EQ(run("colour", "off"), "Fancy colouring disabled.\n");
    EXPECT_EQ(params.scmode, 2);
    for (int i = 0; i < 3; i++)
        expect_colour(i, {1, 0, 0});
}

TEST_F(ComponentColourTest, ColourListsComponents)
{
    set_colour(0, {1, 0, 0});
    set_colour(1, {0, 0.5, 1});
    set_colour(2, {0.25, 0.75, 0});
    struct Case {
        const char* arguments;
        const char* output;
    };
    // A number may name a record past the link as long as it lies within the table; record 3 shows
    // KEPT because build_link colours two extra ones. Numbers outside the table, such as -1 and
    // 7000, are refused with a message.
    const Case cases[] = {
        {"", "0: 1.000000 0.000000 0.000000\n1: 0.000000 0.500000 1.000000\n"
             "2: 0.250000 0.750000 0.000000\n"},
        {"last", "2: 0.250000 0.750000 0.000000\n"},
        {"1", "1: 0.000000 0.500000 1.000000\n"},
        {"3", "3: 0.125000 0.250000 0.375000\n"},  // a record past the link
        {"??", "0: 1.000000 0.000000 0.000000\n"},
        {"-1", " *** Bad value of -1 for component number.\n"},
        {"7000", " *** Bad value of 7000 for component number.\n"},
    };
    params.scmode = 4;  // stored colours: the listing recolours nothing
    for (const Case& c : cases) {
        EXPECT_EQ(run("colour", c.arguments), c.output) << c.arguments;
        EXPECT_EQ(params.dirty, 0) << c.arguments;
    }
}

TEST_F(ComponentColourTest, ColourListingRecoloursAsTheFrameWould)
{
    params.scmode = 2;
    params.saturation = 0;
    params.value = 0.5;
    // One component is asked for, yet all three are recoloured: with scmode 2 the listing first
    // brings the stored colours up to date, so that it prints what would be drawn.
    EXPECT_EQ(run("colour", "1"), "1: 0.500000 0.500000 0.500000\n");
    expect_colour(0, {0.5, 0.5, 0.5});
    expect_colour(2, {0.5, 0.5, 0.5});
    EXPECT_EQ(params.dirty, 0);
}

TEST_F(ComponentColourTest, ColourQuestionMarkOpensTheDatabase)
{
    EXPECT_EQ(run("colour", "?"), "would open `" + database_path() + "'\n");
    for (int i = 0; i < 3; i++)
        expect_colour(i, KEPT);
}

TEST_F(ComponentColourTest, ColourLookup)
{
    struct Case {
        const char* arguments;
        const char* output;
    };
    // A hit prints the three reals and then the three bytes, so #336699 gives 0.2, 0.4, 0.6 and
    // 51, 102, 153. A miss has one message of its own, whichever form was refused.
    const Case cases[] = {
        {"-lookup red", "1.000000 0.000000 0.000000 255 0 0\n"},
        {"-l #336699", "0.200000 0.400000 0.600000 51 102 153\n"},
        {"-lookup light", " *** colour `light' not found\n"},  // the parser stays quiet
        {"-lookup rgb:1/0/x", " *** colour `rgb:1/0/x' not found\n"},
        {"-lookup #ggg", " *** colour `#ggg' not found\n"},
    };
    params.silent = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(run("colour", c.arguments), c.output) << c.arguments;
        // The parser is quiet during a lookup, and the setting has to be back at 0 afterwards, or
        // later messages would be lost.
        EXPECT_EQ(params.silent, 0) << c.arguments;
        for (int i = 0; i < 3; i++)
            expect_colour(i, KEPT);
    }
}

TEST_F(ComponentColourTest, ColourRandomize)
{
    EXPECT_EQ(run("colour", "-randomize red"), " *** need at least two colour names\n");
    EXPECT_EQ(run("colour", "-"), " *** need at least two colour names\n");  // before -lookup
    for (int i = 0; i < 3; i++)
        expect_colour(i, KEPT);
    EXPECT_EQ(params.scmode, 2);

    // One bit for each outcome: red, blue, or left as it was because purple is not in the
    // database. Thirty rounds of three components are 90 draws, enough that all three outcomes,
    // adding up to 7, can be relied on.
    int seen = 0;
    for (int k = 0; k < 30; k++) {
        // Rebuilt in each round, so that KEPT means that this round's name was not found and not
        // that a colour of an earlier round was overwritten.
        build_link(3);
        params.scmode = 2;
        EXPECT_EQ(run("colour", "-randomize red #00f purple"), "Fancy colouring enabled.\n");
        EXPECT_EQ(params.scmode, 4);
        EXPECT_EQ(params.silent, 0);
        for (int i = 0; i < 3; i++) {
            const double* c = comps[i].colour;
            // a name that is not found leaves the component as it was
            if (c[0] == 1 && c[1] == 0 && c[2] == 0)
                seen |= 1;
            else if (c[0] == 0 && c[1] == 0 && c[2] == 1)
                seen |= 2;
            else {
                expect_colour(i, KEPT);
                seen |= 4;
            }
        }
    }
    EXPECT_EQ(seen, 7);
}

TEST_F(ComponentColourTest, ColorIsTheSameCommand)
{
    EXPECT_EQ(run("color", "1 #0f0"), "");
    expect_colour(1, {0, 1, 0});
}

TEST_F(ComponentColourTest, ParrestoreGivesBackTheSavedSet)
{
    // Each parameter gets its own offset from the base, so two values exchanged between saving and
    // restoring would show. With base 100, trx is 101, nsegments is 113 and the view matrix holds
    // 115 to 130.
    auto set_all = [](double base) {
        params.trx = base + 1;
        params.try_ = base + 2;
        params.par0 = base + 3;
        params.par1 = base + 4;
        params.par2 = base + 5;
        params.par3 = base + 6;
        params.par4 = base + 7;
        params.par5 = base + 8;
        params.scale = base + 9;
        knot_drawing_mode = (int)base + 10;
        params.cyl_rad = base + 11;
        params.bead_radius = base + 12;
        params.nsegments = (int)base + 13;
        params.ncurve = (int)base + 14;
        for (int i = 0; i < 16; i++)
            view_matrix[i] = base + 15 + i;
        params.vcn = (int)base + 31;
        params.vcA = base + 32;
        params.saturation = base + 33;
        params.hstart = base + 34;
        params.hincr = base + 35;
        params.value = base + 36;
        params.background = (int)base + 37;
        params.verbose = (int)base + 38;
        params.broff = base + 40;
        params.par6 = base + 41;  // not part of the set
        params.trz = base + 42;   // nor this
    };
    auto expect_all = [](double base) {
        EXPECT_EQ(params.trx, base + 1);
        EXPECT_EQ(params.try_, base + 2);
        EXPECT_EQ(params.par0, base + 3);
        EXPECT_EQ(params.par1, base + 4);
        EXPECT_EQ(params.par2, base + 5);
        EXPECT_EQ(params.par3, base + 6);
        EXPECT_EQ(params.par4, base + 7);
        EXPECT_EQ(params.par5, base + 8);
        EXPECT_EQ(params.scale, base + 9);
        EXPECT_EQ(knot_drawing_mode, (int)base + 10);
        EXPECT_EQ(params.cyl_rad, base + 11);
        EXPECT_EQ(params.bead_radius, base + 12);
        EXPECT_EQ(params.nsegments, (int)base + 13);
        EXPECT_EQ(params.ncurve, (int)base + 14);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(view_matrix[i], base + 15 + i) << i;
        EXPECT_EQ(params.vcn, (int)base + 31);
        EXPECT_EQ(params.vcA, base + 32);
        EXPECT_EQ(params.saturation, base + 33);
        EXPECT_EQ(params.hstart, base + 34);
        EXPECT_EQ(params.hincr, base + 35);
        EXPECT_EQ(params.value, base + 36);
        EXPECT_EQ(params.background, (int)base + 37);
        EXPECT_EQ(params.verbose, (int)base + 38);
        EXPECT_EQ(params.broff, base + 40);
    };
    // Kept so that the test can put the view back at its end, since set_all overwrites the whole
    // matrix.
    Matrix4 view = view_matrix;
    params.silent = 0;
    set_all(100);
    params.verbose = 0;  // kept as 0: nothing here prints
    EXPECT_EQ(run("parsave", ""), "");
    set_all(200);
    // Set so that the restore can be seen to clear it.
    params.silent = 1;
    run("parrestore", "");
    EXPECT_EQ(params.silent, 0);
    // The set was saved with verbose 0 to keep the commands quiet, but expect_all asks for base +
    // 38. The value is filled in by hand here; the save at base 400 needs no such step, as its
    // verbose of 438 goes into the set.
    params.verbose = 138;
    expect_all(100);
    // Still 200 + 41 from the second set_all: par6 and trz are not part of the saved set and keep
    // their latest values.
    EXPECT_EQ(params.par6, 241);
    EXPECT_EQ(params.trz, 242);

    // the set is kept until the next save
    set_all(300);
    run("parrestore", "");
    params.verbose = 138;
    expect_all(100);
    set_all(400);
    run("parsave", "");
    set_all(500);
    run("parrestore", "");
    expect_all(400);
    view_matrix = view;
}

TEST_F(ComponentColourTest, ParrestoreSelectsTheSavedDrawingFunction)
{
    struct Case {
        int graphics;
        const char* restored;
    };
    // Exports follow the drawing function, so it comes back without graphics too.
    const Case cases[] = {
        {1, "normal"},
        {0, "normal"},
    };
    // The scale accompanies the drawing function as a witness: 2 is saved, 5 replaces it, and 2
    // has to return. This shows that the rest of the set was restored in the same run, with
    // graphics as well as without.
    for (const Case& c : cases) {
        graphics_enabled = c.graphics;
        set_draw_function("normal");
        params.scale = 2;
        EXPECT_EQ(run("parsave", ""), "");
        set_draw_function("spectrum");
        params.scale = 5;
        EXPECT_EQ(run("parrestore", ""), "");
        EXPECT_STREQ(draw_function_name, c.restored) << "graphics " << c.graphics;
        EXPECT_EQ(params.scale, 2) << "graphics " << c.graphics;
    }
    graphics_enabled = 0;
    // Puts the drawing function back to normal for the tests that follow, as it is global state.
    set_draw_function("normal");
}

}  // namespace

// The test bench's experiments that compute something: number texts, the
// normal form of DT codes, exposure bracketing with its PNG, the direction
// histogram, the cell wire file, volumes and blended frames.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

#include "analysis/test_command.h"
#include "knot/arena.h"
#include "runtime/random.h"

namespace {

// Checks the computing parts of the test bench by calling them directly, largely with tables of
// inputs and expected results. The functions under test are independent of one another; what the
// tests share is the program state that the fixture prepares before each one. File readers and
// writers work in a TestFolder, and their results are compared byte by byte or pixel by pixel. The
// histogram test fixes the random state first, so its counts repeat from run to run.
class TestCommand : public testing::Test {
protected:
    void SetUp() override { start_command_lines(); }
};

// Rounding comes before grouping, so 999.5 becomes 1000 and gains a comma while 999.4 stays at
// three digits. The minus sign is not counted as a digit: -1234 gets one comma and -12 none.
TEST_F(TestCommand, NumbersGetCommasEveryThreeDigits)
{
    struct Case {
        double n;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},           {1.08, "1"},           {999.4, "999"},
        {999.5, "1,000"},   {1000, "1,000"},       {123456, "123,456"},
        {1234567.5, "1,234,568"}, {-1234, "-1,234"}, {-12, "-12"},
        {1239829505.631258, "1,239,829,506"},
    };
    for (const Case& c : cases) {
        char text[64];
        format_with_commas(text, sizeof text, c.n);
        EXPECT_STREQ(text, c.text) << c.n;
    }
}

// Runs of spaces, commas, semicolons, bars, brackets and letters shrink to one space between
// numbers and to nothing at either end, so a code without numbers becomes empty. A minus sign
// stays where it is and does not split the text: "-4-6" comes back unchanged.
TEST_F(TestCommand, CodesCompareInTheirNormalForm)
{
    struct Case {
        const char* code;
        const char* normal;
    };
    const Case cases[] = {
        {"4 6 2", "4 6 2"},
        {"  4,  -6;2 ", "4 -6 2"},
        {"|4 6 2|", "4 6 2"},
        {"4 6 | 8 2", "4 6 8 2"},
        {"DT: [4, 6, 2]", "4 6 2"},
        {"", ""},
        {"none", ""},
        {"-4-6", "-4-6"},
    };
    for (const Case& c : cases) {
        char normal[64];
        normalise_dt_code(normal, sizeof normal, c.code);
        EXPECT_STREQ(normal, c.normal) << c.code;
    }
    // A code longer than the room is cut, never overrun.
    char small[4];
    // Four bytes leave room for three characters and the terminator, so the cut falls after the
    // space.
    normalise_dt_code(small, sizeof small, "10 12 14");
    EXPECT_STREQ(small, "10 ");
}

// One semicolon, quote, percent sign or dollar sign makes the whole code not plain, even among
// valid numbers. Tabs, bars and minus signs are accepted, and so is the empty code.
TEST_F(TestCommand, OnlyPlainCodesGoToTheDiagramConstructor)
{
    struct Case {
        const char* code;
        bool plain;
    };
    const Case cases[] = {
        {" 4 6 2", true},    {"4 -6 2 | 8", true}, {"4\t6", true}, {"", true},
        {"4 6;quit", false}, {"4 \"6\"", false},   {"4 6 %x", false}, {"$(x)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_plain_dt_code(c.code), c.plain) << c.code;
}

// The smallest distance between grey and target wins: for target 90 the distances are 80, 10 and
// 110, so image 1 is taken. Only a strictly smaller distance replaces the choice, starting from
// 99999 with the first image. That settles ties, and it explains target 100254, where 255 is
// exactly 99999 away and image 0 stays.
TEST_F(TestCommand, BracketingTakesTheImageNearestTheTarget)
{
    struct Case {
        unsigned char grey[3];
        int target;
        int chosen;
    };
    const Case cases[] = {
        {{10, 100, 200}, 90, 1},
        {{10, 100, 200}, 0, 0},
        {{10, 100, 200}, 255, 2},
        {{50, 150, 150}, 150, 1},     // the first of equals
        {{100, 50, 150}, 125, 0},     // a tie between the first and the last
        {{0, 0, 0}, 200000, 0},       // nothing nearer than 99999: the first
        {{0, 255, 255}, 100254, 0},
    };
    for (const Case& c : cases) {
        unsigned char p[3][3];
        for (int k = 0; k < 3; ++k)
            p[k][0] = p[k][1] = p[k][2] = c.grey[k];
        const unsigned char* const pixel[3] = {p[0], p[1], p[2]};
        EXPECT_EQ(bracket_choice(pixel, c.target), c.chosen) << c.target;
    }
    // The grey is the mean of the three channels.
    unsigned char a[3] = {90, 0, 0}, b[3] = {20, 20, 20}, c[3] = {255, 255, 255};
    const unsigned char* const mixed[3] = {a, b, c};
    // The means are 30, 20 and 255, so 29 is nearest to the first image. Its red channel alone,
    // 90, would have lost to the 20 of the second.
    EXPECT_EQ(bracket_choice(mixed, 29), 0);
    EXPECT_EQ(bracket_choice(mixed, 21), 1);
}

// A 2 by 1 image needs 2 * 3 = 6 bytes of pixels, so "abc" is too short. A maximum of 65535 would
// mean two bytes per sample and is refused, although that file holds enough bytes for it.
TEST_F(TestCommand, PpmReaderRefusesWhatItCannotUse)
{
    TestFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"good.ppm", std::string("P6\n2 1\n255\nabcdef"), true},
        {"comment.ppm", std::string("P6\n# made by hand\n2 1\n255\nabcdef"), true},
        {"p3.ppm", std::string("P3\n2 1\n255\n1 2 3 4 5 6\n"), false},
        {"maxval0.ppm", std::string("P6\n2 1\n0\nabcdef"), false},
        {"wide.ppm", std::string("P6\n2 1\n65535\nabcdefabcdef"), false},
        {"short.ppm", std::string("P6\n2 1\n255\nabc"), false},
        {"empty.ppm", std::string(""), false},
        {"size0.ppm", std::string("P6\n0 1\n255\n"), false},
    };
    for (const Case& c : cases) {
        PpmImage image;
        EXPECT_EQ(read_ppm_image(folder.write(c.name, c.bytes).c_str(), image), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 1);
            // The pixels carry no terminator, so the length is given explicitly.
            EXPECT_EQ(std::string((const char*)image.pixels, 6), "abcdef");
        } else {
            EXPECT_EQ(image.pixels, nullptr) << c.name;
        }
        // The caller owns the pixels. After a refusal the pointer is null, which free accepts.
        free(image.pixels);
    }
    PpmImage image;
    EXPECT_FALSE(read_ppm_image(folder.path("missing.ppm").c_str(), image));
}

// The pixels of an 8-bit RGB PNG file, top row first.
std::vector<unsigned char> read_png_rgb(const std::string& path, int& width, int& height)
{
    // libpng's simplified reader needs a zeroed structure with the version filled in before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    // The format is chosen after the header is read and before the size is computed, because
    // PNG_IMAGE_SIZE depends on it. The final read then converts to three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A stride of 0 means tightly packed rows, top row first. If the read fails the result is
    // empty, which no expected picture matches.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    width = (int)image.width;
    height = (int)image.height;
    png_image_free(&image);
    return pixels;
}

TEST_F(TestCommand, BracketsPngWriterKeepsEveryPixel)
{
    // The merged picture goes out through the program's PNG writer: what a
    // PNG reader gets back is the picture, top row first.
    ASSERT_NE(test_write_png_hook, nullptr);
    TestFolder folder;
    // Two rows of three pixels make 18 bytes. The length has to be given because the fifth byte is
    // zero and would otherwise end the string there.
    const std::string pixels("\x60\x60\x60\x70\x00\x70\x80\xff\x80\x90\x90\x01"
                             "\x01\x02\x03\xfe\xfd\xfc", 18);
    const std::string name = folder.path("merged.png");
    FILE* file = fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(test_write_png_hook(file, (const unsigned char*)pixels.data(), 3, 2));
    // Closing flushes the buffered bytes, without which the reader below could find an incomplete
    // file.
    fclose(file);
    int width = 0, height = 0;
    std::vector<unsigned char> png = read_png_rgb(name, width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(std::string(png.begin(), png.end()), pixels);
}

TEST_F(TestCommand, DirectionHistogramFollowsThePolarAngle)
{
    // A fixed state makes the statistical bounds below pass or fail the same way on each run.
    set_rand_state(12345);
    const int n = 90000;
    int counts[9];
    direction_histogram(n, counts);
    // The polar angle is uniform on [0, 90] degrees: a tenth of a ninth of
    // the samples lie within 10 degrees of the pole.
    EXPECT_NEAR(counts[0], n / 9.0, 0.05 * n / 9.0);
    // Away from the pole the cone holds fewer and fewer directions.
    for (int k = 1; k < 9; ++k) {
        EXPECT_GT(counts[k], 0) << k;
        EXPECT_LT(counts[k], counts[0]) << k;
    }
    EXPECT_GT(counts[1], counts[8]);
    // Left uninitialised on purpose: with no samples the function must still write all nine zeros
    // itself.
    int none[9];
    direction_histogram(0, none);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(none[k], 0);
}

// The corners are the origin and the three vectors, and the volume is a sixth of the absolute
// triple product: 2 * 3 * 4 / 6 = 4. Swapping two vectors flips the sign of the product but not
// the result.
TEST_F(TestCommand, TetrahedronVolume)
{
    struct Case {
        Vector a, b, c;
        double volume;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0 / 6},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1.0 / 6},  // either orientation
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, 4},
        {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0},        // in one plane with the origin
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tetrahedron_volume(c.a, c.b, c.c), c.volume, 1e-12);
}

// Each row is (1 - f) times the first frame's row plus f times the second's. Nothing is
// normalised, so f = 0.5 gives (0.5, 0.5, 0), and f is not clamped: f = 2 extrapolates to -x + 2y
// = (-1, 2, 0).
TEST_F(TestCommand, FramesBlendRowByRow)
{
    const Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    struct Case {
        double f;
        Vector row0, row1;
    };
    const Case cases[] = {
        {0, x, y},
        {1, y, z},
        {0.5, {0.5, 0.5, 0}, {0, 0.5, 0.5}},
        {2, {-1, 2, 0}, {0, -1, 2}},
    };
    for (const Case& c : cases) {
        Vector r0, r1;
        blend_frames(r0, r1, x, y, y, z, c.f);
        EXPECT_DOUBLE_EQ(r0.x, c.row0.x) << c.f;
        EXPECT_DOUBLE_EQ(r0.y, c.row0.y) << c.f;
        EXPECT_DOUBLE_EQ(r0.z, c.row0.z) << c.f;
        EXPECT_DOUBLE_EQ(r1.x, c.row1.x) << c.f;
        EXPECT_DOUBLE_EQ(r1.y, c.row1.y) << c.f;
        EXPECT_DOUBLE_EQ(r1.z, c.row1.z) << c.f;
    }
}

TEST_F(TestCommand, CellFileLinksSlicesAcrossAndAlong)
{
    TestFolder folder;
    // Four open two-bead components: two slices of two.
    make_link({{line_beads(2, 0, 0), 0},
               {line_beads(2, 1, 0), 0},
               {line_beads(2, 0, 1), 0},
               {line_beads(2, 1, 1), 0}});
    // The bead count, the positions and one segment per link edge are written whatever the
    // slicing, so the refused cases still expect this part.
    const std::string header =
        "# cell\n8\n"
        "0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
        "0.000000 1.000000 0.000000\n1.000000 1.000000 0.000000\n"
        "0.000000 0.000000 1.000000\n1.000000 0.000000 1.000000\n"
        "0.000000 1.000000 1.000000\n1.000000 1.000000 1.000000\n"
        "s 0 1\ns 2 3\ns 4 5\ns 6 7\n";
    struct Case {
        const char* name;
        int per_slice;
        std::string body;
        const char* printed;
    };
    // With two components per slice a slice spans four beads, so bead 0 joins bead 2 across and
    // bead 4 along. With a single slice there is nothing later to join, and each bead stands alone
    // on its line. Three does not divide four components, and zero or a negative number is refused
    // before the number of slices is printed.
    const Case cases[] = {
        {"two", 2,
         // Per slice, bead j with the same bead of the slice's next component;
         // then bead i with its place in every later slice.
         "s  0 2\ns  1 3\ns  4 6\ns  5 7\n"
         "s  0 4\ns  1 5\ns  2 6\ns  3 7\n",
         "components per slice is 2\nnumber of slices is 2\n"},
        {"four", 4, "s  0 2 4 6\ns  1 3 5 7\ns  0\ns  1\ns  2\ns  3\ns  4\ns  5\ns  6\ns  7\n",
         "components per slice is 4\nnumber of slices is 1\n"},
        {"three", 3, "", "components per slice is 3\nnumber of slices is 1\n"
                         " *** does not computer, panicking1\n"},
        {"none", 0, "", "components per slice is 0\n *** does not computer, panicking1\n"},
        {"negative", -2, "", "components per slice is -2\n *** does not computer, panicking1\n"},
    };
    for (const Case& c : cases) {
        // The last three cases expect the same complaint, so each starts with the previous one
        // forgotten.
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        // The return value is 1 for refused slicings too, so only the printed text and the file
        // tell them apart.
        EXPECT_EQ(write_cell_file(folder.path(c.name).c_str(), c.per_slice), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
        EXPECT_EQ(read_file(folder.path(c.name) + ".eobj"), header + c.body) << c.name;
    }
    // A name that already ends in .eobj keeps it.
    testing::internal::CaptureStdout();
    write_cell_file(folder.path("kept.eobj").c_str(), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(folder.path("kept.eobj")).substr(0, 7), "# cell\n");
}

}  // namespace

// The picture readers on files written by netpbm, ImageMagick and a struct
// script (tests/fixtures/images/make_images.sh), and on headers written here.
#include "media/image_in.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/parameters.h"
#include "runtime/script_flow.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"

namespace {

// Feeds the picture loaders fixture files and small files written on the spot, then compares
// pixels, sizes and printed messages exactly. Each format has a thin wrapper that hands its loader
// to read_with, which captures stdout during the load and copies the pixels into a Read before
// freeing the buffer. Pixels are compared in buffer order, which differs between loaders: some
// keep the file's top row first, others put the bottom row first. The fixture sets the global
// verbosity and anaglyph hooks that the loaders' output depends on and puts them back afterwards.
std::string image(const char* name)
{
    return fixture_path(std::string("images/") + name);
}

// The bytes of an RgbImage or RgbaImage, row after row of the buffer.
template <class Buffer>
std::vector<int> bytes_of(Buffer buffer, int width, int height, int channels)
{
    // Reading through unsigned char keeps 255 from turning negative when it is widened to int.
    auto p = reinterpret_cast<const unsigned char*>(buffer);
    return std::vector<int>(p, p + (size_t)width * height * channels);
}

// A refused picture shows as empty bytes together with whatever the loader printed, so tests can
// check the refusal and its reason separately.
struct Read {
    std::vector<int> bytes;  // empty when nothing was read
    int width = 0, height = 0;
    std::string printed;
};

template <class Loader>
Read read_with(Loader load, int channels)
{
    // Consecutive cases expect the very same message, so what is remembered of the last complaint
    // is dropped before each load.
    forget_previous_complaint();
    Read r;
    testing::internal::CaptureStdout();
    // The loader's return type decides the buffer type; channels must match it, 3 for RGB and 4
    // for RGBA, or bytes_of would read the wrong length.
    auto buffer = load(&r.width, &r.height);
    r.printed = testing::internal::GetCapturedStdout();
    if (buffer)
        r.bytes = bytes_of(buffer, r.width, r.height, channels);
    // The buffer belongs to the caller. After a refusal it is null, which free accepts.
    free(buffer);
    return r;
}

// Grey files also come back as three channels, each sample repeated three times.
Read pnm(const std::string& path)
{
    return read_with([&](int* w, int* h) { return load_pnm(path.c_str(), w, h); }, 3);
}

// The key colour is magenta (255, 0, 255). With keyed set to 0 no pixel is cleared and alpha stays
// 255.
Read ppm_keyed(const std::string& path, int keyed)
{
    return read_with(
        [&](int* w, int* h) { return load_ppm_keyed(path.c_str(), w, h, 255, 0, 255, keyed); }, 4);
}

Read pix(const std::string& path)
{
    return read_with([&](int* w, int* h) { return load_pix_matte(path.c_str(), w, h); }, 3);
}

// Uses the same magenta key as ppm_keyed, with keying always on. Besides adding alpha, this loader
// returns the bottom row first, while pix returns the top row first.
Read pix_keyed(const std::string& path)
{
    return read_with(
        [&](int* w, int* h) { return load_pix_matte_keyed(path.c_str(), w, h, 255, 0, 255, 1); },
        4);
}

// With grey_alpha 0 a one-channel picture is inverted into all four channels; with 1 it keeps its
// grey and only alpha is inverted. alpha_factor scales alpha, and the result is clamped to 0..255.
Read pam(const std::string& path, int grey_alpha = 0, double alpha_factor = 1.0)
{
    return read_with(
        [&](int* w, int* h) { return load_pam(path.c_str(), w, h, grey_alpha, alpha_factor); }, 4);
}

// Verbose for the size lines, and the anaglyph state cleared.
class ImageIn : public testing::Test {
protected:
    // The loaders print their "file of size" lines under verbose, and a hook left set by another
    // test could turn colours to grey, so both start from known values.
    void SetUp() override
    {
        saved_verbose = params.verbose;
        saved_anaglyph = anaglyph_on_hook;
        saved_texture = image_anaglyph_texture_hook;
        params.verbose = 1;
        anaglyph_on_hook = nullptr;
        image_anaglyph_texture_hook = nullptr;
    }
    // Runs even when an ASSERT leaves the test body early, so later tests never inherit these
    // globals.
    void TearDown() override
    {
        params.verbose = saved_verbose;
        anaglyph_on_hook = saved_anaglyph;
        image_anaglyph_texture_hook = saved_texture;
    }
    int saved_verbose = 0;
    int (*saved_anaglyph)() = nullptr;
    int (*saved_texture)() = nullptr;
    TestFolder folder;
};

// Two pixels to a row: red, then lime, then blue, as the file stores them.
const std::vector<int> red_lime_blue_top_down = {255, 0, 0, 255, 0, 0, 0, 255, 0,
                                                 0, 255, 0, 0, 0, 255, 0, 0, 255};

}  // namespace

TEST_F(ImageIn, WordsHoldRgbaInMemory)
{
    // The word is built by shifts but read back by address, so the shifts have to suit the
    // machine's byte order. On a little-endian machine red must be in the lowest byte and alpha in
    // the highest.
    uint32_t word = (uint32_t)1 << red_shift | (uint32_t)2 << green_shift |
                    (uint32_t)3 << blue_shift | (uint32_t)4 << alpha_shift;
    unsigned char bytes[4];
    memcpy(bytes, &word, 4);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ImageIn, PgmInFileOrderPpmBottomUp)
{
    Read ppm = pnm(image("rows.ppm"));
    ASSERT_EQ(ppm.width, 2);
    ASSERT_EQ(ppm.height, 3);
    EXPECT_EQ(ppm.printed, "file of size 2x3 read.\n");
    // A blue pixel 0, 0, 255 reads 255, 0, 0 once the bytes are reversed; exchanging its outer
    // bytes restores it.
    std::vector<int> bottom_up(red_lime_blue_top_down.rbegin(), red_lime_blue_top_down.rend());
    // Reversing the bytes reverses the rows and each pixel's bytes; put the
    // pixel bytes back.
    for (size_t i = 0; i < bottom_up.size(); i += 3)
        std::swap(bottom_up[i], bottom_up[i + 2]);
    EXPECT_EQ(ppm.bytes, bottom_up);

    // One grey picture as PGM and as PPM: opposite row orders.
    Read grey = pnm(image("grey.pgm")), colour = pnm(image("grey.ppm"));
    // Each grey level fills one row: two pixels of three channels, six bytes.
    std::vector<int> top_down, reversed;
    for (int v : {64, 128, 192})
        for (int k = 0; k < 6; ++k)
            top_down.push_back(v);
    for (int v : {192, 128, 64})
        for (int k = 0; k < 6; ++k)
            reversed.push_back(v);
    EXPECT_EQ(grey.bytes, top_down);
    EXPECT_EQ(colour.bytes, reversed);
}

TEST_F(ImageIn, KeyedPpmCountsTheKeyColour)
{
    Read all = ppm_keyed(image("magenta.ppm"), 1);
    EXPECT_EQ(all.printed, "file of size 4x3 read (12 trans).\n");
    // Starts at the first alpha byte and steps one pixel at a time; all 12 pixels match the key,
    // so every alpha is 0.
    for (size_t i = 3; i < all.bytes.size(); i += 4)
        ASSERT_EQ(all.bytes[i], 0);

    // A 5 x 4 white picture with its top-left 4 x 3 magenta: the bottom row
    // of the buffer is white, the top row magenta but its last pixel.
    Read some = ppm_keyed(image("keyed.ppm"), 1);
    EXPECT_EQ(some.printed, "file of size 5x4 read (12 trans).\n");
    // Stops here if the size is wrong, since the iterator arithmetic below needs all 5 * 4 * 4 =
    // 80 bytes.
    ASSERT_EQ(some.bytes.size(), 80u);
    EXPECT_EQ(std::vector<int>(some.bytes.begin(), some.bytes.begin() + 4),
              (std::vector<int>{255, 255, 255, 255}));
    // The last eight bytes are the final two pixels of the top row: a magenta one made clear, then
    // the white one, still opaque.
    EXPECT_EQ(std::vector<int>(some.bytes.end() - 8, some.bytes.end()),
              (std::vector<int>{255, 0, 255, 0, 255, 255, 255, 255}));

    Read unkeyed = ppm_keyed(image("magenta.ppm"), 0);
    EXPECT_EQ(unkeyed.printed, "file of size 4x3 read (0 trans).\n");
    EXPECT_EQ(unkeyed.bytes[3], 255);
}

TEST_F(ImageIn, PnmHeaderForms)
{
    struct Case {
        const char* header;
        int width, height;  // 0: refused
        const char* printed;
    };
    // Width and height may share a line or take one each, and blank lines, comments, tabs and
    // carriage returns are accepted. A third number on the size line, or the whole header on one
    // line, is refused. The 640 x 480 headers carry no pixels and still load, because absent
    // pixels are not an error.
    const Case cases[] = {
        {"P6\n# made by hand\n640 480\n255\n", 640, 480, "file of size 640x480 read.\n"},
        {"P6\n640\n480\n255\n", 640, 480, "file of size 640x480 read.\n"},
        {"P5\r\n\n7\t5\r\n#\n255\n", 7, 5, "file of size 7x5 read.\n"},
        {"P6 640 480 255\n\xff\xff\xff\n", 0, 0, " *** Something horrible has happened!\n"},
        {"P6\n640 480 3\n255\n", 0, 0, " *** Something horrible has happened!\n"},
        {"P6\n640x480\n255\n", 0, 0, " *** Something horrible has happened!\n"},
        {"P6\n640\n480 1\n255\n", 0, 0, " *** Something horrible has happened!\n"},
        {"P5\n9000 10\n255\n", 0, 0, "unacceptable size of (9000, 10) for image, aborting load\n"},
        {"P5\n0 10\n255\n", 0, 0, "unacceptable size of (0, 10) for image, aborting load\n"},
        {"P5\n2 2\n65535\n", 0, 0, " *** Can handle only raw (binary) PPM or PGM files.\n"},
        {"P5\n2 2\n0\n", 0, 0, " *** Can handle only raw (binary) PPM or PGM files.\n"},
        {"P5\n2 2\n", 0, 0, " *** end of file before end of data\n"},
        {"P5\n2 2\n255", 2, 2, "file of size 2x2 read.\n"},
    };
    for (const Case& c : cases) {
        Read r = pnm(folder.write("p.pnm", c.header));
        EXPECT_EQ(r.printed, c.printed) << c.header;
        EXPECT_EQ(r.width, c.width) << c.header;
        // A width of 0 in the table marks a refusal, which must leave both the size untouched and
        // the bytes empty.
        EXPECT_EQ(r.bytes.empty(), c.width == 0) << c.header;
    }
    // Pixels a file does not hold are 0.
    Read r = pnm(folder.write("p.pnm", "P6\n2 1\n255\n\x01\x02\x03\x04"));
    // Only the first byte of the second pixel is present, so its other two stay 0.
    EXPECT_EQ(r.bytes, (std::vector<int>{1, 2, 3, 4, 0, 0}));
}

TEST_F(ImageIn, HeaderLinesAreReadWhole)
{
    // A comment line has no length limit: all 5000 characters are skipped, and none of them spills
    // into the size line.
    std::string comment = "#" + std::string(5000, 'c') + "\n";
    Read r = pnm(folder.write("p.pgm", "P5\n" + comment + "1 1\n255\nA"));
    EXPECT_EQ(r.bytes, (std::vector<int>{65, 65, 65}));

    // Two characters, 298 spaces and a final digit make 301, one over the limit. The newline does
    // not count, as the 300-character line below is accepted.
    std::string kept = "1 " + std::string(298, ' ') + "1\n";  // 301 characters
    r = pnm(folder.write("p.pgm", "P5\n" + kept + "255\nA"));
    EXPECT_EQ(r.printed, " *** header line longer than 300 characters\n");
    EXPECT_TRUE(r.bytes.empty());
    kept.erase(1, 1);  // 300 characters
    r = pnm(folder.write("p.pgm", "P5\n" + kept + "255\nA"));
    EXPECT_EQ(r.width, 1);
}

TEST_F(ImageIn, PnmKindsRefused)
{
    // The kinds fail at different points: a plain-text file is not recognised at all, a bitmap is
    // recognised but cannot be loaded, and a grey file is turned away only by the keyed loader.
    Read plain = pnm(image("plain.ppm"));
    EXPECT_EQ(plain.printed, " *** file `" + image("plain.ppm") + "' not a PBM, PGM or PPM file\n");
    EXPECT_TRUE(plain.bytes.empty());
    Read bits = pnm(image("bits.pbm"));
    EXPECT_EQ(bits.printed, " *** Can handle only raw (binary) PPM or PGM files.\n");
    Read grey_keyed = ppm_keyed(image("grey.pgm"), 1);
    EXPECT_EQ(grey_keyed.printed, " *** Can handle only raw (binary) PPM files.\n");
    EXPECT_TRUE(grey_keyed.bytes.empty());

    FILE* file = nullptr;
    int w = 0, h = 0, kind = 0;
    testing::internal::CaptureStdout();
    // Called directly, the header reader accepts the bitmap that load_pnm refuses. It returns the
    // kind as the digit character and leaves the file open at the first data byte, so the caller
    // has to close it.
    EXPECT_EQ(read_pnm_header(&file, image("bits.pbm").c_str(), &w, &h, &kind), 1);
    // Ends the capture before the ASSERT, which could otherwise return with stdout still
    // redirected.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(kind, '4');
    EXPECT_EQ(fgetc(file), 0xc0);  // the first data byte: two black pixels
    fclose(file);
}

TEST_F(ImageIn, PixAndMatteRows)
{
    // Top row red, red, blue; bottom row lime, magenta, magenta.
    const std::vector<int> top_down = {255, 0, 0, 255, 0, 0,   0,   0, 255,
                                       0,   255, 0, 255, 0, 255, 255, 0, 255};
    Read plain = pix(image("plain.pix"));
    EXPECT_EQ(plain.printed, "Image is 24-bit PIX.\nfile of size 3x2 read (0 trans).\n");
    EXPECT_EQ(plain.bytes, top_down);
    // Run-length coding must not show in the result: the same picture gives the same bytes as the
    // plain file.
    EXPECT_EQ(pix(image("runs.pix")).bytes, top_down);  // runs of 0 and past the row

    Read matte = pix(image("runs.matte"));
    EXPECT_EQ(matte.printed, "Image is 8-bit MATTE.\nfile of size 3x2 read (0 trans).\n");
    // Each matte sample becomes three equal channels: 10, 10, 200 in the top row, then a row of
    // 255.
    EXPECT_EQ(matte.bytes, (std::vector<int>{10, 10, 10, 10, 10, 10, 200, 200, 200,
                                             255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(pix(image("plain.matte")).bytes, matte.bytes);

    // Keyed: bottom-up, the two magenta pixels (now the buffer's first row) clear.
    Read keyed = pix_keyed(image("plain.pix"));
    EXPECT_EQ(keyed.printed, "Image is 24-bit PIX.\nfile of size 3x2 read (2 trans).\n");
    // The first row reads lime, clear, clear; the second red, red, blue, all opaque.
    EXPECT_EQ(keyed.bytes, (std::vector<int>{0, 255, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0,
                                             255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST_F(ImageIn, PixAndMatteRefusalsAndShortFiles)
{
    Read sixteen = pix(image("sixteen.pix"));
    EXPECT_EQ(sixteen.printed, " *** file `" + image("sixteen.pix") + "' is not a PIX or MATTE file\n");
    EXPECT_TRUE(sixteen.bytes.empty());
    // The type line comes out before the size is checked, so a refusal for size prints both.
    Read wide = pix(image("wide.matte"));
    EXPECT_EQ(wide.printed,
              "Image is 8-bit MATTE.\nunacceptable size of (9000, 1) for image, aborting load\n");
    EXPECT_TRUE(wide.bytes.empty());
    // The explicit length is needed because the data begins with a zero byte, where a plain string
    // literal would end.
    Read tiny = pix(folder.write("t.pix", std::string("\0\3\0\2\0", 5)));
    EXPECT_EQ(tiny.printed, " *** file `" + folder.path("t.pix") + "' is not a PIX or MATTE file\n");
    Read missing = pix(folder.path("none.pix"));
    EXPECT_EQ(missing.printed, " *** Can't open file `" + folder.path("none.pix") +
                                   "'\n *** can't open file `" + folder.path("none.pix") + "'\n");

    // The file ends after the second row's first pixel.
    Read cut = pix(image("short.pix"));
    // The top row is whole; the second has one pixel, 3, 2, 1, and the rest stays 0.
    EXPECT_EQ(cut.bytes, (std::vector<int>{70, 60, 50, 70, 60, 50, 70, 60, 50, 3, 2, 1, 0, 0, 0,
                                           0, 0, 0}));
    Read cut_keyed = pix_keyed(image("short.pix"));
    // Bottom-up, the cut row comes first. Its absent pixels are 0 in alpha too, unlike the pixel
    // that was read, which is opaque.
    EXPECT_EQ(std::vector<int>(cut_keyed.bytes.begin(), cut_keyed.bytes.begin() + 12),
              (std::vector<int>{3, 2, 1, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ImageIn, PamTupleTypes)
{
    Read rgb = pam(image("rows.pam"));
    EXPECT_EQ(rgb.printed, "loading 2x3x3 PAM image of type 255/2\n");
    // Rows are bottom-up, blue first and red last, and a picture without alpha gets 255.
    EXPECT_EQ(rgb.bytes, (std::vector<int>{0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255,
                                           0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));

    // Black, white, grey 64: inverted in all four channels, or their own grey
    // with inverted alpha (black opaque).
    EXPECT_EQ(pam(image("grey.pam"), 0).bytes,
              (std::vector<int>{255, 255, 255, 255, 0, 0, 0, 0, 191, 191, 191, 191}));
    EXPECT_EQ(pam(image("grey.pam"), 1).bytes,
              (std::vector<int>{0, 0, 0, 255, 255, 255, 255, 0, 64, 64, 64, 191}));

    // Rows from the top: red alpha 0, lime alpha 128, blue alpha 255.
    Read rgba = pam(image("rgba.pam"), 0, 0.5);
    EXPECT_EQ(rgba.printed, "loading 1x3x4 PAM image of type 255/3\n");
    // Half of 255 is 127.5, stored as 128; half of 128 is 64.
    EXPECT_EQ(rgba.bytes, (std::vector<int>{0, 0, 255, 128, 0, 255, 0, 64, 255, 0, 0, 0}));
    EXPECT_EQ(pam(image("rgba.pam"), 0, 3.0).bytes[3], 255);  // clamped, not wrapped
    // The factor also applies to the 255 given to pictures without alpha: -255 is clamped to 0.
    EXPECT_EQ(pam(image("rows.pam"), 0, -1.0).bytes[3], 0);

    // Grey that brings its own alpha is copied as it is, not inverted, even with grey_alpha 0.
    EXPECT_EQ(pam(image("greyalpha.pam")).bytes,
              (std::vector<int>{64, 64, 64, 128, 200, 200, 200, 255}));
}

TEST_F(ImageIn, PamGreyUnderAnaglyph)
{
    // Static, because the hooks are plain function pointers and a lambda that captured a local
    // could not be stored in them.
    static int texture_option = 0;
    anaglyph_on_hook = [] { return 1; };
    image_anaglyph_texture_hook = [] { return texture_option; };
    Read grey = pam(image("rows.pam"));
    // The first pixel is blue, and (0 + 0 + 255) / 3 = 85 fills its three colour channels; alpha
    // stays 255.
    EXPECT_EQ(std::vector<int>(grey.bytes.begin(), grey.bytes.begin() + 4),
              (std::vector<int>{85, 85, 85, 255}));
    // With the texture option on, colours survive although the anaglyph hook still returns 1, and
    // an extra line is printed.
    texture_option = 1;
    Read kept = pam(image("rows.pam"));
    EXPECT_EQ(kept.printed, "loading 2x3x3 PAM image of type 255/2\nloading anaglyph texture\n");
    EXPECT_EQ(kept.bytes[2], 255);
    // TearDown restores the hooks but not this static, which would keep its 1 if the test ran
    // again in the same process.
    texture_option = 0;
}

TEST_F(ImageIn, PamRefusals)
{
    // Holds valid entries without the P7 line or ENDHDR. A case appends an entry to override an
    // earlier one: DEPTH 3 after GRAYSCALE no longer fits the tuple type and is refused, while
    // BLACKANDWHITE fits and loads.
    const std::string ok = "WIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n";
    struct Case {
        std::string text;
        const char* printed;
    };
    const Case cases[] = {
        {"P6\n2 1\n255\n", " *** not a PAM file\n"},
        {"P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nTUPLTYPE GRAYSCALE\nENDHDR\n",
         " *** can't understand header information\n"},
        {"P7\n" + ok + "DEPTH 3\nENDHDR\n", " *** can't understand header information\n"},
        {"P7\n" + ok + "WIDTH -2\nENDHDR\n", " *** can't understand header information\n"},
        {"P7\n" + ok + "MAXVAL 256\nENDHDR\n", " *** can't understand header information\n"},
        {"P7\n" + ok + "TUPLTYPE BLACKANDWHITE\nENDHDR\n", "loading 2x1x1 PAM image of type 255/1\n"},
        {"P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n",
         " *** can't understand header information\n"},
        {"P7\n" + ok + "WIDTH 9000\nENDHDR\n", " *** image too large\n"},
        {"P7\n" + ok + "XYZZY 1\nENDHDR\n", " *** unknown header entry `XYZZY 1'\n"},
        {"P7\n" + ok, " *** end of file before end of data\n"},
    };
    for (const Case& c : cases) {
        // Complete headers get two bytes, the samples of a 2 x 1 grey picture. The others get
        // none, so that the file really ends inside the header.
        bool ended = c.text.find("ENDHDR") != std::string::npos;
        Read r = pam(folder.write("p.pam", ended ? c.text + "AB" : c.text));
        EXPECT_EQ(r.printed, c.printed) << c.text;
    }
    // One sample of two: the second pixel stays 0.
    Read cut = pam(folder.write("p.pam", "P7\n" + ok + "ENDHDR\n\x10"));
    // The sample 16 is inverted to 255 - 16 = 239. The absent one is not treated as black, which
    // would have given 255 in all four channels.
    EXPECT_EQ(cut.bytes, (std::vector<int>{239, 239, 239, 239, 0, 0, 0, 0}));

    Read deep = pam(image("grey16.pam"));
    EXPECT_EQ(deep.printed, " *** can't understand header information\n");
    EXPECT_TRUE(deep.bytes.empty());
}

TEST_F(ImageIn, TestPamReportsTheSize)
{
    int w = 0, h = 0;
    testing::internal::CaptureStdout();
    // Returns true or false, with no buffer to free. The sizes are checked after the refused file
    // as well, and must still be those of the accepted one.
    EXPECT_TRUE(test_load_pam(image("rgba.pam").c_str(), &w, &h));
    EXPECT_FALSE(test_load_pam(image("grey16.pam").c_str(), &w, &h));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 3);
}

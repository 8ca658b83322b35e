// The picture encoders: each format decoded again by its library's reader
// gives the picture back (exactly where the format is lossless), BMP's
// layout byte by byte, the GIF colour reduction, and every writer's report
// when its stream can't take the bytes.
#include "media/image_writers.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Makes small RGB pictures in memory, sends them through a writer into a stream, and reads the
// stream back to compare pixels, or raw bytes for BMP. A Picture serves both as the source, lent
// to the writers through view(), and as the target that a decoder sizes and fills. Decoders return
// false on failure, so the tests assert on them before looking at any pixel. The PNG and GIF
// decoders read from the stream's current position and need a rewind first, while the others go
// through file_bytes, which rewinds by itself.
struct Picture {
    int width, height;
    std::vector<unsigned char> rgb;
    RgbPicture view() const { return RgbPicture{rgb.data(), width, height}; }
};

// Smooth ramps with a flat band: many colours, and runs of one.
Picture test_picture(int width, int height)
{
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    Picture p{width, height, std::vector<unsigned char>((size_t)width * height * 3)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            unsigned char* q = &p.rgb[((size_t)r * width + c) * 3];
            // Rows 0, 5, 10 and so on hold the single colour (16, 48, 96), so a picture one row
            // high is all band.
            bool band = r % 5 == 0;
            // The ramp runs from 0 to 255 across the width: at width 7, column 3 gives 3 * 255 / 6
            // = 127. The max keeps a picture one pixel wide from dividing by zero.
            q[0] = band ? 16 : (unsigned char)(c * 255 / std::max(width - 1, 1));
            q[1] = band ? 48 : (unsigned char)(r * 255 / std::max(height - 1, 1));
            // Blue wraps instead of scaling: at 300 x 300 the last pixel has 598 % 256 = 86.
            q[2] = band ? 96 : (unsigned char)((c + r) % 256);
        }
    return p;
}

// Reads the whole stream from its start and leaves it at the start again. The first rewind also
// flushes pending output, which stdio requires between writing and reading the same stream.
std::vector<unsigned char> file_bytes(FILE* file)
{
    std::vector<unsigned char> bytes;
    rewind(file);
    // An int, so that a data byte of 255 stays distinct from EOF.
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes.push_back((unsigned char)c);
    rewind(file);
    return bytes;
}

using Writer = std::function<bool(FILE*, const RgbPicture&, std::string&)>;

// ---- decoders ----

bool decode_png(FILE* file, Picture& out)
{
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file))
        return false;
    // Asking for RGB after the header is read makes libpng convert to three bytes a pixel.
    // PNG_IMAGE_SIZE depends on this format, so the buffer can only be sized afterwards.
    image.format = PNG_FORMAT_RGB;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which is how Picture stores them.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// TurboJPEG decodes from memory, so the stream is read whole first. The header call supplies the
// dimensions that size the output buffer before the pixels are decoded.
bool decode_jpeg(FILE* file, Picture& out)
{
    std::vector<unsigned char> bytes = file_bytes(file);
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colours = 0;
    bool ok = tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height,
                                  &subsampling, &colours) == 0;
    if (ok) {
        out.width = width;
        out.height = height;
        out.rgb.resize((size_t)width * height * 3);
        // The pitch of width * 3 packs the rows, and TJPF_RGB puts red first as in the source
        // picture.
        ok = tjDecompress2(handle, bytes.data(), bytes.size(), out.rgb.data(), width, width * 3,
                           height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(handle);
    return ok;
}

// Copies the stream to a named temporary file, because TIFFOpen takes a path. The compression tag
// is handed back for the caller to check, and keeps the caller's value if the file can't be
// opened.
bool decode_tiff(FILE* file, Picture& out, uint16_t* compression)
{
    // A writable array, since mkstemp replaces the X characters in place with the name it chose.
    char name[] = "/tmp/qv_tiff_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return false;
    std::vector<unsigned char> bytes = file_bytes(file);
    // A short write counts as a failure, so a truncated copy never reaches the reader.
    bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    close(fd);
    TIFF* tiff = ok ? TIFFOpen(name, "r") : nullptr;
    if (tiff) {
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, compression);
        out.width = (int)width;
        out.height = (int)height;
        out.rgb.resize((size_t)width * height * 3);
        // Each scan line lands at its row's offset of r * width * 3, and the loop ends at the
        // first line that fails.
        for (uint32_t r = 0; r < height && ok; ++r)
            ok = TIFFReadScanline(tiff, &out.rgb[(size_t)r * width * 3], r, 0) == 1;
        TIFFClose(tiff);
    } else
        ok = false;
    // Reached whether or not the decoding worked, so the temporary file doesn't stay behind.
    unlink(name);
    return ok;
}

// The input callback for giflib: UserData is the FILE that was passed to DGifOpen. The count
// returned is what was really read, so giflib can notice a file that ends early.
int read_from_file(GifFileType* gif, GifByteType* bytes, int length)
{
    return (int)fread(bytes, 1, (size_t)length, static_cast<FILE*>(gif->UserData));
}

bool decode_gif(FILE* file, Picture& out)
{
    int error = 0;
    GifFileType* gif = DGifOpen(file, read_from_file, &error);
    if (!gif)
        return false;
    // DGifSlurp loads the whole file. Exactly one image and a global colour map are required,
    // because the loop below looks every pixel up in that map.
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap;
    if (ok) {
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        out.rgb.resize((size_t)out.width * out.height * 3);
        const GifByteType* raster = gif->SavedImages[0].RasterBits;
        for (size_t i = 0; i < (size_t)out.width * out.height; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[raster[i]];
            out.rgb[i * 3] = c.Red;
            out.rgb[i * 3 + 1] = c.Green;
            out.rgb[i * 3 + 2] = c.Blue;
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// Goes through a named temporary file as decode_tiff does, since the stream is created from a file
// name.
bool decode_jp2(FILE* file, Picture& out)
{
    char name[] = "/tmp/qv_jp2_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return false;
    std::vector<unsigned char> bytes = file_bytes(file);
    bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    close(fd);
    // OPJ_TRUE makes this a stream for reading.
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(name, OPJ_TRUE) : nullptr;
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    // The order matters: opj_read_header creates the image, so numcomps may only be looked at once
    // the calls before it have succeeded.
    ok = stream && opj_setup_decoder(codec, &parameters) &&
         opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
         opj_end_decompress(codec, stream) && image->numcomps == 3;
    if (ok) {
        out.width = (int)image->comps[0].w;
        out.height = (int)image->comps[0].h;
        out.rgb.resize((size_t)out.width * out.height * 3);
        // OpenJPEG keeps each component in an array of its own. Here they are interleaved, so
        // sample i of component c goes to byte i * 3 + c.
        for (size_t i = 0; i < (size_t)out.width * out.height; ++i)
            for (int c = 0; c < 3; ++c)
                out.rgb[i * 3 + c] = (unsigned char)image->comps[c].data[i];
    }
    // Still null when the header could not be read.
    if (image)
        opj_image_destroy(image);
    opj_destroy_codec(codec);
    if (stream)
        opj_stream_destroy(stream);
    unlink(name);
    return ok;
}

// Shared by the lossless and the GIF tests. Single pixels, rows and columns are the extremes, and
// the odd widths give rows whose byte count is not a multiple of four.
const int sizes[][2] = {{1, 1}, {3, 2}, {7, 5}, {33, 17}, {64, 48}, {1, 40}, {40, 1}};

// Three formats times seven sizes, each with a fresh stream. One decoder signature lets the
// formats share a table, so the TIFF decoder is wrapped to check its compression tag on the way.
TEST(ImageWriters, LosslessFormatsGiveThePictureBack)
{
    struct Case {
        const char* name;
        Writer write;
        std::function<bool(FILE*, Picture&)> decode;
    };
    const Case cases[] = {
        {"PNG", write_png_picture, decode_png},
        {"TIFF", write_tiff_picture,
         [](FILE* f, Picture& p) {
             // Starts at a value other than LZW, so a file that never opened fails the check as
             // well.
             uint16_t compression = 0;
             bool ok = decode_tiff(f, p, &compression);
             EXPECT_EQ(compression, COMPRESSION_LZW);
             return ok;
         }},
        {"JPEG 2000", write_jp2_picture, decode_jp2},
    };
    for (const Case& c : cases)
        for (const auto& size : sizes) {
            Picture picture = test_picture(size[0], size[1]);
            FILE* file = tmpfile();
            ASSERT_NE(file, nullptr);
            std::string reason;
            ASSERT_TRUE(c.write(file, picture.view(), reason))
                << c.name << " " << size[0] << "x" << size[1] << ": " << reason;
            Picture back{};
            // The writer leaves the stream behind its output, and decode_png would start reading
            // there.
            rewind(file);
            ASSERT_TRUE(c.decode(file, back)) << c.name << " " << size[0] << "x" << size[1];
            EXPECT_EQ(back.width, picture.width) << c.name;
            EXPECT_EQ(back.height, picture.height) << c.name;
            // Compared as one bool, so a mismatch prints the format and size and not thousands of
            // bytes: 64 x 48 alone has 9216.
            EXPECT_TRUE(back.rgb == picture.rgb) << c.name << " " << size[0] << "x" << size[1];
            fclose(file);
        }
}

TEST(ImageWriters, JpegFollowsItsQuality)
{
    // The rows must stay in falling order of quality, because each result is compared with the one
    // before it.
    struct Case {
        double quality;
        double mean_error;  // per channel
    };
    const Case cases[] = {{1.0, 3}, {0.75, 8}, {0.2, 16}};
    size_t previous_bytes = 0;
    // Negative means that there is no earlier case yet. A real error is a mean of absolute values
    // and can't be below zero.
    double previous_error = -1;
    // Smooth ramps: colour is stored at half resolution, so sharp colour
    // edges would stray whatever the quality.
    Picture picture{64, 48, std::vector<unsigned char>(64 * 48 * 3)};
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) {
            unsigned char* q = &picture.rgb[((size_t)r * 64 + c) * 3];
            // The factors keep all three ramps inside a byte, so nothing wraps into a sharp edge:
            // red ends at 252, green at 235, and blue runs from 81 to 191.
            q[0] = (unsigned char)(c * 4);
            q[1] = (unsigned char)(r * 5);
            q[2] = (unsigned char)(128 + (c - r));
        }
    for (const Case& c : cases) {
        FILE* file = tmpfile();
        std::string reason;
        ASSERT_TRUE(write_jpeg_picture(file, picture.view(), c.quality, reason)) << reason;
        size_t bytes = file_bytes(file).size();
        Picture back{};
        ASSERT_TRUE(decode_jpeg(file, back));
        fclose(file);
        ASSERT_EQ(back.width, 64);
        ASSERT_EQ(back.height, 48);
        // The mean absolute difference over all 9216 channel values; a sum of 27648, for example,
        // is a mean of 3.
        double error = 0;
        for (size_t i = 0; i < back.rgb.size(); ++i)
            error += std::abs((int)back.rgb[i] - (int)picture.rgb[i]);
        error /= (double)back.rgb.size();
        EXPECT_LE(error, c.mean_error) << c.quality;
        if (previous_error >= 0) {
            EXPECT_LT(bytes, previous_bytes) << "a lower quality compresses more: " << c.quality;
            EXPECT_GT(error, previous_error) << "a lower quality strays more: " << c.quality;
        }
        previous_bytes = bytes;
        previous_error = error;
    }
}

TEST(ImageWriters, GifKeepsFewColoursExactly)
{
    for (const auto& size : sizes) {
        // At most 256 colours: the bands and a ramp of red only.
        Picture picture{size[0], size[1],
                        std::vector<unsigned char>((size_t)size[0] * size[1] * 3)};
        for (size_t i = 0; i < (size_t)size[0] * size[1]; ++i) {
            // Red and blue both follow from i % 200, so there are at most 200 colours and none has
            // to be merged. Pixel 200 repeats pixel 0 as (0, 48, 96).
            picture.rgb[i * 3] = (unsigned char)(i % 200);
            picture.rgb[i * 3 + 1] = 48;
            picture.rgb[i * 3 + 2] = (unsigned char)(i % 200 % 3 == 0 ? 96 : 0);
        }
        FILE* file = tmpfile();
        std::string reason;
        ASSERT_TRUE(write_gif_picture(file, picture.view(), reason)) << reason;
        Picture back{};
        rewind(file);
        ASSERT_TRUE(decode_gif(file, back)) << size[0] << "x" << size[1];
        EXPECT_EQ(back.width, picture.width);
        EXPECT_EQ(back.height, picture.height);
        EXPECT_TRUE(back.rgb == picture.rgb) << size[0] << "x" << size[1];
        fclose(file);
    }
}

TEST(ImageWriters, QuantisingManyColours)
{
    // 64 x 64 ramps (4096 colours) over a background that covers most pixels.
    struct Case {
        int max_colours;
        // The furthest that one channel of any pixel may stray from its source.
        int largest_error;
    };
    // For a single colour the limit of 255 is the widest gap two bytes can have, so that row is
    // about the palette size and the index range.
    const Case cases[] = {{256, 24}, {16, 96}, {1, 255}};
    const int side = 128;
    Picture picture{side, side, std::vector<unsigned char>((size_t)side * side * 3)};
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            unsigned char* q = &picture.rgb[((size_t)r * side + c) * 3];
            // The ramp takes 4096 of the 16384 pixels. Column and row set red and green in steps
            // of 4, so no two of its pixels share a colour.
            bool ramp = r < 64 && c < 64;
            q[0] = ramp ? (unsigned char)(c * 4) : 16;
            q[1] = ramp ? (unsigned char)(r * 4) : 48;
            q[2] = ramp ? (unsigned char)(c ^ r) : 96;
        }
    for (const Case& c : cases) {
        std::vector<uint32_t> palette;
        std::vector<uint8_t> indices;
        quantise_picture(picture.view(), c.max_colours, palette, indices);
        ASSERT_LE((int)palette.size(), c.max_colours);
        ASSERT_EQ(indices.size(), (size_t)side * side);
        int largest = 0;
        for (size_t i = 0; i < indices.size(); ++i) {
            // Asserted before the lookup below, which would otherwise read past the palette.
            ASSERT_LT(indices[i], palette.size());
            uint32_t colour = palette[indices[i]];
            for (int k = 0; k < 3; ++k) {
                // A palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
                // so k = 0, 1, 2 shifts by 16, 8 and 0.
                int shown = (int)(colour >> (16 - 8 * k)) & 0xff;
                largest = std::max(largest, std::abs(shown - (int)picture.rgb[i * 3 + k]));
            }
        }
        EXPECT_LE(largest, c.largest_error) << c.max_colours << " colours";
        // The last pixel lies outside the ramp, and (16, 48, 96) is 0x103060. With one colour, the
        // single entry has to stand for the ramp too, so exactness isn't asked for.
        if (c.max_colours > 1) {
            // The background keeps its exact colour.
            uint32_t corner = palette[indices[(size_t)side * side - 1]];
            EXPECT_EQ(corner, 0x103060u) << c.max_colours << " colours";
        }
    }
}

// Joins four bytes, lowest first: 36 00 00 00 in hex gives 54. The top byte is cast before its
// shift, because 128 or more shifted by 24 doesn't fit a signed int. The caller must have at + 3
// inside the vector.
uint32_t le32_at(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

TEST(ImageWriters, BmpLayout)
{
    struct Case {
        int width, height;
        int row_bytes;  // three bytes a pixel, padded to four
    };
    // The widths need 1, 3, 0, 1 and 3 bytes of padding: 5 pixels are 15 bytes and pad to 16,
    // while 4 pixels are 12 and need none.
    const Case cases[] = {{1, 1, 4}, {3, 2, 12}, {4, 3, 12}, {5, 1, 16}, {7, 5, 24}};
    for (const Case& c : cases) {
        Picture picture = test_picture(c.width, c.height);
        FILE* file = tmpfile();
        std::string reason;
        ASSERT_TRUE(write_bmp_picture(file, picture.view(), reason)) << reason;
        std::vector<unsigned char> b = file_bytes(file);
        fclose(file);
        // A 14-byte file header and a 40-byte information header come before the rows: 7 x 5 gives
        // 54 + 24 * 5 = 174. The size is asserted because all later indexing relies on it.
        size_t total = 54 + (size_t)c.row_bytes * c.height;
        ASSERT_EQ(b.size(), total) << c.width << "x" << c.height;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32_at(b, 2), total);
        EXPECT_EQ(le32_at(b, 10), 54u);  // where the pixels start
        EXPECT_EQ(le32_at(b, 14), 40u);  // the information header's size
        EXPECT_EQ(le32_at(b, 18), (uint32_t)c.width);
        EXPECT_EQ(le32_at(b, 22), (uint32_t)c.height);  // positive: bottom row first
        // The number of colour planes, fixed at one in BMP, followed by the bits per pixel.
        EXPECT_EQ(b[26] | b[27] << 8, 1);
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        EXPECT_EQ(le32_at(b, 30), 0u);  // uncompressed
        for (int stored = 0; stored < c.height; ++stored) {
            // The first stored row is the picture's last: at height 5, stored row 0 is row 4.
            int row = c.height - 1 - stored;
            for (int col = 0; col < c.width; ++col) {
                const unsigned char* q = &picture.rgb[((size_t)row * c.width + col) * 3];
                // At width 3, stored row 1 and column 2 start at 54 + 12 + 6 = 72.
                size_t at = 54 + (size_t)stored * c.row_bytes + (size_t)col * 3;
                EXPECT_EQ(b[at], q[2]) << "blue first";
                EXPECT_EQ(b[at + 1], q[1]);
                EXPECT_EQ(b[at + 2], q[0]);
            }
            for (int pad = c.width * 3; pad < c.row_bytes; ++pad)
                EXPECT_EQ(b[54 + (size_t)stored * c.row_bytes + pad], 0);
        }
    }
}

TEST(ImageWriters, AFullStreamIsReported)
{
    struct Case {
        const char* name;
        Writer write;
    };
    const Case cases[] = {
        {"BMP", write_bmp_picture},
        {"PNG", write_png_picture},
        {"JPEG", [](FILE* f, const RgbPicture& p, std::string& r) {
             // Fixes the quality so that the JPEG writer fits the common Writer signature.
             return write_jpeg_picture(f, p, 0.75, r);
         }},
        {"TIFF", write_tiff_picture},
        {"GIF", write_gif_picture},
        {"JPEG 2000", write_jp2_picture},
    };
    for (const Case& c : cases)
        for (int side : {2, 300}) {  // within one buffer, and past it
            // On Linux this device opens normally and fails each write with ENOSPC, so the error
            // shows up only once bytes leave the stdio buffer.
            FILE* full = fopen("/dev/full", "wb");
            ASSERT_NE(full, nullptr);
            Picture picture = test_picture(side, side);
            std::string reason;
            // The 2 x 2 BMP is only 70 bytes and can sit in the buffer unsent. To report the
            // failure a writer has to flush before it returns, and not leave that to fclose.
            EXPECT_FALSE(c.write(full, picture.view(), reason)) << c.name << " " << side;
            // The reason must be the system's own text for the error, not a general message from
            // the encoder library.
            EXPECT_EQ(reason, strerror(ENOSPC)) << c.name << " " << side;
            fclose(full);
        }
}

TEST(ImageWriters, AnEmptyPictureIsRefused)
{
    const Writer writers[] = {write_bmp_picture, write_png_picture, write_tiff_picture,
                              write_gif_picture, write_jp2_picture};
    // A real pixel, so the zero width and the zero height are refused for their size alone. The
    // third picture has a good size and null pixels.
    unsigned char pixel[3] = {1, 2, 3};
    for (const Writer& write : writers)
        for (const RgbPicture& picture :
             {RgbPicture{pixel, 0, 1}, RgbPicture{pixel, 1, 0}, RgbPicture{nullptr, 1, 1}}) {
            FILE* file = tmpfile();
            std::string reason;
            EXPECT_FALSE(write(file, picture, reason));
            EXPECT_FALSE(reason.empty());
            // The refusal has to come before any header goes out.
            EXPECT_TRUE(file_bytes(file).empty()) << "nothing written";
            fclose(file);
        }
}

}  // namespace

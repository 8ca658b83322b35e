// Picture encoders over the libraries Debian ships (libpng, libjpeg-turbo's
// TurboJPEG, libtiff, giflib, openjpeg) and a BMP writer of our own. None of
// them opens a file: the caller's stream receives every byte, so the picture
// lands in the file the command opened along the write path.
#include "media/image_writers.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>
#include <sys/types.h>

#include "knot/fields.h"

// Why the stream failed, when it did: the system's word rather than the
// library's, which often only says that writing failed.
static bool stream_failed(FILE* file, std::string& reason)
{
    // A clean stream may still hold unwritten bytes, so the flush forces them out before success
    // is claimed. errno is zeroed first so that a number left by some earlier call is not reported
    // as the reason.
    if (!ferror(file)) {
        errno = 0;
        if (fflush(file) == 0 && !ferror(file))
            return false;
    }
    // reason is written only on failure; after a success the caller's text stays as it was.
    reason = errno ? strerror(errno) : "write error";
    return true;
}

// A write error the stream noticed (a full disk shows at the flush).
static bool stream_flushed(FILE* file, std::string& reason)
{
    return !stream_failed(file, reason);
}

// Every writer calls this first. Their casts of width and height to unsigned types and their size
// products rely on both being positive, and their row pointers on pixels not being null.
static bool picture_has_pixels(const RgbPicture& picture, std::string& reason)
{
    if (picture.pixels && picture.width > 0 && picture.height > 0)
        return true;
    reason = "empty picture";
    return false;
}

// ---- BMP: 24-bit uncompressed, rows bottom-up padded to four bytes ----

bool write_bmp_picture(FILE* file, const RgbPicture& picture, std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    // The file header and the info header together: 54 bytes, which is also where the pixels
    // start, since no palette follows.
    constexpr int64_t HEADER_BYTES = 14 + 40;
    // Rounds up to a multiple of four: a width of 5 has 15 bytes of colour, and (15 + 3) / 4 * 4
    // makes 16. The sum is done in 64 bits because width * 3 can exceed an int.
    int64_t row_bytes = ((int64_t)picture.width * 3 + 3) / 4 * 4;
    int64_t image_bytes = row_bytes * picture.height;
    // The header stores the file size in 32 unsigned bits, so a larger total cannot be written
    // down.
    if (HEADER_BYTES + image_bytes > (int64_t)UINT32_MAX) {
        reason = "picture too large for BMP";
        return false;
    }
    fputc('B', file);
    fputc('M', file);
    // A size above 2^31 - 1 keeps its 32 bits through the two casts, and a reader takes them as
    // unsigned.
    write_le32((int32_t)(uint32_t)(HEADER_BYTES + image_bytes), file);
    write_le32(0, file);  // two reserved words
    write_le32((int32_t)HEADER_BYTES, file);
    write_le32(40, file);
    write_le32(picture.width, file);
    write_le32(picture.height, file);  // positive: the bottom row comes first
    write_le16(1, file);               // planes
    write_le16(24, file);              // bits per pixel
    write_le32(0, file);               // no compression
    write_le32((int32_t)(uint32_t)image_bytes, file);
    write_le32(2835, file);  // 72 dots per inch, in dots per metre
    write_le32(2835, file);
    write_le32(0, file);  // no palette
    write_le32(0, file);

    // Zeroed once and reused: the loop writes only the first width * 3 bytes, so the padding at
    // the end of each row stays zero.
    std::vector<unsigned char> row((size_t)row_bytes, 0);
    // Row 0 of the picture is its top, while the file begins with the bottom row, hence the count
    // downwards. Within a pixel BMP wants blue, green, red, so the outer two bytes change places.
    for (int r = picture.height - 1; r >= 0; --r) {
        const unsigned char* in = picture.pixels + (size_t)r * picture.width * 3;
        for (int c = 0; c < picture.width; ++c) {
            row[(size_t)c * 3] = in[c * 3 + 2];
            row[(size_t)c * 3 + 1] = in[c * 3 + 1];
            row[(size_t)c * 3 + 2] = in[c * 3];
        }
        if (fwrite(row.data(), 1, row.size(), file) != row.size())
            break;  // the flush below reports it
    }
    return stream_flushed(file, reason);
}

// ---- PNG: libpng's simplified writer, which keeps its own error recovery ----

bool write_png_picture(FILE* file, const RgbPicture& picture, std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    // The row stride is passed to libpng as an int, so width * 3 has to fit one.
    if ((int64_t)picture.width * 3 > INT32_MAX) {
        reason = "picture too wide for PNG";
        return false;
    }
    // libpng requires the control structure to be cleared and its version set before the call; the
    // zeros also leave its internal pointer null and its message empty.
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)picture.width;
    image.height = (png_uint_32)picture.height;
    image.format = PNG_FORMAT_RGB;
    // The positive stride means that the first row in memory is the top one. The 0 asks for no
    // conversion to 8 bits, as the samples already are, and the null is the colour map an RGB
    // picture does not have.
    if (!png_image_write_to_stdio(&image, file, 0, picture.pixels, picture.width * 3, nullptr)) {
        // The stream is asked first; libpng's message is used only when the stream itself is
        // sound, so the failure lay in the encoding.
        if (!stream_failed(file, reason))
            reason = image.message[0] ? image.message : "PNG encoding failed";
        png_image_free(&image);
        return false;
    }
    return stream_flushed(file, reason);
}

// ---- JPEG: TurboJPEG, which reports errors by its results ----

bool write_jpeg_picture(FILE* file, const RgbPicture& picture, double quality,
                        std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    if ((int64_t)picture.width * 3 > INT32_MAX) {
        reason = "picture too wide for JPEG";
        return false;
    }
    tjhandle handle = tjInitCompress();
    if (!handle) {
        reason = tjGetErrorStr2(nullptr);
        return false;
    }
    // The library's quality scale runs from 1 to 100.
    int level = std::clamp((int)(quality * 100 + 0.5), 1, 100);
    // A null buffer with size 0 lets TurboJPEG allocate the output itself; that memory must go
    // back through tjFree, not free.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // Rows are packed, so the pitch is width * 3. TJSAMP_420 stores colour at half resolution in
    // both directions. For the level, a quality of 0.75 gives 75, while 0 gives 0, which the clamp
    // raises to 1.
    int result = tjCompress2(handle, picture.pixels, picture.width, picture.width * 3,
                             picture.height, TJPF_RGB, &encoded, &size, TJSAMP_420, level,
                             TJFLAG_ACCURATEDCT);
    // The error text belongs to the handle, so it is copied into reason before tjDestroy. Both
    // outcomes pass through the same two releases below.
    bool ok = result == 0;
    if (!ok)
        reason = tjGetErrorStr2(handle);
    else if (fwrite(encoded, 1, size, file) != size)
        ok = !stream_failed(file, reason);
    tjFree(encoded);
    tjDestroy(handle);
    return ok && stream_flushed(file, reason);
}

// ---- TIFF: libtiff over the stream, LZW compressed ----

// Where the picture begins in the stream (the library seeks from there),
// and the first write error's number.
struct StreamAt {
    // Borrowed from the caller; the library callbacks write and seek in it but leave it open.
    FILE* file;
    // The library's offset 0 is this position: with a base of 100, its seek to 8 lands on byte 108
    // of the file.
    off_t base;
    // An errno value, 0 while no write has failed. Later failures do not replace the first.
    int error;
};

// Static because this kind of libtiff handler receives no user pointer. write_tiff_picture clears
// it at the start and reads it at the end, so two TIFF writes must not overlap.
static std::string tiff_error;

// Keeps only the first message, which is nearest to the cause; later ones tend to be consequences.
// Text beyond 511 characters is cut off.
[[gnu::format(printf, 2, 0)]] static void record_tiff_error(const char* module,
                                                            const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    if (tiff_error.empty())
        tiff_error = text;
}

static void ignore_tiff_warning(const char*, const char*, va_list) {}

static tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t size)
{
    return (tmsize_t)fread(buffer, 1, (size_t)size, static_cast<StreamAt*>(handle)->file);
}

// Saves the reason at the moment of failure, since later calls may change errno; EIO stands in
// when errno is 0. The short count tells libtiff that the write failed.
static tmsize_t tiff_write(thandle_t handle, void* buffer, tmsize_t size)
{
    StreamAt* at = static_cast<StreamAt*>(handle);
    size_t written = fwrite(buffer, 1, (size_t)size, at->file);
    if (written != (size_t)size && !at->error)
        at->error = errno ? errno : EIO;
    return (tmsize_t)written;
}

// Only an absolute target needs the base added; offsets from the current position or the end are
// already relative. The answer is always counted from base, because libtiff stores such offsets
// inside the file.
static toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    StreamAt* at = static_cast<StreamAt*>(handle);
    off_t target = (off_t)offset;
    if (whence == SEEK_SET)
        target += at->base;
    if (fseeko(at->file, target, whence) != 0)
        return (toff_t)-1;
    return (toff_t)(ftello(at->file) - at->base);
}

static int tiff_close(thandle_t)
{
    return 0;  // the stream belongs to the command
}

// Measures by seeking to the end, then returns to the old position so that the next write
// continues where it was. Bytes before base are not counted.
static toff_t tiff_size(thandle_t handle)
{
    StreamAt* at = static_cast<StreamAt*>(handle);
    off_t here = ftello(at->file);
    fseeko(at->file, 0, SEEK_END);
    off_t end = ftello(at->file);
    fseeko(at->file, here, SEEK_SET);
    return (toff_t)(end - at->base);
}

// Zero says that no mapping is available, so libtiff falls back on the read callback.
static int tiff_map(thandle_t, void**, toff_t*)
{
    return 0;
}

static void tiff_unmap(thandle_t, void*, toff_t) {}

bool write_tiff_picture(FILE* file, const RgbPicture& picture, std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    StreamAt at{file, ftello(file), 0};
    // ftello gives -1 on a stream without a position; offsets are then counted from 0.
    if (at.base < 0)
        at.base = 0;
    tiff_error.clear();
    // These handlers are global to libtiff, so the old ones are kept and put back near the end. A
    // return added between the two places would have to restore them as well.
    TIFFErrorHandler old_error = TIFFSetErrorHandler(record_tiff_error);
    TIFFErrorHandler old_warning = TIFFSetWarningHandler(ignore_tiff_warning);
    bool ok = false;
    // "m": no memory mapping of a stream
    TIFF* tiff = TIFFClientOpen("image", "wm", &at, tiff_read, tiff_write, tiff_seek, tiff_close,
                                tiff_size, tiff_map, tiff_unmap);
    if (tiff) {
        // TIFFSetField takes variable arguments and cannot convert them, so the casts must give
        // exactly the type the tag expects.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)picture.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)picture.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        // The default strip size is worked out from the bytes in a row, so width, bits and samples
        // must be set before it.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        // libtiff takes a writable row and may alter it while encoding; the copy keeps the
        // caller's pixels unchanged.
        std::vector<unsigned char> line((size_t)picture.width * 3);
        ok = true;
        for (int r = 0; r < picture.height && ok; ++r) {
            memcpy(line.data(), picture.pixels + (size_t)r * line.size(), line.size());
            ok = TIFFWriteScanline(tiff, line.data(), (uint32_t)r, 0) == 1;
        }
        // TIFFClose returns no result, so the flush comes first to have a result to test.
        ok = ok && TIFFFlush(tiff) == 1;
        TIFFClose(tiff);
    }
    // Tested after the close, because closing can still write, and a failure there shows only in
    // these two records.
    ok = ok && tiff_error.empty() && !at.error;
    if (!ok && !stream_failed(file, reason))
        reason = at.error            ? strerror(at.error)
                 : tiff_error.empty() ? "TIFF encoding failed"
                                      : tiff_error;
    TIFFSetErrorHandler(old_error);
    TIFFSetWarningHandler(old_warning);
    return ok && stream_flushed(file, reason);
}

// ---- GIF: giflib with our own colour reduction ----

static int channel_of(uint32_t rgb, int c)
{
    // Channel 0 is red, 1 green, 2 blue: for 0x336699, c = 1 shifts by 8 and gives 0x66.
    return (int)(rgb >> (16 - 8 * c)) & 0xff;
}

// One distinct colour and the number of pixels that have it. The count is 64 bits wide because it
// is multiplied by channel values and doubled below.
struct ColourCount {
    uint32_t rgb;
    uint64_t count;
};

// Median cut over the picture's distinct colours, weighted by their pixel
// counts, without dithering: a picture of at most max_colours colours keeps
// them all exactly; otherwise the box of widest channel range is split at
// its weighted median until there are max_colours boxes, a box is shown by
// the colour that covers at least half of its pixels when there is one (so a
// flat background stays exact) or else by its weighted mean, and every
// colour takes the nearest palette entry.
void quantise_picture(const RgbPicture& picture, int max_colours, std::vector<uint32_t>& palette,
                      std::vector<uint8_t>& indices)
{
    // A negative side counts as 0; a picture without pixels ends with an empty palette and empty
    // indices.
    size_t n = (size_t)std::max(picture.width, 0) * (size_t)std::max(picture.height, 0);
    std::vector<uint32_t> codes(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = picture.pixels + i * 3;
        codes[i] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    // codes keeps the pixel order for the last loop, while this copy is sorted so that equal
    // colours become neighbours and can be counted in one pass.
    std::vector<uint32_t> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<ColourCount> distinct;
    for (uint32_t code : sorted) {
        if (distinct.empty() || distinct.back().rgb != code)
            distinct.push_back({code, 0});
        ++distinct.back().count;
    }
    sorted.clear();
    sorted.shrink_to_fit();

    // An index is stored in one byte, so 256 entries is the upper limit.
    max_colours = std::clamp(max_colours, 1, 256);
    palette.clear();
    // Palette entry of each distinct colour, parallel to distinct.
    std::vector<int> entry_of(distinct.size());
    if ((int)distinct.size() <= max_colours) {
        for (size_t i = 0; i < distinct.size(); ++i) {
            palette.push_back(distinct[i].rgb);
            entry_of[i] = (int)i;
        }
    } else {
        // The splitting reorders this copy; distinct itself must stay sorted for the binary search
        // at the end.
        std::vector<ColourCount> work = distinct;
        // A half-open range of work. The boxes never overlap, together cover all of work, and none
        // is empty.
        struct Box {
            size_t begin, end;
            int channel, range;  // the widest channel and its extent
        };
        // Finds each channel's extent over the range. The comparison is strict, so on a tie red
        // goes before green and green before blue.
        auto measured = [&](size_t begin, size_t end) {
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            for (size_t i = begin; i < end; ++i)
                for (int c = 0; c < 3; ++c) {
                    low[c] = std::min(low[c], channel_of(work[i].rgb, c));
                    high[c] = std::max(high[c], channel_of(work[i].rgb, c));
                }
            Box box{begin, end, 0, high[0] - low[0]};
            for (int c = 1; c < 3; ++c)
                if (high[c] - low[c] > box.range)
                    box = Box{begin, end, c, high[c] - low[c]};
            return box;
        };
        std::vector<Box> boxes{measured(0, work.size())};
        while ((int)boxes.size() < max_colours) {
            int chosen = -1;
            // A box of one colour cannot be split, so it is passed over however few boxes there
            // are. On equal ranges the earlier box wins, which keeps the result repeatable.
            for (size_t b = 0; b < boxes.size(); ++b)
                if (boxes[b].end - boxes[b].begin >= 2 &&
                    (chosen < 0 || boxes[b].range > boxes[(size_t)chosen].range))
                    chosen = (int)b;
            if (chosen < 0)
                break;
            // A copy, because its slot is overwritten below and push_back may move the vector's
            // storage.
            Box box = boxes[(size_t)chosen];
            // Sorts only this box's part of work, so the ranges of the other boxes stay valid.
            std::sort(work.begin() + (ptrdiff_t)box.begin, work.begin() + (ptrdiff_t)box.end,
                      [&](const ColourCount& a, const ColourCount& b) {
                          return channel_of(a.rgb, box.channel) < channel_of(b.rgb, box.channel);
                      });
            uint64_t total = 0, below = 0;
            for (size_t i = box.begin; i < box.end; ++i)
                total += work[i].count;
            // The cut stays between begin + 1 and end - 1, so both halves hold a colour. Counts 1,
            // 5, 2, 2 total 10: after the second, 2 * 6 >= 10, so the cut follows it. With 1, 1, 8
            // the half is never reached and the loop ends with the cut before the last.
            size_t cut = box.begin + 1;
            for (size_t i = box.begin; i < box.end - 1; ++i) {
                below += work[i].count;
                cut = i + 1;
                if (2 * below >= total)
                    break;
            }
            boxes[(size_t)chosen] = measured(box.begin, cut);
            boxes.push_back(measured(cut, box.end));
        }
        for (const Box& box : boxes) {
            uint64_t total = 0, sum[3] = {0, 0, 0};
            const ColourCount* largest = &work[box.begin];
            for (size_t i = box.begin; i < box.end; ++i) {
                total += work[i].count;
                for (int c = 0; c < 3; ++c)
                    sum[c] += work[i].count * (uint64_t)channel_of(work[i].rgb, c);
                if (work[i].count > largest->count)
                    largest = &work[i];
            }
            // A colour with 60 of a box's 100 pixels is kept exactly; if the largest has 40, the
            // mean is used.
            if (2 * largest->count >= total) {
                palette.push_back(largest->rgb);
                continue;
            }
            // Adding total / 2 rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
            // The shifts pack red first, as in the codes.
            uint32_t mean = 0;
            for (int c = 0; c < 3; ++c)
                mean = mean << 8 | (uint32_t)((sum[c] + total / 2) / total);
            palette.push_back(mean);
        }
        // Searches the whole palette by squared distance, since the nearest entry may come from a
        // box other than the colour's own. The first of equally near entries is taken.
        for (size_t i = 0; i < distinct.size(); ++i) {
            int best = 0;
            long best_distance = -1;
            for (size_t e = 0; e < palette.size(); ++e) {
                long distance = 0;
                for (int c = 0; c < 3; ++c) {
                    long d = channel_of(distinct[i].rgb, c) - channel_of(palette[e], c);
                    distance += d * d;
                }
                if (best_distance < 0 || distance < best_distance) {
                    best = (int)e;
                    best_distance = distance;
                }
            }
            entry_of[i] = best;
        }
    }

    // Orders a counted colour against a bare code. Each code came from the picture, so the search
    // lands on its exact match and never on the end.
    auto below = [](const ColourCount& a, uint32_t code) { return a.rgb < code; };
    indices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        auto at = std::lower_bound(distinct.begin(), distinct.end(), codes[i], below);
        indices[i] = (uint8_t)entry_of[(size_t)(at - distinct.begin())];
    }
}

// UserData is the stream given to EGifOpen. A count below length tells giflib that the write
// failed.
static int gif_write(GifFileType* gif, const GifByteType* bytes, int length)
{
    return (int)fwrite(bytes, 1, (size_t)length, static_cast<FILE*>(gif->UserData));
}

bool write_gif_picture(FILE* file, const RgbPicture& picture, std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    // GIF stores each side in 16 bits.
    if (picture.width > 65535 || picture.height > 65535) {
        reason = "picture too large for GIF";
        return false;
    }
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
    // The reduction holds several arrays as long as the picture; running out of memory there
    // becomes an ordinary failure with a reason.
    try {
        quantise_picture(picture, 256, palette, indices);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        return false;
    }
    // A palette of 5 colours needs 3 bits and a table of 8, one of 200 needs 8 bits and 256, and a
    // single colour still takes 1 bit and 2.
    int bits = 1;  // a colour table holds a power of two entries, at least two
    while ((1 << bits) < (int)palette.size())
        ++bits;
    // Table slots beyond the palette stay black; no index refers to them.
    GifColorType colours[256];
    memset(colours, 0, sizeof colours);
    for (size_t e = 0; e < palette.size(); ++e)
        colours[e] = GifColorType{(GifByteType)(palette[e] >> 16),
                                  (GifByteType)(palette[e] >> 8), (GifByteType)palette[e]};
    // giflib accepts only a power of two here. The map remains ours and is freed on every path
    // below.
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    int error = 0;
    GifFileType* gif = map ? EGifOpen(file, gif_write, &error) : nullptr;
    if (!gif) {
        reason = map ? GifErrorString(error) : "out of memory";
        GifFreeMapObject(map);
        return false;
    }
    // The order is fixed by the format: screen with the global colour table, image header, then
    // rows from the top. The null means no local table, so the indices refer to the global one.
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) ==
                  GIF_OK;
    for (int r = 0; r < picture.height && ok; ++r)
        ok = EGifPutLine(gif, indices.data() + (size_t)r * picture.width, picture.width) ==
             GIF_OK;
    // Read now, because closing frees gif together with its error number.
    if (!ok)
        error = gif->Error;
    int close_error = 0;
    // Closing writes the end of the file, so its failure fails the picture too, but it does not
    // replace an earlier error.
    if (EGifCloseFile(gif, &close_error) != GIF_OK && ok) {  // frees gif either way
        ok = false;
        error = close_error;
    }
    GifFreeMapObject(map);
    if (!ok) {
        const char* text = GifErrorString(error);
        if (!stream_failed(file, reason))
            reason = text ? text : "GIF encoding failed";
        return false;
    }
    return stream_flushed(file, reason);
}

// ---- JPEG 2000: openjpeg, lossless, into the stream ----

static void record_opj_error(const char* message, void* client)
{
    std::string* reason = static_cast<std::string*>(client);
    // Keeps the first message only and strips the trailing newlines, so that it can stand as a
    // reason.
    if (reason->empty()) {
        *reason = message;
        while (!reason->empty() && reason->back() == '\n')
            reason->pop_back();
    }
}

static void ignore_opj_message(const char*, void*) {}

// openjpeg takes -1 as failure, so a partial write is not returned as a short count.
static OPJ_SIZE_T opj_write(void* buffer, OPJ_SIZE_T size, void* user)
{
    StreamAt* at = static_cast<StreamAt*>(user);
    size_t written = fwrite(buffer, 1, size, at->file);
    if (written == size)
        return size;
    if (!at->error)
        at->error = errno ? errno : EIO;
    return (OPJ_SIZE_T)-1;
}

// Moves forward from the current position, so base plays no part, unlike in the absolute seek
// below.
static OPJ_OFF_T opj_skip(OPJ_OFF_T size, void* user)
{
    StreamAt* at = static_cast<StreamAt*>(user);
    return fseeko(at->file, (off_t)size, SEEK_CUR) == 0 ? size : -1;
}

static OPJ_BOOL opj_seek(OPJ_OFF_T position, void* user)
{
    StreamAt* at = static_cast<StreamAt*>(user);
    return fseeko(at->file, at->base + (off_t)position, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

bool write_jp2_picture(FILE* file, const RgbPicture& picture, std::string& reason)
{
    if (!picture_has_pixels(picture, reason))
        return false;
    opj_image_cmptparm_t components[3];
    memset(components, 0, sizeof components);
    // Three full-size planes of unsigned 8-bit samples; a step of 1 both ways means that no
    // channel is subsampled.
    for (opj_image_cmptparm_t& c : components) {
        c.dx = c.dy = 1;
        c.w = (OPJ_UINT32)picture.width;
        c.h = (OPJ_UINT32)picture.height;
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (!image) {
        reason = "out of memory";
        return false;
    }
    image->x0 = image->y0 = 0;
    image->x1 = (OPJ_UINT32)picture.width;
    image->y1 = (OPJ_UINT32)picture.height;
    // openjpeg wants one plane of integers per channel, so the interleaved bytes are spread over
    // three arrays.
    size_t n = (size_t)picture.width * picture.height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            image->comps[c].data[i] = picture.pixels[i * 3 + c];

    opj_cparameters_t parameters;
    // Fills the whole structure first; the lines below change only what differs from the defaults.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;  // one layer at rate 0: reversible, lossless
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;
    // Every resolution level halves the picture; the smallest must keep a pixel.
    int levels = 1;
    // A shorter side of 5 goes 5, 2, 1 and gives 3 levels; a side of 100 stops at the limit of 6.
    for (int side = std::min(picture.width, picture.height); side >= 2 && levels < 6; side /= 2)
        ++levels;
    parameters.numresolution = levels;

    std::string error;
    StreamAt at{file, ftello(file), 0};
    if (at.base < 0)
        at.base = 0;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    // OPJ_FALSE makes it an output stream.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec && stream;
    if (ok) {
        // Installed before the setup so that its complaints are caught as well.
        opj_set_error_handler(codec, record_opj_error, &error);
        opj_set_warning_handler(codec, ignore_opj_message, nullptr);
        opj_set_info_handler(codec, ignore_opj_message, nullptr);
        // The null is the function to free the user data: at lives on this stack frame and must
        // outlast the stream.
        opj_stream_set_user_data(stream, &at, nullptr);
        opj_stream_set_write_function(stream, opj_write);
        opj_stream_set_skip_function(stream, opj_skip);
        opj_stream_set_seek_function(stream, opj_seek);
        // Each step needs the one before it, and the first failure skips the rest. The last step
        // completes the file, so its result counts too.
        ok = opj_setup_encoder(codec, &parameters, image) &&
             opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
             opj_end_compress(codec, stream);
    }
    // Either object may be null if its creation failed. Everything is released here, before the
    // result is looked at, so that success and failure share one path.
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    // The stream's own error is named first, then the write error caught in the callback, then
    // openjpeg's message.
    if (!ok) {
        if (!stream_failed(file, reason))
            reason = at.error         ? strerror(at.error)
                     : !error.empty() ? error
                                      : "JPEG 2000 encoding failed";
        return false;
    }
    return stream_flushed(file, reason);
}

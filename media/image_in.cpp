// The picture readers: PNM and PAM headers of text lines, PIX and MATTE
// run-length rows, each into a new RGB or RGBA buffer.
#include "media/image_in.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/script_flow.h"
#include "runtime/util.h"

// Decodes PNM, PAM, PIX and MATTE pictures into heap buffers of RGB bytes or packed RGBA words. A
// loader opens the file, has the header parsed and checked, takes zeroed memory and then reads row
// by row until the height is reached or the data ends. Text headers pass through one static line
// buffer, so two headers cannot be parsed at the same time. A file that ends early still yields a
// picture, with the unread pixels left at 0; a refused header or failed allocation yields null and
// leaves the caller's sizes unset. The two keyed loaders share one row loop and differ in how a
// row is fetched.
constexpr bool little_endian = std::endian::native == std::endian::little;
// Chosen so that a packed word lies in memory as the bytes red, green, blue, alpha on either byte
// order. The four shifts must stay a matched set.
int red_shift = little_endian ? 0 : 24;
int green_shift = little_endian ? 8 : 16;
int blue_shift = little_endian ? 16 : 8;
int alpha_shift = little_endian ? 24 : 0;

// May stay null. A nonzero answer makes load_pam keep the colours of an RGB picture even while
// anaglyph drawing is on.
int (*image_anaglyph_texture_hook)() = nullptr;

// One kept header line at a time: the limit, a terminator, one more to
// tell a line over the limit.
static char header_line[IMAGE_HEADER_LINE_LIMIT + 2];

static uint32_t pack_rgba(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Widened to 32 unsigned bits before the shift, so a value of 255 moved up by 24 does not run
    // into an int's sign bit. On a little-endian machine (255, 128, 0, 255) becomes 0xFF0080FF.
    return (uint32_t)r << red_shift | (uint32_t)g << green_shift | (uint32_t)b << blue_shift |
           (uint32_t)a << alpha_shift;
}

static bool size_acceptable(int width, int height)
{
    // Refuses zero and negative sizes too, which lets the loaders cast width and height to size_t
    // for their buffer sizes.
    return width >= 1 && width <= IMAGE_SIZE_LIMIT && height >= 1 && height <= IMAGE_SIZE_LIMIT;
}

// ---- header lines ----

// The next line that is neither a comment nor empty, into header_line, tabs
// as blanks and ended at its first carriage return. Lines are read whole,
// so a long comment never spills into the next line. False after the
// complaint at the end of the file or for a kept line over the limit.
static bool read_header_line(FILE* file)
{
    for (;;) {
        int c = fgetc(file);
        if (c == EOF) {
            print_error("!end of file before end of data");
            return false;
        }
        // An empty line is passed over here, before a length or a comment mark is looked at.
        if (c == '\n')
            continue;
        // Just a # in the first column makes a comment; one further along is part of the line.
        bool skipped = c == '#';
        bool ended = false;  // at a carriage return: the rest is not kept
        int length = 0;
        for (; c != EOF && c != '\n'; c = fgetc(file)) {
            if (skipped || ended)
                continue;
            if (c == '\r') {
                ended = true;
                continue;
            }
            // Characters are stored up to index IMAGE_HEADER_LINE_LIMIT, while the length goes on
            // counting. This keeps the write inside the buffer and still lets the test below see
            // that the line was too long.
            if (length <= IMAGE_HEADER_LINE_LIMIT)
                header_line[length] = c == '\t' ? ' ' : (char)c;
            ++length;
        }
        // Tested before the length, so a comment may be longer than the limit.
        if (skipped)
            continue;
        if (length > IMAGE_HEADER_LINE_LIMIT) {
            print_error("!header line longer than %d characters", IMAGE_HEADER_LINE_LIMIT);
            return false;
        }
        header_line[length] = 0;
        return true;
    }
}

// A decimal integer after optional blanks, kept within int range; p moves
// past it. False when no digit is there.
static bool scan_decimal(const char*& p, int* value)
{
    while (*p == ' ')
        ++p;
    // Works on a copy of the pointer, so p stays on the sign when no digit follows it; blanks
    // before it have already been passed.
    const char* q = p;
    bool negative = *q == '-';
    if (*q == '-' || *q == '+')
        ++q;
    if (*q < '0' || *q > '9')
        return false;
    long long v = 0;
    // Once v is above INT_MAX further digits are read but not added, so the long long cannot
    // overflow and p still ends up behind the whole number.
    for (; *q >= '0' && *q <= '9'; ++q)
        if (v <= INT_MAX)
            v = v * 10 + (*q - '0');
    // The clamp comes before the sign, so the range is -INT_MAX to INT_MAX: 99999999999 gives
    // 2147483647, and with a minus -2147483647.
    if (v > INT_MAX)
        v = INT_MAX;
    *value = (int)(negative ? -v : v);
    p = q;
    return true;
}

// The integers of a line that holds only integers, blanks between; the
// count, or -1 when something else is there or more than max are.
static int scan_integers(const char* line, int* values, int max)
{
    // Takes one number per turn and wants a blank or the end behind it: "640 480" gives 2,
    // "640x480" gives -1, and an empty line gives 0.
    const char* p = line;
    int count = 0;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return count;
        // The count is tested first, so a surplus number is refused before it could be stored past
        // the end of values.
        if (count == max || !scan_decimal(p, &values[count]) || (*p && *p != ' '))
            return -1;
        ++count;
    }
}

// ---- PBM, PGM and PPM ----

static int read_pnm_header_from(FILE* file, const char* path, int* width_out, int* height_out,
                                int* kind_out)
{
    if (!read_header_line(file))
        return 0;
    // The two characters are enough; other text on this line is ignored. The digit is kept as a
    // character, so kinds are compared with '4', '5' and '6'.
    if (header_line[0] != 'P' || header_line[1] < '4' || header_line[1] > '6') {
        print_error_s("file `%s' not a PBM, PGM or PPM file", path);
        return 0;
    }
    int kind = header_line[1];
    if (!read_header_line(file))
        return 0;
    int size[2] = {0, 0};
    int count = scan_integers(header_line, size, 2);
    // Width and height may stand on one line or on two. In the second form the next line must hold
    // a single integer, which goes into size[1].
    if (count == 1) {
        if (!read_header_line(file))
            return 0;
        count = scan_integers(header_line, &size[1], 1) == 1 ? 2 : -1;
    }
    if (count != 2) {
        print_error("!Something horrible has happened!");
        return 0;
    }
    // A P4 bitmap has no maximum line, so reading one would swallow pixel data.
    if (kind != '4') {
        if (!read_header_line(file))
            return 0;
        int maximum = 0;
        // A maximum above 255 would mean two bytes a sample, and the row readers count on one.
        if (scan_integers(header_line, &maximum, 1) != 1 || maximum < 1 || maximum > 255) {
            print_error("!Can handle only raw (binary) PPM or PGM files.");
            return 0;
        }
    }
    // Checked last, with the whole header read, and before the results are handed out.
    if (!size_acceptable(size[0], size[1])) {
        print_message("unacceptable size of (%d, %d) for image, aborting load\n", size[0], size[1]);
        return 0;
    }
    *width_out = size[0];
    *height_out = size[1];
    *kind_out = kind;
    return 1;
}

// Leaves the file open at the first pixel byte. It also stays open when the header is refused, so
// the caller has to close it on failure as well as on success.
int read_pnm_header(FILE** file_out, const char* path, int* width_out, int* height_out,
                    int* kind_out)
{
    *file_out = nullptr;
    if (!open_regular_in_path(path, "rb", file_out))
        return 0;
    return read_pnm_header_from(*file_out, path, width_out, height_out, kind_out);
}

static void close_image_file(FILE* file)
{
    // Accepts null because the callers use it after a failed read_pnm_header without knowing
    // whether the file was opened.
    if (file)
        fclose(file);
}

// Bytes of one row: short at the end of the file, the rest left as it was.
static size_t read_row(FILE* file, unsigned char* row, size_t bytes)
{
    return fread(row, 1, bytes, file);
}

// Reads P5 and P6 into three bytes a pixel. The caller owns the result, which comes from calloc
// and is released with free.
RgbImage load_pnm(const char* path, int* width_out, int* height_out)
{
    FILE* file = nullptr;
    int w = 0, h = 0, kind = 0;
    if (!read_pnm_header(&file, path, &w, &h, &kind)) {
        close_image_file(file);
        return nullptr;
    }
    // The header reader lets P4 through, so the kind has to be checked again before rows of whole
    // bytes are read.
    if (kind != '5' && kind != '6') {
        print_error("!Can handle only raw (binary) PPM or PGM files.");
        close_image_file(file);
        return nullptr;
    }
    size_t row_bytes = (size_t)w * 3;
    // Zeroed, so the rows a short file does not reach are black instead of stray memory.
    auto image = (unsigned char*)calloc((size_t)h, row_bytes);
    // Grey samples need a row of their own because each one is spread over three bytes; P6 rows
    // are read straight into the picture.
    auto grey = kind == '5' ? (unsigned char*)malloc((size_t)w) : nullptr;
    if (!image || (kind == '5' && !grey)) {
        print_error("!can't get memory for image");
        free(image);
        free(grey);
        close_image_file(file);
        return nullptr;
    }
    for (int r = 0; r < h; ++r) {
        if (kind == '6') {
            // The first row of the file goes to the end of the buffer: with h 3, rows 0, 1 and 2
            // land at 2, 1 and 0. A partial row keeps the bytes that were read.
            if (read_row(file, image + (size_t)(h - 1 - r) * row_bytes, row_bytes) < row_bytes)
                break;
            continue;
        }
        size_t got = read_row(file, grey, (size_t)w);
        unsigned char* out = image + (size_t)r * row_bytes;
        // Runs over the samples actually read, so leftovers of the row before are not copied when
        // the file ends inside this one.
        for (size_t i = 0; i < got; ++i)
            out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grey[i];
        if (got < (size_t)w)
            break;
    }
    free(grey);
    close_image_file(file);
    *width_out = w;
    *height_out = h;
    if (params.verbose)
        print_message("file of size %dx%d read.\n", w, h);
    return image;
}

// Stores one row of RGB pixels as RGBA words, keyed pixels with alpha 0;
// the number keyed.
static int store_keyed_row(uint32_t* out, const unsigned char* rgb, size_t pixels,
                           const unsigned char key[3], int keyed)
{
    int transparent = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = rgb + 3 * i;
        // All three channels must match exactly. With keyed 0 no pixel is clear and the key is
        // ignored.
        bool clear = keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
        transparent += clear;
        // A keyed pixel keeps its colour and loses just its alpha.
        out[i] = pack_rgba(p[0], p[1], p[2], clear ? 0 : 255);
    }
    return transparent;
}

// Rows of RGB pixels into a new RGBA buffer, bottom-up, pixels of the key
// colour clear. next_row fills a row and gives the pixels it filled, fewer
// at the end of the file, where reading stops. Closes the file.
template <class NextRow>
static RgbaImage read_keyed_rows(FILE* file, int w, int h, const unsigned char key[3], int keyed,
                                 int* width_out, int* height_out, NextRow next_row)
{
    // Zeroed words are black with alpha 0, so rows missing from the file come out transparent.
    // They are not part of the count of transparent pixels.
    auto image = (uint32_t*)calloc((size_t)w * h, sizeof(uint32_t));
    auto row = (unsigned char*)malloc((size_t)w * 3);
    if (!image || !row) {
        print_error("!can't get memory for image");
        free(image);
        free(row);
        // The file is closed on this path too, so a caller must not touch it after the call
        // whatever comes back.
        fclose(file);
        return nullptr;
    }
    int transparent = 0;
    for (int r = 0; r < h; ++r) {
        size_t got = next_row(row);
        // The row buffer is reused, which is why the number of pixels filled is passed on and not
        // the width.
        transparent += store_keyed_row(image + (size_t)(h - 1 - r) * w, row, got, key, keyed);
        if (got < (size_t)w)
            break;
    }
    free(row);
    fclose(file);
    *width_out = w;
    *height_out = h;
    if (params.verbose)
        print_message("file of size %dx%d read (%d trans).\n", w, h, transparent);
    return image;
}

RgbaImage load_ppm_keyed(const char* path, int* width_out, int* height_out, unsigned char key_red,
                         unsigned char key_green, unsigned char key_blue, int keyed)
{
    FILE* file = nullptr;
    int w = 0, h = 0, kind = 0;
    if (!read_pnm_header(&file, path, &w, &h, &kind)) {
        close_image_file(file);
        return nullptr;
    }
    // Grey files are refused here, although load_pnm takes them, because the row reader below
    // expects three bytes a pixel.
    if (kind != '6') {
        print_error("!Can handle only raw (binary) PPM files.");
        close_image_file(file);
        return nullptr;
    }
    const unsigned char key[3] = {key_red, key_green, key_blue};
    // Dividing by 3 drops a pixel that was cut in the middle: 8 bytes read count as 2 pixels. The
    // file now belongs to read_keyed_rows.
    return read_keyed_rows(file, w, h, key, keyed, width_out, height_out,
                           [&](unsigned char* row) { return read_row(file, row, (size_t)w * 3) / 3; });
}

// ---- PIX and MATTE ----

namespace {
// Filled by open_pix_matte; decode_pix_row needs the colour flag to know how long a run record is.
struct PixHeader {
    int width, height;
    bool colour;  // 24-bit PIX, else 8-bit MATTE
};
}  // namespace

// Opens the file and reads its ten header bytes; null after the complaint.
static FILE* open_pix_matte(const char* path, PixHeader& header)
{
    FILE* file = nullptr;
    if (!open_regular_in_path(path, "rb", &file)) {
        print_error("!can't open file `%s'", path);
        return nullptr;
    }
    unsigned char bytes[10];
    // Stays 0 when fewer than ten bytes could be read, so a short file fails the same test as one
    // with another depth.
    int bits = 0;
    if (fread(bytes, 1, sizeof bytes, file) == sizeof bytes)
        bits = bytes[8] << 8 | bytes[9];
    if (bits != 24 && bits != 8) {
        print_error("!file `%s' is not a PIX or MATTE file", path);
        fclose(file);
        return nullptr;
    }
    // Numbers are stored high byte first: 1 and 64 make 1 * 256 + 64 = 320. The cast to 16 signed
    // bits turns values from 32768 up negative, and size_acceptable then refuses them.
    header.width = (int16_t)(bytes[0] << 8 | bytes[1]);
    header.height = (int16_t)(bytes[2] << 8 | bytes[3]);
    header.colour = bits == 24;
    print_message_text(header.colour ? "Image is 24-bit PIX.\n" : "Image is 8-bit MATTE.\n");
    // Must hold before the callers compute their buffer sizes from the header.
    if (!size_acceptable(header.width, header.height)) {
        print_message("unacceptable size of (%d, %d) for image, aborting load\n", header.width,
                      header.height);
        fclose(file);
        return nullptr;
    }
    return file;
}

// Decodes one row of runs into width RGB pixels; a run past the row's end
// is cut there. The pixels covered: fewer than width at the end of the file.
static int decode_pix_row(FILE* file, bool colour, unsigned char* rgb, int width)
{
    int done = 0;
    while (done < width) {
        unsigned char run[4];
        // A colour record is a count, then blue, green and red; a matte record is a count and one
        // value that serves for all three channels.
        size_t run_bytes = colour ? 4 : 2;
        // A record cut off by the end of the file is dropped whole, and the pixels decoded so far
        // are reported.
        if (fread(run, 1, run_bytes, file) < run_bytes)
            return done;
        unsigned char red = colour ? run[3] : run[1];
        unsigned char green = colour ? run[2] : run[1];
        unsigned char blue = run[1];
        // Both limits are needed. In a row of 5, runs of 3 and 4 fill 3 and 2 pixels, and the
        // other 2 are discarded, so the next row starts with a fresh record. A count of 0 covers
        // nothing and the next record is read.
        for (int n = run[0]; n > 0 && done < width; --n, ++done) {
            rgb[3 * done] = red;
            rgb[3 * done + 1] = green;
            rgb[3 * done + 2] = blue;
        }
    }
    return done;
}

RgbImage load_pix_matte(const char* path, int* width_out, int* height_out)
{
    PixHeader header{};
    FILE* file = open_pix_matte(path, header);
    if (!file)
        return nullptr;
    // The casts make the products size_t, so they are not computed in int.
    size_t row_bytes = (size_t)header.width * 3;
    auto image = (unsigned char*)calloc((size_t)header.height, row_bytes);
    if (!image) {
        print_error("!can't get memory for image");
        fclose(file);
        return nullptr;
    }
    // Decodes directly into the picture without a row buffer. A row that comes back short means
    // the data has ended, so later rows stay 0.
    for (int r = 0; r < header.height; ++r)
        if (decode_pix_row(file, header.colour, image + (size_t)r * row_bytes, header.width) <
            header.width)
            break;
    fclose(file);
    *width_out = header.width;
    *height_out = header.height;
    if (params.verbose)
        print_message("file of size %dx%d read (%d trans).\n", header.width, header.height, 0);
    return image;
}

// Expands the runs to RGB in the row buffer first, so the key is compared pixel by pixel and a run
// of the key colour becomes clear as a whole.
RgbaImage load_pix_matte_keyed(const char* path, int* width_out, int* height_out,
                               unsigned char key_red, unsigned char key_green,
                               unsigned char key_blue, int keyed)
{
    PixHeader header{};
    FILE* file = open_pix_matte(path, header);
    if (!file)
        return nullptr;
    int w = header.width;
    const unsigned char key[3] = {key_red, key_green, key_blue};
    return read_keyed_rows(file, w, header.height, key, keyed, width_out, height_out,
                           [&](unsigned char* row) {
                               // The count is already in pixels here, unlike the byte count of the
                               // PPM reader, so it is passed on undivided.
                               return (size_t)decode_pix_row(file, header.colour, row, w);
                           });
}

// ---- PAM ----

namespace {
// The values index pam_depth and are printed by load_pam, so a new type needs an entry at the same
// position there.
enum PamType { PAM_NONE = 0, PAM_GRAYSCALE = 1, PAM_RGB = 2, PAM_RGBA = 3,
               PAM_GRAYSCALE_ALPHA = 4, PAM_SLIDE = 5 };

struct PamHeader {
    // Zero stands for an entry the header did not give; load_pam refuses a header in which one of
    // these is still 0.
    int width = 0, height = 0, depth = 0, maxval = 0;
    int type = PAM_NONE;
};

// Pairs a complete header line with a type; two lines may lead to the same type, as RGBA and
// RGB_ALPHA do.
struct TupleTypeRow {
    const char* line;
    int type;
};
}  // namespace

// Compared whole, in this order.
static constexpr TupleTypeRow tuple_types[] = {
    {"TUPLTYPE RGB", PAM_RGB},
    {"TUPLTYPE GRAYSCALE", PAM_GRAYSCALE},
    {"TUPLTYPE GRAYSCALE_ALPHA", PAM_GRAYSCALE_ALPHA},
    {"TUPLTYPE RGBA", PAM_RGBA},
    {"TUPLTYPE RGB_ALPHA", PAM_RGBA},
    {"TUPLTYPE SLIDE", PAM_SLIDE},
};

// Bytes a pixel, indexed by type; the DEPTH a type must be given with.
static constexpr int pam_depth[] = {0, 1, 3, 4, 2, 1};

// "WIDTH 12": the number after the keyword, or the value left as it was.
static void scan_pam_value(const char* keyword, int* value)
{
    size_t n = strlen(keyword);
    // This place is read only after the keyword has matched, when it lies inside the line. The
    // blank is required, so "WIDTHS 12" is not taken for a width.
    const char* p = header_line + n;
    if (strncmp(header_line, keyword, n) == 0 && *p == ' ')
        scan_decimal(p, value);
}

// Collects the entries in whatever order they come; a repeated entry that can be read replaces the
// one before. Whether the set is complete and consistent is left to load_pam.
static bool read_pam_header(FILE* file, PamHeader& h)
{
    if (!read_header_line(file))
        return false;
    if (strncmp(header_line, "P7", 2) != 0) {
        print_error("!not a PAM file");
        return false;
    }
    for (;;) {
        if (!read_header_line(file))
            return false;
        // The first letter picks the entry, and the full keyword is compared afterwards. A
        // misspelt one such as "WIDHT 12" is passed over and leaves its value at 0, while a line
        // with another first letter ends the reading.
        switch (header_line[0]) {
        case 'W': scan_pam_value("WIDTH", &h.width); break;
        case 'H': scan_pam_value("HEIGHT", &h.height); break;
        case 'D': scan_pam_value("DEPTH", &h.depth); break;
        case 'M': scan_pam_value("MAXVAL", &h.maxval); break;
        case 'T':
            for (const TupleTypeRow& row : tuple_types)
                if (strcmp(header_line, row.line) == 0) {
                    // The break leaves just the loop over the table. An unknown tuple type changes
                    // nothing, so without a known one the type stays PAM_NONE.
                    h.type = row.type;
                    break;
                }
            break;
        // Any line that starts with E ends the header; the file then stands at the first pixel
        // byte.
        case 'E': return true;
        default:
            print_error("!unknown header entry `%s'", header_line);
            return false;
        }
    }
}

static unsigned char clamped_alpha(double a)
{
    // Written as a negated test so that a NaN also gives 0 and does not reach the conversion.
    if (!(a > 0))
        return 0;
    // Values of 255 and more are cut before rounding: alpha 200 with factor 0.5 gives 100, with
    // factor 2 it gives 255.
    return a >= 255 ? 255 : (unsigned char)round_to_int(a);
}

static uint32_t pam_pixel(const unsigned char* s, int type, int grey_alpha, double alpha_factor,
                          bool grey)
{
    // The cases that return here ignore alpha_factor and grey; the two colour types go on to the
    // code below.
    switch (type) {
    case PAM_GRAYSCALE:
        // The grey value is kept and darkness becomes opacity: sample 0 is opaque black, 255 is
        // fully clear.
        if (grey_alpha)
            return pack_rgba(s[0], s[0], s[0], 255 - s[0]);
        [[fallthrough]];
    case PAM_SLIDE: {
        // The inverted sample fills all four channels: 0 becomes opaque white, 255 becomes 0
        // throughout. SLIDE comes here whatever grey_alpha says.
        unsigned v = 255 - s[0];
        return pack_rgba(v, v, v, v);
    }
    case PAM_GRAYSCALE_ALPHA: return pack_rgba(s[0], s[0], s[0], s[1]);
    default: break;
    }
    // The type is tested first because an RGB pixel has no fourth byte; it counts as opaque before
    // the factor is applied.
    unsigned char a = clamped_alpha((type == PAM_RGBA ? s[3] : 255) * alpha_factor);
    if (grey) {
        // A plain average in whole numbers: 10, 20 and 31 give 61 / 3 = 20.
        unsigned v = (s[0] + s[1] + s[2]) / 3;
        return pack_rgba(v, v, v, a);
    }
    return pack_rgba(s[0], s[1], s[2], a);
}

// Decodes one PAM file, with grey_alpha and alpha_factor deciding how samples become opacity. The
// caller owns the buffer and releases it with free.
RgbaImage load_pam(const char* path, int* width_out, int* height_out, int grey_alpha,
                   double alpha_factor)
{
    FILE* file = nullptr;
    if (!open_regular_in_path(path, "rb", &file))
        return nullptr;
    PamHeader h;
    if (!read_pam_header(file, h)) {
        fclose(file);
        return nullptr;
    }
    // The type is tested before it is used as an index. The depth must agree with it because
    // pam_pixel reads as many bytes as the type implies, and a smaller depth would take it past
    // the end of the row.
    if (h.width < 1 || h.height < 1 || h.maxval < 1 || h.maxval > 255 || h.type == PAM_NONE ||
        h.depth != pam_depth[h.type]) {
        print_error("!can't understand header information");
        fclose(file);
        return nullptr;
    }
    if (h.width > IMAGE_SIZE_LIMIT || h.height > IMAGE_SIZE_LIMIT) {
        print_error("!image too large");
        fclose(file);
        return nullptr;
    }
    size_t row_bytes = (size_t)h.width * h.depth;
    auto image = (uint32_t*)calloc((size_t)h.width * h.height, sizeof(uint32_t));
    auto row = (unsigned char*)malloc(row_bytes);
    if (!image || !row) {
        print_error("!can't get memory in load_pam ()");
        free(image);
        free(row);
        fclose(file);
        return nullptr;
    }
    print_message("loading %dx%dx%d PAM image of type %d/%d\n", h.width, h.height, h.depth,
                  h.maxval, h.type);
    bool grey = false;
    // Both hooks may be null and are asked once for the whole picture. Colours turn grey when
    // anaglyph drawing is on, unless the texture hook wants them kept; the grey types skip this.
    if (h.type == PAM_RGB || h.type == PAM_RGBA) {
        bool keep_colours = image_anaglyph_texture_hook && image_anaglyph_texture_hook();
        if (keep_colours)
            print_message_text("loading anaglyph texture\n");
        grey = !keep_colours && anaglyph_on_hook && anaglyph_on_hook();
    }
    for (int r = 0; r < h.height; ++r) {
        // Whole pixels only: with depth 4, 10 bytes read count as 2 pixels.
        size_t got = read_row(file, row, row_bytes) / (size_t)h.depth;
        // Fills the buffer from its last row upwards, so the first row of the file ends up at the
        // highest address.
        uint32_t* out = image + (size_t)(h.height - 1 - r) * h.width;
        for (size_t i = 0; i < got; ++i)
            out[i] = pam_pixel(row + i * h.depth, h.type, grey_alpha, alpha_factor, grey);
        if (got < (size_t)h.width)
            break;
    }
    free(row);
    fclose(file);
    *width_out = h.width;
    *height_out = h.height;
    return image;
}

RgbaImage load_pam_file(const char* path, int* width_out, int* height_out)
{
    // Grey pictures take the inverted form of pam_pixel, and the factor 1.0 leaves the file's own
    // alpha unchanged.
    return load_pam(path, width_out, height_out, 0, 1.0);
}

RgbaImage load_pam_texture(const char* path, int* width_out, int* height_out, double alpha_factor)
{
    // The factor scales the opacity of RGB and RGBA pictures; grey and slide pictures come out the
    // same whatever it is.
    return load_pam(path, width_out, height_out, 0, alpha_factor);
}

// Decodes the whole picture, not just the header, so the two sizes are set as by a normal load. A
// file that ends within its pixel rows still counts as loaded.
bool test_load_pam(const char* name, int* width_out, int* height_out)
{
    RgbaImage image = load_pam_file(name, width_out, height_out);
    free(image);
    return image != nullptr;
}

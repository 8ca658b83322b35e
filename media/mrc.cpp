// MRC volume maps: the reader that prints a map's header and pictures its
// middle section, and `mrcout`, which writes the link as a byte map or as a
// PGM picture of the map seen along z.
#include "media/mrc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "media/commands.h"
#include "media/voxels.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Moves volume maps between disk and memory around one shared mrc_header. Reading fills that
// header group by group while printing it, then streams the voxels for their range and mean and
// copies the middle z-section to a PGM picture. Writing goes from cmd_mrcout through
// write_mrc_map, which rasterizes the link into a byte cube and sends out either a projected
// picture or 1024 header bytes followed by the cube. Because the header is shared, the angles,
// axis order, origin and tilt angles of the last map read go into the next map written.
static MrcHeader initial_header()
{
    MrcHeader h{};
    h.alpha = h.beta = h.gamma = 90;
    h.mapc = 1;
    h.mapr = 2;
    h.maps = 3;
    h.creatid = 108;
    // Exactly four bytes with no terminating zero, so cmap can't be printed as a C string;
    // print_field_text copies it first.
    memcpy(h.cmap, "MAP ", 4);
    h.nlabl = 10;
    return h;
}

// A file that ends early leaves a mixture here: the groups already read are new, the rest keep
// their earlier values.
MrcHeader mrc_header = initial_header();
int mrc_size = 200;
// Stored in the cube as one signed byte, hence the -128 to 127 check in cmd_mrcout.
signed char mrc_max_value = 126;
double mrc_squish_multiplier = 10.0;

constexpr int MRC_VERSION = 20140;  // read by current tools at offset 108
// Goes out as nlabl; the other seven of the ten label slots are written as blanks.
constexpr int MRC_LABELS_WRITTEN = 3;

// ---- reading ----

namespace {
// Little-endian fields from a file; after the first short read every later
// read fails too.
struct MrcInput {
    // Borrowed: mrc_read_map opens and closes it.
    FILE* file;
    bool ok = true;

    // At most 80 bytes; out changes only when all of them are read.
    bool bytes(void* out, size_t n)
    {
        // 80 is the size of a label, the longest field read in one call. Reading into this copy
        // first is what keeps a partial read out of the header.
        unsigned char got[80];
        if (ok && fread(got, 1, n, file) == n)
            memcpy(out, got, n);
        else
            ok = false;
        return ok;
    }
    uint32_t u32()
    {
        // Zeroed so that a failed read yields 0 instead of indeterminate bytes; callers learn of
        // the failure from ok.
        unsigned char b[4] = {};
        bytes(b, 4);
        // The top byte is widened to unsigned before the shift, because 128 or more shifted by 24
        // would not fit an int. Bytes C8 00 00 00 give 200.
        return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    }
    int32_t i32() { return (int32_t)u32(); }
    int16_t i16()
    {
        unsigned char b[2] = {};
        bytes(b, 2);
        // The cast restores the sign: bytes FF FF assemble to 65535 and become -1.
        return (int16_t)(b[0] | b[1] << 8);
    }
    float f32()
    {
        uint32_t u = u32();
        float f;
        // Copies the bit pattern, so the host's float must be the same 32-bit format as the
        // file's.
        memcpy(&f, &u, 4);
        return f;
    }
};
}  // namespace

// Up to the first zero byte, at most n characters.
static void print_field_text(const char* bytes, size_t n)
{
    // Header text fields have a fixed width and may lack a zero byte, so the text is copied and
    // terminated here; 81 holds a full 80-byte label.
    char text[81];
    n = std::min(n, sizeof text - 1);
    memcpy(text, bytes, n);
    text[n] = 0;
    print_message("%s", text);
}

// Each field changes only when the whole group was read.
template <class T, T (MrcInput::*read)()>
static bool read_group(MrcInput& in, std::initializer_list<T*> fields)
{
    // Six is the longest group passed in, the tilt angles and the idtype to vd2 shorts; a longer
    // list needs a larger array.
    T values[6];
    for (size_t k = 0; k < fields.size(); ++k)
        values[k] = (in.*read)();
    // One test after the loop is enough, since ok stays false after the first short read.
    if (!in.ok)
        return false;
    size_t k = 0;
    for (T* field : fields)
        *field = values[k++];
    return true;
}

static bool ints(MrcInput& in, std::initializer_list<int32_t*> fields)
{
    return read_group<int32_t, &MrcInput::i32>(in, fields);
}
static bool shorts(MrcInput& in, std::initializer_list<int16_t*> fields)
{
    return read_group<int16_t, &MrcInput::i16>(in, fields);
}
static bool floats(MrcInput& in, std::initializer_list<float*> fields)
{
    return read_group<float, &MrcInput::f32>(in, fields);
}

// Reads and prints the header in file order; false at a short file, with the
// fields read so far kept.
static bool read_mrc_header(MrcInput& in, MrcHeader& h)
{
    // Large enough for both skipped runs, of 30 and 28 bytes.
    unsigned char skipped[30];
    // The order and widths of these reads are the file layout: together they take 1024 bytes, the
    // same as MRC_HEADER_SIZE. Adding, dropping or resizing a field shifts everything after it,
    // and mrc_header_bytes has to change in step.
    if (!ints(in, {&h.nx, &h.ny, &h.nz}))
        return false;
    print_message("nx = %d, ny = %d, nz = %d\n", h.nx, h.ny, h.nz);
    if (!ints(in, {&h.mode}))
        return false;
    print_message("mode = %d\n", h.mode);
    if (!ints(in, {&h.nxstart, &h.nystart, &h.nzstart}))
        return false;
    print_message("nxstart = %d, nystart = %d, nzstart = %d\n", h.nxstart, h.nystart, h.nzstart);
    if (!ints(in, {&h.mx, &h.my, &h.mz}))
        return false;
    print_message("mx = %d, my = %d, mz = %d\n", h.mx, h.my, h.mz);
    if (!floats(in, {&h.xlen, &h.ylen, &h.zlen}))
        return false;
    print_message("xlen = %f, ylen = %f, zlen = %f\n", h.xlen, h.ylen, h.zlen);
    if (!floats(in, {&h.alpha, &h.beta, &h.gamma}))
        return false;
    print_message("alpha = %f, beta = %f, gamma = %f\n", h.alpha, h.beta, h.gamma);
    if (!ints(in, {&h.mapc, &h.mapr, &h.maps}))
        return false;
    print_message("mapc = %d, mapr = %d, maps = %d\n", h.mapc, h.mapr, h.maps);
    if (!floats(in, {&h.amin, &h.amax, &h.amean}))
        return false;
    print_message("amin = %f, amax = %f, amean = %f\n", h.amin, h.amax, h.amean);
    if (!shorts(in, {&h.ispg, &h.nsymbt}))
        return false;
    print_message("ispg = %d, nsymbt = %d\n", h.ispg, h.nsymbt);
    if (!ints(in, {&h.next}))
        return false;
    print_message("next = %d\n", h.next);
    if (!shorts(in, {&h.creatid}))
        return false;
    print_message("creatid = %d\n", h.creatid);
    // Covers offsets 98 to 127, which include the version that the writer puts at 108, so the
    // version is neither printed nor kept.
    if (!in.bytes(skipped, 30))
        return false;
    print_message_text("30 bytes of extra data ignored\n");
    if (!shorts(in, {&h.nint, &h.nreal}))
        return false;
    print_message("nint = %d, nreal = %d\n", h.nint, h.nreal);
    if (!in.bytes(skipped, 28))
        return false;
    print_message_text("28 bytes of extra data ignored\n");
    if (!shorts(in, {&h.idtype, &h.lens, &h.nd1, &h.nd2, &h.vd1, &h.vd2}))
        return false;
    print_message("idtype = %d, lens = %d\nnd1 = %d, nd2 = %d, vd1 = %d, vd2 = %d\n", h.idtype,
                  h.lens, h.nd1, h.nd2, h.vd1, h.vd2);
    float* t = h.tiltangles;
    if (!floats(in, {t, t + 1, t + 2, t + 3, t + 4, t + 5}))
        return false;
    print_message_text("tiltangles:");
    for (float angle : h.tiltangles)
        print_message(" %f", angle);
    print_message_text("\n");
    if (!floats(in, {&h.xorg, &h.yorg, &h.zorg}))
        return false;
    print_message("xorg = %f, yorg = %f, zorg = %f\n", h.xorg, h.yorg, h.zorg);
    if (!in.bytes(h.cmap, 4))
        return false;
    print_message_text("cmap = `");
    print_field_text(h.cmap, 4);
    print_message_text("'\n");
    if (!in.bytes(h.stamp, 4))
        return false;
    // 68 for a map written by this program, whose stamp begins with 0x44.
    print_message("stamp, first byte = %d\n", h.stamp[0]);
    if (!floats(in, {&h.rms}))
        return false;
    print_message("rms = %f\n", h.rms);
    if (!ints(in, {&h.nlabl}))
        return false;
    print_message("nlabl = %d\n", h.nlabl);
    // Ten slots are read whatever nlabl says, because the header has a fixed length and the data
    // position depends on consuming it all.
    for (int i = 0; i < 10; ++i) {
        if (!in.bytes(h.labels[i], 80))
            return false;
        print_message("label [%d] = `", i);
        print_field_text(h.labels[i], 80);
        print_message_text("'\n");
    }
    return true;
}

// The low 8 bits of the integer part; out-of-range and undefined values
// give 0 rather than an undefined conversion.
static unsigned char section_byte(double v)
{
    // The negated comparison also catches NaN, which compares false with everything. The bound
    // lies just under the largest long long, about 9.22e18.
    if (!(std::fabs(v) < 9e18))
        return 0;
    // Truncates towards zero and then wraps instead of clamping: 252.9 gives 252, 300 gives 44 and
    // -1 gives 255.
    return (unsigned char)((long long)v & 0xff);
}

// Factor that spreads low to high over 0 to 252. For 0 to 2 the quotient is 63 and the factor 126,
// so the value 2 becomes 252. An empty, reversed or NaN range gives 0, which turns the section
// black.
static double section_scale(float low, float high)
{
    if (!(high > low))
        return 0;
    float quotient = 126.0f / (high - low);
    return 2.0 * (double)quotient;
}

// The same byte assembly as MrcInput::u32, but from a chunk already in memory.
static float float_from_le(const unsigned char* b)
{
    uint32_t u = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

static void report_short_data()
{
    print_error("!unexpected end of file before end of data");
}

// The sizes are handed out as soon as the header is complete, so they are set even when a later
// check returns false. Both the extended header and the voxels must be fully present, while a
// section picture that can't be created or closed is only reported.
bool mrc_read_map(const char* name, int* nx_out, int* ny_out, int* nz_out)
{
    FILE* file = nullptr;
    if (!open_in_path(name, "rb", &file))
        return false;
    MrcInput in{file};
    MrcHeader& h = mrc_header;
    if (!read_mrc_header(in, h)) {
        print_error("!unexpected end of file in the header of `%s'", name);
        fclose(file);
        return false;
    }
    *nx_out = h.nx;
    *ny_out = h.ny;
    *nz_out = h.nz;
    // Sizes below 1 are refused before multiplying; this also guarantees a nonzero count for the
    // mean at the end.
    bool positive = h.nx >= 1 && h.ny >= 1 && h.nz >= 1;
    // In two steps, so that no product of three large sizes overflows.
    long long count = positive ? (long long)h.nx * h.ny : 0;
    // Two 32-bit sizes multiply to less than 2^62, and the third factor is applied only to a
    // product of at most 2^31. If the first product is already too large, it stays as it is and
    // fails the next test.
    if (count <= MRC_VOXEL_LIMIT)
        count *= h.nz;
    if (!positive || count > MRC_VOXEL_LIMIT) {
        print_error("!bad MRC map size %dx%dx%d", h.nx, h.ny, h.nz);
        fclose(file);
        return false;
    }

    // A relative name, so it goes to the current directory. Without it the map is still read for
    // its statistics, which is why each use of section is guarded.
    FILE* section = fopen("section.pgm", "wb");
    if (!section)
        print_error("!can't create file `section.pgm'");
    else
        fprintf(section, "P5\n%d %d\n255\n", h.nx, h.ny);

    bool result = true;
    float low = 1e12f, high = -1e12f, sum = 0;
    if (h.mode != 0 && h.mode != 2) {
        print_error("!can't handle mode %d", h.mode);
        result = false;
    } else {
        // The extended header holds nothing of ours; it must fit in the file.
        struct stat st;
        // Bytes that follow the fixed header. If the size can't be had this is 0, and then only a
        // map without an extended header passes.
        long long left = fstat(fileno(file), &st) == 0 ? (long long)st.st_size - MRC_HEADER_SIZE : 0;
        // Seeking past the end of a file can succeed, so next is compared with the real size
        // first.
        if (h.next < 0 || h.next > left || fseek(file, h.next, SEEK_CUR) != 0) {
            report_short_data();
            if (section)
                fclose(section);
            fclose(file);
            return false;
        }
        // Kept for the second pass, which seeks back to the middle section.
        long data_start = ftell(file);
        size_t width = h.mode == 0 ? 1 : 4;
        long long plane = (long long)h.nx * h.ny;
        // Integer division picks the upper of two middle sections: 5 sections give index 2, 4 give
        // 2 and 1 gives 0. For a 200-voxel cube the section covers voxels 4000000 to 4039999.
        long long section_first = plane * (h.nz / 2), section_end = section_first + plane;
        double scale = section_scale(h.amin, h.amax);
        // A float map whose header holds no usable range can't be scaled until all values have
        // been seen, so its section waits for a second pass. Mode 0 bytes are copied unscaled and
        // need no range.
        bool own_range = h.mode == 2 && !(h.amax > h.amin);
        // 65536 divides evenly by both voxel widths, giving 65536 bytes or 16384 floats a chunk.
        // Being static, it serves one read at a time.
        static unsigned char chunk[1 << 16];
        long long index = 0;
        while (index < count) {
            size_t want = (size_t)std::min<long long>((count - index), sizeof chunk / width);
            if (fread(chunk, width, want, file) != want) {
                report_short_data();
                if (section)
                    fclose(section);
                fclose(file);
                return false;
            }
            for (size_t k = 0; k < want; ++k, ++index) {
                float v = width == 1 ? (float)(signed char)chunk[k] : float_from_le(chunk + 4 * k);
                // The running bound must stay the first argument: comparisons with NaN are false,
                // so min and max then keep the bound instead of taking the NaN.
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
                if (!section || index < section_first || index >= section_end || own_range)
                    continue;
                // Mode 0 voxels go out as raw bytes, so -1 shows as 255 and -128 as 128. Floats
                // are scaled: with a header range of 0 to 2, the value 1 gives 126.
                unsigned char out = width == 1 ? chunk[k] : section_byte((v - h.amin) * scale);
                fputc(out, section);
            }
        }
        if (section && own_range) {
            // The header gives no range: the section goes by the data's own.
            double own = section_scale(low, high);
            // Four bytes a voxel holds here because own_range implies mode 2.
            long offset = data_start + (long)(section_first * 4);
            unsigned char b[4];
            if (fseek(file, offset, SEEK_SET) == 0)
                for (long long k = 0; k < plane && fread(b, 1, 4, file) == 4; ++k)
                    fputc(section_byte((float_from_le(b) - low) * own), section);
        }
    }
    // Buffered output may fail only at closing, so the result of fclose is what reveals a full
    // disk.
    if (section && fclose(section) != 0)
        print_error("!error writing file `section.pgm'");
    print_message("min = %f, max = %f, mean = %f\n", low, high, sum / (double)count);
    print_message("MRC data read from file `%s'\n", name);
    fclose(file);
    return result;
}

// ---- writing ----

namespace {
// Cursor over a caller's buffer: each call stores at `at` and advances it. Nothing checks the end,
// so the calls must add up to no more than the buffer holds.
struct HeaderBytes {
    unsigned char* p;
    size_t at = 0;
    void u32(uint32_t u)
    {
        // Lowest byte first whatever the host's order: 200 becomes C8 00 00 00.
        for (int k = 0; k < 4; ++k)
            p[at++] = (unsigned char)(u >> 8 * k);
    }
    void i32(int32_t v) { u32((uint32_t)v); }
    void i16(int16_t v)
    {
        p[at++] = (unsigned char)v;
        p[at++] = (unsigned char)((uint16_t)v >> 8);
    }
    void f32(float f)
    {
        uint32_t u;
        memcpy(&u, &f, 4);
        u32(u);
    }
    void raw(const void* bytes, size_t n)
    {
        memcpy(p + at, bytes, n);
        at += n;
    }
    void zeros(size_t n)
    {
        memset(p + at, 0, n);
        at += n;
    }
};

struct VoxelStats {
    float low, high, mean, rms;
};
}  // namespace

// Counts each byte value once over the cube, then derives everything from at most 256 counts, so
// the second loop that needs the mean doesn't touch the voxels again. rms is the deviation from
// the mean: two voxels of -128 and 126 give mean -1 and rms 127.
static VoxelStats signed_byte_stats(const unsigned char* cube, size_t count)
{
    size_t histogram[256] = {};
    for (size_t i = 0; i < count; ++i)
        ++histogram[cube[i]];
    int low = 127, high = -128;
    double sum = 0;
    for (int b = 0; b < 256; ++b)
        if (histogram[b]) {
            // The cube holds raw bytes; the cast reads 0x80 as -128.
            int v = (signed char)b;
            low = std::min(low, v);
            high = std::max(high, v);
            // Without the cast the negative value would be converted to the unsigned type of the
            // count.
            sum += (double)v * histogram[b];
        }
    double mean = count ? sum / count : 0, squares = 0;
    for (int b = 0; b < 256; ++b)
        if (histogram[b]) {
            double d = (signed char)b - mean;
            squares += d * d * histogram[b];
        }
    if (!count)
        low = high = 0;
    return {(float)low, (float)high, (float)mean, (float)std::sqrt(count ? squares / count : 0)};
}

// A label of 80 blanks holding the text and a zero byte, or its first 80 bytes.
static void put_label(char* label, const char* text)
{
    memset(label, ' ', 80);
    size_t n = strlen(text);
    // 79 characters still leave room for the zero byte. A longer text is cut at 80 and has none,
    // as happens to the file name label from 70 characters on.
    if (n >= 80)
        memcpy(label, text, 80);
    else
        memcpy(label, text, n + 1);
}

// Must emit fields in the order read_mrc_header takes them and fill exactly MRC_HEADER_SIZE bytes
// of out. Sizes come from n and the range, mean and rms from the cube; orientation, origin and
// tilt come from mrc_header.
void mrc_header_bytes(unsigned char* out, int n, const unsigned char* cube, const char* name)
{
    const MrcHeader& h = mrc_header;
    VoxelStats stats = signed_byte_stats(cube, (size_t)n * n * n);
    HeaderBytes b{out};
    b.i32(n);
    b.i32(n);
    b.i32(n);
    // Mode 0, signed bytes, matching the cube that follows.
    b.i32(0);
    b.i32(h.nxstart);
    b.i32(h.nystart);
    b.i32(h.nzstart);
    b.i32(n);
    b.i32(n);
    b.i32(n);
    // Cell lengths follow the side instead of mrc_header: 4600 for 200 voxels.
    for (int k = 0; k < 3; ++k)
        b.f32(23.0f * n);
    b.f32(h.alpha);
    b.f32(h.beta);
    b.f32(h.gamma);
    b.i32(h.mapc);
    b.i32(h.mapr);
    b.i32(h.maps);
    b.f32(stats.low);
    b.f32(stats.high);
    b.f32(stats.mean);
    b.i16(h.ispg);
    b.i16(0);  // nsymbt
    // Must be 0 because the voxels start right after the header; mrc_read_map skips this many
    // bytes before reading data.
    b.i32(0);  // next
    b.i16(h.creatid);
    // creatid ends at offset 98, so ten bytes bring the version to 108; the 16 zeros after it
    // reach 128, where nint starts.
    b.zeros(10);
    b.i32(MRC_VERSION);  // at 108
    b.zeros(16);
    b.i16(h.nint);
    b.i16(h.nreal);
    b.zeros(28);
    for (int16_t v : {h.idtype, h.lens, h.nd1, h.nd2, h.vd1, h.vd2})
        b.i16(v);
    for (float angle : h.tiltangles)
        b.f32(angle);
    b.f32(h.xorg);
    b.f32(h.yorg);
    b.f32(h.zorg);
    b.raw(h.cmap, 4);
    const unsigned char stamp[4] = {0x44, 0x44, 0, 0};
    b.raw(stamp, 4);
    b.f32(stats.rms);
    b.i32(MRC_LABELS_WRITTEN);
    char labels[10][80];
    memset(labels, ' ', sizeof labels);
    char text[200];
    snprintf(text, sizeof text, "Filename: %s", name);
    put_label(labels[0], text);
    snprintf(text, sizeof text, "Creator: %s %.4f (build %d%s)", PROGRAM_NAME, VERSION_NUMBER,
             BUILD_NUMBER, BUILD_TAG);
    put_label(labels[1], text);
    char date[64];
    utc_date_text(date, sizeof date);
    snprintf(text, sizeof text, "Creation Date: %s", date);
    put_label(labels[2], text);
    // The labels start at offset 224, and their 800 bytes complete the 1024.
    b.raw(labels, sizeof labels);
}

// The background must be laid down first, since the rasterizer draws into the same cube. Bytes are
// passed unsigned, so 0x80 stands for -128. A side of 200 takes 8000000 bytes.
unsigned char* mrc_rasterize_link(int n, signed char value, unsigned char background)
{
    size_t count = (size_t)n * n * n;
    auto* cube = static_cast<unsigned char*>(malloc(count));
    if (!cube)
        return nullptr;
    memset(cube, background, count);
    rasterize_knot_voxels(cube, n, 33, round_to_int(params.cyl_rad), (unsigned char)value, 10.0);
    return cube;
}

static bool write_all(FILE* file, const void* bytes, size_t n)
{
    return fwrite(bytes, 1, n, file) == n;
}

void write_mrc_map(const char* typed)
{
    int n = mrc_size;
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", typed);
    // Decided before a suffix is added, because the name alone chooses between picture and map.
    bool picture = has_suffix(".pgm", name);
    if (!picture)
        add_suffix(".mrc", name, sizeof name);
    // Keeps the shared header in step with the export; mrc_header_bytes itself takes the sizes
    // from n.
    mrc_header.nx = mrc_header.ny = mrc_header.nz = n;
    mrc_header.mx = mrc_header.my = mrc_header.mz = n;
    FILE* file = nullptr;
    if (!open_in_path(name, "wb", &file))
        return;
    // The picture sums the link alone: a -128 background would clamp every column to black.
    unsigned char* cube = mrc_rasterize_link(n, mrc_max_value, picture ? 0 : 0x80);
    if (!cube) {
        print_error("Can't get memory!");
        fclose(file);
        return;
    }
    bool ok;
    if (picture) {
        // The projected picture is taken from the first n*n bytes of the cube, 40000 of them for a
        // side of 200.
        project_voxels(cube, n, mrc_squish_multiplier);
        ok = fprintf(file, "P5\n%d %d\n255\n", n, n) > 0 && write_all(file, cube, (size_t)n * n);
    } else {
        unsigned char header[MRC_HEADER_SIZE];
        mrc_header_bytes(header, n, cube, name);
        ok = write_all(file, header, sizeof header) && write_all(file, cube, (size_t)n * n * n);
    }
    free(cube);
    // fclose stands first so that the file is closed even when an earlier write failed.
    if (fclose(file) != 0 || !ok) {
        print_error("!error writing file `%s'", name);
        return;
    }
    if (picture)
        print_message("PGM image written to file `%s'\n", name);
    else
        print_message("MRC data of size %dx%dx%d written to file `%s'\n", n, n, n, name);
}

// mrcout [NAME | -size [N] | -max [V] | -smult [F]]
void cmd_mrcout(CommandWords& w)
{
    // Argument words count from 1 but their numbers from 0, so the value after the option is
    // words[2], ints[1] and doubles[1].
    const char* first = w.count >= 1 ? w.words[1] : "";
    bool valued = w.count >= 2;
    // Tested before -smult, so a word that abbreviates both counts as -size.
    if (w.count >= 1 && is_abbrev(first, "-size")) {
        if (valued) {
            // Checked as a double, and in negated form, so that huge values and NaN are refused
            // before the integer is used.
            if (!(w.doubles[1] >= VOXEL_CUBE_MIN && w.doubles[1] <= VOXEL_CUBE_MAX)) {
                print_error("!cube size must be from %d to %d", VOXEL_CUBE_MIN, VOXEL_CUBE_MAX);
                return;
            }
            mrc_size = w.ints[1];
        }
        print_message("current size set to %dx%dx%d voxels\n", mrc_size, mrc_size, mrc_size);
    } else if (w.count >= 1 && is_abbrev(first, "-max")) {
        if (valued) {
            if (!(w.doubles[1] >= -128 && w.doubles[1] <= 127)) {
                print_error("!maximum value must be from -128 to 127");
                return;
            }
            mrc_max_value = (signed char)w.ints[1];
        }
        print_message("maximum value set to %d\n", mrc_max_value);
    } else if (w.count >= 1 && is_abbrev(first, "-smult")) {
        if (valued)
            mrc_squish_multiplier = w.doubles[1];
        print_message("squish multiplier set to %f\n", mrc_squish_multiplier);
    } else
        write_mrc_map(w.count >= 1 ? first : "knot");
}

// The .4ds file: the 4D corners of every spun quad, big-endian singles, so a
// surface can be viewed again without its knot; marker quads carry codes.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construct/commands.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/ds_file.h"
#include "knot/drawing_styles.h"
#include "knot/fields.h"
#include "knot/load_save.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Saves the spun quads as a binary file and turns such a file back into a surface. Saving builds
// the complete image in memory and hands it on in one piece. Loading goes in stages: read_4ds
// checks the header and each value into a plain float vector, and only then does take_corners
// touch the shared spin_segments array, so a refused file leaves the current surface as it was.
// The file holds 4D corners alone, so cmd_sload finishes by setting the view up and projecting
// again.
constexpr int32_t MAGIC_4DS = 0x51563444;  // "QV4D"
// Caps the vector at 64,000,000 floats (256,000,000 bytes) whatever the header claims.
constexpr int64_t MAX_4DS_COUNT = 4000000;
constexpr int RECORD_BYTES = 64;
constexpr int FLOATS_PER_RECORD = 16;

// A FloatVector holds three values, so w is written on its own. Doubles become singles here, so a
// reloaded surface has only single precision.
static void write_corner(const Point4d& p, FILE* file)
{
    FloatVector f;
    to_float_vector(f, Vector{p.x, p.y, p.z});
    write_be_float3(f, file);
    write_be_float((float)p.w, file);
}

// Only corners are stored: colour and the visible byte are lost, so a hidden quad comes back
// visible unless it is a marker.
bool write_4ds(FILE* file, const SpinSegment4d* segments, int count)
{
    write_be32(MAGIC_4DS, file);
    write_be32(count, file);
    for (int i = 0; i < count; ++i) {
        const SpinSegment4d& s = segments[i];
        write_corner(s.p0, file);
        write_corner(s.p1, file);
        write_corner(s.p2, file);
        write_corner(s.p3, file);
    }
    // The stream's error flag stays set once raised, so one test at the end covers all the writes
    // before it.
    return !ferror(file);
}

unsigned char marker_code(const Point4d& p0)
{
    // std::fmod keeps the sign of its argument, hence the correction below: 259 gives 3, and -3
    // gives -3 + 256 = 253. z must be finite, which is_marker checks first.
    double code = std::fmod(std::round(p0.z), 256.0);
    if (code < 0)
        code += 256;
    return (unsigned char)code;
}

bool is_marker(const Point4d& p0)
{
    // The range is half open: 12344.5 counts, 12345.5 does not. A tolerance is used instead of
    // equality.
    return p0.x >= 12344.5 && p0.x < 12345.5 && p0.y >= 12344.5 && p0.y < 12345.5 &&
           std::isfinite(p0.z);
}

void segment_from_corners(const float* f, SpinSegment4d* s)
{
    *s = SpinSegment4d{};
    s->p0 = Point4d{f[0], f[1], f[2], f[3]};
    s->p1 = Point4d{f[4], f[5], f[6], f[7]};
    s->p2 = Point4d{f[8], f[9], f[10], f[11]};
    s->p3 = Point4d{f[12], f[13], f[14], f[15]};
    s->colour = 0xffaa8844u;
    // The code doubles as the visible byte, so a marker whose code is 0 is hidden.
    s->visible = is_marker(s->p0) ? marker_code(s->p0) : 1;
}

int read_4ds(FILE* file, const char* name, long long file_size, std::vector<float>* corners)
{
    int32_t magic = 0;
    if (!read_be32(&magic, file) || magic != MAGIC_4DS) {
        print_error("!Bad magic number.");
        return -1;
    }
    int32_t count = 0;
    // Worked out before the count is believed: a 136-byte file has room for (136 - 8) / 64 = 2
    // records, so a count of 3 is refused before any memory is taken. Bytes after the last record
    // are ignored.
    int64_t room = file_size >= 8 ? (file_size - 8) / RECORD_BYTES : 0;
    if (!read_be32(&count, file) || count < 0 || count > MAX_4DS_COUNT || count > room) {
        print_error("!bad count (%d) in file `%s'", count, name);
        return -1;
    }
    corners->resize((size_t)count * FLOATS_PER_RECORD);
    float* f = corners->data();
    for (int64_t i = 0; i < (int64_t)count * FLOATS_PER_RECORD; ++i) {
        if (!read_be_float(&f[i], file)) {
            print_error("!bad count (%d) in file `%s'", count, name);
            return -1;
        }
        if (!std::isfinite(f[i])) {
            print_error("!bad data in file `%s'", name);
            return -1;
        }
    }
    return count;
}

// The read corners become the surface; false (the old one kept) when the
// array cannot grow.
static bool take_corners(const std::vector<float>& corners, int count)
{
    // The array only grows; a smaller surface reuses it and maxspin_segments keeps the larger
    // capacity.
    if (count > maxspin_segments) {
        print_message("Getting memory for %d SpinSegment4ds.\n", count);
        auto* fresh = static_cast<SpinSegment4d*>(calloc((size_t)count, sizeof(SpinSegment4d)));
        if (!fresh) {
            print_error("!Can't get memory for spin segments.");
            return false;
        }
        // Released only after the new block is in hand, so a failed allocation keeps the old
        // surface. The array must come from the malloc family because it is released with free.
        free(spin_segments);
        spin_segments = fresh;
        maxspin_segments = count;
    }
    for (int i = 0; i < count; ++i) {
        SpinSegment4d& s = spin_segments[i];
        segment_from_corners(&corners[(size_t)i * FLOATS_PER_RECORD], &s);
        if (is_marker(s.p0) && params.verbose > 2)
            print_message("%d:%d  ", i, s.visible);
    }
    nspin_segments = count;
    return true;
}

// ssave [NAME]
void cmd_ssave(CommandWords& w)
{
    char name[MAX_WORD_LENGTH + 8];
    snprintf(name, sizeof name, "%s", w.count >= 1 ? w.words[1] : "surface");
    add_suffix(".4ds", name, sizeof name);
    char* bytes = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (!memory) {
        print_error("!Can't get memory for spin segments.");
        return;
    }
    write_4ds(memory, spin_segments, nspin_segments);
    // The buffer pointer and size are only dependable after the stream is flushed or closed, so
    // the close comes before the bytes are used.
    bool ok = fclose(memory) == 0;
    if (ok && write_whole_file(name, bytes, size))
        print_message("Data saved to file `%s'.\n", name);
    // The memory stream's buffer belongs to the caller, whether or not the file was written.
    free(bytes);
}

// sload NAME
void cmd_sload(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!Needs a file name.");
        return;
    }
    const char* name = w.words[1];
    FILE* file = nullptr;
    if (!open_regular_in_path(name, "rb", &file))
        return;
    struct stat st;
    // When the size cannot be read it counts as 0, which makes read_4ds refuse anything but an
    // empty surface.
    long long file_size = fstat(fileno(file), &st) == 0 ? (long long)st.st_size : 0;
    std::vector<float> corners;
    int count = read_4ds(file, name, file_size, &corners);
    fclose(file);
    if (count < 0 || !take_corners(corners, count))
        return;
    print_message("Data loaded from file `%s'.\n", name);
    respin_needed = 0;
    four_d_kind = 2;
    suspension_current = 0;
    knot_drawing_mode = 0x800;
    spin_segments_current = 1;
    // Lets cmd_spin go on even when there is no link.
    spin_loaded = 1;
    params.dirty = 1;
    if (four_d_special_hook)
        four_d_special_hook("-intro");
    // The matrix and the installed projection must be up to date before the axis ends and the
    // quads are projected, since both go through them.
    build_rotation4d();
    recompute_surface_style();
    update_projection_mode();
    project_axis_ends();
    reproject_spin_segments();
}

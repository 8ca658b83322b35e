// Cubic-lattice walks as 3-bit step codes, and the CUBE records that carry
// them in knot files and lattice sequence files.
#include "lattice/walk_strings.h"

#include <cstdint>
#include <cstring>

#include "knot/arena.h"
#include "knot/fields.h"
#include "knot/knot_file.h"
#include "lattice/clk_lattice.h"
#include "runtime/messages.h"

namespace {

// Turns lattice walks into packed 3-bit codes and back, one code per unit step, using a single
// table of six directions both ways. Writers put out a head, the codes through a BitStream, then
// 1-bits up to the byte end; readers check the head and let read_walk_codes sum the steps into
// points. The byte count, the codes and the fill bits all follow from n, so code_bytes, the
// writers and the reader must change together. The edge dump prints the linked edges as text.
struct Direction {
    char letter;
    IntVector step;
};

// Indexed by code.
constexpr Direction directions[6] = {
    {'N', {0, 1, 0}}, {'E', {1, 0, 0}}, {'W', {-1, 0, 0}},
    {'S', {0, -1, 0}}, {'U', {0, 0, 1}}, {'D', {0, 0, -1}},
};

}  // namespace

// ---- bit streams ----

int bits_read(BitStream& stream)
{
    // Position 0 on a new stream and 8 after a whole byte both mean that a byte must be fetched.
    // At the end of the file the position stays, so a further call tries the file again.
    if (stream.position % 8 == 0) {
        int c = fgetc(stream.file);
        if (c == EOF)
            return -1;
        stream.byte = c;
        stream.position = 0;
    }
    return stream.byte >> stream.position++ & 1;
}

void bits_write(BitStream& stream, int bit)
{
    if (bit)
        stream.byte |= 1 << stream.position;
    else
        stream.byte &= ~(1 << stream.position);
    // The byte goes out with its eighth bit and the position wraps to 0, whereas reading leaves it
    // at 8. One BitStream therefore serves either reading or writing, not both.
    if (++stream.position == 8) {
        fputc(stream.byte & 0xff, stream.file);
        stream.byte = 0;
        stream.position = 0;
    }
}

int bits_read3(BitStream& stream)
{
    int code = 0;
    for (int k = 0; k < 3; ++k) {
        int bit = bits_read(stream);
        if (bit < 0)
            return -1;
        code |= bit << k;
    }
    return code;
}

void bits_write3(BitStream& stream, int code)
{
    for (int k = 0; k < 3; ++k)
        bits_write(stream, code >> k & 1);
}

void bits_flush_ones(BitStream& stream)
{
    while (stream.position != 0)
        bits_write(stream, 1);
}

bool cube_read_step(IntVector& step, BitStream& stream)
{
    int code = bits_read3(stream);
    // Codes 6 and 7 fit in three bits but would index past the six directions.
    if (code < 0 || code > STEP_DOWN)
        return false;
    step = directions[code].step;
    return true;
}

// ---- steps ----

int step_code(const IntVector& step)
{
    for (int code = 0; code < 6; ++code)
        if (equal_int_vector(step, directions[code].step))
            return code;
    return -1;
}

bool step_direction_letter(char* letter, const Vector& step)
{
    IntVector s;
    round_to_int_vector(s, step);
    int code = step_code(s);
    if (code < 0)
        return false;
    *letter = directions[code].letter;
    return true;
}

// ---- CUBE records ----

static int32_t code_bytes(int32_t n)
{
    // Three bits a step, rounded up to whole bytes: n = 4 gives (12 + 7) / 8 = 2, and n = 8 gives
    // 31 / 8 = 3. The product is taken in 64 bits because 3n can exceed 32 bits for a count read
    // from a file.
    return (int32_t)(((int64_t)n * 3 + 7) / 8);
}

// The tag, L, n and the start point of a record.
static void write_cube_head(FILE* file, int32_t n, const IntVector& start)
{
    fwrite("CUBE", 1, 4, file);
    // The length counts what follows it: 16 bytes for n and the three coordinates, then the codes.
    // For n = 4 it is 18.
    write_be32(code_bytes(n) + 16, file);
    write_be32(n, file);
    write_be32(start.x, file);
    write_be32(start.y, file);
    write_be32(start.z, file);
}

// The code of step s; -1 after the "bad increment" line when it is no unit
// step.
static int checked_step_code(const IntVector& s)
{
    int code = step_code(s);
    if (code < 0) {
        // Shift counts wrap as the 32-bit machine shift does.
        uint32_t pattern = 1u << (((uint32_t)s.x + 1) & 31) | 1u << (((uint32_t)s.y + 3) & 31) |
                           1u << (((uint32_t)s.z + 5) & 31);
        // The pattern sets one bit per coordinate: (2, 0, 0) gives bits 3, 3 and 5, so 8 | 8 | 32
        // = 40 is printed before the step.
        fprintf(stderr, "bad increment (%d) (%d %d %d)\n", (int)pattern, s.x, s.y, s.z);
    }
    return code;
}

int write_CUBE_section(FILE* file, int c)
{
    const Component& k = comps[c];
    int32_t n = k.last - k.first + 1;
    if (n <= 0)
        return 1;
    IntVector start;
    round_to_int_vector(start, beads[k.first]);
    write_cube_head(file, n, start);
    BitStream stream = bit_stream(file);
    for (int32_t j = 0; j < n; ++j) {
        Vector d;
        // The modulo takes the last bead back to the first, which gives the closing code, for open
        // components too. A single bead gives a zero step and so fails.
        sub_vector(d, beads[k.first + (j + 1) % n], beads[k.first + j]);
        IntVector s;
        round_to_int_vector(s, d);
        int code = checked_step_code(s);
        if (code < 0)
            return 0;
        bits_write3(stream, code);
    }
    bits_flush_ones(stream);
    return 1;
}

bool write_CUBE_records(FILE* file, const LatticeKnot* clk)
{
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        if (comp->nedges <= 0)
            continue;
        // An open chain has a vertex more than edges; its record keeps that
        // end vertex and repeats the last code as the closing one, which
        // readers never apply.
        bool open = comp->flags & LATTICE_OPEN_CHAIN;
        // With 3 edges an open chain gets n = 4: the start, three applied steps and one repeated
        // code. Skipping empty components above ensures that there is a last code to repeat.
        int32_t n = comp->nedges + (open ? 1 : 0);
        IntVector start;
        sub_int_vector(start, comp->first->start, clk->origin);
        write_cube_head(file, n, start);
        BitStream stream = bit_stream(file);
        const LatticeEdge* e = comp->first;
        int code = -1;
        for (int32_t j = 0; j < comp->nedges; ++j, e = e->next) {
            code = checked_step_code(e->increment);
            if (code < 0)
                return false;
            bits_write3(stream, code);
        }
        if (open)
            bits_write3(stream, code);
        bits_flush_ones(stream);
    }
    return true;
}

// ---- the edge dump ----

LatticeEdge* (*clk_tclasp_partner_hook)(const LatticeKnot* clk, const LatticeEdge* e) = nullptr;
LatticeEdge* (*clk_parsite_partner_hook)(const LatticeKnot* clk, const LatticeEdge* e) = nullptr;

static int partner_id(LatticeEdge* (*finder)(const LatticeKnot*, const LatticeEdge*), const LatticeKnot* clk,
                      const LatticeEdge* e)
{
    const LatticeEdge* f = finder ? finder(clk, e) : nullptr;
    return f ? f->id : -1;
}

bool clk_write_csv(const LatticeKnot* clk, const char* name)
{
    FILE* file = fopen(name, "w");
    if (!file)
        return false;
    fputs("ID, component, xstart, ystart, zstart, direction, locpool, prev, next, tclasp, parsite\n", file);
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int32_t k = 0; k < comp->nedges; ++k, e = e->next) {
            IntVector p;
            sub_int_vector(p, e->start, clk->origin);
            const char* direction = e->direction >= 0 && e->direction < LATTICE_DIRECTIONS
                                        ? direction_names[e->direction]
                                        : "none";
            fprintf(file, "%d, %d, %d, %d, %d, %s, %d, %d, %d, %d, %d\n", e->id, comp->index, p.x, p.y, p.z,
                    direction, e->locpool, e->prev->id, e->next->id,
                    partner_id(clk_tclasp_partner_hook, clk, e), partner_id(clk_parsite_partner_hook, clk, e));
        }
    }
    // The error flag must be read while the file is still open; fclose then reports a failure to
    // write the last buffered text.
    bool failed = ferror(file) != 0;
    return fclose(file) == 0 && !failed;
}

// The n codes after the start: positions 1 .. n - 1 into points (from
// points[1]), then the closing code and the fill bits, which must be 1.
// 0 at an invalid code or a bad fill bit; -1 when the file ended.
static int read_walk_codes(FILE* file, int32_t n, const IntVector& start, Vector* points)
{
    BitStream stream = bit_stream(file);
    // Sums run in 64 bits, since a start near the 32-bit limit plus many steps could overflow an
    // int.
    int64_t x = start.x, y = start.y, z = start.z;
    for (int32_t j = 1; j <= n; ++j) {
        int code = bits_read3(stream);
        if (code < 0)
            return -1;
        if (code > STEP_DOWN)
            return 0;
        if (j == n)
            break;  // the closing step is checked, not applied
        x += directions[code].step.x;
        y += directions[code].step.y;
        z += directions[code].step.z;
        points[j] = Vector{(double)x, (double)y, (double)z};
    }
    // Four codes take 12 of 16 bits and leave 4 fill bits; eight codes leave none. This checks the
    // padding from bits_flush_ones, and as bytes are fetched one at a time, the file then stands
    // right after the record.
    for (int64_t fill = 8 * (int64_t)code_bytes(n) - 3 * (int64_t)n; fill > 0; --fill) {
        int bit = bits_read(stream);
        if (bit < 0)
            return -1;
        if (bit == 0) {
            fputs("bad bit seen!", stderr);
            return 0;
        }
    }
    return 1;
}

static bool read_start(IntVector& start, FILE* file)
{
    return read_be32(&start.x, file) && read_be32(&start.y, file) && read_be32(&start.z, file);
}

int handle_CUBE_section(FILE* file)
{
    if (!knot_file_has_component("CUBE"))
        return 0;
    int32_t length, n;
    if (!read_be32(&length, file) || !read_be32(&n, file))
        return knot_file_short_read();
    if (n < 1)
        return knot_file_bad_value("count", "CUBE", n);
    if (length != code_bytes(n) + 16)
        return knot_file_bad_value("length", "CUBE", length);
    if ((int64_t)nbeads + n >= maxbeads) {
        print_error("!Too many beads.");
        return 0;
    }
    IntVector start;
    if (!read_start(start, file))
        return knot_file_short_read();
    // The walk is read straight into the free end of the bead array. nbeads and the component's
    // last bead move only after success, so a failed read leaves the bead count and ranges as they
    // were.
    Vector* points = beads + nbeads;
    points[0] = Vector{(double)start.x, (double)start.y, (double)start.z};
    int result = read_walk_codes(file, n, start, points);
    if (result < 0)
        return knot_file_short_read();
    if (result == 0)
        return 0;
    nbeads += n;
    comps[ncomps - 1].last = nbeads - 1;
    relink_component(ncomps - 1);
    return 1;
}

bool cube_read_walk(int* count, FILE* file, Vector* points, int capacity)
{
    char tag[5] = {};
    if (fread(tag, 1, 4, file) != 4)
        return false;
    if (memcmp(tag, "CUBE", 4) != 0) {
        fprintf(stderr, "bad tag >%s<\n", tag);
        return false;
    }
    int32_t length, n;
    if (!read_be32(&length, file) || !read_be32(&n, file))
        return false;
    *count = n;
    // The count is already stored, so a caller refused for lack of capacity can see how many
    // points the record claims.
    if (n < 1 || n > capacity)
        return false;
    if (length != code_bytes(n) + 16) {
        print_error("!bad length %d for a record of %d beads", length, n);
        return false;
    }
    IntVector start;
    if (!read_start(start, file))
        return false;
    points[0] = Vector{(double)start.x, (double)start.y, (double)start.z};
    return read_walk_codes(file, n, start, points) == 1;
}

// Fuzzes the text coordinate and VECT readers on a memory file. What they
// accept must be a well-formed link inside the arena, and must come back
// unchanged in shape through the text format that keeps open and closed
// components.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "knot/arena.h"
#include "knot/text_formats.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A by-value snapshot of the link's counts and leading component records, needed because the
// second read overwrites the global arena. Components past the eighth are compared by count alone.
struct Shape {
    int beads = 0;
    int components = 0;
    Component records[8];  // the first few, enough to compare
};

// Clears the counts before reading so that beads of the previous link cannot pass for this one's.
// A file that cannot be opened gives 0, the same as a refusal.
int read_bytes(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    nbeads = ncomps = 0;
    int ok = read_text_coordinates(file);
    fclose(file);
    return ok;
}

void check_link()
{
    if (nbeads < 1 || nbeads > maxbeads || ncomps < 1 || ncomps > maxcomps - 2)
        abort();
    int next = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // Components must tile the beads in order without gaps or empty ranges: with 10 beads, 0
        // to 4 and then 5 to 9 pass, since next goes 0, 5, 10 and ends equal to nbeads.
        if (k.first != next || k.last < k.first || (k.closed != 0 && k.closed != 1))
            abort();
        // The ring links join last to first for open components too; only the closed flag tells
        // the two apart.
        if (next_bead[k.last] != k.first || prev_bead[k.first] != k.last)
            abort();
        next = k.last + 1;
    }
    if (next != nbeads)
        abort();
    for (int b = 0; b < nbeads; ++b)
        if (!std::isfinite(beads[b].x) || !std::isfinite(beads[b].y) || !std::isfinite(beads[b].z))
            abort();
}

Shape shape_of_link()
{
    Shape s;
    s.beads = nbeads;
    s.components = ncomps;
    for (int c = 0; c < ncomps && c < 8; ++c)
        s.records[c] = comps[c];
    return s;
}

bool same_shape(const Shape& a, const Shape& b)
{
    if (a.beads != b.beads || a.components != b.components)
        return false;
    for (int c = 0; c < a.components && c < 8; ++c)
        if (a.records[c].first != b.records[c].first || a.records[c].last != b.records[c].last ||
            a.records[c].closed != b.records[c].closed)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.silent = 1;
    init_knot_arena();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!read_bytes(data, size))
        return 0;
    check_link();
    Shape before = shape_of_link();
    // Copied now, since the second read replaces beads[0].
    Vector first = beads[0];

    char* written = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&written, &length);
    if (!out)
        return 0;
    int complete = write_text_link(out, 16);
    // A memory stream settles its buffer pointer and length on flush or close, so neither may be
    // used before this.
    fclose(out);
    if (!complete)
        abort();  // the one-bead-a-line formats always write
    // A refusal was acceptable for the fuzzed bytes, but not for text the program wrote itself.
    if (!read_bytes(reinterpret_cast<const uint8_t*>(written), length))
        abort();
    free(written);
    check_link();
    if (!same_shape(before, shape_of_link()))
        abort();
    double scale = std::fabs(first.x) + std::fabs(first.y) + std::fabs(first.z);
    double error = std::fabs(first.x - beads[0].x) + std::fabs(first.y - beads[0].y) +
                   std::fabs(first.z - beads[0].z);
    // The tolerance grows with the coordinates: a first bead at 1 2 3 has scale 6 and may move by
    // about 6e-13 in total.
    if (error > 1e-13 * scale + 1e-300)
        abort();
    return 0;
}

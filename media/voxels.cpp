// Voxel exports: the centre line rasterised into a byte cube (`voxel`, and
// the MRC map and lattice fills that share the rasteriser) and the beads'
// electric potential sampled on a grid (`ovoxel`).
#include "media/voxels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "media/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

namespace {
// Turns the link into bytes in two ways. One path walks the edges of each component, stamps blocks
// into a cube held in memory and writes that cube out slice by slice. The other never holds a
// cube: it sums the potential of the beads at each grid point and writes one row at a time, so its
// memory grows with n, not n^3. Both read the global beads and name their slice files "1" to "n",
// and the second also moves the link to its centre before sampling.
struct Voxel {
    int x, y, z;
    bool operator==(const Voxel&) const = default;
};
}  // namespace

// A set next_bead table decides the order; without it beads are consecutive and the last wraps to
// the first, which yields the closing edge.
static int bead_after(int b, const Component& c)
{
    if (next_bead)
        return next_bead[b];
    return b == c.last ? c.first : b + 1;
}

// Huge coordinates are pinned before rounding so that no int overflows.
static int voxel_coordinate(int n, double c)
{
    // A NaN goes to the centre. The limit is 4096, so adding n / 2 stays far inside int.
    double limit = 4.0 * VOXEL_CUBE_MAX;
    double pinned = std::isnan(c) ? 0.0 : std::clamp(c, -limit, limit);
    // Needs n >= 5, or the clamp's bounds would cross. With n = 40, c = 100 gives 20 + 100 = 120,
    // pinned to 37.
    return std::clamp(n / 2 + round_to_int(pinned), 2, n - 3);
}

static void fill_block(unsigned char* cube, int n, const Voxel& v, int half, unsigned char value)
{
    // Only the part inside the cube is visited, however wide the block.
    int64_t h = half;
    // 64-bit sums keep v.x + h from overflowing for a huge half. With n = 40, v.x = 2 and half = 5
    // the range is 0 .. 7.
    int64_t x0 = std::max<int64_t>(0, v.x - h), x1 = std::min<int64_t>(n - 1, v.x + h);
    int64_t y0 = std::max<int64_t>(0, v.y - h), y1 = std::min<int64_t>(n - 1, v.y + h);
    int64_t z0 = std::max<int64_t>(0, v.z - h), z1 = std::min<int64_t>(n - 1, v.z + h);
    for (int64_t z = z0; z <= z1; ++z)
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x)
                cube[voxel_index(n, x, y, z)] = value;
}

void rasterize_knot_voxels(unsigned char* cube, int n, int samples, int half_width,
                           unsigned char value, double scale)
{
    if (n < VOXEL_CUBE_MIN || samples <= 0 || half_width < 0)
        return;
    // No sample can equal this, since coordinates start at 2, so the first one is always drawn.
    Voxel previous{-1, -1, -1};
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        if (c.last < c.first)
            continue;
        // An open component has no edge leaving its last bead.
        int end = c.closed ? c.last : c.last - 1;
        for (int j = c.first; j <= end; ++j) {
            Vector a = beads[j], q = beads[bead_after(j, c)];
            a = Vector{scale * a.x, scale * a.y, scale * a.z};
            q = Vector{scale * q.x, scale * q.y, scale * q.z};
            for (int k = 0; k < samples; ++k) {
                // t stops short of 1: 4 samples give 0, 0.25, 0.5 and 0.75, and a following edge
                // supplies its own start.
                double t = (double)k / samples;
                Voxel v{voxel_coordinate(n, a.x + t * (q.x - a.x)),
                        voxel_coordinate(n, a.y + t * (q.y - a.y)),
                        voxel_coordinate(n, a.z + t * (q.z - a.z))};
                // Close samples often round to one voxel; filling its block again would change
                // nothing.
                if (v == previous)
                    continue;
                fill_block(cube, n, v, half_width, value);
                previous = v;
            }
        }
    }
}

void project_voxels(unsigned char* cube, int n, double factor)
{
    size_t plane = (size_t)n * n;
    // Works in place: slice 0 of a column is overwritten only after that column has been summed. A
    // byte of 255 counts as -1. With n = 40, ten bytes of 1 and factor 400 give 10 * 400 / 40 =
    // 100.
    for (size_t column = 0; column < plane; ++column) {
        long long sum = 0;
        for (size_t z = 0; z < (size_t)n; ++z)
            sum += (signed char)cube[column + plane * z];
        // Clamped before rounding so the result fits an int; a NaN passes through the clamp and is
        // caught next.
        double value = std::clamp((double)sum * factor / n, -1.0, 256.0);
        if (std::isnan(value))
            value = 0;
        cube[column] = (unsigned char)std::clamp(round_to_int(value), 0, 255);
    }
}

// ---- voxel ----

static bool write_voxel_slices(const unsigned char* cube, int n)
{
    FILE* file = nullptr;
    if (!open_in_path("mydim", "w", &file))
        return false;
    fprintf(file, "%d %d %d\n", n, n, n);
    // Buffered text may fail to reach the disk only at the close, so its result counts as the
    // write's.
    if (fclose(file) != 0) {
        print_error("!error writing file `%s'", "mydim");
        return false;
    }
    size_t plane = (size_t)n * n;
    for (int i = 1; i <= n; ++i) {
        print_message("Writing file `%d'.\n", i);
        char name[16];
        snprintf(name, sizeof name, "%d", i);
        if (!open_in_path(name, "w", &file))
            return false;
        // File i holds the plane z = i - 1, with x running fastest.
        size_t written = fwrite(cube + plane * (i - 1), 1, plane, file);
        // The close comes first in the test so that a short write still releases the file.
        if (fclose(file) != 0 || written != plane) {
            print_error("!error writing file `%s'", name);
            return false;
        }
    }
    return true;
}

static bool cube_size_ok(long long n)
{
    if (n >= VOXEL_CUBE_MIN && n <= VOXEL_CUBE_MAX)
        return true;
    print_error("!cube size must be from %d to %d", VOXEL_CUBE_MIN, VOXEL_CUBE_MAX);
    return false;
}

// voxel N SAMPLES HALF
void cmd_voxel(CommandWords& w)
{
    if (w.count < 3) {
        print_error("!too few arguments, %d more required", 3 - w.count);
        return;
    }
    int n = w.ints[0], samples = w.ints[1], half = w.ints[2];
    if (!cube_size_ok(n))
        return;
    size_t bytes = (size_t)n * n * n;
    // Zeroed memory is the background; the rasteriser writes only the marked blocks.
    auto* cube = static_cast<unsigned char*>(calloc(bytes, 1));
    if (!cube) {
        print_error("Can't get memory!");
        return;
    }
    // With n = 110 the scale is 10, so a bead at x = 5 lands on voxel 55 + 50 = 105.
    rasterize_knot_voxels(cube, n, samples, half, 255, (n - 10) / 10.0);
    write_voxel_slices(cube, n);
    free(cube);
}

// ---- ovoxel ----

// The low byte of the value truncated towards zero.
static unsigned char low_byte(double value)
{
    // Written as a negation so that NaN fails too; below 9e18 the conversion to long long is
    // defined.
    if (!(std::fabs(value) < 9e18))
        return 0;
    // Larger values wrap instead of saturating: 300 becomes 44, and -1 becomes 255.
    return (unsigned char)((long long)value & 0xff);
}

double write_potential_slices(int n, double scale, bool check_only)
{
    update_force_constants();
    Vector low{0, 0, 0}, high{0, 0, 0};
    centre_link("", &low, &high);
    double m = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z),
                         std::fabs(high.x), std::fabs(high.y), std::fabs(high.z)});
    // One span serves all three axes, symmetric about the origin. With m = 10 and n = 40 the step
    // is 0.5 and samples run from -10 to 9.5, one step short of m.
    double start = -m, increment = 2 * m / n;
    if (check_only)
        print_message_text("Checking for correct scale.\n");
    print_message("Start = %g, Increment = %g\n", start, increment);

    double largest = 0;
    // A null row also marks the checking pass in the loops below, where no bytes are stored.
    unsigned char* row = check_only ? nullptr : static_cast<unsigned char*>(malloc((size_t)n));
    if (!check_only && !row) {
        print_error("Can't get memory!");
        return 0;
    }
    for (int g = 0; g < n; ++g) {
        print_message("*%d", g);
        fflush(stdout);
        FILE* file = nullptr;
        char name[16];
        snprintf(name, sizeof name, "%d", g + 1);
        if (!check_only && !open_in_path(name, "w", &file)) {
            free(row);
            return 0;
        }
        bool failed = false;
        double z = start + g * increment;
        for (int l = 0; l < n; ++l) {
            // Here y runs fastest within a slice and x from row to row, unlike the cube of
            // `voxel`.
            double x = start + l * increment;
            for (int k = 0; k < n; ++k) {
                Vector p{x, start + k * increment, z};
                double sum = 0;
                for (int b = 0; b < nbeads; ++b)
                    sum += electric_potential(p, beads[b]);
                // Taken before scaling, so the suggestion doesn't depend on the scale passed in.
                // It starts at 0, so negative sums never raise it.
                largest = std::max(largest, sum);
                if (row)
                    row[k] = low_byte(sum * scale);
            }
            if (file && fwrite(row, 1, (size_t)n, file) != (size_t)n)
                failed = true;
        }
        // A failed write is reported only here, after the slice's loops, so the file is closed on
        // that path as well.
        if (file && (fclose(file) != 0 || failed)) {
            print_error("!error writing file `%s'", name);
            free(row);
            return 0;
        }
    }
    free(row);
    print_message("*\n\nDone.\n\nMaximum potential is %g", largest);
    double suggested = 0;
    if (largest != 0) {
        // A largest potential of 5 suggests 51, which maps it to 255.
        suggested = 255 / largest;
        print_message(": Use scale of %g", suggested);
    }
    print_message_text("\n\n");
    return suggested;
}

// ovoxel [N [SCALE [MODE]]]
void cmd_ovoxel(CommandWords& w)
{
    long long n = w.count >= 1 ? w.ints[0] : 40;
    double scale = w.count >= 2 ? w.doubles[1] : 1.0;
    if (n < 1) {
        print_error("Zero size.");
        return;
    }
    if (n > VOXEL_CUBE_MAX && !cube_size_ok(n))  // a grid of points: small ones are fine
        return;
    bool check_only = false;
    // Words count from the command itself but numbers from its first argument: words[3] is the
    // third argument, doubles[1] the second.
    if (w.count >= 3 && is_abbrev(w.words[3], "check"))
        check_only = true;
    else if (w.count >= 3 && is_abbrev(w.words[3], "scale")) {
        print_message_text("Using auto scale. \n");
        // A full pass without files finds the scale, which replaces the one given; the call below
        // then samples everything again and writes.
        scale = write_potential_slices((int)n, scale, true);
        print_message("Found scale of %g\n", scale);
    }
    write_potential_slices((int)n, scale, check_only);
}

// Fuzzes the height-grid reader: the first two bytes choose a small grid,
// the rest is the file. The link it leaves is one open component of at most
// the grid's beads, each on its own grid point in reading order, or nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "knot/arena.h"
#include "media/height_grid.h"
#include "runtime/parameters.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string folder_path, input_path;

void remove_folder()
{
    unlink(input_path.c_str());
    rmdir(folder_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.silent = 1;
    init_knot_arena();
    char folder[] = "/tmp/qv-afm-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    folder_path = folder;
    input_path = folder_path + "/grid.afm";
    atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int n = data[0] % 40 + 1, m = data[1] % 40 + 1;
    if (!write_fuzz_input_file(input_path.c_str(), data + 2, size - 2))
        return 0;
    int read = read_afm_data(input_path.c_str(), n, m, 3);
    if (read < 0)
        return 0;
    if (read > n * m || nbeads != read || ncomps != (read > 0 ? 1 : 0))
        abort();
    if (read > 0 && (comps[0].first != 0 || comps[0].last != read - 1 || comps[0].closed))
        abort();
    // A row cut short moves the later beads on to the next rows.
    int previous = -1;
    for (int b = 0; b < read; ++b) {
        double c = (beads[b].x + 0.05 * n) / 0.1, r = (beads[b].y + 0.05 * m) / 0.1;
        int ci = (int)std::lround(c), ri = (int)std::lround(r);
        if (std::fabs(c - ci) > 1e-6 || std::fabs(r - ri) > 1e-6 || ci < 0 || ci >= n || ri < 0 ||
            ri >= m || ri * n + ci <= previous)
            abort();
        previous = ri * n + ci;
    }
    return 0;
}

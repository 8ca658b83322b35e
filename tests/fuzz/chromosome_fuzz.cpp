// Fuzzes the nucleotide walk of `load chrom': the first byte picks the
// sampling step, the rest is the file. The walk must be at most one open
// component inside the arena, starting at the origin, with finite beads.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "knot/arena.h"
#include "knot/direct_sum.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/sequence_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sequence_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FILE* file = open_fuzz_input(data + 1, size - 1);
    if (!file)
        return 0;
    ChromosomeRequest request{};
    request.given = 2;
    request.step = 1 + data[0] % 8;
    request.maximum = data[0] >= 128 ? 0 : 5000;
    read_chromosome(file, request);
    fclose(file);
    if (ncomps > 1 || nbeads > maxbeads || (ncomps == 1 && comps[0].closed))
        abort();
    if (ncomps == 1 && (comps[0].first != 0 || comps[0].last != nbeads - 1))
        abort();
    for (int b = 0; b < nbeads; ++b)
        if (!std::isfinite(beads[b].x) || !std::isfinite(beads[b].y) || !std::isfinite(beads[b].z))
            abort();
    if (nbeads > 0 && (beads[0].x != 0 || beads[0].y != 0 || beads[0].z != 0))
        abort();
    return 0;
}

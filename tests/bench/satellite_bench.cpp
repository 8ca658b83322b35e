// `double` of a closed knot of 10,000 beads, the whole command: the twist
// fixer's sweep, the collecting sweep through the "companion" drawing
// function and the build. Items are the quads of both sweeps (2 x beads x
// ncurve x nsegments), so items_per_second compares with the tube sweep's
// own rate (tube_bench); the goal is 20 million quads per second.
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "construct/satellite.h"
#include "knot/arena.h"
#include "render/tubes.h"
#include "runtime/parameters.h"

namespace {

constexpr int KNOT_BEADS = 10000;

void BM_double(benchmark::State& state)
{
    start_quiet_batch();
    init_knot_arena();
    allocate_beads(2 * KNOT_BEADS + 10, 1);
    set_max_nseg(40);
    params.verbose = 0;
    long quads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make_trefoil_link(KNOT_BEADS);
        state.ResumeTiming();
        cmd_companion("double");
        quads += 2L * KNOT_BEADS * params.ncurve * params.nsegments;
        benchmark::DoNotOptimize(nbeads);
    }
    if (ncomps != 2 || nbeads != 2 * KNOT_BEADS)
        state.SkipWithError("double did not give two components of the knot's beads");
    state.SetItemsProcessed(quads);
}

}  // namespace

BENCHMARK(BM_double)->Unit(benchmark::kMillisecond);

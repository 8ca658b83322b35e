// `spin` of a 1,000-bead trefoil spun about the plane through beads 0 and
// 500 (500 edges of 30 quads, 15,000 quads; BM_spin/1 through beads 0 and
// 1, the long way round: 999 edges, 29,970 quads), each pass a whole
// respin; and the re-projection of the 29,970 quads in the line style
// (BM_reproject/0) and with depth colours (/1).
#include <benchmark/benchmark.h>

#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"

namespace {

void prepare(bool whole_ring)
{
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    program_running = 1;
    execute_command_text("torus 2 3 1000");
    // Beads 0 and 1: the arc goes the long way round, 999 edges.
    execute_command_text(whole_ring ? "splane 0 1" : "splane 0 500");
    execute_command_text("spin 20 30 40");
}

void BM_spin(benchmark::State& state)
{
    prepare(state.range(0) == 1);
    for (auto _ : state) {
        respin_needed = 1;
        if (!spin_knot())
            state.SkipWithError("the spin failed");
        benchmark::DoNotOptimize(spin_segments[0].q0);
    }
    state.counters["quads"] = nspin_segments;
}
BENCHMARK(BM_spin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_reproject(benchmark::State& state)
{
    prepare(true);
    params.p4dscm = state.range(0) == 1 ? 1 : 2;  // 1: depth colours, the colour pass too
    recompute_surface_style();
    for (auto _ : state) {
        reproject_spin_segments();
        benchmark::DoNotOptimize(spin_segments[0].colour);
    }
    state.counters["quads"] = nspin_segments;
}
BENCHMARK(BM_reproject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

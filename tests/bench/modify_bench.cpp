// `alternate` on a trefoil of 1,000 beads, as a typed line runs it: the
// undo level, the flattening, the crossing edges found among all pairs of
// edges, and the lifts. Also `mangle 100` on the same knot.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

void prepare(int n)
{
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    allocate_beads(n + 1022, 1);
    program_running = 1;
    make_trefoil_link(n);
}

void BM_Alternate(benchmark::State& state)
{
    const int n = (int)state.range(0);
    prepare(n);
    std::vector<Vector> knot(beads, beads + n);
    for (auto _ : state) {
        state.PauseTiming();
        make_closed_link({knot});
        undo_armed = 1;  // as at the start of a typed line
        state.ResumeTiming();
        execute_command_text("alternate");
        benchmark::DoNotOptimize(beads[0]);
    }
}
BENCHMARK(BM_Alternate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Mangle(benchmark::State& state)
{
    prepare(1000);
    for (auto _ : state) {
        undo_armed = 1;
        execute_command_text("mangle 100 10");
        benchmark::DoNotOptimize(beads[0]);
    }
}
BENCHMARK(BM_Mangle)->Unit(benchmark::kMillisecond);

}  // namespace

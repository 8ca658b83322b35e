// `alternate` on a trefoil of 1,000 beads, as a typed line runs it: the
// undo level, the flattening, the crossing edges found among all pairs of
// edges, and the lifts; the same edges found by testing every pair, for
// comparison; `mangle 100 10` on the same knot.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/kernels.h"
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
    int lifted = 0;
    for (int b = 0; b < nbeads; ++b)
        lifted += beads[b].z == 1 || beads[b].z == -1;
    if (lifted == 0)
        state.SkipWithError("nothing was lifted");
}
BENCHMARK(BM_Alternate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same marks from the test of every pair of edges, for comparison.
void mark_pair(int b1, int, int b2, int)
{
    if (segments_cross_2d(beads[b1], beads[next_bead[b1]], beads[b2], beads[next_bead[b2]]))
        bead_marks()[b1] = bead_marks()[b2] = 1;
}

void BM_CrossingEdgesAllPairs(benchmark::State& state)
{
    prepare((int)state.range(0));
    for (int b = 0; b < nbeads; ++b)
        beads[b].z = 0;
    for (auto _ : state) {
        for_each_edge_pair(mark_pair);
        benchmark::DoNotOptimize(bead_marks()[0]);
    }
}
BENCHMARK(BM_CrossingEdgesAllPairs)->Arg(1000)->Unit(benchmark::kMillisecond);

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

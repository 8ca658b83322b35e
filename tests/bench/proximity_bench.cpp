// One whole recompute of the proximity map, as every relaxation step makes
// while the map window is open: 1,500 beads (the default bead limit) of a
// trefoil, edges mode (segment distances of all 1,125,750 stored pairs).
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/proximity.h"

namespace {

void BM_compute_proximity_map(benchmark::State& state)
{
    start_quiet_batch();
    make_trefoil_link((int)state.range(0));
    map_mode = MAP_EDGES;
    compute_proximity_map();  // the matrix allocated once, as between steps
    for (auto _ : state) {
        compute_proximity_map();
        benchmark::DoNotOptimize(distance_matrix[1]);
    }
    long n = state.range(0);
    state.counters["pairs"] = (double)(n * (n + 1) / 2);
    state.SetItemsProcessed(state.iterations() * n * (n + 1) / 2);
}
BENCHMARK(BM_compute_proximity_map)->ArgName("beads")->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

// Tracing the whole diagram of a 300 x 300 Celtic grid: 360,000 strand
// points, the crossing signs and the nugatory count (`celtic diagram`).
#include <benchmark/benchmark.h>

#include "construct/celtic/celtic.h"
#include "runtime/parameters.h"

namespace {

void BM_celtic_diagram_300(benchmark::State& state)
{
    params.verbose = 0;
    make_celtic_grid(300, 300, CELTIC_RECT, 0);
    int segments = 0, paths = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(celtic_diagram(&segments, &paths));
    }
    state.counters["segments"] = segments;
    state.counters["paths"] = paths;
    celtic_clear_paths();
    celtic_free_cells();
}
BENCHMARK(BM_celtic_diagram_300)->Unit(benchmark::kMillisecond);

}  // namespace

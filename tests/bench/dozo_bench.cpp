// The zoo list constructor's window: 25 fractions from index FIRST, the
// enumeration built up to there each time, as one run of the program does.
#include <benchmark/benchmark.h>

#include "tools/dozo/dozo.h"

namespace {

void BM_dozo_window(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(dozo_window(state.range(0), 25));
}
BENCHMARK(BM_dozo_window)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

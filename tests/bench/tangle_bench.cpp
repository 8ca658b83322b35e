// The tangle calculator: a fraction of 19 terms built and closed, and the
// installation of one tangle of about 10^4 beads as the link (the tangle's
// making is not timed).
#include <benchmark/benchmark.h>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tangle/calculator.h"
#include "tangle/rational.h"
#include "tangle/tangles.h"
#include "tests/support/test_commands.h"

namespace {

void start_tangles()
{
    start_quiet_batch();
    init_knot_arena();
    if (maxbeads < 12000)
        allocate_beads(12000, 1);
    params.tgas = 0;
    params.verbose = 0;
}

void BM_fraction_19_terms(benchmark::State& state)
{
    start_tangles();
    for (auto _ : state) {
        char* text = rational_to_tcalc_string(10946, 6765);
        benchmark::DoNotOptimize(text);
        delete[] text;
        tangle_calc_run("(10946/6765)", 1);
        benchmark::DoNotOptimize(nbeads);
    }
}
BENCHMARK(BM_fraction_19_terms)->Unit(benchmark::kMicrosecond);

void BM_install_10000_bead_tangle(benchmark::State& state)
{
    start_tangles();
    for (auto _ : state) {
        state.PauseTiming();
        tangle_calc_load_parameters();
        tangle_make_integer(1666);  // 9998 beads
        state.ResumeTiming();
        tangle_install(1);
        benchmark::DoNotOptimize(nbeads);
    }
    state.SetItemsProcessed(state.iterations() * 9998);
}
BENCHMARK(BM_install_10000_bead_tangle)->Unit(benchmark::kMillisecond);

}  // namespace

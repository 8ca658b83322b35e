// The DNA looping search: trials per second of `ldna 1000' with ACN ranges
// no pair meets (so every trial runs to its end), and one loop of 20 edges
// closed on its length.
#include <benchmark/benchmark.h>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"
#include "tests/support/test_commands.h"
#include "tests/unit/tangle/dna_loop_start.h"

namespace {

void start_dna()
{
    start_quiet_batch();
    start_dna_loop_model();
}

// Wide ranges of the drawn geometry; the inverse range accepts every knot
// and the direct one none, so both knots are built and measured each trial.
void BM_ldna_1000_trials(benchmark::State& state)
{
    start_dna();
    dna_params.arc_least = 60;
    dna_params.arc_greatest = 120;
    dna_params.cone_angle = 120;
    dna_params.fan_angle = 120;
    dna_params.acn_inv_least = 0;
    dna_params.acn_inv_greatest = 100;
    dna_params.acn_dir_least = 99;
    dna_params.acn_dir_greatest = 100;
    for (auto _ : state) {
        int found = dna_search(1000, 1e9, 0, "1000");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ldna_1000_trials)->Unit(benchmark::kMillisecond);

void BM_dna_make_loop_20_edges(benchmark::State& state)
{
    start_dna();
    const Vector P{0, 0, 1}, Q{1, 0, 0};
    for (auto _ : state) {
        nbeads = ncomps = 0;
        int made = dna_make_loop(P, P, Q, Q, 20, 14.4);
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_dna_make_loop_20_edges)->Unit(benchmark::kMicrosecond);

}  // namespace

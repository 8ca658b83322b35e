// What a bfacf step batch costs beyond its moves: the write-back into the
// link after batches of 1, 1000 and 10^6 attempts, on the trefoil.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "knot/arena.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "runtime/executor.h"
#include "tests/support/test_commands.h"

namespace {

// Times `bfacf step` as command text for several batch sizes, so the fixed cost of a batch shows
// against the cost of its attempts. The engine starts once per process, and each call of the
// benchmark loads the same trefoil again before its timed loop.
void trefoil_in_engine()
{
    static bool started = false;
    if (!started) {
        started = true;
        start_quiet_batch();
        init_knot_arena();
    }
    execute_command_text("bfacf news EDDWWUSUEEENDNWWSSSUUNND");
    execute_command_text("bfacf z 0.2134");
    execute_command_text("bfacf nedges 0 120");
}

void BM_bfacf_step_batch(benchmark::State& state)
{
    trefoil_in_engine();
    if (!clkp) {
        state.SkipWithError("the trefoil did not load");
        return;
    }
    char line[64];
    snprintf(line, sizeof line, "bfacf step %lld", (long long)state.range(0));
    int64_t attempts = 0;
    // The polygon is not reloaded between iterations, so each batch goes on from where the one
    // before left it, and the edges counter reports its final size.
    for (auto _ : state) {
        execute_command_text(line);
        attempts += state.range(0);
    }
    state.counters["attempts/s"] = benchmark::Counter((double)attempts, benchmark::Counter::kIsRate);
    state.counters["batches/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["edges"] = clkp ? clkp->nedges : 0;
}

}  // namespace

BENCHMARK(BM_bfacf_step_batch)->Arg(1)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

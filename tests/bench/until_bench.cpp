// `until' trials per second: a trivial command under a condition that never
// holds, so every trial tests the condition, checks the limits and runs the
// command through the executor and the dispatcher.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "tests/support/test_commands.h"

namespace {

constexpr int TRIALS_PER_LOOP = 100000;

void BM_until_trials(benchmark::State& state)
{
    start_quiet_batch();
    until_reset();
    std::string limit = "until trialslimit " + std::to_string(TRIALS_PER_LOOP);
    execute_command_text(limit.c_str());
    for (auto _ : state)
        execute_command_text("until Nbeads 99 nop");  // the empty link has no beads
    state.SetItemsProcessed(state.iterations() * TRIALS_PER_LOOP);
    until_reset();
}

BENCHMARK(BM_until_trials)->Unit(benchmark::kMillisecond);

}  // namespace

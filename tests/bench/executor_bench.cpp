// Lines per second through the executor and the dispatcher.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"

namespace {

void quiet_program()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and the benchmarks here share one process; the flag keeps the start-up to the first
    // call.
    static bool done = false;
    if (done)
        return;
    done = true;
    start_quiet_batch();
}

void run_line(benchmark::State& state, const char* text)
{
    quiet_program();
    // Bounds the text: with its terminating zero it must fit in 600 bytes, as the copy below is
    // not checked.
    char line[600];
    size_t n = strlen(text);
    for (auto _ : state) {
        // n + 1 takes the terminating zero along; the copy is part of the measured time.
        memcpy(line, text, n + 1);  // the executor changes its input
        benchmark::DoNotOptimize(execute_command_line(line));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_nop(benchmark::State& state)
{
    run_line(state, "nop");
}

void BM_unknown_word(benchmark::State& state)
{
    run_line(state, "frobnicate");
}

void BM_assignment(benchmark::State& state)
{
    run_line(state, "tinc = 5");
}

void BM_ten_words(benchmark::State& state)
{
    // The same command word as BM_nop, so the difference between the two figures comes from the
    // arguments after it.
    run_line(state, "nop one 2 3.5 on \\pcyl-rad three/4 \"a b\" x y");
}

BENCHMARK(BM_nop);
BENCHMARK(BM_unknown_word);
BENCHMARK(BM_assignment);
BENCHMARK(BM_ten_words);

}  // namespace

// The program's own output goes to /dev/null, so the report goes to standard error.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    // Both streams are set before the run and the reporter is passed in explicitly.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

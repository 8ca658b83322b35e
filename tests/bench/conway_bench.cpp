// Conway's notation to calculator strings: a rational knot, a Montesinos
// sum, a polyhedron with every vertex written, and a long sum chain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "tangle/conway.h"
#include "tests/support/test_commands.h"

namespace {

void BM_conway_to_tcalc(benchmark::State& state, const std::string& text)
{
    start_quiet_batch();
    for (auto _ : state) {
        char* s = conway_to_tcalc(text.c_str());
        benchmark::DoNotOptimize(s);
        free(s);
    }
}

std::string sum_chain(int terms)
{
    std::string s = "3";
    for (int i = 1; i < terms; ++i)
        s += ",2";
    return s;
}

}  // namespace

BENCHMARK_CAPTURE(BM_conway_to_tcalc, rational_2112, std::string("2112"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_conway_to_tcalc, montesinos_3_3_2minus, std::string("3,3,2-"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_conway_to_tcalc, polyhedron_10ss, std::string("10**2.(3,2)2.2-:3:(2,1)1"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_conway_to_tcalc, sum_chain_100, sum_chain(100))->Unit(benchmark::kMicrosecond);

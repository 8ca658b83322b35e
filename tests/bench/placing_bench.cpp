// `fitto natsize` on a trefoil of 1,000 beads with edges about 0.5 long
// under the default dynamics: eleven relaxation steps, the link restored
// from the knot memory before each, and the undo level. The link is the one
// of BM_RelaxationStep/1000, the search's unit of cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

constexpr int BENCH_BEADS = 1000;
constexpr double BENCH_EDGE = 0.5;

std::vector<Vector> bench_knot;

void prepare()
{
    static bool done = false;
    if (!done) {
        done = true;
        start_quiet_batch();
        params.verbose = 0;
        init_knot_arena();
        allocate_beads(BENCH_BEADS + 1022, 1);
        bench_knot = trefoil_beads(BENCH_BEADS);
        double length = 0;
        for (int i = 0; i < BENCH_BEADS; ++i)
            length += distance_vector(bench_knot[i], bench_knot[(i + 1) % BENCH_BEADS]);
        for (Vector& v : bench_knot)
            mult_vector(v, BENCH_EDGE * BENCH_BEADS / length, v);
    }
    program_running = 1;
    reset_forces();
    make_closed_link({bench_knot});
}

void BM_FittoNatsize(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        make_closed_link({bench_knot});
        undo_armed = 1;  // as at the start of a typed line
        state.ResumeTiming();
        execute_command_text("fitto natsize");
        benchmark::DoNotOptimize(beads[0]);
    }
    if (nbeads != BENCH_BEADS || !find_memory_slot(".natsize"))
        state.SkipWithError("the search did not run");
}
// On a shared machine the fastest repetition is the figure to compare.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}
BENCHMARK(BM_FittoNatsize)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

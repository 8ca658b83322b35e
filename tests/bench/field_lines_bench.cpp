// One frame of magnetic field lines traced from the beads of a 100-bead
// trefoil: 100 lines of 2 x 432 steps, each step the field of all 100
// edges, in frames and segment evaluations per second; and a frame of the
// same lines kept because nothing changed.
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/field_lines.h"
#include "knot/arena.h"
#include "runtime/parameters.h"

namespace {

void prepare(int n)
{
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    make_trefoil_link(n);
    field_reset();
    field_settings.type = FIELD_MAGNETIC;
    field_settings.method = FIELD_BEADS;
}

void BM_MagneticFieldLinesFrame(benchmark::State& state)
{
    const int n = (int)state.range(0);
    prepare(n);
    FieldTrace trace;
    for (auto _ : state) {
        field_trace(trace);
        benchmark::DoNotOptimize(trace.vertices.data());
    }
    const double evaluations = 2.0 * (field_settings.npoints + 1) * n * n;
    state.counters["lines"] = trace.line_count;
    state.counters["segment_fields/s"] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate);
    field_reset();
}
BENCHMARK(BM_MagneticFieldLinesFrame)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_KeptMagneticFieldLinesFrame(benchmark::State& state)
{
    prepare((int)state.range(0));
    field_lines_for_frame();
    const int traced = field_tracings;
    for (auto _ : state)
        benchmark::DoNotOptimize(field_lines_for_frame().vertices.data());
    if (field_tracings != traced)
        state.SkipWithError("the lines were traced again");
    field_reset();
}
BENCHMARK(BM_KeptMagneticFieldLinesFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

// The exact polynomial engines: the Alexander polynomial of the torus knot
// T(2, 101) from its crossing data (the arc presentation of its standard
// diagram), and the HOMFLY polynomial of ten-crossing diagrams.
#include <benchmark/benchmark.h>

#include <vector>

#include <cstdlib>

#include "analysis/polynomial_io.h"
#include "analysis/polynomials.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/paths.h"
#include "tests/support/knot_diagrams.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

ArcPresentation torus_2_101()
{
    ArcPresentation knot;
    arc_presentation_of(gauss_of_braid(2, std::vector<int>(101, 1)), knot);
    return knot;
}

void BM_alexander_T2_101(benchmark::State& state)
{
    ArcPresentation knot = torus_2_101();
    for (auto _ : state)
        benchmark::DoNotOptimize(alexander_polynomial(knot));
}
BENCHMARK(BM_alexander_T2_101)->Unit(benchmark::kMillisecond);

// The script QV-alex writes for it, evaluated as QV-algebra does.
void BM_algebra_script_T2_101(benchmark::State& state)
{
    std::string script = alexander_script(torus_2_101(), AlgebraDialect::maple);
    for (auto _ : state) {
        std::string output, error;
        run_algebra_script(script.data(), script.size(), output, error);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_algebra_script_T2_101)->Unit(benchmark::kMillisecond);

// Every ten-crossing knot of the table, from its braid word (up to 17
// crossings before simplification).
void BM_homfly_ten_crossing_braids(benchmark::State& state)
{
    std::vector<TableKnot> knots;
    for (TableKnot& k : table_braids(10))
        if (k.name.rfind("10.", 0) == 0)
            knots.push_back(std::move(k));
    for (auto _ : state)
        for (const TableKnot& k : knots) {
            GaussDiagram d = k.diagram;
            simplify_gauss_diagram(d);
            benchmark::DoNotOptimize(homfly_polynomial(d));
        }
    state.counters["knots"] = (double)knots.size();
}
BENCHMARK(BM_homfly_ten_crossing_braids)->Unit(benchmark::kMillisecond);

}  // namespace

// The whole `alexander' command on a bead model of T(2, 101): the crossing
// list of 3,031 beads, the input file, QV-alex and QV-algebra run from the
// build's home folder.
namespace {

bool torus_2_101_loaded(benchmark::State& state)
{
    start_quiet_batch();
    setenv("QUORVANE_HOME", QV_BUILD_HOME, 1);
    find_home();
    make_closed_link({torus_knot_beads(3031, 2, 101)});
    GaussDiagram d;
    ArcPresentation knot;
    if (!link_gauss_diagram(d) || !arc_presentation_of(d, knot) || d.signs.size() != 101 ||
        alexander("-1", "", "", -1, WORD_INTEGER, 1) != 101) {
        state.SkipWithError("not the standard diagram of T(2, 101)");
        return false;
    }
    return true;
}

void BM_alexander_command_T2_101(benchmark::State& state)
{
    if (!torus_2_101_loaded(state))
        return;
    for (auto _ : state)
        execute_command_text("alexander");
}
BENCHMARK(BM_alexander_command_T2_101)->Unit(benchmark::kMillisecond);

void BM_alexander_numeric_command_T2_101(benchmark::State& state)
{
    if (!torus_2_101_loaded(state))
        return;
    for (auto _ : state)
        execute_command_text("alexander -1");
}
BENCHMARK(BM_alexander_numeric_command_T2_101)->Unit(benchmark::kMillisecond);

}  // namespace

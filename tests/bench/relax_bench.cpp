// One relaxation step with the default forces (springs, electric repulsion,
// the clearance test of fast collisions) on closed knots of 1,000, 3,000 and
// 10,000 beads, the same step without the clearance test, and the electric
// repulsion alone, in steps and pair interactions per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/parameters.h"

namespace {

constexpr double EDGE_LENGTH = 0.5;

// The (2, 3) torus knot, scaled so that its n edges are about EDGE_LENGTH
// long; its strands lie far apart compared with an edge.
std::vector<Vector> bench_knot(int n)
{
    std::vector<Vector> v = torus_knot_beads(n, 2, 3);
    double length = 0;
    for (int i = 0; i < n; ++i) {
        const Vector& a = v[(size_t)i];
        const Vector& b = v[(size_t)((i + 1) % n)];
        length += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                            (a.z - b.z) * (a.z - b.z));
    }
    double scale = EDGE_LENGTH * n / length;
    for (Vector& p : v)
        p = Vector{p.x * scale, p.y * scale, p.z * scale};
    return v;
}

void prepare(int n)
{
    static bool started = false;
    if (!started) {
        started = true;
        start_quiet_batch();
        params.verbose = 0;
        init_knot_arena();
    }
    make_closed_link({bench_knot(n)});
    reset_forces();
    update_force_constants();
}

// Pairs the electric term takes: all but the ring neighbours of one ring.
double pairs_of(int n)
{
    return (double)n * (n - 1) / 2 - n;
}

void report(benchmark::State& state, int n)
{
    state.counters["steps/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pairs/s"] =
        benchmark::Counter((double)state.iterations() * pairs_of(n), benchmark::Counter::kIsRate);
}

// One step under the given collision mode: 4 fast (the default), 1 allow
// (no clearance test), which shows what the clearance test costs.
void run_steps(benchmark::State& state, int mode)
{
    int n = (int)state.range(0);
    prepare(n);
    collision_mode = mode;
    std::vector<Vector> start(beads, beads + nbeads);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(start.begin(), start.end(), beads);
        params.iteration = 0;
        relaxing = 1;
        state.ResumeTiming();
        relaxation_step();
        benchmark::DoNotOptimize(beads[0]);
    }
    if (refused_moves > n / 10)
        state.SkipWithError("the clearance test refused most moves: the knot is not safe");
    relaxing = 0;
    collision_mode = 4;
    report(state, n);
}

void BM_RelaxationStep(benchmark::State& state)
{
    run_steps(state, 4);
}
BENCHMARK(BM_RelaxationStep)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RelaxationStepAllow(benchmark::State& state)
{
    run_steps(state, 1);
}
BENCHMARK(BM_RelaxationStepAllow)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ElectricRepulsion(benchmark::State& state)
{
    int n = (int)state.range(0);
    prepare(n);
    for (auto _ : state) {
        electric_repulsion();
        benchmark::DoNotOptimize(accelerations[0]);
    }
    report(state, n);
}
BENCHMARK(BM_ElectricRepulsion)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

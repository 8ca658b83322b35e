// The clearance pass of one relaxation step on trefoils of 1,000 and 10,000
// beads with edges about 0.6 long: every bead tries a move of max-dr and
// tests both its edges, through the grid and against every edge; the
// whole-link safety check; and the whole step with collisions allowed and
// refused, with springs only (the clearance is then the step's larger part)
// and with the default repulsion too.
// In beads per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "runtime/parameters.h"

namespace {

constexpr double BENCH_EDGE = 0.6;

// On a shared machine the fastest repetition is the figure to compare.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

std::vector<Vector> displacements;

// The link of n beads, made again when fresh or when another was made.
void prepare(int n, bool fresh = false)
{
    static int made = 0;
    if (made == n && !fresh)
        return;
    made = n;
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    allocate_beads(n + 1022, 1);
    std::vector<Vector> knot = trefoil_beads(n);
    double length = 0;
    for (int i = 0; i < n; ++i)
        length += distance_vector(knot[i], knot[(i + 1) % n]);
    for (Vector& v : knot)
        mult_vector(v, BENCH_EDGE * n / length, v);
    make_closed_link({knot});
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    displacements.resize(n);
    for (Vector& d : displacements) {
        d = Vector{normal(random), normal(random), normal(random)};
        normalize_vector(d, d);
        mult_vector(d, params.max_dr, d);
    }
}

// One pass as the step makes it; sign alternates so the link stays put.
int clearance_pass(bool grid, double sign)
{
    int refused = 0;
    if (grid)
        clearance_grid_begin();
    for (int b = 0; b < nbeads; ++b) {
        Vector p;
        mult_vector(p, sign, displacements[b]);
        add_vector(p, p, beads[b]);
        bool ok = grid ? move_keeps_clearance(p, b, next_bead[b], 0) &&
                             move_keeps_clearance(p, b, prev_bead[b], 0)
                       : move_keeps_clearance_all_segments(p, b, next_bead[b], 0) &&
                             move_keeps_clearance_all_segments(p, b, prev_bead[b], 0);
        if (ok) {
            beads[b] = p;
            if (grid)
                clearance_grid_moved(b);
        } else {
            ++refused;
        }
    }
    if (grid)
        clearance_grid_end();
    return refused;
}

void BM_ClearancePass(benchmark::State& state)
{
    int n = (int)state.range(0);
    bool grid = state.range(1) != 0;
    prepare(n);
    double sign = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clearance_pass(grid, sign));
        sign = -sign;
    }

    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(grid ? "grid" : "all segments");
}
BENCHMARK(BM_ClearancePass)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

void BM_ConfigurationIsSafe(benchmark::State& state)
{
    int n = (int)state.range(0);
    prepare(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(configuration_is_safe());

    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ConfigurationIsSafe)
    ->Arg(1000)
    ->Arg(10000)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

void BM_SpringStep(benchmark::State& state)
{
    int n = (int)state.range(0);
    prepare(n, true);  // the steps move it
    reset_forces();
    params.elecforce = (int)state.range(2);
    collision_mode = state.range(1) ? 4 : 1;
    relaxing = 1;
    params.ittarget = 2000000000;
    for (auto _ : state) {
        relaxation_step();
        relaxing = 1;
    }
    relaxing = 0;
    collision_mode = 4;
    params.elecforce = 1;
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(std::string(state.range(1) ? "collision fast" : "collision allow") +
                   (state.range(2) ? ", repulsion" : ""));
}
BENCHMARK(BM_SpringStep)
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

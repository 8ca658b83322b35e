// The crossing list of the z projection of fixed closed random walks of
// 1,000 and 10,001 beads: through the grid, and through the plain scan of
// all edge pairs for comparison. Crossings per list are reported.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "knot/arena.h"
#include "runtime/parameters.h"

namespace {

// Unit steps in random directions, less their mean, so that the walk
// closes with an ordinary step.
std::vector<Vector> closed_random_walk(int n)
{
    std::mt19937 generator(4825);
    std::normal_distribution<double> normal(0, 1);
    std::vector<Vector> steps((size_t)n);
    Vector mean = {0, 0, 0};
    for (Vector& s : steps) {
        Vector d = {normal(generator), normal(generator), normal(generator)};
        double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        s = {d.x / length, d.y / length, d.z / length};
        mean = {mean.x + s.x / n, mean.y + s.y / n, mean.z + s.z / n};
    }
    std::vector<Vector> beads;
    Vector at = {0, 0, 0};
    for (const Vector& s : steps) {
        beads.push_back(at);
        at = {at.x + s.x - mean.x, at.y + s.y - mean.y, at.z + s.z - mean.z};
    }
    return beads;
}

void make_walk(int n)
{
    start_quiet_batch();
    params.mxbx = 20000;
    make_closed_link({closed_random_walk(n)});
    select_crossing_projection(PROJECTION_Z);
}

void BM_CrossingList(benchmark::State& state)
{
    make_walk((int)state.range(0));
    crossing_search = state.range(1) ? CrossingSearch::all_pairs : CrossingSearch::automatic;
    int n = 0;
    for (auto _ : state) {
        n = build_crossing_list();
        free_crossing_list();
    }
    crossing_search = CrossingSearch::automatic;
    state.counters["crossings"] = n;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrossingList)
    ->ArgNames({"beads", "all_pairs"})
    ->Args({1000, 0})
    ->Args({10001, 0})
    ->Args({1000, 1})
    ->Args({10001, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

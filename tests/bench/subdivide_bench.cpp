// Splitting every edge of a 100,000-bead link, and renumbering a link of
// 100,000 beads whose numbering is scrambled, in beads per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/subdivide.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"

namespace {

constexpr int BENCH_BEADS = 100000;
constexpr int BENCH_COMPONENTS = 10;

// Both benchmarks call this first, and the static flag makes the arena get set up once however
// often they are run.
void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    // Splitting all edges of closed rings adds one bead per edge, so 100,000 beads become 200,000
    // and the arena must hold both.
    allocate_beads(2 * BENCH_BEADS + 1022, 1);
}

// Ten closed rings of 10,000 beads, with edges long enough to split.
void make_bench_link()
{
    std::vector<std::vector<Vector>> rings;
    for (int c = 0; c < BENCH_COMPONENTS; ++c)
        rings.push_back(circle_beads(BENCH_BEADS / BENCH_COMPONENTS, 1000, 10.0 * c));
    make_closed_link(rings);
}

void BM_SplitEveryEdge(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        // The split doubles the link, so each iteration needs a fresh one, built while the clock
        // is stopped.
        make_bench_link();
        int* marks = bead_marks();
        for (int b = 0; b < nbeads; ++b)
            marks[b] = 1;
        state.ResumeTiming();
        split_marked_edges();
        benchmark::DoNotOptimize(nbeads);
    }
    // Only the link left by the last iteration is checked here.
    if (nbeads != 2 * BENCH_BEADS)
        state.SkipWithError("the split did not double the link");
    state.SetItemsProcessed(state.iterations() * BENCH_BEADS);
}
BENCHMARK(BM_SplitEveryEdge)->Unit(benchmark::kMillisecond);

void BM_MontonizeScrambled(benchmark::State& state)
{
    prepare();
    make_bench_link();
    // place[b] is the slot bead b moves to. The shuffle keeps it a permutation, so no two beads
    // share a slot, and the fixed seed repeats the same scramble.
    std::vector<int> place(nbeads);
    for (int b = 0; b < nbeads; ++b)
        place[b] = b;
    std::shuffle(place.begin(), place.end(), std::mt19937(3));
    // These copies keep the unscrambled link, because the renumbering changes the arena and each
    // iteration must scramble from the same start.
    std::vector<Vector> positions(beads, beads + nbeads);
    std::vector<int> next(next_bead, next_bead + nbeads);
    std::vector<int> firsts;
    for (int c = 0; c < ncomps; ++c)
        firsts.push_back(comps[c].first);
    for (auto _ : state) {
        state.PauseTiming();
        for (int b = 0; b < nbeads; ++b) {
            beads[place[b]] = positions[b];
            // If bead 0 goes to slot 7 and its successor to slot 4, next_bead[7] becomes 4 and
            // prev_bead[4] becomes 7.
            next_bead[place[b]] = place[next[b]];
            prev_bead[place[next[b]]] = place[b];
        }
        for (int c = 0; c < ncomps; ++c) {
            comps[c].first = place[firsts[c]];
            // No slot exceeds nbeads - 1, so even a component whose first bead landed in slot
            // 99,999 is not empty.
            comps[c].last = nbeads - 1;  // a record below its first is empty
        }
        state.ResumeTiming();
        if (!montonize())
            state.SkipWithError("the renumbering lost beads");
    }
    state.SetItemsProcessed(state.iterations() * BENCH_BEADS);
}
BENCHMARK(BM_MontonizeScrambled)->Unit(benchmark::kMillisecond);

}  // namespace

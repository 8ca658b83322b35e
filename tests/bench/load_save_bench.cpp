// Load and save throughput for a link of 100,000 beads, as a knot file with
// LOCF sections and as text coordinates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"

namespace {

// Measures writing and reading one synthetic link in two formats, through one save and one load
// routine that take the format as an argument. Both first run the one-time setup, which allocates
// the beads and makes a temporary folder, then rebuild the link in the global bead and component
// arrays. Each deletes its file at the end, after its size has given the byte rate.
constexpr int BENCH_BEADS = 100000;
constexpr int BENCH_COMPONENTS = 10;

std::string bench_folder;

// A link of ten closed torus-knot components, 10,000 beads each.
void make_bench_link()
{
    nbeads = ncomps = 0;
    for (int c = 0; c < BENCH_COMPONENTS; ++c) {
        int n = BENCH_BEADS / BENCH_COMPONENTS;
        for (int i = 0; i < n; ++i) {
            double t = 2 * M_PI * i / n;
            double r = 2 + std::cos(3 * t);
            // r stays between 1 and 3, so a component reaches at most 3 from its centre in x;
            // centres 7 apart leave a gap of at least 1.
            beads[nbeads + i] = Vector{r * std::cos(2 * t) + 7 * c, r * std::sin(2 * t),
                                       std::sin(3 * t)};
        }
        // Fields not set below are taken from component 0; for c = 0 this changes nothing.
        comps[ncomps] = comps[0];
        comps[ncomps].first = nbeads;
        // The range is inclusive: component 3 holds beads 30,000 to 39,999.
        comps[ncomps].last = nbeads + n - 1;
        comps[ncomps].closed = 1;
        nbeads += n;
        ++ncomps;
    }
    relink_components();
}

void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    start_quiet_batch();
    params.verbose = 0;
    init_knot_arena();
    allocate_beads(BENCH_BEADS + 1022, 1);
    char pattern[] = "/tmp/qv_load_save_bench_XXXXXX";
    if (mkdtemp(pattern)) {
        bench_folder = pattern;
        // rmdir removes only an empty folder, so the benchmarks must unlink their files before
        // exit.
        atexit([] { rmdir(bench_folder.c_str()); });
    }
}

long long file_size(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

void save_benchmark(benchmark::State& state, const char* name, const char* format)
{
    prepare();
    make_bench_link();
    std::string file = bench_folder + "/" + name;
    for (auto _ : state)
        if (!save_link_options(file.c_str(), format, 0, 4, 2))
            state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * BENCH_BEADS);
    state.SetBytesProcessed(state.iterations() * file_size(file));
    unlink(file.c_str());
}

void load_benchmark(benchmark::State& state, const char* name, const char* format)
{
    prepare();
    make_bench_link();
    std::string file = bench_folder + "/" + name;
    if (!save_link_options(file.c_str(), format, 0, 4, 2)) {
        state.SkipWithError("save failed");
        return;
    }
    // The count is tested after each load, so a load that stopped early or added to the beads
    // already there fails the run.
    for (auto _ : state)
        if (!load_link(file.c_str(), "", 1) || nbeads != BENCH_BEADS)
            state.SkipWithError("load failed");
    state.SetItemsProcessed(state.iterations() * BENCH_BEADS);
    state.SetBytesProcessed(state.iterations() * file_size(file));
    unlink(file.c_str());
}

void BM_save_locf(benchmark::State& state)
{
    save_benchmark(state, "bench_save.k", "LOCF");
}

void BM_load_locf(benchmark::State& state)
{
    load_benchmark(state, "bench_load.k", "LOCF");
}

void BM_save_text(benchmark::State& state)
{
    save_benchmark(state, "bench_save.txt", "ascii");
}

void BM_load_text(benchmark::State& state)
{
    load_benchmark(state, "bench_load.txt", "ascii");
}

BENCHMARK(BM_save_locf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_locf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_text)->Unit(benchmark::kMillisecond);

}  // namespace

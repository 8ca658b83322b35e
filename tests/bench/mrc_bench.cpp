// The mrcout export at its default size: a 200^3 map of a (2, 3) torus knot
// of 1,000 beads, 33 samples an edge, written into a private folder (in
// /dev/shm when it exists); and the PGM projection of the same cube.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "media/mrc.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

std::string mrc_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char in_memory[] = "/dev/shm/qv_mrc_bench_XXXXXX";
        char on_disk[] = "/tmp/qv_mrc_bench_XXXXXX";
        if (mkdtemp(in_memory))
            folder = in_memory;
        else if (mkdtemp(on_disk))
            folder = on_disk;
        std::atexit([] {
            unlink((folder + "/knot.mrc").c_str());
            unlink((folder + "/knot.pgm").c_str());
            rmdir(folder.c_str());
        });
    }
    return folder;
}

void make_mrc_knot()
{
    set_parameter_defaults();
    params.verbose = 0;
    params.silent = 1;
    graphics_enabled = 0;
    init_knot_arena();
    make_trefoil_link(1000);
    mrc_size = 200;
}

void BM_mrcout(benchmark::State& state)
{
    make_mrc_knot();
    std::string name = mrc_folder() + (state.range(0) ? "/knot.pgm" : "/knot.mrc");
    for (auto _ : state)
        write_mrc_map(name.c_str());
    state.SetBytesProcessed(state.iterations() * 200LL * 200 * 200);
}
BENCHMARK(BM_mrcout)->ArgName("pgm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

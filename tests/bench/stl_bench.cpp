// Facets per second of the stlout export: a closed (2, 3) torus knot of
// 10,000 beads at the default section counts (12 sides, 3 ring steps), so
// 720,000 facets per file, written binary and ASCII into a private folder
// (in /dev/shm when it exists).
// Argument 1 is `smart`: with it the twist fix sweeps the tube once more
// before the export, as the command does by default.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "media/stl_obj_jvx.h"
#include "render/component_colours.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

constexpr int STL_KNOT_BEADS = 10000;

std::string stl_folder()
{
    static std::string folder;
    if (folder.empty()) {
        // A memory file system when there is one: the figure is then the
        // export's own cost, not the disk's.
        char in_memory[] = "/dev/shm/qv_stl_bench_XXXXXX";
        char on_disk[] = "/tmp/qv_stl_bench_XXXXXX";
        if (mkdtemp(in_memory))
            folder = in_memory;
        else if (mkdtemp(on_disk))
            folder = on_disk;
        std::atexit([] {
            unlink((folder + "/knot.stl").c_str());
            rmdir(folder.c_str());
        });
    }
    return folder;
}

void make_stl_knot()
{
    set_parameter_defaults();
    params.verbose = 0;
    graphics_enabled = 0;
    program_running = 1;
    params.silent = 1;  // the growth and export messages
    init_knot_arena();
    allocate_beads(STL_KNOT_BEADS + 10, 1);
    if (!tube_rings.cos_table)
        set_max_nseg(40);
    make_trefoil_link(STL_KNOT_BEADS);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    first_drawn_component = 0;
    last_drawn_component = 1000000000;
    set_draw_function("nothing");
    reset_stl_settings();
}

void run_stl_export(benchmark::State& state, int flavour)
{
    make_stl_knot();
    stl_settings.flavour = flavour;
    params.smart = (int)state.range(0);
    std::string name = stl_folder() + "/knot";
    long facets = 0;
    for (auto _ : state) {
        export_stl(name.c_str(), 1, 0, 0);
        facets += stl_state.facet_count;
    }
    params.silent = 0;
    state.SetItemsProcessed(facets);
    state.counters["facets_per_export"] =
        benchmark::Counter((double)facets / (double)state.iterations());
}

void BM_stlout_binary(benchmark::State& state)
{
    run_stl_export(state, STL_BINARY);
}

void BM_stlout_ascii(benchmark::State& state)
{
    run_stl_export(state, STL_ASCII);
}

}  // namespace

// Items are facets: items_per_second is the figure to read. Argument: `smart`.
BENCHMARK(BM_stlout_binary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stlout_ascii)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

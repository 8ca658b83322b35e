// The sdl, povray and pfdxf exports of a closed (2, 3) torus knot of 10,000
// beads at the default section counts (12 sides, 3 ring steps): 360,000
// control vertices, patches or faces per file, written into a private
// folder (in /dev/shm when it exists), the twist fix off.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "media/dxf.h"
#include "media/nurbs.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

constexpr int TUBE_BEADS = 10000;

std::string bench_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char in_memory[] = "/dev/shm/qv_nurbs_bench_XXXXXX";
        char on_disk[] = "/tmp/qv_nurbs_bench_XXXXXX";
        if (mkdtemp(in_memory))
            folder = in_memory;
        else if (mkdtemp(on_disk))
            folder = on_disk;
        std::atexit([] {
            for (const char* name : {"/knot.sdl", "/knot.pov", "/knot.dxf"})
                unlink((folder + name).c_str());
            rmdir(folder.c_str());
        });
    }
    return folder;
}

void make_tube_knot()
{
    set_parameter_defaults();
    params.verbose = 0;
    graphics_enabled = 0;
    program_running = 1;
    params.silent = 1;  // the progress and export messages
    params.smart = 0;
    init_knot_arena();
    allocate_beads(TUBE_BEADS + 10, 1);
    if (!tube_rings.cos_table)
        set_max_nseg(40);
    make_trefoil_link(TUBE_BEADS);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    first_drawn_component = 0;
    last_drawn_component = 1000000000;
    set_draw_function("nothing");
}

template <class Export>
void run_export(benchmark::State& state, const char* file, Export export_to)
{
    make_tube_knot();
    std::string name = bench_folder() + file;
    for (auto _ : state)
        export_to(name.c_str());
    params.silent = 0;
    state.SetItemsProcessed(state.iterations() * (int64_t)TUBE_BEADS * 36);
}

void BM_sdl_10000(benchmark::State& state)
{
    run_export(state, "/knot.sdl", [](const char* name) { export_sdl(name, "KnotPatch", "KnotShader"); });
}

void BM_povray_10000(benchmark::State& state)
{
    run_export(state, "/knot.pov", [](const char* name) { export_povray(name); });
}

void BM_pfdxf_10000(benchmark::State& state)
{
    run_export(state, "/knot.dxf", [](const char* name) { export_dxf_faces(name, false); });
}

}  // namespace

// Items are quads of the tube (control vertices, patches, faces).
BENCHMARK(BM_sdl_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_povray_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pfdxf_10000)->Unit(benchmark::kMillisecond);

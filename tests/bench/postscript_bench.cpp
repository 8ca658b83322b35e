// Path points (coordinate pairs written) per second of psout: a closed
// (2, 3) torus knot of 10,000 beads, both passes, the sort and the writing,
// into a private folder (in /dev/shm when it exists). Argument: psmode, 1
// (outlined patches), 0 (shaded triangles) or 40 (strings).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "media/postscript.h"
#include "media/ps_options.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

constexpr int PS_KNOT_BEADS = 10000;

std::string ps_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char in_memory[] = "/dev/shm/qv_ps_bench_XXXXXX";
        char on_disk[] = "/tmp/qv_ps_bench_XXXXXX";
        if (mkdtemp(in_memory))
            folder = in_memory;
        else if (mkdtemp(on_disk))
            folder = on_disk;
        std::atexit([] {
            unlink((folder + "/knot.eps").c_str());
            rmdir(folder.c_str());
        });
    }
    return folder;
}

void make_ps_knot()
{
    start_batch_export_tube(PS_KNOT_BEADS);
    // The letter page with its square box, the default pair format, the knot drawn.
    set_page_size(612, 792);
    snprintf(ps_coord_format, sizeof ps_coord_format, "%s", "%.2f %.2f ");
    snprintf(ps_extension, sizeof ps_extension, "%s", ".eps");
    ps_fancy.draw = FANCY_KNOT;
}

void BM_psout(benchmark::State& state)
{
    make_ps_knot();
    params.psmode = (int)state.range(0);
    std::string name = ps_folder() + "/knot";
    long long points = 0;
    for (auto _ : state) {
        psout(name.c_str(), "", "", 1);
        // four corners a quad, four Bezier points a string piece
        points += 4 * (params.psmode == 40 ? (long long)nbeads : (long long)ps_quads_seen);
    }
    params.silent = 0;
    state.SetItemsProcessed(points);
    state.counters["points_per_export"] =
        benchmark::Counter((double)points / (double)state.iterations());
}

}  // namespace

// Items are path points: items_per_second is the figure to read.
BENCHMARK(BM_psout)->Arg(1)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

// Quads per second of the smooth tube sweep: a closed knot of 10,000 beads
// at the default section counts (3 ring steps per corner, 12 sides), swept
// and closed as the per-frame drawing does, into callbacks that only count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/test_commands.h"

namespace {

long counted_quads;

void count_quad()
{
    ++counted_quads;
}

void ignore() {}

void ignore_vector(const Vector&) {}

constexpr SurfaceCallbacks counting_callbacks{
    .emit_normal = ignore_vector,
    .emit_vertex = ignore_vector,
    .begin_polygon = ignore,
    .end_polygon = ignore,
    .begin_quad = count_quad,
    .end_quad = ignore,
    .begin_line_strip = ignore,
    .end_line_strip = ignore,
    .begin_line_loop = ignore,
    .end_line_loop = ignore,
};

constexpr int KNOT_BEADS = 10000;

// A (2, 3) torus knot of KNOT_BEADS beads as the link's only component.
void make_knot()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    start_quiet_batch();
    init_knot_arena();
    allocate_beads(KNOT_BEADS + 10, 1);
    set_max_nseg(40);
    make_trefoil_link(KNOT_BEADS);
}

void sweep_knot()
{
    const Component& k = comps[0];
    current_component = 0;
    make_tube_circle_table();
    params.HVC = 2 * std::numbers::pi / ((k.last - k.first + 1) * params.ncurve);
    params.HVB = 0;
    set_new_tube_flag(1);
    params.par_Npoly = 0;
    for (int h = k.first; h <= k.last; ++h) {
        current_bead = h;
        add_rounded_corner(beads[h], beads[prev_bead[h]], beads[next_bead[h]]);
    }
    close_tube();
}

void BM_tube_sweep(benchmark::State& state)
{
    make_knot();
    params.twist = (double)state.range(0);
    surface_callbacks = counting_callbacks;
    counted_quads = 0;
    for (auto _ : state)
        sweep_knot();
    state.SetItemsProcessed(counted_quads);
    state.counters["quads_per_sweep"] =
        benchmark::Counter((double)counted_quads / (double)state.iterations());
}

}  // namespace

// Items are quads: items_per_second is the figure to read. Argument: `twist`.
BENCHMARK(BM_tube_sweep)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

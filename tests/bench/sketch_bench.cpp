// One sketch placement beside a closed (2, 3) torus knot of 10,000 beads:
// the drawn component's previous edge and its new edge both cross the knot
// in the picture, so both crossing searches walk every edge, a riser bead
// is added and both new edges pass the clearance test. Each iteration puts
// the drawn component back to its three beads first.
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "ui/sketch.h"

namespace {

constexpr int KNOT_BEADS = 10000;

void make_knot_and_drawing()
{
    start_quiet_batch();
    init_knot_arena();
    allocate_beads(KNOT_BEADS + 1022, 1);
    make_link({{trefoil_beads(KNOT_BEADS), 1},
               {{Vector{-12, 0.3, -0.4}, Vector{12, 0.3, -0.4}, Vector{12, 0.3, -0.4}}, 0}});
}

void BM_sketch_placement(benchmark::State& state)
{
    make_knot_and_drawing();
    sketching = 1;
    params.alpha = 0.4;
    params.close = 0.12;
    const int first = KNOT_BEADS;
    const Vector origin{-12, -0.3, 10}, down{0, 0, 1};
    int kept = 0;
    for (auto _ : state) {
        nbeads = first + 3;
        comps[1].last = nbeads - 1;
        relink_component(1);
        beads[first] = Vector{-12, 0.3, -0.4};
        beads[first + 1] = beads[first + 2] = Vector{12, 0.3, -0.4};
        sketch_count = 3;
        benchmark::DoNotOptimize(place_bead_on_ray(0, origin, down));
        kept += nbeads == first + 4;
    }
    if (kept != (int)state.iterations())
        state.SkipWithError("the placement was taken back");
    sketching = 0;
    sketch_count = 0;
    state.counters["beads"] = KNOT_BEADS;
}
BENCHMARK(BM_sketch_placement)->Unit(benchmark::kMicrosecond);

}  // namespace

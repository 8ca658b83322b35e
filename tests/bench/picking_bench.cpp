// The window pick on a closed (2, 3) torus knot of 10,000 beads under the
// start-up camera, the mouse at the middle of the view where nothing lies
// (the longest pick: every handle, bead and cylinder is tried). /0 picks
// beads and cylinders as edit mode does, /1 cylinders only as `select on`
// does; the cached matrices are rebuilt on every pick, as the mouse tools do.
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "ui/picking.h"

namespace {

constexpr int KNOT_BEADS = 10000;

void make_knot()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    start_quiet_batch();
    init_knot_arena();
    allocate_beads(KNOT_BEADS + 10, 1);
    make_trefoil_link(KNOT_BEADS);
    params.scale = 0.4;  // the whole knot in view
}

void BM_window_pick(benchmark::State& state)
{
    make_knot();
    set_pick_kinds(state.range(0) == 0 ? "bc" : "c");
    PickView view;
    current_pick_view(view);
    int x = view.width / 2, y = view.height / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pick_bead_or_cylinder(x, y));
    }
    if (pick_kind != PICK_NOTHING)
        state.SkipWithError("something lies under the middle of the view");
    set_pick_kinds("bc");
    state.counters["beads"] = KNOT_BEADS;
}
BENCHMARK(BM_window_pick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

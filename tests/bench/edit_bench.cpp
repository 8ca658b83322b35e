// One motion of the move tool on a closed ring of 10,000 beads moved whole
// (move_mode 1): the unprojection of the mouse, the walk over every bead
// and the join check the motion callback makes; the view's cached matrices
// stay valid between motions, as they do during a drag.
#include <benchmark/benchmark.h>

#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/view.h"
#include "runtime/parameters.h"
#include "ui/edit.h"
#include "ui/picking.h"

namespace {

constexpr int RING_BEADS = 10000;

void BM_move_tool_motion(benchmark::State& state)
{
    start_quiet_batch();
    init_knot_arena();
    allocate_beads(RING_BEADS + 10, 1);
    make_closed_link({circle_beads(RING_BEADS, 3)});
    params.scale = 1;
    view_matrices_state = 1;
    move_mode = 1;
    movement_constraint = CONSTRAINT_NONE;
    pick_kind = PICK_BEAD;
    pick_index = 0;
    press_x = 400;
    press_y = 300;
    begin_edit_drag(0);  // GLUT_DOWN
    int step = 0;
    for (auto _ : state) {
        move_motion(press_x + (step & 1 ? 5 : -5), press_y);
        ++step;
    }
    begin_edit_drag(1);
    pick_kind = PICK_NOTHING;
    pick_index = -1;
    state.counters["beads"] = RING_BEADS;
}
BENCHMARK(BM_move_tool_motion)->Unit(benchmark::kMicrosecond);

}  // namespace

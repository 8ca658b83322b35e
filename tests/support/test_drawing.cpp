/*
 * Prepares the program's globals for work without a window, in three set-ups that build on each
 * other: an empty link, then drawing, then a trefoil ready for export.
 */
#include "tests/support/test_drawing.h"

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/surface.h"
#include "tests/support/test_links.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

void start_batch_link()
{
    graphics_enabled = 0;
    set_parameter_defaults();
    params.verbose = 0;
    init_knot_arena();
    nbeads = ncomps = 0;
}

void start_batch_drawing()
{
    start_batch_link();
    // A filled table means an earlier call made the rings, so they are kept.
    if (!tube_rings.cos_table)
        set_max_nseg(40);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    first_drawn_component = 0;
    last_drawn_component = 1000000000;
}

void start_batch_export_tube(int beads)
{
    start_batch_drawing();
    program_running = 1;
    params.silent = 1;  // the progress and export messages
    params.smart = 0;
    // Room for ten beads more than the trefoil takes.
    allocate_beads(beads + 10, 1);
    make_trefoil_link(beads);
    set_draw_function("nothing");
}

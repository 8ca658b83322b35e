// The construction steps the constructors share.
#include "construct/construction.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/memory.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

bool begin_construction(int new_beads, int new_components)
{
    if (!reserve_construction(new_beads, new_components, params.new_))
        return false;
    undo_save();
    if (params.new_)
        delete_all_components();
    return true;
}

void append_construction(int n, int closed)
{
    // New beads start at rest, whatever the arena's slots held before.
    for (int b = nbeads; b < nbeads + n; ++b)
        velocities[b] = accelerations[b] = Vector{0, 0, 0};
    append_component(n, closed);
    if (params.auto_colour)
        set_hue_increment();
}

void redraw_construction()
{
    if (graphics_up() && display_scene_hook)
        display_scene_hook();
}

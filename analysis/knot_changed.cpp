// The reset that follows every change of the link as a whole.
#include "analysis/knot_changed.h"

#include "analysis/commands.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/command_words.h"
#include "runtime/parameters.h"

int steps_since_change = 0;

void knot_changed()
{
    // The spin-plane flag, the anchors and FRAC value, the bead note, the
    // proximity map, the knot's text labels and the refused-move count are
    // reset here once the modules that keep them exist.
    if (params.zvareset)
        for (int i = 0; i < nbeads; ++i) {
            velocities[i] = Vector{0, 0, 0};
            accelerations[i] = Vector{0, 0, 0};
        }
    params.locdirty = 1;
    params.dirty = 1;
    steps_since_change = 0;
    params.iteration = loaded_iteration;
    loaded_iteration = 0;
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

// new
void cmd_new(CommandWords& w)
{
    knot_changed();
}

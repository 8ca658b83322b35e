// The reset that follows every change of the link as a whole.
#include "analysis/knot_changed.h"

#include "analysis/commands.h"
#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/command_words.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

int steps_since_change = 0;
void (*proximity_map_recompute_hook)() = nullptr;
void (*spin_plane_forget_hook)() = nullptr;
void (*delete_knot_labels_hook)() = nullptr;
void (*play_bead_note_hook)(int bead, int count, double pause) = nullptr;

void knot_changed()
{
    // A loaded fraction is applied after this runs, so it survives its load.
    if (play_bead_note_hook)
        play_bead_note_hook(0, 1, 0);
    if (spin_plane_forget_hook)
        spin_plane_forget_hook();
    anchors_set = 0;
    // A load or a restored copy may have switched masses off behind the
    // mover the step keeps until its next choice.
    if (!masses_on && move_bead == move_overdamped_mass)
        move_bead = move_overdamped;
    else if (!masses_on && move_bead == move_inertial_mass)
        move_bead = move_inertial;
    if (params.zvareset)
        for (int i = 0; i < nbeads; ++i) {
            velocities[i] = Vector{0, 0, 0};
            accelerations[i] = Vector{0, 0, 0};
        }
    params.locdirty = 1;
    params.dirty = 1;
    if (graphics_enabled && proximity_map_open_hook && proximity_map_open_hook() &&
        proximity_map_recompute_hook)
        proximity_map_recompute_hook();
    if (delete_knot_labels_hook)
        delete_knot_labels_hook();
    steps_since_change = 0;
    params.iteration = loaded_iteration;
    loaded_iteration = 0;
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    refused_moves = 0;
}

// new
void cmd_new(CommandWords& w)
{
    knot_changed();
}

// The reset that follows every change of the link as a whole.
#pragma once

extern int steps_since_change;  // relaxation steps since the link last changed

// Recomputes the open proximity map for the new link; none until the map is built.
extern void (*proximity_map_recompute_hook)();
// Forgets where the 4D spin plane was: a new link must position it again.
extern void (*spin_plane_forget_hook)();

// Deletes the text objects that label the link as it was; none until set.
extern void (*delete_knot_labels_hook)();

// Restarts the bead the music follows at bead 0; none without the music.
extern void (*play_bead_note_hook)(int bead, int count, double pause);

// Resets what other modules keep about the current link, so that relaxation,
// displays and measurements start afresh on it.
void knot_changed();

// Local modifications of the knot.
#pragma once

// Every bead position into scratch_beads, where rms_distance_to_saved and
// the homeomorphisms read them.
void copy_beads_to_scratch();

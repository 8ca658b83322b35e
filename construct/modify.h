// Local modifications of the knot.
#pragma once

// Copies every bead position into scratch_beads.
void copy_beads_to_scratch();

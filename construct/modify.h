// Local changes of bead positions, and the scratch copy they work on.
#pragma once

// Copies every bead position into scratch_beads.
void copy_beads_to_scratch();

// Local changes of bead positions, and the scratch copy they work on.
#include "construct/modify.h"

#include <algorithm>

#include "knot/arena.h"

void copy_beads_to_scratch()
{
    std::copy(beads, beads + nbeads, scratch_beads);
}

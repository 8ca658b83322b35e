// Local modifications of the knot.
#include "construct/modify.h"

#include <algorithm>

#include "knot/arena.h"

void copy_beads_to_scratch()
{
    std::copy(beads, beads + nbeads, scratch_beads);
}

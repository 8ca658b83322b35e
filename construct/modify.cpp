// Local modifications of the knot.
#include "construct/modify.h"

#include <algorithm>

#include "knot/arena.h"

void copy_beads_to_scratch()
{
    if (nbeads > 0)
        std::copy(beads, beads + nbeads, scratch_beads);
}

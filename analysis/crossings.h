// Crossings of the link's projection.
#pragma once
#include "knot/vector.h"

// The number of crossings of the link projected along the direction; the
// projected beads are left in scratch_beads.
int count_projection_crossings(const Vector& direction);

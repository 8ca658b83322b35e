// Measurements of the link's bead geometry that features all over the
// program share.
#pragma once
#include "knot/vector.h"

// The mean of the component's beads; a component that does not exist, or
// has no beads, leaves out as it was.
void component_centroid(Vector& out, int component);

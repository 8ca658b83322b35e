// Geometric measurements of the link.
#pragma once
#include "knot/vector.h"

// Componentwise maximum and minimum over all beads (the maximum first).
void knot_bounding_box(Vector& high, Vector& low);
// The same plus the mean of the beads and, when asked, the largest distance
// of a bead from it; with no beads everything is 0.
void knot_bounds_and_centre(Vector& high, Vector& low, Vector& centre, double* radius);
void component_bounding_box(Vector& high, Vector& low, int component);
// Over the beads first .. last.
void bead_range_bounding_box(Vector& high, Vector& low, int first, int last);
// Twice the largest distance of a bead from the mean of the beads.
double knot_diameter();
// The largest distance of a bead from the origin.
double knot_max_radius();

// The sphere of the DNA loop model, on which loops and arcs place their
// end points.
#pragma once
#include "knot/vector.h"

extern double dna_sphere_radius;  // initially 6
extern Vector dna_sphere_centre;  // initially the origin

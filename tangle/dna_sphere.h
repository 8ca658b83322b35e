// The sphere of the DNA loop model, on which loops and arcs place their
// end points: the utility sphere itself, so that `sphere` and the model's
// panel move one object.
#pragma once
#include "analysis/forces.h"
#include "knot/vector.h"

extern double& dna_sphere_radius;  // initially 6
extern Vector& dna_sphere_centre;  // initially the origin

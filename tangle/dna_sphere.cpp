// The DNA loop model's sphere.
#include "tangle/dna_sphere.h"

double dna_sphere_radius = 6;
Vector dna_sphere_centre = {0, 0, 0};

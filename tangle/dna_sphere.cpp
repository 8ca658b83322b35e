// The DNA loop model's sphere.
#include "tangle/dna_sphere.h"

double& dna_sphere_radius = utility_sphere_radius;
Vector& dna_sphere_centre = utility_sphere_centre;

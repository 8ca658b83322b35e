// GL points for lattice sites (the engine's site display).
#pragma once
#include "knot/vector.h"

// One point per site at its knot coordinates, in colour; lighting off.
void draw_lattice_site_points(const IntVector* points, int count, const double colour[3]);

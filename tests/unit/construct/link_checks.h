// Independent measurements the construction tests check the built links
// with: signed crossings of a projection between two components, and
// crossings of a whole projection, counted over segment pairs.
#pragma once
#include "knot/vector.h"

// Half the signed sum of the crossings between components a and b seen
// along direction (any non-degenerate one gives the same linking number).
double linking_number(int a, int b, const Vector& direction);
// Crossings of all non-adjacent edge pairs seen along direction.
int crossings_along(const Vector& direction);
// Largest and smallest edge length of component c (its closing edge when closed).
void edge_length_range(int c, double& shortest, double& longest);

// Straight lines, circles, Hopf fibres and the nearest-neighbour tour.
#pragma once
#include "knot/vector.h"

// The step from one bead of a line to the next back to (0, 0, 1), and the
// beads of a line to 15.
void reset_line_options();

// The circle centre + R (u cos t + v sin t) of N beads, a new closed
// component (the link emptied first under `new`); N below 3 is refused.
void construct_unknot(int N, const Vector& u, const Vector& v, const Vector& centre, double R);
// The stereographic image of the Hopf fibre over the point of the sphere at
// polar angle theta and azimuth phi (radians), with `N-torus` beads.
void construct_hopf_fibre(double theta, double phi);
// Writes to `to` the points of `from` in the order of the greedy tour that
// starts at point 0 and always goes on to the nearest point not yet visited
// (the lowest index among equally near ones).
void nearest_neighbour_tour(const Vector* from, Vector* to, int n);

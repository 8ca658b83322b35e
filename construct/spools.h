// Spools: closed random walks of unit steps wound about the z axis inside a
// sphere and outside a cylinder.
#pragma once
#include "knot/vector.h"

// Builds spools closed (1) or open (0).
extern int spool_closed;

// Writes n points of a walk inside the sphere of radius big_r about the
// origin and outside the cylinder of radius r about the z axis, each step
// of length 1 changing the distance from the axis and the height by at
// most h away from the walls; the edge vectors (and the closing one) go to edges when given.
// Draws two numbers per step. 0 after a complaint.
int make_spool(int n, Vector* points, double big_r, double r, double h, Vector* edges);

// Principal axes of a set of beads: the eigenvectors of the inertia tensor
// of equal point masses about a centre.
#pragma once
#include "knot/vector.h"

// The cyclic Jacobi method on the real symmetric n by n matrix a (n <= 3,
// indices 1 .. n): eigenvalues to d, eigenvectors to the columns of v, the
// number of rotations to rotations when given. a is destroyed above the
// diagonal. False when 50 sweeps do not diagonalise it.
bool jacobi_eigen(double a[4][4], int n, double d[4], double v[4][4], int* rotations);

// The beads first .. last about the centre: axis1 belongs to the largest
// moment, axis2 to the second; gives the largest over the smallest moment,
// +infinity when the smallest is 0 and 1 for a zero tensor (1 also after a
// failure, with the axes untouched).
double principal_axes(Vector& axis1, Vector& axis2, int first, int last, const Vector& centre);
// Over every bead, about the origin.
double knot_principal_axes(Vector& axis1, Vector& axis2);

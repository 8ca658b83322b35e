// Geometric kernels shared by the measurements and the editing tools.
#pragma once
#include "knot/vector.h"

// True when the xy projections of the segments p1-p2 and q1-q2 meet (ends
// included; collinear overlapping segments meet).
bool segments_overlap_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2);

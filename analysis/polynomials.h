// The HOMFLY and Alexander polynomials of the link, computed by the outside
// programs "homfly", "QV-alex" and an algebra program from crossing files.
#pragma once

#include "analysis/polynomial_math.h"

// The Alexander computation: word1 .. word3 and count as typed, value and
// value_kind those of the first argument. The absolute value in numeric
// mode; 1 or 0 otherwise.
int alexander(const char* word1, const char* word2, const char* word3, int value, int value_kind,
              int count);
// Whether the last alexander call failed (its result is then 0).
bool alexander_failed();
// |Alexander(-1)| is not 1. A failed computation is reported and is no
// knot.
bool is_knotted();

// The link's crossing passages along each component in the current
// projection, crossings numbered in discovery order; false, after the
// complaint, when the link cannot have a crossing list.
bool link_gauss_diagram(GaussDiagram& d);

// The knot in its site lattice: placement at the centre, re-centring and
// the marks of its vertices.
#pragma once
#include <cstdint>

#include "knot/vector.h"

struct LatticeKnot;

// Puts knot point p at the lattice centre and marks every vertex site 1.
void clk_place_in_lattice(LatticeKnot* clk, const IntVector& p);
// The same without the marks (the caller checks the places first).
void clk_shift_to_centre(LatticeKnot* clk, const IntVector& p);
// 0 when the knot was moved back to the centre, 1 when it does not fit.
int clk_recentre(LatticeKnot* clk);
// Every vertex site (edge starts, and the end of an open chain) := value.
void clk_mark_sites(LatticeKnot* clk, uint8_t value);
// Vertex sites holding value; a site met twice counts twice.
int clk_count_sites_with(const LatticeKnot* clk, uint8_t value);
// Sites of the whole lattice holding 1.
long long lattice_count_occupied(const LatticeKnot* clk);

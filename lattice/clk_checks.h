// Reading a lattice knot: its invariants, its box and the walls.
#pragma once
#include "knot/vector.h"

struct LatticeKnot;

// 0 when the pool, rings, sites and increments agree; else the code of the
// first failed test (1 pool slot, 2/3 ring links, 4 ring length, 5 owner,
// 6 edge total, 7 short component, 8 site, 9 walk, 10 direction).
int clk_consistency_code(const LatticeKnot* clk);
// Minimum and maximum of all edge starts, in knot coordinates.
void clk_bounding_box(IntVector& min, IntVector& max, const LatticeKnot* clk);
void clk_extent(int& dx, int& dy, int& dz, const LatticeKnot* clk);
// True when a move in direction d onto lattice site s comes too near a wall.
bool clk_hits_wall(const LatticeKnot* clk, int d, const IntVector& s);

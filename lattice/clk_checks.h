// Reading a lattice knot: its invariants, its box and the walls, the
// statistics the bfacf command prints, and the engine's fatal exits.
#pragma once
#include "knot/vector.h"

struct LatticeKnot;
struct LatticeEdge;

// 0 when the pool, rings, sites and increments agree; else the code of the
// first failed test (1 pool slot, 2/3 ring links, 4 ring length, 5 owner,
// 6 edge total, 7 short component, 8 site, 9 walk, 10 direction). An open
// chain needs one edge and is not walked past its end.
int clk_consistency_code(const LatticeKnot* clk);
// Empties the knot's vertex sites, saying whether each was occupied, then
// counts the non-zero sites left (obstacles) into *obstacles when given.
// False for a null knot or when an edge's site was empty. The caller
// refills the knot's sites.
bool clk_check_lattice(LatticeKnot* clk, long long* obstacles = nullptr);
// A strict walk check that ends the program at the first fault.
void clk_check_increments(LatticeKnot* clk);
// Steps between the edges starting at knot points a and b: -1 none at a,
// -2 none at b, 1000000000 in different components.
int clk_site_separation(const LatticeKnot* clk, const IntVector& a, const IntVector& b);
// The shorter way round from a to b in one ring; 1000000000 across rings.
int clk_ring_separation(const LatticeEdge* a, const LatticeEdge* b);
// Minimum and maximum of all edge starts, in knot coordinates.
void clk_bounding_box(IntVector& min, IntVector& max, const LatticeKnot* clk);
void clk_extent(int& dx, int& dy, int& dz, const LatticeKnot* clk);
// True when a move in direction d onto lattice site s comes too near a wall.
bool clk_hits_wall(const LatticeKnot* clk, int d, const IntVector& s);
// Edges that are straight (1), the bottom of a U-turn (2), an L with one
// straight side (3), or anything else (4).
void clk_edge_shapes(const LatticeKnot* clk, int& c1, int& c2, int& c3, int& c4);
// No corner of clkp could flip: every corner's fourth site is occupied.
// False, after a message, with nothing loaded.
bool bfacf_is_tight();
// 100 edges over the lattice bonds of clkp's bounding box; 0 without a knot.
double clk_box_fill_percent();
// clkp's edges per direction change; 0 without a knot.
double clk_steps_per_stick();
[[noreturn]] void clk_panic(const char* text);
[[noreturn]] void clk_fatal(const char* text);

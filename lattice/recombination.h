// Site-specific recombination on the lattice knot: pairs of edges on
// opposite sides of a unit square, cut and reconnected the other way round.
#pragma once

struct LatticeKnot;
struct LatticeEdge;

constexpr int RECOMBO_NO_SEPARATION = 1000000000;  // edges of two components

// The shorter way round the ring from a to b; RECOMBO_NO_SEPARATION across
// components.
int clk_arc_separation(const LatticeEdge* a, const LatticeEdge* b);

using RecomboSiteCallback = void (*)(const LatticeEdge* ep1, const LatticeEdge* ep2);
// Calls back once per site pair of the closed components (ep1 the edge with
// the larger id) and returns the number of pairs. Unpins every edge of every
// closed component.
int recombo_scan_sites(LatticeKnot* clk, RecomboSiteCallback callback);

// The table of collected pairs: a scan callback that appends, and its
// contents.
void recombo_record_pair(const LatticeEdge* ep1, const LatticeEdge* ep2);
int recombo_pair_count();
int recombo_pair_capacity();
LatticeEdge* recombo_pair_edge(int index, int which);  // which 0 or 1

// One pair chosen at random and reconnected; the number of pairs found (0:
// nothing done).
int perform_random_recombination(LatticeKnot* clk);
// 1 when the knot was reconnected, 0 when the pair was refused. Anti-parallel
// edges split or join components; parallel ones go to the inverted form.
int perform_recombination(LatticeKnot* clk, LatticeEdge* ep1, LatticeEdge* ep2);
int perform_recombination_inverted(LatticeKnot* clk, LatticeEdge* ep1, LatticeEdge* ep2);
// Increment from the next edge's start, direction from the increment.
void clk_set_edge_increment(LatticeEdge* e);

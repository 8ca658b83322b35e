// The elementary moves of a lattice knot and the method steps built on them.
#pragma once
#include "knot/vector.h"

struct LatticeKnot;
struct LatticeComponent;
struct LatticeEdge;

// Kernels: true when the move was made; a refused move changes nothing.
// Pushes e one unit along d (perpendicular to it), inserting two edges.
bool clk_move_plus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d);
// Flips the corner between e and e->next.
bool clk_move_zero(LatticeKnot* clk, LatticeEdge* e);
// Removes the U whose middle edge is e (its two neighbours go).
bool clk_move_minus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
// The same, keeping the bond array: no two edges share a bond.
bool clk_move_plus2_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d);
bool clk_move_zero_x(LatticeKnot* clk, LatticeEdge* e);
bool clk_move_minus2_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);

// Energy terms of the energy test: a site against the knot, leaving out the
// stretch of chain from edge `from` to edge `to`, and two sites against each
// other. Null until the energy model is there; every move then passes.
extern double (*clk_site_energy_hook)(const LatticeKnot* clk, const IntVector& site, const LatticeEdge* from,
                                      const LatticeEdge* to);
extern double (*clk_pair_energy_hook)(const IntVector& a, const IntVector& b);

// Local shape of an edge, in the order the decision tests them.
enum class EdgeShape { straight, U, L, crank };
EdgeShape clk_edge_shape(const LatticeEdge* e);

// One move attempt each; true when a move was made.
bool bfacf_step(LatticeKnot* clk);
bool bfacf_step_q(LatticeKnot* clk);
bool bfacf_step_x(LatticeKnot* clk);
bool kjc_step(LatticeKnot* clk);
bool move0_step(LatticeKnot* clk);
bool pivot_step(LatticeKnot* clk);
// The BFACF decision for a chosen edge and uniform draw x, with the
// component's thresholds, or the BFACFq row of its length.
bool bfacf_try_edge(LatticeKnot* clk, LatticeEdge* e, double x);
bool bfacf_try_edge_q(LatticeKnot* clk, LatticeEdge* e, double x);

// Metropolis rejection: true when a < b and exp(a - b) < a uniform draw
// (the draw is made only when a < b).
bool clk_metropolis_reject(double a, double b);
// +2 moves of e in a random perpendicular direction, or in a random one
// that neither runs on along e->next nor doubles back along e->prev.
bool clk_move_plus2_random(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
bool clk_move_plus2_valid(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
bool clk_move_plus2_random_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
bool clk_move_plus2_valid_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
// The U around middle edge e moved as a whole: off, then on again in a
// random perpendicular direction or else the way it stood. False, with the
// U back exactly as it was, when it cannot go on again.
bool clk_move_minus2_plus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
// Whether some corner of the knot could flip (its fourth site empty), and
// whether it has some U; how many U shapes, and how many direction changes
// along its rings.
bool clk_some_corner_can_flip(const LatticeKnot* clk);
bool clk_has_u(const LatticeKnot* clk);
int clk_count_u(const LatticeKnot* clk);
int clk_count_corners(const LatticeKnot* clk);

// Directions of a +2 move of e that neither doubles back nor runs on, with
// both new sites empty.
int count_plus2_options(const LatticeKnot* clk, const LatticeEdge* e);
void count_possible_moves(const LatticeKnot* clk, int* minus2, int* zero, int* plus2);
double clk_available_moves();  // the sum of the counts for clkp; 0 without one

// The move probabilities of a component and the per-length table of BFACFq.
#pragma once

struct LatticeKnot;
struct LatticeComponent;

// Stores p(-2), p(0), p(+2) and the five thresholds the BFACF decision uses.
void set_move_probabilities(LatticeComponent* comp, double pm2, double p0, double pp2);
// Fills rows 4 .. S-1 of the knot's table from z and q (rows 0-3 stay 0):
// p(+2), p(0), p(-2) and the five thresholds.
void init_q_prob(LatticeKnot* clk, int S, bool verbose, double z, double q);

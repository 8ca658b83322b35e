// Move probabilities: per component from z, per length for BFACFq.
#include "lattice/clk_probabilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "lattice/clk_lattice.h"
#include "runtime/messages.h"

// Turns move weights into the cumulative thresholds that a uniform draw is compared with, either
// for one component or, in init_q_prob, for lengths from 4 up in a table of eight doubles a row.
// Both functions form the same five sums, so a change to one threshold belongs in both places.
void set_move_probabilities(LatticeComponent* comp, double pm2, double p0, double pp2)
{
    comp->p_minus2 = pm2;
    comp->p_zero = p0;
    comp->p_plus2 = pp2;
    comp->p_straight = 4 * pp2;
    comp->p_L = p0 + 3 * pp2;
    comp->p_U = pm2 + 3 * pp2;
    comp->p_crank0 = 2 * p0;
    comp->p_crank = 2 * p0 + 2 * pp2;
}

void init_q_prob(LatticeKnot* clk, int S, bool verbose, double z, double q)
{
    if (verbose) {
        printf("*** initializing q_prob with S = %d, z = %f, q = %f\n", S, z, q);
        fflush(stdout);
    }
    // A table of another size is not made again: every caller asks for the
    // same number of rows.
    if (!clk->q_prob) {
        clk->q_prob = (double*)calloc((size_t)S, 8 * sizeof(double));
        if (!clk->q_prob) {
            clk->q_prob_size = 0;
            print_error("!can't get memory for the lattice engine");
            return;
        }
        clk->q_prob_size = S;
    }
    double e = q - 1;
    double z2 = z * z;
    for (int n = 4; n < clk->q_prob_size; ++n) {
        // Starting at 4 keeps n - 2 positive. With q = 1 the three powers are 1, so z = 0.2 gives
        // pp = 0.04 / 1.12 = 0.036 and pm = 1 / 1.12 = 0.893, and 3 * pp + pm is 1.
        double a = std::pow(n + 2, e), b = std::pow(n, e), c = std::pow(n - 2, e);
        double pp = z2 * a / (3 * z2 * a + b);
        double pm = c / (3 * z2 * b + c);
        double p0 = (pp + pm) / 2;
        double* row = clk->q_prob + 8 * n;
        row[0] = pp;
        row[1] = p0;
        row[2] = pm;
        row[3] = 4 * pp;
        row[4] = 3 * pp + p0;
        row[5] = 3 * pp + pm;
        row[6] = 2 * p0;
        row[7] = 2 * pp + 2 * p0;
    }
}

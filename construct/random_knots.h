// Random polygons: beads uniform in a box or an ellipsoid, freely jointed
// and Gaussian self-avoiding chains, random braid words and tangle
// expressions, and the check of the random directions.
#pragma once

// The tangle calculator, which stands above this floor: builds the link
// from an expression, 1 when built. Start-up points it there.
extern int (*tangle_calc_run_hook)(const char* expression, int flag);

// One closed component of N beads uniform in the box from low to high
// ('u'), or in the ellipsoid inscribed in it ('e').
void random_uniform_knot(char letter, int N, const double low[3], const double high[3]);
// An open chain of N beads from the origin, edges of length L in random
// directions.
void random_chain(int N, double L);
// The link becomes a self-avoiding open chain of up to N beads whose edge
// lengths are normal (mean, sigma); each bead gets attempts + 1 tries.
void random_gaussian_chain(int N, int attempts, double mean, double sigma);
// The braid word of G random generators on S strings, run as a braid command.
void random_braid(int S, int G, int k);
// The expression built for the tangle calculator (no letter followed by
// its inverse, six operand passes and a closing 'c').
void random_tangle_expression(char* text, int size);
// Counts of N random unit vectors by their nearest dodecahedron vertex.
void random_direction_histogram(int N);

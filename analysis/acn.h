// Measures of the link in space: the average crossing number and the space
// writhe as Gauss integrals over pairs of edges, the brute-force average over
// random projections, and the thickness.
#pragma once
#include "knot/vector.h"

// What the Gauss-integral passes accumulate; each pass ends with both
// divided by 2 pi, so after a pass they hold its crossing number and writhe.
extern double acn_total;
extern double writhe_total;
// Sub-segments per edge of the split passes, 1 .. 16.
extern int split_count;

// ---- the integrand of one pair of edges p1-p2, p3-p4, into the totals ----
// The exact solid-angle integral of two straight segments; a degenerate pair
// (touching or coincident edges) adds nothing.
void exact_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4);
void midpoint_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4);
void split_pair_gauss(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4);

// ---- passes over the pairs of non-adjacent edges ----
double average_crossing_number();  // exact; the writhe stays in writhe_total
void acn_and_writhe(double& acn, double& writhe);
double space_writhe();
double acn_gauss_approx();  // midpoints
// Split passes: n outside 1 .. 16 reports it, changes nothing and gives 0.
double acn_split(int n);
double acn_split_between(int n);  // pairs in different components only

// The mean crossing count of n random projections (500 when n <= 0); the
// scratch beads are left holding the projection with the fewest crossings,
// depth along its direction in z.
double acn_brute_force(int n, bool print);
// The link becomes a small random link of 1 .. 4 safe components.
void random_test_link();

// ---- thickness ----
// The smallest distance found by the last thickness pass and its two edges
// (-1 when it found no pair), in the order of the test that found them.
extern double thickness_min;
extern int thickness_edge_a;
extern int thickness_edge_b;
// Edge p against edge q into the minimum given: a pair where q lies wholly
// before or wholly beyond p along p's direction is skipped.
void thickness_pair_test(int p, int q, double& minimum, int& edge_a, int& edge_b);
void thickness_pair(int i, int j);  // both ways into thickness_min
// Over all pairs of non-adjacent edges; 1e18 when there is none.
double knot_thickness();
// With several components, the last one's edges against the others'.
double thickness_alt();
double thickness_inverse();

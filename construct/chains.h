// Chains of rings, hedgehogs, self-avoiding walks on the cubic lattice and
// Bezier arcs between points of the DNA model's sphere.
#pragma once
#include "knot/vector.h"

// The DNA model's sphere (radius and centre), which stands above this
// floor; start-up points it there.
extern void (*dna_sphere_hook)(double& radius, Vector& centre);

// The n + 1 points of the cubic Bezier curve at s = 0, 1/n, ..., 1.
void bezier_curve_points(Vector* out, int n, const Vector& P0, const Vector& P1,
                         const Vector& P2, const Vector& P3);
// Appends one closed ring of B beads of the radius around the axis through
// the centre (no change notification: the caller sends it).
void construct_ring(const Vector& centre, const Vector& axis, int B, double radius);
// The necklace of C rings of B beads with T half-twists and an extra tilt
// of A degrees; count says how many of them were given.
void construct_chain(int C, int B, int count, double T, double A);
// 2 M points of a closed polygon from the origin whose edges are M random
// spikes of length L and their opposites, in a random order.
void hedgehog_points(Vector* out, int M, double L);

// The cubic lattice of the walk: 108 cells a side.
constexpr int CUBIC_SIDE = 108;
constexpr int CUBIC_CENTRE = 54;
// One random step of the walk from the current site; 1 on success.
int cubic_step();
// The link becomes the walk followed from the start site.
void cubic_copy();
// The cell's code (0 free, else axis 4 + step + 2 of the step taken from it).
int cubic_cell(int x, int y, int z);

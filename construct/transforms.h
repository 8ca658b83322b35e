// Fixed transformations of space applied to every bead: radial changes,
// toroidal coordinates, a Legendrian lift, a face of the icosahedron, an
// angle stretch and the conformal map of the square onto the disc.
#pragma once

// A conformal map taking a square onto a disc, near the origin (K / 2)
// e^(i pi / 4) (x + i y); even in (x, y).
void conformal_square_to_disc(double x, double y, double& out_x, double& out_y);

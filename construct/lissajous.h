// Lissajous knots and their two-mode variant (the panel calls these with
// every value filled in).
#pragma once

// nx, ny, nz the frequencies, N the bead count (word 6), the phases in
// radians; count the number of words typed.
void construct_lissajous(int nx, int ny, int nz, int N, int count, double phi_x, double phi_y);
void construct_2lissajous(int a, int b, int c, int d, int N, int count, double phi_x,
                          double phi_y, double phi_z);

// Torus knots and links, the profile functions that shape the torus
// meridian (and Lissajous knots), and the enumeration of torus knots.
#pragma once

// The profile pair in force; torus function K selects it.
extern double (*profile_cos)(double);
extern double (*profile_sin)(double);

// The selectable profiles; the tube drawing calls the waves directly.
double triangle_cos(double x);
double triangle_sin(double x);
double square_cos(double x);
double square_sin(double x);
double triangle_cos_squared(double x);
double triangle_sin_squared(double x);

// Selects profile pair 0 (circle), 1 (triangle), 2 (square) or 3 (chirped
// triangle); any other K is refused and nothing changes.
void set_torus_function(int K);
// The K-th torus knot or link by crossing number: 1 is (1, 1), then the
// pairs 2 <= P <= Q ordered by Q (P - 1), then P; below 1 a random pair.
void torus_knot_by_number(int K, int* P, int* Q);
// The link becomes the K-th torus knot, at the automatic bead count; P and
// Q are stored where given.
void make_torus_knot_number(int K, int* P, int* Q);
// The torus command's body with its words' values: word1 the first word's
// text, P, Q and N the integers of words 1 to 3, R, d, phi and rot the reals
// of words 4 to 7, count the number of words.
void construct_torus(const char* word1, int P, int Q, int N, int count, double R, double d,
                     double phi, double rot);

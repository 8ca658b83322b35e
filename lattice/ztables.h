// Step fugacities by knot type and length, and the screened-Coulomb energy
// of lattice polygons with its parameters and the local terms of the moves.
#pragma once
#include <cstddef>

#include "knot/vector.h"

struct LatticeKnot;
struct LatticeEdge;

constexpr int Z_TABLE_LENGTHS = 32;
constexpr int Z_TABLE_TYPES = 93;
constexpr double Z_UNKNOWN = 108.0;  // an entry above 1 is not known

extern const int z_table_lengths[Z_TABLE_LENGTHS];
extern const char* const z_table_types[Z_TABLE_TYPES];
// One row per length, one value per type; the last slot of a row is 0.
extern const double z_table[Z_TABLE_LENGTHS][Z_TABLE_TYPES + 1];

// The z at which the type's mean length is `length`; a name of 6 or more
// characters, one trailing "s" dropped, must name a type exactly. False,
// with z untouched, when the length is not tabulated or the entry unknown.
bool z_value_lookup(int length, const char* name, double* z);
// Every tabulated length with a known z for the type, each followed by a
// blank ("" when none); the caller frees it.
char* z_lengths_for_knot(const char* name);

// ---- screened Coulomb ----
extern double coulomb_A, coulomb_kappa, coulomb_nu;  // 0.01, 0.32, -0.26
void set_coulomb_A(double value);
void set_coulomb_kappa(double value);
void set_coulomb_nu(double value);
// "A = %f, kappa = %f, nu = %f"
void coulomb_parameters_text(char* buffer, size_t size);

// A e^(-kappa d)/d at taxicab distance d >= 1, plus nu for a contact (d = 1).
double coulomb_pair_term(int d);
// Over all pairs of a closed polygon's vertices that are not ring neighbours.
double screened_coulomb_energy(const IntVector* points, int count);
// The energy of a knot's every vertex pair that is not a ring neighbour
// pair, all components together (for one ring the polygon energy).
double clk_coulomb_energy(const LatticeKnot* clk);
// "A = %f, kappa = %f, nu = %f, E = %f\n" for the first component; the
// buffer is left empty for a null knot.
void coulomb_energy_report(const LatticeKnot* clk, char* buffer, size_t size);

// The local terms of the moves' energy test. A site against every vertex of
// the knot but the starts of the edges from `from` along the ring up to and
// including `to`; and, for the two vertices of a U's middle edge, the pairs
// the U adds across itself besides their own terms (its two diagonals and
// the contact of its feet). With them a move's old and new sums differ by
// exactly the change of clk_coulomb_energy.
double coulomb_site_energy(const LatticeKnot* clk, const IntVector& site, const LatticeEdge* from,
                           const LatticeEdge* to);
double coulomb_u_pair_energy(const IntVector& a, const IntVector& b);

// Exact knot polynomials: Z[t] with big coefficients and its determinants,
// the Alexander polynomial of an arc presentation, and the HOMFLY
// polynomial of a signed Gauss diagram by the skein relation.
#pragma once
#include <gmpxx.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Coefficients from t^0 upward, no zero at the top; the zero polynomial is empty.
using IntPoly = std::vector<mpz_class>;

void trim_int_poly(IntPoly& p);
IntPoly multiply_int_polys(const IntPoly& a, const IntPoly& b);
// a / b when b divides a exactly (b non-zero).
IntPoly divide_int_polys_exactly(const IntPoly& a, const IntPoly& b);
// Divided by the largest power of t that divides it, with a positive
// leading coefficient.
void normalise_int_poly(IntPoly& p);
mpz_class evaluate_int_poly(const IntPoly& p, long value);
// Descending powers, as in "t^2-3*t+1"; "0" for the zero polynomial.
std::string int_poly_text(const IntPoly& p);

// A square matrix of polynomials, kept by rows of (column, entry) in
// ascending columns, entries non-zero.
struct PolyMatrix {
    int size = 0;
    std::vector<std::vector<std::pair<int, IntPoly>>> rows;
};

// Adds entry to element (row, column); both below size.
void add_to_poly_matrix(PolyMatrix& m, int row, int column, const IntPoly& entry);
// Fraction-free elimination with sparse pivots; the determinant of an empty
// matrix is 1.
IntPoly poly_matrix_determinant(const PolyMatrix& m);

// The crossings of a knot numbered 1..n in the order a walk passes under
// them; crossing k has the arc over_arc[k-1] over it (arc k ends at crossing k)
// and the sign signs[k-1] (+1 or -1).
struct ArcPresentation {
    std::vector<int> over_arc;
    std::vector<int> signs;
};

// The Alexander matrix with its last row and column left out.
PolyMatrix alexander_matrix(const ArcPresentation& knot);
// Normalised; 1 for no crossings.
IntPoly alexander_polynomial(const ArcPresentation& knot);

// One passage of a component through a crossing, crossings numbered from 0.
struct Passage {
    int crossing;
    bool over;
};

// A link diagram as its components' passages in walk order and each
// crossing's sign; every crossing is passed twice, once over and once under.
struct GaussDiagram {
    std::vector<std::vector<Passage>> components;
    std::vector<int> signs;
};

// Removes loops (Reidemeister I) and bigons of one strand over the other
// (Reidemeister II) until none is left; crossings are numbered anew.
void simplify_gauss_diagram(GaussDiagram& d);

// Coefficients by (power of v, power of z), none zero.
using HomflyPoly = std::map<std::pair<int, int>, mpz_class>;

// v^-1 P(L+) - v P(L-) = z P(L0), P(unknot) = 1.
HomflyPoly homfly_polynomial(const GaussDiagram& d);
// Terms by ascending powers of z, each by descending powers of v, as in
// "2*v^-2-v^-4+v^-2*z^2".
std::string homfly_text(const HomflyPoly& p);
// The Alexander polynomial of a knot: P at v = 1, z = t^1/2 - t^-1/2, normalised.
IntPoly alexander_from_homfly(const HomflyPoly& p);

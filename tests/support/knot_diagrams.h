// Gauss diagrams of table knots for the polynomial tests and benchmarks:
// from braid words, from planar diagram codes, and the public tables in
// tests/fixtures/tables/.
#pragma once
#include <string>
#include <vector>

#include "analysis/polynomial_math.h"

// The closure of the braid on `strands` strands; generator i > 0 is sigma_i
// (its left strand over, a positive crossing), -i its inverse.
GaussDiagram gauss_of_braid(int strands, const std::vector<int>& word);
// "X6,4,1,3 X4,2,5,1 ...": each crossing from its incoming under-edge
// counter-clockwise, edges numbered along each component. Components of two
// edges give the orientation of their lowest label's successor.
GaussDiagram gauss_of_planar_diagram(const std::string& code);

struct TableKnot {
    std::string name;  // "8.18"
    int components = 1;
    GaussDiagram diagram;
};

// The knots and links of catalogue_diagrams.txt, and the braids of
// knot_braids.txt, up to the given crossing number of the name.
std::vector<TableKnot> table_planar_diagrams(int max_crossings);
std::vector<TableKnot> table_braids(int max_crossings);

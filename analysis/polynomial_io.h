// The exchange files of the polynomial programs: the HOMFLY and Alexander
// input files, the algebra scripts written from an Alexander matrix, and
// the evaluator of those scripts.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "analysis/polynomial_math.h"

// The HOMFLY input file: components with their passages, then each
// crossing's id and sign.
std::string homfly_input_text(const GaussDiagram& d);
// False, with the reason, for anything but a well-formed file.
bool parse_homfly_input(const char* text, size_t length, GaussDiagram& d, std::string& error);

// The crossings of a one-component diagram numbered by the walk's
// under-passages; false when the walk does not pass under every crossing
// exactly once.
bool arc_presentation_of(const GaussDiagram& d, ArcPresentation& knot);
// "\n%d\n" then "%d %d\n" per crossing.
std::string alexander_input_text(const ArcPresentation& knot);
bool parse_alexander_input(const char* text, size_t length, ArcPresentation& knot,
                           std::string& error);

enum class AlgebraDialect { maple, mathematica };
// A script that computes the normalised Alexander polynomial from the
// Alexander matrix and prints "Quorvane poly is [P]" ({P} for Mathematica)
// and "Quorvane Det = D".
std::string alexander_script(const ArcPresentation& knot, AlgebraDialect dialect);
// Evaluates such a script exactly; the lines it prints are appended to
// output. Matrices larger than max_size, and entries of a higher degree
// than max_degree, are refused.
bool run_algebra_script(const char* text, size_t length, std::string& output, std::string& error,
                        int max_size = 100000, int max_degree = 10000);

// The whole of a stream.
std::string read_whole_stream(FILE* stream);

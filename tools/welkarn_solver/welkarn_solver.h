// QV-cons-Welkarn: solves the tangle equations N(O + U) = N(A/B) and
// N(O + R) = N(Z/V) over rational tangles O and R, and answers with the
// `tsolver` lines that show the chosen solution. Every exit is a returned
// status, so tests call it in-process.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tools/welkarn_solver/two_bridge.h"

// Bits of the flag word.
inline constexpr int welkarn_flag_fixed_r = 1;
inline constexpr int welkarn_flag_debug = 2;
inline constexpr int welkarn_flag_x = 4;
inline constexpr int welkarn_flag_unique = 8;
inline constexpr int welkarn_flag_list = 32;
inline constexpr int welkarn_flag_zero = 64;
// Quotient sums reach this plus the first free parameter.
inline constexpr int welkarn_base_limit = 8;
// Past this the candidates grow too many to pair up in a moment.
inline constexpr int welkarn_largest_limit = 14;

struct WelkarnRequest {
    Fraction ab, zv, u, r;  // r: the fixed R of flag 1
    int index = 0;
    int u1 = 0, u2 = 0;
    int flags = 0;
};

struct WelkarnSolution {
    Fraction o, r;
    int o_sum = 0, r_sum = 0;
};

// The rational tangles whose quotients sum to at most limit, each once or,
// without unique, once per continued fraction.
std::vector<WelkarnSolution> welkarn_solve_equations(const WelkarnRequest& request);
// 8 + u1 within 0 .. the largest limit.
int welkarn_quotient_limit(int u1);
// The calculator form "(p/q)" of a fraction.
std::string tangle_fraction_text(const Fraction& f);
// argv[1] base, argv[2] pass, then the handshake and the twelve numbers.
int welkarn_main(int argc, char** argv, FILE* out);

// QV-cons-RudeVozodura: the rational knots and links one crossing change
// away from N(p/q), reaction paths of such steps to the unknot, and the
// lines that build those paths in three dimensions. Every exit is a
// returned status, so tests call it in-process.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tools/welkarn_solver/two_bridge.h"

// Bits of the flag word.
inline constexpr int rv_flag_children = 1;
inline constexpr int rv_flag_debug = 2;
inline constexpr int rv_flag_3d = 8;
inline constexpr int rv_flag_neighbourhood = 16;
inline constexpr int rv_flag_shortest = 32;
inline constexpr int rv_flag_to_unknot = 64;
// Links visited by a shortest-path search at most.
inline constexpr size_t rv_search_limit = 20000;

// For each Euclid quotient a of p/q (0 < q < p after normalising), the
// fraction with a - 2 in its place, normalised; in quotient order, without
// repeats and without the knot itself.
std::vector<Fraction> distance_one_neighbours(const Fraction& knot);
// A path of distance-one steps from one link to another (both ends
// included, normalised); empty when none was found within the limit.
std::vector<Fraction> shortest_path(const Fraction& from, const Fraction& to);
// Steps down, each to the neighbour with the fewest crossings, to the unknot
// or the unlink.
std::vector<Fraction> path_to_unknot(const Fraction& from);
// Pairs of 32-bit ints, numerator first, in the machine's byte order.
bool write_fraction_file(const std::string& name, const std::vector<Fraction>& fractions);
// argv[1] base, argv[2] pass, then the handshake, p, q, the distance file,
// the preferences folder, the flags and the extra numbers.
int rude_vozodura_main(int argc, char** argv, FILE* out);

// QV-cons-dozo: the rational knots and links N(p/q) in one fixed order, by
// crossing number, then p, then q, one fraction for each link up to mirror
// image; a window of them written as a binary fraction file. Every exit is a
// returned status, so tests call it in-process.
#pragma once
#include <cstdio>
#include <vector>

#include "tools/welkarn_solver/two_bridge.h"

// The enumeration stops before this index: the lists stay small enough to
// build in a moment.
inline constexpr long long dozo_index_limit = 1 << 20;
// COUNT of one run at most.
inline constexpr long long dozo_count_limit = 100000;

// p > 0, 0 <= q < p, the smallest q of the link and its mirror image; 0/1
// for the two-component unlink and 1/1 for the unknot.
Fraction dozo_canonical(const Fraction& f);
// The links of c crossings, each as its canonical fraction, by p then q.
std::vector<Fraction> dozo_links_of_crossings(int c);
// COUNT fractions from index FIRST (0 is the unlink 0/1, 1 the unknot 1/1,
// 2 the Hopf link 2/1, ...); fewer when the enumeration limit comes first.
std::vector<Fraction> dozo_window(long long first, long long count);
// argv[1] base, argv[2] pass, argv[3] COUNT, argv[4] FIRST. Writes
// BASE-dozo.frac and prints "tsolver dozo FILE COUNT".
int dozo_main(int argc, char** argv, FILE* out);

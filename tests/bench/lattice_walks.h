// Lattice knots for the benchmarks, built from direction letters.
#pragma once
#include <string>

#include "lattice/clk_lattice.h"

// One closed component from the origin along the letters NEWSUD, placed in
// the lattice of the current size.
inline LatticeKnot* knot_of_walk(const std::string& letters)
{
    LatticeKnot* clk = clk_new_knot();
    LatticeComponent* comp = clk_add_component(clk);
    IntVector p{0, 0, 0}, lo = p, hi = p;
    for (char c : letters) {
        int d = 0;
        while (direction_letters[d] != c)
            ++d;
        IntVector q;
        add_int_vector(q, p, unit_step[d]);
        clk_add_edge(clk, comp, p, q);
        p = q;
        min_int_vector(lo, lo, p);
        max_int_vector(hi, hi, p);
    }
    clk_build(clk, false, DEFAULT_POOL_SIZE, lo, hi);
    return clk;
}

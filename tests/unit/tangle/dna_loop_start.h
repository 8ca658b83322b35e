// The start the looping tests and benchmarks make: an empty arena, the
// model's defaults on a sphere of radius 6 at the origin, quiet, a fixed seed.
#pragma once
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"

inline void start_dna_loop_model()
{
    init_knot_arena();
    params.verbose = 0;
    nbeads = ncomps = 0;
    dna_loop_defaults();
    dna_sphere_radius = 6;
    dna_sphere_centre = Vector{0, 0, 0};
    set_rand_state(4711);
}

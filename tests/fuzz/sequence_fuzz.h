// What the sequence fuzzers share: a reader of one kind run over the input
// knot after knot, each knot checked to be a well-formed link in the arena.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "knot/arena.h"
#include "knot/sequence.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/fuzz/fuzz_input.h"

inline void sequence_fuzz_init()
{
    graphics_enabled = 0;
    set_parameter_defaults();
    params.verbose = 0;
    params.silent = 1;
    init_knot_arena();
}

// Components contiguous from bead 0, rings linked, coordinates finite; one
// closed component of at least two beads, or two open ones for short paths.
inline void sequence_fuzz_check(SequenceKind kind)
{
    bool two_open = kind == SequenceKind::short_path;
    if (ncomps != (two_open ? 2 : 1) || nbeads > maxbeads)
        abort();
    int next = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.first != next || k.last < k.first || k.closed != (two_open ? 0 : 1))
            abort();
        if (next_bead[k.last] != k.first || prev_bead[k.first] != k.last)
            abort();
        next = k.last + 1;
    }
    if (next != nbeads || (!two_open && nbeads < 2))
        abort();
    bool lattice = kind != SequenceKind::three_d;
    for (int b = 0; b < nbeads; ++b) {
        const Vector& p = beads[b];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            abort();
        if (lattice && (p.x != std::floor(p.x) || p.y != std::floor(p.y) || p.z != std::floor(p.z)))
            abort();
    }
}

inline int sequence_fuzz_run(const uint8_t* data, size_t size, SequenceKind kind)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    start_sequence(file, "fuzz", kind);  // the sequence owns the file now
    for (int knot = 0; knot < 64 && !sequence_at_end(); ++knot) {
        sequence_fuzz_check(kind);
        next_sequence_knot();
    }
    close_sequence();
    return 0;
}

// One fuzzer per kind.
#define SEQUENCE_FUZZER(kind)                                              \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                     \
    {                                                                      \
        sequence_fuzz_init();                                              \
        return 0;                                                          \
    }                                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) \
    {                                                                      \
        return sequence_fuzz_run(data, size, kind);                        \
    }

// The start every calculator test makes: command lines ready, an empty
// arena and stack, math sense, no padding, no edge splitting, quiet.
#pragma once
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tangle/calculator.h"
#include "tangle/tangles.h"
#include "tests/support/test_commands.h"

inline void start_calculator()
{
    start_command_lines();
    init_knot_arena();
    params.verbose = 0;
    params.tgas = 0;
    tangle_sense = 1;
    tangle_padding = 0;
    while (tangle_pop())
        ;
    nbeads = ncomps = 0;
}

// The start every fuzzer of the program's readers shares: no graphics, the
// parameters at their defaults, no chatter.
#pragma once
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

inline void start_batch_fuzzing()
{
    graphics_enabled = 0;
    set_parameter_defaults();
    params.verbose = 0;
}

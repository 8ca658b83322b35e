// What runs the relaxation step.
#include "analysis/relax_drivers.h"

#include <algorithm>

#include "analysis/relax.h"
#include "runtime/parameters.h"

int relax_steps_left = 0;
int relax_bead_limit = 3000;
double frame_interval = 0;
double last_step_time = 0;

void relax_iterations(int n)
{
    relaxing = 1;
    for (int i = 0, steps = std::max(n, 1); i < steps; ++i)
        relaxation_step();
    relaxing = 0;
}

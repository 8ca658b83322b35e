// The tangle calculator's entry for other modules.
#pragma once

// Builds the link from a tangle-calculator expression; 1 when it was built.
int tangle_calc_run(const char* expression, int flag);

// The link's bead and component arena.
#include "knot/arena.h"

int nbeads = 0;
int ncomps = 0;

/* A hedgehog generator library whose function has the wrong name. */
#include "quorvane_plugin.h"

int genhh(int n, Vector* beads, double (*uniform)(void))
{
    return 0;
}

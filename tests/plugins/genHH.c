/* The test hedgehog generator: spikes of radius 2 between beads of radius
 * 1 on a circle. An odd count cannot alternate: it scribbles and refuses. */
#include <math.h>

#include "quorvane_plugin.h"

int genHH(int n, Vector* beads, double (*uniform)(void))
{
    double u = uniform();
    if (!(u > 0 && u < 1))
        return 0;
    for (int k = 0; k < n; ++k) {
        double angle = 6.283185307179586 * k / n;
        double r = k % 2 ? 2 : 1;
        beads[k].x = r * cos(angle);
        beads[k].y = r * sin(angle);
        beads[k].z = 0;
    }
    return n % 2 == 0;
}

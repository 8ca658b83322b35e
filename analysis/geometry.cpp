// Measurements of the link's bead geometry.
#include "analysis/geometry.h"

#include "knot/arena.h"

void component_centroid(Vector& out, int component)
{
    if (component < 0 || component >= ncomps)
        return;
    const Component& c = comps[component];
    if (c.last < c.first)
        return;
    Vector sum{0, 0, 0};
    for (int b = c.first; b <= c.last; ++b)
        add_vector(sum, sum, beads[b]);
    mult_vector(out, 1.0 / (c.last - c.first + 1), sum);
}

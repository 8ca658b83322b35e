// Whole-link maps that bend a drawing into a closed shape.
#include "construct/warp.h"

#include <algorithm>
#include <cmath>

#include "knot/arena.h"
#include "runtime/parameters.h"

void wrap_link(const char*, int, double gap)
{
    if (nbeads <= 0)
        return;
    double low = beads[0].x, high = beads[0].x;
    for (int b = 1; b < nbeads; ++b) {
        low = std::min(low, beads[b].x);
        high = std::max(high, beads[b].x);
    }
    double turn = high - low + gap;
    if (turn == 0)  // a single point with no gap has no circumference
        return;
    double radius = turn / (2 * M_PI);
    for (int b = 0; b < nbeads; ++b) {
        Vector& p = beads[b];
        double phi = 2 * M_PI * p.x / turn, r = p.z + radius;
        p = Vector{r * std::sin(phi), p.y, r * std::cos(phi)};
    }
    params.dirty = 1;
}

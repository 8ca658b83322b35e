// Geometric measurements of the link.
#include "knot/bounds.h"

#include <algorithm>

#include "knot/arena.h"

// Measures the link from bead positions alone, giving zero boxes and sizes when there are no
// beads. The whole-link and per-component boxes both pass through this range scan, which cuts a
// too large last at nbeads.
void bead_range_bounding_box(Vector& high, Vector& low, int first, int last)
{
    if (first < 0 || last < first || first >= nbeads) {
        high = low = Vector{0, 0, 0};
        return;
    }
    high = low = beads[first];
    for (int b = first + 1; b <= last && b < nbeads; ++b) {
        min_vector(low, low, beads[b]);
        max_vector(high, high, beads[b]);
    }
}

void knot_bounding_box(Vector& high, Vector& low)
{
    bead_range_bounding_box(high, low, 0, nbeads - 1);
}

void knot_bounds_and_centre(Vector& high, Vector& low, Vector& centre, double* radius)
{
    knot_bounding_box(high, low);
    centre = Vector{0, 0, 0};
    if (radius)
        *radius = 0;
    if (nbeads <= 0)
        return;
    for (int b = 0; b < nbeads; ++b)
        add_vector(centre, centre, beads[b]);
    // The centre is the mean of the beads, not the middle of the box.
    mult_vector(centre, 1.0 / nbeads, centre);
    if (radius)
        for (int b = 0; b < nbeads; ++b)
            *radius = std::max(*radius, distance_vector(beads[b], centre));
}

// Twice the largest distance from the mean, which can exceed the true extent: beads at x = 0, 0, 3
// have centre 1, radius 2 and diameter 4.
double knot_diameter()
{
    Vector high, low, centre;
    double radius;
    knot_bounds_and_centre(high, low, centre, &radius);
    return 2 * radius;
}

// Measured from the origin, not from the centre.
double knot_max_radius()
{
    double radius = 0;
    for (int b = 0; b < nbeads; ++b)
        radius = std::max(radius, length_vector(beads[b]));
    return radius;
}

void component_bounding_box(Vector& high, Vector& low, int component)
{
    if (component < 0 || component >= ncomps) {
        high = low = Vector{0, 0, 0};
        return;
    }
    bead_range_bounding_box(high, low, comps[component].first, comps[component].last);
}

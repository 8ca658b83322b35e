// Turning one component about a coordinate axis.
#include "construct/component_rotation.h"

#include <cmath>

#include "analysis/geometry.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/memory.h"
#include "runtime/parameters.h"

static int rotation_axis_index(char axis)
{
    switch (axis) {
    case '0': case 'X': case 'x': return 0;
    case '1': case 'Y': case 'y': return 1;
    case '2': case 'Z': case 'z': return 2;
    default: return -1;
    }
}

// The pair (p, q) turned as p' = c p - s q, q' = c q + s p: the right-hand
// turn about each axis.
static void turn_pair(Vector& v, int axis, double c, double s)
{
    double* a = &v.x;
    int p = (axis + 1) % 3, q = (axis + 2) % 3;
    double vp = a[p], vq = a[q];
    a[p] = c * vp - s * vq;
    a[q] = c * vq + s * vp;
}

int rotate_component(int component, char axis_char, int centre_kind, double degrees)
{
    int axis = rotation_axis_index(axis_char);
    if (axis < 0)
        return 0;
    if (component < 0 || component >= ncomps)
        return 1;
    const Component& k = comps[component];
    double radians = degrees * M_PI / 180;
    double c = std::cos(radians), s = std::sin(radians);
    undo_save();
    Vector centre{0, 0, 0};
    if (centre_kind == 1 && k.last >= k.first)
        centre = beads[k.first];
    else if (centre_kind == 2)
        component_centroid(centre, component);
    else if (centre_kind == 3) {
        Vector high, low;
        component_bounding_box(high, low, component);
        midpoint_vector(centre, high, low);
    }
    for (int b = k.first; b <= k.last; ++b) {
        sub_vector(beads[b], beads[b], centre);
        turn_pair(beads[b], axis, c, s);
        add_vector(beads[b], beads[b], centre);
        turn_pair(velocities[b], axis, c, s);
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

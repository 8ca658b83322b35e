// Moving, sizing and mirroring the whole link without changing its shape.
#include "construct/placing.h"

#include <algorithm>
#include <cmath>

#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"

void centre_link(const char* word, Vector* minimum, Vector* maximum)
{
    if (nbeads <= 0)
        return;
    Vector low, high, centre;
    knot_bounding_box(high, low);
    undo_save();
    if (is_abbrev(word, "mass")) {
        centre = Vector{0, 0, 0};
        for (int b = 0; b < nbeads; ++b)
            add_vector(centre, centre, beads[b]);
        mult_vector(centre, 1.0 / nbeads, centre);
    } else if (is_abbrev(word, "ends")) {
        centre = Vector{0, 0, 0};
        int ends = 0;
        for (int c = 0; c < ncomps; ++c) {
            if (comps[c].last < comps[c].first)
                continue;
            if (comps[c].closed)
                print_message_text("not valid for closed components\n");
            add_vector(centre, centre, beads[comps[c].first]);
            add_vector(centre, centre, beads[comps[c].last]);
            ends += 2;
        }
        if (ends)
            mult_vector(centre, 1.0 / ends, centre);
    } else
        midpoint_vector(centre, low, high);
    for (int b = 0; b < nbeads; ++b)
        sub_vector(beads[b], beads[b], centre);
    // Scenery that moves with the link is shifted here once scenery exists.
    sub_vector(low, low, centre);
    sub_vector(high, high, centre);
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
    params.dirty = 1;
}

void centre_link_default()
{
    centre_link("");
}

double fit_to_extent(bool proportional, int i, int j, int k, double size)
{
    if (ncomps == 0)
        return 0;
    if (size == 0) {
        print_message_text("value should be non-zero");
        return 0;
    }
    Vector high;
    centre_link("", nullptr, &high);
    const double corner[3] = {high.x, high.y, high.z};
    auto along = [&](int axis) { return axis >= 0 && axis < 3 ? corner[axis] : 0.0; };
    double m = std::max({along(i), along(j), along(k)});
    if (m <= 0)
        return 0;
    undo_save();
    double factor = size / m;
    for (int b = 0; b < nbeads; ++b) {
        if (proportional)
            mult_vector(beads[b], factor, beads[b]);
        else if (i == 0)
            beads[b].x *= factor;
        else if (i == 1)
            beads[b].y *= factor;
        else if (i == 2)
            beads[b].z *= factor;
    }
    params.locdirty = 1;
    params.dirty = 1;
    return m;
}

void fit_link_to_size(int flag, double size)
{
    fit_to_extent(true, 0, 1, 2, flag ? size : 1.5);
}

void snap_to_lattice()
{
    if (nbeads <= 0)
        return;
    Vector shift = {round_to_int(beads[0].x) - beads[0].x, round_to_int(beads[0].y) - beads[0].y,
                    round_to_int(beads[0].z) - beads[0].z};
    if (length_vector(shift) == 0)
        return;
    for (int b = 0; b < nbeads; ++b)
        add_vector(beads[b], beads[b], shift);
    params.locdirty = 1;
    params.dirty = 1;
    print_message("translated by (%f, %f, %f) to cubic lattice\n", shift.x, shift.y, shift.z);
}

void translate_beads(double dx, double dy, double dz)
{
    for (int b = 0; b < nbeads; ++b)
        add_xyz_vector(beads[b], dx, dy, dz);
    params.locdirty = 1;
    params.dirty = 1;
}

void reflect_link(const char* letters, int component, const char* component_word, int count)
{
    if (ncomps == 0)
        return;
    if (count == 0) {
        print_error("!needs more arguments");
        return;
    }
    int first = 0, last = nbeads - 1;
    bool one = count == 2;
    if (one) {
        int c = component_from_word(component_word, component);
        if (c < 0 || c >= ncomps)
            return;
        first = comps[c].first;
        last = comps[c].last;
    }
    undo_save();
    Vector centre = {0, 0, 0};
    for (const char* p = letters; *p; ++p) {
        switch (*p) {
        case 'x':
        case 'y':
        case 'z':
            for (int b = first; b <= last; ++b) {
                double& v = *p == 'x' ? beads[b].x : *p == 'y' ? beads[b].y : beads[b].z;
                v = -v;
            }
            break;
        case 'r': {
            Vector n;
            do
                n = Vector{rand_real(-1, 1), rand_real(-1, 1), rand_real(-1, 1)};
            while (length_squared_vector(n) > 1 || length_squared_vector(n) < 1e-12);
            normalize_vector(n, n);
            if (params.verbose > 3)
                print_message("reflection plane (%f, %f, %f)\n", n.x, n.y, n.z);
            for (int b = first; b <= last; ++b) {
                Vector along;
                mult_vector(along, 2 * dot_vector(beads[b], n), n);
                sub_vector(beads[b], beads[b], along);
            }
            break;
        }
        case 'g': {
            Vector low, high;
            if (last >= first) {
                bead_range_bounding_box(high, low, first, last);
                midpoint_vector(centre, low, high);
            }
            for (int b = first; b <= last; ++b)
                sub_vector(beads[b], beads[b], centre);
            break;
        }
        case 'G':
            for (int b = first; b <= last; ++b)
                add_vector(beads[b], beads[b], centre);
            break;
        case 'Q': {
            bool negate[3];
            for (bool& flip : negate)
                flip = rand_uniform() < 0.5;
            for (int b = first; b <= last; ++b) {
                if (negate[0])
                    beads[b].x = -beads[b].x;
                if (negate[1])
                    beads[b].y = -beads[b].y;
                if (negate[2])
                    beads[b].z = -beads[b].z;
            }
            break;
        }
        case 'W':
            print_error("!the writhe is not available in this build");
            return;
        default:
            print_error("Unknown option, choose from: x y z r g G W");
            return;
        }
    }
    params.dirty = 1;
    if (one)
        params.locdirty = 1;
}

// centre [mass|ends]
void cmd_centre(CommandWords& w)
{
    centre_link(w.words[1]);
}

// reflect LETTERS [COMPONENT]
void cmd_reflect(CommandWords& w)
{
    reflect_link(w.words[1], w.ints[1], w.words[2], w.count);
}

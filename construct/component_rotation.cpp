// Component turns about the coordinate axes and the rotation senses.
#include "construct/component_rotation.h"

#include <cmath>

#include "analysis/geometry.h"
#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

namespace {
// One axis's sense: the letter shown, and the coordinate pair (p, q) the
// turn works in (p' = c p - s q, q' = c q + s p). They change together.
struct AxisSense {
    char letter;
    int p, q;
};
}  // namespace

// Indexed by axis 0, 1, 2. The pairs run cyclically (y z, z x, x y), which makes a positive angle
// follow the right-hand rule.
static AxisSense senses[3] = {{'R', 1, 2}, {'R', 2, 0}, {'R', 0, 1}};

static int axis_index(char axis)
{
    switch (axis) {
    case '0': case 'X': case 'x': return 0;
    case '1': case 'Y': case 'y': return 1;
    case '2': case 'Z': case 'z': return 2;
    default: return -1;
    }
}

// Swapping p and q has the same effect as negating the angle. For 90 degrees about z, 'R' takes
// (1, 0, 0) to (0, 1, 0), while 'L' takes it to (0, -1, 0). The axis must be 0 to 2, as it is not
// checked here.
static void set_axis_sense(int axis, char letter)
{
    static const int right_pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int* pair = right_pairs[axis];
    senses[axis].letter = letter;
    senses[axis].p = letter == 'R' ? pair[0] : pair[1];
    senses[axis].q = letter == 'R' ? pair[1] : pair[0];
}

char rotation_sense_letter(int axis)
{
    return senses[axis].letter;
}

static double& coordinate(Vector& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

static void turn_pair(Vector& v, int p, int q, double c, double s)
{
    // Both old values are read before either is written, since the second formula still needs the
    // unturned a.
    double a = coordinate(v, p), b = coordinate(v, q);
    coordinate(v, p) = c * a - s * b;
    coordinate(v, q) = c * b + s * a;
}

static int rotate(int component, char axis, int centre_kind, double degrees, bool save)
{
    int k = axis_index(axis);
    // Refusal comes before undo_save, so a bad axis or component costs no undo level.
    if (k < 0 || component < 0 || component >= ncomps)
        return 0;
    const Component& comp = comps[component];
    double angle = degrees * 0.017453292519943295;
    double c = cos(angle), s = sin(angle);
    int p = senses[k].p, q = senses[k].q;
    if (save)
        undo_save();
    Vector centre{0, 0, 0};
    bool centred = centre_kind >= ROTATE_ABOUT_FIRST_BEAD && centre_kind <= ROTATE_ABOUT_BOX_MIDDLE;
    // An empty component has last below first; it has no first bead to take as centre, and the
    // loop below then does nothing.
    if (centred && comp.last >= comp.first) {
        if (centre_kind == ROTATE_ABOUT_FIRST_BEAD)
            centre = beads[comp.first];
        else if (centre_kind == ROTATE_ABOUT_CENTROID)
            component_centroid(centre, component);
        else if (centre_kind == ROTATE_ABOUT_BOX_MIDDLE) {
            Vector high, low;
            component_bounding_box(high, low, component);
            midpoint_vector(centre, high, low);
        }
    }
    // The centre was copied out beforehand, so it stays fixed while the beads it came from are
    // rewritten.
    for (int b = comp.first; b <= comp.last; ++b) {
        if (centred)
            sub_vector(beads[b], beads[b], centre);
        turn_pair(beads[b], p, q, c, s);
        if (centred)
            add_vector(beads[b], beads[b], centre);
        // A velocity is a direction, not a place, so it is turned without shifting by the centre.
        turn_pair(velocities[b], p, q, c, s);
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

int rotate_component(int component, char axis, int centre, double degrees)
{
    return rotate(component, axis, centre, degrees, true);
}

int turn_component(int component, char axis, int centre, double degrees)
{
    return rotate(component, axis, centre, degrees, false);
}

static void print_senses()
{
    print_message("rotation senses set to %c %c %c\n", senses[0].letter, senses[1].letter,
                  senses[2].letter);
}

void reset_rotation_senses()
{
    for (int axis = 0; axis < 3; ++axis) {
        set_axis_sense(axis, 'R');
        // Printing inside the loop gives three lines, one after each axis is reset.
        print_senses();
    }
}

// rotsense reset | rotsense AXIS R|L
void cmd_rotsense(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "reset")) {
        reset_rotation_senses();
        return;
    }
    if (w.count == 2) {
        int axis = axis_index(w.words[1][0]);
        if (axis < 0) {
            print_error("!unknown option");
            return;
        }
        char first = w.words[2][0];
        // Only the first letter counts, and whatever does not start with R or r selects 'L'.
        set_axis_sense(axis, first == 'R' || first == 'r' ? 'R' : 'L');
    }
    // Reached with other word counts too, so a bare `rotsense` just reports the current letters.
    print_senses();
}

// Fixed maps of space applied to every bead: swirl, taper, band stretch and
// scaling of the whole link or of one component.
#include "construct/deform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/drawing_styles.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

// Rewrites bead positions in place. The command handlers turn typed words into an axis and
// factors; swirl and scale pass these to functions that other code can call as well, while skew
// and stretch do the work themselves. Input is checked first, then one undo level is saved, then
// the beads are changed and params.dirty is raised, so a refused request leaves the link and the
// undo levels alone. The swirl axis is the one value kept here between calls, which lets a later
// swirl reuse it.
Vector swirl_axis = {0, 1, 0};

// The argument counts from 0, one less than the index of the same word in w.words.
static bool is_number(const CommandWords& w, int argument)
{
    return (w.kinds[argument] & (WORD_REAL | WORD_INTEGER)) != 0;
}

// 0, 1, 2 for a word beginning with x, y or z; -1 otherwise.
static int axis_letter(const char* word)
{
    const char* p = word[0] ? strchr("xyz", word[0]) : nullptr;
    return p ? (int)(p - "xyz") : -1;
}

static double& coordinate(Vector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// ---- swirl ----

void swirl_link(char axis, double rate)
{
    switch (axis) {
    case 'x': swirl_axis = Vector{1, 0, 0}; break;
    case 'y': swirl_axis = Vector{0, 1, 0}; break;
    case 'z': swirl_axis = Vector{0, 0, 1}; break;
    // The random axis is stored in swirl_axis, so a following swirl with 'a' turns about the same
    // one.
    case 'r': random_unit_vector(swirl_axis); break;
    case 'a': break;
    default: print_error("!unknown axis `%c'", axis); return;
    }
    const Vector h_axis = swirl_axis;
    Vector e1, e2;
    // Builds two unit vectors at right angles to the axis. Which perpendicular is picked does not
    // matter, because angles are both measured and rebuilt in this same frame.
    perpendicular_vector(e1, h_axis);
    normalize_vector(e1, e1);
    cross_vector(e2, h_axis, e1);
    if (params.Debug)
        print_message("swirling about the %c-axis (%.1f, %.1f, %.1f) by angle of %f degrees\n", axis,
                      h_axis.x, h_axis.y, h_axis.z, rate);
    undo_save();
    const double per_unit = rate * M_PI / 180;
    for (int b = 0; b < nbeads; ++b) {
        const Vector p = beads[b];
        double u = dot_vector(p, e2), v = dot_vector(p, e1), h = dot_vector(p, h_axis);
        // The added turn grows with the height h: at 10 degrees per unit, a bead at h = 3 turns by
        // 30 and one at h = -3 by -30. A bead on the axis has r = 0 and stays put.
        double phi = per_unit * h + std::atan2(v, u), r = std::sqrt(u * u + v * v);
        Vector q;
        mult_vector(q, r * std::cos(phi), e2);
        Vector part;
        mult_vector(part, r * std::sin(phi), e1);
        add_vector(q, q, part);
        mult_vector(part, h, h_axis);
        add_vector(beads[b], q, part);
    }
    params.dirty = 1;
}

// Swirls about y so that the bead farthest along y turns by degrees.
static void swirl_to_ends(double degrees)
{
    if (ncomps == 0) {
        print_error("!nothing to swirl");
        return;
    }
    Vector high, low;
    knot_bounding_box(high, low);
    // The largest distance from y = 0 on either side. With y from -4 to 2 it is 4, so 45 degrees
    // becomes 11.25 per unit and the bead at -4 turns by -45.
    double extent = std::max(high.y, -low.y);
    if (extent == 0) {
        print_error("!extent is y-direction is zero, can't swirl");
        return;
    }
    swirl_link('y', degrees / extent);
}

// swirl | swirl RATE | swirl AXIS | swirl AXIS RATE | swirl ends [DEGREES]
void cmd_swirl(CommandWords& w)
{
    const char* word1 = w.words[1];
    if (w.count == 0) {
        swirl_link('y', 1);
    } else if (w.count <= 2 && is_abbrev(word1, "ends")) {
        swirl_to_ends(w.count == 2 ? w.doubles[1] : 45);
    } else if (w.count == 1) {
        if (is_number(w, 0))
            swirl_link('y', w.doubles[0]);
        else
            swirl_link(word1[0], 1);
    } else if (w.count == 2) {
        // A numeric axis 0, 1 or 2 is mapped to 'x', 'y' or 'z'; 3 becomes '{', which swirl_link
        // refuses.
        bool numeric = (word1[0] >= '0' && word1[0] <= '9') || word1[0] == '\\';
        swirl_link(numeric ? (char)('x' + w.ints[0]) : word1[0], w.doubles[1]);
    }
}

// ---- skew ----

// skew [AXIS] [FACTOR]
void cmd_skew(CommandWords& w)
{
    if (ncomps == 0)
        return;
    int letter = axis_letter(w.words[1]);
    int axis = letter >= 0 ? letter : 2;
    double factor = 2;
    if (w.count == 1) {
        // A single word is either an axis letter, keeping factor 2, or a factor applied along z.
        factor = letter >= 0 ? 2 : w.doubles[0];
    } else if (w.count == 2) {
        if (letter < 0) {
            print_error("!Bad value for parameter.");
            return;
        }
        factor = w.doubles[1];
    }
    if (params.Debug) {
        printf("skewing by %f in %d direction\n", factor, axis);
        fflush(stdout);
    }
    Vector high, low;
    knot_bounding_box(high, low);
    double lo = coordinate(low, axis), range = coordinate(high, axis) - lo;
    // The loop divides by this range, so a link flat along the axis has to be turned away.
    if (range == 0) {
        print_error("!Range is zero, ignoring.");
        return;
    }
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        double c = coordinate(beads[b], axis);
        // The multiplier runs linearly from 1 at the low end to the factor at the high end. With z
        // from -1 to 3 and factor 2, a bead at z = 1 gets 1 + 2 * 1 / 4 = 1.5. All three
        // coordinates are multiplied, so the one along the axis is put back afterwards.
        mult_vector(beads[b], 1 + (c - lo) * (factor - 1) / range, beads[b]);
        coordinate(beads[b], axis) = c;
    }
    params.dirty = 1;
}

// ---- stretch ----

// stretch x|y|z|0|1|2 V1 V2 FACTOR
void cmd_stretch(CommandWords& w)
{
    // A letter is measured from 'x', giving 0 to 2 for x, y and z; other letters fall outside that
    // range and meet the usage message.
    int axis = is_number(w, 0) ? w.ints[0] : w.words[1][0] - 'x';
    if (w.count < 4 || axis < 0 || axis > 2) {
        print_error("!Usage: stretch [x|y|z] v1 v2 factor");
        return;
    }
    undo_save();
    double p = w.doubles[1], q = w.doubles[2], factor = w.doubles[3];
    // With the bounds reversed the band grows towards smaller values: work
    // on the negated coordinate.
    double sign = p > q ? -1 : 1;
    double lo = sign * p, hi = sign * q;
    // Where the far edge of the band lands. For bounds 1 and 3 with factor 2 it is 5: a bead at 2
    // moves to 3, one at 5 shifts by 2 to 7, and one at 0.5 stays.
    double moved_end = lo + (hi - lo) * factor;
    for (int b = 0; b < nbeads; ++b) {
        double& v = coordinate(beads[b], axis);
        double c = sign * v;
        // Beads past the band shift by as much as its edge moved, which keeps the map continuous.
        // With bounds 3 and 1 and factor 2, a bead at 0 goes to -2 while one at 5 stays.
        if (c > hi)
            c += moved_end - hi;
        else if (c >= lo)
            c = lo + (c - lo) * factor;
        v = sign * c;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- scale ----

// The forms of `scale`; word1 is only read by "keep".
static void scale_words(const char* word1, int component, const char* component_word, int count,
                        double x, double y, double z)
{
    if (ncomps == 0)
        return;
    if (count < 1 || count > 4) {
        print_error("!Wrong number of arguments.");
        return;
    }
    int first = 0, last = nbeads - 1;
    Vector factors = {x, x, x};
    if (count == 2) {
        if (!is_abbrev(word1, "keep")) {
            print_error("!Unknown option, choose from: keep");
            return;
        }
        // Written as a negation so that NaN is refused too; the factor later divides params.scale,
        // so zero must not pass.
        if (!(y > 0)) {
            print_error("!Scale factor must be positive");
            return;
        }
        factors = Vector{y, y, y};
    } else if (count >= 3) {
        factors = Vector{x, y, z};
    }
    if (count == 4) {
        // The number or name is resolved against the current components; a result out of range
        // returns silently before the undo level is saved.
        int c = component_from_word(component_word, component);
        if (c < 0 || c >= ncomps)
            return;
        first = comps[c].first;
        last = comps[c].last;
    }
    undo_save();
    for (int b = first; b <= last; ++b) {
        beads[b].x *= factors.x;
        beads[b].y *= factors.y;
        beads[b].z *= factors.z;
    }
    if (count == 2) {  // the picture keeps its size
        // Dividing the view scale cancels the growth of the link, and the radii in use grow with
        // it to keep their proportion. With factor 2 the coordinates and radii double while
        // params.scale halves.
        params.scale /= y;
        if (knot_drawing_mode & (DRAW_SMOOTH_TUBES | DRAW_CYLINDERS))
            params.cyl_rad *= y;
        if (knot_drawing_mode & DRAW_BEADS)
            params.bead_radius *= y;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

void scale_link(int component, const char* component_word, int count, double x, double y, double z)
{
    scale_words("", component, component_word, count, x, y, z);
}

// scale F | scale keep F | scale FX FY FZ [COMPONENT|last|ntlast]
void cmd_scale(CommandWords& w)
{
    // The fourth argument is passed both as ints[3] and as words[4], its number and its text. In
    // the `keep` form the factor is the second argument and so arrives as y.
    scale_words(w.words[1], w.ints[3], w.words[4], w.count, w.doubles[0], w.doubles[1], w.doubles[2]);
}

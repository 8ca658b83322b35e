// Turning the link about the coordinate axes and aligning it.
#include "construct/rotation.h"

#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "analysis/crossings.h"
#include "analysis/principal_axes.h"
#include "construct/commands.h"
#include "construct/component_rotation.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

// Degrees in one unit of a typed angle. cmd_about multiplies by it; rotate_about_axis itself takes
// degrees.
double angle_unit = 1;
// Called after align_principal_axes has rewritten the view matrix; may stay null.
void (*view_rotation_changed_hook)() = nullptr;

// Without a word it just reports the current unit. A wrong word returns before angle_unit is
// written, so the old unit stays.
void set_angle_unit(const char* word, bool given)
{
    if (given) {
        size_t n = strlen(word);
        // A number and its letter need two characters; a lone digit gets the examples as well.
        if (n < 2) {
            print_message_text("example usages:\nrotate inunits 1d\nrotate inunits 1t\n"
                               "rotate inunits 1h\nrotate inunits 1r\n");
            print_message_text("where `1' can be any number and can use `about' instead of "
                               "`rotate'\n");
            return;
        }
        char letter = word[n - 1];
        // strtod stops at the unit letter, so `2h` reads as 2 and becomes 2 * 15 = 30 degrees, and
        // `0.5t` becomes 180.
        double number = strtod(word, nullptr);
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            double degrees;
            switch (letter) {
            case 'd': degrees = 1; break;
            case 'h': degrees = 15; break;
            case 'r': degrees = 57.29577951308232; break;
            case 't': degrees = 360; break;
            default:
                print_error("!unknown unit `%c', use one of :d r h t", letter);
                return;
            }
            angle_unit = number * degrees;
        } else
            angle_unit = number;
    }
    print_message("angle units are %f degrees / %f turns / %f hours / %f radians\n", angle_unit,
                  angle_unit / 360, angle_unit / 15, angle_unit * M_PI / 180);
}

static bool is_axis_character(char c)
{
    // strchr also finds the terminating null, so without the first test an empty axis word would
    // pass as an axis.
    return c && strchr("0Xx1Yy2Zz", c) != nullptr;
}

static int centre_kind(const char* axis_word)
{
    // The second character of the axis word picks the kind handed to rotate_component: `xb` gives
    // 3, `xc` 2, `xf` 1 and plain `x` 0. The first character is tested so that an empty word isn't
    // read past its end.
    switch (axis_word[0] ? axis_word[1] : 0) {
    case 'b': return 3;
    case 'c': return 2;
    case 'f': return 1;
    default: return 0;
    }
}

void rotate_about_axis(const char* axis_word, int component, const char* component_word,
                       int count, double degrees)
{
    if (count < 2) {
        print_error("needs more arguments");
        return;
    }
    char axis = axis_word[0];
    if (!is_axis_character(axis)) {
        print_error("!unknown axis of rotation");
        return;
    }
    int kind = centre_kind(axis_word);
    // Two words are an axis and an angle with no component named, so every component turns.
    // align_point_on_y passes 2 to get this.
    if (count == 2) {
        for (int c = 0; c < ncomps; ++c)
            rotate_component(c, axis, kind, degrees);
        params.dirty = 1;
        return;
    }
    int c = component_from_word(component_word, component);
    // The range test covers both a number and a word such as `last`, and refuses everything when
    // the link is empty. The complaint appears only in verbose mode.
    if (c < 0 || c >= ncomps) {
        if (params.verbose)
            print_error("!no component with that number");
        return;
    }
    rotate_component(c, axis, kind, degrees);
    knot_changed_hook();
    params.locdirty = 1;
    params.dirty = 1;
}

// about AXIS ANGLE [COMPONENT|last] | about inunits [UNIT]
void cmd_about(CommandWords& w)
{
    if (is_abbrev(w.words[1], "inunits")) {
        set_angle_unit(w.words[2], w.count >= 2);
        return;
    }
    // Numbers sit one index below their words: in `about x 2 1` the angle is doubles[1] and the
    // component ints[2]. With a unit of 15 this turns component 1 by 30 degrees.
    rotate_about_axis(w.words[1], w.ints[2], w.words[3], w.count, w.doubles[1] * angle_unit);
}

// ---- alignment ----

// Every bead p becomes (p . a, p . b, p . c).
static void project_beads_on(const Vector& a, const Vector& b, const Vector& c)
{
    // a, b and c must be perpendicular unit vectors with c = a x b; a left-handed set would turn
    // the knot into its mirror image. The bead is copied first because all three products need its
    // old coordinates.
    for (int k = 0; k < nbeads; ++k) {
        Vector p = beads[k];
        beads[k] = Vector{dot_vector(p, a), dot_vector(p, b), dot_vector(p, c)};
    }
}

void align_principal_axes(const char* option)
{
    if (nbeads < 3) {
        print_error("!too few beads");
        return;
    }
    Vector large, middle, third;
    double ratio = knot_principal_axes(large, middle);
    // This only adds the message: the beads are still turned below, as with no option.
    if (is_abbrev(option, "ratio"))
        print_message("ratio of maximum to minimum moment is %.7g\n", ratio);
    // Taken in this order, middle x third gives large, so the set (middle, third, large) is
    // right-handed and keeps the knot's handedness.
    cross_vector(third, large, middle);
    if (is_abbrev(option, "view")) {
        print_message_text("rotating the view only\n");
        const Vector* rows[3] = {&middle, &third, &large};
        // The axes become the rows of a matrix stored by columns, hence the steps of 4. The beads
        // keep their coordinates, so this branch saves no undo level.
        for (int r = 0; r < 3; ++r) {
            view_matrix.m[r] = rows[r]->x;
            view_matrix.m[r + 4] = rows[r]->y;
            view_matrix.m[r + 8] = rows[r]->z;
        }
        if (view_rotation_changed_hook)
            view_rotation_changed_hook();
    } else {
        undo_save();
        // Turns about the origin, wherever the link lies: the middle axis goes to x, the third to
        // y and the large one to z.
        project_beads_on(middle, third, large);
        params.locdirty = 1;
    }
    params.dirty = 1;
}

bool align_edge(int n, bool about_bead, const Vector* direction)
{
    if (n < 0 || n >= nbeads) {
        print_error("!Bad value for cylinder number.");
        return false;
    }
    Vector e;
    sub_vector(e, beads[next_bead[n]], beads[n]);
    // An edge without length has no direction to normalize. This and the other tests come before
    // undo_save, so a refusal leaves the link and the undo levels alone.
    if (length_vector(e) == 0) {
        print_error("!Bad value for cylinder number.");
        return false;
    }
    // Without a direction the edge is turned to point along positive z.
    Vector d{0, 0, 1};
    if (direction) {
        if (length_vector(*direction) == 0) {
            print_error("!bad values for parameters");
            return false;
        }
        normalize_vector(d, *direction);
    }
    normalize_vector(e, e);
    undo_save();
    // A copy, since the loop rewrites beads[n] too. With about_bead that bead has offset zero and
    // stays in place; otherwise the link turns about the origin.
    Vector pivot = about_bead ? beads[n] : Vector{0, 0, 0};
    Vector p, q, dp, dq;
    // Two bases, one with the edge as its third vector and one with the target direction. Taking
    // coordinates in the first and using them in the second turns one onto the other: the edge has
    // coordinates (0, 0, 1), which become d.
    perpendicular_pair_vector(p, q, e);
    perpendicular_pair_vector(dp, dq, d);
    for (int k = 0; k < nbeads; ++k) {
        Vector b;
        sub_vector(b, beads[k], pivot);
        b = Vector{dot_vector(b, p), dot_vector(b, q), dot_vector(b, e)};
        // Without a direction the coordinates are already the result, as the target basis is then
        // the coordinate axes.
        if (direction)
            from_basis_vector(b, b, dp, dq, d);
        add_vector(beads[k], b, pivot);
    }
    params.locdirty = 1;
    params.dirty = 1;
    return true;
}

void align_point_on_y(double x, double y)
{
    // The point (1, 1) stands at 45 degrees and needs 90 - 45 = 45 more to reach positive y. The
    // angle is in degrees, so angle_unit plays no part.
    rotate_about_axis("z", 0, "", 2, 90 - std::atan2(y, x) * 180 / M_PI);
}

static bool align_triangle(int a, int b, int c)
{
    auto exists = [](int k) { return k >= 0 && k < nbeads; };
    if (!exists(a) || !exists(b) || !exists(c) || a == b || b == c || a == c) {
        print_error("!bad values for parameters");
        return false;
    }
    Vector ab, ac, n;
    sub_vector(ab, beads[b], beads[a]);
    sub_vector(ac, beads[c], beads[a]);
    cross_vector(n, ab, ac);
    if (length_vector(n) == 0) {  // collinear: no plane to lay flat
        print_error("!bad values for parameters");
        return false;
    }
    normalize_vector(n, n);
    undo_save();
    Vector centroid;
    add_vector(centroid, beads[a], beads[b]);
    add_vector(centroid, centroid, beads[c]);
    mult_vector(centroid, 1.0 / 3, centroid);
    // Puts the centroid at the origin. This has to come before u is taken from beads[a]; the
    // normal n comes from differences and is unchanged by the shift.
    translate_link("", 0, "", 0, "", 3, -centroid.x, -centroid.y, -centroid.z, 0);
    Vector u, v;
    // Bead a now lies in the plane through the origin across n, so u, v and n are a right-handed
    // set. Beads (0,0,5), (3,0,5) and (0,3,5) have centroid (1,1,5); a moves to (-1,-1,0) and ends
    // at about (1.414, 0, 0), with the triangle flat in z = 0.
    normalize_vector(u, beads[a]);
    cross_vector(v, n, u);
    project_beads_on(u, v, n);
    params.locdirty = 1;
    params.dirty = 1;
    return true;
}

// Crossing n of the current projection onto the positive y axis.
static void align_crossing(int n)
{
    double x, y;
    // Returns before the undo level is saved when the crossing isn't found, and x and y are then
    // not used.
    if (!list_crossings(false, n, &x, &y, nullptr))
        return;
    undo_save();
    align_point_on_y(x, y);
}

// Order picks abbreviations: "c" is crossing, "cy" the cylinder form.
static constexpr const char* align_words[] = {"triangle", "axes",     "axis", "ncaxes",
                                              "ncaxis",   "stick",    "crossing",
                                              "xing",     "bead",     "cyl"};

// align triangle A B C | axes [ratio|view] | ncaxes [ratio|view] | stick N [DX DY DZ]
//     | crossing N | bead N | cyl N [DX DY DZ]
void cmd_align(CommandWords& w)
{
    if (nbeads < 3) {
        if (params.verbose)
            print_message_text("nothing to align\n");
        return;
    }
    // The index of the first match in align_words is also the case label below, so the table and
    // the switch must change together.
    int form = -1;
    for (int k = 0; k < (int)std::size(align_words) && form < 0; ++k)
        if (is_abbrev(w.words[1], align_words[k]))
            form = k;
    const int n = w.ints[1];
    // In `align stick 4 0 1 0` the edge is ints[1] = 4 and the direction doubles[2] to doubles[4],
    // here (0, 1, 0).
    Vector direction{w.doubles[2], w.doubles[3], w.doubles[4]};
    switch (form) {
    case 0:
        align_triangle(w.ints[1], w.ints[2], w.ints[3]);
        return;
    case 1:
    case 2:
        // This is all that sets axes apart from ncaxes: the link is centred first, so the turn
        // about the origin is one about its centre.
        centre_link("mass");
        align_principal_axes(w.words[2]);
        return;
    case 3:
    case 4:
        align_principal_axes(w.words[2]);
        return;
    case 5:
    case 9:
        // stick turns about the edge's own bead, cyl about the origin. With no word after N, null
        // asks for the z direction.
        align_edge(n, form == 5, w.count >= 3 ? &direction : nullptr);
        return;
    case 6:
    case 7:
        align_crossing(n);
        return;
    case 8:
        // Checked here because align_point_on_y takes plain coordinates and can't tell a bad bead
        // number.
        if (n < 0 || n >= nbeads) {
            print_error("!bad value (%d) for bead number", n);
            return;
        }
        undo_save();
        align_point_on_y(beads[n].x, beads[n].y);
        return;
    default:
        print_error("!unknown option (choose from: triangle axes ncaxes stick xing bead cyl)");
    }
}

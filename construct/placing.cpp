// Moving, sizing and mirroring the whole link without changing its shape.
#include "construct/placing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/acn.h"
#include "analysis/geometry.h"
#include "analysis/linking.h"
#include "analysis/relax.h"
#include "analysis/relax_drivers.h"
#include "analysis/safety.h"
#include "construct/modify.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Rewrites bead positions in place to move, size, fit and mirror a link. The command functions
// pick numbers and words out of CommandWords and pass them to the routines above them, which work
// out an offset, factor or plane and then change the beads. The lowest helpers, such as
// shift_beads and multiply_beads, save no undo level, so a caller that wants one must call
// undo_save before the first bead changes. Changed positions are announced through params.dirty,
// and in most paths params.locdirty too. The natural size search stands apart: it runs real
// relaxation steps on scaled trials and brings the link back from the knot memory between them.
void (*scenery_shift_hook)(const Vector& v) = nullptr;

constexpr double NO_MEASURE = 1e18;  // what a measurement over no pairs gives

// ---- moving and scaling every bead ----

static void shift_beads(int first, int last, const Vector& v)
{
    // An empty range, with last below first, moves nothing, though the flags below are still set.
    for (int b = first; b <= last; ++b)
        add_vector(beads[b], beads[b], v);
    params.locdirty = 1;
    params.dirty = 1;
}

static void shift_link(const Vector& v)
{
    shift_beads(0, nbeads - 1, v);
}

// Moves the whole link so that bead b lands on the target.
static void move_link_to(int b, const Vector& target)
{
    // The offset has to be taken while bead b is still at its old place: from (1, 2, 3) to a
    // target of (4, 4, 4) it is (3, 2, 1), and every bead then gets that same offset.
    Vector v;
    sub_vector(v, target, beads[b]);
    undo_save();
    shift_link(v);
}

// Scales about the origin, not about the link's own middle, so a link lying off centre also drifts
// outward or inward. A negative factor turns it through the origin into its mirror image.
static void multiply_beads(double factor)
{
    for (int b = 0; b < nbeads; ++b)
        mult_vector(beads[b], factor, beads[b]);
    params.locdirty = 1;
    params.dirty = 1;
}

static void scale_beads(double factor)
{
    undo_save();
    multiply_beads(factor);
}

// ---- centring ----

void centre_link(const char* word, Vector* minimum, Vector* maximum)
{
    if (nbeads <= 0)
        return;
    Vector low, high, centre;
    // The box is measured before anything moves; its corners are shifted along with the beads
    // further down instead of being measured again.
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
            // An empty component has last below first and owns no end beads, so indexing with its
            // bounds would read beads that are not its own.
            if (comps[c].last < comps[c].first)
                continue;
            if (comps[c].closed)
                print_message_text("not valid for closed components\n");
            add_vector(centre, centre, beads[comps[c].first]);
            add_vector(centre, centre, beads[comps[c].last]);
            ends += 2;
        }
        // With no ends found the centre stays at the origin, which avoids a division by zero and
        // leaves the beads where they are.
        if (ends)
            mult_vector(centre, 1.0 / ends, centre);
    } else
        midpoint_vector(centre, low, high);
    for (int b = 0; b < nbeads; ++b)
        sub_vector(beads[b], beads[b], centre);
    if (scenery_shift_hook)
        scenery_shift_hook(centre);
    // For a box from 2 to 6 along x the default centre is 4 and the corners become -2 and 2. With
    // "mass" the corners need not be symmetric: a mean of 3 gives -1 and 3.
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

// ---- translation ----

void translate_link(const char* word1, int component, const char* component_word, int second,
                    const char* second_word, int count, double x1, double x2, double x3, double x4)
{
    if (ncomps == 0)
        return;
    // The count tells the forms apart: four words are X Y Z COMPONENT, five are to X Y Z
    // COMPONENT. That is why the component sits in a different word, and why the "to" form takes
    // its target from x2, x3 and x4.
    if (count == 4)
        component = component_from_word(component_word, component);
    if (count == 5)
        second = component_from_word(second_word, second);
    int moved = -1;  // the one component that moves; -1: all
    Vector v = {x1, x2, x3};
    if (is_abbrev(word1, "to")) {
        // An out-of-range component is pulled to the nearest valid one here, whereas the form
        // without "to" ignores it. The early return for no components keeps the upper limit of the
        // clamp from falling below 0.
        int c = count == 5 ? std::clamp(second, 0, ncomps - 1) : 0;
        if (comps[c].last < comps[c].first)
            return;
        // Bead positions are read here, so an empty component had to be turned away first.
        sub_vector(v, Vector{x2, x3, x4}, beads[comps[c].first]);
        if (count == 5)
            moved = c;
    } else if (count == 4) {
        if (component < 0 || component >= ncomps)
            return;
        moved = component;
    }
    // Reached only once the request is known to be valid, so a refused call leaves no undo level
    // behind.
    undo_save();
    if (moved < 0)
        shift_link(v);
    else
        shift_beads(comps[moved].first, comps[moved].last, v);
}

void translate_beads(double dx, double dy, double dz)
{
    shift_link(Vector{dx, dy, dz});
}

// What takes bead 0 to the nearest lattice point.
static Vector lattice_offset()
{
    if (nbeads <= 0)
        return Vector{0, 0, 0};
    // A bead 0 at (1.3, -0.2, 2) gives (-0.3, 0.2, 0). Only bead 0 is sure to land on the lattice;
    // the others keep their places relative to it.
    return Vector{round_to_int(beads[0].x) - beads[0].x, round_to_int(beads[0].y) - beads[0].y,
                  round_to_int(beads[0].z) - beads[0].z};
}

void snap_to_lattice()
{
    Vector shift = lattice_offset();
    // A link already in place is neither marked as changed nor reported. No undo level is saved
    // here; cmd_translate saves one beforehand under the same test.
    if (length_vector(shift) == 0)
        return;
    shift_link(shift);
    print_message("translated by (%f, %f, %f) to cubic lattice\n", shift.x, shift.y, shift.z);
}

// Every bead not at the origin moves along the ray through it to the
// distance keep r + add, r being its distance now.
static void set_radial_distances(double keep, double add)
{
    if (nbeads <= 0)
        return;
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        // A bead at (0, 3, 4) has r = 5. With keep 1 and add 5 the factor is 10 / 5 = 2, giving
        // (0, 6, 8); with keep 0 and add 3 it is 3 / 5, giving (0, 1.8, 2.4). If keep r + add is
        // negative the bead passes through the origin to the other side. A bead at the origin has
        // no direction, and r would divide by zero, so it stays.
        double r = length_vector(beads[b]);
        if (r > 0)
            mult_vector(beads[b], (keep * r + add) / r, beads[b]);
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// translate bcomp|ecomp N X Y Z | to lattice | to plane Z | bead N X Y Z | radially D
//         | [to] X Y Z [COMPONENT|last]
void cmd_translate(CommandWords& w)
{
    const char* word1 = w.words[1];
    const char* word2 = w.words[2];
    // The number arrays start one word later than the words: doubles[k] and ints[k] belong to
    // words[k + 1]. The target is therefore words 3 to 5, as in "bead N X Y Z".
    const Vector target = {w.doubles[2], w.doubles[3], w.doubles[4]};
    if ((is_abbrev(word1, "bcomp") || is_abbrev(word1, "ecomp")) && w.count > 2) {
        int c = w.ints[1];
        if (c < 0 || c >= ncomps) {
            print_error("!No component with index number `%d'", c);
            return;
        }
        // Both options share this branch, and the first letter is enough to tell "bcomp" from
        // "ecomp", even when abbreviated.
        if (comps[c].last >= comps[c].first)
            move_link_to(word1[0] == 'b' ? comps[c].first : comps[c].last, target);
    } else if (is_abbrev(word1, "to") && is_abbrev(word2, "lattice") && w.count == 2) {
        if (length_vector(lattice_offset()) != 0)
            undo_save();
        snap_to_lattice();
    } else if (is_abbrev(word1, "to") && is_abbrev(word2, "plane")) {
        if (nbeads <= 0)
            return;
        Vector high, low;
        knot_bounding_box(high, low);
        undo_save();
        // The lowest bead ends up cyl_rad above the plane, so that a tube of that radius around it
        // just touches. With Z = 0, cyl_rad = 0.2 and low.z = -1.5 the shift is 1.7 and the new
        // lowest z is 0.2.
        shift_link(Vector{0, 0, w.doubles[2] + params.cyl_rad - low.z});
    } else if (is_abbrev(word1, "bead") && w.count >= 3) {
        int b = w.ints[1];
        if (b < 0 || b >= nbeads) {
            print_error("!No bead with index number `%d'", b);
            return;
        }
        move_link_to(b, target);
    } else if (is_abbrev(word1, "radially")) {
        set_radial_distances(1, w.doubles[1]);
    } else {
        translate_link(word1, w.ints[3], w.words[4], w.ints[4], w.words[5], w.count, w.doubles[0],
                       w.doubles[1], w.doubles[2], w.doubles[3]);
    }
}

// ---- fitting ----

double fit_to_extent(bool proportional, int i, int j, int k, double size)
{
    if (ncomps == 0)
        return 0;
    if (size == 0) {
        print_error("value should be non-zero");
        return 0;
    }
    Vector high;
    // Once the link is centred on its box, the upper corner holds half the side lengths, so size
    // is compared with half an extent and not with the full one.
    centre_link("", nullptr, &high);
    const double corner[3] = {high.x, high.y, high.z};
    // An axis number outside 0 to 2 counts as coordinate 0 and so never wins the maximum.
    auto along = [&](int axis) { return axis >= 0 && axis < 3 ? corner[axis] : 0.0; };
    double m = std::max({along(i), along(j), along(k)});
    // A link that is flat along the chosen axes has no extent to scale, and the factor below would
    // divide by zero.
    if (m <= 0)
        return 0;
    undo_save();
    // An upper corner of (2, 1, 0.5) with all three axes and size 3 gives m = 2 and a factor of
    // 1.5. A negative size passes the zero test and also mirrors the link.
    double factor = size / m;
    if (proportional) {
        multiply_beads(factor);
        return m;
    }
    // Only axis i is stretched here; j and k merely take part in the measurement, and fit_option
    // passes the same axis three times.
    for (int b = 0; b < nbeads; ++b) {
        if (i == 0)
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

void scale_link_to_size(double size)
{
    Vector high, low, centre;
    double radius = 0;
    knot_bounds_and_centre(high, low, centre, &radius);
    if (radius <= 0)
        return;
    undo_save();
    // Each bead's offset from the centre is scaled, so the centre stays put: radius 4 and size 2
    // give 0.5, and a bead 3 away from the centre ends 1.5 away. The radius was checked first
    // because coinciding beads make it zero.
    double factor = size / radius;
    for (int b = 0; b < nbeads; ++b) {
        Vector d;
        sub_vector(d, beads[b], centre);
        mult_vector(d, factor, d);
        add_vector(beads[b], centre, d);
    }
    params.locdirty = 1;
    params.dirty = 1;
}

void project_onto_sphere(int flag, double radius)
{
    if (!flag)
        radius = 3;
    if (radius == 0) {
        print_error("Bad value for parameter.");
        return;
    }
    // Keeping none of the old distance and adding the radius puts each bead on the sphere along
    // its own ray. A negative radius would put it on the opposite side.
    set_radial_distances(0, radius);
}

// The edges of every component: last - first, one more when closed.
static int edge_count()
{
    int edges = 0;
    // A component with beads 0 to 4 counts 4 edges when open and 5 when closed, the extra one
    // joining the last bead back to the first. Empty components are skipped because their
    // difference would be negative.
    for (int c = 0; c < ncomps; ++c)
        if (comps[c].last >= comps[c].first)
            edges += comps[c].last - comps[c].first + (comps[c].closed ? 1 : 0);
    return edges;
}

// Scales every bead by target / measure; a measure that is not a positive
// length (none found, or the link too small to have one) is refused.
static void scale_to_measure(double target, double measure, const char* what)
{
    // Written as a negated test so that a NaN is refused as well; it would slip through measure <=
    // 0.
    if (!(measure > 0)) {
        print_error("!can't fit because %s is zero!", what);
        return;
    }
    // Distances over no pairs come back as a huge finite number, which isfinite alone would
    // accept; scaling by it would collapse the link to almost a point.
    if (!std::isfinite(measure) || measure >= NO_MEASURE) {
        print_error("!can't fit because %s is not defined!", what);
        return;
    }
    scale_beads(target / measure);
}

static bool positive(double v)
{
    if (v > 0)
        return true;
    print_error("!Needs a positive argument.");
    return false;
}

static const char* const UNKNOWN_FIT_OPTION =
    "!Unknown option (choose from: x y z npx npy npz radius mindist length avlength thickness)";

// 0, 1, 2 for the word exactly "x", "y", "z" after the prefix; -1 otherwise.
static int axis_of(const char* word, const char* prefix)
{
    size_t n = strlen(prefix);
    // The end of the word is tested before the letter after it is read, and before strchr, which
    // would find the terminating zero in "xyz" too. With prefix "np", "npy" gives 1; "npxy" and
    // "np" give -1.
    if (strncmp(word, prefix, n) != 0 || !word[n] || word[n + 1])
        return -1;
    const char* p = strchr("xyz", word[n]);
    return p ? (int)(p - "xyz") : -1;
}

// The two-word forms of fitto: an option and its value.
static void fit_option(const char* option, double v)
{
    int axis;
    if ((axis = axis_of(option, "")) >= 0) {
        fit_to_extent(true, axis, axis, axis, v);
    } else if (is_abbrev(option, "radius")) {
        scale_link_to_size(v);
    } else if (is_abbrev(option, "sphere")) {
        project_onto_sphere(1, v);
    } else if (is_abbrev(option, "mindist")) {
        // A value of 0 asks for the default, just 2 percent above params.close. Unlike the length
        // options this one does not insist on a positive value.
        scale_to_measure(v != 0 ? v : 1.02 * params.close, min_segment_distance(), "shortest distance");
    } else if (is_abbrev(option, "length")) {
        if (positive(v))
            scale_to_measure(v, knot_length(), "length");
    } else if (is_abbrev(option, "avlength")) {
        // With no edges the average is passed on as 0, so that scale_to_measure refuses it and no
        // division takes place.
        int edges = edge_count();
        if (positive(v))
            scale_to_measure(v, edges > 0 ? knot_length() / edges : 0, "edge length");
    } else if (is_abbrev(option, "thickness")) {
        if (positive(v))
            scale_to_measure(v, knot_thickness(), "thickness");
    } else if ((axis = axis_of(option, "np")) >= 0) {
        fit_to_extent(false, axis, axis, axis, v);
    } else {
        print_error("%s", UNKNOWN_FIT_OPTION);
    }
}

// fitto [SIZE] | x|y|z|npx|npy|npz|radius|sphere|mindist|length|avlength|thickness VALUE
//       | natsize|snatsize [SMALLEST [LARGEST [STEPS]]]
void cmd_fitto(CommandWords& w)
{
    if (ncomps == 0)
        return;
    const char* word1 = w.words[1];
    // Tested before the word counts, because these options take from one to four words and would
    // otherwise be mistaken for a size or an option with its value. STEPS is the fourth word,
    // hence ints[3].
    if (is_abbrev(word1, "natsize") || is_abbrev(word1, "snatsize")) {
        natural_size(word1, w.ints[3], w.count - 1, w.doubles[1], w.doubles[2]);
    } else if (w.count == 0) {
        fit_to_extent(true, 0, 1, 2, 1.5);
    } else if (w.count == 1) {
        if (w.kinds[0] & (WORD_REAL | WORD_INTEGER))
            fit_to_extent(true, 0, 1, 2, w.doubles[0]);
        else
            print_error("%s", UNKNOWN_FIT_OPTION);
    } else if (w.count == 2) {
        fit_option(word1, w.doubles[1]);
    }
}

// ---- natural size ----

namespace {

// What the search changes only while it runs: Drawing is off, and the
// relaxing state and every bead's motion come back as they were, so each
// trial starts from the same state and a background relaxation goes on.
class NaturalSizeSearch {
public:
    NaturalSizeSearch()
        : drawing_(params.Drawing), relaxing_(relaxing), velocities_(velocities, velocities + nbeads),
          accelerations_(accelerations, accelerations + nbeads)
    {
        // The old value is already held in drawing_, since the initialisers run before this body.
        // The bead count is fixed at the same moment, so the object must be made before the first
        // trial.
        params.Drawing = 0;
    }
    ~NaturalSizeSearch()
    {
        // Runs on every way out of the search, failed saves and loads included. The motion is not
        // put back here; that is the work of restore.
        params.Drawing = drawing_;
        relaxing = relaxing_;
    }
    NaturalSizeSearch(const NaturalSizeSearch&) = delete;
    NaturalSizeSearch& operator=(const NaturalSizeSearch&) = delete;

    // The link from ".natsize" scaled by s, with the motion it had.
    bool restore(double s)
    {
        if (!memory_load(".natsize", 0))
            return false;
        // The saved motion fits only a link with as many beads as at the start; for any other
        // count the copy would overrun or mismatch, so it is skipped.
        if (nbeads == (int)velocities_.size()) {
            std::copy(velocities_.begin(), velocities_.end(), velocities);
            std::copy(accelerations_.begin(), accelerations_.end(), accelerations);
        }
        if (s != 1)
            multiply_beads(s);
        return true;
    }

private:
    int drawing_;
    int relaxing_;
    std::vector<Vector> velocities_, accelerations_;
};

// The summed squared move of one relaxation step, rooted.
double one_step_move()
{
    // The copy must be taken directly before the step, since it is the reference that the distance
    // is measured against. The step really moves the beads, so the caller has to restore the link
    // afterwards.
    copy_beads_to_scratch();
    relax_iterations(1);
    return rms_distance_to_saved();
}

}  // namespace

void natural_size(const char* word1, int steps, int count, double smallest, double largest)
{
    double s1 = count >= 1 ? smallest : 0.5;
    double s2 = count >= 2 ? largest : 2;
    int n = count >= 3 ? steps : 10;
    if (s1 <= 0 || s2 <= 0) {
        print_error("!Scales must be positive numbers");
        return;
    }
    // At least two steps are needed, because the spacing below divides by n - 1.
    if (n < 2 || n > 108) {
        print_error("!Bad value of `%d' for number of steps", n);
        return;
    }
    if (params.verbose) {
        print_message("Looking for natural size of link with current dynamics settings,\n");
        print_message("scaling from %.2f to %.2f in %d steps.\n", s1, s2, n);
    }
    double best_scale = 1;
    {
        NaturalSizeSearch search;
        // This level holds the link before any trial step, which is why the final scaling calls
        // multiply_beads and not scale_beads.
        undo_save();
        if (!memory_save(".natsize"))
            return;
        // The unscaled link is measured first and sets the mark: a trial scale has to be strictly
        // better, so a tie leaves the link at its present size.
        double best = one_step_move();
        if (params.verbose)
            print_message("%.2f:%.2f (current)  ", 1.0, best);
        // Equal steps in the logarithm make equal ratios: 0.5 to 2 in 3 steps tries 0.5, 1 and 2,
        // where even spacing would try 1.25 in the middle. A largest scale below the smallest
        // merely runs the trials downward.
        double ratio = std::log10(s2) - std::log10(s1);
        for (int i = 0; i < n; ++i) {
            // The ends exactly as given; between them evenly on a log scale.
            double s = i == 0 ? s1 : i == n - 1 ? s2 : std::pow(10.0, std::log10(s1) + i * ratio / (n - 1));
            if (!search.restore(s))
                return;
            double r = one_step_move();
            if (params.verbose)
                print_message("%.2f:%.2f \t", s, r);
            if (r < best) {
                best = r;
                best_scale = s;
            }
        }
        // The last trial left a scaled and relaxed link behind; the true one must be back before
        // the chosen scale is applied or the search reports no change.
        if (!search.restore(1))
            return;
    }
    // An exact comparison is enough, as the value is either the initial 1 or a trial scale copied
    // unchanged.
    if (best_scale == 1) {
        if (params.verbose)
            print_message("\nLink is close to natural size, not scaling.\n");
        return;
    }
    bool with_tube = is_abbrev(word1, "snatsize");
    if (params.verbose) {
        print_message("\nScaling link by %f", best_scale);
        if (with_tube)
            print_message(" and changing cyl-rad from %f to %f and scale from %f to %f\n", params.cyl_rad,
                          params.cyl_rad * best_scale, params.scale, params.scale / best_scale);
        else
            print_message("\n");
    }
    // The tube radius grows with the link while scale shrinks by the same factor, so coordinate
    // times scale stays the same. For a best scale of 2, cyl_rad goes from 0.2 to 0.4 and scale
    // from 1 to 0.5.
    if (with_tube) {
        params.cyl_rad *= best_scale;
        params.scale /= best_scale;
    }
    multiply_beads(best_scale);
}

// ---- reflection ----

static void negate_coordinate(char axis, int first, int last)
{
    // An axis letter other than x or y is taken as z. No flag is set here; reflect_link does that
    // once after the whole word.
    for (int b = first; b <= last; ++b) {
        double& v = axis == 'x' ? beads[b].x : axis == 'y' ? beads[b].y : beads[b].z;
        v = -v;
    }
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
    // A mistyped letter late in the word must not leave the link half mirrored.
    for (const char* p = letters; *p; ++p)
        if (!strchr("xyzrgGQW", *p)) {
            print_error("Unknown option, choose from: x y z r g G W");
            return;
        }
    undo_save();
    // Shared between letters: g stores the middle it subtracts and G adds it back, so "gxG"
    // mirrors in the plane through the middle of the box. With the middle at x = 4, a bead at 5
    // goes to 1, -1 and then 3. A G with no g before it adds zero.
    Vector centre = {0, 0, 0};
    bool moved = false, stopped = false;
    for (const char* p = letters; *p && !stopped; ++p) {
        switch (*p) {
        case 'x':
        case 'y':
        case 'z':
            negate_coordinate(*p, first, last);
            break;
        case 'r': {
            Vector n;
            // Points outside the unit ball are thrown away so that directions are not crowded
            // toward the corners of the cube; those very near zero are too, because normalising
            // them would be unreliable.
            do
                n = Vector{rand_real(-1, 1), rand_real(-1, 1), rand_real(-1, 1)};
            while (length_squared_vector(n) > 1 || length_squared_vector(n) < 1e-12);
            normalize_vector(n, n);
            if (params.verbose > 3)
                print_message("reflection plane (%f, %f, %f)\n", n.x, n.y, n.z);
            for (int b = first; b <= last; ++b) {
                Vector along;
                // Subtracts twice the part of the bead along the unit normal: with n = (0, 0, 1),
                // (1, 2, 3) becomes (1, 2, -3). The plane passes through the origin.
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
            // Each axis is flipped or kept with equal chance, giving eight equally likely
            // outcomes, one of which changes nothing. All three are drawn before any bead moves.
            for (bool& flip : negate)
                flip = rand_uniform() < 0.5;
            for (int axis = 0; axis < 3; ++axis)
                if (negate[axis])
                    negate_coordinate("xyz"[axis], first, last);
            break;
        }
        case 'W':
            // Only a negative writhe is mirrored; otherwise the word ends here,
            // and what the letters before did is still shown.
            if (cmd_lnknumber(0, 1, 0, 0, "", "", 0) >= 0) {
                // The continue skips the line that sets moved, so a lone "W" that stops leaves the
                // flags untouched, while "xW" still reports the mirroring done by x.
                stopped = true;
                continue;
            }
            negate_coordinate('z', first, last);
            break;
        }
        moved = true;
    }
    if (stopped && !moved)
        return;
    // Mirroring the whole link keeps every distance between beads; mirroring one component changes
    // its distances to the others, and in that case locdirty is set as well.
    params.dirty = 1;
    if (one)
        params.locdirty = 1;
}

// centre [mass|ends]
void cmd_centre(CommandWords& w)
{
    // A word that is neither "mass" nor "ends" is not refused; it centres on the bounding box.
    centre_link(w.words[1]);
}

// reflect LETTERS [COMPONENT]
void cmd_reflect(CommandWords& w)
{
    // The component is handed over both as a number and as text, two readings of the same second
    // word, and the count says whether it was given at all.
    reflect_link(w.words[1], w.ints[1], w.words[2], w.count);
}

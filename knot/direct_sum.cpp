// The direct sum of two components through the knot memory, and the walk
// of a nucleotide sequence file.
#include "knot/direct_sum.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/component_edit.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "knot/reshape.h"
#include "knot/vector.h"
#include "runtime/aliases.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/util.h"

// Splices a ring of the current link to a ring of a link read from a file, and turns a nucleotide
// text into a chain of beads. For the splice, load_direct_sum turns and opens the left summand and
// stores it as .l, loads the file, prepares the right summand, then adds .l beside it and joins
// the ends. The untouched first link waits under .L for failures. The nucleotide walk takes one
// weighted step per letter and keeps its weights between loads, so one load can supply the weights
// for the next.
static void no_centring() {}

void (*summand_centring_hook)() = no_centring;
// Smallest protrusion met among the edges tried for the current summand; prepare_side resets it
// for each side and prints it on failure.
double minmaxh = 1e19;
double chromosome_weights[4] = {1, 1, 1, 1};

// ---- the direct sum ----

static void restore_first_link()
{
    memory_load_replace(".L");
}

static int random_component()
{
    return rand_integer(0, ncomps);
}

// Measures how far the link sticks out past the edge a-b along u, which must have unit length, and
// puts the two new points beyond that. With ends at heights 2 and 3 and the highest bead at 5, d
// is 5 - 3 = 2, and both points move out by 2 + 4 * params.close. d starts at 0 and so is never
// negative. Beads of all components count, not just those of the summand.
int summand_clearance(const Vector& u, const Vector& a, const Vector& b, Vector& a_out,
                      Vector& b_out, double* protrusion)
{
    double edge = std::max(dot_vector(a, u), dot_vector(b, u));
    double d = 0;
    for (int i = 0; i < nbeads; ++i)
        d = std::max(d, dot_vector(beads[i], u) - edge);
    Vector out;
    mult_vector(out, d + 4 * params.close, u);
    add_vector(a_out, a, out);
    add_vector(b_out, b, out);
    *protrusion = d;
    return 1;
}

// The edge whose midpoint lies furthest along x (left) or least (right);
// the first of equals. The component's centroid comes with it.
static int starting_edge(int c, bool right, Vector* centroid)
{
    const Component& k = comps[c];
    // Starts 102.2 to the losing side of the first bead, so that an ordinary midpoint beats it;
    // otherwise the first edge stands.
    double best = beads[k.first].x + (right ? 102.2 : -102.2);
    int start = k.first;
    Vector sum{0, 0, 0};
    for (int b = k.first; b <= k.last; ++b) {
        Vector middle;
        midpoint_vector(middle, beads[b], beads[next_bead[b]]);
        if (right ? middle.x < best : middle.x > best) {
            best = middle.x;
            start = b;
        }
        add_vector(sum, sum, beads[b]);
    }
    mult_vector(*centroid, 1.0 / (k.last - k.first + 1), sum);
    return start;
}

// Every bead in the frame (f, e, g) about the origin moved to the given point.
static void turn_link_into_frame(const Vector& origin, const Vector& f, const Vector& e,
                                 const Vector& g)
{
    // The dot products with three perpendicular unit axes are the new coordinates: f becomes x, e
    // becomes y and g becomes z. As g is f cross e, this is a rotation and not a mirror image, so
    // the knot keeps its handedness.
    for (int b = 0; b < nbeads; ++b) {
        Vector p;
        sub_vector(p, beads[b], origin);
        beads[b] = Vector{dot_vector(p, f), dot_vector(p, e), dot_vector(p, g)};
    }
}

// Leaves component c as a chain whose opened edge faces the other summand. The left one is turned
// with its outward side towards +x and the right one towards -x, and e is chosen so that the
// left's last bead and the right's first both come to y = 0. On failure the first link is put back
// before 0 is returned.
int prepare_summand(int c, int right_side)
{
    bool right = right_side != 0;
    if (!comps[c].closed) {
        print_error("!Can only do direct sum on closed components.");
        restore_first_link();
        return 0;
    }
    summand_centring_hook();
    Vector centroid;
    int a = starting_edge(c, right, &centroid);
    int n = comps[c].last - comps[c].first + 1;
    // Walks round the ring from the starting edge until one fits.
    for (int tried = 0; tried <= n; ++tried, a = next_bead[a]) {
        int b = next_bead[a];
        Vector middle, u;
        midpoint_vector(middle, beads[a], beads[b]);
        sub_vector(u, middle, centroid);
        if (is_zero_vector(u))
            continue;  // no outward direction
        normalize_vector(u, u);
        Vector a_out, b_out;
        double d;
        summand_clearance(u, beads[a], beads[b], a_out, b_out, &d);
        minmaxh = std::min(minmaxh, d);
        // Too much of the link lies beyond this edge, so the next one is tried.
        if (d > 1.02)
            continue;
        Vector e, f, g;
        if (right) {
            sub_vector(e, b_out, a_out);
            negate_vector(f, u);
        } else {
            sub_vector(e, a_out, b_out);
            f = u;
        }
        if (is_zero_vector(e))
            continue;
        normalize_vector(e, e);
        cross_vector(g, f, e);
        if (is_zero_vector(g))
            continue;  // the edge points outwards
        normalize_vector(g, g);
        // u need not be perpendicular to the edge, so f is rebuilt from e and g, which are.
        cross_vector(f, e, g);
        turn_link_into_frame(right ? b_out : a_out, f, e, g);
        // b becomes the first bead, a the last, and the ring a chain.
        shift_component(-(b - comps[c].first), c);
        comps[c].closed = 0;
        relink_component(c);
        params.locdirty = 1;
        params.dirty = 1;
        return 1;
    }
    restore_first_link();
    return 0;
}

static bool component_in_link(int c)
{
    if (c >= 0 && c < ncomps)
        return true;
    print_error("!Bad value of %d for component number.", c);
    return false;
}

// One summand prepared and kept under its slot name, or the failure told.
static bool prepare_side(const char* slot, int c, bool right)
{
    // prepare_summand only ever lowers the value, so each side needs a fresh start. If the message
    // shows the starting value, no edge was measured.
    minmaxh = right ? 1e18 : 1e19;
    if (!prepare_summand(c, right)) {
        print_message("Direct sum fails with a minmaxh of %f for %s summand.\n", minmaxh,
                      right ? "right" : "left");
        return false;
    }
    memory_save(slot);
    return true;
}

void load_direct_sum(const char* file_given, const int* numbers, int count)
{
    init_knot_arena();
    // The loads below may run command lines, which overwrite the words.
    std::string name = file_given;
    const char* file_name = name.c_str();
    // With no first link there is nothing to add to, and the command is a plain load.
    if (ncomps == 0) {
        load_link(file_name, "", 1);
        return;
    }
    int c = 0, a = 0;
    // count is two more than the numbers given. A lone number goes to the link that offers a
    // choice: if the first has a single component, it picks a component of the second.
    if (count >= 4) {
        c = numbers[0];
        a = numbers[1];
    } else if (count == 3) {
        if (ncomps == 1)
            a = numbers[0];
        else
            c = numbers[0];
    }
    if (c < 0)
        c = random_component();
    if (!component_in_link(c))
        return;

    // Saved before prepare_side turns and opens the link, so that later failures can restore it.
    memory_save(".L");
    if (!prepare_side(".l", c, false))
        return;
    if (!load_link(file_name, "", 1)) {
        restore_first_link();
        return;
    }
    // Drawn only now, because ncomps counts the second link's components once the file is loaded.
    if (a < 0 && ncomps > 0)
        a = random_component();
    if (!component_in_link(a)) {
        restore_first_link();
        return;
    }
    memory_save(".R");
    if (!prepare_side(".r", a, true))
        return;
    if (params.verbose)
        print_message(
            "Direct sum of component #%d in first link to component #%d in second link.\n", c,
            a);

    // The left summand is added behind the n components present, so its component c becomes c + n.
    // With n = 2, component 1 is found at 3.
    int n = ncomps;
    if (!memory_load(".l", 1)) {
        restore_first_link();
        return;
    }
    // Joins the right's first bead to the left's last. Record a is the lower one and survives the
    // merge; the two ends left over also face each other, and closing the component makes the
    // second connecting edge.
    join_components_at_beads(comps[a].first, comps[c + n].last);
    comps[a].closed = 1;
    relink_component(a);
    centre_link_default_hook();
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components_hook(0);
    params.ncomps = ncomps;
    params.nbeads = nbeads;
    knot_changed_hook();
}

// ---- the nucleotide walk ----

// a, c, g, t: corners of a tetrahedron.
static constexpr double TETRAHEDRAL = 0.5773502691896257;
// Four unit vectors that add up to zero, in the order of the indices from letter_index.
static const Vector chromosome_directions[4] = {
    {TETRAHEDRAL, TETRAHEDRAL, TETRAHEDRAL},
    {TETRAHEDRAL, -TETRAHEDRAL, -TETRAHEDRAL},
    {-TETRAHEDRAL, TETRAHEDRAL, -TETRAHEDRAL},
    {-TETRAHEDRAL, -TETRAHEDRAL, TETRAHEDRAL},
};
static constexpr int NO_MAXIMUM = 1000000000;
static bool directions_shown = false;

// A rarer letter gets a longer step: counts 40, 20, 20, 20 with a total of 100 give weights 2.5,
// 5, 5, 5. Count times weight is then the same for each letter, so a walk over exactly these
// counts ends where it began. A count of 0 keeps the old weight and avoids a division by zero.
void set_chromosome_weights(double total, const int counts[4])
{
    print_message_text("Weights: ");
    for (int k = 0; k < 4; ++k) {
        if (counts[k] != 0)
            chromosome_weights[k] = total / counts[k];
        print_message("%d %f  ", counts[k], chromosome_weights[k]);
    }
    print_message_text("\n");
}

static int letter_index(int ch)
{
    switch (tolower(ch)) {
    case 'a': return 0;
    case 'c': return 1;
    case 'g': return 2;
    case 't': return 3;
    default: return -1;
    }
}

static void show_directions_once()
{
    if (directions_shown)
        return;
    directions_shown = true;
    Vector sum{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        fprintf(stdout, "fa %d: %f\n", k, length_vector(chromosome_directions[k]));
        add_vector(sum, sum, chromosome_directions[k]);
    }
    fprintf(stdout, "fa: %f %f %f \n", sum.x, sum.y, sum.z);
    fflush(stdout);
}

void read_chromosome(FILE* file, const ChromosomeRequest& request)
{
    int step = request.given >= 1 ? request.step : 102200;
    if (step < 1) {
        print_error("!sampling step must be at least 1");
        return;
    }
    int maximum = NO_MAXIMUM;
    bool no_maximum = true;
    double total = NO_MAXIMUM;
    bool weights_set_here = false;
    if (request.given >= 2) {
        // A maximum of 0 or less means no limit.
        if (request.maximum > 0) {
            maximum = request.maximum;
            no_maximum = false;
        }
        // Weights are set only when all four counts are present; with fewer the previous ones
        // stay.
        if (request.given >= 6) {
            print_message_text("Setting weights.\n");
            total = 0;
            for (int k = 0; k < 4; ++k)
                total += request.counts[k];
            set_chromosome_weights(total, request.counts);
            weights_set_here = true;
        } else
            print_message_text("Using weights previously set.\n");
    } else
        print_message_text("Using weights previously set.\n");
    show_directions_once();

    Vector weighted[4], centre{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        mult_vector(weighted[k], chromosome_weights[k], chromosome_directions[k]);
        add_vector(centre, centre, weighted[k]);
    }
    mult_vector(centre, 0.25, centre);
    print_message("centre check: %f %f %f \n", centre.x, centre.y, centre.z);
    print_message("Reading data, sampling every %d letters to a maximum of %d letters.\n", step,
                  maximum);

    meta_delete(nullptr);
    delete_all_components();
    // A total below 102 gives an interval of 0, which the loop tests before using it as a divisor.
    long long progress_interval = (long long)(total / 102);
    Vector position{0, 0, 0};
    int letters = 0, n = 0;
    int counts[4] = {0, 0, 0, 0};
    bool line_start = true, in_header = false, marks_shown = false;
    int ch;
    while ((ch = fgetc(file)) != EOF) {
        // A ">" line names the sequence; its letters are no steps.
        if (line_start && ch == '>')
            in_header = true;
        // Updated for header characters too, so a ">" directly after a header line opens another
        // header.
        line_start = ch == '\n';
        if (in_header) {
            in_header = ch != '\n';
            continue;
        }
        int k = letter_index(ch);
        if (k < 0)
            continue;
        add_vector(position, position, weighted[k]);
        // Every letter moves the position, but only every step-th leaves a bead, starting with the
        // first. With a step of 3 the beads follow letters 1, 4, 7 and so on.
        if (letters % step == 0) {
            // Running out of room ends the reading, but the beads placed so far still become a
            // component.
            if (n >= maxbeads) {
                print_error("!Too many beads.");
                break;
            }
            beads[n++] = position;
        }
        ++letters;
        ++counts[k];
        if (progress_interval > 0 && letters % progress_interval == 0) {
            print_percent(letters, total);
            marks_shown = true;
        }
        if (letters >= maximum)
            break;
    }
    if (marks_shown)
        print_message_text("\n");
    if (ch == EOF)
        print_message_text("End of data reached.\n");
    // The counts describe a whole sequence, so the comparison is made only when no maximum was
    // set.
    if (weights_set_here && no_maximum && letters != (long long)total)
        print_error("!Warning: number read (%d) does not equal number expected (%d).", letters,
                    (int)total);
    // This walk used older weights; its own letter counts now set them, so loading the same data
    // again gives a balanced walk.
    if (!weights_set_here) {
        print_message_text("Setting weights for next load.\n");
        set_chromosome_weights(letters, counts);
    }
    if (n > 0)
        append_component(n, 0);
    char line[] = "trans to 0 0 0";
    execute_command_line(line);
    params.locdirty = 1;
    params.dirty = 1;
}

void load_chromosome(const char* file_name, const int* numbers, int count)
{
    init_knot_arena();
    ChromosomeRequest request{};
    // Two of the counted words are not numbers. A count of 4 therefore gives step and maximum, and
    // 8 gives the four letter counts as well.
    request.given = std::clamp(count - 2, 0, 6);
    if (request.given >= 1)
        request.step = numbers[0];
    if (request.given >= 2)
        request.maximum = numbers[1];
    for (int k = 0; k < 4 && request.given >= 6; ++k)
        request.counts[k] = numbers[2 + k];
    FILE* file = nullptr;
    if (!open_regular_in_path(file_name, "r", &file))
        return;
    read_chromosome(file, request);
    fclose(file);
}

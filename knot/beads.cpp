// Bead, edge and component operations on the arena: the edge iterators,
// small queries, deleting beads and components, keeping one component,
// opening and closing, collapsing nearly straight beads.
#include "knot/beads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Walks, queries and edits the link held in the arena's shared globals: bead arrays, component
// table and the two counts. The iterators derive edges from each component's bead range and hand
// them to a plain function pointer, so a callback such as the longest-edge step keeps its result
// in globals. Edits that move beads shift the arrays, correct the ranges and counts, then relink,
// because no neighbour index travels with a bead. Collapsing leaves marks in the scratch array for
// the marked-bead deletion to consume, and a whole component is removed by swapping it to the
// table's end and lowering the counts.
int longest_edge_bead = -1;
double longest_edge_length = 0;
double collapse_limit = 179.9;

// ---- edge iterators ----

// The start bead of a component's last edge; below first when it has none.
static int last_edge(const Component& k)
{
    // An empty component needs its own answer: closed, it would otherwise return last, which is
    // only below first, not a fixed value.
    if (k.last < k.first)
        return k.first - 1;
    // Beads 4..7 give 7 when closed (the edge 7 -> 4) and 6 when open; a lone open bead 4 gives 3,
    // so the callers' loops run zero times.
    return k.closed ? k.last : k.last - 1;
}

void for_each_edge(EdgeFunction f)
{
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first, end = last_edge(comps[c]); b <= end; ++b)
            f(b, c);
}

// The far end comes from next_bead, not b + 1, since the closing edge runs back to first; the ring
// arrays must be present and linked.
void for_each_edge_next(EdgeNextFunction f)
{
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first, end = last_edge(comps[c]); b <= end; ++b)
            f(b, c, next_bead[b], c);
}

static void pairs_between(int c1, int b1, int c2, EdgePairFunction f)
{
    for (int b2 = comps[c2].first, end = last_edge(comps[c2]); b2 <= end; ++b2)
        f(b1, c1, b2, c2);
}

// Pairs inside one component come first for each edge, then those with later components only, so
// that no pair is reported twice.
void for_each_edge_pair(EdgePairFunction f)
{
    for (int c1 = 0; c1 < ncomps; ++c1) {
        const Component& k = comps[c1];
        int end = last_edge(k);
        // With three beads or fewer any two edges of a component share a bead.
        bool within = k.last - k.first + 1 >= 4;
        for (int b1 = k.first; b1 <= end; ++b1) {
            // Starting at b1 + 2 skips the edge that begins where b1's ends. A closed component
            // 0..3 yields (0,2) and (1,3); (0,3) is dropped below because both edges touch bead 0.
            if (within)
                for (int b2 = b1 + 2; b2 <= end; ++b2) {
                    if (k.closed && b1 == k.first && b2 == k.last)
                        continue;  // the closing edge meets the first one
                    f(b1, c1, b2, c1);
                }
            for (int c2 = c1 + 1; c2 < ncomps; ++c2)
                pairs_between(c1, b1, c2, f);
        }
    }
}

void for_each_edge_pair_between(EdgePairFunction f)
{
    for (int c1 = 0; c1 < ncomps; ++c1)
        for (int b1 = comps[c1].first, end = last_edge(comps[c1]); b1 <= end; ++b1)
            for (int c2 = c1 + 1; c2 < ncomps; ++c2)
                pairs_between(c1, b1, c2, f);
}

void for_each_edge_pair_with_last(EdgePairFunction f)
{
    // With an empty table c1 would be -1 and the loop would read before the first record.
    if (ncomps < 2)
        return;
    int c1 = ncomps - 1;
    for (int b1 = comps[c1].first, end = last_edge(comps[c1]); b1 <= end; ++b1)
        for (int c2 = 0; c2 < c1; ++c2)
            pairs_between(c1, b1, c2, f);
}

// The box of the beads also contains the straight edges between them, the closing edge included,
// so disjoint boxes rule out the whole component pair at once.
void for_each_edge_pair_overlapping(EdgePairFunction f)
{
    for (int c1 = 0; c1 < ncomps; ++c1) {
        Vector high1, low1;
        component_bounding_box(high1, low1, c1);
        for (int c2 = c1 + 1; c2 < ncomps; ++c2) {
            Vector high2, low2;
            component_bounding_box(high2, low2, c2);
            // The argument order differs here: the box functions return high before low, the
            // overlap test takes low before high.
            if (!boxes_overlap_vector(low1, high1, low2, high2))
                continue;
            for (int b1 = comps[c1].first, end = last_edge(comps[c1]); b1 <= end; ++b1)
                pairs_between(c1, b1, c2, f);
        }
    }
}

// ---- small queries ----

bool all_components_closed()
{
    for (int c = 0; c < ncomps; ++c)
        if (!comps[c].closed)
            return false;
    return true;
}

bool is_open_end_bead(int b)
{
    if (b < 0 || b >= nbeads)
        return false;
    const Component& k = comps[component_of_bead(b)];
    return !k.closed && (b == k.first || b == k.last);
}

void longest_edge_step(int b, int c)
{
    double length = distance_vector(beads[b], beads[next_bead[b]]);
    // The negative bead index means nothing has been seen yet, so even an edge of length zero is
    // taken as the first candidate. Both globals must be reset before a walk, as longest_edge
    // does.
    if (longest_edge_bead < 0 || length > longest_edge_length) {
        longest_edge_bead = b;
        longest_edge_length = length;
    }
}

int longest_edge()
{
    longest_edge_bead = -1;
    longest_edge_length = 0;
    for_each_edge(longest_edge_step);
    return longest_edge_bead;
}

// Squared lengths order the same way as lengths, so no square root is needed.
int min_acceleration_bead()
{
    int best = -1;
    double smallest = 0;
    for (int b = 0; b < nbeads; ++b) {
        double a = length_squared_vector(accelerations[b]);
        if (best < 0 || a < smallest) {
            best = b;
            smallest = a;
        }
    }
    return best;
}

// Only ever sets a mark, so the caller has to clear the marks beforehand.
void mark_straight_bead(int b)
{
    if (bead_bend_angle(b) > collapse_limit)
        bead_marks()[b] = 1;
}

// ---- moving beads ----

// Everything a bead carries goes with it.
static void move_bead(int to, int from)
{
    beads[to] = beads[from];
    velocities[to] = velocities[from];
    accelerations[to] = accelerations[from];
    bead_masses[to] = bead_masses[from];
    if (bead_clusters)
        bead_clusters[to] = bead_clusters[from];
}

namespace {

// A snapshot of a bead range, indexed from 0 at the range's first bead; clusters stays empty while
// the link has none.
struct BeadCopy {
    std::vector<Vector> positions, velocities, accelerations;
    std::vector<double> masses;
    std::vector<signed char> clusters;
};

}  // namespace

static void copy_beads_out(BeadCopy& copy, int first, int last)
{
    copy.positions.assign(beads + first, beads + last + 1);
    copy.velocities.assign(velocities + first, velocities + last + 1);
    copy.accelerations.assign(accelerations + first, accelerations + last + 1);
    copy.masses.assign(bead_masses + first, bead_masses + last + 1);
    if (bead_clusters)
        copy.clusters.assign(bead_clusters + first, bead_clusters + last + 1);
}

// from counts within the snapshot, to is an arena index.
static void copy_beads_in(const BeadCopy& copy, int from, int count, int to)
{
    for (int i = 0; i < count; ++i) {
        beads[to + i] = copy.positions[(size_t)(from + i)];
        velocities[to + i] = copy.velocities[(size_t)(from + i)];
        accelerations[to + i] = copy.accelerations[(size_t)(from + i)];
        bead_masses[to + i] = copy.masses[(size_t)(from + i)];
        if (bead_clusters)
            bead_clusters[to + i] = copy.clusters[(size_t)(from + i)];
    }
}

// Takes no undo level itself; remove_component and keep_component save before calling it.
void swap_components(int a, int b, int mode)
{
    if (ncomps < 2)
        return;
    if (mode == 0)
        a = rand_integer(0, ncomps);
    if (mode <= 1)
        do
            b = rand_integer(0, ncomps);
        while (b == a);
    if (a == b || a < 0 || b < 0 || a >= ncomps || b >= ncomps)
        return;
    // From here on only table order matters. The snapshot spans everything from lo's first bead to
    // hi's last, as blocks of different sizes cannot be exchanged in place.
    int lo = std::min(a, b), hi = std::max(a, b);
    int first = comps[lo].first, end = comps[hi].last;
    int n_lo = comps[lo].last - comps[lo].first + 1;
    int n_hi = comps[hi].last - comps[hi].first + 1;
    BeadCopy copy;
    copy_beads_out(copy, first, end);
    // Offsets into the snapshot. With lo 0..2, two beads 3..4 between and hi 5..8, hi_at is 5 and
    // middle_at 3; hi lands on 0..3, the middle on 4..5 and lo on 6..8.
    int lo_at = 0, hi_at = comps[hi].first - first, middle_at = n_lo;
    int middle = comps[hi].first - comps[lo].last - 1;
    // hi's beads, the components between, lo's beads.
    copy_beads_in(copy, hi_at, n_hi, first);
    copy_beads_in(copy, middle_at, middle, first + n_hi);
    copy_beads_in(copy, lo_at, n_lo, first + n_hi + middle);
    // Tangle holders refer to beads by number, so they get the same permutation; in the example
    // above old bead 0 becomes 6, 3 becomes 4 and 5 becomes 0.
    if (kept_holder_count() > 0) {
        std::vector<int> new_numbers((size_t)nbeads);
        for (int i = 0; i < nbeads; ++i)
            new_numbers[(size_t)i] = i;
        for (int i = 0; i <= end - first; ++i) {
            int to = i < n_lo ? first + n_hi + middle + i
                   : i < hi_at ? first + n_hi + (i - middle_at)
                               : first + (i - hi_at);
            new_numbers[(size_t)(first + i)] = to;
        }
        kept_holders_renumber(new_numbers.data(), nbeads);
    }
    std::swap(comps[lo], comps[hi]);
    int next = first;
    // The records have already changed places, so slot lo now has hi's bead count and slot hi has
    // lo's; the components between keep their sizes but may shift.
    for (int c = lo; c <= hi; ++c) {
        int n = c == lo ? n_hi : c == hi ? n_lo : comps[c].last - comps[c].first + 1;
        comps[c].first = next;
        comps[c].last = next + n - 1;
        next += n;
    }
    relink_components();
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- deleting ----

static bool is_holder_bead(int b)
{
    const KeptHolder* holders = kept_holders();
    for (int h = 0, n = kept_holder_count(); h < n; ++h)
        for (int bead : holders[h].bead)
            if (bead == b)
                return true;
    return false;
}

int delete_bead(int b)
{
    if (b < 0 || b >= nbeads)
        return 0;
    undo_save();
    if (params.Debug)
        fprintf(stderr, "Trying to delete bead #%d.\n", b);
    int c = component_of_bead(b);
    Component& k = comps[c];
    // A component keeps at least one bead whatever dbmin says.
    if (k.last - k.first < params.dbmin || k.last == k.first)
        return 0;
    // Before the slide, which moves the bead: a refusal leaves it in place.
    if (is_holder_bead(b))
        return 0;
    // An end of an open component is simply cut off; any other bead must first slide to the
    // midpoint, and a failed slide refuses the deletion.
    if ((k.closed || (b != k.first && b != k.last)) && !slide_bead_to_midpoint(b, c))
        return 0;
    for (int i = b + 1; i < nbeads; ++i)
        move_bead(i - 1, i);
    kept_holders_bead_deleted(b);
    // Later ranges move down with their beads: deleting bead 3 from 0..4 and 5..9 leaves 0..3 and
    // 4..8.
    for (int j = c + 1; j < ncomps; ++j) {
        comps[j].first--;
        comps[j].last--;
    }
    k.last--;
    nbeads--;
    relink_components();
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

static void recolour_components()
{
    if (params.auto_colour)
        set_hue_increment();
}

// Component c goes to the end of the table and then out of it.
static void remove_component(int c)
{
    if (c < 0 || c >= ncomps)
        return;
    undo_save();
    // Once its beads are the last in the arrays, lowering the two counts is enough to drop them.
    if (c != ncomps - 1)
        swap_components(c, ncomps - 1, 2);
    const Component& k = comps[ncomps - 1];
    nbeads -= k.last - k.first + 1;
    ncomps--;
    relink_components();
    recolour_components();
    params.dirty = 1;
    knot_changed_hook();
}

void delete_component(int c, const char* word, int argument_count)
{
    if (argument_count < 1) {
        print_message_text("Needs an argument.\n");
        return;
    }
    if (is_abbrev(word, "all")) {
        delete_all_components();
        return;
    }
    // With an empty link this gives -1, which remove_component ignores.
    if (is_abbrev(word, "last"))
        c = ncomps - 1;
    remove_component(c);
}

static bool is_marked_component(int c, int which)
{
    bool marked = comps[c].flags & COMPONENT_FLAG_MARKED;
    return which == 0 ? marked : !marked;
}

void delete_marked_components(int which)
{
    undo_save();
    // Downwards, because a removal puts the last component into slot c; that one has a higher
    // number and was already examined and kept.
    for (int c = ncomps - 1; c >= 0; --c)
        if (is_marked_component(c, which))
            remove_component(c);
}

void delete_open_components()
{
    for (int c = ncomps - 1; c >= 0; --c)
        if (!comps[c].closed)
            remove_component(c);
}

static int unmarked_beads(const Component& k)
{
    const int* marks = bead_marks();
    int u = 0;
    for (int b = k.first; b <= k.last; ++b)
        u += marks[b] == 0;
    return u;
}

void delete_marked_beads()
{
    // Checked for the whole link before anything moves, so a refusal leaves no half-compacted
    // arrays.
    for (int c = 0; c < ncomps; ++c)
        if (!comps[c].closed && unmarked_beads(comps[c]) < 2) {
            print_error("!open component collapsed to less than 2 beads!!  this can't happen!!");
            return;
        }
    undo_save();
    const int* marks = bead_marks();
    // Where each bead goes, for the tangle holders; a removed bead's number
    // passes to the next bead kept.
    std::vector<int> new_numbers(kept_holder_count() > 0 ? (size_t)nbeads : 0);
    int count = 0;
    for (int c = 0; c < ncomps; ++c) {
        Component& k = comps[c];
        // A closed component that would fall below three beads keeps all of them, marked ones too.
        // This is decided before its range is overwritten.
        bool keep_all = k.closed && unmarked_beads(k) < 3;
        int first = count;
        // count never exceeds b, so compacting in place is sound. With 1 and 3 marked in 0..5,
        // beads 0, 2, 4, 5 go to 0..3, and the removed bead 1 maps to 1, the new number of old
        // bead 2.
        for (int b = k.first; b <= k.last; ++b) {
            if (!new_numbers.empty())
                new_numbers[(size_t)b] = count;
            if (keep_all || marks[b] == 0)
                move_bead(count++, b);
        }
        k.first = first;
        k.last = count - 1;
    }
    if (!new_numbers.empty())
        kept_holders_renumber(new_numbers.data(), (int)new_numbers.size());
    nbeads = count;
    params.locdirty = 1;
    params.dirty = 1;
    relink_components();
}

void collapse_edges(int argument_count, double limit)
{
    int* marks = bead_marks();
    std::fill(marks, marks + nbeads, 0);
    collapse_limit = argument_count > 1 ? limit : 179.9;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        for (int b = k.closed ? k.first : k.first + 1; b <= k.last; ++b)
            mark_straight_bead(b);
        // The ends of an open component must stay; with both unmarked, a component of two or more
        // beads passes the deletion's minimum of 2.
        if (!k.closed) {
            marks[k.first] = 0;
            marks[k.last] = 0;
        }
    }
    // A tangle holder's beads stay, as a single deletion keeps them.
    if (kept_holder_count() > 0)
        for (int b = 0; b < nbeads; ++b)
            if (marks[b] && is_holder_bead(b))
                marks[b] = 0;
    int marked = 0;
    for (int b = 0; b < nbeads; ++b) {
        if (b % 2 == 1)
            marks[b] = 0;  // neighbours within a range never go in one pass
        marked += marks[b] != 0;
    }
    if (marked == 0) {
        print_message_text("no edges collapsed\n");
        return;
    }
    print_message("collapsing edges by removing %d bead%s\n", marked, marked > 1 ? "s" : "");
    delete_marked_beads();
}

// ---- keeping ----

void keep_component(int c, int argument_count)
{
    if (argument_count < 1) {
        print_error("!Needs an argument.");
        return;
    }
    if (c < 0 || c >= ncomps) {
        print_error("!Invalid parameter.");
        return;
    }
    undo_save();
    if (c != 0)
        swap_components(c, 0, 2);
    // Component 0 starts at bead 0, so its last index alone gives the bead count.
    ncomps = 1;
    nbeads = comps[0].last + 1;
    relink_components();
    knot_changed_hook();
}

// ---- opening and closing ----

// A word the tokeniser reads as a number.
static bool is_number_word(const char* word)
{
    if (!word || !*word)
        return false;
    // The whole word must be consumed: "3" passes, "3x" does not.
    char* end = nullptr;
    strtod(word, &end);
    return end && *end == '\0' && end != word;
}

static void set_closed_range(int closed, int n, int m)
{
    // Bounds may come in either order and are clipped to the table: 5 and 2 with four components
    // give 2..3. An empty link yields hi = -1 and returns before an undo level is taken.
    int lo = std::max(0, std::min(n, m)), hi = std::min(ncomps - 1, std::max(n, m));
    if (lo > hi)
        return;
    undo_save();
    for (int c = lo; c <= hi; ++c)
        comps[c].closed = closed;
    params.locdirty = 1;
    params.dirty = 1;
}

void open_close_components(int closed, const char* word1, const char* word2, int n1, int n2,
                           int n3, int argument_count)
{
    if (argument_count < 1) {
        for (int c = 0; c < ncomps; ++c) {
            print_message("Component #%d is %s", c, comps[c].closed ? "closed.  " : "opened.  ");
            if (c % 3 == 2)
                print_message_text("\n");
        }
        print_message_text("\n");
        return;
    }
    if (is_abbrev(word1, "all"))
        set_closed_range(closed, 0, ncomps - 1);
    else if (is_abbrev(word1, "info"))
        for (int c = 0; c < ncomps; ++c)
            print_message("%s %d\n", comps[c].closed ? "close" : "open", c);
    else if (argument_count == 1 && is_number_word(word1))
        set_closed_range(closed, n1, n1);
    else if (argument_count == 2 && is_number_word(word1) && is_number_word(word2))
        set_closed_range(closed, n1, n2);
    else if (argument_count == 3 && is_number_word(word1) && is_abbrev(word2, "to"))
        set_closed_range(closed, n1, n3);
    else
        print_error("!Unknown option.");
}

// ---- adding ----

void add_segment_component(const Vector& a, const Vector& b)
{
    if (!reserve_construction(2, 1, 0))
        return;
    // Taken only after the reservation, which may grow the table and the bead arrays.
    Component& k = comps[ncomps];
    beads[nbeads] = a;
    beads[nbeads + 1] = b;
    for (int i = nbeads; i < nbeads + 2; ++i) {
        velocities[i] = accelerations[i] = Vector{0, 0, 0};
        bead_masses[i] = 0;
        if (bead_clusters)
            bead_clusters[i] = 0;
    }
    k.first = nbeads;
    k.last = nbeads + 1;
    k.closed = 0;
    // The counts go up before colouring and relinking, so that both find the new component in the
    // table.
    nbeads += 2;
    ncomps += 1;
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components_hook(1);
    relink_components();
    params.dirty = 1;
}

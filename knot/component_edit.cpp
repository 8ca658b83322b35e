// Reshaping the link component by component: reap, cut, join, revbeads and
// swap, and the operations behind them.
#include "knot/component_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "knot/reshape.h"
#include "knot/vector.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Cuts, joins, reverses, swaps and weeds out components, each a record holding an inclusive range
// first .. last into shared per-bead arrays. The command handlers turn words into numbers and
// leave the work to open_component_at_bead, join_components_at_beads and reverse_component; the
// first two save an undo state before they change the link. Joining by keyword relies on the bead
// marks: mark_free_ends has to fill them before the searches for a first, last or closest end read
// them. Changes raise params.dirty, and the handlers copy the new counts into params where these
// may have changed.
static int bead_count(int c)
{
    return comps[c].last - comps[c].first + 1;
}

// Everything a bead carries goes with it.
static void exchange_beads(int i, int j)
{
    std::swap(beads[i], beads[j]);
    std::swap(velocities[i], velocities[j]);
    std::swap(accelerations[i], accelerations[j]);
    std::swap(bead_masses[i], bead_masses[j]);
    // The cluster array may be absent, whereas the four arrays above are indexed unconditionally.
    if (bead_clusters)
        std::swap(bead_clusters[i], bead_clusters[j]);
}

// The tangle holders name beads by number: theirs follow the reversal of
// the beads first .. last.
static void renumber_reversed_holders(int first, int last)
{
    if (kept_holder_count() == 0)
        return;
    // Maps old numbers to new ones over the whole link. With first 3 and last 6, bead 4 becomes 3
    // + 6 - 4 = 5, and a bead outside the range maps to itself.
    std::vector<int> numbers((size_t)nbeads);
    for (int i = 0; i < nbeads; ++i)
        numbers[(size_t)i] = i >= first && i <= last ? first + last - i : i;
    kept_holders_renumber(numbers.data(), nbeads);
}

// Swaps beads from both ends inwards, so the middle bead of an odd count stays put. The component
// keeps its range, and its record needs no edit. No undo state is saved here; cmd_revbeads and
// join_components_at_beads do that before calling. A component number out of range is ignored
// silently.
void reverse_component(int c)
{
    if (c < 0 || c >= ncomps)
        return;
    int first = comps[c].first, last = comps[c].last;
    for (int i = first, j = last; i < j; ++i, --j)
        exchange_beads(i, j);
    renumber_reversed_holders(first, last);
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- reap ----

// reap open | dupbeads | [N]
void cmd_reap(CommandWords& w)
{
    // An argument's text sits one index above its number: the first argument is words[1] but
    // ints[0].
    if (w.count >= 1 && is_abbrev(w.words[1], "open")) {
        delete_open_components();
    } else if (w.count >= 1 && is_abbrev(w.words[1], "dupbeads")) {
        params.dirty = 1;
        print_error("!not implemented");
    } else {
        // The limit itself survives: by default components of 3 beads or fewer go and those of 4
        // stay.
        int smallest = w.count >= 1 ? w.ints[0] : 4;
        if (smallest <= 0) {
            print_error("!illegal value of %d for parameter", smallest);
            return;
        }
        // Runs downwards so that closing the gap left by a deleted record moves only components
        // already tested. ncomps shrinks during the loop, hence the second check of c against it.
        for (int c = ncomps - 1; c >= 0; --c)
            if (c < ncomps && bead_count(c) < smallest)
                delete_component(c, "", 1);
    }
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

// ---- cutting ----

// Deletes the components of fewer than two beads, the last first.
static void delete_single_beads()
{
    for (int c = ncomps - 1; c >= 0; --c)
        if (c < ncomps && bead_count(c) < 2)
            delete_component(c, "", 1);
}

// argument_count lets cmd_cut hand over its own count, so that a missing bead number is reported
// here; callers that found the bead themselves pass 1.
int open_component_at_bead(int b, int argument_count)
{
    if (argument_count < 1) {
        print_error("!needs an argument");
        return 0;
    }
    if (b < 0 || b >= nbeads) {
        print_error("!bad bead number (%d)", b);
        return 0;
    }
    // Splitting a chain adds one record. Room for it is secured before the undo state and before
    // any edit, so a refusal leaves the link as it was.
    if (!reserve_construction(0, 1, 0))
        return 0;
    undo_save();
    int c = component_of_bead(b);
    Component& k = comps[c];
    if (k.closed) {
        // Bead b becomes the last, the one after it the first.
        shift_component(k.last - b, c);
        k.closed = 0;
        relink_component(c);
    } else {
        // The last bead of a chain has no edge after it, so there is nothing to cut.
        if (b == k.last) {
            print_error("!component already open at that point");
            return 0;
        }
        // The later records move up whole; the new piece takes c's attributes.
        for (int j = ncomps; j > c + 1; --j)
            comps[j] = comps[j - 1];
        // Copied while the record still holds the old end. A chain 0 .. 9 cut at 4 becomes 0 .. 4
        // and 5 .. 9.
        comps[c + 1] = comps[c];
        comps[c + 1].first = b + 1;
        comps[c + 1].last = comps[c].last;
        comps[c + 1].closed = 0;
        comps[c].last = b;
        ncomps++;
        relink_components();
        // A cut beside an end leaves a piece of one bead: 0 .. 9 cut at 0 gives 0 .. 0, which is
        // dropped here. The sweep covers the whole link, and bead and component numbers held from
        // before the cut may no longer fit.
        delete_single_beads();
    }
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

// Searches afresh for each cut, because cutting a ring or dropping a single bead renumbers beads.
// longest_edge leaves its find in longest_edge_bead and longest_edge_length, so it has to run
// before they are read. A refused cut ends the loop, since the same edge would be found again.
static int cut_longer_edges(double length)
{
    int cuts = 0;
    while (longest_edge() >= 0 && longest_edge_length > length)
        if (!open_component_at_bead(longest_edge_bead, 1))
            break;
        else
            cuts++;
    return cuts;
}

// The first edge, in bead order, with one end strictly inside the sphere and
// the other strictly outside; -1 when none crosses it.
static int edge_crossing_sphere(double radius)
{
    double r2 = radius * radius;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // A ring also has the edge from its last bead back to the first; a chain stops one bead
        // earlier.
        int end = k.closed ? k.last : k.last - 1;
        for (int b = k.first; b <= end; ++b) {
            double d1 = length_squared_vector(beads[b]);
            double d2 = length_squared_vector(beads[next_bead[b]]);
            if ((d1 < r2 && d2 > r2) || (d1 > r2 && d2 < r2))
                return b;
        }
    }
    return -1;
}

// Starts the search over after each cut, as bead numbers may have changed. A cut edge is no longer
// an edge, so the crossings run out.
static void cut_at_sphere(double radius)
{
    for (int b = edge_crossing_sphere(radius); b >= 0; b = edge_crossing_sphere(radius))
        if (!open_component_at_bead(b, 1))
            break;
}

static bool is_number(const CommandWords& w, int argument)
{
    return w.kinds[argument] & (WORD_REAL | WORD_INTEGER);
}

// cut N | random | longer L | sphere R
void cmd_cut(CommandWords& w)
{
    // With no argument the count of 0 goes along, and open_component_at_bead prints the complaint.
    if (w.count < 1 || is_number(w, 0))
        open_component_at_bead(w.ints[0], w.count);
    else if (is_abbrev(w.words[1], "random"))
        open_component_at_bead(rand_integer(0, nbeads), 1);
    else if ((is_abbrev(w.words[1], "longer") || is_abbrev(w.words[1], "sphere")) &&
             w.count < 2)
        print_error("!needs an argument");  // a length of 0 would cut every edge
    else if (is_abbrev(w.words[1], "longer"))
        cut_longer_edges(w.doubles[1]);
    else if (is_abbrev(w.words[1], "sphere"))
        cut_at_sphere(w.doubles[1]);
    else
        print_error("!unknown option");
}

// ---- joining ----

void mark_free_ends()
{
    int* marks = bead_marks();
    for (int b = 0; b < nbeads; ++b)
        marks[b] = 0;
    double threshold = params.jthresh;
    for (int c = 0; c < ncomps; ++c) {
        if (comps[c].closed)
            continue;
        for (int end : {comps[c].first, comps[c].last})
            for (int o = 0; o < ncomps && !marks[end]; ++o) {
                if (comps[o].closed)
                    continue;
                // o may equal c, so the two ends of one chain can mark each other and a join then
                // closes it into a ring. The test other != end only keeps an end from pairing with
                // itself.
                for (int other : {comps[o].first, comps[o].last})
                    if (other != end && distance_vector(beads[end], beads[other]) < threshold)
                        marks[end] = 1;
            }
    }
}

// Needs fresh marks from mark_free_ends. Closed components need no test here, because their beads
// were all set to 0 there.
static bool some_end_marked()
{
    const int* marks = bead_marks();
    for (int c = 0; c < ncomps; ++c)
        if (marks[comps[c].first] || marks[comps[c].last])
            return true;
    return false;
}

// Goes by component number, and within a component takes the first bead before the last.
static int first_marked_end()
{
    const int* marks = bead_marks();
    for (int c = 0; c < ncomps; ++c)
        for (int end : {comps[c].first, comps[c].last})
            if (marks[end])
                return end;
    return -1;
}

// Mirrors first_marked_end: highest component first, and its last bead before its first.
static int last_marked_end()
{
    const int* marks = bead_marks();
    for (int c = ncomps - 1; c >= 0; --c)
        for (int end : {comps[c].last, comps[c].first})
            if (marks[end])
                return end;
    return -1;
}

// Reads marks set earlier and does not test jthresh itself. For a marked b the result lies within
// the threshold, since the end that marked b was marked by b in turn; for an unmarked b it can lie
// farther away. Of equally near ends the earlier one is kept.
int closest_free_end(int b)
{
    if (b < 0 || b >= nbeads)
        return -1;
    const int* marks = bead_marks();
    int best = -1;
    double nearest = 0;
    for (int c = 0; c < ncomps; ++c) {
        if (comps[c].closed)
            continue;
        for (int end : {comps[c].first, comps[c].last}) {
            if (end == b || !marks[end])
                continue;
            double d = distance_vector(beads[b], beads[end]);
            if (best < 0 || d < nearest) {
                best = end;
                nearest = d;
            }
        }
    }
    return best;
}

// Removes record c; the later records move down whole.
static void remove_record(int c)
{
    for (int j = c; j < ncomps - 1; ++j)
        comps[j] = comps[j + 1];
    ncomps--;
}

static bool is_end_of(int b, const Component& k)
{
    return b == k.first || b == k.last;
}

// Brings the two chains into the order "ends at e, begins at c", so that merging is only a matter
// of extending one range. For chains 0 .. 4 and 5 .. 9 joined at 0 and 9, both are reversed, e
// becomes 4 and c becomes 5, and one record 0 .. 9 remains.
int join_components_at_beads(int a, int b)
{
    int e = std::min(a, b), c = std::max(a, b);
    if (e == c || e < 0 || c >= nbeads) {
        print_error("!one or more bad values for bead numbers (%d and %d)", e, c);
        return 0;
    }
    int ce = component_of_bead(e), cc = component_of_bead(c);
    if (!is_end_of(e, comps[ce]) || !is_end_of(c, comps[cc])) {
        print_error("!inappropriate selection of beads");
        return 0;
    }
    if (comps[ce].closed || comps[cc].closed) {
        print_error("!can only join open components");
        return 0;
    }
    undo_save();
    if (ce == cc) {
        comps[ce].closed = 1;
    } else {
        // Merging needs adjacent bead ranges, so cc is moved to directly after ce. That renumbers
        // its beads, and c is found again by its offset from the start. The 2 says that both
        // operands are given, in the place where cmd_swap passes its word count.
        if (cc != ce + 1) {
            int offset = c - comps[cc].first;
            swap_components(cc, ce + 1, 2);
            cc = ce + 1;
            c = comps[cc].first + offset;
        }
        // A single bead is both ends at once and needs no reversal; the same holds for c below.
        if (e == comps[ce].first && comps[ce].first != comps[ce].last) {
            reverse_component(ce);
            e = comps[ce].last;
        }
        if (c == comps[cc].last && comps[cc].first != comps[cc].last) {
            reverse_component(cc);
            c = comps[cc].first;
        }
        // Valid only because cc now starts right after ce ends. The merged chain keeps ce's
        // attributes, and those of cc go with its record.
        comps[ce].last = comps[cc].last;
        remove_record(cc);
        relink_components();
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

namespace {

// One argument of join: its word and its integer.
struct JoinWord {
    char text[COMMAND_WORD_SIZE];
    int number;
};

}  // namespace

static JoinWord join_word(int bead)
{
    JoinWord w{};
    snprintf(w.text, sizeof w.text, "%d", bead);
    w.number = bead;
    return w;
}

static void recolour_after_join()
{
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components_hook(1);
}

static int join_words(const JoinWord& a, const JoinWord& b);

// Repeats a form while some end is marked and the pass still joins.
static int join_repeated(const char* first, const char* second)
{
    // Each join leaves one open component fewer, so three chains allow at most three joins, down
    // to a ring. A pass that joins nothing ends the loop even if marked ends remain.
    int joins = 0;
    JoinWord a{}, b{};
    snprintf(a.text, sizeof a.text, "%s", first);
    snprintf(b.text, sizeof b.text, "%s", second);
    for (;;) {
        mark_free_ends();
        if (!some_end_marked() || !join_words(a, b))
            return joins;
        joins++;
    }
}

// 1 when two ends were joined.
static int join_words(const JoinWord& a, const JoinWord& b)
{
    // Bead numbers may have changed since the last join, so older marks cannot be reused.
    mark_free_ends();
    undo_save();
    if (params.verbose > 4) {
        print_message(">%s<  >%s<   %d  %d\n", a.text, b.text, a.number, b.number);
        printf(">%s<  >%s<   %d  %d\n", a.text, b.text, a.number, b.number);
    }
    // "first" and "last" are settled before "closest", which needs the other word to be a bead
    // already.
    if (is_abbrev(a.text, "first")) {
        int end = first_marked_end();
        return end < 0 ? 0 : join_words(join_word(end), b);
    }
    if (is_abbrev(b.text, "first")) {
        int end = first_marked_end();
        return end < 0 ? 0 : join_words(a, join_word(end));
    }
    if (is_abbrev(a.text, "last")) {
        int end = last_marked_end();
        return end < 0 ? 0 : join_words(join_word(end), b);
    }
    if (is_abbrev(b.text, "last")) {
        int end = last_marked_end();
        return end < 0 ? 0 : join_words(a, join_word(end));
    }
    if (is_abbrev(a.text, "closest")) {
        int bead = b.number;
        if (!parse_bead_designator(bead, b.text))
            return 0;
        int end = closest_free_end(bead);
        return end < 0 ? 0 : join_words(join_word(end), join_word(bead));
    }
    if (is_abbrev(b.text, "closest")) {
        int bead = a.number;
        if (!parse_bead_designator(bead, a.text))
            return 0;
        int end = closest_free_end(bead);
        return end < 0 ? 0 : join_words(join_word(bead), join_word(end));
    }
    // The repeated forms look only at the first word, and they return the number of joins rather
    // than just 0 or 1.
    if (is_abbrev(a.text, "all") || is_abbrev(a.text, "fcall"))
        return join_repeated("first", "closest");
    if (is_abbrev(a.text, "lcall"))
        return join_repeated("last", "closest");
    if (is_abbrev(a.text, "clall"))
        return join_repeated("closest", "last");
    if (is_abbrev(a.text, "cfall"))
        return join_repeated("closest", "first");
    int first = a.number, second = b.number;
    if (!parse_bead_designator(first, a.text) || !parse_bead_designator(second, b.text))
        return 0;
    if (!join_components_at_beads(first, second))
        return 0;
    recolour_after_join();
    return 1;
}

int join_all_components()
{
    int joins = join_repeated("first", "closest");
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    return joins;
}

// The list has to match the repeated forms tested in join_words; a form added only there would
// still be refused with one argument.
static bool is_repeated_form(const char* word)
{
    for (const char* form : {"all", "fcall", "lcall", "clall", "cfall"})
        if (is_abbrev(word, form))
            return true;
    return false;
}

// join A B | first B | A first | last B | A last | closest B | A closest
//      | all | fcall | lcall | clall | cfall
void cmd_join(CommandWords& w)
{
    if (w.count < 2 && !(w.count == 1 && is_repeated_form(w.words[1]))) {
        print_error("!needs two arguments");
        return;
    }
    JoinWord a{}, b{};
    snprintf(a.text, sizeof a.text, "%s", w.words[1]);
    snprintf(b.text, sizeof b.text, "%s", w.words[2]);
    a.number = w.ints[0];
    b.number = w.ints[1];
    join_words(a, b);
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

// ---- reversing and swapping ----

// revbeads [N | random]
void cmd_revbeads(CommandWords& w)
{
    double probability = 1.02;  // above every draw: always
    int only = -1;
    if (w.count >= 1) {
        if (is_abbrev(w.words[1], "random")) {
            probability = 0.5;
        } else if (!is_number(w, 0) || w.ints[0] < 0 || w.ints[0] >= ncomps) {
            print_error("!Invalid parameter.");
            return;
        } else {
            only = w.ints[0];
        }
    }
    undo_save();
    for (int c = 0; c < ncomps; ++c) {
        if (only >= 0 && c != only)
            continue;
        // In random mode each component gets its own draw. Otherwise the probability of 1.02 lets
        // every component through that the filter above has not skipped.
        if (rand_uniform() <= probability)
            reverse_component(c);
    }
    params.dirty = 1;
}

// Called for both operands even if fewer were typed; cmd_swap passes w.count on to swap_components
// along with the results.
static int swap_operand(const CommandWords& w, int argument)
{
    const char* word = w.words[argument + 1];
    if (is_abbrev(word, "last"))
        return ncomps - 1;
    if (is_abbrev(word, "random"))
        return rand_integer(0, ncomps);
    return w.ints[argument];
}

// swap [A [B]]: A and B component numbers, "last" or "random"
void cmd_swap(CommandWords& w)
{
    if (ncomps < 2)
        return;
    int a = swap_operand(w, 0), b = swap_operand(w, 1);
    undo_save();
    swap_components(a, b, w.count);
}

// Edge splitting, smooth subdivision and renumbering of the beads.
#include "knot/subdivide.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/commands.h"
#include "knot/kernels.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

// Adds beads to the link and keeps their numbering contiguous. A split has two stages: a marking
// step notes at each edge's start bead how many beads the edge should gain, and split_marked_edges
// stores the new beads past nbeads, tied in through next_bead and prev_bead. montonize then walks
// those links and renumbers, so that each component owns an unbroken range again. Refinement
// instead replaces the positions with curve samples built in scratch_beads, noting in bead_order
// which old bead each sample came from.
int picked_bead = -1;

// The default returns 0, so the hook can be called before it is set; with 0, `split stuck` marks
// nothing and `split smaxaccel` is ignored.
int (*steps_since_change_hook)() = [] { return 0; };

Vector close_point_a, close_point_b;

// The old bead number of each new one, reused between calls.
static std::vector<int> bead_order;
static std::vector<unsigned char> bead_seen;

// Room for n entries of the renumbering; no exception leaves the commands.
static bool size_bead_order(size_t n)
{
    try {
        bead_order.resize(n);
        bead_seen.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        print_error("!Can't get memory to renumber the beads.");
        return false;
    }
}

static void clear_marks()
{
    int* marks = bead_marks();
    for (int b = 0; b < nbeads; ++b)
        marks[b] = 0;
}

// Each pass searches the beads for the longest acceleration, compared squared, and then zeroes it
// so that the next pass finds the runner-up. The accelerations of the chosen beads are lost by
// this.
void mark_max_acceleration_beads(int n)
{
    clear_marks();
    int* marks = bead_marks();
    if (n > nbeads)
        n = nbeads;  // every later pass would pick an already zeroed bead
    for (int pass = 0; pass < n; ++pass) {
        int best = 0;
        double best_length = -1;
        for (int b = 0; b < nbeads; ++b) {
            double a = length_squared_vector(accelerations[b]);
            if (a > best_length) {
                best_length = a;
                best = b;
            }
        }
        marks[best] = 1;
        // A mark belongs to the edge that starts at its bead, so marking the predecessor too
        // splits both edges that meet at the best bead.
        marks[prev_bead[best]] = 1;
        zero_vector(accelerations[best]);
    }
}

// Each edge gets as many beads as whole lengths fit into it. A distance of 3.5 with length 1 gives
// 3 beads and so four pieces of 0.875; a shorter edge than length gets 0. length must be above 0,
// which split_edges checks.
void mark_edges_by_length(double length)
{
    int* marks = bead_marks();
    for (int b = 0; b < nbeads; ++b) {
        double fits = std::floor(distance_vector(beads[b], beads[next_bead[b]]) / length);
        // Converting a double beyond the range of int is undefined, so a huge quotient is capped;
        // split_marked_edges then refuses the sum.
        marks[b] = fits >= INT_MAX ? INT_MAX : (int)fits;
    }
}

void mark_close_edges(int b1, int, int b2, int)
{
    double d = segment_distance(beads[b1], beads[next_bead[b1]], beads[b2], beads[next_bead[b2]],
                                close_point_a, close_point_b);
    if (d <= params.stuthresh) {
        int* marks = bead_marks();
        marks[b1] = 1;
        marks[b2] = 1;
    }
}

void find_stuck_edges()
{
    if (params.itstuck > 0)
        params.ittarget = params.itstuck + params.iteration;
    for_each_edge_pair(mark_close_edges);
}

// Spaces the beads evenly: with m = 3, t takes 0.25, 0.5 and 0.75. Position, velocity and mass are
// interpolated, acceleration and cluster start at zero. The arrays must already have room up to
// index s + m - 1, and raising nbeads is left to the caller.
void insert_edge_beads(int k, int e, int m, int s)
{
    if (nbeads > params.maxsplit)
        return;
    for (int i = 0; i < m; ++i) {
        double t = (double)(i + 1) / (m + 1);
        int b = s + i;
        interpolate_vector(beads[b], beads[k], beads[e], t);
        interpolate_vector(velocities[b], velocities[k], velocities[e], t);
        zero_vector(accelerations[b]);
        bead_masses[b] = interpolate_scalar(bead_masses[k], bead_masses[e], t);
        if (bead_clusters)
            bead_clusters[b] = 0;
        prev_bead[b] = i == 0 ? k : b - 1;
        next_bead[b] = i == m - 1 ? e : b + 1;
    }
    if (m > 0) {
        next_bead[k] = s;
        prev_bead[e] = s + m - 1;
    }
}

// Counts the wanted beads, reserves room and saves the undo state before it touches a link, so a
// refusal for size changes nothing. nbeads keeps its old value through the loop, while the new
// beads gather above the ranges held in comps.
int split_marked_edges()
{
    int* marks = bead_marks();
    long long total = 0;
    for (int b = 0; b < nbeads; ++b)
        if (marks[b] > 0)
            total += marks[b];
    if (total == 0)
        return 0;
    if (total > INT_MAX - nbeads) {
        print_error("!too many beads (%lld) to make construction", total + nbeads);
        return 0;
    }
    if (!reserve_construction((int)total, 0, 0))
        return 0;
    marks = bead_marks();  // growth replaces the arrays
    undo_save();
    int next_free = nbeads;
    double shortest = params.close * params.minsplitfactor;
    for (int c = 0; c < ncomps; ++c)
        for (int k = comps[c].first; k <= comps[c].last; ++k) {
            int m = marks[k];
            if (m <= 0)
                continue;
            int e = next_bead[k];
            // An edge is split only when each of its m + 1 pieces stays longer than the limit.
            // Length 3 with m = 2 makes pieces of 1, so a limit of 1 leaves that edge whole.
            if (distance_vector(beads[e], beads[k]) / (m + 1.0) > shortest) {
                insert_edge_beads(k, e, m, next_free);
                next_free += m;
            }
        }
    if (next_free == nbeads)
        return 0;
    nbeads = next_free;
    montonize();
    params.dirty = 1;
    return 1;
}

// Writes each bead's value from its old number bead_order[i] through the
// scratch array, which holds nbeads Vectors.
template <typename T>
static void reorder(T* values)
{
    // T may not be larger than Vector, or nbeads staged values would overrun the scratch array.
    // Staging is needed because writing in place could destroy a value that a later entry of
    // bead_order still asks for.
    T* staged = reinterpret_cast<T*>(scratch_beads);
    for (int i = 0; i < nbeads; ++i)
        staged[i] = values[bead_order[i]];
    std::memcpy(values, staged, sizeof(T) * (size_t)nbeads);
}

static void reorder_beads()
{
    reorder(beads);
    reorder(velocities);
    reorder(accelerations);
    reorder(bead_masses);
    if (bead_clusters)
        reorder(bead_clusters);
}

// The walk only collects old numbers in bead_order; the bead data moves once the count shows that
// each bead was met exactly once. With links 0 to 3 to 1 to 2 and back to 0, the order is 0 3 1 2,
// so old bead 3 becomes bead 1.
int montonize()
{
    if (!next_bead || !prev_bead)
        return 1;
    if (!size_bead_order((size_t)nbeads))
        return 0;
    std::fill(bead_seen.begin(), bead_seen.begin() + nbeads, 0);
    int count = 0;
    int new_picked = -1;
    // A ring that runs out of range, meets a bead twice or is longer than
    // the link stops its walk; the count then shows the break.
    for (int c = 0; c < ncomps; ++c) {
        Component& k = comps[c];
        if (k.last < k.first) {
            k.first = count;
            k.last = count - 1;
            continue;
        }
        int start = count;
        int b = k.first;
        for (int steps = 0; steps < nbeads; ++steps) {
            if (b < 0 || b >= nbeads || bead_seen[(size_t)b])
                break;
            bead_seen[(size_t)b] = 1;
            if (b == picked_bead)
                new_picked = count;
            bead_order[(size_t)count++] = b;
            b = next_bead[b];
            // k.first must still hold the old number here, since this test recognises the closing
            // of the ring; it is overwritten after the walk.
            if (b == k.first)
                break;
        }
        k.first = start;
        k.last = count - 1;
    }
    if (count != nbeads) {
        print_message("montonize(): index (%d) != number_of_beads (%d)\n", count, nbeads);
        delete_all_components();
        return 0;
    }
    picked_bead = new_picked;
    reorder_beads();
    // reorder_beads moves neither next_bead nor prev_bead, which still speak of old numbers, so
    // the links have to be remade from the new ranges.
    relink_components();
    return 1;
}

// Arguments count from 1 in words but from 0 in ints and doubles: in `split cylinder 5 3`,
// words[1] is the keyword, ints[1] is 5 and ints[2] is 3.
static bool word_is(const CommandWords& w, const char* keyword)
{
    return w.count >= 1 && is_abbrev(w.words[1], keyword);
}

void split_edges(CommandWords& w)
{
    if (nbeads <= 0 || ncomps <= 0 || nbeads > params.maxsplit || !next_bead)
        return;
    clear_marks();
    int* marks = bead_marks();
    if (word_is(w, "stuck")) {
        if (steps_since_change_hook() > 0)
            find_stuck_edges();
    } else if (word_is(w, "cylinder")) {
        if (w.count < 2 || w.ints[1] < 0 || w.ints[1] >= nbeads) {
            usage_error("split cyl <<cylinder number>> [<<number new beads>>]");
            return;
        }
        marks[w.ints[1]] = w.count >= 3 ? w.ints[2] : 1;
    } else if (word_is(w, "maxaccel")) {
        mark_max_acceleration_beads(w.count >= 2 ? w.ints[1] : 1);
    } else if (word_is(w, "smaxaccel")) {
        if (steps_since_change_hook() <= 0) {
            print_message("ignoring...\n");
            return;
        }
        mark_max_acceleration_beads(w.count >= 2 ? w.ints[1] : 1);
    } else if (w.count == 1) {
        if (!(w.doubles[0] > 0)) {
            print_error("!bad value (%f) for split length", w.doubles[0]);
            return;
        }
        mark_edges_by_length(w.doubles[0]);
    } else {
        for (int b = 0; b < nbeads; ++b)
            marks[b] = 1;
    }
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last < k.first)
            continue;
        // The last bead of an open component starts no edge that could take a bead.
        if (!k.closed)
            marks[k.last] = 0;
        if (nclusters > 0 && bead_clusters) {
            bool clustered = false;
            // One bead with a non-zero cluster is enough to exempt its whole component from
            // splitting.
            for (int b = k.first; b <= k.last && !clustered; ++b)
                clustered = bead_clusters[b] != 0;
            if (clustered)
                for (int b = k.first; b <= k.last; ++b)
                    marks[b] = 0;
        }
    }
    split_marked_edges();
}

void split_stuck_edges()
{
    static CommandWords w;  // large: kept off the stack of every step
    w.count = 1;
    snprintf(w.words[1], sizeof w.words[1], "stuck");
    split_edges(w);
}

// Samples the Bezier curve of bead p between the midpoints of its edges to
// a and b, n points from the first midpoint on.
static void refine_bead(const Vector& a, const Vector& p, const Vector& b, int n, int source,
                        int& out)
{
    // p1 and p2 lie on the way from the two midpoints to p, at the fraction bezcpp: 0 gives a
    // straight chord between the midpoints, 1 puts both control points on p itself.
    double e = params.bezcpp;
    Vector p0, p1, p2, p3;
    interpolate_vector(p0, a, p, 0.5);
    interpolate_vector(p3, p, b, 0.5);
    interpolate_vector(p1, p0, p, e);
    interpolate_vector(p2, p3, p, e);
    double s = 0, step = 1.0 / n;
    // s runs from 0 to (n - 1) / n. The point at s = 1 is left out because the next bead's curve
    // begins there. With n = 2 the samples are the first midpoint and the middle of the curve,
    // weighted 1/8, 3/8, 3/8, 1/8.
    for (int i = 0; i < n; ++i, s += step) {
        double r = 1 - s;
        double w0 = r * r * r, w1 = 3 * s * r * r, w2 = 3 * s * s * r, w3 = s * s * s;
        Vector& q = scratch_beads[out];
        q.x = w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x;
        q.y = w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y;
        q.z = w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z;
        bead_order[(size_t)out++] = source;
    }
}

static void emit_point(const Vector& v, int source, int& out)
{
    scratch_beads[out] = v;
    bead_order[(size_t)out++] = source;
}

// The subdivision of component c, written to the scratch array from out on.
static void refine_edge(int c, int n, int& out)
{
    Component& k = comps[c];
    int first = k.first, last = k.last, start = out;
    if (last - first < 1) {
        // A single bead has no edge to smooth: it stays as it is.
        for (int b = first; b <= last; ++b)
            emit_point(beads[b], b, out);
    } else if (k.closed) {
        for (int b = first; b <= last; ++b)
            refine_bead(beads[b == first ? last : b - 1], beads[b], beads[b == last ? first : b + 1],
                        n, b, out);
    } else {
        // An open component keeps both end beads. The midpoint of its last edge is added by hand,
        // since refine_bead omits the end of its curve. Four beads with n = 2 give 1 + 4 + 2 = 7
        // points.
        emit_point(beads[first], first, out);
        for (int b = first + 1; b <= last - 1; ++b)
            refine_bead(beads[b - 1], beads[b], beads[b + 1], n, b, out);
        Vector middle;
        interpolate_vector(middle, beads[last - 1], beads[last], 0.5);
        emit_point(middle, last, out);
        emit_point(beads[last], last, out);
    }
    k.first = start;
    k.last = out - 1;
}

int refine_link(int n, int argument_count)
{
    if (argument_count < 1)
        n = 2;
    if (n < 2) {
        print_error("!refinement must be greater than 1");
        return 0;
    }
    // nbeads * n bounds the output: a closed component of two or more beads gives n points per
    // bead, and an open one of len beads gives n * (len - 2) + 3, which is below n * len from n =
    // 2 on.
    if ((long long)nbeads * n >= maxbeads) {
        print_error("!not enough space to make refinement");
        return 0;
    }
    if (nbeads <= 0 || !next_bead)
        return 0;
    if (!size_bead_order((size_t)nbeads * (size_t)n + 3))
        return 0;
    undo_save();
    int out = 0;
    for (int c = 0; c < ncomps; ++c)
        refine_edge(c, n, out);
    // The positions must leave the scratch array first, because the reorder calls below overwrite
    // it.
    std::memcpy(beads, scratch_beads, sizeof(Vector) * (size_t)out);
    // Each new bead moves as the bead it was drawn from.
    int refined = out;
    nbeads = refined;
    reorder(velocities);
    reorder(accelerations);
    reorder(bead_masses);
    if (bead_clusters)
        reorder(bead_clusters);
    if (picked_bead >= 0)
        picked_bead = -1;
    relink_components();
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

void cmd_refine(CommandWords& w)
{
    refine_link(w.count >= 1 ? w.ints[0] : 2, w.count);
}

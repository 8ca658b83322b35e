// Local changes of bead positions, and the scratch copy they work on:
// circle embedding, inversion and bending in the utility sphere, crankshaft
// moves, snapping, jitter, single beads, flexes and the alternating diagram.
#include "construct/modify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "analysis/energies.h"
#include "analysis/forces.h"
#include "analysis/geometry.h"
#include "analysis/knot_changed.h"
#include "construct/commands.h"
#include "construct/construction.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "lattice/clk_load.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

using std::numbers::pi;

// Moves beads in place in the shared beads array, by whole-link maps, random crankshaft turns or
// single-bead edits, and flags the change for the rest of the program. Command handlers check the
// arguments and pass them to functions that other code can call directly; undo is saved in some
// handlers and in some of those functions, so look before adding a caller. Crankshaft runs also
// use the scratch array: positions are copied there before a move and brought back when the move
// is refused. These options limit such runs and persist from one mangle command to the next.
MangleOptions mangle_options;

// Stays set until a bead has really been added, so a failed reservation does not lose the request.
static int addbead_new_component = 0;  // the next addbead starts a component

static void mark_moved()
{
    params.locdirty = 1;
    params.dirty = 1;
}

// Copies positions only, not the links between beads, so the copy is good for a restore only while
// the bead count and order stay the same.
void copy_beads_to_scratch()
{
    std::copy(beads, beads + nbeads, scratch_beads);
}

void reset_mangle_options()
{
    mangle_options = MangleOptions{};
}

// ---- embed ----

void embed_circle(double radius)
{
    // The whole link shares one circle in the xy plane, spaced by bead index. Four beads at radius
    // 10 land on (10,0), (0,10), (-10,0) and (0,-10); the angle stops short of a full turn, so the
    // last bead does not fall on the first.
    for (int i = 0; i < nbeads; ++i) {
        double angle = 2 * pi * i / nbeads;
        beads[i] = Vector{radius * std::cos(angle), radius * std::sin(angle), 0};
    }
    mark_moved();
}

// embed circle [RADIUS] | clk
void cmd_embed(CommandWords& w)
{
    if (nbeads <= 0)
        return;
    const char* word = w.words[1];
    if (is_abbrev(word, "circle"))
        embed_circle(w.count >= 2 ? w.doubles[1] : 10);
    else if (is_abbrev_nocase(word, "clk"))
        clk_embed_knot();
    else
        print_error("!unknown option, choose from: circle [radius]    clk");
}

// ---- the utility sphere: inversion and bending ----

void moebius_link()
{
    const Vector& centre = utility_sphere_centre;
    const double r = utility_sphere_radius;
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        Vector d;
        sub_vector(d, beads[b], centre);
        double delta = length_vector(d);
        // A bead exactly at the centre would divide by zero. Its offset is zero, so whatever the
        // scale it stays at the centre.
        if (delta == 0)
            delta = 1e-9;
        // Inversion keeps a bead on its ray from the centre and turns distance d into r * r / d:
        // with r = 2 and d = 4 the scale is 0.25 and the new distance is 1.
        double s = (r / delta) * (r / delta);
        beads[b] = Vector{centre.x + s * d.x, centre.y + s * d.y, centre.z + s * d.z};
    }
    knot_changed();
}

// moebius
void cmd_moebius(CommandWords&)
{
    if (ncomps == 0)
        return;
    moebius_link();
}

// Works in spherical coordinates about the sphere's centre, with the polar axis pointing from
// there to the origin. Only the polar angle is multiplied, so each bead keeps its distance from
// the centre: at factor 1.1 a bead 30 degrees off the axis moves to 33.
void bend_link(double factor)
{
    Vector& centre = utility_sphere_centre;
    // A centre at the origin leaves the axis without a direction, so the sphere itself is moved,
    // and stays moved for later commands.
    if (std::fabs(centre.x) < 1e-5 && std::fabs(centre.y) < 1e-5 && std::fabs(centre.z) < 1e-5) {
        print_error("Utility sphere moved away from origin.");
        centre = Vector{-15, 0, 0};
    }
    undo_save();
    Vector w = {0, 0, 1}, u = {1, 0, 0}, v;
    normalize_vector(w, Vector{-centre.x, -centre.y, -centre.z});
    perpendicular_vector(u, w);
    normalize_vector(u, u);
    cross_vector(v, w, u);
    for (int b = 0; b < nbeads; ++b) {
        Vector d;
        sub_vector(d, beads[b], centre);
        to_basis_vector(d, d, u, v, w);
        double rho, theta, phi;
        to_spherical_vector(d, rho, theta, phi);
        theta *= factor;
        // A polar angle past pi is the same point seen from the other side: 170 degrees times 1.1
        // is 187, which becomes 173 with phi turned by half a circle.
        if (theta > pi) {
            theta = 2 * pi - theta;
            phi += pi;
        }
        spherical_vector(d, rho, theta, phi);
        from_basis_vector(d, d, u, v, w);
        add_vector(beads[b], centre, d);
    }
    mark_moved();
}

// bend [FACTOR]
void cmd_bend(CommandWords& w)
{
    bend_link(w.count >= 1 ? w.doubles[0] : 1.1);
}

// ---- crankshaft moves ----

// The beads strictly between from and to along the walk, or false when the
// walk does not reach to within the component's bead count (a broken ring).
static bool walk_between(int from, int to, bool backwards, int count, std::vector<int>& inner)
{
    // Neighbouring beads give true with an empty list. In a ring of beads 0 to 5, going from 1 to
    // 4 collects 2, 3 forwards and 0, 5 backwards.
    inner.clear();
    int b = from;
    for (int step = 0; step < count; ++step) {
        b = backwards ? prev_bead[b] : next_bead[b];
        if (b == to)
            return true;
        inner.push_back(b);
    }
    return false;
}

// Picks two beads of one component and turns the beads between them about the line through both,
// by a random angle of at most largest_angle radians either way. The two picked beads lie on the
// axis, so edge lengths are unchanged. It may return without moving anything, and it checks
// neither clearance nor energy; callers that care compare and restore.
void mangle_knot_once(double largest_angle)
{
    if (nbeads <= 0 || !next_bead || !prev_bead)
        return;
    int a = rand_integer(0, nbeads);
    int c = component_of_bead(a);
    if (c < 0)
        return;
    const Component& k = comps[c];
    // At least four beads are needed. With three, a bead can have both others as neighbours, and
    // the loop below would never find a partner.
    if (k.last - k.first < 3)
        return;
    int b;
    do
        b = rand_integer(k.first, k.last + 1);
    while (b == a || next_bead[b] == a || prev_bead[b] == a);
    // Two beads at the same point define no axis to turn about.
    if (equal_vector(beads[a], beads[b])) {
        print_error("!Beads too close to do mangling.");
        return;
    }
    const Vector origin = beads[a];
    Vector e = {0, 0, 1}, p = {1, 0, 0}, q;
    Vector along;
    sub_vector(along, beads[b], origin);
    normalize_vector(e, along);
    perpendicular_vector(p, e);
    normalize_vector(p, p);
    // The axes need only be perpendicular units. Which way round they turn does not matter, as the
    // angle is drawn evenly on both sides of zero.
    cross_vector(q, p, e);
    static std::vector<int> inner;
    int count = k.last - k.first + 1;
    bool reached;
    // A ring offers two arcs between the beads, and a coin toss picks one. An open component has
    // just one stretch, walked from the lower bead number to the higher.
    if (k.closed)
        reached = walk_between(a, b, rand_uniform() < 0.5, count, inner);
    else
        reached = walk_between(std::min(a, b), std::max(a, b), false, count, inner);
    if (!reached)
        return;  // a broken ring: no move rather than a wrong one
    double h = rand_real(-largest_angle, largest_angle);
    for (int i : inner) {
        Vector d;
        sub_vector(d, beads[i], origin);
        to_basis_vector(d, d, p, q, e);
        // Cylindrical coordinates about the axis: the distance from it and the height along it are
        // kept and only the angle changes. A quarter turn takes (1, 0, 2) to (0, 1, 2).
        double rho = std::sqrt(d.x * d.x + d.y * d.y), phi = std::atan2(d.y, d.x) + h;
        d = Vector{rho * std::cos(phi), rho * std::sin(phi), d.z};
        from_basis_vector(d, d, p, q, e);
        add_vector(beads[i], origin, d);
    }
    mark_moved();
}

// Exchanges the two arrays instead of copying back. Afterwards the scratch holds the refused move,
// so it must be filled again before the next restore.
static void restore_from_scratch_by_exchange()
{
    std::swap(beads, scratch_beads);
}

static void print_mangle_options()
{
    const MangleOptions& m = mangle_options;
    if (!m.inside && !m.outside) {
        print_message("mangling freely\n");
        return;
    }
    print_message("mangling ");
    if (m.inside)
        print_message("inside a sphere of radius %f ", m.inside_radius);
    if (m.inside && m.outside)
        print_message("and ");
    if (m.outside)
        print_message("outside a sphere of radius %f ", m.outside_radius);
    print_message("\n");
}

// Moves that keep lowering the MD energy; the others are undone.
static void mangle_lowering_energy(int moves, double angle_degrees)
{
    double lowest = md_energy();
    copy_beads_to_scratch();
    for (int i = 0; i < moves; ++i) {
        if (i % 5000 == 4999)
            print_message("*");
        mangle_knot_once(angle_degrees * pi / 180);
        double energy = md_energy();
        // Only a strict gain is kept. From 12.0, a move to 11.8 stays and becomes the new mark; a
        // following 11.9 is undone.
        if (energy < lowest)
            lowest = energy;
        else
            restore_from_scratch_by_exchange();
        // Needed on both branches: a kept move has to become the new fallback, and after an
        // exchange the scratch holds the refused one.
        copy_beads_to_scratch();
    }
}

static bool breaks_restriction()
{
    const MangleOptions& m = mangle_options;
    double largest, smallest;
    origin_distance_extremes(largest, smallest);
    // The farthest bead is held against the inner limit and the nearest against the outer one. A
    // bead exactly on a radius is within bounds.
    return (m.inside && largest > m.inside_radius) || (m.outside && smallest < m.outside_radius);
}

static void mangle_moves(int moves, double angle_degrees, int redraw, int centre, int safe)
{
    const bool restricted = mangle_options.inside || mangle_options.outside;
    int kept = 0;
    for (int i = 0; i < moves; ++i) {
        if (restricted)
            copy_beads_to_scratch();
        if (safe) {
            copy_beads_to_scratch();
            mangle_knot_once(angle_degrees * pi / 180);
            if (!configuration_is_safe()) {
                restore_from_scratch_by_exchange();
                // The scratch now holds the refused move; the restriction's
                // restore below must not bring it back.
                copy_beads_to_scratch();
            } else
                ++kept;
        } else
            mangle_knot_once(angle_degrees * pi / 180);
        // A positive centre recentres after every so many moves (10 acts at i = 9, 19 and so on),
        // a negative one recentres once after the loop, and zero not at all.
        if (centre > 0 && i % centre == centre - 1)
            centre_link("");
        // Tested after recentring, since that shifts distances from the origin; the restore takes
        // back both the move and the shift. A link that starts outside its limits stays put until
        // a single step brings it within them.
        if (restricted && breaks_restriction())
            std::copy(scratch_beads, scratch_beads + nbeads, beads);
        // Comes after the restores, so a refused move is not drawn.
        if (redraw > 0 && i % redraw == redraw - 1)
            redraw_construction();
    }
    if (centre < 0)
        centre_link("");
    if (safe && params.verbose)
        print_message("%d of %d succeeded.\n", kept, moves);
}

// mangle inside|outside R | minemd [N [ANGLE]] | [N [ANGLE [REDRAW [CENTRE [SAFE]]]]]
void cmd_mangle(CommandWords& w)
{
    const char* word = w.words[1];
    if (is_abbrev(word, "inside") || is_abbrev(word, "outside")) {
        double r = w.doubles[1];
        if (word[0] == 'o') {
            // A radius of zero or less lifts this restriction. The other one is left alone, so the
            // two can be combined into a shell.
            mangle_options.outside = r > 0;
            if (r > 0)
                mangle_options.outside_radius = r;
        } else {
            mangle_options.inside = r > 0;
            if (r > 0)
                mangle_options.inside_radius = r;
        }
        print_mangle_options();
        return;
    }
    if (ncomps == 0) {
        print_error("!nothing to mangle");
        return;
    }
    // Saved once for the run, so one undo takes back all its moves.
    undo_save();
    if (is_abbrev(word, "minemd")) {
        int moves = w.count >= 2 ? w.ints[1] : 100;
        double angle = w.count >= 3 ? w.doubles[2] : 1;
        mangle_lowering_energy(moves, angle);
        return;
    }
    int moves = w.count >= 1 ? w.ints[0] : 1;
    double angle = w.count >= 2 ? w.doubles[1] : 180;
    int redraw = w.count >= 3 ? w.ints[2] : 0;
    int centre = w.count >= 4 ? w.ints[3] : 0;
    int safe = w.count >= 5 ? w.ints[4] : 0;
    mangle_moves(moves, angle, redraw, centre, safe);
}

// ---- snap ----

void snap_beads(double spacing)
{
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        Vector& p = beads[b];
        // std::round rounds halves away from zero without an int's range.
        p = Vector{std::round(p.x / spacing) * spacing, std::round(p.y / spacing) * spacing,
                   std::round(p.z / spacing) * spacing};
    }
    mark_moved();
}

// snap [SPACING]
void cmd_snap(CommandWords& w)
{
    double spacing = w.count >= 1 ? w.doubles[0] : 1;
    // Written as a negation so that NaN is refused along with zero and negative spacings, all of
    // which would spoil the division.
    if (!(spacing > 0)) {
        print_error("!Bad parameter value.");
        return;
    }
    snap_beads(spacing);
}

// ---- jitter ----

static void jitter_bead(int b, double amplitude)
{
    Vector u;
    random_unit_vector(u);
    // The length is drawn evenly and the direction separately, so short shifts are as likely as
    // long ones and the amplitude is the upper bound.
    double length = rand_uniform() * amplitude;
    add_xyz_vector(beads[b], u.x * length, u.y * length, u.z * length);
}

// Neither saves undo nor marks the beads as moved; cmd_jitter does both around it.
void jitter_beads(double amplitude)
{
    for (int b = 0; b < nbeads; ++b)
        jitter_bead(b, amplitude);
}

void jitter_link(int flag, double amplitude)
{
    jitter_beads(flag == 0 ? params.close / 3 : amplitude);
}

// jitter [AMPLITUDE] | BEAD AMPLITUDE
void cmd_jitter(CommandWords& w)
{
    // Exactly two arguments mean one bead and its amplitude; any other count jitters the whole
    // link. A bead number out of range is ignored before undo is saved.
    if (w.count == 2) {
        int b = w.ints[0];
        if (b < 0 || b >= nbeads)
            return;
        undo_save();
        jitter_bead(b, w.doubles[1]);
    } else {
        undo_save();
        jitter_beads(w.count == 0 ? params.close / 3 : w.doubles[0]);
    }
    mark_moved();
}

// ---- single beads ----

// addbead newcomp | X Y Z
void cmd_addbead(CommandWords& w)
{
    if (w.count <= 2) {
        if (is_abbrev(w.words[1], "newcomp"))
            addbead_new_component = 1;
        else
            print_error("!Unknown option, try: newcomp | x y z");
        return;
    }
    if (w.count > 3) {
        print_error("!Expecting three numeric arguments");
        return;
    }
    // Must come first: the new bead is written at index nbeads, one past those in use.
    if (!reserve_construction(1, 1, 0))
        return;
    beads[nbeads] = Vector{w.doubles[0], w.doubles[1], w.doubles[2]};
    velocities[nbeads] = accelerations[nbeads] = Vector{0, 0, 0};
    if (addbead_new_component || ncomps == 0) {
        addbead_new_component = 0;
        append_component(1, 0);
        return;
    }
    // Still the old count, which is the new bead's index: with 12 beads, last becomes 12 and then
    // the count 13. Only the last component can grow this way, as its beads end the array.
    comps[ncomps - 1].last = nbeads;
    ++nbeads;
    relink_component(ncomps - 1);
    params.nbeads = nbeads;
    mark_moved();
}

// mbead N | N DX DY DZ | N to X Y Z
void cmd_mbead(CommandWords& w)
{
    int b = w.ints[0];
    if (b < 0 || b >= nbeads) {
        print_error("!Bad value (%d) for bead number.", b);
        return;
    }
    if (w.count <= 1) {
        const Vector& p = beads[b];
        print_message("Bead #%d at (%.3f, %.3f, %.3f).\n", b, p.x, p.y, p.z);
        return;
    }
    undo_save();
    // The word `to` occupies an argument, so absolute coordinates start one place later than a
    // relative shift.
    if (is_abbrev(w.words[2], "to"))
        beads[b] = Vector{w.doubles[2], w.doubles[3], w.doubles[4]};
    else
        add_xyz_vector(beads[b], w.doubles[1], w.doubles[2], w.doubles[3]);
    mark_moved();
}

// ---- flex ----

bool can_flex_bead(int b)
{
    // Flexing needs a neighbour on both sides, which rules out the ends of an open component.
    if (b < 0 || b >= nbeads || !next_bead)
        return false;
    return !is_open_end_bead(b);
}

// Reflects the bead through the midpoint of its neighbours, which swaps the lengths of its two
// edges. Between (0,0,0) and (4,0,0), a bead at (1,2,0) goes to (3,-2,0), and a second flex brings
// it back. The caller must have passed can_flex_bead, as the links are followed unchecked.
void flex_bead(int b)
{
    const Vector a = beads[prev_bead[b]], c = beads[next_bead[b]];
    beads[b] = Vector{a.x + c.x - beads[b].x, a.y + c.y - beads[b].y, a.z + c.z - beads[b].z};
    mark_moved();
}

// flex N
void cmd_flex(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!Needs an argument (bead number or command).");
        return;
    }
    int b = w.ints[0];
    if (b < 0 || b >= nbeads) {
        print_error("!Bad bead number.");
        return;
    }
    if (!can_flex_bead(b)) {
        print_error("!That bead cannot be flexed.");
        return;
    }
    flex_bead(b);
}

// ---- alternate ----

namespace {
struct EdgeBox {
    double low_x, high_x, low_y, high_y;
    // Names the edge: it runs from this bead to its next_bead.
    int start;
};
}  // namespace

// Marks the start beads of every pair of edges that share no bead and whose
// xy projections cross. Edges are swept in order of their boxes' low x, so
// only pairs whose boxes overlap are tested.
static void mark_crossing_edges(int* marks)
{
    static std::vector<EdgeBox> boxes;
    static std::vector<int> active;
    boxes.clear();
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // An open component has no edge leaving its last bead: beads 0 to 4 give edges 0 to 3, or
        // 0 to 4 when closed.
        int end = k.closed ? k.last : k.last - 1;
        for (int b = k.first; b <= end; ++b) {
            const Vector& p = beads[b];
            const Vector& q = beads[next_bead[b]];
            boxes.push_back({std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                             std::max(p.y, q.y), b});
        }
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const EdgeBox& a, const EdgeBox& b) { return a.low_x < b.low_x; });
    active.clear();
    for (int i = 0; i < (int)boxes.size(); ++i) {
        const EdgeBox& e = boxes[(size_t)i];
        size_t kept = 0;
        for (int j : active) {
            const EdgeBox& f = boxes[(size_t)j];
            if (f.high_x < e.low_x)
                continue;  // left behind by the sweep for good
            // Compacts the list while reading it; the write position never passes the read
            // position. An edge apart only in y is kept, because a later edge may still overlap
            // it.
            active[kept++] = j;
            if (f.high_y < e.low_y || e.high_y < f.low_y)
                continue;
            int a = e.start, b = f.start;
            int a_next = next_bead[a], b_next = next_bead[b];
            if (a == b || a == b_next || b == a_next || a_next == b_next)
                continue;  // edges that share a bead
            if (a > b) {  // the lower edge first, as the pair iterators give it
                std::swap(a, b);
                std::swap(a_next, b_next);
            }
            if (segments_cross_2d(beads[a], beads[a_next], beads[b], beads[b_next]))
                marks[a] = marks[b] = 1;
        }
        active.resize(kept);
        // Added after the tests, so an edge is never compared with itself and each pair comes up
        // once.
        active.push_back(i);
    }
}

void alternate_link(const char* sequence)
{
    undo_save();
    int* marks = bead_marks();
    // Flattened and cleared before the search, so that marks left by another use of the buffer do
    // not count as crossings.
    for (int b = 0; b < nbeads; ++b) {
        beads[b].z = 0;
        marks[b] = 0;
    }
    mark_crossing_edges(marks);
    const int length = (int)strlen(sequence);
    print_message("Sequence length is %d.\n", length);
    // Runs on across components: the sequence is spent once over the whole link, not restarted for
    // each.
    int used = 0;
    bool over = false;  // so that the first crossing past the sequence goes over
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        int end = k.closed ? k.last : k.last - 1;
        for (int b = k.first; b <= end; ++b) {
            if (!marks[b])
                continue;
            double z;
            if (used < length) {
                over = sequence[used++] == 'o';
                z = over ? 1 : -1;
            } else {
                // Past the sequence each marked edge takes the opposite of the one before. After
                // `ou` the heights 1 and -1 are followed by 1, -1 and so on.
                z = over ? -1 : 1;
                over = !over;
            }
            beads[b].z = z;
            beads[next_bead[b]].z = z;
        }
    }
    params.dirty = 1;
}

// alternate [SEQUENCE]
void cmd_alternate(CommandWords& w)
{
    if (ncomps == 0 || !next_bead) {  // graph mode keeps no rings to walk
        print_error("!Nothing to make alternating!");
        return;
    }
    alternate_link(w.count >= 1 ? w.words[1] : "");
}

void alternate_button_action()
{
    // Sent as a command so that the button gets the same check for an empty link as typed input.
    execute_command_text("alter");
}

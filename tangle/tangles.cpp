// The tangle stack: heap records of beads linked along strands, and their
// installation as the components of the link.
#include "tangle/tangles.h"

#include <cmath>

#include "analysis/knot_changed.h"
#include "construct/modify.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/colour.h"
#include "knot/memory.h"
#include "knot/subdivide.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// Holds tangles on a singly linked stack and turns the top ones into the components of the link.
// Each tangle owns its beads through a creation-order list, while the neighbour pointers describe
// the strands and may lead into another tangle. Builders append beads and then link them; copying
// and installing mark beads first and clear each mark on visiting, so a bead is handled once. The
// tangle and bead counters must change together with the lists, since the limits are checked
// against them. tangle_install counts strands in a trial walk before it replaces the link and pops
// the tangles it used.
TanglePtr tangle_stack_top = nullptr;
TanglePtr tangle_stack_bottom = nullptr;
int ntangles = 0;
int next_tangle_number = 1;
// Raised by tangle_link_beads and not reset by the functions here, so it reports a failure
// anywhere since it was last zeroed.
int tangle_link_error = 0;
long long tangle_stack_beads = 0;
// May stay null, in which case tangle_install gathers no box centres.
TangleBox* (*tangle_boxes_hook)(int* n) = nullptr;
void (*tangle_holders_clear_hook)() = nullptr;
int placing_template = 0;

// Checks the whole stack, not one tangle. tangle_bead_new does not check the limit itself, so this
// has to be asked before a batch of beads is made. The sum is kept in long long so that a huge
// request cannot wrap round.
int tangle_room(long long extra)
{
    long long total = tangle_stack_beads + extra;
    if (total <= maxbeads)
        return 1;
    print_error("!too many beads (%lld) in tangle", total);
    return 0;
}

TanglePtr tangle_push_new()
{
    TanglePtr t = new Tangle{};
    // Numbers are not given back when a tangle is popped, so a later tangle does not repeat one.
    t->number = next_tangle_number++;
    t->free_ends = 4;
    t->next = tangle_stack_top;
    tangle_stack_top = t;
    if (!tangle_stack_bottom)
        tangle_stack_bottom = t;
    ntangles++;
    return t;
}

// Appends at the tail, so the list keeps creation order. The cached bounds are dropped because the
// new bead may lie outside them.
TangleBead* tangle_bead_new(TanglePtr t)
{
    TangleBead* b = new TangleBead{};
    if (t->tail)
        t->tail->next = b;
    else
        t->head = b;
    t->tail = b;
    t->bbox_valid = 0;
    tangle_stack_beads++;
    return b;
}

TangleBead* tangle_bead_at(TanglePtr t, double x, double y, double z)
{
    TangleBead* b = tangle_bead_new(t);
    b->position = Vector{x, y, z};
    return b;
}

// Gives the address of the first empty neighbour pointer, or null when both are taken.
static TangleBead** free_slot(TangleBead* b)
{
    return !b->neighbour1 ? &b->neighbour1 : !b->neighbour2 ? &b->neighbour2 : nullptr;
}

void tangle_link_beads(TangleBead* a, TangleBead* b)
{
    if (!a || !b) {
        tangle_link_error = 1;
        return;
    }
    // Both slots are found before either is written, so a refused link leaves neither bead changed
    // and links stay mutual. Linking the same pair twice is accepted and forms a two-bead loop.
    TangleBead** sa = free_slot(a);
    TangleBead** sb = free_slot(b);
    if (!sa || !sb || a == b) {
        tangle_link_error = 1;
        return;
    }
    *sa = b;
    *sb = a;
}

// Copies position and level but not the neighbours or the holder index; the caller links the copy.
TangleBead* template_bead_copy(TanglePtr t, TangleBead* source)
{
    if (!source) {
        print_error("!Null bead.");
        return nullptr;
    }
    TangleBead* b = tangle_bead_new(t);
    b->position = source->position;
    b->lowered = source->lowered;
    // Changes the source: clearing its mark keeps a later walk of tangle_duplicate from copying it
    // again.
    source->mark = 0;
    return b;
}

// Steps along a strand away from the bead just left. If both neighbours are that same bead, the
// step leads back to it.
TangleBead* other_neighbour(TangleBead* bead, TangleBead* from)
{
    return bead->neighbour1 == from ? bead->neighbour2 : bead->neighbour1;
}

int tangle_bead_count(TanglePtr t)
{
    int n = 0;
    for (TangleBead* b = t->head; b; b = b->next)
        n++;
    return n;
}

// For beads made by tangle_bead_new only, as each deletion lowers the stack's bead total.
// Neighbour pointers held by beads outside the list are not cleared.
void free_bead_list(TangleBead* list)
{
    while (list) {
        TangleBead* next = list->next;
        delete list;
        tangle_stack_beads--;
        list = next;
    }
}

// Gives the number of tangles left, so 0 means either that the stack was empty or that its last
// tangle was just removed.
int tangle_pop()
{
    TanglePtr t = tangle_stack_top;
    if (!t)
        return 0;
    tangle_stack_top = t->next;
    if (!tangle_stack_top)
        tangle_stack_bottom = nullptr;
    free_bead_list(t->head);
    delete t;
    return --ntangles;
}

// With A, B, C from top to bottom, '<' gives C, A, B and '>' gives B, C, A. Other characters
// change nothing.
void tangle_stack_rotate(int c)
{
    if (ntangles < 2)
        return;
    if (c == '<') {
        // The bottom comes up: find the one above it.
        TanglePtr above = tangle_stack_top;
        while (above->next != tangle_stack_bottom)
            above = above->next;
        TanglePtr b = tangle_stack_bottom;
        above->next = nullptr;
        tangle_stack_bottom = above;
        b->next = tangle_stack_top;
        tangle_stack_top = b;
    } else if (c == '>') {
        TanglePtr t = tangle_stack_top;
        tangle_stack_top = t->next;
        t->next = nullptr;
        tangle_stack_bottom->next = t;
        tangle_stack_bottom = t;
    }
}

void tangle_stack_exchange()
{
    if (ntangles < 2)
        return;
    TanglePtr a = tangle_stack_top;
    TanglePtr b = a->next;
    a->next = b->next;
    b->next = a;
    tangle_stack_top = b;
    // With just two tangles the second was the bottom, and the old top now takes that place.
    if (tangle_stack_bottom == b)
        tangle_stack_bottom = a;
}

static bool is_end(const Tangle* t, const TangleBead* b)
{
    return b == t->end_nw || b == t->end_ne || b == t->end_se || b == t->end_sw;
}

// Copies the beads from `bead` on (stepping away from `previous`) while
// they wait to be copied and are no end of t, each linked to the copy
// before; gives the bead the walk stopped at and leaves `copy` at the last.
static TangleBead* copy_walk(TanglePtr t, TanglePtr d, TangleBead*& copy, TangleBead* previous,
                             TangleBead* bead, int budget)
{
    // The budget guards against walks that never end.
    while (bead && bead->mark && !is_end(t, bead) && budget-- > 0) {
        TangleBead* c = template_bead_copy(d, bead);
        tangle_link_beads(copy, c);
        copy = c;
        // The next step is found from the original beads and before previous is overwritten, since
        // the direction depends on where the walk came from.
        TangleBead* next = other_neighbour(bead, previous);
        previous = bead;
        bead = next;
    }
    return bead;
}

// Copies the strand from the end `from` of t to another end, linked from
// the copy `start` of `from`; gives the end of t reached.
static TangleBead* copy_strand(TanglePtr t, TanglePtr d, TangleBead* from, TangleBead* start,
                               int budget)
{
    TangleBead* copy = start;
    // An end bead has one neighbour inside the tangle, which may sit in either slot.
    TangleBead* first = from->neighbour1 ? from->neighbour1 : from->neighbour2;
    TangleBead* bead = copy_walk(t, d, copy, from, first, budget);
    if (bead && is_end(t, bead)) {
        // The end beads were copied before the walk, so the strand is joined to the existing copy
        // instead of making a second one.
        TangleBead* end = bead == t->end_nw   ? d->end_nw
                          : bead == t->end_ne ? d->end_ne
                          : bead == t->end_se ? d->end_se
                                              : d->end_sw;
        tangle_link_beads(copy, end);
    }
    return bead;
}

// Copies in three stages: the four ends, the two strands between them, then whatever is still
// marked as closed loops. The original keeps its beads and ends up just below the copy.
void tangle_duplicate()
{
    TanglePtr t = tangle_stack_top;
    if (!t) {
        print_error("!No tangle to duplicate.");
        return;
    }
    int size = tangle_bead_count(t);
    // Checked before anything is pushed, so a refusal leaves the stack as it was.
    if (!tangle_room(size))
        return;
    for (TangleBead* b = t->head; b; b = b->next)
        b->mark = 1;
    TanglePtr d = tangle_push_new();
    d->free_ends = t->free_ends;
    if (t->end_nw && t->end_ne && t->end_se && t->end_sw) {
        d->end_nw = template_bead_copy(d, t->end_nw);
        d->end_ne = template_bead_copy(d, t->end_ne);
        d->end_se = template_bead_copy(d, t->end_se);
        d->end_sw = template_bead_copy(d, t->end_sw);
        TangleBead* reached = copy_strand(t, d, t->end_nw, d->end_nw, size);
        // If the first strand joined NW to NE, the second joins SE and SW and can start at SE.
        // Otherwise NE is still unused and starts the second strand.
        if (reached == t->end_ne)
            copy_strand(t, d, t->end_se, d->end_se, size);
        else
            copy_strand(t, d, t->end_ne, d->end_ne, size);
    }
    // Closed loops, each copied as a ring from its first marked bead.
    for (TangleBead* first = t->head; first; first = first->next) {
        if (!first->mark)
            continue;
        TangleBead* ring = template_bead_copy(d, first);
        TangleBead* copy = ring;
        TangleBead* bead = copy_walk(t, d, copy, first, first->neighbour1, size);
        // Copying the first bead cleared its mark, so the walk stops on coming back to it. The
        // ring is closed only then, and not for a single bead, which cannot be linked to itself.
        if (bead == first && copy != ring)
            tangle_link_beads(copy, ring);
    }
    for (TangleBead* b = t->head; b; b = b->next)
        b->mark = 0;
    d->bbox_valid = 0;
}

// Moves the beads as well as measuring them: x and y are centred on 0 while z stays. With x from 2
// to 6 the middle is 4, so the beads move to -2 to 2 and the corners are shifted to match.
void tangle_centre(Vector& low, Vector& high, TanglePtr t)
{
    if (!t->head) {
        low = high = Vector{0, 0, 0};
        return;
    }
    low = high = t->head->position;
    for (TangleBead* b = t->head->next; b; b = b->next) {
        const Vector& p = b->position;
        low = Vector{std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = Vector{std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    double cx = 0.5 * (low.x + high.x), cy = 0.5 * (low.y + high.y);
    for (TangleBead* b = t->head; b; b = b->next) {
        b->position.x -= cx;
        b->position.y -= cy;
    }
    low.x -= cx;
    high.x -= cx;
    low.y -= cy;
    high.y -= cy;
}

void tangle_display_scale(TanglePtr t)
{
    // After centring, the high corner's x and y are half the width and height, so it can be stored
    // as the half extent; its z is simply the highest z.
    tangle_centre(t->low_corner, t->half_extent, t);
    t->bbox_valid = 1;
    double m = std::fmax(t->half_extent.x, t->half_extent.y);
    // Scales the larger half extent to 1. A tangle with no extent in x and y gets 1 to avoid
    // dividing by zero.
    t->display_scale = m > 0 ? 1.0 / m : 1.0;
}

// Gives the number of beads marked, or 0 if the list ends before n tangles; those already passed
// stay marked.
int mark_beads_in_tangles(TanglePtr t, int n)
{
    int marked = 0;
    for (int k = 0; k < n; ++k, t = t->next) {
        if (!t) {
            print_error("!mark_beads_in_tangles (): null TanglePtr");
            return 0;
        }
        for (TangleBead* b = t->head; b; b = b->next) {
            b->mark = 1;
            marked++;
        }
    }
    return marked;
}

// Starts again from the first tangle on each call, so a caller's loop ends only if it clears the
// mark of what it was given.
TangleBead* find_first_marked_bead_in_tangles(TanglePtr t, int n)
{
    for (int k = 0; k < n; ++k, t = t->next) {
        if (!t) {
            print_error("!find_first_marked_bead_in_tangles (): null TanglePtr");
            return nullptr;
        }
        for (TangleBead* b = t->head; b; b = b->next)
            if (b->mark)
                return b;
    }
    return nullptr;
}

// Has three results: null for a lone bead, a bead with one neighbour for an open strand, and the
// starting bead itself for a closed loop.
TangleBead* find_strand_end(TangleBead* b)
{
    if (!b->neighbour1 && !b->neighbour2) {
        print_error("!Bead has no neighbours!");
        return nullptr;
    }
    if (!b->neighbour1 || !b->neighbour2)
        return b;
    TangleBead* previous = b;
    TangleBead* bead = b->neighbour1;
    while (bead != b) {
        if (!bead->neighbour1 || !bead->neighbour2)
            return bead;
        TangleBead* next = other_neighbour(bead, previous);
        // A bead linked twice to the same neighbour would turn the walk back.
        if (next == previous && bead->neighbour1 == bead->neighbour2)
            return b;
        previous = bead;
        bead = next;
    }
    return b;
}

// Walks every strand of the marked beads once. With `write` the beads go
// into the link; otherwise only the strands are counted. Marks end cleared.
static int walk_strands(int n, bool write, TangleBox* boxes, int nboxes)
{
    int strands = 0;
    TangleBead* first;
    while ((first = find_first_marked_bead_in_tangles(tangle_stack_top, n))) {
        TangleBead* s = find_strand_end(first);
        if (!s) {
            // Without this the search would return the same bead forever.
            first->mark = 0;  // a lone bead is left out
            continue;
        }
        int start = nbeads;
        TangleBead* previous = nullptr;
        TangleBead* bead = s;
        bool closed = false;
        while (bead && bead->mark) {
            bead->mark = 0;
            if (write) {
                beads[nbeads] = bead->position;
                velocities[nbeads] = accelerations[nbeads] = Vector{0, 0, 0};
                nbeads++;
                // Beads that came out of a holder add their position to its box; index 0 marks
                // beads that belong to no holder. The sums become averages in tangle_install.
                int h = bead->holder_index;
                if (h > 0 && h <= nboxes) {
                    add_vector(boxes[h - 1].centre, boxes[h - 1].centre, bead->position);
                    boxes[h - 1].count++;
                }
            }
            // The first step has no previous bead: an open end has only one way to go, and a loop
            // starts through neighbour1.
            TangleBead* next = previous ? other_neighbour(bead, previous)
                                        : (bead->neighbour1 ? bead->neighbour1 : bead->neighbour2);
            previous = bead;
            bead = next;
            // Coming back to the start is what tells a closed component from an open one, where
            // the walk runs out of neighbours.
            if (bead == s) {
                closed = true;
                break;
            }
        }
        if (write) {
            Component& c = comps[ncomps++];
            c.first = start;
            c.last = nbeads - 1;
            c.closed = closed ? 1 : 0;
        }
        strands++;
    }
    return strands;
}

// The limits are checked before undo_save, so a refused installation leaves both the link and the
// stack in place.
int tangle_install(int n)
{
    if (!tangle_stack_top) {
        print_error("!no tangles on tangle stack\n");
        return 0;
    }
    if (ntangles < n) {
        print_error("!too few tangles to perform operation");
        return 0;
    }
    int count = mark_beads_in_tangles(tangle_stack_top, n);
    if (count > maxbeads) {
        print_error("!too many beads (%d) in tangle", count);
        return 0;
    }
    int strands = walk_strands(n, false, nullptr, 0);
    if (strands >= maxcomps) {
        print_error("!too many strands (%d) in tangle", strands);
        return 0;
    }
    // The counting walk cleared the marks, so the beads are marked again for the writing walk.
    mark_beads_in_tangles(tangle_stack_top, n);
    int nboxes = 0;
    TangleBox* boxes = tangle_boxes_hook ? tangle_boxes_hook(&nboxes) : nullptr;
    // walk_strands adds into the centres, so values left from the placement must be zeroed first.
    for (int k = 0; k < nboxes; ++k)
        boxes[k] = TangleBox{0, Vector{0, 0, 0}};
    // Has to come while the old link is still in the arrays; the next lines empty them.
    undo_save();
    nbeads = 0;
    ncomps = 0;
    walk_strands(n, true, boxes, nboxes);
    // The beads are read from the tangles, so these can be freed only after the write walk.
    for (int k = 0; k < n; ++k)
        tangle_pop();
    relink_components();
    Vector high, low;
    knot_bounding_box(high, low);
    if (!placing_template)
        centre_link("");
    if (nboxes > 0) {
        Vector high2, low2, shift;
        knot_bounding_box(high2, low2);
        // How far centring moved the link, taken from its low corner before and after. The
        // averaged centres were summed from the old positions and need the same shift.
        sub_vector(shift, low2, low);
        for (int k = 0; k < nboxes; ++k)
            if (boxes[k].count) {
                mult_vector(boxes[k].centre, 1.0 / boxes[k].count, boxes[k].centre);
                add_vector(boxes[k].centre, boxes[k].centre, shift);
            }
    }
    if (params.auto_colour)
        set_hue_increment();
    params.locdirty = 1;
    params.dirty = 1;
    knot_changed();
    if (tangle_holders_clear_hook)
        tangle_holders_clear_hook();
    if (params.tgas) {
        mark_edges_by_length(params.tgvas);
        // An open component has no edge after its last bead, so that mark is removed before the
        // marked edges are split.
        for (int c = 0; c < ncomps; ++c)
            if (!comps[c].closed && comps[c].last >= comps[c].first)
                bead_marks()[comps[c].last] = 0;
        split_marked_edges();
    }
    if (params.tgfuzz > 0)
        jitter_link(1, params.tgfuzz);
    return 1;
}

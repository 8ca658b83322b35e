// The clearance test that keeps the link from passing through itself, the
// bead slide that bead deletion relies on, and two small bead measurements.
#pragma once
#include "knot/arena.h"
#include "knot/vector.h"

constexpr int SELFAVOID_FLAGS = 6;
// Component c is tested against its own edges only while
// selfavoid_flags[c mod 6] is set; other components are always tested.
extern int selfavoid_flags[SELFAVOID_FLAGS];

// Redraws the view after each step of a slide while `animal` is set; start-up
// points it at the view's drawing, nothing until then.
extern void (*slide_redraw_hook)();

// May bead a of component c move to p, given its neighbour b? True when the
// segment from p to bead b keeps the distance `close` from every other edge.
bool move_keeps_clearance(const Vector& p, int a, int b, int c);
// The same test against every edge of the link, whatever the grid.
bool move_keeps_clearance_all_segments(const Vector& p, int a, int b, int c);
// While a pass of moves runs, the clearance test looks up nearby edges in a
// grid of cells instead of testing every edge; it accepts and refuses the
// same moves. Every bead moved meanwhile is reported so the grid follows it;
// a change of the bead or component count, of the arrays or of `close`
// drops the grid until the pass ends. Begins nest.
void clearance_grid_begin();
void clearance_grid_moved(int bead);
void clearance_grid_end();
// True while the grid answers the clearance test.
bool clearance_grid_active();
// The grid's answer (1 clear, 0 not) for move_keeps_clearance; -1 when the
// grid cannot answer it and every edge must be tested.
int clearance_grid_query(const Vector& p, int a, int b, int c);

// Every bead, where it stands, keeps its edges clear of the rest of the link.
bool configuration_is_safe();

// The order in which moves and configurations are tested: component by
// component, a closed one bead by bead with its next and previous bead; an
// open one its first bead with its next, its last with its previous, then
// its inner beads with both. A bead alone comes with -1 for both. The walk
// ends when visit returns false, and says whether it went through.
template <class Visit>
bool walk_beads_in_clearance_order(Visit&& visit)
{
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last < k.first)
            continue;
        if (k.closed) {
            for (int b = k.first; b <= k.last; ++b)
                if (!visit(b, c, next_bead[b], prev_bead[b]))
                    return false;
            continue;
        }
        if (k.last == k.first) {
            if (!visit(k.first, c, -1, -1))
                return false;
            continue;
        }
        if (!visit(k.first, c, next_bead[k.first], -1) || !visit(k.last, c, prev_bead[k.last], -1))
            return false;
        for (int b = k.first + 1; b < k.last; ++b)
            if (!visit(b, c, next_bead[b], prev_bead[b]))
                return false;
    }
    return true;
}

// Slides the bead toward the midpoint of its neighbours in steps of `max-dr`,
// each step tested, and tests the midpoint itself. True when every test
// passed (the bead is left at its last step); false with the bead back where
// it was.
bool slide_bead_to_midpoint(int bead, int c);

// Degrees between the edges from the bead to its next and to its previous
// bead: 180 for a straight chain.
double bead_bend_angle(int bead);
// "F<n>", "L<n>" or "M<n>" (either case) names the first, last or middle bead
// of component n; any other word leaves bead as it is. False, after the
// message, for a component number outside the link.
bool parse_bead_designator(int& bead, const char* word);

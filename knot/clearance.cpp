// The clearance test that keeps the link from passing through itself, the
// bead slide that bead deletion relies on, and two small bead measurements.
#include "knot/clearance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "knot/arena.h"
#include "knot/kernels.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

int selfavoid_flags[SELFAVOID_FLAGS] = {1, 1, 1, 1, 1, 1};

static void no_redraw() {}

void (*slide_redraw_hook)() = no_redraw;

bool move_keeps_clearance(const Vector& p, int a, int b, int c)
{
    // The grid's 0 or 1 is final; only -1, when no grid runs or it cannot answer, leads to the
    // full test.
    int answer = clearance_grid_query(p, a, b, c);
    if (answer >= 0)
        return answer != 0;
    return move_keeps_clearance_all_segments(p, a, b, c);
}

bool move_keeps_clearance_all_segments(const Vector& p, int a, int b, int c)
{
    const Vector& q = beads[b];
    double close = params.close;
    for (int k = 0; k < ncomps; ++k) {
        const Component& comp = comps[k];
        if (comp.last < comp.first)
            continue;
        bool own = k == c;
        // The double remainder keeps the index within 0 to 5 for a negative c too: -1 gives 5.
        if (own && !selfavoid_flags[((c % SELFAVOID_FLAGS) + SELFAVOID_FLAGS) % SELFAVOID_FLAGS])
            continue;
        // An open component's last bead starts no edge, so the walk stops at the bead before it; a
        // closed one's last bead starts the edge that closes the ring.
        int end = comp.closed ? comp.last : prev_bead[comp.last];
        if (!comp.closed && comp.last == comp.first)
            continue;  // one open bead has no edge
        for (int i = comp.first; i <= end; ++i) {
            int j = next_bead[i];
            // Edges at b share an end with the tested segment, so their distance would be 0, and
            // edges at a change with the move. The edge to a's other neighbour thus goes untested
            // here, which is why slide_bead_to_midpoint asks once for each neighbour.
            if (own && (i == a || i == b || j == a || j == b))
                continue;
            Vector e, f;
            if (segment_distance_boxed(p, q, beads[i], beads[j], e, f) < close)
                return false;
        }
    }
    return true;
}

bool slide_bead_to_midpoint(int bead, int c)
{
    Vector saved = beads[bead];
    int next = next_bead[bead], prev = prev_bead[bead];
    Vector m;
    midpoint_vector(m, beads[prev], beads[next]);
    double length = distance_vector(beads[bead], m);
    double max_dr = params.max_dr;
    // The steps stop short of the midpoint, which is tested last; a step of
    // no length would never arrive.
    if (max_dr > 0 && length > 0) {
        Vector step;
        sub_vector(step, m, beads[bead]);
        mult_vector(step, max_dr / length, step);
        // With length 1 and max_dr 0.25 the bead stops at 0.25, 0.5 and 0.75; k = 4 fails the
        // strict comparison.
        for (long k = 1; k * max_dr < length; ++k) {
            params.locdirty = 1;
            params.dirty = 1;
            add_vector(beads[bead], beads[bead], step);
            if (!move_keeps_clearance(beads[bead], bead, next, c) ||
                !move_keeps_clearance(beads[bead], bead, prev, c)) {
                beads[bead] = saved;
                return false;
            }
            if (params.animal)
                slide_redraw_hook();
        }
    }
    if (move_keeps_clearance(m, bead, next, c) && move_keeps_clearance(m, bead, prev, c))
        return true;
    beads[bead] = saved;
    return false;
}

double bead_bend_angle(int bead)
{
    Vector to_next, to_prev;
    sub_vector(to_next, beads[next_bead[bead]], beads[bead]);
    sub_vector(to_prev, beads[prev_bead[bead]], beads[bead]);
    normalize_vector(to_next, to_next);
    normalize_vector(to_prev, to_prev);
    // Rounding can carry the product of two unit vectors just past 1 or -1, where acos gives NaN.
    double cosine = std::clamp(dot_vector(to_next, to_prev), -1.0, 1.0);
    return std::acos(cosine) * 57.29577951308232;
}

bool parse_bead_designator(int& bead, const char* word)
{
    if (!word || !word[0] || !isdigit((unsigned char)word[1]))
        return true;
    char letter = (char)toupper((unsigned char)word[0]);
    if (letter != 'F' && letter != 'L' && letter != 'M')
        return true;
    // The digit test above rules out a sign; a number too large for long comes back as LONG_MAX
    // and fails the range test. Text after the digits is ignored.
    long n = strtol(word + 1, nullptr, 10);
    if (n < 0 || n >= ncomps) {
        print_error("!bad value (%d) for component number", (int)std::clamp<long>(n, -2147483647, 2147483647));
        return false;
    }
    const Component& comp = comps[n];
    // The middle rounds down: beads 10 to 15 give 12.
    bead = letter == 'F' ? comp.first : letter == 'L' ? comp.last : (comp.first + comp.last) / 2;
    return true;
}

bool configuration_is_safe()
{
    clearance_grid_begin();
    // A bead alone has no edge to test.
    bool safe = walk_beads_in_clearance_order([](int b, int c, int n1, int n2) {
        return n1 < 0 || (move_keeps_clearance(beads[b], b, n1, c) &&
                          (n2 < 0 || move_keeps_clearance(beads[b], b, n2, c)));
    });
    // Reached even when a bead fails and the walk stops early: begins nest, and one left unmatched
    // would keep later passes from building a fresh grid.
    clearance_grid_end();
    return safe;
}

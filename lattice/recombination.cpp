// Recombination on the lattice knot: the site scan with its site-to-edge
// table, the table of collected pairs, and split, join and inversion.
#include "lattice/recombination.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lattice/bfacf_command.h"
#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "runtime/messages.h"
#include "runtime/random.h"

// Finds pairs of edges on opposite sides of a unit square in a lattice knot and changes how the
// rings run through them. A scan enters the edges of closed components into a table indexed by
// start site, looks across from each edge and hands every accepted pair to a callback. One such
// callback fills a file-wide pair table, from which the random move draws one entry. Reconnection
// swaps links between the two edges, or reverses the stretch between them when they are parallel.
// Edge starts never move here, so only links, increments, directions and component data are
// rebuilt.
constexpr int RING_STEP_LIMIT = 16008;

// More steps than this round a ring means its links are broken.
static int ring_step_limit(const LatticeKnot* clk)
{
    return clk && clk->nedges > RING_STEP_LIMIT ? clk->nedges : RING_STEP_LIMIT;
}

static bool closed(const LatticeComponent* comp)
{
    return !(comp->flags & LATTICE_OPEN_CHAIN) && comp->nedges > 0 && comp->first;
}

// Walks backward and forward from a at the same pace, so the first hit is the shorter way round.
// In a ring of 10, an edge 7 steps ahead is met after 3 steps back.
int clk_arc_separation(const LatticeEdge* a, const LatticeEdge* b)
{
    if (!a || !b || a->component != b->component)
        return RECOMBO_NO_SEPARATION;
    const LatticeEdge* back = a;
    const LatticeEdge* ahead = a;
    int n = a->component->nedges;
    for (int steps = 0; steps <= n; ++steps) {
        if (back == b || ahead == b)
            return steps;
        back = back->prev;
        ahead = ahead->next;
    }
    return RECOMBO_NO_SEPARATION;  // b is not in a's ring
}

// ---- the site scan ----

static bool inside(const IntVector& p)
{
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x < lattice_x && p.y < lattice_y && p.z < lattice_z;
}

// The table holds pool slot plus one, so that 0 can mean "no edge starts here". Clearing walks the
// same edges instead of the whole lattice, so starts and links must not change between the two
// calls, or stale entries would survive into the next scan.
static void mark_site_edges(LatticeKnot* clk, bool on)
{
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        if (!closed(comp))
            continue;
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            clk->site_edges[site_index(e->start)] = on ? e->locpool + 1 : 0;
            if (on)
                e->pinned = 0;
        }
    }
}

// The partner of e across the square towards d, or null.
static LatticeEdge* site_partner(LatticeKnot* clk, LatticeEdge* e, int d)
{
    IntVector q;
    add_int_vector(q, e->start, unit_step[d]);
    if (!inside(q))
        return nullptr;
    int v = clk->site_edges[site_index(q)];
    if (v == 0)
        return nullptr;
    // A value outside 1..poolsize cannot have come from mark_site_edges, and using it would index
    // past the pool, so the program stops instead.
    if (v < 1 || v > clk->poolsize) {
        printf("bad value: %d\n", v);
        fflush(stdout);
        exit(22);
    }
    LatticeEdge* f = clk->pool[v - 1];
    LatticeEdge* c;
    // In direct mode the partner runs against e. With e from (0,0,0) to (1,0,0) and d giving
    // (0,1,0), q is (0,1,0) and the edge ending there must come from (1,1,0). Otherwise the
    // partner starts at q and runs the same way as e.
    if (recombo_direct) {
        c = f->prev;  // ends at q
        if (recombo_limiting && c->component == e->component && clk->ncomps > 1)
            return nullptr;
        if (c->direction < 0 || !is_opposite[e->direction][c->direction])
            return nullptr;
    } else {
        c = f;
        if (c->direction != e->direction)
            return nullptr;
    }
    // The square is seen from both of its edges; keeping only the view from the larger id reports
    // the pair once.
    if (c->id >= e->id)
        return nullptr;
    // Two components give RECOMBO_NO_SEPARATION, which passes when no maximum is set and fails
    // against any smaller maximum. A recombo_max_distance of 0 therefore means no limit, not
    // distance 0.
    int separation = clk_arc_separation(e, c);
    int most = recombo_max_distance ? recombo_max_distance : RECOMBO_NO_SEPARATION;
    if (separation > most || separation < recombo_min_distance)
        return nullptr;
    // A single edge joins the two here. Swapping links across it would close that edge and one of
    // the pair into a ring of two edges; perform_recombination refuses the same case.
    if (e->next == c->prev || e->prev == c->next)
        return nullptr;
    return c;
}

int recombo_scan_sites(LatticeKnot* clk, RecomboSiteCallback callback)
{
    if (!clk || !clk->first)
        return 0;
    // Allocated at the first scan and kept with the knot. The zeroed memory already reads as "no
    // edges", the state every completed scan leaves behind.
    if (!clk->site_edges) {
        clk->site_edges = (int32_t*)calloc(lattice_xyz, sizeof(int32_t));
        if (!clk->site_edges) {
            print_error("!can't get memory for the lattice engine");
            return 0;
        }
    }
    mark_site_edges(clk, true);
    int count = 0;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        if (!closed(comp))
            continue;
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            if (e->direction < 0 || e->direction >= LATTICE_DIRECTIONS)
                continue;
            for (int d : perpendicular_directions[e->direction]) {
                LatticeEdge* c = site_partner(clk, e, d);
                if (!c)
                    continue;
                // A null callback makes this a pure count. A callback must leave the links alone,
                // because both this loop and the clearing pass still follow them.
                if (callback)
                    callback(e, c);
                ++count;
            }
        }
    }
    mark_site_edges(clk, false);
    return count;
}

// ---- the pair table ----

namespace {
struct RecomboPair {
    LatticeEdge* ep1;
    LatticeEdge* ep2;
};
}  // namespace

static RecomboPair* recombo_pairs = nullptr;
static int recombo_pair_index = 0;
static int recombo_max = 0;

// Appends one pair to a table that is kept between scans and only grows. A null edge is reported
// and skipped, while a pair made of one edge twice is fatal.
void recombo_record_pair(const LatticeEdge* ep1, const LatticeEdge* ep2)
{
    const char* which = !ep1 ? "ep1" : !ep2 ? "ep2" : nullptr;
    if (which) {
        print_error("!recombo_record_pair(): %s NULL POINTER!", which);
        fprintf(stderr, " *** recombo_record_pair(): %s NULL POINTER! recombo_max = %d, recombo_pair_index = %d",
                which, recombo_max, recombo_pair_index);
        return;
    }
    if (ep1 == ep2)
        clk_fatal("recombo_record_pair()");
    if (recombo_pair_index >= recombo_max) {
        // Grows by 40 percent plus 108, so an empty table gets 108 slots, and a full one of 108
        // gets 151 + 108 = 259. The constant term lets growth start from zero.
        int capacity = recombo_pair_index * 140 / 100 + 108;
        RecomboPair* grown = (RecomboPair*)calloc((size_t)capacity, sizeof(RecomboPair));
        // The old table is still in place at this point, so a failed allocation loses only the new
        // pair. The count then falls behind the number the scan returns.
        if (!grown) {
            print_error("!can't get memory for the lattice engine");
            return;
        }
        if (recombo_pairs) {
            memcpy(grown, recombo_pairs, (size_t)recombo_pair_index * sizeof(RecomboPair));
            free(recombo_pairs);
            fprintf(stderr, "recombo_record_pair(): %d\n", capacity);
        }
        recombo_pairs = grown;
        recombo_max = capacity;
    }
    // The scan hands out pool edges, which the pair table reconnects later.
    recombo_pairs[recombo_pair_index++] = {const_cast<LatticeEdge*>(ep1), const_cast<LatticeEdge*>(ep2)};
}

int recombo_pair_count()
{
    return recombo_pair_index;
}

int recombo_pair_capacity()
{
    return recombo_max;
}

// Any index outside the recorded pairs gives null, and any nonzero which selects ep2. The edges
// belong to the knot's pool, not to this table.
LatticeEdge* recombo_pair_edge(int index, int which)
{
    if (index < 0 || index >= recombo_pair_index)
        return nullptr;
    return which ? recombo_pairs[index].ep2 : recombo_pairs[index].ep1;
}

int perform_random_recombination(LatticeKnot* clk)
{
    // Only the count is reset and the memory is reused. Without this, pairs from an earlier scan,
    // whose edges may since have been reconnected, could be drawn.
    recombo_pair_index = 0;
    int n = recombo_scan_sites(clk, recombo_record_pair);
    if (n <= 0)
        return 0;
    int k = rand_integer(0, n);
    // The last test matters when the table could not grow: n counts every pair found, but only the
    // first recombo_pair_index of them were stored.
    if (k < 0 || k >= n || k >= recombo_pair_index) {
        print_error("!bad selection!");
        fprintf(stderr, "pair = %d, numb = %d\n", k, n);
        return 0;
    }
    // The outcome of the reconnection is not looked at, so n comes back even when the chosen pair
    // is refused.
    perform_recombination(clk, recombo_pairs[k].ep1, recombo_pairs[k].ep2);
    return n;
}

// ---- reconnection ----

void clk_set_edge_increment(LatticeEdge* e)
{
    // Reads the next edge's start, so the link to that edge must already be set.
    sub_int_vector(e->increment, e->next->start, e->start);
    e->direction = direction_of_increment(e->increment);
}

static int ring_length(const LatticeKnot* clk, const LatticeEdge* e)
{
    int n = 1;
    // Being above the size of the whole knot, this limit is passed only by a walk that never
    // returns to e, as when a link leads into a loop that leaves e out.
    int limit = ring_step_limit(clk) + clk->nedges;
    for (const LatticeEdge* x = e->next; x != e; x = x->next)
        if (++n > limit)
            clk_fatal("infinite loop in ring");
    return n;
}

// Indexes in list order, and every edge's component from its ring.
static void renumber_components(LatticeKnot* clk)
{
    int index = 0;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        comp->index = index++;
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            e->component = comp;
    }
}

static void set_ring(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* first)
{
    comp->first = first;
    comp->last = first->prev;
    comp->nedges = ring_length(clk, first);
}

// Bond exclusion keeps a byte per bond in use: reconnected edges take the
// knot's bonds out before and put them back after.
static void mark_bonds(LatticeKnot* clk, uint8_t value)
{
    if (clk->bonds)
        clk_mark_all_bonds(clk, value);
}

int perform_recombination(LatticeKnot* clk, LatticeEdge* ep1, LatticeEdge* ep2)
{
    if (!ep1 || !ep2) {
        print_error("!perform_recombination (): null pointer");
        fprintf(stderr, " *** perform_recombination (): null pointer");
        if (!ep1)
            fprintf(stderr, "ep1 is null ");
        if (!ep2)
            fprintf(stderr, "ep2 is null ");
        fflush(stderr);
        return 0;
    }
    if (ep1->next == ep2->prev || ep1->prev == ep2->next)
        return 0;
    if (ep1->direction == ep2->direction)
        return perform_recombination_inverted(clk, ep1, ep2);
    if (ep1->direction < 0 || ep2->direction < 0 || !is_opposite[ep1->direction][ep2->direction])
        clk_fatal("edges are not anti-parallel as expected!");
    // The end of ep1 must be next to the start of ep2. With ep1 from (0,0,0) to (1,0,0) and ep2
    // from (1,1,0) to (0,1,0), the difference is (0,1,0); afterwards ep1 leads to (0,1,0) and ep2
    // to (1,0,0), both unit steps.
    IntVector across;
    sub_int_vector(across, ep2->start, ep1->next->start);
    if (!is_unit_step(across))
        clk_fatal("invalid increment found!");
    LatticeComponent* comp1 = ep1->component;
    LatticeComponent* comp2 = ep2->component;
    bool split = comp1 == comp2;
    if (split && (comp1->nedges < 5 || (recombo_limiting && clk->ncomps > 1)))
        return 0;
    LatticeComponent* made = nullptr;
    // The new component is allocated before any link changes, so running out of memory leaves the
    // knot as it was.
    if (split) {
        made = (LatticeComponent*)malloc(sizeof(LatticeComponent));
        if (!made) {
            print_error("!can't get memory for the lattice engine");
            return 0;
        }
    }
    mark_bonds(clk, 0);
    LatticeEdge* a = ep1->next;
    LatticeEdge* b = ep2->next;
    // Exchanging the two successors is the whole move: within one ring it cuts off a second ring,
    // and across two rings it merges them.
    ep1->next = b;
    ep2->next = a;
    a->prev = ep2;
    b->prev = ep1;
    clk_set_edge_increment(ep1);
    clk_set_edge_increment(ep2);
    if (split) {
        *made = *comp1;
        set_ring(clk, comp1, ep1);
        set_ring(clk, made, ep2);
        made->next = nullptr;
        made->prev = clk->last;
        clk->last->next = made;
        clk->last = made;
        ++clk->ncomps;
    } else {
        // After the swap, ep1's ring runs through the edges of both components, so comp1 takes
        // them all and comp2 leaves the list before it is freed.
        set_ring(clk, comp1, ep1);
        if (comp2->prev)
            comp2->prev->next = comp2->next;
        else
            clk->first = comp2->next;
        if (comp2->next)
            comp2->next->prev = comp2->prev;
        else
            clk->last = comp2->prev;
        free(comp2);
        --clk->ncomps;
    }
    // Until this runs, edges of the new ring still name comp1 after a split, and edges of a joined
    // ring may name the freed comp2. It relies on the counts set_ring has just stored.
    renumber_components(clk);
    mark_bonds(clk, 1);
    return 1;
}

int perform_recombination_inverted(LatticeKnot* clk, LatticeEdge* ep1, LatticeEdge* ep2)
{
    if (ep1->component != ep2->component)
        return 0;
    IntVector across;
    sub_int_vector(across, ep1->start, ep2->start);
    if (!is_unit_step(across))
        clk_fatal("impossible situation perform_recombination_inverted () A");
    if (ep2 == ep1->next || ep2 == ep1->prev)
        clk_fatal("impossible situation perform_recombination_inverted () B");
    int limit = ring_step_limit(clk);
    mark_bonds(clk, 0);
    // The ring runs ep1, a, a2 ... c, ep2, b and becomes ep1, ep2, c ... a2, a, b. These
    // neighbours are read first because relinking overwrites the pointers that lead to them.
    LatticeEdge* a = ep1->next;
    LatticeEdge* a2 = a->next;
    LatticeEdge* c = ep2->prev;
    LatticeEdge* b = ep2->next;
    LatticeEdge* y = a;
    int steps = 0;
    // Turns round every edge from a2 to c. The former successor is saved before next is
    // overwritten, since it is the only way onward; ep1, ep2, a and b are joined up afterwards.
    for (LatticeEdge* x = a2; x != ep2;) {
        if (++steps > limit)
            clk_fatal("infinite loop A");
        LatticeEdge* former_next = x->next;
        x->next = y;
        x->prev = former_next;
        y = x;
        x = former_next;
    }
    ep1->next = ep2;
    ep2->prev = ep1;
    ep2->next = c;
    a->prev = a2;
    a->next = b;
    b->prev = a;
    steps = 0;
    // A reversed edge keeps its start but now leads to its former predecessor, so every increment
    // from ep1 to a has to be worked out again. The edges from b onward are unaffected.
    for (LatticeEdge* x = ep1; x != b; x = x->next) {
        if (++steps > limit)
            clk_fatal("infinite loop B");
        clk_set_edge_increment(x);
        if (x->direction < 0)
            clk_fatal("invalid increment detected");
    }
    // The reversed stretch may hold the first edge; last stays its ring
    // predecessor.
    LatticeComponent* comp = ep1->component;
    comp->last = comp->first->prev;
    mark_bonds(clk, 1);
    int code = clk_consistency_code(clk);
    if (code != 0) {
        fprintf(stderr, "fails at %s with code %d\n", "end of perform_recombination_inverted()", code);
        exit(102);
    }
    return 1;
}

// BFACF moves (+2, 0, -2), with and without bond exclusion, and the steps
// of the BFACF family, KJC and the corner flips.
#include "lattice/clk_moves.h"

#include <cmath>

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_sites.h"
#include "runtime/random.h"

// Changes a lattice chain by local moves that keep it connected: a +2 pushes an edge sideways, a 0
// flips a corner, a -2 flattens a U. A BFACF step draws an active edge, classifies it by its
// neighbours, compares a random number with thresholds and tries one move. Refusals come before
// any link is touched, so a refused move keeps the chain's shape, though a +2 may have recentred
// the knot. Links, pool order, site marks, edge counts and, in the bond-excluding forms, bond
// marks have to change together.
double (*clk_site_energy_hook)(const LatticeKnot*, const IntVector&, const LatticeEdge*, const LatticeEdge*) = nullptr;
double (*clk_pair_energy_hook)(const IntVector&, const IntVector&) = nullptr;

// Draws of a valid +2 direction before the step gives up; every shape that
// draws one has at least two of four, so the bound is never met in practice.
constexpr int VALID_DIRECTION_DRAWS = 64;

static double site_energy(const LatticeKnot* clk, const IntVector& site, const LatticeEdge* from, const LatticeEdge* to)
{
    return clk_site_energy_hook ? clk_site_energy_hook(clk, site, from, to) : 0.0;
}

static double pair_energy(const IntVector& a, const IntVector& b)
{
    return clk_pair_energy_hook ? clk_pair_energy_hook(a, b) : 0.0;
}

// Metropolis: a rise in energy passes with chance exp(-rise); the draw is
// made only when the energy rises.
static bool energy_allows(double e_old, double e_new)
{
    return e_new <= e_old || rand_uniform() <= std::exp(e_old - e_new);
}

static inline uint8_t& site_at(LatticeKnot* clk, const IntVector& p)
{
    return clk->sites[site_index(p)];
}

static inline IntVector plus(const IntVector& a, const IntVector& b)
{
    return IntVector{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Links two free edges around e, pushed along d; no checks.
static void insert_u(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d)
{
    // Edges in use fill pool slots 0 to nedges - 1, so the next two are free; the caller must have
    // made sure that they exist.
    LatticeEdge* left = clk->pool[clk->nedges];
    LatticeEdge* right = clk->pool[clk->nedges + 1];
    left->component = right->component = comp;
    left->pinned = right->pinned = 0;
    LatticeEdge* before = e->prev;
    LatticeEdge* after = e->next;
    before->next = left;
    left->prev = before;
    left->next = e;
    e->prev = left;
    e->next = right;
    right->prev = e;
    right->next = after;
    after->prev = right;
    left->increment = step;
    left->direction = d;
    right->direction = opposite_direction[d];
    right->increment = unit_step[right->direction];
    comp->nedges += 2;
    clk->nedges += 2;
    // Starts are rebuilt in chain order, each from the edge before. For e from (0,0,0) along +x
    // pushed along +y, left starts at (0,0,0), e at (0,1,0) and right at (1,1,0).
    left->start = plus(before->start, before->increment);
    e->start = plus(left->start, left->increment);
    right->start = plus(e->start, e->increment);
    site_at(clk, e->start) = 1;
    site_at(clk, right->start) = 1;
}

template <bool X>
static bool move_plus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d)
{
    if (clk->nedges > clk->poolsize - 3)
        return false;
    if (comp->nedges > comp->max_nedges)
        return false;
    if (e->pinned)  // its start would move
        return false;
    IntVector A = plus(e->start, step);
    if (clk_hits_wall(clk, d, A)) {
        if (!clk->recentre)
            return false;
        // Bond marks belong to lattice positions, so they are lifted before the shift and set
        // again afterwards, even if recentring fails.
        if (X)
            clk_mark_all_bonds(clk, 0);
        int failed = clk_recentre(clk);
        if (X)
            clk_mark_all_bonds(clk, 1);
        if (failed)
            return false;
        A = plus(e->start, step);
        if (clk_hits_wall(clk, d, A))
            return false;
    }
    if (site_at(clk, A) == 1)
        return false;
    // B gets no wall test of its own: it is A moved along e, which is perpendicular to d, so both
    // have the same coordinate in the push direction.
    IntVector B = plus(e->next->start, step);
    if (site_at(clk, B) == 1)
        return false;
    if (X && (clk_bond_taken(clk, e->start, d) || clk_bond_taken(clk, A, e->direction) ||
              clk_bond_taken(clk, B, opposite_direction[d])))
        return false;
    if (clk->energy) {
        // Both sites are new, so the old energy is 0.0 and the sum is the whole rise: 0.7 passes
        // with chance exp(-0.7), about 0.50.
        double e_new = site_energy(clk, A, e, e->next) + site_energy(clk, B, e, e->next) + pair_energy(A, B);
        if (!energy_allows(0.0, e_new))
            return false;
    }
    // e's old bond has to be cleared before insert_u moves its start; afterwards the mark would be
    // looked up at the new place.
    if (X)
        clk_mark_bond(clk, e, 0);
    insert_u(clk, comp, e, step, d);
    if (X) {
        clk_mark_bond(clk, e->prev, 1);
        clk_mark_bond(clk, e, 1);
        clk_mark_bond(clk, e->next, 1);
    }
    return true;
}

template <bool X>
static bool move_zero(LatticeKnot* clk, LatticeEdge* e)
{
    LatticeEdge* n = e->next;
    if (e->pinned || n->pinned)
        return false;
    // C is the fourth corner of the square spanned by e and n. With e from (0,0,0) along +x and n
    // along +y, the corner moves from (1,0,0) to (0,1,0) while both ends stay put.
    IntVector C = plus(e->start, n->increment);
    if (site_at(clk, C) == 1)  // also the collinear case: C is n's start
        return false;
    if (X && (clk_bond_taken(clk, e->start, n->direction) || clk_bond_taken(clk, C, e->direction)))
        return false;
    if (clk->energy) {
        LatticeEdge* far = n->next;
        if (!energy_allows(site_energy(clk, n->start, e, far), site_energy(clk, C, e, far)))
            return false;
    }
    if (X) {
        clk_mark_bond(clk, e, 0);
        clk_mark_bond(clk, n, 0);
    }
    IntVector increment = e->increment;
    int direction = e->direction;
    e->increment = n->increment;
    e->direction = n->direction;
    n->increment = increment;
    n->direction = direction;
    site_at(clk, n->start) = 0;
    n->start = plus(e->start, e->increment);
    site_at(clk, C) = 1;
    if (X) {
        clk_mark_bond(clk, e, 1);
        clk_mark_bond(clk, n, 1);
    }
    return true;
}

template <bool X>
static bool move_minus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    // A ring of four edges would collapse into two edges doubling back on each other, so the
    // shortest ring that can shrink has six.
    if (comp->nedges < 5 || comp->nedges < comp->min_nedges)
        return false;
    // The caller must have found e to be the middle of a U; that p and n are opposite is not
    // tested here.
    LatticeEdge* p = e->prev;
    LatticeEdge* n = e->next;
    if (n->pinned || p->pinned || e->pinned)  // e's start moves too
        return false;
    if (clk->energy) {
        LatticeEdge* far = n->next;
        double e_old = site_energy(clk, e->start, p, far) + site_energy(clk, n->start, p, far) +
                       pair_energy(e->start, n->start);
        if (!energy_allows(e_old, 0.0))
            return false;
    }
    if (X && clk_bond_taken(clk, p->start, e->direction))
        return false;
    // Sites and bonds are cleared while e, p and n still hold their old starts, before the
    // unlinking and the new e->start.
    site_at(clk, e->start) = 0;
    site_at(clk, n->start) = 0;
    if (X) {
        clk_mark_bond(clk, p, 0);
        clk_mark_bond(clk, e, 0);
        clk_mark_bond(clk, n, 0);
    }
    clk_unlink_edge(clk, comp, p);
    clk_unlink_edge(clk, comp, n);
    e->start = plus(e->prev->start, e->prev->increment);
    if (X)
        clk_mark_bond(clk, e, 1);
    return true;
}

bool clk_move_plus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d)
{
    return move_plus2<false>(clk, comp, e, step, d);
}

bool clk_move_zero(LatticeKnot* clk, LatticeEdge* e)
{
    return move_zero<false>(clk, e);
}

bool clk_move_minus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    return move_minus2<false>(clk, comp, e);
}

bool clk_move_plus2_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, const IntVector& step, int d)
{
    return move_plus2<true>(clk, comp, e, step, d);
}

bool clk_move_zero_x(LatticeKnot* clk, LatticeEdge* e)
{
    return move_zero<true>(clk, e);
}

bool clk_move_minus2_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    return move_minus2<true>(clk, comp, e);
}

// For the steps prev, e, next: +x,+x,+y make an L, +y,+x,-y a U, and both +y,+x,+y and +y,+x,+z a
// crank. The L test relies on straight having been returned already.
EdgeShape clk_edge_shape(const LatticeEdge* e)
{
    int d = e->direction, dp = e->prev->direction, dn = e->next->direction;
    if (d == dp && d == dn)
        return EdgeShape::straight;
    if (is_perpendicular[d][dn] && is_opposite[dp][dn])
        return EdgeShape::U;
    if (d == dp || d == dn)
        return EdgeShape::L;
    return EdgeShape::crank;
}

// ---- the BFACF decision ----
namespace {
// Cumulative upper bounds for one number x, not separate chances: with p_minus2 at 0.885 and p_U
// at 1, a U tries to shrink for x below 0.885 and tries a +2 for the rest.
struct Thresholds {
    double p_zero, p_minus2, p_straight, p_L, p_U, p_crank0, p_crank;
};
}  // namespace

// A +2 move in a perpendicular direction that neither runs on along e.next
// nor doubles back along e.prev.
template <bool X>
static bool plus2_valid_direction(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    // Pushing along dn would land on e.next's end and pushing along back on e.prev's start, both
    // occupied. Redrawing shares the +2 chance evenly among the other directions.
    int d = e->direction, back = opposite_direction[e->prev->direction], dn = e->next->direction;
    for (int draw = 0; draw < VALID_DIRECTION_DRAWS; ++draw) {
        int dir = perpendicular_directions[d][rand_integer(0, 4)];
        if (dir != dn && dir != back)
            return move_plus2<X>(clk, comp, e, unit_step[dir], dir);
    }
    return false;
}

template <bool X>
static bool bfacf_decide(LatticeKnot* clk, LatticeEdge* e, double x, const Thresholds& t)
{
    LatticeComponent* comp = e->component;
    int d = e->direction;
    switch (clk_edge_shape(e)) {
    case EdgeShape::straight:
        if (x < t.p_straight) {
            int dir = perpendicular_directions[d][rand_integer(0, 4)];
            return move_plus2<X>(clk, comp, e, unit_step[dir], dir);
        }
        return false;
    case EdgeShape::U:
        if (x < t.p_minus2)
            return move_minus2<X>(clk, comp, e);
        if (x < t.p_U)
            return plus2_valid_direction<X>(clk, comp, e);
        return false;
    case EdgeShape::L:
        if (x < t.p_zero)
            return move_zero<X>(clk, d == e->prev->direction ? e : e->prev);
        if (x < t.p_L)
            return plus2_valid_direction<X>(clk, comp, e);
        return false;
    case EdgeShape::crank:
        // A crank has a corner at each end and x picks between them: with p_zero at 0.46 and
        // p_crank0 at 0.92, x = 0.3 tries the one at e's start and x = 0.7 the one at its end.
        if (x < t.p_crank0)
            return move_zero<X>(clk, x < t.p_zero ? e->prev : e);
        if (x < t.p_crank)
            return plus2_valid_direction<X>(clk, comp, e);
        return false;
    }
    return false;
}

static Thresholds component_thresholds(const LatticeComponent* c)
{
    return Thresholds{c->p_zero, c->p_minus2, c->p_straight, c->p_L, c->p_U, c->p_crank0, c->p_crank};
}

bool bfacf_try_edge(LatticeKnot* clk, LatticeEdge* e, double x)
{
    return bfacf_decide<false>(clk, e, x, component_thresholds(e->component));
}

bool bfacf_try_edge_q(LatticeKnot* clk, LatticeEdge* e, double x)
{
    // Each component length has a row of eight doubles, of which entry 0 is not read here; a
    // component of 10 edges uses entries 81 to 87.
    const double* row = clk->q_prob + 8 * e->component->nedges;
    return bfacf_decide<false>(clk, e, x, Thresholds{row[1], row[2], row[3], row[4], row[5], row[6], row[7]});
}

// The active edge a step works on, or null when every edge is frozen.
static inline LatticeEdge* draw_active_edge(LatticeKnot* clk)
{
    // The pool holds frozen edges first, then active ones, then free slots, so one draw from
    // nfrozen up to but not including nedges covers the active edges. An empty knot gives null as
    // well.
    if (clk->nfrozen == clk->nedges)
        return nullptr;
    return clk->pool[rand_integer(clk->nfrozen, clk->nedges)];
}

bool bfacf_step(LatticeKnot* clk)
{
    LatticeEdge* e = draw_active_edge(clk);
    if (!e)
        return false;
    double x = rand_uniform();
    return bfacf_try_edge(clk, e, x);
}

bool bfacf_step_q(LatticeKnot* clk)
{
    // The component's length picks the table row and cannot exceed the total, so this test also
    // bounds the row number.
    if (clk->nedges >= clk->q_prob_size)
        return false;
    LatticeEdge* e = draw_active_edge(clk);
    if (!e)
        return false;
    double x = rand_uniform();
    return bfacf_try_edge_q(clk, e, x);
}

bool bfacf_step_x(LatticeKnot* clk)
{
    if (!clk->bonds)
        return false;
    LatticeEdge* e = draw_active_edge(clk);
    if (!e)
        return false;
    double x = rand_uniform();
    return bfacf_decide<true>(clk, e, x, component_thresholds(e->component));
}

// ---- length-preserving steps ----
// Flips the corner at one end of e, chosen by a fair draw.
static bool flip_either_corner(LatticeKnot* clk, LatticeEdge* e)
{
    int d = e->direction;
    bool at_start = is_perpendicular[e->prev->direction][d];
    bool at_end = is_perpendicular[d][e->next->direction];
    if (!at_start && !at_end)
        return false;
    // The end is drawn before asking whether it has a corner, so with a single corner half of the
    // tries fail, and a corner's chance does not depend on the other end.
    if (rand_uniform() < 0.5)
        return at_start && clk_move_zero(clk, e->prev);
    return at_end && clk_move_zero(clk, e);
}

bool move0_step(LatticeKnot* clk)
{
    LatticeEdge* e = draw_active_edge(clk);
    if (!e)
        return false;
    rand_uniform();  // drawn as the BFACF step draws it; unused
    return flip_either_corner(clk, e);
}

// Puts the U of edges p, e, n back after a -2 move of e: p and n are the
// two edges that move left at the front of the free region.
static void put_back_u(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e, LatticeEdge* p, int dp,
                       bool p_frozen, LatticeEdge* n, bool n_frozen)
{
    // insert_u makes the first free slot the left edge, so p must lie there. It also clears
    // pinned, which loses nothing: the -2 would have refused a pinned p or n.
    if (clk->pool[clk->nedges] != p)
        clk_swap_slots(clk, clk->nedges, clk->nedges + 1);
    insert_u(clk, comp, e, unit_step[dp], dp);
    if (p_frozen)
        clk_freeze_edge(clk, p);
    if (n_frozen)
        clk_freeze_edge(clk, n);
}

bool clk_move_minus2_plus2(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    int d = e->direction, dp = e->prev->direction;
    LatticeEdge* p = e->prev;
    LatticeEdge* n = e->next;
    bool p_frozen = p->locpool < clk->nfrozen, n_frozen = n->locpool < clk->nfrozen;
    LatticeEdge* first = comp->first;
    LatticeEdge* last = comp->last;
    if (!clk_move_minus2(clk, comp, e))
        return false;
    // The new side is drawn from all four. If it is refused, the U's former side is tried under
    // the same checks and counts as success; if that fails too, put_back_u restores the U
    // unchecked. The edge count ends as it began in each case.
    int dir = perpendicular_directions[d][rand_integer(0, 4)];
    if (clk_move_plus2(clk, comp, e, unit_step[dir], dir))
        return true;
    if (clk_move_plus2(clk, comp, e, unit_step[dp], dp))
        return true;
    put_back_u(clk, comp, e, p, dp, p_frozen, n, n_frozen);
    comp->first = first;
    comp->last = last;
    return false;
}

bool kjc_step(LatticeKnot* clk)
{
    LatticeEdge* e = draw_active_edge(clk);
    if (!e)
        return false;
    rand_uniform();  // drawn as the BFACF step draws it; unused
    if (clk_edge_shape(e) != EdgeShape::U)
        return flip_either_corner(clk, e);
    if (e->component->nedges < 5)
        return false;
    return clk_move_minus2_plus2(clk, e->component, e);
}

bool clk_metropolis_reject(double a, double b)
{
    // The exact opposite of energy_allows(a, b): going from 1 to 2 is refused when the draw
    // exceeds exp(-1), about 0.37. No number is drawn unless b is greater.
    return a < b && std::exp(a - b) < rand_uniform();
}

bool clk_move_plus2_random(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    // One draw from all four sides: a side blocked by a neighbouring edge fails the move, where
    // clk_move_plus2_valid would draw again.
    int dir = perpendicular_directions[e->direction][rand_integer(0, 4)];
    return move_plus2<false>(clk, comp, e, unit_step[dir], dir);
}

bool clk_move_plus2_valid(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    return plus2_valid_direction<false>(clk, comp, e);
}

bool clk_move_plus2_random_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    int dir = perpendicular_directions[e->direction][rand_integer(0, 4)];
    return move_plus2<true>(clk, comp, e, unit_step[dir], dir);
}

bool clk_move_plus2_valid_x(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    return plus2_valid_direction<true>(clk, comp, e);
}

// ---- counting ----
// Calls f on every edge of every ring that has a successor along the chain
// (the last edge of an open chain has none).
template <class F>
static void for_each_joined_edge(const LatticeKnot* clk, F f)
{
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        bool open = comp->flags & LATTICE_OPEN_CHAIN;
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            if (!(open && e == comp->last))
                f(e);
    }
}

int count_plus2_options(const LatticeKnot* clk, const LatticeEdge* e)
{
    // Looks at directions and sites alone, not at walls, pins, pool room, energy or bonds, so a
    // counted move may still be refused. A straight edge gives at most 4, a crank at most 2.
    int d = e->direction, back = opposite_direction[e->prev->direction], dn = e->next->direction;
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        int dir = perpendicular_directions[d][k];
        if (dir == dn || dir == back)
            continue;
        const IntVector& step = unit_step[dir];
        if (clk->sites[site_index(plus(e->start, step))] == 0 && clk->sites[site_index(plus(e->next->start, step))] == 0)
            ++count;
    }
    return count;
}

void count_possible_moves(const LatticeKnot* clk, int* minus2, int* zero, int* plus2)
{
    *minus2 = *zero = *plus2 = 0;
    // Each edge of a unit square can go outward or to either side of its plane, 4 times 3 = 12.
    // The general count would also report four -2 moves, which move_minus2 refuses.
    if (clk->nedges == 4) {
        *plus2 = 12;
        return;
    }
    // The closing step of an open chain is no edge: nothing moves across it.
    for_each_joined_edge(clk, [&](const LatticeEdge* e) {
        *plus2 += count_plus2_options(clk, e);
        if (is_perpendicular[e->direction][e->next->direction]) {
            if (clk->sites[site_index(plus(e->start, e->next->increment))] == 0)
                ++*zero;
            const LatticeComponent* comp = e->component;
            bool open = comp->flags & LATTICE_OPEN_CHAIN;
            // Here e->next is the middle of the U. If it is the last edge of an open chain, the
            // second arm would lie across the gap.
            if (is_opposite[e->direction][e->next->next->direction] && !(open && e->next == comp->last))
                ++*minus2;
        }
    });
}

static bool corner_can_flip(const LatticeKnot* clk, const LatticeEdge* e)
{
    return is_perpendicular[e->direction][e->next->direction] &&
           clk->sites[site_index(plus(e->start, e->next->increment))] == 0;
}

bool clk_some_corner_can_flip(const LatticeKnot* clk)
{
    bool found = false;
    for_each_joined_edge(clk, [&](const LatticeEdge* e) { found = found || corner_can_flip(clk, e); });
    return found;
}

int clk_count_u(const LatticeKnot* clk)
{
    int count = 0;
    for_each_joined_edge(clk, [&](const LatticeEdge* e) {
        const LatticeComponent* comp = e->component;
        bool open = comp->flags & LATTICE_OPEN_CHAIN;
        // Here e itself is the middle, so an open chain's first edge is skipped: its e->prev lies
        // across the gap. A four-edge ring gives 4, although none of those U's can shrink.
        if (!(open && e == comp->first) && clk_edge_shape(e) == EdgeShape::U)
            ++count;
    });
    return count;
}

bool clk_has_u(const LatticeKnot* clk)
{
    return clk_count_u(clk) > 0;
}

int clk_count_corners(const LatticeKnot* clk)
{
    int count = 0;
    for_each_joined_edge(clk, [&](const LatticeEdge* e) { count += e->direction != e->next->direction; });
    return count;
}

double clk_available_moves()
{
    if (!clkp)
        return 0;
    int minus2, zero, plus2;
    count_possible_moves(clkp, &minus2, &zero, &plus2);
    // The cast comes first, so the sum is formed in double and cannot overflow int.
    return (double)minus2 + zero + plus2;
}

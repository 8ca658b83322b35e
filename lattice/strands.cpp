// Strand passage on the lattice knot: the clasp and parallel-site finders,
// their scans, the two random passes and the options that drive them.
#include "lattice/strands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "lattice/bfacf_command.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "lattice/clk_checks.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Finds places where strands of a lattice knot can pass each other, and makes the passes. Two
// finders test the shape around one edge and return its partner; shared loops apply them to every
// edge for counting and marking, or from random starting edges until one pass succeeds. A
// tight-clasp pass removes four edges, while a parallel-site pass adds ten from the free end of
// the pool. Both keep the site occupancy in step with the moved edges and take bonds out around
// the change. The command options at the end select scan, mark or pass for the loaded knot.
void (*clk_delete_marker_group_hook)(int group, bool text_too) = nullptr;
void (*bfacf_play_note_hook)(int note, int velocity) = nullptr;

constexpr int PASS_MIN_EDGES = 24;    // smaller knots never pass a strand
constexpr int PARSITE_NEW_EDGES = 10;

// ---- small geometry ----

static IntVector plus(const IntVector& p, int d, int times = 1)
{
    IntVector step;
    mult_int_vector(step, unit_step[d], times);
    IntVector q;
    add_int_vector(q, p, step);
    return q;
}

// Outside the lattice both this and empty() answer false, so neither can be replaced by the
// negation of the other.
static bool occupied(const LatticeKnot* clk, const IntVector& p)
{
    if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= lattice_x || p.y >= lattice_y || p.z >= lattice_z)
        return false;
    return clk->sites[site_index(p)] != 0;
}

// Outside the lattice counts as taken: nothing may be placed there.
static bool empty(const LatticeKnot* clk, const IntVector& p)
{
    if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= lattice_x || p.y >= lattice_y || p.z >= lattice_z)
        return false;
    return clk->sites[site_index(p)] == 0;
}

static bool valid(int d)
{
    return d >= 0 && d < LATTICE_DIRECTIONS;
}

// True when e continues its predecessor's direction, which puts e's start in the middle of a
// straight run of two edges. Both finders build on that middle site.
static bool straight(const LatticeEdge* e)
{
    return valid(e->direction) && e->direction == e->prev->direction;
}

static bool perpendicular(const LatticeEdge* a, const LatticeEdge* b)
{
    return valid(a->direction) && valid(b->direction) && is_perpendicular[a->direction][b->direction];
}

static bool anti_parallel(const LatticeEdge* a, const LatticeEdge* b)
{
    return valid(a->direction) && valid(b->direction) && is_opposite[a->direction][b->direction];
}

// The direction of the cross product of two perpendicular directions.
static int cross_direction(int a, int b)
{
    const IntVector& u = unit_step[a];
    const IntVector& v = unit_step[b];
    IntVector w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return direction_of_increment(w);
}

// The first edge in component and ring order that starts at p (lattice
// coordinates).
static LatticeEdge* edge_starting_at(const LatticeKnot* clk, const IntVector& p)
{
    IntVector at;
    sub_int_vector(at, p, clk->origin);
    return clk_find_edge(clk, at);
}

// ---- tight clasps ----

LatticeEdge* find_tclasp_partner(const LatticeKnot* clk, const LatticeEdge* e)
{
    if (!clk || !e)
        return nullptr;
    const LatticeEdge* p = e->prev;
    const LatticeEdge* x = e->next;
    if (!straight(e) || !perpendicular(x, e) || !anti_parallel(p->prev, x))
        return nullptr;
    const IntVector& m = e->start;
    IntVector mv = plus(m, x->direction);
    int w = cross_direction(e->direction, x->direction);
    // In that example these are (0,1,0), (0,0,1), (0,0,-1), (0,1,1) and (0,1,-1). Reading sites is
    // cheap and rejects most edges before the search for an edge; occupancy alone proves no hook,
    // so the shape of f is tested next.
    if (!occupied(clk, mv) || !occupied(clk, plus(m, w)) || !occupied(clk, plus(m, opposite_direction[w])) ||
        !occupied(clk, plus(mv, w)) || !occupied(clk, plus(mv, opposite_direction[w])))
        return nullptr;
    LatticeEdge* f = edge_starting_at(clk, mv);
    if (!f || !straight(f) || !perpendicular(f->next, f) || !anti_parallel(f->prev->prev, f->next))
        return nullptr;
    IntVector back;
    add_int_vector(back, f->start, f->next->increment);
    // The arms of f must point back towards m. Without this, a U-turn at the right site but
    // opening the other way would count as a clasp.
    return equal_int_vector(back, m) ? f : nullptr;
}

// Calls visit(e, partner) for every edge with a partner, in component and
// ring order; counts the calls that return true.
template <typename Visit>
static int scan_partners(const LatticeKnot* clk, LatticeEdge* (*partner)(const LatticeKnot*, const LatticeEdge*),
                         Visit visit)
{
    if (!clk)
        return 0;
    int count = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            if (const LatticeEdge* f = partner(clk, e))
                count += visit(e, f);
    }
    return count;
}

int scan_tclasp_sites(const LatticeKnot* clk, void (*callback)(const IntVector& a, const IntVector& b))
{
    // Each clasp once, from the edge with the larger id.
    return scan_partners(clk, find_tclasp_partner, [callback](const LatticeEdge* e, const LatticeEdge* f) {
        // The partner relation holds from both middle edges, so one of the two views is dropped.
        if (f->id >= e->id)
            return false;
        if (callback)
            callback(e->start, f->start);
        return true;
    });
}

static bool movable(const LatticeKnot* clk, const LatticeEdge* e)
{
    // Frozen edges fill the first nfrozen pool slots, so the slot number alone tells whether an
    // edge may move.
    return !e->pinned && e->locpool >= clk->nfrozen;
}

// The eight edges of a clasp the pass moves or removes are all free, and
// neither ring drops below four edges.
static bool clasp_may_pass(const LatticeKnot* clk, const LatticeEdge* e, const LatticeEdge* f)
{
    for (const LatticeEdge* middle : {e, f})
        if (!movable(clk, middle) || !movable(clk, middle->prev) || !movable(clk, middle->prev->prev) ||
            !movable(clk, middle->next))
            return false;
    // Each straightened U-turn loses two edges. A clasp within one component therefore needs at
    // least 8 edges there, and one between two components needs at least 6 in each.
    int loss_e = e->component == f->component ? 4 : 2;
    return e->component->nedges - loss_e >= 4 && f->component->nedges - 2 >= 4;
}

// Bond exclusion keeps a byte per bond in use: a change of many edges
// takes the knot's bonds out before and puts them back after.
static void mark_bonds(LatticeKnot* clk, uint8_t value)
{
    if (clk->bonds)
        clk_mark_all_bonds(clk, value);
}

// Moves the base of the U level with the ends of its arms and drops both arms. With the corners at
// (-1,0,0) and (1,0,0) and the arms along (0,1,0), the middle goes from (0,0,0) to (0,1,0). The
// increments of p and e stay valid because both shift sideways together.
static void straighten_u_turn(LatticeKnot* clk, LatticeEdge* e)
{
    LatticeEdge* p = e->prev;
    LatticeEdge* pp = p->prev;
    LatticeEdge* x = e->next;
    // Only the two corners are cleared. The old middle stays marked because the partner's middle
    // moves onto it, just as e's middle moves onto the partner's old site; one U-turn straightened
    // alone would leave the occupancy wrong.
    clk->sites[site_index(p->start)] = 0;
    clk->sites[site_index(x->start)] = 0;
    p->start = pp->start;
    add_int_vector(e->start, p->start, p->increment);
    clk_unlink_edge(clk, pp->component, pp);
    clk_unlink_edge(clk, x->component, x);
}

// In each component, from an edge a random number of steps after its
// first, tries every edge once round the ring; true at the first success.
template <typename Attempt>
static bool try_from_random_edges(LatticeKnot* clk, Attempt attempt)
{
    // Components are taken in list order; only the starting edge within each is random. An attempt
    // that returns false must have left the ring unchanged, and the loop ends at the first success
    // because n and the saved links may no longer hold.
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        int n = comp->nedges;
        LatticeEdge* e = comp->first;
        for (int k = rand_integer(0, n); k > 0; --k)
            e = e->next;
        for (int tried = 0; tried < n; ++tried) {
            LatticeEdge* next = e->next;  // read first: a pass relinks e
            if (attempt(comp, e))
                return true;
            e = next;
        }
    }
    return false;
}

bool tclasp_pass_random(LatticeKnot* clk)
{
    if (!clk || clk->nedges < PASS_MIN_EDGES)
        return false;
    return try_from_random_edges(clk, [clk](LatticeComponent*, LatticeEdge* e) {
        LatticeEdge* f = find_tclasp_partner(clk, e);
        if (!f || !clasp_may_pass(clk, e, f))
            return false;
        // All refusals come before this point, so bonds are taken out only for a pass that will be
        // completed.
        mark_bonds(clk, 0);
        straighten_u_turn(clk, e);
        straighten_u_turn(clk, f);
        mark_bonds(clk, 1);
        return true;
    });
}

// ---- parallel sites ----

// The exchange direction of e: away from the knot's origin across e.
static int exchange_direction(const LatticeKnot* clk, const LatticeEdge* e)
{
    switch (e->direction) {
    case 0:
    case 3: return e->start.x - clk->origin.x > 0 ? 1 : 2;
    case 1:
    case 2: return e->start.y - clk->origin.y > 0 ? 0 : 3;
    // Edges in any other direction, including 4 and 5, have no exchange direction and so never
    // take part in a parallel site.
    default: return -1;
    }
}

// Every site reached from `from` by the steps is empty.
static bool walk_is_empty(const LatticeKnot* clk, IntVector from, std::initializer_list<int> steps)
{
    // The starting site itself is not tested, as callers begin on a site the knot occupies. Each
    // step continues from the previous one.
    for (int d : steps) {
        from = plus(from, d);
        if (!empty(clk, from))
            return false;
    }
    return true;
}

// Write sites as (t, a, direction 4) counted from p, so e starts at (1,0,0) and the partner must
// start at (1,2,0). The first walk clears the lane between the strands: (0,1,0), (1,1,0), (2,1,0).
// The second goes over: (0,0,1), (1,0,1), (1,1,1), (1,2,1). The third returns on the other side:
// (1,2,-1), (1,1,-1), (1,0,-1), (2,0,-1).
LatticeEdge* find_parsite_partner(const LatticeKnot* clk, const LatticeEdge* e)
{
    if (!clk || !e || !straight(e))
        return nullptr;
    int t = e->direction;
    int a = exchange_direction(clk, e);
    if (a < 0)
        return nullptr;
    const IntVector& p = e->prev->start;
    IntVector far = plus(e->start, a, 2);
    if (!walk_is_empty(clk, p, {a, t, t}) || !walk_is_empty(clk, p, {4, t, a, a}) ||
        !walk_is_empty(clk, far, {5, opposite_direction[a], opposite_direction[a], t}))
        return nullptr;
    LatticeEdge* f = edge_starting_at(clk, far);
    return f && straight(f) && f->direction == t ? f : nullptr;
}

int scan_parsite_sites(const LatticeKnot* clk, void (*callback)(const LatticeEdge* e, const LatticeEdge* f))
{
    return scan_partners(clk, find_parsite_partner, [callback](const LatticeEdge* e, const LatticeEdge* f) {
        if (callback)
            callback(e, f);
        return true;
    });
}

// Wraps e's strand around the line of f and pushes f into the lane between them. comp must own
// both e and f, since all ten new edges are credited to it. Every false return comes before the
// first change.
bool bfacf_parsite_pass(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    LatticeEdge* f = find_parsite_partner(clk, e);
    if (!f)
        return false;
    // Ten new edges come from the free end of the pool, and a pass never
    // moves what is frozen or pinned.
    if (clk->poolsize - clk->nedges < PARSITE_NEW_EDGES)
        return false;
    for (const LatticeEdge* moved : {e, e->prev, f, f->prev})
        if (!movable(clk, moved))
            return false;
    // These checks restate what find_parsite_partner has just established: both edges are straight
    // and run the same way, and directions 4 and 5 have no exchange direction.
    if (!straight(e))
        clk_panic("bfacf_parsite_pass(): 1");
    if (f->direction != e->direction)
        clk_panic("bfacf_parsite_pass(): 2");
    if (!straight(f))
        clk_panic("bfacf_parsite_pass(): 3");
    if (e->direction == 5)
        clk_panic("bfacf_parsite_pass(): 5");
    if (e->direction == 4)
        clk_panic("bfacf_parsite_pass(): 4");
    print_edge_trace("ep", e);
    IntVector apart;
    sub_int_vector(apart, f->start, e->start);
    int b = -1;
    // Recovers the exchange direction from the two starts, which lie two sites apart: a difference
    // of (0,2,0) selects the direction whose unit step is (0,1,0).
    for (int d : {0, 1, 2, 3, 4, 5}) {
        IntVector twice;
        mult_int_vector(twice, unit_step[d], 2);
        if (equal_int_vector(twice, apart)) {
            b = d;
            break;
        }
    }
    if (b < 0) {
        fprintf(stderr, "\n\n *** bfacf_parsite_pass(): xchange_dir not found!\n");
        exit(934);
    }
    LatticeEdge* q[PARSITE_NEW_EDGES + 1];  // q[1] .. q[10]
    for (int k = 1; k <= PARSITE_NEW_EDGES; ++k) {
        // Edges in use fill the pool from slot 0, so with 40 edges q[1] is slot 40 and q[10] is
        // slot 49. The count is raised only at the end, which keeps this numbering fixed during
        // the pass.
        q[k] = clk->pool[clk->nedges + k - 1];
        q[k]->component = e->component;
        q[k]->pinned = 0;
    }
    int t = e->direction;
    int nb = opposite_direction[b];
    const IntVector pp = e->prev->start;
    // The outer neighbours are saved now because linking overwrites the pointers that lead to
    // them.
    LatticeEdge* e_prev = e->prev;
    LatticeEdge* e_next = e->next;
    LatticeEdge* f_prev = f->prev;
    LatticeEdge* f_next = f->next;
    IntVector up = plus(pp, 4), down = plus(pp, 5);
    mark_bonds(clk, 0);
    // All starts are set before anything is linked, as clk_link_edges derives each increment from
    // the two starts. In the finder's coordinates the strand of e now runs (0,0,1), (1,0,1),
    // (1,1,1), (1,2,1), (1,2,0), (1,2,-1), (1,1,-1), (1,0,-1), (1,0,0) and then on to its old
    // successor.
    e->start = up;
    q[1]->start = plus(up, t);
    q[2]->start = plus(q[1]->start, b);
    q[3]->start = plus(q[1]->start, b, 2);
    q[4]->start = plus(plus(pp, t), b, 2);
    q[5]->start = plus(plus(down, t), b, 2);
    q[6]->start = plus(q[5]->start, nb);
    q[7]->start = plus(down, t);
    q[8]->start = plus(pp, t);
    // The other strand steps one site towards e, runs two sites along the lane and steps back:
    // (0,1,0), (1,1,0), (2,1,0).
    f->start = plus(f_prev->start, nb);
    q[9]->start = plus(f->start, t);
    q[10]->start = plus(f->start, t, 2);
    // Linking also marks each start as occupied. Nothing needs clearing, because q[8] takes over
    // e's old start and q[4] takes over f's.
    clk_link_edges(clk, e_prev, e);
    clk_link_edges(clk, e, q[1]);
    for (int k = 1; k < 8; ++k)
        clk_link_edges(clk, q[k], q[k + 1]);
    clk_link_edges(clk, q[8], e_next);
    clk_link_edges(clk, f_prev, f);
    clk_link_edges(clk, f, q[9]);
    clk_link_edges(clk, q[9], q[10]);
    clk_link_edges(clk, q[10], f_next);
    // In a closed ring the last edge may now be q[8] or q[10]. An open chain has no ring
    // predecessor to read it from.
    if (!(comp->flags & LATTICE_OPEN_CHAIN))
        comp->last = comp->first->prev;  // e or f may have been last
    comp->nedges += PARSITE_NEW_EDGES;
    clk->nedges += PARSITE_NEW_EDGES;
    mark_bonds(clk, 1);
    return true;
}

bool parsite_pass_random(LatticeKnot* clk)
{
    // With a single component, e and f surely belong to the comp that is passed on, as
    // bfacf_parsite_pass requires.
    if (!clk || clk->nedges < PASS_MIN_EDGES || clk->ncomps >= 2)
        return false;
    return try_from_random_edges(
        clk, [clk](LatticeComponent* comp, LatticeEdge* e) { return bfacf_parsite_pass(clk, comp, e); });
}

// ---- edge links and the trace ----

void clk_link_edges(LatticeKnot* clk, LatticeEdge* a, LatticeEdge* b)
{
    a->next = b;
    b->prev = a;
    sub_int_vector(a->increment, b->start, a->start);
    // Ends the program before a direction or site is stored for a pair of edges that are not
    // lattice neighbours.
    if (!is_unit_step(a->increment)) {
        fprintf(stderr, "fails increment check!\n");
        exit(1);
    }
    a->direction = direction_of_increment(a->increment);
    clk->sites[site_index(a->start)] = 1;
}

void print_edge_trace(const char* label, const LatticeEdge* e)
{
    IntVector centre{lattice_x / 2, lattice_y / 2, lattice_z / 2};
    const char* name = valid(e->direction) ? direction_names[e->direction] : "none";
    printf("%s, ID %d, loc %d %d %d, dir %d %d %d : %s, prev %d, next %d, ", label, e->id, e->start.x - centre.x,
           e->start.y - centre.y, e->start.z - centre.z, e->increment.x, e->increment.y, e->increment.z, name,
           e->prev->id, e->next->id);
    IntVector ahead, behind;
    add_int_vector(ahead, e->start, e->increment);
    add_int_vector(behind, e->prev->start, e->prev->increment);
    // The four letters stand for the back link of the next edge, the forward link of the previous
    // one, the next start matching e's increment, and e's start matching the previous increment.
    // An intact edge prints YYYY.
    const bool checks[4] = {e->next->prev == e, e->prev->next == e, (bool)equal_int_vector(e->next->start, ahead),
                            (bool)equal_int_vector(e->start, behind)};
    for (bool ok : checks)
        putchar(ok ? 'Y' : 'N');
    putchar('\n');
    fflush(stdout);
}

// ---- the bfacf options ----

namespace {
// Lets both options share one parser. The command is held by address, so whenfound can replace the
// text and a later mark sees the current one.
struct PassOption {
    char** command;
    bool (*pass)(LatticeKnot* clk);
    int (*scan)(bool mark);
};
}  // namespace

static void mark_clasp(const IntVector& a, const IntVector& b)
{
    tclasp_marker(a, b);
}

static int scan_clasps(bool mark)
{
    return scan_tclasp_sites(clkp, mark ? mark_clasp : nullptr);
}

static int scan_parsites(bool mark)
{
    return scan_parsite_sites(clkp, mark ? parsite_marker : nullptr);
}

static const PassOption tclasp_option{&tclasp_command, tclasp_pass_random, scan_clasps};
static const PassOption parsites_option{&parsite_command, parsite_pass_random, scan_parsites};

// mark [K] | whenfound COMMAND | strpass | anything else: count
static void pass_option(const PassOption& option, int count, const char* word, const char* next, int k)
{
    // Handled before the check for a loaded knot, so the command can be set or shown at any time.
    if (count >= 2 && is_abbrev(word, "whenfound")) {
        if (count >= 3)
            set_string_or_none(option.command, next);
        else
            print_string_or_none(*option.command);
        return;
    }
    if (!clkp) {
        print_error("!nuthin' loaded in BFACF engine");
        return;
    }
    if (count >= 2 && is_abbrev(word, "strpass")) {
        // The changed lattice is written back to the link only after a successful pass; otherwise
        // nothing is heard or written.
        if (!option.pass(clkp))
            return;
        if (bfacf_play_note_hook)
            bfacf_play_note_hook(102, 127);
        clk_write_to_link(clkp);
        return;
    }
    bool mark = count >= 2 && is_abbrev(word, "mark");
    // Markers from an earlier scan go first, so that only the sites found now are shown; text
    // objects of the group stay.
    if (mark && clk_delete_marker_group_hook)
        clk_delete_marker_group_hook(CLK_MARKER_GROUP, false);
    int found = option.scan(mark);
    if (mark) {
        // A plain mark runs the command from one site upward, and "mark 3" needs at least three. A
        // K of 0 runs it even when nothing is found.
        int wanted = count >= 3 ? k : 1;
        if (found >= wanted && *option.command)
            execute_command_text(*option.command);
    }
    if (found > 0) {
        // The pitch rises by two per site found, so 3 sites play note 66.
        if (bfacf_play_note_hook)
            bfacf_play_note_hook(2 * found + 60, 127);
        if (params.verbose)
            print_message("kount is %d\n", found);
    }
}

void bfacf_tclasp_option(int count, const char* word, const char* next, int k)
{
    pass_option(tclasp_option, count, word, next, k);
}

void bfacf_parsites_option(int count, const char* word, const char* next, int k)
{
    pass_option(parsites_option, count, word, next, k);
}

// Invariants, box and walls of a lattice knot, its statistics, and the
// engine's fatal exits.
#include "lattice/clk_checks.h"

#include <cstdio>
#include <cstdlib>

#include "lattice/bfacf_command.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "runtime/messages.h"

// Walks the component rings of a lattice knot and compares them with the pool and the
// byte-per-site lattice, or derives distances, boxes and statistics from them. The walks count
// nedges steps, because a ring has no null end to stop at. Of the checks, clk_consistency_code
// only reads and returns a code, clk_check_lattice empties the sites it visits, and
// clk_check_increments ends the program at a fault. Edge starts are lattice sites, so the origin
// is subtracted before a box is given in knot coordinates. The tightness test and the two ratios
// read the global clkp instead of taking a knot.
constexpr int INFINITE_SEPARATION = 1000000000;

static bool is_open(const LatticeComponent* comp)
{
    return (comp->flags & LATTICE_OPEN_CHAIN) != 0;
}

int clk_consistency_code(const LatticeKnot* clk)
{
    // Slots from nedges up hold spare edges and are not tested here. The pool goes first because
    // swaps, freezing and unlinking all find an edge through locpool.
    for (int i = 0; i < clk->nedges; ++i)
        if (clk->pool[i]->locpool != i)
            return 1;
    if (!clk->first)
        return clk->nedges ? 6 : 0;
    int total = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        // Four edges is the smallest closed walk on this lattice, a unit square. An open chain can
        // be a single step, since its end vertex has no edge of its own.
        if (comp->nedges < (is_open(comp) ? 1 : 4))
            return 7;
        const LatticeEdge* e = comp->first;
        IntVector point = e->start;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            if (e->prev->next != e)
                return 2;
            if (e->next->prev != e)
                return 3;
            if (e->component != comp)
                return 5;
            if (clk->sites[site_index(e->start)] != 1)
                return 8;
            // The point is carried forward by increments alone, so a wrong start or increment
            // shows up as a mismatch at the next edge. In a closed ring the last step is compared
            // with the first edge's start, which proves closure.
            add_int_vector(point, point, e->increment);
            // An open chain's last edge ends at its free end, not at the first edge.
            bool chain_end = is_open(comp) && e == comp->last;
            if (!chain_end && !equal_int_vector(point, e->next->start))
                return 9;
            if (e->direction != direction_of_increment(e->increment))
                return 10;
        }
        // After nedges steps the walk must be back at the first edge; a ring longer or shorter
        // than the count normally ends elsewhere.
        if (e != comp->first)
            return 4;
        total += comp->nedges;
    }
    return total != clk->nedges ? 6 : 0;
}

// ---- the check option ----

bool clk_check_lattice(LatticeKnot* clk, long long* obstacles)
{
    if (obstacles)
        *obstacles = 0;
    if (!clk)
        return false;
    int occupied = 0, empty = 0;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        print_message("checking lattice ... ");
        fflush(stdout);
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            uint8_t& site = clk->sites[site_index(e->start)];
            if (site == 1) {
                ++occupied;
            } else {
                print_message("\n\nlattice location %d %d %d for edge with ID %d is not OCCUPIED!\n", e->start.x,
                              e->start.y, e->start.z, e->id);
                ++empty;
            }
            // Clearing while walking also exposes a vertex visited twice: the second visit finds 0
            // and is counted as empty. Whatever is non-zero after all the walks belongs to no
            // vertex of the knot.
            site = 0;
        }
        // The free end of an open chain is marked occupied but starts no edge, so the walk above
        // misses it. Left in place it would be counted as an obstacle.
        if (is_open(comp) && comp->nedges > 0) {
            IntVector end;
            add_int_vector(end, comp->last->start, comp->last->increment);
            clk->sites[site_index(end)] = 0;
        }
    }
    print_message("\n\nfound %d OCCUPIED, %d EMPTY\n\n", occupied, empty);
    print_message("\n\nchecking entire lattice to see if it's EMPTY\n");
    long long left = 0;
    const uint8_t* site = clk->sites;
    for (size_t i = 0, n = lattice_xyz; i < n; ++i)
        left += site[i] != 0;
    if (left)
        print_message("lattice holds %lld obstacle sites\n", left);
    if (obstacles)
        *obstacles = left;
    // Only an empty vertex site fails the check; leftover obstacle sites are reported but still
    // give true.
    if (empty)
        return false;
    print_message("lattice checks out!\n");
    return true;
}

static const char* direction_name(int d)
{
    // The range test matters because direction_of_increment gives -1 for anything but a unit step,
    // and that value must not index the name table.
    return d >= 0 && d < LATTICE_DIRECTIONS ? direction_names[d] : "unknown";
}

[[noreturn]] static void increments_fault(int status, const char* text)
{
    fputs(text, stderr);
    std::exit(status);
}

void clk_check_increments(LatticeKnot* clk)
{
    if (clk->nedges < 4) {
        fprintf(stderr, "\n\n*** clk_check_increments(): Ridiculous number of edges (%d) in knot!\n\n", clk->nedges);
        std::exit(102);
    }
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        IntVector point = e->start;
        // The links of an open chain still lead from its last edge to its first, but those two are
        // not neighbours in space. The walk therefore stops one edge early, for example after 6
        // steps with 7 edges.
        int steps = is_open(comp) ? comp->nedges - 1 : comp->nedges;
        for (int k = 0; k < steps; ++k, e = e->next) {
            const IntVector& inc = e->increment;
            if (!is_unit_step(inc)) {
                fprintf(stderr, "\n\n clk_check_increments(): bad increment of (%d, %d, %d) seen!\n\n", inc.x, inc.y,
                        inc.z);
                std::exit(343);
            }
            if (direction_of_increment(inc) != e->direction) {
                fprintf(stderr, "\n\n clk_check_increments(): increment of (%d, %d, %d) is not direction %s!!\n\n",
                        inc.x, inc.y, inc.z, direction_name(e->direction));
                std::exit(93454);
            }
            IntVector next;
            add_int_vector(next, point, inc);
            if (!equal_int_vector(next, e->next->start))
                increments_fault(103, "\n\n *** clk_check_increments(): Bad increment!  Panicking!\n\n");
            point = next;
            if (e->next->prev != e)
                increments_fault(110, "\n\n *** clk_check_increments(): Edges not connected properly!  Panicking!\n\n");
        }
        if (!is_open(comp) && !equal_int_vector(point, comp->first->start)) {
            IntVector s, p;
            sub_int_vector(s, comp->first->start, clk->origin);
            sub_int_vector(p, point, clk->origin);
            fprintf(stderr,
                    "\n\n *** clk_check_increments(): Component fails to close properly! (%d, %d, %d) != (%d, %d, "
                    "%d) Panicking!\n\n",
                    s.x, s.y, s.z, p.x, p.y, p.z);
            // This prints which vertex sites are unoccupied before the exit. It also empties them,
            // which no longer matters as the program ends next.
            clk_check_lattice(clk);
            std::exit(109);
        }
    }
}

// ---- separation ----

int clk_ring_separation(const LatticeEdge* a, const LatticeEdge* b)
{
    if (a->component != b->component)
        return INFINITE_SEPARATION;
    const LatticeEdge* back = a;
    const LatticeEdge* ahead = a;
    // Two walkers leave a in opposite directions, so the first to meet b has gone the shorter way.
    // In a ring of 10 with b 7 edges ahead, the backward walker arrives first and the result is 3.
    // The limit ends the loop if b is never met.
    int limit = a->component ? a->component->nedges : 0;
    for (int steps = 0; steps <= limit; ++steps) {
        if (back == b || ahead == b)
            return steps;
        back = back->prev;
        ahead = ahead->next;
    }
    return INFINITE_SEPARATION;
}

int clk_site_separation(const LatticeKnot* clk, const IntVector& a, const IntVector& b)
{
    const LatticeEdge* ea = clk_find_edge(clk, a);
    if (!ea)
        return -1;
    const LatticeEdge* eb = clk_find_edge(clk, b);
    if (!eb)
        return -2;
    // The recombination module's count when it is there: the same walk.
    return clk_arc_separation_hook ? clk_arc_separation_hook(ea, eb) : clk_ring_separation(ea, eb);
}

// ---- box and walls ----

void clk_bounding_box(IntVector& min, IntVector& max, const LatticeKnot* clk)
{
    bool seen = false;
    min = max = IntVector{0, 0, 0};
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            // The first edge seeds both corners. Otherwise the zero starting value would stretch
            // the box to the lattice corner. A knot without edges keeps a single point and so has
            // extent 0 on each axis.
            if (!seen) {
                min = max = e->start;
                seen = true;
            }
            min_int_vector(min, min, e->start);
            max_int_vector(max, max, e->start);
        }
    }
    sub_int_vector(min, min, clk->origin);
    sub_int_vector(max, max, clk->origin);
}

void clk_extent(int& dx, int& dy, int& dz, const LatticeKnot* clk)
{
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    dx = max.x - min.x;
    dy = max.y - min.y;
    dz = max.z - min.z;
}

bool clk_hits_wall(const LatticeKnot* clk, int d, const IntVector& s)
{
    // Here s is a lattice site, not a knot point, and only the wall that direction d faces is
    // tested. With lattice_y 256, North is refused at y 255 but not at 254, and South is refused
    // at y 1 but not at 2. An unknown direction counts as a hit, so such a move is refused.
    switch (d) {
    case 0: return s.y > lattice_y - 2;
    case 1: return s.x > lattice_x - 2;
    case 2: return s.x <= 1;
    case 3: return s.y <= 1;
    case 4: return s.z > lattice_z - 2;
    case 5: return s.z <= 1;
    default: return true;
    }
}

// ---- shapes and statistics ----

void clk_edge_shapes(const LatticeKnot* clk, int& c1, int& c2, int& c3, int& c4)
{
    c1 = c2 = c3 = c4 = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            int d = e->direction, p = e->prev->direction, x = e->next->direction;
            // The order of the tests matters. Straight edges must be taken out first, or they
            // would satisfy the third test too. In the U-turn test p needs no perpendicular check,
            // since the opposite of x lies on the same axis as x. A unit square gives four edges
            // of the second kind.
            if (p == d && x == d)
                ++c1;
            else if (is_perpendicular[d][x] && is_opposite[p][x])
                ++c2;
            else if (d == p || d == x)
                ++c3;
            else
                ++c4;
        }
    }
}

bool bfacf_is_tight()
{
    if (!clkp) {
        print_error("!nothing loaded to check, do a `bfacf load' first");
        return false;
    }
    for (const LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            const LatticeEdge* x = e->next;
            if ((is_open(comp) && e == comp->last) || !is_perpendicular[e->direction][x->direction])
                continue;
            IntVector corner;
            // Flipping a corner swaps the order of its two steps, which moves the middle vertex to
            // e's start plus the following increment. East then North from (0,0,0) turns at
            // (1,0,0), and its flip would need (0,1,0). One such site not marked 1 settles the
            // answer.
            add_int_vector(corner, e->start, x->increment);
            if (clkp->sites[site_index(corner)] != 1)
                return false;
        }
    }
    return true;
}

double clk_box_fill_percent()
{
    if (!clkp)
        return 0;
    int a, b, c;
    clk_extent(a, b, c, clkp);
    // This counts the unit bonds of a grid with a+1, b+1 and c+1 points along its sides. A unit
    // square has a = b = 1 and c = 0, giving 2 + 2 = 4 bonds, so its 4 edges fill 100 percent. The
    // casts keep the products out of int range trouble, and a box of one point has no bonds and
    // yields 0.
    double bonds = 2.0 * ((double)a * b + (double)b * c + (double)c * a) + a + b + c + 3.0 * a * b * c;
    return bonds > 0 ? 100.0 * clkp->nedges / bonds : 0;
}

double clk_steps_per_stick()
{
    int sticks = bfacf_count_sticks();
    // Testing sticks avoids a division by zero, and the cast keeps the fraction: 10 edges in 4
    // sticks give 2.5.
    return clkp && sticks ? (double)clkp->nedges / sticks : 0;
}

// ---- fatal exits ----

void clk_panic(const char* text)
{
    fprintf(stderr, "\n\n *** panick exit!  %s\n", text);
    std::exit(343);
}

void clk_fatal(const char* text)
{
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    std::exit(102);
}

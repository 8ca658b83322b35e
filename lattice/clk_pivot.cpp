// The pivot step: a stretch of a ring between two edges on one axis turns
// or mirrors about that axis.
#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_sites.h"
#include "runtime/random.h"

// Images of N, E, W, S, U, D under a quarter turn about each direction.
static const int rotate_quarter[6][6] = {
    {0, 5, 4, 3, 1, 2},  // N: N D U S E W
    {4, 1, 2, 5, 3, 0},  // E: U E W D S N
    {5, 1, 2, 4, 0, 3},  // W: D E W U N S
    {0, 4, 5, 3, 2, 1},  // S: N U D S W E
    {2, 0, 3, 1, 4, 5},  // U: W N S E U D
    {1, 3, 0, 2, 4, 5},  // D: E S N W U D
};
// Mirror images swapping the two directions of one axis.
static const int reflect_across[6][6] = {
    {3, 1, 2, 0, 4, 5}, {0, 2, 1, 3, 4, 5}, {0, 2, 1, 3, 4, 5},
    {3, 1, 2, 0, 4, 5}, {0, 1, 2, 3, 5, 4}, {0, 1, 2, 3, 5, 4},
};

static long long successful_pivots = 0;

static inline bool inside_lattice(const IntVector& p)
{
    return p.x >= 1 && p.y >= 1 && p.z >= 1 && p.x <= lattice_x - 2 && p.y <= lattice_y - 2 && p.z <= lattice_z - 2;
}

static int iabs(int v)
{
    return v < 0 ? -v : v;
}

// Two different active edges whose starts lie on one axis at least 4
// apart; false after 4 * nedges pairs without one.
static bool draw_aligned_pair(LatticeKnot* clk, LatticeEdge** e1, LatticeEdge** e2, IntVector* D)
{
    for (long long pair = 0; pair < 4LL * clk->nedges; ++pair) {
        LatticeEdge* a = clk->pool[rand_integer(clk->nfrozen, clk->nedges)];
        LatticeEdge* b = clk->pool[rand_integer(clk->nfrozen, clk->nedges)];
        IntVector d;
        sub_int_vector(d, a->start, b->start);
        int zeros = (d.x == 0) + (d.y == 0) + (d.z == 0);
        int largest = iabs(d.x) > iabs(d.y) ? iabs(d.x) : iabs(d.y);
        if (iabs(d.z) > largest)
            largest = iabs(d.z);
        if (a != b && largest >= 4 && zeros == 2) {
            *e1 = a;
            *e2 = b;
            *D = d;
            return true;
        }
    }
    return false;
}

static void mark_stretch(LatticeKnot* clk, LatticeEdge* e1, LatticeEdge* e2, uint8_t value)
{
    for (LatticeEdge* f = e1;; f = f->next) {
        clk->sites[site_index(f->start)] = value;
        if (f == e2)
            break;
    }
}

bool pivot_step(LatticeKnot* clk)
{
    rand_uniform();  // drawn as the BFACF step draws it; unused
    if (clk->nedges - clk->nfrozen < 2)
        return false;
    LatticeEdge* e1;
    LatticeEdge* e2;
    IntVector D;
    if (!draw_aligned_pair(clk, &e1, &e2, &D))
        return false;
    LatticeComponent* comp = e1->component;
    if (e2->component != comp || (comp->flags & LATTICE_OPEN_CHAIN))
        return false;
    int a = D.z ? (D.z > 0 ? 4 : 5) : D.y ? (D.y > 0 ? 0 : 3) : (D.x > 0 ? 1 : 2);
    int k = rand_integer(1, 8);
    int perm[6];
    for (int d = 0; d < 6; ++d) {
        int image = d;
        if (k <= 3)
            for (int turn = 0; turn < k; ++turn)
                image = rotate_quarter[a][image];
        else
            image = reflect_across[perpendicular_directions[a][k - 4]][image];
        perm[d] = image;
    }
    mark_stretch(clk, e1, e2, 0);
    IntVector P = e1->start;
    for (LatticeEdge* f = e1; f != e2; f = f->next) {
        f->new_direction = perm[f->direction];
        add_int_vector(P, P, unit_step[f->new_direction]);
        if (!inside_lattice(P) || clk->sites[site_index(P)] != 0) {
            mark_stretch(clk, e1, e2, 1);
            return false;
        }
    }
    clk->sites[site_index(e1->start)] = 1;
    for (LatticeEdge* f = e1; f != e2; f = f->next) {
        f->direction = f->new_direction;
        f->increment = unit_step[f->direction];
        add_int_vector(f->next->start, f->start, f->increment);
        clk->sites[site_index(f->next->start)] = 1;
    }
    if (successful_pivots++ % 10 == 0)
        clk_recentre(clk);
    return true;
}

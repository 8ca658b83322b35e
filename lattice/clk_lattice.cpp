// The lattice knot's records, pool, site lattice and bonds.
#include "lattice/clk_lattice.h"

#include <cstdlib>

#include "lattice/clk_sites.h"
#include "runtime/messages.h"

// ---- directions ----
const IntVector unit_step[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Directions are numbered North 0, East 1, West 2, South 3, Up 4, Down 5. The tables here, the
// cases of direction_of_increment and the axis table in bond_index all rely on that order, so a
// renumbering has to change them together.
const int opposite_direction[6] = {3, 2, 1, 0, 5, 4};
// Order matters: a random perpendicular is drawn by index.
const int perpendicular_directions[6][4] = {
    {2, 4, 1, 5},  // N: W U E D
    {0, 4, 3, 5},  // E: N U S D
    {0, 4, 3, 5},  // W
    {2, 4, 1, 5},  // S
    {0, 1, 2, 3},  // U: N E W S
    {0, 1, 2, 3},  // D
};
// Row and column are directions, and an entry is 1 when the two lie on different axes. Equal and
// opposite directions both give 0, so a 0 alone does not tell a straight run from a reversal.
const uint8_t is_perpendicular[6][6] = {
    {0, 1, 1, 0, 1, 1}, {1, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1},
    {0, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0},
};
const uint8_t is_opposite[6][6] = {
    {0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0},
};
const char* const direction_names[6] = {"North", "East", "West", "South", "Up", "Down"};
const char direction_letters[6] = {'N', 'E', 'W', 'S', 'U', 'D'};

int direction_of_increment(const IntVector& v)
{
    // Bounding each coordinate first keeps the shifts below from being negative or too large.
    if (v.x < -1 || v.x > 1 || v.y < -1 || v.y > 1 || v.z < -1 || v.z > 1)
        return -1;
    // Each coordinate sets one bit: x in bits 0 to 2, y in bits 2 to 4, z in bits 4 to 6. North
    // (0,1,0) sets bits 1, 4 and 5, which is 2 + 16 + 32 = 50. The ranges share bits 2 and 4, yet
    // no other vector in range gives one of the six case values; the zero vector gives 42 and
    // falls to the default.
    switch (1 << (v.x + 1) | 1 << (v.y + 3) | 1 << (v.z + 5)) {
    case 50: return 0;
    case 44: return 1;
    case 41: return 2;
    case 38: return 3;
    case 74: return 4;
    case 26: return 5;
    default: return -1;
    }
}

bool is_unit_step(const IntVector& v)
{
    // Widening before abs keeps the most negative int and the sum of three large values from
    // overflowing. A sum of 1 means one coordinate is 1 or -1 and the others are 0.
    return std::abs((long long)v.x) + std::abs((long long)v.y) + std::abs((long long)v.z) == 1;
}

// ---- site lattice ----
int lattice_x = 256, lattice_y = 256, lattice_z = 256;
size_t lattice_xy = 256 * 256, lattice_xyz = (size_t)256 * 256 * 256;

// Set the size before clk_build: the site and bond arrays are allocated from lattice_xyz and do
// not follow a later change, while scans and indexes use the current values. The size_t casts come
// before the multiplications so that the products are not formed in int.
void set_lattice_size(int x, int y, int z)
{
    lattice_x = x;
    lattice_y = y;
    lattice_z = z;
    lattice_xy = (size_t)x * (size_t)y;
    lattice_xyz = lattice_xy * (size_t)z;
}

LatticeKnot* clkp = nullptr;
int default_min_nedges = 0;
int default_max_nedges = 2000000000;

// ---- building ----
LatticeKnot* clk_new_knot()
{
    // Zeroed memory gives null pointers and zero counts, so clk_free_knot can release the knot at
    // whatever stage building stopped. The result is null when memory runs out.
    return (LatticeKnot*)calloc(1, sizeof(LatticeKnot));
}

LatticeComponent* clk_add_component(LatticeKnot* clk)
{
    LatticeComponent* comp = (LatticeComponent*)calloc(1, sizeof(LatticeComponent));
    if (!comp)
        return nullptr;
    // The default limits are copied at this moment, so set_default_nedge_limits affects only
    // components added afterwards.
    comp->min_nedges = default_min_nedges;
    comp->max_nedges = default_max_nedges;
    comp->owner = clk;
    comp->prev = clk->last;
    if (clk->last)
        clk->last->next = comp;
    else
        clk->first = comp;
    clk->last = comp;
    comp->index = clk->ncomps++;
    return comp;
}

LatticeEdge* clk_add_edge(LatticeKnot* clk, LatticeComponent* comp, const IntVector& from, const IntVector& to)
{
    LatticeEdge* e = (LatticeEdge*)calloc(1, sizeof(LatticeEdge));
    if (!e)
        return nullptr;
    // The edge stands for the step from its start to the next vertex. A step that is not of unit
    // length is still stored, with direction -1.
    sub_int_vector(e->increment, to, from);
    e->direction = direction_of_increment(e->increment);
    e->start = from;
    e->component = comp;
    // The first edge is its own neighbour on both sides, so the ring is closed from the start.
    // Later edges go in between last and first and keep it closed. The edge has no pool slot until
    // clk_build.
    if (!comp->first) {
        comp->first = comp->last = e;
        e->prev = e->next = e;
    } else {
        e->prev = comp->last;
        e->next = comp->first;
        comp->last->next = e;
        comp->first->prev = e;
        comp->last = e;
    }
    ++comp->nedges;
    ++clk->nedges;
    return e;
}

static void no_memory()
{
    print_error("!can't get memory for the lattice engine");
}

// A placed vertex must lie inside the lattice, and no site may be met twice.
static bool mark_placed_vertices(LatticeKnot* clk)
{
    for (int slot = 0; slot < clk->nedges; ++slot) {
        const IntVector& p = clk->pool[slot]->start;
        if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= lattice_x || p.y >= lattice_y || p.z >= lattice_z) {
            fprintf(stderr, "knot does not fit in the lattice\n");
            return false;
        }
        uint8_t& site = clk->sites[site_index(p)];
        // Sites start at zero in clk_build, so a non-zero byte here means an earlier vertex has
        // the same place.
        if (site) {
            fprintf(stderr, "walk is not self-avoiding\n");
            return false;
        }
        site = 1;
    }
    return true;
}

bool clk_build(LatticeKnot* clk, bool centre, int poolsize, const IntVector& lo, const IntVector& hi)
{
    // The rings must already hold all the vertices, and poolsize must be at least their number. On
    // failure the knot is left partly built for the caller to release with clk_free_knot.
    clk->recentre = 1;
    clk->poolsize = poolsize;
    clk->pool = (LatticeEdge**)calloc((size_t)poolsize, sizeof(LatticeEdge*));
    if (!clk->pool) {
        no_memory();
        return false;
    }
    int slot = 0;
    int index = 0;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        comp->index = index++;
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            if (slot >= poolsize) {
                printf("yikes! %d %d\n", slot, poolsize);
                return false;
            }
            clk->pool[slot++] = e;
        }
    }
    // Slots past the active edges get blank ones, so every slot owns an edge. A slot left null by
    // a failed allocation does no harm when the pool is freed.
    for (; slot < poolsize; ++slot) {
        clk->pool[slot] = (LatticeEdge*)calloc(1, sizeof(LatticeEdge));
        if (!clk->pool[slot]) {
            no_memory();
            return false;
        }
    }
    // Both numbers start equal, but only locpool follows an edge when slots are swapped; id stays
    // with the edge.
    for (slot = 0; slot < poolsize; ++slot)
        clk->pool[slot]->locpool = clk->pool[slot]->id = slot;
    clk->sites = (uint8_t*)calloc(lattice_xyz, 1);
    if (!clk->sites) {
        no_memory();
        return false;
    }
    IntVector mid{0, 0, 0};
    if (!centre)
        midpoint_int_vector(mid, lo, hi);
    // The marks come after the checks: a point outside the lattice is never
    // written.
    clk_shift_to_centre(clk, mid);
    if (!mark_placed_vertices(clk))
        return false;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        IntVector closing;
        // The vertex after the last one would be the first. If these are one unit apart the ring
        // closes. Otherwise the last edge is no real step: vertices (0,0,0), (1,0,0), (2,0,0) give
        // a closing vector of (-2,0,0), so the third edge goes and two steps remain.
        sub_int_vector(closing, comp->first->start, comp->last->start);
        if (!is_unit_step(closing)) {
            comp->flags |= LATTICE_OPEN_CHAIN;
            clk_unlink_edge(clk, comp, comp->last);  // its start, the chain's end, stays marked
        }
        // The count is tested after the unlinking, so a component of one vertex, which comes out
        // as an open chain with no edges, is rejected before its ends are pinned.
        if (comp->nedges < ((comp->flags & LATTICE_OPEN_CHAIN) ? 1 : 4)) {
            fprintf(stderr, "component #%d has too few edges\n", comp->index);
            return false;
        }
        if (comp->flags & LATTICE_OPEN_CHAIN) {
            comp->first->pinned = comp->last->pinned = 1;
            // Freezing puts the end edges in the frozen part of the pool. With a single edge,
            // first and last are the same and the second call returns at once.
            clk_freeze_edge(clk, comp->first);
            clk_freeze_edge(clk, comp->last);
        }
    }
    return true;
}

void clk_free_knot(LatticeKnot* clk)
{
    if (!clk)
        return;
    if (clk->pool) {
        // The pool owns active and spare edges alike once it exists, so freeing through the rings
        // as well would release the active ones twice.
        for (int slot = 0; slot < clk->poolsize; ++slot)
            free(clk->pool[slot]);
    } else {
        // Read but never built: the edges live only in their rings.
        for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
            LatticeEdge* e = comp->first;
            for (int k = 0; k < comp->nedges; ++k) {
                // The link has to be read before its edge is freed.
                LatticeEdge* next = e->next;
                free(e);
                e = next;
            }
        }
    }
    free(clk->pool);
    for (LatticeComponent* comp = clk->first; comp;) {
        LatticeComponent* next = comp->next;
        free(comp);
        comp = next;
    }
    free(clk->sites);
    free(clk->bonds);
    free(clk->site_edges);
    free(clk->q_prob);
    free(clk);
}

void clk_free()
{
    clk_free_knot(clkp);
    clkp = nullptr;
}

// ---- pool ----
void clk_swap_slots(LatticeKnot* clk, int i, int j)
{
    LatticeEdge* a = clk->pool[i];
    LatticeEdge* b = clk->pool[j];
    clk->pool[i] = b;
    clk->pool[j] = a;
    // The back references must change with the slots to keep pool[i]->locpool equal to i. Equal
    // indexes leave everything as it was.
    b->locpool = i;
    a->locpool = j;
}

void clk_unlink_edge(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
    if (comp->first == e)
        comp->first = e->next;
    if (comp->last == e)
        comp->last = e->prev;
    // A frozen edge leaves the frozen region first, so that the swap below
    // never moves an active edge into it.
    clk_thaw_edge(clk, e);
    // Active edges fill slots 0 to nedges - 1. With 10 edges, one in slot 4 trades places with
    // slot 9 and the count drops to 9, so the removed edge becomes a spare and its memory stays
    // with the pool. Its locpool is read after the thaw, which may have moved it. The site mark is
    // not touched.
    clk_swap_slots(clk, e->locpool, clk->nedges - 1);
    --clk->nedges;
    --comp->nedges;
}

void clk_freeze_edge(LatticeKnot* clk, LatticeEdge* e)
{
    // Frozen edges fill slots 0 to nfrozen - 1. With nfrozen 3, freezing the edge in slot 8 swaps
    // it with slot 3 and the count becomes 4. The early return keeps an edge from being counted
    // twice.
    if (e->locpool < clk->nfrozen)
        return;
    clk_swap_slots(clk, e->locpool, clk->nfrozen);
    ++clk->nfrozen;
}

void clk_thaw_edge(LatticeKnot* clk, LatticeEdge* e)
{
    if (e->locpool >= clk->nfrozen)
        return;
    // The last frozen slot is the one given up, so the edge moves there before the boundary steps
    // back over it.
    clk_swap_slots(clk, e->locpool, clk->nfrozen - 1);
    --clk->nfrozen;
}

void clk_freeze_edge(LatticeEdge* e)
{
    clk_freeze_edge(e->component->owner, e);
}

void clk_thaw_edge(LatticeEdge* e)
{
    clk_thaw_edge(e->component->owner, e);
}

LatticeComponent* clk_component(LatticeKnot* clk, int index)
{
    if (!clk)
        return nullptr;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next)
        if (comp->index == index)
            return comp;
    return nullptr;
}

bool clk_freeze_component(LatticeKnot* clk, int index, bool freeze)
{
    LatticeComponent* comp = clk_component(clk, index);
    if (!comp)
        return false;
    LatticeEdge* e = comp->first;
    // Freezing and thawing reorder only the pool, never the ring links, so the walk stays valid
    // while they run. The pinned marks are not changed.
    for (int k = 0; k < comp->nedges; ++k, e = e->next) {
        if (freeze)
            clk_freeze_edge(clk, e);
        else
            clk_thaw_edge(clk, e);
    }
    return true;
}

LatticeEdge* clk_find_edge(const LatticeKnot* clk, const IntVector& p)
{
    if (!clk)
        return nullptr;
    IntVector site;
    // p is in knot coordinates while edges store lattice sites, hence the origin. The free end of
    // an open chain starts no edge, so its point is not found unless another edge starts there.
    add_int_vector(site, p, clk->origin);
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            if (equal_int_vector(e->start, site))
                return e;
    }
    return nullptr;
}

bool clk_freeze_edge_at(LatticeKnot* clk, const IntVector& p)
{
    LatticeEdge* e = clk_find_edge(clk, p);
    if (!e)
        return false;
    clk_freeze_edge(clk, e);
    e->pinned = 1;
    return true;
}

bool clk_set_nedge_limits(LatticeKnot* clk, int min, int max, int index)
{
    if (!clk)
        return false;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        // A negative index applies the limits to every component.
        if (index < 0 || comp->index == index) {
            comp->min_nedges = min;
            comp->max_nedges = max;
        }
    }
    return true;
}

void set_default_nedge_limits(int min, int max)
{
    default_min_nedges = min;
    default_max_nedges = max;
}

// ---- bonds ----
// The bond of a step is stored at its lower end, once per axis.
size_t bond_index(const IntVector& start, int direction)
{
    IntVector low = start;
    // West, South and Down point towards the lower coordinate, so their bond belongs to the vertex
    // they lead to. East from (4,5,6) and West from (5,5,6) both end up at (4,5,6) on axis 0 and
    // share one byte. The far vertex must lie inside the lattice.
    if (direction == 2 || direction == 3 || direction == 5)
        add_int_vector(low, start, unit_step[direction]);
    static const int axis[6] = {1, 0, 0, 1, 2, 2};
    return 3 * site_index(low) + (size_t)axis[direction];
}

void clk_mark_bond(LatticeKnot* clk, const LatticeEdge* e, uint8_t value)
{
    // An edge whose increment was not a unit step has direction -1 and no bond, and must not reach
    // the axis table.
    if (e->direction < 0 || e->direction > 5)
        return;
    clk->bonds[bond_index(e->start, e->direction)] = value;
}

bool clk_bond_taken(const LatticeKnot* clk, const IntVector& p, int direction)
{
    // The bond array has to exist, so clk_build_bonds must have succeeded first.
    return clk->bonds[bond_index(p, direction)] == 1;
}

void clk_mark_all_bonds(LatticeKnot* clk, uint8_t value)
{
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            clk_mark_bond(clk, e, value);
    }
}

bool clk_build_bonds(LatticeKnot* clk)
{
    // Freeing the old array allows a rebuild at any time. If the allocation fails, bonds is null
    // and the rest of the knot is unchanged.
    free(clk->bonds);
    // Three bytes per site, one for each axis, come to 50331648 bytes for a lattice of 256 on each
    // side.
    clk->bonds = (uint8_t*)calloc(3 * lattice_xyz, 1);
    if (!clk->bonds) {
        no_memory();
        return false;
    }
    clk_mark_all_bonds(clk, 1);
    return true;
}

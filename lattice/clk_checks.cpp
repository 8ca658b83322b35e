// Invariants, box and walls of a lattice knot.
#include "lattice/clk_checks.h"

#include "lattice/clk_lattice.h"

int clk_consistency_code(const LatticeKnot* clk)
{
    for (int i = 0; i < clk->nedges; ++i)
        if (clk->pool[i]->locpool != i)
            return 1;
    if (!clk->first)
        return clk->nedges ? 6 : 0;
    int total = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        if (comp->nedges <= 3)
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
            add_int_vector(point, point, e->increment);
            if (!equal_int_vector(point, e->next->start))
                return 9;
            if (e->direction != direction_of_increment(e->increment))
                return 10;
        }
        if (e != comp->first)
            return 4;
        total += comp->nedges;
    }
    return total != clk->nedges ? 6 : 0;
}

void clk_bounding_box(IntVector& min, IntVector& max, const LatticeKnot* clk)
{
    bool seen = false;
    min = max = IntVector{0, 0, 0};
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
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

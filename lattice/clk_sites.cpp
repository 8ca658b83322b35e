// Where the knot sits in its site lattice, and the marks of its vertices.
#include "lattice/clk_sites.h"

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"

// Calls f on every vertex site of the knot: the edge starts, and the end of
// each open chain.
template <class F>
static void for_each_vertex(const LatticeKnot* clk, F f)
{
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            f(e->start);
        if ((comp->flags & LATTICE_OPEN_CHAIN) && comp->nedges > 0) {
            IntVector end;
            add_int_vector(end, comp->last->start, comp->last->increment);
            f(end);
        }
    }
}

void clk_shift_to_centre(LatticeKnot* clk, const IntVector& p)
{
    IntVector centre{lattice_x / 2, lattice_y / 2, lattice_z / 2};
    sub_int_vector(clk->origin, centre, p);
    clk->limits = IntVector{lattice_x - 2, lattice_y - 2, lattice_z - 2};
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            add_int_vector(e->start, e->start, clk->origin);
    }
}

void clk_place_in_lattice(LatticeKnot* clk, const IntVector& p)
{
    clk_shift_to_centre(clk, p);
    clk_mark_sites(clk, 1);
}

int clk_recentre(LatticeKnot* clk)
{
    if (!clk)
        return 1;
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    if (max.x - min.x > clk->limits.x || max.y - min.y > clk->limits.y || max.z - min.z > clk->limits.z)
        return 1;
    clk_mark_sites(clk, 0);
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            sub_int_vector(e->start, e->start, clk->origin);
    }
    IntVector mid;
    midpoint_int_vector(mid, max, min);
    clk_place_in_lattice(clk, mid);
    return 0;
}

void clk_mark_sites(LatticeKnot* clk, uint8_t value)
{
    for_each_vertex(clk, [&](const IntVector& p) { clk->sites[site_index(p)] = value; });
}

int clk_count_sites_with(const LatticeKnot* clk, uint8_t value)
{
    int count = 0;
    for_each_vertex(clk, [&](const IntVector& p) { count += clk->sites[site_index(p)] == value; });
    return count;
}

long long lattice_count_occupied(const LatticeKnot* clk)
{
    long long count = 0;
    for (size_t i = 0; i < lattice_xyz; ++i)
        count += clk->sites[i] == 1;
    return count;
}

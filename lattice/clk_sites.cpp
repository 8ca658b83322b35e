// Where the knot sits in its site lattice, and the marks of its vertices.
#include "lattice/clk_sites.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"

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

// Expects starts in knot coordinates and leaves them in lattice coordinates, start + origin.
// Calling it again without subtracting the old origin first would shift the knot twice. With a
// centre of 50 and p.x = 3 the origin is 47, and a start at x = 5 lands on 52.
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

// Rebuilds the placement around the middle of the bounding box. The fit test comes before any
// change, so a return of 1 leaves starts, origin and marks as they were.
int clk_recentre(LatticeKnot* clk)
{
    if (!clk)
        return 1;
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    if (max.x - min.x > clk->limits.x || max.y - min.y > clk->limits.y || max.z - min.z > clk->limits.z)
        return 1;
    // The marks are cleared while the starts still hold the old lattice places; after the
    // subtraction below the old sites could no longer be found from them.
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
    // Scans the whole array, so obstacles holding 1 count along with the knot's vertices.
    long long count = 0;
    for (size_t i = 0; i < lattice_xyz; ++i)
        count += clk->sites[i] == 1;
    return count;
}

// ---- obstacles ----

void clk_mark_corner_sites(LatticeKnot* clk, uint8_t value)
{
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        LatticeEdge* e = comp->first;
        bool open = (comp->flags & LATTICE_OPEN_CHAIN) != 0;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            // An open chain's last edge has no corner after it, and two edges on one axis span no
            // square.
            if ((open && e == comp->last) || !is_perpendicular[e->direction][e->next->direction])
                continue;
            IntVector corner;
            // Going E then N from (5, 5, 5) visits (6, 5, 5) and (6, 6, 5); start plus the next
            // increment gives the square's remaining site, (5, 6, 5).
            add_int_vector(corner, e->start, e->next->increment);
            clk->sites[site_index(corner)] = value;
        }
    }
}

namespace {
// A sphere in lattice coordinates and the interior sites its box covers.
struct LatticeSphere {
    double cx, cy, cz, r2;
    // Both ends are inclusive; lo > hi on an axis means the box holds no site.
    int lo[3], hi[3];
    bool inside(int x, int y, int z) const
    {
        double dx = x - cx, dy = y - cy, dz = z - cz;
        return dx * dx + dy * dy + dz * dz < r2;
    }
};
}  // namespace

// The sphere's box widened by margin, clamped to edge .. size - 1 - edge.
static LatticeSphere lattice_sphere(const LatticeKnot* clk, double r, double cx, double cy, double cz, int margin,
                                    int edge)
{
    LatticeSphere s{clk->origin.x + cx, clk->origin.y + cy, clk->origin.z + cz, r * r, {}, {}};
    const double centre[3] = {s.cx, s.cy, s.cz};
    const int size[3] = {lattice_x, lattice_y, lattice_z};
    for (int a = 0; a < 3; ++a) {
        double low = std::floor(centre[a] - r) - margin, high = std::ceil(centre[a] + r) + margin;
        double first = edge, last = size[a] - 1 - edge;
        // Clamped as doubles so that the cast to int stays in range. A box off the lattice comes
        // out empty: with size 100 and edge 1, low 147 becomes 99 and high 153 becomes 98.
        s.lo[a] = (int)(low < first ? first : low > last + 1 ? last + 1 : low);
        s.hi[a] = (int)(high > last ? last : high < first - 1 ? first - 1 : high);
    }
    return s;
}

template <class F>
static void for_each_site_in(const LatticeSphere& s, F f)
{
    for (int z = s.lo[2]; z <= s.hi[2]; ++z)
        for (int y = s.lo[1]; y <= s.hi[1]; ++y)
            for (int x = s.lo[0]; x <= s.hi[0]; ++x)
                f(x, y, z);
}

void lattice_sphere_message(char* message, size_t size, uint8_t value, double r, double cx, double cy, double cz)
{
    snprintf(message, size, "%s lattice with sphere of radius %.2f centered at (%.2f, %.2f, %.2f)\n",
             value == 1 ? "filling" : "clearing", r, cx, cy, cz);
}

void lattice_fill_sphere(LatticeKnot* clk, uint8_t value, char* message, size_t size, double r, double cx,
                         double cy, double cz)
{
    if (message)
        lattice_sphere_message(message, size, value, r, cx, cy, cz);
    LatticeSphere s = lattice_sphere(clk, r, cx, cy, cz, 0, 1);
    for_each_site_in(s, [&](int x, int y, int z) {
        if (s.inside(x, y, z))
            clk->sites[site_index(IntVector{x, y, z})] = value;
    });
}

// Decides each site by geometry alone, never by the byte there, so the count and the writes do not
// influence each other. Marks of knot vertices inside the sphere are set to 0 like the rest.
int lattice_sphere_shell(LatticeKnot* clk, double r, double cx, double cy, double cz)
{
    const LatticeSphere s = lattice_sphere(clk, r, cx, cy, cz, 0, 1);
    const int size[3] = {lattice_x, lattice_y, lattice_z};
    // An inside site counts only where the sphere fill reaches (the interior).
    auto filled = [&](int x, int y, int z) {
        return x >= 1 && y >= 1 && z >= 1 && x <= size[0] - 2 && y <= size[1] - 2 && z <= size[2] - 2 &&
               s.inside(x, y, z);
    };
    auto on_shell = [&](const IntVector& p) {
        if (filled(p.x, p.y, p.z))
            return false;
        // Only the six face neighbours count, so a site touching the inside just diagonally is not
        // on the shell.
        for (const IntVector& d : unit_step)
            if (filled(p.x + d.x, p.y + d.y, p.z + d.z))
                return true;
        return false;
    };
    int crossing = 0;
    for_each_vertex(clk, [&](const IntVector& p) { crossing += on_shell(p); });
    // The shell may reach the outer layer, which the sphere itself never does.
    const LatticeSphere around = lattice_sphere(clk, r, cx, cy, cz, 1, 0);
    for_each_site_in(around, [&](int x, int y, int z) {
        IntVector p{x, y, z};
        if (filled(x, y, z))
            clk->sites[site_index(p)] = 0;
        else if (on_shell(p))
            clk->sites[site_index(p)] = 1;
    });
    return crossing;
}

void lattice_invert(LatticeKnot* clk)
{
    uint8_t* site = clk->sites;
    const size_t n = lattice_xyz;  // a local: the byte stores could alias the global
    for (size_t i = 0; i < n; ++i)
        site[i] = (uint8_t)(site[i] != 1);
}

// Works in two passes: fresh sites get 2 first and become 1 only at the end, so the growth is one
// site deep. Writing 1 at once would let the scan grow from sites it had just filled.
void lattice_dilate(LatticeKnot* clk)
{
    uint8_t* site = clk->sites;
    const ptrdiff_t step[6] = {1, -1, (ptrdiff_t)lattice_x, -(ptrdiff_t)lattice_x, (ptrdiff_t)lattice_xy,
                               -(ptrdiff_t)lattice_xy};
    // Only interior sites are sources, which keeps i + d within the array; the outer layer can
    // still be filled.
    for (int z = 1; z < lattice_z - 1; ++z)
        for (int y = 1; y < lattice_y - 1; ++y) {
            size_t row = site_index(IntVector{0, y, z});
            for (int x = 1; x < lattice_x - 1; ++x) {
                size_t i = row + (size_t)x;
                if (site[i] != 1)
                    continue;
                for (ptrdiff_t d : step)
                    if (site[i + d] == 0)
                        site[i + d] = 2;
            }
        }
    const size_t n = lattice_xyz;
    for (size_t i = 0; i < n; ++i)
        site[i] = site[i] == 2 ? 1 : site[i];
}

static int axis_of(char c)
{
    switch (c) {
    case 'x': case 'X': return 0;
    case 'y': case 'Y': return 1;
    case 'z': case 'Z': return 2;
    default: return -1;
    }
}

// Builds the wall as a box one site thick at w on the chosen axis, spanning nearly the full
// lattice on the other two. For "+x" with max.x = 9, w is 10: a distance of 10 places the wall
// and, if table[3] held another value, sets it to 10 and moved to 4, while a distance of 11 places
// nothing and still returns true.
bool lattice_place_curb(LatticeKnot* clk, const char* text, int distance, int table[6], int& moved)
{
    moved = 0;
    int s;
    if (text[0] == '-')
        s = -1;
    else if (text[0] == '+')
        s = 1;
    else
        return false;
    int axis = axis_of(text[1]);
    if (axis < 0)
        return false;
    bool recorded = text[1] >= 'a' && text[1] <= 'z';
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    const IntVector& corner = s < 0 ? min : max;
    IntVector hi{lattice_x / 2 - 2, lattice_y / 2 - 2, lattice_z / 2 - 2};
    IntVector lo{-hi.x, -hi.y, -hi.z};
    int* lo_axis[3] = {&lo.x, &lo.y, &lo.z};
    int* hi_axis[3] = {&hi.x, &hi.y, &hi.z};
    const int at[3] = {corner.x, corner.y, corner.z};
    // Lower case puts the wall one site past the extreme vertex; upper case takes the extreme
    // coordinate itself.
    int w = at[axis] + (recorded ? s : 0);
    *lo_axis[axis] = *hi_axis[axis] = w;
    if (std::abs(w) < distance)
        return true;
    if (recorded) {
        // Entries 0 to 2 hold the walls on the low sides, 3 to 5 those on the high sides; moved is
        // the entry's index plus 1, leaving 0 for no change.
        int k = s < 0 ? 0 : 1;
        if (table[3 * k + axis] != w) {
            moved = axis + 1 + 3 * k;
            table[3 * k + axis] = w;
        }
    }
    LatticeKnot* saved = clkp;  // the box fill writes into the engine's knot
    clkp = clk;
    // Filled again even when the recorded wall has not moved.
    lattice_fill_box(lo, hi, 1);
    clkp = saved;
    return true;
}

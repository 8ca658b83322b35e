/*
 * Builds small links directly in the knot arena's global arrays. The shape functions only compute
 * positions; the make functions reset the counts and add components one by one through
 * add_link_component, which writes the beads and then has them appended.
 */
#include "tests/support/test_links.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "knot/arena.h"
#include "knot/knot_file.h"

namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

std::vector<Vector> square_beads(double side)
{
    return {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
}

std::vector<Vector> circle_beads(int n, double r, double z)
{
    std::vector<Vector> v;
    for (int i = 0; i < n; ++i)
        v.push_back({r * std::cos(2 * pi * i / n), r * std::sin(2 * pi * i / n), z});
    return v;
}

std::vector<Vector> torus_knot_beads(int n, int p, int q)
{
    std::vector<Vector> v;
    for (int i = 0; i < n; ++i) {
        double s = 2 * pi * i / n;
        // The bead goes p times round the z axis while it goes q times round the tube. At s = 0, r
        // is 9 and the bead is at (9, 0, 0).
        double r = 6 + 3 * std::cos(q * s);
        v.push_back({r * std::cos(p * s), r * std::sin(p * s), 3 * std::sin(q * s)});
    }
    return v;
}

std::vector<Vector> trefoil_beads(int n)
{
    return torus_knot_beads(n, 2, 3);
}

// Room is reserved first, then the beads are written just past the current nbeads, where
// append_component is to take them up as the new last component.
int add_link_component(const std::vector<Vector>& points, int closed)
{
    init_knot_arena();
    int n = (int)points.size();
    if (!reserve_construction(n, 1, 0)) {
        // A test link that does not fit is a broken test, not a case.
        std::fprintf(stderr, "test link: no room for %d more beads\n", n);
        std::abort();
    }
    for (int i = 0; i < n; ++i) {
        beads[nbeads + i] = points[(size_t)i];
        velocities[nbeads + i] = Vector{0, 0, 0};
        accelerations[nbeads + i] = Vector{0, 0, 0};
    }
    append_component(n, closed);
    return ncomps - 1;
}

void make_link(const std::vector<Piece>& pieces)
{
    init_knot_arena();
    // With both counts at zero the first piece starts at bead 0, and the old link is dropped.
    nbeads = ncomps = 0;
    for (const Piece& p : pieces)
        add_link_component(p.beads, p.closed);
}

void make_closed_link(const std::vector<std::vector<Vector>>& components)
{
    init_knot_arena();
    nbeads = ncomps = 0;
    for (const std::vector<Vector>& points : components)
        add_link_component(points, 1);
}

void make_square_link(double side)
{
    make_link({{square_beads(side), 1}});
}

void make_trefoil_link(int beads)
{
    make_link({{trefoil_beads(beads), 1}});
}

std::vector<Vector> line_beads(int n, double y, double z)
{
    std::vector<Vector> v;
    for (int i = 0; i < n; ++i)
        v.push_back({(double)i, y, z});
    return v;
}

// Lays the section out in memory, a 4-byte length and four 4-byte numbers, so that the knot file
// reader itself makes the holder.
bool add_tangle_holder(int b0, int b1, int b2, int b3)
{
    unsigned char bytes[20] = {0, 0, 0, 16};  // the section's length, big-endian
    int numbers[4] = {b0, b1, b2, b3};
    // The highest byte goes first: 258 becomes 0, 0, 1, 2.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[4 + 4 * i + k] = (unsigned char)((unsigned)numbers[i] >> (24 - 8 * k));
    FILE* file = fmemopen(bytes, sizeof bytes, "rb");
    if (!file)
        return false;
    KnotFileExtras extras;
    bool read = handle_THOL_section(file, &extras) == 1;
    fclose(file);
    return read;
}

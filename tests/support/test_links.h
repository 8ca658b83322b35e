// Small links the unit tests and benchmarks build in the knot arena: the
// shapes several of them share, at the coordinates their expectations use.
#pragma once
#include <vector>

#include "knot/vector.h"

// One component of a link under construction: its beads in order, and
// whether the last joins the first.
struct Piece {
    std::vector<Vector> beads;
    int closed;
};

// ---- shapes: bead positions ----

// (0, 0, 0) (side, 0, 0) (side, side, 0) (0, side, 0).
std::vector<Vector> square_beads(double side);
// n beads on the circle of radius r about the z axis at height z, bead i at
// the angle 2 pi i / n.
std::vector<Vector> circle_beads(int n, double r, double z = 0);
// The (p, q) torus knot on a torus of radii 6 and 3: bead i at s = 2 pi i / n,
// r = 6 + 3 cos(q s), (r cos(p s), r sin(p s), 3 sin(q s)).
std::vector<Vector> torus_knot_beads(int n, int p, int q);
// The (2, 3) torus knot.
std::vector<Vector> trefoil_beads(int n);
// n beads along x: bead i at (i, y, z).
std::vector<Vector> line_beads(int n, double y = 0, double z = 0);

// ---- links in the arena ----

// The link becomes these components, in order, every bead at rest (no
// velocity, no acceleration). Sets the arena up, and grows it, as needed.
void make_link(const std::vector<Piece>& pieces);
// The same with every component closed.
void make_closed_link(const std::vector<std::vector<Vector>>& components);
// Adds a component after the link's last one; gives its number.
int add_link_component(const std::vector<Vector>& beads, int closed);
// The link becomes the closed square of square_beads(side).
void make_square_link(double side = 2);
// The link becomes the closed trefoil of trefoil_beads(beads).
void make_trefoil_link(int beads);

// Adds a tangle holder on these four beads, as a knot file's THOL section
// brings one in; false when the section reader refuses it.
bool add_tangle_holder(int b0, int b1, int b2, int b3);

// Measures of built links that the construction tests check against,
// computed here from the bead positions alone (independent of the
// program's own crossing and linking code).
#pragma once
#include <vector>

#include "knot/vector.h"

// The beads of component c, in order.
std::vector<Vector> component_points(int c);
// The linking number of two closed polygons: half the signed sum of their
// crossings in a projection along a direction that no edge is parallel to.
int linking_number(const std::vector<Vector>& a, const std::vector<Vector>& b);
// The same for components a and b of the link.
int component_linking_number(int a, int b);
// Crossings of every pair of edges of the link (open components without
// their closing edge) seen along the direction.
int projection_crossings(const Vector& direction);
// Runs command lines with the parameters at their defaults and `verbose`
// off, random vectors drawn from the program's generator as start-up has
// it; the link is emptied first.
void run_lines(const std::vector<const char*>& lines);
// Every bead position of the link, and whether the link still has exactly these.
std::vector<Vector> link_positions();
bool same_positions(const std::vector<Vector>& positions);
// Runs the line as a typed one (undo armed, its output dropped); gives the
// undo levels it stored.
int levels_stored_by(const char* line);

// Moving, sizing and mirroring the whole link without changing its shape.
#pragma once
#include "knot/vector.h"

// Centres the link on the middle of its bounding box, or with "mass" on the
// mean of its beads, or with "ends" on the mean of the components' ends;
// the moved box is handed back through the corners given.
void centre_link(const char* word, Vector* minimum = nullptr, Vector* maximum = nullptr);
void centre_link_default();
// Centres the link and scales the chosen axes so that the largest box corner
// coordinate along them becomes size; returns that coordinate (0 when nothing moved).
double fit_to_extent(bool proportional, int i, int j, int k, double size);
// The largest coordinate fitted to size, or to 1.5 when the flag is 0.
void fit_link_to_size(int flag, double size);
// Moves the link so that bead 0 has integer coordinates.
void snap_to_lattice();
void translate_beads(double dx, double dy, double dz);
// Applies the letters x, y, z, r, g, G, Q (W needs the writhe) to all
// components, or with count 2 to the one the component word names.
void reflect_link(const char* letters, int component, const char* component_word, int count);

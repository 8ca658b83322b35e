// Moving, sizing and mirroring the whole link without changing its shape.
#pragma once
#include "knot/vector.h"

// Centres the link on the middle of its bounding box, or with "mass" on the
// mean of its beads, or with "ends" on the mean of the components' ends;
// the moved box is handed back through the corners given.
void centre_link(const char* word, Vector* minimum = nullptr, Vector* maximum = nullptr);
void centre_link_default();
// Moves the scenery that follows the link by minus the vector; null until
// the build has scenery.
extern void (*scenery_shift_hook)(const Vector& v);

// With word1 "to": the first bead of component 0, or with count 5 of the
// component the fifth word names, moves to (x2, x3, x4), taking the whole
// link or with count 5 that component. Otherwise count 4 moves the
// component the fourth word names by (x1, x2, x3), any other count the
// whole link. "last" names the last component.
void translate_link(const char* word1, int component, const char* component_word, int second,
                    const char* second_word, int count, double x1, double x2, double x3, double x4);
// Adds the vector to every bead; no undo level.
void translate_beads(double dx, double dy, double dz);
// Moves the link so that bead 0 has integer coordinates.
void snap_to_lattice();

// Centres the link and scales the chosen axes so that the largest box corner
// coordinate along them becomes size; returns that coordinate (0 when nothing moved).
double fit_to_extent(bool proportional, int i, int j, int k, double size);
// The largest coordinate fitted to size, or to 1.5 when the flag is 0.
void fit_link_to_size(int flag, double size);
// About the mean of the beads, so that the farthest bead is size away from it.
void scale_link_to_size(double size);
// Every bead not at the origin onto the sphere of that radius about it
// (radius 3 when the flag is 0).
void project_onto_sphere(int flag, double radius);
// Tries `steps` scales from `smallest` to `largest` (0.5, 2 and 10 for the
// words not given, `count` being the words after word1) and scales the link
// by the one whose relaxation step moves the beads least; with word1
// "snatsize" also cyl-rad and scale follow. The link before is kept in the
// knot memory as ".natsize"; Drawing is off only during the search.
void natural_size(const char* word1, int steps, int count, double smallest, double largest);

// Applies the letters x, y, z, r, g, G, Q and W (z while the writhe is
// negative, else stop) to all components, or with count 2 to the one the
// component word names. An unknown letter changes nothing.
void reflect_link(const char* letters, int component, const char* component_word, int count);

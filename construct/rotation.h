// Turning the link about the coordinate axes in a chosen angle unit, and
// aligning it by principal axes, three beads, an edge, a crossing or a bead.
#pragma once
#include "knot/vector.h"

// Degrees per unit of the angles typed to `about' and `rotate'.
extern double angle_unit;
// Tells the view that its rotation matrix changed (the drawing keeps its
// matrices cached); start-up sets it, nothing until then.
extern void (*view_rotation_changed_hook)();

// The "inunits" form: with a word, the unit from it ("15", "1d", "1t", "1h",
// "2r"); a word of one character prints the usages instead. Then, unless it
// printed the usages or refused the letter, the unit in all four forms.
void set_angle_unit(const char* word, bool given);
// Turns every component (count 2) or the one the component word and number
// name (count 3 or more) about the axis word's first letter by degrees, not
// scaled by the unit; the second letter picks the centre (b box, c
// centroid, f first bead). No undo level of its own beyond the first turn's.
void rotate_about_axis(const char* axis_word, int component, const char* component_word,
                       int count, double degrees);

// The link lies flat in the xy plane, its long direction along y (with
// option "view" the view turns instead); "ratio" also prints the moment ratio.
void align_principal_axes(const char* option);
// The edge from bead n to its next bead along z, or along direction when
// given, turned about bead n (about_bead) or the origin. False after a refusal.
bool align_edge(int n, bool about_bead, const Vector* direction);
// Turns the link about z so that (x, y) comes onto the positive y axis.
void align_point_on_y(double x, double y);

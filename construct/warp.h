// Whole-link maps that bend a drawing into a closed shape, the warping path
// they follow, and the Hausdorff distance between components.
#pragma once
#include "knot/vector.h"

// The link's x extent plus the gap becomes one full turn about the y axis:
// (x, y, z) goes to (r sin phi, y, r cos phi) with phi = 2 pi x / W and
// r = z + W / 2 pi, W the extent plus the gap. The axis word is not read.
// No undo level; sets dirty.
void wrap_link(const char* axis_word, int count, double gap);

// The warping path: the beads of the two components of the link installed,
// rails a and b of n points each. n is 0 while nothing is installed; the
// rails stay until the next install.
int warp_path_rails(const Vector** a, const Vector** b);
// Takes the current link of two components of equal bead counts as the
// path; anything else leaves no path installed.
void install_warp_path();
// Carries the annulus of the link about the z axis along the path.
void warp_along_path();
// The map of a rectangle onto an annulus, with k the numbers given
// (a[0] .. a[k-1]); true when it changed the link.
bool rec2ann(int k, const double* a);
// Remaps the radii about the z axis: r1 to s1 and r2 to s2 (with k = 3,
// s2 = s1 + r2 - r1); true when it changed the link.
bool ann2ann(int k, double r1, double r2, double s1, double s2);
// Scales the width of the link's annulus by the factor about its middle radius.
bool sannulus(double factor);
// Lays the strip onto the x or the y lobe of the Lorenz template.
void lorenz_lobe_warp(bool y_lobe);

// The largest distance from a bead of component a to the nearest bead of b.
double directed_hausdorff(int a, int b);

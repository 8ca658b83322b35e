// Sphere piercings and octant statistics of the link as it sits in space.
#pragma once

struct Vector;

// Counts the passes of the curve through the sphere of the radius about the
// origin (radius 1 when count < 2) and prints them; with count 3 the
// crossing points are written to the named file.
void stats_pierce(const char* name, int count, double radius);
// The beads at least the radius from the origin (0 when count < 2), counted
// by octant and shown as text objects in the view.
void stats_octant(int count, double radius);
// 4 (x < 0) + 2 (y < 0) + (z < 0): 0 holds x, y, z >= 0.
int octant_of(const Vector& p);

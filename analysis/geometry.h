// Geometric measurements of the link beyond its bounding boxes (those are
// in knot/bounds.h): extents, centroids, edge and bend statistics, radii of
// gyration and the total edge distance.
#pragma once
#include "knot/vector.h"

// The largest and smallest distance of a bead from the z axis (both start
// with bead 0; 0 with no beads); either output may be null. Gives the largest.
double knot_radial_extent(double* max, double* min);
// Over every edge: the largest distance of an edge end from the origin and
// the smallest distance from the origin to a point of an edge; 0 and 0 when
// there is no edge. Gives the largest.
double origin_distance_extremes(double& max, double& min);
// The mean of the component's beads; a component that does not exist, or
// has no beads, leaves the centroid as it was.
void component_centroid(Vector& centroid, int component);
// Over the component's edges: the total length (also the result), the
// longest over the shortest edge and the mean edge length; each output may
// be null. With print set, one line of the lengths and the edges they start
// at. While a data file is open the total is recorded as 'l'.
double component_edge_stats(bool print, int component, double* ratio, double* mean,
                            double* total);
// The sum of every component's edge lengths.
double knot_length();
// The root-mean-square distance of the component's beads from their
// centroid; the mean square goes to mean_square when given.
double component_gyration_radius(int component, double* mean_square = nullptr);
// Of component 0; 0 with no components.
double first_component_gyration_radius();
// Prints the smallest, largest and mean bend angle of the component's beads
// (an open component's ends have none).
void component_bend_stats(int component);
// The sum of the distances between all pairs of non-adjacent edges.
double total_edge_distance();
// The smallest distance between two non-adjacent edges; `none` when the
// link has no such pair.
double smallest_edge_pair_distance(double none);
// The equilateral measure of a single closed component, printed; -1 after
// the complaint for any other link.
double equilateral_measure();

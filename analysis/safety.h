// Whether the link is clear of itself, the per-component self-avoidance
// switches as a command, and the smallest distance between its edges.
#pragma once

// The pair of edges (their first beads) and the distance of the last
// minimum-distance search; -1 -1 when it found no pair.
extern int closest_pair_a, closest_pair_b;
extern double closest_pair_distance;

// The distance between the edges that beads b1 and b2 start.
double edge_pair_distance(int b1, int b2);

// The smallest distance between two edges of the link that share no bead;
// 0, with the pair -1 -1, when there is no such pair.
double min_segment_distance();
// The smallest distance between edges of different components; 1e18, with
// the pair -1 -1, when there is no such pair.
double min_segment_distance_between();

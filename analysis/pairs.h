// The edge pairs the pairwise terms consider, their distance histogram, and
// the largest force of the last relaxation step.
#pragma once

// The histogram of the last `pairs dhist`: bins 0 .. dhist_bins, each
// 1 / dhist_scale wide; the last bin holds every farther pair.
extern int dhist_bins;
extern int* dhist_counts;
extern double dhist_scale;
extern int nonadj_edge;  // whose partners `pairs nonadj` lists

// Prints the largest force on any bead and its bead (-1 and bead -102 with
// no beads); with set, the value also goes to the parameter `fmax`.
void find_max_force(bool set);

// Identity clusters: beads glued into one point, which the relaxation moves
// by forces of their own.
#pragma once

// One member of a cluster: springs to the cluster's ring neighbours,
// repulsion from every other bead, and the move at once.
void cluster_bead_step(int bead);
void show_clusters();
void glue_beads(const char* word, int i, int j, int count);

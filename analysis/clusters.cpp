// Identity clusters.
#include "analysis/clusters.h"

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"

void cluster_bead_step(int i)
{
    Vector total{0, 0, 0};
    int mark = bead_clusters[i];
    for (int k = 0; k < nbeads; ++k) {
        if (bead_clusters[k] == mark)
            continue;
        Vector f;
        if (bead_clusters[k] + mark == 0)
            spring_force(i, k, f);
        else
            electric_force(i, k, f);
        add_vector(total, total, f);
    }
    accelerations[i] = total;
    Vector p;
    move_bead(i, p);
    beads[i] = p;
    accelerations[i] = Vector{0, 0, 0};
}

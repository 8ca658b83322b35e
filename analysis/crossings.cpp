// Crossings of the link's projection.
#include "analysis/crossings.h"

#include "knot/arena.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// The last bead that starts an edge of component c.
static int last_edge(const Component& c)
{
    return c.closed ? c.last : c.last - 1;
}

int count_projection_crossings(const Vector& direction)
{
    Vector u, v, d = direction;
    perpendicular_vector(u, d);
    normalize_vector(u, u);
    cross_vector(v, u, d);
    for (int i = 0; i < nbeads; ++i)
        scratch_beads[i] = Vector{dot_vector(u, beads[i]), dot_vector(v, beads[i]), 0};
    const Vector* p = scratch_beads;
    int count = 0;
    for (int c = 0; c < ncomps; ++c) {
        for (int k = comps[c].first; k <= last_edge(comps[c]); ++k) {
            int k_next = next_bead[k];
            auto test = [&](int l) {
                if (params.Debug)
                    print_message("%d %d\n", k, l);
                if (segments_overlap_2d(p[k], p[k_next], p[l], p[next_bead[l]]))
                    ++count;
            };
            for (int l = k + 2; l <= last_edge(comps[c]); ++l)
                if (next_bead[l] != k)
                    test(l);
            for (int later = c + 1; later < ncomps; ++later)
                for (int l = comps[later].first; l <= last_edge(comps[later]); ++l)
                    test(l);
        }
    }
    return count;
}

// xing: crossings of the projection along z
void cmd_xing(CommandWords&)
{
    print_message("%d\n", count_projection_crossings(Vector{0, 0, 1}));
}

// Whether the link is clear of itself, the per-component self-avoidance
// switches as a command, and the smallest distance between its edges.
#include "analysis/safety.h"

#include <algorithm>
#include <limits>

#include "analysis/commands.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"

int closest_pair_a = -1, closest_pair_b = -1;
double closest_pair_distance = 0;

// The search's running best, for the pair iterators' plain callbacks.
static double best_distance;
static int best_a, best_b;

double edge_pair_distance(int b1, int b2)
{
    Vector e, f;
    return segment_distance(beads[b1], beads[next_bead[b1]], beads[b2], beads[next_bead[b2]], e, f);
}

static void closer_pair(int b1, int, int b2, int)
{
    double d = edge_pair_distance(b1, b2);
    if (d < best_distance) {
        best_distance = d;
        best_a = b1;
        best_b = b2;
    }
}

static double search_pairs(void (*walk)(EdgePairFunction), double none)
{
    best_distance = std::numeric_limits<double>::infinity();
    best_a = best_b = -1;
    walk(closer_pair);
    if (best_a < 0)
        best_distance = none;
    closest_pair_a = best_a;
    closest_pair_b = best_b;
    closest_pair_distance = best_distance;
    return best_distance;
}

double min_segment_distance()
{
    return search_pairs(for_each_edge_pair, 0);
}

double min_segment_distance_between()
{
    return search_pairs(for_each_edge_pair_between, 1e18);
}

// safe
void cmd_safe(CommandWords&)
{
    print_message("Current position is ");
    print_message(configuration_is_safe() ? "safe.\n" : "not safe.\n");
}

// selfavoid [F0 .. F5]: more than six values change and print nothing.
void cmd_selfavoid(CommandWords& w)
{
    if (w.count > SELFAVOID_FLAGS)
        return;
    for (int i = 0; i < w.count; ++i)
        selfavoid_flags[i] = w.ints[i];
    print_message("%d %d %d %d %d %d\n", selfavoid_flags[0], selfavoid_flags[1],
                  selfavoid_flags[2], selfavoid_flags[3], selfavoid_flags[4],
                  selfavoid_flags[5]);
}

// distance [anything]: with a word, only edges of different components.
void cmd_distance(CommandWords& w)
{
    if (w.count == 0) {
        double d = min_segment_distance();
        print_message("minimum distance is %f between cylinder %d and cylinder %d\n", d,
                      closest_pair_a, closest_pair_b);
        return;
    }
    double d = min_segment_distance_between();
    print_message(
        "minimum distance is %f between cylinder %d and cylinder %d (different components)\n",
        d, closest_pair_a, closest_pair_b);
}

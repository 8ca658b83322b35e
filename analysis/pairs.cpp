// The edge pairs the pairwise terms consider, their distance histogram, and
// the largest force of the last relaxation step.
#include "analysis/pairs.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/commands.h"
#include "analysis/safety.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

int dhist_bins = 0;
int* dhist_counts = nullptr;
double dhist_scale = 1;
int nonadj_edge = 0;
// The bin width that count_pair divides by. distance_histogram sets it together with its
// reciprocal dhist_scale, and the two must stay in step.
static double dhist_size = 1;

static void list_pair(int b1, int c1, int b2, int c2)
{
    print_message("%d (%d)  %d (%d)\n", b1, c1, b2, c2);
}

// The chosen edge may be either member of a pair, so both are compared and the other one is
// printed.
static void list_partner(int b1, int c1, int b2, int c2)
{
    if (b1 == nonadj_edge)
        print_message("%d in comp %d\n", b2, c2);
    else if (b2 == nonadj_edge)
        print_message("%d in comp %d\n", b1, c1);
}

// With 10 bins of size 0.5, a distance of 1.7 gives 3.4 and lands in bin 3, while 7 gives 14 and
// is capped to the extra bin 10.
static void count_pair(int b1, int, int b2, int)
{
    double d = edge_pair_distance(b1, b2);
    // In doubles first: a far pair's quotient need not fit an int.
    double bin = std::min((double)dhist_bins, d / dhist_size);
    ++dhist_counts[bin >= 0 ? (int)bin : 0];
}

// dhist [BINS [SIZE]]: extra is the number of words after dhist.
static void distance_histogram(int extra, int n, double x)
{
    int bins = extra <= 0 ? 10 : n;
    bins = std::max(bins, 2);
    // x counts as the size only when exactly two words follow dhist; otherwise the width is
    // params.close.
    double size = extra == 2 ? x : params.close;
    if (size <= 0) {
        print_error("!Bad value of %f for bin size.", size);
        return;
    }
    if (bins > 10000) {
        print_error("!Too many bins.");
        return;
    }
    // One count more than bins, for the distances beyond the last regular bin. The old array is
    // freed only after this succeeds, so a failed allocation leaves the previous histogram intact.
    int* counts = static_cast<int*>(calloc((size_t)bins + 1, sizeof(int)));
    if (!counts) {
        print_error("!Can't get memory!!");
        return;
    }
    free(dhist_counts);
    dhist_counts = counts;
    // count_pair reads the array, the bin number and the size from these globals, so they are set
    // before the pairs are walked.
    dhist_bins = bins;
    dhist_size = size;
    dhist_scale = 1 / size;
    print_message("Using %d + 1 bins of size %f.\n", bins, size);
    for_each_edge_pair(count_pair);
    for (int i = 0; i <= bins; ++i)
        print_message("%d ", dhist_counts[i]);
    print_message("\n");
}

// pairs list | nonadj N | dhist [BINS [SIZE]]
void cmd_pairs(CommandWords& w)
{
    const char* option = w.count > 0 ? w.words[1] : "";
    if (is_abbrev(option, "list")) {
        for_each_edge_pair(list_pair);
    } else if (is_abbrev(option, "nonadj")) {
        nonadj_edge = w.ints[1];
        print_message("Cylinder %d is non-adjacent to:\n", nonadj_edge);
        for_each_edge_pair(list_partner);
    } else if (is_abbrev(option, "dhist")) {
        distance_histogram(w.count - 1, w.ints[1], w.doubles[2]);
    } else {
        print_error("!Unknown option (choose from: list nonadj dhist");
    }
}

void find_max_force(bool set)
{
    // The start lies below any length, so a bead with zero force still registers. On a tie the
    // strict comparison keeps the lower bead number.
    double largest = -1;
    int bead = -102;
    for (int b = 0; accelerations && b < nbeads; ++b) {
        double f = length_vector(accelerations[b]);
        if (f > largest) {
            largest = f;
            bead = b;
        }
    }
    print_message("Maximum force of %f on bead %d", largest, bead);
    if (set) {
        params.fmax = largest;
        print_message(" (`fmax' set)");
    }
    print_message(".\n");
}

// fmax [set]
void cmd_fmax(CommandWords& w)
{
    find_max_force(w.count > 0 && is_abbrev(w.words[1], "set"));
}

// Identity clusters: beads glued into one point, which the relaxation moves
// by forces of their own.
#include "analysis/clusters.h"

#include <cstring>
#include <vector>

#include "analysis/commands.h"
#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// A mark is one signed byte, so the ids run 1 .. 127.
constexpr int MAX_CLUSTERS = 127;

// A member carries its cluster's id as mark and the beads joined to it by an edge carry the
// negative id, so the mark alone decides the force. bead_clusters must be allocated.
void cluster_bead_step(int i)
{
    Vector total{0, 0, 0};
    int mark = bead_clusters[i];
    for (int k = 0; k < nbeads; ++k) {
        if (bead_clusters[k] == mark)
            continue;
        Vector f;
        // For a bead marked 3, another 3 was skipped above, -3 sums to 0 and pulls as a spring,
        // and marks such as 0, 5 or -5 repel.
        if (bead_clusters[k] + mark == 0)
            spring_force(i, k, f);
        else
            electric_force(i, k, f);
        add_vector(total, total, f);
    }
    // The sum is stored before move_bead, which is handed only the index. It is cleared afterwards
    // so that this force does not act again in a later step.
    accelerations[i] = total;
    Vector p;
    move_bead(i, p);
    beads[i] = p;
    accelerations[i] = Vector{0, 0, 0};
}

// The ring links run round even in an open component, so its first bead has a previous bead but no
// edge to it.
static bool open_first(int bead, const Component& k)
{
    return !k.closed && bead == k.first;
}

static bool open_last(int bead, const Component& k)
{
    return !k.closed && bead == k.last;
}

// The ring neighbours that are joined to the bead by an edge: none, one or
// two, written to out; gives how many.
static int edge_neighbours(int bead, int out[2])
{
    if (!prev_bead || !next_bead)
        return 0;
    const Component& k = comps[component_of_bead(bead)];
    int n = 0;
    if (!open_first(bead, k))
        out[n++] = prev_bead[bead];
    if (!open_last(bead, k))
        out[n++] = next_bead[bead];
    return n;
}

// A positive mark is a member and stays one.
static void set_neighbour_mark(int neighbour, int value)
{
    // Any mark overwritten here is 0 or this cluster's own negative id, as glue_beads has already
    // refused neighbours tied to another cluster.
    if (bead_clusters[neighbour] > 0)
        return;
    bead_clusters[neighbour] = (signed char)value;
    if (params.verbose)
        print_message("setting bead #%d to %d\n", neighbour, value);
}

static void mark_cluster_neighbours(int bead, int value)
{
    if (params.verbose)
        print_message("bead #%d in component #%d\n", bead, component_of_bead(bead));
    int neighbours[2];
    int n = edge_neighbours(bead, neighbours);
    for (int m = 0; m < n; ++m)
        set_neighbour_mark(neighbours[m], value);
}

// Marking the bead's neighbours for cluster id would take a bead from
// another cluster, or its place beside one.
static bool touches_other_cluster(int bead, int id, int i, int j)
{
    int neighbours[2];
    int n = edge_neighbours(bead, neighbours);
    for (int m = 0; m < n; ++m) {
        int b = neighbours[m];
        int mark = bead_clusters[b];
        // With id 2, neighbours marked 0, 2 or -2 pass, while 1 or -1 refuse the glue. The pair i
        // and j itself is exempt.
        if (b != i && b != j && mark != 0 && mark != id && mark != -id)
            return true;
    }
    return false;
}

static bool ring_neighbours(int i, int j)
{
    return prev_bead && next_bead && (i == next_bead[j] || i == prev_bead[j]);
}

// The two ends of one open component, which an edge does not join.
static bool open_ends(int i, int j)
{
    // The ring links make these two look adjacent, so glue_beads asks here before refusing them.
    // Gluing them brings the ends of the chain together.
    int c = component_of_bead(i);
    if (c != component_of_bead(j))
        return false;
    const Component& k = comps[c];
    return !k.closed && ((i == k.first && j == k.last) || (i == k.last && j == k.first));
}

// Without the verbose setting these refusals are silent and the glue simply does not happen.
static void verbose_error(const char* text)
{
    if (params.verbose)
        print_error("%s", text);
}

void show_clusters()
{
    if (nclusters == 0 || !bead_clusters) {
        print_message("Identity clusters not enabled.\n");
        return;
    }
    int entries = 0;
    for (int b = 0; b < nbeads; ++b) {
        if (bead_clusters[b] == 0)
            continue;
        print_message("Bead #%d in cluster %d. ", b, bead_clusters[b]);
        if (++entries % 4 == 0)
            print_message_text("\n");
    }
    // Ends a line that is not full: six entries break after the fourth and again here.
    if (entries % 4 != 0)
        print_message_text("\n");
}

// The words initialize and show are served first. For a glue, all the checks come before the first
// mark is set, so a refusal leaves the existing clusters as they were.
void glue_beads(const char* word, int i, int j, int count)
{
    if (is_abbrev(word, "initialize")) {
        // Only the count is reset. Showing and fixing ignore the marks while it is 0, and the next
        // glue calls allocate_cluster_array again.
        nclusters = 0;
        print_message("freeing clusters...\n");
        return;
    }
    if (is_abbrev(word, "show")) {
        show_clusters();
        return;
    }
    // A negative index asks for a random bead. Two random draws can coincide, which the i == j
    // test below then refuses.
    if (i < 0)
        i = rand_integer(0, nbeads);
    if (j < 0)
        j = rand_integer(0, nbeads);
    if (count < 2 || i == j || i >= nbeads || j >= nbeads) {
        print_error("!invalid arguments");
        return;
    }
    if (ring_neighbours(i, j) && !open_ends(i, j)) {
        verbose_error("!beads can't be adjacent");
        return;
    }
    if (nclusters == 0 || !bead_clusters) {
        nclusters = 0;
        if (!allocate_cluster_array())
            return;
    }
    if (nclusters >= MAX_CLUSTERS) {
        verbose_error("!too many clusters");
        return;
    }
    int mi = bead_clusters[i], mj = bead_clusters[j];
    // A negative mark means the bead is joined by an edge to a member. Gluing it would put cluster
    // members next to each other.
    if (mi < 0 || mj < 0) {
        verbose_error("!One of those beads is already adjacent to a cluster.");
        return;
    }
    if (mi != 0 && mj != 0) {
        verbose_error("!union of clusters not yet implemented");
        return;
    }
    // A bead already in a cluster brings the other into it; two free beads open the next id. With
    // two clusters, marks 0 and 2 give 2, and marks 0 and 0 give 3.
    int id = mi != 0 ? mi : mj != 0 ? mj : nclusters + 1;
    if (touches_other_cluster(i, id, i, j) || touches_other_cluster(j, id, i, j)) {
        verbose_error("!One of those beads is already adjacent to a cluster.");
        return;
    }
    if (id > nclusters)
        nclusters = id;
    // The members are marked before their neighbours, so that a member met as a neighbour keeps
    // its positive mark.
    bead_clusters[i] = bead_clusters[j] = (signed char)id;
    mark_cluster_neighbours(i, -id);
    mark_cluster_neighbours(j, -id);
    beads[j] = beads[i];
    params.dirty = 1;
    params.locdirty = 1;
}

// Every member onto the lowest-numbered member of its cluster.
static void fix_clusters()
{
    if (nclusters <= 0 || !bead_clusters)
        return;
    // Indexed by mark, so 128 places for ids up to 127; place 0 is unused. The scan is ascending,
    // so the first member met is the lowest-numbered.
    std::vector<int> first(MAX_CLUSTERS + 1, -1);
    for (int b = 0; b < nbeads; ++b) {
        int mark = bead_clusters[b];
        if (mark <= 0)
            continue;
        if (first[mark] < 0)
            first[mark] = b;
        else
            beads[b] = beads[first[mark]];
    }
    params.dirty = 1;
    params.locdirty = 1;
}

// glue I J | F<n> L<n> | fixclusters | initialize | show
void cmd_glue(CommandWords& w)
{
    const char* word1 = w.words[1];
    const char* word2 = w.words[2];
    // At least three letters are required because F also begins a bead designator such as F5.
    if (strlen(word1) >= 3 && is_abbrev(word1, "fixclusters")) {
        fix_clusters();
        return;
    }
    // The plain numbers are the starting values, and the designator parser may replace them. The
    // words initialize and show go through it too, since glue_beads handles them.
    int i = w.ints[0], j = w.ints[1];
    if (!parse_bead_designator(i, word1) || !parse_bead_designator(j, word2))
        return;
    glue_beads(word1, i, j, w.count);
}

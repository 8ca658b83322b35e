// The link's bead and component arena: the per-bead arrays, the component
// table, and the operations that size, extend and relink them.
#include "knot/arena.h"
#include "knot/component_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "knot/commands.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/strings.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// Owns the storage of the link: parallel arrays indexed by bead number, and a component table
// whose entries each name a run of beads. Growing builds a complete new set, saves the link if
// there is one, copies the old contents, then swaps the globals, so a failed allocation leaves the
// old set in use. Code that adds to the link calls reserve_construction first, then
// append_component, which trusts that room exists. Pointers into these arrays go stale at a
// growth.
Vector* beads = nullptr;
Vector* velocities = nullptr;
Vector* accelerations = nullptr;
Vector* scratch_beads = nullptr;
double* bead_masses = nullptr;
// The neighbour arrays are allocated when graph mode is off; a growth in graph mode leaves both
// null and builds an adjacency buffer instead.
int* prev_bead = nullptr;
int* next_bead = nullptr;
int masses_on = 0;

int nbeads = 0;
// The capacity asked for; the arrays hold BEAD_SLACK entries more, except bead_clusters, which has
// none.
int maxbeads = 0;
Component* comps = nullptr;
int ncomps = 0;
// Two more than the number requested, which is why messages subtract 2.
int maxcomps = 0;

// Null until allocate_cluster_array runs; from then on each growth carries it along.
signed char* bead_clusters = nullptr;
int nclusters = 0;

char* link_name = nullptr;

// A second name for the parameter, so a change to either is seen through both.
int& graph_mode = params.HVA;
int graph_rep = 1;
int16_t* graph_adjacency_matrix = nullptr;
uint16_t* graph_adjacency_list = nullptr;

static void nothing_kept() {}

// Starts at a function that does nothing, so callers need no null test.
void (*knot_changed_hook)() = nothing_kept;

static bool arena_set_up = false;
// The start-up allocation of each kind is silent; later ones are reported.
static int bead_allocations = 0;
static int component_allocations = 0;
// Set by a growth that stored the link as ".alloc"; its caller restores it.
static int link_stored = 0;
// The representation whose buffer exists, 0 for none: `graph` may change
// graph_rep between allocations.
static int allocated_graph_rep = 0;

namespace {

// Every per-bead buffer, so that a growth can build the new set whole
// before it touches the old one.
struct BeadArrays {
    Vector* positions = nullptr;
    Vector* velocities = nullptr;
    Vector* accelerations = nullptr;
    Vector* scratch = nullptr;
    double* masses = nullptr;
    int* prev = nullptr;
    int* next = nullptr;
    int16_t* matrix = nullptr;
    uint16_t* list = nullptr;
    signed char* clusters = nullptr;
};

}  // namespace

// A count of zero or less gives null, just as a failed allocation does. Counts are long long
// because the matrix needs the square of the entries.
template <class T>
static T* zeroed(long long count)
{
    if (count <= 0)
        return nullptr;
    return static_cast<T*>(calloc((size_t)count, sizeof(T)));
}

// Skips a null on either side, so a buffer that exists in just one of the two sets needs no
// special case.
template <class T>
static void copy_prefix(T* to, const T* from, long long count)
{
    if (to && from && count > 0)
        memcpy(to, from, (size_t)count * sizeof(T));
}

static void free_bead_arrays(BeadArrays& a)
{
    free(a.positions);
    free(a.velocities);
    free(a.accelerations);
    free(a.scratch);
    free(a.masses);
    free(a.prev);
    free(a.next);
    free(a.matrix);
    free(a.list);
    free(a.clusters);
    a = BeadArrays{};
}

// Copies pointers, not contents: the result aliases the globals until one side is freed or
// replaced.
static BeadArrays current_bead_arrays()
{
    BeadArrays a;
    a.positions = beads;
    a.velocities = velocities;
    a.accelerations = accelerations;
    a.scratch = scratch_beads;
    a.masses = bead_masses;
    a.prev = prev_bead;
    a.next = next_bead;
    a.matrix = graph_adjacency_matrix;
    a.list = graph_adjacency_list;
    a.clusters = bead_clusters;
    return a;
}

// Overwrites the globals without freeing them; the caller must still hold the old set.
static void install_bead_arrays(const BeadArrays& a)
{
    beads = a.positions;
    velocities = a.velocities;
    accelerations = a.accelerations;
    scratch_beads = a.scratch;
    bead_masses = a.masses;
    prev_bead = a.prev;
    next_bead = a.next;
    graph_adjacency_matrix = a.matrix;
    graph_adjacency_list = a.list;
    bead_clusters = a.clusters;
}

void set_component_defaults(Component& c)
{
    c = Component{};
    c.radius = 0.9;
    c.ncur = 3;
    c.nseg = 12;
}

void format_memory_size(char* text, size_t size, long long bytes)
{
    double b = (double)bytes;
    // Units are powers of ten, with fewer decimals as sizes grow: 2500000 gives "2.50 megabytes"
    // and 25000000 gives "25.0 megabytes".
    if (bytes <= 999999)
        snprintf(text, size, "%.0f kilobytes", b / 1000);
    else if (bytes <= 9999999)
        snprintf(text, size, "%.2f megabytes", b / 1000000);
    else if (bytes <= 99999999)
        snprintf(text, size, "%.1f megabytes", b / 1000000);
    else
        snprintf(text, size, "%.0f megabytes", b / 1000000);
}

// The new set of n + 5 entries; false, with the old set untouched, when any
// buffer cannot be had.
static bool allocate_bead_arrays(BeadArrays& fresh, int n, int representation)
{
    long long entries = (long long)n + BEAD_SLACK;
    fresh.positions = zeroed<Vector>(entries);
    fresh.velocities = zeroed<Vector>(entries);
    fresh.accelerations = zeroed<Vector>(entries);
    fresh.scratch = zeroed<Vector>(entries);
    fresh.masses = zeroed<double>(entries);
    bool ok = fresh.positions && fresh.velocities && fresh.accelerations && fresh.scratch &&
              fresh.masses;
    if (representation == 2) {
        fresh.list = zeroed<uint16_t>(entries * GRAPH_LIST_SLOTS);
        ok = ok && fresh.list;
        if (fresh.list)  // every list empty: a zero slot would name vertex 0
            memset(fresh.list, 0xff, (size_t)entries * GRAPH_LIST_SLOTS * sizeof(uint16_t));
    } else if (representation != 0) {
        fresh.matrix = zeroed<int16_t>(entries * entries);
        ok = ok && fresh.matrix;
    } else {
        fresh.prev = zeroed<int>(entries);
        fresh.next = zeroed<int>(entries);
        ok = ok && fresh.prev && fresh.next;
    }
    // On failure the buffers already obtained stay in fresh, and the caller frees them.
    return ok;
}

int allocate_beads(int n, int argument_count)
{
    if (n == 0 || argument_count != 1) {
        print_message("current maximum number of beads is %d\n", maxbeads);
        return 1;
    }
    // Capacity does not shrink here: a smaller or negative n counts as success.
    if (maxbeads >= n)
        return 1;
    if (n > MAX_BEAD_CAPACITY) {
        print_error("!can't get memory for %d beads", n);
        return 0;
    }

    int representation = graph_mode ? (graph_rep == 2 ? 2 : 1) : 0;
    BeadArrays fresh;
    if (!allocate_bead_arrays(fresh, n, representation)) {
        free_bead_arrays(fresh);
        print_error("!can't get memory for %d beads", n);
        return 0;
    }
    if (bead_clusters) {
        fresh.clusters = zeroed<signed char>(n);
        if (!fresh.clusters) {
            free_bead_arrays(fresh);
            print_error("!Can't get memory for cluster array.");
            return 0;
        }
    }

    // Stored while the old arrays are still intact, and after the new ones are secured, so a
    // refused growth writes nothing.
    if (ncomps >= 1 && memory_save(".alloc"))
        link_stored = 1;
    if (maxbeads != 0)
        print_message_text("freeing bead memory\n");

    BeadArrays old = current_bead_arrays();
    long long old_entries = maxbeads != 0 ? (long long)maxbeads + BEAD_SLACK : 0;
    copy_prefix(fresh.positions, old.positions, old_entries);
    copy_prefix(fresh.velocities, old.velocities, old_entries);
    copy_prefix(fresh.accelerations, old.accelerations, old_entries);
    copy_prefix(fresh.scratch, old.scratch, old_entries);
    copy_prefix(fresh.masses, old.masses, old_entries);
    copy_prefix(fresh.prev, old.prev, old_entries);
    copy_prefix(fresh.next, old.next, old_entries);
    // The graph code addresses its buffers by bead numbers below nbeads, so
    // the old buffer is a valid prefix of the new one of the same kind.
    if (representation == allocated_graph_rep) {
        copy_prefix(fresh.matrix, old.matrix, old_entries * old_entries);
        copy_prefix(fresh.list, old.list, old_entries * GRAPH_LIST_SLOTS);
    }
    // maxbeads still holds the old capacity here, which bounds the read from the old array.
    copy_prefix(fresh.clusters, old.clusters, (long long)maxbeads);
    free_bead_arrays(old);
    install_bead_arrays(fresh);
    allocated_graph_rep = representation;

    maxbeads = n;
    params.dirty = 1;
    if (++bead_allocations >= 2) {
        char size[64];
        format_memory_size(size, sizeof size, (long long)n * BYTES_PER_BEAD);
        print_message("\ngot memory for %d beads: %s (%d bytes)\n", n, size,
                      n * BYTES_PER_BEAD);
    }
    return 1;
}

bool make_graph_adjacency(int representation)
{
    long long entries = maxbeads != 0 ? (long long)maxbeads + BEAD_SLACK : 0;
    if (entries == 0)
        return false;
    int16_t* matrix = nullptr;
    uint16_t* list = nullptr;
    if (representation == 2) {
        list = zeroed<uint16_t>(entries * GRAPH_LIST_SLOTS);
        if (!list)
            return false;
        memset(list, 0xff, (size_t)entries * GRAPH_LIST_SLOTS * sizeof(uint16_t));
    } else {
        matrix = zeroed<int16_t>(entries * entries);
        if (!matrix)
            return false;
    }
    // The old buffers go once the replacement exists, so failure keeps them. The new one starts
    // without edges: nothing is copied across.
    free(graph_adjacency_matrix);
    free(graph_adjacency_list);
    graph_adjacency_matrix = matrix;
    graph_adjacency_list = list;
    allocated_graph_rep = representation == 2 ? 2 : 1;
    return true;
}

int allocate_components(int n, int argument_count)
{
    if (n == 0 || argument_count != 1) {
        print_message("Current maximum number of components is %d.\n", maxcomps - 2);
        return 1;
    }
    // maxcomps includes the two extra entries, so a request for 100 fits once maxcomps is 102.
    if ((long long)maxcomps >= (long long)n + 2)
        return 1;
    Component* fresh = nullptr;
    if (n <= MAX_COMPONENT_CAPACITY)
        fresh = zeroed<Component>((long long)n + 2 + COMPONENT_SLACK);
    if (!fresh) {
        print_error("!can't get memory for %d components", n);
        return 0;
    }
    // Defaults go into every entry first; the copy below then overwrites the part that existed
    // before.
    for (int i = 0; i < n + 2 + COMPONENT_SLACK; ++i)
        set_component_defaults(fresh[i]);

    if (ncomps >= 1 && memory_save(".alloc"))
        link_stored = 1;
    if (comps)
        copy_prefix(fresh, comps, (long long)maxcomps + COMPONENT_SLACK);
    free(comps);
    comps = fresh;

    if (++component_allocations >= 2) {
        char size[64];
        format_memory_size(size, sizeof size, ((long long)n + 2) * BYTES_PER_COMPONENT);
        print_message("got memory for %d components: %s (%d bytes)\n", n + 2, size,
                      (n + 2) * BYTES_PER_COMPONENT);
    }
    maxcomps = n + 2;
    return 1;
}

void init_knot_arena()
{
    if (arena_set_up)
        return;
    // Set before allocating, and the results are not looked at, so a failed start-up is not
    // repeated by the next call.
    arena_set_up = true;
    allocate_beads(STARTUP_BEADS, 1);
    allocate_components(STARTUP_COMPONENTS, 1);
}

void release_knot_arena()
{
    BeadArrays old = current_bead_arrays();
    free_bead_arrays(old);
    install_bead_arrays(BeadArrays{});
    free(comps);
    comps = nullptr;
    free(link_name);
    link_name = nullptr;
    nbeads = maxbeads = ncomps = maxcomps = nclusters = 0;
    // Zeroed so that the next start-up is silent again.
    bead_allocations = component_allocations = 0;
    link_stored = 0;
    allocated_graph_rep = 0;
    arena_set_up = false;
}

static void restore_stored_link()
{
    if (!link_stored)
        return;
    // Cleared before the load, so one stored link is loaded once.
    link_stored = 0;
    memory_load(".alloc", 0);
}

int reserve_construction(int new_beads, int new_components, int absolute)
{
    if (new_beads < 0) {
        print_error("!too few new beads");
        return 0;
    }
    if (new_components < 0) {
        print_error("!too few new components");
        return 0;
    }
    long long b = new_beads, c = new_components;
    // Without absolute the counts are additions to the present link; with it they are totals.
    if (!absolute) {
        b += nbeads;
        c += ncomps;
    }
    link_stored = 0;
    int result = 1;
    if (b > maxbeads) {
        // Requests for twice the capacity or more are refused; smaller ones get 1022 spare beads.
        // With room for 1000, a need of 1500 allocates 2522, and 2000 is an error.
        if (b >= 2LL * maxbeads) {
            print_error("!too many beads (%lld) to make construction", b);
            result = 0;
        } else if (!allocate_beads((int)(b + 1022), 1))
            result = 0;
    }
    // Growth starts at equality, so one entry past the components in use remains. With maxcomps
    // 102, 101 components fit, while 102 raise it to 206.
    if (result && c >= maxcomps) {
        if (c < 2LL * maxcomps) {
            if (!allocate_components((int)(c + 102), 1))
                result = 0;
        } else {
            print_error("!too many components (%lld) to make construction", c);
            result = 0;
        }
    }
    // Runs after a failure too: the bead growth may have stored the link before the component
    // growth was refused.
    restore_stored_link();
    return result;
}

// allocate [beads N | components N | comps N | N]
void cmd_allocate(CommandWords& w)
{
    init_knot_arena();
    link_stored = 0;
    // After a keyword the number is the second word, so count - 1 is passed; a keyword alone
    // passes 0 and prints the current maximum.
    static constexpr const char* keywords[] = {"components", "comps", "beads"};
    int keyword = -1;
    if (w.count >= 1 && (w.kinds[0] & 3) == 0)
        for (int k = 0; k < (int)std::size(keywords) && keyword < 0; ++k)
            if (is_abbrev(w.words[1], keywords[k]))
                keyword = k;
    // A word that is no keyword reads as a bead count, as a number does.
    if (keyword == 0 || keyword == 1)
        allocate_components(w.ints[1], w.count - 1);
    else if (keyword == 2)
        allocate_beads(w.ints[1], w.count - 1);
    else
        allocate_beads(w.count >= 1 ? w.ints[0] : 0, w.count);
    restore_stored_link();
}

void relink_component(int c)
{
    if (!next_bead || !prev_bead)
        return;
    const Component& k = comps[c];
    if (k.last < k.first)
        return;
    // The loop runs past both ends, and the two lines after it close the ring. Beads 4 to 6 get
    // next 5, 6, 4 and prev 6, 4, 5. The closed flag is not read, so open components are rings
    // here as well.
    for (int i = k.first; i <= k.last; ++i) {
        next_bead[i] = i + 1;
        prev_bead[i] = i - 1;
    }
    next_bead[k.last] = k.first;
    prev_bead[k.first] = k.last;
}

void relink_components()
{
    for (int c = 0; c < ncomps; ++c)
        relink_component(c);
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

void append_component(int n, int closed)
{
    // No capacity check, so the room must be reserved beforehand. With 10 beads present, n = 5
    // takes beads 10 to 14; n = 0 gives last = first - 1, an empty component. Fields not set here
    // keep what the slot held.
    Component& c = comps[ncomps];
    c.first = nbeads;
    c.last = nbeads + n - 1;
    c.closed = closed;
    nbeads += n;
    ncomps += 1;
    relink_component(ncomps - 1);
    params.locdirty = 1;
    params.dirty = 1;
    // Recolouring under "auto-colour" joins here once set_hue_increment exists.
    knot_changed_hook();
}

void delete_all_components()
{
    if (!comps)
        return;
    undo_save();
    // Clears the whole table, not just the slots in use, because append_component does not reset
    // these two fields.
    for (int c = 0; c < maxcomps; ++c) {
        comps[c].flags = 0;
        comps[c].spare = 0;
    }
    nbeads = ncomps = 0;
    forget_kept_sections("THOL");
    nclusters = 0;
    set_string(&link_name, nullptr);
    knot_changed_hook();
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

int component_of_bead(int b)
{
    // Relies on components lying in bead order. With 0 to 4 and 5 to 9, bead 5 gives 1; a bead
    // past the end gives 0, the same as a bead of the first component.
    for (int c = 0; c < ncomps; ++c)
        if (comps[c].last >= b)
            return c;
    return 0;
}

int component_from_word(const char* word, int number)
{
    // Not range-checked: "last" gives -1 for an empty link, and so does "ntlast" for a single
    // component.
    if (is_abbrev(word, "last"))
        return ncomps - 1;
    if (is_abbrev(word, "ntlast"))
        return ncomps - 2;
    return number;
}

int allocate_cluster_array()
{
    // At least one entry is requested, since a count of 0 would look like a failure. Earlier
    // cluster numbers are dropped, not copied.
    signed char* fresh = zeroed<signed char>(maxbeads > 0 ? maxbeads : 1);
    if (!fresh) {
        print_error("!Can't get memory for cluster array.");
        return 0;
    }
    free(bead_clusters);
    bead_clusters = fresh;
    return 1;
}

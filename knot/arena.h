// The link's bead and component arena: the per-bead arrays, the component
// table, and the operations that size, extend and relink them.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

#include "knot/vector.h"

// One component of the link. The layout is what the knot memory copies whole.
struct Component {
    int32_t first;   // first bead
    int32_t last;    // last bead; below first while the component has no beads
    int32_t closed;  // 1: the edge last -> first belongs to the curve
    uint32_t flags;  // bit 0: marked by the component selection
    char mode[8];    // drawing-mode letters, NUL-terminated
    int32_t spare;
    double u_repeat, v_repeat;  // texture repeats around and along the tube
    double twist;
    double radius;
    double colour[3];  // red, green, blue, 0..1
    int32_t ncur;      // curve subdivisions per edge of the smooth tube
    int32_t nseg;      // segments of the tube's cross-section
};
static_assert(sizeof(Component) == 96, "the component record is 96 bytes");

constexpr int COMPONENT_FLAG_MARKED = 1;
constexpr int BEAD_SLACK = 5;       // per-bead arrays hold maxbeads + 5 entries
constexpr int COMPONENT_SLACK = 2;  // the table holds maxcomps + 2 records
constexpr int BYTES_PER_BEAD = 112;  // four Vectors, a double and two ints
constexpr int BYTES_PER_COMPONENT = (int)sizeof(Component);
// Capacities whose byte counts still fit the int of the growth messages.
constexpr int MAX_BEAD_CAPACITY = INT_MAX / BYTES_PER_BEAD - BEAD_SLACK;
constexpr int MAX_COMPONENT_CAPACITY = INT_MAX / BYTES_PER_COMPONENT - 2 * COMPONENT_SLACK;

constexpr int STARTUP_BEADS = 6000;
constexpr int STARTUP_COMPONENTS = 1022;

// Per-bead arrays, maxbeads + 5 entries each. beads and scratch_beads may be
// exchanged by their users; the slot at maxbeads is free for an edit anchor.
extern Vector* beads;
extern Vector* velocities;
extern Vector* accelerations;
extern Vector* scratch_beads;
extern double* bead_masses;
extern int* prev_bead;  // none in graph mode
extern int* next_bead;  // none in graph mode
extern int masses_on;  // the `mass` switch: bead_masses are meaningful

// One int mark per bead, kept in the scratch array.
inline int* bead_marks()
{
    return reinterpret_cast<int*>(scratch_beads);
}

extern int nbeads;    // beads in use, indices 0 .. nbeads - 1
extern int maxbeads;  // bead capacity
extern Component* comps;
extern int ncomps;    // components in use
extern int maxcomps;  // component capacity plus 2

// Cluster number per bead (maxbeads entries); none until clusters are read.
extern signed char* bead_clusters;
extern int nclusters;

extern char* link_name;  // the link's name, or none

// Graph mode is the named parameter "HVA". In it the beads carry a graph
// instead of the two ring arrays: graph_rep 1 keeps an adjacency matrix of
// (maxbeads + 5)^2 entries, 2 an adjacency list of 10 entries per bead.
extern int& graph_mode;
extern int graph_rep;
extern int16_t* graph_adjacency_matrix;
extern uint16_t* graph_adjacency_list;
constexpr int GRAPH_LIST_SLOTS = 10;
// An empty adjacency of representation 1 (matrix) or 2 (list) for the
// current capacity in place of the graph's buffers; false, nothing
// changed, when there is no capacity or no memory.
bool make_graph_adjacency(int representation);

// Start-up's arena: 6000 beads, then 1022 components. Does nothing when the
// arena was already set up.
void init_knot_arena();
// Frees every array and forgets the allocations made, so that the next
// init_knot_arena acts as start-up does (tests, and the end of the run).
void release_knot_arena();

// Growth keeps every per-bead array and every component record as it was;
// the link is also stored in the knot memory as ".alloc". 1 when the
// capacity is there (or only reported), 0 after an error, nothing changed.
int allocate_beads(int n, int argument_count);
int allocate_components(int n, int argument_count);
// 1 when the link can grow by (or, absolute, to) the given counts.
int reserve_construction(int new_beads, int new_components, int absolute);

// Resets what the floors above keep about the link after it changed as a
// whole (the change notification); start-up sets it, nothing until then.
extern void (*knot_changed_hook)();

// Makes the n beads written from index nbeads on a new component.
void append_component(int n, int closed);
void relink_component(int c);
void relink_components();
int component_of_bead(int b);
// The "all" form of deleting components: an undo level, then an empty link
// without a name or tangle holders, every record's flags and spare cleared.
void delete_all_components();
int component_from_word(const char* word, int number);
int allocate_cluster_array();

// "%.0f kilobytes" up to 999,999 bytes, then megabytes with 2, 1 or 0 decimals.
void format_memory_size(char* text, size_t size, long long bytes);

// Bead, edge and component operations on the arena: the edge iterators,
// small queries, deleting beads and components, keeping one component,
// opening and closing, collapsing nearly straight beads.
#pragma once

struct Vector;

// An edge is named by its start bead b and runs to next_bead[b]. The edges
// of a component are its beads from first to last when it is closed, to the
// bead before its last when it is open. Components in table order, beads
// ascending.
using EdgeFunction = void (*)(int b, int c);
using EdgeNextFunction = void (*)(int b, int c, int b_next, int c_next);
using EdgePairFunction = void (*)(int b1, int c1, int b2, int c2);

void for_each_edge(EdgeFunction f);
void for_each_edge_next(EdgeNextFunction f);
// Every unordered pair of edges that share no bead.
void for_each_edge_pair(EdgePairFunction f);
// Every pair of edges of two different components (c1 < c2).
void for_each_edge_pair_between(EdgePairFunction f);
// With two components or more: every edge of the last component with every
// edge of the others (the last component is c1).
void for_each_edge_pair_with_last(EdgePairFunction f);
// Every edge of c1 with every edge of c2 > c1 when their boxes overlap.
void for_each_edge_pair_overlapping(EdgePairFunction f);

// True also for an empty link.
bool all_components_closed();
bool is_open_end_bead(int b);
// Start bead of the longest edge (the first of equals), its length left in
// longest_edge_length; -1 when there is no edge.
int longest_edge();
void longest_edge_step(int b, int c);  // per edge, for the iterators
extern int longest_edge_bead;
extern double longest_edge_length;
// The bead of the shortest acceleration (the first of equals); -1 with no beads.
int min_acceleration_bead();

// Marks b in bead_marks when its bend angle exceeds the collapse limit.
void mark_straight_bead(int b);
extern double collapse_limit;

// 1 when bead b was deleted, 0 when refused (the link then unchanged).
int delete_bead(int b);
// "all" empties the link, "last" is the last component; else component c.
void delete_component(int c, const char* word, int argument_count);
// which 0: deletes the components marked by the selection; else the others.
void delete_marked_components(int which);
void delete_open_components();
// Removes every marked bead; refuses, changing nothing, when an open
// component would keep fewer than 2 beads.
void delete_marked_beads();
void collapse_edges(int argument_count, double limit);

void keep_component(int c, int argument_count);

// mode 2 exchanges a and b; 1 draws b at random, 0 both. The components move
// with their attributes and their beads, so that ranges stay contiguous.
void swap_components(int a, int b, int mode);

// The commands close (closed 1) and open (closed 0).
void open_close_components(int closed, const char* word1, const char* word2, int n1, int n2,
                           int n3, int argument_count);

// Appends an open component of two beads at a and b, when there is room.
void add_segment_component(const Vector& a, const Vector& b);

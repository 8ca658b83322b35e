// Making the link finer: splitting marked edges, smooth subdivision, and
// renumbering the beads so that every component owns a contiguous range.
#pragma once
#include "knot/vector.h"

struct CommandWords;

// The bead held by the mouse tools, -1 when none. Renumbering carries it.
extern int picked_bead;

// Relaxation steps taken since the link last changed; the floors above set
// it (0 until relaxation runs).
extern int (*steps_since_change_hook)();

// The closest points of the last pair mark_close_edges measured.
extern Vector close_point_a, close_point_b;

// Marks (in bead_marks, at each edge's start bead) the number of beads to
// insert into that edge.
void mark_max_acceleration_beads(int n);
void mark_edges_by_length(double length);
void mark_close_edges(int b1, int c1, int b2, int c2);
void find_stuck_edges();

// Inserts m beads between k and e, stored from index s on.
void insert_edge_beads(int k, int e, int m, int s);
// Inserts the marked beads of every edge; 1 when the link changed.
int split_marked_edges();
// Renumbers the beads in link order, walking each component's ring from
// its first bead; a record whose last is below its first is empty. 0 after
// a broken ring emptied the link, or without memory (the link unchanged).
int montonize();

// The relaxation's automatic split: the edges stuck since the link last
// changed are subdivided (`split stuck`).
void split_stuck_edges();

// Replaces every component by its smooth subdivision, n points per bead;
// argument_count 0 takes n = 2. 1 when the link changed.
int refine_link(int n, int argument_count);

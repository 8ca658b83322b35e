// Reshaping the link component by component: cutting, joining, reversing.
#pragma once

// Opens the component of bead b at the edge from b to the next bead: a ring
// becomes a chain ending at b, a chain splits after b (pieces of fewer than
// two beads are then deleted). 1 when it was opened.
int open_component_at_bead(int b, int argument_count);
// Joins the open components at their end beads a and b (the same component
// is closed). 1 when joined.
int join_components_at_beads(int a, int b);
// "join all": joins open ends, each first free end with its closest, while
// any are left; gives the number of joins.
int join_all_components();
// Reverses the bead order of component c, everything a bead carries with it.
void reverse_component(int c);
// Marks in bead_marks the open ends that have another open end nearer than
// `jthresh`.
void mark_free_ends();
// The marked open end other than b nearest to b; -1 when none.
int closest_free_end(int b);

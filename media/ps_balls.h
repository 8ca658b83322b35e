// Balls-and-sticks psout: a disc per bead, each edge cut into short sticks.
#pragma once

// One export; count is the number of psout arguments, limit the second as a number.
void write_balls_and_sticks(const char* file, int count, double limit);

// One projected stick end: page x, y and depth key.
struct StickEnd {
    double x, y, key;
};

// Both passes over the link: counting (ps_collecting 0) adds to
// ps_fragment_count, collecting stores at ps_fragment_index. The projected
// beads must be in scratch_beads (x, y, key).
void collect_beads_and_sticks();
void add_bead_fragment(int bead, int component);
void add_stick(int i, int j);
void subdivide_stick(int first, double length, StickEnd a, StickEnd b);

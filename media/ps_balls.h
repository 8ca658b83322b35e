// Balls-and-sticks psout: a disc per bead, each edge cut into short sticks.
#pragma once

// One export; count is the number of psout arguments, limit the second as a number.
void write_balls_and_sticks(const char* file, int count, double limit);

// Orbs, beads whose colour pulses on a cycle of their own, and two beads
// moved on circular orbits.
#pragma once

#include "knot/vector.h"

struct Orb {
    double hi;        // seconds at the high colour
    double lo;        // seconds at the low colour
    double fade_in;   // seconds from low to high
    double fade_out;  // seconds from high to low
    double cycle;     // the sum of the four
    double age;       // phase offset in seconds
    Vector high_colour, low_colour;
};

Orb default_orb();
// The colour of an orb this many seconds after the orb table was made.
Vector orb_colour(const Orb& orb, double seconds);

// One orb per bead slot of the arena: when the table is smaller than the
// bead capacity it is replaced by orbs with the defaults and a new start time.
void allocate_orbs();
void free_orbs();  // the next allocation makes every orb anew
int orb_count();
const Orb* orb_at(int bead);  // none beyond the table
Vector orb_colour_now(int bead);

// Set by `orb size`; no drawing reads them yet.
extern double orb_sizes[3];

// Index of the key in "age", "hi", "lo", "in", "out", "info", "hcolour",
// "lcolour"; -1 for none.
int orb_keyword(const char* word);

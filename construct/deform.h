// Fixed maps of space applied to every bead: swirl, taper, band stretch and
// scaling of the whole link or of one component.
#pragma once
#include "knot/vector.h"

// The axis of the last swirl; (0, 1, 0) at start-up and after `reset`.
extern Vector swirl_axis;

// Turns every bead about the axis by rate degrees per unit of its height
// along it. The letter is x, y or z, r for a random axis or a for the last
// one; any other letter is refused and nothing moves.
void swirl_link(char axis, double rate);

// The `scale` forms without a first word: count 1 one factor, count 3 three,
// count 4 three on the component the word names ("last", "ntlast" or a number).
void scale_link(int component, const char* component_word, int count, double x, double y,
                double z);

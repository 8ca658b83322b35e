// Whole-link maps that bend a drawing into a closed shape.
#pragma once

// The link's x extent plus the gap becomes one full turn about the y axis:
// (x, y, z) goes to (r sin phi, y, r cos phi) with phi = 2 pi x / W and
// r = z + W / 2 pi, W the extent plus the gap. The axis word is not read.
void wrap_link(const char* axis_word, int count, double gap);

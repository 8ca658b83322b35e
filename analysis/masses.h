// Bead masses: setting them for beads, components and the utility sphere.
#pragma once

// Beads i .. j (either order) get the value, and masses switch on.
void set_bead_masses(int i, int j, double value);
// Beads strictly inside (or, with inside false, not inside) the utility
// sphere get the value; the switch is left alone.
void set_masses_by_sphere(bool inside, double value);
// word is "comp", "ends", "first", "last" or "inside" (abbreviated): those
// beads of components c1 .. c2 get the value. A negative number means the
// last component. Ends apply to open components only.
void set_component_masses(const char* word, int c1, int c2, double value);

// The drawing styles each component carries in its own mode letters, and the
// trough tube: a tube whose cross-section is the outline of an installed knot.
#pragma once

// The scene drawer of `dfunc new`: every component in its own letters.
void draw_trough_tubes();
// The letters of component c in order: B its beads as the frame draws them,
// b a sphere at every bead, c cylinders, s a smooth tube of its own radius,
// x a trough tube; any other letter draws nothing.
void draw_component_styles(int c);

// The link's beads times 0.1 become the cross-section (x and y are used);
// refused for fewer than 3 or more than 1000 beads.
void install_trough_section();
// Points of the installed cross-section, 0 while there is none.
int trough_section_points();
// 1 when component 0 was open as the cross-section was installed.
int trough_section_is_open();

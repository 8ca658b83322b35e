// Local changes of bead positions, and the scratch copy they work on.
#pragma once

// Copies every bead position into scratch_beads.
void copy_beads_to_scratch();

// The two sphere restrictions of the crankshaft moves; reset clears both.
struct MangleOptions {
    int inside;     // the link must stay within inside_radius of the origin
    double inside_radius;
    int outside;    // ... and beyond outside_radius
    double outside_radius;
};
extern MangleOptions mangle_options;
void reset_mangle_options();

// Every bead, in index order over all components, onto the circle of that
// radius about the z axis in the plane z = 0.
void embed_circle(double radius);
// The inversion in the utility sphere; an undo level, then the link change.
void moebius_link();
// The bend about the utility sphere (moved off the origin first).
void bend_link(double factor);
// One crankshaft move of a random piece of a component by at most the
// angle (radians) about the line between two of its beads.
void mangle_knot_once(double largest_angle);
// Every coordinate to the nearest multiple of the spacing (positive).
void snap_beads(double spacing);
// flag 0: the amplitude is a third of `close'. Every bead moves; no undo level.
void jitter_link(int flag, double amplitude);
void jitter_beads(double amplitude);
// In range and not the end of an open component.
bool can_flex_bead(int b);
// The bead through the midpoint of its neighbours; callers check the bead.
void flex_bead(int b);
// Flattens the link and lifts its crossing edges alternately to +1 and -1,
// the first ones as the letters of the sequence ('o' over) say; none: "".
void alternate_link(const char* sequence);
// The forces menu's button: runs the line "alter".
void alternate_button_action();

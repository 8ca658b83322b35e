// The per-frame drawing of the link in the styles of `knot_drawing_mode`, its
// primitives (cylinders, mitred cylinders, end caps, spheres), the per-component
// tube settings, the partial drawing of `head`, and the redraw check.
#pragma once
#include "knot/drawing_styles.h"
#include "knot/vector.h"
#include "render/component_colours.h"  // colour_components

struct Component;

// Set by `ncur` and `nseg`: each tube takes its component's nseg and ncur.
// Stays set until `reset` clears it (as multi_valued_cylinders).
extern int per_component_sections;

// The components that get smooth tubes (0 and 1000000000 draw them all).
extern int first_drawn_component, last_drawn_component;
// The component and bead being drawn, for the tube callbacks.
extern int current_component, current_bead;
// Hue span of the spectrum colouring of the current tube: 360 when closed.
extern double tube_hue_range;
// Seconds on the `timer` clock when the frame began.
extern double frame_time;
// `cyl-rad` after the last smooth-tube and the last cylinder drawing.
extern double last_tube_radius, last_cylinder_radius;
// The non-proportional x, y, z scaling the view applies.
extern double nonprop_factors[3];

void draw_knot();
// The base-pair triads, drawn in material 2 while their style is on; start-up sets it.
extern void (*triads_draw_hook)();
// The bead limit of `head`, or -1 while every bead is drawn.
int drawn_head_count();
// The beads of one component as spheres (limited by `head`).
void draw_component_beads(int c);

// What every tube of component c starts with: the hue and texture steps
// along it, its own twist with `itw`, a new tube, `par-Npoly` from 0 and the
// material `scmode` asks for. The radius is the caller's.
void start_component_tube(int c);
// The rounded corners of component c (at most head_limit beads past its
// first, none when negative), then the end caps of an open component or the
// closing of a closed one drawn whole.
void sweep_component_tube(int c, int head_limit);

// Only the geometry of the callbacks: a cylinder of nsegments quads; nothing
// when a and b coincide.
void draw_cylinder(const Vector& a, const Vector& b, double r);
// The cylinder from a to b whose ends are cut by the mitre planes of the
// joints p-a-b and a-b-n, so neighbouring segments meet without gaps.
void draw_mitred_cylinder(const Vector& p, const Vector& a, const Vector& b, const Vector& n,
                          double r);
// The outer neighbours of edge e (bead e to its next bead) of component k
// for draw_mitred_cylinder: the beads before and after it on the ring, but
// at an open component's ends the edge's straight continuation, so that its
// ends are cut square instead of mitred against the far end.
void mitre_neighbours(const Component& k, int e, Vector& before, Vector& after);
// The outline of each quad of draw_cylinder, with plain OpenGL.
void draw_wire_cylinder(const Vector& a, const Vector& b, double r);
// end 0 closes the start of an open component's tube, 1 its end, in the
// style `drecaps` picks.
void draw_end_cap(int end, int c);
void draw_sphere(const Vector& centre, double r);
// Multiplies the current GL matrix by the one whose columns are x, y, z and
// (0, 0, 0, 1): the frame of those axes at the origin.
void apply_axes_matrix(const Vector& x, const Vector& y, const Vector& z);
// The screen's x, y and z axes in model coordinates: rows 0, 1, 2 of view_matrix.
void get_view_axes(Vector& x, Vector& y, Vector& z);
void set_sphere_resolution(int slices, int stacks);
void draw_centroid_sphere();

// Start-up and `reset`: the arrow defaults, the arrow list rebuilt on next use.
void reset_arrow_parameters();
void set_nonprop_factors(double x, double y, double z);
// `reset`: each tube back to the global sections and radius.
void clear_per_component_drawing();

// Clamps and takes in new `nsegments` and `ncurve`, refilling the tables.
void check_section_counts();
// Sets `dirty` when a drawing parameter changed since the last check.
void check_for_dirt();

// The forms of `head` without its graphics test: word 1 and its integer,
// the integer and value of word 2, the value of word 3, word 4, the count.
void set_head_drawing(const char* word1, int word1_int, int word2_int, double word2_real,
                      double word3_real, const char* word4, int count);

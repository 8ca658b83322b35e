// Smaller display extras: bead labels with leader lines, the gradient
// backdrop and `drop`, square and polar grids, circles, the panel and a
// text file drawn into the scene, and frames taken from the view.
#pragma once
#include "knot/colour.h"
#include "knot/vector.h"

// Corners a (bottom left), b (bottom right), c (top right), d (top left).
extern PackedColour backdrop_colours[4];
extern Vector backdrop_corners[4];

// What the ui floor gives: the component under a window point (-1 for
// none), and the control panel's objects and their logical size.
extern int (*component_at_point_hook)(int x, int y);
extern void (*draw_panel_objects_hook)();
extern void (*panel_logical_size_hook)(double& width, double& height);

void draw_bead_labels();
// Its text for bead j by label-mode: 0 (and any value but 1 and 2) the index,
// 1 the mass x 100 rounded, 2 both as "%d:%d".
void bead_label_text(char* text, int size, int j);

void reset_backdrop_colours();
// drop CORNER COLOUR | drop pCORNER X Y Z: w1 and w2 the words, count the
// words after the command word.
void drop_command(const char* w1, const char* w2, int count, double x, double y, double z);
void compute_backdrop_corners();
void draw_backdrop();

void draw_grid(PackedColour major, PackedColour minor, int lines, int subdivisions, double size);
void draw_grid_special();
void draw_line_2d(double x0, double y0, double x1, double y1);
void draw_polar_grid(int spokes, double spoke_factor, double radius, double ring_step);
void draw_circle_loop(int segments, double radius);

void emit_view_normal();
void draw_panel_in_scene();
void draw_text_file_block(const char* name);
void pick_component_action(int button, int x, int y);

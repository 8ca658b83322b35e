// The drawing of the link in graph mode: edges as cylinders, vertices as
// spheres, force arrows, in the styles of knot_drawing_mode.
#pragma once

// In place of the knot in graph mode, every frame.
void draw_graph();
// One matrix edge with colouring on: the material takes the smaller
// vertex's hue, and an uncoloured larger vertex takes that hue plus hincr.
void draw_graph_edge(int a, int b);

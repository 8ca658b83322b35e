// The flat slabs of the brush-map export seen in the view: the slab of an
// edge (shared with the map writer), its four side faces drawn in GL, and
// the draw-style hooks of the map export.
#pragma once
#include "knot/vector.h"

// Half-thickness over half-width of every slab; set at program start,
// `qmoption slaspect` changes it and `reset` leaves it.
extern double qmap_slab_aspect;
// Set by the preview style; while set the slab routine draws instead of
// writing. Only a `slabs` export clears it.
extern int qmap_slab_preview_mode;

// The slab of the edge from bead k to its next bead: d along the edge, w
// across it (horizontal unless the edge is parallel to z, then d x (1,0,0)),
// c = d x w; h is the half-width, t the half-thickness.
struct SlabFrame {
    Vector mid, d, w, c;
    double length, h, t;
};
void qmap_slab_frame(int k, SlabFrame& f);

// The four side faces of a slab as GL quads with their normals (nothing
// without graphics).
void qmap_draw_slab_faces(const SlabFrame& f);

// Style 0x10000: preview mode on, material 2, every edge's slab drawn.
void qmap_draw_slab_preview();
// Style 0x4000000: material 2, nothing drawn.
void qmap_edge_angle_overlay();
// Style 0x8000: nothing.
void draw_empty_style();

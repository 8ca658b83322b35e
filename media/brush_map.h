// Brush-map export: the link as convex brushes of a game-level map file, the
// 2D wall lists, and the texture, scale and slab settings of `qmoption`.
#pragma once
#include <cstdio>

#include "knot/vector.h"

constexpr int QMAP_TEXTURE_LENGTH = 30;  // longest texture name accepted

// The settings as `qmoption reset` leaves them (the slab aspect apart).
void qmap_init_settings();
// Where the writers below write; none between exports.
void qmap_set_file(FILE* file);

// One plane through three integer points (scaled by the map scale), with the
// texture its normal picks unless the texture is fixed.
void write_brush_plane(const Vector& origin, const Vector& u, const Vector& v,
                       const Vector& normal, int swap, double distance);
void write_mitre_plane(int k, int flag);
void write_jittered_mitre_plane(int a, int b, int c, int d, int e, int f);
void write_bead_brush(int k);
void write_cylinder_brush(int k, int first, int last, int closed);
void write_slab_brush(int k, int component);
void write_span_brush(int a, int b, int c, int d, int end_flat, int start_flat);

// STYLE is bns, slabs, span (abbreviated) or a word beginning with "414";
// name without ".map". Returns the brushes written (walls for "414").
int qmap_export(const char* style, const char* name);

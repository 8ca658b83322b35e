// The link's tube and cylinder geometry kept in a vertex buffer between
// frames: a frame whose link, drawing styles, materials and tube settings
// are those the buffer was filled from draws the buffer instead of sweeping
// the tubes again. Only the plain OpenGL drawing function is kept; exports
// and recorders always get every quad.
#pragma once
#include <cstdint>

struct Material;

// A link is kept on the second frame that finds it as the frame before did
// and drawn from the buffer after that.
enum LinkGeometryPlan : int {
    LINK_GEOMETRY_REPLAYED = 0,  // the kept geometry was drawn: skip the branches
    LINK_GEOMETRY_RECORD = 1,    // the branches fill the buffer, drawn when they finish
    LINK_GEOMETRY_DIRECT = 2,    // the branches draw as always
};

// draw_knot around its tube and cylinder branches:
//   if (start_link_geometry() != LINK_GEOMETRY_REPLAYED) { ...; finish_link_geometry(); }
int start_link_geometry();
void finish_link_geometry();

// True while the branches fill the buffer. The materials report what the
// branches select meanwhile, so that it is applied again between the
// same quads: a material's list, or its values as they were then.
bool link_geometry_recording();
void record_material_list(int number);
void record_material_values(const Material& m);

// The next frame sweeps the tubes again.
void invalidate_link_geometry();

// 0 turns the kept geometry off (every frame sweeps); for comparisons and tests.
extern int frame_cache_enabled;

struct FrameCacheCounts {
    long replayed, recorded, direct;
};
// Frames of each plan since the program started.
extern FrameCacheCounts frame_cache_counts;

// The fingerprint of everything that feeds the link's geometry.
uint64_t link_geometry_key();

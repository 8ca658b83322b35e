// Satellites of the link: doubles, cables and companions built on the tube
// drawn around each component, and the collector that samples that tube.
#pragma once
#include "knot/vector.h"

constexpr int SATELLITE_CLASP_POINTS = 20;

// The tube sampler's state, reset before each sweep. Lines A and V are kept
// in the arena's accelerations and velocities arrays.
struct SatelliteCollector {
    int stride;        // quads between two sampled points of a band; 0 outside a sweep
    int flip;          // 0: the next line point goes to A, 1: to V
    int quad_counter;  // quads counted in the current band
    int skip_length;   // quads skipped after a sampled band
    int skip_counter;
    unsigned char skipping;
    int cindex;  // A/V pairs collected
    int a_count, v_count;
    int side_toggle;  // 1: the next sampled point is a line point, 0: a clasp point
    int clasp_count;
    Vector clasp[SATELLITE_CLASP_POINTS];
    unsigned char overflowed;  // a line point found the arrays full
};

enum class SatelliteType { companion = 0, double_ = 1, cable = 2 };

// The floor of the tube drawing, which start-up sets: the partial drawing
// of `head` switched off, the largest section counts a tube may have, and
// one drawing of the link through the "companion" drawing function (the
// drawing function in force before is selected again after it).
extern void (*stop_head_drawing_hook)();
extern void (*tube_section_limits_hook)(int* max_sides, int* max_curve);
extern void (*companion_sweep_hook)();
// The point the collector samples: the newest corner of the quad the sweep
// just emitted (side k of the ring just built), set by start-up.
extern const Vector* companion_sweep_point;

// The satellite named by the type word ("companion", "double", "cable", or
// abbreviations in that order) of every component of the link.
void cmd_companion(const char* type_word);
// The route for links of more than one component: each component through a
// temporary knot file of its own.
void companions_per_component(const char* type_word);

// The end-of-quad slot of the "companion" drawing function.
void collect_companion_ring();
// Starts a sweep: nsegments is a multiple of 4, ncurve the bands per edge.
void reset_satellite_collector(int nsegments, int ncurve);
const SatelliteCollector& satellite_collector();

// Beads from the collected lines (c = cindex); the link is replaced. The
// component record of the old first component is kept for the new ones.
void build_double_link(int c);
void build_cable_knot(int c);
void build_companion_knot(int c);

// All beads become one closed component.
void make_single_closed_component();

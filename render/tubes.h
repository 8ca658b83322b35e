// The smooth tube sweep: rounded corners, a ring frame carried along the path
// without spin, a steady twist and the closing onto the first ring; the strip
// sweep, the ring limits and tables, the twist fixer and the graphics panic.
#pragma once
#include "knot/vector.h"

// The sweep's state. Every ring array holds max_nseg + 1 entries, and nseg
// never exceeds max_nseg, so no section count reaches past them.
struct TubeRings {
    int nseg;          // sides per ring: `nsegments` as the tables were last made for
    int ncur;          // ring steps per corner: `ncurve` likewise
    double nseg_real;  // nseg as a real
    int max_nseg;      // capacity of the ring arrays
    int max_ncur;      // largest ncur
    double* cos_table;  // cos and sin of j 2 pi / nseg, j = 0 .. nseg
    double* sin_table;
    Vector* prev_points;   // the previous ring
    Vector* new_points;    // the ring being built
    Vector* prev_normals;  // their unit normals
    Vector* new_normals;
    Vector* cap_rings[2];  // scratch rings of the end caps
    int new_tube;    // the next path point starts a tube
    int first_ring;  // the next ring is the tube's first: no quads yet
    Vector last_centre;  // the previous path point
    Vector tube_start;   // the first path point of the tube
    Vector first_u, first_v, first_centre;  // frame and centre of the first ring
    Vector prev_v;       // second frame vector of the previous ring
    int twisting;        // `twist` was non-zero when the tube began
    double twist_angle;  // angle of side 0 of the next ring, radians
    double twist_step;   // 2 pi / nseg_real
    double tube_radius;  // radius of the ring being built
};
extern TubeRings tube_rings;

// Set by graphics_panic; the per-frame drawing clears it when a frame starts.
extern int graphics_panic_in_frame;

// on = 1: the next path point starts a tube (and the tables follow the current
// `nsegments` and `ncurve` if they have changed).
void set_new_tube_flag(int on);
// Feeds the ncur path points of the Bezier corner at bead to sweep_tube_ring.
void add_rounded_corner(const Vector& bead, const Vector& previous, const Vector& next);
void sweep_tube_ring(const Vector& p);
// The same path points of the corner at bead, each handed to point.
void rounded_corner_points(const Vector& bead, const Vector& previous, const Vector& next,
                           void (*point)(const Vector& p));
// Joins the last ring to the first one through the best matching side.
void close_tube();
// Stores the twist that would close the tube in `test twist` and `best twist`.
void closing_twist_correction(const Vector& first_centre, const Vector& first_side0,
                              const Vector& end_centre, const Vector& end_side);

// The strip sweep: a frame from the turn of the tangent, constant radius.
void start_strip_tube(int rings);
void add_rounded_strip_corner(const Vector& bead, const Vector& previous, const Vector& next);
void sweep_strip_ring(const Vector& p);

// Refills the circle tables for the current `nsegments` (kept within
// 2 .. max_nseg) and takes `ncurve` (within 1 .. max_ncur) with it.
void make_tube_circle_table();
void set_max_nseg(int n);
void set_max_ncur(int n);

// Measures and stores, per closed component, the twist that closes its tube
// (given: the number of argument words; base: the twist to start from).
void cmd_twfix(int given, double base);
// Turns drawing off after a degenerate path.
void graphics_panic();

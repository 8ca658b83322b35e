// Knots in four dimensions: the 4D view (rotation in three planes, the four
// projections), the spun surface and the suspension built from the knot,
// and what the 4D scene's drawing reads of them.
#pragma once

#include <cstdint>

#include "knot/colour.h"
#include "knot/vector.h"

struct Point4d {
    double x, y, z, w;
};

// One quad of the spun surface: p0 = A(k), p1 = B(k), p2 = B(k + 1),
// p3 = A(k + 1) for the edge A-B turned through the k-th spin step.
struct SpinSegment4d {
    Point4d p0, p1, p2, p3;
    Vector q0, q1, q2, q3;  // the corners projected
    Vector normal;          // of the projected quad, unit
    Vector reversed_normal;
    PackedColour colour;
    unsigned char visible;  // 0 hidden, 1 shown; a loaded marker's code
};

// One bead of the suspension: the edge from bead i to bead i + 1 at w = 0,
// coned to the two poles.
struct Segment4d {
    Vector a, b;
    Vector north_normal;  // of the triangle (a, b, north pole)
    Vector south_normal;  // of the triangle (b, a, south pole)
    Vector north_normal_negated;
    Vector south_normal_negated;
};

// ---- the view ----

extern double rotation4d[16];  // column-major: element column * 4 + row
// The projection the current mode installs; _w also gives the depth.
extern Vector (*point_projection)(const Point4d& p);
extern Vector (*point_projection_w)(const Point4d& p, double* depth);
Vector project_4d_point(const Point4d& p);

void build_rotation4d();
// Re-installs the current projection mode when it differs from the one last
// installed (the panel's radio writes the number behind the program's back).
void update_projection_mode();
// Installs `mode` (1, 2, 4, 8; any other number gets perspective and keeps
// its number) as `4dto3d` does, with its message.
void install_projection_mode(int mode);
void project_axis_ends();
// The four corners of each quad into q0..q3 through the installed
// projection (as point_projection_w); then finish gets the quad and the
// corners' depths.
using QuadFinish = void (*)(SpinSegment4d& quad, const double depth[4]);
void project_spin_quads(SpinSegment4d* quads, int count, QuadFinish finish);
extern Vector four_d_axis_ends[4];  // x, y, z, w axes at 1.1 * 4dw, projected

// Which object the angle commands rebuild: 0 none, 1 suspension, 2 spun surface.
extern int four_d_kind;
// The spun surface's drawing style, from 4dsm and 4dscm by
// recompute_surface_style (1 at start).
extern int surface_style;
void recompute_surface_style();

// Axis labels (x, y, z, w at start and after reset) and their font.
extern char* four_d_axis_labels[4];
extern int four_d_label_font;
void set_four_d_axis_label(int axis, const char* text);

// A hue (degrees), saturation and value through the current hue mapping,
// alpha 255.
PackedColour four_d_colour(double hue, double saturation, double value);

// The depth-to-hue map of `4dcurve`.
struct FourDHueMap {
    bool on;
    double w0, w1, h0, h1, slope;
};
extern FourDHueMap four_d_hue_map;
double four_d_map_hue(double depth);

// ---- the spun surface ----

extern SpinSegment4d* spin_segments;
extern int nspin_segments;
extern int maxspin_segments;
extern unsigned char spin_loaded;        // the segments came from a file
extern unsigned char respin_needed;
extern unsigned char spin_segments_current;
extern unsigned char spin_plane_positioned;

// ---- the suspension ----

extern Segment4d* segments4d;
extern int nsegments4d;  // the bead count the array was built for
extern Vector suspension_north_pole, suspension_south_pole;
extern unsigned char suspension_current;

// ---- the builders ----

int spin_knot();  // 1 done, 0 failed
// The bead count the spin segments were last allocated for (-1 before any).
int spin_built_bead_count();
void suspend_knot();
void reproject_spin_segments();
// The special pass calls this each frame while "spin" is shown (it draws the
// plane); `splane` calls it without graphics.
void position_spin_plane();
// A press in the view while "spin" is shown; the caller then enters the
// spin-display mode.
void begin_spin_plane_drag(int x, int y);
// A new link: the plane must be positioned again.
void forget_spin_plane();
// The display extra that shows the spin plane (and lets a press drag it).
constexpr int SPECIAL_SPIN = 0x20000;

// The spin plane's frame: centre and unit axes (e2 its normal).
extern Vector spin_centre, spin_e0, spin_e1, spin_e2;

// Render services, set by the program's start-up (null: skipped).
extern void (*four_d_use_material_hook)(int material);
extern void (*four_d_backface_hook)(int on);
extern void (*four_d_special_hook)(const char* word);  // "+spin", "-labels", "-intro"
extern void (*four_d_arrow_hook)(const Vector& from, const Vector& direction, double length);
extern void (*four_d_refresh_sliders_hook)();
extern void (*four_d_redisplay_hook)();
// The scene's part of a reset (labels, what is shown), run by the 4D reset.
extern void (*four_d_scene_reset_hook)();

// The 4D module's start-up (labels, perspective) and reset steps.
void four_d_startup();
void four_d_reset();
void four_d_rate_reset();

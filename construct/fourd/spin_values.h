// The values of the four-dimensional view and spin that the 4D page's
// widgets write: the rotation planes and angles, the projection, what the
// scene shows and the spin movie's settings.
#pragma once

// Axis masks of the rotation planes: x 8, y 4, z 2, w 1.
constexpr int AXIS_MASK_X = 8;
constexpr int AXIS_MASK_Y = 4;
constexpr int AXIS_MASK_Z = 2;
constexpr int AXIS_MASK_W = 1;

// Three planes, each two axis masks; at start (x, w), (y, z), (z, w).
extern int rotation_planes[3][2];
// theta0..theta2 in radians, in [0, 2 pi), and their copies in degrees for
// the sliders.
extern double spin_angles[3];
extern double spin_angle_degrees[3];
// Current and previous projection: 1 orthographic, 2 perspective, 4 Hopf,
// 8 test. (The 3D view's projection_mode is another variable.)
extern int four_d_projection_mode[2];
// What the scene shows: 1 surface, 2 4D cube, 4 axes, 8 polytope.
extern int four_d_flags;

// The spin movie: increments in degrees per second, the run toggle, the
// update switch (1 no update, 2 update) and the visible latitude band.
extern double spin_increments[3];
extern int spin_run;
extern int spin_update;
extern double spin_latitude_centre;
extern double spin_latitude_range;

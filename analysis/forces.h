// The force laws: the pairwise laws other modules reuse, the terms the
// relaxation step adds into the beads' force sums, anchors, walls, and the
// commands that set velocities and the pinwheel rockets.
#pragma once
#include "knot/vector.h"

// Spring-type laws give nothing below this squared distance; repulsion-type
// laws use at least this squared distance.
constexpr double SPRING_DEAD_ZONE = 0.01;
constexpr double REPULSION_FLOOR = 0.01;

// ---- pairwise laws (current beads and force constants) ----
void spring_force(int a, int b, Vector& out);              // pull on a toward b
void rest_length_spring_force(int a, int b, Vector& out);
void electric_force(int a, int b, Vector& out);            // push on a away from b
void electric_force_at_point(Vector& out, const Vector& point);
double electric_potential(const Vector& p, const Vector& q);
// The force of segment a-b on segment c-d, split over c and d; the pair's
// energy term when want_energy is set, else 0.
double segment_pair_force(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                          Vector& out_c, Vector& out_d, bool want_energy);

// ---- the terms of the step, in the order the step calls them ----
void anchor_force();
void mechanical_force();
void rest_length_force();
void thermal_force();
void electric_repulsion();
void short_range_repulsion();
void gravity_force();
void bend_force();
void end_force();
void tangent_force();
void segment_pair_term();
void drag_force();
void velocity_damping();
void apply_wall();  // after the moves

// ---- anchors ----
extern Vector* anchors;
extern int anchor_capacity;
extern int anchors_set;  // cleared by every change of the link
void init_anchors();
void anchor_all_beads();

// Direction of the gravity term; `3doptions gravity X Y Z` sets it.
extern Vector gravity_direction;
// The utility sphere of the walls and of the masses set by sphere.
extern Vector utility_sphere_centre;
extern double utility_sphere_radius;

// ---- the mouse-ray push (no term applies it while push_active is 0) ----
extern int push_active;
extern int push_bead;
extern Vector push_force;
// The viewing ray through a window point, from the view; null without one.
extern bool (*screen_point_to_ray_hook)(int x, int y, Vector& origin, Vector& direction);
void mouse_ray_force(int x, int y);

// ---- the grab state of the drag tools (the tools set it) ----
extern int grabbed_bead;      // -1 none
extern int push_pull_active;
extern double push_pull_sign;
extern Vector grab_ray;
extern Vector grab_anchor_window;
// The point the grabbed bead is pulled towards; a variable of its own, so no
// bead array is written past its capacity and a bead swap cannot move it.
Vector& grab_anchor_point();
extern void (*project_to_window_hook)(const Vector& p, Vector& window);

// Back to the force-law defaults that the step's reset does not cover.
void reset_force_laws();

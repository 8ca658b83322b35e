// The relaxation step: the state that turns the beads' forces into moves,
// the five bead movers, and the commands that set how the step works.
#pragma once
#include "knot/vector.h"

// Reads the bead's position and force sum and writes its new position; the
// inertial movers also update its velocity.
using BeadMover = void (*)(int bead, Vector& out);

extern int force_type;      // 1 inertial, 2 overdamped, 64 along z only
extern int collision_mode;  // 1 allow, 2 none, 4 fast
extern BeadMover move_bead;
extern double spring_constant;  // 0.05 hooke
extern double charge_constant;  // 0.1 charge
extern double time_step;        // 0.05 tinc
extern double charge_exponent;  // (power + 1) / 2, applied to a squared distance
extern int relaxing;            // the step does nothing while 0
extern int refused_moves;       // moves the clearance test refused in the last step

void update_force_constants();

// The view is redrawn this step: every `dstep` steps, every step when dstep is 0 or less.
bool relax_redraw_due();

// One step: forces, rotors and clusters, the moves under the collision
// constraint, walls, and the step's book-keeping. Nothing unless relaxing.
void relaxation_step();
// The step's force terms alone: every bead's force sum afresh, nothing moved.
void sum_bead_forces();

void move_overdamped(int bead, Vector& out);
void move_overdamped_mass(int bead, Vector& out);
void move_inertial(int bead, Vector& out);
void move_inertial_mass(int bead, Vector& out);
void move_z_only(int bead, Vector& out);

// The defaults of the force settings, with verbose held at 0 meanwhile.
void reset_forces();

// Every bead's velocity and acceleration to zero.
void zero_velocities_and_forces();

// What the step calls of the floors above; start-up points them at their
// owners, and a null hook belongs to a feature this build lacks.
extern void (*relax_graph_hook)(int);                 // graph mode's own relaxation
extern void (*fly_camera_step_hook)();                // while flying_on_hook says so
extern int (*flying_on_hook)();
extern void (*set_edit_mode_hook)(int on);            // edit mode on or off
extern void (*plugin_update_step_hook)();             // each step; the update plug-in (extforce)
extern int (*scenery_dynamics_on_hook)();
extern void (*scenery_dynamics_step_hook)();
extern int (*scenery_avoidance_on_hook)();
extern bool (*scenery_box_contains_hook)(const Vector& p);
extern void (*centre_link_mass_hook)();               // fixcofm: centre of mass to the origin
extern void (*make_view_current_hook)();
extern void (*display_scene_hook)();                  // draws the view at once
extern void (*post_view_redisplay_hook)();
extern int (*openal_on_hook)();
extern void (*oal_update_hook)();
extern void (*exhibit_relax_step_hook)();  // once per step in exhibit mode
extern int (*proximity_map_open_hook)();
extern void (*compute_proximity_map_hook)();

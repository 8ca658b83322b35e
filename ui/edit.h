// Edit mode of the view window: the mouse tools (move, delete, cut, split,
// add loop, stretch, flex, worm angles, grab, push and pull), the momentary
// tool keys, the drag tools' state and the settings the Edit page shows.
#pragma once
#include "knot/vector.h"

// Tool bits of edit_tool, one at a time.
constexpr int EDIT_TOOL_MOVE = 1;
constexpr int EDIT_TOOL_DELETE = 2;
constexpr int EDIT_TOOL_SPLIT = 4;
constexpr int EDIT_TOOL_ADD_LOOP = 8;
constexpr int EDIT_TOOL_LENGTH = 16;
constexpr int EDIT_TOOL_FLEX = 32;
constexpr int EDIT_TOOL_WORM_ANGLE = 64;
constexpr int EDIT_TOOL_PULL = 0x4000;
constexpr int EDIT_TOOL_PUSH = 0x8000;
constexpr int EDIT_TOOL_GRAB = 0x10000;

// movement_constraint bits; 1 is no constraint.
constexpr int CONSTRAINT_NONE = 1;
constexpr int CONSTRAINT_NO_X = 2;
constexpr int CONSTRAINT_NO_Y = 4;
constexpr int CONSTRAINT_NO_Z = 8;
constexpr int CONSTRAINT_KEEP_RADIUS = 16;
constexpr int CONSTRAINT_NO_XY = 32;
constexpr int CONSTRAINT_NO_YZ = 64;
constexpr int CONSTRAINT_NO_ZX = 128;
constexpr int CONSTRAINT_X_MASK = 0xa2;  // bits that zero a displacement's x
constexpr int CONSTRAINT_Y_MASK = 0x64;
constexpr int CONSTRAINT_Z_MASK = 0xc8;

// ---- edit state ----
extern int edit_tool;
extern int default_edit_tool;  // returns when a tool key is released
extern int grab_mode;          // edit mode entered by set_edit_mode
extern int button_up;          // left button as edit_mouse last saw it (GLUT up 1)
extern int key_down;           // pressed flag of the last key given to edit_key
extern bool restore_tool_on_release;
extern int pressed_index, pressed_kind;  // the pick at the last press
extern int press_x, press_y;             // GLUT coordinates of that press
extern int hover_bead, hover_cylinder;   // from the passive-motion pick
// The link was safe at the last press: the release undoes only what made it unsafe.
extern bool press_was_safe;

// ---- settings of the Edit page ----
extern int prohibit_unsafe;
extern int loop_bead_count;
extern double loop_edge_length;
extern double loop_offset;
extern int loop_offset_mode;  // 1 absolute, 2 times the loop's radius
extern int move_mode;         // 1 move components, 2 move beads
extern int movement_constraint;
extern int join_open_ends;

// ---- drag tools ----
// grabbed_bead, push_pull_active, push_pull_sign, grab_ray and
// grab_anchor_window live with the relaxation's drag term (analysis/forces.h).
extern Vector grab_start;
extern int join_end_a, join_end_b;
extern int drag_active;
extern int drag_bead;       // for a cylinder its first bead
extern int drag_component;
extern Vector drag_origin;         // picked bead or cylinder midpoint at the press
extern Vector drag_origin_window;  // its window position with depth
extern Vector stretch_centre, stretch_half;
// The worm segment of the picked bead; the worm display comes with its own module.
extern void* picked_worm_segment;
extern int worm_angle_index;  // 0 theta, 1 phi, 2 tau
extern double worm_angle_start;
extern double worm_press_time;
extern int worm_all_following;

// ---- entry points ----
// Grab mode on or off: the relaxation's drag term calls it every step.
void set_edit_mode(int on);
// Installs (1) or removes (0) the edit callbacks; grab_mode untouched.
void set_edit_callbacks(int on);
// Every key of the view window but Esc; pressed 1 down, 0 up.
void edit_key(unsigned char key, int pressed, int x, int y);
void edit_mouse(int button, int state, int x, int y);
void edit_passive_motion(int x, int y);
// Chooses tool_overlay from edit_tool and redraws the view.
void set_edit_tool_overlay();

// The frame of the loop the add-loop tool makes at a bead (kind 1) or a
// cylinder (kind 2): two unit axes of its plane, its centre, radius and bead count.
void add_loop_frame(int kind, int index, Vector& axis1, Vector& axis2, Vector& centre,
                    double& radius, int& count);
// In the plane of the bead's two edges, across the chord, away from the
// centre of curvature; zero at an open end or a straight bead.
Vector edit_normal_at_bead(int bead);

// Motion callbacks of the tools.
void pick_same_or_clear(int x, int y);
void repick_motion(int x, int y);
void move_motion(int x, int y);
void grab_motion(int x, int y);
void stretch_motion(int x, int y);
void worm_angle_motion(int x, int y);

// The move tool's drag.
void begin_edit_drag(int state);
void edit_drag(int x, int y);
// The drag's bead walk on its own: d added to the walkers' beads over
// rings + 1 passes, d times factor after each; the dragged bead itself has
// already had d taken once when it is a bead (start_bead == end_bead).
void walk_drag(int backward_start, int forward_start, int budget, int rings, double factor,
               Vector d);
// Zeroes the components the constraint forbids.
void apply_movement_constraint(Vector& v);
void find_join_candidates();
void join_picked_ends();
void grab_button(int state, int x, int y);
void stretch_button(int state);
void worm_angle_button(int state, int x);
// Window distance of two projected beads; 1e8 for one bead or beyond 4 pick radii.
double window_distance_of_beads(int a, int b);

// Edge and turning angle in degrees of a bead from its unit edge directions,
// the dot product clamped so a straight bead reads 180 and 0.
double edge_angle_degrees(const Vector& u, const Vector& v);

// Back to the start-up values of the state above, settings kept.
void reset_edit_state();

// ---- what other modules lend edit mode; a null hook does nothing ----
// The text objects' autohide on the passive motion.
extern void (*text_autohide_motion_hook)(int x, int y);
// GLUT's modifier bits of the current event (tests set their own).
extern int (*edit_modifiers_hook)();
// The worm display: whether it is on, the segment of a bead (null for
// none), a segment's angle 0 theta, 1 phi, 2 tau in radians, setting it on
// the segment (and every later one with following set), rebuilding the worms.
extern int (*worm_display_on_hook)();
extern void* (*worm_find_segment_hook)(int bead);
extern double (*worm_segment_angle_hook)(void* segment, int index);
extern void (*worm_set_angle_hook)(void* segment, int index, double value, int following);
extern void (*worm_rebuild_all_hook)();

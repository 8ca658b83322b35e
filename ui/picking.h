// Turning a mouse position in the view window into a thing of the link: the
// window picker (beads, cylinders, component handles within a pixel radius)
// and the ray picker (the bead best aligned with the viewing ray).
#pragma once
#include "knot/vector.h"

constexpr int PICK_NOTHING = 0;
constexpr int PICK_BEAD = 1;
constexpr int PICK_CYLINDER = 2;
constexpr int PICK_HANDLE = 4;

// The Edit page's "Show" bits; the picker reads SHOW_COMPONENT_HANDLES only.
constexpr int SHOW_HELP_TEXT = 1;
constexpr int SHOW_CYLINDER_LENGTH = 2;
constexpr int SHOW_POSITION = 4;
constexpr int SHOW_COMPONENT_HANDLES = 8;
constexpr int SHOW_EDGE_ANGLE = 16;
constexpr int SHOW_TURNING_ANGLE = 32;

constexpr double HANDLE_OFFSET_PIXELS = 40;

extern int pick_kind;      // of the last window pick: PICK_NOTHING, _BEAD, _CYLINDER, _HANDLE
extern int pick_index;     // the bead, the cylinder's first bead or the component; -1 for nothing
extern double pick_radius; // pixels
extern bool pick_exclude_beads, pick_exclude_cylinders;
extern int edit_show_flags;
extern double handle_depth;  // window depth of every component handle

// The matrices a pick works with: the view window's camera and its size as
// the window table has it (y of GLUT's mouse counts down from height).
struct PickView {
    Matrix4 modelview;
    Matrix4 projection;
    int viewport[4];
    int width, height;
};

// ---- the geometry, on given matrices ----

// The window pick at GLUT mouse coordinates: sets pick_kind and pick_index
// and returns pick_index. Reads the arena and the pick settings above.
int pick_in_view(const PickView& view, int x, int y);
// The handle of the component whose first bead is given: 40 pixels from the
// middle of its first cylinder, across it, away from the window centre.
void handle_window_point(const PickView& view, int first_bead, Vector& window);
void handle_position_in_view(const PickView& view, int first_bead, Vector& window, Vector& world);
// The viewing ray through a window point; direction is a unit vector from
// the far plane towards the viewer.
void window_point_to_ray(const PickView& view, int x, int y, Vector& origin, Vector& direction);

// |direction . (point - origin) normalised|: side and distance do not count.
double ray_alignment(const Vector& origin, const Vector& direction, const Vector& point);
// The bead of best alignment (the earlier of equals); bead 0 and -1 with no beads.
int bead_closest_to_ray(const Vector& origin, const Vector& direction, double* alignment);

// The candidates of the window pick running now (pick_cylinder_at is its
// edge callback); outside a pick they do nothing.
void pick_component_handle(int component);
void pick_bead_at(int bead);
void pick_cylinder_at(int bead, int component);

// ---- on the view window's cached matrices ----

// The cache rebuilt and copied.
void current_pick_view(PickView& view);
// As pick_in_view on the view now; a result other than the last reported
// one redraws the view.
int pick_bead_or_cylinder(int x, int y);
// Excludes both kinds, then includes beads for each "b" and cylinders for each "c".
void set_pick_kinds(const char* letters);
void component_handle_position(int first_bead, Vector& window, Vector& world);
bool screen_point_to_ray(int x, int y, Vector& origin, Vector& direction);
// Through the middle of the current GLUT window (the view's size without graphics).
void screen_centre_ray(Vector& origin, Vector& direction);
int bead_at_screen_point(int x, int y);
int component_at_screen_point(int x, int y);

// What `reset` clears of the pick: its kind and index, the last reported pick.
void reset_pick_state();

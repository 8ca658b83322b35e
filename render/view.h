// The camera of the view window: the look-at transform, the perspective and
// orthographic projections, the cache through which world and window points
// map both ways, the coupled field of view and distance, the flying camera
// and the `project` turn of the link.
//
// Every matrix is kept in double precision by this module, so the cache
// serves batch runs and tests as it serves the window; GL only receives the
// results.
#pragma once
#include "knot/vector.h"

// The modelview right after the last look-at; eye (0, 0, 8) at start.
extern Matrix4 look_at_matrix;
extern Matrix4 cached_modelview;
extern Matrix4 cached_projection;
extern int cached_viewport[4];
// 0 the cache is valid; 1 recompose the modelview from its parts; 2 take the
// GL modelview as it is (display modes that load their own).
extern int view_matrices_state;

extern int projection_mode;    // 1 orthographic, 2 perspective
extern int projection_choice;  // the Display settings radio, same coding
// What "-" and missing arguments of `perspective` keep; -1 until the first.
extern double stored_fov, stored_near, stored_far;
extern double current_near, current_far;  // the planes in force (tile rendering)
extern double viewport_rotation;          // degrees about the viewing axis
extern int orthographic_on;  // 1 orthographic, 2 a stereo eye frustum, else 0
extern double ortho_half_width, ortho_half_height, ortho_depth;

// The Display settings coupling: 1 uncoupled, 2 the product of field of view
// and distance is kept.
extern int fov_distance_coupled;
extern double coupling_fov, coupling_distance;
constexpr double FOV_LIMIT_LOW = 5, FOV_LIMIT_HIGH = 75;
constexpr double DISTANCE_LIMIT_LOW = 7, DISTANCE_LIMIT_HIGH = 102.2;
// The Display settings page's field-of-view controls: 1 with a perspective,
// 0 with an orthographic box.
extern void (*perspective_controls_hook)(int enabled);

extern unsigned char fly_on;
extern int fly_source;       // 1 the warping path, 2 follow a component, 3 three paths
extern int fly_look_method;  // 1 keep the look-at matrix, 2 only load it
extern int fly_component;
extern double fly_period;    // seconds per flight around the path
extern double fly_start;     // on the get_time clock

// look_at_matrix x translation (trx, try, trz) x view_matrix x scaling by
// `scale` times the non-proportional factors: the modelview of a frame.
void compose_view_modelview(Matrix4& modelview);

// With use_points 0 the default eye (0, 0, v-dist) and centre (the origin).
// Sets v-dist to the eye's z; refuses an eye on the centre.
void set_look_at(int use_points, const Vector& eye, const Vector& centre);
// The `lookat` service: any points, v-dist untouched.
void look_at_points(const Vector& eye, const Vector& centre, const Vector& up);

// The `perspective` service: set_reference makes the field of view the
// coupling reference; words may be null; count is the number of arguments.
// Nothing without graphics.
void set_perspective(int set_reference, int count, const char* word1, const char* word2,
                     const char* word3, double fov, double near_plane, double far_plane);
// The `ortho` service; nothing without graphics.
void set_orthographic(int count, double a, double b, double c);
// The view reshape's projection: the stored perspective, or the default box.
void apply_projection();
// Makes the matrix the projection in force (and GL's, with graphics).
void load_projection_matrix(const Matrix4& projection);
// Start-up's coupling reference, perspective (fov, v-dist - 7, v-dist + 20)
// and default look-at; init_gl_state calls it with the view window current.
void init_view_projection();

// The Display settings sliders' change callbacks, after they set fov or v-dist.
void fov_slider_changed();
void distance_slider_changed();

// Refreshes the cache when view_matrices_state asks for it.
void update_view_matrices();
// Window x from the left, y from the bottom, depth 0..1; a point without an
// image leaves the result untouched.
void project_to_window(Vector& window, const Vector& world);
void unproject_from_window(Vector& world, const Vector& window);
// Into camera-fixed coordinates, unaffected by the model's translation,
// rotation and scale (the overlay line, the backdrop, screen strings).
void unproject_overlay_point(Vector& camera, const Vector& window);

// The `fly` service: word 1, the second argument's integer, the argument
// count and the first argument's number.
void set_flying(const char* word1, int second, int count, double first);
// First in every relaxation step while fly_on is set.
void fly_camera_step();

// Every bead of components first .. last becomes (p . u, p . v, p . d).
void project_components(const Vector& u, const Vector& v, const Vector& d, int first, int last);
// Turns the link to the fewest crossings found along n random directions.
void project_min_crossings(int n);

// The camera of the view window: look-at, projections, the world-window
// cache, the coupled sliders, the flying camera and `project`.
#include "render/view.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/crossings.h"
#include "construct/warp.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/stereo.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// The start-up camera: 60 degrees, planes 1 and 28, the eye at (0, 0, 8).
static Matrix4 startup_projection()
{
    // These planes agree with what init_view_projection derives from a distance of 8: near 8 - 7 =
    // 1 and far 8 + 20 = 28.
    Matrix4 m;
    perspective_matrix4(m, 60, 1, 1, 28);
    return m;
}

// Column order, as glLoadMatrixd takes it: the last four numbers are the translation, so an eye at
// z = 8 appears as -8. It must be defined before cached_modelview, which is initialised from it.
Matrix4 look_at_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -8, 1}};
Matrix4 cached_modelview = look_at_matrix;
Matrix4 cached_projection = startup_projection();
int cached_viewport[4] = {0, 0, 0, 0};
// Starting at 1 makes the first update_view_matrices compose the modelview and fill in the
// viewport, which is still all zero.
int view_matrices_state = 1;

int projection_mode = 2;
int projection_choice = 2;
// The -1 in stored_fov fails the check in set_perspective, so "-" for the angle is refused until a
// first perspective has been accepted.
double stored_fov = -1, stored_near = -1, stored_far = -1;
double current_near = 1, current_far = 28;
double viewport_rotation = 0;
int orthographic_on = 0;
double ortho_half_width = 0, ortho_half_height = 0, ortho_depth = 0;

// With the start values the kept product is 60 * 8 = 480; each slider divides it by its own new
// value to find the other.
int fov_distance_coupled = 2;
double coupling_fov = 60, coupling_distance = 8;
void (*perspective_controls_hook)(int enabled) = nullptr;

unsigned char fly_on = 0;
int fly_source = 1;
int fly_look_method = 1;
int fly_component = 0;
double fly_period = 10.2;
double fly_start = 0;

// The projection in force as this module last set it; the cache takes it
// from here rather than from GL, which keeps single precision.
static Matrix4 projection_in_force = startup_projection();

// Copies of every bead for the three-path flight, and where each path runs.
static std::vector<Vector> fly_path_points;
// A run of consecutive points in fly_path_points; the path closes from its last point back to
// start.
struct FlyPath {
    int start, length;
};
static FlyPath eye_path{0, 0}, target_path{0, 0}, up_path{0, 0};

// The view window's size; before it opens (or without graphics), the side
// the separate layout would give it on the current screen.
static void view_window_size(int& width, int& height)
{
    width = windows[VIEW_WINDOW].width;
    height = windows[VIEW_WINDOW].height;
    if (width > 0 && height > 0)
        return;
    // Multiplying before dividing keeps the integer precision: a height of 768 gives 767 * 827 /
    // 1024 = 619. The cap of 827 takes over on tall screens, and a result of 0 or less becomes 1,
    // so the cached viewport never has an empty side.
    int side = std::min((screen_height(0) - 1) * 827 / 1024, 827);
    width = height = side > 0 ? side : 1;
}

static bool is_dash(const char* word)
{
    // Matches the lone dash and nothing longer, so a negative number such as "-5" is still read as
    // a number; null counts as no dash.
    return word && word[0] == '-' && word[1] == '\0';
}

static void load_modelview(const Matrix4& m)
{
    if (!graphics_up())
        return;
    // GL matrices belong to the current window's context, so the view window has to be made
    // current before the load.
    make_view_window_current();  // lines typed in the command window too
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m.m);
}

// ---- the camera composition and the look-at ----

void compose_view_modelview(Matrix4& modelview)
{
    // Points meet the factors from right to left: scaled first, then turned, then shifted, then
    // seen by the camera. Swapping two steps would, for example, make the translation grow with
    // the scale. The product is built in place, with the result also passed as the left operand.
    Matrix4 step;
    translation_matrix4(step, params.trx, params.try_, params.trz);
    multiply_matrix4(modelview, look_at_matrix, step);
    multiply_matrix4(modelview, modelview, view_matrix);
    scaling_matrix4(step, params.scale * nonprop_factors[0], params.scale * nonprop_factors[1],
                    params.scale * nonprop_factors[2]);
    multiply_matrix4(modelview, modelview, step);
}

void set_look_at(int use_points, const Vector& eye, const Vector& centre)
{
    Vector e = use_points ? eye : Vector{0, 0, params.v_dist};
    Vector c = use_points ? centre : Vector{0, 0, 0};
    // The default eye and centre coincide just when v-dist is 0. The test comes before any
    // assignment, so a refusal leaves v-dist and the old look-at as they were.
    if (e.x == c.x && e.y == c.y && e.z == c.z) {
        print_error("!View point and eye point can't coincide.");
        return;
    }
    params.v_dist = e.z;
    look_at_matrix4(look_at_matrix, e, c, Vector{0, 1, 0});
    if (graphics_up()) {
        load_modelview(look_at_matrix);
        params.dirty = 1;
    }
    // Set without graphics too, because batch runs also project through the cache.
    view_matrices_state = 1;
}

void look_at_points(const Vector& eye, const Vector& centre, const Vector& up)
{
    look_at_matrix4(look_at_matrix, eye, centre, up);
    if (graphics_up()) {
        load_modelview(look_at_matrix);
        params.dirty = 1;
    }
    view_matrices_state = 1;
}

// lookat EX EY EZ CX CY CZ UX UY UZ
void cmd_lookat(CommandWords& w)
{
    const double* n = w.doubles;
    look_at_points(Vector{n[0], n[1], n[2]}, Vector{n[3], n[4], n[5]}, Vector{n[6], n[7], n[8]});
}

// ---- projections ----

void load_projection_matrix(const Matrix4& projection)
{
    // Recorded before the graphics test, so that the cache has the matrix even when GL receives
    // nothing.
    projection_in_force = projection;
    view_matrices_state = 1;
    if (!graphics_up())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.m);
    // Modelview is left as the current matrix mode; fly_camera_step's second look method loads its
    // matrix without choosing a mode and relies on this.
    glMatrixMode(GL_MODELVIEW);
}

// Works in three stages: missing arguments are filled from the stored values, the result is
// checked, and then the matrix is built, loaded and remembered. The stored values change after the
// checks, so "-" brings back numbers that were accepted before.
void set_perspective(int set_reference, int count, const char* word1, const char* word2,
                     const char* word3, double fov, double near_plane, double far_plane)
{
    // The stereo passes set each eye's frustum themselves.
    if (!graphics_up() || stereo_projection_active())
        return;
    view_matrices_state = 1;
    projection_choice = 2;
    make_view_window_current();
    if (count >= 1 && is_abbrev(word1, "rotate")) {
        // For "perspective rotate 30" the 30 is the second argument and so arrives as near_plane.
        // The angle is just remembered here; it enters the matrix when the next perspective is
        // built.
        viewport_rotation = near_plane;  // the second number
        print_message("viewport rotation set to %.2f degrees\n", viewport_rotation);
        return;
    }
    if (count < 1 || is_dash(word1))
        fov = stored_fov;
    if (count < 2 || is_dash(word2))
        near_plane = stored_near;
    if (count < 3 || is_dash(word3))
        far_plane = stored_far;
    // Angles in tenths of a degree are still accepted: 600 becomes 60. The message tells the user
    // of the division.
    if (fov > 179) {
        print_error("`perspective' command now takes angle               in degrees, "
                    "dividing angle by 10");
        fov /= 10;
    }
    // The near plane is held at 1 or more. At the slider's shortest distance, 7, the caller's 7 -
    // 7 = 0 is raised to 1 here.
    near_plane = std::max(1.0, near_plane);
    // A closed angle or a far plane not beyond the near one leaves no view
    // volume; the projection in force stays.
    if (!(fov > 0) || !(far_plane > near_plane)) {
        // The comparisons above are written negated so that a NaN angle or far plane is refused as
        // well.
        print_error("!Bad value for parameter.");
        return;
    }
    projection_mode = 2;
    params.fov = fov;

    // The window's shape and the user's aspect are corrected for pixels that are not square; a
    // zero pixel_aspect_y skips the division.
    double aspect = view_aspect * params.aspect * pixel_aspect_x;
    if (pixel_aspect_y != 0)
        aspect /= pixel_aspect_y;
    Matrix4 projection, lens;
    // The rotation stands to the left of the lens, so it acts on the already projected image and
    // leaves depth and clipping distances alone.
    rotation_matrix4(projection, viewport_rotation, Vector{0, 0, 1});
    perspective_matrix4(lens, fov * pixel_aspect_y, aspect, near_plane, far_plane);
    multiply_matrix4(projection, projection, lens);
    load_projection_matrix(projection);
    current_near = near_plane;
    current_far = far_plane;
    orthographic_on = 0;
    params.dirty = 1;

    stored_fov = fov;
    stored_near = near_plane;
    stored_far = far_plane;
    // The message gives the angle in tenths, rounded to the nearest: 60 degrees shows as 600.
    if (params.verbose >= 3)
        print_message("using `perspective (%d, %f, %f, %f)'\n", (int)(fov * 10 + 0.5), aspect,
                      near_plane, far_plane);
    // Slider changes pass 0, since coupled_view_changed renews both coupling values itself once
    // the view is set.
    if (set_reference)
        coupling_fov = params.fov;
    if (perspective_controls_hook)
        perspective_controls_hook(1);
}

// perspective [FOV|- [NEAR|- [FAR|-]]]  |  perspective rotate DEGREES
void cmd_perspective(CommandWords& w)
{
    set_perspective(1, w.count, w.words[1], w.words[2], w.words[3], w.doubles[0], w.doubles[1],
                    w.doubles[2]);
}

void set_orthographic(int count, double a, double b, double c)
{
    if (!graphics_up() || stereo_projection_active())
        return;
    // Must precede the glutGet calls below, which measure the current window.
    make_view_window_current();
    projection_choice = 1;
    double width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    double ratio = height > 0 ? width / height : 1;
    // A lone argument is the half-height, so it moves to b before a is overwritten with the width.
    // In a 1200 by 800 window, ratio 1.5, "ortho 5" gives b = 5 and a = 7.5, while no argument
    // gives b = 4 and a = 6.
    if (count == 0) {
        b = 4;
        a = 4 * ratio;
        c = 22;
    } else if (count == 1) {
        b = a;
        a = b * ratio;
        c = 22;
    } else if (count == 2)
        c = 22;
    double px = pixel_aspect_x, py = pixel_aspect_y;
    if (params.verbose >= 2) {
        print_message_text("setting to orthographic projection\n");
        print_message("clipping planes x = (%f, %f), y = (%f, %f), z = (%f, %f)\n", -px * a, px * a,
                      -py * b, py * b, -c, c);
    }
    projection_mode = 1;
    Matrix4 projection;
    // The box reaches c both ahead of and behind the eye, so parts of the link behind the eye are
    // still drawn. The pixel factors go into the matrix, while the ortho_half_ values below keep
    // the unscaled sizes.
    ortho_matrix4(projection, -px * a, px * a, -py * b, py * b, -c, c);
    load_projection_matrix(projection);
    orthographic_on = 1;
    ortho_half_width = a;
    ortho_half_height = b;
    ortho_depth = c;
    if (perspective_controls_hook)
        perspective_controls_hook(0);
    view_matrices_state = 1;
    params.dirty = 1;
}

// ortho [HALF-HEIGHT | HALF-WIDTH HALF-HEIGHT [DEPTH]]
void cmd_ortho(CommandWords& w)
{
    set_orthographic(w.count, w.doubles[0], w.doubles[1], w.doubles[2]);
}

void apply_projection()
{
    // The count of 0 makes both services ignore the numbers passed here. The aspect is worked out
    // afresh in either branch, which is what a changed window shape needs.
    if (projection_mode == 2)
        set_perspective(1, 0, nullptr, nullptr, nullptr, 0, 0, 0);
    else
        set_orthographic(0, 0, 0, 0);
}

void init_view_projection()
{
    coupling_fov = params.fov;
    coupling_distance = params.v_dist;
    // Without graphics this returns at once and startup_projection's matrix stays in force; the
    // look-at below is set either way.
    set_perspective(1, 3, nullptr, nullptr, nullptr, params.fov, params.v_dist - 7,
                    params.v_dist + 20);
    set_look_at(0, Vector{0, 0, 0}, Vector{0, 0, 0});
}

// ---- the coupled field of view and distance ----

static void coupled_view_changed()
{
    // The depth range is centred on the origin: a distance of 20 gives planes 13 and 27, so what
    // lies more than 7 nearer or farther along the view is clipped.
    set_perspective(0, 3, nullptr, nullptr, nullptr, params.fov, params.v_dist - 7,
                    params.v_dist + 7);
    set_look_at(0, Vector{0, 0, 0}, Vector{0, 0, 0});
    params.dirty = 1;
    post_window_redisplay(VIEW_WINDOW);
    // The next slider move starts from the pair now shown. When a limit has cut in, the product
    // changes with it: 75 degrees asks for 480 / 75 = 6.4, which becomes 7, and the product is
    // then 525.
    coupling_fov = params.fov;
    coupling_distance = params.v_dist;
}

void fov_slider_changed()
{
    // From 60 degrees at distance 8, moving to 30 degrees gives 480 / 30 = 16, so the link keeps
    // roughly its size on screen. Zero would divide by nothing and leaves the distance alone.
    if (fov_distance_coupled == 2 && params.fov != 0)
        params.v_dist = std::clamp(coupling_distance * coupling_fov / params.fov,
                                   DISTANCE_LIMIT_LOW, DISTANCE_LIMIT_HIGH);
    coupled_view_changed();
}

void distance_slider_changed()
{
    // The mirror of fov_slider_changed: from the same start, distance 16 gives 480 / 16 = 30
    // degrees.
    if (fov_distance_coupled == 2 && params.v_dist != 0)
        params.fov = std::clamp(coupling_fov * coupling_distance / params.v_dist, FOV_LIMIT_LOW,
                                FOV_LIMIT_HIGH);
    coupled_view_changed();
}

// ---- the world-window cache ----

void update_view_matrices()
{
    // Code that changes a part of the modelview, the projection or the window size must set
    // view_matrices_state to nonzero; otherwise the old matrices go on being served from here.
    if (view_matrices_state == 0)
        return;
    // State 2 needs an open window to read from; without one the modelview is composed from its
    // parts as in state 1.
    if (view_matrices_state == 2 && graphics_up() && windows[VIEW_WINDOW].open) {
        make_view_window_current();
        glGetDoublev(GL_MODELVIEW_MATRIX, cached_modelview.m);
    } else
        compose_view_modelview(cached_modelview);
    cached_projection = projection_in_force;
    int width, height;
    view_window_size(width, height);
    cached_viewport[0] = cached_viewport[1] = 0;
    cached_viewport[2] = width;
    cached_viewport[3] = height;
    view_matrices_state = 0;
}

void project_to_window(Vector& window, const Vector& world)
{
    update_view_matrices();
    project_point_matrix4(window, world, cached_modelview, cached_projection, cached_viewport);
}

void unproject_from_window(Vector& world, const Vector& window)
{
    update_view_matrices();
    unproject_point_matrix4(world, window, cached_modelview, cached_projection, cached_viewport);
}

void unproject_overlay_point(Vector& camera, const Vector& window)
{
    update_view_matrices();
    if (any_stereo_on()) {  // no one eye's camera stands for the view
        // With both matrices the identity, the viewport mapping alone is undone and neither camera
        // nor lens takes part.
        Matrix4 identity;
        scaling_matrix4(identity, 1, 1, 1);
        unproject_point_matrix4(camera, window, identity, identity, cached_viewport);
        return;
    }
    // look_at_matrix takes the place of the full modelview, which is what keeps the model's own
    // movements out of the result.
    unproject_point_matrix4(camera, window, look_at_matrix, cached_projection, cached_viewport);
}

// ---- the flying camera ----

static bool followed_component_exists()
{
    // A component with last below first has no beads and counts as missing; component_camera reads
    // its first bead and divides by its bead count.
    if (fly_component >= 0 && fly_component < ncomps &&
        comps[fly_component].last >= comps[fly_component].first)
        return true;
    print_error("!no component with that number (%d)", fly_component);
    return false;
}

// The words lmethod, paths and warp choose how to fly without starting or stopping a flight.
// "follow" starts one by itself, or stops it when given a negative number. What remains, a period
// or no argument, starts the chosen source from the beginning.
void set_flying(const char* word1, int second, int count, double first)
{
    if (count == 2 && is_abbrev(word1, "lmethod")) {
        fly_look_method = second;
        return;
    }
    if (count >= 1 && is_abbrev(word1, "paths")) {
        if (ncomps != 3) {
            print_error("!must have 3 components in current link");
            return;
        }
        // All beads are copied, so bead numbers serve directly as indices into the copy, and the
        // flight keeps its course while the link moves.
        fly_path_points.assign(beads, beads + nbeads);
        FlyPath* paths[3] = {&eye_path, &target_path, &up_path};
        // An empty component gets length 0, for which path_point gives the origin.
        for (int c = 0; c < 3; ++c)
            *paths[c] = FlyPath{comps[c].first, std::max(0, comps[c].last - comps[c].first + 1)};
        fly_source = 3;
        return;
    }
    if (count >= 1 && is_abbrev(word1, "follow")) {
        if (count >= 2 && second < 0) {
            fly_on = 0;
            return;
        }
        if (ncomps <= 0) {
            print_error("!no components in current link");
            return;
        }
        if (count >= 2)
            fly_component = std::clamp(second, 0, ncomps - 1);
        else if (!followed_component_exists())
            return;
        print_message("Flying following component #%d\n", fly_component);
        fly_source = 2;
        fly_on = 1;
        return;
    }
    if (count >= 1 && is_abbrev(word1, "warp")) {
        fly_source = 1;
        return;
    }

    // The flight stops before the checks, so a refused start leaves the camera at rest.
    fly_on = 0;
    if (!graphics_up())
        return;
    // Null pointers ask for the number of rail points alone.
    if (fly_source == 1 && warp_path_rails(nullptr, nullptr) == 0) {
        print_error("!Nothing installed as warping link.");
        return;
    }
    if (ncomps <= 0) {
        print_error("!no components in current link");
        return;
    }
    if (fly_source == 2 && !followed_component_exists())
        return;
    // Without an argument the period returns to 10.2, whatever the flight before used.
    double period = count >= 1 ? first : 10.2;
    if (!(period > 0)) {
        print_error("!flying period must be positive, not %f", period);
        return;
    }
    fly_period = period;
    fly_start = get_time();
    fly_on = 1;
}

// fly [PERIOD] | fly follow [N] | fly paths | fly warp | fly lmethod N
void cmd_fly(CommandWords& w)
{
    set_flying(w.words[1], w.ints[1], w.count, w.doubles[0]);
}

// The point at t (0 <= t < 1) of a closed path.
static Vector path_point(const FlyPath& path, double t)
{
    int n = path.length;
    // Covers an empty path and a range outside the copied points, as before the first "fly paths".
    if (n <= 0 || path.start < 0 || path.start + n > (int)fly_path_points.size())
        return Vector{0, 0, 0};
    // With 4 points and t = 0.9, s is 3.6: i is 3, j wraps to 0, and the result lies 0.6 of the
    // way from the last point to the first. The double remainder keeps i within 0 .. n - 1 even if
    // s rounds up to n.
    double s = n * t;
    int i = ((int)std::floor(s) % n + n) % n;
    int j = (i + 1) % n;
    Vector p;
    interpolate_vector(p, fly_path_points[path.start + i], fly_path_points[path.start + j],
                       s - std::floor(s));
    return p;
}

// Along the middle of the warping path's rails at t (0 <= t < 1), looking
// along rail a, up from rail a towards rail b; false with no path.
static bool warp_path_camera(double t, Vector& eye, Vector& target, Vector& up)
{
    const Vector *a, *b;
    int n = warp_path_rails(&a, &b);
    if (n <= 0)
        return false;
    // The factor just under 1 keeps s below n as t nears 1. With 10 rail points and t = 0.25, s is
    // about 2.5, so the eye is halfway between the midpoints at 2 and 3.
    double s = t * n * 0.9999999;
    int i = std::clamp((int)std::floor(s), 0, n - 1);
    int j = (i + 1) % n, j1 = (j + 1) % n;
    double f = s - i;
    Vector m0, m1, d0, d1, direction;
    midpoint_vector(m0, a[i], b[i]);
    midpoint_vector(m1, a[j], b[j]);
    interpolate_vector(eye, m0, m1, f);
    sub_vector(d0, b[i], a[i]);
    sub_vector(d1, b[j], a[j]);
    interpolate_vector(up, d0, d1, f);
    // The direction blends this edge of rail a with the next one. At f = 1 it equals the following
    // segment's direction at f = 0, so the view does not jerk at the rail points.
    sub_vector(d0, a[j], a[i]);
    sub_vector(d1, a[j1], a[j]);
    interpolate_vector(direction, d0, d1, f);
    add_vector(target, eye, direction);
    return true;
}

// Puts the eye on the ray from the origin through the component's mean point, 1.5 bounding-box
// diagonals beyond it, looking back at the origin. A mean of (4, 0, 0) and a diagonal of 2 give
// the eye (7, 0, 0) and the direction (-1, 0, 0).
static bool component_camera(Vector& eye, Vector& direction)
{
    const Component& c = comps[fly_component];
    Vector centre{0, 0, 0}, low = beads[c.first], high = beads[c.first];
    for (int b = c.first; b <= c.last; ++b) {
        add_vector(centre, centre, beads[b]);
        min_vector(low, low, beads[b]);
        max_vector(high, high, beads[b]);
    }
    mult_vector(centre, 1.0 / (c.last - c.first + 1), centre);
    // outward starts as a copy of centre, so it holds a value even if the mean point is the origin
    // and has no direction.
    Vector diagonal, outward = centre;
    sub_vector(diagonal, high, low);
    normalize_vector(outward, centre);
    mult_vector(outward, 1.5 * length_vector(diagonal), outward);
    add_vector(eye, centre, outward);
    negate_vector(direction, eye);
    if (length_vector(direction) == 0)
        return false;  // nothing to look along this step
    normalize_vector(direction, direction);
    return true;
}

void fly_camera_step()
{
    if (!fly_on)
        return;
    make_view_window_current();
    params.scale = 1;
    Vector eye, target, up, direction;
    // The fraction of the current round: with a period of 10.2, a time 15.3 seconds after the
    // start gives 0.5.
    double t = fly_period > 0 ? positive_fmod(get_time() - fly_start, fly_period) / fly_period : 0;
    if (fly_source == 3) {
        eye = path_point(eye_path, t);
        target = path_point(target_path, t);
        Vector top = path_point(up_path, t);
        sub_vector(up, top, target);
    } else if (fly_source == 2) {
        // Checked again at each step, since the link may have changed since the flight began; a
        // vanished component ends the flight instead of repeating the error.
        if (!followed_component_exists()) {
            fly_on = 0;
            return;
        }
        // The flight stays on, so a later step can resume once there is a direction again.
        if (!component_camera(eye, direction))
            return;
        up = Vector{0, 0, 1};
        add_vector(target, eye, direction);
    } else if (!warp_path_camera(t, eye, target, up))
        return;

    if (any_stereo_on()) {  // the stereo passes look from the stereo eye
        params.scale = params.aastereo;
        Vector along;
        // Taken before the eye is scaled, so that it remains the true viewing direction. Model and
        // eye then grow by the same factor, which keeps their relative position.
        sub_vector(along, target, eye);
        mult_vector(eye, params.aastereo, eye);
        stereo_set_eye(eye, along, up);
        return;
    }

    if (fly_look_method == 1) {
        // Replacing look_at_matrix makes composed frames and the window mapping follow the flight.
        look_at_matrix4(look_at_matrix, eye, target, up);
        if (graphics_up()) {
            load_modelview(look_at_matrix);
            params.dirty = 1;
        }
        view_matrices_state = 1;
    } else if (fly_look_method == 2) {
        Matrix4 m;
        // A local matrix goes straight to GL, so look_at_matrix and the cache keep the camera they
        // had before.
        look_at_matrix4(m, eye, target, up);
        if (graphics_up())
            glLoadMatrixd(m.m);
    } else
        print_error("Unknown flying method!");
}

// ---- project ----

void project_components(const Vector& u, const Vector& v, const Vector& d, int first, int last)
{
    for (int c = std::max(first, 0); c <= last && c < ncomps; ++c)
        for (int b = comps[c].first; b <= comps[c].last; ++b) {
            // The copy is needed because all three products must use the old coordinates. With
            // orthonormal u, v and d this is a turn that keeps lengths: for d = (1, 0, 0) the bead
            // (1, 0, 0) goes to (0, 0, 1).
            Vector p = beads[b];
            beads[b] = Vector{dot_vector(p, u), dot_vector(p, v), dot_vector(p, d)};
        }
    params.dirty = 1;
}

void project_min_crossings(int n)
{
    if (params.verbose)
        print_message("projecting in %d random directions\n", n);
    int fewest = 1000000;
    Vector best{0, 0, 1};  // what a count below 1 carries
    for (int k = 0; k < n; ++k) {
        Vector d;
        random_unit_vector(d);
        int crossings = count_projection_crossings(d);
        // The strict comparison keeps the first of several directions with equally few crossings.
        if (crossings < fewest) {
            fewest = crossings;
            best = d;
        }
    }
    char line[128];
    // The turn is run as command text, so it goes the way of a typed command. Unit components take
    // at most 9 characters each, well within the buffer.
    snprintf(line, sizeof line, "proj %f %f %f", best.x, best.y, best.z);
    execute_command_text(line);
}

static void project_usage()
{
    print_error("!usage: project X Y Z   project x   project y   project r");
}

// The direction from bead i to bead j of "project b I J"; -1 draws a bead.
static bool bead_pair_direction(const CommandWords& w, Vector& d)
{
    int i = w.ints[1], j = w.ints[2];
    // Drawing a bead requires at least two, since with a single bead the loops below could never
    // find a different one.
    if (w.count != 3 || i < -1 || i >= nbeads || j < -1 || j >= nbeads ||
        ((i == -1 || j == -1) && nbeads < 2)) {
        print_error("!invalid or missing parameters");
        return false;
    }
    // If both are -1, j still is -1 here, so the first draw is free; the second draw then avoids
    // the bead chosen.
    if (i == -1) {
        do
            i = rand_integer(0, nbeads);
        while (i == j);
        if (params.verbose)
            print_message("selecting bead #%d as first bead\n", i);
    }
    if (j == -1) {
        do
            j = rand_integer(0, nbeads);
        while (j == i);
        if (params.verbose)
            print_message("selecting bead #%d as second bead\n", j);
    }
    if (i == j) {
        print_error("!must be different beads");
        return false;
    }
    // Bead i minus bead j: after the turn both share x and y, and bead i has the larger z.
    // Coinciding beads give a zero vector, which cmd_project refuses.
    sub_vector(d, beads[i], beads[j]);
    return true;
}

// project X Y Z [C1 [C2]] | project x|y|r [C1 [C2] | last] | project b I J | project minxings [N]
void cmd_project(CommandWords& w)
{
    const char* word1 = w.words[1];
    if (w.count >= 1 && is_abbrev(word1, "minxings")) {
        project_min_crossings(w.count >= 2 ? w.ints[1] : 10);
        return;
    }
    Vector d;
    // The number of arguments the direction takes up; those after it name the components.
    int used = 1;
    bool random_turn = false;
    // The cast keeps isalpha defined for characters with a negative char value. After minxings has
    // been ruled out, the first letter alone decides.
    if (w.count >= 1 && isalpha((unsigned char)word1[0])) {
        switch (word1[0]) {
        case 'b':
            if (!bead_pair_direction(w, d))
                return;
            used = 3;
            break;
        case 'r':
            random_unit_vector(d);
            random_turn = true;
            break;
        case 'x':
            d = Vector{1, 0, 0};
            break;
        case 'y':
            d = Vector{0, 1, 0};
            break;
        default:
            project_usage();
            return;
        }
    } else if (w.count >= 3 && (w.kinds[0] & 3)) {
        d = Vector{w.doubles[0], w.doubles[1], w.doubles[2]};
        used = 3;
    } else {
        project_usage();
        return;
    }
    if (length_vector(d) == 0) {  // no direction to project along
        project_usage();
        return;
    }
    normalize_vector(d, d);

    int first = 0, last = ncomps - 1, left = w.count - used;
    // Words count from the command word and numbers from the first argument, hence words[used + 1]
    // beside ints[used]. In "project x 2", used is 1 and the component is words[2], that is
    // ints[1]. With two numbers either order will do: 3 1 means components 1 to 3.
    if (left == 1) {
        first = last = is_abbrev(w.words[used + 1], "last") ? ncomps - 1 : w.ints[used];
    } else if (left == 2) {
        first = std::min(w.ints[used], w.ints[used + 1]);
        last = std::max(w.ints[used], w.ints[used + 1]);
    }
    if (left > 2 || first < 0 || last >= ncomps) {
        project_usage();
        return;
    }

    Vector u, v;
    perpendicular_pair_vector(u, v, d);
    if (random_turn) {
        // Turns u by a random angle within the plane across d, then rebuilds v as d x u so that
        // the three axes stay perpendicular. Without this the picture's roll would follow from d
        // alone.
        double a = rand_real(0, 2 * M_PI), ca = std::cos(a), sa = std::sin(a);
        u = Vector{u.x * ca + v.x * sa, u.y * ca + v.y * sa, u.z * ca + v.z * sa};
        cross_vector(v, d, u);
        if (!is_orthonormal_triad_vector(u, v, d)) {
            print_error("!not an orthonormal triad!");
            return;
        }
    }
    // Comes after the last refusal and before the first bead moves, so a rejected command saves no
    // undo state.
    undo_save();
    if (params.verbose) {
        print_message("projecting components #%d to #%d in direction (%f, %f, %f)\n", first, last,
                      d.x, d.y, d.z);
        print_message("axes: (%.3f, %.3f, %.3f), (%.3f, %.3f, %.3f), (%.3f, %.3f, %.3f)\n", u.x,
                      u.y, u.z, v.x, v.y, v.z, d.x, d.y, d.z);
    }
    project_components(u, v, d, first, last);
}

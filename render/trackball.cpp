// The view rotation's commands and the view window's mouse trackball.
#include "render/trackball.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/forces.h"
#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/history.h"
#include "render/clip_plane.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/extras_draw.h"
#include "render/stereo.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/shm.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Turns, zooms and pans the view for typed commands and mouse drags, with view_matrix as the one
// rotation both work on. Commands change it through set_view_rotation, rotate_view_to_direction or
// set_view_matrix_rows, which then raise view_matrices_state and params.dirty. A mouse press goes
// through trackmouse_mouse to begin_drag, which records start values in trackmouse;
// trackmouse_motion works from them until a release ends the drag. A second, smaller state,
// matrix_drag, lets the same sphere arithmetic turn a matrix the caller owns.
static void no_cursor(int, int) {}

void (*cursor_hook)(int value, int count) = no_cursor;

// The products are formed here in double precision, with or without GL.
static void turn_view(const Vector& axis, double degrees, bool screen_axis)
{
    // A screen-axis turn is multiplied on the left of the view, a model-axis turn on the right, so
    // the second kind follows axes that earlier turns have moved. The result shares storage with
    // an operand, which multiply_matrix4 has to allow.
    Matrix4 r;
    rotation_matrix4(r, degrees, axis);
    if (screen_axis)
        multiply_matrix4(view_matrix, r, view_matrix);
    else
        multiply_matrix4(view_matrix, view_matrix, r);
}

// The matrix is stored by columns, so the entries of a row lie 4 apart: row 1 is at 1, 5 and 9.
static Vector view_row(int r)
{
    return Vector{view_matrix[r], view_matrix[r + 4], view_matrix[r + 8]};
}

static void set_view_row(int r, const Vector& v)
{
    view_matrix[r] = v.x;
    view_matrix[r + 4] = v.y;
    view_matrix[r + 8] = v.z;
}

// ---- named rotations ----

// Order picks abbreviations: x, y, z about model axes, i, j, k about screen
// axes, r about a random model axis.
static constexpr const char* axis_letters[] = {"x", "y", "z", "i", "j", "k", "r"};

// A lone "i" must not count as "identity": set_view_rotation tests this before the axis letters,
// so "rotate i 30" would reset the view instead of turning it.
static bool is_reset_name(const char* name)
{
    return is_abbrev(name, "norotate") || is_abbrev(name, "home") ||
           (strlen(name) >= 2 && is_abbrev(name, "identity")) || is_abbrev(name, "unit");
}

// Each accepted name ends at the two flags below; the error path returns before them, so a refused
// word changes nothing. An axis letter without an angle (count below 2) is refused too.
void set_view_rotation(const char* name, int count, double angle)
{
    if (!name)
        name = "";
    int letter = -1;
    for (int k = 0; k < 7 && letter < 0; ++k)
        if (is_abbrev(name, axis_letters[k]))
            letter = k;
    if (is_reset_name(name))
        set_view_rotation_identity();
    else if (letter >= 0 && count >= 2) {
        // Both x, y, z and i, j, k map to a component by the remainder: "j" is 4, and 4 % 3 = 1
        // sets axis.y, which needs Vector's members to be consecutive doubles. Letter 6 lies
        // outside 3 to 5 and so turns about a model axis.
        Vector axis{0, 0, 0};
        if (letter == 6)
            random_unit_vector(axis);
        else
            (&axis.x)[letter % 3] = 1;
        turn_view(axis, angle * angle_unit, letter >= 3 && letter <= 5);
    } else if (letter < 0 && is_abbrev(name, "fix")) {
        // The beads must take the rotation before the view loses it; in the other order they would
        // be projected on the identity's axes and the orientation would be gone.
        apply_view_to_beads();
        set_view_rotation_identity();
    } else {
        print_error("unknown option: %s", name);
        return;
    }
    view_matrices_state = 1;
    params.dirty = 1;
}

void apply_view_to_beads()
{
    // Two rows are read and the third axis is rebuilt as their cross product. All three are made
    // unit length, so a view set with longer rows turns the beads without scaling them.
    Vector a = view_row(0), b = view_row(1), c;
    cross_vector(c, a, b);
    normalize_vector(a, a);
    normalize_vector(b, b);
    normalize_vector(c, c);
    for (int k = 0; k < nbeads; ++k) {
        Vector p = beads[k];
        beads[k] = Vector{dot_vector(p, a), dot_vector(p, b), dot_vector(p, c)};
    }
}

// Each call restarts from the identity, so the steps of a sequence do not pile up rounding: with a
// = 90 and n = 3 the z angle is 30 at i = 1 and the full 90 at i = 3. The count of 2 tells
// set_view_rotation that an angle is present.
void incremental_view_rotation(double a, double b, double c, double i, double n)
{
    if (n == 0) {
        print_error("!illegal value of 0");
        return;
    }
    double f = i / n;
    set_view_rotation("identity", 1, 0);
    set_view_rotation("z", 2, a * f);
    set_view_rotation("y", 2, b * f);
    set_view_rotation("x", 2, c * f);
}

// The view is built from the identity: fixed turns that stand an x or z up axis upright, a turn
// about that axis to bring the direction round to the viewer, and a tilt about the screen's x
// axis. For direction 1 1 1 with y up, the turn is -atan2(1, 1) = -45 degrees and the tilt 90 -
// 54.74 = 35.26.
void rotate_view_to_direction(char up, int count, double x, double y, double z)
{
    if (count < 4) {
        print_message_text("Usage: rotate dir X Y Z [UP-AXIS]\n"
                           "       where optional UP-AXIS is `x', `y' or `z' (default is y)\n");
        print_message_text("examples:\nrotate dir 1 1 1\nrotate dir -1 .7 1.4 x\n");
        return;
    }
    if (x == 0 && y == 0 && z == 0) {
        print_error("!null vector specified for view direction!");
        return;
    }
    int axis;
    switch (up) {
    case 'x':
    case '0':
        axis = 0;
        break;
    case 'y':
    case '1':
        axis = 1;
        break;
    case 'z':
    case '2':
        axis = 2;
        break;
    default:
        print_error("!unknown axis `%c', use one of `x', `y' or 'z'", up);
        return;
    }
    // (a, b, c) is the direction cycled so that b lies along the up axis.
    double a = axis == 1 ? x : axis == 0 ? z : y;
    double b = axis == 1 ? y : axis == 0 ? x : z;
    double c = axis == 1 ? z : axis == 0 ? y : x;
    if (params.verbose)
        print_message("rotating view to direction (%f, %f, %f) with %c-axis up\n", x, y, z,
                      "xyz"[axis]);

    static const Vector unit_axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    set_view_rotation_identity();
    double base = 0;
    if (axis == 2) {
        turn_view(unit_axes[0], -90, false);
        turn_view(unit_axes[2], 180, false);
        base = 90;
    } else if (axis == 0) {
        turn_view(unit_axes[2], 90, false);
        base = 90;
    }
    // Along the up axis itself the angle about it is undefined, so that turn is left out and the
    // view just tips a quarter turn, one way or the other by the sign of b.
    if (a == 0 && c == 0)
        turn_view(unit_axes[0], b > 0 ? 90 : -90, true);
    else {
        Vector d{x, y, z};
        normalize_vector(d, d);
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN and
        // would spoil the whole matrix; the clamp prevents that.
        double tilt = std::acos(std::clamp(dot_vector(d, unit_axes[axis]), -1.0, 1.0));
        turn_view(unit_axes[axis], base - std::atan2(a, c) * 180 / M_PI, false);
        turn_view(unit_axes[0], 90 - tilt * 180 / M_PI, true);
    }
    view_matrices_state = 1;
    params.dirty = 1;
}

// rotate NAME [ANGLE] | rotate incr A B C I N | rotate dir X Y Z [UP] | rotate inunits ...
void cmd_rotate(CommandWords& w)
{
    // The number of word i is doubles[i - 1]: in "rotate z 30" the 30 is words[2] and doubles[1].
    // Whatever the tests below do not take goes to set_view_rotation, which also reports unknown
    // names.
    const char* word1 = w.words[1];
    if (strcmp(word1, "incr") == 0)  // exact: "incr" is never abbreviated
        incremental_view_rotation(w.doubles[1], w.doubles[2], w.doubles[3], w.doubles[4],
                                  w.doubles[5]);
    else if (strcmp(word1, "inunits") == 0)  // exact: as "incr"
        set_angle_unit(w.words[2], w.count >= 2);
    else if (is_abbrev(word1, "dir"))
        rotate_view_to_direction(w.count >= 5 ? w.words[5][0] : 'y', w.count, w.doubles[1],
                                 w.doubles[2], w.doubles[3]);
    else
        set_view_rotation(word1, w.count, w.doubles[1]);
}

// untran: no translation and no rotation
void cmd_untran(CommandWords&)
{
    params.trx = params.try_ = params.trz = 0;
    set_view_rotation("identity", 1, 0);
}

// ---- printing and setting the matrix ----

void set_view_matrix_rows(const Vector& a, const Vector& b)
{
    Vector c;
    cross_vector(c, a, b);
    set_view_row(0, a);
    set_view_row(1, b);
    set_view_row(2, c);
    if (params.verbose >= 3)
        print_message("mag = (%f, %f, %f)\n", length_vector(a), length_vector(b), length_vector(c));
    params.dirty = 1;
    view_matrices_state = 1;
}

// Two rows are enough: the six numbers come back through set_view_matrix_rows, which forms the
// third row as their cross product.
static void print_view_restore_line()
{
    Vector a = view_row(0), b = view_row(1);
    print_message("viewmatrix %f %f %f %f %f %f\n", a.x, a.y, a.z, b.x, b.y, b.z);
}

// Order picks abbreviations.
static constexpr const char* angle_words[] = {"euler", "angles", "test"};

// viewmatrix [euler|angles|test | AX AY AZ BX BY BZ | WORD]
void cmd_viewmatrix(CommandWords& w)
{
    int form = -1;
    for (int k = 0; k < 3 && form < 0 && w.count >= 1; ++k)
        if (is_abbrev(w.words[1], angle_words[k]))
            form = k;
    if (form >= 0) {
        // The angles are taken out before "test" resets the matrix they come from. "test" then
        // rebuilds the view about model axes in the order z, y, x, the same order as the printed
        // commands, so the picture shows whether they reproduce it.
        double ax, ay, az;
        euler_angles_matrix4(ax, ay, az, view_matrix);
        if (form == 2 && graphics_up()) {
            static const Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
            set_view_rotation("norotate", 1, 0);
            turn_view(z, az, false);
            turn_view(y, ay, false);
            turn_view(x, ax, false);
        }
        print_message_text("rotate norotate\n");
        print_message("rotate z %f\n", az);
        print_message("rotate y %f\n", ay);
        print_message("rotate x %f\n", ax);
        return;
    }
    const double* n = w.doubles;
    switch (w.count) {
    case 6:
        set_view_matrix_rows(Vector{n[0], n[1], n[2]}, Vector{n[3], n[4], n[5]});
        return;
    case 1:
        for (const char* line :
             {"par scale", "par ccmode", "par hst", "par cyl-rad", "par bead", "mode ?"})
            execute_command_text(line);
        // The "untran" command clears the rotation as well as the offsets, so the viewmatrix line
        // has to be printed after it for a replay to end with this view.
        if (params.trx != 0 || params.try_ != 0 || params.trz != 0)
            execute_command_text("par tr");
        else
            print_message_text("untran\n");
        print_view_restore_line();
        return;
    case 0:
        for (int r = 0; r < 3; ++r) {
            Vector v = view_row(r);
            print_message("%% %f %f %f\n", v.x, v.y, v.z);
        }
        print_view_restore_line();
        return;
    default:
        print_error("!wrong number of arguments");
    }
}

// triptych N: a projection three times as wide as the window, for a strip of views
void cmd_triptych(CommandWords& w)
{
    make_view_window_current();
    post_window_redisplay(VIEW_WINDOW);
    if (w.ints[0] == 0)
        return;
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    if (width <= 0 || height <= 0) {  // no window yet: the cached viewport's size
        update_view_matrices();
        width = cached_viewport[2];
        height = cached_viewport[3];
    }
    Matrix4 projection;
    // A 1200 x 400 window gives 1200 / (3.0 * 400) = 1; the test on the height keeps a zero out of
    // the division.
    perspective_matrix4(projection, 45, height > 0 ? (double)width / (3.0 * height) : 0, 1, 44);
    load_projection_matrix(projection);
}

// ---- the mouse ----

namespace {

enum DragKind : int { DRAG_ROTATE = 0, DRAG_ZOOM = 1, DRAG_PAN = 2, DRAG_NONE = 4 };

// The start values are taken at the press and stay fixed through the drag; the last values follow
// the pointer, so that an unchanged zoom or offset posts no redisplay. The three targets are
// borrowed pointers and must stay valid while the mouse is in use.
struct TrackMouse {
    unsigned char scale_enabled = 1, translate_enabled = 1, rotate_enabled = 1, on = 1;
    double* zoom_target = &params.scale;
    double* x_target = &params.trx;
    double* y_target = &params.try_;
    int drag_kind = DRAG_NONE;
    int drag_cursor = GLUT_CURSOR_LEFT_RIGHT;
    int start_x = 0, start_y = 0;
    double start_zoom = 0, last_zoom = 0;
    double start_x_offset = 0, start_y_offset = 0, last_x_offset = 0, last_y_offset = 0;
    int constrained_mode = 0;
    Vector constrained_axis{1, 0, 0};
    Matrix4 saved_view{};
    double sphere_centre_x = 0, sphere_centre_y = 0, sphere_factor = 1;
    Vector last_sphere_point{0, 0, 1};
    int press_state = GLUT_UP;
    unsigned char panel_drag = 0;
};

// The free rotation of another matrix (the clip plane's).
struct MatrixDrag {
    Matrix4* matrix = nullptr;
    double centre_x = 0, centre_y = 0, factor = 1;
    Vector last_point{0, 0, 1};
    int state = GLUT_UP;
};

}  // namespace

static TrackMouse trackmouse;
bool (*text_click_hook)(int button, int state, int x, int y) = nullptr;
void (*text_motion_hook)(int x, int y) = nullptr;
void (*start_spin_display_hook)(int x, int y) = nullptr;
static MatrixDrag matrix_drag;

void enable_trackmouse()
{
    trackmouse.scale_enabled = trackmouse.translate_enabled = trackmouse.rotate_enabled = 1;
    trackmouse.on = 1;
}

void bind_trackmouse_targets(double* zoom, double* x_offset, double* y_offset)
{
    trackmouse.zoom_target = zoom;
    trackmouse.x_target = x_offset;
    trackmouse.y_target = y_offset;
}

void set_trackmouse_axis(int mode, int axis)
{
    trackmouse.constrained_mode = mode;
    if (axis >= 0 && axis < 3) {
        trackmouse.constrained_axis = Vector{0, 0, 0};
        (&trackmouse.constrained_axis.x)[axis] = 1;
    }
}

void set_trackmouse_drag_cursor(int shape)
{
    trackmouse.drag_cursor = shape;
}

// The point of the unit sphere under the window point; the window's
// inscribed circle reaches 0.5 from the centre.
static Vector sphere_point(double centre_x, double centre_y, double factor, int x, int y)
{
    // Window y grows downward, so it is flipped. In a 600 x 400 window the factor is 1 / 400 and
    // the centre (300, 200): pointer (400, 200) gives px = 0.25, py = 0 and depth sqrt(1 - 0.0625)
    // = 0.968. Outside the unit circle the min holds the depth at 0 and keeps a negative number
    // out of the root.
    double px = (x - centre_x) * factor, py = (centre_y - y) * factor;
    return Vector{px, py, std::sqrt(1 - std::min(1.0, px * px + py * py))};
}

// m := R x m for the turn that carries p to q on the sphere.
static void sphere_turn(Matrix4& m, const Vector& p, const Vector& q)
{
    // For unit vectors the cross product points along the axis and its length is the sine of the
    // angle. Points outside the unit circle can give more than 1, where asin would return NaN,
    // hence the min.
    Vector axis;
    cross_vector(axis, p, q);
    double sine = std::min(1.0, length_vector(axis));
    if (sine == 0)
        return;
    double theta = std::asin(sine);
    if (dot_vector(p, q) < 0)
        theta += M_PI / 2;
    Matrix4 r;
    // The turn is magnified: at a tbgain of 1 a 10 degree arc turns the matrix by 30 degrees.
    // Multiplying on the left makes it a turn about a screen axis, whatever the matrix already
    // holds.
    rotation_matrix4_single(r, theta * 180 / M_PI * params.tbgain * 3, axis);
    multiply_matrix4(m, r, m);
}

static int sphere_size()
{
    int m = std::min(windows[VIEW_WINDOW].reshape_width, windows[VIEW_WINDOW].reshape_height);
    return m > 0 ? m : 1;
}

static void show_drag_cursor()
{
    if (graphics_up())
        glutSetCursor(trackmouse.drag_cursor);
}

static void begin_drag(int button, int state, int x, int y, bool check_switches)
{
    TrackMouse& t = trackmouse;
    t.constrained_mode = 0;  // until the edit page may keep a constrained rotation
    t.constrained_axis = Vector{1, 0, 0};
    // A release ends the drag whichever button it names, so it does not matter if a modifier key
    // was let go first. The history is told here, once per drag and not at each motion.
    if (state == GLUT_UP) {
        cursor_hook(0, 1);
        history_update_view();
        t.drag_kind = DRAG_NONE;
        return;
    }
    if (button == GLUT_RIGHT_BUTTON && (t.scale_enabled || !check_switches)) {
        t.drag_kind = DRAG_ZOOM;
        show_drag_cursor();
        // The offsets are recorded along with the zoom because the motion scales them by the same
        // ratio.
        t.start_zoom = t.last_zoom = *t.zoom_target;
        t.start_x_offset = t.last_x_offset = *t.x_target;
        t.start_y_offset = t.last_y_offset = *t.y_target;
        t.start_x = x;
        t.start_y = y;
    } else if (button == GLUT_MIDDLE_BUTTON && (t.translate_enabled || !check_switches)) {
        t.drag_kind = DRAG_PAN;
        t.start_x_offset = t.last_x_offset = *t.x_target;
        t.start_y_offset = t.last_y_offset = *t.y_target;
        t.start_x = x;
        t.start_y = y;
    } else if (button == GLUT_LEFT_BUTTON) {
        t.drag_kind = DRAG_ROTATE;
        if (!t.rotate_enabled && check_switches)
            return;
        if (t.constrained_mode == 1 || t.constrained_mode == 2) {
            show_drag_cursor();
            post_window_redisplay(VIEW_WINDOW);
            t.saved_view = view_matrix;
            t.start_x = x;
        } else {
            t.press_state = state;
            // Centre and factor are fixed at the press and reused for the whole drag, so that the
            // first point and the later ones lie on the same sphere.
            int m = sphere_size();
            t.sphere_factor = 1.0 / m;
            t.sphere_centre_x = windows[VIEW_WINDOW].reshape_width / 2.0;
            t.sphere_centre_y = windows[VIEW_WINDOW].reshape_height / 2.0;
            t.last_sphere_point = sphere_point(t.sphere_centre_x, t.sphere_centre_y,
                                               t.sphere_factor, x, y);
        }
    }
}

// Side by side, the right half's pointer drives the view as the left's:
// the stereo pass keeps the half width as the reshape width.
static int fold_split_stereo_x(int x)
{
    // With a half width of 500, x = 700 becomes 200 and x = 500 stays 500. Before the window has a
    // size, x passes unchanged.
    int half = windows[VIEW_WINDOW].reshape_width;
    return split_stereo_on && half > 0 && x > half ? x - half : x;
}

void trackmouse_mouse(int button, int state, int x, int y)
{
    if (!trackmouse.on)
        return;
    x = fold_split_stereo_x(x);
    if (button == GLUT_LEFT_BUTTON && graphics_up()) {
        // The whole modifier mask is compared, so Shift and Ctrl held together match neither case
        // and the drag stays a rotation. GLUT answers this call only within an input callback.
        int modifiers = glutGetModifiers();
        if (modifiers == GLUT_ACTIVE_SHIFT)
            button = GLUT_RIGHT_BUTTON;
        else if (modifiers == GLUT_ACTIVE_CTRL || modifiers == GLUT_ACTIVE_ALT)
            button = GLUT_MIDDLE_BUTTON;
    }
    // The overlay is asked before the view, with the folded x and the button as the modifiers left
    // it. panel_drag becomes true on a press it takes and false on a release.
    if (text_click_hook && text_click_hook(button, state, x, y)) {
        trackmouse.panel_drag = state == GLUT_DOWN;
        return;
    }
    trackmouse.panel_drag = 0;
    if (state == GLUT_DOWN && (special_mode & SPECIAL_SPIN) && start_spin_display_hook)
        start_spin_display_hook(x, y);
    begin_drag(button, state, x, y, true);
}

void trackmouse_press(int button, int state, int x, int y)
{
    begin_drag(button, state, x, y, false);
}

// The frame after a change of the view clears once when trails are drawn.
static void view_moved()
{
    clear_once = clear_trail;
    if (clip_plane.on)
        set_clip_plane();
}

void trackmouse_motion(int x, int y)
{
    TrackMouse& t = trackmouse;
    // This comes ahead of the switch test, so a push goes on with the trackmouse turned off.
    if (push_active)
        mouse_ray_force(x, y);
    if (!t.on)
        return;
    reset_frame_rate_counter();  // the frame rate changes while the view is dragged
    x = fold_split_stereo_x(x);
    if (t.panel_drag) {
        if (text_motion_hook)
            text_motion_hook(x, y);
        return;
    }
    if (t.drag_kind == DRAG_ZOOM && t.scale_enabled) {
        // A move of 300 pixels to the right doubles the zoom, 300 to the left halve it. The result
        // comes from the start value and not the last one, so bringing the pointer back restores
        // the zoom exactly.
        double z = t.start_zoom * std::pow(2.0, (x - t.start_x) / 300.0);
        *t.zoom_target = z;
        if (z != t.last_zoom) {
            // The controlling parent hears of every change of the zoom.
            if (shm_child)
                shm_write_parameters();
            // The offsets keep their ratio to the zoom: from zoom 2 and offset 0.5, zoom 4 gives
            // offset 1. A start zoom of 0 has no ratio, so they stay as they are.
            if (t.start_zoom != 0) {
                *t.x_target = z / t.start_zoom * t.start_x_offset;
                *t.y_target = z / t.start_zoom * t.start_y_offset;
            }
            post_window_redisplay(VIEW_WINDOW);
            t.last_zoom = z;
            view_matrices_state = 1;
        }
        view_moved();
    } else if (t.drag_kind == DRAG_PAN && t.translate_enabled) {
        // Each pixel is worth 0.01, so 50 pixels to the right add 0.5; the y difference is
        // reversed because window y grows downward.
        double xo = t.start_x_offset + 0.01 * (x - t.start_x);
        double yo = t.start_y_offset + 0.01 * (t.start_y - y);
        *t.x_target = xo;
        *t.y_target = yo;
        if (xo != t.last_x_offset || yo != t.last_y_offset) {
            post_window_redisplay(VIEW_WINDOW);
            t.last_x_offset = xo;
            t.last_y_offset = yo;
            view_matrices_state = 1;
        }
        view_moved();
    } else if (t.drag_kind == DRAG_ROTATE && t.rotate_enabled) {
        if (t.constrained_mode == 1 || t.constrained_mode == 2) {
            Matrix4 r;
            rotation_matrix4(r, 0.5 * (x - t.start_x), t.constrained_axis);
            if (t.constrained_mode == 1)
                multiply_matrix4(view_matrix, t.saved_view, r);
            else
                multiply_matrix4(view_matrix, r, t.saved_view);
            view_matrices_state = 1;
            post_window_redisplay(VIEW_WINDOW);
        } else if (t.press_state == GLUT_DOWN) {
            // Unlike zoom and pan, the free rotation builds up from motion to motion. The last
            // point has to be replaced after each turn, or the whole arc since the press would be
            // added again every time.
            Vector q = sphere_point(t.sphere_centre_x, t.sphere_centre_y, t.sphere_factor, x, y);
            sphere_turn(view_matrix, t.last_sphere_point, q);
            t.last_sphere_point = q;
            view_matrices_state = 1;
            post_window_redisplay(VIEW_WINDOW);
            view_moved();
        }
    }
}

void trackball_press_matrix(double centre_x, double centre_y, Matrix4* matrix, int button,
                            int state, int x, int y)
{
    // A release only records its state, which makes trackball_drag_matrix ignore motions until the
    // next press. The sphere is centred where the caller says but sized by the view window.
    matrix_drag.state = state;
    if (state == GLUT_UP)
        return;
    matrix_drag.matrix = matrix;
    matrix_drag.centre_x = centre_x;
    matrix_drag.centre_y = centre_y;
    matrix_drag.factor = 1.0 / sphere_size();
    matrix_drag.last_point =
        sphere_point(centre_x, centre_y, matrix_drag.factor, x, y);
}

void trackball_drag_matrix(int x, int y)
{
    MatrixDrag& d = matrix_drag;
    if (d.state != GLUT_DOWN || !d.matrix)
        return;
    Vector q = sphere_point(d.centre_x, d.centre_y, d.factor, x, y);
    sphere_turn(*d.matrix, d.last_point, q);
    d.last_point = q;
    post_window_redisplay(VIEW_WINDOW);
}

// Order picks abbreviations.
static constexpr const char* switch_words[] = {"rotate", "scale", "translate"};

// trackmouse [on|off | rotate|scale|translate [on|off] | reset|init]
void cmd_trackmouse(CommandWords& w)
{
    TrackMouse& t = trackmouse;
    // These pointers stand in the order of switch_words; changing one list without the other would
    // make a word set the wrong switch.
    unsigned char* switches[] = {&t.rotate_enabled, &t.scale_enabled, &t.translate_enabled};
    const char* last = w.words[w.count];
    for (int k = 0; k < 3; ++k)
        if (w.count >= 1 && is_abbrev(w.words[1], switch_words[k])) {
            if (!set_flag_option(switches[k], w.words[2], w.ints[1], w.count, switch_words[k]))
                print_error("!unknown option `%s'", last);
            return;
        }
    if (w.count >= 1 && (is_abbrev(w.words[1], "reset") || is_abbrev(w.words[1], "init"))) {
        enable_trackmouse();
        return;
    }
    if (w.count == 1) {
        // The 2 is the count that "trackmouse rotate off" would have, since here the on or off
        // word stands one place earlier.
        if (!set_flag_option(&t.on, w.words[1], w.ints[0], 2, "trackmouse"))
            print_error("!unknown option `%s'", last);
        return;
    }
    if (w.count == 0) {
        set_flag_option(&t.on, "", 0, 0, "trackmouse");
        set_flag_option(&t.rotate_enabled, "", 0, 0, "rotate");
        set_flag_option(&t.translate_enabled, "", 0, 0, "translate");
        set_flag_option(&t.scale_enabled, "", 0, 0, "scale");
        return;
    }
    print_error("!unknown option `%s'", last);
}

// The user clip plane: its record, the `clipplane` command, the equation
// handed to OpenGL, and the mouse that moves and turns the plane.
#include "render/clip_plane.h"

#include <GL/gl.h>
#include <GL/freeglut.h>

#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/labels_grid.h"
#include "render/render_local.h"
#include "render/trackball.h"
#include "render/utility_sphere.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Keeps one clip plane as a point and a normal, and derives from them the equation OpenGL clips
// with and the frame the plane is drawn in. The command and the mouse change the record, then pass
// it on through `set_clip_plane` and ask for a redraw. While drawing, `enable_clip_plane` and
// `disable_clip_plane` bracket what is to be clipped. A drag begins in `clip_plane_mouse`, which
// saves the state at the press, and `clip_plane_motion` works from that state until the release.
ClipPlane clip_plane;

static bool clip_plane_enabled = false;  // by enable_clip_plane for this frame

static void compute_clip_plane_equation()
{
    ClipPlane& c = clip_plane;
    c.equation[0] = c.normal.x;
    c.equation[1] = c.normal.y;
    c.equation[2] = c.normal.z;
    // Makes the equation zero at the point itself. Point (0, 0, 2) with normal (0, 0, 1) gives (0,
    // 0, 1, -2), which keeps z >= 2.
    c.equation[3] = -dot_vector(c.point, c.normal);
}

void set_clip_plane()
{
    compute_clip_plane_equation();
    if (!graphics_up())
        return;
    // OpenGL keeps the equation in eye coordinates, so it is given under the
    // transform the link gets.
    glPushMatrix();
    apply_view_transform();
    glClipPlane(GL_CLIP_PLANE0, clip_plane.equation);
    glPopMatrix();
}

void enable_clip_plane()
{
    if (!clip_plane.on)
        return;
    compute_clip_plane_equation();
    glClipPlane(GL_CLIP_PLANE0, clip_plane.equation);
    glEnable(GL_CLIP_PLANE0);
    // Remembered apart from `on`, so that `disable_clip_plane` undoes just what was enabled here,
    // even if the plane is switched off in between.
    clip_plane_enabled = true;
}

void disable_clip_plane()
{
    if (!clip_plane_enabled)
        return;
    glDisable(GL_CLIP_PLANE0);
    clip_plane_enabled = false;
}

void compute_clip_plane_frame()
{
    ClipPlane& c = clip_plane;
    Vector u, v;
    perpendicular_vector(u, c.normal);
    normalize_vector(u, u);
    cross_vector(v, u, c.normal);
    // With v = u x normal, v x u is the normal again, so the frame is right-handed and a pure
    // rotation. Its local x and y axes lie in the plane.
    const Vector columns[3] = {v, u, c.normal};
    Matrix4& f = c.frame;
    for (int k = 0; k < 3; ++k) {
        f[4 * k] = columns[k].x;
        f[4 * k + 1] = columns[k].y;
        f[4 * k + 2] = columns[k].z;
        f[4 * k + 3] = 0;
    }
    f[12] = f[13] = f[14] = 0;
    // This element also marks the frame as built: `draw_clip_plane` takes a 0 here to mean that it
    // must compute the frame first.
    f[15] = 1;
}

static void install_clip_plane_callbacks(bool on)
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    make_view_window_current();
    // Only the passive callback is removed when the plane goes off. The other two can stay, since
    // they hand their events to the trackmouse functions while `on` is 0.
    glutPassiveMotionFunc(on ? clip_plane_passive_motion : nullptr);
    if (on) {
        glutMouseFunc(clip_plane_mouse);
        glutMotionFunc(clip_plane_motion);
    }
}

void clip_plane_off()
{
    clip_plane.on = 0;
    clip_plane.drag_mode = 0;
    install_clip_plane_callbacks(false);
}

// Order picks abbreviations.
static constexpr const char* clip_words[] = {"reset",  "flip", "normal", "random",
                                             "point",  "toggle", "on",   "off"};
// Same order as `clip_words`, because the index found there is compared with these values.
enum { CLIP_RESET, CLIP_FLIP, CLIP_NORMAL, CLIP_RANDOM, CLIP_POINT, CLIP_TOGGLE, CLIP_ON, CLIP_OFF };

int cmd_clipplane(const char* word, int count, double x, double y, double z)
{
    if (!graphics_up())
        return 0;
    make_view_window_current();
    ClipPlane& c = clip_plane;
    switch (find_keyword(word, clip_words)) {
    case CLIP_RESET:
        c.point = Vector{0, 0, 0};
        c.normal = Vector{0, 0, 1};
        break;
    case CLIP_FLIP:
        negate_self_vector(c.normal);
        break;
    case CLIP_NORMAL:
        normalize_vector(c.normal, Vector{x, y, z});
        break;
    case CLIP_RANDOM:
        random_unit_vector(c.normal);
        break;
    case CLIP_POINT:
        c.point = Vector{x, y, z};
        break;
    case CLIP_TOGGLE:
        // The nested call does the redraw and the updates too, so its result is returned at once.
        return cmd_clipplane(c.on ? "off" : "on", 1, 0, 0, 0);
    case CLIP_ON:
        c.on = 1;
        install_clip_plane_callbacks(true);
        break;
    case CLIP_OFF:
        clip_plane_off();
        break;
    default:
        if (count > 0) {
            print_error("!unknown option `%s'", word);
            return 0;
        }
        print_message("clipplane point %f %f %f\n", c.point.x, c.point.y, c.point.z);
        print_message("clipplane normal  %f %f %f\n", c.normal.x, c.normal.y, c.normal.z);
        return 0;
    }
    set_clip_plane();
    post_window_redisplay(VIEW_WINDOW);
    params.dirty = 1;
    compute_clip_plane_frame();
    return 1;
}

// clipplane [reset | flip | normal X Y Z | random | point X Y Z | toggle | on | off]
void cmd_clipplane(CommandWords& w)
{
    cmd_clipplane(w.words[1], w.count, w.doubles[1], w.doubles[2], w.doubles[3]);
}

// ---- the mouse ----

// Window y from the bottom for a GLUT y from the top.
static double window_y(int y)
{
    update_view_matrices();
    return cached_viewport[3] - y;
}

void clip_plane_passive_motion(int x, int y)
{
    ClipPlane& c = clip_plane;
    if (!c.on)
        return;
    Vector window{0, 0, 0}, pointer{0, 0, 0};
    project_to_window(window, c.point);
    // The pointer is taken back at the depth of the plane's point, so the distance is measured in
    // the link's units and not in pixels.
    unproject_from_window(pointer, Vector{(double)x, window_y(y), window.z});
    int near = distance_vector(pointer, c.point) < 1;
    if (near != c.near) {
        c.near = near;
        post_window_redisplay(VIEW_WINDOW);
    }
}

void clip_plane_mouse(int button, int state, int x, int y)
{
    ClipPlane& c = clip_plane;
    if (!c.on || !c.near) {
        trackmouse_mouse(button, state, x, y);
        return;
    }
    if (state == GLUT_UP) {
        c.drag_mode = 0;
        trackball_press_matrix(0, 0, &c.press_matrix, button, state, x, y);
        post_window_redisplay(VIEW_WINDOW);  // the point's sphere shows again
        return;
    }
    bool shift = graphics_up() && (glutGetModifiers() & GLUT_ACTIVE_SHIFT);
    // The condition groups as (not the left button, or shift) ? 2 : 1, so a plain left press turns
    // the plane and any other press moves it.
    c.drag_mode = button != GLUT_LEFT_BUTTON || shift ? 2 : 1;
    project_to_window(c.press_window, c.point);
    multiply_matrix4(c.press_matrix, view_matrix, c.frame);
    // The view matrix is a rotation, so its transpose is its inverse.
    transpose_matrix4(c.press_view_inverse, view_matrix);
    if (c.drag_mode == 2) {
        c.press_x = x;
        c.press_y = y;
    } else {
        // The turn is centred on the plane's point, with y counted from the top. `window_y(0)` is
        // the viewport height: at 600, a point 200 above the bottom gives 400.
        trackball_press_matrix(c.press_window.x, window_y(0) - c.press_window.y,
                               &c.press_matrix, button, state, x, y);
    }
}

void clip_plane_motion(int x, int y)
{
    ClipPlane& c = clip_plane;
    if (!c.on || !c.near || c.drag_mode == 0) {
        trackmouse_motion(x, y);
        return;
    }
    if (c.drag_mode == 2) {
        // The offset is taken from the press and not from the last event, so rounding does not
        // build up. The y difference is reversed because GLUT's y grows downwards, and the depth
        // stays that of the press.
        Vector window{c.press_window.x + (x - c.press_x), c.press_window.y + (c.press_y - y),
                      c.press_window.z};
        unproject_from_window(c.point, window);
    } else {
        trackball_drag_matrix(x, y);
        // `press_matrix` holds view times frame, turned by the drag. Multiplying by the inverse
        // view from the press leaves the turned frame in the link's coordinates.
        multiply_matrix4(c.frame, c.press_view_inverse, c.press_matrix);
        // The turn is done in single precision: kept unit, as the plane's normal is.
        normalize_vector(c.normal, Vector{c.frame[8], c.frame[9], c.frame[10]});
    }
    set_clip_plane();
    post_window_redisplay(VIEW_WINDOW);
}

void draw_clip_plane()
{
    if (!graphics_up())
        return;
    ClipPlane& c = clip_plane;
    if (c.frame[15] == 0)  // never built: no command has set the plane yet
        compute_clip_plane_frame();
    // The actual GL state is asked for, so clipping is switched back on at the end only if it was
    // on here.
    bool clipping = c.on && glIsEnabled(GL_CLIP_PLANE0);
    if (clipping)
        glDisable(GL_CLIP_PLANE0);
    glPushMatrix();
    glTranslated(c.point.x, c.point.y, c.point.z);
    glMultMatrixd(c.frame.m);
    PackedColour colour = c.near ? 0xffaa66u : 0xaa7733u;
    draw_grid(colour, colour, 19, 0, params.grsize);
    if (c.drag_mode == 0) {
        set_gl_colour_packed(colour);
        draw_cheapo_sphere();
    }
    glPopMatrix();
    if (clipping)
        glEnable(GL_CLIP_PLANE0);
}

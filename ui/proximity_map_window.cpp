// The proximity map's window and the view's mark of its cursor cell.
#include "ui/proximity_map_window.h"

#include <GL/freeglut.h>
#include <GL/freeglut_ext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/proximity.h"
#include "knot/arena.h"
#include "knot/kernels.h"
#include "render/draw.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "ui/keys.h"
#include "ui/panel_objects.h"
#include "ui/panel_window.h"
#include "ui/windows.h"

// Shows the distance matrix as a square of coloured cells in its own GLUT window, and marks the
// cursor cell's pair of beads or edges in the view. A press saves the settings in drag, motion
// computes new ones from that copy, and a release ends the drag. Drawing and picking share
// apply_map_transform, so the cell picked is the one seen under the mouse. Scale, offsets and
// angle are shared with the map command, and handlers that finish their work make the view window
// current again.
constexpr int MAP_DEFAULT_SIDE = 432;
constexpr double ZOOM_PIXELS_PER_DOUBLING = 102.2;

static int map_width = 0, map_height = 0, map_side = 0;

enum DragKind { DRAG_NONE = 0, DRAG_ZOOM = 1, DRAG_PAN = 2, DRAG_ROTATE = 3, DRAG_PICK = 4 };

// The settings as they were at the press. Motion starts from these and not from the previous
// motion, so small steps do not accumulate. The matrices are filled for DRAG_PICK alone.
struct MapDrag {
    int kind;
    int active;
    int start_x, start_y;  // y from the bottom
    double scale, xoff, yoff, angle;
    GLdouble model[16], projection[16];
    GLint viewport[4];
};
static MapDrag drag = {};

// ---- the window ----

static void map_window_closed()
{
    if (glutGetWindow() == map_window_id) {
        proximity_map_open = 0;
        map_window_id = 0;
        hide_map_cursor();
        drag.active = 0;
    }
}

void open_map_window(int width, int height, int count)
{
    if (!graphics_up())
        return;
    if (count < 1)
        width = height = MAP_DEFAULT_SIDE;
    else if (count < 2)
        height = width;
    if (std::min(width, height) <= 4) {
        print_error("!deplorable values for window dimensions");
        return;
    }
    int x = screen_width(0) - width - 20, y = screen_height(0) - height - 20;
    if (proximity_map_open) {
        print_error("!already opened, resizing");
        glutSetWindow(map_window_id);
        glutReshapeWindow(width, height);
        glutPositionWindow(x, y);
        make_view_window_current();
        return;
    }
    hide_map_cursor();
    // The display mode is global to GLUT and would carry over to windows created later, so it is
    // put back after the creation.
    unsigned int saved_mode = static_cast<unsigned int>(glutGet(GLUT_INIT_DISPLAY_MODE));
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(width, height);
    map_window_id = glutCreateWindow(window_title("Quorvane Proximity Map").c_str());
    glutInitDisplayMode(saved_mode);
    proximity_map_open = 1;
    map_width = width;
    map_height = height;
    map_side = std::min(width, height);
    // A new window starts unturned and at scale 1 but keeps the offsets; resizing an open one,
    // above, changes none of them.
    map_angle = 0;
    map_scale = 1;
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 0);
    glutCloseFunc(map_window_closed);
    glutDisplayFunc(map_display);
    glutReshapeFunc(map_reshape);
    glutKeyboardFunc(map_keyboard);
    glutSpecialFunc(map_special_key);
    glutMouseFunc(map_mouse);
    glutMotionFunc(map_motion);
    make_view_window_current();
}

void close_map_window()
{
    if (!proximity_map_open) {
        print_error("!not opened");
        return;
    }
    if (map_window_id <= 0) {
        print_error("!invalid window ID!");
        return;
    }
    // The id is cleared before the window is destroyed, so the test in map_window_closed fails and
    // that callback acts just for windows closed from outside this function.
    int id = map_window_id;
    proximity_map_open = 0;
    map_window_id = 0;
    hide_map_cursor();
    drag.active = 0;
    if (graphics_up()) {
        glutDestroyWindow(id);
        make_view_window_current();
    }
}

void post_map_redisplay()
{
    if (proximity_map_open && map_window_id > 0 && graphics_up())
        glutPostWindowRedisplay(map_window_id);
}

void refresh_map_window()
{
    if (!proximity_map_open || map_window_id <= 0 || !graphics_up())
        return;
    glutPostWindowRedisplay(map_window_id);
    if (map_on_top) {
        glutSetWindow(map_window_id);
        glutPopWindow();
    }
    make_view_window_current();
}

// ---- drawing ----

void map_reshape(int width, int height)
{
    map_width = width;
    map_height = height;
    map_side = std::min(width, height);
    if (!graphics_up() || width <= 0 || height <= 0)
        return;
    // The unit square is centred and the longer side gets the margin. At 600 x 400, c is 1.5 and e
    // 0.25, so x runs from -0.25 to 1.25 and one unit is 400 pixels both ways.
    double c = (double)width / height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (c >= 1) {
        double e = (c - 1) / 2;
        glOrtho(-e, e + 1, 0, 1, -1, 1);
    } else {
        double e = (1 / c - 1) / 2;
        glOrtho(0, 1, -e, e + 1, -1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

// Cell (i, j) becomes the unit square [i, i + 1] x [j, j + 1].
static void apply_map_transform(int n)
{
    // OpenGL applies the last call first: the picture's middle goes to the origin, is scaled and
    // turned there, then moved back with the offsets, which are therefore in cells whatever the
    // scale. With n = 100, map_xoff 10, scale 2 and no angle, x = 60 becomes 10, 20, 80 and
    // finally 0.8.
    glLoadIdentity();
    glScaled(1.0 / n, 1.0 / n, 1);
    glTranslated(map_xoff + n / 2.0, map_yoff + n / 2.0, 0);
    glRotated(map_angle, 0, 0, 1);
    glScaled(map_scale, map_scale, 1);
    glTranslated(-n / 2.0, -n / 2.0, 0);
}

static void cell_quad(int i, int j)
{
    glVertex2i(i, j);
    glVertex2i(i + 1, j);
    glVertex2i(i + 1, j + 1);
    glVertex2i(i, j + 1);
}

void map_display()
{
    if (!graphics_up())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (map_matrix_ready()) {
        int n = matrix_beads;
        glMatrixMode(GL_MODELVIEW);
        apply_map_transform(n);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_QUADS);
        // The matrix holds the upper triangle with its diagonal, row by row; for n = 3 the order
        // is 00, 01, 02, 11, 12, 22. The loops must keep that order because the pointer steps once
        // per pair.
        const double* value = distance_matrix;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                double rgb[3];
                heat_colour(*value++, rgb);
                glColor3dv(rgb);
                cell_quad(i, j);
                if (i != j)
                    cell_quad(j, i);
            }
        glEnd();
        // Drawn after the cells with the depth test off, so the outline lies on top.
        if (map_cursor_shown) {
            glColor3d(1, 1, 1);
            glBegin(GL_LINE_LOOP);
            glVertex3d(map_cursor_i, map_cursor_j, 0.2);
            glVertex3d(map_cursor_i + 1, map_cursor_j, 0.2);
            glVertex3d(map_cursor_i + 1, map_cursor_j + 1, 0.2);
            glVertex3d(map_cursor_i, map_cursor_j + 1, 0.2);
            glEnd();
        }
    }
    glutSwapBuffers();
    make_view_window_current();
}

// ---- the cursor ----

void print_cursor_distance()
{
    if (!map_matrix_ready())
        return;
    print_message("distance between %s %d and %d is %f\n", map_mode_name(), map_cursor_i,
                  map_cursor_j, proximity_distance(map_cursor_i, map_cursor_j));
}

// The map again, the view for the pair's mark, and the sliders.
static void cursor_moved()
{
    post_map_redisplay();
    redraw_view_window();
}

void map_keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
        command_window_keyboard(key, x, y);
        break;
    case ' ':
        if (map_matrix_ready()) {
            cursor_moved();
            print_cursor_distance();
        }
        break;
    case ',':
    case '<':
        map_special_key(GLUT_KEY_PAGE_DOWN, x, y);
        break;
    case '.':
    case '>':
        map_special_key(GLUT_KEY_PAGE_UP, x, y);
        break;
    case 'm': {
        // Modes are stepped by doubling, and the last one or a value out of range goes back to
        // edges. The change then runs as a map command, so that set_mode recomputes the map and
        // hides the cursor.
        map_mode = map_mode >= MAP_ANGLE || map_mode < MAP_EDGES ? MAP_EDGES : map_mode << 1;
        char line[32];
        std::snprintf(line, sizeof line, "map mode %d", map_mode);
        execute_command_text(line);
        break;
    }
    default:
        nag_about_typing();
        break;
    }
    make_view_window_current();
}

// freeglut reports the modifier keys themselves as special keys; holding
// one for a drag must not print the cursor's distance.
static bool modifier_key(int key)
{
    return key >= GLUT_KEY_SHIFT_L && key <= GLUT_KEY_SUPER_R;
}

void map_special_key(int key, int, int)
{
    if (!map_matrix_ready() || modifier_key(key))
        return;
    int n = matrix_beads;
    bool moves = true;
    switch (key) {
    // n is added before the remainder because -1 % n is negative in C++: with n = 10, left from 0
    // gives 9.
    case GLUT_KEY_LEFT: map_cursor_i = (map_cursor_i - 1 + n) % n; break;
    case GLUT_KEY_RIGHT: map_cursor_i = (map_cursor_i + 1) % n; break;
    case GLUT_KEY_UP: map_cursor_j = (map_cursor_j + 1) % n; break;
    case GLUT_KEY_DOWN: map_cursor_j = (map_cursor_j - 1 + n) % n; break;
    case GLUT_KEY_PAGE_UP: map_step_cursor(true); break;
    case GLUT_KEY_PAGE_DOWN: map_step_cursor(false); break;
    // Other special keys still print the distance but do not bring a hidden cursor back.
    default: moves = false; break;
    }
    // A cursor the keys walk is one the user wants to see.
    if (moves)
        map_cursor_shown = 1;
    cursor_moved();
    print_cursor_distance();
    make_view_window_current();
}

// ---- the mouse ----

void map_mouse(int button, int state, int x, int y)
{
    // A release always ends the drag, even one whose matrix has gone.
    if (state != GLUT_DOWN) {
        drag.active = 0;
        drag.kind = DRAG_NONE;
        make_view_window_current();
        return;
    }
    if (!map_matrix_ready())
        return;
    int modifiers = glutGetModifiers();
    drag.active = 1;
    drag.start_x = x;
    drag.start_y = map_height - y;
    drag.scale = map_scale;
    drag.xoff = map_xoff;
    drag.yoff = map_yoff;
    drag.angle = map_angle;
    // The first match wins: Shift with Ctrl zooms, and the right button zooms whatever is held.
    if (button == GLUT_RIGHT_BUTTON || (modifiers & GLUT_ACTIVE_SHIFT))
        drag.kind = DRAG_ZOOM;
    else if (button == GLUT_MIDDLE_BUTTON || (modifiers & GLUT_ACTIVE_CTRL))
        drag.kind = DRAG_PAN;
    else if (modifiers & GLUT_ACTIVE_ALT)
        drag.kind = DRAG_ROTATE;
    else {
        drag.kind = DRAG_PICK;
        // The picture's matrices as the window draws them now.
        glMatrixMode(GL_MODELVIEW);
        // The transform is built on a pushed matrix just to be read, and the window's own matrix
        // comes back unchanged.
        glPushMatrix();
        apply_map_transform(matrix_beads);
        glGetDoublev(GL_MODELVIEW_MATRIX, drag.model);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, drag.projection);
        glGetIntegerv(GL_VIEWPORT, drag.viewport);
    }
    // A press without movement already acts: it picks the cell under the mouse, or in a rotation
    // snaps the angle to a multiple of 15.
    map_motion(x, y);
}

void map_motion(int x, int y)
{
    if (!drag.active || nbeads <= 3 || !map_matrix_ready())
        return;
    int n = matrix_beads;
    y = map_height - y;
    switch (drag.kind) {
    case DRAG_ZOOM:
        // About 102 pixels to the right double the scale, and as many to the left halve it.
        map_scale = drag.scale * std::pow(2.0, (x - drag.start_x) / ZOOM_PIXELS_PER_DOUBLING);
        break;
    case DRAG_PAN: {
        double side = std::max(map_side, 1);
        // The n cells span side pixels at scale 1, so 40 pixels in a picture of 100 cells and 400
        // pixels shift it by 10 cells and it keeps up with the mouse.
        map_xoff = drag.xoff + (x - drag.start_x) * n / side;
        map_yoff = drag.yoff + (y - drag.start_y) * n / side;
        break;
    }
    case DRAG_ROTATE: {
        // One pixel is one degree, and the integer division rounds down to steps of 15: from 30
        // degrees, 50 pixels give 80 and so 75; from 0, -20 pixels give 340 and so 330.
        int r = round_to_int(positive_fmod(x - drag.start_x + drag.angle + 3600, 360));
        map_angle = 15 * (r / 15);
        break;
    }
    case DRAG_PICK: {
        GLdouble px = 0, py = 0, pz = 0;
        // The projection is orthographic and the picture flat, so the depth of 0 does not affect
        // px and py.
        gluUnProject(x, y, 0, drag.model, drag.projection, drag.viewport, &px, &py, &pz);
        // Clamped before the conversion: a picture zoomed far out puts the
        // point beyond any int.
        if (!std::isfinite(px) || !std::isfinite(py))
            px = py = 0;
        // A point outside the picture takes the nearest border cell: with n = 10, 12.3 gives 9 and
        // -2 gives 0.
        map_cursor_i = (int)std::clamp(px, 0.0, n - 1.0);
        map_cursor_j = (int)std::clamp(py, 0.0, n - 1.0);
        map_cursor_shown = 1;
        if (params.Debug)
            std::fprintf(stderr, "%d %d %f %f\n", x, y, px, py);
        break;
    }
    default:
        return;
    }
    cursor_moved();
    refresh_sliders();
    make_view_window_current();
}

// ---- the view's mark ----

static void wire_solid(const Vector& p, double size, void (*solid)())
{
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    solid();
    glPopMatrix();
}

static void wire_icosahedron()
{
    glutWireIcosahedron();
}

static void wire_dodecahedron()
{
    glutWireDodecahedron();
}

void draw_proximity_pair()
{
    // The cursor may be left from a larger link, so its cells are checked against the beads there
    // are now.
    if (!map_cursor_shown || nbeads < 4 || !graphics_up() || map_cursor_i >= nbeads ||
        map_cursor_j >= nbeads)
        return;
    int i = map_cursor_i, j = map_cursor_j;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(0, 1, 0);
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    Vector a = beads[i], b = beads[j];
    bool line = true;
    double size = 1.2 * params.bead_radius;
    switch (map_mode) {
    case MAP_EDGES:
        if (next_bead) {
            draw_wire_cylinder(beads[i], beads[next_bead[i]], 1.2 * params.cyl_rad);
            draw_wire_cylinder(beads[j], beads[next_bead[j]], 1.2 * params.cyl_rad);
            // a and b move from the beads to the closest points of the two edges, so the red line
            // spans the measured distance. They are copies, and the beads stay put.
            segment_distance(beads[i], beads[next_bead[i]], beads[j], beads[next_bead[j]], a, b);
        }
        break;
    case MAP_BEADS:
    case MAP_LATTICE:
        wire_solid(a, size, wire_icosahedron);
        wire_solid(b, size, wire_icosahedron);
        break;
    default:
        wire_solid(a, size, wire_dodecahedron);
        wire_solid(b, size, wire_dodecahedron);
        line = false;
        break;
    }
    if (line) {
        glColor3d(1, 0, 0);
        glLineWidth(2 * width);
        glBegin(GL_LINES);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glEnd();
    }
    glPopAttrib();
}

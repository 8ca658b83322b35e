// Interaction mode 18: the solver's four views, each a knot of the memory,
// with the screen strings over them acting as buttons.
#include <GL/freeglut.h>
#include <cmath>

#include "knot/memory.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/screen_strings.h"
#include "render/trackball.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "tangle/welkarn.h"
#include "ui/modes.h"
#include "ui/windows.h"

// Draws the solver's four knots in one window and turns clicks on the screen strings into
// commands. Each redisplay loads the corners' knots one after another and draws each in its
// quarter, telling the scene routine about the ring through the static ring variables. The mouse
// callbacks share hovered, pressed and lit: passive motion finds the string, a press holds it, and
// a release over the same string runs its command. Presses elsewhere go to the trackball.
static int ring_flag = 0;
static GLuint ring_list = 0;
static const SolverCorner* ring_corner = nullptr;
// The screen strings under the pointer, pressed and last lit; -1 for none.
static int hovered = -1, pressed = -1, lit = -1;

static void build_ring_list()
{
    if (ring_list)
        return;
    ring_list = glGenLists(1);
    glNewList(ring_list, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    glBegin(GL_QUAD_STRIP);
    // Point 33 lies at the angle of point 0 and closes the band. The inner radius is 1, so scaling
    // by a corner's radius puts the inner edge exactly on that radius.
    for (int k = 0; k < 34; ++k) {
        double t = k * 2 * M_PI / 33;
        glVertex3d(cos(t), sin(t), 0);
        glVertex3d(20.0 / 19 * cos(t), 20.0 / 19 * sin(t), 0);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glEndList();
}

// The scene of one corner: its knot and, on the left, the ring of holder 0.
static void draw_corner_scene()
{
    draw_knot();
    if (ring_flag && ring_corner) {
        // Cleared on use, so one view draws the ring at most once even if the scene routine runs
        // again.
        ring_flag = 0;
        glPushMatrix();
        const Vector& c = ring_corner->centre;
        glTranslated(c.x, c.y, c.z);
        glScaled(ring_corner->radius, ring_corner->radius, ring_corner->radius);
        glCallList(ring_list);
        glPopMatrix();
    }
}

void tsolver_display()
{
    view_redisplay_pending = 0;
    int saved_silent = params.silent;
    params.silent = 1;
    build_ring_list();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    struct View {
        int corner;
        int x, y;
        bool ringed;
    };
    const View views[] = {{CORNER_LL, 0, 0, true},
                          {CORNER_UL, 0, h / 2, true},
                          {CORNER_LR, w / 2, 0, false},
                          {CORNER_UR, w / 2, h / 2, false}};
    // Scene routine and scale are globals used outside this mode as well, so they are borrowed for
    // the four views and put back afterwards.
    DisplayRoutine saved_scene = scene_draw_function;
    double saved_scale = params.scale;
    scene_draw_function = draw_corner_scene;
    params.scale = solver_display_scale;
    for (const View& v : views) {
        glViewport(v.x, v.y, w / 2, h / 2);
        memory_load(solver_corners[v.corner].memory_name, 0);
        ring_flag = v.ringed;
        ring_corner = &solver_corners[v.corner];
        draw_view_scene(true);
    }
    params.scale = saved_scale;
    scene_draw_function = saved_scene;
    glViewport(0, 0, w, h);
    glDisable(GL_LIGHTING);
    draw_screen_strings(1);
    glEnable(GL_LIGHTING);
    params.silent = saved_silent;
    end_view_frame();
}

// States: 0 plain, 1 under the pointer, 2 pressed, 3 pressed with the pointer moved off. A slot of
// -1 is ignored, so callers pass it unchecked.
static void set_state(int slot, int state)
{
    if (slot >= 0 && slot < SCREEN_STRING_COUNT)
        screen_strings.slots[slot].box_colour = state;
}

void tsolver_passive_motion(int x, int y)
{
    hovered = find_screen_string_at(x, y);
    if (hovered != lit)
        post_window_redisplay(VIEW_WINDOW);
    // Clear first, then light: when both are the same slot it must end at 1.
    set_state(lit, 0);
    set_state(hovered, 1);
    pressed = -1;
    lit = hovered;
}

void tsolver_mouse(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN) {
        if (hovered >= 0) {
            pressed = hovered;
            set_state(pressed, 2);
            post_window_redisplay(VIEW_WINDOW);
            return;
        }
        glutSetCursor(GLUT_CURSOR_LEFT_RIGHT);
        trackmouse_mouse(button, state, x, y);
        return;
    }
    cmd_cursor(0, 0);
    if (pressed < 0) {
        trackmouse_mouse(button, state, x, y);
    } else if (pressed == hovered) {
        char command[SCREEN_STRING_COMMAND_SIZE];
        // Copied first, because the command may replace the screen strings while it runs.
        snprintf(command, sizeof command, "%s", screen_strings.slots[pressed].command);
        set_state(pressed, 0);
        post_window_redisplay(VIEW_WINDOW);
        hovered = pressed = -1;
        execute_command_text(command);
        return;
    }
    // A release off the pressed string runs nothing. lit still names that string, so the next
    // passive motion elsewhere clears its box.
    hovered = pressed = -1;
}

void tsolver_motion(int x, int y)
{
    if (pressed < 0) {
        trackmouse_motion(x, y);
        return;
    }
    hovered = find_screen_string_at(x, y);
    set_state(pressed, hovered == pressed ? 2 : 3);
    post_window_redisplay(VIEW_WINDOW);
}

InteractionModeRecord tsolver_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_DISPLAY | SLOT_MOUSE | SLOT_MOTION | SLOT_PASSIVE_MOTION;
    record.callbacks.display = tsolver_display;
    record.callbacks.mouse = tsolver_mouse;
    record.callbacks.motion = tsolver_motion;
    record.callbacks.passive_motion = tsolver_passive_motion;
    record.enter = [] {
        display_function = tsolver_display;
        // Zooming here changes the solver's own scale, leaving params.scale alone; the translation
        // stays shared.
        bind_trackmouse_targets(&solver_display_scale, &params.trx, &params.try_);
        hovered = pressed = lit = -1;
    };
    record.leave = [] { bind_trackmouse_targets(&params.scale, &params.trx, &params.try_); };
    return record;
}

// The window table and the small redisplay functions.
#include "runtime/window_table.h"

#include <GL/freeglut.h>
#include <cstdio>

#include "runtime/parameters.h"
#include "runtime/program.h"

// Holds one record per window slot and turns redraw requests into GLUT calls, which are skipped
// while graphics are down. GLUT posts to its current window, so functions that target a slot
// select that window first. Redraws of the view also set view_redisplay_pending, which a frame of
// the view clears.
WindowRecord windows[WINDOW_COUNT];

double view_aspect = 1.0;
double pixel_aspect_x = 1.0, pixel_aspect_y = 1.0;

void init_window_table()
{
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        windows[i] = WindowRecord{};
        windows[i].id = NO_WINDOW;
        snprintf(windows[i].name, sizeof windows[i].name, "Window #%d", i);
    }
}

void make_view_window_current()
{
    if (graphics_up() && windows[VIEW_WINDOW].open)
        glutSetWindow(windows[VIEW_WINDOW].id);
}

// ---- redisplay ----

int view_redisplay_pending = 0;

void post_redisplay()
{
    // Posts to whichever window is current; glutGetWindow returns 0 when there is none.
    if (!graphics_up() || !glutGetWindow())
        return;
    if (windows[VIEW_WINDOW].open && glutGetWindow() == windows[VIEW_WINDOW].id)
        view_redisplay_pending = 1;
    glutPostRedisplay();
}

void post_window_redisplay(int index)
{
    if (!graphics_up() || index < 0 || index >= WINDOW_COUNT)
        return;
    // Marked before the open test, so a closed view is still recorded as changed.
    if (index == VIEW_WINDOW)
        params.dirty = 1;
    if (!windows[index].open)
        return;
    glutSetWindow(windows[index].id);
    glutPostRedisplay();
    if (index == VIEW_WINDOW)
        view_redisplay_pending = 1;
    else
        make_view_window_current();
}

void redraw_view_window()
{
    if (!graphics_up())
        return;
    params.dirty = 1;
    if (windows[VIEW_WINDOW].open) {
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutPostRedisplay();
        view_redisplay_pending = 1;
    }
}

void redraw_view_window_copy()
{
    redraw_view_window();
}

void set_full_viewport(int width, int height)
{
    if (graphics_up())
        glViewport(0, 0, width, height);
}

void (*idle_callback)() = nullptr;

void set_idle_callback(void (*idle)())
{
    // Stored even without graphics; null stops idle work in both places.
    idle_callback = idle;
    if (graphics_up())
        glutIdleFunc(idle);
}

void pump_window_events()
{
    if (!graphics_up())
        return;
    glutMainLoopEvent();
    // The event pass may have ended the program's windows; the callback is
    // read again after it.
    if (idle_callback && graphics_up())
        idle_callback();
}

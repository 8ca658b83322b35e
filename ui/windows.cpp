// The window table and the opening of the program's windows.
#include "ui/windows.h"

#include <GL/freeglut.h>
#include <cstdio>

#include "runtime/parameters.h"
#include "runtime/startup.h"

WindowRecord windows[WINDOW_COUNT];

void init_window_table()
{
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        windows[i] = WindowRecord{};
        windows[i].id = NO_WINDOW;
        snprintf(windows[i].name, sizeof windows[i].name, "Window #%d", i);
    }
}

// Until the scene is drawn here, a frame is the background colour.
static void view_display()
{
    unsigned colour = (unsigned)params.background;
    glClearColor((colour & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                 ((colour >> 16) & 0xff) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

static void view_reshape(int width, int height)
{
    WindowRecord& view = windows[VIEW_WINDOW];
    view.width = view.reshape_width = width;
    view.height = view.reshape_height = height;
    glViewport(0, 0, width, height);
}

static void view_close()
{
    if (!program_exiting())
        exit_program();
}

void open_view_window()
{
    if (!graphics_up())
        return;
    WindowRecord& view = windows[VIEW_WINDOW];
    glutInitWindowSize(800, 800);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    view.id = glutCreateWindow("Quorvane");
    view.open = 1;
    snprintf(view.name, sizeof view.name, "Quorvane");
    glutDisplayFunc(view_display);
    glutReshapeFunc(view_reshape);
    glutCloseFunc(view_close);
}

void post_redisplay()
{
    if (graphics_up())
        glutPostRedisplay();
}

void post_window_redisplay(int index)
{
    if (!graphics_up() || index < 0 || index >= WINDOW_COUNT || !windows[index].open)
        return;
    if (index == VIEW_WINDOW)
        params.dirty = 1;
    glutPostWindowRedisplay(windows[index].id);
}

void redraw_view_window()
{
    if (!graphics_up())
        return;
    params.dirty = 1;
    if (windows[VIEW_WINDOW].open) {
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutPostRedisplay();
    }
}

void pump_window_events()
{
    if (graphics_up())
        glutMainLoopEvent();
}

// The exhibit mode's part in the interface.
#include "ui/exhibit.h"

#include <GL/freeglut.h>
#include <initializer_list>

#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/console.h"

// The activity flags and the step come with the exhibit feature itself.
void exhibit_clear_activity()
{
}

void exhibit_step_hook()
{
}

void close_control_windows(int destroy)
{
    console_enabled = 0;
    console_display_on = 0;
    if (!graphics_up())
        return;
    for (int index : {PANEL_WINDOW, COMMAND_WINDOW}) {
        WindowRecord& record = windows[index];
        if (!record.open)
            continue;
        glutSetWindow(record.id);
        if (destroy) {
            // Closing a main window ends the program; this one is only put away.
            glutCloseFunc(nullptr);
            int id = record.id;
            record.open = 0;
            record.id = NO_WINDOW;
            glutDestroyWindow(id);
        } else if (glutGet(GLUT_WINDOW_PARENT) == 0)
            glutIconifyWindow();  // a sub-window of the root layout has no icon
    }
    make_view_window_current();
}

/*
 * Changes OpenGL state directly in answer to typed commands. The CommandWords overloads unpack the
 * argument words and hand them to the versions that do the work. Those return quietly without
 * graphics, and after a change they ask for a redisplay so that it shows in the next frame. The
 * scissor rectangle is computed apart from any GL call, from plain numbers.
 */
#include "ui/gl_switches.h"

#include <GL/freeglut.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"

static void set_capability(GLenum capability, int on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void cmd_enable(int on, const char* option, int window, int count)
{
    if (!graphics_up())
        return;
    // Checked before the number indexes the windows table.
    if (window < 0 || window > 9) {
        print_error("!Bad value for parameter.");
        return;
    }
    if (!windows[window].open) {
        print_error("!Window not opened.");
        return;
    }
    if (count < 1) {
        print_error("!Needs an argument.");
        return;
    }
    if (window != VIEW_WINDOW) {
        print_error("!only supported for View Window");
        return;
    }
    if (is_abbrev(option, "dithering"))
        set_capability(GL_DITHER, on);
    else if (is_abbrev(option, "normalize"))
        set_capability(GL_NORMALIZE, on);
    else if (is_abbrev(option, "blending"))
        set_capability(GL_BLEND, on);
    else if (is_abbrev(option, "lighting")) {
        // Disabling keeps light 0 on, so a later enable finds it lit.
        if (on)
            glEnable(GL_LIGHT0);
        set_capability(GL_LIGHTING, on);
    } else {
        print_error("!Unknown option.");
        return;
    }
    glutPostRedisplay();
}

// enable OPTION [WINDOW]
void cmd_enable(CommandWords& w)
{
    // ints counts from 0 and words from 1, so ints[1] belongs to words[2]; a lone option means
    // window 0.
    cmd_enable(1, w.words[1], w.count >= 2 ? w.ints[1] : 0, w.count);
}

// disable OPTION [WINDOW]
void cmd_disable(CommandWords& w)
{
    cmd_enable(0, w.words[1], w.count >= 2 ? w.ints[1] : 0, w.count);
}

ScissorBox scissor_box(int count, int a, int b, int c, int d, int width, int height)
{
    // A missing size leaves equal margins on both sides: A = 10 in a view 400 wide gives 380.
    if (count == 2)
        c = width - 2 * a;
    if (count <= 3)
        d = height - 2 * b;
    // A size of 0 reaches to the far edge instead: the same A gives 390.
    if (c == 0)
        c = width - a;
    if (d == 0)
        d = height - b;
    return {a, b, c, d};
}

void cmd_scissor(int count, int a, int b, int c, int d)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    if (count <= 1) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        ScissorBox box = scissor_box(count, a, b, c, d, glutGet(GLUT_WINDOW_WIDTH),
                                     glutGet(GLUT_WINDOW_HEIGHT));
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.width, box.height);
    }
    glutPostRedisplay();
}

// scissor [A B [C [D]]]
void cmd_scissor(CommandWords& w)
{
    cmd_scissor(w.count, w.ints[0], w.ints[1], w.ints[2], w.ints[3]);
}

// Reports of the OpenGL context, the colour write mask and the drawing timer.
#include "render/gl_queries.h"

#include <GL/freeglut.h>

#include "knot/vector.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/reset.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"

// Answers commands that ask the OpenGL context about itself, set which colour channels are
// written, and time the view's drawing. The handlers that take CommandWords unpack the words and
// pass them to the overload of the same name, which does the work. GL answers for whichever
// context is current, so the overloads that use it check for graphics and make the view window
// current first. Small helpers wrap the queries, so a failed one reads as 0 or as an empty text.
static int gl_int(GLenum name)
{
    // Some GL names return up to four values, so a single int could be overrun. The zeros are what
    // the caller sees when GL rejects the name and writes nothing.
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(name, values);
    return values[0];
}

static const char* gl_text(GLenum name)
{
    // glGetString returns null on an error, which must not reach a %s.
    const GLubyte* text = glGetString(name);
    return text ? (const char*)text : "";
}

static void print_bit_counts(const char* label, GLenum red, GLenum green, GLenum blue,
                             GLenum alpha)
{
    print_message("%s%d %d %d %d (bits in red, green, blue, alpha channels)\n", label,
                  gl_int(red), gl_int(green), gl_int(blue), gl_int(alpha));
}

void cmd_GLinfo(int count, const char* word1)
{
    if (!graphics_up()) {
        print_message_text("Not running in graphics mode.\n");
        return;
    }
    make_view_window_current();
    print_message("OpenGL version: %s\n", gl_text(GL_VERSION));
    print_message("Vendor: %s\n", gl_text(GL_VENDOR));
    print_message("Renderer: %s\n", gl_text(GL_RENDERER));
    // Eight or more green bits count as usable accumulation hardware. This is set before the early
    // return below, so the start-up call with count 0 sets it too.
    accum_hardware_ok = gl_int(GL_ACCUM_GREEN_BITS) > 7;
    if (count < 1)
        return;
    if (is_abbrev(word1, "ext")) {
        print_message("Extensions: %s\n", gl_text(GL_EXTENSIONS));
        return;
    }
    GLfloat range[2] = {0, 0}, granularity = 0;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
    print_message("Point sizes from %f to %f with granularity %f.\n", range[0], range[1],
                  granularity);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    print_message("Line widths from %f to %f with granularity %f.\n", range[0], range[1],
                  granularity);
    print_bit_counts("draw buffer: ", GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS);
    print_message("depth buffer: %d bits,  ", gl_int(GL_DEPTH_BITS));
    print_message("stencil buffer: %d bits\n", gl_int(GL_STENCIL_BITS));
    print_bit_counts("accumulation buffer: ", GL_ACCUM_RED_BITS, GL_ACCUM_GREEN_BITS,
                     GL_ACCUM_BLUE_BITS, GL_ACCUM_ALPHA_BITS);
    print_message("max texture size: %d,  ", gl_int(GL_MAX_TEXTURE_SIZE));
    print_message("max hardware lights: %d,  ", gl_int(GL_MAX_LIGHTS));
    print_message("number aux buffers: %d\n", gl_int(GL_AUX_BUFFERS));
    print_message_text("use the command `GLinfo ext' to see supported extensions\n");
}

static void print_gl_matrix(GLenum which)
{
    // GL hands the matrix over column by column, and the 16 numbers are copied in that same order.
    GLdouble m[16];
    glGetDoublev(which, m);
    Matrix4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = m[i];
    print_matrix4(matrix);
}

void cmd_glmatrix()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    print_message_text("Projection matrix:\n");
    print_gl_matrix(GL_PROJECTION_MATRIX);
    print_message_text("Viewing matrix:\n");
    print_gl_matrix(GL_MODELVIEW_MATRIX);
    print_message_text("Rotation matrix:\n");
    // The program's own rotation, not read back from GL, so it can be compared with the modelview
    // matrix above.
    print_matrix4(view_matrix);
}

void cmd_chkmouse() {}

void cmd_cmask(int red, int green, int blue, int alpha, int count)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // With one, two or four values the last branch runs. `cmask 1 1` has count 2, so red and green
    // keep their values while blue and alpha are set to 0.
    if (count == 0)
        red = green = blue = alpha = 1;
    else if (count == 3)
        alpha = 1;
    else {
        // The arguments that were not given are off.
        int* channels[] = {&red, &green, &blue, &alpha};
        for (int i = count; i < 4; ++i)
            *channels[i] = 0;
    }
    glColorMask(red != 0, green != 0, blue != 0, alpha != 0);
}

void cmd_profile(const char* word1, int word2_int, int count)
{
    // `profile draw 50` has count 2 and times 50 frames; `profile draw` has count 1 and times 10.
    int n = count >= 2 ? word2_int : 10;
    double start = get_time();
    if (is_abbrev(word1, "draw") && n > 0 && graphics_up() && display_function) {
        make_view_window_current();
        for (int i = 0; i < n; ++i)
            display_function();
    }
    double elapsed = get_time() - start;
    // A count of 0 draws nothing, and the test keeps it from dividing by zero.
    print_message("Time is %g seconds for %d trials: %g seconds per trial.\n", elapsed, n,
                  n != 0 ? elapsed / n : 0.0);
}

// GLinfo [ext | WORD]
void cmd_GLinfo(CommandWords& w)
{
    cmd_GLinfo(w.count, w.words[1]);
}

// glmatrix
void cmd_glmatrix(CommandWords&)
{
    cmd_glmatrix();
}

// chkmouse
void cmd_chkmouse(CommandWords&)
{
    cmd_chkmouse();
}

// cmask [R G B [A]]
void cmd_cmask(CommandWords& w)
{
    cmd_cmask(w.ints[0], w.ints[1], w.ints[2], w.ints[3], w.count);
}

// profile [draw [N]]
void cmd_profile(CommandWords& w)
{
    cmd_profile(w.words[1], w.ints[1], w.count);
}

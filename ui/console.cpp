// The command window's scroll-back console, its drawing, the least command
// line, and the text form of alert boxes.
#include "ui/console.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/draw.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/fonts.h"

int console_enabled = 0;
int console_display_on = 1;
int console_cursor_cell = -1;

// One spare byte beyond the terminator, as the lines have always had.
static char console_lines[CONSOLE_LINES][CONSOLE_WIDTH + 2];
static int console_line = 0;    // the bottom line, being written
static int console_column = 0;  // next column of the bottom line

constexpr int TAB_STOP = 30;
constexpr int LAST_PADDED_COLUMN = 97;  // tab mode pads no further than this

void console_clear()
{
    for (char* line : console_lines)
        line[0] = '\0';
    console_column = 0;
}

const char* console_ring_line(int k)
{
    return console_lines[(console_line + k) % CONSOLE_LINES];
}

static bool command_window_open()
{
    return graphics_up() && windows[COMMAND_WINDOW].open;
}

static void post_console_redisplay()
{
    if (!command_window_open())
        return;
    glutSetWindow(windows[COMMAND_WINDOW].id);
    glutPostRedisplay();
    make_view_window_current();
}

// Older lines sit at increasing indices, so the ring turns backwards.
static void start_new_line()
{
    console_lines[console_line][console_column] = '\0';
    console_column = 0;
    console_line = (console_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
}

void console_append(const char* text)
{
    if (!console_enabled) {
        fputs(text, stdout);
        fflush(stdout);
        return;
    }
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        char* line = console_lines[console_line];
        switch (*p) {
        case 8:
        case 127:
            if (console_column > 0)
                --console_column;
            break;
        case '\t':
            // Nothing is stored: the tab only shows what has come so far at once.
            line[console_column] = '\0';
            if (command_window_open()) {
                glutSetWindow(windows[COMMAND_WINDOW].id);
                console_display();
                make_view_window_current();
            }
            break;
        case '\n':
            if (!console_tab_mode || console_column > LAST_PADDED_COLUMN)
                start_new_line();
            else
                while (console_column % TAB_STOP != 0 && console_column <= LAST_PADDED_COLUMN)
                    line[console_column++] = ' ';
            break;
        default:
            if (console_column >= CONSOLE_WIDTH) {
                start_new_line();
                line = console_lines[console_line];
            }
            line[console_column++] = (char)*p;
        }
    }
    console_lines[console_line][console_column] = '\0';
    post_console_redisplay();
}

void show_command_line(const char* buffer, int cursor)
{
    if (!command_window_open())
        return;
    const char* prompt = prompt_text ? prompt_text : "";
    snprintf(console_lines[console_line], CONSOLE_WIDTH + 1, "%s%s", prompt, buffer);
    console_cursor_cell = (int)strlen(prompt) + cursor + 1;
    post_console_redisplay();
}

// ---- drawing ----

constexpr int LINE_PITCH = 18;  // pixels between baselines
constexpr int TEXT_MARGIN = 9;
constexpr int CELL_WIDTH = 8;   // the 8x13 font's advance

void console_display()
{
    if (!graphics_up() || !console_display_on)
        return;
    glClear(GL_COLOR_BUFFER_BIT);
    if (console_cursor_cell >= 0) {
        int left = CELL_WIDTH * console_cursor_cell;
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex2i(left, 6);
        glVertex2i(left + CELL_WIDTH, 6);
        glVertex2i(left + CELL_WIDTH, 19);
        glVertex2i(left, 19);
        glEnd();
        console_cursor_cell = -1;  // shown once, by the drawing after each edit
    }
    glColor3f(1, 1, 1);
    int height = windows[COMMAND_WINDOW].height;
    for (int i = 0; i < CONSOLE_LINES; ++i) {
        const char* line = console_ring_line(i);
        int baseline = TEXT_MARGIN + LINE_PITCH * i;
        if (line[0])
            draw_text_8x13(line, TEXT_MARGIN, baseline, 0);
        if (baseline > height)
            break;
    }
    glutSwapBuffers();
}

void console_reshape(int width, int height)
{
    WindowRecord& record = windows[COMMAND_WINDOW];
    record.width = width;
    record.height = height;
    record.x = glutGet(GLUT_WINDOW_X);
    record.y = glutGet(GLUT_WINDOW_Y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

// ---- alerts ----

// alert MESSAGE [FIRST [SECOND]]
void cmd_alert(CommandWords& w)
{
    alert(w.words[1], w.words[2], w.count < 3 ? w.words[2] : w.words[3]);
}

// The command line: a one-line editor with a ring of 54 lines, the special
// keys every main window shares, the view window's keys and `bindkey`.
#include "ui/keys.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/draw.h"
#include "render/extras_draw.h"
#include "render/trackball.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/console.h"
#include "ui/modes.h"
#include "ui/windows.h"

// Holds a zero-terminated line: 99 characters and the terminator take 100 of the 102 bytes.
// History rows have the same size, so a whole line goes either way with one memcpy.
char command_buffer[102];
int command_length = 0;
int command_cursor = 0;
char command_history[COMMAND_HISTORY_LINES][102];
int memory_line = 0;
int memory_line_offset = 0;
// Null until the table is first needed, then 128 heap strings owned by this table, with null for a
// key that has not been bound.
char** key_bindings = nullptr;

void (*edit_key_hook)(unsigned char, int, int, int) = nullptr;
int (*in_fullscreen_hook)() = nullptr;
void (*leave_fullscreen_hook)() = nullptr;
void (*refresh_sliders_hook)() = nullptr;
void (*reset_frame_rate_count_hook)() = nullptr;

constexpr int KEY_BINDING_COUNT = 128;
constexpr int ZOO_LOADING_MODE = 8;
// What the keyboard callback gets for the arrows from a forwarding window.
enum : unsigned char { ARROW_UP = 200, ARROW_RIGHT = 201, ARROW_DOWN = 202, ARROW_LEFT = 203 };

void clipboard_copy(int) {}
void clipboard_paste(int) {}

void reset_command_line()
{
    memset(command_buffer, 0, sizeof command_buffer);
    memset(command_history, 0, sizeof command_history);
    command_length = command_cursor = 0;
    memory_line = memory_line_offset = 0;
}

static bool in_fullscreen()
{
    return in_fullscreen_hook && in_fullscreen_hook();
}

static void leave_fullscreen()
{
    if (leave_fullscreen_hook)
        leave_fullscreen_hook();
}

// A line that asks the program to end ends it here, as it would at the prompt.
static void run_line(const char* text)
{
    if (!execute_command_text(text))
        exit_program();
}

// Sets the idle function to 0 when editing starts while that mode is on; interaction_mode itself
// is left as it was.
static void leave_zoo_loading()
{
    if (interaction_mode == ZOO_LOADING_MODE)
        set_idle_function(0);
}

static void show_line()
{
    show_command_line(command_buffer, command_cursor);
}

static void empty_line()
{
    memset(command_buffer, 0, sizeof command_buffer);
    command_length = command_cursor = 0;
}

// The move takes command_length - at bytes, terminator included: deleting at 1 in "abc" moves `c`
// and the zero, 2 bytes. `at` must be below command_length, since the length drops by one in any
// case.
static void delete_character(int at)
{
    memmove(command_buffer + at, command_buffer + at + 1, (size_t)(command_length - at));
    command_buffer[--command_length] = '\0';
}

// Puts the key at the cursor and steps past it. A line that already holds 99 characters stays
// unchanged and the key is dropped.
static void insert_character(unsigned char key)
{
    if (command_cursor > COMMAND_LINE_LIMIT - 1 || command_length >= COMMAND_LINE_LIMIT)
        return;
    // The extra byte carries the terminator along, so the text stays terminated. With "ac" and the
    // cursor at 1, 2 bytes move up and leave a gap for the new character.
    memmove(command_buffer + command_cursor + 1, command_buffer + command_cursor,
            (size_t)(command_length - command_cursor + 1));
    command_buffer[command_cursor++] = (char)key;
    ++command_length;
}

static void recall_history_line()
{
    // memory_line is the slot the next line will take, so offset 1 is the newest line. Adding 54
    // keeps the sum from going negative: with memory_line 0 and offset 1 the slot is 53.
    int slot = (memory_line - memory_line_offset + COMMAND_HISTORY_LINES) % COMMAND_HISTORY_LINES;
    memcpy(command_buffer, command_history[slot], sizeof command_buffer);
    command_buffer[COMMAND_LINE_LIMIT] = '\0';
    command_length = command_cursor = (int)strlen(command_buffer);
}

// The arrows, from the special keys or forwarded as 200 to 203.
static void arrow_key(unsigned char arrow)
{
    switch (arrow) {
    case ARROW_UP:
        // Stops at 53, one short of a full turn, so going back never reaches the slot waiting for
        // the next line. Slots not yet filled recall as an empty line.
        if (memory_line_offset < COMMAND_HISTORY_LINES - 1)
            ++memory_line_offset;
        recall_history_line();
        break;
    case ARROW_DOWN:
        // From offset 1, the newest line, Down goes to an empty line instead of slot memory_line,
        // which may hold the oldest entry. A line being typed at offset 0 is cleared as well.
        if (memory_line_offset < 2) {
            memory_line_offset = 0;
            empty_line();
        } else {
            --memory_line_offset;
            recall_history_line();
        }
        break;
    case ARROW_LEFT:
        if (command_cursor > 0)
            --command_cursor;
        break;
    case ARROW_RIGHT:
        if (command_cursor < command_length)
            ++command_cursor;
        break;
    default:
        break;
    }
}

// Echoes the line, runs it, stores it in the history and only then clears the editor. The check
// for changed parameters comes last, so one redraw covers whatever the command altered.
static void return_key()
{
    if (reset_frame_rate_count_hook)
        reset_frame_rate_count_hook();
    command_buffer[command_length] = '\0';
    print_message("%s%s\n", prompt_text ? prompt_text : "", command_buffer);
    undo_armed = 1;
    // A second copy for the history, taken before the run: `line` is cut up by the executor, and a
    // command may change command_buffer while it runs.
    char typed[sizeof command_buffer];
    memcpy(typed, command_buffer, sizeof typed);
    char line[sizeof command_buffer];
    memcpy(line, command_buffer, sizeof line);  // the executor cuts its line apart
    if (!execute_command_line(line))
        exit_program();
    // Back to the line being typed, so the next Up shows the line just entered, wherever the
    // recall stood before.
    memory_line_offset = 0;
    // Empty lines are not stored, but repeated ones are. After slot 53 the ring goes on at 0 and
    // overwrites the oldest line.
    if (typed[0]) {
        memcpy(command_history[memory_line], typed, sizeof typed);
        memory_line = (memory_line + 1) % COMMAND_HISTORY_LINES;
    }
    empty_line();
    show_line();
    // Both branches make the same check; from debug level 4 on, its result is printed too.
    if (params.Debug >= 4) {
        print_message_text("Checking for dirt ... ");
        check_for_dirt();
        print_message_text(params.dirty ? "found some.\n" : "still clean.\n");
    } else {
        check_for_dirt();
    }
    // Without graphics there is no view to draw, yet the line has still run and been stored.
    if (graphics_up() && (params.dirty || params.locdirty))
        redraw_view_window();
    if (refresh_sliders_hook)
        refresh_sliders_hook();
}

// Cases that change the line or the cursor break out to show_line at the end. Cases that return
// either changed nothing or, like Return, draw the line themselves.
void command_window_keyboard(unsigned char key, int, int)
{
    leave_zoo_loading();
    reset_frame_rate_counter();
    switch (key) {
    case 1:  // Control-A
        command_cursor = 0;
        break;
    case 3:   // Control-C
    case 24:  // Control-X
        clipboard_copy(2);
        return;
    case 4:  // Control-D
        // Removes the character under the cursor, which stays where it is; at the end of the line
        // there is nothing to remove.
        if (command_cursor < command_length)
            delete_character(command_cursor);
        break;
    case 5:  // Control-E
        command_cursor = command_length;
        break;
    case 8:
    case 127:
        // Nothing lies before the cursor, so the line need not be drawn again.
        if (command_cursor == 0 || command_length == 0)
            return;
        // The cursor steps back first, so the character before it goes and the cursor ends on the
        // one that followed.
        delete_character(--command_cursor);
        break;
    case 11:  // Control-K
        // Clears from the cursor to the end of the buffer, not just to the end of the text, so the
        // terminator is in place at the new length.
        memset(command_buffer + command_cursor, 0, sizeof command_buffer - (size_t)command_cursor);
        command_length = command_cursor;
        break;
    case 13:
        return_key();
        return;
    case 21:  // Control-U
        empty_line();
        break;
    case 22:  // Control-V
        clipboard_paste(2);
        return;
    case 27:
        // Escape ends the program unless the view is in full screen; then it just leaves full
        // screen. In exhibit mode it ends the program in either case.
        if (!in_fullscreen() || exhibit_mode) {
            run_line("exit force");
            return;
        }
        leave_fullscreen();
        break;
    // These four byte values are taken by the forwarded arrows, so they cannot be typed into the
    // line as characters.
    case ARROW_UP:
    case ARROW_RIGHT:
    case ARROW_DOWN:
    case ARROW_LEFT:
        arrow_key(key);
        break;
    default:
        // The same limit as in insert_character, tested here to skip drawing a line that would not
        // change.
        if (command_cursor > COMMAND_LINE_LIMIT - 1 || command_length >= COMMAND_LINE_LIMIT)
            return;
        insert_character(key);
    }
    show_line();
}

// ---- special keys ----

// Shift and control of the key being handled; nothing outside a callback.
static int key_modifiers()
{
    // Lets the special keys be handled without a window: GLUT is not asked, and function keys
    // count as unshifted.
    if (!graphics_up())
        return 0;
    int modifiers = glutGetModifiers();
    return modifiers < 0 ? 0 : modifiers;
}

// Function keys and the cases that break share the check for changed parameters at the end; an
// unknown key returns before it and has no effect.
void special_key_handler(int key, int, int)
{
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12) {
        int modifiers = key_modifiers();
        reset_frame_rate_counter();
        // GLUT numbers F1 to F12 consecutively, so the last argument runs from 0 for F1 to 11 for
        // F12.
        run_function_key((modifiers & GLUT_ACTIVE_SHIFT) != 0, (modifiers & GLUT_ACTIVE_CTRL) != 0,
                         key - GLUT_KEY_F1);
    } else {
        switch (key) {
        case GLUT_KEY_LEFT:
        case GLUT_KEY_UP:
        case GLUT_KEY_RIGHT:
        case GLUT_KEY_DOWN: {
            leave_zoo_loading();
            // Listed in GLUT's order of left, up, right, down, which differs from the order of the
            // ARROW values. GLUT_KEY_RIGHT is 2 above GLUT_KEY_LEFT and so picks entry 2,
            // ARROW_RIGHT.
            static constexpr unsigned char arrows[] = {ARROW_LEFT, ARROW_UP, ARROW_RIGHT, ARROW_DOWN};
            arrow_key(arrows[key - GLUT_KEY_LEFT]);
            show_line();
            break;
        }
        case GLUT_KEY_PAGE_UP:
            if (window_options.sstereo_mode) {
                run_line("txt subw toggle");
                run_line("accbuff clear");
            }
            break;
        case GLUT_KEY_PAGE_DOWN:
        case GLUT_KEY_INSERT:
            if (window_options.sstereo_mode) {
                run_line("reset all");
                run_line("txt subw on");
            }
            break;
        // Back to the start position: no translation on the three axes and the identity rotation.
        case GLUT_KEY_HOME:
            params.trx = params.try_ = params.trz = 0;
            set_view_rotation("identity", 0, 0);
            break;
        case GLUT_KEY_END:
            if (in_fullscreen())
                leave_fullscreen();
            else
                run_line("full");
            break;
        default:
            return;
        }
    }
    // The view is made current before the test because glutPostRedisplay marks the current window,
    // which may be the one that received the key.
    check_for_dirt();
    make_view_window_current();
    if (graphics_up() && params.dirty)
        glutPostRedisplay();
}

// ---- the view window's keys ----

static void edit_key(unsigned char key, int state, int x, int y)
{
    if (edit_key_hook)
        edit_key_hook(key, state, x, y);
}

// Escape is handled on the press and kept from the edit hook; view_key_up drops its release, so
// the hook sees neither half.
void view_key_down(unsigned char key, int x, int y)
{
    if (key == 27)
        command_window_keyboard(key, x, y);
    else
        edit_key(key, 1, x, y);
}

void view_key_up(unsigned char key, int x, int y)
{
    if (key != 27)
        edit_key(key, 0, x, y);
}

// ---- key bindings ----

void bound_key_down(unsigned char, int, int) {}

// Bound commands run on the release, as the press handler is empty, and Escape keeps its usual
// meaning and cannot be bound over. A key bound to an empty command runs nothing, though the view
// is still redrawn.
void bound_key_up(unsigned char key, int x, int y)
{
    if (key == 27) {
        command_window_keyboard(key, x, y);
        return;
    }
    if (key >= KEY_BINDING_COUNT || !key_bindings)
        return;
    if (key_bindings[key] && key_bindings[key][0])
        run_line(key_bindings[key]);
    if (graphics_up())
        glutPostRedisplay();
}

// Stores its own copy of the command and frees the previous one, so `command` must not point to
// the text already bound to this key. A null command is stored as an empty string.
void set_key_binding(int key, const char* command)
{
    if (key < 0 || key >= KEY_BINDING_COUNT)
        return;
    // calloc leaves the entries null, which marks them as unbound and makes the first free of an
    // entry harmless.
    if (!key_bindings)
        key_bindings = (char**)calloc(KEY_BINDING_COUNT, sizeof(char*));
    if (!key_bindings)
        return;
    free(key_bindings[key]);
    key_bindings[key] = strdup(command ? command : "");
}

void list_key_bindings()
{
    if (!key_bindings)
        return;
    for (int key = 0; key < KEY_BINDING_COUNT; ++key)
        if (key_bindings[key])
            print_message("%c --> %s\n", key, key_bindings[key]);
}

void cmd_bindkey(const char* word1, const char* word2, int count)
{
    if (!graphics_up())
        return;
    // GLUT's keyboard callbacks belong to the current window, so the view must be current before
    // they are replaced.
    make_view_window_current();
    glutKeyboardFunc(bound_key_down);
    glutKeyboardUpFunc(bound_key_up);
    if (!key_bindings)
        key_bindings = (char**)calloc(KEY_BINDING_COUNT, sizeof(char*));
    if (count == 0)
        list_key_bindings();
    else
        set_key_binding((unsigned char)word1[0], word2);
}

// bindkey [KEY COMMAND]
void cmd_bindkey(CommandWords& w)
{
    cmd_bindkey(w.words[1], w.words[2], w.count);
}

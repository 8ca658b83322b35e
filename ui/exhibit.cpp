// The exhibit mode's part in the interface, and `identify`.
#include "ui/exhibit.h"

#include <GL/freeglut.h>
#include <cstring>
#include <initializer_list>

#include "analysis/crossings.h"
#include "analysis/recording.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"
#include "ui/console.h"

// Serves the unattended show: it sets the interrupt and restart actions, puts the control windows
// away and holds the full-screen switch. Commands work mostly by handing text to the command
// executor. The identify command does so too, after a crossing check and after its words have been
// quoted to survive a second parse.
bool exhibit_no_fullscreen = false;

// Nothing in this build sets them; the timed commands clear them.
static int exhibit_user_active = 0;
static int exhibit_user_active_2 = 0;

void exhibit_clear_activity()
{
    exhibit_user_active = 0;
    exhibit_user_active_2 = 0;
}

bool exhibit_activity()
{
    return exhibit_user_active || exhibit_user_active_2;
}

void exhibit_step_hook()
{
}

void close_control_windows(int destroy)
{
    // The console flags are cleared ahead of the graphics test, so they take effect without
    // windows too.
    console_enabled = 0;
    console_display_on = 0;
    if (!graphics_up())
        return;
    for (int index : {PANEL_WINDOW, COMMAND_WINDOW}) {
        WindowRecord& record = windows[index];
        if (!record.open)
            continue;
        // The GLUT calls below act on the current window, so it must be selected first.
        glutSetWindow(record.id);
        if (destroy) {
            // Closing a main window ends the program; this one is only put away.
            glutCloseFunc(nullptr);
            // The id is copied out so that the record already reads closed while the window is
            // being destroyed. A later call then skips it.
            int id = record.id;
            record.open = 0;
            record.id = NO_WINDOW;
            glutDestroyWindow(id);
        } else if (glutGet(GLUT_WINDOW_PARENT) == 0)
            glutIconifyWindow();  // a sub-window of the root layout has no icon
    }
    // The loop has left another window current, or none after a destroy.
    make_view_window_current();
}

// exhibit interrupt COMMAND | restart COMMAND [NUMBER [SECONDS]] | test |
//         fullscreen go|N
void cmd_exhibit(CommandWords& w)
{
    // The words count from 1 but the numbers from 0: for `restart COMMAND NUMBER SECONDS`, COMMAND
    // is words[2], NUMBER doubles[2] and SECONDS doubles[3].
    const char* option = w.words[1];
    if (is_abbrev(option, "interrupt"))
        set_exhibit_interrupt_action(w.words[2], w.count - 1);
    else if (is_abbrev(option, "restart"))
        set_exhibit_restart_action(w.words[2], w.count - 1, w.doubles[2], w.doubles[3]);
    else if (is_abbrev(option, "test")) {
        if (cmd_read("../exhibits/ExhibitTest.qvs"))
            execute_command_text("panel set DemoA 10");
    } else if (is_abbrev(option, "fullscreen")) {
        // `go` obeys the switch; another word sets it from its number, so 0 forbids full screen
        // and 1 allows it again.
        if (is_abbrev(w.words[2], "go")) {
            if (!exhibit_no_fullscreen)
                execute_command_text("fullscreen");
        } else
            exhibit_no_fullscreen = w.ints[1] == 0;
    }
}

// Example: the words `a b` and `c` give construct identify "a b" c. The text is built in a local
// string and assigned at the end, which is what keeps the caller's line unchanged on a refusal.
bool identify_command_line(const char* const* words, int count, std::string& line)
{
    std::string built = "construct identify";
    for (int i = 0; i < count; ++i) {
        const char* word = words[i];
        if (strchr(word, '"'))
            return false;
        bool quote = !*word || strpbrk(word, " ;%");
        built += ' ';
        if (quote)
            built += '"';
        built += word;
        if (quote)
            built += '"';
    }
    line = built;
    return true;
}

// identify [WORDS] | identify -r VALUE
void cmd_identify(CommandWords& w)
{
    if (strcmp(w.words[1], "-r") == 0) {  // exact: an option, not a prefix
        // With no data file open the value is dropped without a message.
        if (data_file_open)
            record_string_value('i', w.words[2]);
        return;
    }
    if (!check_link_for_crossings())
        return;
    const char* words[MAX_ARGUMENTS];
    // Shifted by one, since words[0] is not an argument. The array holds only pointers into w; the
    // text is copied when the line is built.
    for (int i = 0; i < w.count; ++i)
        words[i] = w.words[i + 1];
    std::string line;
    if (!identify_command_line(words, w.count, line)) {
        print_error("!identify can't pass on a word holding a double quote");
        return;
    }
    execute_command_line_quietly(line.c_str());
}

// The command window's scroll-back console and the text form of alert boxes.
#include "ui/console.h"

#include <cstdio>
#include <cstring>

#include "runtime/command_words.h"
#include "runtime/messages.h"

int console_enabled = 0;
int console_tab_mode = 0;
int undo_armed = 1;

constexpr int CONSOLE_LINES = 57;
constexpr int CONSOLE_WIDTH = 128;

static char console_lines[CONSOLE_LINES][CONSOLE_WIDTH + 2];
static int console_line = 0;
static int console_column = 0;

static void new_console_line()
{
    console_lines[console_line][console_column] = '\0';
    console_column = 0;
    console_line = (console_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    console_lines[console_line][0] = '\0';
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
            line[console_column] = '\0';
            break;
        case '\n':
            if (!console_tab_mode || console_column > 97)
                new_console_line();
            else
                while (console_column % 30 != 0 && console_column <= 97)
                    line[console_column++] = ' ';
            break;
        default:
            if (console_column >= CONSOLE_WIDTH) {
                new_console_line();
                line = console_lines[console_line];
            }
            line[console_column++] = (char)*p;
        }
    }
    console_lines[console_line][console_column] = '\0';
}

int alert(const char* message, const char* first_button, const char* second_button)
{
    if (strcmp(first_button, "OK") == 0 && strcmp(second_button, "OK") != 0) {
        print_error_text(message);
        return 1;
    }
    print_error("!ALERT: %s", message);
    return 0;
}

// alert MESSAGE [FIRST [SECOND]]
void cmd_alert(CommandWords& w)
{
    alert(w.words[1], w.words[2], w.count < 3 ? w.words[2] : w.words[3]);
}

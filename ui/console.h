// The command window's console: every message's way to the user, and the
// bottom line that carries the command line being typed.
#pragma once

constexpr int CONSOLE_LINES = 57;
constexpr int CONSOLE_WIDTH = 128;  // characters of one line

extern int console_enabled;     // messages go to the command window, else to standard output
extern int console_display_on;  // the command window draws its lines
extern int console_cursor_cell; // cell of the command-line cursor box for the next drawing, -1 none

void console_append(const char* text);
// Empties every line of the ring; the next text starts a fresh bottom line.
void console_clear();
// Line k of the ring counting up from the bottom line (0), as the window shows them.
const char* console_ring_line(int k);
// Writes the prompt and the edit buffer over the bottom line.
void show_command_line(const char* buffer, int cursor);

void console_display();
void console_reshape(int width, int height);

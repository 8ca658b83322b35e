// The command window's console as the rest of the program sees it.
#pragma once

extern int console_enabled;   // messages go to the command window, else to standard output
extern int console_tab_mode;  // pack short lines into columns (the full parameter listing)
extern int undo_armed;        // the user acted since the last undo level

void console_append(const char* text);

// The text form of an alert box: 1 for "go on", 0 otherwise.
int alert(const char* message, const char* first_button, const char* second_button);

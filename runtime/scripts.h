// Command scripts, echo, recording of messages and the function keys.
#pragma once
#include <cstdio>

constexpr int SCRIPT_LINE_LIMIT = 279;

extern char* current_script_name;  // the last script opened (not restored after a nested one)
extern int reading_script;         // a script is being read: the redraw check runs
extern int keep_going;             // script reading stops when 0
extern int function_key_quiet;     // function-key commands run without being echoed
extern char* record_file_name;
extern int command_timing;         // while 0 no command prints its duration

// 1 when the script ran (or went to the folder runner), 0 when it can't be opened.
int cmd_read(const char* name);
// Runs the lines of a script already open, as `read` does, and closes it.
void run_open_script(FILE* file, const char* name);
// Runs FOLDER/NAME line by line; 1 when it was found and run.
int run_script_in_folder(const char* folder, const char* name);

void run_function_key(int shift, int control, int key_index);
void run_key_command(const char* text);

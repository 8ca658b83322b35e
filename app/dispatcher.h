// From a tokenised line to the call of its command's handler.
#pragma once

struct CommandWords;

// 1 normally; 0 after exit, quit, stop and a failed require.
int execute_command_words(CommandWords& w);
void check_if_redraw_needed();
// A handler asks its caller to stop reading commands (a failed require).
void request_stop_reading();

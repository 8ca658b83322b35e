// The command window's line editor with its history, the special keys of
// the view, command and root windows, the view window's keys and the key
// bindings of `bindkey`.
#pragma once

constexpr int COMMAND_LINE_LIMIT = 99;  // characters a line can hold
constexpr int COMMAND_HISTORY_LINES = 54;

extern char command_buffer[102];
extern int command_length;
extern int command_cursor;  // 0 .. command_length
extern char command_history[COMMAND_HISTORY_LINES][102];
extern int memory_line;         // the slot the next line goes into
extern int memory_line_offset;  // how far back the recalled line lies; 0 the line being typed
extern char** key_bindings;     // 128 commands, allocated by the first `bindkey`

// The command window's keyboard callback; the control panel forwards here.
void command_window_keyboard(unsigned char key, int x, int y);
// The special-key callback of the view, command and root windows.
void special_key_handler(int key, int x, int y);
// The view window's keys in the normal interaction mode.
void view_key_down(unsigned char key, int x, int y);
void view_key_up(unsigned char key, int x, int y);
// The view window's keys while `bindkey` bindings are on.
void bound_key_down(unsigned char key, int x, int y);
void bound_key_up(unsigned char key, int x, int y);

// bindkey [KEY COMMAND]: with graphics, switches the view to the bindings,
// then lists them or binds one key.
void cmd_bindkey(const char* word1, const char* word2, int count);
// The binding part of `bindkey`, without its windows: a key of 128 or more is ignored.
void set_key_binding(int key, const char* command);
// "%c --> %s\n" for every bound key 0 to 127.
void list_key_bindings();

// Hooks of the platform's clipboard; kind 2 is the text of the command line.
void clipboard_copy(int kind);
void clipboard_paste(int kind);

// Empties the line and the history, the offset and slot back to 0.
void reset_command_line();

// What the keys reach of features that come with their own modules; a null
// hook reads as off, or does nothing.
extern void (*edit_key_hook)(unsigned char key, int state, int x, int y);
extern int (*in_fullscreen_hook)();
extern void (*leave_fullscreen_hook)();
extern void (*refresh_sliders_hook)();
extern void (*reset_frame_rate_count_hook)();

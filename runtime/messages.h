// All output of the program: messages, complaints and the panic exit.
#pragma once
#include <cstdio>

struct CommandWords;

constexpr int MESSAGE_BUFFER_SIZE = 800;
extern char message_buffer[MESSAGE_BUFFER_SIZE];
extern char message_buffer2[MESSAGE_BUFFER_SIZE];

extern FILE* record_file;  // receives every message first, even when silent
extern FILE* echo_file;    // a command's output redirection
extern FILE* log_file;     // "-log"
extern int supersilent;
extern int complaint_count;  // only grows; scripts compare it around a block
extern int console_tab_mode; // pack short lines into columns (the full parameter listing)

// Where shown messages go with graphics: standard output until start-up
// points it at the command window's console.
extern void (*message_output_hook)(const char* text);
// True while messages are written to standard output (no console to show
// them); the interface sets it.
extern bool (*messages_on_stdout_hook)();

[[gnu::format(printf, 1, 2)]] void print_message(const char* format, ...);
// A text beginning with "!" is an error: always shown, fatal with `duc`.
// Other texts are notices, not shown when they repeat the previous one.
[[gnu::format(printf, 1, 2)]] void print_error(const char* format, ...);
void print_message_text(const char* text);
void print_error_text(const char* text);
void print_error_d(const char* format, int value);  // value passed twice
void print_error_dd(const char* format, int a, int b);
void usage_error(const char* command_word);
void report_assertion(const char* text, int line, const char* file);
[[noreturn]] void panic_exit(const char* reason);
// The text form of an alert box: 1 for "go on", 0 otherwise.
int alert(const char* message, const char* first_button, const char* second_button);


// Internal invariants, never user mistakes.
#define qv_assert(cond, why) \
    ((cond) ? (void)0 : report_assertion("!assertion failed: " why, __LINE__, __FILE__))

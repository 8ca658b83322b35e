// The entry point of every command line, the tokeniser and the word forms.
#pragma once
#include <cstddef>
#include <string>

constexpr int STDIN_LINE_LIMIT = 547;
constexpr int NESTING_LIMIT = 64;  // aliases, scripts, repeats, ";" parts, if and until bodies

// 1 to carry on; 0 when the caller should stop reading commands. The line is
// changed in place (trailing control characters and comments are cut).
int execute_command_line(char* line);
int execute_command_text(const char* line);     // on a copy of the text
void execute_command_line_stub(const char* line);
int execute_command_line_quietly(const char* line);  // with `silent` set
void execute_formatted_int(const char* format, int value);  // value passed twice
void read_stdin_commands();
// One line of standard input through the reader read_stdin_commands uses,
// without its newline. A line longer than limit is read whole and only its
// head kept, with *too_long set. False at the end of input with nothing read.
bool read_stdin_line(std::string& line, size_t limit, bool* too_long);
// Called before each line and while standard input has nothing to read, so
// the windows stay live (timers, posted redisplays, window events).
extern void (*stdin_wait_hook)();

// The floors above the language, reached through hooks that start-up sets:
// the dispatcher (until then every word is unknown), the link's bead and
// component counts for the "\c" and "\r" word forms (0 until then), and the
// colour words of "b = COLOUR" (none until then).
struct CommandWords;
extern int (*execute_words_hook)(CommandWords& w);
// Asks the reader of the line being run to stop, as the ending words do:
// `if' and `until' pass on a stop from the commands they run, and a failed
// `require' stops its script. Set by start-up.
extern void (*stop_reading_hook)();
extern int (*bead_count_hook)();
extern int (*component_count_hook)();
extern bool (*colour_word_hook)(const char* word, int* packed);

// Runs at one deeper nesting level; false (after the message) past the limit.
bool enter_nesting();
void leave_nesting();

int parse_command_word(char* word, int* integer, double* real);
void cut_at_control_chars(char* text);
void trim_control_chars(char* text);

extern char* prompt_text;
extern int bad_input_lines;
extern int echo_commands;  // "-echo"
extern int eof_nop;        // "-Dnop"
extern int repeat_flag;    // cleared by the forced exits to end a "#" repeat
extern int secure_mode;    // "-securely", and while a knot file's COMM section runs
// While a knot file's COMM section runs (secure_mode is on too): no repeat
// prefixes, assignments only to the parameters of the view and the drawing;
// exit, quit and stop set comm_section_ended, which ends the section's text.
extern int comm_section;
extern int comm_section_ended;
extern int undo_armed;     // the user acted since the last undo level

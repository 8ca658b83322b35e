// Script control flow: if, until, do and while.
#pragma once
#include <cstddef>

// "1.50 minutes", "12.00 seconds", ...: a span of time in its largest unit.
void duration_text(char* buffer, size_t size, double seconds);

// ---- if ----

// words[0..6] are argument words 1 to 7; kind1, kind3, value1 and value3 the
// kinds and numbers of words 1 and 3; count the number of argument words.
void cmd_if(int kind1, int kind3, const char* const words[7], double value1, double value3,
            int count);
// Runs the then- or the else-command by a named condition; non-zero only
// when the word names no condition.
int if_condition(const char* condition, const char* then_command, const char* else_command);
// The number a word stands for in a comparison; false after the message
// when it names nothing.
bool if_keyword_value(const char* word, double* value);
// 0 when the command asks the reader to stop.
int run_if_command(const char* command);

// ---- until ----

// word1 .. word4 are argument words 1 to 4; int2 and real2 the numbers of
// word 2; count the number of argument words.
void cmd_until(const char* word1, const char* word2, const char* word3, const char* word4,
               int int2, int count, double real2);
// Before each repetition: 1 to go on, 0 (after its report) when a limit stops the loop.
int until_check_limits();
// Back to the first-use settings: limits, flags and the three commands.
void until_reset();
// The loop now running, if any: its trials so far.
bool until_running();
int until_trials();
// The start and end of a loop, for those that drive one step by step (the
// tests): the limits count from the start; the end says whether the loop
// ended without a limit stopping it.
void until_start_loop(const char* command);
bool until_finish_loop();

// ---- what the conditions read of the floors above ----
// Start-up points these at their owners. A null measurement belongs to a
// feature this build lacks: a condition on it says so and runs nothing.
extern double (*knot_diameter_hook)();
extern double (*knot_max_radius_hook)();
extern void (*knot_extent_hook)(double high[3], double low[3]);  // bead coordinates' box
extern int (*projection_crossings_hook)();  // crossings of the current projection
extern int (*configuration_safe_hook)();
extern double (*min_segment_distance_hook)();
extern double (*knot_thickness_hook)();
extern double (*thickness_alt_hook)();
extern double (*average_crossing_number_hook)();
extern double (*energy_hook)();  // of the current energy model
extern int (*knot_is_knotted_hook)();
extern int (*lattice_tight_hook)();
extern int (*sequence_at_end_hook)();
// States of features above this floor; a null hook reads as off.
extern int (*anaglyph_on_hook)();
extern int (*stereo_on_hook)();  // hardware stereo
extern int (*split_stereo_on_hook)();
extern int (*relaxing_hook)();
extern int (*idling_hook)();  // an idle command is installed
extern int (*accum_buffer_on_hook)();
extern int (*audio_started_hook)();  // positional sound started
// Called before each `until` trial (pending signal actions and the like).
extern void (*until_trial_hook)();
// Asks the reader of the line being run to stop, as the ending words do;
// `if' and `until' pass on a stop from the commands they run.
extern void (*stop_reading_hook)();

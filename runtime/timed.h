// The program's clock, timed commands and the script stopwatch.
#pragma once
#include <cstddef>
#include <cstdint>

// Seconds on a 64-bit monotonic clock, with graphics too: GLUT's elapsed
// time is an int of milliseconds and wraps after 24.8 days.
double get_time();
int64_t get_elapsed_ms();  // milliseconds on the same clock
extern double timer_start;
// The stopwatch's reading (now minus its start) as a duration text.
void timer_elapsed_text(char* buffer, size_t size);
double timer_elapsed_time();  // seconds since timer_start

extern double tmax_time;  // set by `tmax`; 0 until then
extern double save_time;  // of the last save and load; -1 until the first
extern double load_time;

// ---- timed commands ----

constexpr int TFUNC_SLOT_COUNT = 118;
constexpr int TFUNC_DEFAULT_PRIORITY = 51;
constexpr int TFUNC_DEFAULT_THRESHOLD = 100;  // a reset spares priorities from here up

enum : int {
    TFUNC_IN_USE = 1,
    TFUNC_CANCELLED = 2,
    TFUNC_REPEAT = 4,
    TFUNC_STICKY = 8,
};

// One slot. Its index is the value handed to the GLUT timer, so a slot stays
// reserved until its timer fires, even when cancelled.
struct TimedCommand {
    int flags;
    int priority;
    int spare;
    double due;           // absolute, on the get_time clock
    double delay;         // the delay used
    double repeat_min;
    double repeat_max;
    double sticky_until;  // absolute
    unsigned char skip_first;  // the first firing runs nothing
    char* command;       // owned
    unsigned char secure;  // scheduled while running securely: runs securely
};

extern int pending_tfuncs;
extern int tfunc_has_run;  // set at every firing; the exhibit interrupt clears it

// The `tfunction` command, also called directly by other modules with the
// words of such a line. Without graphics it does nothing and returns 0; else
// the new slot's index, or 0.
int cmd_tfunction(const char* word1, const char* command, int word2_int, int word3_int,
                  const char* word4, int count, double word1_real, double word5_real,
                  double word6_real);
// The same without the graphics test: the table's work. A GLUT timer is
// started only when graphics are up; the slot index, -1 when nothing was
// scheduled.
int tfunction_request(const char* word1, const char* command, int word2_int, int word3_int,
                      const char* word4, int count, double word1_real, double word5_real,
                      double word6_real);
// Marks every slot below the threshold (below 1: the default) cancelled;
// sticky ones whose time has not passed survive when spare_sticky is set.
// `reset` calls it with the default threshold, sparing sticky slots.
void cancel_timed_commands(int threshold, int spare_sticky);
void run_timed_command(int index);  // the GLUT timer callback
// False, and *seconds untouched, when nothing is pending; else the latest
// due time from now.
bool time_to_last_timed_command(double* seconds);
const TimedCommand* timed_command_slot(int index);  // null outside the table
void timed_command_counts(int* fired, int* late);

// In exhibit mode, called at every firing; set by the exhibit module.
extern void (*tfunc_exhibit_clear_activity)();
extern void (*tfunc_exhibit_step)();

void cmd_tmax(double seconds);
// word2 is the number of `die', and the buffer `write' fills (size bytes).
void cmd_timer(const char* word1, char* word2, size_t word2_size);

void set_exhibit_interrupt_action(const char* command, int count);
void set_exhibit_restart_action(const char* command, int count, double number, double seconds);

// The program's clock, timed commands and the script stopwatch.
#include "runtime/timed.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Keeps the program's clock and a fixed table of commands to be run later by GLUT timers.
// tfunction_request reads a request, schedule_timed_command fills a free slot and arms a timer
// that carries the slot's index, and run_timed_command executes the text, queues a repetition in
// another slot and releases its own. Cancelling only marks a slot, which stays taken until its
// timer arrives. The stopwatch, tmax and the exhibit actions use the same clock, and the exhibit
// interrupt also waits for a timed command to have fired.
double timer_start = 0;
// A point on get_time's clock, not a duration: tmax 30 at clock time 100 stores 130.
double tmax_time = 0;
double save_time = -1;
double load_time = -1;

// `timer print' measures up to this mark, `timer check' up to the present moment.
static double timer_stop = 0;

// One clock with and without graphics, so that times taken before GLUT
// started compare with those taken after.
double get_time()
{
    return elapsed_seconds(nullptr);
}

int64_t get_elapsed_ms()
{
    // The fraction is cut off, not rounded: 1.2345 seconds give 1234.
    return (int64_t)(elapsed_seconds(nullptr) * 1000.0);
}

void timer_elapsed_text(char* buffer, size_t size)
{
    duration_text(buffer, size, get_time() - timer_start);
}

double timer_elapsed_time()
{
    return get_time() - timer_start;
}

static double run_time()
{
    return get_time() - program_start_time;
}

// ---- timed commands ----

static TimedCommand tfunc_table[TFUNC_SLOT_COUNT];  // zeroed, lives for the run
// Counts the slots in use, including cancelled ones whose timers have not arrived yet.
int pending_tfuncs = 0;
// Set at each firing and cleared by the exhibit interrupt, so mouse motion interrupts at most once
// between firings.
int tfunc_has_run = 0;
// Firings counted here are the base for late_count. A cancelled slot adds to neither.
static int fired_count = 0;
static int late_count = 0;
static bool sticky_mode = false;
static double sticky_tfuncs = 0;  // seconds a new slot survives cancels

// Optional hooks, used in exhibit mode only: this one is called before the command of a firing,
// the next one after it.
void (*tfunc_exhibit_clear_activity)() = nullptr;
void (*tfunc_exhibit_step)() = nullptr;

static constexpr double LATE_SECONDS = 0.3;

const TimedCommand* timed_command_slot(int index)
{
    if (index < 0 || index >= TFUNC_SLOT_COUNT)
        return nullptr;
    // The pointer stays good for the whole run, but the slot behind it may be released and taken
    // by another command.
    return &tfunc_table[index];
}

void timed_command_counts(int* fired, int* late)
{
    if (fired)
        *fired = fired_count;
    if (late)
        *late = late_count;
}

// A piece of the listing: in exhibit mode the console is not watched, so
// the piece goes to standard output too, unless messages go there already.
static void list_piece(const char* text)
{
    print_message_text(text);
    if (exhibit_mode && graphics_enabled && !messages_on_stdout_hook()) {
        fputs(text, stdout);
        fflush(stdout);
    }
}

static void list_timed_commands()
{
    char piece[MESSAGE_BUFFER_SIZE];
    snprintf(piece, sizeof piece, "Number of pending tfuncs is %d.\n", pending_tfuncs);
    list_piece(piece);
    double now = get_time();
    for (const TimedCommand& slot : tfunc_table) {
        if (!(slot.flags & TFUNC_IN_USE))
            continue;
        // The command goes into a growing string, as its length is not bounded by the size of
        // piece.
        std::string line = "`";
        line += slot.command ? slot.command : "";
        snprintf(piece, sizeof piece, "' in %f seconds, offset was %f, expected at %f, priority = %d",
                 slot.due - now, slot.delay, slot.due, slot.priority);
        line += piece;
        list_piece(line.c_str());
        if (slot.flags & TFUNC_CANCELLED)
            list_piece(", ignore");
        if (slot.flags & TFUNC_STICKY) {
            snprintf(piece, sizeof piece, ", sticky %f", slot.sticky_until);
            list_piece(piece);
        }
        if (slot.flags & TFUNC_REPEAT) {
            snprintf(piece, sizeof piece, ", repeat %f %f\n", slot.repeat_min,
                     slot.repeat_max);
            list_piece(piece);
        } else
            list_piece("\n");
    }
}

void cancel_timed_commands(int threshold, int spare_sticky)
{
    if (threshold < 1)
        threshold = TFUNC_DEFAULT_THRESHOLD;
    double now = get_time();
    int cancelled = 0;
    for (TimedCommand& slot : tfunc_table) {
        // A priority equal to the threshold survives: threshold 5 cancels 4 and leaves 5.
        if (!(slot.flags & TFUNC_IN_USE) || (slot.flags & TFUNC_CANCELLED) ||
            slot.priority >= threshold)
            continue;
        // Stickiness protects only until sticky_until has passed, and only when the caller asks
        // for it.
        if (spare_sticky && (slot.flags & TFUNC_STICKY) && slot.sticky_until > now) {
            print_message("event %s stuck\n", slot.command ? slot.command : "");
            continue;
        }
        // GLUT cannot withdraw a timer, so the slot must stay in use until its own timer arrives.
        // Were it freed here, a new command could take the index and be run by the old timer.
        slot.flags |= TFUNC_CANCELLED;
        ++cancelled;
    }
    if (params.verbose && cancelled > 0)
        print_message("%d timer event%s with priority less than %d cancelled\n", cancelled,
                      cancelled == 1 ? "" : "s", threshold);
}

// Cancelled slots count as well. On false, *seconds is left untouched.
bool time_to_last_timed_command(double* seconds)
{
    if (pending_tfuncs <= 0)
        return false;
    double now = get_time();
    double latest = 0;
    bool found = false;
    for (const TimedCommand& slot : tfunc_table)
        if (slot.flags & TFUNC_IN_USE) {
            double left = slot.due - now;
            // The first slot is taken whatever its sign, since overdue slots have negative times:
            // with -2 and -0.5 left the result is -0.5, not 0.
            if (!found || left > latest)
                latest = left;
            found = true;
        }
    if (!found)
        return false;
    *seconds = latest;
    return true;
}

// GLUT's timers take an unsigned int of milliseconds: a longer wait is
// served in pieces, the timer re-armed until the due time has come.
static constexpr double LONGEST_TIMER_MS = 2e9;
static constexpr double EARLY_SECONDS = 1000;  // no timer within one piece fires this early

static void arm_timer(int index, double seconds)
{
    // Without graphics the slot stays queued but no timer will run it.
    if (!graphics_up())
        return;
    // Adding 0.5 before the cut to whole milliseconds rounds to the nearest: 0.0126 seconds become
    // 13.
    double ms = seconds * 1000 + 0.5;
    glutTimerFunc(ms < LONGEST_TIMER_MS ? (unsigned)ms : (unsigned)LONGEST_TIMER_MS,
                  run_timed_command, index);
}

// The slot index, or -1 (after the message) when the table is full.
static int schedule_timed_command(const char* command, double delay, int priority, bool repeat,
                                  double repeat_min, double repeat_max)
{
    int index = 0;
    while (index < TFUNC_SLOT_COUNT && (tfunc_table[index].flags & TFUNC_IN_USE))
        ++index;
    if (index == TFUNC_SLOT_COUNT) {
        print_error("!no timer events available");
        return -1;
    }
    TimedCommand& slot = tfunc_table[index];
    slot = TimedCommand{};
    slot.flags = TFUNC_IN_USE;
    // The slot owns this copy until release_slot frees it. A null command becomes an empty text,
    // because run_timed_command takes a null pointer for an unused slot.
    slot.command = strdup(command ? command : "");
    slot.priority = priority >= 1 ? priority : TFUNC_DEFAULT_PRIORITY;
    // A negative delay asks for a first firing without the command. With "repeat 10" the timer
    // fires after 0.01 seconds, runs nothing and queues the first real run 10 seconds later.
    if (delay < 0) {
        delay = 0.01;
        slot.skip_first = 1;
    }
    double now = get_time();
    slot.due = now + delay;
    slot.delay = delay;
    if (repeat) {
        slot.flags |= TFUNC_REPEAT;
        slot.repeat_min = repeat_min;
        slot.repeat_max = repeat_max;
    }
    if (sticky_mode) {
        slot.flags |= TFUNC_STICKY;
        // Stored as a clock time, so changing the sticky setting later does not affect slots
        // already queued.
        slot.sticky_until = now + sticky_tfuncs;
    }
    slot.secure = secure_mode ? 1 : 0;  // queued text keeps the secure mark
    ++pending_tfuncs;
    arm_timer(index, delay);
    return index;
}

// The words read as the language reads a number ("3/4", "\p..." and the rest).
static double word_number(const char* word)
{
    char copy[COMMAND_WORD_SIZE];
    snprintf(copy, sizeof copy, "%s", word ? word : "");
    int integer = 0;
    double real = 0;
    parse_command_word(copy, &integer, &real);
    return real;
}

static void report_bad_timing(bool say)
{
    // Before the first firing there is nothing to report, and the percentage would divide by zero.
    // One late firing out of 8 reads "1 of 8 (12.5%) were bad".
    if (fired_count < 1)
        return;
    char text[MESSAGE_BUFFER_SIZE];
    snprintf(text, sizeof text, "%d of %d (%.1f%%) were bad", late_count, fired_count,
             100.0 * late_count / fired_count);
    print_message("%s\n", text);
    if (say) {
        // Without the newline: the line would end at it, before the closing quote.
        std::string line = std::string("say \"") + text + "\"";
        // Going through the `say' command means that nothing is spoken while speech is off.
        execute_command_text(line.c_str());
    }
}

namespace {
// The values are indices into tfunc_keywords, so both lists must keep the same order.
enum TfuncKeyword { KW_RESET, KW_INIT, KW_ALLOWRESET, KW_BAD, KW_SAYBAD, KW_STICKY };
// Order picks abbreviations: "s" is saybad.
constexpr const char* tfunc_keywords[] = {"reset", "init", "allowreset", "bad", "saybad", "sticky"};
}  // namespace

// Returns the slot index, where 0 is a real slot, or -1 when nothing was queued: after a listing,
// a keyword or an error.
int tfunction_request(const char* word1, const char* command, int word2_int, int word3_int,
                      const char* word4, int count, double word1_real, double word5_real,
                      double word6_real)
{
    if (count < 1) {
        list_timed_commands();
        return -1;
    }
    int keyword = -1;
    for (int k = 0; k < (int)std::size(tfunc_keywords); ++k)
        if (is_abbrev(word1, tfunc_keywords[k])) {
            keyword = k;
            break;
        }
    switch (keyword) {
    case KW_RESET:
    case KW_INIT:
        // Without a threshold 0 is passed, which cancel_timed_commands turns into the default.
        cancel_timed_commands(count >= 2 ? word2_int : 0, 1);
        return -1;
    case KW_ALLOWRESET:
        print_error("Option `allowreset' is now obsolete.\n");
        return -1;
    case KW_BAD:
    case KW_SAYBAD:
        // The first letter is enough to tell the two apart, however far the word was shortened.
        report_bad_timing(word1[0] == 's');
        return -1;
    case KW_STICKY:
        if (count < 2) {
            sticky_mode = false;
            print_message("sticky off\n");
        } else {
            sticky_mode = true;
            // The seconds are the second word, which arrives here as the command text and so has
            // to be read as a number first.
            sticky_tfuncs = word_number(command);
            print_message("sticky time set to %f seconds\n", sticky_tfuncs);
        }
        return -1;
    }
    if (count < 2) {
        print_error("!Needs another argument.");
        return -1;
    }
    int priority = count >= 3 && word3_int >= 1 ? word3_int : TFUNC_DEFAULT_PRIORITY;
    double delay = word1_real;
    bool repeat = count >= 4 && is_abbrev(word4, "repeat");
    // A repetition without numbers uses the delay as its interval. "5 CMD 1 repeat 3" repeats
    // every 3 seconds, and "repeat 3 8" draws each interval between 3 and 8.
    double used = delay < 0 ? 0.01 : delay;
    double repeat_min = used, repeat_max = used;
    if (repeat && count >= 5) {
        repeat_min = word5_real;
        repeat_max = count >= 6 ? word6_real : repeat_min;
    }
    return schedule_timed_command(command, delay, priority, repeat, repeat_min, repeat_max);
}

int cmd_tfunction(const char* word1, const char* command, int word2_int, int word3_int,
                  const char* word4, int count, double word1_real, double word5_real,
                  double word6_real)
{
    if (!graphics_up())
        return 0;  // no GLUT, no timer
    int index = tfunction_request(word1, command, word2_int, word3_int, word4, count, word1_real,
                                  word5_real, word6_real);
    // A result of 0 can mean slot 0 or that nothing was queued; tfunction_request keeps the two
    // apart.
    return index < 0 ? 0 : index;
}

// Call this once for a slot in use: it lowers the pending count, and the cleared flags make the
// slot free for the next request.
static void release_slot(TimedCommand& slot)
{
    free(slot.command);
    slot = TimedCommand{};
    --pending_tfuncs;
}

void run_timed_command(int index)
{
    if (index < 0 || index >= TFUNC_SLOT_COUNT || !tfunc_table[index].command) {
        print_error("!Null command found in timer event!");
        return;
    }
    TimedCommand& slot = tfunc_table[index];
    // The timer of a cancelled slot has arrived, so the slot can be freed now, without running,
    // counting or repeating the command.
    if (slot.flags & TFUNC_CANCELLED) {
        release_slot(slot);
        return;
    }
    double left = slot.due - get_time();
    // The timer came at the end of one piece of a long wait. A delay of 3,000,000 seconds is first
    // armed for 2,000,000, and the 1,000,000 left are armed here.
    if (left > EARLY_SECONDS) {
        arm_timer(index, left);
        return;
    }
    if (graphics_up() && windows[VIEW_WINDOW].open) {
        // glutPostRedisplay marks the current window, so the view window has to be made current
        // first.
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutPostRedisplay();
    }
    if (exhibit_mode && tfunc_exhibit_clear_activity)
        tfunc_exhibit_clear_activity();
    tfunc_has_run = 1;
    if (slot.skip_first)
        slot.skip_first = 0;
    else {
        // Working on a copy keeps the slot's text whole for the repetition below.
        std::string line = slot.command;  // the executor changes its input
        // A command queued in secure mode runs in secure mode even if that has since been switched
        // off. The mark can only raise the mode, and the old value returns afterwards.
        int saved_secure = secure_mode;
        if (slot.secure)
            secure_mode = 1;
        execute_command_line(line.data());
        secure_mode = saved_secure;
    }
    ++fired_count;
    // Measured after the command has run, so its own running time counts: a command due at 10 that
    // ends at 10.4 is late.
    if (std::fabs(slot.due - get_time()) > LATE_SECONDS)
        ++late_count;
    // A repetition cancelled by its own command ends here, as it would had
    // the cancel come a moment later.
    if ((slot.flags & TFUNC_REPEAT) && !(slot.flags & TFUNC_CANCELLED)) {
        // The new delay counts from now, not from the old due time, so the time the command took
        // is added to the interval.
        double delay = rand_real(slot.repeat_min, slot.repeat_max);
        int saved_secure = secure_mode;
        secure_mode = slot.secure;  // the repetition keeps the mark
        // This slot is still in use, so the repetition gets a different index and can copy the
        // command before it is freed. It needs a second free slot; with a full table the
        // repetition ends after the error message.
        int next = schedule_timed_command(slot.command, delay, slot.priority, true,
                                          slot.repeat_min, slot.repeat_max);
        secure_mode = saved_secure;
        if (next >= 0 && (slot.flags & TFUNC_STICKY)) {
            // The repetition inherits the original end of stickiness, so repeating does not extend
            // it.
            tfunc_table[next].flags |= TFUNC_STICKY;
            tfunc_table[next].sticky_until = slot.sticky_until;
        }
    }
    if (exhibit_mode && tfunc_exhibit_step)
        tfunc_exhibit_step();
    // Has to come last, as the steps above still read the slot.
    release_slot(slot);
}

// ---- tmax and the stopwatch ----

void cmd_tmax(double seconds)
{
    tmax_time = get_time() + seconds;
}

namespace {
// These values index timer_keywords, so a new word needs the same place in both lists.
enum TimerKeyword { TM_START, TM_STOP, TM_PRINT, TM_CHECK, TM_WRITE, TM_SAVED, TM_LOADED,
                    TM_RUN, TM_TEST, TM_DIE };
// Order picks abbreviations: "s" is start, "sa" saved.
constexpr const char* timer_keywords[] = {"start", "stop", "print", "check", "write",
                                          "saved", "loaded", "run", "test", "die"};
}  // namespace

void cmd_timer(const char* word1, char* word2, size_t word2_size)
{
    int keyword = -1;
    for (int k = 0; k < (int)std::size(timer_keywords); ++k)
        if (is_abbrev(word1, timer_keywords[k])) {
            keyword = k;
            break;
        }
    char text[MESSAGE_BUFFER_SIZE];
    double now = get_time();
    switch (keyword) {
    case TM_START:
        timer_start = now;
        break;
    case TM_STOP:
        timer_stop = now;
        break;
    case TM_PRINT:
        duration_text(text, sizeof text, timer_stop - timer_start);
        print_message_text(text);
        break;
    case TM_CHECK:
        duration_text(text, sizeof text, now - timer_start);
        print_message("%s\n", text);
        break;
    case TM_WRITE:
        // The result replaces the caller's second word, the same buffer `timer die' reads its
        // seconds from.
        if (word2 && word2_size > 0)
            duration_text(word2, word2_size, now - timer_start);
        break;
    case TM_SAVED:
        if (save_time == -1)  // -1 until the first save
            print_message("nothing has been saved\n");
        else {
            duration_text(text, sizeof text, now - save_time);
            print_message("%s since something saved\n", text);
        }
        break;
    case TM_LOADED:
        if (load_time == -1)
            print_message("nothing has been loaded\n");
        else {
            duration_text(text, sizeof text, now - load_time);
            print_message("%s since something loaded\n", text);
        }
        break;
    case TM_RUN:
        duration_text(text, sizeof text, run_time());
        print_message("%s Quorvane run time\n", text);
        break;
    case TM_TEST: {
        // Both figures come from the same clock, so the difference only shows the time between the
        // two calls.
        double wall = elapsed_seconds(nullptr);
        double clock = get_time();
        print_message("elapsed_T = %f, get_time = %f, diff = %f\n", wall, clock, wall - clock);
        break;
    }
    case TM_DIE: {
        // With "die 60" and the stopwatch started 45 seconds ago, 15 are left and only the message
        // appears. At 0 or below the closing commands run.
        double left = word_number(word2) - (now - timer_start);
        if (left > 0) {
            print_message("i still got %f seconds left!  HA!\n", left);
            break;
        }
        print_message_text("ooops! gotta go...");
        execute_command_text("echo -f");
        execute_command_text("nap 2");
        execute_command_text("exit f");
        break;
    }
    default:
        usage_error("timer");
    }
}

// ---- exhibit actions ----

static char* exhibit_interrupt_command = nullptr;
static char* exhibit_restart_command = nullptr;
// This number and the delay below hold until set_exhibit_restart_action is given new ones.
static double exhibit_restart_number = 45;
static double exhibit_restart_delay = 5;

static void exhibit_interrupt_motion(int, int)
{
    // Motion is ignored in the first two seconds of the run, and until a timed command has fired
    // since the last interruption.
    if (run_time() < 2 || !tfunc_has_run || !exhibit_interrupt_command)
        return;
    // Cleared before the command runs, so further motion does nothing until the next firing.
    tfunc_has_run = 0;
    printf("exhibit interrupted, executing `%s'.\n", exhibit_interrupt_command);
    fflush(stdout);
    execute_command_text(exhibit_interrupt_command);
}

static void select_view_window()
{
    // GLUT attaches callbacks to the current window, so this must come before
    // glutPassiveMotionFunc.
    if (windows[VIEW_WINDOW].open)
        glutSetWindow(windows[VIEW_WINDOW].id);
}

void set_exhibit_interrupt_action(const char* command, int count)
{
    // Any count but 1 switches the interrupt off by removing the callback; the stored command is
    // kept.
    if (count != 1) {
        if (graphics_up()) {
            select_view_window();
            glutPassiveMotionFunc(nullptr);
        }
        return;
    }
    set_string(&exhibit_interrupt_command, command);
    if (graphics_up()) {
        select_view_window();
        glutPassiveMotionFunc(exhibit_interrupt_motion);
    }
    printf("Exhibit interrupt action set to `%s'.\n", exhibit_interrupt_command);
    fflush(stdout);
}

void set_exhibit_restart_action(const char* command, int count, double number, double seconds)
{
    if (count < 1)
        return;
    // Numbers that were not given keep their earlier values.
    if (count >= 2)
        exhibit_restart_number = number;
    if (count >= 3)
        exhibit_restart_delay = seconds;
    set_string(&exhibit_restart_command, command);
    printf("Exhibit restart action set to `%s', after a delay of %.1f seconds.\n",
           exhibit_restart_command ? exhibit_restart_command : "", exhibit_restart_delay);
    fflush(stdout);
}

// ---- handlers ----

// tfunction [DELAY COMMAND [PRIORITY [repeat [MIN [MAX]]]]]  |  tfunction reset|init [THRESHOLD]
//   |  tfunction allowreset|bad|saybad  |  tfunction sticky [SECONDS]
void cmd_tfunction(CommandWords& w)
{
    // Words count from 1 after the command name, numbers from 0: ints[1] goes with words[2], and
    // doubles[4] and doubles[5] are the fifth and sixth arguments, MIN and MAX.
    cmd_tfunction(w.words[1], w.words[2], w.ints[1], w.ints[2], w.words[4], w.count,
                  w.doubles[0], w.doubles[4], w.doubles[5]);
}

// tmax SECONDS
void cmd_tmax(CommandWords& w)
{
    cmd_tmax(w.doubles[0]);
}

// timer start|stop|print|check|write|saved|loaded|run|test|die [N]
void cmd_timer(CommandWords& w)
{
    cmd_timer(w.words[1], w.words[2], sizeof w.words[2]);
}

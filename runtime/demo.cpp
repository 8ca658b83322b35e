// The demo sequencer of unattended shows, its exhibit log, and the mild
// interrupts that the hang-up and user-2 signals carry.
#include "runtime/demo.h"

#include <GL/freeglut.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// ---- the demo table ----

static DemoEntry* demo_table = nullptr;  // demo_total + 1 entries, the last unused
// Stays 0 while there is no table, so loops over the demos need no test of their own for a missing
// one.
static int demo_total = 0;
static int lag = 0;
static int call_counter = 0;
static double exhibit_start_time = 0;

void (*hide_in_view_panel_hook)() = nullptr;
void (*close_control_windows_hook)(int destroy) = nullptr;

int demo_count()
{
    return demo_total;
}

int demo_lag()
{
    return lag;
}

const DemoEntry* demo_entry(int index)
{
    // The spare entry at index demo_total is outside the range and is refused too.
    if (!demo_table || index < 0 || index >= demo_total)
        return nullptr;
    return &demo_table[index];
}

static void free_demo_table()
{
    if (!demo_table)
        return;
    // The spare entry is included. Names not yet set are null from calloc, and free accepts null.
    for (int i = 0; i <= demo_total; ++i)
        free(demo_table[i].name);
    free(demo_table);
    demo_table = nullptr;
    demo_total = 0;
}

bool make_demo_table(int count, int new_lag)
{
    // The old table goes first, so a refused count or a failed allocation leaves no table at all
    // instead of the previous one.
    free_demo_table();
    if (count < 1)
        return false;
    demo_table = (DemoEntry*)calloc((size_t)count + 1, sizeof(DemoEntry));
    if (!demo_table)
        return false;
    demo_total = count;
    for (int i = 0; i <= count; ++i)
        demo_table[i].weight = 1;
    lag = new_lag;
    call_counter = 0;
    return true;
}

bool set_demo_weight(int index, double weight, const char* name)
{
    // demo_entry serves as the range check and also catches a missing table.
    if (!demo_entry(index))
        return false;
    demo_table[index].weight = weight;
    set_string(&demo_table[index].name, name);
    return true;
}

// In exhibit mode complaints are dropped unseen; the sequencer's own go to
// standard output too, where whoever runs the show reads its choices.
static void demo_complaint(const char* text)
{
    print_error("%s", text);
    if (exhibit_mode) {
        printf(" *** %s\n", text[0] == '!' ? text + 1 : text);
        fflush(stdout);
    }
}

int choose_demo()
{
    if (!demo_table || demo_total < 1)
        return 0;
    // The draws below end only when a free demo can win one.
    bool possible = false;
    for (int i = 0; i < demo_total && !possible; ++i)
        possible = demo_table[i].lag <= 0 && demo_table[i].weight > 0;
    if (!possible) {
        demo_complaint("!no demo can be chosen");
        return -1;
    }
    int chosen;
    for (;;) {
        chosen = rand_integer(0, demo_total);
        if (chosen < 0 || chosen >= demo_total || demo_table[chosen].lag > 0)
            continue;
        // The weight is the chance that a drawn demo is accepted; a rejected draw starts over.
        // With two free demos of weights 1 and 0.5, the first is therefore chosen about twice as
        // often.
        if (rand_uniform() < demo_table[chosen].weight)
            break;
    }
    // The extra 1 makes up for the decrement of all entries that follows. With lag 2 the chosen
    // demo goes to 3, then 2; it is blocked for the next two choices and free again at the third.
    // Entries that are not chosen go on below 0, which still counts as free.
    demo_table[chosen].lag = lag + 1;
    for (int i = 0; i < demo_total; ++i)
        demo_table[i].lag--;
    demo_table[chosen].call_stamp = call_counter++;
    demo_table[chosen].called++;
    return chosen;
}

// ---- the exhibit log ----

static const char* demo_name(int index)
{
    return demo_table[index].name ? demo_table[index].name : "";
}

void write_exhibit_log(int start)
{
    if (!demo_table) {
        // Dropped in exhibit mode: the exit of a show started without demos.
        print_error("!Demos not initialized.");
        return;
    }
    FILE* log = stdout;
    bool own_file = false;
    // Standard output stays the log when the start folder is unsuitable or the file cannot be
    // opened. A start empties the file and an end appends to it, so the file holds one show.
    if (!unsuitable_start_folder) {
        if (FILE* file = fopen("QVexhibit.log", start ? "w" : "a")) {
            log = file;
            own_file = true;
        } else
            print_error("!Can't open file `%s'", "QVexhibit.log");
    }
    char date[64];
    date_text(date, sizeof date);
    if (start) {
        fprintf(log, "Quorvane exhibit started at %s with %d sequences.\n", date, demo_total);
        exhibit_start_time = get_time();
    } else {
        char duration[64];
        duration_text(duration, sizeof duration, get_time() - exhibit_start_time);
        fprintf(log, "Quorvane exhibit exited at  %s after %s.\n\n", date, duration);
        long total = 0;
        // Both searches begin at demo 0 and use strict comparisons, so among equals the lowest
        // number is reported.
        int most = 0, least = 0;
        for (int i = 0; i < demo_total; ++i) {
            total += demo_table[i].called;
            if (demo_table[i].called > demo_table[most].called)
                most = i;
            if (demo_table[i].called < demo_table[least].called)
                least = i;
        }
        fprintf(log, "%ld demo sequences called.\n", total);
        fprintf(log, "Sequence #%d (%s) called most with %d times.\n", most, demo_name(most),
                demo_table[most].called);
        fprintf(log, "Sequence #%d (%s) called least with %d times.\n\n", least,
                demo_name(least), demo_table[least].called);
        // Guards the division by total. The last figure compares a demo with an even spread: with
        // 4 demos and 10 calls, a demo called 5 times shows 4 * 5 / 10 = 2.000.
        if (total > 0)
            for (int i = 0; i < demo_total; ++i)
                fprintf(log, "Sequence #%d (%s) called %d times (%.3f, %.3f).\n", i,
                        demo_name(i), demo_table[i].called, demo_table[i].weight,
                        (double)demo_total * demo_table[i].called / (double)total);
    }
    if (own_file)
        fclose(log);
    else
        fflush(log);
}

// ---- the demo command ----

void close_panel_windows(int destroy)
{
    // The first call decides: a later one does nothing, even with another value of destroy.
    static bool closed = false;
    if (closed)
        return;
    closed = true;
    if (hide_in_view_panel_hook)
        hide_in_view_panel_hook();
    params.silent = 1;  // a record file still gets every message
    if (close_control_windows_hook)
        close_control_windows_hook(destroy);
}

// A timed command of priority 102, which an ordinary reset spares.
static void schedule_demo_line(const char* line)
{
    cmd_tfunction("0.02", line, 0, 102, "", 3, 0.02, 0, 0);
}

static void run_demo(int index)
{
    if (!demo_entry(index))
        return;
    // Cancelling comes before scheduling, so that it cannot take the new line with it. The script
    // is read later by the timed command, after this function has returned.
    cancel_timed_commands(103, 1);
    char line[64];
    snprintf(line, sizeof line, "read demo%d.qvs", index);
    schedule_demo_line(line);
}

void cmd_demo(int word1_int, const char* word1, int word2_int, int word3_int, const char* word4,
              int count, double word3_real)
{
    if (is_abbrev(word1, "Ndemos")) {
        int n = word2_int;
        if (n < 1) {
            demo_complaint("!Bad value for Ndemos.");
            return;
        }
        // Without a LAG word the lag is half the count, so 5 demos get 2. A given lag is cut to
        // one less than the count: 9 for 5 demos becomes 4, which leaves one demo free. A larger
        // lag would end up blocking the whole table, and choose_demo would fail.
        int new_lag = count < 3 ? n / 2 : (word3_int < n - 1 ? word3_int : n - 1);
        print_message("Ndemos set to %d, demo lag set to %d.\n", n, new_lag);
        if (!make_demo_table(n, new_lag)) {
            demo_complaint("!not enough memory for the demo table");
            return;
        }
        // Turned on once the table exists, so a failed Ndemos does not switch to exhibit mode.
        exhibit_mode = 1;
        write_exhibit_log(1);
        return;
    }
    if (strcmp(word1, "TestP") == 0) {
        write_exhibit_log(1);
        if (!demo_table)
            return;
        // Test draws run no script, but they count as real ones: the lags and the call counts they
        // leave stay in the table.
        for (int i = 0; i < word2_int; ++i)
            if (choose_demo() < 0)
                break;  // nothing changes between draws: every further one fails too
        write_exhibit_log(0);
        return;
    }
    if (strcmp(word1, "probs") == 0) {
        for (int i = 0; i < demo_total; ++i)
            printf("Demo #%d: p = %f, k = %d, called = %d.\n", i, demo_table[i].weight,
                   demo_table[i].lag, demo_table[i].called);
        fflush(stdout);
        return;
    }
    if (strcmp(word1, "closewin") == 0 || strcmp(word1, "iconifywin") == 0) {
        // The first letter gives the destroy argument: 1 for closewin, 0 for iconifywin.
        close_panel_windows(word1[0] == 'c');
        return;
    }
    // Lines that matched none of the words above are told apart by their number of arguments.
    switch (count) {
    case 0: {
        if (!demo_table) {
            demo_complaint("!Demos not initialized.");
            return;
        }
        int index = choose_demo();
        if (index < 0)
            return;
        printf("%s %.2f\n", demo_name(index), get_time());
        fflush(stdout);
        run_demo(index);
        return;
    }
    case 1:
        run_demo(word1_int);
        return;
    case 2: {
        // "demo show 3" schedules "read show3.qvs". It needs no table and leaves the pending timed
        // commands alone.
        std::string line = std::string("read ") + word1 + std::to_string(word2_int) + ".qvs";
        schedule_demo_line(line.c_str());
        return;
    }
    case 3:
    case 4:
        if (!is_abbrev(word1, "prob"))
            return;
        // Without a name the demo gets a single blank. A weight of 0 keeps the demo out of the
        // draws.
        if (!set_demo_weight(word2_int, word3_real, count == 4 ? word4 : " "))
            demo_complaint("!No demo with that number.");
        return;
    default:
        demo_complaint("!Wrong number of arguments.");
    }
}

// ---- mild interrupts ----

static char interrupt_base_name[INTERRUPT_BASE_LIMIT + 1] = "qv-int.qvs";
// Kept from 0 to 99, so it fills exactly two digits of the script name. A NUMBER of -123 gives 23.
static int interrupt_number = 0;
static bool interrupt_busy = false;

void (*stop_relaxation_hook)() = nullptr;
void (*stop_parameter_animation_hook)() = nullptr;

void cmd_minterrupt(int print, const char* word1, int word2_int, int count)
{
    if (count < 1) {
        snprintf(interrupt_base_name, sizeof interrupt_base_name, "%s", "qv-int.qvs");
        interrupt_number = 0;
    } else {
        size_t length = strnlen(word1, INTERRUPT_BASE_LIMIT);  // longer names are cut
        memcpy(interrupt_base_name, word1, length);
        interrupt_base_name[length] = '\0';
        // The magnitude first: the most negative int has none.
        interrupt_number = count >= 2 ? (int)(((long long)word2_int < 0 ? -(long long)word2_int
                                                                          : (long long)word2_int) %
                                              100)
                                      : 0;
    }
    if (print)
        print_message("File: `%s', number = %d.\n", interrupt_base_name, interrupt_number);
}

void interrupt_script_name(char* buffer, int size)
{
    // The defaults give "qv-int.qvs00". At most 17 characters, two digits and the end mark need 20
    // bytes.
    snprintf(buffer, (size_t)size, "%s%02d", interrupt_base_name, interrupt_number);
}

static void stop_ongoing_work()
{
    if (stop_relaxation_hook)
        stop_relaxation_hook();
    if (stop_parameter_animation_hook)
        stop_parameter_animation_hook();
    keep_going = 0;
    params.dirty = 0;
}

void mild_interrupt_hup()
{
    // A hang-up that is served while an interrupt script runs is dropped, not kept for later;
    // otherwise scripts could start inside one another.
    if (interrupt_busy)
        return;
    print_message_text("\n\n*** Caught HUP, ");
    char name[INTERRUPT_BASE_LIMIT + 8];
    interrupt_script_name(name, sizeof name);
    if (FILE* file = fopen(name, "r")) {
        // Removed before it runs (the open file still reads): a script that
        // ends the program must not stay to run again at the next hang-up.
        unlink(name);
        interrupt_busy = true;
        print_message("(<%s), ", name);
        // It runs even after an earlier interrupt stopped the scripts; that
        // stop holds again afterwards.
        int saved_keep_going = keep_going;
        keep_going = 1;
        run_open_script(file, name);
        keep_going = saved_keep_going;
        // The next hang-up looks for the following file, and after 99 comes 0. The step is taken
        // after the script, so a number the script sets with minterrupt is raised by one as well.
        interrupt_number = (interrupt_number + 1) % 100;
        interrupt_busy = false;
    } else
        stop_ongoing_work();
    print_message_text("interrupting mildly...\n\n");
}

void mild_interrupt_usr2()
{
    print_message_text("\n\n*** Caught USR2, (terminate) ");
    stop_ongoing_work();
    print_message_text("interrupting mildly...\n\n");
}

// ---- signals ----

static volatile sig_atomic_t hup_arrived = 0;
static volatile sig_atomic_t usr2_arrived = 0;
static int wake_pipe[2] = {-1, -1};

static void mark_signal(int number)
{
    // The signal can land between a failed call and the test of its errno, and write may change
    // errno.
    int saved = errno;
    if (number == SIGHUP)
        hup_arrived = 1;
    else
        usr2_arrived = 1;
    // The flag is set before the byte is written, so whoever wakes up finds it.
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe is awake already
        (void)ignored;
    }
    errno = saved;
}

void install_mild_interrupt_signals()
{
    // The pipe is made once. If that fails, the flags still work, but a wait has no descriptor to
    // wake it.
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0)
        for (int end : wake_pipe) {
            // Non-blocking at both ends: the handler must not hang on a full pipe, and the
            // draining loop ends when the pipe is empty. Close-on-exec keeps the pipe out of
            // programs started later.
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    struct sigaction action {};
    action.sa_handler = mark_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns to serve it
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
}

int mild_interrupt_fd()
{
    return wake_pipe[0];
}

static void drain_wake_pipe()
{
    if (wake_pipe[0] < 0)
        return;
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void service_mild_interrupt_wakeup()
{
    // service_mild_interrupt returns before draining when no flag is set. A signal served just
    // after its drain leaves a byte behind, and without this drain that byte would wake the wait
    // again and again.
    drain_wake_pipe();
    service_mild_interrupt();
}

void service_mild_interrupt()
{
    if (!hup_arrived && !usr2_arrived)
        return;
    drain_wake_pipe();
    // Each flag is cleared before its action runs, so a signal that comes
    // during the action is served afterwards.
    if (usr2_arrived) {
        usr2_arrived = 0;
        mild_interrupt_usr2();
    }
    // With both signals pending, the work is stopped first; the script then still runs, and
    // keep_going is 0 again after it.
    if (hup_arrived) {
        hup_arrived = 0;
        mild_interrupt_hup();
    }
}

static void interrupt_timer(int)
{
    service_mild_interrupt();
    // A GLUT timer fires once, so it is set anew, after the action, and calls do not pile up
    // behind a long script.
    glutTimerFunc(100, interrupt_timer, 0);
}

void start_mild_interrupt_timer()
{
    static bool started = false;
    // started stays false while there are no graphics, so a later call can still start the timer.
    // A second chain of timers is prevented.
    if (started || !graphics_up())
        return;
    started = true;
    glutTimerFunc(100, interrupt_timer, 0);
}

// ---- handlers ----

// demo Ndemos N [LAG] | TestP N | probs | closewin | iconifywin
//   | [NUMBER] | BASE NUMBER | prob NUMBER WEIGHT [NAME]
void cmd_demo(CommandWords& w)
{
    // For "demo prob 2 0.5 NAME" the number is ints[1], the weight doubles[2] and the name
    // words[4]. Missing words read as 0 or empty text because the tokeniser clears the record
    // first.
    cmd_demo(w.ints[0], w.words[1], w.ints[1], w.ints[2], w.words[4], w.count, w.doubles[2]);
}

// minterrupt [BASE [NUMBER]]
void cmd_minterrupt(CommandWords& w)
{
    cmd_minterrupt(1, w.words[1], w.ints[1], w.count);
}

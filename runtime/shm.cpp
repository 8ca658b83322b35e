// The parent/child pair of "-shm" and the `shm` command. One 1024-byte block
// of shared memory and one process-shared semaphore, both mapped before the
// fork; every access to the block holds the semaphore, no command runs
// while it is held.
#include "runtime/shm.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/speech.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

#include <GL/freeglut.h>

// Splits the program into a parent that reads standard input and a child that runs the commands,
// joined by one shared block. shm_start creates the block, forks and returns in the child, while
// the parent stays in run_relay until input ends, a quit line comes or the child is gone. The
// parent sorts its lines and stores the usable ones as a slot command, a value or an identify
// request. shm_child_poll empties the slots under the lock and runs the texts after releasing it.
// Either side announces its end by writing the shared quit code. Direct mode runs standard-input
// lines without the block.
void (*shm_display_hook)() = nullptr;

namespace {

// Must be at least SHM_SLOT_SIZE, since the child copies a slot's text into a buffer of this size.
constexpr size_t SLOT_TEXT_SIZE = 108;
constexpr size_t LINE_KEPT = 4096;  // of a longer line: too long anyway
constexpr int PARENT_WAIT_MS = 100;        // how often a waiting parent looks at the block

// Ordinary memory: after the fork each process has its own copy, and only what `block` and
// `semaphore` point to is shared. The two codes agree on both sides because they are drawn before
// the fork.
struct ShmState {
    unsigned char* block = nullptr;
    sem_t* semaphore = nullptr;
    double quit_code = 0, status_code = 0;
    pid_t child_pid = -1;  // in the parent
    bool partner_quit = false;
    bool closed = false;   // this side has announced its end
    char slot_texts[SHM_SLOT_COUNT][SLOT_TEXT_SIZE];
    bool polling = false;  // a slot's command that polls again must not reuse the texts
    long poll_count = 0;
    // Far enough in the past that the first poll is due at once; INT64_MIN itself would overflow
    // in the subtraction from the present time.
    int64_t last_poll_ms = INT64_MIN / 2;
    // Matches the frequency below: 1000 / 67 is 14.9, rounded to 15.
    int poll_interval_ms = 15;
    int poll_frequency = 67;
    int poll_durations[SHM_DURATION_COUNT] = {};
    long polls_at_info = 0;
    double info_time = -1;  // of the previous `shm info`; -1: the program's start
    int update_policy = 0;
    int direct_mode = 0;
} shm;

// A signal can interrupt the wait, so it is repeated on EINTR. The semaphore is not recursive:
// locking again in the same process before unlock_block would wait forever.
void lock_block()
{
    while (sem_wait(shm.semaphore) != 0 && errno == EINTR) {
    }
}

void unlock_block()
{
    sem_post(shm.semaphore);
}

double block_double(size_t offset)
{
    // Copied bytewise, so the offset needs no alignment for a double.
    double value;
    memcpy(&value, shm.block + offset, sizeof value);
    return value;
}

void set_block_double(size_t offset, double value)
{
    memcpy(shm.block + offset, &value, sizeof value);
}

unsigned char* slot_address(int slot)
{
    return shm.block + SHM_SLOTS + slot * SHM_SLOT_SIZE;
}

// A page of anonymous memory both processes of the fork share; exits with
// status 1 when it cannot be had.
void* map_shared(size_t size)
{
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        perror("In mmap()");
        std::exit(1);
    }
    return address;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// What follows a value's name: blanks with at most one "=" among them (at
// least one of the two), a number, blanks.
bool read_value_text(const char* p, const char* end, double* value)
{
    // " = 2.5" and " 2.5" give 2.5. In "par02.5" the number follows the name directly, so nothing
    // was skipped and the text is refused.
    const char* q = p;
    while (q < end && is_blank(*q))
        ++q;
    if (q < end && *q == '=')
        for (++q; q < end && is_blank(*q); ++q) {
        }
    if (q == p)
        return false;
    // std::from_chars takes no leading plus sign, so it is stepped over here. With "+-3" it stays
    // in place and the conversion fails, instead of reading -3.
    if (q < end && *q == '+' && q + 1 < end && q[1] != '-')
        ++q;
    auto [rest, error] = std::from_chars(q, end, *value);
    if (error != std::errc())
        return false;
    while (rest < end && is_blank(*rest))
        ++rest;
    // Text after the number makes the line invalid, and so do infinity and NaN, which from_chars
    // accepts.
    return rest == end && std::isfinite(*value);
}

// The position of a mark is its slot number: "/" is 0, "|" is 1 and "@" is 4. SHM_SLOT_COUNT must
// cover all of them.
constexpr const char slot_marks[] = "/|$#@";

}  // namespace

// ---- the parent's lines ----

void strip_line_end(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

// Looks at the text alone and touches no shared state. What fits no form keeps the kind `ignored`,
// including a known name with a malformed number.
ShmLine classify_shm_line(const std::string& line)
{
    ShmLine result{ShmLineKind::ignored};
    if (line.size() > SHM_LINE_LIMIT) {
        result.kind = ShmLineKind::too_long;
        return result;
    }
    if (line.empty())
        return result;
    // The first character is tested for NUL because strchr would find the string's own terminator
    // and give a slot past the last mark.
    if (const char* mark = line[0] ? strchr(slot_marks, line[0]) : nullptr) {
        result.kind = ShmLineKind::command;
        result.slot = (int)(mark - slot_marks);
        result.quit = line.compare(1, std::string::npos, "quit") == 0;
        return result;
    }
    if (line[0] == '?') {
        result.kind = ShmLineKind::identify;
        return result;
    }
    // Index 0 to 9 is par0 to par9, 10 is scale and 11 is cyl-rad, the same order in which
    // shm_write_parameters fills the block.
    int index = -1;
    size_t name_length = 0;
    if (line.starts_with("par") && line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
        index = line[3] - '0';
        name_length = 4;
    } else if (line.starts_with("scale")) {
        index = 10;
        name_length = 5;
    } else if (line.starts_with("cyl-rad")) {
        index = 11;
        name_length = 7;
    }
    if (index >= 0 &&
        read_value_text(line.data() + name_length, line.data() + line.size(), &result.value)) {
        result.kind = ShmLineKind::value;
        result.index = index;
    }
    return result;
}

// The result is true for a quit command alone, and that command is still placed in its slot first.
bool shm_relay_line(std::string line)
{
    ShmLine what = classify_shm_line(line);
    switch (what.kind) {
    case ShmLineKind::too_long:
        print_error("!Input line too long.");
        return false;
    case ShmLineKind::ignored:
        print_error("!ignored line `%s'", line.c_str());
        return false;
    case ShmLineKind::command: {
        // Whatever the mark was, the stored text starts with "/", the sign of an unread command
        // that shm_child_poll looks for and clears.
        line[0] = '/';
        lock_block();
        // An unread command of the slot is overwritten.
        unsigned char* slot = slot_address(what.slot);
        memset(slot, 0, SHM_SLOT_SIZE);
        // The terminating NUL goes along, so SHM_LINE_LIMIT + 1 must not exceed SHM_SLOT_SIZE;
        // classify_shm_line has already turned longer lines away.
        memcpy(slot, line.c_str(), line.size() + 1);
        unlock_block();
        return what.quit;
    }
    case ShmLineKind::identify:
        lock_block();
        // The request is the status code itself in the agreed place; the child sets it back to 0
        // when it has seen it.
        set_block_double(SHM_PARENT_ASKS, shm.status_code);
        unlock_block();
        return false;
    case ShmLineKind::value:
        lock_block();
        set_block_double(SHM_VALUES + what.index * sizeof(double), what.value);
        unlock_block();
        return false;
    }
    return false;
}

// ---- the parent ----

namespace {

// After each line and while waiting for one: true once the child has quit
// (its quit marker, or the process gone without one). Answers the child's
// identify request.
bool parent_sees_child_quit()
{
    bool identify = false;
    lock_block();
    if (block_double(SHM_QUIT_MARKER) == shm.quit_code)
        shm.partner_quit = true;
    if (block_double(SHM_CHILD_ASKS) == shm.status_code) {
        set_block_double(SHM_CHILD_ASKS, 0);
        identify = true;
    }
    unlock_block();
    // Speaking waits until the lock is released, so the child is not held up by it.
    if (identify)
        speak_in_background("Trinoids", "this is parent Quorvane");
    // WNOHANG keeps this from blocking. Once the child is reaped its pid is dropped, otherwise
    // run_relay would wait for a process that no longer exists.
    if (!shm.partner_quit && shm.child_pid > 0 && waitpid(shm.child_pid, nullptr, WNOHANG) == shm.child_pid) {
        shm.child_pid = -1;
        shm.partner_quit = true;
    }
    return shm.partner_quit;
}

enum class ParentRead { line, end, child_quit };

// One whole line of standard input with its line end; a waiting parent
// notices the child's end and identify requests.
ParentRead parent_read_line(std::string& line, bool* too_long)
{
    // Static because one read may bring several lines; what follows the first newline is kept for
    // the next calls.
    static char buffer[4096];
    static ssize_t filled = 0, next = 0;
    line.clear();
    *too_long = false;
    bool any = false;
    for (;;) {
        // Buffered characters are used up before poll is asked, which knows nothing of them and
        // could report no input while whole lines are waiting here.
        while (next < filled) {
            char c = buffer[next++];
            if (c == '\n')
                return ParentRead::line;
            any = true;
            if (line.size() < LINE_KEPT)
                line += c;
            else
                *too_long = true;
        }
        struct pollfd input = {0, POLLIN, 0};
        int ready = poll(&input, 1, PARENT_WAIT_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout with no input is the moment to look at the block, so the child's end is
        // noticed within about 100 ms even when nobody types.
        if (ready == 0) {
            if (parent_sees_child_quit())
                return ParentRead::child_quit;
            continue;
        }
        filled = read(0, buffer, sizeof buffer);
        next = 0;
        if (filled < 0 && errno == EINTR) {
            filled = 0;
            continue;
        }
        if (filled <= 0) {
            filled = 0;
            // Input that ends without a newline still yields its last line; the next call then
            // reports the end.
            return any ? ParentRead::line : ParentRead::end;
        }
    }
}

[[noreturn]] void run_relay()
{
    print_message_text("parent Quorvane (without graphics) reporting...\n");
    std::string line;
    for (;;) {
        bool too_long;
        // The end of input ends the relay as "/quit" does, sending nothing.
        if (parent_read_line(line, &too_long) != ParentRead::line)
            break;
        strip_line_end(line);
        if (too_long)
            line.resize(SHM_LINE_LIMIT + 1);  // still too long, and no more kept
        bool last = shm_relay_line(line);
        // The line is relayed before the child is checked, and the check runs even after a quit
        // line, so a last identify request is still answered.
        if (parent_sees_child_quit() || last)
            break;
    }
    // The quit marker has to be written before the wait below: the child leaves when a poll finds
    // it, and without it the wait might not end.
    shm_notify_quit(false);
    // The pair ends together: whoever waits for this process sees both ended.
    if (shm.child_pid > 0)
        while (waitpid(shm.child_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    fflush(stdout);
    std::exit(102);
}

}  // namespace

// Must run before the fork, since anonymous shared memory reaches the other process by inheritance
// alone. The mapping starts zero-filled, so no slot looks unread.
void shm_create_block()
{
    shm.quit_code = rand_uniform();
    shm.status_code = rand_uniform();
    print_message("quit code is %f, status code is %f\n", shm.quit_code, shm.status_code);
    memset(shm.slot_texts, 0, sizeof shm.slot_texts);
    shm.semaphore = (sem_t*)map_shared(sizeof(sem_t));
    // The first 1 shares the semaphore between processes, the second makes it start free.
    if (sem_init(shm.semaphore, 1, 1) != 0) {
        perror("In sem_init()");
        std::exit(1);
    }
    shm.block = (unsigned char*)map_shared(SHM_BLOCK_SIZE);
    print_message("Shared memory segment allocated correctly (%d bytes).\n", (int)SHM_BLOCK_SIZE);
    shm.partner_quit = shm.closed = false;
}

// Returns in the child alone; the parent ends inside run_relay.
void shm_start()
{
    shm_create_block();
    // What is buffered would otherwise be written twice, once by each process.
    fflush(stdout);
    fflush(stderr);
    if (log_file)
        fflush(log_file);
    pid_t pid = fork();
    if (pid < 0) {
        perror("In fork()");
        std::exit(1);
    }
    if (pid == 0) {
        shm_child = 1;
        // Standard input is the parent's: the child reads nothing from it.
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
        return;
    }
    shm_child = 0;
    shm.child_pid = pid;
    run_relay();
}

unsigned char* shm_block_address()
{
    return shm.block;
}

double shm_quit_code()
{
    return shm.quit_code;
}

double shm_status_code()
{
    return shm.status_code;
}

// ---- the child ----

void shm_child_poll()
{
    // A command run from a slot may itself be `shm update`. The flag turns that inner poll away,
    // which would otherwise overwrite the text being executed.
    if (!shm.block || shm.polling)
        return;
    int64_t now = get_elapsed_ms();
    // Calls that come early do nothing: at 15 ms, a call 10 ms after the last poll returns here.
    if (now - shm.last_poll_ms < shm.poll_interval_ms)
        return;
    shm.last_poll_ms = now;
    ++shm.poll_count;
    double start = get_time();

    bool quit = false, identify = false, taken[SHM_SLOT_COUNT] = {};
    lock_block();
    if (block_double(SHM_QUIT_MARKER) == shm.quit_code)
        quit = shm.partner_quit = true;
    if (block_double(SHM_PARENT_ASKS) == shm.status_code) {
        set_block_double(SHM_PARENT_ASKS, 0);
        identify = true;
    }
    for (int k = 0; k < SHM_SLOT_COUNT; ++k) {
        unsigned char* slot = slot_address(k);
        if (slot[0] != '/')
            continue;
        // Clearing the mark frees the slot for the parent, so the text is copied out under the
        // same lock.
        slot[0] = 0;
        // Skips the mark and copies the rest of the slot; the NUL set next ends the text whatever
        // the slot held.
        memcpy(shm.slot_texts[k], slot + 1, SHM_SLOT_SIZE - 1);
        shm.slot_texts[k][SHM_SLOT_SIZE - 1] = '\0';
        taken[k] = true;
    }
    unlock_block();

    shm.polling = true;
    // Commands run in slot order, not in order of arrival: a line for slot 0 goes before one for
    // slot 3 taken in the same poll.
    for (int k = 0; k < SHM_SLOT_COUNT; ++k)
        if (taken[k]) {
            undo_armed = 1;  // a line from outside, as a typed one
            execute_command_line(shm.slot_texts[k]);
        }
    shm.polling = false;
    // Tested after the commands, so those taken together with the quit marker still run before the
    // exit.
    if (quit)
        exit_program();
    if (identify)
        speak_in_background("Zarvox", "this is child Quorvane");
    // A ring of the latest durations in milliseconds, including the time the commands took;
    // shm_notify_quit prints it at the child's end.
    shm.poll_durations[shm.poll_count % SHM_DURATION_COUNT] = (int)((get_time() - start) * 1000);
}

void shm_write_parameters()
{
    if (!shm.block)
        return;
    // The order is fixed by the indices of classify_shm_line; a changed order here would put
    // values under the wrong names.
    const double values[12] = {params.par0, params.par1, params.par2, params.par3,
                               params.par4, params.par5, params.par6, params.par7,
                               params.par8, params.par9, params.scale, params.cyl_rad};
    lock_block();
    memcpy(shm.block + SHM_VALUES, values, sizeof values);
    unlock_block();
}

void shm_notify_quit(bool is_child)
{
    if (!shm.block || shm.closed)
        return;
    // Set at once so that a second call does nothing. If the partner has already quit, no marker
    // is written, as no one is left to read it.
    shm.closed = true;
    if (!shm.partner_quit) {
        print_message_text(is_child ? "child Quorvane notifying parent Quorvane to quit\n"
                                    : "parent Quorvane notifying child Quorvane to quit\n");
        lock_block();
        set_block_double(SHM_QUIT_MARKER, shm.quit_code);
        unlock_block();
    }
    if (!is_child) {
        print_message_text("\n\nparent Quorvane closing...\n");
        return;
    }
    print_message_text("\n\nchild Quorvane closing...\n");
    std::string durations;
    for (int duration : shm.poll_durations)
        durations += std::to_string(duration) + " ";
    durations += "\n";
    print_message_text(durations.c_str());
}

static int timer_interval_ms()
{
    // An interval of 0 means unlimited polling; at least 1 ms keeps the loop and the timer from
    // spinning.
    return std::max(shm.poll_interval_ms, 1);
}

// Does not return by itself: the way out is exit_program, called by a poll that finds the parent's
// quit marker, or a command that ends the program.
void shm_child_loop()
{
    for (;;) {
        service_mild_interrupt();
        shm_child_poll();
        usleep(1000 * timer_interval_ms());
    }
}

static void poll_timer(int)
{
    shm_child_poll();
    // A GLUT timer fires once, so each call has to arm the next one.
    glutTimerFunc((unsigned)timer_interval_ms(), poll_timer, 0);
}

void shm_start_poll_timer()
{
    if (graphics_up() && shm.block)
        glutTimerFunc((unsigned)timer_interval_ms(), poll_timer, 0);
}

void shm_set_frequency(int hertz)
{
    // Zero or less lifts the limit and leaves poll_frequency at its last value. Otherwise the
    // interval is rounded to whole milliseconds: 30 gives 33.
    if (hertz <= 0) {
        shm.poll_interval_ms = 0;
        return;
    }
    shm.poll_frequency = hertz;
    shm.poll_interval_ms = round_to_int(1000.0 / hertz);
}

int shm_poll_interval_ms()
{
    return shm.poll_interval_ms;
}

// ---- the command ----

// Standard-input lines run at once until `shm close` or the end of input.
static void run_direct_mode()
{
    shm.direct_mode = 1;
    int lines = 0;
    double last_draw = get_time();
    std::string line;
    // `shm close` arrives as one of these lines and clears the flag, so the loop ends after that
    // line has run.
    while (shm.direct_mode) {
        bool too_long;
        if (!read_stdin_line(line, LINE_KEPT, &too_long))
            break;
        strip_line_end(line);  // a carriage return is no character of the line
        if (too_long || line.size() > SHM_DIRECT_LINE_LIMIT) {
            print_error("!Input line too long.");
            continue;
        }
        if (params.Debug)
            print_message("%s\t", line.c_str());
        ++lines;
        undo_armed = 1;
        execute_command_line(line.data());
        // Limits drawing to about 30 times a second during a burst of lines. The test follows an
        // executed line, so nothing is drawn while waiting for input.
        if (get_time() - last_draw > 0.033333 && shm_display_hook) {
            shm_display_hook();
            last_draw = get_time();
        }
    }
    shm.direct_mode = 0;
    print_message("%d messages\n", lines);
}

static void print_frequency()
{
    print_message_text("update frequency ");
    if (shm.poll_interval_ms > 0)
        print_message("limited to approximately %dHz", shm.poll_frequency);
    else
        print_message_text("not limited");
    print_message(" (minimum update interval %dms)\n", shm.poll_interval_ms);
}

static void print_poll_rate()
{
    double now = get_time();
    // The first report counts from the program's start, later ones from the previous report: 300
    // reads in 20 seconds give 15.0 per second.
    double since = shm.info_time < 0 ? program_start_time : shm.info_time;
    double elapsed = now - since;
    // Keeps the division below from meeting zero; the reference point then stays as it was.
    if (elapsed <= 0)
        return;
    long reads = shm.poll_count - shm.polls_at_info;
    char duration[64];
    duration_text(duration, sizeof duration, elapsed);
    print_message("%d reads in %s (%.1f per second)\n", (int)reads, duration, reads / elapsed);
    shm.info_time = now;
    shm.polls_at_info = shm.poll_count;
}

// Order picks abbreviations: "p" is ppppopen, "po" policy.
static constexpr const char* shm_options[] = {"ppppopen", "write",  "close",     "update",
                                              "policy",   "status", "frequency", "info"};

// shm|osc ppppopen|write|close|update|policy [N]|status|frequency [N]|info
void cmd_shm(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    int option = -1;
    // Stops at the first match, so an abbreviation that fits several options goes to the earliest
    // in the list.
    for (int k = 0; k < (int)std::size(shm_options) && option < 0; ++k)
        if (is_abbrev(w.words[1], shm_options[k]))
            option = k;
    switch (option) {
    case 0:
        run_direct_mode();
        break;
    case 1:
        if (shm_child)
            shm_write_parameters();
        break;
    case 2:
        shm.direct_mode = 0;
        break;
    case 3:
        if (shm_child)
            shm_child_poll();
        break;
    case 4:
        if (w.count >= 2)
            shm.update_policy = w.ints[1];
        print_message_text("shared memory update policy: ");
        print_message_text("explicit ");
        // Bit 0 decides about "draw": policies 1 and 3 show it, 2 does not.
        if (shm.update_policy & 1)
            print_message_text("draw ");
        print_message_text("\n");
        break;
    case 5:
        if (shm_child && shm.block) {
            lock_block();
            // Leaves a request for the parent, which clears it and speaks its answer when it next
            // looks at the block.
            set_block_double(SHM_CHILD_ASKS, shm.status_code);
            unlock_block();
        }
        break;
    case 6:
        if (w.count >= 2)
            shm_set_frequency(w.ints[1]);
        print_frequency();
        break;
    case 7:
        print_poll_rate();
        break;
    default:
        print_error("!unknown option `%s'", w.words[1]);
    }
}

// The parent/child pair of "-shm": the parent, without graphics, relays the
// lines of its standard input to the graphical child through a block of
// shared memory; the child polls the block. Also the `shm` command.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t SHM_BLOCK_SIZE = 1024;
constexpr size_t SHM_LINE_LIMIT = 96;          // a parent's input line
constexpr size_t SHM_DIRECT_LINE_LIMIT = 119;  // a line of `shm ppppopen`
constexpr int SHM_SLOT_COUNT = 5;              // A to E
constexpr size_t SHM_SLOT_SIZE = 100;
constexpr int SHM_DURATION_COUNT = 108;

// Byte offsets in the block.
constexpr size_t SHM_VALUES = 0;         // par0 .. par9, scale, cyl-rad: 12 doubles
constexpr size_t SHM_QUIT_MARKER = 160;  // the quit code once a side has quit
constexpr size_t SHM_CHILD_ASKS = 168;   // the status code: the child asks the parent to identify
constexpr size_t SHM_PARENT_ASKS = 176;  // the status code: the parent asks the child
constexpr size_t SHM_SLOTS = 500;        // slot A; B to E follow, SHM_SLOT_SIZE apart

// Forks into the pair; returns only in the child (`shm_child` set). The
// parent relays its standard input and ends with status 102.
void shm_start();
// The block and its semaphore with fresh codes, without forking (shm_start's
// first half); exits with status 1 when either cannot be made.
void shm_create_block();
// The block, or none before shm_start.
unsigned char* shm_block_address();
double shm_quit_code();
double shm_status_code();

// The child's poll: at most once per minimum interval, runs the commands
// waiting in the slots, answers an identify request and ends the program on
// the quit marker. Nothing without a block.
void shm_child_poll();
// par0..par9, scale and cyl-rad into the block's first twelve doubles.
void shm_write_parameters();
// Announces this side's end to the other unless that one has quit, then
// prints the closing lines.
void shm_notify_quit(bool is_child);
// The child's loop without graphics: polls, sleeping the poll interval
// between polls, until the quit marker ends the program.
[[noreturn]] void shm_child_loop();
// Under GLUT's own loop: polls from a timer at the minimum interval.
void shm_start_poll_timer();

// The poll frequency in hertz; 0 or less removes the limit.
void shm_set_frequency(int hertz);
int shm_poll_interval_ms();

// Draws the current frame for `shm ppppopen`; start-up sets it.
extern void (*shm_display_hook)();

// ---- the parent's input lines ----

enum class ShmLineKind : unsigned char { command, identify, value, ignored, too_long };
struct ShmLine {
    ShmLineKind kind;
    int slot = 0;        // command: 0 (A) to 4 (E)
    bool quit = false;   // command: the line reads "/quit" once its first character is "/"
    int index = 0;       // value: 0..9 for par0..par9, 10 scale, 11 cyl-rad
    double value = 0;
};
// A line without its line end: "/", "|", "$", "#" or "@" first is a command
// for slot A to E; "?" first an identify request; NAME [=] NUMBER, with blanks
// around at most one "=", a value line.
ShmLine classify_shm_line(const std::string& line);
// Removes trailing carriage returns and line feeds.
void strip_line_end(std::string& line);
// What the relay does with one line (without its line end): true when it
// was the last one ("/quit").
bool shm_relay_line(std::string line);

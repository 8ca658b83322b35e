// The demo sequencer of unattended shows, its exhibit log, and the mild
// interrupts that the hang-up and user-2 signals carry.
#pragma once

// One demo of the table.
struct DemoEntry {
    double weight;   // 1 when the table is made; 0 never chosen
    int lag;         // above 0: waits this many further choices
    int call_stamp;  // the call counter when last chosen
    int called;      // times chosen
    char* name;      // owned; none until set
};

// The table's demos (0 before `demo Ndemos`) and the lag a chosen demo waits.
int demo_count();
int demo_lag();
const DemoEntry* demo_entry(int index);  // null outside the table

// Makes a table of count demos of weight 1 (count >= 1); false when there is
// no memory for it. The lag is not limited here.
bool make_demo_table(int count, int lag);
bool set_demo_weight(int index, double weight, const char* name);

// The next demo, drawn by weight among those the lag leaves free: 0 when the
// table is empty, -1 (after "!no demo can be chosen") when no free demo has a
// positive weight; then nothing is counted.
int choose_demo();

// The start (start != 0) or the end of the exhibit log.
void write_exhibit_log(int start);

// demo Ndemos N [LAG] | TestP N | probs | closewin | iconifywin
//   | [NUMBER] | BASE NUMBER | prob NUMBER WEIGHT [NAME]
void cmd_demo(int word1_int, const char* word1, int word2_int, int word3_int, const char* word4,
              int count, double word3_real);
void close_panel_windows(int destroy);

// What closing the panel windows asks of the floors above: hide the control
// panel drawn inside the view, then close or iconify the control-panel and
// command windows and make the view current (the interface sets it).
extern void (*hide_in_view_panel_hook)();
extern void (*close_control_windows_hook)(int destroy);

// ---- mild interrupts ----

constexpr int INTERRUPT_BASE_LIMIT = 17;  // characters of the interrupt script's base name

// No words: the defaults ("qv-int.qvs", number 0); print reports the result.
void cmd_minterrupt(int print, const char* word1, int word2_int, int count);
// The interrupt script the next hang-up runs, when it is in the current folder.
void interrupt_script_name(char* buffer, int size);

void mild_interrupt_hup();
void mild_interrupt_usr2();

// Connects SIGHUP and SIGUSR2 (without SA_RESTART, so a blocking read is
// interrupted). The handler only marks the signal; its action runs on the
// main thread at the next service_mild_interrupt.
void install_mild_interrupt_signals();
// Runs the action of every signal that arrived since the last call. Called by
// the standard-input loop, between script lines and loop trials, and every
// 0.1 seconds from a GLUT timer; cheap when nothing arrived.
void service_mild_interrupt();
// A descriptor that becomes readable when a signal arrives (-1 before the
// signals are connected), so a wait for input can wake up for it.
int mild_interrupt_fd();
// Empties that descriptor and serves what arrived.
void service_mild_interrupt_wakeup();
// With graphics: a GLUT timer that serves the interrupts every 0.1 seconds
// while the program sits in GLUT's event loop.
void start_mild_interrupt_timer();

// Stopping ongoing work also stops what the floors above run: relaxation
// and parameter animation (their owners set these; null while unbuilt).
extern void (*stop_relaxation_hook)();
extern void (*stop_parameter_animation_hook)();

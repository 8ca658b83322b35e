// What the bfacf command keeps while the engine runs: the shortest knot
// seen, a window of recent lengths and the file of recombination site counts.
#pragma once

struct LatticeEdge;

// ---- search for short conformations ----
extern int bfacf_search;           // on while searching
extern int bfacf_best_steps;       // beads of the knot saved in slot "min"
extern int bfacf_min_length;       // shortest engine length seen while searching
extern int bfacf_target;           // target length of the search
extern char* bfacf_search_command;  // run when a new minimum is saved; none at start
constexpr int BFACF_NO_CANDIDATE = 2000000000;

// After the written-back link is shorter than the best saved one (at least
// 4 beads, 6 for sticks): saves it as "min" and says so.
void bfacf_search_check();
void bfacf_stick_check();

// ---- length window ----
// One engine length per batch into the ring; nothing without a window.
void bfacf_length_window_store(int length);
// The length option: window N, average, saverage, show.
void bfacf_length_window(const char* word, int n);

// ---- recombination record ----
extern int recombo_record_min, recombo_record_max;  // 0 and 108 at start
constexpr int RECOMBO_RECORD_LIMIT = 16008;
bool recombo_record_is_open();
// Scan callback: counts one site pair by its arc separation.
void recombo_record_values(const LatticeEdge* ep1, const LatticeEdge* ep2);
void recombo_record_open(const char* name);
void recombo_record_close();
void recombo_record_write(const char* identifier);  // null: "thing N"
// The range word: count is the number of words after "bfacf".
void recombo_record_range(int count, int a, int b);
// The recombo stats sub-option. count as above; word is the one after
// "stats", next the one after it (either may be empty), a and b the
// numbers after word.
void recombo_stats_option(int count, const char* word, const char* next, int a, int b);
// The counters and histogram, for tests.
void recombo_record_counts(int* below, int* within, int* above);
int recombo_record_histogram(int d);  // -1 outside the histogram

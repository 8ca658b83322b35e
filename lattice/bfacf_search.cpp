// The search for short conformations, the window of recent engine lengths
// and the recombination record file.
#include "lattice/bfacf_search.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/recording.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/recombination.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

int bfacf_search = 0;
// Lower is better: save_candidate refuses a bead count that is not strictly under this value, so
// an equal length is not saved twice.
int bfacf_best_steps = BFACF_NO_CANDIDATE;
int bfacf_min_length = BFACF_NO_CANDIDATE;
int bfacf_target = 0;
char* bfacf_search_command = nullptr;

// ---- search ----

// True when a link of n beads (at least `least`) beat the best one and was
// saved as "min".
static bool save_candidate(int least)
{
    int n = nbeads;
    if (n < least || n >= bfacf_best_steps)
        return false;
    bfacf_best_steps = n;
    // The target stays at least two below the best. With target 30, a candidate of 30 moves it to
    // 28; a target already at 24 stays there.
    if (n - 2 < bfacf_target)
        bfacf_target = n - 2;
    memory_save("min");
    return true;
}

void bfacf_search_check()
{
    if (!save_candidate(4))
        return;
    print_message("Found min step candidate with %d steps, saving to |min (minimum possible is %d, target is %d).\n",
                  bfacf_best_steps, bfacf_min_length, bfacf_target);
    if (bfacf_search_command) {
        // The user's text stays text: it is joined into a line, never a format.
        char line[1200];
        // The bead and component counts follow the user's text as two trailing arguments, so the
        // command can tell which candidate was just saved.
        snprintf(line, sizeof line, "%s %d %d", bfacf_search_command, nbeads, ncomps);
        execute_command_text(line);
    }
}

// Works on the same bfacf_best_steps, bfacf_target and "min" slot as bfacf_search_check, so a best
// value left by one check also bounds the other. It needs at least 6 beads and does not run
// bfacf_search_command.
void bfacf_stick_check()
{
    if (!save_candidate(6))
        return;
    print_message("Found min stick candidate with %d sticks, saving to |min (minimum possible is %d, target is %d).\n",
                  bfacf_best_steps, bfacf_min_length, bfacf_target);
}

// ---- length window ----

static int* window_slots = nullptr;
// Zero means no window is allocated; window_slots may be read or written only while this is
// positive.
static int window_size = 0;
static int window_position = 0;

// Ring buffer: once the window is full, each new length overwrites the oldest. With size 3, the
// fourth length lands in slot 0 again. Without a window the call does nothing.
void bfacf_length_window_store(int length)
{
    if (window_size <= 0)
        return;
    window_slots[window_position] = length;
    window_position = (window_position + 1) % window_size;
}

// Divides by the whole window size, and slots not yet filled count as zero: a window of 4 holding
// only 10 and 20 gives 7.5. Without a window it reports an error and leaves *mean untouched.
static bool window_mean(double* mean)
{
    if (window_size <= 0) {
        print_error("!length window not allocated");
        return false;
    }
    double sum = 0;
    for (int k = 0; k < window_size; ++k)
        sum += window_slots[k];
    *mean = sum / window_size;
    return true;
}

constexpr int LENGTH_WINDOW_LIMIT = 50000000;

// length window N | average | saverage | show
void bfacf_length_window(const char* word, int n)
{
    if (!word || !*word)
        return;
    double mean = 0;
    if (is_abbrev(word, "window")) {
        // The old window goes before the new size is checked, so a refused size or a failed
        // allocation leaves no window at all. window_size is set last, after the memory exists,
        // which keeps the store and the mean off a null array.
        free(window_slots);
        window_slots = nullptr;
        window_size = 0;
        window_position = 0;
        if (n < 1 || n > LENGTH_WINDOW_LIMIT) {
            print_error("!Inappropriate length of %d for window size", n);
            return;
        }
        window_slots = (int*)calloc((size_t)n, sizeof(int));
        if (!window_slots) {
            print_error("!failed to get memory!");
            return;
        }
        window_size = n;
        print_message("Length window of size %d allocated\n", n);
    } else if (is_abbrev(word, "average")) {
        if (!window_mean(&mean))
            return;
        print_message("%f\n", mean);
        if (data_file_open)
            record_real_value('M', mean);
    } else if (is_abbrev(word, "saverage")) {
        // The mean is asked for first, so a missing window is reported even when no data file is
        // open.
        if (window_mean(&mean) && data_file_open)
            record_real_value('M', mean);
    } else if (is_abbrev(word, "show")) {
        // Prints at most the first 30 slots in storage order, which is not order of age once the
        // window has wrapped. Without a window only the newline appears.
        int shown = window_size < 30 ? window_size : 30;
        for (int k = 0; k < shown; ++k)
            print_message("%d ", window_slots[k]);
        print_message("\n");
    }
}

// ---- recombination record ----

int recombo_record_min = 0;
int recombo_record_max = 108;
static FILE* record_stream = nullptr;
static char* record_name = nullptr;
// Sites tallied since the last row was written or a file was opened.
static int record_below = 0, record_within = 0, record_above = 0;
static int record_number = 0;
// Always sized for the range in force: remade when the range changes or a
// file opens, so a count never lands outside it.
static std::vector<int> record_histogram;

// One bin per distance with both ends included, so 0 to 108 needs 109 bins. All counts start again
// at zero.
static void remake_histogram()
{
    record_histogram.assign((size_t)(recombo_record_max - recombo_record_min + 1), 0);
}

bool recombo_record_is_open()
{
    return record_stream != nullptr;
}

// Callback for recombo_scan_sites; it tallies whether or not a file is open.
void recombo_record_values(const LatticeEdge* ep1, const LatticeEdge* ep2)
{
    const char* which = !ep1 ? "ep1" : !ep2 ? "ep2" : nullptr;
    if (which) {
        print_error("!recombo_record_values(): %s NULL POINTER!", which);
        fprintf(stderr, " *** recombo_record_values(): %s NULL POINTER!", which);
        return;
    }
    // Before the first file or range change the histogram is still empty, so the first site builds
    // it here.
    if (record_histogram.size() != (size_t)(recombo_record_max - recombo_record_min + 1))
        remake_histogram();
    int d = clk_arc_separation(ep1, ep2);
    // With a range of 5 to 10, distance 4 counts as below, 5 goes to bin 0, 10 to bin 5 and 11
    // counts as above.
    if (d < recombo_record_min) {
        ++record_below;
    } else if (d <= recombo_record_max) {
        ++record_within;
        ++record_histogram[(size_t)(d - recombo_record_min)];
    } else {
        ++record_above;
    }
}

// Needs an open stream. Clearing the pointer is what makes recombo_record_is_open report false and
// prevents a second fclose.
static void close_record_stream()
{
    print_message("closing recombo record file `%s'\n", record_name ? record_name : "");
    fclose(record_stream);
    record_stream = nullptr;
}

void recombo_record_open(const char* name)
{
    // The current file is closed before the new one is tried, so a failed open leaves nothing
    // recording.
    if (record_stream)
        close_record_stream();
    FILE* file = nullptr;
    if (!open_in_path(name, "w", &file) || !file)
        return;
    record_stream = file;
    print_message("writing recombo data to file `%s'\n", name);
    set_string(&record_name, name);
    // The column order must match the rows of recombo_record_write: name, below, within, above,
    // total, then one column per distance.
    fprintf(record_stream, "ID, d < %d,  <= d <= , %d < d, total", recombo_record_min, recombo_record_max);
    for (int d = recombo_record_min; d <= recombo_record_max; ++d)
        fprintf(record_stream, ", d = %d", d);
    fprintf(record_stream, "\n");
    fflush(record_stream);
    // Sites tallied before the file was opened are dropped here, so they do not enter its first
    // row.
    remake_histogram();
    record_below = record_within = record_above = 0;
    record_number = 0;
}

void recombo_record_close()
{
    if (!record_stream) {
        print_error("!nothing open that can be closed");
        return;
    }
    close_record_stream();
}

// Writes one row and then clears the tallies, so each row covers only the sites since the previous
// one. Without an open file it returns early and the tallies stay.
void recombo_record_write(const char* identifier)
{
    if (!record_stream)
        return;
    if (record_histogram.size() != (size_t)(recombo_record_max - recombo_record_min + 1))
        remake_histogram();
    if (identifier)
        fprintf(record_stream, "%s", identifier);
    else
        fprintf(record_stream, "thing %d", ++record_number);
    fprintf(record_stream, ", %d, %d, %d, %d", record_below, record_within, record_above,
            record_below + record_within + record_above);
    for (int count : record_histogram)
        fprintf(record_stream, ", %d", count);
    fprintf(record_stream, "\n");
    fflush(record_stream);
    print_message("%d sites < distance %d, %d sites within range, %d sites > distance %d\n", record_below,
                  recombo_record_min, record_within, record_above, recombo_record_max);
    record_below = record_within = record_above = 0;
    for (int& count : record_histogram)
        count = 0;
}

void recombo_record_range(int count, int a, int b)
{
    // Only a count of 5 brings both bounds; other counts just print the range in force.
    if (count == 5) {
        // The header already fixed the distance columns, so changing the range now would put later
        // rows out of step with it.
        if (record_stream) {
            print_error("!operation not permitted whilst data recording!");
        } else {
            // The bounds may come in either order: 20 and 5 give 5 to 20.
            int lo = a < b ? a : b, hi = a < b ? b : a;
            if (lo < 0 || hi > RECOMBO_RECORD_LIMIT) {
                print_error("!one or both of the values `%d' or `%d' are absurd", a, b);
                return;
            }
            // Repeating the current range keeps the histogram counts.
            if (lo != recombo_record_min || hi != recombo_record_max) {
                recombo_record_min = lo;
                recombo_record_max = hi;
                remake_histogram();
            }
        }
    }
    print_message("recording recombo sites at distances from %d to %d\n", recombo_record_min, recombo_record_max);
}

void recombo_stats_option(int count, const char* word, const char* next, int a, int b)
{
    if (count == 3 && is_abbrev(word, "close")) {
        recombo_record_close();
    } else if (count == 4 && is_abbrev(word, "open")) {
        recombo_record_open(next);
    } else if ((count == 3 || count == 4) && is_abbrev(word, "write")) {
        recombo_record_write(count == 4 ? next : nullptr);
    } else if (count >= 3 && is_abbrev(word, "range")) {
        recombo_record_range(count, a, b);
    } else if (count == 2) {
        // With no option word, the knot is scanned and its sites are added to the tallies; a later
        // "write" turns them into a row.
        recombo_scan_sites(clkp, recombo_record_values);
    } else {
        print_error("!invalid usage");
    }
}

void recombo_record_counts(int* below, int* within, int* above)
{
    *below = record_below;
    *within = record_within;
    *above = record_above;
}

// Returns -1 for a distance outside the histogram, including when none has been built yet. With a
// range starting at 5, distance 7 reads bin 2.
int recombo_record_histogram(int d)
{
    size_t k = (size_t)(d - recombo_record_min);
    // A distance under the minimum wraps to a huge k in the unsigned cast; the first test states
    // that case outright.
    if (d < recombo_record_min || k >= record_histogram.size())
        return -1;
    return record_histogram[k];
}

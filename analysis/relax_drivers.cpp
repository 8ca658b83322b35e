// What runs the relaxation step: go and ago, the foreground loops, the idle
// callbacks of the relaxing modes, rmsgo and the snaff trace image.
#include "analysis/relax_drivers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/commands.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Runs relaxation_step in one of two ways: in a foreground loop that returns when the steps are
// done, or from idle callbacks that take one step a call. go_command reads `go` and `ago` and
// picks the way; `rmsgo` and `snaff` use the foreground. The flag `relaxing` ties it together: it
// must be 1 before a step, the step may clear it to stop a run early, and the loops clear it at
// their end. The idle form also counts down relax_steps_left and switches the interaction mode.
int relax_steps_left = 0;
// Applies only with graphics on.
int relax_bead_limit = 3000;
// Seconds between the starts of two paced steps: a limit of 25 per second gives 0.04, and 0 means
// no wait.
double frame_interval = 0;
double last_step_time = 0;
double rmsgo_next_check = 0;
int dbeads_explained = 0;

// These hooks start out null, and their callers here test them before each use.
void (*set_interaction_mode_hook)(int) = nullptr;
void (*draw_control_panel_hook)() = nullptr;
void (*view_display_hook)() = nullptr;
int (*interrupt_requested_hook)() = nullptr;

// Close below the largest 32-bit int, 2147483647. At 1000 steps a second it lasts about 23 days.
constexpr int FOREVER = 2000000000;

static void set_interaction_mode(int mode)
{
    if (set_interaction_mode_hook)
        set_interaction_mode_hook(mode);
}

static void redraw_control_panel()
{
    post_window_redisplay(PANEL_WINDOW);
}

// More than a test: when the count is over the limit it also stops the relaxation. A count equal
// to the limit passes, so with 3000 the first refused count is 3001.
bool relax_bead_limit_exceeded()
{
    if (!graphics_enabled || nbeads <= relax_bead_limit)
        return false;
    print_message("\n *** Number of beads (%d) exceeds the limit allowed for relaxation (%d)", nbeads,
                  relax_bead_limit);
    print_message("\n     To increase the limit, enter the command `go beadlimit %d'\n", nbeads + 1);
    // Fails the callbacks' test for more than 0, so a call still to come ends the run instead of
    // stepping.
    relax_steps_left = -1;
    set_interaction_mode(0);
    relaxing = 0;
    redraw_control_panel();
    return true;
}

// ---- the foreground loops ----

static void show_panel_before_loop()
{
    if (!exhibit_mode && graphics_enabled && draw_control_panel_hook)
        draw_control_panel_hook();
}

// One step of a foreground loop, with its redraw; false once the step can no
// longer move anything (relaxing was cleared, at ittarget for instance).
static bool foreground_step()
{
    relaxation_step();
    if (graphics_enabled && view_display_hook && relax_redraw_due())
        view_display_hook();
    return relaxing != 0;
}

void relax_iterations(int n)
{
    if (params.HVA) {
        print_error("not implemented yet");
        return;
    }
    // relaxation_step does nothing while this is 0.
    relaxing = 1;
    show_panel_before_loop();
    // At least one step is taken, so `ago` alone, which arrives with n = 0, takes exactly one.
    for (int i = 0, steps = std::max(n, 1); i < steps; ++i)
        if (!foreground_step())
            break;
    // Ends a background run too: its next idle callback finds the flag cleared and shuts down.
    relaxing = 0;
}

void relax_until_time(int n, double seconds)
{
    if (params.HVA) {
        print_error("Not implemented yet.");
        return;
    }
    relaxing = 1;
    int steps = std::max(n, 1);
    if (params.verbose)
        print_message("Relaxing for %d iterations or %.1f seconds, whichever is less\n", steps, seconds);
    show_panel_before_loop();
    // The clock is read after each step, so one step is taken even for 0 seconds, and the last
    // step may run past the time.
    double start = get_time();
    for (int i = 0; i < steps; ++i)
        if (!foreground_step() || get_time() - start > seconds)
            break;
    relaxing = 0;
}

// ---- the idle-driven forms ----

void start_relaxation(int n)
{
    // Without graphics the steps run here and now.
    if (!graphics_enabled) {
        relax_iterations(n);
        return;
    }
    if (params.HVA) {
        print_error("Not implemented yet.");
        return;
    }
    // With graphics, `go 0` stops a running relaxation, where `ago 0` takes one step.
    if (n < 1) {
        relaxing = 0;
        relax_steps_left = 0;
        set_interaction_mode(0);
        return;
    }
    relaxing = 1;
    if (relax_bead_limit_exceeded())
        return;
    relax_steps_left = n;
    undo_save();
    set_interaction_mode(1);
}

static void end_idle_relaxation()
{
    set_interaction_mode(0);
    relaxing = 0;
    redraw_control_panel();
}

void relax_idle_callback()
{
    // The old value is tested and then lowered. With 2 left, the calls see 2 and 1 and step, and a
    // third sees 0 and shuts the run down.
    if (relax_steps_left-- > 0 && relaxing)
        relaxation_step();
    else
        end_idle_relaxation();
}

void relax_idle_callback_limited()
{
    if (relax_steps_left-- > 0 && relaxing) {
        double now = get_time();
        // Waits by reading the clock over and over, which holds the program here until the
        // interval has passed.
        while (now < last_step_time + frame_interval)
            now = get_time();
        // Taken before the step, so the step's own time counts towards the interval: at 0.04
        // seconds, a step of 0.03 leaves a wait of 0.01.
        last_step_time = now;
        relaxation_step();
    } else {
        end_idle_relaxation();
    }
}

// Acts on `relaxing` as it finds it and does not set it: the caller must have set the flag to
// start the run, or cleared it to stop.
void go_button(int n)
{
    if (relax_bead_limit_exceeded())
        return;
    if (relaxing) {
        relax_steps_left = n;
        undo_save();
        set_interaction_mode(1);
    } else {
        relax_steps_left = 0;
        set_interaction_mode(0);
    }
}

void dbeads_button()
{
    // The full explanation appears for the first five presses, then only blank lines.
    if (dbeads_explained < 5) {
        ++dbeads_explained;
        print_message("\n\n**** This button is equivalent to `delete downto 0'.\n");
        print_message("     Minimum number of beads in any component is controlled by the `dbmin' slider "
                      "(below the button).\n");
    } else {
        print_message("\n\n");
    }
    execute_command_line_stub("del downto 0");
    if (params.stusplit == 0)
        print_message("**** If knot seems stuck, try changing `stusplit' to a non-zero value (slider to "
                      "the right).\n\n");
}

// ---- go and ago ----

// The forms that hand the steps to an idle callback need the relaxing
// interaction modes; until the interface brings them, they say so.
static bool background_relaxation_missing(bool is_ago)
{
    // Without graphics the steps fall back to the foreground loop, which needs no interaction
    // mode.
    if (!graphics_enabled || set_interaction_mode_hook)
        return false;
    print_error("!command `%s' is not available in this build", is_ago ? "ago" : "go");
    return true;
}

// go [N | infinity | forever] [limit F] | until N T | beadlimit [N] | setlimit F
static void go_command(CommandWords& w, bool is_ago)
{
    int n = w.ints[0];
    int count = w.count;
    const char* first = w.words[1];
    const char* second = w.words[2];
    if (count == 0) {
        // 0 becomes a single step further down, through the minimum in relax_iterations.
        n = !is_ago && graphics_enabled ? FOREVER : 0;
        count = 1;
    } else if (is_abbrev_nocase(first, "until")) {
        relax_until_time(w.ints[1], w.doubles[2]);
        return;
    } else if (is_abbrev_nocase(first, "infinity") || is_abbrev_nocase(first, "forever")) {
        n = FOREVER;
    }
    // Handled before the bead limit is tested; otherwise the command that the limit's message
    // suggests would itself be refused.
    if (is_abbrev(first, "beadlimit")) {
        if (count != 1)
            relax_bead_limit = w.ints[1];
        print_message("Relaxation bead limit set to %d.\n", relax_bead_limit);
        return;
    }
    if (is_abbrev(first, "setlimit")) {
        // Only stores the interval, so a paced run already going takes it up at its next callback.
        // A rate of 0 or less is ignored.
        if (w.doubles[1] > 0)
            frame_interval = 1 / w.doubles[1];
        return;
    }
    bool paced = count > 2 && is_abbrev(second, "limit");
    // The forms that need an idle callback are a paced run of either command and a plain `go`;
    // `ago N` stays in the foreground.
    if ((paced || (!is_ago && count <= 2)) && background_relaxation_missing(is_ago))
        return;
    if (relax_bead_limit_exceeded())
        return;
    undo_save();
    if (count > 2) {
        if (!paced)
            return;
        // A time far back, so that the first paced step need not wait for an interval left from an
        // earlier run.
        last_step_time = -1022.0;
        double rate = w.doubles[2];
        if (rate <= 0)
            return;
        frame_interval = 1 / rate;
        if (params.Debug)
            printf("trying to limit fps to %f seconds between frames\n", frame_interval);
        if (!graphics_enabled) {
            relax_iterations(n);
        } else if (params.HVA) {
            print_error("Not implemented yet.");
        } else {
            relaxing = 1;
            relax_steps_left = std::max(n, 1);
            set_interaction_mode(13);
        }
        return;
    }
    if (is_ago)
        relax_iterations(n);
    else
        start_relaxation(n);
}

void cmd_go(CommandWords& w)
{
    go_command(w, false);
}

void cmd_ago(CommandWords& w)
{
    go_command(w, true);
}

// ---- rmsgo ----

double rms_distance_to_saved()
{
    // The sum is not divided by the number of beads: two beads moved by 3 and 4 give 5. Beads are
    // paired by index, so the result has meaning only while bead b is the one saved under b.
    double sum = 0;
    for (int b = 0; b < nbeads; ++b) {
        Vector d;
        sub_vector(d, beads[b], scratch_beads[b]);
        sum += dot_vector(d, d);
    }
    return std::sqrt(sum);
}

// A run of this many steps that takes the beads no further from the saved
// positions means the distance will not be reached.
constexpr int RMSGO_RUN = 10000;
// The gain in distance over one run that still counts as progress; below it cmd_rmsgo gives up.
constexpr double RMSGO_LEAST_GAIN = 1e-9;

static bool rmsgo_interrupted()
{
    // The interrupt hook is asked at most once in 5 seconds, since this is called after each step.
    if (!graphics_enabled || get_time() <= rmsgo_next_check)
        return false;
    rmsgo_next_check = get_time() + 5;
    if (!interrupt_requested_hook || !interrupt_requested_hook())
        return false;
    print_error("!rmsgo operation interrupted by user");
    return true;
}

// rmsgo init | D
void cmd_rmsgo(CommandWords& w)
{
    if (nbeads <= 2) {
        print_error("!too few beads!");
        return;
    }
    if (is_abbrev(w.words[1], "init")) {
        std::copy(beads, beads + nbeads, scratch_beads);
        return;
    }
    double target = w.doubles[0];
    rmsgo_next_check = get_time() + 5;
    relaxing = 1;
    int steps = 0;
    double run_start = rms_distance_to_saved();
    for (;;) {
        double r = rms_distance_to_saved();
        // Tested before the first step, so a target already reached takes none. Written as a
        // negation so that a NaN on either side also ends the loop.
        if (!(target > r))
            break;
        bool stalled = steps > 0 && steps % RMSGO_RUN == 0 && !(r - run_start >= RMSGO_LEAST_GAIN);
        // A step that cleared `relaxing` would leave the later ones without effect, and the loop
        // would go on with the distance unchanged.
        if (!relaxing || stalled) {
            print_error("!rmsgo stopped after %d steps: distance %f not reached", steps, target);
            break;
        }
        // Progress is measured afresh from here for the next 10000 steps.
        if (steps > 0 && steps % RMSGO_RUN == 0)
            run_start = r;
        relaxation_step();
        ++steps;
        if (graphics_enabled && display_scene_hook && relax_redraw_due())
            display_scene_hook();
        if (rmsgo_interrupted())
            break;
    }
    relaxing = 0;
}

// ---- snaff ----

// One colour byte: 0 at and below the low end of the range, 254 at its top.
static unsigned char trace_byte(double coordinate, double offset, double factor)
{
    double v = (coordinate + offset) * factor;
    // The negated test turns a NaN into 0 as well, so the conversion below gets a value in 0 .. 1.
    if (!(v > 0))
        v = 0;
    if (v > 1)
        v = 1;
    return (unsigned char)(v * 254);
}

// snaff NAME [ROWS [STEPS]]: a PPM picture, one row of bead colours per burst
// of relaxation steps, x red, y green and z blue.
void cmd_snaff(CommandWords& w)
{
    if (w.count < 1) {
        usage_error("snaff");
        return;
    }
    // 40 rows and 2 steps when not given. STEPS below 1 still yields one step per row, through
    // relax_iterations.
    int rows = w.count < 2 ? 40 : w.ints[1];
    int steps = w.count < 3 ? 2 : w.ints[2];
    if (rows < 1) {
        print_error("!snaff needs at least one row");
        return;
    }
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", w.words[1]);
    add_suffix(".ppm", name, sizeof name);
    FILE* file = nullptr;
    if (!open_in_path(name, "wb", &file))
        return;
    print_message("Writing a PPM trace image file of size %dx%d pixels, %d relaxation steps per row.\n", nbeads,
                  rows, steps);
    // The header promises nbeads pixels in a row, so the bead count has to stay the same until the
    // last row is written.
    fprintf(file, "P6\n%d %d\n255\n", nbeads, rows);
    // The coordinate range follows the view scale. At 0.35, c is 1 and -10 .. 10 is covered: 0
    // gives 0.5 and the byte 127. At 0.7, c is 2, the offset 5 and the factor 0.1, covering -5 ..
    // 5. A scale of 0 or less counts as 0.35, which keeps the division below from failing.
    double c = (params.scale > 0 ? params.scale : 0.35) / 0.35;
    double offset = 10 / c;
    double factor = c * 0.05;
    for (int i = 0; i < rows; ++i) {
        // The row is written before its burst of steps, so the first row shows the starting
        // positions and the last burst is not in the picture.
        for (int b = 0; b < nbeads; ++b) {
            unsigned char rgb[3] = {trace_byte(beads[b].x, offset, factor), trace_byte(beads[b].y, offset, factor),
                                    trace_byte(beads[b].z, offset, factor)};
            fwrite(rgb, 1, 3, file);
        }
        relax_iterations(steps);
        if (i % 20 == 19)
            print_percent(i, rows);
    }
    close_file(file);
    print_message("\nImage data written to file `%s'.\n", name);
}

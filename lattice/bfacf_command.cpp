// The bfacf command: the one way the rest of the program drives the lattice
// engine (loading, stepping, probabilities, methods and reports).
#include "lattice/bfacf_command.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/acn.h"
#include "analysis/geometry.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "knot/sequence.h"
#include "lattice/bfacf_search.h"
#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "lattice/clk_sites.h"
#include "lattice/recombination.h"
#include "lattice/strands.h"
#include "lattice/commands.h"
#include "lattice/obstacles.h"
#include "lattice/walk_strings.h"
#include "lattice/ztables.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Carries out one bfacf command line: cmd_bfacf copies its words, finds the first row of the
// options table that fits and calls that row's handler. The handlers share the loaded knot clkp
// and the bfacf_ settings. The stepping options run attempts on clkp and then write the knot back
// to the link, which the display and the other commands use. Several handlers do part of their
// work by executing further command lines, some of them bfacf lines, so cmd_bfacf can be entered
// again before it returns and clkp may have changed when such a call comes back.
int bfacf_refill_needed = 0;
int bfacf_stop_at_target = 0;
int bfacf_wall_x = 16008;
char* bfacf_wall_action = nullptr;
int bfacf_curbs[6] = {NO_CURB, NO_CURB, NO_CURB, NO_CURB, NO_CURB, NO_CURB};
char* tclasp_command = nullptr;
char* parsite_command = nullptr;
int recombo_limiting = 0, recombo_direct = 1;
// A maximum of 0 stands for no upper limit in the distance report.
int recombo_min_distance = 0, recombo_max_distance = 0;
// Both hooks may stay null, so they are tested before each call.
void (*bfacf_jitter_hook)(double amplitude) = nullptr;
void (*bfacf_plot_push_hook)(double value) = nullptr;

constexpr double INITIAL_Z = 0.20815;
constexpr double Z_OFFSET_BASE = 0.2134;  // "z cD" reads D from here
// Bounds the stored step size only; a positive count typed after "step" is used as it is.
constexpr int STEP_SIZE_LIMIT = 1000000;
constexpr int64_t LATTICE_SITE_LIMIT = 1000000000;

// ---- the words of one bfacf line ----
// A copy: options run further command lines, which overwrite the shared record.
namespace {
// Index 0 is the option word itself, so in "bfacf size 20 30 40" count() is 4 and num(1) is 20.
// The numbers are stored one place lower than the words, hence the i + 1 in word() alone. Words
// past the end read as "" and numbers as 0, which lets handlers read optional arguments without
// testing the count first.
struct Args {
    CommandWords w;
    int count() const { return w.count; }  // words after "bfacf", the option included
    const char* word(int i) const { return i < w.count ? w.words[i + 1] : ""; }
    int num(int i) const { return i < w.count ? w.ints[i] : 0; }
    double real(int i) const { return i < w.count ? w.doubles[i] : 0.0; }
};
}  // namespace

// ---- shared conditions and steps ----

static bool loaded()
{
    if (clkp)
        return true;
    print_error("!nuthin' loaded in BFACF engine");
    return false;
}

// An empty engine passes this test, so it cannot stand in for loaded(). A single component may use
// the pivot method; two or more may not.
static bool not_pivot_on_links()
{
    if (bfacf_method == METHOD_PIVOT && clkp && clkp->ncomps >= 2) {
        print_error("!pivot method is forbidden for links!");
        return false;
    }
    return true;
}

// The order gives an empty engine its own complaint and stops there, so at most one message is
// printed.
static bool ready()
{
    return loaded() && not_pivot_on_links();
}

static void refill()
{
    // With no knot loaded the flag stays set, so the refill remains pending. Options that step
    // call this before their first attempt, so the attempts see fresh site marks.
    if (!bfacf_refill_needed || !clkp)
        return;
    clk_mark_sites(clkp, 1);
    params.dirty = 1;
    clkp->recentre = 0;
    bfacf_refill_needed = 0;
}

static void auto_centre()
{
    if (bfacf_auto_centre)
        execute_command_text("centre");
}

static void jitter()
{
    if (bfacf_jitter > 0 && bfacf_jitter_hook)
        bfacf_jitter_hook(bfacf_jitter);
}

// Sets the probabilities from bfacf_z for all components, or only for the one at index, without
// the usual report. The caller's quiet setting is put back rather than cleared, since it may have
// been on already. option_z can arrive here with clkp null.
static void quiet_probs_from_z(bool all, int index)
{
    int quiet = bfacf_quiet;
    bfacf_quiet = 1;
    set_probs_from_z(clkp, true, all, index);
    bfacf_quiet = quiet;
}

// The table depends on both z and q, so whoever changes either must call this before the next
// BFACFq step. Under the other methods there is nothing to rebuild.
static void refill_q_table()
{
    if (clkp && bfacf_method == METHOD_BFACFQ)
        init_q_prob(clkp, Q_PROB_ROWS, params.verbose != 0, bfacf_z, bfacf_q);
}

static bool graphics_mode()
{
    if (graphics_enabled)
        return true;
    print_error("!option only available in graphics mode");
    return false;
}

// The count typed, or for a count <= 0 the step size; 1 without one.
static int batch_size(const Args& a)
{
    // "step" gives 1, "step 50" gives 50 and "step 0" gives bfacf_step_size. The idle command of
    // option_run uses the last form, so a new step size takes effect at the next idle call without
    // restarting the run.
    if (a.count() < 2)
        return 1;
    return a.num(1) <= 0 ? bfacf_step_size : a.num(1);
}

static void report_batch(int n)
{
    if (params.verbose >= 2)
        print_message("performing %d move%s", n, n == 1 ? "\n" : "s\n");
}

// Runs n attempts of step; while searching notes the shortest length and
// ends at the target. True when it ended at the target.
static bool run_batch(BfacfStepRoutine step, int n)
{
    for (int k = 0; k < n; ++k) {
        step(clkp);
        if (!bfacf_search)
            continue;
        // Checked after every attempt, not once per batch, because a knot can shrink and grow
        // again within one batch.
        if (clkp->nedges < bfacf_min_length)
            bfacf_min_length = clkp->nedges;
        if (clkp->nedges <= bfacf_target) {
            // Moves the goal two edges below the length just reached, so the next batch looks for
            // something shorter. With target 24 and a knot of 24 edges the target becomes 22 and
            // the rest of the batch is not run.
            bfacf_target = clkp->nedges - 2;
            return true;
        }
    }
    return false;
}

// Counts the edges whose direction differs from that of the edge before, which is the number of
// straight runs. Each component is a ring, so the first edge is compared with the last and the
// walk is bounded by nedges instead of a null link. A 2 by 1 rectangle has 6 edges but 4 sticks.
int bfacf_count_sticks()
{
    if (!clkp)
        return 0;
    int sticks = 0;
    for (const LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            sticks += e->direction != e->prev->direction;
    }
    return sticks;
}

double bfacf_plot_value()
{
    // The case numbers are those of plot_kinds, with 64 and 128 having no word there. Kind 1,
    // "nothing", falls to the default. Crossing number and writhe are taken after a jitter, so
    // asking for those values can have a side effect.
    switch (bfacf_plot_kind) {
    case 2: return clkp ? clkp->nedges : 0;
    case 4: return first_component_gyration_radius();
    case 8: jitter(); return average_crossing_number();
    case 16: jitter(); return space_writhe();
    case 32: return clk_available_moves();
    case 64: return clk_steps_per_stick();
    case 128: return clk_box_fill_percent();
    default: return 0;
    }
}

static void plot_batch()
{
    // The test comes before bfacf_plot_value so that neither the measurement nor its jitter is
    // spent when nothing would receive the value.
    if (bfacf_plot_kind != 1 && bfacf_plot_push_hook)
        bfacf_plot_push_hook(bfacf_plot_value());
}

static void not_available(const char* option)
{
    print_error("!bfacf option `%s' is not available in this build", option);
}

// ---- setting up ----

static bool first_command = true;

// init [knotmode]
static void option_init(const Args& a)
{
    // "init knotmode" only switches the mode and returns; the loaded knot and the settings below
    // are left alone.
    if (a.count() == 2 && is_abbrev(a.word(1), "knotmode")) {
        use_lattice_knot_mode();
        return;
    }
    // Show bits, equilateral, auto-centre, plot kind, energy filtering, nap,
    // fill offset and colours; the jitter is kept.
    reset_bfacf_load_settings();
    set_string(&bfacf_wall_action, nullptr);
    bfacf_step_size = 1000;
    bfacf_refill_needed = 0;
    bfacf_stop_at_target = 0;
    set_default_nedge_limits(0, 2000000000);
    bfacf_running = 0;
    recombo_min_distance = recombo_max_distance = 0;
    if (graphics_enabled) {
        execute_command_text("idle");
        bfacf_apply_show();
    }
    // Without graphics too, so the method report names the routine that runs.
    bfacf_method = METHOD_BFACF;
    bfacf_step_routine = bfacf_step;
    set_string(&bfacf_search_command, nullptr);
    bfacf_search = 0;
    // Both records restart from the no-candidate value, from which run_batch lowers
    // bfacf_min_length as soon as a search steps.
    bfacf_best_steps = bfacf_min_length = BFACF_NO_CANDIDATE;
    clk_free();
    bfacf_z = INITIAL_Z;
    bfacf_target = 0;
    bfacf_wall_x = 16008;
    // Comes after bfacf_z is back at INITIAL_Z, because the probabilities are derived from it.
    quiet_probs_from_z(true, 0);
    bfacf_update_z_widgets();
}

static void print_lattice_size()
{
    print_message("lattice size: %d %d %d\n", lattice_x, lattice_y, lattice_z);
}

// size [S | X Y Z]
static void option_size(const Args& a)
{
    if (a.count() == 1) {
        print_lattice_size();
        return;
    }
    int x, y, z;
    if (a.count() == 2) {
        x = y = z = a.num(1);
    } else if (a.count() == 4) {
        x = a.num(1);
        y = a.num(2);
        z = a.num(3);
    } else {
        print_error("!bad usage, use one of: bfacf size SIZE  bfacf size XSIZE YSIZE ZSIZE  bfacf");
        return;
    }
    if (x < 10 || y < 10 || z < 10) {
        print_error("!size of lattice too small in one direction");
        return;
    }
    // The cast makes the whole product 64-bit: 2000 in each direction is 8000000000 sites, which
    // an int could not hold. Exactly 1000 cubed is still allowed.
    if ((int64_t)x * y * z > LATTICE_SITE_LIMIT) {
        print_error("!lattice too large!");
        return;
    }
    set_lattice_size(x, y, z);
    // Goes through the full init, so a change of size also drops the loaded knot and puts z, the
    // method, the target and the step size back to their defaults.
    execute_command_text("bfacf init");
    print_lattice_size();
}

// The new knot's method needs: the BFACFq table, the bonds of BFACFx.
static void prepare_method_tables()
{
    if (bfacf_method == METHOD_BFACFQ)
        init_q_prob(clkp, Q_PROB_ROWS, params.verbose != 0, bfacf_z, bfacf_q);
    else if (bfacf_method == METHOD_BFACFX && !clk_build_bonds(clkp))
        print_error("!can't get memory for the lattice engine");
}

// The name zlen looks up: the file name without its folder and suffix.
static void record_last_knot_name(const char* typed)
{
    const char* slash = strrchr(typed, '/');
    const char* base = slash ? slash + 1 : typed;
    // The copy is cut so that the terminator fits.
    size_t n = strnlen(base, sizeof clk_last_knot_name - 1);
    memcpy(clk_last_knot_name, base, n);
    clk_last_knot_name[n] = '\0';
    // The last dot decides: "mscl/3.1.k" leaves "3.1", while "3.1" is kept whole because a digit
    // follows its dot. A name that starts with its only dot is kept too.
    char* dot = strrchr(clk_last_knot_name, '.');
    // "3.1" names a knot; ".k" or ".txt" is a suffix.
    if (dot && dot != clk_last_knot_name && isalpha((unsigned char)dot[1]))
        *dot = '\0';
}

// load [FILE]
static void option_load(const Args& a)
{
    bfacf_target = 0;
    // The old knot is given up before the new one is read, so a load that fails does not bring it
    // back.
    clk_free();
    if (use_cylinders_for_lattice_hook)
        use_cylinders_for_lattice_hook();
    if (a.count() == 2) {
        char name[COMMAND_WORD_SIZE + 8];
        const char* typed = a.word(1);
        // A name without a slash is looked for in the folder mscl; "./name" reaches the current
        // folder instead.
        if (strchr(typed, '/'))
            snprintf(name, sizeof name, "%s", typed);
        else
            snprintf(name, sizeof name, "mscl/%s", typed);
        if (!load_link(name, "", 1))
            return;
    }
    // With no file named, the knot is built from the link already in the arena.
    LatticeKnot* knot = clk_load_link();
    if (!knot)
        return;
    clkp = knot;
    // Recorded only once the knot is in the engine. A load from the arena keeps the earlier name,
    // which zlen then still uses.
    if (a.count() == 2)
        record_last_knot_name(a.word(1));
    // Each knot has its own copy of the energy flag, so a new one must be given the current
    // setting. Comparing before the cast keeps a value such as 256 from becoming 0.
    clkp->energy = (uint8_t)(bfacf_energy_filtering != 0);
    prepare_method_tables();
    clk_write_to_link(clkp);
    jitter();
    auto_centre();
    set_probs_from_z(clkp, true, true, 0);
}

// combine [FILE]
static void option_combine(const Args& a)
{
    if (a.count() > 2) {
        print_error("!bad usage, use: bfacf combine [FILE]");
        return;
    }
    if (!clkp) {
        print_error("!nothing in the BFACF engine to combine");
        return;
    }
    // Replaces the arena's link by the file; the engine's knot is not touched. Without a file the
    // arena's present link is the second part.
    if (a.count() == 2 && !load_link(a.word(1), "", 1))
        return;
    if (nbeads == 0 || ncomps == 0) {
        print_error("!nothing in the arena to combine");
        return;
    }
    // The arena's link is put aside, the engine's knot is written over it, the saved link is added
    // to that, and the result is loaded as one knot. This order matters because the arena is the
    // only meeting place of the two parts.
    memory_save(".combo");
    int centre = bfacf_auto_centre;
    // Both "bfacf copy" and "bfacf load" centre on their own; centring one part before the other
    // has joined would shift them against each other. The setting is put back at the end.
    bfacf_auto_centre = 0;
    execute_command_text("bfacf copy");
    execute_command_text("load comb |.combo");
    execute_command_text("bfacf load");
    bfacf_auto_centre = centre;
}

static void option_copy(const Args&)
{
    refill();
    clk_write_to_link(clkp);
    auto_centre();
}

// ---- stepping ----

static const char* const target_sequence[] = {"bfacf stop", "load |min", "centre", "trans to lattice"};

// step [N]
static void option_step(const Args& a)
{
    if (!ready())
        return;
    refill();
    if (bfacf_search) {
        bfacf_search_check();
        if (!ready())  // the search command may have emptied the engine
            return;
    }
    int n = batch_size(a);
    report_batch(n);
    bool at_target = run_batch(bfacf_step_routine, n);
    clkp->iterations += n;
    bfacf_length_window_store(clkp->nedges);
    clk_write_to_link(clkp);
    plot_batch();
    if (bfacf_search) {
        bfacf_search_check();
        // run_batch has already lowered bfacf_target by now, so its result, not the target, tells
        // that the goal was met.
        if (at_target && bfacf_stop_at_target)
            for (const char* line : target_sequence)
                execute_command_text(line);
    }
    auto_centre();
    // Only a continuous run is slowed down; a step typed by hand does not wait.
    jitter();
    if (bfacf_running && bfacf_nap > 0)
        wait_seconds(bfacf_nap);
}

// tstep [N]
static void option_tstep(const Args& a)
{
    if (!ready())
        return;
    refill();
    int n = batch_size(a);
    double start = get_time();
    int moves = 0;
    for (int k = 0; k < n; ++k)
        moves += bfacf_step_routine(clkp);
    double seconds = get_time() - start;
    char duration[100];
    duration_text(duration, sizeof duration, seconds);
    // A batch too short for the clock gives 0 seconds; the rate is then printed as 0.0 instead of
    // dividing by it.
    print_message("%d moves in %s (%.1f moves per second)\n", moves, duration, seconds > 0 ? moves / seconds : 0.0);
    clk_write_to_link(clkp);
    auto_centre();
}

// astep [N]
static void option_astep(const Args& a)
{
    refill();
    if (bfacf_search)
        bfacf_stick_check();
    // Tested after the stick check, which can execute commands that change the engine.
    if (!ready())
        return;
    int n = a.count() >= 2 ? a.num(1) : 1;
    report_batch(n);
    run_batch(bfacf_step, n);
    bfacf_length_window_store(clkp->nedges);
    clk_write_to_link(clkp);
    if (bfacf_search)
        bfacf_stick_check();
    auto_centre();
    jitter();
}

// Accepts 1 to 1000000; anything else leaves the stored size unchanged and tells the caller to
// stop.
static bool step_size_from(int n)
{
    if (n < 1 || n > STEP_SIZE_LIMIT) {
        print_error("!absurd value of %d for step size", n);
        return false;
    }
    bfacf_step_size = n;
    return true;
}

// run [N]
static void option_run(const Args& a)
{
    if (!graphics_mode())
        return;
    if (!ready()) {
        bfacf_running = 0;
        return;
    }
    // A refused size returns before the idle command is set, so a bad number never starts a run.
    if (a.count() >= 2 && !step_size_from(a.num(1)))
        return;
    // The 0 makes each idle call run the current step size, and the quotes keep the whole command
    // as one word.
    execute_command_text("idle \"bfacf step 0\"");
    execute_command_text("reset sliders");
    bfacf_running = 1;
    report_method();
}

static void option_stop(const Args&)
{
    if (!graphics_mode())
        return;
    execute_command_text("idle");
    bfacf_running = 0;
    execute_command_text("reset sliders");
}

// setstep N
static void option_setstep(const Args& a)
{
    // Without a number this reads 0, which is refused like any other size below 1.
    if (!step_size_from(a.num(1)))
        return;
    print_message("step size set to %d\n", bfacf_step_size);
    execute_command_text("reset sliders");
}

// runtolength L
static void option_runtolength(const Args& a)
{
    if (!ready())
        return;
    int length = a.num(1);
    // A length past the pool could never be reached.
    if (length < 4 || length % 2 || length > clkp->poolsize) {
        print_error("!absurd value of %d for requested length", length);
        return;
    }
    double larger = length > clkp->nedges ? length : clkp->nedges;
    // The allowance grows with the square of the longer length: going from 50 to 100 edges may
    // take 1000 * 10000 + 1000000 = 11000000 attempts. Working in double keeps the square from
    // overflowing an int.
    int64_t limit = (int64_t)(1000.0 * larger * larger) + 1000000;
    int64_t calls = 0;
    // Stops at exactly the requested length, from above or below, using bfacf_step even when
    // another method is chosen. If the allowance runs out, the knot is still written back at
    // whatever length it has.
    while (clkp->nedges != length && calls < limit) {
        bfacf_step(clkp);
        ++calls;
    }
    if (clkp->nedges != length)
        print_error("!couldn't reach length %d", length);
    clk_write_to_link(clkp);
    auto_centre();
    if (params.verbose)
        print_message("%lld iterations\n", (long long)calls);
}

// nap [now | T]
static void option_nap(const Args& a)
{
    if (a.count() < 2)
        return;
    // "nap now" waits for the stored time once; a number is only stored, for option_step to use
    // while running.
    if (is_abbrev(a.word(1), "now")) {
        if (bfacf_nap > 0)
            wait_seconds(bfacf_nap);
        return;
    }
    bfacf_nap = a.real(1);
}

// jitter [A]
static void option_jitter(const Args& a)
{
    if (a.count() >= 2)
        bfacf_jitter = a.real(1);
    print_message("jitter set to %f\n", bfacf_jitter);
}

// ---- probabilities and method ----

// z [VALUE [COMPONENT]]
static void option_z(const Args& a)
{
    if (a.count() < 2) {
        print_message("z = %.12f\n", bfacf_z);
        // Asking for z also applies it again to all components, replacing probabilities set by
        // "prob".
        quiet_probs_from_z(true, 0);
        return;
    }
    const char* typed = a.word(1);
    // "z c0.001" gives 0.2134 + 0.001 = 0.2144.
    if (typed[0] == 'c')
        bfacf_z = Z_OFFSET_BASE + strtod(typed + 1, nullptr);
    else
        bfacf_z = a.real(1);
    // Not a reason to stop: the value is kept and the next load derives its probabilities from it.
    if (!clkp)
        print_error("!nothing loaded");
    refill_q_table();
    // Two words mean all components; a third names the one to change.
    quiet_probs_from_z(a.count() < 3, a.num(2));
    bfacf_update_z_widgets();
}

// q [VALUE]
static void option_q(const Args& a)
{
    if (a.count() < 2) {
        print_message("q = %f\n", bfacf_q);
        return;
    }
    bfacf_q = a.real(1);
    if (!clkp)
        print_error("!nothing loaded");
    refill_q_table();
}

// prob PM2 P0 PP2 [COMPONENT]
static void option_prob(const Args& a)
{
    bfacf_p_minus2 = a.real(1);
    bfacf_p_zero = a.real(2);
    bfacf_p_plus2 = a.real(3);
    int quiet = bfacf_quiet;
    bfacf_quiet = 1;
    // The false makes the three values just typed count instead of z. With the option word and
    // three values the count is 4, so all components are set; a fifth word limits the change to
    // one component.
    set_probs_from_z(clkp, false, a.count() < 5, a.num(4));
    bfacf_quiet = quiet;
    execute_command_text("reset sliders");
}

// zlen L
static void option_zlen(const Args& a)
{
    if (!clk_last_knot_name[0]) {
        print_error("!no last knot loaded");
        return;
    }
    int length = a.num(1);
    print_message("trying to find a z-value for %s at length %d... ", clk_last_knot_name, length);
    // The lookup works on a copy, so bfacf_z keeps its value when nothing is found.
    double z = bfacf_z;
    if (z_value_lookup(length, clk_last_knot_name, &z)) {
        print_message("found it!\nsetting z to %.12f\n", z);
        bfacf_z = z;
        refill_q_table();  // BFACFq samples with its table, not with z
        quiet_probs_from_z(true, 0);
        bfacf_update_z_widgets();
        return;
    }
    // The text belongs to this function, which frees it below; it may be null, and free accepts
    // that.
    char* lengths = z_lengths_for_knot(clk_last_knot_name);
    print_message("couldn't do it!!\n");
    print_message("this knot has known z-values for the lengths: %s\n", lengths ? lengths : "");
    free(lengths);
}

static void print_coulomb_parameters()
{
    char text[160];
    coulomb_parameters_text(text, sizeof text);
    print_message("%s\n", text);
}

// energy [on|off|toggle|N]
static void option_energy(const Args& a)
{
    set_record_flag_option(&bfacf_energy_filtering, a.word(1), a.num(1), a.count(), "energy filtering");
    if (clkp)
        clkp->energy = (uint8_t)(bfacf_energy_filtering != 0);
    if (bfacf_energy_filtering)
        print_coulomb_parameters();
}

// epar [A KAPPA NU | A V | kappa V | nu V]
static void option_epar(const Args& a)
{
    // names and setters run in parallel, so one index serves both, and the four-word form takes
    // its values in this same order.
    static constexpr const char* names[] = {"A", "kappa", "nu"};
    static void (*const setters[])(double) = {set_coulomb_A, set_coulomb_kappa, set_coulomb_nu};
    if (a.count() == 4) {
        for (int k = 0; k < 3; ++k)
            setters[k](a.real(k + 1));
    } else if (a.count() == 3) {
        int k = 0;
        // Ends at k = 3 when no name fits, which is tested before setters is indexed.
        while (k < 3 && !is_abbrev(a.word(1), names[k]))
            ++k;
        if (k == 3) {
            print_error("!incorrect usage of command");
            return;
        }
        setters[k](a.real(2));
    } else if (a.count() != 1) {
        print_error("!incorrect usage of command");
        return;
    }
    print_coulomb_parameters();
}

static void option_ereport(const Args&)
{
    char text[200];
    coulomb_energy_report(clkp, text, sizeof text);
    if (text[0])
        print_message("%s", text);
}

// mfunction A KAPPA [NU]: the z whose plain mean length a polymer with
// these charges and contact energy would have.
static void option_mfunction(const Args& a)
{
    double A = a.real(1), kappa = a.real(2);
    double nu = a.count() >= 4 ? a.real(3) : -0.26;
    double m = -nu - A * std::exp(-kappa);
    // The exponent is a cubic in m. For A = 0 and nu = -0.26, m is 0.26, the cubic is about 1.598
    // and z about 0.2023.
    double z = std::exp(-(-88.442 * m + 342.092 * m * m - 439.047 * m * m * m + 9.184));
    set_coulomb_nu(nu);
    set_coulomb_A(A);
    set_coulomb_kappa(kappa);
    char line[64];
    snprintf(line, sizeof line, "bfacf z %f", z);
    // Going through the command also updates the q table, the probabilities and the widgets. The
    // text carries six decimals, so z is rounded to that.
    execute_command_text(line);
}

namespace {
struct NamedNumber {
    const char* name;
    int number;
};
}  // namespace

// The first row of the table the typed word abbreviates (any case); null
// when none does.
template <size_t N>
static const NamedNumber* find_named_number(const NamedNumber (&table)[N], const char* typed)
{
    for (const NamedNumber& row : table)
        if (is_abbrev_nocase(typed, row.name))
            return &row;
    return nullptr;
}

// Order picks abbreviations: "b" is BFACF, "move" is move0.
static constexpr NamedNumber method_names[] = {
    {"BFACF", METHOD_BFACF}, {"BFACFq", METHOD_BFACFQ},     {"kjc", METHOD_KJC},      {"pivot", METHOD_PIVOT},
    {"move0", METHOD_MOVE0}, {"move 0 only", METHOD_MOVE0}, {"BFACFx", METHOD_BFACFX},
};

// method [NAME]
static void option_method(const Args& a)
{
    if (a.count() >= 2) {
        const NamedNumber* found = find_named_number(method_names, a.word(1));
        if (!found) {
            print_error("!unknown option `%s', choose from: BFACF  BFACFq  xBFACF  KJC  move0", a.word(1));
            return;
        }
        // Stored first because select_method is not told the method as an argument. An unknown
        // name has returned before this, leaving the old method in place.
        bfacf_method = found->number;
        select_method(false);
    }
    report_method();
}

// ---- searching ----

// target min | savem2 | stop [on|off|toggle|N] | N
static void option_target(const Args& a)
{
    const char* w = a.word(1);
    // The words are tried in order, so "s" means savem2 and stop needs at least "st". Anything
    // that is none of them is read as a number.
    if (is_abbrev(w, "min")) {
        bfacf_target = bfacf_min_length;
    } else if (is_abbrev(w, "savem2")) {
        bfacf_target = bfacf_best_steps - 2;
    } else if (is_abbrev(w, "stop")) {
        // The flag word stands one place further along than in the other flag options, hence
        // count() - 1.
        set_record_flag_option(&bfacf_stop_at_target, a.word(2), a.num(2), a.count() - 1,
                               "stop when target is reached");
        return;
    } else {
        bfacf_target = a.num(1);
    }
    print_message("target set to %d\n", bfacf_target);
}

// search N [COMMAND]
static void option_search(const Args& a)
{
    if (a.num(1) != 0) {
        bfacf_search = 1;
        // Forgets the best candidate so far, so a search that is switched on again starts afresh.
        bfacf_best_steps = BFACF_NO_CANDIDATE;
    } else {
        bfacf_search = 0;
    }
    print_message("Searching for minimal step candidate is turned %s", bfacf_search ? "on.\n" : "off.\n");
    // A command is stored only while the search is on; without one, the command given earlier
    // stays in force.
    if (a.count() == 3 && bfacf_search) {
        set_string(&bfacf_search_command, a.word(2));
        print_message("will execute command `%s' when new minimum found\n", bfacf_search_command);
    }
}

// stick N
static void option_stick(const Args& a)
{
    int sticks = bfacf_count_sticks();
    // N is the largest count accepted. An empty engine counts 0 sticks, so "bfacf news" still runs
    // but no candidate is reported.
    if (sticks > a.num(1))
        return;
    execute_command_text("bfacf news");
    if (sticks != 0) {
        char duration[100];
        duration_text(duration, sizeof duration, get_time());
        print_message("at %s, found stick candidate with %d sticks (%d steps)\n", duration, sticks,
                      clkp ? clkp->nedges : 0);
    }
}

// ---- edges and components ----

static void freeze_component(const Args& a, bool freeze)
{
    if (clkp && clk_freeze_component(clkp, a.num(1), freeze))
        print_message(freeze ? "Component #%d frozen\n" : "Component #%d thawed\n", a.num(1));
}

static void option_freeze(const Args& a)
{
    freeze_component(a, true);
}

static void option_thaw(const Args& a)
{
    freeze_component(a, false);
}

// efreeze B | X Y Z
static void option_efreeze(const Args& a)
{
    IntVector p{a.num(1), a.num(2), a.num(3)};
    if (a.count() == 2) {
        int b = a.num(1);
        if (b < 0 || b >= nbeads) {
            print_error("!hilarious choice of `%d' for bead number, ignoring", b);
            return;
        }
        // Bead positions are doubles, so they are rounded to the lattice point where the edge
        // starts.
        p = IntVector{round_to_int(beads[b].x), round_to_int(beads[b].y), round_to_int(beads[b].z)};
    }
    if (!clkp || !clk_freeze_edge_at(clkp, p))
        print_error("!no edge found starting at (%d, %d, %d)", p.x, p.y, p.z);
}

// nedges MIN MAX [COMPONENT]
static void option_nedges(const Args& a)
{
    if (a.count() < 3)
        return;
    int min = a.num(1), max = a.num(2);
    if (a.count() >= 4) {
        clk_set_nedge_limits(clkp, min, max, a.num(3));
        print_message("limiting component #%d", a.num(3));
    } else {
        // The -1 stands for all components.
        clk_set_nedge_limits(clkp, min, max, -1);
        print_message("limiting all components");
    }
    print_message(" to %d <= nedges <= %d\n", min, max);
    // Knots loaded later get these limits too, even when only one component was named here.
    set_default_nedge_limits(min, max);
}

// ---- information ----

static void option_info(const Args&)
{
    if (ready())
        bfacf_info(clkp);
}

static void option_test(const Args&)
{
    bfacf_test_dump(clkp);
}

// moves | entropy
static void option_moves(const Args& a)
{
    if (!ready())
        return;
    int minus2 = 0, zero = 0, plus2 = 0;
    count_possible_moves(clkp, &minus2, &zero, &plus2);
    int total = minus2 + zero + plus2;
    // Both "moves" and "entropy" come here, and the first letter typed tells them apart: "moves"
    // prints the three kinds and the total, "entropy" the total alone.
    if (a.word(0)[0] == 'm')
        print_message("%d %d %d %d\n", minus2, zero, plus2, total);
    else
        print_message("%d\n", total);
    if (data_file_open) {
        record_int_value('T', total);
        // The index is the change of length the move makes.
        record_indexed_int_value('B', minus2, -2);
        record_indexed_int_value('B', zero, 0);
        record_indexed_int_value('B', plus2, 2);
    }
}

// hash info
static void option_hash(const Args& a)
{
    if (!is_abbrev(a.word(1), "info"))
        return;
    for (int size = 4; size <= 22; ++size)
        print_message("hashsize(%d)=%d, hashmask(%d)=%d\n", size, 1 << size, size, (1 << size) - 1);
}

// ---- display ----

static void option_centre(const Args& a)
{
    set_record_flag_option(&bfacf_auto_centre, a.word(1), a.num(1), a.count(), "auto-centering");
}

static void option_equilateral(const Args& a)
{
    set_record_flag_option(&bfacf_equilateral, a.word(1), a.num(1), a.count(), "equilateral");
}

// The numbers are bits, so "both" is 2 + 4 = 6.
static constexpr NamedNumber show_words[] = {{"occupied", 2}, {"empty", 4}, {"both", 6}};

// latshow | show  [occupied | empty | both | REGION]
static void option_latshow(const Args& a)
{
    if (a.count() >= 2)
        for (const NamedNumber& s : show_words)
            if (is_abbrev(a.word(1), s.name)) {
                bfacf_show_bits = s.number;
                params.dirty = 1;
                return;
            }
    // The region is parsed into copies, so a malformed one leaves the box shown before intact.
    IntVector lo = bfacf_show_box[0], hi = bfacf_show_box[1];
    if (!bfacf_parse_region(a.word(0), lo, hi, a.w.ints, a.count()))
        return;
    bfacf_show_box[0] = lo;
    bfacf_show_box[1] = hi;
    params.dirty = 1;
}

// colour empty | occupied COLOUR
static void option_colour(const Args& a)
{
    double* colour = nullptr;
    if (is_abbrev(a.word(1), "empty"))
        colour = bfacf_empty_colour;
    else if (is_abbrev(a.word(1), "occupied"))
        colour = bfacf_occupied_colour;
    if (!colour) {
        print_error("!unknown option `%s', choose from:  empty  occupied", a.word(1));
        return;
    }
    int r, g, b;
    double rd, gd, bd;
    // The colour is written only after parsing succeeds; a bad colour leaves the old one. Only the
    // double components are stored.
    if (!parse_colour_ints(a.word(2), &r, &g, &b, &rd, &gd, &bd))
        return;
    colour[0] = rd;
    colour[1] = gd;
    colour[2] = bd;
    params.dirty = 1;
}

static void option_length(const Args& a)
{
    bfacf_length_window(a.word(1), a.num(2));
}

static void option_recentre(const Args&)
{
    if (clkp)
        clk_recentre(clkp);
    params.dirty = 1;
}

// Order picks abbreviations.
static constexpr NamedNumber plot_kinds[] = {{"length", 2},  {"swrithe", 16}, {"acn", 8},
                                          {"rog", 4},     {"nothing", 1},  {"entropy", 32}};

// plot [KIND]
static void option_plot(const Args& a)
{
    if (!graphics_enabled)
        return;
    if (a.count() >= 2) {
        const NamedNumber* found = find_named_number(plot_kinds, a.word(1));
        if (!found) {
            print_error("!unknown option `%s', choose from:  nothing  length  rog  swrithe  acn  entropy\n"
                        "     or use the radio button on the control panel",
                        a.word(1));
            return;
        }
        bfacf_plot_kind = found->number;
    }
    bfacf_plot_report();
}

// Lets "zoik" and "sequence" be accepted without effect instead of being reported as unknown.
static void option_nothing(const Args&) {}

// ---- recombination ----

// recombo [showsites [X] | orient | stats ... | limit [on|off] | direct [on|off]
//         | distance [MIN [MAX]] | list]
static void option_recombo(const Args& a)
{
    const char* w = a.word(1);
    if (a.count() < 2) {
        if (!loaded())
            return;
        int n = perform_random_recombination(clkp);
        if (params.verbose)
            print_message("number of sites is: %d\n", n);
        clk_write_to_link(clkp);
    } else if (is_abbrev(w, "showsites")) {
        // Earlier markers go first, so that those of this scan do not mix with them.
        if (graphics_enabled && clk_delete_marker_group_hook)
            clk_delete_marker_group_hook(CLK_MARKER_GROUP, true);
        int n = recombo_scan_sites(clkp, recombo_site_label);
        if (n > 0) {
            if (bfacf_play_note_hook)
                bfacf_play_note_hook(2 * n + 60, 127);
            if (params.verbose)
                print_message("kount is %d\n", n);
            // Only the presence of the third word counts; what it says is not read.
            if (a.count() >= 3) {  // stops a run at the first site
                execute_command_text("idle");
                bfacf_running = 0;
            }
        }
    } else if (is_abbrev(w, "orient")) {
        if (loaded())
            bfacf_orient_site();
    } else if (is_abbrev(w, "stats")) {
        recombo_stats_option(a.count(), a.word(2), a.word(3), a.num(3), a.num(4));
    } else if (is_abbrev(w, "limit")) {
        // Tested before "list", so "l" and "li" mean limit.
        set_record_flag_option(&recombo_limiting, a.word(2), a.num(2), a.count() - 1, "recombo limiting");
    } else if (is_abbrev(w, "direct")) {
        set_record_flag_option(&recombo_direct, a.word(2), a.num(2), a.count() - 1, "recombo direct");
    } else if (is_abbrev(w, "distance")) {
        if (a.count() >= 3) {
            // One number sets the minimum and clears the maximum: "distance 10" reports 10 <= arc
            // length distance with no upper bound.
            recombo_min_distance = a.num(2);
            recombo_max_distance = a.count() >= 4 ? a.num(3) : 0;
        }
        print_message("%d <= arc length distance", recombo_min_distance);
        if (recombo_max_distance != 0)
            print_message(" <= %d", recombo_max_distance);
        print_message("\n");
    } else if (is_abbrev(w, "list")) {
        recombo_scan_sites(clkp, bfacf_list_site);
    } else {
        print_error("!unknown option");
    }
}

// tclasp mark [K] | whenfound COMMAND | strpass | count
static void option_tclasp(const Args& a)
{
    bfacf_tclasp_option(a.count(), a.word(1), a.word(2), a.num(2));
}

// parsites mark [K] | whenfound COMMAND | strpass | count
static void option_parsites(const Args& a)
{
    bfacf_parsites_option(a.count(), a.word(1), a.word(2), a.num(2));
}

// ---- lattice walks ----

static void option_news(const Args& a)
{
    // A missing second argument is passed as null, since word() would give "" and hide the
    // difference.
    bfacf_news(a.word(1), a.count() >= 3 ? a.word(2) : nullptr);
}

// write: the knot's CUBE records onto the sequence write file
static void option_write(const Args&)
{
    if (!ready())
        return;
    FILE* file = sequence_write_file();
    if (!file) {
        print_error("!no sequence open for writing");
        return;
    }
    write_CUBE_records(file, clkp);
    // The file stays open for more records, so flushing makes these readable at once.
    fflush(file);
}

// ---- the option table ----

namespace {
using OptionHandler = void (*)(const Args& a);
// Which fill and clear form a row is.
enum class Form { any, alone, special };
// special is read only when form is Form::special, so the other rows may leave it null.
struct OptionRow {
    const char* word;
    OptionHandler handler;  // null: not available in this build
    Form form = Form::any;
    const char* special = nullptr;  // the one argument of a special form
};
}  // namespace

// The fill and clear forms: alone, with exactly "0moves" or "tube", or
// with a sphere or region (any).
static bool form_matches(const OptionRow& row, const Args& a)
{
    switch (row.form) {
    case Form::alone: return a.count() == 1;
    case Form::special: return a.count() == 2 && is_abbrev(a.word(1), row.special);
    default: return true;
    }
}

// Order is the language: the first row the typed word abbreviates wins
// ("s" is size, "st" step, "sto" stop, "e" efreeze, "ne" news).
static constexpr OptionRow options[] = {
    {"init", option_init},
    {"size", option_size},
    {"load", option_load},
    {"combine", option_combine},
    {"step", option_step},
    {"tstep", option_tstep},
    {"target", option_target},
    {"nap", option_nap},
    {"z", option_z},
    {"q", option_q},
    {"zlen", option_zlen},
    {"prob", option_prob},
    {"copy", option_copy},
    {"astep", option_astep},
    {"freeze", option_freeze},
    {"thaw", option_thaw},
    {"efreeze", option_efreeze},
    {"qvinfo", [](const Args& a) { bfacf_qvinfo_option(a.w); }},
    {"distance", [](const Args& a) { bfacf_distance_option(a.w); }},
    {"check", [](const Args& a) { bfacf_check_option(a.w); }},
    {"centre", option_centre},
    {"center", option_centre},
    {"energy", option_energy},
    {"epar", option_epar},
    {"equilateral", option_equilateral},
    {"write", option_write},
    {"search", option_search},
    {"fill", [](const Args& a) { bfacf_fill_alone_option(a.w); }, Form::alone},
    {"news", option_news},
    {"fill", [](const Args& a) { bfacf_fill_0moves_option(a.w); }, Form::special, "0moves"},
    {"clear", [](const Args& a) { bfacf_clear_0moves_option(a.w); }, Form::special, "0moves"},
    {"fill", [](const Args& a) { bfacf_fill_tube_option(a.w); }, Form::special, "tube"},
    {"clear", [](const Args& a) { bfacf_clear_tube_option(a.w); }, Form::special, "tube"},
    {"object", [](const Args& a) { bfacf_object_option(a.w); }},
    {"fill", [](const Args& a) { bfacf_fill_option(a.w); }},
    {"image", [](const Args& a) { bfacf_image_option(a.w); }},
    {"clear", [](const Args& a) { bfacf_clear_option(a.w); }},
    {"ldslab", [](const Args& a) { bfacf_ldslab_option(a.w); }},
    {"fitslab", [](const Args& a) { bfacf_fitslab_option(a.w); }},
    {"info", option_info},
    {"sphere", [](const Args& a) { bfacf_sphere_option(a.w); }},
    {"box", [](const Args& a) { bfacf_box_option(a.w); }},
    {"invert", [](const Args& a) { bfacf_invert_option(a.w); }},
    {"dilate", [](const Args& a) { bfacf_dilate_option(a.w); }},
    {"wall", [](const Args& a) { bfacf_wall_option(a.w); }},
    {"smbox", [](const Args& a) { bfacf_smbox_option(a.w); }},
    {"squish", [](const Args& a) { bfacf_squish_option(a.w); }},
    {"curb", [](const Args& a) { bfacf_curb_option(a.w); }},
    {"latshow", option_latshow},
    {"show", option_latshow},
    {"statistics", [](const Args& a) { bfacf_statistics_option(a.w); }},
    {"color", option_colour},
    {"colour", option_colour},
    {"length", option_length},
    {"recentre", option_recentre},
    {"plot", option_plot},
    {"zoik", option_nothing},
    {"method", option_method},
    {"jitter", option_jitter},
    {"run", option_run},
    {"runtolength", option_runtolength},
    {"sequence", option_nothing},
    {"nedges", option_nedges},
    {"stop", option_stop},
    {"setstep", option_setstep},
    {"test", option_test},
    {"tclasp", option_tclasp},
    {"parsites", option_parsites},
    {"mfunction", option_mfunction},
    {"recombo", option_recombo},
    {"fcoffset", [](const Args& a) { bfacf_fcoffset_option(a.w); }},
    {"ereport", option_ereport},
    {"hash", option_hash},
    {"stick", option_stick},
    {"stos", [](const Args& a) { bfacf_stos_option(a.w); }},
    {"vtos", [](const Args& a) { bfacf_vtos_option(a.w); }},
    {"moves", option_moves},
    {"entropy", option_moves},
};

// bfacf OPTION ...
void cmd_bfacf(CommandWords& w)
{
    // Each call has its own copy, so a bfacf line executed by a handler cannot change the words
    // that handler is still reading.
    Args* a = new Args{w};
    if (first_command) {
        // Cleared before the set-up, so a bfacf line executed during it would not start it again.
        // The lattice gets its size here before the first option runs, even when that option is
        // unknown.
        first_command = false;
        set_lattice_size(256, 256, 256);
        bfacf_build_panel();
    }
    const char* typed = a->word(0);
    const OptionRow* found = nullptr;
    for (const OptionRow& row : options) {
        if (is_abbrev(typed, row.word) && form_matches(row, *a)) {
            found = &row;
            break;
        }
    }
    if (!found)
        print_error("!bfacf: unknown option `%s'", typed);
    else if (!found->handler)
        not_available(found->word);
    else
        found->handler(*a);
    // All branches above come through here, so the copy is released whether or not a handler was
    // found.
    delete a;
}

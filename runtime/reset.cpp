// `reset`: every module's start-up state again, in one fixed order.
#include "runtime/reset.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "runtime/aliases.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Walks one ordered table of steps to bring the program back to its start-up state. reset_program
// turns the option word into option_in_force, and step_applies then decides for each row, from
// that option, the graphics state and keep_view, whether its function may run. Rows that belong
// elsewhere begin with a null function, which set_reset_step fills by name. Table order matters,
// because values pass between steps through file statics: the rerun choice from step 5 to step 18,
// and kept_panic from step 12 to step 14.
unsigned char keep_view = 0;
unsigned char accum_hardware_ok = 0;
int startup_background = 0;

// The default for the hook below. It answers 0, so restore_background picks startup_background
// until another function is put in its place.
static int no_black_background()
{
    return 0;
}

// Called without a null test in restore_background, so a replacement must be a real function. A
// nonzero answer makes the background 0 after the reset.
int (*reset_background_black_hook)() = no_black_background;

// What one reset carries from an early step to a later one.
static int option_in_force = RESET_PLAIN;
// Cleared at the start of each reset and set at step 5.
static int rerun_startup_scripts = 0;
static int kept_panic = 0;

// ---- the steps this folder owns ----

static void keep_view_from_now()
{
    // This row ends the reset it runs in, so the flag first takes effect in the next one, where
    // the rows marked RESET_WITH_GRAPHICS_UNLESS_KEEP_VIEW are then skipped.
    keep_view = 1;
    fputs("not allowing change of view parameters in reset\n", stdout);
}

// Stands at step 3, ahead of the sliders row, so `reset sliders` clears this count too, while
// `reset keepview` ends at step 2 and leaves it as it was.
static void forget_rejected_lines()
{
    bad_input_lines = 0;
}

// The choice is read at step 5 because step 12 puts the parameters back to their defaults; step 18
// then goes by the setting in force when the reset began.
static void remember_qvrc_on_reset()
{
    rerun_startup_scripts = params.qvrc_on_reset;
}

static void echo_function_keys()
{
    function_key_quiet = 0;
}

static void silence_the_rest()
{
    params.silent = 1;
}

static void cancel_timed_below_threshold()
{
    cancel_timed_commands(TFUNC_DEFAULT_THRESHOLD, 1);
}

static void scripts_keep_going()
{
    keep_going = 1;
}

// The defaults would also forget the link's counts, which mirror the arena.
static void restore_parameter_defaults()
{
    // Saved before the defaults are set, since they may overwrite it; restore_background puts it
    // back at step 14.
    kept_panic = params.panic;
    set_parameter_defaults();
    // Both counts are asked for again after the defaults are in, so the order of these lines
    // matters: with 2 components and 300 beads loaded, params.ncomps ends as 2 and params.nbeads
    // as 300. The hooks are called without a null test.
    params.nbeads = bead_count_hook();
    params.ncomps = component_count_hook();
}

static void restore_background()
{
    // Must follow step 12, or the parameter defaults could replace the background and panic values
    // written here.
    params.background = reset_background_black_hook() ? 0 : startup_background;
    params.panic = kept_panic;
}

// The redraw check stands one row earlier in step 16, so it comes before the flag is cleared;
// swapping the two would hide the flag from it.
static void clear_dirty()
{
    params.dirty = 0;
}

// ---- the table ----

// clang-format off
static ResetStep steps[] = {
    { 1, "crossing display flags",       RESET_ALWAYS,            nullptr},
    { 2, "keep view",                    RESET_OPTION_KEEPVIEW,   keep_view_from_now},
    { 3, "speech",                       RESET_ALWAYS,            nullptr},
    { 3, "celtic designer",              RESET_ALWAYS,            nullptr},
    { 3, "rejected input lines",         RESET_ALWAYS,            forget_rejected_lines},
    { 3, "flying camera",                RESET_ALWAYS,            nullptr},
    { 3, "frame-rate count",             RESET_ALWAYS,            nullptr},
    { 4, "sliders",                      RESET_OPTION_SLIDERS,    nullptr},
    { 5, "tangle holder drawing",        RESET_ALWAYS,            nullptr},
    { 5, "line constructor",             RESET_ALWAYS,            nullptr},
    { 5, "temporary aliases",            RESET_ALWAYS,            remove_temporary_aliases},
    { 5, "transformation axis",          RESET_ALWAYS,            nullptr},
    { 5, "4d spin factor",               RESET_ALWAYS,            nullptr},
    { 5, "rotation angle unit",          RESET_ALWAYS,            nullptr},
    { 5, "screen-string flag",           RESET_ALWAYS,            nullptr},
    { 5, "specials flag",                RESET_ALWAYS,            nullptr},
    { 5, "celtic flag",                  RESET_ALWAYS,            nullptr},
    { 5, "crossing projection",          RESET_ALWAYS,            nullptr},
    { 5, "crossing work arrays",         RESET_ALWAYS,            nullptr},
    { 5, "midi",                         RESET_ALWAYS,            nullptr},
    { 5, "qvrc-on-reset",                RESET_ALWAYS,            remember_qvrc_on_reset},
    { 5, "function keys",                RESET_ALWAYS,            echo_function_keys},
    { 5, "gloption reset",               RESET_ALWAYS,            nullptr},
    // The private temporary folder stays for the whole run: forgetting its
    // name would leave it and its files behind at exit.
    { 6, "delete all components",        RESET_OPTION_ALL,        nullptr},
    { 7, "silent",                       RESET_ALWAYS,            silence_the_rest},
    { 7, "braid and mangle",             RESET_ALWAYS,            nullptr},
    { 7, "panel on",                     RESET_WITH_GRAPHICS,     nullptr},
    { 7, "view rotation",                RESET_ALWAYS,            nullptr},
    { 7, "drawing mode",                 RESET_ALWAYS,            nullptr},
    { 7, "cmode",                        RESET_ALWAYS,            nullptr},
    { 7, "per-component drawing",        RESET_ALWAYS,            nullptr},
    { 7, "tangle holders and dna",       RESET_ALWAYS,            nullptr},
    { 7, "dna loaded section",           RESET_ALWAYS,            nullptr},
    { 7, "dna junction flag",            RESET_ALWAYS,            nullptr},
    { 7, "until",                        RESET_ALWAYS,            until_reset},
    { 7, "rotsense",                     RESET_ALWAYS,            nullptr},
    { 7, "stl export",                   RESET_ALWAYS,            nullptr},
    { 7, "selection flag",               RESET_ALWAYS,            nullptr},
    { 7, "data recording",               RESET_ALWAYS,            nullptr},
    { 7, "bead masses",                  RESET_ALWAYS,            nullptr},
    { 7, "symmetric display",            RESET_ALWAYS,            nullptr},
    { 7, "torus function",               RESET_ALWAYS,            nullptr},
    { 7, "rational fraction",            RESET_ALWAYS,            nullptr},
    { 7, "utility sphere",               RESET_ALWAYS,            nullptr},
    { 7, "wavefront settings",           RESET_ALWAYS,            nullptr},
    { 7, "rotors",                       RESET_ALWAYS,            nullptr},
    { 8, "video",                        RESET_WITH_GRAPHICS,     nullptr},
    { 8, "shader flag",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "blinking",                     RESET_WITH_GRAPHICS,     nullptr},
    { 8, "worm drawing",                 RESET_WITH_GRAPHICS,     nullptr},
    { 8, "openal",                       RESET_WITH_GRAPHICS,     nullptr},
    { 8, "mouse view tracking",          RESET_WITH_GRAPHICS,     nullptr},
    { 8, "cursor",                       RESET_WITH_GRAPHICS,     nullptr},
    { 8, "aggregation",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "surface colours",              RESET_WITH_GRAPHICS,     nullptr},
    { 8, "help-window flag",             RESET_WITH_GRAPHICS,     nullptr},
    { 8, "field lines",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "strip chart",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "tube-radius program",          RESET_WITH_GRAPHICS,     nullptr},
    { 8, "proximity map",                RESET_WITH_GRAPHICS,     nullptr},
    { 8, "accumulation buffer",          RESET_WITH_GRAPHICS,     nullptr},
    { 8, "dna draw mode",                RESET_WITH_GRAPHICS,     nullptr},
    { 8, "selection flag 2",             RESET_WITH_GRAPHICS,     nullptr},
    { 8, "frame period",                 RESET_WITH_GRAPHICS,     nullptr},
    { 8, "edit pick",                    RESET_WITH_GRAPHICS,     nullptr},
    { 8, "timed commands",               RESET_WITH_GRAPHICS,     cancel_timed_below_threshold},
    { 8, "device simulator",             RESET_WITH_GRAPHICS,     nullptr},
    { 8, "edit tools",                   RESET_WITH_GRAPHICS,     nullptr},
    { 8, "dfunc reset",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "sketch flag",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "view window callbacks",        RESET_WITH_GRAPHICS,     nullptr},
    { 8, "clip plane",                   RESET_WITH_GRAPHICS,     nullptr},
    { 8, "scenery",                      RESET_WITH_GRAPHICS,     nullptr},
    { 8, "texture factor",               RESET_WITH_GRAPHICS,     nullptr},
    { 8, "vport map",                    RESET_WITH_GRAPHICS,     nullptr},
    { 8, "viewport and stereo eyes",     RESET_WITH_GRAPHICS_UNLESS_KEEP_VIEW, nullptr},
    { 8, "drawing function",             RESET_WITH_GRAPHICS,     nullptr},
    { 8, "gl switches",                  RESET_WITH_GRAPHICS,     nullptr},
    { 8, "materials",                    RESET_WITH_GRAPHICS,     nullptr},
    { 8, "no drawing function",          RESET_WITHOUT_GRAPHICS,  nullptr},
    { 9, "keep going",                   RESET_ALWAYS,            scripts_keep_going},
    { 9, "broken offset function",       RESET_ALWAYS,            nullptr},
    { 9, "special",                      RESET_ALWAYS,            nullptr},
    { 9, "backdrop colours",             RESET_ALWAYS,            nullptr},
    { 9, "postscript options",           RESET_ALWAYS,            nullptr},
    { 9, "idle command",                 RESET_ALWAYS,            nullptr},
    { 9, "force defaults",               RESET_ALWAYS,            nullptr},
    {10, "4d display",                   RESET_ALWAYS,            nullptr},
    {11, "3d options",                   RESET_ALWAYS,            nullptr},
    {11, "arrows",                       RESET_ALWAYS,            nullptr},
    {11, "screen strings",               RESET_ALWAYS,            nullptr},
    {11, "nonprop",                      RESET_ALWAYS,            nullptr},
    {11, "sketch scale",                 RESET_ALWAYS,            nullptr},
    {11, "frame actions",                RESET_ALWAYS,            nullptr},
    {11, "colour init",                  RESET_ALWAYS,            nullptr},
    {11, "per-component drawing flag",   RESET_ALWAYS,            nullptr},
    {11, "shade model",                  RESET_ALWAYS,            nullptr},
    {12, "parameter defaults",           RESET_ALWAYS,            restore_parameter_defaults},
    {12, "tube circle table",            RESET_ALWAYS,            nullptr},
    {13, "tangle page offset",           RESET_ALWAYS,            nullptr},
    {14, "background and panic",         RESET_ALWAYS,            restore_background},
    {14, "cylinder radii",               RESET_ALWAYS,            nullptr},
    {15, "text objects",                 RESET_WITH_GRAPHICS,     nullptr},
    {15, "clear colour",                 RESET_WITH_GRAPHICS,     nullptr},
    {15, "perspective and look-at",      RESET_WITH_GRAPHICS_UNLESS_KEEP_VIEW, nullptr},
    {15, "hue increment",                RESET_WITH_GRAPHICS,     nullptr},
    {15, "light reset",                  RESET_WITH_GRAPHICS,     nullptr},
    {15, "shaders off",                  RESET_WITH_GRAPHICS,     nullptr},
    {15, "lighting texturing fog",       RESET_WITH_GRAPHICS,     nullptr},
    {16, "redraw check",                 RESET_OPTION_CLEAN,      nullptr},
    {16, "clear dirty",                  RESET_OPTION_CLEAN,      clear_dirty},
    {17, "relaxing",                     RESET_ALWAYS,            nullptr},
    {17, "refresh sliders",              RESET_ALWAYS,            nullptr},
    {18, "start-up scripts",             RESET_ALWAYS,            nullptr},
};
// clang-format on

int reset_step_count()
{
    return (int)std::size(steps);
}

// The index is a row position from 0 to reset_step_count() - 1 and is not checked. It is not the
// step number: index 4 is the row for rejected input lines, whose step is 3. The reference points
// into the live table, so a slot filled later shows through it.
const ResetStep& reset_step(int index)
{
    return steps[index];
}

// Compares names whole and stops at the first match, so row names have to stay unique. A function
// already in the slot is replaced, and nullptr empties the slot so that reset_program passes it
// over.
bool set_reset_step(const char* name, void (*run)())
{
    for (ResetStep& s : steps)
        if (strcmp(s.name, name) == 0) {
            s.run = run;
            return true;
        }
    return false;
}

// The position in the options array is returned as the ResetOption value, so array and enum must
// keep the same order: `clean` matches at k = 4, which is RESET_CLEAN. A misspelt option matches
// nothing and therefore runs the plain reset, with no error printed here.
int reset_option(const char* word)
{
    if (!word || !*word)
        return RESET_PLAIN;
    static constexpr const char* options[] = {"keepview", "sliders", "all", "dclean", "clean"};
    for (int k = 0; k < (int)std::size(options); ++k)
        if (is_abbrev(word, options[k]))
            return k;
    return RESET_PLAIN;
}

// Reads option_in_force, so reset_program must set that before the first call.
static bool step_applies(const ResetStep& s)
{
    int o = option_in_force;
    switch (s.when) {
    case RESET_ALWAYS: return true;
    case RESET_WITH_GRAPHICS: return graphics_up();
    case RESET_WITHOUT_GRAPHICS: return !graphics_up();
    // Tests the lasting flag and not the current option, because a `reset keepview` has ended
    // before the table reaches these rows; it is later resets that must respect it.
    case RESET_WITH_GRAPHICS_UNLESS_KEEP_VIEW: return graphics_up() && !keep_view;
    case RESET_OPTION_KEEPVIEW: return o == RESET_KEEPVIEW;
    case RESET_OPTION_SLIDERS: return o == RESET_SLIDERS;
    // dclean counts as both all and clean: it takes the delete row of step 6 and also the two rows
    // of step 16.
    case RESET_OPTION_ALL: return o == RESET_ALL || o == RESET_DCLEAN;
    case RESET_OPTION_CLEAN: return o == RESET_CLEAN || o == RESET_DCLEAN;
    }
    return false;
}

// Rows are taken as they stand in the table; the step number does not sort them, so a new row has
// to be placed where it should run. For `reset sliders` the rows of steps 1 and 3 run, then step
// 4, and the function returns. A plain reset skips steps 2, 4, 6 and 16 and goes on to the end.
void reset_program(const char* option)
{
    option_in_force = reset_option(option);
    // Cleared so that a choice left over from an earlier reset cannot run the start-up scripts.
    rerun_startup_scripts = 0;
    for (const ResetStep& s : steps) {
        if (!step_applies(s))
            continue;
        // Step 18 is marked RESET_ALWAYS, yet it depends on a parameter read during this same
        // reset, which the `when` column cannot express.
        if (s.step == 18 && !rerun_startup_scripts)
            continue;
        if (s.run)
            s.run();
        // Tested outside the null test above, so the reset ends here even when the slot is empty.
        // Without the return, `reset sliders` would go on to put back the parameters as well.
        if (s.when == RESET_OPTION_KEEPVIEW || s.when == RESET_OPTION_SLIDERS)
            return;
    }
}

// reset [keepview | sliders | all | dclean | clean]
void cmd_reset(CommandWords& w)
{
    reset_program(w.count >= 1 ? w.words[1] : nullptr);
}

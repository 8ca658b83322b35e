// Script control flow: if, until, do and while.
#include "runtime/script_flow.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Carries out the script commands `if` and `until`; do and while just report an error. The `if`
// handler settles a condition or comparison and hands the chosen command to the executor. `until`
// repeats a command until a test holds or a limit ends the loop, using settings that last between
// loops and one run record for the current loop. Measurements and display states come through
// hooks that start as null. A stop request from a command that was run is kept in stop_asked and
// passed on once the handler has finished.
double (*knot_diameter_hook)() = nullptr;
double (*knot_max_radius_hook)() = nullptr;
void (*knot_extent_hook)(double high[3], double low[3]) = nullptr;
int (*projection_crossings_hook)() = nullptr;
int (*configuration_safe_hook)() = nullptr;
double (*min_segment_distance_hook)() = nullptr;
double (*knot_thickness_hook)() = nullptr;
double (*thickness_alt_hook)() = nullptr;
double (*average_crossing_number_hook)() = nullptr;
double (*energy_hook)() = nullptr;
int (*knot_is_knotted_hook)() = nullptr;
int (*lattice_tight_hook)() = nullptr;
int (*sequence_at_end_hook)() = nullptr;
int (*anaglyph_on_hook)() = nullptr;
int (*stereo_on_hook)() = nullptr;
int (*split_stereo_on_hook)() = nullptr;
int (*relaxing_hook)() = nullptr;
int (*idling_hook)() = nullptr;
int (*accum_buffer_on_hook)() = nullptr;
int (*audio_started_hook)() = nullptr;
void (*until_trial_hook)() = nullptr;
void (*stop_reading_hook)() = nullptr;

// Set when a command run by `if' or `until' asked to stop reading; the
// handler passes it on once its own work is done.
static bool stop_asked = false;

// Called last by both command handlers. The flag is cleared even when no hook is set, so a request
// does not linger into a later command.
static void pass_on_stop()
{
    if (stop_asked && stop_reading_hook)
        stop_reading_hook();
    stop_asked = false;
}

void duration_text(char* buffer, size_t size, double seconds)
{
    if (seconds < 1.08) {
        snprintf(buffer, size, "%f seconds", seconds);
        return;
    }
    if (seconds < 60) {
        snprintf(buffer, size, "%.2f seconds", seconds);
        return;
    }
    double t = seconds / 60;
    if (t < 60) {
        snprintf(buffer, size, "%.2f minutes", t);
        return;
    }
    t /= 60;
    if (t < 24) {
        snprintf(buffer, size, "%.2f hours", t);
        return;
    }
    t /= 24;
    if (t < 365.24) {
        snprintf(buffer, size, "%.2f days", t);
        return;
    }
    snprintf(buffer, size, "%.1f years", t / 365.24);
}

// A missing hook reads as off, so the conditions that use this are false instead of unavailable.
static int state_of(int (*hook)())
{
    return hook && hook();
}

// exact: the words of the if forms and its operators are compared whole.
static bool exact(const char* word, const char* keyword)
{
    return strcmp(word, keyword) == 0;
}

// Runs a stored command; one stored while running securely runs securely.
static void run_stored_command(const char* command, bool secure)
{
    int saved = secure_mode;
    // The mode is raised here but not lowered: a command stored without the mark still runs
    // securely if secure mode is on now. The saved value comes back afterwards, whatever the
    // command did to it.
    if (secure)
        secure_mode = 1;
    if (!execute_command_text(command))
        stop_asked = true;
    secure_mode = saved;
}

// ---- if ----

namespace {

enum IfTest {
    IF_KNOTMODE, IF_ALWAYS, IF_NEVER, IF_SAFE, IF_UNSAFE, IF_TIGHT, IF_ANAGLYPH, IF_STEREO,
    IF_SPLIT_STEREO, IF_EXHIBIT, IF_RELAXING, IF_IDLING, IF_ACCUM, IF_AUDIO,
};

struct IfConditionRow {
    const char* name;
    int minimum;  // letters that must be typed
    IfTest test;
};

// Order picks abbreviations. The platform words tell the truth about the
// system this runs on.
constexpr IfConditionRow if_conditions[] = {
    {"knotmode", 4, IF_KNOTMODE},
    {"linux", 4, IF_ALWAYS},
    {"macosx", 4, IF_NEVER},
    {"win32", 4, IF_NEVER},
    {"dcv", 3, IF_NEVER},
    {"unix", 4, IF_ALWAYS},
    {"isme", 4, IF_NEVER},
    {"safe", 4, IF_SAFE},
    {"unsafe", 4, IF_UNSAFE},
    {"tight", 5, IF_TIGHT},
    {"taut", 4, IF_TIGHT},
    {"anaglyph", 4, IF_ANAGLYPH},
    {"stereo", 4, IF_STEREO},
    {"sstereo", 4, IF_SPLIT_STEREO},
    {"exhibit", 4, IF_EXHIBIT},
    {"relaxing", 4, IF_RELAXING},
    {"idling", 4, IF_IDLING},
    {"spenabled", 4, IF_ALWAYS},
    {"composed", 4, IF_ALWAYS},
    {"accbuffon", 4, IF_ACCUM},
    {"oal", 3, IF_AUDIO},  // positional sound started
};

// 1 when it holds, 0 when not, -1 when its owner is not in this build.
int if_test_value(IfTest test)
{
    switch (test) {
    case IF_KNOTMODE: return params.HVA == 0;
    case IF_ALWAYS: return 1;
    case IF_NEVER: return 0;
    case IF_SAFE:
    case IF_UNSAFE:
        if (!configuration_safe_hook)
            return -1;
        // One line serves both words by comparing two truths: with the hook answering 0, `unsafe`
        // gives false == false, which is 1, and `safe` gives false == true, which is 0.
        return (configuration_safe_hook() != 0) == (test == IF_SAFE);
    case IF_TIGHT:
        return lattice_tight_hook ? lattice_tight_hook() != 0 : -1;
    case IF_ANAGLYPH: return state_of(anaglyph_on_hook);
    case IF_STEREO: return state_of(anaglyph_on_hook) || state_of(stereo_on_hook);
    case IF_SPLIT_STEREO: return state_of(split_stereo_on_hook);
    case IF_EXHIBIT: return exhibit_mode != 0;
    case IF_RELAXING: return state_of(relaxing_hook);
    case IF_IDLING: return state_of(idling_hook);
    case IF_ACCUM: return state_of(accum_buffer_on_hook);
    case IF_AUDIO: return state_of(audio_started_hook);
    }
    return 0;
}

struct KeywordRow {
    const char* name;
    // The address of the hook variable, not its value: the table is constant while a hook may be
    // set at run time, so each lookup has to read the hook afresh.
    double (**hook)();
};

// Matched with at least four letters, without regard to case.
constexpr KeywordRow measured_keywords[] = {
    {"thickness", &knot_thickness_hook},   {"mindist", &min_segment_distance_hook},
    {"athickness", &thickness_alt_hook},   {"ltdiameter", &knot_diameter_hook},
    {"gtdiameter", &knot_diameter_hook},
};

void report_badly_formed_if()
{
    print_error("!Badly formed `if' command.");
}

}  // namespace

// A zero result from the executor is the request to stop reading. It is noted here because the
// callers in this file drop the return value; cmd_if passes the request on when it is done.
int run_if_command(const char* command)
{
    if (params.Debug) {
        printf("Executing `%s'.\n", command);
        fflush(stdout);
    }
    int result = execute_command_text(command);
    if (!result)
        stop_asked = true;
    return result;
}

// Returns 1 for an unknown word, and the caller then adds the badly-formed report. A known
// condition whose hook is missing prints its own error, runs neither command and returns 0. The
// first matching row decides.
int if_condition(const char* condition, const char* then_command, const char* else_command)
{
    for (const IfConditionRow& row : if_conditions) {
        if (!is_abbrev_min(condition, row.name, row.minimum))
            continue;
        int holds = if_test_value(row.test);
        if (holds < 0)
            print_error("!condition `%s' is not available in this build", row.name);
        else
            run_if_command(holds ? then_command : else_command);
        return 0;
    }
    print_error("!Unknown condition `%s', choose from: safe  unsafe  stereo  anaglyph  relaxing  "
                "idling  linux  win32  macosx accbuffon oal ",
                condition);
    return 1;
}

// Resolves a name on either side of a comparison. Fixed names are tried first, then measurements,
// then the extent limits, and parameters last, so a parameter that shares an earlier name cannot
// be reached through `if`. Each false return has already printed its error, so callers just leave.
bool if_keyword_value(const char* word, double* value)
{
    if (is_abbrev(word, "QVbuild")) {
        *value = BUILD_NUMBER;
        return true;
    }
    if (exact(word, "T")) {
        *value = timer_elapsed_time();
        return true;
    }
    if (exact(word, "Tmax")) {
        *value = tmax_time;
        return true;
    }
    for (const KeywordRow& row : measured_keywords) {
        if (!is_abbrev_min(word, row.name, 4))
            continue;
        if (!*row.hook) {
            print_error("!keyword `%s' is not available in this build", row.name);
            return false;
        }
        *value = (*row.hook)();
        return true;
    }
    if (strlen(word) == 4 && (word[0] == 'x' || word[0] == 'y' || word[0] == 'z') &&
        word[1] == 'm') {
        // The zeros stand when no extent hook is set; the limits then read as 0 and no error is
        // printed.
        double high[3] = {0, 0, 0}, low[3] = {0, 0, 0};
        if (knot_extent_hook)
            knot_extent_hook(high, low);
        // The letters x, y and z give axes 0, 1 and 2, and a final x picks the high side: `ymax`
        // is high[1] and `ymin` is low[1].
        int axis = word[0] - 'x';
        *value = word[3] == 'x' ? high[axis] : low[axis];
        return true;
    }
    if (parameter_value(word, -1, value) > 0)
        return true;
    print_error("!Unknown keyword `%s', choose from: QVbuild  T  Tmax  thickness  athickness  "
                "mindist  ltdiameter  gtdiameter  <<parameter name>>",
                word);
    return false;
}

// The comparison of "if A op B then C [else D]"; false for an unknown operator.
static bool compare(const char* op, double left, double right, bool* holds)
{
    // Values are compared as plain doubles with no tolerance, so == on a measured length asks for
    // exact equality. On an unknown operator *holds is left unset, and the caller must not read
    // it.
    if (exact(op, "<"))
        *holds = left < right;
    else if (exact(op, "<="))
        *holds = left <= right;
    else if (exact(op, ">"))
        *holds = left > right;
    else if (exact(op, ">="))
        *holds = left >= right;
    else if (exact(op, "=="))
        *holds = left == right;
    else if (exact(op, "!="))
        *holds = left != right;
    else
        return false;
    return true;
}

// The words are A, operator, B, then, C, else, D at 0 to 6. A side whose kind is WORD_TEXT is
// looked up as a name; any other kind keeps the number passed in left or right. Without an else
// part the fallback command is `nop`.
static void if_relation(int kind1, int kind3, const char* const words[7], double left,
                        double right, int count)
{
    const char* otherwise = "nop";
    if (count == 7) {
        if (!exact(words[5], "else")) {
            report_badly_formed_if();
            return;
        }
        otherwise = words[6];
    }
    // The alternative thickness of a link is never below 0: asked whether it
    // is, the answer comes without measuring.
    bool alternative = kind1 == WORD_TEXT && strncmp(words[0], "athi", 4) == 0;  // exact: a prefix
    if (!alternative && kind1 == WORD_TEXT && !if_keyword_value(words[0], &left))
        return;
    if (kind3 == WORD_TEXT && !if_keyword_value(words[2], &right))
        return;
    if (alternative) {
        // Any value of 0 or more compares the same way against a negative number, so 1.08 will do:
        // against -1, `<` tests 1.08 < -1 and is false, while `>` is true. This also works with no
        // thickness hook set.
        if (right < 0)
            left = 1.08;
        else if (!if_keyword_value(words[0], &left))
            return;
    }
    if (params.Debug) {
        printf("rpar0 is %f and rpar2 is %f\n", left, right);
        fflush(stdout);
    }
    bool holds;
    if (!compare(words[1], left, right, &holds)) {
        print_error("Unknown relational operator `%s'.", words[1]);
        report_badly_formed_if();
        return;
    }
    run_if_command(holds ? words[4] : otherwise);
}

// Forms are told apart by word count and by where `then` stands. Five words can be `safe then A
// else B`, with `then` at index 1, or `T > 5 then A`, with it at index 3. A line that fits no form
// ends in the badly-formed report.
void cmd_if(int kind1, int kind3, const char* const words[7], double value1, double value3,
            int count)
{
    if (params.Debug) {
        printf("|%s|%s|%s|%s|%s|%s|%s|\n%f %f\n%d\n", words[0], words[1], words[2], words[3],
               words[4], words[5], words[6], value1, value3, count);
        fflush(stdout);
    }
    if (count == 2) {
        print_error("!Obsolete form of if statement.");
        report_badly_formed_if();
        return;
    }
    if ((count == 4 || count == 6) && exact(words[0], "exists") && exact(words[2], "then")) {
        const char* otherwise = "nop";
        if (count == 6) {
            if (!exact(words[4], "else")) {
                report_badly_formed_if();
                return;
            }
            otherwise = words[5];
        }
        FILE* file = fopen(words[1], "r");  // the current folder only
        if (file)
            fclose(file);
        run_if_command(file ? words[3] : otherwise);
        return;
    }
    if ((count == 3 || count == 5) && exact(words[1], "then")) {
        const char* otherwise = "nop";
        if (count == 5) {
            if (!exact(words[3], "else")) {
                report_badly_formed_if();
                return;
            }
            otherwise = words[4];
        }
        if (if_condition(words[0], words[2], otherwise))
            report_badly_formed_if();
        return;
    }
    if ((count == 5 || count == 7) && exact(words[3], "then")) {
        if_relation(kind1, kind3, words, value1, value3, count);
        return;
    }
    report_badly_formed_if();
}

// if CONDITION then A [else B] | if exists FILE then A [else B] | if X OP Y then A [else B]
void cmd_if(CommandWords& w)
{
    // The chosen command is copied before it runs, so the words may stay where they are.
    const char* words[7];
    for (int k = 0; k < 7; ++k)
        words[k] = w.words[k + 1];
    stop_asked = false;
    // The word array counts arguments from 1, the kind and number arrays from 0: the third
    // argument is w.words[3], copied to words[2], with its kind in kinds[2] and its value in
    // doubles[2].
    cmd_if(w.kinds[0], w.kinds[2], words, w.doubles[0], w.doubles[2], w.count);
    pass_on_stop();
}

// ---- until ----

namespace {

constexpr double TIME_LIMIT_WITH_GRAPHICS = 102.2;
constexpr double TIME_LIMIT_WITHOUT_GRAPHICS = 1e9;
constexpr int NO_LIMIT = 1000000000;

// A command that runs at the end of a loop; one stored while running
// securely keeps that mark.
struct StoredCommand {
    char* text;  // owned; none until set
    bool secure;
};

// Starts zeroed, which would mean a trials limit of 0 and loops that end at once; `initialised`
// makes cmd_until and until_start_loop call until_reset before first use. Values last from one
// loop to the next until they are changed or reset.
struct UntilSettings {
    bool initialised;
    double time_limit;
    int trials_limit;
    int complaints_limit;
    int once;
    int verbose;
    StoredCommand success, timeout, trialsout;
};

// There is a single record, so loops cannot nest: cmd_until refuses to start while active is set.
// The deadline is fixed when the loop starts, while the trials and complaints limits are read
// afresh at each check, so a command inside the loop can still change those two.
struct UntilRun {
    bool active;
    double start;
    double deadline;
    int trials;
    bool failed;
    int complaint_base;  // complaint_count when the loop started
    std::string command;
    std::string scratch;  // the executor changes the line it runs
};

UntilSettings settings;
UntilRun run;

enum UntilTest {
    U_SAFE, U_UNSAFE, U_DEGENERATE, U_KNOTTED, U_INSPHERE, U_THICKER, U_ATHICKER, U_ENERGY,
    U_ACN_AT_MOST, U_ACN_AT_LEAST, U_NCOMPS, U_NBEADS_BELOW, U_DIAMETER_BELOW, U_DIAMETER_ABOVE,
    U_NBEADS, U_NXINGS, U_SEQEND,
};

struct UntilConditionRow {
    const char* name;
    UntilTest test;
};

// Order picks abbreviations, after the settings' words.
constexpr UntilConditionRow until_conditions[] = {
    {"safe", U_SAFE},
    {"unsafe", U_UNSAFE},
    {"degenerate", U_DEGENERATE},
    {"knotted", U_KNOTTED},
    {"insphere", U_INSPHERE},
    {"thickerthan", U_THICKER},
    {"athickerthan", U_ATHICKER},
    {"energy", U_ENERGY},
    {"acn", U_ACN_AT_MOST},
    {"xing", U_ACN_AT_MOST},
    {"lxing", U_ACN_AT_LEAST},
    {"ncomps", U_NCOMPS},
    {"nbeadslt", U_NBEADS_BELOW},
    {"ltdiameter", U_DIAMETER_BELOW},
    {"gtdiameter", U_DIAMETER_ABOVE},
    {"Ncomps", U_NCOMPS},
    {"Nbeads", U_NBEADS},
    {"Nxings", U_NXINGS},
    {"seqend", U_SEQEND},
};

// Must be kept in step with until_test_holds, which calls the same hooks with no null test;
// cmd_until asks here before the loop begins. A hook pointer converts to true when it is set.
bool until_test_available(UntilTest test)
{
    switch (test) {
    case U_SAFE:
    case U_UNSAFE: return configuration_safe_hook;
    case U_DEGENERATE: return min_segment_distance_hook;
    case U_KNOTTED: return knot_is_knotted_hook;
    case U_INSPHERE: return knot_max_radius_hook;
    case U_THICKER: return knot_thickness_hook;
    case U_ATHICKER: return thickness_alt_hook;
    case U_ENERGY: return energy_hook;
    case U_ACN_AT_MOST:
    case U_ACN_AT_LEAST: return average_crossing_number_hook;
    case U_DIAMETER_BELOW:
    case U_DIAMETER_ABOVE: return knot_diameter_hook;
    case U_NXINGS: return projection_crossings_hook;
    case U_SEQEND: return sequence_at_end_hook;
    case U_NCOMPS:
    case U_NBEADS_BELOW:
    case U_NBEADS: return true;
    }
    return false;
}

// n and x are the integer and real readings of the same typed value. Some bounds are strict and
// others are not: `insphere 5` needs a radius below 5, while `thickerthan 5` accepts exactly 5.
bool until_test_holds(UntilTest test, int n, double x)
{
    switch (test) {
    case U_SAFE: return configuration_safe_hook() != 0;
    case U_UNSAFE: return configuration_safe_hook() == 0;
    case U_DEGENERATE: return min_segment_distance_hook() == 0;
    case U_KNOTTED: return knot_is_knotted_hook() != 0;
    case U_INSPHERE: return knot_max_radius_hook() < x;
    case U_THICKER: return knot_thickness_hook() >= x;
    case U_ATHICKER: return thickness_alt_hook() >= x;
    case U_ENERGY: return energy_hook() <= x;
    case U_ACN_AT_MOST: return average_crossing_number_hook() <= x;
    case U_ACN_AT_LEAST: return average_crossing_number_hook() >= x;
    case U_NCOMPS: return component_count_hook() == n;
    case U_NBEADS_BELOW: return bead_count_hook() < n;
    case U_DIAMETER_BELOW: return knot_diameter_hook() < x;
    case U_DIAMETER_ABOVE: return knot_diameter_hook() > x;
    case U_NBEADS: return bead_count_hook() == n;
    case U_NXINGS: return projection_crossings_hook() == n;
    case U_SEQEND: return sequence_at_end_hook() != 0;
    }
    return true;
}

const char* yes_no(int flag)
{
    return flag ? "yes" : "no";
}

void print_time_limit()
{
    if (settings.time_limit > 60) {
        char text[64];
        duration_text(text, sizeof text, settings.time_limit);
        print_message("Time limit set to %.2f seconds (%s).\n", settings.time_limit, text);
    } else
        print_message("Time limit set to %.2f seconds.\n", settings.time_limit);
}

void print_trials_limit()
{
    print_message("Trials limit set to %d trials.\n", settings.trials_limit);
}

void print_complaints_limit()
{
    print_message("Complaints limit set to %d complaints.\n", settings.complaints_limit);
}

void print_once()
{
    print_message("Do at least once: %s\n", yes_no(settings.once));
}

void print_verbose()
{
    print_message("Verbose: %s\n", yes_no(settings.verbose));
}

void print_stored_commands()
{
    const std::pair<const char*, const StoredCommand*> stored[] = {
        {"execute success", &settings.success},
        {"execute timeout", &settings.timeout},
        {"execute trialsout", &settings.trialsout},
    };
    std::string line;
    for (const auto& [label, command] : stored) {
        line += label;
        line += ' ';
        if (command->text) {
            line += '`';
            line += command->text;
            line += "'  ";
        } else
            line += "not set  ";
    }
    line += '\n';
    print_message_text(line.c_str());
}

// The mark is taken when the command is stored, since secure mode may have been left by the time
// it runs.
void set_stored_command(StoredCommand& command, const char* text)
{
    set_string(&command.text, text);
    command.secure = secure_mode != 0;
}

// Runs a stored command when one is set; a copy, since it may replace itself.
void run_stored(const StoredCommand& command)
{
    if (!command.text)
        return;
    std::string copy = command.text;
    run_stored_command(copy.c_str(), command.secure);
}

// False when the command asks to stop reading: the loop ends there.
bool run_repeated_command()
{
    run.scratch.assign(run.command);
    if (execute_command_line(run.scratch.data()))
        return true;
    stop_asked = true;
    // Marks the loop as not achieved, so the success command is not run for a loop that was cut
    // short.
    run.failed = true;
    return false;
}

enum UntilSetting { S_TIMELIMIT, S_TRIALSLIMIT, S_COMPLAINTSLIMIT, S_VERBOSE, S_ONCE, S_EXECUTE };

// Before the conditions: "e" is execute, "en" energy.
constexpr const char* until_settings[] = {"timelimit", "trialslimit", "complaintslimit",
                                          "verbose",   "once",        "execute"};

void until_setting(int setting, const char* word2, const char* word3, int int2, int count,
                   double real2)
{
    bool given = count >= 2;
    switch (setting) {
    case S_TIMELIMIT:
        if (given)
            settings.time_limit = real2 <= 0 ? TIME_LIMIT_WITH_GRAPHICS : real2;
        print_time_limit();
        return;
    case S_TRIALSLIMIT:
        if (given)
            settings.trials_limit = int2 < 1 ? NO_LIMIT : int2;
        print_trials_limit();
        return;
    case S_COMPLAINTSLIMIT:
        if (given)
            settings.complaints_limit = int2 < 0 ? NO_LIMIT : int2;
        print_complaints_limit();
        return;
    case S_VERBOSE:
        if (given)
            settings.verbose = int2 != 0;
        print_verbose();
        return;
    case S_ONCE:
        if (given)
            settings.once = int2 != 0;
        print_once();
        return;
    case S_EXECUTE:
        if (is_abbrev(word2, "success"))
            set_stored_command(settings.success, word3);
        else if (is_abbrev(word2, "timeout"))
            set_stored_command(settings.timeout, word3);
        else if (is_abbrev(word2, "trialsout"))
            set_stored_command(settings.trialsout, word3);
        else
            print_error("!unknown option, choose from: success  timeout  trialsout");
        return;
    }
}

}  // namespace

// Called by the reset table, and on first use by cmd_until and until_start_loop. It changes the
// settings but not the run record, so a reset inside a loop leaves the loop and its deadline
// standing.
void until_reset()
{
    settings.initialised = true;
    settings.time_limit = graphics_enabled ? TIME_LIMIT_WITH_GRAPHICS : TIME_LIMIT_WITHOUT_GRAPHICS;
    settings.trials_limit = NO_LIMIT;
    settings.complaints_limit = NO_LIMIT;
    settings.once = 0;
    settings.verbose = 0;
    for (StoredCommand* command : {&settings.success, &settings.timeout, &settings.trialsout}) {
        set_string(&command->text, nullptr);
        command->secure = false;
    }
}

bool until_running()
{
    return run.active;
}

int until_trials()
{
    return run.trials;
}

// The command is copied, so the caller's text may change afterwards; it must not be null.
// Complaints are counted from the value kept here: with 12 before the loop and 15 now, 3 are
// charged to it.
void until_start_loop(const char* command)
{
    if (!settings.initialised)
        until_reset();
    run.active = true;
    run.command = command;
    run.start = get_time();
    run.deadline = run.start + settings.time_limit;
    run.trials = 0;
    run.failed = false;
    run.complaint_base = complaint_count;
}

bool until_finish_loop()
{
    bool achieved = !run.failed;
    run.active = false;
    run.command.clear();
    return achieved;
}

// Returns 1 when one more repetition may run, and counts that trial. With a trials limit of 3 the
// checks pass at 0, 1 and 2 trials and the fourth one stops, so the command runs three times. Time
// is checked first, then trials, then complaints, and the first limit met decides the message.
int until_check_limits()
{
    if (!run.active)
        return 0;
    const char* command = run.command.c_str();
    double now = get_time();
    if (now > run.deadline) {
        print_message("Until operation `%s' aborted after %.1f seconds (%d trials), condition not "
                      "achieved.\n",
                      command, settings.time_limit, run.trials);
        run.failed = true;
        // The loop is still marked active here, so a timeout command that tries to start another
        // `until` loop is refused.
        run_stored(settings.timeout);
        return 0;
    }
    if (run.trials < settings.trials_limit) {
        int complaints = complaint_count - run.complaint_base;
        // A limit of 2 lets the loop go on with 0 or 1 complaints and ends it at the second. This
        // ending runs no stored command.
        if (complaints < settings.complaints_limit) {
            ++run.trials;
            return 1;
        }
        print_message("Until operation `%s' aborted because of too many complaints (%d) after %d "
                      "trials / %.1f seconds, condition not achieved.\n",
                      command, complaints, run.trials, now - run.start);
        run.failed = true;
        return 0;
    }
    print_message("Until operation `%s' aborted after %d trials (%.1f seconds), condition not "
                  "achieved.\n",
                  command, run.trials, now - run.start);
    run.failed = true;
    run_stored(settings.trialsout);
    return 0;
}

// Settings words are handled before the checks for a running loop and a secure section, so they
// can be changed from within a loop. The checks on the condition come before until_start_loop, so
// a refused command leaves the run record untouched.
void cmd_until(const char* word1, const char* word2, const char* word3, const char* word4,
               int int2, int count, double real2)
{
    (void)word4;  // a fourth word leaves the command in the second
    if (!settings.initialised)
        until_reset();
    if (count == 0) {
        print_time_limit();
        print_trials_limit();
        print_complaints_limit();
        print_once();
        print_verbose();
        print_stored_commands();
        return;
    }
    for (int s = 0; s < (int)std::size(until_settings); ++s)
        if (is_abbrev(word1, until_settings[s])) {
            until_setting(s, word2, word3, int2, count, real2);
            return;
        }
    if (count == 1) {
        print_error("!needs more parameters");
        return;
    }
    if (run.active) {
        print_error("!until already running");
        return;
    }
    // As with repeat prefixes: a knot file's commands may not loop for ever.
    if (comm_section) {
        print_error("!not allowed when running securely: until %s", word1);
        return;
    }
    const UntilConditionRow* condition = nullptr;
    for (const UntilConditionRow& row : until_conditions)
        if (is_abbrev(word1, row.name)) {
            condition = &row;
            break;
        }
    if (!condition) {
        print_error("!Unknown condition `%s' (choose from: safe, unsafe, thickerthan <value>, "
                    "energy <value>, xing <value>, Ncomps N, Nbeads N, degenerate)",
                    word1);
        return;
    }
    if (!until_test_available(condition->test)) {
        print_error("!condition `%s' is not available in this build", condition->name);
        return;
    }
    UntilTest test = condition->test;
    if ((test == U_DIAMETER_BELOW || test == U_DIAMETER_ABOVE) && real2 <= 0) {
        print_error("diameter (%f) must be positive", real2);
        return;
    }

    // The words are overwritten by the first repetition: keep what the loop needs.
    std::string condition_word = word1;
    // Two words after `until` are condition and command, as in `until safe CMD`; three are
    // condition, value and command, as in `until energy 5 CMD`.
    until_start_loop(count == 3 ? word3 : word2);
    bool go_on = true;
    // The first run comes before the condition is tested and counts as trial 1, so a trials limit
    // of 3 still means three runs in total.
    if (settings.once) {
        go_on = run_repeated_command();
        run.trials = 1;
    }
    // If the condition already holds, the command is not run here and the loop succeeds at once.
    // The test also comes before the limits, so a condition met by the last permitted trial still
    // counts as achieved.
    while (go_on && !until_test_holds(test, int2, real2)) {
        if (until_trial_hook)
            until_trial_hook();
        if (!program_running) {
            run.failed = true;  // the program is ending: nothing was achieved
            break;
        }
        if (!until_check_limits())
            break;
        go_on = run_repeated_command();
    }
    if (!run.failed) {
        // Taken before the success command runs, so that command's own time is left out of the
        // message.
        double elapsed = get_time() - run.start;
        run_stored(settings.success);
        if (settings.verbose) {
            char text[64];
            duration_text(text, sizeof text, elapsed);
            print_message("condition `%s' achieved after %s, %d trials\n", condition_word.c_str(),
                          text, run.trials);
        }
    }
    until_finish_loop();
}

// until [SETTING [VALUE] | execute success|timeout|trialsout COMMAND | CONDITION [VALUE] COMMAND]
void cmd_until(CommandWords& w)
{
    stop_asked = false;
    cmd_until(w.words[1], w.words[2], w.words[3], w.words[4], w.ints[1], w.count, w.doubles[1]);
    pass_on_stop();
}

// ---- do, while ----

// Reserved words of the language.
void cmd_do_while(CommandWords&)
{
    print_error("!not implemented yet!");
}

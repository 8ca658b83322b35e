// The rational-tangle solver's command: the words its output script uses to
// build the four-view picture, the solve request, browsing and `ZANGLE`.
#include "tangle/welkarn.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "knot/history.h"
#include "knot/kernels.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "knot/arena.h"
#include "render/display_extras.h"
#include "render/screen_strings.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "tangle/commands.h"
#include "tangle/paths.h"
#include "tangle/rational.h"
#include "tangle/templates.h"
#include "ui/modes.h"
#include "ui/panel_objects.h"
#include "ui/keys.h"
#include "analysis/forces.h"

// Turns a pair of fractions into one solver command line and handles the words that come back
// through `cmd_tsolver`. A `new` word sets the solution count and clears the picture state, each
// `eqbox` then fills a pair of corners, and `title` writes into the band picked by the number of
// boxes so far. `get` loads a corner back from memory, so it depends on an earlier `eqbox`. The
// fractions, browsing position and options are globals that the panel pages also write. Almost
// everything is done by running command text, which overwrites the shared command words.
int welkarn_variant = 1;
int welkarn_A = 1, welkarn_B = 1, welkarn_Z = 3, welkarn_V = 1;
int welkarn_f1 = 0, welkarn_g1 = 1, welkarn_f2 = 2, welkarn_g2 = 1;
// Nonzero when A/B and Z/V are both in lowest terms. `welkarn_solve` sends nothing while it is 0;
// f1/g1 and f2/g2 take no part in the test.
int welkarn_valid = 1;
int welkarn_solve_flag = 1;
int welkarn_zero_option = 1;
int welkarn_filter_duplicates = 1;
int welkarn_filter_f2g2 = 0;
int welkarn_set_bead_masses = 0;

// Set by the word `new`. While it is 0, `welkarn_step_solution` and `tsolver_get` do nothing
// useful on purpose, and stepping relies on that because it divides by this count.
int solution_count = 0;
int free_parameter_count = 1;
char free_parameter_letters[2] = {'i', 'j'};
int solution_index = 0;
// Signed offsets for the two free parameters. Stepping moves them without a limit in either
// direction, and they go to the solver as they stand.
int welkarn_u1 = 0, welkarn_u2 = 0;

PanelObject* welkarn_solution_buttons[WELKARN_SOLUTION_BUTTONS] = {};
int welkarn_dyna_auto_set = 1;
double welkarn_dyna_radius = 2.0;
int welkarn_zoo_mode = 1;
void (*welkarn_pages_hook)() = nullptr;

// Indexed by the CORNER_ enum, so the order of the rows must follow it. The centre and radius are
// filled in by `fill_corner`.
SolverCorner solver_corners[CORNER_COUNT] = {
    {".ul", {0, 0, 0}, 1.0}, {".ur", {0, 0, 0}, 1.0}, {".ll", {0, 0, 0}, 1.0}, {".lr", {0, 0, 0}, 1.0}};
double solver_display_scale = 0.35;

// The screen strings of the picture being built.
static int next_screen_string = 0;
// Offset of the next title in each band. The top band counts down (-20, -40, ...) while the other
// two count up (20, 40, ...).
static int top_row = -20, middle_row = 20, bottom_row = 20;
static int eqbox_count = 0;
static int get_messages_shown = 0;

// Text longer than the buffer is cut, not refused. The buffer is local, so a command that leads
// back here does not disturb the line being run.
static int run_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
static int run_line(const char* format, ...)
{
    char line[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return execute_command_text(line);
}

// ---- set-up ----

std::string resource_file(const char* name)
{
    // The file is opened only to learn whether the read path finds it, and is closed at once;
    // callers get a name, not a handle.
    FILE* file = nullptr;
    if (open_in_path_quietly(name, "r", &file) && file) {
        fclose(file);
        return name;
    }
    if (!folders[RESOURCE_FOLDER])
        return name;
    std::string path = std::string(folders[RESOURCE_FOLDER]) + "/" + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : std::string(name);
}

// A table name the read path does not find becomes its resource-folder path.
static void resource_fallback(char** name)
{
    std::string path = resource_file(*name);
    if (path == *name)
        return;
    // The name must have come from `new[]`. `path` holds its own copy of the characters, so the
    // old buffer can go first, and the extra byte carries the terminating zero.
    delete[] *name;
    *name = new char[path.size() + 1];
    memcpy(*name, path.c_str(), path.size() + 1);
}

void welkarn_setup()
{
    static bool done = false;
    if (done)
        return;
    // Set before any work, so a command in the set-up script that leads back here returns at once
    // instead of starting the set-up again.
    done = true;
    // The script keeps the link in the memory; an empty link is not kept,
    // so it is emptied again here.
    bool had_link = nbeads > 0;
    // The previous value is put back after the script, not simply 0, so a caller that was already
    // silent stays silent.
    int saved_silent = params.silent;
    params.silent = 1;
    // The set-up files ship in the resource folder; one on the read path wins.
    FILE* own = nullptr;
    if (open_in_path_quietly("Welkarn-init.qvs", "r", &own) && own) {
        fclose(own);
        cmd_read("Welkarn-init.qvs");
    } else {
        run_script_in_folder(folders[RESOURCE_FOLDER], "Welkarn-init.qvs");
    }
    if (!had_link)
        execute_command_text("delete all");
    params.silent = saved_silent;
    // The link table first, then the knot table, which stays current.
    conway_tables_create();
    // Both file names are settled before either table is loaded below.
    for (int k = 0; k < 2; ++k)
        resource_fallback(&conway_tables[k].file_name);
    conway_table_index = 1;
    conway_table_load();
    conway_table_index = 0;
    conway_table_load();
    for (int k = 0; k < 3; ++k)
        fraction_list(k);
    for (RpathMemo& memo : rpath_memos)
        memo = RpathMemo{};
    rpath_memo_count = 0;
}

// ---- solution buttons ----

void disable_solution_buttons()
{
    for (PanelObject* b : welkarn_solution_buttons)
        if (b)
            b->enabled = 0;
}

// An index and offsets chosen for one list of solutions mean nothing for other fractions, so they
// return to 0, and the buttons stay off until a `new` word reports a list.
static void reset_solution_browsing()
{
    disable_solution_buttons();
    solution_index = welkarn_u1 = welkarn_u2 = 0;
}

static void set_button_label(PanelObject* object, const char* verb, char letter)
{
    if (!object || !object->widget.button)
        return;
    Button* b = object->widget.button;
    // The longest text is a four-letter verb, a space and the letter, 7 bytes with the terminating
    // zero.
    char text[8];
    snprintf(text, sizeof text, "%s %c", verb, letter);
    for (char* label : {b->on_label, b->off_label}) {
        // Each label is written within its own capacity, and a label with no buffer or no capacity
        // is left alone.
        int capacity = label == b->on_label ? b->on_label_capacity : b->off_label_capacity;
        if (label && capacity > 0)
            snprintf(label, (size_t)capacity, "%s", text);
    }
    object->needs_redraw = 1;
}

void set_solution_buttons()
{
    for (PanelObject* b : welkarn_solution_buttons)
        if (b)
            b->enabled = 1;
    if (free_parameter_count == 1) {
        // The second incr/decr pair; 6 and 7 are the X page's up and down.
        for (int k = 4; k < 6; ++k)
            if (welkarn_solution_buttons[k])
                welkarn_solution_buttons[k]->enabled = 0;
    } else if (free_parameter_count != 2) {
        print_error("!Bad value of %d for num free params.", free_parameter_count);
        return;
    }
    // With the letters i and j, buttons 2 to 5 read "incr i", "decr i", "incr j" and "decr j". The
    // second pair is labelled even while it is disabled.
    set_button_label(welkarn_solution_buttons[2], "incr", free_parameter_letters[0]);
    set_button_label(welkarn_solution_buttons[3], "decr", free_parameter_letters[0]);
    set_button_label(welkarn_solution_buttons[4], "incr", free_parameter_letters[1]);
    set_button_label(welkarn_solution_buttons[5], "decr", free_parameter_letters[1]);
}

// Has to run after any change to A, B, Z or V: it drops the browsing position as well as judging
// the new values. Signs are ignored, so 3/-5 passes, while 4/6 fails because the common divisor is
// 2.
void welkarn_check_fractions()
{
    reset_solution_browsing();
    welkarn_valid = gcd(std::abs(welkarn_A), std::abs(welkarn_B)) == 1 &&
                    gcd(std::abs(welkarn_Z), std::abs(welkarn_V)) == 1;
    welkarn_solve_flag = welkarn_valid;
}

void welkarn_solve()
{
    welkarn_solve_flag = welkarn_valid;
    if (!welkarn_valid) {
        reset_solution_browsing();
        return;
    }
    // Variant 1 forces bits 1, 4 and 8 whatever the filter boxes say. With the initial settings
    // and Debug 0 the sum is 1 + 4 + 8 + 64 = 77; variant 2 with the same boxes gives 8 + 64 = 72.
    int flags = 0;
    if (welkarn_filter_f2g2 || welkarn_variant == 1)
        flags |= 1;
    if (params.Debug)
        flags |= 2;
    if (welkarn_variant == 1)
        flags |= 4;
    if (welkarn_variant == 1 || welkarn_filter_duplicates)
        flags |= 8;
    if (params.Debug >= 2)
        flags |= 32;
    if (welkarn_zero_option)
        flags |= 64;
    // The numbers are told apart only by position. The initial values put "1 1 3 1 0 1 2 1 0 0 0
    // 77" after the handshake: four fraction terms, f1 g1 f2 g2, the index, u1, u2 and the flags.
    char line[MESSAGE_BUFFER_SIZE];
    snprintf(line, sizeof line, "construct Welkarn %u  %d %d %d %d %d %d %d %d %d %d %d %d",
             WELKARN_HANDSHAKE, welkarn_A, welkarn_B, welkarn_Z, welkarn_V, welkarn_f1, welkarn_g1,
             welkarn_f2, welkarn_g2, solution_index, welkarn_u1, welkarn_u2, flags);
    history_save_command(line);
    execute_command_text(line);
}

void welkarn_step_solution(int code)
{
    if (solution_count <= 0)
        return;
    switch (code) {
    case 0: solution_index = (solution_index + 1) % solution_count; break;
    // The count is added before 1 is taken away so the remainder cannot be negative: with 5
    // solutions, index 0 steps back to (5 + 0 - 1) % 5 = 4.
    case 1: solution_index = (solution_count + solution_index - 1) % solution_count; break;
    case 2: ++welkarn_u1; break;
    case 3: --welkarn_u1; break;
    case 4: ++welkarn_u2; break;
    case 5: --welkarn_u2; break;
    default: break;
    }
    // A step is just a new request with one number changed; the solver is asked again for the
    // whole picture.
    welkarn_solve();
}

// ---- words of the solver's script ----

// The tail of "new", also after its error: a fresh picture.
static void begin_picture()
{
    next_screen_string = 0;
    top_row = -20;
    middle_row = 20;
    bottom_row = 20;
    eqbox_count = 0;
    // Stays set while the four corners are on show; `tsolver_get` clears it once one of them is
    // loaded.
    special_mode |= SPECIAL_VWTS;
    execute_command_text("nstring");
    print_message("\n");
    tangle_template_s_holder(welkarn_set_bead_masses);
}

static void tsolver_new(const CommandWords& w)
{
    if (w.count < 5) {
        print_error("!Needs four parameters.");
    } else {
        // `ints` starts at the first argument but `words` at the command itself, so `ints[1]`
        // belongs to `words[2]`. For `tsolver new 5 1 i j` this gives 5 solutions, 1 free
        // parameter and the letters i and j.
        solution_count = w.ints[1];
        free_parameter_count = w.ints[2];
        free_parameter_letters[0] = w.words[4][0];
        free_parameter_letters[1] = w.words[5][0];
        // Needs the parameter count and letters stored just above, since it enables and labels the
        // buttons from them.
        set_solution_buttons();
        params.cyl_rad = 0.4;
        set_idle_function(MODE_TANGLE_SOLVER);
        post_window_redisplay(VIEW_WINDOW);
    }
    begin_picture();
}

// Hands the expression to `cmd_tangle` in a hand-made word list, so it is never tokenised again.
// The sphere's centre and radius are copied straight away because the next corner's tangle
// replaces them.
static void fill_corner(int corner, const char* expression)
{
    CommandWords words{};
    snprintf(words.words[0], COMMAND_WORD_SIZE, "tangle");
    snprintf(words.words[1], COMMAND_WORD_SIZE, "%s", expression);
    words.count = 1;
    words.kinds[0] = WORD_TEXT;
    cmd_tangle(words);
    solver_corners[corner].centre = first_tangle_sphere_centre;
    solver_corners[corner].radius = first_tangle_sphere_radius;
    memory_save(solver_corners[corner].memory_name);
}

static void tsolver_eqbox(const CommandWords& w)
{
    int saved_silent = params.silent;
    params.silent = 1;
    // The count goes up even for a third box, which draws nothing; from then on titles are dropped
    // too.
    int box = eqbox_count++;
    if (box < 2) {
        std::string u = w.count >= 2 ? w.words[2] : "";
        std::string v = w.count >= 3 ? w.words[3] : "";
        bool upper = box == 0;
        fill_corner(upper ? CORNER_UL : CORNER_LL, u.c_str());
        fill_corner(upper ? CORNER_UR : CORNER_LR, v.c_str());
        // The row is read but not advanced, so the Get buttons share a line with the first title
        // that follows the box.
        int row = upper ? middle_row : bottom_row;
        const char* band = upper ? "cm+" : "+";
        // Each button takes its own string number and carries the command to run. With one title
        // before the first box, this line becomes `nstring +30 cm+20 "Get" 1 "tsolver get ul"`.
        run_line("nstring +30 %s%d \"%s\" %d \"%s\"", band, row, "Get", next_screen_string++,
                 upper ? "tsolver get ul" : "tsolver get ll");
        run_line("nstring -50 %s%d \"%s\" %d \"%s\"", band, row, "Get", next_screen_string++,
                 upper ? "tsolver get ur" : "tsolver get lr");
    }
    params.silent = saved_silent;
}

static void tsolver_title(const char* text)
{
    // Titles before the first box go to the top band, those between the boxes to the middle one,
    // those after the second to the bottom.
    switch (eqbox_count) {
    case 0:
        run_line("nstring cm %d \"%s\" %d", top_row, text, next_screen_string++);
        top_row -= 20;
        break;
    case 1:
        run_line("nstring cm cm+%d \"%s\" %d", middle_row, text, next_screen_string++);
        middle_row += 20;
        break;
    case 2:
        run_line("nstring cm +%d \"%s\" %d", bottom_row, text, next_screen_string++);
        bottom_row += 20;
        break;
    default:
        break;
    }
}

void tsolver_get(const char* corner)
{
    static const char* names[] = {"ul", "ur", "ll", "lr"};
    int which = -1;
    for (int k = 0; k < CORNER_COUNT && which < 0; ++k)
        if (strcasecmp(corner, names[k]) == 0)
            which = k;
    if (which < 0) {
        print_error("!Unknown option.");
    } else if (solution_count <= 0) {
        print_error("!Nothing to get.");
    } else {
        const SolverCorner& c = solver_corners[which];
        // Only the left-hand corners carry a sphere. Its radius is the one saved with the corner
        // when auto set is on or in variant 2, otherwise the slider's value.
        if (which == CORNER_UL || which == CORNER_LL) {
            utility_sphere_centre = c.centre;
            utility_sphere_radius =
                welkarn_dyna_auto_set || welkarn_variant == 2 ? c.radius : welkarn_dyna_radius;
            execute_command_text("sphere on");
        } else {
            execute_command_text("sphere off");
        }
        run_line("load \\%s", c.memory_name);
        set_idle_function(MODE_NORMAL);
        execute_command_text("panel set welkarn 1");
        special_mode &= ~SPECIAL_VWTS;
        execute_command_text("txt init");
        execute_command_text("select init");
        history_save_knot();
        // The hint is printed for the first four successful gets of a run, then no more.
        if (get_messages_shown < 4) {
            ++get_messages_shown;
            print_message(
                "\n\nMore options to control the dynamics can be found on the `Dyna' panel.\n\n");
        }
    }
    execute_command_text("fixcofm=f");
    execute_command_text("glue init");
}

void tsolver_option(const char* const* words, int count)
{
    if (count == 0) {
        print_message("!Choose one of: cat rat zero\n");
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (is_abbrev(words[k], "cat"))
            welkarn_zoo_mode = 1;
        else if (is_abbrev(words[k], "rat"))
            welkarn_zoo_mode = 2;
        else if (is_abbrev(words[k], "zero")) {
            // A toggle, so giving `zero` twice in one line changes nothing in the end. The new
            // value reaches the solver as bit 64 of the next request.
            welkarn_zero_option = !welkarn_zero_option;
            print_message("option is %s", welkarn_zero_option ? "on\n" : "off\n");
        }
    }
}

// Serves `tsolver` with exactly four arguments, the first of them no known word. The fractions are
// checked before the solve because `welkarn_solve` trusts `welkarn_valid`, and the sliders are
// refreshed because they show these same variables.
static void solve_request(const CommandWords& w)
{
    nclusters = 0;
    reset_solution_browsing();
    welkarn_A = w.ints[0];
    welkarn_B = w.ints[1];
    welkarn_Z = w.ints[2];
    welkarn_V = w.ints[3];
    welkarn_check_fractions();
    refresh_sliders();
    welkarn_solve();
}

void cmd_tsolver(CommandWords& typed)
{
    // Every line run from here tokenises over the shared words.
    CommandWords w = typed;
    // With graphics on, this makes the solution buttons before `new` tries to enable them. Without
    // graphics the pages build nothing, so the set-up call below is still needed.
    if (welkarn_pages_hook)
        welkarn_pages_hook();
    welkarn_setup();
    const char* first = w.count >= 1 ? w.words[1] : "";
    // The first match wins, so the order of the tests matters where an abbreviation could fit two
    // words, as with `distances` and `dozo` or `rpdata` and `rpath`.
    if (is_abbrev(first, "new"))
        tsolver_new(w);
    else if (is_abbrev(first, "init")) {
        set_idle_function(MODE_NORMAL);
        execute_command_text("delete all");
        post_window_redisplay(VIEW_WINDOW);
    } else if (is_abbrev(first, "eqbox"))
        tsolver_eqbox(w);
    else if (is_abbrev(first, "distances"))
        tsolver_distances(w);
    else if (is_abbrev(first, "rpdata")) {
        if (w.count < 5)
            print_error("!rpdata needs N and FILE");
        else
            reaction_path_read_children(w.ints[3], w.words[5]);
    } else if (is_abbrev(first, "rpath"))
        reaction_path_build(w.ints[1], w.ints[2], w.ints[3], w.count - 1);
    else if (is_abbrev(first, "3drpath") && strncmp(first, "3d", 2) == 0)
        reaction_path_3d(w);
    else if (is_abbrev(first, "get"))
        tsolver_get(w.count >= 2 ? w.words[2] : "");
    else if (is_abbrev(first, "dozo"))
        tsolver_dozo(w);
    else if (is_abbrev(first, "tdist"))
        tsolver_tdist(w);
    else if (is_abbrev(first, "title") || is_abbrev(first, "annote"))
        tsolver_title(w.count >= 2 ? w.words[2] : "");
    else if (is_abbrev(first, "option")) {
        const char* words[MAX_ARGUMENTS];
        for (int k = 2; k <= w.count; ++k)
            words[k - 2] = w.words[k];
        tsolver_option(words, w.count - 1);
    } else if (is_abbrev(first, "action"))
        tsolver_action(w);
    else if (w.count == 4)
        solve_request(w);
    else
        print_error("!Unknown Welkarn option `%s'", first);
}

// ---- ZANGLE ----

// Names from the tables reach `load` only when made of these characters.
static bool safe_table_name(const char* name)
{
    // A slash, space, quote or backslash rejects the whole name. An empty name passes, and
    // `cmd_ZANGLE` treats it as no match.
    for (const char* c = name; *c; ++c)
        if (!strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.^*+-", *c))
            return false;
    return true;
}

void cmd_ZANGLE(CommandWords& typed)
{
    if (typed.count < 1) {
        usage_error("ZANGLE");
        return;
    }
    // Copied before the set-up runs, because commands run from there overwrite the shared words
    // that `typed` may refer to.
    std::string argument = typed.count >= 1 ? typed.words[1] : "";
    welkarn_setup();
    int a = 0, b = 0;
    const char* name = "";
    char close = 0;
    // All three conversions must succeed and the third must be the bracket: "(3/5)" gives a = 3, b
    // = 5, while "(3/5" stops at two and is taken as no match.
    if (sscanf(argument.c_str(), "(%d/%d%c", &a, &b, &close) == 3 && close == ')') {
        conway_table_load();
        const ConwayEntry* entry = conway_table_find(a, b);
        if (entry && safe_table_name(entry->file_name))
            name = entry->file_name;
    }
    // Both numbers are zeroed when no name was found, so the line below reports "0 0" and an empty
    // name.
    if (!*name)
        a = b = 0;
    fprintf(stderr, "%s -> %d %d, %s\n", argument.c_str(), a, b, name);
    if (*name)
        load_link(name, nullptr, 1);
}

// Start-up in its fixed order, the command-line options and the main loops.
#include "app/startup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/field_lines.h"
#include "analysis/relax.h"
#include "app/commands.h"
#include "app/hooks.h"
#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/vector.h"
#include "media/ps_options.h"
#include "render/labels_grid.h"
#include "render/display.h"
#include "render/display_options.h"
#include "runtime/script_flow.h"
#include "render/draw.h"
#include "render/stereo.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/reset.h"
#include "runtime/scripts.h"
#include "runtime/shm.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/menus.h"
#include "ui/modes.h"
#include "ui/panel_in_view.h"
#include "ui/sketch.h"
#include "ui/windows.h"

#include <GL/freeglut.h>

static const char* const program_name = PROGRAM_NAME;

// ---- command-line options ----

namespace {

// Settings of the options that start-up keeps; the windows' own are window_options.
struct StartOptions {
    // Only a request: start_graphics turns it into stereo_on if the display mode still holds
    // GLUT_STEREO after probing.
    int hardware_stereo = 0;
    // Matters when the program was started from "/": start_graphics then goes back to that folder
    // instead of staying in the desktop folder.
    int keep_folder = 0;
    int graph_mode = 0;
    int open_log = 0;
    int display_extra = 0;  // stencil, accumulation and stereo requests
    std::string start_folder, start_script;
} options;

// Separate bits, so that several options can add their requests to display_extra with |=: -stencil
// and -stereo together give 1 | 4 = 5.
enum DisplayExtra { EXTRA_STENCIL = 1, EXTRA_ACCUM = 2, EXTRA_STEREO = 4 };

// A null apply marks the one option that needs the whole argument list; read_options handles it
// itself. Otherwise apply gets the argument as the user typed it.
struct FlagOption {
    const char* name;
    void (*apply)(const char* argument);
};

// Every flag an argument abbreviates takes effect, in this order.
// clang-format off
constexpr FlagOption flag_options[] = {
    {"-stencil",      [](const char*) { options.display_extra |= EXTRA_STENCIL; }},
    {"-accum",        [](const char*) { options.display_extra |= EXTRA_ACCUM;
                                        print_message_text("enabling accumulation buffer"); }},
    {"-ortho",        [](const char*) { params.fov = 5; params.v_dist = 102.2; }},
    {"-keepdir",      [](const char*) { options.keep_folder = 1; }},
    {"-echo",         [](const char*) { echo_commands = 1; }},
    {"-paneltoback",  [](const char*) { window_options.panel_to_back = 1; }},
    {"-nopanel",      [](const char*) { window_options.panel_window_enabled = 0; }},
    {"-vjmode",       [](const char*) { window_options.vj_mode = 1; }},
    {"-nomonitor",    [](const char*) { window_options.command_window_enabled = 0; }},
    {"-exhibit",      [](const char*) { window_options.panel_window_enabled = 0;
                                        window_options.command_window_enabled = 0;
                                        exhibit_mode = 1; options.keep_folder = 1; }},
    {"-shm",          [](const char*) { shm_child = 1; }},
    {"-cel",          [](const char*) { cel_mode = 1; }},
    {"-args",         nullptr},  // prints every argument: needs the whole list
    {"-securely",     [](const char*) { secure_mode = 1; }},
    {"-silent",       [](const char*) { params.silent = 1; }},
    {"-supersilent",  [](const char*) { supersilent = 1; }},
    {"-Dnop",         [](const char*) { eof_nop = 1; }},
    {"-nographics",   [](const char*) { graphics_enabled = 0; }},
    {"-dographics",   [](const char*) { graphics_enabled = 1; }},
    {"-duc",          [](const char*) { params.duc = 1; }},
    {"-graphmode",    [](const char*) { options.graph_mode = 1; }},
    {"-molmode",      [](const char*) { options.graph_mode = 1; }},
    {"-debug",        [](const char*) { params.Debug = 1; }},
    {"-stdin",        [](const char*) { stdin_mode = 1; }},
    {"-singlebuffer", [](const char* a) {
        fprintf(stderr, "\n\n  *** Command line option `%s' is no longer supported, use `sbuff' command instead.\n\n", a); }},
    {"-sstereo",      [](const char*) { window_options.sstereo_mode = 1;
                                        split_stereo_on = 1;
                                        embedded_panel.shown = 1; }},
    {"-stereo",       [](const char*) { options.display_extra |= EXTRA_STEREO;
                                        options.hardware_stereo = 1; }},
    {"-root",         [](const char*) { window_options.root_layout = 1; }},
    {"-noroot",       [](const char*) { window_options.root_layout = 0; }},
    {"-log",          [](const char*) { options.open_log = 1; }},
};
// clang-format on

// An option's number as the command language reads one.
int option_number(const char* text)
{
    // The parser takes a writable buffer, so it works on a copy and the text in argv is left as it
    // was.
    std::string word = text;
    int integer = 0;
    double real = 0;
    parse_command_word(word.data(), &integer, &real);
    return integer;
}

// Tries the options that take values first, then the plain flags. Each value option steps i over
// its values, so they are not read as options themselves. One with too few values after it matches
// none of these branches and goes on to the flag table; an argument that matches nothing there
// either is passed over without a message.
void read_options(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // How many arguments follow this one. With argc 5 and i 1 there are 3, just enough for
        // -Tile and its columns, rows and index.
        int more = argc - 1 - i;
        if (more >= 3 && is_abbrev(a, "-Tile")) {
            window_options.root_layout = 1;
            window_options.tile_mode = 1;
            window_options.tile_columns = option_number(argv[i + 1]);
            window_options.tile_rows = option_number(argv[i + 2]);
            window_options.tile_index = abs(option_number(argv[i + 3]));
            i += 3;
            continue;
        }
        if (more >= 2 && is_abbrev(a, "-par")) {
            std::string value = argv[i + 2];
            int integer = 0;
            double real = 0;
            parse_command_word(value.data(), &integer, &real);
            if (params.verbose)
                print_message("\nSetting %s to %s\n", argv[i + 1], argv[i + 2]);
            // The value is passed both as an integer and as a real, as parsed from the same word.
            // This takes effect at once, so a later option can override it, as can the resource
            // files run after the options.
            set_parameter(argv[i + 1], integer, real);
            i += 2;
            continue;
        }
        if (more >= 2 && is_abbrev(a, "-sizescreen")) {
            set_screen_size(option_number(argv[i + 1]), option_number(argv[i + 2]));
            i += 2;
            continue;
        }
        // The first name that the argument abbreviates wins, so the order of this chain decides
        // between names with a common beginning, such as -font and -folder.
        if (more >= 1) {
            std::string* target = nullptr;
            if (is_abbrev(a, "-font"))
                target = &window_options.font;
            else if (is_abbrev(a, "-fpath"))
                target = &window_options.font_folder;
            else if (is_abbrev(a, "-folder"))
                target = &options.start_folder;
            else if (is_abbrev(a, "-start"))
                target = &options.start_script;
            if (target) {
                *target = argv[++i];
                continue;
            }
        }
        for (const FlagOption& flag : flag_options) {
            if (!is_abbrev(a, flag.name))
                continue;
            // The null entry prints the list from argv[0], the program's own name, and includes
            // arguments already consumed as values.
            if (flag.apply)
                flag.apply(a);
            else
                for (int k = 0; k < argc; ++k)
                    printf("%d: %s\n", k, argv[k]);
        }
    }
}

}  // namespace

// exit|quit|stop [force]
void cmd_exit(CommandWords& w)
{
    // A knot file's commands end their own section, never the program.
    if (comm_section) {
        // Only a flag is raised here; program_running stays set and control goes back to the
        // caller.
        comm_section_ended = 1;
        return;
    }
    if (w.count == 1 && is_abbrev(w.words[1], "force")) {
        repeat_flag = 0;
        program_running = 0;
        exit_program();
    }
}

// ---- start-up ----

static const double version_number = VERSION_NUMBER;
static const int build_number = BUILD_NUMBER;
static const char* const build_tag = BUILD_TAG;
// The folder the process was in before GLUT started or any folder change was made. quorvane_main
// fills it once; start_graphics uses it to go back, and a value of "/" marks an unsuitable start
// folder when there are no graphics.
static std::string initial_folder;

// If the file can't be opened, log_file keeps its value and start-up goes on. The file stays open
// on return, since log_file is then in use.
static void open_log_file()
{
    FILE* file;
    if (!open_in_path("QVput.log", "w", &file))
        return;
    log_file = file;
    char date[64];
    date_text(date, sizeof date);
    fprintf(log_file, "%s Output: %s\n\n", program_name, date);
}

// Comment lines only: a setting written here would run at every start after
// the command-line options and undo them (-silent, -par silent 1).
static void write_preferences_template(const char* folder)
{
    // Mode "w" would empty an existing file, so the caller must first check that there is none, as
    // run_rc_scripts does with access().
    std::string path = std::string(folder) + "/quorvanerc.qvs";
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return;
    char date[64];
    date_text(date, sizeof date);
    // In a format string %% prints one percent sign, so each line written here begins with % and
    // is a comment in the file. "%%silent = t" arrives there as "%silent = t".
    fprintf(file, "%% This is your personal %s resource file.\n", program_name);
    fprintf(file, "%% It was created on %s\n", date);
    fprintf(file, "%% and is located in the folder `%s'.\n", folder);
    fprintf(file, "%% Put customisations of the defaults that you want in every run of\n");
    fprintf(file, "%% %s in this file; upgrades of %s never alter it.\n", program_name,
            program_name);
    fprintf(file, "%% Every line is a command line, run at each start after the command-line\n");
    fprintf(file, "%% options, so a setting made here overrides the same option (-par, -silent).\n");
    fprintf(file, "%% A line starting with %% is a comment; remove the %% to use a line.\n");
    fprintf(file, "%%\n");
    fprintf(file, "%% Settings run without messages between these two lines; the second\n");
    fprintf(file, "%% one also ends the silence that -silent asked for:\n");
    fprintf(file, "%%silent = t\n");
    fprintf(file, "%%silent = f\n");
    fprintf(file, "%%\n");
    fprintf(file, "%% Settings for the Alexander polynomial:\n");
    fprintf(file, "%%alex use maple\n");
    fprintf(file, "%%alex use mathematica\n");
    fprintf(file, "%%alex maple \"put-full-path-name-of-executable-here\" %s\n", platform_name);
    fprintf(file, "%%alex mathematica \"put-full-path-name-of-executable-here\" %s\n",
            platform_name);
    fprintf(file, "%%\n");
    fprintf(file, "%% The entangling game's password (no message shows it):\n");
    fprintf(file, "%%entangling -password put-your-password-here\n");
    fclose(file);
}

static void run_rc_scripts();

// Start-up's own lines are neither drawn nor echoed.
void run_startup_scripts()
{
    // Both values are put back afterwards, so a resource file can't change Drawing or
    // echo_commands for the session: what it sets is overwritten. An -echo given on the command
    // line survives for the same reason, though it is off while the scripts run.
    int saved_drawing = params.Drawing, saved_echo = echo_commands;
    params.Drawing = 0;
    echo_commands = 0;
    run_rc_scripts();
    params.Drawing = saved_drawing;
    echo_commands = saved_echo;
}

// Nonzero when hardware stereo, anaglyph or vj mode is on; any one of the three is enough.
int reset_background_black()
{
    return stereo_on || anaglyph_on || window_options.vj_mode;
}

// Runs up to three files of the same name: from the resource folder, the user's preferences folder
// and the current folder. The order matters, because a setting in a later file replaces the same
// setting from an earlier one. If the first is missing, a warning goes to stderr and the others
// are still tried.
static void run_rc_scripts()
{
    if (params.Debug)
        printf("\nLooking for `quorvanerc.qvs' files...\n");
    if (!run_script_in_folder(folders[RESOURCE_FOLDER], "quorvanerc.qvs"))
        fprintf(stderr, "\n  *** `quorvanerc.qvs' file not found!\n"
                        "  *** Quorvane may not be properly installed.\n");
    // Without a preferences folder there is neither a template nor a personal file to run. On a
    // first run the template is written and then run straight away, which changes nothing, as it
    // holds only comments.
    if (const char* prefs = preferences_folder()) {
        std::string own = std::string(prefs) + "/quorvanerc.qvs";
        if (access(own.c_str(), F_OK) != 0)
            write_preferences_template(prefs);
        run_script_in_folder(prefs, "quorvanerc.qvs");
    }
    run_script_in_folder(".", "quorvanerc.qvs");
}

// Gives an empty string when getcwd fails. An empty string is not "/", so start_graphics then
// treats the start as one from the command line, and change_folder with it fails and leaves the
// folder alone.
static std::string current_folder()
{
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

// A failed change is not fatal: the process stays where it was, and only -debug makes the failure
// visible.
static void change_folder(const std::string& folder)
{
    if (chdir(folder.c_str()) != 0 && params.Debug)
        printf("can't change to folder %s\n", folder.c_str());
}

// The display mode asked for, less what no visual of the display offers.
// "-start FILE": the script runs once the main loop is going.
static void schedule_start_script()
{
    if (options.start_script.empty())
        return;
    // The quotes keep a file name with spaces together as one word. For demo.qvs the line is:
    // tfunc .123 "demo.qvs".
    std::string line = "tfunc .123 \"" + options.start_script + "\"";
    execute_command_text(line.c_str());
}

// Starts from colour, double buffering and depth, adds the requested extras, then probes the
// optional ones and removes a bit when GLUT reports the combination as impossible. Stencil is not
// among the probed bits, so a request for it stays in the result.
static unsigned int possible_display_mode()
{
    unsigned int mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;
    if (options.display_extra & EXTRA_STENCIL)
        mode |= GLUT_STENCIL;
    if (options.display_extra & EXTRA_ACCUM)
        mode |= GLUT_ACCUM;
    if (options.display_extra & EXTRA_STEREO)
        mode |= GLUT_STEREO;
    struct Optional {
        unsigned int bit;
        const char* name;
    };
    for (Optional optional : {Optional{GLUT_STEREO, "stereo"}, Optional{GLUT_ACCUM, "accumulation"}}) {
        // GLUT_DISPLAY_MODE_POSSIBLE answers for the mode last given to glutInitDisplayMode, so
        // the mode must be set before each query. With stereo and accumulation requested on a
        // display without stereo, the first pass drops stereo, and the second sets the reduced
        // mode and asks again about it with accumulation.
        glutInitDisplayMode(mode);
        if (!(mode & optional.bit) || glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
            continue;
        mode &= ~optional.bit;
        print_message("no %s buffer on this display, going on without it\n", optional.name);
    }
    return mode;
}

// GLUT, the working-folder rules and the view window.
static void start_graphics(int& argc, char** argv)
{
    // An empty DISPLAY counts as a missing one. Returning here skips GLUT altogether; the caller
    // then goes on with its set-up for running without graphics.
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        fprintf(stderr, "%s: no display, running without graphics\n", program_name);
        graphics_enabled = 0;
        unsuitable_start_folder = initial_folder == "/";
        return;
    }
    field_reset();
    std::string before = current_folder();
    // A process whose folder is "/" is taken to have been started from an icon, any other as
    // started from a shell. The folder is read before start_glut, so a change made during GLUT's
    // start can't affect the test.
    bool started_from_command_line = before != "/";
    if (params.Debug)
        printf("before glutInit (), cwd is %s\n", before.c_str());
    start_glut(&argc, argv);
    if (params.Debug)
        printf("after glutInit (), cwd is %s\n", current_folder().c_str());

    if (exhibit_mode) {
        if (params.Debug)
            printf(" *** Not changing directory to installation folder.");
        change_folder(before);
    } else {
        // An empty desktop_folder() result selects three levels up from the current folder
        // instead. For a start from the command line this move is undone just below, so the
        // desktop folder lasts only for an icon start without -keepdir.
        std::string desktop = desktop_folder();
        change_folder(desktop.empty() ? std::string("../../../") : desktop);
        if (params.Debug)
            printf("after chdir (%s), cwd is %s\n", desktop.c_str(), current_folder().c_str());
        if (started_from_command_line) {
            if (params.Debug)
                fprintf(stderr, "Quorvane started from command line so "
                                "changing working directory back to initial directory `%s'\n",
                        initial_folder.c_str());
            change_folder(initial_folder);
        } else {
            if (params.Debug)
                printf("Quorvane started by clicking on an icon of some kind\n");
            if (options.keep_folder)
                change_folder(initial_folder);
        }
    }
    // This comes after the other folder rules, so -folder has the last word, also in exhibit mode.
    // A relative name is resolved against the folder those rules chose.
    if (!options.start_folder.empty()) {
        if (params.Debug)
            printf("attempting to chdir to start in folder %s\n", options.start_folder.c_str());
        change_folder(options.start_folder);
    }
    // Judged by where the process ended up, not where it began: an icon start from "/" that was
    // moved to the desktop folder is not unsuitable.
    unsuitable_start_folder = current_folder() == "/";

    if (params.Debug)
        printf(" glutInitDisplayMode :");
    unsigned int mode = possible_display_mode();
    // The last probe can leave GLUT holding a mode whose optional bit was then rejected, so the
    // final mode is set again before the window is created with it.
    glutInitDisplayMode(mode);
    // Without a quad-buffered visual the view stays mono.
    stereo_on = options.hardware_stereo && (mode & GLUT_STEREO) ? 1 : 0;
    if (params.Debug)
        printf(" open_view_window :");
    // The window comes first because GL calls need the current context that it brings;
    // init_gl_state would have nothing to act on before it.
    open_view_window();
    init_gl_state();
    set_idle_function(MODE_NORMAL);
    stdin_wait_hook = pump_window_events;
}

// The order of the steps carries the rules: defaults come before the options that override them,
// options before the graphics they configure, and graphics before the resource scripts, whose
// settings override the options. After that one of several loops takes control: GLUT's own, the
// hand-written one of cel mode, the child's shared-block loop or the reading of standard input.
int quorvane_main(int argc, char** argv)
{
    // Must stay ahead of the rest, because later steps already call through hooks; init_3d_options
    // below gets its argument from anaglyph_on_hook.
    install_hooks();
    user_home = getenv("HOME");

    char host[256] = "";
    gethostname(host, sizeof host);
    // Keeps the host name up to its first dot, so node.example becomes node. Without a dot strcspn
    // gives the full length and the write only replaces the terminator.
    host[strcspn(host, ".")] = '\0';
    snprintf(host_name, sizeof host_name, "%s", host);
    char domain[256] = "";
    if (getdomainname(domain, sizeof domain) == 0)
        snprintf(domain_name, sizeof domain_name, "%s", domain);

    init_window_table();
    // Must run before read_options: options such as -ortho and -par write straight into params,
    // and defaults set later would wipe them out.
    set_parameter_defaults();
    four_d_startup();
    set_max_nseg(40);
    reset_sketch_parameters();
    reset_arrow_parameters();
    set_nonprop_factors(1, 1, 1);
    // Verbose is off only around these two calls, which keeps their verbose messages out of
    // start-up. It is then set to 1 outright, not restored, so it is on when the options are read.
    params.verbose = 0;
    cmd_minterrupt(0, nullptr, 0, 0);
    reset_forces();
    params.verbose = 1;
    install_mild_interrupt_signals();

    // Only the part after the last slash counts: /usr/bin/graph is compared as graph, and a name
    // without a slash is compared whole. The result has the same effect as -graphmode.
    const char* invoked = strrchr(argv[0], '/');
    if (is_abbrev(invoked ? invoked + 1 : argv[0], "graph"))
        options.graph_mode = 1;
    user_name = getenv("USER");
    knot_drawing_mode = 1;
    init_3d_options(anaglyph_on_hook && anaglyph_on_hook());
    reset_backdrop_colours();

    read_options(argc, argv);

    // Has to follow read_options, since -debug sets the value passed here.
    set_sRand(params.Debug);
    if (shm_child) {
        shm_start();  // only the child comes back
        print_message_text("child Quorvane (with graphics) reporting...\n");
    }
    {
        // The child's prompt carries "-shm" after the program name, which tells the two processes
        // apart.
        char prompt[64];
        snprintf(prompt, sizeof prompt, "%s%s> ", program_name, shm_child ? "-shm" : "");
        set_string(&prompt_text, prompt);
    }
    program_start_time = get_time();

    if (params.Debug) {
        printf(graphics_enabled ? "Running with graphics." : "Running without graphics.");
        printf("Size of pointers is %d bits.\n", (int)(8 * sizeof(void*)));
    }
    // Has to be recorded before start_graphics, which changes the folder and relies on this value
    // to come back.
    initial_folder = current_folder();
    startup_background = params.background;
    if (params.Debug) {
        printf("%s Version %.1f (build %d%s) for %s.\n", program_name, version_number,
               build_number, build_tag, platform_name);
        printf("sizeof (real) is %d.\n", (int)sizeof(double));
    }
    if (options.graph_mode) {
        graph_mode = 1;
        if (params.verbose)
            print_message_text("\nEntering graph mode. \n\n");
    }
    if (secure_mode && params.verbose)
        print_message_text("Quorvane running in secure mode, system calls are disabled.\n");

    init_knot_arena();
    vector_message_hook = print_message_text;
    vector_uniform_hook = rand_uniform;
    // The addresses of beads, next_bead and nbeads are handed over, not their values, so the
    // vector code sees the current ones even after they change. The message buffer goes with its
    // size, which bounds what may be written to it.
    vector_bead_source = {&beads, &next_bead, &nbeads, message_buffer, MESSAGE_BUFFER_SIZE};
    {
        int saved_echo = echo_commands;  // start-up's own lines are not echoed
        echo_commands = 0;
        execute_command_text("colour init");
        echo_commands = saved_echo;
    }

    init_surface_callbacks();
    if (graphics_enabled)
        start_graphics(argc, argv);
    // Tests the outcome, not the request, so -nographics and a missing display both end up here.
    // The drawing function is set to "nothing" because there is no window to draw in.
    if (!graphics_up()) {
        unsuitable_start_folder = initial_folder == "/";
        cmd_clrfun("n", 0, 1);
        set_double_buffering(0);
        set_draw_function("nothing");
    }
    find_home();
    init_postscript_options();  // reads the page sizes from the resource folder

    // Set before the scripts run, because their commands may include "exit force", which clears it
    // again.
    program_running = 1;
    load_preferences();

    run_startup_scripts();

    // These wait until the resource scripts have run, so settings made there are in place when the
    // windows and menus are created. Exhibit mode keeps just the view window and gets no menus.
    if (graphics_up() && !exhibit_mode) {
        open_other_windows();
        init_menus();
    }

    // Opened after the resource scripts, so what they print comes too early for this file.
    if (options.open_log)
        open_log_file();

    if (graphics_up())
        command_window_keyboard(1, 0, 0);  // an empty input line, the cursor at its start

    // The child of "-shm" takes its lines from the shared block, never from
    // standard input, which is the parent's.
    if (graphics_up() && (!stdin_mode || shm_child)) {
        params.dirty = 0;
        if (params.Debug)
            printf(" glutMainLoop ");
        // Set before the loop is entered, so the lines run next already find it set.
        main_loop_started = 1;
        start_mild_interrupt_timer();
        execute_command_text("tfunc 1 <QVupgrade.qvs 99999");
        schedule_start_script();
        // This loop has no exit, so in cel mode the calls after it are not reached. Each pass
        // handles pending window events once; the child also polls the shared block, while an
        // ordinary process prints a "$" first.
        if (cel_mode)
            for (;;) {
                if (shm_child)
                    shm_child_poll();
                else {
                    printf("$");
                    // The "$" has no newline after it, so without the flush it could sit in the
                    // buffer of stdout.
                    fflush(stdout);
                }
                glutMainLoopEvent();
            }
        // Once glutMainLoop has control nothing here can poll, so the child's polling is put on a
        // timer beforehand.
        if (shm_child)
            shm_start_poll_timer();
        glutMainLoop();
    }
    if (graphics_up() && stdin_mode) {
        // The live loop of standard input is this program's main loop.
        main_loop_started = 1;
        schedule_start_script();
    }
    // A child with graphics went into the window loop above; this serves a child that runs without
    // them.
    if (shm_child)
        shm_child_loop();
    read_stdin_commands();
    // Cleared before exit_program, as in cmd_exit, so the shutdown code sees a program that is no
    // longer running.
    program_running = 0;
    exit_program();
}

// version [anything]
void cmd_version(CommandWords& w)
{
    print_message("%s %.3f (build %d%s).\n", program_name, version_number, build_number, build_tag);
    print_message("Compiled at %s, %s on `%s'.\n", "08:36:52", "Mar 10 2017", "Selvan");
    // A folder that was not found is a null pointer, which %s must not be given, so an empty
    // string is printed in its place.
    print_message("%s Home Directory: %s\n", program_name,
                  folders[HOME_FOLDER] ? folders[HOME_FOLDER] : "");
    print_message("%s Resource Directory: %s  ", program_name,
                  folders[RESOURCE_FOLDER] ? folders[RESOURCE_FOLDER] : "");
    print_message("(Distribution version #%d).\n", distribution_version);
    if (w.count >= 1) {
        print_message_text("compiled with ");
        print_message_text("Makefile\n");
    }
}

// screensize W H
void cmd_screensize(CommandWords& w)
{
    // Both numbers are required; with any other count the screen size stays as it is.
    if (w.count != 2) {
        print_error("!requires two parameters");
        return;
    }
    set_screen_size(w.ints[0], w.ints[1]);
}

// gflush: wait until GL has drawn everything (the dispatcher runs it only with graphics)
void cmd_gflush(CommandWords&)
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    // glFinish waits for the current context only, so the view window is made current first. The
    // call blocks until that window's drawing is complete.
    glutSetWindow(windows[VIEW_WINDOW].id);
    glFinish();
}

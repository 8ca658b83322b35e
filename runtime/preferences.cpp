// The user's preferences folder and its memo scripts, the GUI preferences,
// the document opener, `www` and `require`.
#include "runtime/preferences.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/reset.h"
#include "runtime/script_flow.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"

extern char** environ;

static char* preferences_path = nullptr;
static int prefs_trace = 0;
// The GUI preferences memo is not replayed in this run: writing it would lose it.
static bool gui_memo_skipped = false;
int panel_memo_found = 0;
GuiPreferences gui_preferences = {};

void (*write_dna_preferences_hook)(FILE* file) = nullptr;
void (*write_welkarn_preferences_hook)(FILE* file) = nullptr;
void (*welkarn_preferences_hook)(const char* word, int int3, int int4, double real3,
                                 double real4) = nullptr;

static std::string folder_path();

// Known once start-up has opened it, or earlier when it is there already
// (the lights read their preference before the preferences are loaded).
const char* preferences_folder()
{
    if (!preferences_path && user_home) {
        struct stat st;
        std::string path = folder_path();
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            set_string(&preferences_path, path.c_str());
    }
    return preferences_path;
}

[[gnu::format(printf, 1, 2)]] static void pref_trace_print(const char* format, ...);

static void pref_trace_print(const char* format, ...)
{
    if (!prefs_trace)
        return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

static std::string folder_path()
{
    return std::string(user_home) + "/.Quorvane";
}

bool open_preferences_folder()
{
    prefs_trace |= params.Debug;
    pref_trace_print("open_preferences_folder ():");
    if (!user_home) {
        pref_trace_print("environment variable `%s' not set", "HOME");
        return false;
    }
    std::string path = folder_path();
    pref_trace_print("Looking for application folder `%s'.\n", path.c_str());
    int result = mkdir(path.c_str(), 0700);
    if (result == 0) {
        pref_trace_print("Folder created successfully");
        return true;
    }
    if (result != -1) {
        pref_trace_print("mkdir() return unexpected value of %d", result);
        return false;
    }
    if (errno == EEXIST) {
        pref_trace_print("Folder exists");
        return true;
    }
    if (errno == ENOENT)
        pref_trace_print("Path not found");
    else
        pref_trace_print("errno not expected value");
    return false;
}

static bool exists_in(const std::string& folder, const std::string& name)
{
    struct stat st;
    return stat((folder + "/" + name).c_str(), &st) == 0;
}

std::string window_layout_memo_name()
{
    char name[96];
    snprintf(name, sizeof name, "%s_%s_%dx%d.qvs", "winlayout", platform_name, screen_width(0),
             screen_height(0));
    return name;
}

// The slot of the GUI preferences' replay while it may still wait.
static int gui_memo_slot = -1;
static const char* const gui_memo_command = "<&guipref.qvs";

// As "tfunc .02 <&NAME": a timed command a little later, when the windows
// exist. The slot index, -1 when nothing was scheduled.
static int replay_later(const std::string& name)
{
    std::string command = "<&" + name;
    return tfunction_request(".02", command.c_str(), 0, 0, "", 2, 0.02, 0, 0);
}

// Until its replay has run, the stored GUI preferences are not those held:
// a run that ends before the replay's moment keeps the file as it is.
static bool gui_memo_waiting()
{
    if (gui_memo_skipped)
        return true;
    if (gui_memo_slot < 0)
        return false;
    const TimedCommand* slot = timed_command_slot(gui_memo_slot);
    if (slot && (slot->flags & TFUNC_IN_USE) && slot->command &&
        strcmp(slot->command, gui_memo_command) == 0)  // exact: our own text
        return true;
    gui_memo_slot = -1;  // it ran: from now on what is held is what counts
    return false;
}

void load_preferences()
{
    if (!open_preferences_folder()) {
        pref_trace_print("Can't open preferences folder");
        return;
    }
    std::string path = folder_path();
    set_string(&preferences_path, path.c_str());
    // Running securely no timed command may be set: "pref.qvs" is read at
    // once, line by line under the same checks as the start-up scripts, and
    // the memo scripts (window layout, panel, GUI preferences) wait for a
    // trusted start.
    bool later = graphics_up() && !secure_mode;
    if (exists_in(path, "pref.qvs")) {
        if (later)
            replay_later("pref.qvs");
        else
            run_script_in_folder(preferences_path, "pref.qvs");
    } else
        pref_trace_print("Preferences file `%s' not found.", "pref.qvs");
    if (!later) {
        gui_memo_skipped = graphics_up() && exists_in(path, "guipref.qvs");
        return;
    }
    const std::string memos[] = {window_layout_memo_name(), "cpanel.qvs", "guipref.qvs"};
    for (const std::string& name : memos) {
        if (!exists_in(path, name)) {
            pref_trace_print("Memo file `%s' not found.", name.c_str());
            continue;
        }
        int slot = replay_later(name);
        if (name == "cpanel.qvs")
            panel_memo_found = 1;
        if (name == "guipref.qvs")
            gui_memo_slot = slot;
    }
}

// ---- GUI preferences ----

namespace {
enum GuiprefKeyword { GP_ZOO, GP_EDIT, GP_WELKARN, GP_WWW };
// Compared without regard to case, in this order ("w" is Welkarn).
constexpr const char* guipref_keywords[] = {"zoo", "edit", "Welkarn", "WWW"};
}  // namespace

void cmd_guipref(const char* word1, const char* word2, const int32_t* ints, const double* doubles)
{
    int keyword = -1;
    for (int k = 0; k < (int)std::size(guipref_keywords); ++k)
        if (is_abbrev_nocase(word1, guipref_keywords[k])) {
            keyword = k;
            break;
        }
    switch (keyword) {
    case GP_ZOO:
        gui_preferences.zoo_flag_a = ints[1] & 1;
        gui_preferences.zoo_flag_b = (ints[1] >> 1) & 1;
        break;
    case GP_EDIT:
        gui_preferences.edit_flags = ints[1];
        gui_preferences.edit_value = ints[2];
        break;
    case GP_WELKARN:
        if (welkarn_preferences_hook)
            welkarn_preferences_hook(word2, ints[2], ints[3], doubles[2], doubles[3]);
        else
            print_error("!guipref `%s' is not available in this build", "Welkarn");
        break;
    case GP_WWW:
        gui_preferences.www_nowarn = 1;
        break;
    }
}

bool replace_file(const std::string& path, void (*write)(FILE* file))
{
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    write(file);
    bool written = fflush(file) == 0 && !ferror(file);
    if (fclose(file) != 0)
        written = false;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

static void write_gui_preference_lines(FILE* file)
{
    if (write_dna_preferences_hook)
        write_dna_preferences_hook(file);
    if (write_welkarn_preferences_hook)
        write_welkarn_preferences_hook(file);
    fprintf(file, "guipref %s %d\n", "zoo",
            gui_preferences.zoo_flag_a + 2 * gui_preferences.zoo_flag_b);
    fprintf(file, "guipref %s %d %d\n", "edit", gui_preferences.edit_flags,
            gui_preferences.edit_value);
    if (gui_preferences.www_nowarn)
        fprintf(file, "guipref %s\n", "WWW");
}

void write_gui_preferences()
{
    const char* folder = preferences_folder();
    if (!folder || gui_memo_waiting())
        return;
    replace_file(std::string(folder) + "/guipref.qvs", write_gui_preference_lines);
}

// ---- escaping ----

std::string escape_command_word(const char* text)
{
    std::string escaped;
    for (const char* p = text ? text : ""; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '#' || c == '%') {
            char code[4];
            snprintf(code, sizeof code, "#%02x", (unsigned char)c);
            escaped += code;
        } else
            escaped += c;
    }
    return escaped;
}

// ---- the document opener ----

static std::vector<pid_t> opener_pids;

static void reap_openers()
{
    std::erase_if(opener_pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Batch mode is reading commands from standard input, or running without windows.
static bool batch_mode()
{
    return stdin_mode || !graphics_up();
}

static bool spawn_opener(const std::string& address)
{
    char opener[] = "xdg-open";
    std::string argument = address;
    char* argv[] = {opener, argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The opener and what it starts must not read the program's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    int failed = posix_spawnp(&pid, opener, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    opener_pids.push_back(pid);
    return true;
}

void open_document(const char* address)
{
    reap_openers();
    std::string argument = address ? address : "";
    // The opener takes a leading "-" for one of its options.
    if (!argument.empty() && argument[0] == '-')
        argument = "./" + argument;
    if (!batch_mode() && spawn_opener(argument))
        return;
    print_message("would open `%s'\n", argument.c_str());
}

// ---- www ----

// "^[A-Za-z][A-Za-z0-9+.-]*:"
static bool has_scheme(const char* text)
{
    if (!isalpha((unsigned char)text[0]))
        return false;
    const char* p = text + 1;
    while (isalnum((unsigned char)*p) || *p == '+' || *p == '.' || *p == '-')
        ++p;
    return *p == ':';
}

void cmd_www(const char* word1, const char* word2, int count)
{
    if (count == 1 && strcmp(word1, "nowarn") == 0) {  // exact: any other word is an address
        gui_preferences.www_nowarn = 1;
        print_message_text("\n\n*** Not showing this warning ever again!\n\n");
        return;
    }
    if (count == 1) {
        if (!gui_preferences.www_nowarn)
            print_message("\n\nStarting your default web browser and going to `%s'  ...\n"
                          "This might take a few moments ...\n\t",
                          word1);
        std::string address = has_scheme(word1) ? std::string(word1) : "http://" + std::string(word1);
        open_document(address.c_str());
        return;
    }
    if (count == 2) {
        if (!gui_preferences.www_nowarn)
            print_message("\n\nOpening the local file `%s' with default application ...\n\t",
                          word2);
        std::string file = word2;
        if (strcmp(word1, "demos:") == 0)  // exact, as the demo scripts write it
            file = std::string(folders[HOME_FOLDER] ? folders[HOME_FOLDER] : "") + "/demos/" + word2;
        open_document(file.c_str());
    }
}

// Path bytes other than the unreserved ones and "/" as "%XX", so a home
// folder with blanks still makes one address.
static std::string file_address(const std::string& path)
{
    std::string address = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            address += (char)c;
        else {
            char code[4];
            snprintf(code, sizeof code, "%%%02X", c);
            address += code;
        }
    }
    return address;
}

std::string tutorial_site()
{
    return file_address(std::string(folders[HOME_FOLDER] ? folders[HOME_FOLDER] : "") +
                        "/tutorial");
}

void open_tutorial_page(const char* page)
{
    // As the `www` command would run it, so the same refusal holds.
    if (secure_mode) {
        print_error("!not allowed when running securely: %s", "www");
        return;
    }
    std::string address = tutorial_site() + "/tut/" + page;
    cmd_www(address.c_str(), "", 1);
}

void open_sketching_tutorial(int value)
{
    if (value == 0)
        open_tutorial_page("basic-sketching");
}

// ---- require ----

namespace {
enum RequireKeyword {
    RQ_QVBUILD, RQ_WINSIZE, RQ_NONANAGLYPH, RQ_SAFE, RQ_VIDEO, RQ_AUDIO, RQ_MIDI,
    RQ_NOPENDING, RQ_ACCBUFF, RQ_HWACCBUFF, RQ_IFNOT,
};
// In this order: "a" is audio, "n" nonanaglyph, "s" safe.
constexpr const char* require_keywords[] = {
    "QVbuild", "winsize", "nonanaglyph", "safe", "video", "audio", "midi",
    "nopendingtfuncs", "accbuff", "hwaccbuff", "ifnot",
};

int require_keyword(const char* word)
{
    if (is_abbrev_nocase(word, require_keywords[RQ_QVBUILD]))
        return RQ_QVBUILD;
    for (int k = RQ_WINSIZE; k < (int)std::size(require_keywords); ++k)
        if (is_abbrev(word, require_keywords[k]))
            return k;
    return -1;
}
}  // namespace

// words[1..count] are the arguments; ints[k - 1] is word k's number.
bool cmd_require(const char (*words)[COMMAND_WORD_SIZE], const int32_t* ints, int count)
{
    bool result = true;
    bool has_ifnot = false;
    std::string ifnot_command;  // copied: running anything overwrites the words
    auto number = [&](int k) { return k <= count ? ints[k - 1] : 0; };
    for (int k = 1; k <= count; ++k) {
        switch (require_keyword(words[k])) {
        case RQ_QVBUILD: {
            int needed = number(++k);
            if (BUILD_NUMBER < needed) {
                print_error("!Requires %s build number of at least %d, you are running %d",
                            PROGRAM_NAME, needed, BUILD_NUMBER);
                result = false;
            }
            break;
        }
        case RQ_WINSIZE: {
            int width = number(k + 1), height = number(k + 2);
            k += 2;
            if (!graphics_up()) {
                print_error_text("must be in graphics mode");
                result = false;
                break;
            }
            const WindowRecord& view = windows[VIEW_WINDOW];
            if (view.width != width || view.height != height) {
                print_error("!requires view window dimensions of %dx%d, you have %dx%d", width,
                            height, view.width, view.height);
                result = false;
            }
            break;
        }
        case RQ_NONANAGLYPH:
            if (anaglyph_on_hook && anaglyph_on_hook())
                result = false;
            break;
        case RQ_SAFE:
            if (!configuration_safe_hook) {
                print_error("!requirement `%s' is not available in this build", "safe");
                result = false;
            } else if (!configuration_safe_hook())
                result = false;
            break;
        case RQ_VIDEO:
            break;
        case RQ_AUDIO:
            if (!audio_started_hook || !audio_started_hook()) {
                print_error_text("!Requires support for audio");
                result = false;
            }
            break;
        case RQ_MIDI:
            if (!midi_started_hook || !midi_started_hook()) {
                print_error_text("!Requires support for midi");
                result = false;
            }
            break;
        case RQ_NOPENDING: {
            double seconds;
            if (time_to_last_timed_command(&seconds)) {
                print_error("!not possible due a technical limitation, please try again in %f "
                            "seconds",
                            seconds);
                result = false;
            }
            break;
        }
        case RQ_ACCBUFF:
            if (!graphics_up())
                result = false;
            break;
        case RQ_HWACCBUFF:
            if (!graphics_up())
                result = false;
            else if (!accum_hardware_ok) {
                print_error_text("!Requires graphics hardware support for the accumulation buffer");
                result = false;
            }
            break;
        case RQ_IFNOT:
            if (k < count) {
                has_ifnot = true;
                ifnot_command = words[++k];
            }
            break;
        default:
            break;
        }
    }
    if (!result && has_ifnot)
        execute_command_text(ifnot_command.c_str());
    return result;
}

// ---- handlers ----

// guipref zoo N | edit FLAGS VALUE | Welkarn WORD I J | WWW
void cmd_guipref(CommandWords& w)
{
    cmd_guipref(w.words[1], w.words[2], w.ints, w.doubles);
}

// www ADDRESS | www nowarn | www FOLDER FILE
void cmd_www(CommandWords& w)
{
    cmd_www(w.words[1], w.words[2], w.count);
}

// require [QVbuild N] [winsize W H] [nonanaglyph] [safe] [video] [audio] [midi]
//         [nopendingtfuncs] [accbuff] [hwaccbuff] [ifnot COMMAND]
void cmd_require(CommandWords& w)
{
    // Only a script stops: a line typed at the top level is no script, and
    // its caller stopping would end the program.
    if (!cmd_require(w.words, w.ints, w.count) && reading_script && stop_reading_hook)
        stop_reading_hook();
}

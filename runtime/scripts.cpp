// Command scripts, echo, recording of messages and the function keys.
#include "runtime/scripts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/command_words.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Reads command files line by line and hands the lines to the executor, prints echoed words, opens
// and closes the message record, and keeps a table of 48 function-key commands. In cmd_read a name
// with a leading "&" goes to run_script_in_folder and other names to run_open_script; both fetch
// their lines through read_script_line. A line may itself start another script, so both runners
// save the shared reading_script on entry and put it back on exit. cmd_function fills the key
// table, and run_function_key and `function exec` pass its texts to run_key_command.
char* current_script_name = nullptr;
int reading_script = 0;
int keep_going = 1;
int function_key_quiet = 0;
char* record_file_name = nullptr;
int command_timing = 1;

// ---- scripts ----

enum class ScriptLine { line, too_long, end };

// Reads one whole line; a line longer than a script line may be is refused.
// A NUL byte ends the script: no text file holds one, and a device such as
// /dev/zero would never give a newline.
static ScriptLine read_script_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    bool too_long = false;
    while ((c = getc(file)) != EOF && c != '\n') {
        if (c == '\0') {
            print_error("!script holds a NUL byte: not a text file, reading stops");
            return ScriptLine::end;
        }
        // Characters past the limit are still read but dropped, so the next call starts at a fresh
        // line. A line of 279 characters passes; the 280th character marks it as too long.
        if ((int)line.size() < SCRIPT_LINE_LIMIT)
            line += (char)c;
        else
            too_long = true;
    }
    // A last line without a newline is still delivered; the end is reported by the call after it,
    // when nothing more was read.
    if (c == EOF && line.empty() && !too_long)
        return ScriptLine::end;
    if (too_long) {
        print_error("!Input line too long.");
        return ScriptLine::too_long;
    }
    return ScriptLine::line;
}

// Unlike run_open_script, this ignores the executor's result and keep_going, so a stop asked for
// by one line does not end the file. A line that is too long is reported and skipped.
int run_script_in_folder(const char* folder, const char* name)
{
    if (!folder)
        return 0;
    std::string path = std::string(folder) + "/" + name;
    if (params.Debug)
        print_message("Looking for `%s' ...", path.c_str());
    FILE* file = fopen(path.c_str(), "r");
    if (params.Debug)
        print_message_text(file ? "found." : "not found.");
    if (!file)
        return 0;
    if (params.Debug)
        print_message("Reading file `%s' from directory `%s'.\n", name, folder);
    // Saved because this can run in the middle of another script; resetting to fixed values would
    // change the caller's state.
    int saved_timing = command_timing, saved_reading = reading_script;
    command_timing = 0;
    reading_script = 1;
    std::string line;
    for (;;) {
        service_mild_interrupt();
        ScriptLine got = read_script_line(file, line);
        if (got == ScriptLine::end)
            break;
        if (got == ScriptLine::line)
            execute_command_line(line.data());
    }
    fclose(file);
    command_timing = saved_timing;
    reading_script = saved_reading;
    return 1;
}

int cmd_read(const char* name)
{
    // "&" alone runs the resource file, and "&abc" runs "abc" from the preferences folder. Both
    // give 1 even when the file is not found; 0 comes from a failed path search alone.
    if (name[0] == '&') {
        if (name[1] == '\0')
            run_script_in_folder(folders[RESOURCE_FOLDER], "quorvanerc.qvs");
        else
            run_script_in_folder(preferences_folder(), name + 1);
        return 1;
    }
    FILE* file;
    if (!open_in_path(name, "r", &file))
        return 0;
    run_open_script(file, name);
    return 1;
}

// Takes over the open file: every way out of the loop leads to the fclose at the end, so the
// caller must not close it again.
void run_open_script(FILE* file, const char* name)
{
    set_string(&current_script_name, name);
    if (params.Debug) {
        print_message_text("Reading input from file `");
        print_message_text(name);
        print_message_text("'.\n");
    }
    int saved_reading = reading_script;
    reading_script = 1;
    bad_input_lines = 0;
    std::string line;
    for (;;) {
        service_mild_interrupt();  // a signal's action comes between two lines
        // Tested before each read, so a stop set by one line takes effect before the next line is
        // fetched.
        if (!keep_going || !program_running)
            break;
        ScriptLine got = read_script_line(file, line);
        if (got == ScriptLine::end)
            break;
        if (got == ScriptLine::too_long)
            continue;
        // A zero from the executor ends this script alone. Nothing is returned to the caller, so a
        // script that started this one goes on with its own next line.
        if (!execute_command_line(line.data()))
            break;
        // The count started at zero for this file; ten bad lines are tolerated and the eleventh
        // ends the reading.
        if (bad_input_lines >= 11) {
            print_error("File seems to contain non-ascii characters, ignoring remainder of file.");
            break;
        }
    }
    fclose(file);
    reading_script = saved_reading;  // the calling script keeps its redraw check
}

// read FILE
void cmd_read(CommandWords& w)
{
    if (w.count >= 1) {
        std::string name = w.words[1];  // the script overwrites the words
        cmd_read(name.c_str());
    }
}

// ---- echo ----

// echo [-n] [WORD ...]   |   echo -f   (a tab)
void cmd_echo(CommandWords& w)
{
    if (w.count == 1 && strcmp(w.words[1], "-f") == 0) {  // exact: the tab form
        print_message_text("\t");
        return;
    }
    std::string text;
    bool first = true;
    for (int k = 1; k <= w.count; ++k) {
        // Skipping leaves `first` set, so no blank is put before the next word: "echo -n a b"
        // prints "a b".
        if (k == 1 && strcmp(w.words[1], "-n") == 0)  // exact: only "-n" itself is left out
            continue;
        if (!first)
            text += ' ';
        first = false;
        if (strcmp(w.words[k], "\\f") == 0)  // exact: the script's own name
            text += current_script_name ? current_script_name : "";
        else
            text += w.words[k];
    }
    if (!is_abbrev(w.words[1], "-n"))
        text += '\n';
    print_message_text(text.c_str());
}

// ---- record ----

static void close_record_file()
{
    // Does nothing when no record is open, so callers need not check. The pointer is cleared right
    // after the close, before the message, so that no code sees a closed stream.
    if (!record_file)
        return;
    fclose(record_file);
    record_file = nullptr;
    if (params.verbose)
        print_message("recorded information in file `%s'\n", record_file_name);
}

static bool file_exists(const std::string& name)
{
    FILE* f = fopen(name.c_str(), "r");
    if (f)
        fclose(f);
    return f != nullptr;
}

// record [BASE [COMMAND]]
void cmd_record(CommandWords& w)
{
    // Closing comes first, so `record` without arguments ends a recording and a new one never
    // leaves two files open.
    close_record_file();
    if (w.count == 0)
        return;
    if (w.count >= 3)
        print_error("!extra arguments ignored");
    std::string base = w.words[1];
    std::string command = w.count >= 2 ? w.words[2] : "";
    std::string name = base + ".txt";
    // Tries names until one cannot be opened for reading: with base "log" these are log.txt,
    // log-1.txt, log-2.txt and so on.
    for (int n = 1; file_exists(name); ++n)
        name = base + "-" + std::to_string(n) + ".txt";
    FILE* file = fopen(name.c_str(), "w");
    if (!file) {
        print_error("!can't open file `%s' for writing", name.c_str());
        return;
    }
    set_string(&record_file_name, name.c_str());
    if (params.verbose)
        print_message("file `%s' opened for recording information\n", name.c_str());
    char date[64];
    utc_date_text(date, sizeof date);
    fprintf(file, "%% recorded %s\n\n", date);
    // Set after the date line has been written, so that line stands first in the file.
    record_file = file;
    // With a command the recording covers just that command; without one the file stays open until
    // the next `record`.
    if (!command.empty()) {
        execute_command_text(command.c_str());
        close_record_file();
    }
}

// ---- function keys ----

namespace {

// `key` is the number shown to the user, 1 to 12. `command` is heap memory owned by the slot, from
// strdup and released with free. A frozen slot refuses a new command and survives `function init`.
struct FunctionKey {
    int key;
    char* command;
    int bound;
    unsigned char frozen;
};

constexpr int FUNCTION_KEY_SLOTS = 48;  // plain, shift, control, control-shift
// The index is group * 12 + key - 1: control-shift-F3 is 3 * 12 + 3 - 1 = 38.
FunctionKey function_keys[FUNCTION_KEY_SLOTS];
bool keys_initialised = false;

const char* const group_labels[4] = {"", "shift-", "control-", "control-shift-"};

void empty_function_keys()
{
    for (int i = 0; i < FUNCTION_KEY_SLOTS; ++i) {
        FunctionKey& slot = function_keys[i];
        slot.key = i % 12 + 1;
        // The first call fills every slot; later calls leave frozen ones alone. As static storage
        // starts zeroed, the free below meets a null pointer the first time, which is harmless.
        if (keys_initialised && slot.frozen)
            continue;
        free(slot.command);
        slot.command = nullptr;
        slot.bound = 0;
        slot.frozen = 0;
    }
    keys_initialised = true;
}

// The group of an exact "s", "c", "cs" or "sc"; -1 for any other word.
int group_of(const char* word)
{
    if (strcmp(word, "s") == 0)  // exact: group letters
        return 1;
    if (strcmp(word, "c") == 0)  // exact
        return 2;
    if (strcmp(word, "cs") == 0 || strcmp(word, "sc") == 0)  // exact
        return 3;
    return -1;
}

// Prints its own message on failure, so callers simply return. It must come before any table
// access, since the key goes straight into the index.
bool key_in_range(int key)
{
    if (key >= 1 && key <= 12)
        return true;
    print_error_d("Abominable value %d is outside valid range from 1 to 12", key);
    return false;
}

void show_key(int group, int key)
{
    const FunctionKey& slot = function_keys[group * 12 + key - 1];
    if (!slot.bound)
        return;
    print_message("Function key %sF%d: %s", group_labels[group], key,
                  slot.command ? slot.command : "");
    if (slot.frozen)
        print_message_text(" (frozen)");
    print_message_text("\n");
}

}  // namespace

void run_key_command(const char* text)
{
    std::string line = text;
    // Works on a copy: "a:b" runs as "a;b" while the stored text keeps its colon.
    for (char& c : line)
        if (c == ':')
            c = ';';
    if (!function_key_quiet) {
        print_message_text("\n");
        print_message_text(line.c_str());
        print_message_text("\n");
    }
    execute_command_line(line.data());
    if (!function_key_quiet)
        print_message_text(prompt_text ? prompt_text : "");
}

// key_index counts from 0, unlike the key numbers of cmd_function. Shift adds 12 and control 24,
// which gives the same layout: shift-F3 is 2 + 12 = 14.
void run_function_key(int shift, int control, int key_index)
{
    if (!keys_initialised || key_index < 0 || key_index > 11)
        return;
    const FunctionKey& slot = function_keys[key_index + (shift ? 12 : 0) + (control ? 24 : 0)];
    if (slot.bound && slot.command) {
        std::string text = slot.command;  // the command may rebind its own key
        run_key_command(text.c_str());
    }
}

// function [s|c|cs|sc] [KEY [COMMAND ...]]  |  function init|silent  |  function exec [GROUP] KEY
void cmd_function(CommandWords& w)
{
    if (!graphics_enabled)
        return;
    if (w.count == 1 && strncmp(w.words[1], "sil", 3) == 0) {  // exact: begins with "sil"
        function_key_quiet = 1;
        return;
    }
    if (!keys_initialised)
        empty_function_keys();
    if (w.count == 1 && is_abbrev(w.words[1], "init")) {
        empty_function_keys();
        return;
    }
    if ((w.count == 2 || w.count == 3) && is_abbrev(w.words[1], "exec")) {
        // `ints` lags `words` by one: ints[1] is the number of word 2. In "exec s 3" the key is
        // word 3 and so ints[2].
        int group = 0, key = w.ints[1];
        if (w.count == 3) {
            group = group_of(w.words[2]);
            if (group < 0) {
                print_error("!Unexpectedness.");
                return;
            }
            key = w.ints[2];
        }
        if (!key_in_range(key))
            return;
        const FunctionKey& slot = function_keys[group * 12 + key - 1];
        if (slot.bound && slot.command) {
            std::string text = slot.command;
            run_key_command(text.c_str());
        }
        return;
    }
    // A group letter moves the key from word 1 to word 2, and the command follows the key.
    // "function s 3" shows shift-F3, "function 3" shows plain F3, and "function s" lists the bound
    // keys of the shift group.
    int group = group_of(w.words[1]);
    int key_word = group < 0 ? 1 : 2;
    if (group < 0)
        group = 0;
    int command_word = key_word + 1;
    if (w.count < command_word) {
        if (w.count < key_word) {
            for (int key = 1; key <= 12; ++key)
                show_key(group, key);
        } else if (key_in_range(w.ints[key_word - 1]))
            show_key(group, w.ints[key_word - 1]);
        return;
    }
    int key = w.ints[key_word - 1];
    if (!key_in_range(key))
        return;
    FunctionKey& slot = function_keys[group * 12 + key - 1];
    const char* first = w.words[command_word];
    // Freeze and thaw are handled ahead of the frozen test, otherwise a frozen key could not be
    // thawed.
    if (is_abbrev(first, "_freeze")) {
        slot.frozen = 1;
        return;
    }
    if (is_abbrev(first, "_thaw")) {
        slot.frozen = 0;
        return;
    }
    if (slot.frozen) {
        print_error("!can't do that! function key is frozen");
        return;
    }
    if (slot.bound && !slot.command)
        print_error("!This can't happen!");
    std::string text;
    for (int k = command_word; k <= w.count; ++k) {
        if (k > command_word)
            text += ' ';
        text += w.words[k];
    }
    // Braces stand in for quotes inside the stored command: {a b} is kept as "a b" with double
    // quotes.
    for (char& c : text)
        if (c == '{' || c == '}')
            c = '"';
    free(slot.command);
    slot.command = strdup(text.c_str());
    slot.bound = 1;
}

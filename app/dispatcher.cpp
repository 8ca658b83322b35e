// The chain every tokenised line runs through: aliases, redirection, timing,
// the command table, the redraw check.
#include "app/dispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/aliases.h"
#include "app/command_table.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/executor.h"
#include "runtime/program.h"
#include "runtime/util.h"
#include "runtime/scripts.h"
#include "render/draw.h"
#include "runtime/window_table.h"

// Runs one tokenised line to its end. An alias match finishes the line at once; otherwise a
// trailing redirection is taken off the words and echo_file is switched, the first word is looked
// up in the command table, and the row's kind decides how or whether its handler runs. Each way
// out after the switch restores echo_file. The result tells the caller whether to go on reading:
// errors such as an unknown word still give 1. This flag lets a handler, which returns nothing,
// ask for 0.
static bool stop_requested = false;

void request_stop_reading()
{
    stop_requested = true;
}

// words[0] is the command, so count is also the index of the last argument, while the numeric
// arrays start at the first argument and lag by one. Dropping 2 from a count of 3 clears words 3
// and 2, entries 2 and 1 of the arrays, and leaves count at 1. The caller ensures that n does not
// exceed count.
static void drop_last_words(CommandWords& w, int n)
{
    for (int k = 0; k < n; ++k) {
        int word = w.count - k;
        w.words[word][0] = '\0';
        w.ints[word - 1] = 0;
        w.doubles[word - 1] = 0;
        w.kinds[word - 1] = 0;
    }
    w.count -= n;
}

namespace {

// The output redirection of one command: "> file", ">> file" or a final ">".
struct Redirection {
    bool active = false;
    FILE* saved = nullptr;
    FILE* stream = nullptr;

    // For "cmd a > out", count is 3, words[2] is the marker and words[3] the file; the handler
    // then sees only "a". If the file can't be opened, the words stay in place as ordinary
    // arguments.
    void begin(CommandWords& w)
    {
        const char* last = w.words[w.count];
        if (w.count >= 2) {
            const char* marker = w.words[w.count - 1];
            bool append = strcmp(marker, ">>") == 0;       // exact: redirection words
            if (append || strcmp(marker, ">") == 0) {       // exact
                FILE* file = nullptr;
                if (open_in_path(last, append ? "a" : "w", &file)) {
                    if (params.Debug)
                        printf("opened file %s for echo\n", last);
                    use(file);
                    drop_last_words(w, 2);
                    return;
                }
            }
        }
        if (w.count >= 1 && strcmp(last, ">") == 0) {  // exact
            if (params.Debug)
                printf("using `stdout' for command echo");
            use(stdout);
            drop_last_words(w, 1);
        }
    }

    void use(FILE* file)
    {
        // Keeping the previous echo_file lets a redirection begun inside another one hand back the
        // outer stream.
        active = true;
        saved = echo_file;
        stream = file;
        echo_file = file;
    }

    // There is no destructor, so every return after begin() has to call this. The active flag
    // makes a call without a redirection, or a second call, harmless.
    void end()
    {
        if (!active)
            return;
        echo_file = saved;
        // stdout came from a final ">" and must stay open for the rest of the program.
        if (stream != stdout)
            fclose(stream);
        active = false;
    }
};

// Tests the same word patterns as begin() but opens nothing; the two must be changed together.
bool has_redirection(const CommandWords& w)
{
    if (w.count >= 2) {
        const char* marker = w.words[w.count - 1];
        if (strcmp(marker, ">") == 0 || strcmp(marker, ">>") == 0)  // exact
            return true;
    }
    return w.count >= 1 && strcmp(w.words[w.count], ">") == 0;  // exact: redirection word
}

// "charge = %s" with the first argument: the pattern is ours, never typed.
std::string replacement_text(const char* pattern, const char* argument)
{
    std::string text = pattern;
    // Only the first %s is filled: "charge = %s" with argument 5 gives "charge = 5". A pattern
    // without it comes back unchanged.
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

void report_obsolete(const CommandRow& row, const CommandWords& w)
{
    std::string replacement = replacement_text(row.replacement, w.words[1]);
    std::string message =
        "!obsolete command `" + std::string(w.words[0]) + "', use `" + replacement + "' instead";
    print_error_text(message.c_str());
    // The leading '!' is blanked for the stderr copy, after the first print has used it.
    message[0] = ' ';
    fprintf(stderr, "\n  ***%s ***\n", message.c_str());
}

void run_handler(const CommandRow& row, CommandWords& w)
{
    if (row.handler)
        row.handler(w);
    else
        print_error("!command `%s' is not available in this build", row.word);
}

}  // namespace

int execute_command_words(CommandWords& w)
{
    if (alias_expand(w))
        return 1;

    // Must come before begin(), which would already open the file for writing.
    if (secure_mode && has_redirection(w)) {
        print_error("!not allowed when running securely: %s", w.line);
        return 1;
    }
    Redirection redirection;
    redirection.begin(w);

    double start = elapsed_seconds(nullptr);

    const CommandRow* row = find_command(w.words[0]);
    // Clears any request left from earlier, so only one made while this command runs can end the
    // reading.
    stop_requested = false;
    if (!row)
        print_error("!Unknown command: %s", w.words[0]);
    else if (secure_mode && !row->secure_ok)
        print_error("!not allowed when running securely: %s", row->word);
    else {
        // The typed word may be an abbreviation; command gets the table's full word.
        w.command = row->word;
        switch (row->kind) {
        case WordKind::deprecated:
            if (params.verbose)
                print_error("!command `%s' is deprecated and may soon disappear, use `%s' instead",
                            w.words[0], row->replacement);
            run_handler(*row, w);
            break;
        case WordKind::obsolete:
            report_obsolete(*row, w);
            break;
        case WordKind::needs_graphics:
            // Without graphics the command is skipped silently and still counts as done.
            if (graphics_enabled)
                run_handler(*row, w);
            break;
        case WordKind::ends_input:
            run_handler(*row, w);
            // This early return bypasses the timing and the redraw check, so the redirection is
            // closed here.
            redirection.end();
            return 0;
        case WordKind::plain:
            run_handler(*row, w);
            break;
        }
        if (stop_requested) {
            stop_requested = false;
            redirection.end();
            return 0;
        }
    }

    redirection.end();
    double elapsed = elapsed_seconds(nullptr) - start;
    if (command_timing && params.verbose >= 3)
        print_message("T = %.2f\n", elapsed);
    check_if_redraw_needed();
    return 1;
}

// Typed lines get the same check from the command window's own Return handling.
void check_if_redraw_needed()
{
    // Does nothing unless graphics are up and the commands come from a script or standard input.
    if (!graphics_up() || !(reading_script || stdin_mode))
        return;
    if (params.Debug >= 11)
        print_message_text("check_if_redraw_needed is checking for dirt ...");
    check_for_dirt();
    if (params.dirty) {
        if (params.Debug >= 11)
            print_message_text("Found some.\n");
        redraw_view_window();
    }
}

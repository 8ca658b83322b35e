// Where every message and complaint goes, and the two abnormal exits.
#include "runtime/messages.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/util.h"

// Formats messages and complaints and sends them to the files and the screen. Plain messages go
// straight to print_message_text; complaints first pass print_error_text, which counts them, drops
// repeated notices and adds the " *** " prefix before handing them on. The silence flags and file
// pointers are shared state read at each call, and the files are not closed here. Two routines end
// the process instead of returning.
char message_buffer[MESSAGE_BUFFER_SIZE];
char message_buffer2[MESSAGE_BUFFER_SIZE];

FILE* record_file = nullptr;
FILE* echo_file = nullptr;
FILE* log_file = nullptr;
int supersilent = 0;
int complaint_count = 0;
int console_tab_mode = 0;

static void message_to_stdout(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
}

void (*message_output_hook)(const char* text) = message_to_stdout;

static bool always_stdout()
{
    return true;
}

bool (*messages_on_stdout_hook)() = always_stdout;

static char previous_complaint[12];

static std::string format_text(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // a second pass.
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // n leaves out the terminator: 511 characters still fit in small, 512 need the longer string.
    if (n < (int)sizeof small)
        return std::string(small, n);
    std::string text(n, '\0');
    vsnprintf(text.data(), n + 1, format, args);
    return text;
}

void print_message_text(const char* text)
{
    if (record_file)
        fputs(text, record_file);
    // Silence stops everything below, the echo and log files included, but not the record above.
    if (params.silent || supersilent)
        return;
    if (echo_file)
        fputs(text, echo_file);
    if (log_file)
        fputs(text, log_file);
    if (graphics_enabled)
        message_output_hook(text);
    else {
        fputs(text, stdout);
        fflush(stdout);
    }
}

void print_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    print_message_text(text.c_str());
}

[[noreturn]] static void exit_on_error(const char* reason)
{
    // Written to stderr directly, since print_message shows nothing while silent is set.
    fprintf(stderr, "\n\n *** Fatal mistake: `%s'\n     I'm outa here!!\n\n", reason);
    print_message("\n\n *** Fatal mistake: `%s'\n     I'm outa here!!\n\n", reason);
    if (FILE* panic = fopen("Quorvane-panic-exit.txt", "w")) {
        char when[64];
        date_text(when, sizeof when);
        fprintf(panic, "Quorvane exited with fatal error:\n%s\n", reason);
        fprintf(panic, "at %s\n", when);
        fclose(panic);
    }
    if (graphics_up()) {
        execute_command_text("echo -f");
        sleep(3);
    }
    fflush(stdout);
    // The system keeps only the low eight bits of the status, so a shell sees 254.
    std::exit(1022);
}

void print_error_text(const char* text)
{
    // Tested before exhibit_mode, so with duc an error is fatal even there.
    if (params.duc && text[0] == '!')
        exit_on_error(text + 1);
    if (exhibit_mode)
        return;
    // Counted before the repeat test, so a notice that is held back still raises the count.
    complaint_count++;

    // At most nine leading characters are compared: after "no such bead", the notice "no such box"
    // counts as a repeat, both starting "no such b".
    int n = (int)strnlen(text, 10);
    bool is_new = n >= 2 && memcmp(text, previous_complaint, n - 1) != 0;

    if (params.Debug == 64387)
        fprintf(stderr, "Error: %s\n", text);
    if (is_new || text[0] == '!') {
        std::string shown = " *** ";
        shown += text[0] == '!' ? text + 1 : text;
        shown += '\n';
        print_message_text(shown.c_str());
    }
    if (n >= 2)
        memcpy(previous_complaint, text, n - 1);
}

void print_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    print_error_text(text.c_str());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void print_error_d(const char* format, int value)
{
    snprintf(format_buffer, sizeof format_buffer, format, value, value);
    print_error_text(format_buffer);
}

void print_error_dd(const char* format, int a, int b)
{
    snprintf(format_buffer, sizeof format_buffer, format, a, b);
    print_error_text(format_buffer);
}
#pragma GCC diagnostic pop

void usage_error(const char* command_word)
{
    print_error("!Incorrect usage of `%s' command\n", command_word);
}

void report_assertion(const char* text, int line, const char* file)
{
    const char* base = strrchr(file, '/');
    // Only the part after the last slash is shown, so runtime/midi.cpp prints as midi.cpp.
    print_error("%s\n         Line %d in file %s", text, line, base ? base + 1 : file);
}

void panic_exit(const char* reason)
{
    // Cleared first, or the farewell would be held back.
    params.silent = 0;
    print_message("    ****** Panic exit!  (reason: %s) ******\n\n\n", reason);
    fflush(stdout);
    std::exit(1022);
}

// prompt TEXT
// The dispatcher always passes a word, so a missing one is an empty prompt.
void cmd_prompt(CommandWords& w)
{
    // prompt_text must be null or malloc memory whenever this runs, because it is freed here.
    free(prompt_text);
    prompt_text = strdup(w.words[1]);
}

// ---- alerts ----

int alert(const char* message, const char* first_button, const char* second_button)
{
    // Only "OK" beside a different second button means go on: "OK" with "Cancel" returns 1, while
    // "OK" with "OK" is raised as an error and returns 0.
    if (strcmp(first_button, "OK") == 0 && strcmp(second_button, "OK") != 0) {
        print_error_text(message);
        return 1;
    }
    print_error("!ALERT: %s", message);
    return 0;
}

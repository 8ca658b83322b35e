// The line executor: line forms, assignments, the tokeniser and word kinds.
#include "runtime/executor.h"

#include <cerrno>
#include <poll.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/demo.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Takes command lines from text to effect. execute_command_line counts the nesting and loops over
// the parts between semicolons; execute_line picks out the ".", "#" and "<" forms, cuts the
// comment, tries an assignment, and otherwise tokenises the line and passes the words to
// execute_words_hook. The words land in this one record, which a nested line overwrites. Lines are
// cut in place, so callers must pass writable text or use execute_command_text, which copies.
// read_stdin_commands feeds lines from standard input until one returns 0.
CommandWords command_words;

char* prompt_text = nullptr;
int bad_input_lines = 0;
int echo_commands = 0;
int eof_nop = 0;
// Shared by all repeats: clearing it ends the running loop, and starting a repeat sets it again.
int repeat_flag = 0;
int secure_mode = 0;
int comm_section = 0;
int comm_section_ended = 0;
int undo_armed = 1;

static int unknown_command(CommandWords& w)
{
    print_error("!Unknown command: %s", w.words[0]);
    return 1;
}

static int no_link()
{
    return 0;
}

static bool no_colour(const char*, int*)
{
    return false;
}

// The result travels up through execute_command_line, and 0 ends the reading of commands. The
// default handler returns 1, so an unknown command does not. Hooks with a default are called
// without a null test and must not be set to null.
int (*execute_words_hook)(CommandWords& w) = unknown_command;
void (*stop_reading_hook)() = nullptr;
int (*bead_count_hook)() = no_link;
int (*component_count_hook)() = no_link;
bool (*colour_word_hook)(const char* word, int* packed) = no_colour;

static double time_reference = 0;  // of the "\t" and "\T" word forms
static int nesting = 0;

bool enter_nesting()
{
    // Tested before counting, so the top-level line and NESTING_LIMIT levels below it are let in.
    // A refused call adds nothing, so leave_nesting belongs to successful calls alone.
    if (nesting > NESTING_LIMIT) {  // the top-level line itself is not nested
        print_error("!command nesting too deep");
        return false;
    }
    ++nesting;
    return true;
}

void leave_nesting()
{
    --nesting;
}

// ---- control characters ----

static bool is_control(unsigned char c)
{
    // Tab, newline and carriage return fall in the first range, the bytes of non-ASCII text in the
    // second. Callers cast to unsigned char because a plain char may be negative.
    return c <= 13 || c > 127;
}

void cut_at_control_chars(char* text)
{
    for (; *text; ++text)
        if (is_control((unsigned char)*text))
            *text = '\0';
}

void trim_control_chars(char* text)
{
    size_t n = strlen(text);
    while (n > 0 && is_control((unsigned char)text[n - 1]))
        text[--n] = '\0';
}

// ---- word kinds ----

// A decimal integer as "%d" reads it: leading blanks, a sign, digits.
static bool read_decimal(const char* text, int* value, const char** end = nullptr)
{
    char* stop;
    errno = 0;
    long v = strtol(text, &stop, 10);
    if (stop == text)
        return false;
    // Larger numbers are held at the int limits instead of wrapping: "99999999999" gives
    // 2147483647. When nothing can be read, the caller's value stays as it was.
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    *value = (int)v;
    if (end)
        *end = stop;
    return true;
}

static bool read_real(const char* text, double* value, const char** end)
{
    char* stop;
    double v = strtod(text, &stop);
    if (stop == text)
        return false;
    *value = v;
    *end = stop;
    return true;
}

// "[a/b]" or "{a/b}" with the given brackets, and nothing after.
static bool read_pair(const char* text, char open, char close, double* a, double* b)
{
    const char* p = text;
    // The tests run from left to right and stop at the first mismatch, so the pointer does not run
    // past the end of the text. "[0.5/2]" gives 0.5 and 2.
    if (*p++ != open || !read_real(p, a, &p) || *p++ != '/' || !read_real(p, b, &p))
        return false;
    return *p++ == close && *p == '\0';
}

static bool read_whole_real(const char* text, double* value)
{
    const char* end;
    // The value is stored before the tail is checked, so it may have changed even when the result
    // is false.
    return read_real(text, value, &end) && *end == '\0';
}

static int random_integer_form(const char* spec, int* integer, double* real)
{
    int low = 0, high = 0;
    // "[3/9]" gives the range 3 to 9, "+-5" gives -5 to 5, and "5" gives 0 to 5. A bound that
    // cannot be read stays 0, and for "-5" the swap below turns 0 and -5 round.
    if (spec[0] == '[') {
        const char* p = spec + 1;
        if (read_decimal(p, &low, &p) && *p == '/')
            read_decimal(p + 1, &high);
    } else if (spec[0] == '+' && spec[1] == '-') {
        read_decimal(spec + 2, &high);
        low = -high;
    } else
        read_decimal(spec, &high);
    if (low > high)
        std::swap(low, high);
    int value = rand_integer_inclusive(low, high);
    if (params.Debug)
        print_message("random integer in range [%d, %d] is %d\n", low, high, value);
    *integer = value;
    *real = value;
    return WORD_INTEGER;
}

static int random_real_form(const char* spec, int* integer, double* real)
{
    double a = 0, b = 0, value;
    bool ok;
    if (spec[0] == 'm') {
        // mMsS: normal with mean M and deviation S
        const char* p = spec + 1;
        // "m5s0.5" asks for mean 5 and deviation 0.5; anything after the deviation makes the form
        // bad.
        ok = read_real(p, &a, &p) && *p++ == 's' && read_whole_real(p, &b);
        if (ok) {
            value = rand_normal(a, b);
            if (params.Debug)
                print_message("random gaussian with mean = %f, sigma = %f is %f\n", a, b, value);
        }
    } else {
        bool negate = false;
        if (spec[0] == '[')
            ok = read_pair(spec, '[', ']', &a, &b);
        else if (spec[0] == '{') {
            ok = read_pair(spec, '{', '}', &a, &b);
            // Braces draw a size first and then flip its sign half the time: "{1/2}" gives a value
            // from 1 to 2 or from -2 to -1, with the gap around 0 left out.
            if (ok)
                negate = rand_uniform() < 0.5;
        } else if (spec[0] == '+' && spec[1] == '-') {
            ok = read_whole_real(spec + 2, &b);
            a = -b;
        } else
            ok = read_whole_real(spec, &b);
        if (ok) {
            value = rand_real(a, b);
            if (params.Debug)
                print_message("random real in range [%f, %f] is %f\n", a, b, value);
            if (negate)
                value = -value;
        }
    }
    // The outputs are left untouched. The returned kind shares no bit with the number kinds, so
    // tokenise keeps the word's text as typed.
    if (!ok) {
        print_error("!badly formed random number specification");
        return WORD_BAD_RANDOM;
    }
    *real = value;
    *integer = round_to_int(value);
    return WORD_REAL;
}

static int log_random_form(const char* spec, int* integer, double* real)
{
    double a, b;
    *real = 0;
    // The draw is even in the logarithm, so with "[1/100]" a value from 1 to 10 is as likely as
    // one from 10 to 100. Both bounds must be positive to have a logarithm. A refused form leaves
    // 0 and still counts as a real.
    if (spec[0] != '[')
        print_error("!error setting parameter");
    else if (!read_pair(spec, '[', ']', &a, &b))
        print_error("!badly formed random number specification");
    else if (a <= 0 || b <= 0)
        print_error("!values must be positive");
    else
        *real = exp(rand_real(log(a), log(b)));
    *integer = round_to_int(*real);
    return WORD_REAL;
}

static int backslash_form(char* word, int* integer, double* real)
{
    const char* arg = word + 2;
    // A lone backslash has the end mark here and matches no case, so it stays text and arg is not
    // read.
    switch (word[1]) {
    case 'c': {
        int value = 0;
        if (strcmp(arg, "nb") == 0)  // exact: constant names
            value = bead_count_hook();
        else if (strcmp(arg, "nbm1") == 0)
            value = bead_count_hook() - 1;
        else if (strcmp(arg, "nc") == 0)
            value = component_count_hook();
        else if (strcmp(arg, "ncm1") == 0)
            value = component_count_hook() - 1;
        else
            print_error("!Unknown constant `%s'.", arg);
        *integer = value;
        *real = value;
        return WORD_INTEGER;
    }
    case 'p': {
        double value = 0;
        parameter_value(arg, -1, &value);
        *real = value;
        *integer = round_to_int(value);
        // The kind follows the value: 2.0 counts as an integer, so tokenise writes "2" into the
        // word, while 2.5 becomes "2.500000".
        return value == std::floor(value) ? WORD_INTEGER : WORD_REAL;
    }
    case 'r':
        arg = word + 3;
        switch (word[2]) {
        case 'b':
            *integer = rand_integer(0, bead_count_hook());
            *real = *integer;
            return WORD_INTEGER;
        case 'c':
            *integer = rand_integer(0, component_count_hook());
            *real = *integer;
            return WORD_INTEGER;
        case 'i':
            return random_integer_form(arg, integer, real);
        case 'r':
            return random_real_form(arg, integer, real);
        case 'l':
            return log_random_form(arg, integer, real);
        }
        return WORD_TEXT;
    case 't':
    case 'T': {
        double factor = 1;  // a missing factor reads as 1
        read_whole_real(arg, &factor);
        double now = get_time();
        double value = factor * (now - time_reference);
        // Each use restarts the clock, so a second "\t" on the same line measures from the first,
        // not from the previous line.
        time_reference = now;
        if (word[1] == 'T')
            value *= params.par0;
        *real = value;
        *integer = round_to_int(value);
        return WORD_REAL;
    }
    case 'E':
        // Rewrites the word in place and stays text, so tokenise does not put a number over it.
        timer_elapsed_text(word, COMMAND_WORD_SIZE);
        return WORD_TEXT;
    }
    return WORD_TEXT;
}

int parse_command_word(char* word, int* integer, double* real)
{
    bool numeric = true, fraction = false;
    int dots = 0;
    // Looks at the characters alone. It stops at a slash, because the fraction branch below checks
    // what follows.
    for (const char* p = word; *p; ++p) {
        char c = *p;
        if (c == '/') {
            fraction = true;
            break;
        }
        if (c == '.' && ++dots > 1) {
            numeric = false;
            break;
        }
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != '.') {
            numeric = false;
            break;
        }
    }
    if (numeric && !fraction) {
        // A dot selects the real reading: "1.5e2" gives 150 as a real, "12" an integer.
        if (dots) {
            *real = strtod(word, nullptr);
            *integer = round_to_int(*real);
            return WORD_REAL;
        }
        read_decimal(word, integer);  // leaves the integer as it was when nothing reads
        *real = *integer;
        return WORD_INTEGER;
    }
    if (is_abbrev(word, "on") || is_abbrev(word, "true") || is_abbrev(word, "yes")) {
        *integer = 1;
        *real = 1.0;
        return WORD_INTEGER;
    }
    if (is_abbrev(word, "off") || is_abbrev(word, "false") || is_abbrev(word, "no")) {
        *integer = 0;
        *real = 0.0;
        return WORD_INTEGER;
    }
    if (numeric && fraction) {
        int a, b;
        const char* p;
        // Both parts must be integers: "3/4" gives 0.75, while "1.5/2" and "1/0" stay text.
        if (read_decimal(word, &a, &p) && *p == '/' && read_decimal(p + 1, &b) && b != 0) {
            *real = (double)a / b;
            *integer = round_to_int(*real);
            return WORD_REAL;
        }
        return WORD_TEXT;
    }
    if (word[0] == '\\')
        return backslash_form(word, integer, real);
    return WORD_TEXT;
}

// ---- tokeniser ----

// One word from position pos: a double-quoted text or a run up to a blank.
// Returns the position after it; *start and *length locate the word.
static size_t scan_word(const char* line, size_t pos, size_t* start, size_t* length)
{
    while (line[pos] == ' ')
        ++pos;
    // A quote counts just at the start of a word. The located text leaves the quotes out, and
    // without a closing quote it runs to the end of the line.
    if (line[pos] == '"') {
        size_t begin = ++pos;
        while (line[pos] && line[pos] != '"' && line[pos] != '\n')
            ++pos;
        *start = begin;
        *length = pos - begin;
        // No blank is needed after the closing quote, so a letter right behind it starts the next
        // word.
        if (line[pos] == '"')
            ++pos;
        return pos;
    }
    size_t begin = pos;
    while (line[pos] && line[pos] != ' ' && line[pos] != '\n')
        ++pos;
    *start = begin;
    *length = pos - begin;
    return pos;
}

static void clear_command_words(CommandWords& w)
{
    memset(w.ints, 0, sizeof w.ints);
    memset(w.doubles, 0, sizeof w.doubles);
    memset(w.kinds, 0, sizeof w.kinds);
    memset(w.offsets, 0, sizeof w.offsets);
    // An end mark in front is enough to empty a word. Handlers rely on this clearing to read
    // absent arguments as empty text and 0.
    for (auto& word : w.words)
        word[0] = '\0';
    w.count = 0;
    w.command = nullptr;
}

static void store_word(CommandWords& w, int k, const char* line, size_t start, size_t length)
{
    // There is no length check here: callers keep to MAX_WORD_LENGTH, 258, which leaves room for
    // the end mark in 260 bytes.
    memcpy(w.words[k], line + start, length);
    w.words[k][length] = '\0';
    // An offset beyond the 16-bit range is held at 32767 instead of turning negative.
    w.offsets[k] = (int16_t)(start > INT16_MAX ? INT16_MAX : start);
}

// False after the message when the line breaks a word limit.
static bool tokenise(CommandWords& w, const char* line)
{
    clear_command_words(w);
    size_t end = strlen(line), pos = 0;
    int n = 0;
    while (pos < end) {
        size_t start, length;
        pos = scan_word(line, pos, &start, &length);
        // An empty quoted word at the very end of the line is dropped here as well. One followed
        // by blanks is stored first and removed after the loop; one between other words is kept.
        if (length == 0 && pos >= end)
            break;  // trailing blanks
        if (n == MAX_COMMAND_WORDS) {
            print_error("!Tooo many arguments! Maximum is %d.", MAX_ARGUMENTS);
            return false;
        }
        if (length > MAX_WORD_LENGTH) {
            print_error("!Error on command line!");
            return false;
        }
        store_word(w, n++, line, start, length);
    }
    if (n > 1 && w.words[n - 1][0] == '\0')
        --n;  // a final empty word, as from a last ""
    w.count = n > 0 ? n - 1 : 0;
    // Starts at 1, so the command word itself is not read as a number.
    for (int k = 1; k < n; ++k) {
        int kind = parse_command_word(w.words[k], &w.ints[k - 1], &w.doubles[k - 1]);
        w.kinds[k - 1] = (uint8_t)kind;
        // Handlers that read the text must see the computed value, not the backslash form. The
        // text of a real has six decimals; doubles keeps the full value.
        if (w.words[k][0] == '\\' && (kind & (WORD_REAL | WORD_INTEGER))) {
            if (kind == WORD_REAL)
                snprintf(w.words[k], COMMAND_WORD_SIZE, "%f", w.doubles[k - 1]);
            else
                snprintf(w.words[k], COMMAND_WORD_SIZE, "%d", w.ints[k - 1]);
        }
    }
    return true;
}

// ---- line forms ----

static void run_repeat(const char* line)
{
    int count = 0;
    read_decimal(line + 1, &count);
    if (graphics_enabled && count > 10000000) {
        print_error("Repeat count too large (%d), ignoring.", count);
        return;
    }
    if (count <= 0)
        return;
    size_t start, length;
    // Skips the count word, and the step below drops one blank. The remainder is repeated whole:
    // "#3 a;b" runs a and b three times, because the "#" form is taken before semicolons are
    // looked at.
    size_t pos = scan_word(line, 1, &start, &length);
    if (line[pos])
        ++pos;
    std::string command = line + pos;
    if (params.verbose)
        print_message("Repeating %d times: >%s<\n", count, command.c_str());
    repeat_flag = 1;
    std::string copy;
    for (int i = 0; i < count; ++i) {
        copy = command;  // the executor changes its input
        execute_command_line(copy.data());
        // The result of the repeated line is ignored; ending the program or clearing repeat_flag
        // stops the loop.
        if (!program_running || !repeat_flag)
            break;
    }
}

static void run_script_line(const char* line)
{
    size_t start, length;
    scan_word(line, 1, &start, &length);
    std::string name(line + start, length);
    if (secure_mode) {
        print_error("!not allowed when running securely: %s", line);
        return;
    }
    cmd_read(name.c_str());
}

// Step C: is this line "name = value" or "name += value" and so on?
// Returns the position of the "=", or 0.
static size_t assignment_position(const char* line)
{
    size_t n = strlen(line);
    // The "=" must be among the first 20 characters, so one further on in a long line does not
    // make it an assignment.
    if (n > 20)
        n = 20;
    bool seen_word_end = false;
    for (size_t i = 1; i < n; ++i) {
        char c = line[i], before = line[i - 1];
        // Marks the end of a word. In "lag = 3" one word ends before the "=", and 4 is returned.
        // In "echo a = b" a second word ends first, so the line is left to the tokeniser.
        if ((c == '=' || c == ' ') && before != ' ') {
            if (seen_word_end)
                return 0;
            seen_word_end = true;
        }
        if (c == '=')
            return i;
    }
    return 0;
}

static int run_assignment(char* line, size_t equals)
{
    CommandWords& w = command_words;
    clear_command_words(w);
    // assignment_position starts its search at 1, so there is a character before the "=".
    char operation = line[equals - 1];
    bool arithmetic = operation == '+' || operation == '-' || operation == '*' || operation == '/';
    if (line[equals + 1] == '\0') {
        print_error("error setting parameter");
        return 1;
    }
    std::string name_text(line, arithmetic ? equals - 1 : equals);
    size_t start, length;
    scan_word(name_text.c_str(), 0, &start, &length);
    if (length > MAX_WORD_LENGTH)
        length = MAX_WORD_LENGTH;
    store_word(w, 0, name_text.c_str(), start, length);
    scan_word(line, equals + 1, &start, &length);
    // An overlong value is cut to fit, where tokenise would refuse the line.
    if (length > MAX_WORD_LENGTH)
        length = MAX_WORD_LENGTH;
    store_word(w, 1, line, start, length);
    // Fills the record like a command with one argument: the name is word 0, the value is word 1.
    w.count = 1;
    w.line = line;
    w.kinds[0] = (uint8_t)parse_command_word(w.words[1], &w.ints[0], &w.doubles[0]);

    const char* name = w.words[0];
    // "b = red": a prefix of background takes a colour and sets only that
    size_t name_length = strlen(name);
    bool colour_form = name_length >= 1 && name_length <= 10 && is_abbrev(name, "background");
    // In a comm section, parameters for which parameter_changes_drawing gives 0 are refused; the
    // colour form is exempt from this test.
    if (comm_section && !colour_form && parameter_changes_drawing(name) == 0) {
        print_error("!not allowed when running securely: %s", name);
        return 1;
    }
    if (arithmetic) {
        double current = 0, v = w.doubles[0], result;
        parameter_value(name, -1, &current);
        switch (operation) {
        case '+': result = current + v; break;
        case '-': result = current - v; break;
        case '*': result = v * current; break;
        default:
            if (v == 0) {
                print_error("!can't divide by zero");
                return 0;
            }
            result = current / v;
        }
        // Both forms of the result are stored, since set_parameter receives the integer and the
        // real value. With lag at 3, "lag*=2" leaves 6 in each.
        w.doubles[0] = result;
        w.ints[0] = round_to_int(result);
    }
    if (colour_form) {
        int colour;
        if (colour_word_hook(w.words[1], &colour))
            params.background = colour;
        return 1;
    }
    set_parameter(name, w.ints[0], w.doubles[0]);
    return 1;
}

// One line, without its ";" parts. Sets *rest to the text after the first
// ";" outside quotes when the line splits there.
static int execute_line(char* line, char** rest)
{
    *rest = nullptr;
    trim_control_chars(line);
    if (line[0]) {
        for (int i = 0; i < 10 && line[i]; ++i)
            if ((unsigned char)line[i] > 127) {
                if (line[0] == '%')
                    return 1;
                print_error("!Input line contains non-ascii characters.");
                fprintf(stderr, "bad input line: %s\n", line);
                fflush(stderr);
                // The count runs over the whole program, so the 42nd bad line ends it. Comment
                // lines have returned before this and do not count.
                if (bad_input_lines++ >= 41)
                    panic_exit("too many bad input lines");
                return 1;
            }
    }
    // These forms are taken before comments are cut or semicolons split, so they receive the whole
    // line. They also return before the echo below.
    switch (line[0]) {
    case '.':
        if (secure_mode)
            alert("Calls to system () are not allowed when running securely.", "OK", "OK");
        else
            run_system_command(line + 1);
        return 1;
    case '#':
        // A knot file's repeat could run for ever (or 4e18 times).
        if (comm_section)
            print_error("!not allowed when running securely: %s", line);
        else
            run_repeat(line);
        return 1;
    case '<':
        run_script_line(line);
        return 1;
    }
    if (echo_commands)
        print_message("%s\n", line);

    bool in_quotes = false, has_content = false;
    for (char* p = line; *p; ++p) {
        char c = *p;
        // Inside quotes a semicolon or percent sign is ordinary text, so a quoted "a;b%c" stays
        // one word.
        if (c == '"')
            in_quotes = !in_quotes;
        else if (c == '\n' || (c == '%' && !in_quotes)) {
            *p = '\0';
            break;
        } else if (c == ';' && !in_quotes) {
            *p = '\0';
            if (params.Debug)
                print_message("Executing >%s<\n", line);
            // The first part runs one level deeper, while the rest goes back to the caller's loop,
            // so a long chain of parts does not use up the nesting. The semicolon is put back
            // afterwards because the buffer belongs to the caller.
            execute_command_line(line);
            *p = ';';
            *rest = p + 1;
            return 1;
        } else if (c != ' ')
            has_content = true;
    }
    // A blank line or a bare comment returns here, before the shared words are touched.
    if (!has_content)
        return 1;

    if (size_t equals = assignment_position(line))
        return run_assignment(line, equals);

    if (!tokenise(command_words, line))
        return 1;
    // Points into the caller's buffer, so it holds just as long as that line does.
    command_words.line = line;
    return execute_words_hook(command_words);
}

int execute_command_line(char* line)
{
    // A line nested too deep is skipped after the message and returns 1, so it does not end the
    // reading.
    if (!enter_nesting())
        return 1;
    int result;
    bool split = false;
    char* rest;
    // The rest of a split line runs as a line of its own, at this level; a
    // split line carries on whatever its parts returned.
    while ((result = execute_line(line, &rest)), rest) {
        // When a part has ended the comm section, the rest of its line is not run.
        if (comm_section && comm_section_ended)
            break;
        split = true;
        if (params.Debug)
            print_message("Executing >%s<\n", rest);
        line = rest;
    }
    leave_nesting();
    return split ? 1 : result;
}

int execute_command_text(const char* line)
{
    std::string copy = line;
    return execute_command_line(copy.data());
}

void execute_command_line_stub(const char* line)
{
    execute_command_text(line);
}

int execute_command_line_quietly(const char* line)
{
    // The old value is restored, not 0, so a quiet call inside another stays quiet. A change the
    // line itself makes to silent is undone.
    int saved = params.silent;
    params.silent = 1;
    int result = execute_command_text(line);
    params.silent = saved;
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void execute_formatted_int(const char* format, int value)
{
    char line[MESSAGE_BUFFER_SIZE];
    // The value is passed twice, so the format may use it once or twice; C ignores surplus
    // arguments.
    snprintf(line, sizeof line, format, value, value);
    execute_command_line(line);
}
#pragma GCC diagnostic pop

// ---- standard input ----

void (*stdin_wait_hook)() = nullptr;

// Standard input through its own buffer, so that waiting can poll the
// descriptor and let the windows live meanwhile.
static int stdin_getc()
{
    // Bytes read ahead wait here for the next call, so code that read standard input by another
    // way would miss them.
    static char buffer[4096];
    static ssize_t filled = 0, next = 0;
    if (next < filled)
        return (unsigned char)buffer[next++];
    for (;;) {
        service_mild_interrupt();
        // Input, a signal's wake-up, or with windows the next pump of their
        // events, whichever comes first.
        struct pollfd watched[2] = {{0, POLLIN, 0}, {mild_interrupt_fd(), POLLIN, 0}};
        // An idle callback runs as often as glutMainLoop would run it.
        int wait_ms = !stdin_wait_hook ? -1 : idle_callback ? 0 : 10;
        int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, wait_ms);
        // A signal broke the wait; the loop goes back to the top, where its action is served.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (stdin_wait_hook)
                stdin_wait_hook();
            continue;
        }
        // Nothing happened on standard input, so the wake-up came from the signal pipe. A hang-up
        // on standard input also sets revents, so it reaches the read below and is seen as the
        // end.
        if (ready > 0 && watched[0].revents == 0) {
            service_mild_interrupt_wakeup();
            continue;
        }
        filled = read(0, buffer, sizeof buffer);
        if (filled < 0 && errno == EINTR)
            continue;
        next = 0;
        // A failed read counts as the end of input. The emptied buffer makes a later call try the
        // descriptor again.
        if (filled <= 0) {
            filled = 0;
            return EOF;
        }
        return (unsigned char)buffer[next++];
    }
}

bool read_stdin_line(std::string& line, size_t limit, bool* too_long)
{
    *too_long = false;
    line.clear();
    bool any = false;
    int c;
    while ((c = stdin_getc()) != EOF && c != '\n') {
        any = true;
        if (line.size() < limit)
            line += (char)c;
        else
            *too_long = true;
    }
    // An empty line still counts, and so does a last line without a newline; false means the input
    // ended with nothing read.
    return c == '\n' || any;
}

void read_stdin_commands()
{
    std::string line;
    for (;;) {
        service_mild_interrupt();
        // Between lines too, not only while waiting: timers and posted
        // redisplays are served even when the next line is already there.
        if (stdin_wait_hook)
            stdin_wait_hook();
        print_message_text(prompt_text ? prompt_text : "");
        bool too_long;
        bool got = read_stdin_line(line, STDIN_LINE_LIMIT, &too_long);
        // The line has been read to its end but kept only up to the limit. It is dropped, because
        // a command cut short could mean something else.
        if (too_long) {
            print_error("!Input line too long.");
            continue;
        }
        if (!got) {
            if (eof_nop) {
                line = "nop";
                // Nothing more will come: wait instead of spinning. An idle
                // callback keeps running through the wait.
                double until = get_time() + 0.05;
                do {
                    if (stdin_wait_hook)
                        stdin_wait_hook();
                    // Naps of 10 ms fill the 0.05 seconds; with an idle callback there is no nap,
                    // so the loop keeps giving it turns.
                    if (!idle_callback)
                        usleep(10000);
                } while (get_time() < until);
            } else
                line = "stop";
        }
        undo_armed = 1;
        // The executor writes into this string, which is harmless since the next round refills it.
        if (!execute_command_line(line.data()))
            return;
    }
}

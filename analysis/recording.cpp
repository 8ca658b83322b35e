// Data recording: the lettered slots, their setters, the record writer and
// the `data` command.
#include "analysis/recording.h"

#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/commands.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Keeps measured values in slots chosen by a letter and prints them as one line per trial, laid
// out by a format string. The setters overwrite a slot or, while averaging, add to it;
// write_data_record walks the format and passes its text through output to the messages and the
// open file. The `data` command opens and closes the file, tries new formats, counts samples and
// asks for records. These parts share file-wide state, so order matters: set the values, count the
// sample with `data +` when averaging, then write.
unsigned char data_file_open = 0;
unsigned char data_output_on = 1;

namespace {

// Texts and collected pieces are cut to fit; a piece buffer keeps at most
// PIECES_LIMIT characters and drops every piece from the one that passes it.
constexpr int TEXT_SLOT_SIZE = 1012;
constexpr int PIECE_BUFFER_SIZE = 1012;
// 1007 characters and the closing zero fit in the 1012 bytes, which is what lets collect_piece use
// strcat without a further check.
constexpr int PIECES_LIMIT = 1007;
constexpr int FOLDER_TEXT_LIMIT = 222;
// A bigger table of linking numbers is refused: one record line would be
// out of all measure.
constexpr int MAX_MATRIX_SIZE = 1024;

// `set` tells a text recorded as empty, which prints as nothing, from one not recorded yet, which
// prints as `?`.
struct TextSlot {
    char letter;
    const char* title;
    bool set;
    char text[TEXT_SLOT_SIZE];
};

struct PieceBuffer {
    char letter;
    const char* title;
    const char* allocation_message;
    char* text;  // none until first use
    // Goes on growing while pieces are dropped, so the kept text stays an unbroken beginning. From
    // 1000, a piece of 10 gives 1010 and is dropped; a piece of 2 after it gives 1012 and is
    // dropped too, though it would fit.
    int count;   // characters offered since the last "!"
};

struct IntSlot {
    char letter;
    const char* title;
    int value;
};

struct RealSlot {
    char letter;
    const char* title;
    double value;
};

// The slots of the record, in table order; the last int and the last real
// slot take every letter not named (L and M).
struct RecordedValues {
    TextSlot texts[3] = {{'0', "User 0", false, {}}, {'f', "File", false, {}},
                         {'i', "ID", false, {}}};
    PieceBuffer pieces[2] = {
        {'d', "DT code", "Allocating space for dowker code\n", nullptr, 0},
        {'h', "HOMFLY", "Allocating space for HOMFLY poly\n", nullptr, 0}};
    int bfacf_moves[3] = {0, 0, 0};  // -2, 0, +2
    int alexander_pair[2] = {0, 0};
    // record_int_value finds the catch-all slot by the index 5, so a new row goes before 'L' and
    // that index must move with it. The same holds for 'M' and the index 11 in the reals.
    IntSlot ints[6] = {{'D', "Alex ev.", 0},       {'P', "Piercings", 0},
                       {'T', "BFACF entropy", 0},  {'U', "Unsigned Linking Number", 0},
                       {'w', "Writhe", 0},         {'L', "Linking Number", 0}};
    RealSlot reals[12] = {{'=', "TED", 0},       {'R', "R", 0},           {'V', "V", 0},
                          {'W', "Space Writhe", 0}, {'a', "ACN", 0},     {'b', "ABN", 0},
                          {'e', "Energy", 0},    {'g', "RoG", 0},         {'l', "Length", 0},
                          {'q', "EQ Measure", 0}, {'t', "Thickness", 0}, {'M', "Mean length", 0}};
    bool matrix_set = false;
    int matrix_n = 0;
    std::vector<int> matrix;
};

// Neither data_open nor data_close clears the slots: a value recorded once is printed by later
// records until a setter replaces it.
RecordedValues recorded;

FILE* data_file = nullptr;
char* data_file_name = nullptr;
char* data_format = nullptr;
int trial_number = 1;
int records_written = 0;
unsigned char averaging = 0;
// Samples finished with `data +` since the last record. It is both the divisor of the averages and
// the sign that a slot already holds part of a sum.
int sample_count = 0;
unsigned char suppress_newline = 0;
// Which half of the 'E' pair takes the next value; a completed record or header sets it back to
// the first.
int alternate_index = 0;

}  // namespace

// ---- setters ----

static bool adding()
{
    // The first sample overwrites what the last record left, later ones add. Lengths 10 and 14
    // with averaging on: 10 is stored at count 0, `data +` makes the count 1, 14 makes the sum 24,
    // `data +` makes it 2, and the record prints 24 / 2 = 12.
    return averaging && sample_count > 0;
}

static void store(int& slot, int value)
{
    slot = adding() ? slot + value : value;
}

static void store(double& slot, double value)
{
    slot = adding() ? slot + value : value;
}

// Appends a piece to a text that arrives in parts. The buffer is allocated at the first call,
// zeroed and so already an empty string; if that fails the piece is lost and the next call tries
// again. A piece starting with "!" only empties the buffer, and the rest of that piece is ignored.
static void collect_piece(PieceBuffer& buffer, const char* text)
{
    if (!buffer.text) {
        buffer.text = (char*)calloc(PIECE_BUFFER_SIZE, 1);
        if (!buffer.text)
            return;
        print_message_text(buffer.allocation_message);
    }
    if (text[0] == '!') {
        buffer.text[0] = '\0';
        buffer.count = 0;
        return;
    }
    // The length is capped at the buffer size, which is already enough to pass the limit from a
    // count of 0.
    buffer.count += (int)strnlen(text, PIECE_BUFFER_SIZE);
    if (buffer.count > PIECES_LIMIT)
        return;
    strcat(buffer.text, text);
    size_t length = strlen(buffer.text);
    // A line end inside the polynomial would split the record, so one that closes a piece becomes
    // a space.
    if (buffer.letter == 'h' && length > 0 && buffer.text[length - 1] == '\n')
        buffer.text[length - 1] = ' ';
}

// Null counts as an empty text, and a letter that names neither a text slot nor a piece buffer is
// ignored without a message. Texts are replaced even while averaging, since they cannot be summed.
void record_string_value(char letter, const char* text)
{
    if (!text)
        text = "";
    for (TextSlot& slot : recorded.texts)
        if (slot.letter == letter) {
            snprintf(slot.text, sizeof slot.text, "%s", text);
            slot.set = true;
            return;
        }
    for (PieceBuffer& buffer : recorded.pieces)
        if (buffer.letter == letter) {
            collect_piece(buffer, text);
            return;
        }
}

// A 'B' without an index counts as the 0 move. A letter that matches no row ends in the 'L' slot,
// so a mistyped letter shows up there and not as an error.
void record_int_value(char letter, int value)
{
    if (letter == 'B') {
        store(recorded.bfacf_moves[1], value);
        return;
    }
    if (letter == 'E') {
        // Two calls make one pair: the first value goes to A, the second to B. A caller that
        // records only one of them shifts the next value to the other half until a record is
        // written.
        store(recorded.alexander_pair[alternate_index], value);
        alternate_index = 1 - alternate_index;
        return;
    }
    for (IntSlot& slot : recorded.ints)
        if (slot.letter == letter || &slot == &recorded.ints[5]) {
            store(slot.value, value);
            return;
        }
}

void record_indexed_int_value(char letter, int value, int index)
{
    if (letter != 'B' || index < -2 || index > 2) {
        record_int_value(letter, value);
        return;
    }
    // Odd indices are dropped here because -1 / 2 and 1 / 2 are both 0 and would land in the count
    // of the 0 moves.
    if (index == -1 || index == 1)
        return;
    // Maps -2, 0, +2 to the places 0, 1, 2.
    store(recorded.bfacf_moves[index / 2 + 1], value);
}

void record_real_value(char letter, double value)
{
    for (RealSlot& slot : recorded.reals)
        if (slot.letter == letter || &slot == &recorded.reals[11]) {
            store(slot.value, value);
            return;
        }
}

// The matrix is replaced, not summed, even while averaging. n = 0 is accepted with a null pointer
// and records an empty table; a refused size leaves the earlier matrix in place.
void record_linking_matrix(char letter, const int* matrix, int n)
{
    if (letter != 'F' || n < 0 || (n > 0 && !matrix))
        return;
    if (n > MAX_MATRIX_SIZE) {
        print_error("!too many components (%d) for the data record", n);
        return;
    }
    recorded.matrix.assign(matrix, matrix + (size_t)n * n);
    recorded.matrix_n = n;
    recorded.matrix_set = true;
}

// ---- the writer ----

// Every piece goes to the messages and the open file, nothing while output
// is off; the bead coordinates go only to the file.
static void output(const char* text, bool to_messages = true)
{
    if (!data_output_on)
        return;
    if (to_messages)
        print_message_text(text);
    if (data_file)
        fputs(text, data_file);
}

[[gnu::format(printf, 1, 2)]] static void output_f(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // A formatted piece is cut at 255 characters.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    output(text);
}

// The slot holds the sum of the samples, so the division waits until here. With no sample counted,
// the notice takes the number's place in the record itself, and the fields after it still follow.
static void output_average(double sum)
{
    if (sample_count <= 0)
        output("!no data values recorded");
    else
        output_f("%f", sum / sample_count);
}

static void output_int_value(int value)
{
    if (averaging)
        output_average(value);
    else
        output_f("%d", value);
}

static void output_real_value(double value)
{
    if (averaging)
        output_average(value);
    else
        output_f("%.15g", value);
}

// The upper triangle with the diagonal, row by row; the numbers off the
// diagonal count each crossing twice.
static void output_linking_matrix()
{
    if (!recorded.matrix_set) {
        print_error("!no linking numbers available");
        return;
    }
    // j is the distance from the diagonal, so the column is i + j. For n = 2 the loop visits
    // (0,0), (0,1), (1,1); a stored 4 at (0,1) prints as 2, while the diagonal prints as stored.
    int n = recorded.matrix_n;
    bool first = true;
    for (int i = 0; i < n; ++i)
        for (int j = 0; i + j < n; ++j) {
            int value = recorded.matrix[(size_t)i * n + i + j];
            if (j > 0)
                value /= 2;
            output_f(first ? " %d" : "  %d", value);
            first = false;
        }
}

static void output_coordinates()
{
    // Bypasses output, so it has to test data_output_on and the file itself.
    if (!data_output_on || !data_file)
        return;
    for (int b = 0; b < nbeads; ++b)
        fprintf(data_file, "%.12f %.12f %.12f ", beads[b].x, beads[b].y, beads[b].z);
}

static void output_text_or_unset(const char* text)
{
    output(text && *text ? text : "?");
}

// The fields that are no slot; false when the letter is none of them.
static bool output_fixed_field(char letter, bool header)
{
    char text[FOLDER_TEXT_LIMIT + 2];
    switch (letter) {
    case '#': header ? output("Trial") : output_f("%d", trial_number); return true;
    case '$': header ? output("Time") : output_f("%f", get_time()); return true;
    // This field and the four after it have no title: a header line shows the same text as a
    // record.
    case '*': output_text_or_unset(host_name); return true;
    case '/': output("/"); return true;
    case ':':
        // A folder path too long for the buffer makes getcwd fail, and the field is then empty.
        if (!getcwd(text, sizeof text))
            text[0] = '\0';
        text[FOLDER_TEXT_LIMIT] = '\0';
        output(text);
        return true;
    case '?': output_text_or_unset(getenv("USER")); return true;
    case '@':
        date_text(text, sizeof text);
        output(text);
        return true;
    case 'C': header ? output("Coords") : output_coordinates(); return true;
    case 'I': header ? output("iteration") : output_f("%d", params.iteration); return true;
    case 'N': header ? output("Nbeads") : output_f("%d", nbeads); return true;
    case 'n': header ? output("name") : output_text_or_unset(link_name); return true;
    }
    return false;
}

// The slots; false when the letter names none.
static bool output_slot_field(char letter, bool header)
{
    // Unlike the setters, this lookup has no catch-all slot; an unknown letter returns false,
    // which is how a bad format is found.
    for (const TextSlot& slot : recorded.texts)
        if (slot.letter == letter) {
            header ? output(slot.title) : output(slot.set ? slot.text : "?");
            return true;
        }
    for (const PieceBuffer& buffer : recorded.pieces)
        if (buffer.letter == letter) {
            header ? output(buffer.title) : output(buffer.text ? buffer.text : "?");
            return true;
        }
    // Numbers carry no `set` mark, so without averaging a slot that was not recorded prints its
    // starting 0.
    for (const IntSlot& slot : recorded.ints)
        if (slot.letter == letter) {
            header ? output(slot.title) : output_int_value(slot.value);
            return true;
        }
    for (const RealSlot& slot : recorded.reals)
        if (slot.letter == letter) {
            header ? output(slot.title) : output_real_value(slot.value);
            return true;
        }
    switch (letter) {
    case 'B':
        if (header)
            output("BFACF -2 moves, BFACF 0 moves, BFACF +2 moves");
        else
            for (int k = 0; k < 3; ++k) {
                if (k)
                    output(", ");
                output_int_value(recorded.bfacf_moves[k]);
            }
        return true;
    case 'E':
        if (header)
            output("Alex ev. A, Alex ev. B");
        else {
            output_int_value(recorded.alexander_pair[0]);
            output(", ");
            output_int_value(recorded.alexander_pair[1]);
        }
        return true;
    case 'F':
        header ? output("Linking Numbers") : output_linking_matrix();
        return true;
    }
    return false;
}

static bool output_escape(char c)
{
    switch (c) {
    case '\\': output("\\"); return true;
    case 'n': output("\n"); return true;
    case 't': output("\t"); return true;
    // The format ended in a backslash. Returning false matters beyond the message: the caller's
    // loop would otherwise step past the terminating zero.
    case '\0': print_error("!unknown escaped character at the end of the format"); return false;
    }
    print_error("!unknown escaped character `%c'", c);
    return false;
}

// Pieces are output as the format is read, so a failure midway leaves the earlier ones written. It
// also skips the book-keeping at the end: the trial number, the sample count and the 'E'
// alternation stay as they were.
bool write_data_record(bool header, const char* format)
{
    // Not fatal: the record still goes to the messages.
    if (!data_file && data_output_on)
        print_error("!no file open for recording!");
    if (!format) {
        print_error("!no data format set!");
        return false;
    }
    for (const char* p = format; *p; ++p) {
        if (*p == '\\') {
            if (!output_escape(*++p))
                return false;
        } else if (*p == '/') {
            char letter = *++p;
            if (letter == '\0') {
                print_error("!unknown data field at the end of the format");
                return false;
            }
            if (!output_fixed_field(letter, header) && !output_slot_field(letter, header)) {
                print_error("!unknown data field `%c'", letter);
                return false;
            }
        } else {
            // Plain text up to the next backslash or slash, at least one character long here. A
            // run of 300 is written as 255 and then 45, the loop coming back for the rest.
            size_t run = strcspn(p, "\\/");
            char text[256];
            if (run >= sizeof text)
                run = sizeof text - 1;
            memcpy(text, p, run);
            text[run] = '\0';
            output(text);
            // One less than the run, because the loop's own ++p adds the last step.
            p += run - 1;
        }
    }
    if (!suppress_newline)
        output("\n");
    if (data_file && data_output_on)
        fflush(data_file);  // a record survives an interrupted experiment
    alternate_index = 0;
    if (!header) {
        ++trial_number;
        ++records_written;
    }
    // The next stored value now overwrites the sums. A header does this as well, so writing one
    // between samples restarts the average.
    sample_count = 0;
    return true;
}

// ---- the data file ----

void data_open(const char* name, int n)
{
    if (n < 1) {
        if (data_file_open)
            print_message("data currently being written to file `%s'\n", data_file_name);
        else
            print_message_text("no data file currently opened\n");
        return;
    }
    // The old file is closed first because its closing message needs the old name and record
    // count. If the new file cannot be opened, none is open afterwards.
    if (data_file_open)
        data_close();
    FILE* file = nullptr;
    if (!open_in_path(name, "w", &file))
        return;
    data_file = file;
    set_string(&data_file_name, name);
    print_message("data will be written to file `%s'\n", data_file_name);
    data_file_open = 1;
    trial_number = 1;
    records_written = 0;
    sample_count = 0;
}

void data_close()
{
    if (!data_file_open) {
        print_message_text("no data file currently opened\n");
        return;
    }
    close_file(data_file);
    // output tests this pointer, not data_file_open, so it must not outlive the closed stream.
    data_file = nullptr;
    print_message("%d data records written to file `%s'", records_written, data_file_name);
    if (averaging)
        print_message_text(" (averages)");
    print_message_text("\n");
    set_string(&data_file_name, nullptr);
    data_file_open = 0;
}

void data_recording_reset()
{
    // The test keeps a reset from printing data_close's notice that no file is open.
    if (data_file_open)
        data_close();
}

// ---- the command ----

static void print_current_format()
{
    if (data_format)
        print_message("current format is `%s'\n", data_format);
    else
        print_message_text("no format set\n");
}

// The new format is tried on a header pass without output; a failing one
// is dropped, and the writer stays quiet until a format passes.
static void set_data_format(const char* format)
{
    set_string(&data_format, format);
    // Turning output off also silences the notice about a missing file, but errors about a bad
    // field still reach the user. A format that passes counts as a written header and so resets
    // the sample count.
    data_output_on = 0;
    bool ok = write_data_record(true, data_format);
    data_output_on = ok ? 1 : 0;
    if (!ok)
        set_string(&data_format, nullptr);
}

static void write_record(bool newline)
{
    // Set for this one record and cleared again, so headers and later records end their line.
    suppress_newline = newline ? 0 : 1;
    write_data_record(false, data_format);
    suppress_newline = 0;
}

// data open NAME | close | format [F] | header [F] | trial [N] | + |
//      average [yes|no] | -n | /D TEXT, or alone: one record
void cmd_data(CommandWords& w)
{
    // Words and numbers are offset by one: words[2] and ints[1] both belong to the second
    // argument. count leaves out the command word itself, so `data open NAME` has count 2 and
    // hands data_open a 1, while `data open` hands it 0 and gets the report.
    int count = w.count;
    const char* first = w.words[1];
    const char* second = w.words[2];
    if (is_abbrev(first, "open"))
        data_open(second, count - 1);
    else if (is_abbrev(first, "close"))
        data_close();
    else if (is_abbrev(first, "format")) {
        if (count >= 2)
            set_data_format(second);
        print_current_format();
    } else if (is_abbrev(first, "header"))
        write_data_record(true, count >= 2 ? second : data_format);
    else if (is_abbrev(first, "trial")) {
        if (count >= 2)
            trial_number = w.ints[1];
        print_message("next data trial number is %d\n", trial_number);
    } else if (first[0] == '+')
        ++sample_count;
    else if (is_abbrev(first, "average")) {
        if (count >= 2)
            averaging = w.ints[1] != 0;
        print_message_text("recording averages: ");
        print_message_text(averaging ? "yes\n" : "no\n");
    } else if (count == 0)
        write_record(true);
    else if (count == 1 && strcmp(first, "-n") == 0)
        write_record(false);
    else if (count == 2 && first[0] == '/' && isdigit((unsigned char)first[1]))
        record_string_value('0', second);
}

// Knot sequences: the one open sequence file, the readers of its five
// kinds, and the write file of lattice walks.
#include "knot/sequence.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "knot/component_edit.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Knots are read one at a time from a single open file into the shared link, with a separate slot
// for a file being written. Opening detects the kind from the first line, start_sequence selects
// the matching reader from a table and loads the first knot, and next_sequence_knot calls that
// reader again. A reader empties the link, fills beads from 0 and appends the components,
// returning 1. A return of 0 means that at_end has been set, after which further requests leave
// the link alone until a sequence is started again. The optional hooks supply binary walk reading
// and the lattice drawing style.
bool (*cube_read_walk_hook)(int* count, FILE* file, Vector* points, int capacity) = nullptr;
void (*use_cylinders_for_lattice_hook)() = nullptr;

namespace {

using SequenceReaderFunction = int (*)();

// State of the one sequence being read. The file is owned from start_sequence until
// close_read_file, and stays open after the end is reached, so at_end is separate from having a
// file.
struct SequenceReader {
    FILE* file = nullptr;
    char* name = nullptr;
    SequenceReaderFunction read = nullptr;
    // Set by a normal end and by an error alike; starts at 1 because nothing is open.
    int at_end = 1;
    int knot_number = 1;
    // Sized on the first start_sequence and kept for later sequences. Entries beyond the current
    // line's count are leftovers, so the count has to travel with it.
    std::vector<int> values;  // one text lattice line
};

}  // namespace

static SequenceReader sequence_reader;
static FILE* write_file = nullptr;

// ---- endings ----

static int end_of_sequence()
{
    sequence_reader.at_end = 1;
    // The zero is what readers pass on as their own result, so an ending can be written as a
    // single return statement.
    return 0;
}

static int sequence_reached_end()
{
    print_message_text("end of sequence reached\n");
    return end_of_sequence();
}

// The attribute lets the compiler check the arguments against the format.
[[gnu::format(printf, 1, 2)]] static int sequence_error(const char* format, ...);

// Reports the message, cut to 199 characters, and ends the sequence. No attempt is made to resume
// at a later knot, since the file position after bad input is unknown.
static int sequence_error(const char* format, ...)
{
    char text[200];
    va_list list;
    va_start(list, format);
    vsnprintf(text, sizeof text, format, list);
    va_end(list);
    print_error_text(text);
    return end_of_sequence();
}

// ---- making the knot ----

// The link goes before each knot (an undo level first); readers write from
// bead 0 on.
static void empty_link_for_next_knot()
{
    delete_all_components();
}

// Turns the n beads already written from bead 0 into one closed component. The number is advanced
// after the message, so the first knot of a file is reported as 1.
static int announce_closed_knot(int n)
{
    append_component(n, 1);
    if (params.auto_colour)
        set_hue_increment();
    print_message("Knot #%d loaded with %d vertices\n", sequence_reader.knot_number, n);
    ++sequence_reader.knot_number;
    return 1;
}

// Bead counts every reader but the short path's must respect.
static bool acceptable_count(int n)
{
    if (n <= 1) {
        sequence_error("!worrisome value (%d) for number of vertices!", n);
        return false;
    }
    if (n > maxbeads) {
        sequence_error("!excessive number (%d) of vertices!", n);
        return false;
    }
    return true;
}

// ---- words of the 3D and increment kinds ----

enum class Token { word, end_of_file };

// The next blank-separated word; words longer than the buffer are cut.
static Token read_token(FILE* file, char* text, size_t size)
{
    int ch;
    do
        ch = fgetc(file);
    while (ch != EOF && isspace(ch));
    if (ch == EOF)
        return Token::end_of_file;
    size_t n = 0;
    while (ch != EOF && !isspace(ch)) {
        // One place is kept for the terminating zero. An overlong word is still read to its end,
        // so its tail does not turn up as the next word.
        if (n + 1 < size)
            text[n++] = (char)ch;
        ch = fgetc(file);
    }
    text[n] = 0;
    return Token::word;
}

// Integers beyond a billion are refused: walks step from them.
static bool integer_of(const char* text, int* value)
{
    char* end;
    errno = 0;
    long v = strtol(text, &end, 10);
    // Rejects a word with no digits, one with trailing characters such as "12x", and one outside
    // the range of long, which strtol reports through errno.
    if (end == text || *end || errno || v > 1000000000L || v < -1000000000L)
        return false;
    *value = (int)v;
    return true;
}

static bool real_of(const char* text, double* value)
{
    char* end;
    double v = strtod(text, &end);
    // An overflowing number comes back from strtod as infinity, so the finite test rejects it
    // along with written infinities and NaN.
    if (end == text || *end || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// ---- the binary cubic lattice kind ----

static int read_cube_sequence()
{
    empty_link_for_next_knot();
    if (!cube_read_walk_hook) {
        print_error("!binary lattice sequences are not available in this build");
        return sequence_reached_end();
    }
    int n = 0;
    // The hook gets the bead array and its capacity directly. A failure with n above maxbeads is
    // reported as an oversized walk; other failures count as the end of the sequence.
    if (!cube_read_walk_hook(&n, sequence_reader.file, beads, maxbeads)) {
        if (n > maxbeads)
            print_error("!too many vertices (%d) for %d beads", n, maxbeads);
        return sequence_reached_end();
    }
    return announce_closed_knot(n);
}

// ---- the 3D kind ----

static int read_3d_sequence()
{
    empty_link_for_next_knot();
    FILE* file = sequence_reader.file;
    char text[64];
    // Running out of input before the count is the normal end of the file; running out among the
    // coordinates below is an error.
    if (read_token(file, text, sizeof text) == Token::end_of_file)
        return sequence_reached_end();
    int n;
    if (!integer_of(text, &n))
        return sequence_error("!can't find next knot");
    if (n <= 2 || n > maxbeads)
        return sequence_error("!Unacceptable value of %d for number of vertices", n);
    for (int b = 0; b < n; ++b) {
        double xyz[3];
        for (double& x : xyz)
            if (read_token(file, text, sizeof text) == Token::end_of_file || !real_of(text, &x))
                return sequence_error("!error reading coordinates");
        beads[b] = Vector{xyz[0], xyz[1], xyz[2]};
    }
    return announce_closed_knot(n);
}

// ---- the increment kind ----

static int read_increment_sequence()
{
    // Indexed by step code: 1 and 2 are +x and -x, 3 and 4 are +y and -y, 5 and 6 are +z and -z.
    // Row 0 only keeps the codes aligned, as codes of 0 or less never reach the table.
    static const int steps[7][3] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                    {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    empty_link_for_next_knot();
    FILE* file = sequence_reader.file;
    char text[64];
    int start[3];
    for (int i = 0; i < 3; ++i) {
        if (read_token(file, text, sizeof text) == Token::end_of_file)
            return sequence_reached_end();
        if (!integer_of(text, &start[i]))
            return sequence_error("!bad input seen!");
        // -999 in place of the first start coordinate marks the end of the sequence. It is tested
        // only there, so the other two coordinates may have that value.
        if (i == 0 && start[0] == -999)
            return sequence_reached_end();
    }
    long long x = start[0], y = start[1], z = start[2];
    beads[0] = Vector{(double)x, (double)y, (double)z};
    int count = 1;  // beads written; the last step's bead is the start again
    for (;;) {
        if (read_token(file, text, sizeof text) == Token::end_of_file)
            return sequence_reached_end();
        int code;
        if (!integer_of(text, &code))
            return sequence_error("!bad input seen!");
        // -111 ends the walk. It must be tested before the next check, which skips the remaining
        // codes of 0 or less.
        if (code == -111)
            break;
        if (code <= 0)
            continue;
        if (code > 6)
            return sequence_error("!absurd value of %d found for increment", code);
        if (count >= maxbeads + 1)
            return sequence_error("!too many vertices");
        x += steps[code][0];
        y += steps[code][1];
        z += steps[code][2];
        beads[count++] = Vector{(double)x, (double)y, (double)z};
    }
    // The bead made by the last step is dropped, as closing the component joins the last kept bead
    // to the first. Start 0 0 0 with steps 1 3 2 4 writes five beads, the fifth back at the
    // origin, and leaves a square of four.
    int n = count - 1;
    if (!acceptable_count(n))
        return 0;
    return announce_closed_knot(n);
}

// ---- the short path kind ----

// Walks the letters from the start, one bead a letter (and one at the start
// when asked), appended to the beads from nbeads on. False at a letter that
// is no direction.
static bool walk_short_path(const char* letters, size_t length, Vector start, bool start_bead,
                            int* written)
{
    Vector p = start;
    // nbeads is not advanced here; *written counts the beads placed after it, and the caller adds
    // them to the link. No bounds are checked, so room must have been reserved beforehand.
    if (start_bead)
        beads[nbeads + (*written)++] = p;
    for (size_t i = 0; i < length; ++i) {
        switch (letters[i]) {
        case 'N': p.y += 1; break;
        case 'E': p.x += 1; break;
        case 'W': p.x -= 1; break;
        case 'S': p.y -= 1; break;
        case 'U': p.z += 1; break;
        case 'D': p.z -= 1; break;
        default:
            sequence_error("!impossible direction `%d' found", (unsigned char)letters[i]);
            return false;
        }
        beads[nbeads + (*written)++] = p;
    }
    return true;
}

// Two strings make one open component through the start: the first walked
// and reversed to end there, the second walked on from it.
static bool add_short_path_component(const char* first, size_t first_length, const char* second,
                                     size_t second_length, Vector start)
{
    int written = 0;
    // The start bead is written by this first walk alone, so it occurs once. "N" and "E" from the
    // origin give (0,0), (0,1), reversed to (0,1), (0,0), and then (1,0) is added: three beads in
    // path order.
    if (!walk_short_path(first, first_length, start, true, &written))
        return false;
    append_component(written, 0);
    reverse_component(ncomps - 1);
    written = 0;
    if (!walk_short_path(second, second_length, start, false, &written))
        return false;
    // The second walk lies directly behind the component just appended, so raising nbeads and
    // moving last takes it in. This works only while that component is the last one.
    nbeads += written;
    comps[ncomps - 1].last = nbeads - 1;
    relink_component(ncomps - 1);
    return true;
}

static int read_short_path_sequence()
{
    empty_link_for_next_knot();
    // Covers the longest line: at most one bead for each letter plus a start bead for each of the
    // two components.
    if (!reserve_construction(2 * SHORT_PATH_LINE_LENGTH + 4, 2, 0))
        return end_of_sequence();
    char line[SHORT_PATH_LINE_LENGTH + 2];
    size_t length = 0;
    int ch;
    // The line is never zero-terminated; its length is carried along instead. One of exactly
    // SHORT_PATH_LINE_LENGTH characters is accepted, and the next character before the line end is
    // an error.
    while ((ch = fgetc(sequence_reader.file)) != EOF && ch != '\n') {
        if (length == SHORT_PATH_LINE_LENGTH)
            return sequence_error("!short path line too long");
        line[length++] = (char)ch;
    }
    // End of file with nothing read ends the sequence without a message, whereas a last line
    // lacking its line end is still used.
    if (ch == EOF && length == 0)
        return end_of_sequence();
    if (length > 0 && line[length - 1] == '\r')
        --length;
    // Four strings; ":" past the third is no direction.
    const char* part[4];
    size_t part_length[4];
    size_t at = 0;
    // Splits at the first three colons, and the fourth string takes the rest. "NN:E:S:W" gives NN,
    // E, S and W; strings missing from a shorter line come out empty.
    for (int k = 0; k < 4; ++k) {
        size_t stop = at;
        while (stop < length && (line[stop] != ':' || k == 3))
            ++stop;
        part[k] = line + at;
        part_length[k] = stop - at;
        at = stop < length ? stop + 1 : stop;
    }
    // The second component starts one unit along x from the first. A failed walk has already ended
    // the sequence through sequence_error.
    if (!add_short_path_component(part[0], part_length[0], part[1], part_length[1],
                                  Vector{0, 0, 0}) ||
        !add_short_path_component(part[2], part_length[2], part[3], part_length[3],
                                  Vector{1, 0, 0}))
        return 0;
    if (params.auto_colour)
        set_hue_increment();
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

// ---- the text cubic lattice kind ----

static int make_text_lattice_knot(int count)
{
    const std::vector<int>& v = sequence_reader.values;
    int first = 0, n;
    // A line may begin with its vertex count. 13 values mean a count that must be 4 followed by 4
    // triples, 12 values mean 4 triples without a count, and 14 fit neither form.
    if (count % 3 == 1) {
        n = (count - 1) / 3;
        if (v[0] != n)
            return sequence_error("!unexpected number (%d) of vertices!", n);
        first = 1;
    } else if (count % 3 != 0) {
        return sequence_error("!ridiculous number (%d) of values on input line!", count);
    } else {
        n = count / 3;
    }
    if (!acceptable_count(n))
        return 0;
    for (int b = 0; b < n; ++b) {
        const int* p = &v[(size_t)(first + 3 * b)];
        beads[b] = Vector{(double)p[0], (double)p[1], (double)p[2]};
    }
    return announce_closed_knot(n);
}

static int read_text_lattice_sequence()
{
    empty_link_for_next_knot();
    std::vector<int>& values = sequence_reader.values;
    int count = 0;
    long long number = 0;
    bool in_number = false, negative = false;
    // Stores the number being built, if there is one, and resets for the next. Without pending
    // digits it does nothing, so runs of blanks add no values.
    auto complete = [&]() -> bool {
        if (!in_number)
            return true;
        if (count >= SEQUENCE_LINE_VALUES) {
            sequence_error("!Too many vertices on input line!");
            return false;
        }
        values[(size_t)count++] = (int)(negative ? -number : number);
        in_number = negative = false;
        number = 0;
        return true;
    };
    for (;;) {
        int ch = fgetc(sequence_reader.file);
        if (ch >= '0' && ch <= '9') {
            // The limit is tested after each digit, so number never gets near overflow and always
            // fits the later cast to int.
            number = 10 * number + (ch - '0');
            if (number > 1000000000LL)
                return sequence_error("!bad input seen!");
            in_number = true;
        } else if (ch == '-') {
            // A minus sign also ends the number before it, so "3-4" is read as 3 and -4.
            if (!complete())
                return 0;
            negative = true;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (!complete())
                return 0;
        } else if (ch == '\n' || ch == EOF) {
            if (!complete())
                return 0;
            if (count > 0)
                return make_text_lattice_knot(count);  // a last line may lack its line end
            if (ch == EOF)
                return sequence_reached_end();
            // Reached only on a line without values: it is skipped, and a stray minus sign on it
            // must not affect the next line.
            negative = false;
        } else {
            return sequence_error("!bad input seen!");
        }
    }
}

// ---- opening and closing ----

SequenceKind detect_sequence_kind(FILE* file)
{
    // Decides from the first line, in a fixed order: the CUBE tag, then a dot, then the Ravn tag,
    // then a colon, with text lattice as the remainder. Dots and colons count only after the
    // fourth character, so "N:E:S:W" is recognised by its third colon. The file is rewound except
    // for the increment kind.
    char tag[4] = {};
    size_t got = 0;
    int ch = 0;
    bool dot = false, colon = false;
    while (got < 4 && (ch = fgetc(file)) != EOF && ch != '\n')
        tag[got++] = (char)ch;
    if (got == 4 && memcmp(tag, "CUBE", 4) == 0) {
        rewind(file);
        return SequenceKind::cube;
    }
    if (got == 4)
        while ((ch = fgetc(file)) != EOF && ch != '\n') {
            dot = dot || ch == '.';
            colon = colon || ch == ':';
        }
    if (dot) {
        rewind(file);
        return SequenceKind::three_d;
    }
    if (got == 4 && memcmp(tag, "Ravn", 4) == 0)
        return SequenceKind::increment;  // read on from the end of the first line
    rewind(file);
    return colon ? SequenceKind::short_path : SequenceKind::text_lattice;
}

static void close_read_file()
{
    if (!sequence_reader.file)
        return;
    sequence_reader.at_end = 1;
    fclose(sequence_reader.file);
    sequence_reader.file = nullptr;
    // The name is printed before the call below clears it.
    print_message("Closing sequence `%s'\n", sequence_reader.name ? sequence_reader.name : "");
    set_string(&sequence_reader.name, nullptr);
}

static void close_write_file()
{
    if (!write_file)
        return;
    fclose(write_file);
    write_file = nullptr;
    print_message_text("write sequence closed\n");
}

namespace {

// What start_sequence needs for one kind: the text that completes its "opened as" message, the
// reader, and whether to ask for the lattice drawing style.
struct SequenceKindRow {
    const char* message;
    SequenceReaderFunction read;
    bool lattice;  // drawn as a lattice walk
};

}  // namespace

// In the order of SequenceKind.
static const SequenceKindRow sequence_kinds[] = {
    {"binary cubic lattice sequence\n", read_cube_sequence, true},
    {"3D sequence\n", read_3d_sequence, false},
    {"increment sequence (Ravn format)\n", read_increment_sequence, true},
    {"short path sequence\n", read_short_path_sequence, false},
    {"text cubic lattice sequence\n", read_text_lattice_sequence, true},
};

// Takes over the open file and closes the previous sequence first. kind is used directly as an
// index into sequence_kinds, so the table and the enum must keep the same order.
void start_sequence(FILE* file, const char* name, SequenceKind kind)
{
    init_knot_arena();
    close_read_file();
    if (sequence_reader.values.empty())
        sequence_reader.values.assign(SEQUENCE_LINE_VALUES + 4, 0);
    sequence_reader.file = file;
    set_string(&sequence_reader.name, name);
    print_message("Sequence `%s' opened as ", name);
    sequence_reader.knot_number = 1;
    const SequenceKindRow& row = sequence_kinds[(int)kind];
    print_message_text(row.message);
    sequence_reader.read = row.read;
    if (row.lattice && use_cylinders_for_lattice_hook)
        use_cylinders_for_lattice_hook();
    // Cleared before the first read, because that read may itself reach the end and set it again.
    sequence_reader.at_end = 0;
    sequence_reader.read();
    // Called whatever the read returned, since even a failed read has emptied the link.
    knot_changed_hook();
}

void open_sequence(const char* name)
{
    // Both files are closed before the new one is tried, so a name that cannot be opened leaves no
    // sequence open.
    close_write_file();
    close_read_file();
    FILE* file = nullptr;
    if (!open_regular_in_path(name, "rb", &file))
        return;
    start_sequence(file, name, detect_sequence_kind(file));
}

void close_sequence()
{
    // One call closes one file, the write file first. A read sequence can be open at the same
    // time, and then takes a second call.
    if (write_file) {
        close_write_file();
        return;
    }
    if (!sequence_reader.file) {
        print_error("!no sequence opened");
        return;
    }
    close_read_file();
}

void open_sequence_write_file(const char* name)
{
    close_write_file();
    FILE* file = nullptr;
    if (!open_in_path(name, "wb", &file))
        return;
    write_file = file;
    if (params.verbose)
        print_message("Sequence write file `%s' opened\n", name);
}

int next_sequence_knot()
{
    // At the end the current link is kept; calling the reader would empty it first.
    if (!sequence_reader.file || sequence_reader.at_end)
        return 0;
    int result = sequence_reader.read();
    knot_changed_hook();
    return result;
}

int sequence_at_end()
{
    return !sequence_reader.file || sequence_reader.at_end;
}

FILE* sequence_write_file()
{
    // Null while no write file is open. Ownership stays here, so callers must not close it.
    return write_file;
}

// ---- the command ----

// sequence open [FILE] | next | + | close | write FILE
void cmd_sequence(CommandWords& w)
{
    // Order picks abbreviations.
    static const char* const options[] = {"open", "next", "+", "close", "write"};
    if (w.count < 1) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    const char* word = w.words[1];
    int option = -1;
    // The first matching option wins and its index selects the case below, so the array order, the
    // bound of 5 and the case numbers belong together. Without a match option stays -1 and falls
    // to the default.
    for (int i = 0; i < 5 && option < 0; ++i)
        if (is_abbrev(word, options[i]))
            option = i;
    switch (option) {
    case 0:
        if (w.count >= 2)
            open_sequence(w.words[2]);
        else if (sequence_reader.file)
            print_message("Sequence `%s' is open\n", sequence_reader.name);
        else
            print_error("!no sequence opened");
        break;
    case 1:
    case 2: next_sequence_knot(); break;
    case 3: close_sequence(); break;
    case 4:
        if (w.count >= 2)
            open_sequence_write_file(w.words[2]);
        else
            print_error("!no file name given");
        break;
    default: print_error("!unknown option `%s'", word); break;
    }
}

// The text knot formats: coordinates one bead a line and their variants,
// VECT, the lattice step string, and the user conversions that print them.
#include "knot/text_formats.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Reads links from text, writes them in numbered text formats, and vets the printf patterns users
// supply for coordinates and file names. Reading starts at read_text_coordinates, which classifies
// the first line and either parses the bead lines itself or hands the file to read_vect; both
// place new beads and components past nbeads and ncomps and raise those counts only on success.
// Writing starts at write_text_link, which picks a writer by format number. Several writers print
// through format_coordinate, which follows coordinate_format and keeps its parsed form until the
// text changes.
char coordinate_format[COORDINATE_FORMAT_SIZE] = "%.15g";
// Changed only at the end of a successful read_vect: true when the header announced colours, which
// then sit in the components' colour fields.
bool vect_colours_read = false;

// ---- user conversions ----

// The checked conversion is ours: it holds only characters this file chose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
static int print_checked(char* buffer, size_t size, const std::string& conversion, double value)
{
    return snprintf(buffer, size, conversion.c_str(), value);
}

static int print_checked(char* buffer, size_t size, const std::string& conversion, int value)
{
    return snprintf(buffer, size, conversion.c_str(), value);
}
#pragma GCC diagnostic pop

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Cuts the text into what precedes the one conversion, the conversion, and what follows:
// `a%5.2fb%%` gives `a`, `%5.2f` and `b%`. The result must consume exactly the one argument
// print_checked passes, so `*`, length modifiers, `%s` and a second conversion are refused. out is
// written on success only.
bool split_user_conversion(const char* text, bool floating, bool required, UserConversion* out)
{
    UserConversion result;
    bool seen = false;
    for (const char* p = text; *p; ++p) {
        std::string& plain = seen ? result.after : result.before;
        if (*p != '%') {
            plain += *p;
            continue;
        }
        if (p[1] == '%') {
            plain += '%';
            ++p;
            continue;
        }
        if (seen)
            return false;
        seen = true;
        std::string conversion = "%";
        ++p;
        // printf leaves `#` undefined for d and i, so integer conversions may not carry it.
        const char* flags = floating ? "-+ 0#" : "-+ 0";
        while (*p && strchr(flags, *p)) {
            // Each flag may occur once; the search starts at 1 to step over the `%`. A leading 0
            // is taken here and not as width, so `%05d` has the flag 0 and the width 5.
            if (conversion.find(*p, 1) != std::string::npos)
                return false;
            conversion += *p++;
        }
        // At most two digits are taken for the width, and likewise for the precision below, so 99
        // is the largest value of either.
        for (int n = 0; is_digit(*p); ++n) {
            if (n == 2)
                return false;
            conversion += *p++;
        }
        if (*p == '.') {
            conversion += *p++;
            for (int n = 0; is_digit(*p); ++n) {
                if (n == 2)
                    return false;
                conversion += *p++;
            }
        }
        // The end of the text has to be tested first, because strchr would find the terminating
        // NUL in its list and accept a conversion that breaks off.
        if (!*p || !strchr(floating ? "fFeEgG" : "di", *p))
            return false;
        conversion += *p;
        result.conversion = conversion;
    }
    if (required && !seen)
        return false;
    *out = result;
    return true;
}

std::string apply_user_conversion(const UserConversion& conversion, double value)
{
    std::string text = conversion.before;
    if (!conversion.conversion.empty()) {
        char number[160];  // two-digit width and precision of any double fit
        print_checked(number, sizeof number, conversion.conversion, value);
        text += number;
    }
    return text + conversion.after;
}

// With no conversion in the pattern only the literal text comes back, the same for each value.
std::string apply_user_conversion(const UserConversion& conversion, int value)
{
    std::string text = conversion.before;
    if (!conversion.conversion.empty()) {
        char number[128];
        print_checked(number, sizeof number, conversion.conversion, value);
        text += number;
    }
    return text + conversion.after;
}

// The parsed form of coordinate_format, redone whenever the text changed.
static UserConversion coordinate_conversion;
// The text that coordinate_conversion was parsed from. A change is found by comparing the texts,
// so whoever sets coordinate_format need not announce it.
static char parsed_coordinate_format[COORDINATE_FORMAT_SIZE] = "";
// A bare "%.Pg", "%.Pf" or "%.Pe" prints as to_chars does, only faster.
static bool coordinate_plain = false;
// Style and precision have meaning only while coordinate_plain is true.
static std::chars_format coordinate_style = std::chars_format::general;
static int coordinate_precision = 6;

// Decides whether to_chars can stand in for printf. A flag, a width or an upper-case letter rules
// it out. `%.15g` gives general with 15 digits, `%g` keeps the default 6 and `%.f` means 0. The
// conversion must not be empty, since its last character is read.
static void study_plain_conversion(const std::string& conversion)
{
    coordinate_plain = false;
    size_t n = conversion.size();
    char kind = conversion[n - 1];
    int precision = 6;
    if (n > 2) {
        if (conversion[1] != '.')
            return;
        precision = 0;
        for (size_t i = 2; i + 1 < n; ++i)
            precision = 10 * precision + (conversion[i] - '0');
    }
    if (kind == 'g') {
        coordinate_style = std::chars_format::general;
        if (precision == 0)
            precision = 1;  // as printf reads "%.0g"
    } else if (kind == 'f')
        coordinate_style = std::chars_format::fixed;
    else if (kind == 'e')
        coordinate_style = std::chars_format::scientific;
    else
        return;
    coordinate_precision = precision;
    coordinate_plain = true;
}

static const UserConversion& current_coordinate_conversion()
{
    if (strcmp(parsed_coordinate_format, coordinate_format) != 0) {
        // A text that does not parse is replaced by 15 significant digits. It is still remembered
        // below, so the failed parse is not repeated for each coordinate.
        if (!split_user_conversion(coordinate_format, true, true, &coordinate_conversion))
            split_user_conversion("%.15g", true, true, &coordinate_conversion);
        memcpy(parsed_coordinate_format, coordinate_format, COORDINATE_FORMAT_SIZE);
        coordinate_plain = false;
        if (coordinate_conversion.before.empty() && coordinate_conversion.after.empty())
            study_plain_conversion(coordinate_conversion.conversion);
    }
    return coordinate_conversion;
}

bool set_coordinate_format(const char* text)
{
    // The copy is cut to the size of coordinate_format before the check, so what is tested is
    // exactly what gets stored, and a conversion broken by the cut is refused.
    char candidate[COORDINATE_FORMAT_SIZE];
    snprintf(candidate, sizeof candidate, "%s", text);
    UserConversion parsed;
    if (!split_user_conversion(candidate, true, true, &parsed)) {
        print_error("!coordinate format `%s' must hold one floating conversion (f, e or g)",
                    candidate);
        return false;
    }
    memcpy(coordinate_format, candidate, COORDINATE_FORMAT_SIZE);
    return true;
}

// Takes one of three routes: to_chars for a plain conversion, snprintf for another conversion
// without text around it, and a string assembled from its parts when there is such text.
int format_coordinate(char* buffer, size_t size, double value)
{
    const UserConversion& c = current_coordinate_conversion();
    if (coordinate_plain && size > 1) {
        // to_chars writes no terminator, so one byte is held back for it. If the digits do not
        // fit, it reports an error and the snprintf below cuts the text to the buffer.
        auto [end, error] = std::to_chars(buffer, buffer + size - 1, value, coordinate_style,
                                          coordinate_precision);
        if (error == std::errc()) {
            *end = '\0';
            return (int)(end - buffer);
        }
    }
    if (c.before.empty() && c.after.empty()) {
        int n = print_checked(buffer, size, c.conversion, value);
        return n < 0 ? 0 : n;
    }
    std::string text = apply_user_conversion(c, value);
    snprintf(buffer, size, "%s", text.c_str());
    return (int)strlen(buffer);
}

// `walk%03d` with 7 becomes `walk007`. A pattern without a conversion is accepted too and gives
// one name for all values. On failure name is untouched.
bool expand_name_pattern(const char* pattern, int value, std::string* name)
{
    UserConversion parsed;
    if (!split_user_conversion(pattern, false, false, &parsed)) {
        print_error("!file name pattern `%s' may hold one integer conversion (d) and no other",
                    pattern);
        return false;
    }
    *name = apply_user_conversion(parsed, value);
    return true;
}

// ---- reading ----

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Skips blanks, then reads one finite number; p moves past it.
static bool parse_real(const char*& p, const char* end, double* value)
{
    while (p < end && is_space(*p))
        ++p;
    const char* start = p;
    // from_chars refuses a leading `+`, so one is stepped over, but not in front of a minus: `+-5`
    // remains an error.
    if (start < end && *start == '+' && start + 1 < end && start[1] != '-')
        ++start;
    double v = 0;
    auto [stop, error] = std::from_chars(start, end, v);
    // from_chars also accepts `inf` and `nan`. The comparison is negated so that NaN, for which it
    // is false, is refused along with numbers that are too large. On failure value is untouched
    // and p has passed blanks at most.
    if (error != std::errc() || !(std::fabs(v) <= TEXT_NUMBER_LIMIT))
        return false;
    p = stop;
    *value = v;
    return true;
}

// Works like parse_real, with the range of long long as its only limit. `3.5` yields 3 and leaves
// p at the point, where the next call fails.
static bool parse_integer(const char*& p, const char* end, long long* value)
{
    while (p < end && is_space(*p))
        ++p;
    const char* start = p;
    if (start < end && *start == '+' && start + 1 < end && start[1] != '-')
        ++start;
    long long v = 0;
    auto [stop, error] = std::from_chars(start, end, v);
    if (error != std::errc())
        return false;
    p = stop;
    *value = v;
    return true;
}

// Up to n numbers from the start of the line; how many were read.
static int parse_reals(const std::string& line, double* values, int n)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int k = 0;
    // Stops at the first thing that is not a number. Text after the nth number is never looked at,
    // so a line may carry extra columns.
    while (k < n && parse_real(p, end, &values[k]))
        ++k;
    return k;
}

static int parse_integers(const std::string& line, long long* values, int n)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int k = 0;
    while (k < n && parse_integer(p, end, &values[k]))
        ++k;
    return k;
}

// Fits a value to messages that print with %d: 3000000000 shows as 2147483647.
static int clamp_to_int(long long v)
{
    return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : (int)v;
}

namespace {

// Lines of a file read whole; one longer than the limit is refused.
struct LineReader {
    FILE* file;
    size_t limit;
    int number = 0;
    std::string line;

    LineReader(FILE* f, size_t most) : file(f), limit(most) {}

    // 1 with the line (without its newline), 0 at the end of the file, -1
    // after the complaint about a line that is too long or holds a NUL
    // byte: reading ends there, so garbage is never read to its end.
    int next()
    {
        line.clear();
        int c;
        // Tells an empty line, which returns 1, from the end of the file. A last line without a
        // newline is delivered as well.
        bool any = false;
        while ((c = getc_unlocked(file)) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (c == '\0') {
                print_error("!line #%d of file holds a NUL byte: not a text file", number + 1);
                return -1;
            }
            // Tested before the character is added, so a line of exactly limit characters passes.
            if (line.size() >= limit) {
                print_error("!line #%d of file is longer than %d characters", number + 1,
                            (int)limit);
                return -1;
            }
            line += (char)c;
        }
        if (!any)
            return 0;
        ++number;
        return 1;
    }
};

}  // namespace

// `(1,2,3)` becomes ` 1 2 3 `, which parse_reals can read. strchr also matches the terminating NUL
// of its list, hence the second test for a NUL within the line.
static void blank_out_separators(std::string& line)
{
    for (char& c : line)
        if (strchr("\t()<>,[]{}", c) && c != '\0')
            c = ' ';
}

// A count is a run of digits from the first column on, with nothing but separators and blanks
// behind it: `12` is a count, `12 0 3` is data. count is set only when bead_count is returned.
TextFirstLine classify_first_line(const char* line, long long* count)
{
    if (strncmp(line, "VECT", 4) == 0)
        return TextFirstLine::vect;
    std::string text = line;
    blank_out_separators(text);
    size_t i = 0;
    long long n = 0;
    while (i < text.size() && is_digit(text[i])) {
        // n stops growing once it is past the limit, so a long run of digits cannot overflow it,
        // yet the value stays large enough for the caller to refuse.
        if (n <= TEXT_COUNT_LIMIT)
            n = 10 * n + (text[i] - '0');
        ++i;
    }
    if (i == 0)
        return TextFirstLine::data;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] != ' ' && text[k] != '\r' && text[k] != '\n')
            return TextFirstLine::data;
    *count = n;
    return TextFirstLine::bead_count;
}

static bool begins_with(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Only the letters of text are folded, so suffix has to be given in lower case.
static bool ends_with_nocase(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[text.size() - n + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// A line that is no data line: the notes it may carry about what follows.
static void read_note_line(std::string& line, int* closed)
{
    // A `Comp` line that ends in `open`, in either case, makes the beads after it open; with
    // another ending they are closed. The setting lasts until a later note changes it.
    if (begins_with(line, "Comp")) {
        // trim_control_chars edits a C string in place, so it gets a terminated copy and the line
        // stays as it was.
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        trim_control_chars(text.data());
        std::string shown = text.data();
        print_message("%s\n", shown.c_str());
        *closed = ends_with_nocase(shown, "open") ? 0 : 1;
    } else if (begins_with(line, "% open"))
        *closed = 0;
    else if (begins_with(line, "% closed"))
        *closed = 1;
    else if (begins_with(line, "% cyl-rad")) {
        // Steps over the nine characters of `% cyl-rad`. A missing or bad number leaves the radius
        // as it was.
        const char* p = line.data() + 9;
        double radius = 0;
        if (parse_real(p, line.data() + line.size(), &radius))
            params.cyl_rad = radius;
    }
}

// Each run of data lines becomes one component, and a blank or note line ends the run. Everything
// stored before the final block lies outside the counted link, so an early return of 0 leaves the
// loaded link as it was.
int read_text_coordinates(FILE* file)
{
    LineReader reader(file, TEXT_LINE_LIMIT);
    int got = reader.next();
    if (got < 0)
        return 0;
    if (got == 0)
        return 0;  // no beads: the caller reports the failed load
    long long expected = 0;
    bool counted = false;
    switch (classify_first_line(reader.line.c_str(), &expected)) {
    case TextFirstLine::vect:
        return read_vect(file);
    case TextFirstLine::bead_count:
        if (expected < 2 || expected > TEXT_COUNT_LIMIT) {
            print_error("!bad value (%d) for number of vertices in file", clamp_to_int(expected));
            return 0;
        }
        counted = true;
        break;
    case TextFirstLine::data:
        break;
    }
    bool reuse = !counted;  // the first line is read again as data
    int line_number = 0;
    int new_beads = 0, new_comps = 0;
    bool component_due = true;
    // Components are closed unless a note says otherwise.
    int closed = 1;
    for (;;) {
        if (!reuse) {
            got = reader.next();
            if (got < 0)
                return 0;
            if (got == 0)
                break;
        }
        reuse = false;
        ++line_number;
        std::string& line = reader.line;
        blank_out_separators(line);
        size_t k = 0;
        // Looks for the first digit, letter or `%`. Signs and points are passed over, so `-1.5 2
        // 3` is data, while a blank line, or one where a letter or `%` comes first, is not.
        while (k < line.size() && !is_digit(line[k]) && !is_letter(line[k]) && line[k] != '%')
            ++k;
        if (k == line.size() || !is_digit(line[k])) {
            // Only a flag is set here; the component is opened at the next data line, so several
            // blank or note lines in a row produce no empty component.
            component_due = true;
            read_note_line(line, &closed);
            continue;
        }
        if (component_due) {
            int index = ncomps + new_comps;
            // The last two component records stay unused; read_vect keeps the same margin.
            if (index >= maxcomps - 2) {
                print_error("!too many components (%d)", index);
                return 0;
            }
            Component& c = comps[index];
            c.first = nbeads + new_beads;
            // The range is empty until the first bead arrives, and last then follows each bead
            // stored.
            c.last = c.first - 1;
            c.flags = 0;
            ++new_comps;
            component_due = false;
        }
        double xyz[3];
        if (parse_reals(line, xyz, 3) != 3) {
            print_error("!file has deeply inappropriate data on line #%d, expecting three numbers",
                        line_number);
            return 0;
        }
        int bead = nbeads + new_beads;
        if (bead >= maxbeads) {
            print_error("!too many beads (%d) in file", bead + 1);
            return 0;
        }
        beads[bead] = Vector{xyz[0], xyz[1], xyz[2]};
        Component& c = comps[ncomps + new_comps - 1];
        c.last = bead;
        c.closed = closed;
        ++new_beads;
        // With a count given, reading ends at the last promised bead and the rest of the file is
        // not examined.
        if (counted && new_beads == expected)
            break;
    }
    // A file that ends early is still loaded with the beads it has; the mismatch is only reported.
    if (counted && new_beads != expected)
        print_error("!warning: read %d beads, expected %d", new_beads, (int)expected);
    if (new_beads == 0)
        return 0;
    // Ranges follow one another, whatever the lines between them held.
    int next_first = nbeads;
    for (int i = 0; i < new_comps; ++i) {
        Component& c = comps[ncomps + i];
        int n = c.last - c.first + 1;
        c.first = next_first;
        c.last = next_first + n - 1;
        next_first += n;
    }
    nbeads += new_beads;
    ncomps += new_comps;
    relink_components();
    load_time = get_time();
    return 1;
}

// ---- VECT ----

namespace {

// The counted lines of a VECT file: "#" ends a line, lines without a digit
// do not count.
struct VectLines {
    LineReader reader;

    int next()
    {
        // Loops until a line with at least one digit is left after cutting comments, so blank and
        // comment lines may stand anywhere. The end of the file and errors pass through from
        // LineReader as 0 and -1.
        for (;;) {
            int got = reader.next();
            if (got <= 0)
                return got;
            std::string& line = reader.line;
            size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            bool digit = false;
            for (char& c : line) {
                if (c == '\t')
                    c = ' ';
                digit = digit || is_digit(c);
            }
            if (digit)
                return 1;
        }
    }
};

}  // namespace

// Expects the line with VECT to be consumed already. Then come the header with C components, V
// beads and K colours, a line of bead counts, a line of colour counts, V coordinate lines and the
// colours. C and V are checked against the free room before they size a vector or index an array.
int read_vect(FILE* file)
{
    VectLines lines{LineReader(file, TEXT_LINE_LIMIT)};
    long long header[3];
    int got = lines.next();
    if (got < 0)
        return 0;
    if (got == 0 || parse_integers(lines.reader.line, header, 3) != 3) {
        print_error("!wrong number of items on line #2 of file, expecting three integers");
        return 0;
    }
    long long C = header[0], V = header[1], K = header[2];
    if (C < 1 || C > maxcomps - 2 - ncomps) {
        print_error("!detestable value of %d for number of components", clamp_to_int(C));
        return 0;
    }
    if (V < 1 || V > maxbeads - nbeads) {
        print_error("!ridiculous value of %d for number of vertices", clamp_to_int(V));
        return 0;
    }
    if (K < 0 || K > V) {
        print_error("!appalling value of %d for number of colours", clamp_to_int(K));
        return 0;
    }
    int n_comps = (int)C, n_beads = (int)V;
    // The count lines hold C numbers each.
    lines.reader.limit = 10 * C > TEXT_LINE_LIMIT + 1 ? (size_t)(10 * C - 1) : TEXT_LINE_LIMIT;

    std::vector<long long> counts(n_comps), colours(n_comps);
    got = lines.next();
    if (got < 0)
        return 0;
    if (got == 0 || parse_integers(lines.reader.line, counts.data(), n_comps) != n_comps) {
        print_error("!error reading number of beads in component");
        return 0;
    }
    long long total = 0;
    for (long long n : counts) {
        if (n == 0) {
            print_error("!can't have 0 beads in component");
            return 0;
        }
        // A negative count means a closed component, so sizes are added without their sign: -4 and
        // 3 match V = 7. A count beyond V adds V + 1 instead, which makes the comparison below
        // fail and keeps both llabs and the sum from overflowing.
        total += n < -V || n > V ? V + 1 : std::llabs(n);
    }
    if (total != V) {
        print_error("!vertex counts of the components add up to %d, not %d", clamp_to_int(total),
                    n_beads);
        return 0;
    }
    // Read even without colours: a standard file has its line of zeros.
    got = lines.next();
    if (got < 0)
        return 0;
    if (got == 0 || parse_integers(lines.reader.line, colours.data(), n_comps) != n_comps) {
        print_error("!error reading number of colours in component");
        return 0;
    }
    for (int i = 0; i < n_comps; ++i) {
        long long n = colours[i];
        // As many colours as beads are let through with a message: the lines are all read further
        // down, and the last one colours the whole component. Otherwise a component may have one
        // colour or none.
        if (n == std::llabs(counts[i]))
            print_message_text("multiple colours per component not supported");
        else if (n > 1 || n < 0) {
            print_error("!hideous value of %d seen for number of colours", clamp_to_int(n));
            return 0;
        }
    }

    // The counts are known to add up to V, which fits the bead arrays, so the loops need no
    // further test of the index.
    int bead = nbeads;
    for (int i = 0; i < n_comps; ++i) {
        int n = (int)std::llabs(counts[i]);
        for (int k = 0; k < n; ++k) {
            double xyz[3];
            got = lines.next();
            if (got < 0)
                return 0;
            if (got == 0 || parse_reals(lines.reader.line, xyz, 3) != 3) {
                print_error("!error reading coordinate line, expecting three numbers");
                return 0;
            }
            beads[bead + k] = Vector{xyz[0], xyz[1], xyz[2]};
        }
        Component& c = comps[ncomps + i];
        c.first = bead;
        c.last = bead + n - 1;
        c.closed = counts[i] < 0 ? 1 : 0;
        c.flags = 0;
        bead += n;
    }

    if (K > 0) {
        // A component without a colour takes that of the component before it; those ahead of the
        // first colour get the grey 0.6. With colour counts 1 0 1 the second component repeats the
        // first one's colour.
        double previous[3] = {0.6, 0.6, 0.6};
        for (int i = 0; i < n_comps; ++i) {
            double rgba[4] = {previous[0], previous[1], previous[2], 1};
            for (long long k = 0; k < colours[i]; ++k) {
                got = lines.next();
                if (got < 0)
                    return 0;
                if (got == 0) {
                    print_error("!error reading colour line, possible end of file");
                    return 0;
                }
                // The fourth number must be present, but only the first three are stored.
                if (parse_reals(lines.reader.line, rgba, 4) != 4) {
                    print_error("!error reading colour line, expecting four numbers");
                    return 0;
                }
            }
            if (rgba[0] > 2 || rgba[1] > 2 || rgba[2] > 2)
                print_message_text("warning: colour value outside of acceptible range of [0, 1]");
            Component& c = comps[ncomps + i];
            for (int j = 0; j < 3; ++j)
                c.colour[j] = previous[j] = rgba[j];
        }
    }
    vect_colours_read = K > 0;
    nbeads += n_beads;
    ncomps += n_comps;
    relink_components();
    return 1;
}

// ---- writing ----

bool is_text_save_format(int format)
{
    // These numbers have to match the cases of write_text_link, which returns 0 for a format it
    // does not list.
    switch (format) {
    case 3: case 5: case 6: case 10: case 12: case 13: case 15: case 16: case 17: case 18:
    case 19: case 20: case 22: case 100:
        return true;
    }
    return false;
}

namespace {

// Coordinates printed with the coordinate conversion.
struct CoordinateText {
    // Three buffers, because the three texts must exist together for one fprintf.
    char x[96], y[96], z[96];
    explicit CoordinateText(const Vector& v)
    {
        format_coordinate(x, sizeof x, v.x);
        format_coordinate(y, sizeof y, v.y);
        format_coordinate(z, sizeof z, v.z);
    }
};

}  // namespace

static void write_coordinates(FILE* file, int first, int last)
{
    for (int b = first; b <= last; ++b) {
        CoordinateText t(beads[b]);
        fprintf(file, "%s %s %s\n", t.x, t.y, t.z);
    }
}

static void write_component_coordinates(FILE* file, int format, const Component& c)
{
    // Formats 3, 5 and 16 follow the coordinate conversion. The others have fixed ones: 6, 13 and
    // 15 print whole numbers, so 1.6 comes out as 2, and 12 prints six decimals.
    if (format == 3 || format == 16) {
        write_coordinates(file, c.first, c.last);
        return;
    }
    for (int b = c.first; b <= c.last; ++b) {
        const Vector& v = beads[b];
        switch (format) {
        case 5: {
            CoordinateText t(v);
            fprintf(file, "%s,\t %s,\t %s\n", t.x, t.y, t.z);
            break;
        }
        case 6:
        case 15:
            fprintf(file, "%.0f %.0f %.0f\n", v.x, v.y, v.z);
            break;
        case 12:
            fprintf(file, "%f %f %f\n", v.x, v.y, v.z);
            break;
        case 13:
            fprintf(file, "%.0f & %.0f & %.0f\\\\\n", v.x, v.y, v.z);
            break;
        }
    }
}

// Bead per line, with the separators the format puts between components.
static void write_plain_lines(FILE* file, int format)
{
    if (format == 5)
        fprintf(file, "{%d}\n", nbeads);
    if (format == 12)
        fputs("<html><head></head><body><pre>\n", file);
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        // The component line states closed or open in the form read_note_line understands. The
        // other formats put a blank line between components, which the text reader takes as a
        // break, and none after the last.
        if (format == 16)
            fprintf(file, "Component %d of %d %s\n", i, ncomps, c.closed ? "closed" : "open");
        write_component_coordinates(file, format, c);
        if (format != 16 && i + 1 < ncomps)
            fputc('\n', file);
    }
    if (format == 12)
        fputs("</pre></body></html>\n", file);
}

// A closed component repeats its first bead at its end, and the leading count includes these extra
// points: a single ring of 4 beads announces 5 and prints 5 lines. Each line begins with 0 where a
// component starts and with 1 where it continues.
static void write_trace(FILE* file)
{
    int closed = 0;
    for (int i = 0; i < ncomps; ++i)
        closed += comps[i].closed ? 1 : 0;
    fprintf(file, "%d\n", nbeads + closed);
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        for (int b = c.first; b <= c.last; ++b)
            fprintf(file, "%d %f %f %f\n", b == c.first ? 0 : 1, beads[b].x, beads[b].y,
                    beads[b].z);
        if (c.closed)
            fprintf(file, "%d %f %f %f\n", 1, beads[c.first].x, beads[c.first].y,
                    beads[c.first].z);
    }
}

// Puts the bead count and all coordinates on one line; where one component ends and the next
// begins is not recorded.
static void write_oneline(FILE* file)
{
    fprintf(file, "%d  ", nbeads);
    for (int b = 0; b < nbeads; ++b) {
        CoordinateText t(beads[b]);
        fprintf(file, "%s %s %s  ", t.x, t.y, t.z);
    }
    fputc('\n', file);
}

// Closed components get a negative bead count, which read_vect turns back into closed. The
// header's third number is ncomps because each component has one colour. The coordinates go out in
// one run from 0, which agrees with the counts only while the component ranges follow one another
// without gaps.
static void write_vect(FILE* file)
{
    fprintf(file, "VECT\n%d %d %d\n", ncomps, nbeads, ncomps);
    for (int i = 0; i < ncomps; ++i)
        fprintf(file, "%s%s%d", i ? " " : "", comps[i].closed ? "-" : "",
                comps[i].last - comps[i].first + 1);
    fputc('\n', file);
    for (int i = 0; i < ncomps; ++i)
        fputs(i ? " 1" : "1", file);
    fputc('\n', file);
    write_coordinates(file, 0, nbeads - 1);
    for (int i = 0; i < ncomps; ++i)
        fprintf(file, "%f %f %f 1\n", comps[i].colour[0], comps[i].colour[1], comps[i].colour[2]);
}

// After the coordinates each component becomes one line of its bead numbers, counted from 0, led
// by `l` when closed and `s` when open. An absent or empty link name is replaced by `a knot`.
static void write_eobj(FILE* file)
{
    fprintf(file, "# %s\n", link_name && *link_name ? link_name : "a knot");
    fprintf(file, "%d\n", nbeads);
    write_coordinates(file, 0, nbeads - 1);
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        fputs(c.closed ? "l" : "s", file);
        for (int b = c.first; b <= c.last; ++b)
            fprintf(file, " %d", b);
        fputc('\n', file);
    }
}

// The integer on each line is the component's index from 0, the only thing that tells the
// components apart.
static void write_basepairs(FILE* file)
{
    for (int i = 0; i < ncomps; ++i)
        for (int b = comps[i].first; b <= comps[i].last; ++b)
            fprintf(file, "a %d %f %f %f\n", i, beads[b].x, beads[b].y, beads[b].z);
}

// This is the input layout of qhull: the dimension, the number of points, then the points, with no
// trace of the components.
static void write_qhull(FILE* file)
{
    fprintf(file, "3\n%d\n", nbeads);
    write_coordinates(file, 0, nbeads - 1);
}

// The letter of a unit lattice step, or 0.
static char step_letter(const Vector& from, const Vector& to)
{
    // The differences are rounded first, so a step of (0.9, 0.1, 0) still counts as E. Absolute
    // values adding up to 1 mean that one axis moved by one, which leaves D as the only case at
    // the end of the chain below.
    int dx = round_to_int(to.x - from.x), dy = round_to_int(to.y - from.y),
        dz = round_to_int(to.z - from.z);
    if (std::abs(dx) + std::abs(dy) + std::abs(dz) != 1)
        return 0;
    return dx == 1 ? 'E' : dx == -1 ? 'W' : dy == 1 ? 'N' : dy == -1 ? 'S' : dz == 1 ? 'U' : 'D';
}

// Jumps longer than this are no lattice walk worth a line of letters.
constexpr double NEWSUD_JUMP_LIMIT = 1000000;

// Collects the whole text in memory and writes it at the end, so a refused link puts nothing into
// the file. A unit square walked east, north, west and south gives `ENWS`.
int write_newsud(FILE* file)
{
    std::string text;
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        if (!c.closed) {
            print_error("!open-ended components not yet supported");
            return 0;
        }
        if (i > 0) {
            // A closed walk ends where it began, so the jump to the next component is measured
            // from first bead to first bead and written in lower case. From (0, 0, 0) to (2, -1,
            // 0) it is `ees`.
            const Vector& a = beads[comps[i - 1].first];
            const Vector& b = beads[c.first];
            double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            static const char letters[3][2] = {{'e', 'w'}, {'n', 's'}, {'u', 'd'}};
            for (int axis = 0; axis < 3; ++axis) {
                // Each unit of a jump costs one letter, so the limit caps the length of the text
                // as well as the value that is rounded to int.
                if (std::fabs(d[axis]) > NEWSUD_JUMP_LIMIT) {
                    print_error("!knot not suitable for this output format");
                    return 0;
                }
                int n = round_to_int(d[axis]);
                text.append((size_t)std::abs(n), n > 0 ? letters[axis][0] : letters[axis][1]);
            }
        }
        for (int b = c.first; b <= c.last; ++b) {
            // From the last bead the step leads back to the first, so the closing edge must be a
            // unit step too.
            char letter = step_letter(beads[b], beads[b == c.last ? c.first : b + 1]);
            if (!letter) {
                print_error("!knot not suitable for this output format");
                return 0;
            }
            text += letter;
        }
    }
    text += '\n';
    fputs(text.c_str(), file);
    return 1;
}

// Returns 0 for a format it does not know and when write_newsud refuses the link; the other
// writers return nothing and count as done.
int write_text_link(FILE* file, int format)
{
    switch (format) {
    case 3: case 5: case 6: case 12: case 13: case 15: case 16:
        write_plain_lines(file, format);
        return 1;
    case 10:
        write_trace(file);
        return 1;
    case 17:
        write_oneline(file);
        return 1;
    case 18:
        return write_newsud(file);
    case 19:
        write_vect(file);
        return 1;
    case 20:
        write_eobj(file);
        return 1;
    case 22:
        write_basepairs(file);
        return 1;
    case 100:
        write_qhull(file);
        return 1;
    }
    return 0;
}

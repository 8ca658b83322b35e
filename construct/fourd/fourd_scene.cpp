// The 4D scene's settings and commands: what is shown, the polytope file,
// the sine curve, the depth-to-hue map's command and the slices of the spun
// surface.
#include "construct/fourd/fourd_scene.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "construct/commands.h"
#include "construct/fourd/spin_values.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Holds the settings of the 4D scene and the commands that change them. Display letters become
// bits in four_d_flags, and the letter for the polytope may also choose an index that
// prepare_polytope later turns into a file name and loads on demand. The file readers are layered:
// lines, then numbers on a line, then the counted lists, with the result handed over only when
// everything parsed. The slicing commands work on the shared spin_segments array by writing the
// visible bytes, and leave the geometry alone.
const int polytope_numbers[POLYTOPE_TABLE_SIZE] = {5, 8, 16, 24, 120, 600, 108, 109};
// Index 4 stands for the entry 120, so the first file asked for is "120cell.ascii".
int polytope_selected = 4;
// Matches no valid index, so the first call of prepare_polytope makes a try.
int polytope_last_loaded = -1;
bool polytope_loaded = false;
Polytope polytope;

SineCurve sine_curve = {0, 0.1};

// ---- what is shown ----

static int four_d_letter_bit(char c)
{
    switch (c) {
    case 'a':
        return FOUR_D_AXES;
    case 'c':
        return FOUR_D_CUBE;
    case 'p':
        return FOUR_D_POLYTOPE;
    case 's':
        return FOUR_D_SURFACE;
    default:
        return -1;
    }
}

// An unknown letter is reported and skipped while the others still count. Without a prefix an
// empty mode clears all the flags; "ac" sets them to 4 | 2 = 6.
void set_4d_drawing_mode(const char* mode, const char* next_word, int word_count)
{
    char how = 0;
    if (*mode == '+' || *mode == '~')
        how = *mode++;
    int bits = 0;
    for (const char* c = mode; *c; ++c) {
        int bit = four_d_letter_bit(*c);
        if (bit < 0) {
            print_error("!Unknown drawing mode `%c', choose from (c a s p).", *c);
            continue;
        }
        bits |= bit;
        // The index is stored unchecked, and a word that is no number gives 0; prepare_polytope
        // does the range test.
        if (bit == FOUR_D_POLYTOPE && word_count >= 2 && next_word)
            polytope_selected = (int)strtol(next_word, nullptr, 10);
    }
    // The toggle acts on the group: with flags 5, "~ac" (bits 6) finds one of them set and clears
    // both, leaving 1; a second "~ac" finds none set and gives 1 | 6 = 7.
    if (how == '+')
        four_d_flags |= bits;
    else if (how == '~')
        four_d_flags = (four_d_flags & bits) ? four_d_flags & ~bits : four_d_flags | bits;
    else
        four_d_flags = bits;
}

// ---- the polytope file ----

// One line without its newline; false at the end of the file or for a line
// longer than the limit (whose rest is never read as a line of its own).
static bool read_polytope_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    size_t length = 0;
    // The whole line is consumed and counted, but at most 103 characters are stored, so a huge
    // line costs no memory. That is enough to hold a full line of 101 and its carriage return.
    while ((c = fgetc(file)) != EOF && c != '\n')
        if (length++ <= POLYTOPE_LINE_LIMIT + 1)  // enough to tell an overlong line
            line.push_back((char)c);
    // A last line without a newline still counts; only an end of file with nothing before it
    // fails.
    if (c == EOF && length == 0)
        return false;
    // The carriage return does not count toward the limit, so files with either line ending are
    // held to the same length.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        --length;
    }
    return length <= (size_t)POLYTOPE_LINE_LIMIT;
}

// Exactly `count` numbers and nothing else on the line.
static bool parse_reals(const std::string& line, double* out, int count)
{
    const char* p = line.c_str();
    for (int k = 0; k < count; ++k) {
        char* end;
        errno = 0;
        out[k] = strtod(p, &end);
        // end == p means no number was found. The finite test refuses "inf", "nan" and values that
        // overflow a double.
        if (end == p || !std::isfinite(out[k]))
            return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == 0;
}

// Like parse_reals but for whole numbers: "1.5" reads as 1 and then fails on the rest, ".5".
static bool parse_ints(const std::string& line, long* out, int count)
{
    const char* p = line.c_str();
    for (int k = 0; k < count; ++k) {
        char* end;
        // strtol does not clear errno on success, so an old ERANGE would otherwise refuse a good
        // number.
        errno = 0;
        out[k] = strtol(p, &end, 10);
        if (end == p || errno == ERANGE)
            return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == 0;
}

static bool read_polytope_counted(FILE* file, Polytope& out)
{
    std::string line;
    long count;
    if (!read_polytope_line(file, line) || !parse_ints(line, &count, 1) || count < 1 ||
        count > POLYTOPE_MAX_VERTICES)
        return false;
    out.vertices.resize((size_t)count);
    for (Point4d& v : out.vertices) {
        double r[4];
        if (!read_polytope_line(file, line) || !parse_reals(line, r, 4))
            return false;
        v = Point4d{r[1], r[2], r[3], r[0]};  // w comes first
    }
    // count is about to be reused for the edges, while the index check still needs the number of
    // vertices.
    long vertices = count;
    if (!read_polytope_line(file, line) || !parse_ints(line, &count, 1) || count < 0 ||
        count > POLYTOPE_MAX_EDGES)
        return false;
    out.edges.resize(2 * (size_t)count);
    for (long e = 0; e < count; ++e) {
        long ab[2];
        if (!read_polytope_line(file, line) || !parse_ints(line, ab, 2))
            return false;
        for (int k = 0; k < 2; ++k) {
            if (ab[k] < 0 || ab[k] >= vertices) {
                // The index is a long but is printed with %d, so it is clamped to the int range
                // first.
                print_error(k ? "!bad value of %d found for b!" : "!bad value of %d found for a!",
                            (int)std::clamp(ab[k], (long)INT32_MIN, (long)INT32_MAX));
                ab[k] = 0;
            }
            out.edges[2 * e + k] = (int)ab[k];
        }
    }
    return true;
}

bool read_polytope(FILE* file, const char* name, Polytope& out)
{
    // Filled separately and moved over only on success, which is what leaves `out` untouched by a
    // bad file.
    Polytope read;
    if (!read_polytope_counted(file, read)) {
        print_error("!bad polytope file `%s'", name);
        return false;
    }
    out = std::move(read);
    return true;
}

bool prepare_polytope()
{
    // Must come before the table lookup, because the display command accepts any integer.
    if (polytope_selected < 0 || polytope_selected >= POLYTOPE_TABLE_SIZE)
        return false;
    if (polytope_selected != polytope_last_loaded) {
        // Remembered before the try, so a missing file is reported once.
        polytope_last_loaded = polytope_selected;
        int number = polytope_numbers[polytope_selected];
        std::string name = std::to_string(number) + "cell.ascii";
        FILE* file = nullptr;
        if (open_in_path(name.c_str(), "r", &file) && file) {
            if (read_polytope(file, name.c_str(), polytope)) {
                polytope_loaded = true;
                if (params.Debug) {
                    double mean[4] = {0, 0, 0, 0};
                    for (const Point4d& v : polytope.vertices) {
                        mean[0] += v.x;
                        mean[1] += v.y;
                        mean[2] += v.z;
                        mean[3] += v.w;
                    }
                    // Cannot be 0: the reader refuses a file without vertices.
                    double n = (double)polytope.vertices.size();
                    printf("loaded %d-cell, centre of mass is (%f, %f, %f, %f)\n", number,
                           mean[0] / n, mean[1] / n, mean[2] / n, mean[3] / n);
                }
            }
            fclose(file);
        }
    }
    return polytope_loaded;
}

// ---- visible bytes ----

// The quad index of a latitude in degrees, truncated toward zero and kept
// within 0..n.
static int latitude_index(double latitude, int n)
{
    // Written as a negation so that NaN, which fails every comparison, never reaches the
    // conversion to int.
    if (!(latitude > -90))  // NaN too
        return 0;
    if (latitude > 90)
        return n;
    // For n = 360, latitude 45 gives 135 / 180 * 360 = 270.
    return (int)((latitude + 90) / 180 * n);
}

// The two latitudes may come in either order. With 360 quads, -45 and 45 give 90 and 270, so quads
// 90 to 269 change; equal latitudes change nothing. Marking the picture dirty is left to the
// caller.
void activate_spin_segments(double latitude0, double latitude1, unsigned char value, int* from,
                            int* to)
{
    int n = nspin_segments;
    int low = std::max(latitude_index(std::min(latitude0, latitude1), n), 0);
    int high = std::min(latitude_index(std::max(latitude0, latitude1), n), n);
    for (int k = low; k < high; ++k)
        spin_segments[k].visible = value;
    *from = low;
    *to = high;
}

// Both refusals come before the loop, so a refused call changes no quad. The zero test comes
// first: -2 and 0 get the "non-zero" message.
const char* slice_spin_segments(int pole, int slice, int gap)
{
    if ((int64_t)slice * gap == 0)
        return "!last two parameters must be non-zero.";
    if (slice < 0 || gap < 0)
        return "!last two parameters must be positive.";
    // At least one quad per step, so the period below cannot be 0. The products are 64-bit because
    // the parameters may be large.
    const int64_t n = nspin_segments, steps = std::max(params.p4dss, 1);
    const int64_t end = pole * steps, band = (int64_t)slice * steps, period = band + gap * steps;
    for (int64_t k = 0; k < n; ++k) {
        unsigned char shown = 1;
        // With n = 100, steps = 10, pole 1, slice 2 and gap 1: end = 10, band = 20, period = 30.
        // Quads 0-9 and 90-99 are hidden; between them 10-29, 40-59 and 70-89 are shown. Testing
        // the ends first keeps k - end from going negative.
        if (k < end || k >= n - end)
            shown = 0;
        else
            shown = (k - end) % period < band;
        spin_segments[k].visible = shown;
    }
    params.dirty = 1;
    return nullptr;
}

// ---- commands ----

// 4doptions axes|axis L1 L2 L3 L4 | font N | display MODE [INDEX] | mrg COUNT INCR
void cmd_4doptions(CommandWords& w)
{
    // Order picks the abbreviations.
    static const char* const options[] = {"axes", "axis", "font", "display", "mrg"};
    int option = -1;
    for (int k = 0; k < 5 && option < 0; ++k)
        if (w.count >= 1 && is_abbrev(w.words[1], options[k]))
            option = k;
    switch (option) {
    case 0:
    case 1:
        // The count includes the option word itself, so four labels make 5, and they start at
        // words[2].
        if (w.count != 5) {
            print_message("Needs four labels.\n");
            return;
        }
        for (int axis = 0; axis < 4; ++axis)
            set_four_d_axis_label(axis, w.words[axis + 2]);
        break;
    case 2: {
        int font = 0;
        double real = 0;
        if (w.count >= 2)
            parse_command_word(w.words[2], &font, &real);
        four_d_label_font = font;
        break;
    }
    case 3:
        set_4d_drawing_mode(w.count >= 2 ? w.words[2] : "", w.count >= 3 ? w.words[3] : nullptr,
                            w.count - 1);
        break;
    // The number arrays start one place earlier than the words: ints[1] and words[2] are the same
    // argument.
    case 4:
        if (w.count >= 2)
            sine_curve.count = w.ints[1];
        if (w.count >= 3)
            sine_curve.increment = w.doubles[2];
        print_message("# segments in sine curve = %d, phase incr = %f\n", sine_curve.count,
                      sine_curve.increment);
        break;
    default:
        print_error("!Unknown option.");
        return;
    }
    params.dirty = 1;
}

// 4dcurve [W0 W1 H0 H1]
void cmd_4dcurve(CommandWords& w)
{
    // Only the switch goes off; the stored range and hues stay.
    if (w.count == 0) {
        four_d_hue_map.on = false;
        print_message("curve colour mode set to default.\n");
        params.dirty = 1;
        return;
    }
    double w0 = w.doubles[0], w1 = w.count >= 2 ? w.doubles[1] : 0;
    // Tested before the number of arguments, and a missing W1 counts as 0: "4dcurve 0" complains
    // about the range, while "4dcurve 5" asks for 3 more. It also keeps the slope's division away
    // from zero.
    if (w1 - w0 == 0) {
        print_error("!range must be non-zero.");
        return;
    }
    if (w.count < 4) {
        print_error_d("!too few arguments, %d more required", 4 - w.count);
        return;
    }
    double h0 = w.doubles[2], h1 = w.doubles[3];
    // The slope is stored so that it need not be worked out for each depth: -10 10 0 222 gives 222
    // / 20 = 11.1 degrees per unit.
    four_d_hue_map = FourDHueMap{true, w0, w1, h0, h1, (h1 - h0) / (w1 - w0)};
    print_message("%f maps to hue of %f\n%f maps to hue of %f\n", w0, h0, w1, h1);
    params.dirty = 1;
}

// spslice POLE SLICE GAP
void cmd_spslice(CommandWords& w)
{
    int pole = w.count >= 1 ? w.ints[0] : 0;
    int slice = w.count >= 2 ? w.ints[1] : 0;
    int gap = w.count >= 3 ? w.ints[2] : 0;
    // Beyond half the arc the two hidden ends would overlap.
    int most = nspin_segments / (2 * std::max(params.p4dss, 1));
    // With 100 quads and 10 per step the limit is 5, where the two ends meet at quad 50. Clamping
    // before the message means it shows the value used.
    pole = std::clamp(pole, 0, most);
    print_message("pole = %d, slice = %d, gap = %d\n", pole, slice, gap);
    if (const char* refusal = slice_spin_segments(pole, slice, gap))
        print_error_text(refusal);
}

// spactivate LAT0 LAT1 [VALUE [QUIET]]
void cmd_spactivate(CommandWords& w)
{
    if (w.count < 2) {
        print_message("Command needs at least two parameters (start and stop in                   "
                      "degrees latitude.\n");
        return;
    }
    int value = w.count == 2 ? 1 : w.ints[2];
    int from, to;
    activate_spin_segments(w.doubles[0], w.doubles[1], (unsigned char)value, &from, &to);
    // A fourth argument other than 0 silences the message, not the change.
    if (!(w.count >= 4 && w.ints[3] != 0))
        print_message("%s from %d to %d of %d segments.\n", value ? "Activating" : "Deactivating",
                      from, to, nspin_segments);
    params.dirty = 1;
}

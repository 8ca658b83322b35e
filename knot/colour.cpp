// Colour words, HSV and sinusoidal hue mappings, the "colours.txt" database
// and the colour specification parser.
#include "knot/colour.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/random.h"
#include "runtime/util.h"

// Turns hues, names and written specifications into colours, both as 0..1 channels and as packed
// words. Component colouring goes through hue_colour_mapping, which cmode switches between the HSV
// and sinusoidal formulas; both read settings kept in globals here, so a change affects later
// calls and not colours already computed. parse_colour picks a branch from the first characters of
// the text, gathers the result in a ParsedColour, and writes outputs once a branch has succeeded.
// Anything that is not a number, hex form, prefixed form or "auto" is looked up in a name table,
// loaded from disk at the first lookup and kept until colour_database_reset.
double saturation_scale = 1.0;
HueColourFunction hue_colour_mapping = hsv_to_rgb;

static void no_component_colours(int) {}

// Starts as a function that does nothing, because set_hue_increment calls through this pointer
// without a null test. Whatever replaces it must be a real function too.
void (*colour_components_hook)(int force) = no_component_colours;

// Used both as the start-up value and by set_cmode_defaults, so the two cannot drift apart. With
// these numbers, hue 0 at saturation 1 and value 1 gives red 0.5 + 0.5 sin 0 = 0.5, and green and
// blue 0.5 + 0.5 sin 60 = 0.5 + 0.5 sin 120 = about 0.93.
static constexpr SinusoidalColourSettings initial_sinusoidal_settings = {
    {0.0, 60.0, 120.0},
    {1.0, 1.0, 1.0},
    {1.0, 1.0, 1.0},
};
SinusoidalColourSettings sinusoidal_colour_settings = initial_sinusoidal_settings;

// Set by the stereo code while anaglyph stereo is on.
static int colour_anaglyph = 0;

void set_colour_anaglyph(int on)
{
    // The sinusoidal mapping alone reads this flag. The HSV mapping is greyed through
    // saturation_scale instead.
    colour_anaglyph = on;
}

void set_cmode_defaults()
{
    // Neither saturation_scale nor the anaglyph flag is touched, and the view is not marked
    // changed; a caller that wants a redraw has to ask for it.
    hue_colour_mapping = hsv_to_rgb;
    sinusoidal_colour_settings = initial_sinusoidal_settings;
}

// ---- packed words ----

void unpack_colour(PackedColour word, double* red, double* green, double* blue)
{
    // About 1/255, so byte 0 gives 0 and byte 255 gives 1 to within rounding.
    constexpr double scale = 0.00392156862745098;
    if (red)
        *red = (word & 0xFF) * scale;
    if (green)
        *green = ((word >> 8) & 0xFF) * scale;
    if (blue)
        *blue = ((word >> 16) & 0xFF) * scale;
}

// Integer part of channel x 255; a NaN would make the conversion undefined.
static uint32_t channel_byte(double channel)
{
    double x = channel * 255.0;
    // Written as a negated test so that NaN, for which every comparison is false, lands here along
    // with zero and negatives.
    if (!(x > 0.0))
        return 0;
    if (x >= 255.0)
        return 255;
    // Truncates where the parser rounds: 0.5 x 255 = 127.5 becomes 127 here, but 128 in
    // set_from_reals. The same grey can therefore differ by one between hsv_to_rgb and
    // parse_colour.
    return (uint32_t)x;
}

static PackedColour pack_channels(double red, double green, double blue)
{
    // Alpha is fixed at 255. The channels need no masking, since channel_byte stays within 0..255.
    return 0xFF000000u | channel_byte(blue) << 16 | channel_byte(green) << 8 | channel_byte(red);
}

// Clamped so that a channel out of range cannot spill into its neighbour.
static uint32_t packed_channel(int value)
{
    return (uint32_t)std::clamp(value, 0, 255);
}

static PackedColour pack_ints(int red, int green, int blue, int alpha)
{
    // Unlike pack_channels, this takes integers that may lie outside a byte, hence the clamp on
    // each one before shifting.
    return packed_channel(alpha) << 24 | packed_channel(blue) << 16 | packed_channel(green) << 8 |
           packed_channel(red);
}

static void set_outputs(double* red, double* green, double* blue, const double rgb[3])
{
    if (red)
        *red = rgb[0];
    if (green)
        *green = rgb[1];
    if (blue)
        *blue = rgb[2];
}

// ---- hue mappings ----

static void hsv_channels(double hue, double saturation, double value, double rgb[3])
{
    double v = std::clamp(value, 0.0, 1.0);
    // The scale is applied before the cap at 1, so a scale of 0.5 turns a saturation of 2 into
    // full saturation, not half.
    double s = saturation * saturation_scale;
    if (s > 1.0)
        s = 1.0;
    // Zero, negative and NaN saturations give a grey of brightness v, and the hue is not looked
    // at.
    if (!(s > 0.0)) {
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    // 7200 is twenty whole turns, so the hue moves above zero without changing colour: -60 becomes
    // 7140, about 118.99995 sixths, which is sector 118 mod 6 = 4 with t near 1, the magenta
    // expected at 300 degrees.
    if (hue < 0.0)
        hue += 7200.0;
    // The factor falls just short of a sixtieth, and it shows in packed words. Hue 60 gives h =
    // 0.9999996, still sector 0, so at full saturation and value green is 0.9999996 and packs as
    // 254, not 255.
    double h = hue * 0.01666666;  // this constant, not an exact sixtieth
    if (!std::isfinite(h))
        h = 0.0;
    // The whole part selects one of six sectors and t is the position inside it. Fmod works on the
    // double, so the cast to int in the switch sees a small number however large the hue was.
    double whole = std::trunc(h);
    double t = h - whole;
    double sector = std::fmod(whole, 6.0);
    if (sector < 0.0)
        sector += 6.0;

    // In each sector one channel stays at v, one stays at the floor p, and the third moves: u
    // rises from p to v as t goes from 0 to 1, and q falls from v to p.
    double p = (1.0 - s) * v;
    double q = (1.0 - s * t) * v;
    double u = (1.0 - s * (1.0 - t)) * v;
    switch ((int)sector) {
    case 0: rgb[0] = v, rgb[1] = u, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v, rgb[2] = u; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: rgb[0] = u, rgb[1] = p, rgb[2] = v; break;
    default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    }
}

PackedColour hsv_to_rgb(double hue, double saturation, double value, double* red, double* green,
                        double* blue)
{
    double rgb[3];
    hsv_channels(hue, saturation, value, rgb);
    set_outputs(red, green, blue, rgb);
    return pack_channels(rgb[0], rgb[1], rgb[2]);
}

// Saturation is not scaled and value not clamped here: the amplitude and the
// final clamp decide.
PackedColour sinusoidal_hue_colour(double hue, double saturation, double value, double* red,
                                   double* green, double* blue)
{
    const SinusoidalColourSettings& k = sinusoidal_colour_settings;
    // Adding 7200 leaves the sine unchanged when the frequency is a whole number, because the
    // angle then moves by whole turns. With other frequencies the shift can change the colour.
    if (hue < 0.0)
        hue += 7200.0;
    double rgb[3];
    for (int c = 0; c < 3; c++) {
        double angle = k.frequency[c] * (hue + k.phase[c]) * std::numbers::pi / 180.0;
        double x = k.amplitude[c] * (value / 2.0 + saturation / 2.0 * std::sin(angle));
        rgb[c] = std::clamp(x, 0.0, 1.0);
    }
    // Done before both the outputs and the packing, so the doubles and the packed word agree on
    // the grey.
    if (colour_anaglyph) {
        double mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0;
        rgb[0] = rgb[1] = rgb[2] = mean;
    }
    set_outputs(red, green, blue, rgb);
    return pack_channels(rgb[0], rgb[1], rgb[2]);
}

// ---- the colour database ----

namespace {
// Loading is attempted in the untried state alone. A failed load stays missing, so later lookups
// do not open the file again until colour_database_reset.
enum class DatabaseState : unsigned char { untried, available, missing };
}

static DatabaseState database_state = DatabaseState::untried;
// Entries hold names allocated by strdup, and copying an entry copies just the pointer. Names must
// be released as colour_database_reset does it; clearing the vector alone would leak them.
static std::vector<NamedColour> named_colours;
static std::string database_path;

constexpr size_t DATABASE_LINE_LIMIT = 107;

void colour_database_reset()
{
    for (NamedColour& entry : named_colours)
        free(entry.name);
    named_colours.clear();
    database_path.clear();
    database_state = DatabaseState::untried;
}

// One line of at most DATABASE_LINE_LIMIT characters, its newline removed.
// The rest of a longer line is dropped, so it cannot pose as the next entry.
static bool read_database_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = getc(file)) != EOF) {
        // Lets one character more than the limit be stored, which is how a full line is told from
        // one that fits. For 107 characters and a newline, 108 are stored and the resize below
        // cuts off the newline.
        if (line.size() <= DATABASE_LINE_LIMIT)
            line += (char)c;
        if (c == '\n')
            break;
    }
    // Empty here means end of file before any character. A blank line has stored its newline, so
    // it still counts as a line, and a last line without a newline is accepted.
    if (line.empty())
        return false;
    if (line.size() > DATABASE_LINE_LIMIT)
        line.resize(DATABASE_LINE_LIMIT);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    // Files with CR LF line ends would otherwise keep the CR at the end of each name.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// As "%d": blanks, a sign and decimal digits.
static bool read_int(const char*& p, int* value)
{
    char* end;
    errno = 0;
    long x = strtol(p, &end, 10);
    // The caller's pointer has not moved at this point; it advances on success alone, past the
    // digits that were read.
    if (end == p)
        return false;
    if (errno == ERANGE || x < INT_MIN || x > INT_MAX)
        x = x < 0 ? INT_MIN : INT_MAX;  // refused by the range check of the caller
    *value = (int)x;
    p = end;
    return true;
}

static bool read_database_entry(const std::string& line, NamedColour* entry)
{
    const char* p = line.c_str();
    int rgb[3];
    for (int& channel : rgb)
        if (!read_int(p, &channel) || channel < 0 || channel > 255)
            return false;
    // Everything between the third number and the first letter is skipped, so "255 0 0  red" is
    // named "red". A line without letters gets an empty name.
    while (*p && !std::isalpha((unsigned char)*p))
        p++;
    entry->red = rgb[0];
    entry->green = rgb[1];
    entry->blue = rgb[2];
    entry->name = strdup(p);
    return entry->name != nullptr;
}

static void load_colour_database()
{
    // Set first so that each early return below leaves the database marked missing.
    database_state = DatabaseState::missing;
    if (!folders[RESOURCE_FOLDER])
        return;
    database_path = folders[RESOURCE_FOLDER];
    database_path += "/colours.txt";
    FILE* file = fopen(database_path.c_str(), "r");
    if (!file)
        return;

    std::string line;
    int count = 0;
    // The first line holds the number of entries. Lines beyond that number are not read, and a
    // file with fewer is refused as a whole.
    bool ok = read_database_line(file, line);
    if (ok) {
        const char* p = line.c_str();
        ok = read_int(p, &count) && count >= 0;
    }
    if (ok) {
        if (params.verbose > 102)
            fprintf(stdout, "found %d named colours\n", count);
        // The count comes from the file, so the space reserved ahead is capped; a longer list
        // still fits because push_back grows the vector.
        named_colours.reserve(std::min(count, 4096));
        for (int i = 0; i < count && ok; i++) {
            NamedColour entry;
            ok = read_database_line(file, line) && read_database_entry(line, &entry);
            if (!ok)
                break;
            named_colours.push_back(entry);
            if (params.verbose > 102)
                fprintf(stdout, "%s is %d %d %d\n", entry.name, entry.red, entry.green,
                        entry.blue);
        }
    }
    fclose(file);
    if (!ok) {
        print_error("!something is rong!");
        // Releases the entries read before the failure. The reset also puts the state back to
        // untried, so missing has to be set after it, or each lookup would load the bad file
        // again.
        colour_database_reset();
        database_state = DatabaseState::missing;
        return;
    }
    database_state = DatabaseState::available;
}

static bool is_name_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Case and blanks are ignored, but for blanks after the request's last
// character, which must then be matched and so never are.
static bool names_match(const char* entry, const char* request)
{
    size_t end = strlen(request);
    while (end > 0 && is_name_blank(request[end - 1]))
        end--;
    size_t i = 0, j = 0;
    for (;;) {
        while (is_name_blank(entry[i]))
            i++;
        while (j < end && is_name_blank(request[j]))
            j++;
        // Both must end together: request "sky blue" against entry "sky blue 2" stops here with
        // "2" left over and fails, so a prefix is not a match.
        if (entry[i] == '\0' || request[j] == '\0')
            return entry[i] == '\0' && request[j] == '\0';
        // Blanks were skipped on both sides just before, so "Light Blue" and "lightblue" compare
        // letter for letter.
        if (std::tolower((unsigned char)entry[i]) != std::tolower((unsigned char)request[j]))
            return false;
        i++;
        j++;
    }
}

static void set_int_outputs(int* red, int* green, int* blue, int r, int g, int b)
{
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
}

int lookup_named_colour(char* name, size_t name_size, int* red, int* green, int* blue)
{
    // The first lookup pays for reading the file; later ones search the table in memory.
    if (database_state == DatabaseState::untried)
        load_colour_database();
    // This return and the one for "?" leave the channel outputs as they were. Grey 102 is written
    // after a search that found nothing.
    if (database_state != DatabaseState::available) {
        print_error("!there doesn't seem to be any colour name database");
        return 0;
    }
    const char* request = name ? name : "";
    if (strcmp(request, "?") == 0) {
        open_document(database_path.c_str());
        return 0;
    }
    if (params.verbose)
        print_message("getting named colour `%s'...\n", request);

    // The drawn entry is matched by its own name, whatever room name has.
    if (strcmp(request, "random") == 0 && !named_colours.empty()) {
        // A draw of 0.7 over 3 entries gives 2.1, entry 2. The cap keeps the index valid should
        // the draw reach 1.
        size_t k = (size_t)(named_colours.size() * rand_uniform());
        k = std::min(k, named_colours.size() - 1);
        request = named_colours[k].name;
        if (name && name_size > 0)
            snprintf(name, name_size, "%s", request);
    }

    // The first match wins, so a later entry with the same name is never reached, even when
    // "random" drew it: the earlier entry's channels are returned.
    for (const NamedColour& entry : named_colours) {
        if (!names_match(entry.name, request))
            continue;
        set_int_outputs(red, green, blue, entry.red, entry.green, entry.blue);
        if (params.verbose)
            print_message("colour `%s' can also be specified as `rgbi:%d/%d/%d', "
                          "`#%02x%02x%02x' or `rgb:%.2f/%.2f/%.2f'\n",
                          request, entry.red, entry.green, entry.blue, (unsigned)entry.red,
                          (unsigned)entry.green, (unsigned)entry.blue, entry.red / 255.0,
                          entry.green / 255.0, entry.blue / 255.0);
        return 1;
    }
    set_int_outputs(red, green, blue, 102, 102, 102);
    print_error("!can't find colour `%s' in database", request);
    return 0;
}

// ---- the colour specification parser ----

namespace {
// The two forms are kept side by side instead of one being derived later, because rounding loses
// detail: "rgb:0.5/0/0" keeps 0.5 as its real while its integer is 128, which is 0.502.
struct ParsedColour {
    int ints[4];      // red, green, blue, alpha 0..255
    double reals[4];  // the same 0..1
};
}  // namespace

static bool starts_with_lower(const char* p, const char* word)
{
    // The word must be given in lower case. Text that ends early fails at its terminator, so
    // nothing beyond it is read.
    for (; *word; ++p, ++word)
        if (std::tolower((unsigned char)*p) != *word)
            return false;
    return true;
}

// One "%lf" as this C library's scanf reads it: the longest prefix of a
// number's syntax is taken (so "1e" and "0x." are numbers, "0x" alone and
// "infin" are not), then converted by strtod.
static bool scan_real(const char*& text, double* value)
{
    const char* p = text;
    while (std::isspace((unsigned char)*p))
        p++;
    const char* start = p;
    if (*p == '+' || *p == '-')
        p++;
    if (std::tolower((unsigned char)*p) == 'n') {
        if (!starts_with_lower(p, "nan"))
            return false;
        p += 3;
    } else if (std::tolower((unsigned char)*p) == 'i') {
        if (!starts_with_lower(p, "inf"))
            return false;
        p += 3;
        // Once "inf" is followed by another "i", the whole of "infinity" is required; there is no
        // falling back to the shorter word.
        if (std::tolower((unsigned char)*p) == 'i') {
            if (!starts_with_lower(p, "inity"))
                return false;
            p += 5;
        }
    } else {
        bool hex = p[0] == '0' && std::tolower((unsigned char)p[1]) == 'x';
        if (hex) {
            p += 2;
            if (!std::isxdigit((unsigned char)*p) && *p != '.')
                return false;
        }
        auto is_digit = [hex](char c) {
            return hex ? std::isxdigit((unsigned char)c) != 0 : std::isdigit((unsigned char)c) != 0;
        };
        bool digits = false;
        for (; is_digit(*p); p++)
            digits = true;
        if (*p == '.')
            for (p++; is_digit(*p); p++)
                digits = true;
        // A lone sign or "." has no digits and is refused, whereas hexadecimal text has already
        // passed its own test above.
        if (!digits && !hex)
            return false;
        // The exponent letter is consumed even when no digits follow, so in "1e/0/0" the scan
        // stops at the slash and the value is 1.
        if (digits && std::tolower((unsigned char)*p) == (hex ? 'p' : 'e')) {
            p++;
            if (*p == '+' || *p == '-')
                p++;
            while (std::isdigit((unsigned char)*p))
                p++;
        }
    }
    // A copy of just the accepted characters is converted, so strtod cannot read further than the
    // scan advanced.
    std::string item(start, p);
    *value = strtod(item.c_str(), nullptr);
    text = p;
    return true;
}

// As "%lf/%lf/%lf" (n 3) or "%lf/%lf/%lf/%lf" (n 4); what follows is ignored.
static bool scan_reals(const char* text, int n, double* values)
{
    for (int i = 0; i < n; i++) {
        if (i > 0) {
            // The slash must follow the number directly, while scan_real skips blanks in front of
            // a number: "1/ 0/0" is accepted and "1 /0/0" is not.
            if (*text != '/')
                return false;
            text++;
        }
        if (!scan_real(text, &values[i]))
            return false;
    }
    return true;
}

// Nearest integer, halves away from zero, for x of any size.
static int rounded_int(double x)
{
    // NaN and values beyond int are settled here, before round_to_int, since an int could not hold
    // them.
    if (std::isnan(x))
        return 0;
    if (x >= (double)INT_MAX)
        return INT_MAX;
    if (x <= (double)INT_MIN)
        return INT_MIN;
    return round_to_int(x);
}

static void set_from_ints(ParsedColour& c, int red, int green, int blue, int alpha)
{
    // The reals are computed from the integers here; set_from_reals goes the other way. Each
    // branch of the parser uses whichever matches what was written.
    int v[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; i++) {
        c.ints[i] = v[i];
        c.reals[i] = v[i] / 255.0;
    }
}

static void set_from_reals(ParsedColour& c, double red, double green, double blue, double alpha)
{
    double v[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; i++) {
        c.reals[i] = v[i];
        c.ints[i] = rounded_int(v[i] * 255.0);
    }
}

static bool is_colour_digit(char c)
{
    // Hex digits in either case, and "r" in lower case alone. hex_digit relies on this test having
    // passed and would return a meaningless number for other characters.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'r';
}

// "r" draws a random digit.
static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == 'r')
        return (int)(16.0 * rand_uniform());
    return std::tolower((unsigned char)c) - 'a' + 10;
}

static void print_deprecation_note(const ParsedColour& c)
{
    static constexpr const char* pure_names[8] = {
        "`black', ", "`blue', ",    "`green', ",  "`cyan', ",
        "`red', ",   "`magenta', ", "`yellow', ", "`white', ",
    };
    std::string note =
        "Specifiying colours using this method is deprecated and support may disappear "
        "without notice.\nUse one of ";
    int r = c.ints[0], g = c.ints[1], b = c.ints[2];
    auto pure = [](int v) { return v == 0 || v == 255; };
    // The index has red as 4, green as 2 and blue as 1, in the order of pure_names: 255, 255, 0
    // gives 4 + 2 = 6, yellow. Other colours have no name to suggest, so that part is left out.
    if (pure(r) && pure(g) && pure(b))
        note += pure_names[(r ? 4 : 0) | (g ? 2 : 0) | (b ? 1 : 0)];
    char forms[200];
    snprintf(forms, sizeof forms,
             "`rgbi:%d/%d/%d', `#%02x%02x%02x', or `rgb:%.2f/%.2f/%.2f' instead.\n", r, g, b,
             (unsigned)r, (unsigned)g, (unsigned)b, c.reals[0], c.reals[1], c.reals[2]);
    note += forms;
    note += "Enter the command `help colours' for more information.\n";
    print_message("%s", note.c_str());
}

// "#rgb", "#argb", "#rrggbb", "#aarrggbb"; with "x" instead of "#" the
// channels come blue first.
static bool parse_hex_colour(const char* t, size_t length, ParsedColour& c)
{
    int digits_per_channel;
    bool has_alpha;
    // The length includes the marker, so "#rgb" is 4.
    switch (length) {
    case 4: digits_per_channel = 1, has_alpha = false; break;
    case 5: digits_per_channel = 1, has_alpha = true; break;
    case 7: digits_per_channel = 2, has_alpha = false; break;
    case 9: digits_per_channel = 2, has_alpha = true; break;
    default: print_error("!invalid colour specification"); return false;
    }
    // Every digit is checked before any is read, so a refused text draws no
    // random digits.
    for (size_t i = 1; i < length; i++)
        if (!is_colour_digit(t[i])) {
            print_error("!invalid colour specification");
            return false;
        }
    const char* p = t + 1;
    auto channel = [&]() {
        // A single digit is repeated, as 17 x 15 = 255 for "f" and 17 x 8 = 136 = 0x88 for "8", so
        // the shortest form still reaches full brightness.
        if (digits_per_channel == 1)
            return 17 * hex_digit(*p++);
        // The high digit is read in its own statement because C++ does not fix the order of two
        // operands of "+", and both reads move p and may draw a random digit.
        int high = hex_digit(*p++);
        return 16 * high + hex_digit(*p++);
    };
    // Each call consumes the next digits, so these four lines must stay in the order of the text,
    // with alpha in front.
    int alpha = has_alpha ? channel() : 255;
    int red = channel();
    int green = channel();
    int blue = channel();
    // Reading blue first matches the layout of a packed word: "0xff0000" arrives as "xff0000",
    // reads as 255, 0, 0 and becomes red 0, blue 255, just as bits 16-23 hold blue.
    if (t[0] == 'x')
        std::swap(red, blue);
    set_from_ints(c, red, green, blue, alpha);
    if (t[0] == 'x')
        print_deprecation_note(c);
    return true;
}

// "rgb:", "rgba:", "hsv:" and "rgbi:" followed by numbers separated by "/".
static bool parse_prefix_colour(const char* t, size_t prefix_length, ParsedColour& c)
{
    double v[4] = {0.0, 0.0, 0.0, 1.0};
    // The fourth letter decides how many numbers are expected, and they are scanned before the
    // prefix is checked. An unknown prefix with bad numbers therefore gets the message about
    // numbers, and with good ones the list of prefixes.
    bool quad = t[3] == 'a';
    if (!scan_reals(t + prefix_length, quad ? 4 : 3, v)) {
        print_error(quad ? "!invalid quad colour specification!"
                         : "!invalid triplet colour specification!");
        return false;
    }
    std::string prefix(t, prefix_length);
    bool tell = params.verbose > 1;
    if (prefix == "rgb:") {
        set_from_reals(c, v[0], v[1], v[2], 1.0);
        if (tell)
            print_message("r = %f, g = %f, b = %f\n", v[0], v[1], v[2]);
    } else if (prefix == "rgba:") {
        set_from_reals(c, v[0], v[1], v[2], v[3]);
        if (tell)
            print_message("r = %f, g = %f, b = %f, a = %f\n", v[0], v[1], v[2], v[3]);
    } else if (prefix == "hsv:") {
        double rgb[3];
        // Uses the same routine as hsv_to_rgb, so saturation_scale affects colours written as
        // "hsv:" too.
        hsv_channels(v[0], v[1], v[2], rgb);
        set_from_reals(c, rgb[0], rgb[1], rgb[2], 1.0);
        if (tell)
            print_message("h = %f, s = %f, v = %f\n", v[0], v[1], v[2]);
    } else if (prefix == "rgbi:") {
        int r = rounded_int(v[0]), g = rounded_int(v[1]), b = rounded_int(v[2]);
        set_from_ints(c, r, g, b, 255);
        c.reals[3] = 1.0;
        if (tell)
            print_message("R = %d, G = %d, B = %d\n", r, g, b);
    } else {
        print_error("!invalid colour spec `%s', use one of: rgb:  hsv:  rgbi:  rgba:", t);
        return false;
    }
    return true;
}

int parse_colour(const char* text, int* red, int* green, int* blue, int* alpha, double* red_d,
                 double* green_d, double* blue_d, double* alpha_d, PackedColour* packed)
{
    const char* t = text ? text : "";
    if (t[0] == '0' && t[1] == 'x')
        t++;  // read as the marker "x"
    size_t length = strlen(t);
    size_t prefix_length = 0;
    // Nine characters is the shortest complete form, "rgb:1/0/0", and the test also keeps t[3] and
    // t[4] inside the text. Something shorter, such as "rgb:1/0", is looked up as a name.
    if (length >= 9) {
        if (t[3] == ':')
            prefix_length = 4;
        else if (t[4] == ':')
            prefix_length = 5;
    }

    ParsedColour c;
    // Tested first, so any text that starts with a digit is a decimal packed word; "0x" escapes
    // because its zero was stepped over above. "65280" is 255 x 256, full green. The top byte is
    // ignored and alpha is 255.
    if (std::isdigit((unsigned char)t[0])) {
        // As atoi: the low 32 bits of the number.
        uint32_t word = (uint32_t)strtoll(t, nullptr, 10);
        set_from_ints(c, word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, 255);
    } else if (t[0] == '#' || t[0] == 'x') {
        if (!parse_hex_colour(t, length, c))
            return 0;
    } else if (prefix_length) {
        if (!parse_prefix_colour(t, prefix_length, c))
            return 0;
    } else if (strcmp(t, "auto") == 0) {
        // Picks a contrast to the background, channel by channel: a background channel of 128 or
        // more has its high bit set and gives 0, a lower one gives 255. A white background gives
        // black, and a pure blue one gives yellow.
        int b = params.background;
        set_from_ints(c, b & 0x80 ? 0 : 255, b & 0x8000 ? 0 : 255, b & 0x800000 ? 0 : 255, 255);
    } else {
        std::string name = t;  // the lookup may overwrite it
        int r, g, b;
        // The size passed counts the terminator, so for "random" the name written back is cut to
        // fit the request's length. The channels come from the entry itself and are not affected.
        if (!lookup_named_colour(name.data(), name.size() + 1, &r, &g, &b))
            return 0;
        set_from_ints(c, r, g, b, 255);
    }

    // Reached when a branch has succeeded; the failures above have returned, so the caller's
    // variables keep their values on an error.
    if (red)
        *red = c.ints[0];
    if (green)
        *green = c.ints[1];
    if (blue)
        *blue = c.ints[2];
    if (alpha)
        *alpha = c.ints[3];
    if (red_d)
        *red_d = c.reals[0];
    if (green_d)
        *green_d = c.reals[1];
    if (blue_d)
        *blue_d = c.reals[2];
    if (alpha_d)
        *alpha_d = c.reals[3];
    if (packed)
        *packed = pack_ints(c.ints[0], c.ints[1], c.ints[2], c.ints[3]);
    return 1;
}

int parse_colour_rgb(const char* text, double* red, double* green, double* blue)
{
    // Alpha is parsed but not handed back, so "rgba:1/0/0/0.5" looks the same as "rgb:1/0/0" to
    // this caller.
    return parse_colour(text, nullptr, nullptr, nullptr, nullptr, red, green, blue);
}

int parse_colour_ints(const char* text, int* red, int* green, int* blue, double* red_d,
                      double* green_d, double* blue_d)
{
    return parse_colour(text, red, green, blue, nullptr, red_d, green_d, blue_d);
}

// ---- hue increment ----

void set_hue_increment()
{
    // Leaves everything untouched without components, and keeps the division below from dividing
    // by zero.
    if (ncomps < 1)
        return;
    params.hincr = ncomps == 1 ? 180.0 : 360.0 / ncomps;
    // Called after hincr is set, so that a recolouring that reads it sees the new spacing; three
    // components give 120 degrees.
    colour_components_hook(1);
    params.dirty = 1;
}

// ---- cmode ----

static void set_sinusoidal_values(CommandWords& w, double values[3], const char* what)
{
    // The first word is the option number, so up to three values follow it. Those left out keep
    // their settings: from the initial phases, "cmode 1 30" gives 30, 60, 120.
    int given = std::min(w.count - 1, 3);
    for (int i = 0; i < given; i++)
        values[i] = w.doubles[1 + i];
    if (params.verbose)
        print_message("%s = (%.3f, %.3f, %.3f).\n", what, values[0], values[1], values[2]);
}

void randomise_sinusoidal_settings()
{
    SinusoidalColourSettings& k = sinusoidal_colour_settings;
    for (double& phase : k.phase)
        phase = 360.0 * rand_uniform();
    for (double& amplitude : k.amplitude)
        amplitude = rand_uniform();
    // The cast drops the fraction, giving whole frequencies from 2 to 5 for draws below 1. A whole
    // frequency makes the colours join up after a full turn of hue.
    for (double& frequency : k.frequency)
        frequency = (double)(int)(2.0 + 4.0 * rand_uniform());
}

// 22 swaps of two channels drawn at random, which may be the same one.
static void shuffle_channels(double values[3])
{
    for (int i = 0; i < 22; i++) {
        int a = (int)(3.0 * rand_uniform());
        int b = (int)(3.0 * rand_uniform());
        // The cap at 2 keeps the index inside the array if a draw reaches 1.
        std::swap(values[std::min(a, 2)], values[std::min(b, 2)]);
    }
}

// cmode [0 | 1 | 2 | 3 [R [G [B]]] | -1 | 102]
void cmd_cmode(CommandWords& w)
{
    SinusoidalColourSettings& k = sinusoidal_colour_settings;
    // A first word with neither of the two low kind bits set asks for a report: the settings are
    // printed as cmode commands that can be entered again, and nothing is changed or marked dirty.
    if (w.count >= 1 && (w.kinds[0] & 3) == 0) {
        if (hue_colour_mapping == hsv_to_rgb)
            print_message("cmode 0\n");
        else
            print_message("cmode 1 %f %f %f\ncmode 2 %f %f %f\ncmode 3 %f %f %f\n", k.phase[0],
                          k.phase[1], k.phase[2], k.frequency[0], k.frequency[1],
                          k.frequency[2], k.amplitude[0], k.amplitude[1], k.amplitude[2]);
        return;
    }
    // With no words at all the command acts as "cmode 0".
    switch (w.count >= 1 ? w.ints[0] : 0) {
    case 0: hue_colour_mapping = hsv_to_rgb; break;
    case 1:
        hue_colour_mapping = sinusoidal_hue_colour;
        set_sinusoidal_values(w, k.phase, "phases");
        break;
    case 2:
        hue_colour_mapping = sinusoidal_hue_colour;
        set_sinusoidal_values(w, k.frequency, "frequencies");
        break;
    case 3:
        hue_colour_mapping = sinusoidal_hue_colour;
        set_sinusoidal_values(w, k.amplitude, "amplitudes");
        break;
    case -1:
        hue_colour_mapping = sinusoidal_hue_colour;
        randomise_sinusoidal_settings();
        break;
    case 102:
        // Rearranges the existing values among the channels and leaves the choice of mapping
        // alone, so under the HSV mapping the colours stay the same until a sinusoidal option is
        // chosen.
        shuffle_channels(k.phase);
        shuffle_channels(k.amplitude);
        shuffle_channels(k.frequency);
        break;
    default: print_error("!Unknown option."); break;
    }
    params.dirty = 1;
}

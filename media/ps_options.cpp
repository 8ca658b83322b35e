// psoption: page sizes, box mode, title, coordinate format, font, extension,
// texture file, phantom extent and patch name of the PostScript export.
#include "media/ps_options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/bounds.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Keeps the PostScript export's settings in globals and changes them through one command,
// psoption. cmd_psoption picks a branch by the first word and either stores the text or hands the
// words to a helper that checks or computes the value. Named page sizes form a linked list, loaded
// from a resource file by the first init_postscript_options call, and its first entry becomes the
// default page. The same init function restores most defaults by running psop command lines, so
// defaults and typed commands share one path. The phantom extent is kept as text and turned into
// numbers when ps_phantom_extent is called.
PageSize* ps_page_sizes = nullptr;
// Last node of the ps_page_sizes list, null when the list is empty; add_page_size and
// free_page_sizes must keep the two pointers in step.
static PageSize* page_sizes_tail = nullptr;
char ps_page_name[64] = "letter";
double ps_page_width = 612;
double ps_page_height = 792;
// Matches what set_page_size computes for 612 x 792, so the values agree even before
// initialisation.
int ps_square_bbox[4] = {36, 126, 576, 666};
int ps_bbox_mode = PS_BBOX_SQUARE;

int ps_title_flag = 0;
char ps_coord_format[PS_COORD_FORMAT_SIZE] = "%.2f %.2f ";
char ps_font[260] = "/Helvetica";
char ps_extension[260] = ".eps";
char ps_texture_file[260] = "psout.pgm";
char ps_arrows[260] = "";
char ps_xxx[260] = "c fc bd";
char ps_phantom[260] = "";
char ps_patch_name[260] = "Patch";

// Becomes 1 in the first init_postscript_options call and stays so; it separates one-time loading
// from a later reset.
static int options_initialised = 0;

// Cuts text that doesn't fit and still ends it with a null. The text goes in as an argument, not
// as the format, so percent signs in it are copied literally.
static void copy_text(char* target, size_t size, const char* text)
{
    snprintf(target, size, "%s", text);
}

// ---- page sizes ----

double parse_dimension(const char* text)
{
    size_t length = strlen(text);
    if (length == 0)
        return 0;
    double factor = 1;
    size_t number_length = length;
    // A final letter means a two-letter unit must follow at least one other character, so "in"
    // alone is an error. This length test also keeps the unit pointer below inside the text.
    if (isalpha((unsigned char)text[length - 1])) {
        if (length <= 2) {
            print_error("!Error in parsing dimension.");
            return 0;
        }
        // Order matters only for the message; the units are distinct.
        static const struct { const char* unit; double factor; } units[] = {
            {"mm", 2.834645669291339},
            {"in", 72},
            {"cm", 28.346456692913385},
            {"ft", 864},
        };
        const char* unit = text + length - 2;
        // Zero marks "no unit matched"; none of the table's factors is zero.
        factor = 0;
        for (const auto& u : units)
            if (tolower((unsigned char)unit[0]) == u.unit[0] &&
                tolower((unsigned char)unit[1]) == u.unit[1])
                factor = u.factor;
        if (factor == 0) {
            print_error("!Unrecognized unit, choose from (mm in cm ft).");
            return 0;
        }
        number_length = length - 2;
    }
    const char* start = text;
    const char* end = text + number_length;
    // from_chars skips no leading blanks and rejects a plus sign, so both are consumed here before
    // it is called.
    while (start < end && isspace((unsigned char)*start))
        ++start;
    bool negative = false;
    if (start < end && (*start == '+' || *start == '-')) {
        negative = *start == '-';
        ++start;
    }
    double value = 0;
    std::from_chars(start, end, value);  // a bad number reads as 0, as the old reader did
    return (negative ? -value : value) * factor;
}

// Sets the page in points and derives the centred square box from it. A zero side is refused
// before anything is stored, leaving the previous page and box intact.
void set_page_size(double width, double height)
{
    if (width == 0 || height == 0) {
        print_error("!neither width nor height may be zero");
        return;
    }
    ps_page_width = width;
    ps_page_height = height;
    // Half the side of the square, taken from the shorter page side less two 36-point margins. For
    // 612 x 792 it is min(540, 720) / 2 = 270 around the centre (306, 396), giving 36 126 576 666.
    double half = std::min(width - 72, height - 72) / 2;
    ps_square_bbox[0] = round_to_int(width / 2 - half);
    ps_square_bbox[1] = round_to_int(height / 2 - half);
    ps_square_bbox[2] = round_to_int(width / 2 + half);
    ps_square_bbox[3] = round_to_int(height / 2 + half);
    if (params.Debug) {
        printf("PostScript pagesize %.1f x %.1f,\nsquare bbox set to %d %d %d %d.\n", width,
               height, ps_square_bbox[0], ps_square_bbox[1], ps_square_bbox[2], ps_square_bbox[3]);
        fflush(stdout);
    }
}

// Appends a copy of the three texts, so the caller's buffers may be reused. The original width and
// height texts are kept for messages beside the converted points. If memory runs out the entry is
// dropped and the list is unchanged.
void add_page_size(const char* name, const char* width_text, const char* height_text)
{
    // calloc leaves next null, which ends the list, and any text not allocated null, which free
    // accepts in the cleanup below.
    auto* node = static_cast<PageSize*>(calloc(1, sizeof(PageSize)));
    if (!node)
        return;
    node->name = strdup(name);
    node->width_text = strdup(width_text);
    node->height_text = strdup(height_text);
    if (!node->name || !node->width_text || !node->height_text) {
        free(node->name);
        free(node->width_text);
        free(node->height_text);
        free(node);
        return;
    }
    node->width = parse_dimension(width_text);
    node->height = parse_dimension(height_text);
    // Appending at the tail preserves file order, which decides both the default page and which
    // name wins an abbreviation.
    if (page_sizes_tail)
        page_sizes_tail->next = node;
    else
        ps_page_sizes = node;
    page_sizes_tail = node;
    if (params.Debug) {
        printf("Adding pagesize `%s' of dimensions %s x %s (%.1f PSpt x %.1f PSpt).\n", name,
               width_text, height_text, node->width, node->height);
        fflush(stdout);
    }
}

// Takes one entry per line: name, width, height. Blank lines, lines starting with % and lines with
// fewer than three words add nothing, and words after the third are ignored. The caller still owns
// the file and closes it.
int read_page_sizes(FILE* file)
{
    if (!file)
        return 0;
    constexpr size_t LINE_LIMIT = 101;
    std::string line;
    int c = 0;
    while (c != EOF) {
        line.clear();
        // A last line without a newline is still handled, because the end of file is tested again
        // only after the line has been processed.
        while ((c = fgetc(file)) != EOF && c != '\n')
            line.push_back((char)c);
        if (line.empty() || line[0] == '%')
            continue;
        // A line within this limit cannot hold a word longer than 101 characters, so the buffers
        // and the %101s widths below must change together with it.
        if (line.size() > LINE_LIMIT) {
            print_error("!page-size line longer than 101 characters skipped");
            continue;
        }
        char name[LINE_LIMIT + 1], width[LINE_LIMIT + 1], height[LINE_LIMIT + 1];
        if (sscanf(line.c_str(), "%101s%101s%101s", name, width, height) == 3)
            add_page_size(name, width, height);
    }
    return 1;
}

void free_page_sizes()
{
    while (ps_page_sizes) {
        // The link has to be read before its node is freed.
        PageSize* next = ps_page_sizes->next;
        free(ps_page_sizes->name);
        free(ps_page_sizes->width_text);
        free(ps_page_sizes->height_text);
        free(ps_page_sizes);
        ps_page_sizes = next;
    }
    // Otherwise the next add_page_size would link its node to freed memory.
    page_sizes_tail = nullptr;
}

// Here count includes the word pagesize itself: 1 reports the current page, 2 looks up a name, 3
// takes a width and a height.
void pagesize_option(const char* w2, const char* w3, int count)
{
    if (count == 1) {
        print_message("PostScript pagesize %s %.1f x %.1f PostScript points, square bbox set to "
                      "%d %d %d %d.\n",
                      ps_page_name, ps_page_width, ps_page_height, ps_square_bbox[0],
                      ps_square_bbox[1], ps_square_bbox[2], ps_square_bbox[3]);
    } else if (count == 2) {
        // The first entry in list order that w2 abbreviates wins, and its full name is stored
        // rather than the abbreviation typed.
        for (PageSize* p = ps_page_sizes; p; p = p->next)
            if (is_abbrev_nocase(w2, p->name)) {
                print_message("PostScript pagesize set to `%s' (%s X %s, %.1f X %.1f PostScript "
                              "points).\n",
                              p->name, p->width_text, p->height_text, p->width, p->height);
                set_page_size(p->width, p->height);
                copy_text(ps_page_name, sizeof ps_page_name, p->name);
                return;
            }
        std::string names;
        for (PageSize* p = ps_page_sizes; p; p = p->next) {
            if (!names.empty())
                names += ' ';
            names += p->name;
        }
        print_error("!unknown option `%s', choose from (%s).", w2, names.c_str());
    } else if (count == 3) {
        double width = parse_dimension(w2);
        double height = parse_dimension(w3);
        set_page_size(width, height);
        copy_text(ps_page_name, sizeof ps_page_name, "custom");
    } else {
        print_error("!wrong number of parameters");
    }
}

// ---- phantom extent ----

int ps_phantom_extent(double extent[4])
{
    if (ps_phantom[0] == '\0')
        return 0;
    const char* p = ps_phantom;
    for (int k = 0; k < 4; ++k) {
        char* end = nullptr;
        extent[k] = strtod(p, &end);
        // Refuses a missing number, as the fourth in "1 2 3", and one that runs into other
        // characters, as in "1,2".
        if (end == p || (*end && !isspace((unsigned char)*end))) {
            print_error("!phantom extent `%s' is not four numbers", ps_phantom);
            return -1;
        }
        p = end;
    }
    while (isspace((unsigned char)*p))
        ++p;
    if (*p) {
        print_error("!phantom extent `%s' is not four numbers", ps_phantom);
        return -1;
    }
    return 1;
}

// Stores the extent as text. A word that isn't a number is kept as given, except none, which
// clears it; its form is checked later by ps_phantom_extent. Otherwise the text is built from the
// knot's bounding box and the numbers given.
static void phantom_option(const CommandWords& w)
{
    int count = w.count;
    // words counts from 1 but kinds and doubles count from 0, so index 1 here describes
    // w.words[2].
    bool w2_is_number = count >= 2 && (w.kinds[1] & (WORD_REAL | WORD_INTEGER));
    if (count >= 2 && !w2_is_number) {
        if (is_abbrev(w.words[2], "none"))
            ps_phantom[0] = '\0';
        else
            copy_text(ps_phantom, sizeof ps_phantom, w.words[2]);
    } else {
        Vector high{}, low{};
        knot_bounding_box(high, low);
        double e[4] = {low.x, low.y, high.x, high.y};
        // One number is a margin on all sides, two are the x and y margins, and four replace the
        // box outright. A box 0 0 10 20 with margin 2 becomes -2 -2 12 22; with margins 2 3 it
        // becomes -2 -3 12 23.
        int values = count - 1;
        if (values == 1) {
            double m = w.doubles[1];
            e[0] -= m, e[1] -= m, e[2] += m, e[3] += m;
        } else if (values == 2) {
            double mx = w.doubles[1], my = w.doubles[2];
            e[0] -= mx, e[1] -= my, e[2] += mx, e[3] += my;
        } else if (values >= 4) {
            for (int k = 0; k < 4; ++k)
                e[k] = w.doubles[1 + k];
        }
        snprintf(ps_phantom, sizeof ps_phantom, "%f %f %f %f", e[0], e[1], e[2], e[3]);
    }
    if (ps_phantom[0])
        print_message("phantom knot enabled with extent: %s\n", ps_phantom);
    else
        print_message("phantom knot disabled\n");
}

// ---- coordinate format ----

// One floating conversion %[-+ #0]*[0-9]*(.[0-9]+)?[eEfFgG]; "%%" besides.
static bool is_one_float_conversion(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        // strchr also finds the terminating null, so without the test of *p the scan would run
        // past the end of the text.
        while (*p && strchr("-+ #0", *p))
            ++p;
        while (isdigit((unsigned char)*p))
            ++p;
        if (*p == '.') {
            ++p;
            if (!isdigit((unsigned char)*p))
                return false;
            while (isdigit((unsigned char)*p))
                ++p;
        }
        if (!*p || !strchr("eEfFgG", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// Turns a format for one number into the format for a coordinate pair.
static void format_option(const char* w2)
{
    // At most 8 characters pass: two copies and two spaces make 18, which with the null fills
    // PS_COORD_FORMAT_SIZE exactly.
    if (strlen(w2) >= 9) {
        print_error("!String too long.");
        return;
    }
    if (!is_one_float_conversion(w2)) {
        print_error("!coordinate format must be one floating-point conversion such as %%.2f");
        return;
    }
    snprintf(ps_coord_format, sizeof ps_coord_format, "%s %s ", w2, w2);
}

// ---- settings ----

void show_postscript_options()
{
    // Indexed by ps_bbox_mode, so the order must follow the PS_BBOX_ values.
    static const char* const modes[] = {"square", "fullpage", "smallest"};
    const char* mode = ps_bbox_mode >= 0 && ps_bbox_mode <= 2 ? modes[ps_bbox_mode] : "";
    print_message(" bbox: %s  (options: square, fullpage, smallest)\n extension: %s\n arrows: ",
                  mode, ps_extension);
    print_string_or_none(ps_arrows[0] ? ps_arrows : nullptr);
    print_message(" xxx: %s\n font: %s\n format: %s phantom: ", ps_xxx, ps_font, ps_coord_format);
    print_string_or_none(ps_phantom[0] ? ps_phantom : nullptr);
    print_message(" texture: %s\n", ps_texture_file);
}

// psoption [WORD [VALUE ...]]
void cmd_psoption(CommandWords& w)
{
    int count = w.count;
    if (count == 0) {
        show_postscript_options();
        return;
    }
    const char* w1 = w.words[1];
    const char* w2 = w.words[2];
    // The first word in this order that W1 abbreviates wins.
    if (is_abbrev(w1, "pagesize")) {
        pagesize_option(w2, w.words[3], count);
    } else if (is_abbrev(w1, "name")) {
        ps_title_flag = !ps_title_flag;
        print_message(ps_title_flag ? "yes\n" : "no\n");
    } else if (is_abbrev(w1, "clip") || is_abbrev(w1, "eoclip") || is_abbrev(w1, "frame")) {
        clip_option(w);
    } else if (is_abbrev(w1, "fancy")) {
        fancy_option(w);
    } else if (is_abbrev(w1, "format")) {
        format_option(w2);
    } else if (is_abbrev(w1, "font")) {
        copy_text(ps_font, sizeof ps_font, w2);
    } else if (is_abbrev(w1, "extension")) {
        copy_text(ps_extension, sizeof ps_extension, w2);
    } else if (is_abbrev(w1, "arrows")) {
        // The word none is stored as empty text, the form show_postscript_options tests for.
        copy_text(ps_arrows, sizeof ps_arrows, is_abbrev(w2, "none") ? "" : w2);
    } else if (is_abbrev(w1, "xxx")) {
        copy_text(ps_xxx, sizeof ps_xxx, w2);
    } else if (is_abbrev(w1, "texture")) {
        copy_text(ps_texture_file, sizeof ps_texture_file, w2);
    } else if (is_abbrev(w1, "phantom")) {
        phantom_option(w);
    } else if (is_abbrev(w1, "bbox")) {
        if (is_abbrev(w2, "square"))
            ps_bbox_mode = PS_BBOX_SQUARE;
        else if (is_abbrev(w2, "fullpage"))
            ps_bbox_mode = PS_BBOX_FULLPAGE;
        else if (is_abbrev(w2, "smallest"))
            ps_bbox_mode = PS_BBOX_SMALLEST;
        else
            print_error("!unrecognized option `%s', use one of: square fullpage smallest", w2);
    } else if (is_abbrev(w1, "patchname")) {
        if (count >= 2)
            copy_text(ps_patch_name, sizeof ps_patch_name, w2);
        print_message("PostScript patchname set to `%s'\n", ps_patch_name);
    } else if (is_abbrev(w1, "specials")) {
    } else if (is_abbrev(w1, "tholders")) {
        tholder_option(w);
    } else if (is_abbrev(w1, "scenery")) {
    } else {
        print_error("!unknown option `%s', use one of:\n     phantom bbox pagesize name clip frame "
                    "fancy format\n     font extension arrows patchname texture tholders",
                    w1);
    }
}

// The quotes keep a value with blanks, such as "c fc bd", together as one word.
static void run_psop_line(const char* option, const char* value)
{
    char line[600];
    snprintf(line, sizeof line, "psop %s \"%s\"", option, value);
    execute_command_line(line);
}

// Can be called again to reset. Later calls keep the loaded page sizes and the patch name, but
// clear the phantom extent.
void init_postscript_options()
{
    // These lines are ours, not the user's: neither echoed nor refused as insecure.
    int saved_echo = echo_commands, saved_secure = secure_mode;
    echo_commands = 0;
    secure_mode = 0;
    if (!options_initialised) {
        copy_text(ps_patch_name, sizeof ps_patch_name, "Patch");
        options_initialised = 1;
        // Gives the lists null pointers and zero counts before their first use; doing this on a
        // later call would lose the pointers they hold.
        for (int k = 0; k < 3; ++k) {
            ps_clip_lists[k] = ClipList{};
        }
        // The folder may be null, and a std::string must not be built from a null pointer.
        std::string path = std::string(folders[RESOURCE_FOLDER] ? folders[RESOURCE_FOLDER] : "") +
                           "/psout_pagesizes.txt";
        FILE* file = folders[RESOURCE_FOLDER] ? fopen(path.c_str(), "r") : nullptr;
        if (file) {
            read_page_sizes(file);
            fclose(file);
        } else if (params.Debug) {
            fprintf(stderr, "can't open file `%s'\n", path.c_str());
        }
    } else {
        run_psop_line("phantom", "none");
    }
    // Set directly because the name option toggles the flag, so a psop line could switch it on.
    ps_title_flag = 0;
    static const char* const lines[][2] = {
        {"arrows", "none"},   {"format", "%.2f"}, {"font", "/Helvetica"},
        {"exten", ".eps"},    {"xxx", "c fc bd"}, {"bbox", "square"},
        {"texture", "psout.pgm"}, {"specials", "none"}, {"tholders", "init"},
    };
    for (const auto& line : lines)
        run_psop_line(line[0], line[1]);
    // The first entry read is the default page; without a list it is 612 x 792 letter.
    if (ps_page_sizes) {
        set_page_size(ps_page_sizes->width, ps_page_sizes->height);
        copy_text(ps_page_name, sizeof ps_page_name, ps_page_sizes->name);
    } else {
        set_page_size(612, 792);
        copy_text(ps_page_name, sizeof ps_page_name, "letter");
    }
    reset_fancy_settings();
    for (int k = 0; k < 3; ++k) {
        ps_clip_lists[k].kind = 0;
        empty_clip_list(k);
    }
    // The function has no earlier return, so both flags get back the caller's values; a new exit
    // path would have to restore them too.
    echo_commands = saved_echo;
    secure_mode = saved_secure;
}

// Writes the text without the enclosing parentheses. Unescaped, a lone parenthesis would upset
// where the PostScript string ends, and a backslash would start an escape; a(b comes out as a\(b.
void write_ps_string(FILE* file, const char* name)
{
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '(' || *p == ')')
            fputc('\\', file);
        fputc(*p, file);
    }
}

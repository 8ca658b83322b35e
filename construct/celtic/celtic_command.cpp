// The `celtic` command: building, editing, tracing and copying the Celtic
// grid, and the grid constructor program for the grids built elsewhere.
#include <cstdio>
#include <string>

#include "construct/celtic/celtic.h"
#include "construct/celtic/celtic_handshake.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

namespace {

// Turns one typed line into one action on the grid. cmd_celtic matches the option word against
// celtic_words through find_celtic_word, and a switch hands the numbers behind it to the building,
// editing and tracing functions or stores them in the shared settings. Grid and border sizes pass
// through sizes_from_words first, which fills in what was not typed. The constructor's types go
// another way: run_grid_constructor writes a command as text, has the executor run it, and may
// follow it with a copy command.
enum class CelticWord {
    grid, cgrid, diagram, copy, dual, rotate, translate, scale, sproject, random, auto_,
    show, clear, border, constructor, info, inside, outside, smallest, nonugatories,
};

// Several words may share one CelticWord: the seven grid types all map to constructor, so the
// switch sees one case and the typed word tells the types apart.
struct CelticWordRow {
    const char* word;
    CelticWord what;
    bool any_case;  // the constructor's grid types
};

}  // namespace

// Order picks abbreviations: "bo" is border before box, "i" (any case)
// Image before info, "in" info, "ins" inside.
static constexpr CelticWordRow celtic_words[] = {
    {"grid", CelticWord::grid, false},
    {"cgrid", CelticWord::cgrid, false},
    {"diagram", CelticWord::diagram, false},
    {"copy", CelticWord::copy, false},
    {"dual", CelticWord::dual, false},
    {"rotate", CelticWord::rotate, false},
    {"translate", CelticWord::translate, false},
    {"scale", CelticWord::scale, false},
    {"sproject", CelticWord::sproject, false},
    {"random", CelticWord::random, false},
    {"auto", CelticWord::auto_, false},
    {"show", CelticWord::show, false},
    {"clear", CelticWord::clear, false},
    {"border", CelticWord::border, false},
    {"box", CelticWord::constructor, true},
    {"star", CelticWord::constructor, true},
    {"voxel", CelticWord::constructor, true},
    {"Penrose", CelticWord::constructor, true},
    {"Ammann", CelticWord::constructor, true},
    {"tube", CelticWord::constructor, true},
    {"Image", CelticWord::constructor, true},
    {"info", CelticWord::info, false},
    {"inside", CelticWord::inside, false},
    {"outside", CelticWord::outside, false},
    {"smallest", CelticWord::smallest, false},
    {"nonugatories", CelticWord::nonugatories, false},
};

static const CelticWordRow* find_celtic_word(const char* typed)
{
    // The first row that accepts the abbreviation wins, so a new row placed too early can take
    // over short forms already in use; "s" gives scale because that row stands before star,
    // sproject, show and smallest.
    for (const CelticWordRow& row : celtic_words)
        if (row.any_case ? is_abbrev_nocase(typed, row.word) : is_abbrev(typed, row.word))
            return &row;
    // cmd_celtic reports this as an unknown option and changes nothing.
    return nullptr;
}

// A quote in a word would end its quoted argument early.
static std::string quoted(const char* text)
{
    std::string out = "\"";
    // Each quote becomes one question mark, so a"b goes out as "a?b" and the count of arguments in
    // the built line stays right.
    for (const char* c = text; *c; ++c)
        out += *c == '"' ? '?' : *c;
    return out + "\"";
}

static std::string lower_case(const char* text)
{
    std::string out = text;
    // Converts only A to Z, whatever the locale; other bytes pass unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

// The grid constructor answers with a knot file holding the grid, which its
// load replaces; quiet, since its lines are ours to run.
static void run_grid_constructor(const char* type, const char* image, const double numbers[4])
{
    // The type goes out as it was typed, lower-cased but not expanded: PEN is sent as "pen". Every
    // argument is quoted, so an empty image name still holds its place and the numbers after it do
    // not shift.
    std::string line = "cons CelticGrid " + quoted(std::to_string(CELTIC_HANDSHAKE).c_str()) +
                       " " + quoted(lower_case(type).c_str()) + " " + quoted(image);
    // All four numbers are sent even when fewer were typed; %f writes 0.5 as "0.500000".
    for (int k = 0; k < 4; ++k) {
        char number[64];
        snprintf(number, sizeof number, "%f", numbers[k]);
        line += " " + quoted(number);
    }
    // The caller's setting is put back before the copy below, so only the constructor itself runs
    // quiet.
    int verbose = params.verbose;
    params.verbose = 0;
    execute_command_text(line.c_str());
    params.verbose = verbose;
    // A missing hook counts as a page that is not shown, and the copy then runs.
    if (!celtic_page_shown_hook || !celtic_page_shown_hook())
        execute_command_text("celt copy");
}

// The sizes after the word: none gives fallback x fallback, N gives N x N,
// two or more numbers COLUMNS ROWS.
static void sizes_from_words(const CommandWords& w, int fallback, int* columns, int* rows)
{
    *columns = *rows = fallback;
    // The count includes the option word: "grid 5" has count 2 and gives 5 x 5, "grid 6 3" has
    // count 3 and gives 6 columns and 3 rows. Ranges are not checked here; make_celtic_grid
    // refuses bad sizes.
    if (w.count == 2)
        *columns = *rows = w.ints[1];
    else if (w.count >= 3)
        *columns = w.ints[1], *rows = w.ints[2];
}

// grid|cgrid [N | COLUMNS ROWS [PARAMETER]]: the page's ncols when no size is given.
static void make_grid_from_words(const CommandWords& w, int32_t shape)
{
    int columns, rows;
    sizes_from_words(w, celtic_panel_ncols, &columns, &rows);
    // For cgrid the parameter is the radius of the hole: "cgrid 12 2" takes 4, so its two rings
    // span radius 4 to 8. For a rectangular grid it is stored but moves no corner.
    make_celtic_grid(columns, rows, shape, w.count >= 4 ? w.doubles[3] : 4);
}

// border [N | COLUMNS ROWS [WIDTH [PARAMETER]]]: 12 x 12 and width 2 unless given.
static void make_border_from_words(const CommandWords& w)
{
    int columns, rows;
    sizes_from_words(w, 12, &columns, &rows);
    celtic_border(columns, rows, w.count >= 4 ? w.ints[3] : 2, w.doubles[4]);
}

// celtic WORD [ARGUMENTS]
void cmd_celtic(CommandWords& w)
{
    const char* word1 = w.words[1];
    const CelticWordRow* row = find_celtic_word(word1);
    if (!row) {
        print_error("!unknown option: `%s'", word1);
        return;
    }
    const char* word2 = w.count >= 2 ? w.words[2] : "";
    // The number arrays run one behind the words: ints[1] and doubles[1] belong to words[2]. The
    // names here follow the word, so d2 is the first argument after the option.
    const int i2 = w.ints[1], i4 = w.ints[3];
    const double d2 = w.doubles[1], d3 = w.doubles[2], d4 = w.doubles[3];
    switch (row->what) {
    case CelticWord::grid:
        make_grid_from_words(w, CELTIC_RECT);
        break;
    case CelticWord::cgrid:
        make_grid_from_words(w, CELTIC_CIRC);
        break;
    case CelticWord::diagram:
        celtic_diagram(nullptr, nullptr);
        celtic_redraw_view();
        break;
    case CelticWord::copy:
        celtic_copy_to_link(6);
        break;
    case CelticWord::dual:
        celtic_dual();
        break;
    case CelticWord::rotate:
        celtic_rotate_grid(d2);
        break;
    case CelticWord::translate:
        celtic_translate_grid(d2, d3);
        break;
    case CelticWord::scale: {
        // A missing factor repeats the one before it: "scale 2" gives 2, 2, 2 and "scale 2 3"
        // gives 2, 3, 3.
        double sy = w.count >= 3 ? d3 : d2;
        celtic_scale_grid(d2, sy, w.count >= 4 ? d4 : sy);
        break;
    }
    case CelticWord::sproject:
        celtic_sphere_project(w.count >= 2 ? d2 : 10);
        break;
    case CelticWord::random:
        // The last argument says whether a probability was typed, because the default depends on
        // the word and is chosen in celtic_random.
        celtic_random(word2, d3, w.count >= 3);
        break;
    case CelticWord::auto_:
        celtic_auto_diagram = i2;
        celtic_redraw_panel();
        break;
    case CelticWord::show:
        celtic_show_flags = i2;
        // Both the panel and the view are redrawn after the flags change, whereas auto refreshes
        // the panel alone.
        celtic_redraw_panel();
        celtic_redraw_view();
        break;
    case CelticWord::clear:
        celtic_clear(word2);
        break;
    case CelticWord::border:
        make_border_from_words(w);
        break;
    case CelticWord::constructor: {
        const double numbers[4] = {d2, d3, d4, w.doubles[4]};
        run_grid_constructor(word1, word2, numbers);
        break;
    }
    case CelticWord::info:
        break;
    case CelticWord::inside:
    case CelticWord::outside:
        // All three arguments are required, and with the option word they make a count of 4.
        if (w.count < 4) {
            print_message_text("usage: celtic inside|outside RADMIN RADMAX on|off\n");
            break;
        }
        celtic_inside_outside(row->what == CelticWord::inside, d2, d3, i4);
        break;
    case CelticWord::smallest:
        // Without a number the setting is only reported. A new value is stored without a retrace
        // here.
        if (w.count >= 2)
            celtic_smallest = i2;
        print_message("smallest number of points allowed in any component is %d\n", celtic_smallest);
        break;
    case CelticWord::nonugatories:
        if (w.count >= 2)
            celtic_no_nugatories = i2 != 0;
        // The flag is a negative one: after "nonugatories 1" this prints "no nugatories".
        print_message_text(celtic_no_nugatories ? "no" : "yes");
        print_message_text(" nugatories\n");
        break;
    }
}

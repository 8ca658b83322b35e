// The knot catalogues: entry numbers and their file names, the `knot'
// command, the numbered folders and the special collection.
#include "knot/catalogue.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/commands.h"
#include "knot/listing.h"
#include "knot/load_save.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// clang-format off
const int CatalogTable[CATALOG_COMPONENT_ROWS][CATALOG_CROSSING_COLUMNS] = {
    {1, 0, 0, 1, 1, 2, 3, 7, 21, 49, 165},
    {1, 0, 1, 0, 1, 1, 3, 8, 16, 61,   0},
    {1, 0, 0, 0, 0, 0, 3, 1, 10, 21,   0},
    {1, 0, 0, 0, 0, 0, 0, 0,  3,  1,   0},
    {1, 0, 0, 0, 0, 0, 0, 0,  0,  0,   0},
};
// clang-format on

int catalog_style = 0;

// Files in c3..c8 and d3..d8.
static constexpr int c_catalog_counts[] = {160, 162, 160, 134, 160, 63};
static constexpr int d_catalog_counts[] = {160, 160, 160, 160, 160, 64};

int cd_catalog_count(char family, int crossings)
{
    // This test has to come before the lookup, because the arrays start at crossing number 3: 'c'
    // with 6 reads counts[3], 134.
    if (crossings < CD_CATALOG_FIRST || crossings > CD_CATALOG_LAST)
        return 0;
    const int* counts = family == 'c' ? c_catalog_counts : family == 'd' ? d_catalog_counts : nullptr;
    return counts ? counts[crossings - CD_CATALOG_FIRST] : 0;
}

// ---- entry names ----

int catalog_index_to_name(int n, int* crossings, int* index, int* components, char* name,
                          size_t size)
{
    // Takes each cell's count off n, row by row, until n falls inside a cell; what is left is the
    // index there, from 1. Entry 5 loses 1 each for crossing numbers 0, 3 and 4 and stops at 5
    // with 2 left, giving "5.2"; entry 253 loses the 250 knots, then 1 and 1, and becomes "4.2.1".
    // An n below 1 would match the very first cell, so it goes straight to the message.
    if (n >= 1)
        for (int m = 0; m < CATALOG_COMPONENT_ROWS; ++m)
            for (int c = 0; c < CATALOG_CROSSING_COLUMNS; ++c) {
                int count = CatalogTable[m][c];
                if (n > count) {
                    n -= count;
                    continue;
                }
                char separator = catalog_style ? '_' : '.';
                if (name && size) {
                    if (m == 0)
                        snprintf(name, size, "%d%c%d", c, separator, n);
                    else
                        snprintf(name, size, "%d%c%d%c%d", c, separator, m + 1, separator, n);
                }
                if (crossings)
                    *crossings = c;
                if (index)
                    *index = n;
                if (components)
                    *components = m + 1;
                return 1;
            }
    print_error("!Table doesn't go that far.");
    return 0;
}

int catalog_random_entry(int component_class)
{
    // The upper bound is left out of the draw, so class 2 gives 251 to 342. The bounds repeat the
    // running totals of CatalogTable as literals and must change with it.
    switch (component_class) {
    case 1: return rand_integer(2, 251);
    case 2: return rand_integer(251, 343);
    case 3: return rand_integer(343, 379);
    case 4: return rand_integer(379, 384);
    default: return rand_integer(1, 384);  // never the five-component entry
    }
}

// ---- the numbered catalogues ----

int cd_catalog_file_name(int crossings, const char* family, int count, char* name, size_t size)
{
    if (!family)
        family = "";
    // Zero means the folder letter is still open. A count below 3 says that no family word was
    // given, so whatever family holds is then ignored.
    char chosen = 0;
    if (count < 3 || family[0] == 'a')
        chosen = rand_uniform() < 0.5 ? 'c' : 'd';
    // Drawn before the range test, so only a number the caller gave can fail it.
    if (crossings == 0 || count <= 1)
        crossings = rand_integer(CD_CATALOG_FIRST, CD_CATALOG_LAST + 1);
    if (crossings < CD_CATALOG_FIRST || crossings > CD_CATALOG_LAST) {
        print_error_d("!Bad catalogue number (%d).", crossings);
        return 0;
    }
    if (!chosen)
        chosen = family[0] == 'c' ? 'c' : 'd';
    // Files are numbered from 0: for c6 the count 134 gives 0 to 133, and a name such as
    // "c6/57.k". The steps above leave a valid letter and crossing number, so the range is not
    // empty.
    int file = rand_integer(0, cd_catalog_count(chosen, crossings));
    snprintf(name, size, "%c%d/%d.k", chosen, crossings, file);
    return 1;
}

int load_cd_catalog_knot(int crossings, const char* family, int count)
{
    char name[CATALOG_NAME_SIZE];
    if (!cd_catalog_file_name(crossings, family, count, name, sizeof name))
        return 0;
    return load_link(name, "", 1);
}

// ---- the special collection ----

namespace {

struct SpecialEntry {
    std::string name;
    int counter;  // draws since it was last shown; the collection's size at first
};

}  // namespace

static std::vector<SpecialEntry> special_entries;
// Set by the first load_special_knot whether or not the file opens, so a missing file is not
// looked for again at each call.
static bool special_file_tried = false;

// One line without its newline, of which at most `keep' characters are kept
// (the rest is read and dropped); false at the end of the file.
static bool read_line_start(FILE* file, std::string* line, size_t keep)
{
    line->clear();
    int c;
    bool any = false;
    while ((c = fgetc(file)) != EOF && c != '\n') {
        any = true;
        if (line->size() < keep)
            line->push_back((char)c);
    }
    return c != EOF || any;
}

// The count on the first line: a leading integer, as "%d" reads it.
static long special_count(const std::string& line)
{
    const char* text = line.c_str();
    char* end = nullptr;
    errno = 0;
    long k = strtol(text, &end, 10);
    // No digits, or a number too large for long, give -1, which the caller's range test refuses
    // along with 0 and negative counts. Text after the number is ignored.
    if (end == text || errno == ERANGE)
        return -1;
    return k;
}

int read_special_collection(FILE* file)
{
    // The old collection goes first and the new one is built aside in `read', so a refused file
    // leaves the collection empty, not half filled.
    special_entries.clear();
    std::string line;
    long k = read_line_start(file, &line, 64) ? special_count(line) : -1;
    if (k < 1 || k > SPECIAL_ENTRIES_LIMIT) {
        print_error("!bad number of entries in `SpecialKnots.txt'");
        return 0;
    }
    int total = (int)k;
    print_message("\n\n\n **** Quorvane `special collection' opened with %d knots.\n\n", total);
    std::vector<SpecialEntry> read;
    char name[SPECIAL_NAME_LIMIT + 2];
    for (int i = 0; i < total; ++i) {
        // One character past the limit tells a name that is too long.
        if (!read_line_start(file, &line, SPECIAL_NAME_LIMIT + 1)) {
            print_error("!Too few entries in file.");
            return 0;
        }
        memcpy(name, line.data(), line.size());
        name[line.size()] = '\0';
        cut_at_control_chars(name);
        if (strlen(name) > (size_t)SPECIAL_NAME_LIMIT) {
            // A longer name would have run into the next entry: drop it whole.
            print_error("!entry %d of `SpecialKnots.txt' is too long, left out", i + 1);
            continue;
        }
        read.push_back({name, 0});
    }
    // Set only now, because dropped names make the collection smaller than the file's count.
    // Starting at the full size puts every entry above the threshold in choose_special_entry, so
    // all can be drawn at first.
    for (SpecialEntry& entry : read)
        entry.counter = (int)read.size();
    if (params.Debug)
        for (size_t i = 0; i < read.size(); ++i)
            print_message("%d %s %d\n", (int)i, read[i].name.c_str(), read[i].counter);
    special_entries.swap(read);
    return special_collection_size();
}

int special_collection_size()
{
    return (int)special_entries.size();
}

const char* special_collection_entry(int i)
{
    return i >= 0 && i < special_collection_size() ? special_entries[i].name.c_str() : nullptr;
}

int special_collection_counter(int i)
{
    return i >= 0 && i < special_collection_size() ? special_entries[i].counter : -1;
}

int choose_special_entry()
{
    int k = special_collection_size();
    if (k == 0)
        return -1;
    // Counters below 3k/4 belong to the entries of the last draws, at most
    // 3k/4 of them, so an eligible entry always exists.
    int threshold = 3 * k / 4;
    int chosen;
    // With 8 entries the threshold is 6: an entry just shown has counter 0 and is left out of the
    // next 6 draws. With a single entry the threshold is 0, so it can repeat.
    do
        chosen = rand_integer(0, k);
    while (special_entries[chosen].counter < threshold);
    // The chosen entry is raised too, so the reset to 0 must come after this loop. Counters stop
    // at INT_MAX to avoid signed overflow.
    for (SpecialEntry& entry : special_entries)
        if (entry.counter < INT_MAX)
            ++entry.counter;
    special_entries[chosen].counter = 0;
    return chosen;
}

void load_special_knot()
{
    if (!special_file_tried) {
        special_file_tried = true;
        FILE* file = nullptr;
        if (!open_in_path_quietly("SpecialKnots.txt", "r", &file))
            return;
        read_special_collection(file);
        fclose(file);
    }
    int chosen = choose_special_entry();
    if (chosen < 0)
        return;
    // The load may run command lines; the name must outlive them.
    std::string name = special_entries[chosen].name;
    load_link(name.c_str(), "", 1);
}

void forget_special_collection()
{
    special_entries.clear();
    special_file_tried = false;
}

// ---- the knot command ----

// The "catalog" option: choose or show the naming.
static void set_catalog_style(const char* option, int count)
{
    // Without a style word the naming is only shown; an unknown word leaves it as it was, and the
    // current one is still printed.
    if (count >= 2) {
        if (is_abbrev_nocase(option, "welkII") || is_abbrev_nocase(option, "writhe"))
            catalog_style = 1;
        else if (is_abbrev_nocase(option, "QV") || is_abbrev_nocase(option, "Quorvane"))
            catalog_style = 0;
        else
            print_message_text("unknown option, choose from: writhe Quorvane\n");
    }
    print_message_text("knot catalog is currently ");
    print_message_text(catalog_style ? "writhe\n" : "Quorvane\n");
}

void knot_command(const char* first, int first_int, const char* second, int second_int,
                  const char* third, int count)
{
    if (!first)
        first = "";
    if (!third)
        third = "";
    if (is_abbrev(first, "special")) {
        load_special_knot();
        return;
    }
    int entry;
    bool labelled = false;
    // The range holds 99 numbers, 29 of them below 30: a knot about 29 times in 100, otherwise a
    // two-component link.
    if (is_abbrev(first, "vary"))
        entry = catalog_random_entry(rand_integer(1, 100) < 30 ? 1 : 2);
    else if (is_abbrev(first, "catalog") || is_abbrev(first, "catalogue")) {
        set_catalog_style(second ? second : "", count);
        return;
    } else if (is_abbrev(first, "number"))
        entry = second_int;
    else if (is_abbrev(first, "name")) {
        entry = second_int;
        labelled = true;
    } else
        entry = catalog_random_entry(first_int);

    if (is_abbrev(first, "cdknot")) {
        load_cd_catalog_knot(second_int, third, count);
        return;
    }
    int crossings, index, components;
    char name[CATALOG_NAME_SIZE];
    if (!catalog_index_to_name(entry, &crossings, &index, &components, name, sizeof name))
        return;
    if (params.verbose)
        print_message("%4d: ", entry);
    std::string file = name;
    // The folder counts only with exactly three argument words and more than one character: `knot
    // number 5 links' loads "links/5.2" in the default naming.
    if (count == 3 && strlen(third) > 1)
        file = std::string(third) + "/" + name;
    load_link(file.c_str(), "", 1);
    if (labelled) {
        // The numbers go in the order they have in the entry's name, followed by how many there
        // are: 5, 2 for "5.2" and 4, 2, 1 for "4.2.1". A knot fills the third place with 0.
        if (components == 1)
            set_knot_name_numbers(crossings, index, 0, 2);
        else
            set_knot_name_numbers(crossings, components, index, 3);
    }
}

void select_catalog_knot(const char* word, int number, const char* folder, int count)
{
    // The second integer is fixed at 0, so `number' and `name' would ask for entry 0 and end in
    // the table's message; number serves as the component class.
    knot_command(word, number, "", 0, folder, count);
}

// knot [special | vary | catalog [STYLE] | number N [FOLDER] | name N [FOLDER]
//       | CLASS | cdknot [C [FAMILY]]]
void cmd_knot(CommandWords& w)
{
    // The integers run one behind the words: ints[0] belongs to words[1].
    knot_command(w.words[1], w.ints[0], w.words[2], w.ints[1], w.words[3], w.count);
}

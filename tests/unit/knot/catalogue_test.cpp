// The knot catalogues: entry names in both namings against the knot tables,
// the random draws of each component class and of `vary', the numbered
// folders' file names, the special collection's reader and its recency rule,
// the shipped collection, and the label and folder forms of `knot'.
#include "knot/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/knot_diagrams.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"

#include "knot/arena.h"
#include "knot/listing.h"
#include "knot/memory.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"

namespace {

// The catalogue works through program-wide state: the naming style, the special collection, the
// parameters, the random generator and the link itself, which the fixture puts into a known
// condition before each test. Tests of names and readers compare exact text caught by printed_by;
// tests of random draws repeat them often enough to see the whole range. Where one loop expects
// the same complaint again, forget_previous_complaint is called between the cases.
class CatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        params.verbose = 0;
        init_knot_arena();
        memory_clear();
        nbeads = ncomps = 0;
        set_link_name(nullptr);
        knot_name_label = 0;
        catalog_style = 0;
        forget_special_collection();
        // A fixed state makes the random tests see the same draws on each run, so their limits
        // cannot fail by chance from one run to the next.
        set_rand_state(12345);
        forget_previous_complaint();
    }

    void TearDown() override
    {
        catalog_style = 0;
        forget_special_collection();
        memory_clear();
        nbeads = ncomps = 0;
        set_link_name(nullptr);
        knot_name_label = 0;
        set_parameter_defaults();
    }
};

// A null pointer stands for a value the caller doesn't want. A refused number gives "-", which is
// no entry's name.
std::string entry_name(int n)
{
    char name[CATALOG_NAME_SIZE] = "";
    return catalog_index_to_name(n, nullptr, nullptr, nullptr, name, sizeof name) ? name : "-";
}

TEST_F(CatalogueTest, EntriesAreNamedByCrossingsComponentsAndIndexInBothNamings)
{
    struct Case {
        int entry;
        int style;
        const char* name;
        int crossings, index, components;
    };
    // Entry 1 is the unknot; knots run to 250, then come links of two components from 251, three
    // from 343, four from 379 and five at 384. A knot's name is crossings and index, a link's has
    // the component count between them: 4.2.1 is the first link with 4 crossings and 2 components.
    // Style 1 puts underscores for the dots.
    const Case cases[] = {
        {1, 0, "0.1", 0, 1, 1},       {2, 0, "3.1", 3, 1, 1},       {3, 0, "4.1", 4, 1, 1},
        {5, 0, "5.2", 5, 2, 1},       {86, 0, "10.1", 10, 1, 1},    {250, 0, "10.165", 10, 165, 1},
        {251, 0, "0.2.1", 0, 1, 2},   {252, 0, "2.2.1", 2, 1, 2},   {253, 0, "4.2.1", 4, 1, 2},
        {342, 0, "9.2.61", 9, 61, 2}, {343, 0, "0.3.1", 0, 1, 3},   {378, 0, "9.3.21", 9, 21, 3},
        {379, 0, "0.4.1", 0, 1, 4},   {383, 0, "9.4.1", 9, 1, 4},   {384, 0, "0.5.1", 0, 1, 5},
        {2, 1, "3_1", 3, 1, 1},       {250, 1, "10_165", 10, 165, 1}, {253, 1, "4_2_1", 4, 1, 2},
        {384, 1, "0_5_1", 0, 1, 5},
    };
    for (const Case& c : cases) {
        catalog_style = c.style;
        // No entry has -1 in these places, so a value that was not filled in shows up.
        int crossings = -1, index = -1, components = -1;
        char name[CATALOG_NAME_SIZE] = "";
        EXPECT_EQ(catalog_index_to_name(c.entry, &crossings, &index, &components, name, sizeof name),
                  1);
        EXPECT_STREQ(name, c.name) << "entry " << c.entry;
        EXPECT_EQ(crossings, c.crossings) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(components, c.components) << c.name;
    }
}

TEST_F(CatalogueTest, NumbersOutsideTheTableAreRefused)
{
    // 385 is the first number past the table and 0 the last one before it.
    for (int entry : {385, 0, -1, 1000000}) {
        char name[CATALOG_NAME_SIZE] = "untouched";
        std::string out = printed_by(
            [&] { EXPECT_EQ(catalog_index_to_name(entry, nullptr, nullptr, nullptr, name, sizeof name), 0); });
        EXPECT_EQ(out, " *** Table doesn't go that far.\n") << entry;
        EXPECT_STREQ(name, "untouched");
        forget_previous_complaint();
    }
}

// Every entry but the unknot and the unlinks is a row of the knot table with
// the same component count, and no row is missing.
TEST_F(CatalogueTest, TheEntriesAreTheRowsOfTheKnotTable)
{
    std::set<std::pair<std::string, int>> entries;
    int unlinks = 0;
    for (int n = 1; n <= CATALOG_ENTRIES; ++n) {
        int crossings = 0, components = 0;
        char name[CATALOG_NAME_SIZE];
        ASSERT_EQ(catalog_index_to_name(n, &crossings, nullptr, &components, name, sizeof name), 1);
        if (crossings == 0) {
            // The entries without crossings must come in order of their component count, 1 to 5.
            // They have no row in the knot table and are kept out of the set.
            EXPECT_EQ(components, ++unlinks) << name;
            continue;
        }
        // insert reports false for a pair already present, so two entries with the same name and
        // component count fail here.
        EXPECT_TRUE(entries.insert({name, components}).second) << name;
    }
    EXPECT_EQ(unlinks, 5);
    std::set<std::pair<std::string, int>> rows;
    for (const TableKnot& k : table_planar_diagrams(10))
        rows.insert({k.name, k.components});
    // 384 entries less the 5 without crossings. The fixed count keeps two equally short sets from
    // passing the comparison below.
    EXPECT_EQ(rows.size(), 379u);
    EXPECT_EQ(entries, rows);
}

TEST_F(CatalogueTest, EachComponentClassDrawsItsOwnEntries)
{
    struct Case {
        int component_class, low, high;
    };
    // Class 1 starts at 2, so the unknot is not drawn, while class 2 does include the unlink at
    // 251. Classes 5, 0 and -3 draw from 1 to 383.
    const Case cases[] = {{1, 2, 250}, {2, 251, 342}, {3, 343, 378}, {4, 379, 383},
                          {5, 1, 383}, {0, 1, 383},   {-3, 1, 383}};
    for (const Case& c : cases) {
        int lowest = 1000, highest = -1;
        // The widest range has 383 values, which gives each about 52 draws on average, so both
        // ends turn up.
        for (int i = 0; i < 20000; ++i) {
            int n = catalog_random_entry(c.component_class);
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
        }
        EXPECT_EQ(lowest, c.low) << "class " << c.component_class;
        EXPECT_EQ(highest, c.high) << "class " << c.component_class;
    }
}

// The entry numbers `knot' prints with `verbose' (each load fails: the files
// are not there).
std::vector<int> drawn_entries(const char* word, int first_int, int times)
{
    // With `verbose` on, each load prints its entry number in front of a colon, and that is the
    // only trace of the draw.
    params.verbose = 1;
    std::string out = printed_by([&] {
        for (int i = 0; i < times; ++i)
            knot_command(word, first_int, "", 0, "", 1);
    });
    params.verbose = 0;
    std::vector<int> numbers;
    // Looks for each ": ", goes back to the start of its line and reads the number there; a first
    // line has no newline before it and starts at 0. A line with a second ": " would be counted
    // twice, which the caller's check of the size would show.
    for (size_t at = out.find(": "); at != std::string::npos; at = out.find(": ", at + 2)) {
        size_t start = out.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        numbers.push_back(atoi(out.c_str() + start));
    }
    return numbers;
}

TEST_F(CatalogueTest, VaryDrawsAKnotAboutThreeTimesInTenElseATwoComponentLink)
{
    params.memolast = 0;
    std::vector<int> numbers = drawn_entries("vary", 0, 3000);
    ASSERT_EQ(numbers.size(), 3000u);
    int knots = 0;
    for (int n : numbers) {
        EXPECT_TRUE(n >= 2 && n <= 342) << n;
        // The comparison adds 1 for a knot, as entries up to 250 have one component.
        knots += n <= 250;
    }
    // The expected share is about 0.293. For 3000 draws the standard deviation is about 0.008, so
    // 0.04 leaves nearly five of them on either side.
    EXPECT_NEAR(knots / 3000.0, 29.0 / 99.0, 0.04);
}

TEST_F(CatalogueTest, NumberedFolderFilesLieInTheirFolders)
{
    struct Case {
        int crossings;
        const char* family;
        int count;
        std::set<std::string> folders;  // every one drawn, no other
    };
    // The count says how many words were given: at 3 both crossings and family are used, at 2 only
    // the crossings, at 1 neither. Crossings of 0 mean any from 3 to 8. Only a small c picks the c
    // folders; C and x go to d, and `all` takes both.
    const Case cases[] = {
        {5, "c", 3, {"c5"}},
        {5, "d", 3, {"d5"}},
        {7, "x", 3, {"d7"}},
        {7, "C", 3, {"d7"}},
        {7, "all", 3, {"c7", "d7"}},
        {7, "c", 2, {"c7", "d7"}},
        {0, "c", 3, {"c3", "c4", "c5", "c6", "c7", "c8"}},
        {7, "", 1, {"c3", "c4", "c5", "c6", "c7", "c8", "d3", "d4", "d5", "d6", "d7", "d8"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> folders;
        std::map<std::string, std::pair<int, int>> range;
        // The last case spreads over 839 + 864 = 1703 files, so 20000 draws average nearly 12 a
        // file, enough to meet the first and last of each folder.
        for (int i = 0; i < 20000; ++i) {
            char name[CATALOG_NAME_SIZE];
            ASSERT_EQ(cd_catalog_file_name(c.crossings, c.family, c.count, name, sizeof name), 1);
            std::string text = name;
            size_t slash = text.find('/');
            ASSERT_NE(slash, std::string::npos);
            ASSERT_TRUE(has_suffix(".k", name)) << name;
            std::string folder = text.substr(0, slash);
            // atoi stops at the dot, so c7/12.k gives 12.
            int file = atoi(text.c_str() + slash + 1);
            folders.insert(folder);
            // A folder's first file sets both ends of its range; for a known folder try_emplace
            // changes nothing and returns the range in place.
            auto [at, fresh] = range.try_emplace(folder, file, file);
            at->second.first = std::min(at->second.first, file);
            at->second.second = std::max(at->second.second, file);
        }
        EXPECT_EQ(folders, c.folders) << c.crossings << " " << c.family << " " << c.count;
        for (const auto& [folder, files] : range) {
            EXPECT_EQ(files.first, 0) << folder;
            // Files are numbered from 0, so the last is one less than the folder's count. The
            // folder's name supplies both arguments: c7 gives 'c' and 7.
            EXPECT_EQ(files.second, cd_catalog_count(folder[0], folder[1] - '0') - 1) << folder;
        }
    }
    const int c_counts[] = {160, 162, 160, 134, 160, 63}, d_counts[] = {160, 160, 160, 160, 160, 64};
    for (int crossings = 3; crossings <= 8; ++crossings) {
        EXPECT_EQ(cd_catalog_count('c', crossings), c_counts[crossings - 3]);
        EXPECT_EQ(cd_catalog_count('d', crossings), d_counts[crossings - 3]);
    }
}

TEST_F(CatalogueTest, NumberedFoldersRefuseOtherCrossingNumbers)
{
    // 2 and 9 lie just outside the folders' 3 to 8. Zero is not among them, as it stands for any
    // crossing number.
    for (int crossings : {9, 2, -1, 100}) {
        char name[CATALOG_NAME_SIZE] = "untouched";
        std::string out = printed_by(
            [&] { EXPECT_EQ(cd_catalog_file_name(crossings, "c", 3, name, sizeof name), 0); });
        EXPECT_EQ(out, " *** Bad catalogue number (" + std::to_string(crossings) + ").\n");
        EXPECT_STREQ(name, "untouched");
        forget_previous_complaint();
    }
}

// ---- the special collection ----

struct Reading {
    int size;
    std::string printed;
};

// Lets the reader work on a string as if it were a file. The stream is opened for reading only, so
// the text is not changed in spite of the cast.
Reading read_collection(const std::string& text)
{
    Reading r;
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!file)
        file = fopen("/dev/null", "r");  // fmemopen refuses no bytes
    r.printed = printed_by([&] { r.size = read_special_collection(file); });
    fclose(file);
    forget_previous_complaint();
    return r;
}

const char* const opened_three = "\n\n\n **** Quorvane `special collection' opened with 3 knots.\n\n";

TEST_F(CatalogueTest, TheSpecialCollectionReaderTakesACountAndOneNameALine)
{
    // Exactly as long as a name may be; one more character makes the entry too long.
    std::string long_name(SPECIAL_NAME_LIMIT, 'k');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::string printed;
    };
    // The opening line prints the count from the file before the names are read, so it says 3 even
    // when one is then left out. A line is cut at a tab or carriage return before its length is
    // judged, so the long text after "a" and a tab does no harm. Too few lines empty the whole
    // collection, while one name that is too long only closes the gap.
    const Case cases[] = {
        {"plain", "3\n3.1\n4.1\n5.2.1\n", {"3.1", "4.1", "5.2.1"}, opened_three},
        {"more lines than the count", "2\na\nb\nc\n", {"a", "b"},
         "\n\n\n **** Quorvane `special collection' opened with 2 knots.\n\n"},
        {"text after the count, no final newline", "3 knots\na\nb\nc", {"a", "b", "c"}, opened_three},
        {"carriage returns and tabs cut", "3\r\na.k\r\nb.k\tnote\n c \n", {"a.k", "b.k", " c "},
         opened_three},
        {"empty lines are names", "3\n\na\n\n", {"", "a", ""}, opened_three},
        {"the longest name", "1\n" + long_name + "\n", {long_name},
         "\n\n\n **** Quorvane `special collection' opened with 1 knots.\n\n"},
        {"a long line cut within the limit", "1\na\t" + long_name + "\n", {"a"},
         "\n\n\n **** Quorvane `special collection' opened with 1 knots.\n\n"},
        {"a longer name is left out", "3\na\n" + long_name + "k\nc\n", {"a", "c"},
         std::string(opened_three) + " *** entry 2 of `SpecialKnots.txt' is too long, left out\n"},
        {"too few lines", "3\na\nb\n", {},
         std::string(opened_three) + " *** Too few entries in file.\n"},
        {"no entries", "", {}, " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"zero", "0\n", {}, " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"negative", "-4\na\n", {}, " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"no number", "knots\na\n", {}, " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"past the limit", "100001\na\n", {}, " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"past an int", "99999999999999999999\na\n", {},
         " *** bad number of entries in `SpecialKnots.txt'\n"},
        {"the limit itself", "100000\na\n", {},
         "\n\n\n **** Quorvane `special collection' opened with 100000 knots.\n\n"
         " *** Too few entries in file.\n"},
    };
    for (const Case& c : cases) {
        Reading r = read_collection(c.text);
        EXPECT_EQ(r.printed, c.printed) << c.what;
        ASSERT_EQ(r.size, (int)c.names.size()) << c.what;
        ASSERT_EQ(special_collection_size(), r.size) << c.what;
        for (int i = 0; i < r.size; ++i) {
            EXPECT_EQ(special_collection_entry(i), c.names[i]) << c.what;
            // Each counter starts at the number of entries kept, 2 and not 3 where one was left
            // out. That is high enough for any entry to be drawn first.
            EXPECT_EQ(special_collection_counter(i), r.size) << c.what;
        }
        // An empty collection has nothing to choose and answers -1.
        int chosen = choose_special_entry();
        if (r.size)
            EXPECT_TRUE(chosen >= 0 && chosen < r.size) << c.what;
        else
            EXPECT_EQ(chosen, -1) << c.what;
    }
}

TEST_F(CatalogueTest, DebugListsEachEntryWithItsCounter)
{
    params.Debug = 1;
    Reading r = read_collection("2\n3.1\n4.1\n");
    params.Debug = 0;
    // Each line has the index, the name and the counter, which is still the size 2 as nothing was
    // drawn.
    EXPECT_EQ(r.printed, "\n\n\n **** Quorvane `special collection' opened with 2 knots.\n\n"
                         "0 3.1 2\n1 4.1 2\n");
}

// An entry is shown again only after at least 3K/4 other draws, and every
// entry comes round.
TEST_F(CatalogueTest, SpecialEntriesShownRecentlyWaitAQuarterOfTheCollection)
{
    // The small sizes test the rounding of 3K/4: it gives 0 for 1, so a single entry may follow
    // itself, and 1 for 2, so two entries take turns.
    for (int k : {1, 2, 3, 4, 7, 20, 101}) {
        std::string text = std::to_string(k) + "\n";
        for (int i = 0; i < k; ++i)
            text += "knot" + std::to_string(i) + "\n";
        ASSERT_EQ(read_collection(text).size, k);
        std::vector<int> last_shown(k, -1);
        std::vector<int> shown(k, 0);
        // The test's own copy of the counters, checked against the program's after each draw.
        std::vector<int> counters(k, k);
        for (int draw = 0; draw < 50 * k; ++draw) {
            int chosen = choose_special_entry();
            ASSERT_TRUE(chosen >= 0 && chosen < k);
            if (last_shown[chosen] >= 0) {
                // With 7 entries 3K/4 rounds down to 5, so an entry shown at draw 10 may come
                // again at draw 16 at the earliest.
                EXPECT_GE(draw - last_shown[chosen], 3 * k / 4 + 1) << "collection of " << k;
            }
            last_shown[chosen] = draw;
            ++shown[chosen];
            // All counters go up first and the chosen one is then set to 0. The other way round it
            // would stand at 1 right after its draw.
            for (int& counter : counters)
                ++counter;
            counters[chosen] = 0;
            for (int i = 0; i < k; ++i)
                ASSERT_EQ(special_collection_counter(i), counters[i]) << "collection of " << k;
        }
        for (int i = 0; i < k; ++i)
            EXPECT_GT(shown[i], 0) << "entry " << i << " of " << k;
    }
}

// The shipped collection names entries of the standard catalogue, in its
// own naming.
TEST_F(CatalogueTest, TheShippedCollectionNamesCatalogueEntries)
{
    std::set<std::string> catalogue;
    // The fixture has set style 0, so these are the names with dots, which the collection has to
    // use.
    for (int n = 1; n <= CATALOG_ENTRIES; ++n)
        catalogue.insert(entry_name(n));
    FILE* file = fopen(QV_SOURCE_TREE "/resources/special/SpecialKnots.txt", "r");
    ASSERT_NE(file, nullptr);
    std::string printed = printed_by([&] { read_special_collection(file); });
    fclose(file);
    int k = special_collection_size();
    EXPECT_GE(k, 24);
    // The exact text also shows that no entry was left out and that the file has as many lines as
    // it promises.
    EXPECT_EQ(printed, "\n\n\n **** Quorvane `special collection' opened with " +
                           std::to_string(k) + " knots.\n\n");
    std::set<std::string> names;
    for (int i = 0; i < k; ++i) {
        EXPECT_TRUE(catalogue.count(special_collection_entry(i))) << special_collection_entry(i);
        EXPECT_TRUE(names.insert(special_collection_entry(i)).second) << special_collection_entry(i);
    }
}

// ---- loading ----

class CatalogueLoadTest : public CatalogueTest {
protected:
    TestFolder folder;

    // A square named after the file it is saved as.
    void write_entry(const std::string& name, double size)
    {
        std::string s = std::to_string(size);
        folder.write(name, s + " 0 0\n0 " + s + " 0\n-" + s + " 0 0\n0 -" + s + " 0\n");
    }
};

TEST_F(CatalogueLoadTest, NameLabelsTheEntryAndAFolderWordPrefixesItsName)
{
    ASSERT_FALSE(folder.path().empty());
    // The sizes differ so that each file is recognisable. The last one is the same entry as the
    // first under style 1.
    write_entry("3.1", 1);
    write_entry("4.2.1", 2);
    write_entry("3_1", 3);
    struct Case {
        const char* first;
        int entry;
        int style;
        double size;  // of the square loaded, 0 for none
        int label, number, superscript, subscript;
    };
    // A first word beginning with na sets the label, n or number only loads. The number shown is
    // the crossings, the superscript the components (0 for a knot) and the subscript the index:
    // 4.2.1 gives 4, 2 and 1. Entry 252 has no file here, yet its label is set; 385 is refused
    // before that.
    const Case cases[] = {
        {"name", 2, 0, 1, 1, 3, 0, 1},   {"na", 253, 0, 2, 1, 4, 2, 1},
        {"number", 2, 0, 1, 0, 0, 0, 0}, {"n", 253, 0, 2, 0, 0, 0, 0},
        {"name", 2, 1, 3, 1, 3, 0, 1},   {"name", 252, 0, 0, 1, 2, 2, 1},
        {"name", 385, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        catalog_style = c.style;
        params.nmnum = params.nmsb = params.nmsp = 0;
        knot_name_label = 0;
        // No link is left from the case before, so ncomps stays 0 when a load fails.
        nbeads = ncomps = 0;
        printed_by([&] { knot_command(c.first, 0, "", c.entry, folder.path().c_str(), 3); });
        forget_previous_complaint();
        std::string what = std::string(c.first) + " " + std::to_string(c.entry);
        if (c.size > 0) {
            ASSERT_EQ(ncomps, 1) << what;
            EXPECT_DOUBLE_EQ(beads[0].x, c.size) << what;
        } else
            EXPECT_EQ(ncomps, 0) << what;
        EXPECT_EQ(knot_name_label, c.label) << what;
        EXPECT_EQ(params.nmnum, c.number) << what;
        EXPECT_EQ(params.nmsp, c.superscript) << what;
        EXPECT_EQ(params.nmsb, c.subscript) << what;
    }
}

TEST_F(CatalogueLoadTest, TheCatalogOptionShowsAndChoosesTheNaming)
{
    struct Case {
        const char* option;
        int count;
        int style_before, style_after;
        const char* printed;
    };
    // A count of 1 means that no option was given, and the naming is only shown. Options may be
    // shortened and their case doesn't matter; WELK is still taken for writhe, while qvx fits
    // neither name, so the style stays and is printed after the complaint.
    const Case cases[] = {
        {"", 1, 0, 0, "knot catalog is currently Quorvane\n"},
        {"", 1, 1, 1, "knot catalog is currently writhe\n"},
        {"writhe", 2, 0, 1, "knot catalog is currently writhe\n"},
        {"w", 2, 0, 1, "knot catalog is currently writhe\n"},
        {"WELK", 2, 0, 1, "knot catalog is currently writhe\n"},
        {"q", 2, 1, 0, "knot catalog is currently Quorvane\n"},
        {"quorVANE", 2, 1, 0, "knot catalog is currently Quorvane\n"},
        {"qvx", 2, 1, 1,
         "unknown option, choose from: writhe Quorvane\nknot catalog is currently writhe\n"},
    };
    // Each spelling of the word has to behave alike, down to the single letter c.
    for (const char* word : {"catalog", "catalogue", "c", "cat"})
        for (const Case& c : cases) {
            catalog_style = c.style_before;
            nbeads = ncomps = 0;
            std::string out = printed_by([&] { knot_command(word, 0, c.option, 0, "", c.count); });
            EXPECT_EQ(out, c.printed) << word << " " << c.option;
            EXPECT_EQ(catalog_style, c.style_after) << word << " " << c.option;
            // Showing or choosing the naming loads no link.
            EXPECT_EQ(ncomps, 0);
        }
}

}  // namespace

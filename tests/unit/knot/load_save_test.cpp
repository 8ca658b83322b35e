// Loading and saving: the user conversions of coordinates and save names,
// how a text file's first line is read, text and VECT files turned into
// components (and refused before anything is stored), the arena's limits,
// the name forms of load, what a failed load leaves, the save keywords and
// saves that leave the old file when they fail.
#include "knot/load_save.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "knot/text_formats.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "ui/console.h"

namespace {

// Links, memory, parameters and remembered file names are globals shared by the whole process, so
// SetUp builds the same start for each test: no beads, no components, an empty memory, default
// parameters. The folder is a member, so each test gets its own and can count the files in it.
class LoadSaveTest : public testing::Test {
protected:
    TestFolder folder;

    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        // The defaults go in before verbose is cleared. The other way round they could overwrite
        // the 0, and cases that expect no output depend on it.
        set_parameter_defaults();
        params.verbose = 0;
        init_knot_arena();
        memory_clear();
        nbeads = ncomps = 0;
        set_string(&link_name, nullptr);
        // A name that exists but is no regular file. A load of "*" that falls back on it is
        // refused with a message instead of picking up a file of an earlier test.
        set_string(&last_loaded_file, "/dev/null");
        set_string(&last_saved_file, nullptr);
        // A fatal failure inside SetUp makes the framework skip the test body, so without a folder
        // no test goes on to write to a path built from an empty name.
        ASSERT_FALSE(folder.path().empty());
    }

    // Puts the globals back so that settings made by a test, such as params.sformat or a cyl_rad
    // read from a file, don't reach the next one.
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
        set_string(&link_name, nullptr);
        set_parameter_defaults();
    }

    std::string path(const std::string& name) const { return folder.path(name); }
    std::string write(const std::string& name, const std::string& text) const
    {
        return folder.write(name, text);
    }
    // Used to count what lies in the folder: after a save the size must be 1, since a second entry
    // would be a temporary file left behind.
    std::vector<std::string> entries() const { return folder.names(); }
};

std::string contents(const std::string& file)
{
    return read_file(file);
}

// The result of reading text through the text reader on a memory file.
int read_text(const std::string& text)
{
    // The size is passed on its own, so NUL bytes inside the text reach the reader. Mode "rb"
    // never writes to the buffer, which is what makes the const_cast acceptable. The empty-text
    // case passes a size of 0 and needs a C library that opens such a buffer.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // The cases expect 0 or 1 from the reader, so -1 keeps a stream that could not be opened from
    // passing as a refusal.
    if (!file)
        return -1;
    int result = read_text_coordinates(file);
    fclose(file);
    return result;
}

// Fills beads 0 to 3 with the unit square at height z as one closed component, and callers pick z
// to tell this link from a loaded one. Radius and colour are left as they were. The counts and the
// range must be set before relink_components, which takes no arguments and has just these globals
// to work from.
void make_square(double z = 0)
{
    nbeads = ncomps = 0;
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        beads[i] = Vector{xy[i][0], xy[i][1], z};
    comps[0].first = 0;
    comps[0].last = 3;
    comps[0].closed = 1;
    nbeads = 4;
    ncomps = 1;
    relink_components();
}

// Gives one letter per component in order, so "coc" means closed, open, closed. A single string
// comparison then checks the number of components as well as their kinds.
std::string closed_flags()
{
    std::string flags;
    for (int c = 0; c < ncomps; ++c)
        flags += comps[c].closed ? 'c' : 'o';
    return flags;
}

// ---- user conversions ----

TEST(UserConversionTest, OnlyTheOneConversionOfItsKindIsAccepted)
{
    // With floating set, a conversion of the e, f or g family is wanted, and otherwise d or i.
    // With required set, text without a conversion is refused: "plain" passes as a save name but
    // not as a coordinate format.
    struct Case {
        const char* text;
        bool floating;
        bool required;
        bool ok;
        const char* before;
        const char* conversion;
        const char* after;
    };
    // The accepted text ends up as a printf format with one argument, so whatever would take a
    // second argument ("%f%f", "%*f"), another type ("%lf", "%ld") or write through a pointer
    // ("%n") must be refused. Two digits of width or precision pass and three don't, a repeated
    // flag is refused, and "#" is refused for integers. A doubled percent is plain text: "50%% %g"
    // splits into "50% " and "%g", while "50%%" alone has no conversion.
    const Case cases[] = {
        {"%.15g", true, true, true, "", "%.15g", ""},
        {"[%+8.3f]", true, true, true, "[", "%+8.3f", "]"},
        {"%e", true, true, true, "", "%e", ""},
        {"%#G", true, true, true, "", "%#G", ""},
        {"50%% %g", true, true, true, "50% ", "%g", ""},
        {"%- 0F", true, true, true, "", "%- 0F", ""},
        {"%a", true, true, false, "", "", ""},
        {"%d", true, true, false, "", "", ""},
        {"%s", true, true, false, "", "", ""},
        {"%n", true, true, false, "", "", ""},
        {"%f%f", true, true, false, "", "", ""},
        {"%", true, true, false, "", "", ""},
        {"%.123f", true, true, false, "", "", ""},
        {"%123f", true, true, false, "", "", ""},
        {"%--f", true, true, false, "", "", ""},
        {"%*f", true, true, false, "", "", ""},
        {"%lf", true, true, false, "", "", ""},
        {"50%%", true, true, false, "", "", ""},
        {"%d.k", false, false, true, "", "%d", ".k"},
        {"knot%03d.txt", false, false, true, "knot", "%03d", ".txt"},
        {"%i", false, false, true, "", "%i", ""},
        {"%5.2d", false, false, true, "", "%5.2d", ""},
        {"plain", false, false, true, "plain", "", ""},
        {"plain", false, true, false, "", "", ""},
        {"%#d", false, false, false, "", "", ""},
        {"%u", false, false, false, "", "", ""},
        {"%x", false, false, false, "", "", ""},
        {"%ld", false, false, false, "", "", ""},
        {"%d%d", false, false, false, "", "", ""},
        {"%f", false, false, false, "", "", ""},
        {"%s", false, false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The marker shows that a refusal leaves the caller's structure alone. Had it begun empty,
        // a refusal that cleared the field would look the same.
        UserConversion u{"untouched", "", ""};
        EXPECT_EQ(split_user_conversion(c.text, c.floating, c.required, &u), c.ok);
        if (c.ok) {
            EXPECT_EQ(u.before, c.before);
            EXPECT_EQ(u.conversion, c.conversion);
            EXPECT_EQ(u.after, c.after);
        } else
            EXPECT_EQ(u.before, "untouched");
    }
}

TEST(UserConversionTest, SaveNamePatternsFillInTheIndex)
{
    struct Case {
        const char* pattern;
        int value;
        bool ok;
        const char* name;
    };
    // The index goes through the whole conversion, flags and width included: "%03d" with 7 gives
    // "007", and "%-4d|" with 2 gives "2", three blanks and the bar. A pattern without a
    // conversion comes back unchanged, so it yields the same name whatever the index is.
    const Case cases[] = {
        {"%d.k", 0, true, "0.k"},
        {"%d.k", -3, true, "-3.k"},
        {"knot%03d.txt", 7, true, "knot007.txt"},
        {"a%%b%d", 5, true, "a%b5"},
        {"plain", 3, true, "plain"},
        {"%-4d|", 2, true, "2   |"},
        {"%s", 1, false, ""},
        {"%d%d", 1, false, ""},
        {"%", 1, false, ""},
        {"%n", 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string name = "none";
        // The expectation runs inside the capture, so one call gives both the result and its
        // message. A refusal has to leave name at "none" and quote the pattern in what it prints.
        std::string out = printed_by([&] { EXPECT_EQ(expand_name_pattern(c.pattern, c.value, &name), c.ok); });
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(name, "none");
            EXPECT_NE(out.find(c.pattern), std::string::npos) << out;
        }
    }
}

TEST(UserConversionTest, CoordinateFormatKeepsElevenCharactersAndRefusesOthers)
{
    struct Case {
        const char* text;
        bool ok;
        const char* stored;
        double value;
        const char* printed;
    };
    // "%g meters!!!" has 12 characters and is stored as the 11 characters "%g meters!!", which
    // still holds its whole conversion. The refused texts expect the earlier "%.15g" to stay in
    // force, so 1 prints as "1".
    const Case cases[] = {
        {"%.3f", true, "%.3f", 0.25, "0.250"},
        {"<%+.1e>", true, "<%+.1e>", -2, "<-2.0e+00>"},
        {"%g meters!!!", true, "%g meters!!", 1.5, "1.5 meters!!"},
        {"%.15g", true, "%.15g", 0.1, "0.1"},
        {"%d", false, "%.15g", 1, "1"},
        {"%s", false, "%.15g", 1, "1"},
        {"%123456789012f", false, "%.15g", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The format is a global, so it is put back before each case, and a refused text must
        // leave just this value. Passing it through "%s" keeps it plain data; used as the format
        // itself, it would ask for a double.
        snprintf(coordinate_format, sizeof coordinate_format, "%s", "%.15g");
        std::string out = printed_by([&] { EXPECT_EQ(set_coordinate_format(c.text), c.ok); });
        EXPECT_STREQ(coordinate_format, c.stored);
        EXPECT_EQ(out.empty(), c.ok) << out;
        char buffer[64];
        format_coordinate(buffer, sizeof buffer, c.value);
        EXPECT_STREQ(buffer, c.printed);
    }
    // This suite has no fixture to restore the format, and code that prints coordinates in later
    // tests would otherwise use the last one set here.
    snprintf(coordinate_format, sizeof coordinate_format, "%s", "%.15g");
}

TEST(UserConversionTest, CoordinatesPrintAsPrintfWouldPrintThem)
{
    const char* formats[] = {"%.15g", "%g", "%.3f", "%f", "%.0f", "%e", "%.2e", "%.0g", "%.g",
                             "%.17g", "%+.3f", "%10.4f", "%G", "x%gy"};
    // The values aim at the places where number printing goes astray: the sign of -0.0, exact ties
    // such as 0.5, 1.5 and 2.5 under "%.0f" (0, 2 and 2 when ties go to even), 2.675, which is
    // stored slightly below its decimal value, the smallest subnormal, and very large magnitudes.
    const double values[] = {0, -0.0, 0.5, 1.5, 2.5, -0.25, 0.1, 1.0 / 3, 1e-5, 123456789.125,
                             -1e20, 6.02214076e23, 1e-300, 4.9e-324, 1.5e150, 2.675};
    // The longest text comes from 1.5e150 under "%f": 151 digits, a point and 6 decimals make 158
    // characters, so neither buffer cuts a result and hides a difference.
    char expected[256], actual[256];
    for (const char* f : formats) {
        // Fatal on purpose: if a format were refused, the comparisons after it would set the
        // previous format against printf's output for this one.
        ASSERT_TRUE(set_coordinate_format(f)) << f;
        for (double v : values) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            snprintf(expected, sizeof expected, f, v);
#pragma GCC diagnostic pop
            format_coordinate(actual, sizeof actual, v);
            EXPECT_STREQ(actual, expected) << f << " of " << v;
        }
    }
    snprintf(coordinate_format, sizeof coordinate_format, "%s", "%.15g");
}

// ---- text formats ----

TEST(TextFormatTest, FirstLinesAreVectBeadCountsOrData)
{
    struct Case {
        const char* line;
        TextFirstLine kind;
        long long count;
    };
    // A bead count must start at the first character and be a plain unsigned integer. After it a
    // blank, tab, comma or carriage return may follow, but no second number: "12," counts and "12
    // 3" is data. "VECT" is matched in capitals, with or without more text behind it.
    const Case cases[] = {
        {"VECT", TextFirstLine::vect, -1},
        {"VECT 2 7 2", TextFirstLine::vect, -1},
        {"vect", TextFirstLine::data, -1},
        {"12", TextFirstLine::bead_count, 12},
        {"12   ", TextFirstLine::bead_count, 12},
        {"12\r", TextFirstLine::bead_count, 12},
        {"12,", TextFirstLine::bead_count, 12},
        {"12\t", TextFirstLine::bead_count, 12},
        {"0", TextFirstLine::bead_count, 0},
        {"12 3", TextFirstLine::data, -1},
        {" 12", TextFirstLine::data, -1},
        {"(12)", TextFirstLine::data, -1},
        {"-5", TextFirstLine::data, -1},
        {"1.5", TextFirstLine::data, -1},
        {"1 2 3", TextFirstLine::data, -1},
        {"", TextFirstLine::data, -1},
        {"% comment", TextFirstLine::data, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // 0 is a count that a line can really give, so -1 marks that none was stored. The vect and
        // data cases expect it back unchanged.
        long long count = -1;
        EXPECT_EQ(classify_first_line(c.line, &count), c.kind);
        EXPECT_EQ(count, c.count);
    }
    long long count = 0;
    // These digits go far beyond the range of long long. The line must still be taken as a count,
    // and one above TEXT_COUNT_LIMIT, so that the overflow can't wrap round to a small, believable
    // number.
    EXPECT_EQ(classify_first_line("99999999999999999999999", &count), TextFirstLine::bead_count);
    EXPECT_GT(count, TEXT_COUNT_LIMIT);
}

TEST_F(LoadSaveTest, TextFilesBecomeComponents)
{
    const std::string long_data = "0 0 " + std::string(199, '0');  // 203 characters
    struct Case {
        std::string text;
        int result;
        int beads;
        const char* flags;  // closed or open, per component
        const char* output;  // a part of what was printed
    };
    // A line without coordinates ends a component, and "open" or "closed" in it, in either letter
    // case, decides the next one: the text giving "coc" has ranges 0-1, 2-3 and 4-5. A leading
    // count stops the reading there; too few beads bring a warning, while counts of 0 and 1 are
    // refused. The count line is outside the numbering, so the bad third line of the 2-bead text
    // is reported as #2. Infinite and nan values are refused, and text after the third number is
    // ignored.
    const Case cases[] = {
        {"0 0 0\n1 0 0\n1 1 0\n", 1, 3, "c", ""},
        {"0 0 0\n1 0 0\n\n5 5 5\n6 5 5\n", 1, 4, "cc", ""},
        {"% open\n0 0 0\n1 0 0\n", 1, 2, "o", ""},
        {"0 0 0\n1 0 0\n% open\n5 5 5\n6 5 5\n% closed\n7 7 7\n8 7 7\n", 1, 6, "coc", ""},
        {"Comp 0 open\n0 0 0\n1 1 1\n", 1, 2, "o", "Comp 0 open\n"},
        {"Comp 0 OPEN\r\n0 0 0\n1 1 1\n", 1, 2, "o", "Comp 0 OPEN\n"},
        {"Component 1 of 2 closed\n0 0 0\n1 1 1\n", 1, 2, "c", "Component 1 of 2 closed\n"},
        {"0 0 0\nx\n1 1 1\n", 1, 2, "cc", ""},
        {"3\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n", 1, 3, "c", ""},
        {"5\n0 0 0\n1 0 0\n", 1, 2, "c", "warning: read 2 beads, expected 5"},
        {"1\n0 0 0\n1 1 1\n", 0, 0, "", "bad value (1) for number of vertices"},
        {"0\n0 0 0\n1 1 1\n", 0, 0, "", "bad value (0) for number of vertices"},
        {"0 0 0 and more\n1 1 1\n", 1, 2, "c", ""},
        {"(1,2,3)\n[4 5 6]\n{7\t8\t9}\n<1 1 1>\n", 1, 4, "c", ""},
        {"0 0\n1 1 1\n", 0, 0, "", "deeply inappropriate data on line #1"},
        {"2\n0 0 0\n1 1\n", 0, 0, "", "deeply inappropriate data on line #2"},
        {"0 nan 0\n", 0, 0, "", "deeply inappropriate data on line #1"},
        {"0 1e999 0\n", 0, 0, "", "deeply inappropriate data on line #1"},
        {"% nothing\n% here\n", 0, 0, "", ""},
        {"", 0, 0, "", ""},
        {long_data + "\n1 1 1\n", 1, 2, "c", ""},
        {long_data + "0\n1 1 1\n", 0, 0, "", "line #1 of file is longer than 203 characters"},
        // a NUL byte ends the reading, wherever it is
        {std::string("0 0 0\n1 0 0\n1 1\0 0\n0 1 0\n", 24), 0, 0, "",
         "line #3 of file holds a NUL byte: not a text file"},
        {std::string(1000, '\0'), 0, 0, "", "line #1 of file holds a NUL byte: not a text file"},
        {std::string("VECT\n1 2 0\n2\n\0\n", 16), 0, 0, "",
         "line #3 of file holds a NUL byte: not a text file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // The reader appends to the current link, so without this reset the expected bead counts
        // and the first range would depend on the case before.
        nbeads = ncomps = 0;
        int result = -1;
        std::string out = printed_by([&] { result = read_text(c.text); });
        EXPECT_EQ(result, c.result);
        // An empty expected output is a strict demand for silence, not a case left unchecked.
        if (*c.output)
            EXPECT_NE(out.find(c.output), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        if (result == 1) {
            EXPECT_EQ(nbeads, c.beads);
            EXPECT_EQ(closed_flags(), c.flags);
            int next = 0;
            for (int k = 0; k < ncomps; ++k) {  // contiguous ranges
                EXPECT_EQ(comps[k].first, next);
                next = comps[k].last + 1;
            }
            // Together with the loop this proves that the components cover the beads without a gap
            // or overlap and that no bead lies beyond the last one. With 6 beads, next ends at 6.
            EXPECT_EQ(next, nbeads);
        }
    }
}

TEST_F(LoadSaveTest, TextNumbersAndTheirAppendedComponents)
{
    // The square takes beads 0 to 3, so the two beads read next must land at 4 and 5 as component
    // 1. Its height of 5 lets the later check see whether bead 3 was overwritten.
    make_square(5);
    // Covers an exponent, explicit signs, a number without a leading digit and "-0", all in
    // coordinate lines without a bead count.
    ASSERT_EQ(read_text("1e2 -2.5 +3\n.5 -0 7\n"), 1);
    ASSERT_EQ(ncomps, 2);
    ASSERT_EQ(nbeads, 6);
    EXPECT_EQ(comps[1].first, 4);
    EXPECT_EQ(comps[1].last, 5);
    EXPECT_DOUBLE_EQ(beads[4].x, 100);
    EXPECT_DOUBLE_EQ(beads[4].y, -2.5);
    EXPECT_DOUBLE_EQ(beads[4].z, 3);
    EXPECT_DOUBLE_EQ(beads[5].x, 0.5);
    EXPECT_DOUBLE_EQ(beads[3].z, 5);  // the link before is untouched
    // The new component is closed by default, so its last bead leads back to its first. The test
    // doesn't relink, which means the reader has to do it.
    EXPECT_EQ(next_bead[5], 4);
    EXPECT_EQ(prev_bead[4], 5);
    // A comment line can carry a setting as well: the number after "cyl-rad" goes into the
    // parameters. The single line of coordinates exists to make the text a valid one.
    ASSERT_EQ(read_text("% cyl-rad 0.25\n1 1 1\n"), 1);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.25);
}

TEST_F(LoadSaveTest, TextFilesStopAtTheArenasLimits)
{
    std::string many;
    // The loop includes maxbeads itself, which makes one bead more than the arena holds. The
    // message must name that number, and the refusal must leave the count at 0 although the lines
    // before it were good.
    for (int i = 0; i <= maxbeads; ++i)
        many += "1 2 3\n";
    nbeads = ncomps = 0;
    std::string out = printed_by([&] { EXPECT_EQ(read_text(many), 0); });
    EXPECT_NE(out.find("too many beads (" + std::to_string(maxbeads + 1) + ") in file"),
              std::string::npos)
        << out;
    EXPECT_EQ(nbeads, 0);

    // Each block is one bead followed by a blank line, so it forms a component of its own. The
    // number in the message is maxcomps - 2, not the maxcomps blocks written.
    std::string blocks;
    for (int i = 0; i < maxcomps; ++i)
        blocks += "1 2 3\n\n";
    nbeads = ncomps = 0;
    out = printed_by([&] { EXPECT_EQ(read_text(blocks), 0); });
    EXPECT_NE(out.find("too many components (" + std::to_string(maxcomps - 2) + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(ncomps, 0);
}

TEST_F(LoadSaveTest, VectFilesAreCheckedBeforeAnythingIsStored)
{
    struct Case {
        const char* text;  // after the "VECT" line
        int result;
        int components;
        int beads;
        const char* flags;
        bool colours;
        const char* output;
    };
    // The first line gives components, vertices and colours, the next the vertices per component,
    // with a minus sign for a closed one, and the third the colours per component. In "2 7 2" with
    // "-4 3" the sizes 4 and 3 add up to 7 and the flags are "co". The count -2147483648 has no
    // positive counterpart in an int, and must end as a wrong sum instead of wrapping. More than
    // one colour for a component brings a message, but the file still loads.
    const Case cases[] = {
        {"2 7 2\n-4 3\n1 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n5 0 0\n6 0 0\n7 0 1\n1 0 0 1\n0 1 0 1\n",
         1, 2, 7, "co", true, ""},
        {"1 3 0\n-3\n0\n0 0 0\n1 0 0\n0 1 0\n", 1, 1, 3, "c", false, ""},
        {"# comment\n\n1 3 0 # counts\nno digits here\n3\n0\n0 0 0\n1 0 0\n\t0 1 0\n", 1, 1, 3,
         "o", false, ""},
        {"2 6 1\n-3 -3\n0 1\n0 0 0\n1 0 0\n0 1 0\n5 0 0\n6 0 0\n5 1 0\n0 1 0 1\n", 1, 2, 6, "cc",
         true, ""},
        {"1 3 3\n-3\n3\n0 0 0\n1 0 0\n0 1 0\n1 0 0 1\n0 1 0 1\n0 0 1 1\n", 1, 1, 3, "c", true,
         "multiple colours per component not supported"},
        {"2 7\n-4 3\n", 0, 0, 0, "", false, "wrong number of items on line #2"},
        {"1 99999999999999999999 0\n", 0, 0, 0, "", false, "wrong number of items on line #2"},
        {"", 0, 0, 0, "", false, "wrong number of items on line #2"},
        {"0 3 0\n", 0, 0, 0, "", false, "detestable value of 0 for number of components"},
        {"-1 3 0\n", 0, 0, 0, "", false, "detestable value of -1 for number of components"},
        {"1 0 0\n", 0, 0, 0, "", false, "ridiculous value of 0 for number of vertices"},
        {"1 -3 0\n", 0, 0, 0, "", false, "ridiculous value of -3 for number of vertices"},
        {"1 3 4\n", 0, 0, 0, "", false, "appalling value of 4 for number of colours"},
        {"1 3 -1\n", 0, 0, 0, "", false, "appalling value of -1 for number of colours"},
        {"2 3 0\n-3 0\n0 0\n", 0, 0, 0, "", false, "can't have 0 beads in component"},
        {"2 6 0\n-3 x\n0 0\n", 0, 0, 0, "", false, "error reading number of beads"},
        {"2 6 0\n", 0, 0, 0, "", false, "error reading number of beads"},
        {"1 4 0\n-3\n0\n0 0 0\n1 0 0\n0 1 0\n", 0, 0, 0, "", false,
         "vertex counts of the components add up to 3, not 4"},
        {"2 4 0\n-3 2\n0 0\n", 0, 0, 0, "", false,
         "vertex counts of the components add up to 5, not 4"},
        {"2 4 0\n-2147483648 2\n0 0\n", 0, 0, 0, "", false, "add up to"},
        {"1 3 0\n-3\n", 0, 0, 0, "", false, "error reading number of colours"},
        {"1 3 1\n-3\n2\n", 0, 0, 0, "", false, "hideous value of 2 seen for number of colours"},
        {"1 3 1\n-3\n-1\n", 0, 0, 0, "", false, "hideous value of -1 seen"},
        {"1 3 0\n-3\n0\n0 0 0\n1 1\n", 0, 0, 0, "", false, "error reading coordinate line"},
        {"1 3 0\n-3\n0\n0 0 0\n", 0, 0, 0, "", false, "error reading coordinate line"},
        {"1 3 1\n-3\n1\n0 0 0\n1 0 0\n0 1 0\n", 0, 0, 0, "", false, "possible end of file"},
        {"1 3 1\n-3\n1\n0 0 0\n1 0 0\n0 1 0\n1 0 0\n", 0, 0, 0, "", false,
         "expecting four numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nbeads = ncomps = 0;
        // The flag starts as the opposite of what is expected, so the reader has to write it in
        // both directions. It is compared after successful readings, while the bead and component
        // counts must be 0 after every refusal.
        vect_colours_read = !c.colours;
        int result = -1;
        // The "VECT" line goes in front here, which is why messages about the first line of a
        // case's text speak of line #2.
        std::string out = printed_by([&] { result = read_text(std::string("VECT\n") + c.text); });
        EXPECT_EQ(result, c.result);
        if (*c.output)
            EXPECT_NE(out.find(c.output), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        EXPECT_EQ(nbeads, c.beads);
        EXPECT_EQ(ncomps, c.components);
        if (result == 1) {
            EXPECT_EQ(closed_flags(), c.flags);
            EXPECT_EQ(vect_colours_read, c.colours);
        }
    }
}

TEST_F(LoadSaveTest, VectColoursComeFromTheLastLineOrTheComponentBefore)
{
    // Three open components of one vertex share two colours in the pattern 0 1 1. The first has no
    // colour line and no component before it to copy from.
    nbeads = ncomps = 0;
    ASSERT_EQ(read_text("VECT\n3 3 2\n1 1 1\n0 1 1\n0 0 0\n1 0 0\n2 0 0\n"
                        "0.1 0.2 0.3 1\n0.4 0.5 0.6 1\n"),
              1);
    // The first row is what a component gets when there is nothing to take a colour from: 0.6 in
    // each channel. The two colour lines then go to the second and third components, and their
    // fourth number isn't compared.
    const double expected[3][3] = {{0.6, 0.6, 0.6}, {0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(comps[c].colour[k], expected[c][k]) << c << " " << k;
}

TEST_F(LoadSaveTest, VectCountsMustFitWhatTheArenaStillHolds)
{
    make_square();
    // The square already uses 4 beads, so the room is maxbeads - 4. A reader that compared with
    // the whole arena would accept room + 1 and run past its end.
    int room = maxbeads - nbeads;
    std::string out = printed_by([&] {
        EXPECT_EQ(read_text("VECT\n1 " + std::to_string(room + 1) + " 0\n"), 0);
    });
    EXPECT_NE(out.find("ridiculous value of " + std::to_string(room + 1)), std::string::npos);
    // The component limit is two below maxcomps, less the one component present. Asking for one
    // more must be refused by the header line alone, since the text ends there.
    int comps_room = maxcomps - 2 - ncomps;
    out = printed_by([&] {
        EXPECT_EQ(read_text("VECT\n" + std::to_string(comps_room + 1) + " 3 0\n"), 0);
    });
    EXPECT_NE(out.find("detestable value of " + std::to_string(comps_room + 1)), std::string::npos);
    EXPECT_EQ(nbeads, 4);
    EXPECT_EQ(ncomps, 1);
}

// ---- loading ----

TEST_F(LoadSaveTest, LoadNameForms)
{
    // The first bead has height 1, so a load that changes the sign of z shows up as -1. The other
    // file differs in its number of beads, 4 against 3, which tells which of the two was read.
    std::string plain = write("plain.txt", "0 0 1\n1 0 2\n0 1 3\n");
    std::string other = write("other.txt", "0 0 0\n1 0 0\n1 1 0\n0 1 0\n");
    std::string starred = plain + "*";
    make_square();
    memory_save("slot");
    struct Case {
        std::string name;
        const char* last_loaded;
        const char* last_saved;
        int result;
        int beads;
        double first_z;
        const char* output;
    };
    // A trailing star loads the file with z negated, so 1 becomes -1. A leading star stands for a
    // remembered name, the last loaded or, with "s", the last saved, and a star at the end of that
    // name works again. A bar or backslash goes to the memory slot stored above. The value -1 for
    // beads marks refusals that come before the link is touched.
    const Case cases[] = {
        {plain, "", "", 1, 3, 1, ""},
        {plain + "*", "", "", 1, 3, -1, ""},
        {"*", plain.c_str(), "", 1, 3, 1, ""},
        {"*l", plain.c_str(), "", 1, 3, 1, ""},
        {"*", starred.c_str(), "", 1, 3, -1, ""},
        {"*s", plain.c_str(), other.c_str(), 1, 4, 0, ""},
        {"*s", plain.c_str(), "", 0, -1, 0, "no last file saved"},
        {"*", "", "", 0, -1, 0, "no last file loaded"},
        {"*", "/dev/null", "", 0, -1, 0, "not a regular file: `/dev/null'"},
        {"|slot", "", "", 1, 4, 0, ""},
        {"\\slot", "", "", 1, 4, 0, ""},
        {"&", "", "", 0, -1, 0, "no file name given"},
        {"&x", "", "", 0, -1, 0, "prefences folder not set"},
        {path("missing.txt"), "", "", 0, -1, 0, "Can't open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " after " + c.last_loaded);
        // Height 7 is in neither file nor the slot, so beads left over from the old link can't
        // pass for loaded ones.
        make_square(7);
        // The table uses an empty string for "no name", which becomes null here, as that is how an
        // unset name is held.
        set_string(&last_loaded_file, *c.last_loaded ? c.last_loaded : nullptr);
        set_string(&last_saved_file, *c.last_saved ? c.last_saved : nullptr);
        int result = -1;
        std::string out = printed_by([&] { result = load_link(c.name.c_str(), "", 1); });
        EXPECT_EQ(result, c.result);
        if (*c.output)
            EXPECT_NE(out.find(c.output), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        // A refusal before the link was touched leaves its 4 beads.
        EXPECT_EQ(nbeads, c.beads >= 0 ? c.beads : 4);
        if (result == 1 && c.name[0] != '|' && c.name[0] != '\\') {
            EXPECT_DOUBLE_EQ(beads[0].z, c.first_z);
            // What is remembered is the name the star led to, not the star: "*s" records the last
            // saved file as the last loaded one. A name given directly is kept with its trailing
            // star, so that a later "*" repeats the sign change too.
            EXPECT_STREQ(last_loaded_file, c.name[0] == '*' ? (c.name == "*s" ? c.last_saved
                                                                               : c.last_loaded)
                                                            : c.name.c_str());
        }
        if (result == 0 && c.beads != 0) {
            EXPECT_EQ(last_loaded_file, nullptr);  // forgotten with memolast on
        }
    }
}

TEST_F(LoadSaveTest, LoadArgumentsAndOptions)
{
    std::string plain = write("plain.txt", "0 0 0\n1 0 0\n0 1 0\n");
    struct Case {
        const char* option;
        int count;
        int result;
        int beads;
        const char* output;
    };
    // Four spellings combine, and the 3 beads of the file join the 4 of the square to make 7. The
    // option is matched with its letter case, so "Combine" is unknown. Option and name make a
    // count of 2; counts of 0 and 3 are refused whatever the option says.
    const Case cases[] = {
        {"combine", 2, 1, 7, ""},
        {"c", 2, 1, 7, ""},
        {"osum", 2, 1, 7, ""},
        {"o", 2, 1, 7, ""},
        {"xyz", 2, 0, 4, "unknown option `xyz'"},
        {"Combine", 2, 0, 4, "unknown option `Combine'"},
        {"", 0, 0, 4, "bad number (0) of arguments"},
        {"combine", 3, 0, 4, "bad number (3) of arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        make_square();
        int result = -1;
        std::string out = printed_by([&] { result = load_link(c.option, plain.c_str(), c.count); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(nbeads, c.beads);
        if (*c.output)
            EXPECT_NE(out.find(c.output), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

TEST_F(LoadSaveTest, FailedLoadsEmptyTheLinkUnlessTheyCombine)
{
    // Three ways to fail: a line with two numbers in the middle of a text, a binary file that ends
    // halfway through a four-letter tag, and a text of one well-formed bead that is refused all
    // the same. The length of 30 is given because the binary text contains NUL bytes.
    std::string bad = write("bad.txt", "0 0 0\n1 0\n1 1 0\n");
    std::string cut = write("cut.k", std::string("Quorvane 1.0  \f\ncompAttr\0\0\0\1LO", 30));
    std::string tiny = write("tiny.txt", "1 2 3\n");
    struct Case {
        std::string name;
        bool combining;
        int beads;
        bool named;
    };
    // A replacing load has given up the old link by the time the contents prove bad, so beads and
    // name are gone. A combining load must bring back the state before it, name included.
    const Case cases[] = {
        {bad, false, 0, false},
        {cut, false, 0, false},
        {tiny, false, 0, false},
        {bad, true, 4, true},
        {cut, true, 4, true},
        {tiny, true, 4, true},
        {path("missing"), true, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.combining ? " combined" : ""));
        make_square(2);
        set_string(&link_name, "square");
        // An unusual radius, together with the height of 2, shows that the component's record
        // survived a failed combine and wasn't rebuilt with other values.
        comps[0].radius = 0.25;
        printed_by([&] {
            EXPECT_EQ(c.combining ? load_link("combine", c.name.c_str(), 2)
                                  : load_link(c.name.c_str(), "", 1),
                      0);
        });
        EXPECT_EQ(nbeads, c.beads);
        EXPECT_EQ(ncomps, c.beads ? 1 : 0);
        EXPECT_EQ(link_name != nullptr, c.named);
        if (c.beads) {
            EXPECT_DOUBLE_EQ(beads[3].z, 2);
            EXPECT_DOUBLE_EQ(comps[0].radius, 0.25);
            // The last bead still leads to the first, so the ring was not left pointing into beads
            // that the failed load had begun to add.
            EXPECT_EQ(next_bead[3], 0);
        }
    }
}

TEST_F(LoadSaveTest, AReplacingLoadForgetsTheFractionOfTheKnotBefore)
{
    std::string plain = write("plain.txt", "0 0 0\n1 0 0\n0 1 0\n");
    // The FRAC block is 4 bytes long and holds two 16-bit numbers with the high byte first, 3 and
    // 5. LOCF follows with 12 bytes, three floats of zero, hence one bead at the origin. The whole
    // comes to 68 bytes, given as the length because of the NUL bytes.
    std::string frac = write("frac.k", std::string("Quorvane 1.0  \f\nFRAC\0\0\0\4\0\3\0\5"
                                                   "compAttr\0\0\0\1LOCF\0\0\0\x0c"
                                                   "\0\0\0\0\0\0\0\0\0\0\0\0endf\n\n\n\n",
                                                   68));
    std::string out = printed_by([&] { EXPECT_EQ(load_link(frac.c_str(), "", 1), 1); });
    EXPECT_EQ(out, "Rational knot with fraction 3/5.\n");
    EXPECT_EQ(rational_fraction.p, 3);
    EXPECT_EQ(rational_fraction.q, 5);
    // Combining adds beads to the knot that is there and leaves its fraction. The plain load after
    // it replaces the knot with a file that has no FRAC block, and q falls to 0.
    printed_by([&] { EXPECT_EQ(load_link("combine", plain.c_str(), 2), 1); });
    EXPECT_EQ(rational_fraction.q, 5);
    printed_by([&] { EXPECT_EQ(load_link(plain.c_str(), "", 1), 1); });
    EXPECT_EQ(rational_fraction.q, 0);
}

TEST_F(LoadSaveTest, TheTemporaryBufferUpdatesLocationsOnly)
{
    params.sformat = 11;
    // Must come before the save below, as it expects the buffer to be empty.
    std::string out = printed_by([&] { EXPECT_EQ(load_link("x", "", 1), 0); });
    EXPECT_NE(out.find("nothing in temporary buffer"), std::string::npos);
    make_square(3);
    EXPECT_EQ(save_link("", 0), 1);
    // The buffer holds locations without components, so with no link there is nothing to put them
    // into and the load is refused.
    nbeads = ncomps = 0;
    out = printed_by([&] { EXPECT_EQ(load_link("x", "", 1), 0); });
    EXPECT_NE(out.find("need something loaded"), std::string::npos);
    // The same four beads at another height: after the load bead 2 is back at 3, the height at the
    // time of the save, and the count is unchanged.
    make_square(-1);
    EXPECT_EQ(load_link("x", "", 1), 1);
    EXPECT_DOUBLE_EQ(beads[2].z, 3);
    EXPECT_EQ(nbeads, 4);
}

// ---- saving ----

TEST_F(LoadSaveTest, FormatKeywordsPickTheirFormats)
{
    struct Case {
        const char* word;
        const char* marker;  // what the file written begins with or holds
    };
    // The words may be shortened, but not always to one letter: "c" and "ch" give LOCC while "cu"
    // and "cl" give CUBE, and "t" differs from "tr". Letter case doesn't matter in "Float" and
    // "QHULL". The markers follow from the square, such as "3\n4\n" for three dimensions and four
    // points.
    const Case cases[] = {
        {"f", "LOCF"},     {"l", "LOCF"},      {"s", "LOCS"},       {"LOCS", "LOCS"},
        {"ch", "LOCC"},    {"c", "LOCC"},      {"LOCI", "LOCI"},    {"a", "0 0 0\n1 0 0"},
        {"r", "0 0 0\n1"}, {"t", "0 0 0\n1"},  {"i", "0 0 0\n1"},   {"o", "Component 0 of 1"},
        {"m", "{4}"},      {"d", "LOCD"},      {"tr", "5\n0 0.0"},  {"n", "ENWS\n"},
        {"h", "<html>"},   {"one", "4  0 0"},  {"v", "VECT\n1 4 1"}, {"b", "a 0 0.000000"},
        {"e", "# a knot"}, {"cu", "CUBE"},     {"cl", "CUBE"},      {"q", "3\n4\n"},
        {"QHULL", "3\n4\n"}, {"Float", "LOCF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        make_square();
        std::string name = path(std::string("k_") + c.word);
        // The 4 goes with an option given as a word, which leaves the integer before it at 0.
        // Options given as numbers are passed with a 2 and their value.
        printed_by([&] { EXPECT_EQ(save_link_options(name.c_str(), c.word, 0, 4, 2), 1); });
        // The "h" format adds ".html" to the name it is given, so its output has to be looked for
        // there.
        std::string text = contents(name[0] && c.word[0] == 'h' ? name + ".html" : name);
        EXPECT_NE(text.find(c.marker), std::string::npos) << text;
    }
    make_square();
    std::string out = printed_by([&] {
        // "b" alone is a valid word, so this also shows that a matching first letter is not
        // enough.
        EXPECT_EQ(save_link_options(path("k").c_str(), "bogus", 0, 4, 2), 0);
    });
    EXPECT_NE(out.find("unknown option, nothing saved"), std::string::npos);
}

TEST_F(LoadSaveTest, RefusedSavesLeaveTheOldFileAndNoTemporaryOne)
{
    std::string target = write("keep.txt", "old contents\n");
    make_square();
    comps[0].closed = 0;  // an open component has no lattice step string
    struct Case {
        const char* option;
        int option_int;
        int kind;
    };
    // The first two run with the square opened above. The third is refused for its number of
    // components, which the loop sets up when it gets there.
    const Case cases[] = {
        {"newsud", 0, 4},
        {"18", 18, 2},
        {"ming", 0, 4},  // refused before writing: one component only...
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        if (c.option[0] == 'm') {  // ... with two components
            make_square();
            // Beads 4 to 6 lie on a line at x = 5, 6 and 7 and form a second, open component
            // behind the square.
            for (int i = 0; i < 3; ++i)
                beads[4 + i] = Vector{5.0 + i, 0, 0};
            comps[1].first = 4;
            comps[1].last = 6;
            comps[1].closed = 0;
            nbeads = 7;
            ncomps = 2;
            relink_components();
        }
        printed_by([&] { EXPECT_EQ(save_link_options(target.c_str(), c.option, c.option_int, c.kind, 2), 0); });
        EXPECT_EQ(contents(target), "old contents\n");
        // The target must be the sole entry: a save that wrote to another file first has to remove
        // it when it fails.
        EXPECT_EQ(entries().size(), 1u);
    }
    // Builds the single closed square again, since the last refused case left two components. The
    // same target now takes a save that works, and again no second file may remain.
    make_square();
    EXPECT_EQ(save_link(target.c_str(), 1), 1);
    EXPECT_EQ(contents(target), "0 0 0\n1 0 0\n1 1 0\n0 1 0\n");
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_STREQ(last_saved_file, target.c_str());
}

TEST_F(LoadSaveTest, SavesKeepPermissionsAndWriteDevicesInPlace)
{
    std::string target = write("mode.txt", "old\n");
    // Sets a mode explicitly, so the outcome doesn't hang on the umask. A save that puts a new
    // file in the place of the old one would lose 0640 unless it carries the mode over.
    chmod(target.c_str(), 0640);
    make_square();
    EXPECT_EQ(save_link(target.c_str(), 1), 1);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A device can't be replaced by a new file without destroying it. The stat afterwards checks
    // that the name still leads to a character device and not to a regular file.
    printed_by([&] { EXPECT_EQ(save_link_options("/dev/null", "ascii", 0, 4, 2), 1); });
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(LoadSaveTest, AppendingKeepsWhatTheFileHeld)
{
    std::string target = write("log.txt", "first\n");
    make_square();
    // The request is a one-time switch that the next save uses up. The first save must leave
    // "first" in front of the coordinates, and the second replaces everything, its own earlier
    // output included.
    request_append_to_next_save();
    EXPECT_EQ(save_link(target.c_str(), 1), 1);
    EXPECT_EQ(contents(target), "first\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n");
    EXPECT_EQ(save_link(target.c_str(), 1), 1);  // the request lasted one save
    EXPECT_EQ(contents(target), "0 0 0\n1 0 0\n1 1 0\n0 1 0\n");
}

TEST_F(LoadSaveTest, SavedFilesLoadBack)
{
    // The numbers are format codes passed as option text and as a value. Each of these must keep
    // the closed component and the four beads through a save and a load.
    const char* formats[] = {"3", "16", "19", "0", "1", "2", "4", "14", "21"};
    for (const char* f : formats) {
        SCOPED_TRACE(f);
        make_square(1);
        std::string name = path(std::string("back_") + f);
        int n = atoi(f);
        printed_by([&] { EXPECT_EQ(save_link_options(name.c_str(), f, n, 2, 2), 1); });
        // Empties the link so that the beads checked below can have come from the file alone.
        nbeads = ncomps = 0;
        printed_by([&] { EXPECT_EQ(load_link(name.c_str(), "", 1), 1); });
        ASSERT_EQ(nbeads, 4);
        ASSERT_EQ(ncomps, 1);
        EXPECT_EQ(comps[0].closed, 1);
        // Bead 2 is (1, 1, 1) because the square was made at height 1, so a lost or zeroed
        // coordinate shows in whichever axis it happens.
        EXPECT_NEAR(beads[2].x, 1, 1e-6);
        EXPECT_NEAR(beads[2].y, 1, 1e-6);
        EXPECT_NEAR(beads[2].z, 1, 1e-6);
    }
}

}  // namespace

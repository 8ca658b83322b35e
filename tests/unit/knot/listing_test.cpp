// Listing and naming the link: the coords listing and file, both forms of
// the information summary and its outputs, the name command and the
// knot-name label numbers.
#include "knot/listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/commands.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

#include "command_line.h"

namespace {

// Runs one command handler the way a typed command reaches it and returns what it printed.
// Tokenising happens before the capture starts, so the result holds the handler's output alone.
// The parameter type also picks the overload: cmd_information has a second form with output
// pointers, and passing its name here selects the one taking CommandWords.
std::string run(void (*handler)(CommandWords&), const char* command,
                const std::string& arguments)
{
    CommandWords& w = tokenised(command, arguments);
    testing::internal::CaptureStdout();
    handler(w);
    return testing::internal::GetCapturedStdout();
}

// Reads the whole stream from its start, wherever the position was, so a temporary file can be
// checked straight after it was written. The caller still owns the stream and closes it.
std::string read_file(FILE* file)
{
    std::string text;
    rewind(file);
    // An int, not a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = getc(file)) != EOF)
        text += (char)c;
    return text;
}

// Link, name, label and parameters are globals that outlive a test, so the fixture puts them into
// a known state before each test and again after it.
class ListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        // Set after the defaults so that they cannot overwrite it.
        params.verbose = 0;
        init_knot_arena();
        nbeads = ncomps = 0;
        set_link_name(nullptr);
        knot_name_label = 0;
    }

    void TearDown() override
    {
        nbeads = ncomps = 0;
        set_link_name(nullptr);
        knot_name_label = 0;
        set_parameter_defaults();
    }

    // A closed unit square in z = 0 and an open bent chain of three beads.
    static void square_and_chain()
    {
        // The flag after each bead list is 1 for closed and 0 for open. The square takes beads 0
        // to 3 and the chain 4 to 6, which gives the seven beads and two components that the
        // expected texts below rely on.
        make_link({{square_beads(1), 1}, {{{0, 0, 1}, {0, 0, 3}, {0, 2, 3}}, 0}});
    }
};

// ---- coords ----

TEST_F(ListingTest, CoordsListsNeighboursLengthsAndBends)
{
    struct Case {
        std::vector<std::vector<Vector>> components;
        const char* output;
    };
    // Each row shows the previous and next bead, the position, the length of the edge to the next
    // bead and the angle between the incoming and outgoing edges. At bead 4 the edge in from bead
    // 6 is (0, -2, -2) and the edge out is (0, 0, 2), so the cosine is -4 / (2.828 * 2) = -0.707
    // and the bend 135. A single bead is its own neighbour on both sides, with length 0 and bend
    // 90.
    const Case cases[] = {
        {{}, "\n\n"},
        // the open chain shows the wrap-around of its bead ring
        {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 3}, {0, 2, 3}}},
         "\n"
         "Component 0:\n"
         "  3 <--   0 -->   1   loc = (0.000, 0.000, 0.000)  1.000 bend 90.000000\n"
         "  0 <--   1 -->   2   loc = (1.000, 0.000, 0.000)  1.000 bend 90.000000\n"
         "  1 <--   2 -->   3   loc = (1.000, 1.000, 0.000)  1.000 bend 90.000000\n"
         "  2 <--   3 -->   0   loc = (0.000, 1.000, 0.000)  1.000 bend 90.000000\n"
         "Component 1:\n"
         "  6 <--   4 -->   5   loc = (0.000, 0.000, 1.000)  2.000 bend 135.000000\n"
         "  4 <--   5 -->   6   loc = (0.000, 0.000, 3.000)  2.000 bend 90.000000\n"
         "  5 <--   6 -->   4   loc = (0.000, 2.000, 3.000)  2.828 bend 135.000000\n"
         "\n"},
        // straight on: no bend; turning back: 180 degrees
        {{{{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}}},
         "\n"
         "Component 0:\n"
         "  2 <--   0 -->   1   loc = (0.000, 0.000, 0.000)  1.000 bend 180.000000\n"
         "  0 <--   1 -->   2   loc = (1.000, 0.000, 0.000)  1.500 bend 0.000000\n"
         "  1 <--   2 -->   0   loc = (2.500, 0.000, 0.000)  2.500 bend 180.000000\n"
         "\n"},
        // an edge of length zero stays unnormalised: it meets the other at 90 degrees
        {{{{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}}},
         "\n"
         "Component 0:\n"
         "  2 <--   0 -->   1   loc = (0.000, 0.000, 0.000)  0.000 bend 90.000000\n"
         "  0 <--   1 -->   2   loc = (0.000, 0.000, 0.000)  1.000 bend 90.000000\n"
         "  1 <--   2 -->   0   loc = (-1.000, 0.000, 0.000)  1.000 bend 180.000000\n"
         "\n"},
        {{{{1.23456, -7.5, 1000}}},
         "\n"
         "Component 0:\n"
         "  0 <--   0 -->   0   loc = (1.235, -7.500, 1000.000)  0.000 bend 90.000000\n"
         "\n"},
    };
    for (const Case& c : cases) {
        make_closed_link(c.components);
        EXPECT_EQ(run(cmd_coords, "coords", ""), c.output);
    }
}

TEST_F(ListingTest, CoordsWritesPositionsToAFile)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/listing_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/beads.txt";
    square_and_chain();
    EXPECT_EQ(run(cmd_coords, "coords", path), "data output to file `" + path + "'\n");
    FILE* file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // The file numbers components from 1, where the screen listing starts at 0, and gives
    // positions only, with six decimals instead of three.
    EXPECT_EQ(read_file(file),
              "Component 1 of 2:\n"
              "0.000000 0.000000 0.000000\n"
              "1.000000 0.000000 0.000000\n"
              "1.000000 1.000000 0.000000\n"
              "0.000000 1.000000 0.000000\n"
              "Component 2 of 2:\n"
              "0.000000 0.000000 1.000000\n"
              "0.000000 0.000000 3.000000\n"
              "0.000000 2.000000 3.000000\n");
    fclose(file);

    // an empty link writes an empty file
    nbeads = ncomps = 0;
    // Reusing the path also checks that the earlier contents are replaced, not appended to.
    EXPECT_EQ(run(cmd_coords, "coords", path), "data output to file `" + path + "'\n");
    file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_file(file), "");
    fclose(file);
    // The file goes first, since rmdir removes only an empty directory.
    unlink(path.c_str());
    rmdir(folder);
}

TEST_F(ListingTest, CoordsFileThatCannotBeOpenedEndsTheCommand)
{
    square_and_chain();
    EXPECT_EQ(run(cmd_coords, "coords", "/nonexistent-folder/beads.txt"),
              " *** Can't open file `/nonexistent-folder/beads.txt'\n");
}

TEST_F(ListingTest, CoordsInGraphModeIsNotTheBeadListing)
{
    square_and_chain();
    // A nonzero value switches the same command to the graph listing, which numbers all seven
    // beads in one run without component headings, lengths or bends.
    params.HVA = 1;
    // The graph's own listing: index, position, and (in lists) the neighbours.
    EXPECT_EQ(run(cmd_coords, "coords", ""),
              "   0:    0    0    0 : \n   1:    1    0    0 : \n   2:    1    1    0 : \n"
              "   3:    0    1    0 : \n   4:    0    0    1 : \n   5:    0    0    3 : \n"
              "   6:    0    2    3 : \n");
    params.HVA = 0;
}

// ---- information ----

TEST_F(ListingTest, InformationOnAnEmptyLinkSaysOnlyNothingLoaded)
{
    const char* words[] = {"", "short", "long"};
    for (const char* word : words) {
        // Marker values that no output should replace: with nothing loaded the function returns
        // without writing through the pointers.
        double x = -7, y = -7, r = -7;
        testing::internal::CaptureStdout();
        cmd_information(word, stdout, "  ", &x, &y, &r);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "nothing loaded\n") << word;
        EXPECT_EQ(x, -7);
        EXPECT_EQ(y, -7);
        EXPECT_EQ(r, -7);
    }
    EXPECT_EQ(run(cmd_information, "information", ""), "nothing loaded\n");
    EXPECT_EQ(run(cmd_information, "information", "short"), "nothing loaded\n");
}

// Centre (2/7, 4/7, 1); the farthest bead (0, 2, 3) lies sqrt(300)/7 away.
const char* const LONG_FORM =
    "   Number of components = 2,  Number of beads = 7.\n"
    "   Number of sections: short direction (nseg) = 12,  int (ncur * nbeads) = 21\n"
    "   Total number of polygons (nseg * ncur * nbeads) = 252.\n"
    "   Link extent: x (0, 1), y (0, 2), z (0, 3).\n"
    "   Centre of mass = (0.2857, 0.5714, 1), R = 2.474, V = 6\n";
// The same values as the long form in the same order, without labels: counts, sections, polygons,
// the low and high end of each axis, centre, R and V. V is the volume of the bounding box, here 1
// * 2 * 3 = 6.
const char* const SHORT_FORM = "2 7 12 21 252 0 1 0 2 0 3 0.2857 0.5714 1 2.474 6\n";

TEST_F(ListingTest, InformationForms)
{
    square_and_chain();
    params.nsegments = 12;
    params.ncurve = 3;
    struct Case {
        const char* arguments;
        const char* output;
    };
    // Only the first word counts, and it selects the short form when it is a beginning of "short"
    // in lower case. Whatever else is given, such as "shorts" with its extra letter, falls back to
    // the long form without an error.
    const Case cases[] = {
        {"", LONG_FORM},
        {"short", SHORT_FORM},
        {"s", SHORT_FORM},
        {"sho", SHORT_FORM},
        {"shorts", LONG_FORM},
        {"Short", LONG_FORM},
        {"long", LONG_FORM},
        {"short extra", SHORT_FORM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(cmd_information, "information", c.arguments), c.output) << c.arguments;
}

// With two beads the sections are 4 * 2 = 8 and the polygons 5 * 8 = 40. The centre is the origin,
// so R is sqrt(1 + 4 + 9) = 3.742, and the box is 2 * 4 * 6 = 48.
TEST_F(ListingTest, InformationCountsFollowTheSectionParameters)
{
    add_link_component({{-1, -2, -3}, {1, 2, 3}}, 1);
    params.nsegments = 5;
    params.ncurve = 4;
    EXPECT_EQ(run(cmd_information, "information", ""),
              "   Number of components = 1,  Number of beads = 2.\n"
              "   Number of sections: short direction (nseg) = 5,  int (ncur * nbeads) = 8\n"
              "   Total number of polygons (nseg * ncur * nbeads) = 40.\n"
              "   Link extent: x (-1, 1), y (-2, 2), z (-3, 3).\n"
              "   Centre of mass = (0, 0, 0), R = 3.742, V = 48\n");
    EXPECT_EQ(run(cmd_information, "information", "short"),
              "1 2 5 8 40 -1 1 -2 2 -3 3 0 0 0 3.742 48\n");
}

TEST_F(ListingTest, InformationIntoAFileWithItsOutputs)
{
    square_and_chain();
    params.nsegments = 12;
    params.ncurve = 3;
    struct Case {
        const char* word;
        const char* prefix;
        std::string text;
    };
    // A null word asks for the long form. The short form leaves the prefix out, so its expected
    // text stays unchanged.
    const Case cases[] = {
        {"short", "%", SHORT_FORM},
        {nullptr, "%", std::string(LONG_FORM)},
    };
    for (const Case& c : cases) {
        FILE* file = tmpfile();
        ASSERT_NE(file, nullptr);
        double x = -7, y = -7, r = -7;
        testing::internal::CaptureStdout();
        cmd_information(c.word, file, c.prefix, &x, &y, &r);
        // The summary goes to the given stream alone.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::string expected = c.text;
        // The three leading spaces are the command's own two-space prefix plus one separating
        // space, so with "%" they become "% ". No other run of three spaces occurs in the text, so
        // only line starts are changed.
        if (!c.word)  // each long line begins with the prefix
            for (size_t at = 0; (at = expected.find("   ", at)) != std::string::npos; at += 3)
                expected.replace(at, 3, "% ");
        EXPECT_EQ(read_file(file), expected);
        fclose(file);
        // The outputs carry full precision, not the four digits that are printed: x and y of the
        // centre, then the radius.
        EXPECT_DOUBLE_EQ(x, 2.0 / 7);
        EXPECT_DOUBLE_EQ(y, 4.0 / 7);
        EXPECT_NEAR(r, std::sqrt(300.0) / 7, 1e-12);
    }
}

// ---- name ----

TEST_F(ListingTest, NameForms)
{
    struct Case {
        const char* arguments;
        const char* name_before;
        const char* name_after;  // none: not named
        const char* output;
    };
    // Without an argument the command prints the current name and changes nothing. A beginning of
    // "reset" or "init" removes the name, even when there is none. Longer words such as "resets"
    // and "initial" are no such beginnings and become names themselves.
    const Case cases[] = {
        {"", nullptr, nullptr, "knot is not named\n"},
        {"", "trefoil", "trefoil", "trefoil\n"},
        {"trefoil", nullptr, "trefoil", ""},
        {"figure-eight", "trefoil", "figure-eight", ""},
        {"two words", nullptr, "two", ""},  // the first word only
        {"reset", "trefoil", nullptr, ""},
        {"re", "trefoil", nullptr, ""},
        {"r", "trefoil", nullptr, ""},
        {"init", "trefoil", nullptr, ""},
        {"in", "trefoil", nullptr, ""},
        {"reset", nullptr, nullptr, ""},
        {"resets", "trefoil", "resets", ""},
        {"Reset", "trefoil", "Reset", ""},  // abbreviations keep their case
        {"initial", nullptr, "initial", ""},
        {"3_1", nullptr, "3_1", ""},
    };
    for (const Case& c : cases) {
        // Every case sets its own starting name, so none depends on the one before it.
        set_link_name(c.name_before);
        SCOPED_TRACE(testing::Message() << "name " << c.arguments);
        EXPECT_EQ(run(cmd_name, "name", c.arguments), c.output);
        if (c.name_after)
            EXPECT_STREQ(link_name, c.name_after);
        else
            EXPECT_EQ(link_name, nullptr);
    }
}

TEST_F(ListingTest, SetLinkNameKeepsItsOwnCopy)
{
    char text[] = "trefoil";
    set_link_name(text);
    // Changing the caller's buffer after the call would show up in link_name if only the pointer
    // had been stored.
    text[0] = 'X';
    EXPECT_STREQ(link_name, "trefoil");
    set_link_name(nullptr);
    EXPECT_EQ(link_name, nullptr);
}

// ---- the knot-name label ----

TEST_F(ListingTest, KnotNameNumbers)
{
    struct Case {
        int first, second, third, count;
        int label, nmnum, nmsb, nmsp;
        const char* output;
    };
    // With two numbers the second goes to nmsb, nmsp becomes 0 and the third is ignored. With
    // three, the second goes to nmsp and the third to nmsb: 5, 2, 9 gives nmsb 9 and nmsp 2. Any
    // other count turns the label off and leaves the stored numbers at 11, 12 and 13; a count of 0
    // does so without a message.
    const Case cases[] = {
        {5, 2, 9, 2, 1, 5, 2, 0, ""},
        {5, 2, 9, 3, 1, 5, 9, 2, ""},  // the second number is the superscript
        {5, 2, 9, 0, 0, 11, 12, 13, ""},
        {5, 2, 9, 1, 0, 11, 12, 13, " *** illegal number (1) of parameters\n"},
        {5, 2, 9, 4, 0, 11, 12, 13, " *** illegal number (4) of parameters\n"},
        {5, 2, 9, -1, 0, 11, 12, 13, " *** illegal number (-1) of parameters\n"},
    };
    for (const Case& c : cases) {
        // Starts at the opposite of the expected value, so the call has to set or clear the label
        // itself and cannot pass by leaving it alone.
        knot_name_label = 1 - c.label;
        params.nmnum = 11;
        params.nmsb = 12;
        params.nmsp = 13;
        // A notice is not repeated right after itself: start each case afresh.
        params.silent = 1;
        // A different text in between makes the next notice count as new, even if it equals one
        // from an earlier case.
        print_error_text("!-");
        // Notices must be on again before the call, because the illegal counts are checked by
        // their printed message.
        params.silent = 0;
        testing::internal::CaptureStdout();
        set_knot_name_numbers(c.first, c.second, c.third, c.count);
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(knot_name_label, c.label);
        EXPECT_EQ(params.nmnum, c.nmnum);
        EXPECT_EQ(params.nmsb, c.nmsb);
        EXPECT_EQ(params.nmsp, c.nmsp);
    }
}

}  // namespace

// Braids: strands laid, closures with as many components as the braid's
// permutation has cycles, linking signs, and the words of the knot tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/unit/construct/link_measures.h"

#include "construct/braids.h"
#include "knot/arena.h"
#include "runtime/parameters.h"

namespace {

// Just off z, so that no two beads of a braid project onto one point and
// the strands, which pass 0.6 above and below the plane, keep their picture.
const Vector tilted{0.013, 0.021, 1};

// Tests call this first because the command line, the bead arena and the braid options are globals
// that outlive a single test. The options are reset so that a piece style or closure chosen by one
// test does not shape the next one's braid.
void start_braids()
{
    start_command_lines();
    init_knot_arena();
    reset_braid_options();
    params.verbose = 0;
}

// Cycles of the permutation of the strands a word makes (a swaps 1 and 2).
int permutation_cycles(const std::string& word, int strands)
{
    // at[p] is the strand now at position p. The vector must reach one past the highest letter,
    // since a letter swaps positions i and i + 1: "aBcB" needs 4 strands because c swaps positions
    // 2 and 3.
    std::vector<int> at(strands);
    std::iota(at.begin(), at.end(), 0);
    // Case is folded because a crossing and its inverse swap the same two strands. For "abab" on 3
    // strands the order goes 012, 102, 120, 210, 201, and 0 -> 2 -> 1 -> 0 is a single cycle.
    for (char c : word) {
        int i = std::tolower((unsigned char)c) - 'a';
        // A '0' crosses nothing. It has to be left out before indexing, since its i is negative.
        if (c != '0')
            std::swap(at[i], at[i + 1]);
    }
    std::vector<bool> seen(strands);
    int cycles = 0;
    for (int s = 0; s < strands; ++s) {
        if (seen[s])
            continue;
        ++cycles;
        // A permutation always leads back to its start, so this walk marks exactly the cycle of s
        // and then stops.
        for (int k = s; !seen[k]; k = at[k])
            seen[k] = true;
    }
    return cycles;
}

TEST(Braids, ClosuresHaveOneComponentPerCycleOfThePermutation)
{
    start_braids();
    struct Case {
        const char* line;
        const char* word;
        int strands;
        int components;
    };
    const Case cases[] = {
        {"braid -closed aa", "aa", 2, 2},
        {"braid -closed aaa", "aaa", 2, 1},
        {"braid -closed abab", "abab", 3, 1},
        {"braid -closed ababab", "ababab", 3, 3},
        {"braid -closed -strings 3 a", "a", 3, 2},
        {"braid -closed -cheapo aBcB", "aBcB", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        printed_by_line(c.line);
        // The expected count in the table is first checked against the permutation, so a wrong
        // table entry shows up apart from a wrong closure.
        EXPECT_EQ(permutation_cycles(c.word, c.strands), c.components);
        // An ASSERT, because the loop below indexes comps by this count.
        ASSERT_EQ(ncomps, c.components);
        for (int k = 0; k < ncomps; ++k)
            EXPECT_TRUE(comps[k].closed);
    }
    printed_by_line("braid -open a");
}

// Two crossings of one sign between two components add up to linking number 1 or -1, half their
// signed sum.
TEST(Braids, APositiveAndANegativeFullTwistLinkWithOppositeSigns)
{
    start_braids();
    printed_by_line("braid -closed aa");
    ASSERT_EQ(ncomps, 2);
    int positive = component_linking_number(0, 1);
    printed_by_line("braid -closed AA");
    ASSERT_EQ(ncomps, 2);
    int negative = component_linking_number(0, 1);
    // Only the size is fixed here, not which letter case counts as positive. The sign found for aa
    // then serves as the reference for AA and aaaa.
    EXPECT_EQ(std::abs(positive), 1);
    EXPECT_EQ(negative, -positive);
    // Four crossings of one sign link twice.
    printed_by_line("braid -closed aaaa");
    ASSERT_EQ(ncomps, 2);
    EXPECT_EQ(component_linking_number(0, 1), 2 * positive);
    printed_by_line("braid -open a");
}

// A strand has one starting bead plus the beads of one piece per generator. The full style adds 8
// beads for a crossing and 4 for a straight piece; -cheapo adds 2 and 1.
TEST(Braids, StrandsAndBeadCounts)
{
    start_braids();
    struct Case {
        const char* line;
        int strands, beads_each;
    };
    const Case cases[] = {
        {"braid aBa", 3, 21},          // 1 + 8 + 8 + 4 on every strand
        {"braid -cheapo aBa", 3, 6},   // 1 + 2 + 2 + 1
        {"braid -super aBa", 3, 21},   // the luxo pieces
        {"braid -luxo -strings 5 a", 5, 0},  // checked below
        {"braid 0a", 2, 13},           // 1 + 4 + 8
        {"braid (ab)^3", 3, 41},       // 1 + 4 x 8 + 2 x 4: one strand stands aside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        printed_by_line(c.line);
        ASSERT_EQ(ncomps, c.strands);
        // Five strands pick out the one case whose strands differ in length. Strands 0 and 1 have
        // 1 + 8 = 9 beads, the other three 1 + 4 = 5.
        if (c.strands == 5) {
            // Only the first two strands cross; the others take one straight piece.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(comps[k].last - comps[k].first + 1, k < 2 ? 9 : 5);
            continue;
        }
        for (int k = 0; k < ncomps; ++k) {
            EXPECT_EQ(comps[k].last - comps[k].first + 1, c.beads_each);
            EXPECT_FALSE(comps[k].closed);
        }
    }
}

// Compares bead for bead, so a group must give the same positions as its written-out form and not
// just the same number of crossings. The pairs cover a power, square brackets with @, and a zero
// power that contributes nothing.
TEST(Braids, PowersAndGroupsLayTheSameStrandsAsTheirExpansion)
{
    start_braids();
    const char* pairs[][2] = {{"braid (ab)^3", "braid ab ab ab"},
                              {"braid [a@2]b", "braid aab"},
                              {"braid (aB)^0 b", "braid b"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        printed_by_line(pair[0]);
        // A copy, because the next command line lays its braid into the same beads array.
        std::vector<Vector> first(beads, beads + nbeads);
        printed_by_line(pair[1]);
        // Equal lengths must hold before the loop, which indexes both arrays by the same k.
        ASSERT_EQ(nbeads, (int)first.size());
        for (int k = 0; k < nbeads; ++k)
            EXPECT_TRUE(equal_vector(beads[k], first[k])) << k;
    }
}

TEST(Braids, AppendedBeadsFollowThePieceFromWhereItStarts)
{
    start_braids();
    printed_by_line("braid -cheapo aA");
    ASSERT_EQ(ncomps, 2);
    // Strand 0 goes right over a (piece B, below) and back left under A
    // (piece A with its z negated): both crossings pass at z -0.6.
    const Component& s = comps[0];
    // One starting bead and two for each of the two generators, so p[0] to p[4] are all there is
    // to index.
    ASSERT_EQ(s.last - s.first + 1, 5);
    const Vector* p = beads + s.first;
    EXPECT_NEAR(p[1].z, -0.600013, 1e-9);
    EXPECT_NEAR(p[2].z, 0, 1e-9);
    EXPECT_NEAR(p[3].z, -0.600013, 1e-9);
    // It ends where it began in x, two generators lower.
    EXPECT_NEAR(p[4].x, p[0].x, 1e-9);
    // Each generator takes the strand 9.2 down in y, so two take it 18.4. Centred on the origin,
    // the braid therefore starts at y = 9.2, which is checked below.
    EXPECT_NEAR(p[4].y, p[0].y - 18.4, 1e-9);
    // The braid is centred on the origin.
    EXPECT_NEAR(p[0].x + beads[comps[1].first].x, 0, 1e-4);
    EXPECT_NEAR(p[0].y, 9.2, 1e-9);
}

// Counts crossings in the projected picture, so an extra crossing from badly placed strands fails
// as surely as a missing one.
TEST(Braids, OpenBraidsCrossOncePerGenerator)
{
    start_braids();
    for (const char* line : {"braid a", "braid aBcB", "braid -strings 4 0a*0C", "braid (aBc)^4",
                             "braid -cheapo abcdABCD"}) {
        SCOPED_TRACE(line);
        printed_by_line(line);
        // The word is whatever follows the last space, so each line above must keep its word in
        // one piece and at the end.
        std::string word = line + std::string(line).rfind(' ') + 1;
        int letters = 0;
        std::string expanded = word;
        if (word == "(aBc)^4")
            expanded = "aBcaBcaBcaBc";
        // Only letters cross. The 0 and * of "0a*0C" are passed over, which leaves 2, while the
        // expanded (aBc)^4 gives 12.
        for (char c : expanded)
            letters += std::isalpha((unsigned char)c) != 0;
        EXPECT_EQ(projection_crossings(tilted), letters);
    }
}

// Letters of a word of the table: i is sigma_i, -i its inverse.
std::string table_word(const std::string& numbers)
{
    std::istringstream in(numbers);
    std::string word, token;
    while (in >> token) {
        // A lone "-" stands for no generators and leaves the word empty, which the caller skips;
        // std::stoi would throw on it.
        if (token == "-")
            continue;
        int g = std::stoi(token);
        // 3 becomes 'c' and -3 becomes 'C', since 'A' + 3 - 1 is 'C'.
        word += g > 0 ? (char)('a' + g - 1) : (char)('A' - g - 1);
    }
    return word;
}

// Each row is laid twice: open, where strands and crossings can be compared with the word, and
// closed, where a knot must come out as one closed component.
TEST(Braids, WordsOfTheKnotTablesCloseIntoKnots)
{
    start_braids();
    std::ifstream table("/work/shared/data/knot_braids.txt");
    if (!table)
        GTEST_SKIP() << "no table of knot braids";
    std::string line;
    int knots = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, strands, rest;
        // Name and strand count end in tabs; the rest of the line is the word, with its numbers
        // separated by blanks.
        std::getline(fields, name, '\t');
        std::getline(fields, strands, '\t');
        std::getline(fields, rest);
        std::string word = table_word(rest);
        if (word.empty())
            continue;
        SCOPED_TRACE(name + " " + word);
        printed_by_line("braid -strings " + strands + " " + word);
        ASSERT_EQ(ncomps, std::stoi(strands));
        EXPECT_EQ(projection_crossings(tilted), (int)word.size());
        printed_by_line("braid -closed -strings " + strands + " " + word);
        ASSERT_EQ(ncomps, 1);
        EXPECT_TRUE(comps[0].closed);
        // The next row's first command does not say -open, so the closure is put back here before
        // its crossings are counted.
        printed_by_line("braid -open a");
        ++knots;
    }
    // Guards against a table that opens but yields few usable rows, which would otherwise pass
    // with hardly anything tested.
    EXPECT_GT(knots, 200);
}

TEST(Braids, RefusalsKeepTheLink)
{
    start_braids();
    // The link that must survive: "ab" needs three strands, hence the 3 components expected after
    // every refusal.
    printed_by_line("braid ab");
    const int kept = nbeads;
    params.verbose = 1;
    struct Case {
        const char* line;
        const char* printed;
    };
    const std::string limit = std::to_string(maxbeads - 9 - 2);
    // An empty expected text means that some message must appear, whatever its wording.
    const Case cases[] = {
        {"braid a2", " *** Braid error: parse error\n"},
        {"braid a0", " *** Braid error: parse error\n"},
        {"braid a^", " *** Braid error: parse error\n"},
        {"braid (ab", " *** Braid error: parse error\n"},
        {"braid a**b", " *** Braid error: parse error\n"},
        {"braid 2a", " *** Syntax error in braid word.\n"},
        {"braid a^2*3", " *** Syntax error in braid word.\n"},
        {"braid (ab)^99999999999999999999999", ""},
        {"braid a^5989 b", ""},
        {"braid -strings 9999999999 a", " *** Too many strings in braid to make knot.\n"},
        {"braid -bogus a", ""},
        {"braid -closed", " *** not enough arguments\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Neighbouring cases expect the very same message, so the memory of the last complaint is
        // cleared before each one.
        forget_previous_complaint();
        std::string out = printed_by_line(c.line);
        if (*c.printed)
            EXPECT_EQ(out, c.printed);
        else
            EXPECT_FALSE(out.empty());
        EXPECT_EQ(nbeads, kept);
        EXPECT_EQ(ncomps, 3);
    }
    forget_previous_complaint();
    EXPECT_EQ(printed_by_line("braid a^99999"),
              " *** Too many beads in braid. Limit is " + limit + ".\n");
    // Parentheses nested past the parser's bound overflow its stack (a
    // command word is too short for that; random braids and the panel build
    // words of any length).
    std::string deep = std::string(1200, '(') + "a" + std::string(1200, ')');
    testing::internal::CaptureStdout();
    // Called directly, the builder reports refusal by returning 0 and success by 1. The capture
    // around it takes the place of printed_by_line.
    EXPECT_EQ(braid_word_build('l', -1, false, "", "", deep), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Braid error: parser stack overflow\n");
    // 900 levels still parse and 1200 do not, so the bound lies between them. The result is plain
    // "a": two strands of 1 + 8 beads, 18 in all.
    std::string nested = std::string(900, '(') + "a" + std::string(900, ')');
    testing::internal::CaptureStdout();
    EXPECT_EQ(braid_word_build('l', -1, false, "", "", nested), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(nbeads, 18);
    printed_by_line("braid ab");
    EXPECT_EQ(nbeads, kept);
    printed_by_line("braid -open a");
}

// braid_preprocess works on two levels: it rewrites brackets and @ in the word it is given, and
// returns a text with the products written out. "a0" gets no product, which is why "braid a0" is a
// parse error, while "0a" becomes "0*a".
TEST(Braids, PreprocessingInsertsProductsBetweenFactors)
{
    struct Case {
        const char* word;
        const char* rewritten;
        const char* preprocessed;
    };
    const Case cases[] = {
        {"ab(cd)^3e", "ab(cd)^3e", "a*b*(c*d)^3*e"},
        {"a^2b", "a^2b", "a^2*b"},
        {"a0", "a0", "a0"},
        {"0a", "0a", "0*a"},
        {"[ab]@2", "(ab)^2", "(a*b)^2"},
        {"a*b", "a*b", "a*b"},
    };
    for (const Case& c : cases) {
        // The call changes its argument, so it needs a string of its own, and the rewritten form
        // can be checked only after the call.
        std::string word = c.word;
        EXPECT_EQ(braid_preprocess(word), c.preprocessed) << c.word;
        EXPECT_EQ(word, c.rewritten) << c.word;
    }
}

}  // namespace

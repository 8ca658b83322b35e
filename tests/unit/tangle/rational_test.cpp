// Continued fractions, calculator strings of fractions, crossing numbers,
// and the readers of the binary fraction lists and the Conway tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/unit/tangle/said.h"

#include "runtime/parameters.h"
#include "tangle/rational.h"

namespace {

// A refused fraction reports 0 terms and comes back as an empty vector.
std::vector<int> expand(int a, int b)
{
    int terms[FRACTION_TERMS + 4];
    int n = FractionExpand(a, b, terms);
    return std::vector<int>(terms, terms + n);
}

TEST(Fractions, ExpansionsHaveAnOddNumberOfTerms)
{
    start_command_lines();
    // An even expansion has its last quotient split: 5/2 is 2, 2 and becomes 2, 1, 1, while 2/5 is
    // 0, 2, 2 and stays. A negative fraction has the sign on every term, wherever the minus stood.
    // A zero denominator gives only the sign of the numerator, 1 or -1.
    struct Case {
        int a, b;
        std::vector<int> terms;
    } cases[] = {
        {3, 1, {3}},           {5, 2, {2, 1, 1}},    {7, 3, {2, 2, 1}},
        {2, 5, {0, 2, 2}},     {10, 3, {3, 2, 1}},   {25, 7, {3, 1, 1, 2, 1}},
        {13, 12, {1, 11, 1}},  {-5, 2, {-2, -1, -1}}, {5, -2, {-2, -1, -1}},
        {-7, -3, {2, 2, 1}},   {0, -3, {0}},          {4, 0, {1}},
        {-4, 0, {-1}},         {1, 1, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.a, c.b), c.terms) << c.a << "/" << c.b;
}

TEST(Fractions, TheTermLimit)
{
    start_command_lines();
    // Neighbouring Fibonacci numbers give the longest expansions for their size: all quotients are
    // 1 but the last, which is 2. The next pair, 17711/10946, has 20 quotients, 21 after the
    // split, and is refused.
    std::vector<int> nineteen = expand(10946, 6765);  // 19 quotients
    EXPECT_EQ(nineteen.size(), 19u);
    std::vector<int> eighteen = expand(6765, 4181);  // 18 quotients, split
    ASSERT_EQ(eighteen.size(), 19u);
    EXPECT_EQ(eighteen[17], 1);
    EXPECT_EQ(eighteen[18], 1);
    std::string out = said_by([] { EXPECT_EQ(expand(17711, 10946).size(), 0u); });
    EXPECT_EQ(out, "error\n");
    out = said_by([] { EXPECT_EQ(rational_to_tcalc_string(17711, 10946), nullptr); });
    EXPECT_NE(out.find(shown("!rational_to_tcalc_string (): bad value for length")), std::string::npos);
    // The negative of INT32_MIN does not fit in an int, so it is refused as well.
    EXPECT_TRUE(expand(INT32_MIN, 3).empty());
}

TEST(Fractions, CalculatorStrings)
{
    start_command_lines();
    // The terms are written last to first, each after the first followed by a star: 25/7 expands
    // to 3, 1, 1, 2, 1 and reads 12*1*1*3*. A term of two digits is bracketed, so (11) is not read
    // as 1 and 1. A trailing z marks a negative fraction, and i stands for a zero denominator.
    struct Case {
        int p, q;
        const char* text;
    } cases[] = {
        {3, 1, "3"},         {5, 2, "11*2*"},      {7, 3, "12*2*"},   {2, 5, "22*0*"},
        {25, 7, "12*1*1*3*"}, {13, 12, "1(11)*1*"}, {1, 1, "1"},       {0, 1, "0"},
        {1, 0, "i"},         {-1, 1, "1z"},        {-5, 2, "11*2*z"}, {-2, 5, "22*0*z"},
        {0, 5, "0"},         {4, 0, "i"},
    };
    for (const Case& c : cases) {
        // The string is the caller's to free with delete[].
        char* text = rational_to_tcalc_string(c.p, c.q);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text) << c.p << "/" << c.q;
        delete[] text;
    }
    std::string out = said_by([] { EXPECT_EQ(rational_to_tcalc_string(0, 0), nullptr); });
    EXPECT_NE(out.find(shown("!rational_to_tcalc_string () called with arguments (0,0)")), std::string::npos);
}

TEST(Fractions, CrossingNumbers)
{
    start_command_lines();
    // The number is the sum of the terms without their signs: 7/3 is 2 + 2 + 1 = 5, and 144/89 is
    // nine ones and a 2, so 11. 1/1 is the exception, with 0 instead of 1.
    struct Case {
        int p, q, n;
    } cases[] = {{3, 1, 3}, {5, 2, 4}, {7, 3, 5}, {1, 3, 3}, {2, 1, 2}, {1, 1, 0},
                 {144, 89, 11}, {-5, 2, 4}, {5, -2, 4}, {0, 7, 0}, {INT32_MIN, 1, INT32_MIN}};
    for (const Case& c : cases) {
        if (c.p != INT32_MIN) {
            EXPECT_EQ(Nxings(c.p, c.q), c.n) << c.p << "/" << c.q;
        }
    }
    // A zero numerator alone is an ordinary argument and prints nothing; only 0/0 brings the
    // message.
    EXPECT_EQ(said_by([] { Nxings(0, 7); }), "");
    std::string out = said_by([] { EXPECT_EQ(Nxings(0, 0), 0); });
    EXPECT_NE(out.find(shown("!Nxings (0, 0) called")), std::string::npos);
}

// Writes bare 32-bit values in the machine's byte order, numerator before denominator, with no
// count in front. An odd number of values makes a file that stops inside a pair.
std::string write_pairs(const std::string& name, const std::vector<int32_t>& values)
{
    std::string path = testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(values.data(), 4, values.size(), f);
    fclose(f);
    return path;
}

TEST(FractionLists, BinaryPairsAndShortFiles)
{
    start_command_lines();
    // One list serves all the reads, so the checks for count 0 also show that a failed read drops
    // the fractions of the one before.
    FractionList* list = fraction_list(0);
    std::string path = write_pairs("fractions3.bin", {5, 2, 7, 3, -9, 4});
    std::string out = said_by([&] { tsolver_read_fractions(path.c_str(), 3, list); });
    EXPECT_EQ(out, "3 fractions read\n");
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->numerators[2], -9);
    EXPECT_EQ(list->denominators[1], 3);
    out = said_by([&] { tsolver_read_fractions(path.c_str(), 4, list); });
    EXPECT_NE(out.find(shown("!End of file reached before end of data (got 3 pairs, expecting 4), 0 0")),
              std::string::npos)
        << out;
    EXPECT_EQ(list->count, 0);
    // Three values are one whole pair and half of another; only the whole pair is counted in the
    // message.
    std::string odd = write_pairs("fractions_odd.bin", {5, 2, 7});
    out = said_by([&] { tsolver_read_fractions(odd.c_str(), 2, list); });
    EXPECT_NE(out.find("(got 1 pairs, expecting 2), 1 0"), std::string::npos) << out;
    // Two billion pairs would take 16 GB, far more than the file holds, and the list must come out
    // empty.
    out = said_by([&] { tsolver_read_fractions(path.c_str(), 2000000000, list); });
    EXPECT_EQ(list->count, 0);
    out = said_by([&] { tsolver_read_fractions(path.c_str(), 3, nullptr); });
    EXPECT_NE(out.find(shown("!tsolver_read_fractions(): null pointer")), std::string::npos);
    fraction_list_clear(list);
}

std::string write_table(const std::string& name, const std::string& text)
{
    std::string path = testing::TempDir() + name;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST(ConwayTables, EntriesMarksAndRefusals)
{
    start_command_lines();
    conway_tables_create();
    conway_table_index = 0;
    // Starts from fresh tables each time, since loading a table that is already filled returns 1
    // without a word, as checked further down.
    auto load = [&](const std::string& text) {
        conway_tables_free();
        conway_tables_create();
        std::string path = write_table("table.txt", text);
        // The name is an array from new[], so it is released and replaced in kind, with one byte
        // more for the closing null.
        delete[] conway_tables[0].file_name;
        conway_tables[0].file_name = new char[path.size() + 1];
        std::copy(path.c_str(), path.c_str() + path.size() + 1, conway_tables[0].file_name);
        return said_by([] { conway_table_load(); });
    };
    // The first line is the count, then come a name and a fraction. A ^ after the name marks a
    // mirrored entry: it is cut from the file name and shown as * in the label.
    load("3\n3_1^ 3 1\n4_1 5 2\n5_2 7 3\n");
    ASSERT_EQ(conway_tables[0].count, 3);
    const ConwayEntry* e = conway_table_find(3, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->file_name, "3_1");
    EXPECT_STREQ(e->label, "3_1*");
    EXPECT_EQ(e->mirrored, 1);
    e = conway_table_find(5, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->label, "4_1");
    EXPECT_EQ(e->mirrored, 0);
    // The lookup takes the fraction as given: 2/5 does not find 5/2.
    EXPECT_EQ(conway_table_find(2, 5), nullptr);
    EXPECT_EQ(said_by([] { EXPECT_EQ(conway_table_load(), 1); }), "");
    // The values just outside the accepted range; 10220 itself is loaded at the end of the test.
    for (const char* first : {"0", "10221"}) {
        std::string out = load(std::string(first) + "\n3_1 3 1\n");
        EXPECT_NE(out.find(shown(std::string("!Strange value of `") + first + "' found for number of fractions.")),
                  std::string::npos);
        EXPECT_EQ(conway_tables[0].count, 0);
    }
    std::string out = load("2\n3_1 3 1\n4_1 five 2\n");
    EXPECT_NE(out.find(shown("!line #3 contains anomolous information of a disturbing sort!")), std::string::npos)
        << out;
    EXPECT_EQ(conway_tables[0].count, 0);
    out = load("2\n3_1 3 1\n../4_1 5 2\n");  // a name that would leave the catalogue
    EXPECT_NE(out.find(shown("!line #3 contains anomolous information of a disturbing sort!")), std::string::npos)
        << out;
    EXPECT_EQ(conway_tables[0].count, 0);
    EXPECT_EQ(conway_table_find(3, 1), nullptr);
    std::string big = "10220\n";
    // Odd numerators over 1 keep all the fractions distinct and in lowest terms.
    for (int k = 0; k < 10220; ++k)
        big += "k" + std::to_string(k) + " " + std::to_string(2 * k + 1) + " 1\n";
    load(big);
    EXPECT_EQ(conway_tables[0].count, 10220);
    conway_tables_free();
    // Entry k1 was 3/1 a moment ago, so null here shows that freeing really emptied the table.
    EXPECT_EQ(conway_table_find(3, 1), nullptr);
}

}  // namespace

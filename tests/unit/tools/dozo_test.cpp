// The zoo's list constructor: one fraction per rational knot or link up to
// mirror image, by crossing number, then p, then q; the window it writes
// and the line it answers with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"
#include "tools/dozo/dozo.h"

namespace {

// Checks the list of fractions from three sides: how many there are for each crossing number, the
// order and uniqueness of the entries, and the file and answer the program gives for one window.
// The counts come from closed formulas worked out apart from the list. This pointer carries the
// output stream to `dozo_entry`, because `dozo_main` takes the stream as a third argument while
// the in-process runner calls an entry with two.
FILE* dozo_out = nullptr;
int dozo_entry(int argc, char** argv)
{
    return dozo_main(argc, argv, dozo_out ? dozo_out : stdout);
}

// Two-bridge knots of c crossings, mirror images counted once (Ernst and
// Sumners), from c = 3.
long long knots_of_crossings(int c)
{
    // A smaller c would shift by a negative count. For c = 7 this is 16, and the last case gives
    // (16 + 4 + 1) / 3 = 7; the added or subtracted 1 makes the division exact.
    long long a = 1LL << (c - 3);
    switch (c % 4) {
    case 0: return (a + (1LL << ((c - 4) / 2))) / 3;
    case 1: return (a + (1LL << ((c - 3) / 2))) / 3;
    case 2: return (a + (1LL << ((c - 4) / 2)) - 1) / 3;
    default: return (a + (1LL << ((c - 3) / 2)) + 1) / 3;
    }
}

TEST(Dozo, CountsOfRationalKnotsAndLinksByCrossingNumber)
{
    // Knots and two-component links together: 1, 2, 3, 6, 10, 20, 36, ...
    struct Row {
        int c;
        long long knots, links;
    };
    const Row rows[] = {{0, 1, 1}, {1, 0, 0},  {2, 0, 1},  {3, 1, 0},  {4, 1, 1},
                        {5, 2, 1}, {6, 3, 3},  {7, 7, 3},  {8, 12, 8}, {9, 24, 12},
                        {10, 45, 27}};
    for (const Row& r : rows) {
        long long knots = 0, links = 0;
        for (const Fraction& f : dozo_links_of_crossings(r.c))
            (f.p % 2 ? knots : links) += 1;
        EXPECT_EQ(knots, r.knots) << r.c;
        EXPECT_EQ(links, r.links) << r.c;
    }
    for (int c = 3; c <= 18; ++c) {
        long long knots = 0, total = 0;
        for (const Fraction& f : dozo_links_of_crossings(c)) {
            knots += f.p % 2;
            ++total;
        }
        EXPECT_EQ(knots, knots_of_crossings(c)) << c;
        // At c = 3 both shifts would be by -1, so that total is given directly. For c = 7 the sum
        // is 8 + 2 = 10, the 7 knots and 3 links of the table.
        EXPECT_EQ(total, c == 3 ? 1 : (1LL << (c - 4)) + (1LL << ((c - 2) / 2 - 1))) << c;
    }
}

TEST(Dozo, OrderIsCrossingsThenPThenQ)
{
    std::vector<Fraction> w = dozo_window(0, 12);
    // 5/2 stands before 5/1 because it has four crossings and 5/1 has five. The five-crossing
    // entries 5/1, 7/2 and 8/3 then follow by p.
    const Fraction expected[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                 {5, 1}, {7, 2}, {8, 3}, {6, 1}, {9, 2}, {10, 3}};
    ASSERT_EQ(w.size(), std::size(expected));
    for (size_t k = 0; k < w.size(); ++k) {
        EXPECT_EQ(w[k].p, expected[k].p) << k;
        EXPECT_EQ(w[k].q, expected[k].q) << k;
    }
    // Every entry is reduced, the smallest q of its link, and each link once.
    std::vector<Fraction> many = dozo_window(0, 3000);
    long long last_c = 0;
    for (size_t k = 0; k < many.size(); ++k) {
        const Fraction& f = many[k];
        long long c = two_bridge_crossings(f);
        EXPECT_GE(c, last_c);
        last_c = c;
        Fraction canonical = dozo_canonical(f);
        EXPECT_TRUE(canonical == f) << f.p << "/" << f.q;
        long long x, y;
        EXPECT_EQ(extended_gcd(f.p, f.q, x, y), 1);
        // Strict order within a crossing number, along with counts that do not fall from entry to
        // entry, means no fraction can appear twice.
        if (k > 0 && two_bridge_crossings(many[k - 1]) == c) {
            const Fraction& e = many[k - 1];
            EXPECT_TRUE(e.p < f.p || (e.p == f.p && e.q < f.q)) << k;
        }
    }
    // A window is the same slice of the whole list.
    std::vector<Fraction> slice = dozo_window(1000, 25);
    ASSERT_EQ(slice.size(), 25u);
    for (size_t k = 0; k < slice.size(); ++k)
        EXPECT_TRUE(slice[k] == many[1000 + k]);
    // A negative start, a count of 0 and a start at the limit each give an empty window.
    EXPECT_TRUE(dozo_window(-1, 5).empty());
    EXPECT_TRUE(dozo_window(5, 0).empty());
    EXPECT_TRUE(dozo_window(dozo_index_limit, 5).empty());
}

TEST(Dozo, WritesTheWindowAndAnswersWithTheReadLine)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string base = folder.path("run");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
    };
    // Only the first case succeeds. The others lack a word, ask for no entries, start below 0 or
    // have a letter after the number, and all get the same message.
    const Case cases[] = {
        {{base, "0", "4", "6"}, 0,
         "% Quorvane\ntsolver dozo \"" + base + "-dozo.frac\" 4\n"},
        {{base, "0", "3"}, 1, "dozo: expected COUNT (1 to 100000) and FIRST (0 or more)\n"},
        {{base, "0", "0", "6"}, 1, "dozo: expected COUNT (1 to 100000) and FIRST (0 or more)\n"},
        {{base, "0", "4", "-1"}, 1, "dozo: expected COUNT (1 to 100000) and FIRST (0 or more)\n"},
        {{base, "0", "4x", "1"}, 1, "dozo: expected COUNT (1 to 100000) and FIRST (0 or more)\n"},
    };
    for (const Case& c : cases) {
        ToolRun r = run_tool_in_process(dozo_entry, [](FILE* f) { dozo_out = f; }, "QV-cons-dozo", c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
    }
    // Pairs of 32-bit ints, numerator first: 5/1 7/2 8/3 6/1.
    std::string bytes = read_file(base + "-dozo.frac");
    // Four pairs of two 4-byte numbers. ASSERT stops the test here on a shorter file, before the
    // copy reads 32 bytes from it.
    ASSERT_EQ(bytes.size(), 32u);
    int32_t pairs[8];
    memcpy(pairs, bytes.data(), sizeof pairs);
    // Entries 6 to 9 of the list, counted from 0, as the words `4' and `6' ask. They are still in
    // the file after the refused calls.
    const int32_t expected[8] = {5, 1, 7, 2, 8, 3, 6, 1};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(pairs[k], expected[k]) << k;
}

}  // namespace

// Dowker-Thistlethwaite codes against the knot tables, the text targets of
// the code writer, and the average bridge number.
#include "analysis/knot_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_links.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/crossings.h"
#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

class KnotCodesTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        select_crossing_projection(PROJECTION_Z);
        dt_mode = 1;
        lk_tw_wr_mode = 0;
    }
    void TearDown() override
    {
        dt_mode = 1;
        lk_tw_wr_mode = 0;
        nbeads = ncomps = 0;
    }
};

// A knot's diagram as the pairing of the passages 1 .. 2n along the walk.
using Pairing = std::map<int, int>;

// The DT code "a b c ..." pairs 1 with |a|, 3 with |b|, ...
Pairing pairing_from_dt(const std::string& code)
{
    Pairing pairs;
    std::istringstream in(code);
    int odd = 1, even;
    while (in >> even) {
        pairs[odd] = std::abs(even);
        pairs[std::abs(even)] = odd;
        odd += 2;
    }
    return pairs;
}

// A planar diagram "Xa,b,c,d ..." of the knot tables: the under strand runs
// from edge a into edge c, the over strand between b and d; the passage
// from edge k into edge k + 1 is passage k.
Pairing pairing_from_pd(const std::string& pd)
{
    std::vector<std::vector<int>> crossings;
    std::istringstream in(pd);
    std::string word;
    while (in >> word) {
        int a, b, c, d;
        if (std::sscanf(word.c_str(), "X%d,%d,%d,%d", &a, &b, &c, &d) == 4)
            crossings.push_back({a, b, c, d});
    }
    int edges = 2 * (int)crossings.size();
    auto after = [edges](int k) { return k % edges + 1; };
    Pairing pairs;
    for (const std::vector<int>& x : crossings) {
        int under = x[0];
        int over = after(x[1]) == x[3] ? x[1] : x[3];
        pairs[under] = over;
        pairs[over] = under;
    }
    return pairs;
}

// The least DT code over every start and both directions of the walk, as
// the tables give it (without signs: the knots here are alternating).
std::vector<int> least_dt_code(const Pairing& pairs)
{
    int n = (int)pairs.size();
    std::vector<int> least;
    for (int start = 0; start < n; ++start)
        for (int direction : {1, -1}) {
            auto relabel = [&](int label) {
                return ((direction * (label - 1 - start)) % n + n) % n + 1;
            };
            std::vector<int> partner((size_t)n + 1);
            for (auto [from, to] : pairs)
                partner[(size_t)relabel(from)] = relabel(to);
            std::vector<int> code;
            for (int odd = 1; odd < n; odd += 2)
                code.push_back(partner[(size_t)odd]);
            if (least.empty() || code < least)
                least = code;
        }
    return least;
}

std::string code_of_current_link()
{
    char text[200];
    testing::internal::CaptureStdout();
    dowker_code_into(text, sizeof text);
    testing::internal::GetCapturedStdout();
    return text;
}

TEST_F(KnotCodesTest, DtCodesAreThoseOfTheKnotTables)
{
    struct Case {
        const char* file;
        const char* table_pd;  // the knot's planar diagram in the public tables
        std::vector<int> known;  // its DT code there
    };
    const Case cases[] = {
        {"torus_2_3.txt", "X6,4,1,3 X4,2,5,1 X2,6,3,5", {4, 6, 2}},
        {"figure_eight.txt", "X8,6,1,5 X4,2,5,1 X2,7,3,8 X6,3,7,4", {4, 6, 8, 2}},
        {"trefoil.txt", "X6,4,1,3 X4,2,5,1 X2,6,3,5", {4, 6, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_fixture(c.file)) << c.file;
        std::string code = code_of_current_link();
        std::vector<int> ours = least_dt_code(pairing_from_dt(code));
        EXPECT_EQ(ours, least_dt_code(pairing_from_pd(c.table_pd))) << c.file << ": " << code;
        EXPECT_EQ(ours, c.known) << c.file << ": " << code;
    }
}

TEST_F(KnotCodesTest, TextTargetsAreWrittenWithinTheirCapacity)
{
    ASSERT_TRUE(load_fixture("torus_2_5.txt"));
    char text[64], caption[64];
    testing::internal::CaptureStdout();
    dowker_code_to_string(text, sizeof text, caption, sizeof caption);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no message at all
    EXPECT_STREQ(text, "-6 -8 -10 -2 -4 ");
    EXPECT_STREQ(caption, "5 crossings   writhe 5");
    EXPECT_EQ(params.silent, 0);

    char small[8];
    dowker_code_to_string(small, sizeof small, nullptr, 0);
    EXPECT_STREQ(small, "-6 -8 -");  // cut

    ASSERT_TRUE(load_fixture("torus_2_4.txt"));
    dt_mode = 0;
    dowker_code_to_string(text, sizeof text, nullptr, 0);
    dt_mode = 1;
    EXPECT_STREQ(text, "a1+b2+a3+b4+|b1+a2+b3+a4+");

    // A bow tie: one crossing.
    make_link({{{{0, 0, 0}, {2, 0, 0}, {0, 2, 1}, {2, 2, 1}}, 1}});
    dowker_code_to_string(nullptr, 0, caption, sizeof caption);
    EXPECT_STREQ(caption, "1 crossing    writhe -1");
    lk_tw_wr_mode = 1;
    dowker_code_to_string(text, sizeof text, nullptr, 0);
    EXPECT_STREQ(text, " ");
}

// A text target is for codes a view can show: from 989 crossings on it
// stays empty and nothing is printed.
TEST_F(KnotCodesTest, LongCodesStayOutOfTextTargets)
{
    std::vector<Vector> walk;
    set_rand_state(4825);
    Vector at = {0, 0, 0};
    for (int i = 0; i < 1500; ++i) {
        Vector d;
        random_unit_vector(d);
        at = {at.x + d.x, at.y + d.y, at.z + d.z};
        walk.push_back(at);
    }
    make_link({{walk, 1}});
    ASSERT_GE(count_crossings(), 989);
    char text[100] = "old";
    testing::internal::CaptureStdout();
    dowker_code_into(text, sizeof text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(text, "");
}

TEST_F(KnotCodesTest, AverageBridgeNumberLeavesTheLinkAsItWas)
{
    ASSERT_TRUE(load_fixture("torus_2_3.txt"));
    std::vector<Vector> before(beads, beads + nbeads);
    set_rand_state(77);
    testing::internal::CaptureStdout();
    double average = average_bridge_number(12, 0);
    testing::internal::GetCapturedStdout();
    // Every diagram of a trefoil has at least two bridges.
    EXPECT_GE(average, 2.0);
    EXPECT_EQ(params.silent, 0);
    EXPECT_EQ(crossing_projection_index(), PROJECTION_Z);
    for (int i = 0; i < nbeads; ++i) {
        EXPECT_EQ(beads[i].x, before[(size_t)i].x);
        EXPECT_EQ(beads[i].z, before[(size_t)i].z);
    }
    EXPECT_EQ(average_bridge_number(0, 10), 0);
}

TEST_F(KnotCodesTest, ResetRestoresTheCodeSettings)
{
    init_knot_arena();
    dt_mode = 0;
    lk_tw_wr_mode = 1;
    select_crossing_projection(PROJECTION_X);
    reserve_crossing_arrays(100);
    printed_by_line("reset");
    EXPECT_EQ(dt_mode, 1);
    EXPECT_EQ(lk_tw_wr_mode, 0);
    EXPECT_EQ(crossing_projection_index(), PROJECTION_Z);
    EXPECT_EQ(crossing_projection_bit(), 4);
    EXPECT_EQ(projected_points, nullptr);  // the work arrays emptied
}

}  // namespace

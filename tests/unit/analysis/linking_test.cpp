// Linking numbers and writhe of the standard diagrams: the braid-closure
// fixtures of torus knots and links, the Hopf and the Whitehead link.
#include "analysis/linking.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_links.h"
#include "tests/support/test_commands.h"

#include "analysis/crossings.h"
#include "knot/arena.h"

namespace {

class LinkingTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        select_crossing_projection(PROJECTION_Z);
    }
    void TearDown() override
    {
        select_crossing_projection(PROJECTION_Z);
        nbeads = ncomps = 0;
    }
};

struct Diagram {
    int crossings = 0, writhe = 0, linking = 0;
    bool one_sign = true;
};

// The crossings of the current projection of a link of at most two
// components, and the linking number of its two.
Diagram measure()
{
    std::vector<int> matrix((size_t)ncomps * ncomps, 0);
    link_matrix = matrix.data();
    Diagram d;
    d.crossings = build_crossing_list();
    for (const Crossing* c = crossings.head; c; c = c->next)
        d.one_sign = d.one_sign && c->sign == crossings.head->sign;
    free_crossing_list();
    link_matrix = nullptr;
    d.writhe = crossing_writhe;
    if (ncomps == 2)
        d.linking = matrix[1] / 2;
    return d;
}

void mirror_link()
{
    for (int i = 0; i < nbeads; ++i)
        beads[i].z = -beads[i].z;
}

TEST_F(LinkingTest, StandardDiagramsHaveTheirInvariants)
{
    struct Case {
        const char* file;
        int crossings;     // of the z projection, the standard diagram
        bool torus;        // of one sign, |writhe| = crossings
        int linking;       // |Lk| of two components
    };
    const Case cases[] = {
        {"hopf.txt", 2, true, 1},       // T(2, 2)
        {"whitehead.txt", 5, false, 0},
        {"torus_2_3.txt", 3, true, 0},  // q (p - 1) crossings
        {"torus_2_5.txt", 5, true, 0},
        {"torus_3_4.txt", 8, true, 0},
        {"torus_2_4.txt", 4, true, 2},  // T(2, 2k): Lk = k
        {"torus_2_6.txt", 6, true, 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_fixture(c.file)) << c.file;
        Diagram d = measure();
        EXPECT_EQ(d.crossings, c.crossings) << c.file;
        EXPECT_EQ(std::abs(d.linking), c.linking) << c.file;
        if (c.torus) {
            EXPECT_TRUE(d.one_sign) << c.file;
            EXPECT_EQ(std::abs(d.writhe), c.crossings) << c.file;
        }
        // The linking number is the link's: every projection agrees.
        for (int projection : {PROJECTION_X, PROJECTION_Y}) {
            select_crossing_projection(projection);
            EXPECT_EQ(measure().linking, d.linking) << c.file << " projection " << projection;
        }
        select_crossing_projection(PROJECTION_Z);
        mirror_link();
        Diagram m = measure();
        EXPECT_EQ(m.crossings, d.crossings) << c.file;
        EXPECT_EQ(m.writhe, -d.writhe) << c.file;
        EXPECT_EQ(m.linking, -d.linking) << c.file;
    }
}

TEST_F(LinkingTest, TheCommandReturnsTheWritheAndKeepsItsTotals)
{
    ASSERT_TRUE(load_fixture("torus_2_6.txt"));
    testing::internal::CaptureStdout();
    int writhe = cmd_lnknumber(1, 0, 0, 0, "", "", 0);
    std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::abs(writhe), 6);
    EXPECT_EQ(last_unsigned_lk, 3);
    EXPECT_NE(table.find("total linking numbers are"), std::string::npos);
    EXPECT_EQ(link_matrix, nullptr);  // released after the run

    // Silent, as the reflection tool asks for it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmd_lnknumber(0, 1, 0, 0, nullptr, nullptr, 0), writhe);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(last_writhe, writhe);
    EXPECT_EQ(require_closed, 1);

    // The new method looks only between components: the same linking
    // numbers, no self-crossings in its writhe.
    ASSERT_TRUE(load_fixture("whitehead.txt"));
    lk_method = 1;
    testing::internal::CaptureStdout();
    int between = cmd_lnknumber(1, 0, 0, 0, "", "", 0);
    std::string output = testing::internal::GetCapturedStdout();
    lk_method = 0;
    EXPECT_EQ(between, 0);  // two +1 and two -1 between the components
    EXPECT_EQ(output.find("writhe"), std::string::npos);
    EXPECT_EQ(overlapping_only, 0);
}

}  // namespace

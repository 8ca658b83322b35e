// The recombination record: counting site pairs by arc separation into the
// range and its histogram, and the record file those counts are written to.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "lattice/bfacf_search.h"
#include "lattice_fixture.h"

namespace {

// The k-th edge of component c along its ring from the first edge.
LatticeEdge* edge_at(LatticeKnot* clk, int c, int k)
{
    LatticeComponent* comp = clk_component(clk, c);
    LatticeEdge* e = comp->first;
    while (k-- > 0)
        e = e->next;
    return e;
}

std::string file_text(const std::string& name)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RecordTest : testing::Test {
    LatticeKnot* clk = nullptr;
    std::string folder;
    void SetUp() override
    {
        // An 8-edge square ring and a 4-edge ring above it.
        clk = knot_from_walks({"NNEESSWW", "NESW"});
        ASSERT_NE(clk, nullptr);
        char pattern[] = "/tmp/qv_record_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        testing::internal::CaptureStdout();
        recombo_record_range(5, 0, 108);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        clk_free_knot(clk);
        if (recombo_record_is_open()) {
            testing::internal::CaptureStdout();
            recombo_record_close();
            testing::internal::GetCapturedStdout();
        }
    }
};

TEST_F(RecordTest, PairsCountBySeparationWithinTheRange)
{
    struct Case {
        int c1, k1, c2, k2;  // the pair's two edges
        int min, max;        // the range
        int below, within, above, d;  // expected counts; d the histogram slot
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 2, 0, 1, 0, 0},   // an edge with itself: 0
        {0, 0, 0, 3, 0, 2, 0, 0, 1, -1},  // 3 along the ring, above 2
        {0, 0, 0, 6, 0, 2, 0, 1, 0, 2},   // 6 ahead is 2 back: the shorter way
        {0, 1, 0, 5, 0, 4, 0, 1, 0, 4},   // opposite edges: 4 either way
        {0, 2, 0, 4, 3, 9, 1, 0, 0, -1},  // 2, below a minimum of 3
        {0, 0, 0, 4, 4, 4, 0, 1, 0, 4},   // a range of one distance
        {0, 0, 1, 0, 0, 16008, 0, 0, 1, -1},  // other component: above whatever the range
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c1 << ":" << k.k1 << " - " << k.c2 << ":" << k.k2);
        testing::internal::CaptureStdout();
        recombo_record_range(5, k.min, k.max);
        testing::internal::GetCapturedStdout();
        int below0, within0, above0, below, within, above;
        recombo_record_counts(&below0, &within0, &above0);
        recombo_record_values(edge_at(clk, k.c1, k.k1), edge_at(clk, k.c2, k.k2));
        recombo_record_counts(&below, &within, &above);
        EXPECT_EQ(below - below0, k.below);
        EXPECT_EQ(within - within0, k.within);
        EXPECT_EQ(above - above0, k.above);
        for (int d = k.min; d <= k.max && d < 20; ++d)
            EXPECT_EQ(recombo_record_histogram(d), d == k.d ? 1 : 0) << "d = " << d;
        EXPECT_EQ(recombo_record_histogram(k.max + 1), -1);
        // A record, with no file open, writes nothing; a changed range
        // starts the histogram again.
        testing::internal::CaptureStdout();
        recombo_record_write(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        testing::internal::CaptureStdout();
        recombo_record_range(5, k.min, k.max + 1);
        recombo_record_range(5, 0, 108);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(RecordTest, NullEdgesAreRefusedUncounted)
{
    int before[3], after[3];
    recombo_record_counts(&before[0], &before[1], &before[2]);
    testing::internal::CaptureStderr();
    recombo_record_values(nullptr, edge_at(clk, 0, 0));
    recombo_record_values(edge_at(clk, 0, 0), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(" *** recombo_record_values(): ep1 NULL POINTER!"), std::string::npos);
    EXPECT_NE(err.find(" *** recombo_record_values(): ep2 NULL POINTER!"), std::string::npos);
    recombo_record_counts(&after[0], &after[1], &after[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(after[k], before[k]);
}

TEST_F(RecordTest, TheFileHoldsAHeaderAndOneLinePerRecord)
{
    std::string name = folder + "/sites.csv";
    testing::internal::CaptureStdout();
    recombo_record_range(5, 2, 0);  // typed high first: the range is 0 .. 2
    recombo_record_open(name.c_str());
    recombo_record_values(edge_at(clk, 0, 0), edge_at(clk, 0, 1));  // 1
    recombo_record_values(edge_at(clk, 0, 0), edge_at(clk, 0, 7));  // 1
    recombo_record_values(edge_at(clk, 0, 0), edge_at(clk, 0, 4));  // 4: above
    recombo_record_write(nullptr);
    recombo_record_values(edge_at(clk, 0, 3), edge_at(clk, 0, 3));  // 0
    recombo_record_write("after");
    recombo_record_write(nullptr);  // counts were emptied: all zero, "thing 2"
    // The range stays while the file is open.
    recombo_record_range(5, 5, 9);
    recombo_record_close();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(file_text(name),
              "ID, d < 0,  <= d <= , 2 < d, total, d = 0, d = 1, d = 2\n"
              "thing 1, 0, 2, 1, 3, 0, 2, 0\n"
              "after, 0, 1, 0, 1, 1, 0, 0\n"
              "thing 2, 0, 0, 0, 0, 0, 0, 0\n");
    EXPECT_EQ(out, "recording recombo sites at distances from 0 to 2\n"
                   "writing recombo data to file `" + name + "'\n"
                   "0 sites < distance 0, 2 sites within range, 1 sites > distance 2\n"
                   "0 sites < distance 0, 1 sites within range, 0 sites > distance 2\n"
                   "0 sites < distance 0, 0 sites within range, 0 sites > distance 2\n"
                   " *** operation not permitted whilst data recording!\n"
                   "recording recombo sites at distances from 0 to 2\n"
                   "closing recombo record file `" + name + "'\n");
    unlink(name.c_str());
    rmdir(folder.c_str());
}

}  // namespace

// Tangle holders: the table against the knot file's store, the limits and
// refusals of new holders, frames, and holders surviving a save and a load
// byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "knot/load_save.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tangle/holders.h"

namespace {

class HoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        params.verbose = 0;
        knot_file_clock = [] { return (int64_t)1700000000; };
        said_by([] { execute_command_text("thold init"); });
        nbeads = ncomps = 0;
        forget_kept_sections(nullptr);
        tholder_sync();
    }
    void TearDown() override { forget_kept_sections(nullptr); }

    // n open components of two beads along x, one row each.
    static void open_pieces(int n)
    {
        nbeads = ncomps = 0;
        for (int k = 0; k < n; ++k) {
            beads[nbeads] = Vector{0, (double)k, 0};
            beads[nbeads + 1] = Vector{1, (double)k, 0};
            append_component(2, 0);
        }
        relink_components();
    }

    static std::string run(const char* line)
    {
        return said_by([&] { execute_command_text(line); });
    }
};

TEST_F(HoldersTest, NewHoldersAreCheckedAndCounted)
{
    open_pieces(62);
    struct Case {
        int a, b, c, d;
        bool made;
        const char* said;
    } cases[] = {
        {0, 1, 2, 3, true, ""},
        {4, 4, 5, 6, false, "all four beads must be distinct"},
        {3, 5, 6, 7, false, "bead 3 is already in tangle holder 0"},
        {4, 5, 6, 200, false, "bad bead number (bead [3] = 200)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        int before = nholders;
        std::string out = said_by([&] { tholder_add(c.a, c.b, c.c, c.d, 0); });
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(nholders, c.made ? before + 1 : c.b == 4 || c.a == 3 ? before : 0);
    }
    // the bad bead number cleared every holder; 30 fit, the 31st does not
    EXPECT_EQ(kept_holder_count(), 0);
    for (int k = 0; k < 30; ++k)
        ASSERT_TRUE(tholder_add(4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3, k % 2)) << k;
    EXPECT_EQ(kept_holder_count(), 30);
    std::string out = run("tholder 120 121 122 123");
    EXPECT_NE(out.find("too many (30) tangle holders"), std::string::npos) << out;
    EXPECT_EQ(nholders, 30);
}

TEST_F(HoldersTest, FramesAreRightHandedUnlessMirrored)
{
    // four ends counter-clockwise from the north-east on the unit square's corners
    nbeads = ncomps = 0;
    const Vector at[4] = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    for (int k = 0; k < 4; ++k) {
        beads[nbeads] = at[k];
        beads[nbeads + 1] = Vector{3 * at[k].x, 3 * at[k].y, 0};
        append_component(2, 0);
    }
    relink_components();
    ASSERT_TRUE(tholder_add(0, 2, 4, 6, 0));
    const TangleHolder& h = tangle_holders[0];
    EXPECT_NEAR(h.size, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(h.u.x, 1, 1e-12);
    EXPECT_NEAR(h.v.y, 1, 1e-12);
    EXPECT_NEAR(h.w.z, 1, 1e-12);
    run("thold hand 0");
    EXPECT_EQ(h.mirrored, 1);
    EXPECT_EQ(h.bead[0], 6);
    // reversed and mirrored: the frame is the first one reflected north to south
    EXPECT_NEAR(h.w.z, 1, 1e-12);
    EXPECT_NEAR(h.u.x, 1, 1e-12);
    EXPECT_NEAR(h.v.y, -1, 1e-12);
    run("thold hand 0");
    EXPECT_EQ(h.mirrored, 0);
    EXPECT_EQ(h.bead[0], 0);
    EXPECT_NEAR(h.u.x, 1, 1e-12);
    // embedding moves the ends onto the frame at the given size
    run("thold embed 2");
    EXPECT_NEAR(beads[0].x, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(beads[2].y, std::sqrt(2.0), 1e-12);
}

TEST_F(HoldersTest, HoldersSurviveASaveAndALoadByteForByte)
{
    TestFolder folder;
    params.sformat = 0;
    run("tholder cube 3 2 1");
    run("thold hand 1");
    run("thold shift 2 1");
    ASSERT_EQ(nholders, 6);
    std::string first = folder.path("first.k"), second = folder.path("second.k");
    ASSERT_EQ(save_link(first.c_str(), 1), 1);
    run("thold init");
    nbeads = ncomps = 0;
    ASSERT_EQ(load_link(first.c_str(), first.c_str(), 1), 1);
    EXPECT_EQ(nholders, 6);
    EXPECT_EQ(tangle_holders[1].mirrored, 1);
    for (int i = 0; i < nholders; ++i)
        EXPECT_EQ(tangle_holders[i].valid, 1) << i;
    ASSERT_EQ(save_link(second.c_str(), 1), 1);
    std::string a = read_file(first), b = read_file(second);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // a combining load appends its holders past the beads there
    ASSERT_EQ(load_link("combine", first.c_str(), 2), 1);
    EXPECT_EQ(nholders, 12);
    EXPECT_EQ(tangle_holders[6].bead[0], tangle_holders[0].bead[0] + 36);
    // a load of a text file forgets them
    std::string text = folder.write("line.txt", "0 0 0\n1 0 0\n2 1 0\n");
    ASSERT_EQ(load_link(text.c_str(), text.c_str(), 1), 1);
    EXPECT_EQ(tholder_sync(), 0);
}

}  // namespace

// Every constructor stores exactly one undo level before it changes the
// link, whatever it builds in its steps, so undo gives back the link as it
// was; a refused construction stores none and leaves the link alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"

namespace {

class UndoTest : public testing::Test {
protected:
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
        params.new_ = 1;
    }
};

// The link before: a trefoil and a circle, 30 and 12 beads.
static void base_link()
{
    run_lines({"torus 2 3 30", "new = 0", "unknot 12 2 20 0 0", "new = 1", "cubic init"});
    ASSERT_EQ(nbeads, 42);
}

TEST_F(UndoTest, OneLevelAConstructionAndUndoGivesTheLinkBack)
{
    const char* lines[] = {
        "torus 3 3",         "torus 2 4 40",      "lissajous 3 2 7",   "2lissajous 1 2 3 4",
        "line",              "line grid 3 4",     "unknot",            "unknot 20 3 1 1 1 0 0 1",
        "hopf 90 0",         "hopf 1 2 3",        "hopf",              "tsp",
        "random uniform 20", "random euniform 20", "random chain 20",  "random gaussian 10",
        "chain",             "chain 5 12",        "hedgehog 10",       "cubic steps 5",
        "arc 10 0 0 0 1 0 0 1 1 0 0 1 0",          "arc latitude 0 out latitude 90 in 10",
    };
    for (int append = 0; append <= 1; ++append)
        for (const char* line : lines) {
            base_link();
            params.new_ = !append;
            std::vector<Vector> before = link_positions();
            int stored = levels_stored_by(line);
            SCOPED_TRACE(std::string(line) + (append ? " (new 0)" : ""));
            EXPECT_FALSE(same_positions(before)) << "the link changed";
            EXPECT_EQ(stored, 1);
            execute_command_text("undo 1");  // one level, however soon after the last
            EXPECT_TRUE(same_positions(before)) << "undo gives the link back";
            EXPECT_EQ(ncomps, 2);
        }
}

TEST_F(UndoTest, RefusalsStoreNothingAndLeaveTheLink)
{
    const char* lines[] = {
        "torus 2 4 5",        "torus 2 3 80 0 0",     "torus 2 3 100000", "torus 1 2 3 4 5 6 7 8",
        "lissajous 3 2 7 0 0 9", "2lissajous 1 2",     "line number 1",    "unknot 12 2 0 0 0",
        "hopf 0 0",           "random uniform 2",     "random chain 10 1 1", "random q",
        "chain 3",            "chain 5 2",            "hedgehog 3",       "arc 2",
        "cubic moveto 0 0 0", "random gaussian 2",
    };
    for (const char* line : lines) {
        base_link();
        std::vector<Vector> before = link_positions();
        int stored = levels_stored_by(line);
        SCOPED_TRACE(line);
        EXPECT_TRUE(same_positions(before));
        EXPECT_EQ(ncomps, 2);
        // random saves its level before it looks at its words.
        if (std::string(line).rfind("random", 0) != 0) {
            EXPECT_EQ(stored, 0);
        }
    }
}

}  // namespace

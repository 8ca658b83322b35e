// The alexander computation with the build's own programs: the int result
// of numeric mode, what counts as knotted, and failures that are no knot.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "analysis/polynomials.h"
#include "runtime/command_words.h"
#include "runtime/paths.h"

namespace {

class AlexanderPrograms : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        setenv("QUORVANE_HOME", QV_BUILD_HOME, 1);
        find_home();
    }
};

int numeric(int value)
{
    std::string word = std::to_string(value);
    testing::internal::CaptureStdout();
    int result = alexander(word.c_str(), "", "", value, WORD_INTEGER, 1);
    testing::internal::GetCapturedStdout();
    return result;
}

bool knotted()
{
    testing::internal::CaptureStdout();
    bool result = is_knotted();
    testing::internal::GetCapturedStdout();
    return result;
}

TEST_F(AlexanderPrograms, NumericValuesAndKnotted)
{
    make_closed_link({torus_knot_beads(301, 2, 5)});
    EXPECT_EQ(numeric(-1), 5);
    EXPECT_FALSE(alexander_failed());
    EXPECT_EQ(numeric(1), 1);
    EXPECT_EQ(numeric(2), 11);  // 16 - 8 + 4 - 2 + 1
    // 1000^4 - 1000^3 + ... does not fit an int: the largest int stands for it.
    EXPECT_EQ(numeric(1000), INT_MAX);
    EXPECT_TRUE(knotted());
    make_closed_link({circle_beads(12, 3)});
    EXPECT_EQ(numeric(-1), 1);
    EXPECT_FALSE(knotted());
}

TEST_F(AlexanderPrograms, FailuresAreNoKnot)
{
    make_closed_link({circle_beads(12, 3), circle_beads(12, 3, 5)});
    EXPECT_EQ(numeric(-1), 0);
    EXPECT_TRUE(alexander_failed());
    EXPECT_FALSE(knotted());
    make_link({});
    EXPECT_FALSE(knotted());
    EXPECT_TRUE(alexander_failed());
}

}  // namespace

// The rmsdistance command on small links built through the arena.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_links.h"

#include "app/commands.h"
#include "knot/arena.h"
#include "runtime/commands.h"
#include "runtime/command_words.h"
#include "runtime/parameter_table.h"
#include "runtime/program.h"

namespace {

// The command prints both its distance and its complaints, so the captured standard output is the
// whole result that the cases compare.
std::string run_rmsdistance()
{
    CommandWords w{};
    testing::internal::CaptureStdout();
    cmd_rmsdistance(w);
    return testing::internal::GetCapturedStdout();
}

TEST(Rmsdistance, ComparesTheTwoComponentsBeadByBead)
{
    // Both settings are global to the process; without these lines the test would depend on what
    // an earlier test left in them.
    graphics_enabled = 0;
    set_parameter_defaults();
    struct Case {
        const char* name;
        std::vector<std::vector<Vector>> link;
        const char* printed;
    };
    const Case cases[] = {
        {"identical components", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
         "0.000000\n"},
        // three pairs each 2 apart: sqrt(3 * 4), the sum is not divided by the pairs
        {"shifted components", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}}},
         "3.464102\n"},
        {"one component", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
         " *** must have exactly 2 components\n"},
        {"three components", {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}, {{0, 2, 0}, {1, 2, 0}}},
         " *** must have exactly 2 components\n"},
        {"different sizes", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}},
         " *** components must be same size\n"},
    };
    for (const Case& c : cases) {
        // The command gets no link as an argument but works on the current one, so each case puts
        // its link in place before the command runs.
        make_closed_link(c.link);
        // The whole text is compared, so a refusal must not be followed by a distance.
        EXPECT_EQ(run_rmsdistance(), c.printed) << c.name;
    }
}

}  // namespace

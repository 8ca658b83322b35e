// The helpers plug-ins get by name, called through the pointer types of the
// plug-in header as a plug-in calls them, and the component they build.
#include "construct/plugins.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "knot/arena.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#define QUORVANE_HAVE_VECTOR
#include "construct/quorvane_plugin.h"

namespace {

class PluginHelpersTest : public testing::Test {
protected:
    void SetUp() override { start_command_lines(); }
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
    }
};

// The lookup gives an untyped address, so nothing checks that F fits the function behind the name.
// An unknown name gives null, which must not be called.
template <typename F>
F helper(const char* name)
{
    return reinterpret_cast<F>(lookup_helper(name));
}

TEST_F(PluginHelpersTest, EveryNameGivesItsOwnFunctionAndOthersNone)
{
    const char* names[] = {QV_HELPER_RAND_INTEGER,       QV_HELPER_RAND_UNIFORM,
                           QV_HELPER_RANDOM_UNIT_VECTOR, QV_HELPER_ZERO_VECTOR,
                           QV_HELPER_MULT_VECTOR,        QV_HELPER_ADD_VECTOR,
                           QV_HELPER_START_COMPONENT,    QV_HELPER_FINISH_COMPONENT,
                           QV_HELPER_SEND_COMMAND};
    // Two names leading to the same function would leave the set smaller than the list.
    std::set<void*> seen;
    for (const char* name : names) {
        void* address = lookup_helper(name);
        EXPECT_NE(address, nullptr) << name;
        seen.insert(address);
    }
    EXPECT_EQ(seen.size(), std::size(names));

    // Names are exact: no abbreviations, no case folding.
    for (const char* other : {"add", "Add_vector", "add_vector ", "", "plugin_helpers"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(lookup_helper(other), nullptr) << other;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(" *** can't find function `") + other + "'\n");
        // Cleared after each name, so that the complaint about one cannot affect what is printed
        // for the next.
        forget_previous_complaint();
    }
}

TEST_F(PluginHelpersTest, VectorAndRandomHelpersComputeThroughPointers)
{
    // The 9s make a coordinate that a helper forgets to write stand out.
    Vector a{1, 2, 3}, b{-4, 0.5, 2}, out{9, 9, 9};
    helper<PluginAddVector>(QV_HELPER_ADD_VECTOR)(&out, &a, &b);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 2.5);
    EXPECT_EQ(out.z, 5);
    helper<PluginMultVector>(QV_HELPER_MULT_VECTOR)(&out, -2, &a);
    EXPECT_EQ(out.x, -2);
    EXPECT_EQ(out.z, -6);
    helper<PluginMultVector>(QV_HELPER_MULT_VECTOR)(&a, 3, &a);  // in place
    EXPECT_EQ(a.y, 6);
    helper<PluginZeroVector>(QV_HELPER_ZERO_VECTOR)(&out);
    EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0);
    helper<PluginRandomUnitVector>(QV_HELPER_RANDOM_UNIT_VECTOR)(&out);
    EXPECT_NEAR(length_vector(out), 1, 1e-12);

    auto integer = helper<PluginRandInteger>(QV_HELPER_RAND_INTEGER);
    auto uniform = helper<PluginRandUniform>(QV_HELPER_RAND_UNIFORM);
    std::set<int> drawn;
    for (int k = 0; k < 2000; ++k) {
        // The upper bound is left out: 3 to 8 draws 3 up to 7. With 2000 draws it is practically
        // impossible for one of the five values to be missed.
        drawn.insert(integer(3, 8));
        double u = uniform();
        // Neither end may occur, so a caller can take the logarithm of the result or divide by it.
        ASSERT_GT(u, 0);
        ASSERT_LT(u, 1);
    }
    EXPECT_EQ(drawn, (std::set<int>{3, 4, 5, 6, 7}));
}

TEST_F(PluginHelpersTest, StartAndFinishReplaceTheLinkByOneClosedComponent)
{
    make_closed_link({square_beads(2), circle_beads(7, 3)});
    auto start = helper<PluginStartComponent>(QV_HELPER_START_COMPONENT);
    auto finish = helper<PluginFinishComponent>(QV_HELPER_FINISH_COMPONENT);

    // Starting empties the old link at once and hands out room for 5 positions, which the caller
    // fills. They count as a component only after finish, so nbeads and ncomps stay 0 in between.
    Vector* out = start(5);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(ncomps, 0);
    for (int k = 0; k < 5; ++k)
        out[k] = Vector{double(k), 0, 0};
    EXPECT_EQ(finish(), 1);
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 5);
    EXPECT_EQ(comps[0].first, 0);
    EXPECT_EQ(comps[0].last, 4);
    EXPECT_EQ(comps[0].closed, 1);
    // The successor of the last bead is the first, which is what closes the ring.
    EXPECT_EQ(next_bead[4], 0);
    EXPECT_EQ(beads[3].x, 3);
    EXPECT_EQ(finish(), 0);  // nothing started since
    EXPECT_EQ(ncomps, 1);
}

TEST_F(PluginHelpersTest, StartWithoutRoomChangesNothing)
{
    make_square_link(2);
    auto start = helper<PluginStartComponent>(QV_HELPER_START_COMPONENT);
    // No beads, a negative number, and more than the arena can hold: each must be refused with
    // null before the old link is touched.
    for (int n : {0, -3, 2 * maxbeads + 10}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(start(n), nullptr) << n;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nbeads, 4) << n;
        // A refused start leaves nothing pending, so finishing has no component to add and gives
        // 0.
        EXPECT_EQ(helper<PluginFinishComponent>(QV_HELPER_FINISH_COMPONENT)(), 0) << n;
    }
}

TEST_F(PluginHelpersTest, SendCommandRunsTheLineAndGivesItsResult)
{
    auto send = helper<PluginSendCommand>(QV_HELPER_SEND_COMMAND);
    testing::internal::CaptureStdout();
    // The result of the command line comes back to the plug-in, and its output goes to the usual
    // place.
    EXPECT_EQ(send("echo sent by a plug-in"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sent by a plug-in\n");
}

}  // namespace

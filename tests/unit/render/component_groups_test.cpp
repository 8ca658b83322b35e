// Component groups without GL: the blend between the states and the morph
// over time, the rolling distance, and the bounds of the group table.
#include "render/component_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "runtime/timed.h"

namespace {

// State 0 the square of side 1, state 1 the square of side 3.
int add_squares(const char* name)
{
    // The link must hold both states one after the other, with equal bead counts: component 0 (4
    // beads) becomes state 0 and component 1 (4 beads) state 1. The messages of group_add are
    // captured to keep them out of the test log.
    make_closed_link({square_beads(1), square_beads(3)});
    int index = -1;
    printed_by([&] { index = group_add(name, 2); });
    return index;
}

// The group table is global, so it is emptied before and after each test. The tests count on this
// when they expect their first group to get number 0.
class ComponentGroups : public testing::Test {
  protected:
    void SetUp() override
    {
        start_command_lines();
        printed_by([] { free_groups(); });
    }
    void TearDown() override { free_groups(); }
};

TEST_F(ComponentGroups, AddingKeepsBothStatesAndEmptiesTheLink)
{
    const int g = add_squares("sq");
    ASSERT_EQ(g, 0);
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(group_count(), 1);
    const ComponentGroup* group = group_by_number(g);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->nbeads_per_state, 4);
    EXPECT_EQ(group->ncomps_per_state, 1);
    // This radius is also the size of the wheel in the rolling distance test below, which works
    // with sqrt 2 again.
    EXPECT_DOUBLE_EQ(group->max_radius, std::sqrt(2.0));
    EXPECT_EQ(find_group("sq"), 0);
    EXPECT_EQ(find_group("s"), NO_GROUP) << "names match whole";
    EXPECT_EQ(group_by_number(NO_GROUP), nullptr);
    // With one group in the table, 1 is the first number past the end.
    EXPECT_EQ(group_by_number(1), nullptr);
    EXPECT_EQ(group_by_number(-1), nullptr);
}

TEST_F(ComponentGroups, RefusedAddsLeaveTheLinkAndCountNothing)
{
    struct Case {
        std::vector<std::vector<Vector>> link;
        int states;
        const char* message;
    };
    // Each row passes the checks of the others, so its message names the one rule it breaks. 3
    // components in 2 states leave a remainder of 1; 3 components in 3 states divide evenly and
    // fail on the limit of 2 states; the last row has two components, but of 4 and 3 beads.
    const Case cases[] = {
        {{square_beads(1), square_beads(2), square_beads(3)}, 2,
         "number of components (3) must be multiple of number of states (2)"},
        {{square_beads(1), square_beads(2), square_beads(3)}, 3, "can only handle 2 states for now!"},
        {{square_beads(1), square_beads(2)}, 0, "must have at least one state"},
        {{square_beads(1), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, 2,
         "number of beads (4) is not equal to (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        make_closed_link(c.link);
        const int beads_before = nbeads;
        // Starts at 0, a valid group number, so that the -1 below must come from group_add.
        int index = 0;
        const std::string out = printed_by([&] { index = group_add("x", c.states); });
        EXPECT_EQ(index, -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(nbeads, beads_before);
        EXPECT_EQ(group_count(), 0);
    }
}

// The blend a drawing shows comes from the state before it; the morph then
// gives the state of the next drawing.
TEST_F(ComponentGroups, TheMorphRunsFromItsStartOverItsDuration)
{
    const int g = add_squares("m");
    ComponentGroup* group = group_by_number(g);
    const double t0 = 1000;
    group->transform_start = t0 + 2;
    group->transform_duration = 4;
    struct Case {
        double now, state;
    };
    // The state is (now - start) / duration, held within 0 and 1: at t0 + 3 it is (3 - 2) / 4 =
    // 0.25, and at t0 + 9 the quotient 7 / 4 is cut to 1.
    const Case cases[] = {{t0, 0},        {t0 + 2, 0},      {t0 + 3, 0.25}, {t0 + 4, 0.5},
                          {t0 + 6, 1},    {t0 + 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - t0);
        EXPECT_DOUBLE_EQ(group_morph_state(*group, c.now), c.state);
    }
    group->transform_duration = 0;
    EXPECT_DOUBLE_EQ(group_morph_state(*group, t0 + 1), 0) << "before its start";
    EXPECT_DOUBLE_EQ(group_morph_state(*group, t0 + 2.001), 1) << "no duration: at once";
    // A negative duration has to count as none. Dividing 0.001 by -3 and cutting the result to the
    // range would give 0, and the morph would never begin.
    group->transform_duration = -3;
    EXPECT_DOUBLE_EQ(group_morph_state(*group, t0 + 2.001), 1);
}

TEST_F(ComponentGroups, AtHalfStateEachBeadIsTheMidpointOfItsStates)
{
    const int g = add_squares("h");
    ComponentGroup* group = group_by_number(g);
    group->state = 0.5;
    group->position = Vector{1, 2, 3};
    // Passing the group's own last_time makes the elapsed time 0, so the blend is taken from the
    // state of 0.5 set above and from no later moment.
    advance_component_group(g, group->last_time);
    const std::vector<Vector> small = square_beads(1), large = square_beads(3);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(group->current[(size_t)i].x, (small[(size_t)i].x + large[(size_t)i].x) / 2);
        EXPECT_DOUBLE_EQ(group->current[(size_t)i].y, (small[(size_t)i].y + large[(size_t)i].y) / 2);
    }
    Vector at{};
    group_position(g, at);
    EXPECT_DOUBLE_EQ(at.y, 2) << "the offset is the position of the last drawing";
}

TEST_F(ComponentGroups, TheSpinAdvancesByFrequencyAndPhase)
{
    const int g = add_squares("s");
    ComponentGroup* group = group_by_number(g);
    group->rot_frequency = 90;
    group->rot_phase = 5;
    group->rot_current = 10;
    const double start = group->last_time;
    // Two seconds at 90 degrees per second add 180, and the phase adds 5: 10 becomes 195.
    advance_component_group(g, start + 2);
    EXPECT_DOUBLE_EQ(group->rot_current, 10 + 180 + 5);
    // No time has passed since the last call, yet the phase is added again: it counts per call,
    // not per second, and gives 200. This also shows that the first call moved last_time on.
    advance_component_group(g, start + 2);
    EXPECT_DOUBLE_EQ(group->rot_current, 10 + 180 + 10);
}

TEST_F(ComponentGroups, TheRollingDistanceIsTheArcOfAWheelOfTheGroupsSize)
{
    const int g = add_squares("r");  // radius sqrt 2
    ComponentGroup* group = group_by_number(g);
    struct Case {
        double frequency, seconds, distance;
    };
    const double r = std::sqrt(2.0);
    // The distance is frequency / 360 turns per second, times the seconds, times 2 pi r. 90
    // degrees for one second is a quarter turn, pi / 2 * r, and a negative frequency gives a
    // negative distance.
    const Case cases[] = {{360, 1, 2 * M_PI * r}, {360, 2, 4 * M_PI * r},
                          {90, 1, M_PI / 2 * r},  {-180, 1, -M_PI * r},
                          {0, 5, 0}};
    for (const Case& c : cases) {
        group->rot_frequency = c.frequency;
        EXPECT_NEAR(group_rolling_distance_at(g, 100, 100 + c.seconds), c.distance, 1e-12);
    }
    group->rot_frequency = 360;
    // This form reads the clock itself, a moment after get_time() did here. At about 8.9 units per
    // second the tolerance of 1e-3 leaves roughly a tenth of a millisecond between the two reads.
    EXPECT_NEAR(group_rolling_distance(g, get_time() - 1), 2 * M_PI * r, 1e-3);
    EXPECT_EQ(group_rolling_distance(NO_GROUP, 0), 0);
}

TEST_F(ComponentGroups, TheTableHoldsOneGroupFewerThanItsSlots)
{
    for (int i = 0; i < MAX_GROUPS; ++i)
        ASSERT_EQ(add_squares("g"), i);
    // The loop has just added MAX_GROUPS groups, so this number pins the constant as well. They
    // share the name "g", which shows that duplicate names are accepted.
    EXPECT_EQ(group_count(), 10123);
    EXPECT_EQ(find_group("none"), NO_GROUP);
    EXPECT_EQ(group_by_number(MAX_GROUPS - 1)->name, "g");
    make_closed_link({square_beads(1), square_beads(3)});
    int index = 0;
    const std::string out = printed_by([&] { index = group_add("over", 2); });
    EXPECT_EQ(index, -1);
    EXPECT_NE(out.find("too many groups"), std::string::npos) << out;
    EXPECT_EQ(nbeads, 8) << "the link stays";
    printed_by([] { execute_command_text("group init"); });
    EXPECT_EQ(group_count(), 0);
    EXPECT_EQ(add_squares("fresh"), 0);
}

}  // namespace

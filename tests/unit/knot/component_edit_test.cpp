// Cutting, joining and reversing components: every bead's state and the
// tangle holders go with the bead, component records with their component.
#include "knot/component_edit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "runtime/parameters.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

namespace {

class ComponentEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        forget_kept_sections(nullptr);
    }
    void TearDown() override
    {
        forget_kept_sections(nullptr);
        memory_clear();
        nbeads = ncomps = 0;
        params.jthresh = 2e9;
    }
};

// Velocity (i, 0, 0), acceleration (0, i, 0) and mass i name bead i.
void label_beads()
{
    for (int i = 0; i < nbeads; ++i) {
        velocities[i] = Vector{(double)i, 0, 0};
        accelerations[i] = Vector{0, (double)i, 0};
        bead_masses[i] = i;
    }
}

// The bead originally numbered from[i] is now bead i, with all its state.
void expect_beads_from(const std::vector<int>& from)
{
    ASSERT_EQ(nbeads, (int)from.size());
    for (int i = 0; i < nbeads; ++i) {
        EXPECT_EQ(velocities[i].x, from[(size_t)i]) << i;
        EXPECT_EQ(accelerations[i].y, from[(size_t)i]) << i;
        EXPECT_EQ(bead_masses[i], from[(size_t)i]) << i;
    }
}

void read_holder(int b0, int b1, int b2, int b3)
{
    ASSERT_TRUE(add_tangle_holder(b0, b1, b2, b3));
}

void expect_holder(const std::vector<int>& beads)
{
    const KeptHolder& h = kept_holders()[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h.bead[i], beads[(size_t)i]) << i;
}

}  // namespace

TEST_F(ComponentEditTest, CuttingARingRotatesEveryBeadsState)
{
    make_link({{line_beads(5), 1}, {line_beads(3, 4), 1}});
    label_beads();
    read_holder(0, 2, 4, 6);
    ASSERT_EQ(open_component_at_bead(2, 1), 1);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_EQ(comps[1].closed, 1);
    expect_beads_from({3, 4, 0, 1, 2, 5, 6, 7});
    EXPECT_EQ(beads[0].x, 3);
    EXPECT_EQ(next_bead[4], 0);
    expect_holder({2, 4, 1, 6});
}

TEST_F(ComponentEditTest, SplittingAChainGivesTheNewPieceItsAttributes)
{
    make_link({{line_beads(6), 0}, {line_beads(3, 4), 1}});
    comps[0].radius = 0.2;
    comps[1].radius = 0.7;
    label_beads();
    ASSERT_EQ(open_component_at_bead(2, 1), 1);
    ASSERT_EQ(ncomps, 3);
    EXPECT_EQ(comps[0].last, 2);
    EXPECT_EQ(comps[1].first, 3);
    EXPECT_EQ(comps[1].last, 5);
    EXPECT_EQ(comps[1].closed, 0);
    EXPECT_EQ(comps[1].radius, 0.2);
    EXPECT_EQ(comps[2].radius, 0.7);  // the later component keeps its own
    EXPECT_EQ(comps[2].closed, 1);
    EXPECT_EQ(next_bead[5], 3);
    expect_beads_from({0, 1, 2, 3, 4, 5, 6, 7, 8});
}

TEST_F(ComponentEditTest, CutsThatLeaveOneBeadDeleteIt)
{
    make_link({{line_beads(4), 0}, {line_beads(3, 4), 0}});
    comps[1].radius = 0.7;
    label_beads();
    ASSERT_EQ(open_component_at_bead(2, 1), 1);  // bead 3 alone
    ASSERT_EQ(ncomps, 2);
    EXPECT_EQ(comps[0].last, 2);
    EXPECT_EQ(comps[1].radius, 0.7);
    // Deleting the piece is a change of the whole link, which resets the
    // motion; the masses still show which beads stayed.
    const double mass[] = {0, 1, 2, 4, 5, 6};
    for (int i = 0; i < nbeads; ++i)
        EXPECT_EQ(bead_masses[i], mass[i]) << i;
    EXPECT_EQ(open_component_at_bead(5, 1), 0);  // already open there
    EXPECT_EQ(nbeads, 6);
}

TEST_F(ComponentEditTest, ReversingCarriesStateAndHolders)
{
    make_link({{line_beads(2), 0}, {line_beads(5, 2), 1}});
    label_beads();
    read_holder(0, 2, 3, 6);
    reverse_component(1);
    expect_beads_from({0, 1, 6, 5, 4, 3, 2});
    EXPECT_EQ(beads[2].x, 4);
    expect_holder({0, 6, 5, 2});
}

TEST_F(ComponentEditTest, JoiningMovesReversesAndMergesWithTheirState)
{
    // Chains 0 (beads 0-2), a ring 1 (3-4) and chain 2 (5-8): first of 0 to
    // last of 2 brings 2 beside 0 and reverses both.
    make_link({{line_beads(3), 0}, {line_beads(2, 3), 1}, {line_beads(4, 6), 0}});
    comps[0].radius = 0.2;
    comps[1].radius = 0.5;
    comps[2].radius = 0.8;
    label_beads();
    read_holder(0, 3, 5, 8);
    ASSERT_EQ(join_components_at_beads(8, 0), 1);
    ASSERT_EQ(ncomps, 2);
    EXPECT_EQ(comps[0].first, 0);
    EXPECT_EQ(comps[0].last, 6);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_EQ(comps[0].radius, 0.2);
    EXPECT_EQ(comps[1].radius, 0.5);
    EXPECT_EQ(comps[1].closed, 1);
    expect_beads_from({2, 1, 0, 8, 7, 6, 5, 3, 4});
    EXPECT_EQ(next_bead[2], 3);
    EXPECT_EQ(next_bead[6], 0);
    expect_holder({2, 7, 6, 3});
}

TEST_F(ComponentEditTest, JoinRefusalsChangeNothing)
{
    make_link({{line_beads(3), 0}, {line_beads(3, 3), 1}, {line_beads(3, 6), 0}});
    label_beads();
    EXPECT_EQ(join_components_at_beads(2, 2), 0);
    EXPECT_EQ(join_components_at_beads(-1, 2), 0);
    EXPECT_EQ(join_components_at_beads(2, 9), 0);
    EXPECT_EQ(join_components_at_beads(1, 6), 0);  // not an end
    EXPECT_EQ(join_components_at_beads(2, 3), 0);  // a ring
    EXPECT_EQ(ncomps, 3);
    expect_beads_from({0, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(join_components_at_beads(6, 8), 1);  // one chain's own ends
    EXPECT_EQ(comps[2].closed, 1);
}

TEST_F(ComponentEditTest, FreeEndsWithinTheThreshold)
{
    make_link({{line_beads(2), 1}, {line_beads(2, 2), 0}, {line_beads(3, 2.5), 0}});
    params.jthresh = 1.05;
    mark_free_ends();
    const int* marks = bead_marks();
    EXPECT_EQ(marks[0] + marks[1], 0);  // a ring's ends
    EXPECT_EQ(marks[2], 1);  // bead 4 at 0.5
    EXPECT_EQ(marks[3], 1);  // its own other end at 1
    EXPECT_EQ(marks[4], 1);
    EXPECT_EQ(marks[6], 0);  // 1.118 from bead 3
    EXPECT_EQ(closest_free_end(2), 4);
    EXPECT_EQ(closest_free_end(6), 3);
    EXPECT_EQ(closest_free_end(99), -1);
}

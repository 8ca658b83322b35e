// Whole-component reshaping: a shift carries each bead's state with its
// position, the extreme bead's tie rule, and resampling along the ring.
#include "knot/reshape.h"

#include <gtest/gtest.h>

#include <vector>

#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/parameters.h"
#include "tests/support/test_links.h"

namespace {

class ReshapeTest : public testing::Test {
protected:
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
    }
};

std::vector<Vector> line(int n, double y = 0)
{
    return line_beads(n, y);
}

TEST_F(ReshapeTest, ShiftCarriesEachBeadsState)
{
    struct Case {
        int d;
        int first_bead_was;  // old offset now at offset 0
    };
    // A rotation by d puts the old offset (n - d) mod n first.
    const Case cases[] = {{2, 3}, {-1, 1}, {5, 0}, {0, 0}, {7, 3}};
    for (const Case& c : cases) {
        make_link({{line(3, 5), 1}, {line(5), 1}});
        for (int i = 0; i < nbeads; ++i) {
            velocities[i] = Vector{(double)i, 0, 0};
            accelerations[i] = Vector{0, (double)i, 0};
            bead_masses[i] = i;
        }
        shift_component(c.d, 1);
        SCOPED_TRACE(testing::Message() << "d " << c.d);
        for (int i = 0; i < 5; ++i) {
            int old = (c.first_bead_was + i) % 5;
            EXPECT_EQ(beads[3 + i].x, old);
            EXPECT_EQ(velocities[3 + i].x, 3 + old);
            EXPECT_EQ(accelerations[3 + i].y, 3 + old);
            EXPECT_EQ(bead_masses[3 + i], 3 + old);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(beads[i].x, i);  // the other component stays
    }
}

TEST_F(ReshapeTest, ShiftLeavesOpenComponents)
{
    make_link({{line(5), 0}});
    shift_component(2, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(beads[i].x, i);
}

TEST_F(ReshapeTest, ExtremeBeadTies)
{
    // Beads 0 and 3 share the smallest y; the first bead wins.
    make_link({{{{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, 1}});
    EXPECT_EQ(extreme_bead("miny", 0, 2), 0);
    // Beads 1 and 2 share the largest y, neither first: the highest wins.
    EXPECT_EQ(extreme_bead("maxy", 0, 2), 2);
    EXPECT_EQ(extreme_bead("maxx", 0, 2), 3);
    EXPECT_EQ(extreme_bead("max", 0, 2), -1);
}

TEST_F(ReshapeTest, ResampleInterpolatesAlongTheRing)
{
    make_link({{square_beads(2), 0}});
    resample_knot(6);
    ASSERT_EQ(nbeads, 6);
    EXPECT_EQ(comps[0].closed, 1);
    // s = 4 i / 6 along the square's four edges, the last back to bead 0.
    const Vector expected[] = {{0, 0, 0},       {4.0 / 3, 0, 0}, {2, 2.0 / 3, 0},
                               {2, 2, 0},       {2.0 / 3, 2, 0}, {0, 4.0 / 3, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(beads[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(beads[i].y, expected[i].y, 1e-12) << i;
    }
}

}  // namespace

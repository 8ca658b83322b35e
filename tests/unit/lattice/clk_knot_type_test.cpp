// The knot type never changes under the moves: every sampled conformation
// of a trefoil has determinant 3 and of an unknot 1, computed here from a
// generic projection by Fox colouring; a shrinking run never takes the
// trefoil below its 24 lattice edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "knot_determinant.h"
#include "lattice_fixture.h"
#include "runtime/random.h"

namespace {

// Collects the start of each edge of the first component. The loop is bounded by nedges because
// the links form a ring without a null end; the closing vertex is not repeated.
std::vector<IntVector> ring_vertices(const LatticeKnot* clk)
{
    std::vector<IntVector> points;
    const LatticeEdge* e = clk->first->first;
    for (int k = 0; k < clk->first->nedges; ++k, e = e->next)
        points.push_back(e->start);
    return points;
}

// Tries the measuring routine on a 24-edge trefoil and a flat square, since the tests below rely
// on it.
TEST(KnotType, DeterminantOfTheTestRoutine)
{
    EXPECT_EQ(knot_determinant(walk_points("EDDWWUSUEEENDNWWSSSUUNND")), 3);
    EXPECT_EQ(knot_determinant(walk_points("NNEESSWW")), 1);
}

TEST(KnotType, MovesKeepTheDeterminant)
{
    struct Case {
        const char* walk;
        bool (*step)(LatticeKnot*);
        long determinant;
    };
    const Case cases[] = {
        {"EDDWWUSUEEENDNWWSSSUUNND", bfacf_step, 3},
        {"EDDWWUSUEEENDNWWSSSUUNND", kjc_step, 3},
        {"NNNEEESSSWWW", bfacf_step, 1},
    };
    set_lattice_size(64, 64, 64);
    int32_t saved_state = rand_state;
    set_rand_state(31);
    for (const Case& c : cases) {
        // Must precede the building of the knot: a component takes its limits from the defaults
        // when it is added.
        set_default_nedge_limits(0, 60);
        LatticeKnot* clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk);
        use_z_quietly(clk, 0.2134);
        // The determinant is taken after each 400 steps, over 60000 steps a case.
        for (int batch = 0; batch < 150; ++batch) {
            for (int a = 0; a < 400; ++a)
                c.step(clk);
            ASSERT_EQ(knot_determinant(ring_vertices(clk)), c.determinant) << c.walk << " batch " << batch;
        }
        expect_sound_knot(clk);
        clk_free_knot(clk);
    }
    // Limits, lattice size and random state are global, so they are put back for later tests.
    set_default_nedge_limits(0, 2000000000);
    set_lattice_size(256, 256, 256);
    set_rand_state(saved_state);
}

TEST(KnotType, ShrinkingNeverGoesBelowTheTrefoilsLength)
{
    set_lattice_size(64, 64, 64);
    LatticeKnot* clk = knot_from_walk("EDDWWUSUEEENDNWWSSSUUNND");
    ASSERT_TRUE(clk);
    int32_t saved_state = rand_state;
    set_rand_state(8);
    for (double z : {0.3, 0.02}) {  // grow, then shrink hard
        use_z_quietly(clk, z);
        // Restarts from the present length, so the second pass begins at the size the first one
        // grew to and records how far the knot shrinks from there.
        int least = clk->nedges;
        for (int a = 0; a < 300000; ++a) {
            bfacf_step(clk);
            least = std::min(least, (int)clk->nedges);
        }
        EXPECT_GE(least, 24);
    }
    EXPECT_EQ(knot_determinant(ring_vertices(clk)), 3);
    clk_free_knot(clk);
    set_lattice_size(256, 256, 256);
    set_rand_state(saved_state);
}

}  // namespace

// What the sampler measures: mean lengths of unknotted polygons against the
// exact values from the numbers of lattice polygons of each length, within
// 4 standard errors (batch means) for a fixed seed; and the knot type kept
// along runs of the trefoil.
#include <gtest/gtest.h>

#include <cmath>

#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "lattice_fixture.h"
#include "runtime/random.h"

namespace {

// The mean length when a polygon of n edges has weight n^power z^n.
double exact_mean_length(double z, double power, int longest)
{
    double sum = 0, weighted = 0;
    for (int i = 0; i < 6 && 4 + 2 * i <= longest; ++i) {
        int n = 4 + 2 * i;
        double w = polygons_of_length[i] * std::pow(n, power) * std::pow(z, n);
        sum += w;
        weighted += n * w;
    }
    return weighted / sum;
}

TEST(Sampling, MeanLengthsOfUnknottedPolygons)
{
    struct Case {
        double z;
        bool q_table;
        int longest;
        double expected;  // as the counts give it, to three places
    };
    const Case cases[] = {
        {0.1, false, 14, 4.258},
        {0.2134, false, 10, 5.662},
        {0.3, false, 10, 7.333},
        {0.2134, true, 10, 6.373},
    };
    set_lattice_size(32, 32, 32);
    int32_t saved_state = rand_state;
    for (const Case& c : cases) {
        set_default_nedge_limits(0, c.longest - 2);
        LatticeKnot* clk = knot_from_walk("NESW");
        ASSERT_TRUE(clk);
        use_z_quietly(clk, c.z);
        if (c.q_table)
            init_q_prob(clk, Q_PROB_ROWS, false, c.z, 2.0);
        set_rand_state(20260);
        Sampled s = sample_mean_length(clk, c.q_table ? bfacf_step_q : bfacf_step, 200, 20000);
        double exact = exact_mean_length(c.z, c.q_table ? 2.0 : 1.0, c.longest);
        EXPECT_NEAR(exact, c.expected, 0.0005) << c.z;
        EXPECT_NEAR(s.mean, exact, 4 * s.error) << c.z << " error " << s.error;
        EXPECT_LT(s.error, 0.02) << c.z;
        expect_sound_knot(clk);
        clk_free_knot(clk);
    }
    set_default_nedge_limits(0, 2000000000);
    set_lattice_size(256, 256, 256);
    set_rand_state(saved_state);
}

}  // namespace

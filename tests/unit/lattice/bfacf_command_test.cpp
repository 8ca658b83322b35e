// The bfacf command driven by command lines: batches under probabilities
// that fix or cap the length, the refill before moves, and the write-back
// of every batch into the link.
#include <gtest/gtest.h>

#include <string>

#include "knot/arena.h"
#include "lattice/bfacf_command.h"
#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_sites.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/test_commands.h"

namespace {

void run(const std::string& line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line.c_str());
    testing::internal::GetCapturedStdout();
}

struct BfacfCommandTest : testing::Test {
    void SetUp() override
    {
        start_command_lines();
        if (maxbeads == 0)
            init_knot_arena();
        params.verbose = 0;
        set_rand_state(4242);
        run("bfacf init");
    }
    void TearDown() override { run("bfacf init"); }
};

TEST_F(BfacfCommandTest, ProbabilitiesThatFixOrCapTheLengthHoldOverEveryBatch)
{
    struct Case {
        const char* walk;
        const char* prob;
        bool grows_never, shrinks_never;
        int low, high;  // the final length
    };
    const Case cases[] = {
        {"NNNEEESSSWWW", "bfacf prob 0 1 0", true, true, 12, 12},  // corner flips only
        {"NNNEEESSSWWW", "bfacf prob 1 1 0", true, false, 4, 10},  // flips and shrinking
        // A trefoil shrinks no further than its 24 edges.
        {"EDDWWUSUEEENDNWWSSSUUNND", "bfacf prob 1 1 0", true, false, 24, 24},
        {"NNEESSWW", "bfacf prob 0 0.5 0.25", false, true, 10, 100000},  // flips and growing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.walk) + " " + k.prob);
        run(std::string("bfacf news ") + k.walk);
        ASSERT_NE(clkp, nullptr);
        run(k.prob);
        int length = clkp->nedges;
        for (int batch = 0; batch < 40; ++batch) {
            run("bfacf step 500");
            if (k.grows_never) {
                EXPECT_LE(clkp->nedges, length);
            }
            if (k.shrinks_never) {
                EXPECT_GE(clkp->nedges, length);
            }
            length = clkp->nedges;
            EXPECT_EQ(clk_consistency_code(clkp), 0);
            // Each batch is written back: one bead per lattice vertex.
            EXPECT_EQ(nbeads, clkp->nedges);
            EXPECT_EQ(ncomps, 1);
        }
        EXPECT_EQ(clkp->iterations, 40 * 500);
        EXPECT_GE(clkp->nedges, k.low);
        EXPECT_LE(clkp->nedges, k.high);
    }
}

TEST_F(BfacfCommandTest, StepMarksTheKnotAgainWhenARefillIsDue)
{
    run("bfacf news NNNESSSW");
    ASSERT_NE(clkp, nullptr);
    ASSERT_EQ(clkp->recentre, 1);
    // As an obstacle edit that erased the knot's sites would leave it.
    clk_mark_sites(clkp, 0);
    bfacf_refill_needed = 1;
    run("bfacf prob 0 0 0");  // no move: the sites tell the refill alone
    run("bfacf step 1");
    EXPECT_EQ(clk_count_sites_with(clkp, 1), clkp->nedges);
    EXPECT_EQ(bfacf_refill_needed, 0);
    EXPECT_EQ(clkp->recentre, 0) << "a refilled knot is no longer re-centred";
    EXPECT_EQ(lattice_count_occupied(clkp), clkp->nedges);
}

TEST_F(BfacfCommandTest, RunToLengthReachesEvenLengthsAndWritesBack)
{
    run("bfacf news NNEESSWW");
    ASSERT_NE(clkp, nullptr);
    run("bfacf z 0.2134");
    for (int length : {20, 12, 30, 4}) {
        SCOPED_TRACE(length);
        run("bfacf runtolength " + std::to_string(length));
        EXPECT_EQ(clkp->nedges, length);
        EXPECT_EQ(nbeads, length);
        EXPECT_EQ(clk_consistency_code(clkp), 0);
    }
}

}  // namespace

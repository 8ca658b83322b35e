// Random constructions: a seed repeats them, the beads stay in their box
// or ellipsoid, chains keep their edge length and avoid themselves, braid
// words never follow a letter by its inverse, tangle expressions keep the
// calculator's alphabet, and the direction test spreads evenly.
#include "construct/random_knots.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

class RandomTest : public testing::Test {
protected:
    // Random vectors draw their numbers through this hook; with rand_uniform behind it they follow
    // the seed like the other random numbers.
    void SetUp() override { vector_uniform_hook = rand_uniform; }
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
    }
};

// A copy, because the next construction overwrites the bead array.
static std::vector<Vector> link_beads()
{
    return std::vector<Vector>(beads, beads + nbeads);
}

TEST_F(RandomTest, TheSameSeedGivesTheSameConstruction)
{
    const char* forms[] = {"random chain 100 2", "random uniform 50", "random euniform 60 -3 3",
                           "random gaussian 40", "hedgehog 30", "torus"};
    for (const char* form : forms) {
        run_lines({"seed 42", form});
        std::vector<Vector> first = link_beads();
        run_lines({"seed 42", form});
        std::vector<Vector> again = link_beads();
        run_lines({"seed 43", form});
        std::vector<Vector> other = link_beads();
        ASSERT_EQ(first.size(), again.size()) << form;
        ASSERT_GT(first.size(), 2u) << form;
        // Another number of beads already counts as a difference. The bound on i below then keeps
        // the comparison inside the shorter list.
        bool same = true, differs = first.size() != other.size();
        for (size_t i = 0; i < first.size(); ++i) {
            same = same && equal_vector(first[i], again[i]);
            differs = differs || (i < other.size() && !equal_vector(first[i], other[i]));
        }
        EXPECT_TRUE(same) << form;
        EXPECT_TRUE(differs) << form << ": another seed, another construction";
    }
}

TEST_F(RandomTest, FreelyJointedChainsKeepTheirEdgeLength)
{
    run_lines({"random chain 100 2"});
    ASSERT_EQ(nbeads, 100);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_TRUE(equal_vector(beads[0], Vector{0, 0, 0}));
    for (int b = 1; b < nbeads; ++b)
        EXPECT_NEAR(distance_vector(beads[b], beads[b - 1]), 2, 1e-12) << b;
    // Without numbers the chain has 80 beads and edges of length 1.
    run_lines({"random chain"});
    EXPECT_EQ(nbeads, 80);
    EXPECT_NEAR(distance_vector(beads[1], beads[0]), 1, 1e-12);
}

TEST_F(RandomTest, UniformBeadsStayInTheirRegion)
{
    struct Case {
        const char* line;
        int beads;
        Vector low, high;
        bool ellipsoid;
    };
    // After the count, one number r means -r to r on each axis, two are the low and high bound of
    // all axes, and six give a pair for each axis. Six numbers alone are all bounds, so the
    // leading -1 is no count and the default of 80 beads holds. The last two rows have axes of no
    // width.
    const Case cases[] = {
        {"random uniform", 80, {-10, -10, -10}, {10, 10, 10}, false},
        {"random uniform 30 4", 30, {-4, -4, -4}, {4, 4, 4}, false},
        {"random uniform 30 1 3", 30, {1, 1, 1}, {3, 3, 3}, false},
        {"random uniform -1 1 5 6 -2 0", 80, {-1, 5, -2}, {1, 6, 0}, false},
        {"random uniform 20 -1 1 5 6 -2 0", 20, {-1, 5, -2}, {1, 6, 0}, false},
        {"random euniform 100 0 10", 100, {0, 0, 0}, {10, 10, 10}, true},
        {"random euniform 200 -1 3 0 1 -5 5", 200, {-1, 0, -5}, {3, 1, 5}, true},
        {"random euniform 50 -2 2 -1 1 0 0", 50, {-2, -1, 0}, {2, 1, 0}, true},
        {"random euniform 10 1 1", 10, {1, 1, 1}, {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        run_lines({c.line});
        ASSERT_EQ(nbeads, c.beads) << c.line;
        EXPECT_EQ(comps[0].closed, 1);
        for (int b = 0; b < nbeads; ++b) {
            const Vector& p = beads[b];
            EXPECT_TRUE(p.x >= c.low.x && p.x <= c.high.x && p.y >= c.low.y && p.y <= c.high.y &&
                        p.z >= c.low.z && p.z <= c.high.z)
                << c.line << " bead " << b;
            if (c.ellipsoid) {
                double s = 0;
                const double lo[3] = {c.low.x, c.low.y, c.low.z}, hi[3] = {c.high.x, c.high.y, c.high.z};
                const double v[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k)
                    if (hi[k] > lo[k]) {
                        // The offset from the centre in units of the half axis: between -1 and 3,
                        // an x of 2 gives (2 - 1) / 2 = 0.5 and adds 0.25 to the sum. An axis of
                        // no width is skipped, as it would divide by 0.
                        double d = (v[k] - (lo[k] + hi[k]) / 2) / ((hi[k] - lo[k]) / 2);
                        s += d * d;
                    }
                EXPECT_LE(s, 1) << c.line << " bead " << b;
            }
        }
    }
}

// The smallest distance between two edges of the open chain that share no
// bead.
static double closest_far_edges()
{
    // Returned as it is when the chain has fewer than 4 beads, since then no two edges are apart.
    double closest = 1e9;
    // The inner loop starts at i + 2 because edges i and i + 1 share a bead and their distance is
    // 0.
    for (int i = 0; i + 1 < nbeads; ++i)
        for (int j = i + 2; j + 1 < nbeads; ++j) {
            // Sampled finely: enough to see a pass through the clearance.
            for (int s = 0; s <= 20; ++s)
                for (int t = 0; t <= 20; ++t) {
                    Vector p, q;
                    interpolate_vector(p, beads[i], beads[i + 1], s / 20.0);
                    interpolate_vector(q, beads[j], beads[j + 1], t / 20.0);
                    // A sampled minimum is never below the true one, so sampling cannot make a
                    // good chain fail.
                    closest = std::min(closest, distance_vector(p, q));
                }
        }
    return closest;
}

TEST_F(RandomTest, GaussianChainsAvoidThemselves)
{
    run_lines({"seed 8", "close = 0.5", "random gaussian 30"});
    ASSERT_EQ(nbeads, 30);
    EXPECT_EQ(ncomps, 1);
    EXPECT_EQ(comps[0].closed, 0);
    EXPECT_TRUE(equal_vector(beads[0], Vector{0, 0, 0}));
    // The first edge lies along x and shows the default edge length of 3.
    EXPECT_TRUE(equal_vector(beads[1], Vector{3, 0, 0}));
    EXPECT_GE(closest_far_edges(), 0.5 - 1e-9);
    // Crowded into a short chain of long clearance, a bead finds no room:
    // the chain keeps the beads placed so far.
    testing::internal::CaptureStdout();
    // The clearance of 5 is far above the edge length of 1, and the last number is the limit of 20
    // attempts named in the message.
    run_lines({"seed 8", "close = 5", "random gaussian 200 1 0.1 20"});
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("can't place bead after 20 attempts"), std::string::npos) << said;
    EXPECT_LT(nbeads, 200);
    EXPECT_GE(nbeads, 2);
    // The component must end at the last bead placed, not at the 200 asked for.
    EXPECT_EQ(comps[0].last, nbeads - 1);
}

TEST_F(RandomTest, BraidWordsNeverFollowALetterByItsInverse)
{
    for (int seed = 1; seed <= 40; ++seed) {
        set_rand_state(seed);
        testing::internal::CaptureStdout();
        // The number of strings runs from 2 to 6 as the seed changes.
        random_braid(seed % 5 + 2, 120, 2);
        std::string said = testing::internal::GetCapturedStdout();
        std::string prefix = "braid -str " + std::to_string(seed % 5 + 2) + " ";
        ASSERT_EQ(said.compare(0, prefix.size(), prefix), 0) << said;
        std::string word = said.substr(prefix.size(), said.find('\n') - prefix.size());
        ASSERT_EQ(word.size(), 120u + 2) << word;  // a blank after letters 50 and 100
        EXPECT_EQ(word[50], ' ');
        // The second blank is at 101: 50 letters, a blank and 50 more letters come before it.
        EXPECT_EQ(word[101], ' ');
        std::string letters = word.substr(0, 50) + word.substr(51, 50) + word.substr(102);
        for (size_t i = 0; i < letters.size(); ++i) {
            char c = letters[i];
            // Braids on n strings have n - 1 generators, so with 2 strings only a and A may
            // appear.
            EXPECT_LT(tolower(c) - 'a', seed % 5 + 1) << word;
            if (i > 0) {
                // The same letter in the other case is the inverse: aA would cancel and is
                // refused, while aa is allowed.
                EXPECT_FALSE(c != letters[i - 1] && tolower(c) == tolower(letters[i - 1]))
                    << word << " at " << i;
            }
        }
    }
    testing::internal::CaptureStdout();
    // Both calls are over a limit, one in strings and one in letters, and must complain.
    random_braid(30, 10, 2);
    random_braid(3, 300, 2);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("too many strings (30)"), std::string::npos);
    EXPECT_NE(said.find("too many generators (300)"), std::string::npos);
}

TEST_F(RandomTest, TangleExpressionsKeepTheCalculatorsAlphabet)
{
    for (int seed = 1; seed <= 200; ++seed) {
        set_rand_state(seed);
        char text[64];
        random_tangle_expression(text, sizeof text);
        std::string e = text;
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e.back(), 'c') << e;
        EXPECT_EQ(e.find_first_not_of("0i321*#rZc"), std::string::npos) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), 'c'), 1) << e;
        // Six passes of one operand, or two joined by * or #.
        int operands = 0, joins = 0;
        for (char ch : e) {
            // The comparison adds 1 or 0. A pass with a join has two operands, so two joins among
            // the six passes make 8 operands.
            operands += std::string("0i321").find(ch) != std::string::npos;
            joins += ch == '*' || ch == '#';
        }
        EXPECT_EQ(operands, 6 + joins) << e;
    }
    // The calculator closes the cube of the six tangles: closed components
    // only, in place of the old link.
    run_lines({"torus 2 3 30"});
    testing::internal::CaptureStdout();
    execute_command_text("random tangle");
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Constructing `tangle "), std::string::npos) << said;
    EXPECT_EQ(said.find("not available in this build"), std::string::npos) << said;
    EXPECT_GT(nbeads, 48);
    for (int c = 0; c < ncomps; ++c)
        EXPECT_EQ(comps[c].closed, 1);
}

TEST_F(RandomTest, DirectionsSpreadEvenlyOverTheDodecahedron)
{
    // A fixed seed makes the counts the same on each run, so the tolerance below cannot fail by
    // chance now and then.
    set_rand_state(314159);
    testing::internal::CaptureStdout();
    random_direction_histogram(40000);
    std::string said = testing::internal::GetCapturedStdout();
    int total = 0;
    for (int i = 0; i < 20; ++i) {
        char label[8];
        snprintf(label, sizeof label, "%2d: ", i);
        size_t at = said.find(label);
        ASSERT_NE(at, std::string::npos) << said;
        // The label is four characters wide, and atoi skips the blanks before the count. An even
        // spread puts 40000 / 20 = 2000 directions at each vertex.
        int n = atoi(said.c_str() + at + 4);
        EXPECT_NEAR(n, 2000, 200) << "vertex " << i;  // about 4.5 standard deviations
        total += n;
    }
    // No direction may be lost or counted twice.
    EXPECT_EQ(total, 40000);
    EXPECT_NE(said.find("   ----------\n   40000\n"), std::string::npos);
}

}  // namespace

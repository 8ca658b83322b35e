// The generator: its steps, ranges, Gaussian pairs and seeding.
#include "runtime/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// The modulus is the prime 2^31 - 1, so multiplying by 16807 keeps a state within 1 to M - 1 and
// never reaches 0. The constants are 64 bits wide because their products do not fit in 32.
constexpr int64_t M = 2147483647;
constexpr int64_t A = 16807;
constexpr int64_t A_INVERSE = 1407677000;  // 16807 x 1407677000 = 1 (mod m)
static_assert(A * A_INVERSE % M == 1);

// The state whose next step is `next`.
int32_t state_before(int64_t next)
{
    // Multiplying by the inverse undoes one step: for next = 16807 the result is state 1, whose
    // step gives 16807 again. This lets a test choose the exact value of the next draw. The
    // product stays below about 3.1e18, within 64 bits.
    return (int32_t)(next * A_INVERSE % M);
}

// The generator's state, its cached Gaussian and the tracing switch are global, so every test
// starts from the same settings and then sets its own state or seed.
class RandomTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        params.silent = 0;
        set_sRand(0);  // tracing off; seeds from the clock without a word
    }
};

TEST_F(RandomTest, FirstStatesAfterOne)
{
    // 16807 squared is 282475249, still below M, so the third value is the first one here that
    // needs the modulus.
    const int32_t expected[] = {16807, 282475249, 1622650073};
    set_rand_state(1);
    for (int32_t e : expected)
        EXPECT_EQ(rand_next(), e);
    EXPECT_EQ(rand_state, 1622650073);
}

// Each state feeds the next, so one wrong step anywhere in the chain would spoil the final value.
TEST_F(RandomTest, TenThousandStepsFromOneGivePublishedCheckValue)
{
    set_rand_state(1);
    int32_t s = 0;
    for (int i = 0; i < 10000; i++)
        s = rand_next();
    EXPECT_EQ(s, 1043618065);
}

TEST_F(RandomTest, StepIsMultiplicationModuloM)
{
    // Around Schrage's quotient and remainder, and the ends of the range.
    const int64_t states[] = {1,      2,      2835,   2836,      2837,       127772,
                              127773, 127774, 255546, 255547,    16807,      1000000,
                              M / 2,  M / 2 + 1,      M - 16807, M - 127773, M - 2, M - 1};
    for (int64_t s : states) {
        set_rand_state((int32_t)s);
        // The 64-bit product is the plain reference. M is 16807 x 127773 + 2836, so state 127773
        // gives 2147480811 without wrapping, while 127774 gives 2147497618, which wraps to 13971.
        EXPECT_EQ(rand_next(), s * A % M) << "state " << s;
    }
}

// The uniform value is the new state divided by M. States run from 1 to M - 1, so both ends of the
// unit interval stay out of reach, and the first two rows are the extremes.
TEST_F(RandomTest, UniformNeverReachesZeroOrOne)
{
    struct Case {
        int64_t next;
        double value;
    };
    const Case cases[] = {
        {1, 1.0 / 2147483647.0},
        {M - 1, 2147483646.0 / 2147483647.0},
        {16807, 16807.0 / 2147483647.0},
    };
    for (const Case& c : cases) {
        set_rand_state(state_before(c.next));
        double u = rand_uniform();
        EXPECT_DOUBLE_EQ(u, c.value);
        EXPECT_GT(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    // The assertions in this loop are fatal, so a failure is reported once instead of up to 200000
    // times.
    sRand(77);
    for (int i = 0; i < 200000; i++) {
        double u = rand_uniform();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST_F(RandomTest, RealScalesTheUniformValue)
{
    struct Case {
        int64_t next;
        double a, b, expected;
    };
    // The result is a + (b - a) x u, so the bounds may come in reverse order: from 10 to 0 with u
    // near 1 the value falls to just above 0. Equal bounds return that bound whatever is drawn.
    const Case cases[] = {
        {1073741824, 2.0, 4.0, 2.0 + 2.0 * 1073741824.0 / 2147483647.0},
        {1, -1.0, 1.0, -1.0 + 2.0 / 2147483647.0},
        {M - 1, 10.0, 0.0, 10.0 - 10.0 * 2147483646.0 / 2147483647.0},
        {858993459, 5.0, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        set_rand_state(state_before(c.next));
        EXPECT_DOUBLE_EQ(rand_real(c.a, c.b), c.expected);
    }
}

TEST_F(RandomTest, IntegerStaysInItsRange)
{
    struct Case {
        int a, b, low, high;
    };
    const Case cases[] = {
        {0, 10, 0, 9},
        {-3, 3, -2, 2},  // truncation toward zero: -3 and 3 never come
        {5, 6, 5, 5},
        {100, 103, 100, 102},
    };
    // The fixed seed makes the draws repeatable, so whether every value turns up is not left to
    // chance from one run to the next.
    sRand(12345);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 20000; i++) {
            int v = rand_integer(c.a, c.b);
            ASSERT_GE(v, c.low) << c.a << ".." << c.b;
            ASSERT_LE(v, c.high) << c.a << ".." << c.b;
            seen.insert(v);
        }
        // The bounds check alone would accept a generator that always returned one value; the
        // count of distinct values shows that the whole range is reached.
        EXPECT_EQ((int)seen.size(), c.high - c.low + 1) << c.a << ".." << c.b;
    }
}

// Everything strictly between -1 and 1 becomes 0, so over this range 0 covers twice the width of
// any other result. The bound -3 would need u to be exactly 0, which never happens.
TEST_F(RandomTest, IntegerTruncatesTowardZero)
{
    // u is the next state over m; the double is -3 + 6u.
    struct Case {
        int64_t next;  // u about
        int expected;
    };
    const Case cases[] = {
        {107374182, -2},   // 0.05: -2.7
        {429496729, -1},   // 0.2: -1.8
        {858993459, 0},    // 0.4: -0.6, not -1
        {1288490188, 0},   // 0.6: 0.6
        {1932735282, 2},   // 0.9: 2.4
        {1, -2},           // just above -3
        {M - 1, 2},        // just below 3
    };
    for (const Case& c : cases) {
        set_rand_state(state_before(c.next));
        EXPECT_EQ(rand_integer(-3, 3), c.expected) << "next " << c.next;
        // The state equals the chosen one after the call, so each integer costs exactly one draw.
        EXPECT_EQ(rand_state, c.next);
    }
}

TEST_F(RandomTest, InclusiveIntegerFloorsAndReachesBothBounds)
{
    struct Case {
        int64_t next;
        int low, high, expected;
    };
    // The value is low + (high - low + 1) x u, rounded down. With u just below 1, 2000000000 + u
    // rounds to 2000000001 as a double, so the result has to be held to high. For INT_MIN to
    // INT_MAX the span is 2^32, too large for an int.
    const Case cases[] = {
        {858993459, -3, 3, -1},  // -3 + 7 x 0.4 = -0.2
        {1, -3, 3, -3},
        {M - 1, -3, 3, 3},
        {1, -5, -1, -5},
        {M - 1, -5, -1, -1},
        {M - 1, 7, 7, 7},
        {1, 7, 7, 7},
        {M - 1, INT_MAX - 1, INT_MAX, INT_MAX},
        {1, INT_MIN, INT_MIN + 1, INT_MIN},
        // The span 2^32 exceeds the generator's m - 1 values: u x 2^32 lies
        // between 2 and 2^32 - 2 (the top one rounds to 2^32 - 2 in doubles).
        {M - 1, INT_MIN, INT_MAX, INT_MAX - 1},
        {1, INT_MIN, INT_MAX, INT_MIN + 2},
        {M - 1, 2000000000, 2000000000, 2000000000},  // never high + 1
    };
    for (const Case& c : cases) {
        set_rand_state(state_before(c.next));
        EXPECT_EQ(rand_integer_inclusive(c.low, c.high), c.expected)
            << c.low << ".." << c.high << " next " << c.next;
    }
}

TEST_F(RandomTest, InclusiveIntegerOverNegativeRangesReachesBothBounds)
{
    struct Case {
        int low, high;
    };
    const Case cases[] = {{-5, -1}, {-3, 3}, {-10, -10}, {-2, 0}};
    sRand(999);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 20000; i++) {
            int v = rand_integer_inclusive(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            seen.insert(v);
        }
        // A std::set is ordered, so its first and last elements are the smallest and largest
        // values drawn.
        EXPECT_EQ(*seen.begin(), c.low);
        EXPECT_EQ(*seen.rbegin(), c.high);
        EXPECT_EQ((int)seen.size(), c.high - c.low + 1);
    }
}

TEST_F(RandomTest, InclusiveIntegerMatchesIntegerOnNonNegativeRanges)
{
    struct Case {
        int low, high;
    };
    const Case cases[] = {{0, 9}, {0, 0}, {3, 17}, {1000, 1001}};
    for (const Case& c : cases) {
        // Seeding alike before both runs gives both functions the same uniform values. Rounding
        // down and truncating agree for values that are not negative, so the results must match
        // one by one. The plain form excludes its upper bound, hence high + 1.
        sRand(31);
        int plain[200];
        for (int& v : plain)
            v = rand_integer(c.low, c.high + 1);
        sRand(31);
        for (int v : plain)
            ASSERT_EQ(rand_integer_inclusive(c.low, c.high), v);
    }
}

TEST_F(RandomTest, GaussianReturnsYOfThePairThenCachedX)
{
    // Values and states from the polar method worked independently.
    struct Case {
        int32_t state;
        double first, second;
        int32_t state_after;
    };
    // From state 1 the first two draws are about 0.000008 and 0.1315, which map to -1.0 and
    // -0.737. Their squares sum to about 1.54, outside the unit circle, so that pair is thrown
    // away and more draws follow.
    const Case cases[] = {
        {99999, 0.6202415149379953, 1.190266383196648, 1390015760},
        {1000000, 0.49247682450910407, 0.5578105446519324, 1692524561},
        {1, -0.25909329386199215, 1.601592167925757, 984943658},  // first pair rejected
    };
    for (const Case& c : cases) {
        set_rand_state(c.state);
        // The Gaussian values allow for floating-point rounding, but the states are integers and
        // must match exactly.
        EXPECT_NEAR(rand_gaussian(), c.first, 1e-12);
        EXPECT_EQ(rand_state, c.state_after);
        EXPECT_NEAR(rand_gaussian(), c.second, 1e-12);
        EXPECT_EQ(rand_state, c.state_after) << "the cached value draws nothing";
        rand_gaussian();
        EXPECT_NE(rand_state, c.state_after) << "a third call draws a new pair";
    }
}

// The first call after seeding must move the state, which shows that no cached value was left
// over; the second must not, as it uses the other half of the pair.
TEST_F(RandomTest, TwoGaussiansAfterSeedConsumeOnePair)
{
    const int seeds[] = {1, 5, 42, 2024};
    for (int seed : seeds) {
        sRand(seed);
        int32_t before = rand_state;
        rand_gaussian();
        int32_t after_first = rand_state;
        EXPECT_NE(after_first, before);
        rand_gaussian();
        EXPECT_EQ(rand_state, after_first) << "seed " << seed;
    }
}

TEST_F(RandomTest, SeedingAndSettingTheStateEmptyTheCache)
{
    set_rand_state(99999);
    rand_gaussian();  // caches x
    set_rand_state(99999);
    // A cache that survived the second set_rand_state would return 1.19 here, the other value of
    // the pair.
    EXPECT_NEAR(rand_gaussian(), 0.6202415149379953, 1e-12);

    sRand(5);
    rand_gaussian();
    sRand(5);
    int32_t seeded = rand_state;
    rand_gaussian();
    // The state has to move: a value cached before the reseeding would be returned without a draw
    // and leave it as seeded.
    EXPECT_NE(rand_state, seeded);
}

TEST_F(RandomTest, NormalShiftsAndScalesTheGaussian)
{
    struct Case {
        double mean, deviation, first, second;
    };
    // The result is mean + deviation x Gaussian. A deviation of 0 always gives the mean, yet it
    // still consumes a pair, as the state check at the end of the loop shows.
    const Case cases[] = {
        {0.0, 1.0, 0.6202415149379953, 1.190266383196648},
        {10.0, 2.0, 10.0 + 2 * 0.6202415149379953, 10.0 + 2 * 1.190266383196648},
        {-1.0, 0.0, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        set_rand_state(99999);
        EXPECT_NEAR(rand_normal(c.mean, c.deviation), c.first, 1e-12);
        EXPECT_NEAR(rand_normal(c.mean, c.deviation), c.second, 1e-12);
        EXPECT_EQ(rand_state, 1390015760);
    }
}

TEST_F(RandomTest, SeedSetsAbsolutePlusTwoThenWarmsUp)
{
    // State after the 51 warm-up steps: s x 16807^51 mod m.
    struct Case {
        int seed;
        int32_t state;
    };
    // Folding subtracts m - 1, so m becomes 1 and never the stuck state 0; INT_MIN gives 2^31 + 2,
    // which folds to 4. Warm-up takes state 1 to 1646035001, and other starts scale with it: state
    // 2 gives twice that minus m, 1144586355.
    const Case cases[] = {
        {5, 784826772},
        {-5, 784826772},
        {0, 1144586355},           // from state 2
        {2147483644, 501448646},   // from state m - 1, still sound
        {-2147483644, 501448646},
        {2147483645, 1646035001},  // |n| + 2 = m folds to state 1
        {INT_MAX, 643137709},      // folds to state 3
        {INT_MIN, 141689063},      // folds to state 4, without overflow
    };
    for (const Case& c : cases) {
        sRand(c.seed);
        EXPECT_EQ(rand_state, c.state) << "seed " << c.seed;
    }
}

// A state of 0 would repeat forever, since 0 times the multiplier is 0. The seeds cluster where
// the absolute value plus 2 meets or passes m, and ten distinct states in a row show that the
// generator moves.
TEST_F(RandomTest, NoSeedLeavesTheGeneratorStuck)
{
    const int seeds[] = {2147483645, -2147483645, 2147483646, -2147483646, INT_MAX, INT_MIN, 0};
    for (int seed : seeds) {
        sRand(seed);
        std::set<int32_t> states;
        for (int i = 0; i < 10; i++) {
            int32_t s = rand_next();
            ASSERT_GE(s, 1);
            ASSERT_LE(s, 2147483646);
            states.insert(s);
        }
        EXPECT_EQ(states.size(), 10u) << "seed " << seed;
    }
}

TEST_F(RandomTest, SeedCommandRepeatsTheSequence)
{
    const int seeds[] = {42, -7, 0, 123456789};
    static CommandWords w;
    for (int seed : seeds) {
        w = CommandWords{};
        // The command receives its argument in every form at once: the number sits at index 0 of
        // the numeric arrays and its text in word slot 1.
        w.count = 1;
        w.ints[0] = seed;
        w.doubles[0] = seed;
        w.kinds[0] = WORD_INTEGER;
        snprintf(w.words[1], sizeof w.words[1], "%d", seed);
        cmd_seed(w);
        double first[20];
        for (double& u : first)
            u = rand_uniform();
        cmd_seed(w);
        // Equal states give identical doubles, so exact comparison is right here.
        for (double u : first)
            ASSERT_EQ(rand_uniform(), u) << "seed " << seed;
        sRand(seed);
        EXPECT_EQ(rand_uniform(), first[0]);
    }
}

TEST_F(RandomTest, TracedSeedPrintsSixFurtherStates)
{
    testing::internal::CaptureStdout();
    set_sRand(1);
    std::string startup = testing::internal::GetCapturedStdout();

    unsigned time_low, pid_hex, shifted_hex, seed_hex;
    int pid, shifted, seed;
    // All seven fields must be read for the count to be 7, so a change in the line's wording stops
    // the test before the values are used.
    int n = sscanf(startup.c_str(),
                   "set_sRand: time = 0x%x, pid = 0x%x (%d) --> 0x%x (%d), seed = 0x%x (%d)\n",
                   &time_low, &pid_hex, &pid, &shifted_hex, &shifted, &seed_hex, &seed);
    ASSERT_EQ(n, 7) << startup;
    EXPECT_EQ(pid, (int)getpid());
    EXPECT_EQ(pid_hex, (unsigned)getpid());
    // The shift is done unsigned, because a large process number would overflow a signed int.
    EXPECT_EQ(shifted_hex, (unsigned)pid << 16);
    EXPECT_EQ(shifted, (int)((unsigned)pid << 16));
    EXPECT_EQ(seed_hex, time_low ^ shifted_hex);
    EXPECT_EQ(seed, (int)seed_hex);
    EXPECT_NE(startup.find("\nsRand: "), std::string::npos) << startup;

    testing::internal::CaptureStdout();
    sRand(5);
    std::string traced = testing::internal::GetCapturedStdout();
    // The trace steps the generator: the six numbers follow the warmed-up state 784826772, and the
    // state stays on the last one. The same seed therefore gives a different sequence with tracing
    // on.
    EXPECT_EQ(traced, "sRand: 738997130 1426833309 1985021961 1105642382 355516783 871065927\n");
    EXPECT_EQ(rand_state, 871065927);

    // With tracing off, seed 5 prints nothing and stops at the warmed-up state, six steps earlier
    // than above.
    testing::internal::CaptureStdout();
    set_sRand(0);
    sRand(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rand_state, 784826772);
}

}  // namespace

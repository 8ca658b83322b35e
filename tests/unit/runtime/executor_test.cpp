// The word reader and the word matchers of the command language, and the two
// helpers that cut and trim control characters from text read from files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

namespace {

// Values the out-parameters hold before a call: a text word must leave them
// alone, and so must a number form whose digits do not convert.
constexpr int kIntBefore = 77;
// The two values differ on purpose: a real of 77 afterwards was copied from the integer, while one
// of 7.5 was not written at all.
constexpr double kRealBefore = 7.5;

// One word with the kind the reader must return and what both out-parameters must hold after the
// call, whether written or left alone.
struct WordCase {
    const char* word;
    int kind;
    int integer;
    double real;
};

// Fixture for the word reader. The tests list words in tables and hand them to expect_cases(),
// which reads each through parse(); tests that need a seed, a range or the rewritten word make
// their own calls.
class ParseCommandWord : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();  // \p forms read the defaults
    }

    static int parse(const char* word, int* integer, double* real)
    {
        // The reader takes a writable buffer and may rewrite it, so a literal can't be passed
        // directly. Words longer than MAX_WORD_LENGTH are cut, and the zero fill supplies the end
        // of the string that strncpy leaves out when it cuts.
        char buffer[COMMAND_WORD_SIZE] = {};
        std::strncpy(buffer, word, MAX_WORD_LENGTH);
        return parse_command_word(buffer, integer, real);
    }

    static void expect_cases(const WordCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const WordCase& c = cases[i];
            // Both values are reset for every case; otherwise a word that leaves them alone would
            // show the result of the word before it.
            int integer = kIntBefore;
            double real = kRealBefore;
            int kind = parse(c.word, &integer, &real);
            EXPECT_EQ(kind, c.kind) << "word \"" << c.word << "\"";
            EXPECT_EQ(integer, c.integer) << "word \"" << c.word << "\"";
            EXPECT_NEAR(real, c.real, 1e-9) << "word \"" << c.word << "\"";
        }
    }
};

TEST_F(ParseCommandWord, IntegersReadTheirLeadingDigitsAndClampTo32Bits)
{
    // Without a decimal point the exponent is not applied: 1e5 reads as 1, just as 5-3 reads as 5.
    // Numbers out of range stop at the 32-bit limits instead of wrapping, and the real value
    // follows the clamped integer: 99999999999 gives 2147483647.0.
    static const WordCase cases[] = {
        {"0", WORD_INTEGER, 0, 0.0},
        {"42", WORD_INTEGER, 42, 42.0},
        {"+7", WORD_INTEGER, 7, 7.0},
        {"-12", WORD_INTEGER, -12, -12.0},
        {"007", WORD_INTEGER, 7, 7.0},
        {"5-3", WORD_INTEGER, 5, 5.0},
        {"1-", WORD_INTEGER, 1, 1.0},
        {"1e5", WORD_INTEGER, 1, 1.0},
        {"2147483647", WORD_INTEGER, 2147483647, 2147483647.0},
        {"-2147483648", WORD_INTEGER, -2147483647 - 1, -2147483648.0},
        {"99999999999", WORD_INTEGER, 2147483647, 2147483647.0},
        {"-99999999999", WORD_INTEGER, -2147483647 - 1, -2147483648.0},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, NumberFormsWithoutDigitsLeaveTheIntegerAsItWas)
{
    // The real value follows the integer that was left in place.
    static const WordCase cases[] = {
        {"-", WORD_INTEGER, kIntBefore, kIntBefore},
        {"+", WORD_INTEGER, kIntBefore, kIntBefore},
        {"e", WORD_INTEGER, kIntBefore, kIntBefore},
        {"", WORD_INTEGER, kIntBefore, kIntBefore},
    };
    // Both columns expect 77, not 77 and 7.5: the real is set from the integer even when no digits
    // converted. A caller thus gets back whatever its integer held before the call, also for an
    // empty word.
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, RealsRoundHalvesAwayFromZero)
{
    // The integer is the real rounded, with halves going outward: 2.5 gives 3 and -2.5 gives -3,
    // where rounding to even would give 2 and -2. The decimal point makes the word a real and lets
    // the exponent count, so 1.5e2 is 150.
    static const WordCase cases[] = {
        {"1.5", WORD_REAL, 2, 1.5},
        {"2.5", WORD_REAL, 3, 2.5},
        {"-2.5", WORD_REAL, -3, -2.5},
        {"-0.4", WORD_REAL, 0, -0.4},
        {"0.5", WORD_REAL, 1, 0.5},
        {"-0.5", WORD_REAL, -1, -0.5},
        {"0.49", WORD_REAL, 0, 0.49},
        {"1.5e2", WORD_REAL, 150, 150.0},
        {".5", WORD_REAL, 1, 0.5},
        {"5.", WORD_REAL, 5, 5.0},
        {"-.25", WORD_REAL, 0, -0.25},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, KeywordsMatchAnyPrefixInExactCase)
{
    // A lone `o' could begin both `on' and `off'; it reads as `on', so `off' needs at least two
    // letters. The other first letters belong to one keyword each.
    static const WordCase cases[] = {
        {"o", WORD_INTEGER, 1, 1.0},    {"on", WORD_INTEGER, 1, 1.0},
        {"t", WORD_INTEGER, 1, 1.0},    {"tr", WORD_INTEGER, 1, 1.0},
        {"true", WORD_INTEGER, 1, 1.0}, {"y", WORD_INTEGER, 1, 1.0},
        {"ye", WORD_INTEGER, 1, 1.0},   {"yes", WORD_INTEGER, 1, 1.0},
        {"of", WORD_INTEGER, 0, 0.0},   {"off", WORD_INTEGER, 0, 0.0},
        {"f", WORD_INTEGER, 0, 0.0},    {"fa", WORD_INTEGER, 0, 0.0},
        {"false", WORD_INTEGER, 0, 0.0}, {"n", WORD_INTEGER, 0, 0.0},
        {"no", WORD_INTEGER, 0, 0.0},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, FractionsOfTwoIntegersAreReals)
{
    // The quotient is rounded like any other real: 7/2 is 3.5 and gives 4, -7/2 gives -4. The sign
    // may stand in either part. 6/3 stays a real although its value is whole.
    static const WordCase cases[] = {
        {"3/4", WORD_REAL, 1, 0.75},
        {"-1/4", WORD_REAL, 0, -0.25},
        {"1/-4", WORD_REAL, 0, -0.25},
        {"7/2", WORD_REAL, 4, 3.5},
        {"-7/2", WORD_REAL, -4, -3.5},
        {"6/3", WORD_REAL, 2, 2.0},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, TextLeavesBothValuesAsTheyWere)
{
    // The rows fall into groups: keywords in the wrong case or with a letter too many, numbers
    // with stray characters, fractions that lack an integer on either side or divide by zero, and
    // backslash words of no known form. None is an error; each is plain text, and both values keep
    // what they held.
    static const WordCase cases[] = {
        {"hello", WORD_TEXT, kIntBefore, kRealBefore},
        {"On", WORD_TEXT, kIntBefore, kRealBefore},
        {"ON", WORD_TEXT, kIntBefore, kRealBefore},
        {"TRUE", WORD_TEXT, kIntBefore, kRealBefore},
        {"Yes", WORD_TEXT, kIntBefore, kRealBefore},
        {"F", WORD_TEXT, kIntBefore, kRealBefore},
        {"onx", WORD_TEXT, kIntBefore, kRealBefore},
        {"offf", WORD_TEXT, kIntBefore, kRealBefore},
        {"yess", WORD_TEXT, kIntBefore, kRealBefore},
        {"1.2.3", WORD_TEXT, kIntBefore, kRealBefore},
        {"1.5x", WORD_TEXT, kIntBefore, kRealBefore},
        {"12abc", WORD_TEXT, kIntBefore, kRealBefore},
        {"3/0", WORD_TEXT, kIntBefore, kRealBefore},
        {"1.5/2", WORD_TEXT, kIntBefore, kRealBefore},
        {"3/", WORD_TEXT, kIntBefore, kRealBefore},
        {"/3", WORD_TEXT, kIntBefore, kRealBefore},
        {"3/x", WORD_TEXT, kIntBefore, kRealBefore},
        {"a/b", WORD_TEXT, kIntBefore, kRealBefore},
        {"\\x", WORD_TEXT, kIntBefore, kRealBefore},
        {"\\\\", WORD_TEXT, kIntBefore, kRealBefore},
        {"\\", WORD_TEXT, kIntBefore, kRealBefore},
        {"\\rz", WORD_TEXT, kIntBefore, kRealBefore},
        {"\\rB", WORD_TEXT, kIntBefore, kRealBefore},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, ConstantsOfAnEmptyLink)
{
    // No knot is loaded: no beads, no components; an unknown name gives 0.
    static const WordCase cases[] = {
        {"\\cnb", WORD_INTEGER, 0, 0.0},
        {"\\cnbm1", WORD_INTEGER, -1, -1.0},
        {"\\cnc", WORD_INTEGER, 0, 0.0},
        {"\\cncm1", WORD_INTEGER, -1, -1.0},
        {"\\cNB", WORD_INTEGER, 0, 0.0},
        {"\\cnbx", WORD_INTEGER, 0, 0.0},
        {"\\c", WORD_INTEGER, 0, 0.0},
    };
    // On an empty link a known count and an unknown name both read 0. The m1 forms tell them
    // apart: the count less one, 0 - 1 = -1, appears only when the name was recognized.
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, ParameterValuesAreIntegersOnlyWhenWhole)
{
    // The kind depends on the value and not on the parameter's type alone: a whole value is an
    // integer word, while 0.9 is a real whose integer is rounded to 1. The background color
    // 0x444444 is 4473924 in decimal. An unknown or missing name reads as integer 0, without an
    // error.
    static const WordCase cases[] = {
        {"\\ptinc", WORD_INTEGER, 15, 15.0},
        {"\\pk", WORD_INTEGER, 1000, 1000.0},
        {"\\pverbose", WORD_INTEGER, 1, 1.0},
        {"\\pbackground", WORD_INTEGER, 0x444444, 4473924.0},
        {"\\pcyl-rad", WORD_REAL, 1, 0.9},
        {"\\pR-torus", WORD_REAL, 8, 8.25},
        {"\\ptgfuzz", WORD_REAL, 0, -0.001},
        {"\\pnosuch", WORD_INTEGER, 0, 0.0},
        {"\\p", WORD_INTEGER, 0, 0.0},
        // A query reads the last name in listing order that the word
        // abbreviates: "i" reads itw, not i.
        {"\\pi", WORD_INTEGER, 0, 0.0},
    };
    expect_cases(cases, std::size(cases));

    // The 0 in the table doesn't show which parameter was read. With i at 5 and itw at 1, the
    // answer 1 can come only from itw.
    params.i = 5;
    params.itw = 1;
    int integer = 0;
    double real = 0;
    EXPECT_EQ(parse("\\pi", &integer, &real), WORD_INTEGER);
    EXPECT_EQ(integer, 1);
}

TEST_F(ParseCommandWord, RandomFormsWhoseRangeHoldsOneValue)
{
    // Both ends of each range coincide, so the result is known without a seed: [3/3] holds only 3,
    // and a normal value of mean 4 and spread 0 is 4. The real forms keep the kind WORD_REAL even
    // when the value is whole.
    static const WordCase cases[] = {
        {"\\rb", WORD_INTEGER, 0, 0.0},  // empty link
        {"\\rc", WORD_INTEGER, 0, 0.0},
        {"\\ri0", WORD_INTEGER, 0, 0.0},
        {"\\ri+-0", WORD_INTEGER, 0, 0.0},
        {"\\ri[3/3]", WORD_INTEGER, 3, 3.0},
        {"\\ri[-4/-4]", WORD_INTEGER, -4, -4.0},
        {"\\rr0", WORD_REAL, 0, 0.0},
        {"\\rr[2/2]", WORD_REAL, 2, 2.0},
        {"\\rrm4s0", WORD_REAL, 4, 4.0},
        {"\\rl[5/5]", WORD_REAL, 5, 5.0},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, LogUniformErrorsGiveARealOfZero)
{
    // A logarithmic range needs two positive limits, so 0 or a negative number at either end
    // fails, as does the form without brackets. The failure comes back as an ordinary real 0,
    // which the returned kind does not tell from a drawn value, unlike the malformed \rr words of
    // the next test.
    static const WordCase cases[] = {
        {"\\rl[0/2]", WORD_REAL, 0, 0.0},
        {"\\rl[-1/2]", WORD_REAL, 0, 0.0},
        {"\\rl[2/0]", WORD_REAL, 0, 0.0},
        {"\\rl5", WORD_REAL, 0, 0.0},
    };
    expect_cases(cases, std::size(cases));
}

TEST_F(ParseCommandWord, MalformedRandomRealsAreBadRandomWords)
{
    // Here a bracket is not closed, a limit or the spread is missing, or no number follows. The
    // reader returns a kind of its own for these instead of WORD_TEXT, so a caller can tell a
    // mistyped random word from plain text. Only the kind is checked, not the two values.
    static const char* const words[] = {
        "\\rr[1/2", "\\rr[1/]", "\\rr", "\\rrx", "\\rr+-", "\\rrm5", "\\rr{1/2",
    };
    for (const char* word : words) {
        int integer = 0;
        double real = 0;
        EXPECT_EQ(parse(word, &integer, &real), WORD_BAD_RANDOM) << word;
    }
}

TEST_F(ParseCommandWord, TimeFormsWithAZeroFactorAreZero)
{
    // par0 is 0 by default, so \T is 0 whatever the clock says.
    static const WordCase cases[] = {
        {"\\t0", WORD_REAL, 0, 0.0},
        {"\\T5", WORD_REAL, 0, 0.0},
        {"\\T0", WORD_REAL, 0, 0.0},
    };
    expect_cases(cases, std::size(cases));

    int integer = 0;
    // The result depends on the clock, so only its sign can be checked. Starting from -1 makes the
    // check fail if the reader writes nothing.
    double real = -1;
    EXPECT_EQ(parse("\\t1", &integer, &real), WORD_REAL);
    EXPECT_GE(real, 0.0);
}

TEST_F(ParseCommandWord, ElapsedTimeReplacesTheWordText)
{
    // Passed directly and not through parse(), whose local copy would be lost together with the
    // text the reader writes into it. The array has the full COMMAND_WORD_SIZE because the new
    // text is longer than the two characters typed.
    char word[COMMAND_WORD_SIZE] = "\\E";
    int integer = kIntBefore;
    double real = kRealBefore;
    EXPECT_EQ(parse_command_word(word, &integer, &real), WORD_TEXT);
    EXPECT_TRUE(std::regex_match(word, std::regex("[0-9]+\\.[0-9]+ (seconds|minutes|hours|days|years)")))
        << word;
    EXPECT_EQ(integer, kIntBefore);
}

// A seed and up to eight words read one after another from it, each with its expected value.
// Unused places are null, and the first null ends the row.
struct SeededCase {
    int seed;
    const char* words[8];
    double values[8];
};

TEST_F(ParseCommandWord, SeededRandomFormsTakeOneDrawEach)
{
    // The same seed gives the same values; a negative seed acts as its
    // absolute value.
    static const SeededCase cases[] = {
        {7, {"\\ri5", "\\ri+-3", "\\ri[2/7]", "\\ri[7/2]", "\\ri[-5/-1]", "\\ri0"},
         {1, -3, 4, 3, -3, 0}},
        {-7, {"\\ri5", "\\ri+-3", "\\ri[2/7]", "\\ri[7/2]", "\\ri[-5/-1]", "\\ri0"},
         {1, -3, 4, 3, -3, 0}},
        {3, {"\\ri[5/1]", "\\ri[5/1]", "\\ri[5/1]", "\\ri[5/1]", "\\ri[5/1]", "\\ri[5/1]"},
         {2, 1, 2, 4, 5, 3}},
        {0, {"\\ri9", "\\ri9", "\\ri9", "\\ri9", "\\ri9"}, {9, 4, 5, 7, 3}},
        {123, {"\\ri[-10/10]", "\\ri[-10/10]", "\\ri[-10/10]", "\\ri[10/-10]", "\\ri+-10"},
         {5, 5, -3, 9, 7}},
        // A gaussian pair is drawn once: the second normal value uses the
        // cached half. The sign of {a/b} is drawn before its value.
        {11, {"\\rr2", "\\rr+-2", "\\rr[1/3]", "\\rr{1/2}", "\\rr{1/2}", "\\rrm5s2", "\\rrm5s2"},
         {0.42102589012171415, -1.6357294487001977, 2.1475778478884964, 1.1645936054012709,
          -1.6695317251931558, 6.039574764885062, 6.156685155125821}},
        {5, {"\\rl[1/100]", "\\rl[2/3]"}, {4.878032731173666, 2.6183562297397858}},
    };
    for (const SeededCase& c : cases) {
        // Seeded once for the row, not for each word: the draws follow one another, so inserting,
        // removing or reordering words changes the values expected after that point. The limits
        // may come in either order, as \ri[7/2] shows.
        sRand(c.seed);
        for (int i = 0; i < 8 && c.words[i]; ++i) {
            int integer = 0;
            double real = 0;
            int kind = parse(c.words[i], &integer, &real);
            // The third character names the form: `i' in \ri5 means an integer word, and the \rr
            // and \rl words are reals.
            bool whole = c.words[i][2] == 'i';
            EXPECT_EQ(kind, whole ? WORD_INTEGER : WORD_REAL) << c.words[i];
            EXPECT_NEAR(real, c.values[i], 1e-9) << "seed " << c.seed << ", draw " << i;
            // lround also rounds halves away from zero, as the reader does: -1.6357 must come with
            // the integer -2, and 0.421 with 0.
            EXPECT_EQ(integer, (int)std::lround(c.values[i])) << "seed " << c.seed << ", draw " << i;
        }
    }
}

// A random form with the limits its values must keep and come close to. For reversed limits such
// as [5/1], low and high are given in rising order.
struct RangeCase {
    const char* word;
    double low;
    double high;            // inclusive for integers, exclusive for reals
    bool both_signs;        // {a/b}: some values negated
};

TEST_F(ParseCommandWord, RandomFormsStayInTheirRangeAndReachItsEnds)
{
    static const RangeCase cases[] = {
        {"\\ri[5/1]", 1, 5, false},   {"\\ri[1/5]", 1, 5, false},
        {"\\ri5", 0, 5, false},       {"\\ri+-3", -3, 3, false},
        {"\\ri[-3/-1]", -3, -1, false}, {"\\ri[-2/2]", -2, 2, false},
        {"\\rr[1/3]", 1, 3, false},   {"\\rr+-2", -2, 2, false},
        {"\\rr4", 0, 4, false},       {"\\rl[1/100]", 1, 100, false},
        {"\\rr{1/2}", 1, 2, true},
    };
    // A fixed seed keeps the outcome the same in each run, although the checks on the ends below
    // are statistical.
    sRand(2024);
    for (const RangeCase& c : cases) {
        bool integer_form = c.word[2] == 'i';
        // Both start far outside every range, so the first draw replaces them.
        double lowest = 1e300, highest = -1e300;
        bool negative = false, positive = false;
        // Enough draws to meet both ends: the widest integer range here, -3 to 3, has seven
        // values. The tightest case is \rl[1/100], where only about 0.2 percent of the draws, some
        // 9 in 4000, lie above 99.01; far fewer draws could miss them.
        for (int n = 0; n < 4000; ++n) {
            int integer = 0;
            double real = 0;
            parse(c.word, &integer, &real);
            // For {a/b} the limits apply to the size of the number, since the sign is drawn
            // separately; signs are tracked on the raw value and checked after the loop.
            double v = c.both_signs ? std::fabs(real) : real;
            negative |= real < 0;
            positive |= real > 0;
            lowest = std::fmin(lowest, v);
            highest = std::fmax(highest, v);
            if (integer_form) {
                ASSERT_EQ(real, (double)integer) << c.word;
            }
            ASSERT_GE(v, c.low) << c.word;
            if (integer_form) {
                ASSERT_LE(v, c.high) << c.word;
            } else {
                ASSERT_LT(v, c.high) << c.word;
            }
        }
        // An integer form must hit both limits exactly. A real form excludes its upper limit, so
        // it has to come within one percent of the range at each end: for \rr4, below 0.04 and
        // above 3.96.
        if (integer_form) {
            EXPECT_EQ(lowest, c.low) << c.word;
            EXPECT_EQ(highest, c.high) << c.word;
        } else {
            EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.01) << c.word;
            EXPECT_GT(highest, c.high - (c.high - c.low) * 0.01) << c.word;
        }
        if (c.both_signs) {
            EXPECT_TRUE(negative && positive) << c.word;
        }
    }
}

struct AbbrevCase {
    const char* typed;
    const char* keyword;
    int expected;
};

TEST(IsAbbrev, NonEmptyPrefixInExactCase)
{
    // An empty word is refused although it is formally a prefix of everything; otherwise a missing
    // word would match the first keyword tried. A null on either side gives 0 as well. Nothing is
    // trimmed: `stop' with a blank after it is longer than the keyword and fails.
    static const AbbrevCase cases[] = {
        {"a", "abc", 1},       {"ab", "abc", 1},      {"abc", "abc", 1},
        {"abcd", "abc", 0},    {"abd", "abc", 0},     {"b", "abc", 0},
        {"A", "abc", 0},       {"ab", "aBc", 0},      {"", "abc", 0},
        {"abc", "", 0},        {"", "", 0},           {nullptr, "abc", 0},
        {"abc", nullptr, 0},   {nullptr, nullptr, 0}, {"-n", "-n", 1},
        {"-", "-n", 1},        {"st", "stop", 1},     {"stop ", "stop", 0},
    };
    for (const AbbrevCase& c : cases)
        EXPECT_EQ(is_abbrev(c.typed, c.keyword), c.expected)
            << (c.typed ? c.typed : "(null)") << " / " << (c.keyword ? c.keyword : "(null)");
}

TEST(IsAbbrevNocase, NonEmptyPrefixInAnyCase)
{
    // Only letters are folded: digits compare as they are, and `-' and `_' stay different. Empty
    // and null arguments give 0, as in the exact-case matcher.
    static const AbbrevCase cases[] = {
        {"A", "abc", 1},       {"aBC", "Abc", 1},     {"ABC", "abc", 1},
        {"ab", "ABC", 1},      {"ABCD", "abc", 0},    {"abd", "ABC", 0},
        {"", "abc", 0},        {"a", "", 0},          {nullptr, "abc", 0},
        {"abc", nullptr, 0},   {"1X", "1x2", 1},      {"-", "_", 0},
    };
    for (const AbbrevCase& c : cases)
        EXPECT_EQ(is_abbrev_nocase(c.typed, c.keyword), c.expected)
            << (c.typed ? c.typed : "(null)") << " / " << (c.keyword ? c.keyword : "(null)");
}

// A typed word, the keyword, and the least number of characters that must be typed for a match.
struct MinCase {
    const char* typed;
    const char* keyword;
    int minimum;
    int expected;
};

TEST(IsAbbrevMin, PrefixInAnyCaseOfAtLeastTheMinimumLength)
{
    // The minimum comes on top of the prefix rule and does not replace it: with minimum 0 a single
    // `e' matches, but an empty word still doesn't. With a minimum above the keyword's length, as
    // for abc and 4, even the full keyword is refused.
    static const MinCase cases[] = {
        {"eq", "equal", 2, 1},     {"e", "equal", 2, 0},      {"EQ", "equal", 2, 1},
        {"Equal", "equal", 5, 1},  {"equa", "equal", 5, 0},   {"equals", "equal", 1, 0},
        {"eqx", "equal", 2, 0},    {"", "equal", 0, 0},       {"e", "equal", 0, 1},
        {"e", "equal", 1, 1},      {nullptr, "equal", 0, 0},  {"eq", nullptr, 0, 0},
        {"abc", "abc", 3, 1},      {"ab", "abc", 3, 0},       {"abc", "abc", 4, 0},
    };
    for (const MinCase& c : cases)
        EXPECT_EQ(is_abbrev_min(c.typed, c.keyword, c.minimum), c.expected)
            << (c.typed ? c.typed : "(null)") << " / " << (c.keyword ? c.keyword : "(null)")
            << " / " << c.minimum;
}

struct TextCase {
    std::string input;
    std::string expected;  // the whole buffer afterwards, NULs included
};

TEST(CutAtControlChars, EveryControlCharacterAndHighByteBecomesNul)
{
    using namespace std::string_literals;
    // The s suffix matters: it keeps the NULs inside the expected text, where a plain literal
    // would end at the first. Bytes 1 to 13 and those from 128 up are replaced, so the two UTF-8
    // bytes of an accented letter become two NULs.
    static const TextCase cases[] = {
        {"abc"s, "abc"s},
        {""s, ""s},
        {"ab\ncd"s, "ab\0cd"s},
        {"\tx"s, "\0x"s},
        {"a\rb\x0e"s, "a\0b\x0e"s},          // 14 is kept
        {"caf\xc3\xa9!"s, "caf\0\0!"s},
        {" x \x7f"s, " x \x7f"s},            // blanks and 127 are kept
        {"\x01\x0d\x0e\x80\xff"s, "\0\0\x0e\0\0"s},
        {"line\r\n"s, "line\0\0"s},
    };
    for (const TextCase& c : cases) {
        // The function works in place and changes no length, so the copy keeps its size and can be
        // compared whole. This shows that replacing goes on past the first hit: the `cd' after the
        // newline is still there behind the NUL.
        std::string buffer = c.input;
        cut_at_control_chars(buffer.data());
        EXPECT_EQ(buffer, c.expected) << "input of " << c.input.size() << " bytes";
        EXPECT_EQ(std::strlen(buffer.c_str()), c.expected.find('\0') == std::string::npos
                                                    ? c.expected.size()
                                                    : c.expected.find('\0'));
    }
}

TEST(TrimControlChars, OnlyTrailingControlCharactersAndHighBytesGo)
{
    // Removal runs from the end and stops at the first character that stays. So the accented
    // letter is lost at the end of a word but kept before an `x', and a word of newlines alone
    // becomes empty.
    static const TextCase cases[] = {
        {"abc\n", "abc"},
        {"abc\r\n", "abc"},
        {"abc \n", "abc "},                 // a blank is not a control character
        {"a\tb", "a\tb"},                    // inner ones stay
        {"abc\t\r\n\x01", "abc"},
        {"caf\xc3\xa9", "caf"},
        {"\xc3\xa9x", "\xc3\xa9x"},
        {"ab\xff\n\xc3", "ab"},
        {"\n\n", ""},
        {"", ""},
        {"abc\x0e", "abc\x0e"},              // 14 is kept
        {"x\x7f", "x\x7f"},                  // 127 is kept
    };
    for (const TextCase& c : cases) {
        std::string buffer = c.input;
        trim_control_chars(buffer.data());
        // Compared through c_str(), that is, up to the first NUL: trimming shortens the C string,
        // while the std::string around it keeps its old size and would not compare equal.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << "input of " << c.input.size() << " bytes";
    }
}

}  // namespace

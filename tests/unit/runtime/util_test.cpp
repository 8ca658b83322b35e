// Shared helpers: hashes, on/off switches, one-value messages, numbers, time.
#include "runtime/util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// Checks the small runtime helpers one by one, mostly by running a table of inputs and expected
// results through a single function. Helpers that print are run between a stdout capture and its
// release, and the captured text is then compared with the table. Some of them also leave results
// in globals: the message tests read format_buffer, and the error test reads complaint_count. The
// timing tests measure with elapsed_seconds, whose zero point belongs to the whole process, so
// they compare differences and the first call is tested in a separate process.
class UtilTest : public testing::Test {
protected:
    // Runs before each test of the fixture, so a value that one test leaves in these globals, such
    // as params.verbose, does not reach the next.
    void SetUp() override
    {
        graphics_enabled = 0;
        params.silent = 0;
        params.verbose = 0;
        params.duc = 0;
    }
};

TEST_F(UtilTest, Djb2)
{
    struct Case {
        const char* text;
        uint64_t expected;
    };
    // The hash starts at 5381, and each byte multiplies it by 33 and is then added: "a" gives
    // 177573 + 97 = 177670, and "ab" gives 177670 * 33 + 98 = 5863208.
    const Case cases[] = {
        {"", 5381},
        {"a", 5381 * 33 + 97},
        {"ab", (5381ull * 33 + 97) * 33 + 98},
        {"\xff", 5381 * 33 + 255},  // bytes are unsigned
        {"abcdefghijklmnop", 1157481973763320461ull},  // wraps in 64 bits, not 32
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_djb2(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(UtilTest, Sdbm)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // Starts from 0, so the empty text hashes to 0 and a single byte hashes to itself. For "ab"
    // that is 97 * 65599 + 98 = 6363201. The 0xff row would give 0xffffffff if the byte were read
    // as a signed char.
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 65599 + 98},
        {"\xff", 255},
        {"abcdefghijklmnop", 1877410312u},  // wraps in 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_sdbm(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(UtilTest, Lookup2WorkedValues)
{
    // Worked through the published mix step by step: one mix of
    // (0x9e3779b9 + bytes, 0x9e3779b9, initial + length).
    struct Case {
        const char* bytes;
        size_t length;
        uint32_t initial;
        uint32_t expected;
    };
    // The second and third rows both feed initial + length = 1 into the mix, so their hashes
    // differ because of the byte 'a' alone.
    const Case cases[] = {
        {"", 0, 0, 0xbd49d10du},
        {"", 0, 1, 0x6ddfb8c9u},
        {"a", 1, 0, 0x29eec818u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_lookup2((const unsigned char*)c.bytes, c.length, c.initial), c.expected)
            << '"' << c.bytes << "\" initial " << c.initial;
}

TEST_F(UtilTest, Lookup2DependsOnInitialValue)
{
    const uint32_t initials[] = {0, 1, 2, 0x80000000u, 0xffffffffu};
    // The hash takes its input in 12-byte blocks. These texts have 0, 3, 12 and 13 bytes: nothing,
    // a tail alone, exactly one block, and one block with a tail byte.
    const char* texts[] = {"", "abc", "twelve bytes", "thirteen byte"};
    for (const char* text : texts) {
        std::set<uint32_t> seen;
        for (uint32_t initial : initials)
            seen.insert(hash_lookup2((const unsigned char*)text, strlen(text), initial));
        // The set drops duplicates, so a size below the number of initial values means that two of
        // them gave the same hash.
        EXPECT_EQ(seen.size(), std::size(initials)) << '"' << text << '"';
    }
}

TEST_F(UtilTest, Lookup2CountsTheLength)
{
    // Runs of zero bytes differ only in their length.
    unsigned char zeros[40] = {};
    std::set<uint32_t> seen;
    // The bound is inclusive: lengths 0 to 40 give 41 hashes, hence the + 1 below.
    for (size_t n = 0; n <= sizeof zeros; n++)
        seen.insert(hash_lookup2(zeros, n, 0));
    EXPECT_EQ(seen.size(), sizeof zeros + 1);
}

TEST_F(UtilTest, Lookup2ReadsEveryByte)
{
    // Lengths over several blocks and every tail size; each byte in each
    // position, including the high bit, changes the hash.
    for (size_t length = 1; length <= 37; length++) {
        std::vector<unsigned char> key(length);
        for (size_t i = 0; i < length; i++)
            key[i] = (unsigned char)('a' + i % 26);
        // Reference hash of the unchanged key. Each flipped key below is compared with it, so the
        // key must be back in this state before the next flip.
        uint32_t base = hash_lookup2(key.data(), length, 7);
        for (size_t i = 0; i < length; i++) {
            for (unsigned char bit : {0x01, 0x80}) {
                key[i] ^= bit;
                EXPECT_NE(hash_lookup2(key.data(), length, 7), base)
                    << "length " << length << " byte " << i << " bit " << (int)bit;
                // The second XOR with the same bit restores the byte. Without it, flips would pile
                // up and a later mismatch could come from an earlier position.
                key[i] ^= bit;
            }
        }
        EXPECT_EQ(hash_lookup2(key.data(), length, 7), base) << "deterministic";
    }
}

TEST_F(UtilTest, Lookup2IgnoresAlignment)
{
    const char text[] = "the quick brown fox jumps";
    unsigned char buffer[64];
    uint32_t expected = hash_lookup2((const unsigned char*)text, strlen(text), 3);
    // Offsets 1 to 7 from the same buffer cover seven successive addresses, so most of the copies
    // start off a 4-byte boundary. The terminator is not copied, since the hash gets an explicit
    // length.
    for (int offset = 1; offset < 8; offset++) {
        memcpy(buffer + offset, text, strlen(text));
        EXPECT_EQ(hash_lookup2(buffer + offset, strlen(text), 3), expected) << offset;
    }
}

TEST_F(UtilTest, HashStringIsLookup2WithInitialZero)
{
    const char* texts[] = {"", "a", "abcdefghijkl", "abcdefghijklm", "Cylinder.1"};
    for (const char* text : texts)
        EXPECT_EQ(hash_string(text), hash_lookup2((const unsigned char*)text, strlen(text), 0))
            << '"' << text << '"';
    // Fixed values as well as the comparison above: if both functions changed in the same way, the
    // loop would still pass but these two lines would not.
    EXPECT_EQ(hash_string(""), 0xbd49d10du);
    EXPECT_EQ(hash_string("a"), 0x29eec818u);
}

// One call of an on/off command: the state before, the arguments, and the state, return value and
// output expected after it. value is the number that goes with word and is passed separately.
// count includes the command word itself, so 2 means that an argument was given.
struct SwitchCase {
    int before;
    const char* word;
    int value;
    int count;
    bool accepted;
    int after;
    const char* printed;
};

// "abc" and "0" both come with value 0, so the word itself has to decide: "0" is a number and
// switches off, "abc" is refused. Any nonzero number, negative ones included, switches on.
// Keywords may be shortened to a prefix ("t", "e", "d"), but not lengthened ("onn"). Refused words
// print nothing and leave the state alone.
const SwitchCase switch_cases[] = {
    {0, "abc", 0, 2, false, 0, ""},  // refused without a word
    {1, "abc", 0, 2, false, 1, ""},
    {1, "Toggle", 0, 2, false, 1, ""},  // keywords are exact in case
    {1, "0", 0, 2, true, 0, "fog is off\n"},
    {0, "7", 7, 2, true, 1, "fog is on\n"},
    {0, "-1", -1, 2, true, 1, "fog is on\n"},
    {0, "t", 0, 2, true, 1, "fog is on\n"},
    {1, "t", 0, 2, true, 0, "fog is off\n"},
    {1, "toggle", 0, 2, true, 0, "fog is off\n"},
    {0, "e", 0, 2, true, 1, "fog is on\n"},
    {0, "enabled", 0, 2, true, 1, "fog is on\n"},
    {0, "o", 0, 2, true, 1, "fog is on\n"},  // "on" comes before "off"
    {0, "on", 0, 2, true, 1, "fog is on\n"},
    {1, "of", 0, 2, true, 0, "fog is off\n"},
    {1, "off", 0, 2, true, 0, "fog is off\n"},
    {1, "d", 0, 2, true, 0, "fog is off\n"},
    {1, "disabled", 0, 2, true, 0, "fog is off\n"},
    {1, "onn", 0, 2, false, 1, ""},
    {0, "abc", 0, 1, true, 0, "fog is off\n"},  // one word: only the state
    {1, "off", 0, 1, true, 1, "fog is on\n"},
    {1, nullptr, 0, 0, true, 1, "fog is on\n"},
};

TEST_F(UtilTest, FlagOption)
{
    for (const SwitchCase& c : switch_cases) {
        unsigned char flag = (unsigned char)c.before;
        // GoogleTest allows one stdout capture at a time, so it has to be ended by
        // GetCapturedStdout before the next row starts one.
        testing::internal::CaptureStdout();
        bool accepted = set_flag_option(&flag, c.word, c.value, c.count, "fog");
        std::string printed = testing::internal::GetCapturedStdout();
        // The last row has no word at all, so failure messages get a label in place of the null
        // pointer.
        const char* word = c.word ? c.word : "(none)";
        EXPECT_EQ(accepted, c.accepted) << word << " count " << c.count;
        EXPECT_EQ(flag, c.after) << word << " count " << c.count;
        EXPECT_EQ(printed, c.printed) << word << " count " << c.count;
    }
}

// Same table as for the byte flag, run on an int flag: both setters must accept, store and print
// alike.
TEST_F(UtilTest, RecordFlagOption)
{
    for (const SwitchCase& c : switch_cases) {
        int flag = c.before;
        testing::internal::CaptureStdout();
        bool accepted = set_record_flag_option(&flag, c.word, c.value, c.count, "fog");
        std::string printed = testing::internal::GetCapturedStdout();
        const char* word = c.word ? c.word : "(none)";
        EXPECT_EQ(accepted, c.accepted) << word << " count " << c.count;
        EXPECT_EQ(flag, c.after) << word << " count " << c.count;
        EXPECT_EQ(printed, c.printed) << word << " count " << c.count;
    }
}

TEST_F(UtilTest, RecordFlagOptionStoresZeroOrOne)
{
    struct Case {
        int before;
        const char* word;
        int value;
        int count;
        int after;
        const char* printed;
    };
    // A starting value of 5 shows when the flag is written: a toggle sees it as on and stores 0,
    // while a refused word or a bare query keeps the 5. The number 42 is stored as 1.
    const Case cases[] = {
        {5, "t", 0, 2, 0, "x is off\n"},
        {0, "42", 42, 2, 1, "x is on\n"},
        {5, "abc", 0, 2, 5, ""},       // refused: left as it was
        {5, "off", 0, 1, 5, "x is on\n"},  // one word: shown, not changed
    };
    for (const Case& c : cases) {
        int flag = c.before;
        testing::internal::CaptureStdout();
        set_record_flag_option(&flag, c.word, c.value, c.count, "x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.word;
        EXPECT_EQ(flag, c.after) << c.word;
    }
}

TEST_F(UtilTest, FlagOptionToggleOfAnyNonZeroByteClearsIt)
{
    // Toggling has to test for nonzero, not flip bits: 2 ^ 1 would be 3 and ~1 would be 254, both
    // still on.
    const unsigned char befores[] = {1, 2, 9, 255};
    for (unsigned char before : befores) {
        unsigned char flag = before;
        testing::internal::CaptureStdout();
        set_flag_option(&flag, "toggle", 0, 2, "x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "x is off\n");
        EXPECT_EQ(flag, 0) << (int)before;
    }
}

TEST_F(UtilTest, FlagOptionNameIsNotAFormat)
{
    unsigned char flag = 1;
    testing::internal::CaptureStdout();
    // If the name were used as a format, %s and %d would read arguments that were never passed.
    // With a count of 1 the call just reports the state.
    set_flag_option(&flag, nullptr, 0, 1, "100%s %d");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s %d is on\n");
}

TEST_F(UtilTest, MessagesWithOneValue)
{
    struct Case {
        int which;  // 0 s, 1 d, 2 f
        const char* format;
        const char* expected;
    };
    // Some formats use the value twice, so the helpers must supply it for two conversions, not
    // one.
    const Case cases[] = {
        {0, "%s and %s\n", "knot and knot\n"},
        {0, "[%s]\n", "[knot]\n"},
        {1, "%d beads, %d shown\n", "12 beads, 12 shown\n"},
        {1, "%04d\n", "0012\n"},
        {2, "%.3f\n", "2.500\n"},
        {2, "energy %g\n", "energy 2.5\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        if (c.which == 0)
            print_message_s(c.format, "knot");
        else if (c.which == 1)
            print_message_d(c.format, 12);
        else
            print_message_f(c.format, 2.5);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.format;
        // The formatted text also stays in the shared format_buffer after printing, until a later
        // message overwrites it.
        EXPECT_STREQ(format_buffer, c.expected) << c.format;
    }
}

TEST_F(UtilTest, ErrorsWithOneValue)
{
    struct Case {
        bool text;
        const char* format;
        const char* formatted;
        const char* shown;
    };
    // The leading '!' stays in format_buffer. The text to look for in the output leaves it out,
    // and the search accepts whatever is printed around it.
    const Case cases[] = {
        {true, "!can't read %s (%s)", "!can't read f.kn (f.kn)", "can't read f.kn (f.kn)"},
        {false, "!bad value %.1f", "!bad value 0.5", "bad value 0.5"},
    };
    for (const Case& c : cases) {
        // The counter is global and keeps its value between tests, so the check is for a rise of
        // one, not for an absolute number.
        int complaints = complaint_count;
        testing::internal::CaptureStdout();
        if (c.text)
            print_error_s(c.format, "f.kn");
        else
            print_error_f(c.format, 0.5);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(format_buffer, c.formatted);
        EXPECT_NE(printed.find(c.shown), std::string::npos) << printed;
        EXPECT_EQ(complaint_count, complaints + 1);
    }
}

TEST_F(UtilTest, OneValueMessagesAreBounded)
{
    std::string longer(2000, 'k');
    testing::internal::CaptureStdout();
    // Asks for 4000 characters, more than the buffer holds. The text must be cut to
    // FORMAT_BUFFER_SIZE - 1 characters plus the terminator, and the output must show the same cut
    // text.
    print_message_s("%s%s", longer.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(strlen(format_buffer), (size_t)FORMAT_BUFFER_SIZE - 1);
    EXPECT_EQ(printed.size(), (size_t)FORMAT_BUFFER_SIZE - 1);
}

TEST_F(UtilTest, VerboseMessageOnlyWhileVerbose)
{
    struct Case {
        int verbose;
        const char* expected;
    };
    // The text must be printed as it stands: in a printf format, the "% d" inside "100% done"
    // would be a conversion and would read a missing argument.
    const Case cases[] = {{0, ""}, {1, "100% done\n"}, {2, "100% done\n"}};
    for (const Case& c : cases) {
        params.verbose = c.verbose;
        testing::internal::CaptureStdout();
        print_message_verbose("100% done\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.verbose;
    }
    params.verbose = 0;
}

TEST_F(UtilTest, RoundToIntHalvesAwayFromZero)
{
    struct Case {
        double x;
        int expected;
    };
    // The negative halves rule out floor(x + 0.5), which would turn -2.5 into -2, and 2.5 to 3
    // rules out rounding to even. Values beyond int stop at its limits, and NaN gives 0.
    const Case cases[] = {
        {2.5, 3},   {-2.5, -3},  {-0.4, 0},   {0.4, 0},     {0.5, 1},   {-0.5, -1},
        {1.49, 1},  {-1.5, -2},  {0.0, 0},    {-0.0, 0},    {7.0, 7},   {-7.0, -7},
        {1e10, INT_MAX}, {-1e10, INT_MIN}, {NAN, 0},  // saturated: no undefined conversion
    };
    for (const Case& c : cases)
        EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;
}

TEST_F(UtilTest, PositiveFmodTakesTheSignOfTheDivisor)
{
    struct Case {
        double a, b, expected;
    };
    // A nonzero result has the sign of b, unlike fmod. For -721 and 360 the plain remainder is -1,
    // and adding 360 gives 359; for 5 and -3 it is 2, and adding -3 gives -1. A divisor of 0
    // returns a unchanged.
    const Case cases[] = {
        {-1, 360, 359}, {361, 360, 1}, {720, 360, 0}, {-360, 360, 0}, {-721, 360, 359},
        {5, -3, -1},    {-5, 3, 1},    {2.5, 1, 0.5}, {-0.25, 1, 0.75}, {7, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(positive_fmod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

TEST_F(UtilTest, BlankCharacters)
{
    struct Case {
        int c;
        bool blank;
    };
    // Not the same set as isspace: backspace (8) counts as blank, while vertical tab (11) and form
    // feed (12) do not. Values outside ASCII, including -1, must give false.
    const Case cases[] = {
        {8, true},   {9, true},    {10, true},  {13, true},  {32, true},  {0, false},
        {11, false}, {12, false},  {'a', false}, {127, false}, {160, false}, {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_blank_char(c.c), c.blank) << c.c;
}

// GoogleTest runs suites named *DeathTest ahead of the others, and the threadsafe style starts the
// program again for each child instead of only forking it.
TEST(UtilClockDeathTest, FirstCallReturnsZero)
{
    // A fresh process, so no earlier test has started the clock.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, because a failed expectation inside it would not
    // reach the parent. stored starts at -1 so that a missing write is noticed.
    EXPECT_EXIT(
        {
            double stored = -1.0;
            double first = elapsed_seconds(&stored);
            std::_Exit(first == 0.0 && stored == 0.0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Needs a second child, because here wait_seconds has to be the first call to use the clock.
    EXPECT_EXIT(
        {
            double first = wait_seconds(0.0);
            std::_Exit(first == 0.0 && elapsed_seconds(nullptr) >= 0.0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(UtilTest, ElapsedSecondsGrowsAndIsStored)
{
    double previous = elapsed_seconds(nullptr);
    for (int i = 0; i < 1000; i++) {
        double stored = -1.0;
        double now = elapsed_seconds(&stored);
        ASSERT_EQ(stored, now);
        // Equal readings are allowed, as two calls may fall within one clock tick.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST_F(UtilTest, WaitSecondsWaitsAtLeastTheTime)
{
    // Zero, negative and NaN waits must return promptly. They all fail w > 0 below, so they skip
    // the lower bound and are held to the one-second limit alone.
    const double waits[] = {0.0, -1.0, 0.02, 0.05, NAN};
    for (double w : waits) {
        double start = elapsed_seconds(nullptr);
        double reached = wait_seconds(w);
        double end = elapsed_seconds(nullptr);
        if (w > 0) {
            EXPECT_GE(reached - start, w);
        }
        // wait_seconds returns a reading of the same clock, not a duration, so it must lie no
        // later than a reading taken afterwards.
        EXPECT_LE(reached, end);
        EXPECT_LT(end - start, 1.0) << w;
    }
}

TEST_F(UtilTest, NapWaitsOnlyForOneNumber)
{
    struct Case {
        int count;
        uint8_t kind;
        double seconds;
        bool waits;
    };
    // kind is a set of bits, and either number bit is enough. Rows that must not wait ask for 5
    // seconds, so a wrong wait clearly breaks the one-second limit, while the real waits stay
    // short.
    const Case cases[] = {
        {1, WORD_REAL, 0.05, true},
        {1, WORD_INTEGER, 0.05, true},
        {1, WORD_REAL | WORD_INTEGER, 0.05, true},
        {1, WORD_TEXT, 5.0, false},  // nap x
        {1, WORD_BAD_RANDOM, 5.0, false},
        {0, WORD_REAL, 5.0, false},
        {2, WORD_REAL, 5.0, false},
    };
    static CommandWords w;
    for (const Case& c : cases) {
        // The object is static and reused, so it is cleared to keep one row's values out of the
        // next.
        w = CommandWords{};
        w.count = c.count;
        w.kinds[0] = c.kind;
        w.doubles[0] = c.seconds;
        // The second slot always holds a valid number, so in the row with count 2 nothing but the
        // count can be the reason for not waiting.
        w.kinds[1] = WORD_REAL;
        w.doubles[1] = c.seconds;
        snprintf(w.words[0], sizeof w.words[0], "nap");
        double start = elapsed_seconds(nullptr);
        cmd_nap(w);
        double spent = elapsed_seconds(nullptr) - start;
        if (c.waits) {
            EXPECT_GE(spent, c.seconds) << "count " << c.count << " kind " << (int)c.kind;
        } else {
            EXPECT_LT(spent, 1.0) << "count " << c.count << " kind " << (int)c.kind;
        }
    }
}

TEST_F(UtilTest, DateTextIsCtimeWithoutNewline)
{
    char date[64];
    date_text(date, sizeof date);
    // Has to stop the test on failure, because the checks below read fixed positions up to 19.
    ASSERT_EQ(strlen(date), 24u) << date;  // "Www Mmm dd hh:mm:ss yyyy"
    EXPECT_EQ(strchr(date, '\n'), nullptr);
    const int blanks[] = {3, 7, 10, 19};
    for (int i : blanks)
        EXPECT_EQ(date[i], ' ') << date;
    EXPECT_EQ(date[13], ':');
    EXPECT_EQ(date[16], ':');
}

TEST_F(UtilTest, DateTextIsBounded)
{
    struct Case {
        size_t size;
        size_t length;
    };
    // size counts the terminator: 5 leaves room for 4 characters, 25 just fits the full 24, and 26
    // adds nothing.
    const Case cases[] = {{1, 0}, {5, 4}, {24, 23}, {25, 24}, {26, 24}};
    for (const Case& c : cases) {
        char date[40];
        memset(date, '#', sizeof date);
        date_text(date, c.size);
        EXPECT_EQ(strlen(date), c.length) << c.size;
        // date[c.size] is the first byte past the allowed space and must still hold the '#' fill.
        EXPECT_EQ(date[c.size], '#') << "wrote past " << c.size;
    }
    char untouched[4] = "abc";
    // With size 0 there is no room even for a terminator, so nothing may be written.
    date_text(untouched, 0);
    EXPECT_STREQ(untouched, "abc");
}

TEST_F(UtilTest, StripNewlines)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // One newline at the very end is removed, and any other becomes a blank: "a\n\n" loses the
    // last and keeps the first as "a ". A carriage return is left alone.
    const Case cases[] = {
        {"", ""},           {"\n", ""},           {"abc", "abc"},  {"abc\n", "abc"},
        {"a\nb", "a b"},    {"a\nb\n", "a b"},    {"\n\n", " "},   {"\na", " a"},
        {"a\n\n", "a "},    {"a\r\n", "a\r"},
    };
    for (const Case& c : cases) {
        // The function edits in place, so it gets a writable copy rather than the literal.
        char text[16];
        snprintf(text, sizeof text, "%s", c.text);
        strip_newlines(text);
        EXPECT_STREQ(text, c.expected) << '"' << c.text << '"';
    }
}

TEST_F(UtilTest, PrintPercentMarksProgressOnlyForAPositiveWhole)
{
    struct Case {
        double a, b;
        const char* expected;
    };
    // The percentage is rounded: 2 of 3 is 66.67 and prints as 67. A part of 0 still prints, but a
    // whole of 0 or less prints nothing, which also avoids dividing by zero.
    const Case cases[] = {
        {1, 2, "- 50% \t"}, {2, 3, "- 67% \t"}, {0, 5, "- 0% \t"}, {7, 7, "- 100% \t"},
        {1, 0, ""},          {1, -4, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        print_percent(c.a, c.b);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.a << " of " << c.b;
    }
}

// Without graphics there is no clock to wait on: the pause returns at once.
TEST_F(UtilTest, PauseSecondsWithoutGraphicsReturnsAtOnce)
{
    // Stops the test if graphics are up, since the timing check below holds just for the case
    // without them.
    ASSERT_FALSE(graphics_up());
    double start = elapsed_seconds(nullptr);
    pause_seconds(5);
    EXPECT_LT(elapsed_seconds(nullptr) - start, 0.5);
}

}  // namespace

// Owned texts, suffixes, character tests, the UTC stamp and the size text.
#include "runtime/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

class StringsTest : public testing::Test {
protected:
    // Output depends on these globals, which other tests in the same process may have changed.
    // Null file pointers keep messages from being copied into a record, echo or log file.
    void SetUp() override
    {
        graphics_enabled = 0;
        params.silent = 0;
        supersilent = 0;
        record_file = echo_file = log_file = nullptr;
    }
    void TearDown() override
    {
        params.silent = 0;
        record_file = nullptr;
    }
};

// A buffer with guard bytes after its usable part, to catch unbounded writes.
struct GuardedBuffer {
    static constexpr size_t guard = 16;
    // Fills the whole array, not just the guard, so bytes beyond the usable part have a known
    // value wherever that part ends. The size may be at most 256, or the guard would run past the
    // array.
    explicit GuardedBuffer(size_t size) : size(size) { memset(bytes, '#', sizeof bytes); }
    bool guard_intact() const
    {
        // The guard starts right after the usable bytes: with size 4 it covers bytes 4 to 19. A
        // single terminator written at bytes[size] is enough to be noticed.
        for (size_t i = size; i < size + guard; ++i)
            if (bytes[i] != '#')
                return false;
        return true;
    }
    size_t size;
    char bytes[256 + guard];
};

// The unit is picked from the byte count before rounding, which is why 999999 reads 1000k and not
// 1.00M. Kilobytes are rounded to the nearest, so 499 gives 0k and 999 gives 1k.
TEST_F(StringsTest, SizeTextUnitsAndBoundaries)
{
    struct Case {
        double bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0k"},
        {499, "0k"},
        {999, "1k"},
        {12345, "12k"},
        {999999, "1000k"},           // still kilobytes: the last count shown as k
        {1000000, "1.00M"},          // first count in megabytes, two decimals
        {1234567, "1.23M"},
        {9999999, "10.00M"},         // last count with two decimals
        {10000000, "10.0M"},         // one decimal from here
        {99999999, "100.0M"},
        {100000000, "100M"},         // no decimals from here
        {999999999, "1000M"},
        {1000000000, "1.000G"},      // gigabytes above 999,999,999
        {1500000000, "1.500G"},
        {12345678901.0, "12.346G"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        size_text(buffer, sizeof buffer, c.bytes);
        EXPECT_STREQ(buffer, c.text) << "bytes " << c.bytes;
    }
}

TEST_F(StringsTest, SizeTextStaysInItsBuffer)
{
    // The full text would be 1.500G. Four bytes hold three characters and the terminator, which
    // leaves 1.5.
    GuardedBuffer b(4);
    size_text(b.bytes, b.size, 1500000000);
    EXPECT_TRUE(b.guard_intact());
    EXPECT_LT(strlen(b.bytes), b.size);
    EXPECT_EQ(std::string(b.bytes), "1.5");
}

TEST_F(StringsTest, HasSuffixIgnoresTheCaseOfLetters)
{
    struct Case {
        const char* suffix;
        const char* text;
        bool expected;
    };
    // The pairs [ and {, @ and ` differ by the same single bit as the two cases of a letter. A
    // comparison that merely masked that bit would wrongly take them as equal.
    const Case cases[] = {
        {".jvx", "Knot.JVX", true},
        {".JVX", "knot.jvx", true},
        {".jvx", ".jvx", true},
        {"x.Y", "AX.y", true},
        {".jvx", "jvx", false},        // shorter than the suffix
        {".jvx", "", false},
        {".jvx", "knot.jvxs", false},  // the suffix must be at the very end
        {".jvx", "knot.jvy", false},
        {".jvx", "knotxjvx", false},
        {"", "", true},
        {"", "knot", true},
        {"[", "{", false},             // only letters have a case
        {"@", "`", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has_suffix(c.suffix, c.text), c.expected)
            << "suffix \"" << c.suffix << "\" text \"" << c.text << '"';
}

// The test for an existing suffix ignores case, and a name that passes it keeps its own spelling:
// knot.jvx with .JVX stays knot.jvx. Another suffix is not replaced, so a.jvx with .qvs becomes
// a.jvx.qvs.
TEST_F(StringsTest, AddSuffixUnlessTheNameEndsWithIt)
{
    struct Case {
        const char* suffix;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {".jvx", "Knot.JVX", "Knot.JVX"},
        {".jvx", "knot", "knot.jvx"},
        {".jvx", "knot.jvx", "knot.jvx"},
        {".JVX", "knot.jvx", "knot.jvx"},
        {".jvx", "knot.jv", "knot.jv.jvx"},
        {".jvx", "jvx", "jvx.jvx"},
        {".jvx", "", ".jvx"},
        {".qvs", "a.jvx", "a.jvx.qvs"},
    };
    for (const Case& c : cases) {
        // The name is extended in place, so the buffer must have room beyond the name itself.
        char name[64];
        snprintf(name, sizeof name, "%s", c.name);
        add_suffix(c.suffix, name, sizeof name);
        EXPECT_STREQ(name, c.result) << "suffix \"" << c.suffix << "\" name \"" << c.name << '"';
    }
}

TEST_F(StringsTest, AddSuffixStaysInItsBuffer)
{
    struct Case {
        const char* name;
        size_t size;
    };
    // All sizes are 8, terminator included. Seven characters leave no room, six leave one and four
    // leave three, so the four characters of .jvx do not fit in any of them.
    const Case cases[] = {
        {"knot123", 8},   // full: no room at all
        {"knot12", 8},    // room for one character of the suffix
        {"knot", 8},      // room for three of four
    };
    for (const Case& c : cases) {
        GuardedBuffer b(c.size);
        snprintf(b.bytes, b.size, "%s", c.name);
        add_suffix(".jvx", b.bytes, b.size);
        EXPECT_TRUE(b.guard_intact()) << c.name;
        EXPECT_LT(strlen(b.bytes), b.size) << c.name;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the result begins with the name. How much of the suffix was added is left open.
        EXPECT_EQ(std::string(b.bytes).rfind(c.name, 0), 0u) << "the name itself is kept: " << c.name;
    }
}

// The words n, no, non and none store a null pointer. The empty text is a prefix of none too, but
// it is stored as an empty text, so the two states stay distinct.
TEST_F(StringsTest, SetStringOrNoneEmptiesOnPrefixesOfNone)
{
    struct Case {
        const char* text;
        const char* stored;  // nullptr: none
    };
    const Case cases[] = {
        {"n", nullptr},
        {"no", nullptr},
        {"non", nullptr},
        {"none", nullptr},
        {"None", "None"},      // exact case
        {"N", "N"},
        {"nones", "nones"},    // longer than none
        {"nothing", "nothing"},
        {"", ""},              // only a non-empty prefix empties it
        {"knot", "knot"},
    };
    for (const Case& c : cases) {
        // The old text must come from malloc, as strdup's does, because the setter takes over the
        // pointer and replaces it. Starting from a real text also shows that none clears an
        // earlier value.
        char* owned = strdup("old text");
        set_string_or_none(&owned, c.text);
        if (c.stored)
            EXPECT_STREQ(owned, c.stored) << '"' << c.text << '"';
        else
            EXPECT_EQ(owned, nullptr) << '"' << c.text << '"';
        // Freeing is right for both outcomes, since free accepts a null pointer.
        free(owned);
    }
}

TEST_F(StringsTest, SetStringCopiesReplacesAndClears)
{
    // A null pointer is a valid start: there is no old text to release yet.
    char* owned = nullptr;
    char text[] = "first";
    set_string(&owned, text);
    ASSERT_NE(owned, nullptr);
    EXPECT_NE(owned, text);  // a copy of its own
    // Changing the source afterwards shows that the stored text does not share its memory.
    text[0] = 'X';
    EXPECT_STREQ(owned, "first");

    set_string(&owned, "second");
    EXPECT_STREQ(owned, "second");

    // Here source and destination are the same memory. The new copy has to be made before the old
    // text is released, or the setter would read freed memory.
    set_string(&owned, owned);  // the new text may be the old one
    EXPECT_STREQ(owned, "second");

    set_string(&owned, nullptr);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(StringsTest, PrintStringOrNone)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "<< none >>\n"},
        {"knot", "knot\n"},
        {"", "\n"},
        {"100%s", "100%s\n"},  // printed as a text, never as a format
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        print_string_or_none(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << (c.text ? c.text : "(none)");
    }
}

TEST_F(StringsTest, PrintStringOrNoneIsAMessage)
{
    // Messages reach the record file even while silent, and nothing else.
    FILE* record = tmpfile();
    ASSERT_NE(record, nullptr);
    record_file = record;
    // Silence stops the standard output but not the record file, so the captured output must be
    // empty while the file receives both lines.
    params.silent = 1;
    testing::internal::CaptureStdout();
    print_string_or_none(nullptr);
    print_string_or_none("knot");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Detached before the file is closed, so that no later message is written to a closed stream.
    record_file = nullptr;
    // Going back to the start is needed to read the text, and C also requires a repositioning
    // between writing and reading the same stream.
    rewind(record);
    char got[64] = "";
    // One byte is held back for the terminator, which fread does not add.
    size_t n = fread(got, 1, sizeof got - 1, record);
    got[n] = '\0';
    fclose(record);
    EXPECT_STREQ(got, "<< none >>\nknot\n");
}

TEST_F(StringsTest, CharacterTests)
{
    struct Case {
        const char* text;
        char c;
        bool expected;
    };
    // The last case differs from strchr, which does find the terminator. A caller can therefore
    // pass any character and get true only for one that is really in the text.
    const Case cases[] = {
        {"a.b", '.', true},
        {"ab", '.', false},
        {"", 'a', false},
        {"abc", 'a', true},
        {"abc", 'c', true},
        {"abc", 'C', false},
        {"abc", '\0', false},  // the terminator is not a character of the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_has_char(c.text, c.c), c.expected)
            << '"' << c.text << "\" '" << (c.c ? std::string(1, c.c) : std::string("\\0")) << '\'';

    struct TextCase {
        const char* text;
        bool dot, colon;
    };
    // Both tests look at the whole text, not at a position: file:x.qvs has a dot and a colon, and
    // a lone dot counts.
    const TextCase texts[] = {
        {"knot.jvx", true, false},
        {"knot", false, false},
        {"", false, false},
        {"demos:", false, true},
        {"a;b,c", false, false},
        {"file:x.qvs", true, true},
        {".", true, false},
    };
    for (const TextCase& t : texts) {
        EXPECT_EQ(string_has_dot(t.text), t.dot) << '"' << t.text << '"';
        EXPECT_EQ(string_has_colon(t.text), t.colon) << '"' << t.text << '"';
    }
}

TEST_F(StringsTest, IsAllDigits)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // Signs, blanks and points make a text fail, so a true result means digits alone or nothing.
    // Callers that need a number must check for the empty text themselves. The bytes above 127
    // matter because a plain char may be signed and would then be negative.
    const Case cases[] = {
        {"", true},  // the empty text counts as digits
        {"0", true},
        {"0123456789", true},
        {"007", true},
        {"12a", false},
        {"a12", false},
        {"-1", false},
        {"+1", false},
        {" 1", false},
        {"1 ", false},
        {"1.5", false},
        {"/", false},   // the characters next to the digits
        {":", false},
        {"\xb9", false},   // a byte above 127 (superscript one in Latin-1)
        {"1\xff", false},
        {"\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_all_digits(c.text), c.expected) << '"' << c.text << '"';
}

// Fields of a stamp in the form "Www Mmm dd hh:mm:ss yyyy UTC".
struct Stamp {
    std::string weekday, month;
    int day, hour, minute, second, year;
};

// Returns false and leaves the stamp as it was when the shape does not match. The pattern checks
// form, not the calendar; its seconds reach past 59, which admits a leap second.
bool parse_stamp(const std::string& text, Stamp& s)
{
    static const std::regex shape(
        "^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "([0-3][0-9]) ([0-2][0-9]):([0-5][0-9]):([0-6][0-9]) ([0-9]{4}) UTC$");
    std::smatch m;
    if (!std::regex_match(text, m, shape))
        return false;
    // The base is fixed at 10 so that fields with a leading zero, such as 08 or 09, are not taken
    // as octal.
    auto number = [&](int i) { return (int)strtol(m[i].str().c_str(), nullptr, 10); };
    // Group 0 is the whole match, so the groups start at 1 and follow the order of the fields in
    // Stamp.
    s = {m[1], m[2], number(3), number(4), number(5), number(6), number(7)};
    return true;
}

// Builds the expected stamp apart from the tested function. The names come from tables rather than
// strftime, so the locale has no influence.
Stamp stamp_of(time_t t)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm u;
    gmtime_r(&t, &u);
    return {days[u.tm_wday], months[u.tm_mon], u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec,
            u.tm_year + 1900};
}

bool same(const Stamp& a, const Stamp& b)
{
    return a.weekday == b.weekday && a.month == b.month && a.day == b.day && a.hour == b.hour
           && a.minute == b.minute && a.second == b.second && a.year == b.year;
}

TEST_F(StringsTest, UtcDateTextIsTheTimeInUtcWhateverTheLocalZone)
{
    // A zone 5:45 east of UTC: every local field but the seconds differs.
    const char* saved = getenv("TZ");
    // A copy, since the setenv below may invalidate the text from getenv. The pointer itself is
    // later used just to tell whether TZ was set at all.
    std::string saved_tz = saved ? saved : "";
    // POSIX counts the offset as what must be added to local time to reach UTC, so a zone east of
    // UTC has a minus sign.
    setenv("TZ", "QVT-5:45", 1);
    tzset();

    bool matched = false;
    // The second may change between the calls, so the stamp may match the time before or after. If
    // neither matches although both times are equal, the text is wrong; if they differ, up to
    // three attempts are made.
    for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
        time_t before = time(nullptr);
        char buffer[64];
        utc_date_text(buffer, sizeof buffer);
        time_t after = time(nullptr);
        Stamp s;
        ASSERT_TRUE(parse_stamp(buffer, s)) << buffer;
        matched = same(s, stamp_of(before)) || same(s, stamp_of(after));
        if (!matched && before == after)
            ADD_FAILURE() << buffer << " is not the UTC time";
    }
    EXPECT_TRUE(matched);

    // An unset TZ and an empty one are different settings, so each is restored in its own way. The
    // tzset after it makes the C library take up the restored zone.
    if (saved)
        setenv("TZ", saved_tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(StringsTest, UtcDateTextStaysInItsBuffer)
{
    // A full stamp has 28 characters. Ten bytes hold nine of them and the terminator, so the
    // result must fill the buffer exactly.
    GuardedBuffer b(10);
    utc_date_text(b.bytes, b.size);
    EXPECT_TRUE(b.guard_intact());
    EXPECT_EQ(strlen(b.bytes), b.size - 1);
}

}  // namespace

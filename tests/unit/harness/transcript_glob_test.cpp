// The line patterns and stream comparison of the transcript runner.
#include "transcript_glob.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct GlobCase {
    std::string_view pattern;
    std::string_view text;
    bool matches;
};

struct DifferenceCase {
    std::string_view expected;
    std::string_view actual;
    std::size_t line;          // 0: the texts match
    bool newline_only;
};

}  // namespace

TEST(TranscriptGlob, FollowsTheLinePatternRules)
{
    static constexpr GlobCase cases[] = {
        {"", "", true},
        {"", "x", false},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "abcd", false},          // the whole line, not a prefix
        {"*", "", true},
        {"*", "anything at all", true},
        {"a*c", "ac", true},
        {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},
        {"**x", "yyx", true},
        {"?", "", false},
        {"?", "q", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"#", "0", true},
        {"#", "12345", true},
        {"#", "-7", true},
        {"#", "+7", true},
        {"#", "-", false},               // a sign alone is no integer
        {"#", "", false},
        {"#", "1.5", false},
        {"#.#", "1.5", true},
        {"#", "--7", false},
        {"x=#", "x=", false},
        {"#5", "15", true},              // a shorter run lets a later digit match
        {"# beads", "120 beads", true},
        {"# beads", "many beads", false},
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[a-z]x", "qx", true},
        {"[a-z]x", "Qx", false},
        {"[^a-z]", "Q", true},
        {"[^a-z]", "q", false},
        {"[]]", "]", true},              // "]" first is a member
        {"[^]]", "]", false},
        {"[-a]", "-", true},
        {"[a-]", "-", true},
        {"[*]", "*", true},              // how a literal "*" is written
        {"[*]", "x", false},
        {"[#]", "#", true},
        {"[?]", "?", true},
        {"[[]", "[", true},
        {"[abc", "a", false},            // unclosed class matches nothing
        {"time * s", "time 0.25 s", true},
        {"!command `*' is not available in this build", "!command `torus' is not available in this build", true},
        {"a b", "a  b", false},          // blanks are ordinary characters
        {"*#", "value 42", true},
        {"v=# w=#", "v=-1 w=20", true},
    };
    for (const GlobCase& c : cases)
        EXPECT_EQ(transcript_glob(c.pattern, c.text), c.matches)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

TEST(TranscriptGlob, OnlyTildeLinesArePatterns)
{
    static constexpr GlobCase cases[] = {
        {"~ value #", "value 3", true},
        {"value #", "value 3", false},
        {"value #", "value #", true},
        {"~value #", "value 3", false},   // "~" without the blank is literal
        {"~value #", "~value #", true},
        {"~ ~ x", "~ x", true},           // a line that itself begins with "~ "
        {"~ ", "", true},
    };
    for (const GlobCase& c : cases)
        EXPECT_EQ(transcript_line_matches(c.pattern, c.text), c.matches)
            << "expected \"" << c.pattern << "\" actual \"" << c.text << "\"";
}

TEST(CompareTranscript, ReportsTheFirstDifferingLine)
{
    static constexpr DifferenceCase cases[] = {
        {"", "", 0, false},
        {"a\nb\n", "a\nb\n", 0, false},
        {"a\nb\n", "a\nc\n", 2, false},
        {"a\nb\n", "a\n", 2, false},            // output ends early
        {"a\n", "a\nb\n", 2, false},            // output goes on
        {"", "x\n", 1, false},
        {"a\nb", "a\nb\n", 2, true},            // only the final newline differs
        {"a\nb\n", "a\nb", 2, true},
        {"~ n=#\nend\n", "n=12\nend\n", 0, false},
        {"~ n=#\nend\n", "n=x\nend\n", 1, false},
        {"a\n\nb\n", "a\nb\n", 2, false},       // a missing empty line counts
    };
    for (const DifferenceCase& c : cases) {
        TranscriptDifference d = compare_transcript(c.expected, c.actual);
        EXPECT_EQ(d.line, c.line) << "expected \"" << c.expected << "\" actual \"" << c.actual << "\"";
        EXPECT_EQ(d.newline_only, c.newline_only) << "expected \"" << c.expected << "\" actual \"" << c.actual << "\"";
    }
}

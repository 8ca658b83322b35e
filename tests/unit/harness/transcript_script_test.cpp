// The directives of transcript scripts and the path words of a run.
#include "transcript_script.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// One text for the splitter. Where ok is false the words stay empty and are not compared, so such
// a row says nothing about what the output vector holds after a failure.
struct WordsCase {
    std::string_view text;
    bool ok;
    std::vector<std::string> words;
};

// One faulty script with the start of its message. Most rows give just the line number, so the
// wording after it can change without breaking them.
struct RejectCase {
    std::string_view script;
    std::string_view error;   // expected start of the error text
};

}  // namespace

TEST(TranscriptWords, SplitAtBlanksWithQuotesGrouping)
{
    // A quoted part joins whatever touches it: a"b c"d becomes the single word "ab cd". An empty
    // pair of quotes still makes a word, while blank text makes none. The vectors keep this table
    // from being constexpr like the others here.
    const WordsCase cases[] = {
        {"", true, {}},
        {"   ", true, {}},
        {"-nographics -stdin", true, {"-nographics", "-stdin"}},
        {"  a\t b  ", true, {"a", "b"}},
        {"\"two words\" x", true, {"two words", "x"}},
        {"\"\"", true, {""}},
        {"a\"b c\"d", true, {"ab cd"}},
        {"\"open", false, {}},
    };
    for (const WordsCase& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_EQ(split_transcript_words(c.text, words, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.text;
        }
    }
}

TEST(TranscriptScript, DefaultsWithoutDirectives)
{
    TranscriptScript s;
    std::string error;
    // None of these lines is a directive: the first has no directive name, the second lacks the
    // blank after "%", the third is a command. What follows are therefore the values of a script
    // that asks for nothing.
    ASSERT_TRUE(parse_transcript_script("% a plain comment\n%args are not this\ntinc = 5\n", s, error)) << error;
    EXPECT_EQ(s.args, (std::vector<std::string>{"-nographics", "-stdin"}));
    EXPECT_EQ(s.status, 0);
    EXPECT_TRUE(s.env.empty());
    EXPECT_TRUE(s.files.empty());
    EXPECT_TRUE(s.fixtures.empty());
    EXPECT_TRUE(s.stdin_file.empty());
    EXPECT_FALSE(s.stdin_none);
}

TEST(TranscriptScript, ReadsEveryDirective)
{
    // "Test plan:" and "case:" have the shape of directives but must pass without an error. The
    // last directive has extra blanks around its name and value and ends in a carriage return,
    // which must not reach the stored name.
    const char* text =
        "% Test plan: one of each\n"
        "% args: -nographics -stdin -echo \"a b\"\n"
        "% status: 1022\n"
        "% env: QUORVANE_HOME=$SOURCE/home\n"
        "% env: EMPTY=\n"
        "% unset: DISPLAY\n"
        "% fixture: knots/trefoil.kno\n"
        "% fixture: prefs $HOME/.local/share/quorvane\n"
        "% case: files\n"
        "% file: in.qvs\n"
        "%| tinc = 5\n"
        "%|\n"
        "%| %| kept\n"
        "%| % end\n"
        "% end\n"
        "%   stdin  :  input.in  \r\n"
        "tinc\n";
    TranscriptScript s;
    std::string error;
    ASSERT_TRUE(parse_transcript_script(text, s, error)) << error;
    EXPECT_EQ(s.args, (std::vector<std::string>{"-nographics", "-stdin", "-echo", "a b"}));
    EXPECT_EQ(s.status, 1022);
    // Set and unset variables share one list in script order, so two "env" lines and one "unset"
    // make three entries. $SOURCE is still a word in the stored value; parsing does not expand it.
    ASSERT_EQ(s.env.size(), 3u);
    EXPECT_EQ(s.env[0].name, "QUORVANE_HOME");
    EXPECT_EQ(s.env[0].value, "$SOURCE/home");
    EXPECT_FALSE(s.env[0].unset);
    EXPECT_EQ(s.env[1].name, "EMPTY");
    // An empty value is not the same as an unset variable: this entry has a value of no
    // characters, while DISPLAY below has its unset flag on.
    EXPECT_EQ(s.env[1].value, "");
    EXPECT_EQ(s.env[2].name, "DISPLAY");
    EXPECT_TRUE(s.env[2].unset);
    ASSERT_EQ(s.fixtures.size(), 2u);
    EXPECT_EQ(s.fixtures[0].name, "knots/trefoil.kno");
    // A fixture line with one word names no destination, which is kept as an empty string.
    EXPECT_EQ(s.fixtures[0].as, "");
    EXPECT_EQ(s.fixtures[1].as, "$HOME/.local/share/quorvane");
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].name, "in.qvs");
    // Each body line loses its first "%| " and nothing more. The bare "%|" gives the empty line,
    // "%| %| kept" keeps its second marker, and "%| % end" becomes text instead of closing the
    // file.
    EXPECT_EQ(s.files[0].body, "tinc = 5\n\n%| kept\n% end\n");
    EXPECT_EQ(s.stdin_file, "input.in");
}

TEST(TranscriptScript, StdinNoneFeedsNothing)
{
    TranscriptScript s;
    std::string error;
    ASSERT_TRUE(parse_transcript_script("% stdin: none\n", s, error)) << error;
    // "none" is a reserved word here: it sets the flag and must not be taken as the name of an
    // input file.
    EXPECT_TRUE(s.stdin_none);
    EXPECT_TRUE(s.stdin_file.empty());
}

TEST(TranscriptScript, RejectsMistakes)
{
    static constexpr RejectCase cases[] = {
        {"% args: a\n% args: b\n", "line 2: second \"% args:\""},
        {"% status: 1\n% status: 2\n", "line 2: second \"% status:\""},
        {"% status: x\n", "line 1:"},
        {"% status: -1\n", "line 1:"},
        {"% status: 3x\n", "line 1:"},
        {"% status:\n", "line 1:"},
        {"% env: NOVALUE\n", "line 1:"},
        {"% env: =x\n", "line 1:"},
        {"% env: 9A=x\n", "line 1:"},
        {"% unset: A B\n", "line 1:"},
        {"% unset:\n", "line 1:"},
        {"% fixture:\n", "line 1:"},
        {"% fixture: a b c\n", "line 1:"},
        {"% fixture: ../outside\n", "line 1:"},
        {"% fixture: /etc/passwd\n", "line 1:"},
        {"% fixture: a ../b\n", "line 1:"},
        {"% fixture: a /b\n", "line 1:"},
        {"% file: /tmp/x\n% end\n", "line 1:"},
        {"% file: a/../../x\n% end\n", "line 1:"},
        {"% file: $HOME\n% end\n", "line 1:"},
        {"% file: a b\n% end\n", "line 1:"},
        {"x\n% file: a\n%| one\n", "line 2: \"% file:\" without \"% end\""},
        {"% file: a\nplain line\n% end\n", "line 2:"},
        {"% file: a\n%|no blank\n% end\n", "line 2:"},
        {"% end\n", "line 1: \"% end\" without \"% file:\""},
        {"% stdin: a b\n", "line 1:"},
        {"% stdin: a\n% stdin: b\n", "line 2:"},
        {"% args: \"open\n", "line 1: unterminated"},
    };
    for (const RejectCase& c : cases) {
        // A fresh script for each row, because a repeated "args", "status" or "stdin" is an error
        // and values left by an earlier row could cause one.
        TranscriptScript s;
        std::string error;
        EXPECT_FALSE(parse_transcript_script(c.script, s, error)) << c.script;
        // substr stops at the end of a shorter message, so a message cut short shows up as a
        // mismatch and not as an exception.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.script << " gave: " << error;
    }
}

TEST(TranscriptPlaces, WordsBecomePathsAndBack)
{
    // The program's home inside the source tree, as in a build tree.
    TranscriptPlaces p{"/tmp/qv-transcript-ab12", "/src/quorvane",
                       "/src/quorvane/build/quorvane-home"};
    struct Case {
        std::string_view words;
        std::string_view paths;
    };
    // Places nest, and the innermost must win on the way back: a path in quorvane-home returns as
    // $QVHOME and not as $SOURCE/build/quorvane-home. The sibling quorvane-home2 merely shares the
    // spelling, so it falls back to $SOURCE.
    static constexpr Case cases[] = {
        {"$HOME/.local", "/tmp/qv-transcript-ab12/home/.local"},
        {"$CWD/out.ps", "/tmp/qv-transcript-ab12/work/out.ps"},
        {"$TMP/tmp", "/tmp/qv-transcript-ab12/tmp"},
        {"$SOURCE/resources", "/src/quorvane/resources"},
        {"$QVHOME/resource", "/src/quorvane/build/quorvane-home/resource"},
        {"$QVHOME", "/src/quorvane/build/quorvane-home"},
        {"$SOURCE/build/quorvane-home2", "/src/quorvane/build/quorvane-home2"},
        {"$HOME:$CWD", "/tmp/qv-transcript-ab12/home:/tmp/qv-transcript-ab12/work"},
        {"no words", "no words"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand_transcript_words(c.words, p), c.paths);
        // hide_transcript_paths edits its argument in place, so it works on a copy and the row's
        // own path stays as it was.
        std::string back(c.paths);
        hide_transcript_paths(back, p);
        EXPECT_EQ(back, c.words);
    }
}

TEST(TranscriptPlaces, SourceIsHiddenOnlyAsAWholePath)
{
    struct Case {
        std::string_view source;
        std::string_view printed;
        std::string_view shown;
    };
    // A match must begin and end at a path boundary. "/src/q2/x" goes on with a name character and
    // "/x/src/q/y" starts inside another path, so both stay, while ":" and ")" end a path. In the
    // "/tmp" row the scratch directory becomes $TMP, and the "/tmp/a" left behind it must not be
    // taken for the source.
    static constexpr Case cases[] = {
        {"/src/q", "/src/q/resource", "$SOURCE/resource"},
        {"/src/q", "at /src/q.", "at /src/q."},          // "." may go on a name
        {"/src/q", "at /src/q: ok", "at $SOURCE: ok"},
        {"/src/q", "/src/q2/x", "/src/q2/x"},
        {"/src/q", "/x/src/q/y", "/x/src/q/y"},            // inside a longer path
        {"/tmp", "/tmp/qv-transcript-zz/tmp/a", "$TMP/tmp/a"},  // T's own parts stay
        {"/src/q", "(/src/q)", "($SOURCE)"},
        {"/src/q", "/src/q", "$SOURCE"},
        {"/", "/usr/bin", "/usr/bin"},                   // a root of "/" hides nothing
        {"", "/usr/bin", "/usr/bin"},
    };
    for (const Case& c : cases) {
        // The program's home is empty, so it can hide nothing and the rows depend on the source
        // and the scratch directory alone.
        TranscriptPlaces p{"/tmp/qv-transcript-zz", std::string(c.source), ""};
        std::string text(c.printed);
        hide_transcript_paths(text, p);
        EXPECT_EQ(text, c.shown) << "source \"" << c.source << "\" printed \"" << c.printed << "\"";
    }
}

TEST(TranscriptPlaces, UnknownSourceStaysAWord)
{
    TranscriptPlaces p{"/tmp/t", "", ""};
    // Putting in the empty source would turn this into "/x", a path from the root, so the word has
    // to stay.
    EXPECT_EQ(expand_transcript_words("$SOURCE/x", p), "$SOURCE/x");
    EXPECT_EQ(expand_transcript_words("$QVHOME/x", p), "$QVHOME/x");
}

// espeak-ng's argument vectors, its voice listing, and the joined text of `say'.
#include "runtime/speech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

#include "runtime/parameters.h"

namespace {

using Words = std::vector<std::string>;

// A voice is passed after -v only when its name is among the known ones. The lookup ignores case
// and the part from + on, yet the word goes out as typed: EN-US matches en-us and stays EN-US,
// en+m3 matches through en. An unknown voice, or +m3 with nothing before the plus, is dropped and
// the text is still spoken.
TEST(SpeechArguments, VoiceOnlyWhenKnownFileBeforeTheText)
{
    Words known{"en", "en-us", "english_(america)", "gmw/en-us"};
    struct Case {
        const char* voice;
        const char* file;
        const char* text;
        // The whole vector, program name first. The text is one unquoted element at the end, so
        // $(touch x) * stays a single word that no shell expands, and an empty text still gets its
        // own element.
        Words arguments;
    } cases[] = {
        {nullptr, nullptr, "hello", {"espeak-ng", "hello"}},
        {"", "", "hello", {"espeak-ng", "hello"}},
        {"en", nullptr, "a;b", {"espeak-ng", "-v", "en", "a;b"}},
        {"EN-US", nullptr, "x", {"espeak-ng", "-v", "EN-US", "x"}},
        {"en+m3", nullptr, "x", {"espeak-ng", "-v", "en+m3", "x"}},
        {"Zarvox", nullptr, "x", {"espeak-ng", "x"}},
        {"+m3", nullptr, "x", {"espeak-ng", "x"}},
        {"Zarvox", "out.wav", "it's \"quoted\"", {"espeak-ng", "-w", "out.wav", "it's \"quoted\""}},
        {"en", "out.wav", "$(touch x) *", {"espeak-ng", "-v", "en", "-w", "out.wav", "$(touch x) *"}},
        {"en", nullptr, "", {"espeak-ng", "-v", "en", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(speech_arguments(c.voice, known, c.file, c.text), c.arguments)
            << (c.voice ? c.voice : "(none)") << " " << c.text;
}

// A voice line gives its language, voice name, file, the file without its folder, then the
// languages in parentheses, all in lower case. Repeats stay in the list: af appears as the
// language and again as the last part of gmw/af.
TEST(SpeechVoices, EveryNameOfTheListingAndNotTheHeads)
{
    std::string listing =
        "Pty Language       Age/Gender VoiceName          File                 Other Languages\n"
        " 5  af              --/M      Afrikaans          gmw/af               \n"
        " 2  en-gb           --/M      English_(Great_Britain) gmw/en               (en 2)\n"
        " 5  en-gb-x-rp      --/M      English_(Received_Pronunciation) gmw/en-GB-x-rp       (en-gb 4)(en 5)\n"
        "\n"
        "short line\n";
    EXPECT_EQ(voice_names_of_listing(listing),
              (Words{"af", "afrikaans", "gmw/af", "af", "en-gb", "english_(great_britain)",
                     "gmw/en", "en", "en", "en-gb-x-rp", "english_(received_pronunciation)",
                     "gmw/en-gb-x-rp", "en-gb-x-rp", "en-gb", "en"}));
    EXPECT_TRUE(voice_names_of_listing("").empty());
}

TEST(SayWords, JoinedWithBlanksUnderscoresAsBlanksCutAt799)
{
    const char* hello[] = {"hello_world"};
    EXPECT_EQ(say_words_text(hello, 1), "hello world");
    const char* several[] = {"a;b", "c_d", "\"e\""};
    EXPECT_EQ(say_words_text(several, 3), "a;b c d \"e\"");
    EXPECT_EQ(say_words_text(nullptr, 0), "");

    // Two words of 500 characters and the blank between them make 1001. The cut at 799 leaves 500
    // + 1 + 298.
    std::string long_word(500, 'x');
    const char* two[] = {long_word.c_str(), long_word.c_str()};
    std::string text = say_words_text(two, 2);
    EXPECT_EQ(text.size(), 799u);
    EXPECT_EQ(text, long_word + " " + std::string(298, 'x'));
    std::string exact(799, 'y');
    const char* one[] = {exact.c_str()};
    EXPECT_EQ(say_words_text(one, 1), exact);
}

// Without espeak-ng the text is printed; with verbose 2 and speech off the
// call is shown first, as a user would type it into a shell.
TEST(SayText, ShowsTheCallWhenVerboseAndPrintsTheTextWithoutEspeak)
{
    // PATH will name this folder alone, so the search for espeak-ng fails and say_text falls back
    // to printing.
    TestFolder empty;
    // Copied into a string because setenv may invalidate the text that getenv returned.
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", empty.path().c_str(), 1);
    int saved_verbose = params.verbose;
    struct Case {
        int verbose, on, background;
        const char* voice;
        const char* printed;
    } cases[] = {
        {2, 0, 1, "Zarvox", "say -v Zarvox \"a;b\" &\na;b\n"},
        {2, 0, 0, "", "say \"a;b\"\na;b\n"},
        {3, 0, 0, "en", "say -v en \"a;b\"\na;b\n"},
        {1, 0, 1, "en", "a;b\n"},
        {2, 1, 0, "en", "a;b\n"},
    };
    for (const Case& c : cases) {
        params.verbose = c.verbose;
        speech_on = c.on;
        speech_background = c.background;
        speech_voice = c.voice;
        testing::internal::CaptureStdout();
        say_text("a;b");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.verbose << " " << c.voice;
    }
    say_reset();
    EXPECT_EQ(speech_on, 0);
    EXPECT_EQ(speech_background, 0);
    EXPECT_EQ(speech_voice, "en");  // the voice stays
    // The voice is a global that say_reset leaves alone, so it is cleared by hand for later tests
    // in the process.
    speech_voice.clear();
    params.verbose = saved_verbose;
    setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace

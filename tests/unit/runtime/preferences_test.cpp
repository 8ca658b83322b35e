// Escaping a path into one command word, the GUI preferences and their file,
// the requirement words without graphics, and the opener in batch mode.
#include "runtime/preferences.h"
#include "runtime/script_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"

#include "runtime/command_words.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"

namespace {

// A blank, a hash and a percent sign each become a hash followed by the character's two hex
// digits, 20, 23 and 25. The hash has to be among them, or an escaped word could not be told from
// a text that already held "#20". So "100% knots" turns into "100#25#20knots", while slashes, dots
// and tabs pass through.
TEST(EscapeCommandWord, BlanksHashesAndPercentsBecomeHashCodes)
{
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"plain/path.txt", "plain/path.txt"},
        {"/home/a user/100% knots.qvs", "/home/a#20user/100#25#20knots.qvs"},
        {"#", "#23"},
        {"##20", "#23#2320"},           // an escape already there is escaped again
        {" lead and trail ", "#20lead#20and#20trail#20"},
        {"tab\tstays", "tab\tstays"},  // only the three
    };
    for (const Case& c : cases)
        EXPECT_EQ(escape_command_word(c.text), c.escaped) << c.text;
    // A null pointer counts as an empty text and gives an empty word.
    EXPECT_EQ(escape_command_word(nullptr), "");
}

// The words of a require line, as the dispatcher hands them over.
bool require_line(const std::vector<std::string>& arguments)
{
    static CommandWords w;
    // The object is static and serves every call, so it is wiped first; otherwise a short line
    // would still carry words from a longer one before it.
    w = CommandWords{};
    // Words are filled from slot 1, leaving slot 0 empty, while the integers start at 0, hence the
    // k - 1 below. For "winsize 640 480" the words sit in slots 1 to 3 and the integers 0, 640,
    // 480 in slots 0 to 2.
    int k = 1;
    for (const std::string& word : arguments) {
        snprintf(w.words[k], sizeof w.words[k], "%s", word.c_str());
        // A word that is no number reads as 0, so "QVbuild" leaves 0 in its own integer slot and
        // its build number stands in the next one.
        w.ints[k - 1] = atoi(word.c_str());
        ++k;
    }
    w.count = (int)arguments.size();
    return cmd_require(w.words, w.ints, w.count);
}

// Each row checks the returned verdict and the exact printed text separately, because some
// failures, such as accbuff, are silent.
TEST(Require, EachWordWithoutGraphics)
{
    // The expected failures of the winsize rows hold only without graphics, so the test stops here
    // if graphics are up.
    ASSERT_FALSE(graphics_up());
    struct Case {
        std::vector<std::string> words;
        bool holds;
        const char* printed;
    } cases[] = {
        {{}, true, ""},
        {{"QVbuild", "4825"}, true, ""},
        {{"qvbuild", "4826"}, false,
         " *** Requires Quorvane build number of at least 4826, you are running 4825\n"},
        {{"QVbuild"}, true, ""},  // no number: none needed
        {{"video", "nonanaglyph", "nopendingtfuncs"}, true, ""},
        {{"unknown", "12", "words"}, true, ""},
        {{"audio"}, false, " *** Requires support for audio\n"},
        {{"midi"}, false, " *** Requires support for midi\n"},
        {{"safe"}, true, ""},  // the empty link is safe
        {{"winsize", "640", "480"}, false, " *** must be in graphics mode\n"},
        {{"accbuff"}, false, ""},
        {{"hwaccbuff"}, false, ""},
        // winsize takes its two numbers: 99999 is no build number here
        {{"winsize", "QVbuild", "99999", "video"}, false, " *** must be in graphics mode\n"},
        // an ifnot without its command is ignored
        {{"video", "ifnot"}, true, ""},
    };
    for (const Case& c : cases) {
        // Two rows expect the same winsize complaint, so the memory of the last one is cleared to
        // keep each row independent of those before it.
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        bool holds = require_line(c.words);
        std::string printed = testing::internal::GetCapturedStdout();
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        EXPECT_EQ(holds, c.holds) << line;
        EXPECT_EQ(printed, c.printed) << line;
    }
}

// A failing word does not end the line: audio fails, the command after ifnot is noted, midi is
// still checked and complains too, and only then does the echo run, once. When every requirement
// holds, as with video, the command is skipped.
TEST(Require, TheIfnotCommandRunsOnlyOnFailureAfterEveryWord)
{
    forget_previous_complaint();
    std::string printed = printed_by_line("require audio ifnot \"echo fallback\" midi");
    EXPECT_EQ(printed, " *** Requires support for audio\n"
                       " *** Requires support for midi\n"
                       "fallback\n");
    EXPECT_EQ(printed_by_line("require video ifnot \"echo fallback\""), "");
    // the last ifnot is the one
    EXPECT_EQ(printed_by_line("require accbuff ifnot \"echo one\" ifnot \"echo two\""), "two\n");
}

// The hooks below are lambdas without captures, so the answer they give has to live outside the
// test body.
int hook_answer = 0;

TEST(Require, FeaturesAskTheirOwners)
{
    anaglyph_on_hook = [] { return hook_answer; };
    audio_started_hook = [] { return hook_answer; };
    midi_started_hook = [] { return hook_answer; };
    configuration_safe_hook = [] { return hook_answer; };
    // The same answer works in opposite directions: 1 makes nonanaglyph fail but audio, midi and
    // safe hold, and 0 reverses nonanaglyph and safe.
    hook_answer = 1;
    EXPECT_FALSE(require_line({"nonanaglyph"}));
    EXPECT_TRUE(require_line({"audio", "midi", "safe"}));
    hook_answer = 0;
    EXPECT_TRUE(require_line({"nonanaglyph"}));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(require_line({"safe"}));  // unsafe: no message
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The hooks are global, and the table test above expects audio and midi to fail with no owner
    // installed, so they must not outlive this test.
    anaglyph_on_hook = audio_started_hook = midi_started_hook = configuration_safe_hook = nullptr;
}

TEST(GuiPreferences, TheFourFormsIgnoreCase)
{
    // The preferences are one global object, so they are cleared first; the later checks that
    // www_nowarn is still 0 depend on it.
    gui_preferences = {};
    // The zoo number packs two flags, bit 0 for zoo_flag_a and bit 1 for zoo_flag_b, so 3 sets
    // both. The edit form stores its two integers as given, sign included.
    EXPECT_EQ(printed_by_lines({"guipref zoo 3", "guipref EDIT 12 -7"}), "");
    EXPECT_EQ(gui_preferences.zoo_flag_a, 1);
    EXPECT_EQ(gui_preferences.zoo_flag_b, 1);
    EXPECT_EQ(gui_preferences.edit_flags, 12);
    EXPECT_EQ(gui_preferences.edit_value, -7);
    printed_by_line("guipref Z 2");  // bit 1 only; higher bits are not flags
    EXPECT_EQ(gui_preferences.zoo_flag_a, 0);
    EXPECT_EQ(gui_preferences.zoo_flag_b, 1);
    // 5 is binary 101: bit 0 sets the first flag, bit 1 clears the second, and bit 2 is ignored.
    printed_by_line("guipref z 5");
    EXPECT_EQ(gui_preferences.zoo_flag_a, 1);
    EXPECT_EQ(gui_preferences.zoo_flag_b, 0);

    EXPECT_EQ(gui_preferences.www_nowarn, 0);
    forget_previous_complaint();
    // The installed hook is kept aside and put back after the check, so that this test leaves the
    // owner as it found it.
    auto* welkarn_owner = welkarn_preferences_hook;
    welkarn_preferences_hook = nullptr;  // the form without its owner
    EXPECT_EQ(printed_by_line("guipref w x"),  // "w" is Welkarn
              " *** guipref `Welkarn' is not available in this build\n");
    welkarn_preferences_hook = welkarn_owner;
    EXPECT_EQ(gui_preferences.www_nowarn, 0);
    // One more letter changes the form: "w" alone means Welkarn, while "ww" selects the WWW note
    // and sets its flag.
    EXPECT_EQ(printed_by_line("guipref ww"), "");
    EXPECT_EQ(gui_preferences.www_nowarn, 1);
}

TEST(GuiPreferences, TheWelkarnFormGoesToItsOwner)
{
    // A static local can be used inside a lambda that captures nothing, which a plain local could
    // not.
    static std::string got;
    welkarn_preferences_hook = [](const char* word, int i3, int i4, double r3, double r4) {
        got = std::string(word) + " " + std::to_string(i3) + " " + std::to_string(i4) + " " +
              std::to_string(r3) + " " + std::to_string(r4);
    };
    EXPECT_EQ(printed_by_line("guipref Welkarn tool 3 -2.5"), "");
    // The integer reading of -2.5 is -3, not the -2 that truncation would give, while the double
    // keeps the fraction. The six decimals come from std::to_string.
    EXPECT_EQ(got, "tool 3 -3 3.000000 -2.500000");  // the words as the tokeniser reads them
    welkarn_preferences_hook = nullptr;
}

TEST(GuiPreferences, WrittenBesideAndRenamedOverTheOldFile)
{
    TestFolder home;
    ASSERT_FALSE(home.path().empty());
    user_home = home.path().c_str();
    ASSERT_TRUE(open_preferences_folder());
    ASSERT_NE(preferences_folder(), nullptr);
    std::string target = std::string(preferences_folder()) + "/guipref.qvs";
    // An existing file is put in place first, so the exact comparison below also proves that the
    // old text is replaced and not appended to.
    home.write(".Quorvane/guipref.qvs", "old contents\n");

    // The two zoo flags are written back as one number, first flag plus twice the second: {1, 0}
    // gives "zoo 1" here and {0, 1} gives "zoo 2" below. The WWW line appears only when the last
    // field is set.
    gui_preferences = {1, 0, 6, 250, 0};
    write_gui_preferences();
    EXPECT_EQ(read_file(target), "guipref zoo 1\nguipref edit 6 250\n");

    // the tangle and DNA lines come first, then the www note last
    write_dna_preferences_hook = [](FILE* file) { fputs("dna line\n", file); };
    write_welkarn_preferences_hook = [](FILE* file) { fputs("guipref Welkarn x 1 2\n", file); };
    gui_preferences = {0, 1, 0, 0, 1};
    write_gui_preferences();
    EXPECT_EQ(read_file(target),
              "dna line\nguipref Welkarn x 1 2\nguipref zoo 2\nguipref edit 0 0\nguipref WWW\n");
    write_dna_preferences_hook = write_welkarn_preferences_hook = nullptr;

    // nothing but the file itself: no temporary is left beside it
    int others = 0;
    if (DIR* folder = opendir(preferences_folder())) {
        while (dirent* entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0 &&
                strcmp(entry->d_name, "guipref.qvs") != 0)
                ++others;
        closedir(folder);
    }
    EXPECT_EQ(others, 0);
    // The test folder goes away with this scope, so the global pointer must not stay on its path.
    user_home = nullptr;
}

// Without graphics the opener prints the name instead of opening it. Blanks and the semicolon stay
// as they are, but a name starting with a dash gets "./" in front, so that it cannot be read as an
// option.
TEST(Opener, InBatchModeSaysWhatItWouldOpen)
{
    ASSERT_FALSE(graphics_up());
    testing::internal::CaptureStdout();
    open_document("/a path/with blanks; and more");
    open_document("-option-like");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "would open `/a path/with blanks; and more'\n"
              "would open `./-option-like'\n");
}

TEST(Opener, TheTutorialPagesAreFileAddressesInTheHome)
{
    // The real home string is put aside and the slot emptied, so that set_string works only on the
    // test's own string.
    char* saved = folders[HOME_FOLDER];
    folders[HOME_FOLDER] = nullptr;
    set_string(&folders[HOME_FOLDER], "/opt/Q home/100%");
    // Here the address form of escaping applies, blank to %20 and percent to %25, not the hash
    // codes used for command words.
    EXPECT_EQ(tutorial_site(), "file:///opt/Q%20home/100%25/tutorial");
    gui_preferences.www_nowarn = 1;
    testing::internal::CaptureStdout();
    open_sketching_tutorial(1);  // other entries are not the tutorial's
    open_sketching_tutorial(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "would open `file:///opt/Q%20home/100%25/tutorial/tut/basic-sketching'\n");
    gui_preferences.www_nowarn = 0;
    // The test's string is cleared before the saved pointer returns; in the other order set_string
    // would act on the saved home.
    set_string(&folders[HOME_FOLDER], nullptr);
    folders[HOME_FOLDER] = saved;
}

}  // namespace

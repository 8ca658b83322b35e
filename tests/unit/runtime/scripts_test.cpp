// Function keys: binding, listing, running, freezing; and running key texts.
#include "runtime/scripts.h"

#include <gtest/gtest.h>

#include "tests/support/output_capture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/commands.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// The keys are one table shared by the whole process, so each test starts with them thawed and
// emptied. The tests bind keys by running `function' lines and compare what later lines print.
class FunctionKeys : public testing::Test {
protected:
    void SetUp() override
    {
        // The defaults are loaded first, so that the assignments after them are the values in
        // force.
        set_parameter_defaults();
        program_running = 1;
        echo_commands = 0;
        exhibit_mode = 0;
        record_file = nullptr;
        echo_file = nullptr;
        // With graphics the command works; the console is not enabled, so
        // its messages still reach standard output.
        graphics_enabled = 1;
        // The quiet setting stays on once a `silent' line has set it; left over from another test
        // it would remove the echo that most cases expect.
        function_key_quiet = 0;
        // The old pointer is set aside and a heap copy put in its place. The known text "P> " is
        // what the expected outputs end with after a key has run.
        saved_prompt = prompt_text;
        prompt_text = strdup("P> ");
        // Thaw every key, then empty them all.
        for (const char* group : {"", "s ", "c ", "cs "})
            for (int key = 1; key <= 12; ++key)
                run(std::string("function ") + group + std::to_string(key) + " _thaw");
        // `init' passes over frozen keys, so the thawing above has to come first or a frozen
        // binding would survive into this test.
        run("function init");
    }
    void TearDown() override
    {
        function_key_quiet = 0;
        graphics_enabled = 0;
        // Frees the copy made in SetUp, then returns the pointer to the text that was there
        // before; that one is not freed, as it is in use again.
        free(prompt_text);
        prompt_text = saved_prompt;
    }

    // Runs a line without capturing, for steps whose output is not compared; printed() returns the
    // text of several lines together.
    static void run(const std::string& line) { execute_command_text(line.c_str()); }
    static std::string printed(const std::vector<std::string>& lines)
    {
        return printed_by_lines(lines);
    }

    char* saved_prompt = nullptr;
};

// The same command binds when text follows the key number and lists when nothing does. Binding
// prints nothing, so the expected text is that of the listing lines alone.
TEST_F(FunctionKeys, BindingAndListing)
{
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    // "cs" and "sc" name the same group: a key bound through one is found through the other, and
    // the listing writes control-shift for both.
    const Case cases[] = {
        {{"function 5 echo plain", "function 5"}, "Function key F5: echo plain\n"},
        {{"function s 5 echo shifted", "function s 5"}, "Function key shift-F5: echo shifted\n"},
        {{"function c 1 echo ctl", "function c 1"}, "Function key control-F1: echo ctl\n"},
        {{"function cs 12 echo both", "function cs 12"}, "Function key control-shift-F12: echo both\n"},
        {{"function sc 2 echo both", "function cs 2"}, "Function key control-shift-F2: echo both\n"},
        {{"function cs 3 echo both", "function sc 3"}, "Function key control-shift-F3: echo both\n"},
        // a group lists its bound keys in key order, and only that group
        {{"function s 9 echo nine", "function 4 echo four", "function s 2 echo two", "function s"},
         "Function key shift-F2: echo two\nFunction key shift-F9: echo nine\n"},
        {{"function 9 echo nine", "function s 1 echo s1", "function 2 echo two", "function"},
         "Function key F2: echo two\nFunction key F9: echo nine\n"},
        {{"function c 3 echo c3", "function c"}, "Function key control-F3: echo c3\n"},
        // an unbound key lists nothing
        {{"function 7", "function s 7", "function c", "function cs"}, ""},
        // a new binding replaces the old
        {{"function 5 echo a", "function 5 echo b c", "function 5"}, "Function key F5: echo b c\n"},
        // braces become double quotes
        {{"function 3 echo {a b}", "function 3"}, "Function key F3: echo \"a b\"\n"},
        // the colon is stored as typed
        {{"function 4 echo one:echo two", "function 4"}, "Function key F4: echo one:echo two\n"},
        // init empties every key
        {{"function 5 echo a", "function s 5 echo b", "function init", "function", "function s"}, ""},
        {{"function 5 echo a", "function in", "function 5"}, ""},
    };
    for (const Case& c : cases) {
        // The cases reuse the table. Without this, F5 from the first case would turn up when a
        // later case lists all plain keys and expects just F2 and F9.
        run("function init");
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines.front();
    }
}

// Key 5 is bound in all four groups to different words, so choosing the wrong group shows in the
// output.
TEST_F(FunctionKeys, ExecRunsTheKeyOfTheGroup)
{
    run("function 5 echo plain");
    run("function s 5 echo shifted");
    run("function c 5 echo controlled");
    run("function cs 5 echo both");
    struct Case {
        const char* line;
        const char* shown;
    };
    // Running a key prints a newline, the command text, its output and the prompt. An unbound key
    // prints nothing, not even the prompt. Group letters are lower case, so S is refused like x.
    const Case cases[] = {
        {"function exec 5", "\necho plain\nplain\nP> "},
        {"function e 5", "\necho plain\nplain\nP> "},
        {"function exec s 5", "\necho shifted\nshifted\nP> "},
        {"function exec c 5", "\necho controlled\ncontrolled\nP> "},
        {"function exec cs 5", "\necho both\nboth\nP> "},
        {"function exec sc 5", "\necho both\nboth\nP> "},
        {"function exec 6", ""},
        {"function exec s 6", ""},
        {"function exec x 5", " *** Unexpectedness.\n"},
        {"function exec S 5", " *** Unexpectedness.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed({c.line}), c.shown) << c.line;
}

TEST_F(FunctionKeys, ExecOutsideTheKeysRunsNothing)
{
    // Every slot bound, so that a run of any slot would show.
    for (const char* group : {"", "s ", "c ", "cs "})
        for (int key = 1; key <= 12; ++key)
            run(std::string("function ") + group + std::to_string(key) + " echo bound-key-ran");
    // The numbers lie just outside a group (0, 13), just outside four groups of twelve (49), and
    // at the ends of the int range, where taking 1 from the lowest value for an index would
    // overflow.
    for (const char* line : {"function exec 0", "function exec 13", "function exec -1",
                             "function exec s 13", "function exec cs 0", "function exec 49",
                             "function exec 2147483647", "function exec -2147483648"}) {
        std::string shown = printed({line});
        // The check is that no binding ran; what else the line may print is left open and goes
        // into the failure text.
        EXPECT_EQ(shown.find("bound-key-ran"), std::string::npos) << line << ": " << shown;
    }
}

// This entry takes an index from 0 where the command takes a number from 1: index 4 is F5 and
// index 11 is F12.
TEST_F(FunctionKeys, RunFunctionKeyPicksTheSlotByModifiers)
{
    run("function 5 echo plain");
    run("function s 5 echo shifted");
    run("function c 1 echo controlled");
    run("function cs 12 echo both");
    struct Case {
        int shift, control, index;
        const char* shown;
    };
    // The pair of 1, 1 with index 4 prints nothing although F5 and shift-F5 are bound: there is no
    // falling back to another group. Index 12 is one past the last key and is ignored, as is -1.
    const Case cases[] = {
        {0, 0, 4, "\necho plain\nplain\nP> "},
        {1, 0, 4, "\necho shifted\nshifted\nP> "},
        {0, 1, 0, "\necho controlled\ncontrolled\nP> "},
        {1, 1, 11, "\necho both\nboth\nP> "},
        {0, 0, 0, ""},
        {1, 1, 4, ""},
        {0, 0, -1, ""},
        {0, 0, 12, ""},
        {1, 1, 12, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        run_function_key(c.shift, c.control, c.index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown)
            << c.shift << " " << c.control << " " << c.index;
    }
}

TEST_F(FunctionKeys, BracesAndColons)
{
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    // Braces were already turned into quotes when the key was bound, while colons become
    // semicolons when it is run, so the echoed text differs from the listing of the same key:
    // `echo one:echo two' is listed, `echo one;echo two' is run.
    const Case cases[] = {
        {{"function 3 echo {a b}", "function exec 3"}, "\necho \"a b\"\na b\nP> "},
        {{"function 4 echo one:echo two", "function exec 4"}, "\necho one;echo two\none\ntwo\nP> "},
        {{"function 4 echo a:echo b:echo c", "function exec 4"}, "\necho a;echo b;echo c\na\nb\nc\nP> "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines.front();
}

// Quiet drops the leading newline, the echoed command and the prompt; what the commands themselves
// print remains.
TEST_F(FunctionKeys, QuietKeysRunWithoutEcho)
{
    run("function 4 echo one:echo two");
    // The letters "sil" are enough, whatever follows them, so "silly" works too.
    for (const char* word : {"sil", "silent", "silly"}) {
        // Cleared for each word, otherwise the first one would make the checks of the others pass.
        function_key_quiet = 0;
        EXPECT_EQ(printed({std::string("function ") + word}), "") << word;
        EXPECT_EQ(function_key_quiet, 1) << word;
        EXPECT_EQ(printed({"function exec 4"}), "one\ntwo\n") << word;
    }
    testing::internal::CaptureStdout();
    // Index 3 is F4. The flag holds for this route as well as for `function exec'.
    run_function_key(0, 0, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\n");
}

TEST_F(FunctionKeys, FreezeAndThaw)
{
    // A null `shown' marks the case whose expected text is put together below from the refusal and
    // the listing.
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    const char* frozen_refusal = " *** can't do that! function key is frozen\n";
    // A lone "_" or a beginning of "_freeze" freezes and "_t" is enough to thaw; "_x" begins
    // neither word and is bound as an ordinary command. Freezing belongs to one key of one group:
    // shift-F6 frozen leaves F6 free.
    const Case cases[] = {
        {{"function 6 echo six", "function 6 _freeze", "function 6"}, "Function key F6: echo six (frozen)\n"},
        {{"function 6 echo six", "function 6 _", "function 6"}, "Function key F6: echo six (frozen)\n"},
        {{"function 6 echo six", "function 6 _f", "function 6 echo other", "function 6"},
         nullptr},  // refusal then the old text, frozen
        {{"function 6 echo six", "function 6 _freeze", "function init", "function 6"},
         "Function key F6: echo six (frozen)\n"},
        {{"function 6 echo six", "function 6 _freeze", "function init", "function 6 _thaw", "function 6"},
         "Function key F6: echo six\n"},
        {{"function 6 echo six", "function 6 _fr", "function 6 _t", "function 6 echo other", "function 6"},
         "Function key F6: echo other\n"},
        {{"function s 6 echo six", "function s 6 _freeze", "function 6 echo plain", "function 6", "function s"},
         "Function key F6: echo plain\nFunction key shift-F6: echo six (frozen)\n"},
        // other words beginning with "_" are commands
        {{"function 6 _x", "function 6"}, "Function key F6: _x\n"},
    };
    for (const Case& c : cases) {
        // The cases freeze keys in the plain and the shift group, so those two are thawed, again
        // before `init' empties them.
        for (int key = 1; key <= 12; ++key) {
            run("function " + std::to_string(key) + " _thaw");
            run("function s " + std::to_string(key) + " _thaw");
        }
        run("function init");
        forget_previous_complaint();
        std::string shown = printed(c.lines);
        if (c.shown) {
            // The second line labels a failure, because nearly all cases share their first.
            EXPECT_EQ(shown, c.shown) << c.lines[1];
        } else {
            EXPECT_EQ(shown, std::string(frozen_refusal) + "Function key F6: echo six (frozen)\n")
                << c.lines[1];
        }
    }
}

TEST_F(FunctionKeys, AFrozenKeySurvivesInitAndRefusesUntilThawed)
{
    run("function 6 echo six");
    run("function 6 _freeze");
    // F7 is not frozen: its absence from the listing below shows that `init' did empty keys, and
    // that F6 stayed because of the freeze.
    run("function 7 echo seven");
    run("function init");
    forget_previous_complaint();
    EXPECT_EQ(printed({"function 6 echo new", "function"}),
              " *** can't do that! function key is frozen\nFunction key F6: echo six (frozen)\n");
    // Freezing guards the binding against change, not against use: the key still runs.
    EXPECT_EQ(printed({"function exec 6"}), "\necho six\nsix\nP> ");
    EXPECT_EQ(printed({"function 6 _thaw", "function 6 echo new", "function"}),
              "Function key F6: echo new\n");
}

// The number in the complaint is the one that was read from the line, which is 0 for a word that
// is not a number.
TEST_F(FunctionKeys, KeyNumbersOutsideOneToTwelveAreRefused)
{
    struct Case {
        const char* line;
        int value;
    };
    const Case cases[] = {
        {"function 13 echo x", 13},
        {"function 0 echo x", 0},
        {"function -1 echo x", -1},
        {"function s 13 echo x", 13},
        {"function cs 0 echo x", 0},
        {"function S 5 echo x", 0},      // not a group: the key number is S, read as 0
        {"function shift 5 echo x", 0},
    };
    for (const Case& c : cases) {
        run("function init");
        forget_previous_complaint();
        std::string shown = printed({c.line});
        EXPECT_EQ(shown, " *** Abominable value " + std::to_string(c.value) +
                             " is outside valid range from 1 to 12\n")
            << c.line;
        // All four groups are listed, to show that a refused number did not end up as a binding in
        // some other group.
        EXPECT_EQ(printed({"function", "function s", "function c", "function cs"}), "") << c.line;
    }
}

TEST_F(FunctionKeys, WithoutGraphicsFunctionDoesNothing)
{
    run("function 5 echo bound");
    graphics_enabled = 0;
    // Even the number 13 draws no complaint, so the command returns before it looks at its words.
    EXPECT_EQ(printed({"function 5", "function exec 5", "function 5 echo other", "function 13 x",
                       "function init", "function silent"}),
              "");
    EXPECT_EQ(function_key_quiet, 0);
    graphics_enabled = 1;
    // The old text shows that neither the new binding nor the `init' took effect while graphics
    // were off.
    EXPECT_EQ(printed({"function 5"}), "Function key F5: echo bound\n");
}

// The text comes straight from the caller, with no key or slot involved, and is echoed after the
// colons have been replaced.
TEST_F(FunctionKeys, RunKeyCommandTurnsColonsIntoSemicolons)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // "nop" prints nothing itself, so its case shows the bare frame of echo and prompt.
    const Case cases[] = {
        {"echo a:echo b", "\necho a;echo b\na\nb\nP> "},
        {"echo \"x:y\"", "\necho \"x;y\"\nx;y\nP> "},  // inside quotes too
        {"nop", "\nnop\nP> "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        run_key_command(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.text;
    }
}

}  // namespace

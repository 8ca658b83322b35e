// Messages and complaints: where they go, repeat suppression, counting,
// exhibit mode, the one-value wrappers, and the two exits.
#include "runtime/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// A stream into memory, standing for the record, redirection or log file.
struct MemoryFile {
    // These two members must stand before the stream: members are initialised in the order they
    // are declared, and open_memstream is given the addresses of both.
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    std::string text()
    {
        // The C library brings buffer and length up to date only at a flush or a close, so the
        // flush has to come before they are read. The stream stays open, and the text can be asked
        // for again after more output.
        fflush(stream);
        return std::string(buffer, length);
    }
    ~MemoryFile()
    {
        // Closing may still write to the buffer, so the memory is freed only afterwards. Freeing
        // it is the caller's duty with open_memstream.
        fclose(stream);
        free(buffer);
    }
};

// Puts the shared message state into a known condition around each test: the switches, the three
// output files and the kept start of the last complaint. The running total complaint_count is not
// reset, so tests compare it with a value taken beforehand.
class Messages : public testing::Test {
protected:
    void SetUp() override
    {
        // The defaults come first and the filler error last. With duc set, that error would end
        // the program; in exhibit mode it would be dropped and would leave the kept characters as
        // they were.
        set_parameter_defaults();
        graphics_enabled = 0;
        exhibit_mode = 0;
        supersilent = 0;
        record_file = echo_file = log_file = nullptr;
        forget_previous_complaint();
    }
    void TearDown() override
    {
        // The tests point these at streams that they close themselves, so no pointer may outlive
        // its test.
        record_file = echo_file = log_file = nullptr;
        exhibit_mode = 0;
        supersilent = 0;
        graphics_enabled = 0;
        set_parameter_defaults();
    }

    // An error of other text fills the kept characters, so that the next
    // notice is judged against known bytes.
    static void forget_previous_complaint()
    {
        testing::internal::CaptureStdout();
        print_error_text("!0123456789");
        testing::internal::GetCapturedStdout();
    }

    static std::string shown_by_error(const char* text)
    {
        // The capture takes over standard output until it is fetched, and a second one cannot be
        // started meanwhile. Neither this helper nor forget_previous_complaint may therefore be
        // called inside another capture.
        testing::internal::CaptureStdout();
        print_error_text(text);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Messages, RepeatedNoticesAreShownOnce)
{
    struct Step {
        const char* text;
        const char* shown;
    };
    // The steps form one sequence, each judged against what the earlier ones left behind. A notice
    // of n characters compares its first n - 1, at most nine, and stores just those. "help"
    // compares "hel" and is dropped; "helping" compares "helpin", differs from "hello" at the
    // fourth character and is shown.
    const Step steps[] = {
        {"hello", " *** hello\n"},
        {"hello", ""},                 // the same notice again
        {"help", ""},                  // "hel" repeats the first three kept characters
        {"helping", " *** helping\n"},
        {"!hello", " *** hello\n"},    // an error is always shown
        {"!hello", " *** hello\n"},
        {"x", ""},                     // one character: never shown
        {"", ""},
        {"hi", " *** hi\n"},           // two characters: one compared
        {"ha", ""},
        {"abcdefghijK", " *** abcdefghijK\n"},
        {"abcdefghiZZZ", ""},          // only nine characters are compared
        {"abcdefghXY", " *** abcdefghXY\n"},
        {"abc", ""},                   // keeps "abcdefghX" but for its first two
        {"abcdefghXQ", ""},            // so this repeats
        {"!abcdefghXQ", " *** abcdefghXQ\n"},
        {"abcdefghXQ", " *** abcdefghXQ\n"},  // the error's "!" was kept
        {"line\nnext", " *** line\nnext\n"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(shown_by_error(s.text), s.shown) << '"' << s.text << '"';
}

TEST_F(Messages, EveryComplaintIsCountedShownOrNot)
{
    // Three of the six are shown: the first "counted" and both errors. The repeat, the single
    // character and the empty text stay unseen, yet the counter must rise by six.
    const char* const texts[] = {"counted", "counted", "x", "", "!error", "!error"};
    int before = complaint_count;
    testing::internal::CaptureStdout();
    for (const char* text : texts)
        print_error_text(text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(complaint_count - before, (int)std::size(texts));
}

TEST_F(Messages, ExhibitModeDropsComplaintsUnseenAndUncounted)
{
    exhibit_mode = 1;
    int before = complaint_count;
    // Even an error, which is otherwise shown each time, is dropped here, as long as duc is off.
    for (const char* text : {"a notice", "!an error", "x"})
        EXPECT_EQ(shown_by_error(text), "") << text;
    EXPECT_EQ(complaint_count, before);
    // nor does a dropped complaint count as the previous one
    exhibit_mode = 0;
    EXPECT_EQ(shown_by_error("a notice"), " *** a notice\n");
    EXPECT_EQ(complaint_count, before + 1);
}

TEST_F(Messages, WhereAMessageGoes)
{
    struct Case {
        int silent, supersilent;
        bool record, echo, log;
        bool on_console, in_echo, in_log;
    };
    // Silence, by either switch, shuts off the console, the echo file and the log file together,
    // while the record file goes on receiving everything.
    const Case cases[] = {
        {0, 0, true, true, true, true, true, true},
        {1, 0, true, true, true, false, false, false},
        {0, 1, true, true, true, false, false, false},
        {0, 0, false, false, false, true, false, false},
        {1, 0, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        MemoryFile record, echo, log;
        record_file = c.record ? record.stream : nullptr;
        echo_file = c.echo ? echo.stream : nullptr;
        log_file = c.log ? log.stream : nullptr;
        params.silent = c.silent;
        supersilent = c.supersilent;
        testing::internal::CaptureStdout();
        print_message("text %d", 1);  // no newline is added
        // An error is used because it escapes repeat suppression. A notice would vanish from the
        // second case on, since each case sends the same text.
        print_error_text("!oops");
        std::string console = testing::internal::GetCapturedStdout();
        // The globals are put back before the checks and before the three streams are destroyed at
        // the end of the pass, so nothing can write to a closed stream.
        params.silent = 0;
        supersilent = 0;
        record_file = echo_file = log_file = nullptr;
        const std::string all = "text 1 *** oops\n";
        std::string label = "silent " + std::to_string(c.silent) + ", supersilent " +
                            std::to_string(c.supersilent) + (c.record ? ", files" : "");
        EXPECT_EQ(console, c.on_console ? all : "") << label;
        if (c.record) {
            EXPECT_EQ(record.text(), all) << label;  // even while silent
        }
        if (c.echo) {
            EXPECT_EQ(echo.text(), c.in_echo ? all : "") << label;
        }
        if (c.log) {
            EXPECT_EQ(log.text(), c.in_log ? all : "") << label;
        }
    }
}

TEST_F(Messages, WithGraphicsButNoConsoleMessagesReachStandardOutput)
{
    graphics_enabled = 1;
    testing::internal::CaptureStdout();
    print_message_text("through the console\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "through the console\n");
}

TEST_F(Messages, Wrappers)
{
    struct Case {
        void (*call)();
        const char* shown;
    };
    // Lambdas without captures convert to plain function pointers, so a row can hold its own call.
    // The print_error_d row uses two conversions to show that the single value is supplied for
    // both.
    const Case cases[] = {
        {[] { usage_error("load"); }, " *** Incorrect usage of `load' command\n\n"},
        {[] { print_error_d("!value %d, again %d", 7); }, " *** value 7, again 7\n"},
        {[] { print_error_dd("!%d of %d", 3, 4); }, " *** 3 of 4\n"},
        {[] { report_assertion("!broken", 42, "scripts.cpp"); },
         " *** broken\n         Line 42 in file scripts.cpp\n"},
        {[] { print_error("!%s and %d", "words", 5); }, " *** words and 5\n"},
        {[] { print_error_text("!100% sure"); }, " *** 100% sure\n"},  // a text is no format
        {[] { print_message_text("%s%d\n"); }, "%s%d\n"},
    };
    for (const Case& c : cases) {
        // Each row starts from the same kept characters, so its result does not depend on the row
        // before it.
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown);
    }
}

TEST_F(Messages, Debug64387CopiesEveryComplaintToStandardError)
{
    struct Case {
        int debug;
        const char* text;
        const char* on_stderr;
    };
    // Only the exact value 64387 switches the copy on; 64386 and 1 do not. The copy keeps the
    // leading "!" that the shown message loses, and it is made before or regardless of repeat
    // suppression.
    const Case cases[] = {
        {64387, "!an error", "Error: !an error\n"},
        {64387, "a notice", "Error: a notice\n"},
        {64387, "a notice", "Error: a notice\n"},  // also when not shown again
        {64387, "x", "Error: x\n"},
        {1, "!an error", ""},
        {64386, "!an error", ""},
    };
    for (const Case& c : cases) {
        params.Debug = c.debug;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        print_error_text(c.text);
        std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        params.Debug = 0;
        EXPECT_EQ(err, c.on_stderr) << c.debug << " " << c.text;
    }
}

// The fatal exits write into the working folder: each test runs in a folder
// of its own.
class FatalExitsDeathTest : public Messages {
protected:
    void SetUp() override
    {
        Messages::SetUp();
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable array
        // and not a string literal.
        char folder_template[] = "/tmp/qv-messages-XXXXXX";
        ASSERT_NE(mkdtemp(folder_template), nullptr);
        folder = folder_template;
        char* here = getcwd(nullptr, 0);
        previous = here;
        free(here);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the files that the exits may leave go first. Some
        // tests create neither, and a failed unlink is ignored.
        for (const char* name : {"Quorvane-panic-exit.txt", "stdout.txt"})
            unlink((folder + "/" + name).c_str());
        EXPECT_EQ(chdir(previous.c_str()), 0);
        rmdir(folder.c_str());
        Messages::TearDown();
    }
    static std::vector<std::string> lines_of(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::string text_of(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string folder, previous;
};

TEST_F(FatalExitsDeathTest, AnErrorWithDucEndsTheProgramAndWritesThePanicFile)
{
    struct Case {
        const char* text;
        const char* reason;
        int exhibit;
    };
    const Case cases[] = {
        {"!Unknown command: nosuch", "Unknown command: nosuch", 0},
        {"!", "", 0},
        {"!even in exhibit mode", "even in exhibit mode", 1},
    };
    for (const Case& c : cases) {
        unlink("Quorvane-panic-exit.txt");
        // The statement runs in a child process, so duc, exhibit mode and the redirected output do
        // not reach the parent. Only the low eight bits of an exit status survive: 1022 & 0xff is
        // 254, which 3 and 4 cannot be mistaken for. The pattern is matched against standard
        // error; each reason goes into it unescaped and so must hold no special characters.
        EXPECT_EXIT(
            {
                params.duc = 1;
                exhibit_mode = c.exhibit;
                if (!freopen("stdout.txt", "w", stdout))
                    std::exit(3);
                print_error_text(c.text);
                std::exit(4);  // must not come back
            },
            testing::ExitedWithCode(1022 & 0xff),
            std::string("\n\n \\*\\*\\* Fatal mistake: `") + c.reason + "'\n     I'm outa here!!\n\n")
            << c.text;
        // EXPECT_EXIT does not look at standard output, which is why the child sends it to a file
        // that is compared here.
        EXPECT_EQ(text_of("stdout.txt"),
                  std::string("\n\n *** Fatal mistake: `") + c.reason + "'\n     I'm outa here!!\n\n")
            << c.text;
        std::vector<std::string> lines = lines_of("Quorvane-panic-exit.txt");
        // An assertion and not an expectation, because the lines are indexed next. An empty reason
        // still takes up a line of its own, so the count is three for "!" too.
        ASSERT_EQ(lines.size(), 3u) << c.text;
        EXPECT_EQ(lines[0], "Quorvane exited with fatal error:");
        EXPECT_EQ(lines[1], c.reason);
        // the C library's date text, without its newline
        EXPECT_TRUE(std::regex_match(
            lines[2], std::regex("at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                 "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
            << lines[2];
    }
}

TEST_F(FatalExitsDeathTest, ANoticeWithDucGoesOn)
{
    params.duc = 1;
    EXPECT_EQ(shown_by_error("only a notice"), " *** only a notice\n");
    params.duc = 0;
    EXPECT_NE(access("Quorvane-panic-exit.txt", F_OK), 0);
}

TEST_F(FatalExitsDeathTest, PanicExitClearsSilentAndEndsWith1022)
{
    // The child starts out silent, yet the message must arrive on standard output, so silence has
    // to be lifted before it is printed. The empty pattern accepts any text on standard error.
    EXPECT_EXIT(
        {
            params.silent = 1;
            if (!freopen("stdout.txt", "w", stdout))
                std::exit(3);
            panic_exit("too many bad input lines");
        },
        testing::ExitedWithCode(1022 & 0xff), "");
    EXPECT_EQ(text_of("stdout.txt"), "    ****** Panic exit!  (reason: too many bad input lines) ******\n\n\n");
}

}  // namespace

// The constructor runner as a service: what no typed line can carry (double
// quotes, newlines, long words, shell syntax) reaches the program byte for
// byte, since no shell stands between.
#include "runtime/constructors.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"

namespace {

// Splits the NUL-terminated records the recording program writes.
std::vector<std::string> split_records(const std::string& bytes)
{
    std::vector<std::string> records;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        records.push_back(bytes.substr(start, end - start));
    return records;
}

// QV-cons-argv in the folder, first on the execute path: it writes each of
// its arguments, NUL-terminated, into the file it returns.
std::string install_recording_program(TestFolder& folder)
{
    std::string record = folder.path("argv");
    std::string program = folder.write("QV-cons-argv",
                                       "#!/bin/sh\n"
                                       "printf '%s\\0' \"$@\" > '" + record + "'\n"
                                       "echo '% Quorvane'\n");
    EXPECT_EQ(chmod(program.c_str(), 0755), 0);
    execute_command_text(("path " + folder.path() + " x").c_str());
    return record;
}

TEST(Constructors, EveryArgumentReachesTheProgramUnchanged)
{
    start_command_lines();
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string record = install_recording_program(folder);
    EXPECT_EQ(find_constructor("argv"), folder.path("QV-cons-argv"));

    const std::vector<std::string> arguments = {
        "a\"b", "two\nlines", "it's", "`date`", "$(echo x)", "back\\slash", "tab\there",
        std::string(600, 'w'), "", "-n", "--", "a b;c|d&e>f<g", "*", "~",
    };
    testing::internal::CaptureStdout();
    run_constructor("argv", arguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::vector<std::string> got = split_records(read_file(record));
    ASSERT_EQ(got.size(), arguments.size() + 2);
    EXPECT_NE(got[0].find("/QV"), std::string::npos) << got[0];  // a fresh temporary name
    EXPECT_EQ(got[1], "0");
    for (size_t k = 0; k < arguments.size(); ++k)
        EXPECT_EQ(got[k + 2], arguments[k]) << "argument " << k + 1;
}

// What a handler puts on a `cons' line, quoted, reaches the program as the
// one word it was; the words that could not are told apart beforehand.
TEST(Constructors, QuotedWordsOfACommandLineArriveWhole)
{
    start_command_lines();
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string record = install_recording_program(folder);

    const std::vector<std::string> travel = {
        "F;echo never", "50%", "a b", "<x", ".", "#3", ">>>", "x>", "on", "-5",
        "1/2", "<", ";", std::string(MAX_WORD_LENGTH, 'w'),
    };
    for (const std::string& word : travel)
        EXPECT_TRUE(constructor_word_travels(word.c_str())) << word;
    const std::vector<std::string> stay = {
        "", "a\"b", "\"", ">", ">>", std::string(MAX_WORD_LENGTH + 1, 'w'), "\\cnb", "\\x",
    };
    for (const std::string& word : stay)
        EXPECT_FALSE(constructor_word_travels(word.c_str())) << word;

    std::string line = "cons argv";
    for (const std::string& word : travel)
        append_quoted_word(line, word.c_str());
    testing::internal::CaptureStdout();
    execute_command_text(line.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::vector<std::string> got = split_records(read_file(record));
    ASSERT_EQ(got.size(), travel.size() + 2);
    for (size_t k = 0; k < travel.size(); ++k)
        EXPECT_EQ(got[k + 2], travel[k]) << "word " << k + 1;
}

}  // namespace

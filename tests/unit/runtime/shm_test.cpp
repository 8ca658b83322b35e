// The shared-memory pair without forking: how the parent reads its lines,
// what its relay writes into the block, what the child's poll takes out of
// it, and the speech the identify requests start.
#include "runtime/shm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/speech.h"

namespace {

// Fields that do not apply to a case's kind are 0 in the table and are not compared.
struct LineCase {
    const char* line;
    ShmLineKind kind;
    int slot_or_index;  // the slot of a command, the index of a value
    double value;
    bool quit;
};

TEST(ShmLines, ClassifiesEachKindOfParentLine)
{
    constexpr auto command = ShmLineKind::command, identify = ShmLineKind::identify,
                   value = ShmLineKind::value, ignored = ShmLineKind::ignored;
    // The marks / | $ # @ stand for slots 0 to 4 in that order. par0 to par9 have the indices 0 to
    // 9, scale has 10 and cyl-rad 11. "par31.5" is ignored because a name needs a blank or "="
    // after it; otherwise it could pass for par3 with 1.5.
    const LineCase cases[] = {
        // The five slots by their marks; quit only as the whole text.
        {"/echo hello", command, 0, 0, false},
        {"|echo hello", command, 1, 0, false},
        {"$echo hello", command, 2, 0, false},
        {"#quit", command, 3, 0, true},
        {"@quit", command, 4, 0, true},
        {"/quit", command, 0, 0, true},
        {"/quit now", command, 0, 0, false},
        {"/", command, 0, 0, false},
        {"?", identify, 0, 0, false},
        {"?who", identify, 0, 0, false},
        // Values: blanks and at most one "=" between the name and a number.
        {"par0=1", value, 0, 1, false},
        {"par3 = 0.25", value, 3, 0.25, false},
        {"par9\t-2e-1", value, 9, -0.2, false},
        {"scale=1.5", value, 10, 1.5, false},
        {"scale 1.5  ", value, 10, 1.5, false},
        {"scale=+.5", value, 10, 0.5, false},
        {"cyl-rad= 0.3", value, 11, 0.3, false},
        {"scale==1.5", ignored, 0, 0, false},
        {"scale = = 1", ignored, 0, 0, false},
        {"scale1.5", ignored, 0, 0, false},
        {"par31.5", ignored, 0, 0, false},
        {"par10=1", ignored, 0, 0, false},
        {"par=1", ignored, 0, 0, false},
        {"scale=", ignored, 0, 0, false},
        {"scale=1.5x", ignored, 0, 0, false},
        {"scale=+-1", ignored, 0, 0, false},
        {"scale=nan", ignored, 0, 0, false},
        {"scale=inf", ignored, 0, 0, false},
        {"Scale=1", ignored, 0, 0, false},
        {"scal=1", ignored, 0, 0, false},
        {" scale=1", ignored, 0, 0, false},
        {"echo hello", ignored, 0, 0, false},
        {"", ignored, 0, 0, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        ShmLine line = classify_shm_line(c.line);
        // Stops the test on a mismatch, since the fields read below have a meaning just for the
        // right kind.
        ASSERT_EQ(line.kind, c.kind);
        if (c.kind == command) {
            EXPECT_EQ(line.slot, c.slot_or_index);
            EXPECT_EQ(line.quit, c.quit);
        }
        if (c.kind == value) {
            EXPECT_EQ(line.index, c.slot_or_index);
            EXPECT_DOUBLE_EQ(line.value, c.value);
        }
    }
}

// The mark and the limit less one make a line of exactly the limit, which is still judged by its
// mark; one more character is too long. The mark 'x' shows that length is judged before kind, as
// it would otherwise be ignored.
TEST(ShmLines, OverNinetySixCharactersIsTooLongWhateverTheLine)
{
    for (char mark : {'/', '?', 'x'}) {
        std::string line = std::string(1, mark) + std::string(SHM_LINE_LIMIT - 1, 'y');
        EXPECT_NE(classify_shm_line(line).kind, ShmLineKind::too_long) << line;
        EXPECT_EQ(classify_shm_line(line + "y").kind, ShmLineKind::too_long) << line;
    }
}

TEST(ShmLines, OnlyTrailingCarriageReturnsAndLineFeedsAreStripped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/echo a\r\n", "/echo a"}, {"/echo a\n", "/echo a"}, {"/echo a", "/echo a"},
        {"/echo a\r\r\n", "/echo a"}, {"a\rb\n", "a\rb"},     {"\r\n", ""},
        {"ab", "ab"},  // two characters that are no line end stay
    };
    for (auto [raw, stripped] : cases) {
        // The function edits the string in place, so each case works on a copy. In "a\rb\n" the
        // inner carriage return stays, because stripping stops at the first other character from
        // the end.
        std::string line = raw;
        strip_line_end(line);
        EXPECT_EQ(line, stripped);
    }
}

// Takes a byte offset, not an index: the value with index i lies at 8 * i. Copying the bytes
// avoids reading them through a pointer of another type.
double block_double(size_t offset)
{
    double value;
    memcpy(&value, shm_block_address() + offset, sizeof value);
    return value;
}

// Points into the live block, so the text changes with the next relayed line or poll. A first byte
// of 0 means an empty slot.
const char* slot(int k)
{
    return (const char*)shm_block_address() + SHM_SLOTS + k * SHM_SLOT_SIZE;
}

// One block for the whole suite: the process maps it once, as start-up does.
class ShmBlock : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Creation prints its report once, before any test runs, so it is captured here and kept
        // for the test that compares it.
        testing::internal::CaptureStdout();
        shm_create_block();
        created = testing::internal::GetCapturedStdout();
    }
    // The block itself is not cleared between tests. Tests that fill slots therefore finish by
    // polling, which empties them, while values stay until overwritten.
    void SetUp() override
    {
        start_command_lines();
        shm_set_frequency(0);  // every poll reads the block
    }
    void TearDown() override { shm_set_frequency(67); }
    // Static, because the suite's set-up runs without a fixture object.
    static std::string created;
};
std::string ShmBlock::created;

TEST_F(ShmBlock, CreationPrintsBothCodesAndTheSize)
{
    // The codes are asked from the module rather than written out, so the test fixes the wording
    // and not the numbers.
    char expected[160];
    snprintf(expected, sizeof expected,
             "quit code is %f, status code is %f\n"
             "Shared memory segment allocated correctly (1024 bytes).\n",
             shm_quit_code(), shm_status_code());
    EXPECT_EQ(created, expected);
    EXPECT_NE(shm_quit_code(), shm_status_code());
}

TEST_F(ShmBlock, ValueLinesWriteTheirDoubleAndNothingElse)
{
    // The offsets are eight bytes per index: par3 gives 24, and scale with index 10 gives 80.
    const std::pair<const char*, size_t> cases[] = {
        {"par0=1.25", 0}, {"par3 = 0.25", 24}, {"par9 -7", 72}, {"scale=1.5", 80}, {"cyl-rad 0.3", 88},
    };
    for (auto [line, offset] : cases) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(shm_relay_line(line));
        // The relay must store what the classifier read from the same line; the classifier's own
        // numbers are checked in the ShmLines tests.
        EXPECT_DOUBLE_EQ(block_double(offset), classify_shm_line(line).value);
    }
    EXPECT_EQ(block_double(SHM_QUIT_MARKER), 0);
    EXPECT_EQ(slot(0)[0], 0);
}

TEST_F(ShmBlock, RefusedLinesSayWhyAndLeaveTheBlock)
{
    // A copy of the whole block, so that a stray byte written anywhere by a refused line is found.
    unsigned char before[SHM_BLOCK_SIZE];
    memcpy(before, shm_block_address(), sizeof before);
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(shm_relay_line("hello there"));
    // The mark plus the full limit is one character too many. The slash alone would have made it a
    // command, so this shows that an overlong command is dropped, not cut.
    EXPECT_FALSE(shm_relay_line("/" + std::string(SHM_LINE_LIMIT, 'x')));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** ignored line `hello there'\n *** Input line too long.\n");
    EXPECT_EQ(memcmp(before, shm_block_address(), sizeof before), 0);
}

TEST_F(ShmBlock, ThePollRunsTheSlotsInOrderAndTheLastLineOfASlotWins)
{
    // The lines arrive in reverse, from the last slot to the first, so the order A to E in the
    // output can come just from the slots.
    EXPECT_FALSE(shm_relay_line("@echo slot E"));
    EXPECT_FALSE(shm_relay_line("#echo slot D"));
    EXPECT_FALSE(shm_relay_line("$echo slot C"));
    EXPECT_FALSE(shm_relay_line("|echo slot B"));
    EXPECT_FALSE(shm_relay_line("/echo first"));
    EXPECT_FALSE(shm_relay_line("/echo slot A"));  // the unread first is overwritten
    EXPECT_STREQ(slot(0), "/echo slot A");
    EXPECT_STREQ(slot(3), "/echo slot D");  // the mark becomes "/"

    testing::internal::CaptureStdout();
    shm_child_poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "slot A\nslot B\nslot C\nslot D\nslot E\n");
    // The poll marks a slot as read by clearing its first byte; without that the second poll below
    // would run the commands again.
    for (int k = 0; k < SHM_SLOT_COUNT; ++k)
        EXPECT_EQ(slot(k)[0], 0) << k;

    testing::internal::CaptureStdout();
    shm_child_poll();  // emptied slots run nothing again
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ShmBlock, AQuitLineIsTheRelaysLastButOnlyTheChildEndsOnTheMarker)
{
    // True tells the caller to stop relaying; the other lines relayed in these tests return false.
    // The text still goes into its slot for the child.
    EXPECT_TRUE(shm_relay_line("#quit"));
    EXPECT_STREQ(slot(3), "/quit");
    testing::internal::CaptureStdout();
    shm_child_poll();  // "quit" asks a reader of lines to stop; the poll goes on
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(slot(3)[0], 0);
}

TEST_F(ShmBlock, IdentifyRequestsGoBothWays)
{
    TestFolder no_speech;
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    // An empty folder as the search path means no speech program can be found, so the spoken text
    // is printed, where the test can compare it.
    setenv("PATH", no_speech.path().c_str(), 1);

    EXPECT_FALSE(shm_relay_line("?"));
    EXPECT_EQ(block_double(SHM_PARENT_ASKS), shm_status_code());
    testing::internal::CaptureStdout();
    shm_child_poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "this is child Quorvane\n");
    // The poll clears the request, so one question gets one answer.
    EXPECT_EQ(block_double(SHM_PARENT_ASKS), 0);

    // `shm status` asks only in the child.
    printed_by_line("shm status");
    EXPECT_EQ(block_double(SHM_CHILD_ASKS), 0);
    // Nothing is forked here: the flag alone makes this process act as the child. It is put back
    // at once, because later lines and tests act as the parent.
    shm_child = 1;
    printed_by_line("shm status");
    shm_child = 0;
    EXPECT_EQ(block_double(SHM_CHILD_ASKS), shm_status_code());
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(ShmBlock, WriteSendsTheTwelveValuesOnlyInTheChild)
{
    double* values[12] = {&params.par0, &params.par1, &params.par2, &params.par3,
                          &params.par4, &params.par5, &params.par6, &params.par7,
                          &params.par8, &params.par9, &params.scale, &params.cyl_rad};
    // Twelve different numbers, 100 to 111, so that two values swapped in the block would show.
    for (int i = 0; i < 12; ++i)
        *values[i] = 100 + i;
    // Puts a known -1 at offset 80. The parent's `shm write' must leave it there; the child's
    // replaces it with 110.
    shm_relay_line("scale=-1");
    printed_by_line("shm write");
    EXPECT_EQ(block_double(80), -1);
    shm_child = 1;
    printed_by_line("shm w");
    shm_child = 0;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(block_double(8 * i), 100 + i) << i;
}

TEST_F(ShmBlock, UpdatePollsOnlyInTheChildAndKeepsTheMinimumInterval)
{
    shm_relay_line("/echo updated");
    // Outside the child the line also stays in its slot, which is why the next update can still
    // print it.
    EXPECT_EQ(printed_by_line("shm update"), "");
    shm_child = 1;
    EXPECT_EQ(printed_by_line("shm update"), "updated\n");
    shm_set_frequency(1);  // a second between polls
    shm_relay_line("/echo too soon");
    EXPECT_EQ(printed_by_line("shm update"), "");
    shm_child = 0;
    // A poll that comes too early leaves the slot as it was, so the command is delayed and not
    // lost.
    EXPECT_STREQ(slot(0), "/echo too soon");
    // Lifts the interval and polls once more, so that the waiting line is not left for the next
    // test.
    shm_set_frequency(0);
    shm_child_poll();
}

TEST_F(ShmBlock, InfoCountsThePollsSinceTheLastInfo)
{
    // This first call sets the count back; its own text is of no interest.
    printed_by_line("shm info");
    for (int i = 0; i < 3; ++i)
        shm_child_poll();
    // Makes sure that some time has passed for the rate to be worked out. The pattern below wants
    // the span to stay under a tenth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_THAT(printed_by_line("shm info"),
                testing::MatchesRegex("3 reads in 0\\.0[0-9]* seconds \\([0-9.]+ per second\\)\n"));
}

// ---- speech ----

std::string wait_for_lines(const std::string& path, int count)
{
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text = read_file(path);
        // Line ends are counted because the script writes each entry in pieces and its newline
        // last, so a counted entry is complete.
        if (std::count(text.begin(), text.end(), '\n') >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

TEST(Speech, EspeakGetsTheTextAsOneArgumentAndAVoiceItLacksFallsBack)
{
    TestFolder bin;
    // Each call of the script below adds a line with the number of its arguments and then each one
    // after a bar: "3|-v|en|hello" is three arguments.
    std::string log = bin.path("spoken.log");
    // A speech program that knows only the voice "en".
    std::string program = bin.write(
        "espeak-ng", "#!/bin/sh\n"
                     "if [ \"$1\" = --voices ]; then\n"
                     "  echo 'Pty Language       Age/Gender VoiceName          File                 Other Languages'\n"
                     "  echo ' 5  en              --/M      English            gmw/en'\n"
                     "  exit 0\n"
                     "fi\n"
                     "printf '%d' \"$#\" >> '" + log + "'\n"
                     "for a in \"$@\"; do printf '|%s' \"$a\" >> '" + log + "'; done\n"
                     "echo >> '" + log + "'\n"
                     "[ \"$1\" != -v ] || [ \"$2\" = en ] || { echo 'no such voice' >&2; exit 1; }\n");
    // Without the execute permission the script could not be started through the search path.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    // Just this folder is searched, so an installed espeak-ng cannot answer instead. The script
    // manages with what the shell has built in.
    setenv("PATH", bin.path().c_str(), 1);

    testing::internal::CaptureStdout();
    // A voice espeak-ng does not list is left out, so its default voice speaks.
    speak_in_background("Zarvox", "this is child Quorvane; $(touch x) *");
    // One argument with the semicolon, the $(...) and the star intact: no shell has interpreted
    // the text.
    EXPECT_EQ(wait_for_lines(log, 1), "1|this is child Quorvane; $(touch x) *\n");
    speak_in_background("en", "hello");  // a voice it has
    wait_for_lines(log, 2);
    // Leaves time for a surplus call to reach the log as well, so that the comparison of the whole
    // log would find it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_file(log), "1|this is child Quorvane; $(touch x) *\n"
                              "3|-v|en|hello\n");
    // With the program present nothing is printed, not even for the voice it does not list.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(bin.names(), (std::vector<std::string>{"espeak-ng", "spoken.log"}));

    // Without espeak-ng the text is a message.
    TestFolder empty;
    setenv("PATH", empty.path().c_str(), 1);
    testing::internal::CaptureStdout();
    speak_in_background("Trinoids", "this is parent Quorvane");
    // The message is there as soon as the call returns, so no waiting is needed on this path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "this is parent Quorvane\n");
    setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace

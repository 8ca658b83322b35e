// The recording slots: what each setter keeps and how the writer shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

#include "analysis/recording.h"

namespace {

// The record of the format as the messages show it, without the complaint
// that no file is open.
std::string record_of(const char* format)
{
    // The writer prints to standard output, so its text is captured there and handed back as a
    // string.
    testing::internal::CaptureStdout();
    write_data_record(false, format);
    std::string text = testing::internal::GetCapturedStdout();
    const std::string complaint = " *** no file open for recording!\n";
    // The complaint is cut off only where it opens the text; text that starts in any other way is
    // returned whole.
    if (text.rfind(complaint, 0) == 0)
        text.erase(0, complaint.size());
    return text;
}

// The piece buffers announce their allocation on first use only; a fresh
// run of this program (the threadsafe death-test style) has them unmade.
TEST(RecordingAllocation, FirstUseOfEachBufferIsAnnounced)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches its pattern against the child's standard error, so the captured messages
    // are copied there before the exit. The second call for each letter must print nothing: the
    // pattern is anchored at both ends and has room for one announcement per buffer.
    EXPECT_EXIT(
        {
            start_command_lines();
            testing::internal::CaptureStdout();
            record_string_value('d', "3 5");
            record_string_value('d', " 1");
            record_string_value('h', "!");
            record_string_value('h', "z");
            fputs(testing::internal::GetCapturedStdout().c_str(), stderr);
            exit(0);
        },
        testing::ExitedWithCode(0),
        "^Allocating space for dowker code\nAllocating space for HOMFLY poly\n$");
}

// The slots are globals that keep their values from one test to the next. SetUp empties only the
// two piece buffers, so a test must fill any other slot before it shows it.
class Recording : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        data_output_on = 1;
        // With averaging off a new number replaces the old one; with it on, numbers would add up
        // over the samples.
        printed_by_line("data average off");
        // Captured and thrown away, since the first use of a piece buffer in a run prints an
        // allocation message.
        testing::internal::CaptureStdout();
        record_string_value('d', "!");
        record_string_value('h', "!");
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(Recording, PieceBuffersCollectUntilTheLimit)
{
    // With 1000 characters held, the ten of "0123456789" would make 1010, past 1007, so that piece
    // is dropped whole. "ab" would fit at 1002 but is dropped as well, because the buffer stays
    // shut until the next "!".
    const std::string long_piece(1000, 'x');
    struct Case {
        const char* name;
        char letter;
        std::vector<std::string> pieces;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"DT pieces join", 'd', {"3 5", " 1"}, "3 5 1\n"},
        {"a \"!\" empties", 'd', {"3 5", "!", "7"}, "7\n"},
        {"only \"!\": empty, not unset", 'd', {"!"}, "\n"},
        {"HOMFLY: a final newline becomes a blank", 'h', {"v^2\n", "z\n"}, "v^2 z \n"},
        {"a newline inside stays", 'd', {"a\nb"}, "a\nb\n"},
        {"1007 characters are kept", 'd', {std::string(1007, 'y')}, std::string(1007, 'y') + "\n"},
        {"the piece past 1007 and every later one dropped", 'd',
         {long_piece, "0123456789", "ab"}, long_piece + "\n"},
        {"until the next \"!\"", 'd', {long_piece, "0123456789", "!", "ok"}, "ok\n"},
    };
    for (const Case& c : cases) {
        // Pieces add to what is there, so each case starts with "!", which also reopens a buffer
        // that the case before it filled.
        record_string_value(c.letter, "!");
        for (const std::string& piece : c.pieces)
            record_string_value(c.letter, piece.c_str());
        const char format[] = {'/', c.letter, '\0'};
        EXPECT_EQ(record_of(format), c.shown) << c.name;
    }
}

TEST_F(Recording, TextSlotsReplaceAndOtherLettersAreIgnored)
{
    record_string_value('i', "first");
    record_string_value('i', "second");
    // The slot's text is shown as it stands: the percent sign, the "/x" and the backslash with its
    // n are not read as format. The real newline at the end comes from the writer.
    record_string_value('0', "50% of /x\\n");
    record_string_value('Q', "nowhere");
    EXPECT_EQ(record_of("/i|/0"), "second|50% of /x\\n\n");
    // A text slot keeps at most 1011 characters.
    const std::string huge(3000, 'k');
    record_string_value('f', huge.c_str());
    EXPECT_EQ(record_of("/f"), std::string(1011, 'k') + "\n");
}

TEST_F(Recording, IntSlotsByLetter)
{
    // Indexes -2, 0 and 2 fill the first, second and third number of /B. Indexes -1 and 1 lie in
    // the range but change nothing, so 99 never shows.
    record_indexed_int_value('B', 11, -2);
    record_indexed_int_value('B', 22, 0);
    record_indexed_int_value('B', 33, 2);
    record_indexed_int_value('B', 99, -1);  // names no slot
    record_indexed_int_value('B', 99, 1);
    EXPECT_EQ(record_of("/B"), "11, 22, 33\n");
    record_int_value('B', 44);                // the index-0 count
    EXPECT_EQ(record_of("/B"), "11, 44, 33\n");
    record_indexed_int_value('B', 55, 7);     // outside -2 .. 2: as record_int_value
    EXPECT_EQ(record_of("/B"), "11, 55, 33\n");
    record_indexed_int_value('P', 6, -2);     // another letter ignores the index
    record_int_value('x', -3);                // any other letter is L
    record_int_value('D', 4);
    record_int_value('T', 5);
    record_int_value('U', 2);
    record_int_value('w', -7);
    EXPECT_EQ(record_of("/P /L /D /T /U /w"), "6 -3 4 5 2 -7\n");
}

TEST_F(Recording, TheTwoAlexanderValuesAlternateWithinARecord)
{
    // Successive calls fill the first and second value in turn. Writing the record resets the
    // turn, so the later 7 replaces the 3 and the 5 stays.
    record_int_value('E', 3);
    record_int_value('E', 5);
    EXPECT_EQ(record_of("/E"), "3, 5\n");
    record_int_value('E', 7);  // the record set it back to the first
    EXPECT_EQ(record_of("/E"), "7, 5\n");
}

TEST_F(Recording, RealSlotsByLetter)
{
    // Reals are shown with up to 15 significant digits and no trailing zeros, hence 0.1 but
    // fifteen threes for -1/3.
    record_real_value('l', 0.1);
    record_real_value('t', 1e20);
    record_real_value('z', 2.5);  // any other letter is M
    record_real_value('=', -1.0 / 3);
    EXPECT_EQ(record_of("/l /t /M /="), "0.1 1e+20 2.5 -0.333333333333333\n");
}

TEST_F(Recording, LinkingMatrixUpperTriangleHalvedOffTheDiagonal)
{
    // Row by row the matrix is (1, 2, -4), (2, 3, 6), (-4, 6, 0). The diagonal 1, 3, 0 is shown as
    // it is, while 2, -4 and 6 above it become 1, -2 and 3.
    const int matrix[] = {1, 2, -4, 2, 3, 6, -4, 6, 0};
    record_linking_matrix('F', matrix, 3);
    EXPECT_EQ(record_of("/F"), " 1  1  -2  3  3  0\n");
    const int other[] = {9};
    record_linking_matrix('G', other, 1);  // only F
    EXPECT_EQ(record_of("[/F]"), "[ 1  1  -2  3  3  0]\n");
    // A smaller matrix replaces the larger one completely; none of the old six numbers remain.
    record_linking_matrix('F', other, 1);
    EXPECT_EQ(record_of("/F"), " 9\n");
}

TEST_F(Recording, AveragesOverTheSamples)
{
    // Each "data +" closes a sample. P sums to 3 + 5 = 8 and g to 1.5 + 2.0 = 3.5, which over two
    // samples gives 4 and 1.75.
    printed_by_line("data average on");
    record_int_value('P', 3);  // the first sample replaces
    record_real_value('g', 1.5);
    printed_by_line("data +");
    record_int_value('P', 5);  // later ones add
    record_real_value('g', 2.0);
    printed_by_line("data +");
    EXPECT_EQ(record_of("/P /g"), "4.000000 1.750000\n");
    // Writing a record uses up the samples, so a second one has nothing to average. The sums
    // themselves stay in the slots, as the plain 8 and 3.5 show once averaging is off.
    EXPECT_EQ(record_of("/P"), "!no data values recorded\n");
    printed_by_line("data average off");
    EXPECT_EQ(record_of("/P /g"), "8 3.5\n");
}

TEST_F(Recording, SilentWhileOutputIsOff)
{
    // The flag is a global and the fixture has no TearDown, so the test switches it back on
    // itself.
    data_output_on = 0;
    EXPECT_EQ(record_of("/# text\\n"), "");
    data_output_on = 1;
}

}  // namespace

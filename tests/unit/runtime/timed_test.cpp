// Timed commands (the slot table, priorities, cancelling, repetition, sticky
// times, the late count), the stopwatch and tmax. Without graphics no GLUT
// timer starts, so the tests fire slots by calling the timer callback.
#include "runtime/timed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

#include <climits>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

// The words of a tfunction line after the command word, handed over as the
// command handler hands them (text, integer and real of each word).
int request(const std::vector<std::string>& words)
{
    // Index 0 stands for the command word, so the first word of the request lands at index 1.
    // Entries without a word stay empty or zero.
    char text[7][COMMAND_WORD_SIZE] = {};
    int ints[7] = {};
    double reals[7] = {};
    for (size_t k = 0; k < words.size() && k < 6; ++k) {
        snprintf(text[k + 1], COMMAND_WORD_SIZE, "%s", words[k].c_str());
        // The parser gets a copy of its own, so that text keeps the word as it was given whatever
        // the parser does with its argument.
        char copy[COMMAND_WORD_SIZE];
        snprintf(copy, sizeof copy, "%s", words[k].c_str());
        parse_command_word(copy, &ints[k + 1], &reals[k + 1]);
    }
    // Word 1 is a delay or an option name, word 2 the command or, after reset, the threshold, and
    // word 3 the priority. Word 4 asks for repetition with its bounds in words 5 and 6. The count
    // tells a missing word from one that reads as zero.
    return tfunction_request(text[1], text[2], ints[2], ints[3], text[4], (int)words.size(),
                             reals[1], reals[5], reals[6]);
}

// Runs a request and returns what it printed; the slot index, or -1, goes to result when the
// caller wants it. Captures cannot be nested, so this must not be called while another capture is
// open.
std::string printed_by(const std::vector<std::string>& words, int* result = nullptr)
{
    testing::internal::CaptureStdout();
    int r = request(words);
    if (result)
        *result = r;
    return testing::internal::GetCapturedStdout();
}

// Stands in for the timer: calls the callback for a slot and returns what it printed. It does not
// wait, so a slot with a delay of 5 seconds fires early and still runs its command.
std::string fire(int index)
{
    testing::internal::CaptureStdout();
    run_timed_command(index);
    return testing::internal::GetCapturedStdout();
}

class TimedCommands : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        graphics_enabled = 0;
        params.verbose = 1;
        params.silent = 0;
        // The slot table is global and survives from one test to the next. Starting from an empty
        // one is what lets the tests expect index 0 for their first request.
        drain();
    }
    void TearDown() override { drain(); }

    // Frees every slot the way the program does: cancel, then let it fire.
    static void drain()
    {
        testing::internal::CaptureStdout();
        // Given without a time, this switches the sticky mode off, so slots made after the drain
        // are plain.
        request({"sticky"});
        // The highest threshold takes in every priority below INT_MAX, and the 0 means that sticky
        // slots are not spared.
        cancel_timed_commands(INT_MAX, 0);
        // One pass is enough: a cancelled slot frees itself when it fires, runs nothing and is not
        // scheduled again even if it was repeating. Without the cancelling, repetitions would move
        // into other slots during the loop.
        for (int i = 0; i < TFUNC_SLOT_COUNT; ++i)
            if (timed_command_slot(i)->flags & TFUNC_IN_USE)
                run_timed_command(i);
        testing::internal::GetCapturedStdout();
    }

};

TEST_F(TimedCommands, SchedulingFillsTheSlot)
{
    struct Case {
        std::vector<std::string> words;
        int priority;
        double delay;
        int skip_first;
        bool repeat;
        double repeat_min, repeat_max;
    };
    // A priority below 1 becomes 51. A negative delay of whatever size becomes 0.01 seconds with
    // skip_first set. The fourth word may be cut short, as rep or r, but repeatedly and other do
    // not count as repeat. With one bound both are equal; with none both take the delay, so 1.5
    // gives 1.5 to 1.5.
    const Case cases[] = {
        {{"2", "echo a"}, 51, 2, 0, false, 0, 0},
        {{"2", "echo a", "60"}, 60, 2, 0, false, 0, 0},
        {{"2", "echo a", "0"}, 51, 2, 0, false, 0, 0},    // below 1: the default
        {{"2", "echo a", "-7"}, 51, 2, 0, false, 0, 0},
        {{".5", "echo a", "1"}, 1, 0.5, 0, false, 0, 0},
        {{"-1", "echo a"}, 51, 0.01, 1, false, 0, 0},     // runs nothing, 10 ms on
        {{"-3.5", "echo a", "70"}, 70, 0.01, 1, false, 0, 0},
        {{"1", "echo a", "60", "repeat", "0.5", "2"}, 60, 1, 0, true, 0.5, 2},
        {{"1", "echo a", "60", "rep", "0.5"}, 60, 1, 0, true, 0.5, 0.5},
        {{"1.5", "echo a", "60", "r"}, 60, 1.5, 0, true, 1.5, 1.5},
        {{"-1", "echo a", "60", "repeat"}, 60, 0.01, 1, true, 0.01, 0.01},
        {{"1", "echo a", "60", "other", "0.5", "2"}, 60, 1, 0, false, 0, 0},
        {{"1", "echo a", "60", "repeatedly", "0.5", "2"}, 60, 1, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The request reads the clock somewhere between these two readings, so the due time must
        // lie between them once the delay is added to both.
        double before = get_time();
        int index = request(c.words);
        double after = get_time();
        ASSERT_EQ(index, 0) << c.words[0];
        const TimedCommand* slot = timed_command_slot(index);
        // The repeat flag is left out of the mask because it differs between the cases; the next
        // check covers it.
        EXPECT_EQ(slot->flags & (TFUNC_IN_USE | TFUNC_CANCELLED | TFUNC_STICKY), TFUNC_IN_USE);
        EXPECT_EQ((slot->flags & TFUNC_REPEAT) != 0, c.repeat) << c.words[0];
        EXPECT_STREQ(slot->command, "echo a");
        EXPECT_EQ(slot->priority, c.priority) << c.words[0];
        EXPECT_NEAR(slot->delay, c.delay, 1e-6) << c.words[0];
        EXPECT_EQ(slot->skip_first, c.skip_first) << c.words[0];
        EXPECT_GE(slot->due, before + c.delay - 1e-6) << c.words[0];
        EXPECT_LE(slot->due, after + c.delay + 1e-6) << c.words[0];
        if (c.repeat) {
            EXPECT_NEAR(slot->repeat_min, c.repeat_min, 1e-6) << c.words[0];
            EXPECT_NEAR(slot->repeat_max, c.repeat_max, 1e-6) << c.words[0];
        }
        EXPECT_EQ(pending_tfuncs, 1);
        // Frees slot 0 again, which the following case expects to get.
        drain();
        EXPECT_EQ(pending_tfuncs, 0);
    }
}

TEST_F(TimedCommands, SlotsAreTakenInIndexOrder)
{
    for (int expected : {0, 1, 2})
        EXPECT_EQ(request({"5", "echo a"}), expected);
    // A released slot is the first free one again; a cancelled one stays taken.
    fire(1);
    EXPECT_EQ(request({"5", "echo b"}), 1);
    EXPECT_STREQ(timed_command_slot(1)->command, "echo b");
    testing::internal::CaptureStdout();
    request({"reset"});
    testing::internal::GetCapturedStdout();
    // The reset cancelled slots 0 to 2, but they count as taken until they fire. The new request
    // therefore gets slot 3 and the number pending is 4, not 1.
    EXPECT_EQ(request({"5", "echo c", "200"}), 3);
    EXPECT_EQ(pending_tfuncs, 4);
    // An index outside the table yields a null pointer, on both sides, so callers with an
    // unchecked index must test the result.
    EXPECT_EQ(timed_command_slot(-1), nullptr);
    EXPECT_EQ(timed_command_slot(TFUNC_SLOT_COUNT), nullptr);
}

TEST_F(TimedCommands, FullTable)
{
    // The size is written out as 118, the last index being 117, so a change of the table size
    // shows up here.
    for (int i = 0; i < 118; ++i)
        ASSERT_EQ(request({"9", "echo a"}), i);
    int result = 0;
    EXPECT_EQ(printed_by({"9", "echo one too many"}, &result), " *** no timer events available\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pending_tfuncs, 118);
    // Cancelled slots still hold their place until they fire.
    testing::internal::CaptureStdout();
    request({"reset"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed_by({"9", "echo still none"}, &result), " *** no timer events available\n");
    // Firing a cancelled slot runs nothing but releases it, which makes room for exactly one more
    // request.
    fire(117);
    EXPECT_EQ(request({"9", "echo now"}), 117);
}

TEST_F(TimedCommands, MissingCommandWord)
{
    int result = 0;
    EXPECT_EQ(printed_by({"2"}, &result), " *** Needs another argument.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pending_tfuncs, 0);
}

// The other tests call tfunction_request directly, because the command handler does nothing at all
// without graphics: no slot, no listing and a result of 0 rather than -1.
TEST_F(TimedCommands, WithoutGraphicsNothingIsScheduled)
{
    testing::internal::CaptureStdout();
    int result = cmd_tfunction("2", "echo a", 0, 0, "", 2, 2.0, 0, 0);
    int listed = cmd_tfunction("", "", 0, 0, "", 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(pending_tfuncs, 0);
}

TEST_F(TimedCommands, CancellingByPriority)
{
    struct Case {
        int priority;
        std::vector<std::string> words;
        bool cancelled;
    };
    // The words reset and init do the same, and r will do for short. The threshold is exclusive,
    // so priority 51 survives reset 51 but not reset 52. Without a threshold, or with one below 1,
    // it is 100, and events of priority 100 or more outlive a plain reset.
    const Case cases[] = {
        {51, {"reset"}, true},
        {51, {"init"}, true},
        {51, {"r"}, true},
        {51, {"reset", "40"}, false},
        {51, {"reset", "51"}, false},  // only below the threshold
        {51, {"reset", "52"}, true},
        {99, {"reset"}, true},
        {100, {"reset"}, false},
        {99999, {"reset"}, false},
        {100, {"reset", "0"}, false},  // below 1: the default 100
        {100, {"reset", "-5"}, false},
        {150, {"reset", "200"}, true},
    };
    for (const Case& c : cases) {
        request({"5", "echo a", std::to_string(c.priority)});
        testing::internal::CaptureStdout();
        request(c.words);
        std::string out = testing::internal::GetCapturedStdout();
        std::string what = std::to_string(c.priority) + " " + c.words.back();
        EXPECT_EQ((timed_command_slot(0)->flags & TFUNC_CANCELLED) != 0, c.cancelled) << what;
        // Cancelling just marks the slot. It stays pending until its timer fires, so the count
        // does not drop here.
        EXPECT_EQ(pending_tfuncs, 1) << what;
        if (!c.cancelled) {
            EXPECT_EQ(out, "") << what;
        }
        drain();
    }
}

TEST_F(TimedCommands, CancelReport)
{
    struct Case {
        int verbose;
        int scheduled;
        const char* expected;
    };
    const Case cases[] = {
        {1, 1, "1 timer event with priority less than 100 cancelled\n"},
        {1, 3, "3 timer events with priority less than 100 cancelled\n"},
        {1, 0, ""},
        {0, 2, ""},
    };
    for (const Case& c : cases) {
        params.verbose = c.verbose;
        for (int i = 0; i < c.scheduled; ++i)
            request({"5", "echo a"});
        // An event at priority 100 is not below the default threshold, so it must be missing from
        // the reported number. With nothing else scheduled the reset prints nothing, not a count
        // of zero.
        request({"5", "echo kept", "100"});
        EXPECT_EQ(printed_by({"reset"}), c.expected) << c.scheduled;
        // Already cancelled slots are not counted again.
        if (c.verbose) {
            EXPECT_EQ(printed_by({"reset"}), "");
        }
        drain();
    }
}

TEST_F(TimedCommands, Firing)
{
    struct Case {
        std::vector<std::string> words;
        bool cancel;
        const char* output;
    };
    // The negative delay shows the skipped first firing, and the last case that a semicolon splits
    // the stored text into two commands, run in order.
    const Case cases[] = {
        {{"0", "echo fired"}, false, "fired\n"},
        {{"-1", "echo skipped"}, false, ""},  // the first firing runs nothing
        {{"0", "echo cancelled"}, true, ""},
        {{"0", "echo a;echo b"}, false, "a\nb\n"},
    };
    for (const Case& c : cases) {
        int index = request(c.words);
        // The report of the reset is caught and dropped here, so that the capture inside fire sees
        // the output of the firing alone.
        testing::internal::CaptureStdout();
        if (c.cancel)
            request({"reset"});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fire(index), c.output) << c.words[1];
        // Flags and command are both cleared after any firing of a slot that does not repeat,
        // whether it ran, skipped or was cancelled.
        EXPECT_EQ(timed_command_slot(index)->flags, 0) << c.words[1];
        EXPECT_EQ(timed_command_slot(index)->command, nullptr) << c.words[1];
        EXPECT_EQ(pending_tfuncs, 0) << c.words[1];
    }
}

TEST_F(TimedCommands, FiringAnEmptySlot)
{
    request({"5", "echo a"});
    // Two free slots inside the table and one index beyond each end. The callback must check the
    // range before it reads the slot.
    for (int index : {1, 117, -1, TFUNC_SLOT_COUNT}) {
        // The same complaint is expected four times, so the memory of the previous one is cleared
        // before each firing.
        forget_previous_complaint();
        EXPECT_EQ(fire(index), " *** Null command found in timer event!\n") << index;
    }
    // The bad firings must not lower the pending count or touch slot 0, which is still waiting.
    EXPECT_EQ(pending_tfuncs, 1);
    EXPECT_EQ(timed_command_slot(1)->flags, 0);
    EXPECT_EQ(timed_command_slot(0)->flags, TFUNC_IN_USE);
}

TEST_F(TimedCommands, TheRanFlag)
{
    struct Case {
        std::vector<std::string> words;
        bool cancel;
        int ran;
    };
    // The flag tells that an uncancelled slot fired, not that a command ran: the firing skipped
    // for a negative delay sets it too, a cancelled one does not.
    const Case cases[] = {
        {{"0", "echo a"}, false, 1},
        {{"-1", "echo a"}, false, 1},
        {{"0", "echo a"}, true, 0},
    };
    for (const Case& c : cases) {
        tfunc_has_run = 0;
        int index = request(c.words);
        testing::internal::CaptureStdout();
        if (c.cancel)
            request({"reset"});
        run_timed_command(index);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(tfunc_has_run, c.ran) << c.words[0] << c.cancel;
    }
}

TEST_F(TimedCommands, Repetition)
{
    struct Case {
        std::vector<std::string> words;
        double low, high;
    };
    const Case cases[] = {
        {{"1", "echo r", "60", "repeat", "0.5", "2"}, 0.5, 2},
        {{"1", "echo r", "60", "repeat", "0.75"}, 0.75, 0.75},
        {{"1.25", "echo r", "60", "repeat"}, 1.25, 1.25},
    };
    for (const Case& c : cases) {
        int index = request(c.words);
        // The next delay is picked anew between the bounds at each firing, so twenty rounds sample
        // the range. With equal bounds it must come out the same each time.
        for (int firing = 0; firing < 20; ++firing) {
            double before = get_time();
            EXPECT_EQ(fire(index), "r\n");
            ASSERT_EQ(pending_tfuncs, 1);
            // The repetition moved to a new slot: the first free one.
            int next = index == 0 ? 1 : 0;
            // The new slot is taken while the firing one is still in use, so the repetition swaps
            // between slots 0 and 1. A pointer or index kept from before a firing therefore no
            // longer refers to the repeating event.
            const TimedCommand* slot = timed_command_slot(next);
            ASSERT_TRUE(slot->flags & TFUNC_REPEAT);
            EXPECT_EQ(timed_command_slot(index)->flags, 0);
            EXPECT_STREQ(slot->command, "echo r");
            EXPECT_EQ(slot->priority, 60);
            // The bounds are handed on unchanged, not narrowed to the delay that was picked;
            // otherwise the range would shrink from round to round.
            EXPECT_NEAR(slot->repeat_min, c.low, 1e-6);
            EXPECT_NEAR(slot->repeat_max, c.high, 1e-6);
            EXPECT_GE(slot->delay, c.low - 1e-6);
            EXPECT_LE(slot->delay, c.high + 1e-6);
            // The delay counts from the moment of firing. The allowance of 0.05 seconds covers the
            // time the firing itself takes.
            EXPECT_NEAR(slot->due - before, slot->delay, 0.05);
            index = next;
        }
        // Cancelled, it fires once more without running and stops.
        testing::internal::CaptureStdout();
        request({"reset"});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fire(index), "");
        EXPECT_EQ(pending_tfuncs, 0);
    }
}

TEST_F(TimedCommands, RepetitionEndsOnAFullTable)
{
    int first = request({"1", "echo r", "60", "repeat", "0.5", "2"});
    // Fills the table until a request returns -1. That last request already complains, which is
    // why the memory of it is cleared before the same message is expected again.
    while (request({"9", "echo filler"}) >= 0) {
    }
    forget_previous_complaint();
    // The command runs first and the rescheduling fails after it, because the firing slot still
    // holds its own place. It is freed afterwards, which leaves 117 pending and no repetition.
    EXPECT_EQ(fire(first), "r\n *** no timer events available\n");
    EXPECT_EQ(pending_tfuncs, 117);
    for (int i = 0; i < TFUNC_SLOT_COUNT; ++i)
        EXPECT_FALSE(timed_command_slot(i)->flags & TFUNC_REPEAT) << i;
}

TEST_F(TimedCommands, StickyTimes)
{
    EXPECT_EQ(printed_by({"sticky", "30"}), "sticky time set to 30.000000 seconds\n");
    double before = get_time();
    int index = request({"5", "echo st"});
    const TimedCommand* slot = timed_command_slot(index);
    EXPECT_TRUE(slot->flags & TFUNC_STICKY);
    // The protection is a point in time fixed when the slot is made, the request time plus the
    // sticky time, and does not depend on the delay of 5 seconds.
    EXPECT_NEAR(slot->sticky_until, before + 30, 0.05);
    // Every reset that spares sticky slots reports it and leaves it.
    for (int reset = 0; reset < 3; ++reset) {
        EXPECT_EQ(printed_by({"reset"}), "event echo st stuck\n");
        EXPECT_FALSE(slot->flags & TFUNC_CANCELLED);
    }
    // A higher priority is not mentioned: it is not below the threshold.
    request({"5", "echo high", "500"});
    EXPECT_EQ(printed_by({"reset"}), "event echo st stuck\n");
    // Not sparing sticky slots cancels it.
    testing::internal::CaptureStdout();
    // A threshold of 0 stands for the default 100, and the second 0 takes away the protection of
    // sticky slots. The event at priority 500 stays, so one is reported.
    cancel_timed_commands(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1 timer event with priority less than 100 cancelled\n");
    EXPECT_TRUE(slot->flags & TFUNC_CANCELLED);

    // Switching the mode off acts on slots made from now on. The first slot is already cancelled,
    // so the reset below neither calls it stuck nor counts it.
    EXPECT_EQ(printed_by({"sticky"}), "sticky off\n");
    index = request({"5", "echo plain"});
    EXPECT_FALSE(timed_command_slot(index)->flags & TFUNC_STICKY);
    EXPECT_EQ(printed_by({"reset"}), "1 timer event with priority less than 100 cancelled\n");
}

TEST_F(TimedCommands, StickyTimeOver)
{
    // With a time of -1 the slot carries the sticky flag but its protection ended a second before
    // it was made. A reset must compare the time and not rely on the flag.
    EXPECT_EQ(printed_by({"st", "-1"}), "sticky time set to -1.000000 seconds\n");
    int index = request({"5", "echo past"});
    EXPECT_TRUE(timed_command_slot(index)->flags & TFUNC_STICKY);
    EXPECT_EQ(printed_by({"reset"}), "1 timer event with priority less than 100 cancelled\n");
}

TEST_F(TimedCommands, StickyRepetitionInherits)
{
    printed_by({"sticky", "30"});
    int index = request({"1", "echo r", "60", "repeat", "0.5", "2"});
    double until = timed_command_slot(index)->sticky_until;
    printed_by({"sticky", "500"});  // the inherited time wins over the mode's
    fire(index);
    const TimedCommand* next = timed_command_slot(1);
    EXPECT_TRUE(next->flags & TFUNC_STICKY);
    // Compared exactly: the repetition copies the end time. Were it computed anew, each firing
    // would push the end further out and a repeating event could not be reset.
    EXPECT_EQ(next->sticky_until, until);
}

// Times far out keep their precision: a float due time would be a quarter
// second off 35 days from now, and GLUT's int milliseconds wrap at 24.8 days.
static_assert(std::is_same_v<decltype(get_elapsed_ms()), int64_t>);
static_assert(std::is_same_v<decltype(TimedCommand::due), double>);

TEST_F(TimedCommands, FarTimesKeepTheirPrecisionAndWaitInPieces)
{
    double before = get_time();
    // Three million seconds are about 34.7 days, more than the 2,147,483 seconds that fit in an
    // int of milliseconds.
    int index = request({"3000000", "echo much later"});
    double after = get_time();
    const TimedCommand* slot = timed_command_slot(index);
    EXPECT_EQ(slot->delay, 3e6);
    EXPECT_GE(slot->due - before, 3e6 - 1e-6);
    EXPECT_LE(slot->due - after, 3e6 + 1e-6);
    // A timer that fires long before the due time (the longest GLUT timer is
    // shorter than this wait) only waits again: nothing runs, the slot stays.
    EXPECT_EQ(fire(index), "");
    EXPECT_TRUE(slot->flags & TFUNC_IN_USE);
    EXPECT_STREQ(slot->command, "echo much later");
    EXPECT_EQ(pending_tfuncs, 1);
    // Read after the firing that only waited, so the comparison below isolates the cancelled one.
    // Either pointer may be null when the caller does not need that count.
    int fired = 0;
    timed_command_counts(&fired, nullptr);
    cancel_timed_commands(0, 0);
    fire(index);  // cancelled: freed at once, whatever its due time
    EXPECT_EQ(pending_tfuncs, 0);
    int fired_after = 0;
    timed_command_counts(&fired_after, nullptr);
    EXPECT_EQ(fired_after, fired);
}

TEST_F(TimedCommands, LateCountAndBadReport)
{
    int fired = 0, late = 0;
    // The counts run on for the life of the process, so the test compares differences and not
    // fixed numbers.
    timed_command_counts(&fired, &late);
    fire(request({"0", "echo"}));         // on time
    fire(request({"5", "echo"}));         // 5 seconds early
    fire(request({"-1", "echo"}));        // 0.01 s early, running nothing: counted
    fire(request({"0", "echo", "1"}));
    testing::internal::CaptureStdout();
    request({"reset"});
    testing::internal::GetCapturedStdout();
    int after_fired = 0, after_late = 0;
    timed_command_counts(&after_fired, &after_late);
    // All four firings count, even the one that runs nothing. One of them is bad: being 5 seconds
    // off is too much, while 0.01 seconds is still accepted.
    EXPECT_EQ(after_fired, fired + 4);
    EXPECT_EQ(after_late, late + 1);

    char expected[200];
    // Built from the counts just read, because earlier tests in the same process may have added to
    // them. The doubled percent sign prints a single one.
    snprintf(expected, sizeof expected, "%d of %d (%.1f%%) were bad\n", after_late, after_fired,
             100.0 * after_late / after_fired);
    EXPECT_EQ(printed_by({"bad"}), expected);
    EXPECT_EQ(printed_by({"b"}), expected);
    // The longer report begins with the same line and may go on after it, so just its start is
    // compared.
    EXPECT_THAT(printed_by({"saybad"}), StartsWith(expected));
    // A cancelled slot that fires is not counted.
    int index = request({"5", "echo"});
    printed_by({"reset"});
    fire(index);
    timed_command_counts(&fired, &late);
    EXPECT_EQ(fired, after_fired);
}

TEST_F(TimedCommands, NoReportBeforeAnyFiring)
{
    // Meaningful in a process of its own, as CTest runs every case.
    int fired = 0;
    timed_command_counts(&fired, nullptr);
    // Before the first firing the report must stay empty, as its percentage would divide by zero.
    // The check is left out if an earlier test has already fired something.
    if (fired == 0) {
        EXPECT_EQ(printed_by({"bad"}), "");
        EXPECT_EQ(printed_by({"saybad"}), "");
    }
}

TEST_F(TimedCommands, AllowresetIsObsolete)
{
    forget_previous_complaint();
    EXPECT_EQ(printed_by({"allowreset"}), " *** Option `allowreset' is now obsolete.\n\n");
    forget_previous_complaint();
    // A single a is enough to select the option, and it gives the same message as the full word
    // without taking a slot.
    EXPECT_EQ(printed_by({"a"}), " *** Option `allowreset' is now obsolete.\n\n");
    EXPECT_EQ(pending_tfuncs, 0);
}

TEST_F(TimedCommands, Listing)
{
    EXPECT_EQ(printed_by({}), "Number of pending tfuncs is 0.\n");
    request({"5", "echo plain"});
    request({"2", "echo rep", "60", "repeat", "0.5", "2"});
    request({"5", "echo gone", "10"});
    // The mode is on just while the fourth event is made, so the other three are listed without a
    // sticky time.
    printed_by({"sticky", "30"});
    request({"7", "echo st", "200"});
    printed_by({"sticky"});
    printed_by({"reset", "20"});  // only the third, so each flag shows once
    std::string out = printed_by({});
    // Times relative to the clock change from run to run, so just their form is checked, six
    // decimals with an optional minus sign.
    const std::string number = "-?[0-9]+\\.[0-9]{6}";
    // A cancelled event is still listed and counted, marked with ignore, so the number is 4
    // although three are going to run. The events appear in slot order, not by due time.
    EXPECT_THAT(out, MatchesRegex("Number of pending tfuncs is 4\\.\n"
                                  "`echo plain' in " + number + " seconds, offset was 5\\.000000, "
                                  "expected at " + number + ", priority = 51\n"
                                  "`echo rep' in " + number + " seconds, offset was 2\\.000000, "
                                  "expected at " + number + ", priority = 60, "
                                  "repeat 0\\.500000 2\\.000000\n"
                                  "`echo gone' in " + number + " seconds, offset was 5\\.000000, "
                                  "expected at " + number + ", priority = 10, ignore\n"
                                  "`echo st' in " + number + " seconds, offset was 7\\.000000, "
                                  "expected at " + number + ", priority = 200, sticky " + number +
                                  "\n"));
}

TEST_F(TimedCommands, TimeToLastTimedCommand)
{
    // A value that no due time would give, so that the next check can tell that a false result
    // leaves the variable untouched.
    double seconds = -123;
    EXPECT_FALSE(time_to_last_timed_command(&seconds));
    EXPECT_EQ(seconds, -123);
    request({"2", "echo a"});
    request({"9", "echo b"});
    request({"4", "echo c"});
    printed_by({"reset"});  // cancelled slots are still pending
    ASSERT_TRUE(time_to_last_timed_command(&seconds));
    // The latest due time wins, not the last request: of 2, 9 and 4 seconds the answer is 9.
    EXPECT_NEAR(seconds, 9, 0.05);
}

TEST_F(TimedCommands, QueuedTextKeepsTheSecureMark)
{
    secure_mode = 1;
    // The slot stores the secure mode in force when it is made. When it fires, with the mode off
    // again, its command is still held to the secure rules; otherwise queueing would be a way
    // around them.
    int secure_slot = request({"0", "cd ."});
    secure_mode = 0;
    int plain_slot = request({"0", "cd ."});
    EXPECT_THAT(fire(secure_slot), HasSubstr("not allowed when running securely: cd"));
    // The stored mode applies just while the slot's text runs, and the caller's mode must be back
    // afterwards. The slot made with the mode off then runs cd without the refusal.
    EXPECT_EQ(secure_mode, 0);
    EXPECT_THAT(fire(plain_slot), testing::Not(HasSubstr("securely")));

    // Still secure after a repetition, and the mode outside is restored.
    secure_mode = 1;
    int repeating = request({"0", "cd .", "60", "repeat", "0.1"});
    secure_mode = 0;
    fire(repeating);
    // Both earlier slots are free again, so the request got slot 0 and its repetition moves to
    // slot 1. The mark has to move along with it.
    int next = repeating == 0 ? 1 : 0;
    EXPECT_EQ(timed_command_slot(next)->secure, 1);
    EXPECT_THAT(fire(next), HasSubstr("not allowed when running securely: cd"));
    EXPECT_EQ(secure_mode, 0);
}

// ---- the stopwatch and tmax ----

class Stopwatch : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        graphics_enabled = 0;
        params.verbose = 1;
        params.silent = 0;
        echo_commands = 0;
        exhibit_mode = 0;
        record_file = nullptr;
        echo_file = nullptr;
        // The tests move the start time of the program to fake a running time, so the real one is
        // kept for TearDown.
        saved_start = program_start_time;
    }
    void TearDown() override
    {
        // A negative time stands for nothing saved and nothing loaded yet.
        save_time = load_time = -1;
        program_start_time = saved_start;
        timer_start = 0;
    }
    static std::string timer(const char* word, const char* second = "")
    {
        // The second word goes in through a writable buffer because the word write uses the same
        // buffer for its result.
        char buffer[COMMAND_WORD_SIZE];
        snprintf(buffer, sizeof buffer, "%s", second);
        testing::internal::CaptureStdout();
        cmd_timer(word, buffer, sizeof buffer);
        return testing::internal::GetCapturedStdout();
    }
    double saved_start = 0;
};

TEST_F(Stopwatch, Words)
{
    struct Case {
        const char* word;
        const char* second;
        double start_ago;     // timer_start = now - this
        double saved_ago;     // < 0: nothing saved yet
        double loaded_ago;
        double run;           // program_start_time = now - this
        const char* expected;  // a regular expression
    };
    // The unit follows the size of the span: 30 stays in seconds, 90 / 60 gives 1.50 minutes and
    // 7200 / 3600 gives 2.00 hours. The word die subtracts the elapsed time from a limit, which
    // may be an expression: 3/4 - 0.25 leaves 0.5. The patterns also accept a little less, since
    // the clock runs on.
    const Case cases[] = {
        {"check", "", 30, -1, -1, 0, "30\\.00 seconds\n"},
        {"c", "", 7200, -1, -1, 0, "2\\.00 hours\n"},
        {"saved", "", 0, -1, -1, 0, "nothing has been saved\n"},
        {"sa", "", 0, 90, -1, 0, "1\\.50 minutes since something saved\n"},
        {"loaded", "", 0, -1, -1, 0, "nothing has been loaded\n"},
        {"l", "", 0, -1, 12, 0, "12\\.00 seconds since something loaded\n"},
        {"run", "", 0, -1, -1, 180, "3\\.00 minutes Quorvane run time\n"},
        {"test", "", 0, -1, -1, 0,
         "elapsed_T = [0-9]+\\.[0-9]{6}, get_time = [0-9]+\\.[0-9]{6}, diff = -?0\\.0[0-9]{5}\n"},
        {"die", "1000", 10, -1, -1, 0, "i still got 9(89|90)\\.[0-9]{6} seconds left!  HA!\n"},
        {"d", "3/4", 0.25, -1, -1, 0, "i still got 0\\.[45][0-9]{5} seconds left!  HA!\n"},
        {"start", "", 0, -1, -1, 0, ""},
        {"stop", "", 0, -1, -1, 0, ""},
        {"write", "", 0, -1, -1, 0, ""},
        {"", "", 0, -1, -1, 0, " \\*\\*\\* Incorrect usage of `timer' command\n\n"},
        {"bogus", "", 0, -1, -1, 0, " \\*\\*\\* Incorrect usage of `timer' command\n\n"},
        {"starts", "", 0, -1, -1, 0, " \\*\\*\\* Incorrect usage of `timer' command\n\n"},
        {"Start", "", 0, -1, -1, 0, " \\*\\*\\* Incorrect usage of `timer' command\n\n"},
    };
    for (const Case& c : cases) {
        // Rather than waiting, the test sets the starting points back from one common clock
        // reading.
        double now = get_time();
        timer_start = now - c.start_ago;
        save_time = c.saved_ago < 0 ? -1 : now - c.saved_ago;  // may lie before the clock's start
        load_time = c.loaded_ago < 0 ? -1 : now - c.loaded_ago;
        program_start_time = now - c.run;
        EXPECT_THAT(timer(c.word, c.second), MatchesRegex(c.expected)) << c.word;
    }
}

TEST_F(Stopwatch, StartStopAndWrite)
{
    // A value far from the clock, so that a start which did nothing could not pass the checks
    // below.
    timer_start = -50;
    double before = get_time();
    EXPECT_EQ(timer("start"), "");
    EXPECT_GE(timer_start, before);
    EXPECT_LE(timer_start, get_time());
    EXPECT_NEAR(timer_elapsed_time(), 0, 0.05);

    timer_start = get_time() - 42;
    char buffer[COMMAND_WORD_SIZE] = "untouched";
    // The result goes into the buffer without a line end, ready to be used as a text; nothing has
    // to be printed.
    cmd_timer("write", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "42.00 seconds");
    // Six bytes hold five characters and the terminator, so 42.00 seconds is cut to 42.00.
    char small[6] = "";
    cmd_timer("w", small, sizeof small);
    EXPECT_STREQ(small, "42.00");  // bounded by the buffer

    // print reads the stop time, not the clock, and ends no line.
    struct Case {
        double span;
        const char* expected;
    };
    const Case cases[] = {{3, "3.00 seconds"}, {90, "1.50 minutes"}, {0.5, "0.5"}};
    for (const Case& c : cases) {
        timer("sta");
        timer("sto");
        // Moving the start back after the stop gives a span of the wanted length plus the tiny gap
        // between the two commands. Hence just the beginning of the shortest span, 0.5, is
        // compared.
        timer_start -= c.span;
        EXPECT_THAT(timer("p"), StartsWith(c.expected)) << c.span;
        EXPECT_THAT(timer("print"), testing::Not(testing::EndsWith("\n")));
    }
}

TEST_F(Stopwatch, Tmax)
{
    // The limit is stored as a point on the clock, now plus the seconds. Zero gives the present
    // moment and -2.5 one that has already passed; neither is refused.
    const double cases[] = {5, 0, -2.5, 3600};
    for (double seconds : cases) {
        double before = get_time();
        cmd_tmax(seconds);
        EXPECT_GE(tmax_time, before + seconds);
        EXPECT_LE(tmax_time, get_time() + seconds);
    }
}

TEST_F(Stopwatch, ClockWithoutGraphics)
{
    double a = get_time();
    int64_t ms = get_elapsed_ms();
    double b = get_time();
    EXPECT_LE(a, b);
    // The milliseconds were read between the two clock readings, so they must lie between them.
    // One millisecond is allowed on both sides for rounding.
    EXPECT_GE(ms, (int64_t)(a * 1000) - 1);
    EXPECT_LE(ms, (int64_t)(b * 1000) + 1);
}

TEST_F(Stopwatch, ExhibitActions)
{
    struct Case {
        int kind;  // 0 interrupt, 1 restart
        const char* command;
        int count;
        double number, seconds;
        const char* expected;
    };
    // The order matters, because the delay is kept between calls. It is 5.0 until a call with a
    // count of 3 brings 7.3, and the later call with a count of 1 still shows 7.3. A count of 2
    // leaves the delay alone, and a count of 0 prints nothing. The interrupt action is reported
    // just for a count of 1.
    const Case cases[] = {
        {1, "again", 0, 0, 0, ""},
        {1, "again", 1, 0, 0, "Exhibit restart action set to `again', after a delay of 5.0 seconds.\n"},
        {1, "again", 2, 12, 0, "Exhibit restart action set to `again', after a delay of 5.0 seconds.\n"},
        {1, "more", 3, 12, 7.3, "Exhibit restart action set to `more', after a delay of 7.3 seconds.\n"},
        {1, "more", 1, 0, 0, "Exhibit restart action set to `more', after a delay of 7.3 seconds.\n"},
        {0, "demo next", 1, 0, 0, "Exhibit interrupt action set to `demo next'.\n"},
        {0, "demo", 2, 0, 0, ""},
        {0, "demo", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        if (c.kind == 0)
            set_exhibit_interrupt_action(c.command, c.count);
        else
            set_exhibit_restart_action(c.command, c.count, c.number, c.seconds);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.command << c.count;
    }
}

}  // namespace

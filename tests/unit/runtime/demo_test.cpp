// The demo sequencer's choices over seeded draws (the lag, weights, the
// guard against a table nothing can be chosen from), its exhibit log, and the
// mild interrupts served on the main thread after a signal.
#include "runtime/demo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"

#include <csignal>
#include <sys/stat.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/scripts.h"

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

// Fixture for the sequencer tests. Each test begins with default parameters, graphics and exhibit
// mode off, the random state at 4711 and no remembered complaint, so draws repeat from run to run
// and the exact output checks don't depend on what an earlier test printed.
class DemoTable : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        graphics_enabled = 0;
        exhibit_mode = 0;
        params.silent = 0;
        set_rand_state(4711);
        forget_previous_complaint();
    }
    // Exhibit mode is a global that one test switches on; left at 1, it would carry over into
    // later tests of the same process.
    void TearDown() override { exhibit_mode = 0; }

    // n choices; the output they printed goes to *printed.
    static std::vector<int> choices(int n, std::string* printed = nullptr)
    {
        std::vector<int> chosen;
        testing::internal::CaptureStdout();
        for (int i = 0; i < n; ++i)
            chosen.push_back(choose_demo());
        // Fetched even when the caller passes no string, because this call also ends the capture,
        // and only one capture of standard output can be active at a time.
        std::string out = testing::internal::GetCapturedStdout();
        if (printed)
            *printed = out;
        return chosen;
    }
};

TEST_F(DemoTable, AChosenDemoWaitsTheLag)
{
    struct Case {
        int demos, lag;
    };
    // With 4 demos and lag 3, or 2 and lag 1, a single demo is free once the lag has filled, so
    // the choices settle into a fixed cycle. Lag 0 skips the inner loop below: immediate repeats
    // are allowed there.
    for (Case c : {Case{4, 2}, Case{4, 3}, Case{7, 3}, Case{2, 1}, Case{5, 0}}) {
        ASSERT_TRUE(make_demo_table(c.demos, c.lag));
        std::vector<int> chosen = choices(400);
        for (size_t i = 0; i < chosen.size(); ++i) {
            ASSERT_GE(chosen[i], 0);
            ASSERT_LT(chosen[i], c.demos);
            // Not again within the next `lag` choices.
            for (size_t k = i + 1; k < chosen.size() && k <= i + (size_t)c.lag; ++k)
                ASSERT_NE(chosen[k], chosen[i]) << c.demos << " demos, lag " << c.lag << " at " << i;
        }
        // The counts must start from zero with each new table; if they carried over from the case
        // before, the total would exceed the 400 choices made here.
        int total = 0;
        for (int d = 0; d < c.demos; ++d) {
            total += demo_entry(d)->called;
            EXPECT_GT(demo_entry(d)->called, 0) << "demo " << d << " never chosen";
        }
        EXPECT_EQ(total, 400);
        // The call stamp is the counter when last chosen.
        EXPECT_EQ(demo_entry(chosen.back())->call_stamp, 399);
    }
}

TEST_F(DemoTable, WeightsSteerTheChoice)
{
    // Lag 0 leaves the weights alone to decide. Demos 2 and 3 keep their initial weight 1, so the
    // weights add up to 0 + 0.25 + 1 + 1 = 2.25, and the shares are 0.25 / 2.25 = 1/9 and 1 / 2.25
    // = 4/9.
    ASSERT_TRUE(make_demo_table(4, 0));
    set_demo_weight(0, 0, "never");
    set_demo_weight(1, 0.25, "rare");
    std::vector<int> chosen = choices(4000);
    int counts[4] = {};
    for (int d : chosen)
        counts[d]++;
    EXPECT_EQ(counts[0], 0);
    // Accepted with probability 0.25 against 1: about 4000 / 9 against 4000 * 4 / 9.
    EXPECT_NEAR(counts[1], 4000.0 / 9, 90);
    // The margins are between four and five standard deviations: about 31 for a share of 4/9 in
    // 4000 draws, and about 20 for the rarer demo.
    EXPECT_NEAR(counts[2], 4000.0 * 4 / 9, 150);
    EXPECT_STREQ(demo_entry(0)->name, "never");
}

TEST_F(DemoTable, TheSameSeedGivesTheSameShow)
{
    ASSERT_TRUE(make_demo_table(6, 2));
    set_rand_state(99);
    std::vector<int> first = choices(50);
    // Reseeding alone would not repeat the show: the old table still remembers its last choices,
    // and with lag 2 these would hold back two demos at the start of the second run.
    ASSERT_TRUE(make_demo_table(6, 2));
    set_rand_state(99);
    EXPECT_EQ(choices(50), first);
}

TEST_F(DemoTable, NothingToChooseIsRefusedWithoutCounting)
{
    struct Case {
        const char* what;
        int demos, lag;
        std::vector<int> zero_weights;
        int good_choices;  // before nothing can be chosen
    };
    // In the second case demos 0, 1 and 3 can each be chosen once; then all three are within the
    // lag of 3, and the free one, demo 2, has weight 0. So three choices succeed and the fourth is
    // refused.
    const Case cases[] = {
        {"every weight 0", 3, 1, {0, 1, 2}, 0},
        {"the only free demo has weight 0", 4, 3, {2}, 3},
        {"a negative weight is none", 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(make_demo_table(c.demos, c.lag));
        for (int d : c.zero_weights)
            set_demo_weight(d, 0, " ");
        // An empty list stands for the negative weight case: demo 0, the only one, gets -1 and
        // must be treated like weight 0.
        if (c.zero_weights.empty())
            set_demo_weight(0, -1, " ");
        std::string printed;
        std::vector<int> chosen = choices(c.good_choices, &printed);
        EXPECT_EQ(printed, "") << c.what;
        int counted = 0;
        for (int d = 0; d < c.demos; ++d)
            counted += demo_entry(d)->called;
        // Cleared again so that the refusal is printed in full for each case, whatever complaint
        // came before it.
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        int result = choose_demo();
        std::string refused = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(refused, " *** no demo can be chosen\n") << c.what;
        int after = 0;
        for (int d = 0; d < c.demos; ++d)
            after += demo_entry(d)->called;
        // A refusal must leave the counts alone, since the lag and the exhibit log are built on
        // choices really made.
        EXPECT_EQ(after, counted) << c.what;
        EXPECT_EQ(counted, c.good_choices) << c.what;
    }
}

TEST_F(DemoTable, AnEmptyTableChoosesZero)
{
    // No demos at all is not a refusal: the answer is 0 instead of -1. There is no entry behind
    // that 0, so a caller has to check the count or the null pointer before using it.
    make_demo_table(0, 0);
    EXPECT_EQ(demo_count(), 0);
    EXPECT_EQ(choose_demo(), 0);
    EXPECT_EQ(demo_entry(0), nullptr);
}

TEST_F(DemoTable, InExhibitModeTheRefusalStillReachesStandardOutput)
{
    ASSERT_TRUE(make_demo_table(2, 0));
    set_demo_weight(0, 0, " ");
    set_demo_weight(1, 0, " ");
    exhibit_mode = 1;
    int before = complaint_count;
    testing::internal::CaptureStdout();
    EXPECT_EQ(choose_demo(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** no demo can be chosen\n");
    EXPECT_EQ(complaint_count, before);  // exhibit mode counts no complaint
}

TEST_F(DemoTable, TheExitWritesTheLogsEnd)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The block runs in a child process, so its change of folder, its exhibit mode and its exit
    // don't touch this one. Only the log file comes back. A failed chdir ends with code 3, which
    // fails the expectation.
    EXPECT_EXIT(
        {
            if (chdir(folder.path().c_str()) != 0)
                _exit(3);
            params.verbose = 0;
            make_demo_table(3, 1);
            set_demo_weight(1, 2, "two");
            write_exhibit_log(1);
            for (int i = 0; i < 5; ++i)
                choose_demo();
            exhibit_mode = 1;
            exit_program();
        },
        testing::ExitedWithCode(0), "");
    // Five calls over three demos mean that the most called has at least 2 and the least called at
    // most 1, which gives the digit ranges in the pattern.
    std::string log = read_file(folder.path("QVexhibit.log"));
    EXPECT_THAT(log, MatchesRegex("Quorvane exhibit started at .* with 3 sequences\\.\n"
                                  "Quorvane exhibit exited at  .* after .*\\.\n\n"
                                  "5 demo sequences called\\.\n"
                                  "Sequence #[0-2] \\(.*\\) called most with [2-5] times\\.\n"
                                  "Sequence #[0-2] \\(.*\\) called least with [0-1] times\\.\n\n"
                                  "Sequence #0 \\(\\) called [0-9] times \\(1\\.000, .*\\)\\.\n"
                                  "Sequence #1 \\(two\\) called [0-9] times \\(2\\.000, .*\\)\\.\n"
                                  "Sequence #2 \\(\\) called [0-9] times \\(1\\.000, .*\\)\\.\n"));
}

class MildInterrupt : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        graphics_enabled = 0;
        exhibit_mode = 0;
        params.silent = 0;
        params.verbose = 0;
        keep_going = 1;
        program_running = 1;
        // A null base with count 0 restores the default script name, qv-int.qvs00, which the tests
        // below rely on.
        cmd_minterrupt(0, nullptr, 0, 0);
        install_mild_interrupt_signals();
    }
    void TearDown() override
    {
        // Serving an interrupt can set keep_going to 0 and move the script number on; both are
        // process-wide and are put back here.
        keep_going = 1;
        cmd_minterrupt(0, nullptr, 0, 0);
    }
};

TEST_F(MildInterrupt, TheNamesOfTheInterruptScript)
{
    struct Case {
        const char* base;
        int number, count;
        const char* script;
    };
    // The number keeps its last two digits without the sign: 123 gives 23, -7 gives 07, and the
    // smallest int gives 48 although its absolute value doesn't fit an int. The 26-letter base is
    // cut to 17 letters, which leaves room for the two digits.
    const Case cases[] = {
        {nullptr, 0, 0, "qv-int.qvs00"},
        {"job", 123, 2, "job23"},
        {"job", -7, 2, "job07"},
        {"job", 5, 1, "job00"},  // without a number: 0
        {"abcdefghijklmnopqrstuvwxyz", 99, 2, "abcdefghijklmnopq99"},
        {"j", -2147483647 - 1, 2, "j48"},
    };
    for (const Case& c : cases) {
        cmd_minterrupt(0, c.base, c.number, c.count);
        char name[64];
        interrupt_script_name(name, sizeof name);
        EXPECT_STREQ(name, c.script);
    }
    testing::internal::CaptureStdout();
    cmd_minterrupt(1, "job", 123, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File: `job', number = 23.\n");
}

TEST_F(MildInterrupt, ASignalOnlyMarksItsActionForTheMainThread)
{
    testing::internal::CaptureStdout();
    // raise() returns after the handler has run in this thread, so the checks that follow see all
    // the handler did: nothing printed, and keep_going still 1.
    raise(SIGUSR2);
    std::string at_once = testing::internal::GetCapturedStdout();
    EXPECT_EQ(at_once, "");
    EXPECT_EQ(keep_going, 1);
    char byte;
    EXPECT_EQ(read(mild_interrupt_fd(), &byte, 1), 1) << "the wake-up descriptor is readable";
    testing::internal::CaptureStdout();
    // The wake-up byte has been read already, yet the action is still served: what is pending is
    // kept apart from the descriptor, which serves only to wake a waiting loop.
    service_mild_interrupt();
    service_mild_interrupt();  // served once
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n*** Caught USR2, (terminate) interrupting mildly...\n\n");
    EXPECT_EQ(keep_going, 0);
}

TEST_F(MildInterrupt, AHangUpRunsAndRemovesTheWaitingScript)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    ASSERT_EQ(mkdir(folder.path("sub").c_str(), 0700), 0);
    // It leaves in another folder: what is removed is still the script run.
    folder.write("qv-int.qvs00", "echo from the interrupt script\ncd sub\n");
    // The first finds the script, the second finds none and stops the work.
    testing::internal::CaptureStdout();
    keep_going = 1;
    raise(SIGHUP);
    service_mild_interrupt();
    // Noted between the two signals, because the second one sets keep_going to 0 and would hide
    // that the script's run left it at 1.
    int after_script = keep_going;
    raise(SIGHUP);
    service_mild_interrupt();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_THAT(out, HasSubstr("\n\n*** Caught HUP, (<qv-int.qvs00), from the interrupt script\n"
                               "interrupting mildly...\n\n"));
    EXPECT_THAT(out, HasSubstr("\n\n*** Caught HUP, interrupting mildly...\n\n"));
    EXPECT_EQ(after_script, 1);
    EXPECT_EQ(keep_going, 0);
    EXPECT_EQ(access(folder.path("qv-int.qvs00").c_str(), F_OK), -1) << "the script is gone";
    char name[64];
    // Two signals came but the number moved by one, from 00 to 01: running a script advances it,
    // finding none does not.
    interrupt_script_name(name, sizeof name);
    EXPECT_STREQ(name, "qv-int.qvs01");
}

}  // namespace

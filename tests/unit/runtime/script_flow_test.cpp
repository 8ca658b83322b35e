// The limits of `until' loops, its conditions over measurements that other
// modules provide, the states and keywords `if' reads, and duration texts.
#include "runtime/script_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// A measurement that grows by a step at every reading, and how often it was read.
double measured = 0;
// Added after each reading: 0 holds the measurement still, a negative step lets it fall.
double measured_step = 0;
int readings = 0;

// Returns the value from before the step, so the first reading is exactly the start value: start
// 0.125 and step 0.125 give 0.125, 0.25, 0.375, 0.5.
double growing_measure()
{
    ++readings;
    double value = measured;
    measured += measured_step;
    return value;
}

int yes()
{
    return 1;
}

// The loop settings and the hooks are globals that outlive a test. SetUp resets the loop state and
// remembers the hooks, a test then installs its own functions, and TearDown puts the remembered
// ones back.
class ScriptFlow : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        graphics_enabled = 0;
        // The reset picks its time limit by graphics_enabled, so that flag has to be cleared
        // first.
        until_reset();
        measured = 0;
        measured_step = 0;
        readings = 0;
        saved_thickness = knot_thickness_hook;
        saved_energy = energy_hook;
        saved_acn = average_crossing_number_hook;
        saved_alt = thickness_alt_hook;
        saved_anaglyph = anaglyph_on_hook;
        saved_stereo = stereo_on_hook;
        saved_audio = audio_started_hook;
    }

    void TearDown() override
    {
        // A loop the test left open is ended here, so that the next test starts with
        // until_running() false.
        if (until_running())
            until_finish_loop();
        until_reset();
        knot_thickness_hook = saved_thickness;
        energy_hook = saved_energy;
        average_crossing_number_hook = saved_acn;
        thickness_alt_hook = saved_alt;
        anaglyph_on_hook = saved_anaglyph;
        stereo_on_hook = saved_stereo;
        audio_started_hook = saved_audio;
        program_running = 0;
    }

    // Copies of the hooks as the test found them. A hook may itself be null: the module behind it
    // is then absent.
    double (*saved_thickness)() = nullptr;
    double (*saved_energy)() = nullptr;
    double (*saved_acn)() = nullptr;
    double (*saved_alt)() = nullptr;
    int (*saved_anaglyph)() = nullptr;
    int (*saved_stereo)() = nullptr;
    int (*saved_audio)() = nullptr;
};

// ---- until_check_limits ----

TEST_F(ScriptFlow, TheTrialsLimitAllowsThatManyTrialsThenRunsItsCommand)
{
    // par2 serves as the trace of the command: it becomes 7 if the trials-out text was executed.
    printed_by_lines({"until trialslimit 3", "until execute trialsout \"par2 = 7\""});
    until_start_loop("echo step");
    for (int k = 1; k <= 3; ++k) {
        // A check that allows a trial also counts it, so after the k-th call the count is k; the
        // fourth call refuses and leaves it at 3.
        EXPECT_EQ(until_check_limits(), 1) << "trial " << k;
        EXPECT_EQ(until_trials(), k);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(until_check_limits(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Until operation `echo step' aborted after 3 trials ("));
    EXPECT_THAT(out, HasSubstr("condition not achieved."));
    EXPECT_EQ(params.par2, 7) << "the trials-out command ran";
    EXPECT_EQ(until_trials(), 3) << "no trial is counted past the limit";
    EXPECT_FALSE(until_finish_loop()) << "a stopped loop achieved nothing";
}

TEST_F(ScriptFlow, ComplaintsCountFromTheLoopsStartAndStopItWithoutACommand)
{
    // The two commands set different values, so par2 would tell which of them ran, and 0 that
    // neither did.
    printed_by_lines({"until complaintslimit 2", "until execute trialsout \"par2 = 7\"",
                      "until execute timeout \"par2 = 8\""});
    forget_previous_complaint();
    printed_by_lines({"nosuchword", "nosuchword", "nosuchword"});  // before the loop
    until_start_loop("nosuchword");
    // Three complaints were made before the loop began. Measured against the limit of 2 without
    // subtracting them, this first check would already refuse.
    EXPECT_EQ(until_check_limits(), 1) << "earlier complaints do not count";
    printed_by_line("nosuchword");
    EXPECT_EQ(until_check_limits(), 1) << "one complaint is below the limit of 2";
    printed_by_line("nosuchword");
    testing::internal::CaptureStdout();
    // Two complaints have now come since the start, which reaches the limit. The two allowed
    // checks are the 2 trials in the message.
    EXPECT_EQ(until_check_limits(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Until operation `nosuchword' aborted because of too many "
                               "complaints (2) after 2 trials / "));
    EXPECT_EQ(params.par2, 0) << "neither the trials-out nor the timeout command ran";
    EXPECT_FALSE(until_finish_loop());
}

TEST_F(ScriptFlow, APassedDeadlineStopsTheLoopAndRunsTheTimeoutCommand)
{
    // The first check must come within these 0.02 seconds of the start, so nothing slow may be put
    // between them.
    printed_by_lines({"until timelimit 0.02", "until execute timeout \"par2 = 8\""});
    until_start_loop("nap 1");
    EXPECT_EQ(until_check_limits(), 1);
    // Sleeps 0.04 seconds, twice the limit, yet less than 0.05, so that an elapsed time shown to
    // one decimal still reads 0.0.
    usleep(40000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(until_check_limits(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Until operation `nap 1' aborted after 0.0 seconds (1 trials), "
                               "condition not achieved."));
    EXPECT_EQ(params.par2, 8);
    EXPECT_FALSE(until_finish_loop());
}

TEST_F(ScriptFlow, WithoutARunningLoopNothingIsAllowed)
{
    EXPECT_FALSE(until_running());
    EXPECT_EQ(until_check_limits(), 0);
}

TEST_F(ScriptFlow, ResetForgetsTheLimitsAndTheCommands)
{
    printed_by_lines({"until trialslimit 2", "until once 1", "until execute success \"echo x\""});
    until_reset();
    std::string out = printed_by_line("until");
    // The years follow from the seconds: 1000000000 / (365.24 * 86400) is 31.69, shown as 31.7.
    EXPECT_THAT(out, HasSubstr("Time limit set to 1000000000.00 seconds (31.7 years).\n"));
    EXPECT_THAT(out, HasSubstr("Trials limit set to 1000000000 trials.\n"));
    EXPECT_THAT(out, HasSubstr("Do at least once: no\n"));
    EXPECT_THAT(out, HasSubstr("execute success not set  "));
    graphics_enabled = 1;  // the limit of a run with graphics
    until_reset();
    // The flag is 0 again before the limit is shown, which proves that the limit was settled at
    // the reset. 102.20 / 60 gives the 1.70 minutes.
    graphics_enabled = 0;
    EXPECT_THAT(printed_by_line("until timelimit"),
                HasSubstr("Time limit set to 102.20 seconds (1.70 minutes).\n"));
}

// ---- until conditions over other modules' measurements ----

struct MeasuredCase {
    const char* line;
    // The address of the hook variable, not the function in it, so that the loop over the cases
    // can install and clear the hook through the table.
    double (**hook)();
    double start, step;
    int trials;  // the repetitions until the condition holds
};

// Each case lets a measurement walk towards its bound and checks how many trials that took. The
// condition is tested before each trial, so one that holds at once runs nothing.
TEST_F(ScriptFlow, ConditionsOnMeasurementsRepeatUntilTheyHold)
{
    // Traced for the first case: the readings 0.125, 0.25 and 0.375 fail and each cost a trial,
    // then 0.5 holds, which makes 3 trials. For energy the readings are 13, 12, 11, 10, also 3.
    // Starts and steps are exact in binary, so reaching a bound exactly is reliable.
    const MeasuredCase cases[] = {
        {"until thickerthan 0.5 nop", &knot_thickness_hook, 0.125, 0.125, 3},  // at least
        {"until athickerthan 0.5 nop", &thickness_alt_hook, 0, 0.25, 2},
        {"until energy 10 nop", &energy_hook, 13, -1, 3},          // at most 10
        {"until acn 2 nop", &average_crossing_number_hook, 5, -1, 3},
        {"until xing 4.5 nop", &average_crossing_number_hook, 5, -1, 1},
        {"until lxing 7 nop", &average_crossing_number_hook, 5, 1, 2},  // at least 7
        {"until thickerthan 0 nop", &knot_thickness_hook, 0, 0, 0},  // holds at once
    };
    printed_by_line("until trialslimit 100");  // a wrong test fails, not hangs
    for (const MeasuredCase& c : cases) {
        *c.hook = growing_measure;
        // The last case left these values wherever its readings had taken them, so all three are
        // set anew.
        measured = c.start;
        measured_step = c.step;
        readings = 0;
        printed_by_line("until verbose 1");
        std::string out = printed_by_line(c.line);
        // The leading comma and blank keep a longer count such as 13 from matching where 3 is
        // expected.
        EXPECT_THAT(out, HasSubstr(", " + std::to_string(c.trials) + " trials\n")) << c.line;
        // The extra reading is the final test, the one that found the condition true.
        EXPECT_EQ(readings, c.trials + 1) << c.line << ": one reading per test";
        EXPECT_FALSE(until_running()) << c.line;
        *c.hook = nullptr;
    }
}

TEST_F(ScriptFlow, AMeasurementThisBuildLacksRunsNothing)
{
    knot_thickness_hook = nullptr;
    // Both settings could run a command without the condition having been met by a trial, so the
    // refusal has to come before either is looked at.
    printed_by_lines({"until once 1", "until execute success \"par2 = 1\"", "par1 = 0"});
    forget_previous_complaint();
    std::string out = printed_by_line("until thickerthan 1 \"par1 += 1\"");
    // The complaint is the entire output: no summary of a loop follows it.
    EXPECT_EQ(out, " *** condition `thickerthan' is not available in this build\n");
    EXPECT_EQ(params.par1, 0) << "not even the once trial";
    EXPECT_EQ(params.par2, 0) << "nor the success command";
}

TEST_F(ScriptFlow, ALoopStopsWhenTheProgramEndsWithoutClaimingSuccess)
{
    // SetUp left the value and the step at 0, so each reading is 0.
    knot_thickness_hook = growing_measure;  // never reaches 1
    printed_by_lines({"until execute success \"par2 = 1\"", "until verbose 1",
                      "until trialslimit 100"});
    // Cleared before the line runs, so the loop must end because of the flag. Were the flag
    // ignored, the limit of 100 trials would stop it with "condition not achieved", and the check
    // for "achieved" would fail on that text.
    program_running = 0;
    std::string out = printed_by_line("until thickerthan 1 nop");
    program_running = 1;
    EXPECT_THAT(out, Not(HasSubstr("achieved")));
    EXPECT_EQ(params.par2, 0);
    knot_thickness_hook = nullptr;
}

// ---- if ----

TEST_F(ScriptFlow, StatesOfOtherModulesDecideTheirConditions)
{
    // With a null hook a state counts as off and the else branch runs, whereas a missing
    // measurement is refused with a complaint.
    anaglyph_on_hook = nullptr;
    stereo_on_hook = nullptr;
    audio_started_hook = nullptr;
    EXPECT_EQ(printed_by_line("if stereo then \"echo on\" else \"echo off\""), "off\n");
    EXPECT_EQ(printed_by_line("if oal then \"echo on\" else \"echo off\""), "off\n");
    anaglyph_on_hook = yes;  // anaglyph is a kind of stereo
    EXPECT_EQ(printed_by_line("if anaglyph then \"echo on\" else \"echo off\""), "on\n");
    EXPECT_EQ(printed_by_line("if stereo then \"echo on\" else \"echo off\""), "on\n");
    // The relation runs one way: stereo is on through either hook, anaglyph just through its own.
    anaglyph_on_hook = nullptr;
    stereo_on_hook = yes;
    EXPECT_EQ(printed_by_line("if stereo then \"echo on\" else \"echo off\""), "on\n");
    EXPECT_EQ(printed_by_line("if anaglyph then \"echo on\" else \"echo off\""), "off\n");
    audio_started_hook = yes;
    EXPECT_EQ(printed_by_line("if oal then \"echo on\" else \"echo off\""), "on\n");
}

// The function returns whether the keyword could be answered and delivers the number through the
// pointer.
TEST_F(ScriptFlow, KeywordValues)
{
    double value = -1;
    EXPECT_TRUE(if_keyword_value("QVbuild", &value));
    EXPECT_EQ(value, BUILD_NUMBER);
    // Tmax is a moment, not a span: the current time plus the 50 seconds. The tolerance of 1
    // covers the time that passes between the calls.
    cmd_tmax(50);
    EXPECT_TRUE(if_keyword_value("Tmax", &value));
    EXPECT_NEAR(value, get_time() + 50, 1);
    // T counts from timer_start, so moving that back by 3 seconds makes it read about 3.
    timer_start = get_time() - 3;
    EXPECT_TRUE(if_keyword_value("T", &value));
    EXPECT_NEAR(value, 3, 0.5);
    params.par1 = 2.5;
    EXPECT_TRUE(if_keyword_value("par1", &value));
    EXPECT_EQ(value, 2.5);

    knot_thickness_hook = growing_measure;
    measured = 0.25;
    EXPECT_TRUE(if_keyword_value("THICK", &value)) << "four letters or more, any case";
    EXPECT_EQ(value, 0.25);
    knot_thickness_hook = nullptr;
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    // Both calls return false for different reasons: the first name is known but its hook is null,
    // the second is no keyword, which lists the choices.
    EXPECT_FALSE(if_keyword_value("thickness", &value));
    EXPECT_FALSE(if_keyword_value("nosuchname", &value));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("keyword `thickness' is not available in this build"));
    EXPECT_THAT(out, HasSubstr("Unknown keyword `nosuchname', choose from: QVbuild  T  Tmax"));
}

// A thickness cannot be negative, so a comparison with a negative bound is decided by the bound
// alone and the measurement is skipped.
TEST_F(ScriptFlow, TheAlternativeThicknessIsNeverBelowANegativeBound)
{
    thickness_alt_hook = growing_measure;
    measured = 0.5;
    readings = 0;
    EXPECT_EQ(printed_by_line("if athickness < -1 then \"echo below\" else \"echo not below\""),
              "not below\n");
    EXPECT_EQ(printed_by_line("if athi > -1 then \"echo above\" else \"echo not above\""),
              "above\n");
    EXPECT_EQ(readings, 0) << "answered without measuring";
    EXPECT_EQ(printed_by_line("if athickness < 1 then \"echo below\" else \"echo not below\""),
              "below\n");
    // A bound of 1 can go either way, so here the hook is read once, and 0.5 is below 1.
    EXPECT_EQ(readings, 1);
    thickness_alt_hook = nullptr;
}

// ---- duration_text ----

TEST(DurationText, EachSpanInItsLargestUnit)
{
    // The cases sit near the changes of format: up to 1 second there are six decimals, 1.08 has
    // two, 59.994 still counts as seconds. 90 / 60 gives 1.50 minutes, and a year is 365.24 days
    // with one decimal.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.5, "0.500000 seconds"},   {1, "1.000000 seconds"},    {1.08, "1.08 seconds"},
        {59.994, "59.99 seconds"},   {90, "1.50 minutes"},       {3600, "1.00 hours"},
        {86400 * 2, "2.00 days"},    {86400 * 365.24 * 3, "3.0 years"},
    };
    for (const auto& c : cases) {
        char text[64];
        duration_text(text, sizeof text, c.seconds);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

}  // namespace

// The reset table without graphics: its order and names, the option words,
// which steps each option runs and where it stops, and the state of the
// modules that reset restores.
#include "runtime/reset.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/knot_file.h"
#include "knot/view_matrix.h"
#include "media/stl_obj_jvx.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/aliases.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "tests/support/output_capture.h"

namespace {

// Several entries may share a step number, so the order is checked as never falling, not as
// strictly rising. Names must be unique because set_reset_step picks an entry by name.
TEST(ResetTable, StepsInOrderWithDistinctNames)
{
    std::set<std::string> names;
    std::set<int> numbers;
    int previous = 0;
    for (int i = 0; i < reset_step_count(); ++i) {
        const ResetStep& s = reset_step(i);
        EXPECT_GE(s.step, previous) << s.name;
        previous = s.step;
        numbers.insert(s.step);
        EXPECT_TRUE(names.insert(s.name).second) << "twice: " << s.name;
    }
    // Eighteen distinct numbers with 1 as the least and 18 as the greatest leave no gap.
    EXPECT_EQ(numbers.size(), 18u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 18);
    EXPECT_FALSE(set_reset_step("no such step", nullptr));
}

TEST(ResetTable, OptionWordsInTheirOrder)
{
    struct Case {
        const char* word;
        int option;
    };
    // Words must match exactly, case included, so "allx" and "K" fall back to a plain reset, as do
    // an empty word and a null pointer.
    const Case cases[] = {
        {"k", RESET_KEEPVIEW}, {"keepview", RESET_KEEPVIEW}, {"s", RESET_SLIDERS},
        {"a", RESET_ALL},      {"all", RESET_ALL},           {"d", RESET_DCLEAN},
        {"c", RESET_CLEAN},    {"clean", RESET_CLEAN},       {"x", RESET_PLAIN},
        {"", RESET_PLAIN},     {nullptr, RESET_PLAIN},       {"allx", RESET_PLAIN},
        {"K", RESET_PLAIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reset_option(c.word), c.option) << (c.word ? c.word : "(none)");
}

std::vector<std::string> calls;

// Which steps one reset runs, by the steps' own names, through stand-ins.
std::vector<std::string> steps_run(const char* option, int qvrc)
{
    calls.clear();
    set_reset_step("crossing display flags", [] { calls.push_back("1"); });
    set_reset_step("speech", [] { calls.push_back("3"); });
    set_reset_step("tangle holder drawing", [] { calls.push_back("5"); });
    set_reset_step("delete all components", [] { calls.push_back("6 all"); });
    set_reset_step("relaxing", [] { calls.push_back("17"); });
    set_reset_step("redraw check", [] { calls.push_back("16 clean"); });
    set_reset_step("start-up scripts", [] { calls.push_back("18 scripts"); });
    set_reset_step("panel on", [] { calls.push_back("7 graphics"); });
    set_reset_step("no drawing function", [] { calls.push_back("8 no graphics"); });
    params.qvrc_on_reset = qvrc;
    testing::internal::CaptureStdout();
    reset_program(option);
    testing::internal::GetCapturedStdout();
    return calls;
}

TEST(ResetOptions, EachRunsItsStepsAndStopsWhereItShould)
{
    using List = std::vector<std::string>;
    // This list is the base for the others: "all" adds step 6, "clean" adds step 16 and "dclean"
    // adds both. "sliders" ends after step 3 and "keepview" after step 1.
    const List plain = {"1", "3", "5", "8 no graphics", "17"};
    EXPECT_EQ(steps_run(nullptr, 0), plain);
    EXPECT_EQ(steps_run("nonsense", 0), plain);
    EXPECT_EQ(steps_run("all", 0), (List{"1", "3", "5", "6 all", "8 no graphics", "17"}));
    EXPECT_EQ(steps_run("clean", 0), (List{"1", "3", "5", "8 no graphics", "16 clean", "17"}));
    EXPECT_EQ(steps_run("dclean", 0),
              (List{"1", "3", "5", "6 all", "8 no graphics", "16 clean", "17"}));
    EXPECT_EQ(steps_run("sliders", 0), (List{"1", "3"}));
    // The scripts run last, and only when the parameter was 1 as the reset began.
    EXPECT_EQ(steps_run(nullptr, 1), (List{"1", "3", "5", "8 no graphics", "17", "18 scripts"}));
    // the parameter is read at step 5, before the defaults clear it
    EXPECT_EQ(params.qvrc_on_reset, 0);
    EXPECT_EQ(keep_view, 0);
    // The parameter is 1 here too, but this option stops long before the scripts, so they do not
    // run and the parameter keeps its value.
    EXPECT_EQ(steps_run("keepview", 1), (List{"1"}));
    EXPECT_EQ(keep_view, 1);
    EXPECT_EQ(params.qvrc_on_reset, 1);  // nothing else was reset
}

TEST(ResetBatch, RestoresTheModulesState)
{
    set_parameter_defaults();
    init_knot_arena();
    program_running = 1;
    // The alias list is emptied first, so that the checks at the end can count on just the two
    // aliases defined here.
    delete_name_value(&alias_head, &alias_tail, nullptr);
    define_alias("~gone", "echo gone");
    define_alias("kept", "echo kept");
    // Every setting from here on gets a value other than its default, so that a reset which
    // skipped one would show up below.
    rational_fraction = RationalFraction{3, 5};
    masses_on = 1;
    knot_drawing_mode = 6;
    angle_unit = 2;
    fly_on = 1;
    fly_source = 3;
    function_key_quiet = 1;
    bad_input_lines = 4;
    keep_going = 0;
    symmetry_order = 4;
    stl_settings.scale = 7;
    stl_settings.flavour = STL_BINARY;
    set_nonprop_factors(2, 3, 4);
    set_view_rotation("x", 2, 30);
    params.panic = 5;
    params.silent = 1;
    params.tinc = 1;
    params.background = 0x123456;
    // The reset takes the background from this start-up value, not from a fixed default, so the
    // two are given different colours.
    startup_background = 0x444444;

    EXPECT_EQ(printed_by_line("reset"), "");

    EXPECT_EQ(rational_fraction.q, 0);
    EXPECT_EQ(masses_on, 0);
    EXPECT_EQ(knot_drawing_mode, 1);
    EXPECT_EQ(angle_unit, 1);
    EXPECT_EQ(fly_on, 0);
    EXPECT_EQ(fly_source, 1);
    EXPECT_EQ(function_key_quiet, 0);
    EXPECT_EQ(bad_input_lines, 0);
    EXPECT_EQ(keep_going, 1);
    EXPECT_EQ(symmetry_order, 0);
    EXPECT_EQ(stl_settings.scale, 1);
    EXPECT_EQ(stl_settings.flavour, STL_ASCII);
    for (double f : nonprop_factors)
        EXPECT_EQ(f, 1);
    // In a 4 x 4 matrix stored as 16 numbers the diagonal lies at 0, 5, 10 and 15, the multiples
    // of 5, so this checks for the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(view_matrix[i], i % 5 == 0 ? 1 : 0) << i;
    // The panic parameter is the exception: it keeps the 5 set above while the parameters around
    // it return to their defaults.
    EXPECT_EQ(params.panic, 5);
    EXPECT_EQ(params.silent, 0);
    EXPECT_EQ(params.tinc, 15);
    EXPECT_EQ(params.background, 0x444444);
    EXPECT_EQ(alias_head != nullptr && std::string(alias_head->name) == "kept", true);
    // Head and tail being the same entry shows that only "kept" is left: the alias whose name
    // starts with a tilde was removed and the tail was updated with it.
    EXPECT_EQ(alias_head, alias_tail);
}

}  // namespace

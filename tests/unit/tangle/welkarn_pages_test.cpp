// The Welkarn pages' callbacks without a window: the relaxation choices of
// the Dyna page and the lines they run, the radius box and slider, Random,
// the examples' files and loads, the solution buttons the solver enables,
// and the Welkarn preference lines read and written again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/unit/tangle/said.h"

#include "analysis/forces.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/random.h"
#include "tangle/paths.h"
#include "tangle/welkarn.h"
#include "tangle/welkarn_pages.h"
#include "tangle/welkarn_zoo.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

// Calls the page callbacks directly and checks the globals they set, the text they print and the
// command lines they would run. Those lines go through the page_line_runner pointer, which
// lines_of() points at keep_line() for the length of one call, so they are collected in lines_run
// and not executed. The callbacks take their input from globals, so a test sets these first and
// often puts them back at its end. Preferences are checked by writing them to a temporary file and
// reading the text again.
std::vector<std::string> lines_run;

// page_line_runner is a plain function pointer and cannot carry a capture, which is why the lines
// are kept in a variable of the file.
int keep_line(const char* line)
{
    lines_run.emplace_back(line);
    return 0;
}

// The lines f runs through the pages, not executed.
template <class F>
std::vector<std::string> lines_of(F f)
{
    lines_run.clear();
    int (*saved)(const char*) = page_line_runner;
    page_line_runner = keep_line;
    f();
    // Put back even where f has set a runner of its own, as the test of the silent flag does.
    page_line_runner = saved;
    return lines_run;
}

std::string preference_lines()
{
    FILE* file = tmpfile();
    welkarn_write_guipref(file);
    std::string text(4096, '\0');
    // A stream needs repositioning between writing and reading; the text is then cut to the bytes
    // really read, at most 4096.
    rewind(file);
    text.resize(fread(text.data(), 1, text.size(), file));
    fclose(file);
    return text;
}

// The values at which welkarn_write_guipref writes no line. They must follow the defaults it
// compares with, or the round trip below finds extra lines.
void default_zoo_values()
{
    welkarn_zoo_size = 5;
    welkarn_zoo_mode = 1;
    welkarn_zoo_tube_scale = 0.35;
    welkarn_zoo_tube_radius = 0.4;
    welkarn_dist_graph = 1;
}

}  // namespace

TEST(WelkarnPages, DynaChoicesRunTheirLines)
{
    start_command_lines();
    struct Case {
        const char* what;
        int code;
        // Codes 0, 1 and 3 look at states 0, 1 and 2. A 1 there means the button has just gone
        // down, so the lines end with "go"; a 0 means it was released and the relaxation stays
        // stopped. The other two states are cleared.
        int states_before[3];  // as the toolkit left them: the pressed one flipped
        std::vector<std::string> lines;
        int states_after[3];
        double hooke, charge;
        int wall, walindex;
    } cases[] = {
        {"relax inside pressed", 0, {1, 1, 1},
         {"go 0", "mass insphere 1", "mass outsphere 0", "mass on", "go"}, {1, 0, 0}, 2.0, 1.5, 1,
         101},
        {"relax inside pressed again: stops, masses stay", 0, {0, 0, 0},
         {"go 0", "mass insphere 1", "mass outsphere 0", "mass on"}, {0, 0, 0}, 2.0, 1.5, 1, 101},
        {"relax outside pressed", 1, {1, 1, 1},
         {"go 0", "mass insphere 0", "mass outsphere 1", "mass on", "go"}, {0, 1, 0}, 1.0, 15.0, 1,
         102},
        {"entering page 9", 2, {1, 1, 1}, {"go 0", "mass off"}, {0, 0, 0}, -1, -1, 0, -1},
        {"relax all pressed", 3, {1, 1, 1}, {"go 0", "mass off", "go"}, {0, 0, 1}, 1.0, 15.0, 0, -1},
        {"relax all pressed again", 3, {0, 0, 0}, {"go 0", "mass off"}, {0, 0, 0}, 1.0, 15.0, 0, -1},
    };
    for (const Case& c : cases) {
        // Values that no choice sets, so a -1 left over shows that a field was not touched: code 2
        // leaves hooke, charge and walindex alone. wall starts at 1 so that the 0 of codes 2 and 3
        // has to be written.
        params.hooke = params.charge = -1;
        params.walindex = -1;
        params.wall = 1;
        params.silent = 0;
        for (int k = 0; k < 3; ++k)
            welkarn_dyna_states[k] = c.states_before[k];
        std::vector<std::string> lines = lines_of([&] { welkarn_dyna_masses(c.code); });
        int silent_seen = params.silent;
        EXPECT_EQ(lines, c.lines) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(welkarn_dyna_states[k], c.states_after[k]) << c.what << " state " << k;
        EXPECT_EQ(params.hooke, c.hooke) << c.what;
        EXPECT_EQ(params.charge, c.charge) << c.what;
        EXPECT_EQ(params.wall, c.wall) << c.what;
        EXPECT_EQ(params.walindex, c.walindex) << c.what;
        EXPECT_EQ(silent_seen, 0) << c.what << ": silent is restored";
    }
    // Silent while the lines run, and given back as it was.
    params.silent = 3;
    // Static, because the runner below must be a lambda without captures to become a function
    // pointer, and such a lambda can still reach a static.
    static int silent_during = -1;
    lines_of([] {
        page_line_runner = [](const char*) {
            silent_during = params.silent;
            return 0;
        };
        welkarn_dyna_masses(2);
    });
    // The lines run with silent at 1, and the 3 from before comes back, not just a 0.
    EXPECT_EQ(silent_during, 1);
    EXPECT_EQ(params.silent, 3);
    params.silent = 0;
}

TEST(WelkarnPages, RollersCopyTheirRowIntoTheForces)
{
    // Four different numbers, so that a mixed up row or a swap of hooke and charge would show.
    welkarn_dyna_inside_hooke = 0.3;
    welkarn_dyna_inside_charge = 0.7;
    welkarn_dyna_outside_hooke = 1.25;
    welkarn_dyna_outside_charge = 0.05;
    welkarn_dyna_inside_params();
    EXPECT_EQ(params.hooke, 0.3);
    EXPECT_EQ(params.charge, 0.7);
    welkarn_dyna_outside_params();
    EXPECT_EQ(params.hooke, 1.25);
    EXPECT_EQ(params.charge, 0.05);
    // Back to the numbers that DynaChoicesRunTheirLines expects for relaxing inside and outside,
    // so the tests can run in either order.
    welkarn_dyna_inside_hooke = 2.0;
    welkarn_dyna_inside_charge = 1.5;
    welkarn_dyna_outside_hooke = 1.0;
    welkarn_dyna_outside_charge = 15.0;
}

TEST(WelkarnPages, SphereRadiusBoxAndSlider)
{
    start_command_lines();
    struct Case {
        int auto_set;
        const char* said;
    } boxes[] = {
        {1, "\nSphere radius will be chosen by Welkarn automatically\n\n"},
        {0, "\nSphere radius will be set to slider value\n\n"},
    };
    for (const Case& c : boxes) {
        welkarn_dyna_auto_set = c.auto_set;
        EXPECT_EQ(said_by(welkarn_auto_radius_changed), c.said);
    }
    welkarn_dyna_auto_set = 1;

    utility_sphere_radius = 1.0;
    welkarn_dyna_radius = 6.5;
    // In variant 2 the slider is refused with a complaint and the radius stays 1.0; in variant 1
    // the same 6.5 is copied without a word.
    welkarn_variant = 2;
    std::string out = said_by(welkarn_radius_changed);
    EXPECT_NE(out.find(shown("!Feature available only in Welkarn-X")), std::string::npos) << out;
    EXPECT_EQ(utility_sphere_radius, 1.0);
    welkarn_variant = 1;
    EXPECT_EQ(said_by(welkarn_radius_changed), "");
    EXPECT_EQ(utility_sphere_radius, 6.5);
    welkarn_dyna_radius = 2.0;
}

TEST(WelkarnPages, RandomDrawsBothFractionsAndChecksThem)
{
    start_command_lines();
    for (int seed : {1, 7, 1022, 424242}) {
        set_rand_state(seed);
        solution_index = 4;
        // Set away from 0, as solution_index is, so that the zeros below must come from
        // welkarn_random.
        welkarn_u1 = welkarn_u2 = 2;
        welkarn_random();
        // rand_integer(-6, 6) truncates toward zero.
        for (int v : {welkarn_A, welkarn_B, welkarn_Z, welkarn_V}) {
            EXPECT_GE(v, -5) << seed;
            EXPECT_LE(v, 5) << seed;
        }
        EXPECT_EQ(solution_index, 0);
        EXPECT_EQ(welkarn_u1, 0);
        EXPECT_EQ(welkarn_u2, 0);
        int a = welkarn_A, b = welkarn_B;
        // The same seed replays the same draws, so the first two numbers must be A and B in that
        // order. They were copied before this point.
        set_rand_state(seed);
        EXPECT_EQ(rand_integer(-6, 6), a) << "A is drawn first";
        EXPECT_EQ(rand_integer(-6, 6), b) << "then B";
        // A draw may give fractions that fail the check, so the test asks just that the flag
        // agrees with the outcome.
        EXPECT_EQ(welkarn_solve_flag, welkarn_valid);
    }
}

TEST(WelkarnPages, ExampleFilesAndLoads)
{
    start_command_lines();
    // The numbers sit at the joints between the groups: 9 is the last rpath file and 10 the first
    // neigh file, 39 the last of those and 40 the first spath file; 62 is the last example. A file
    // name is the group's prefix, the example's name and ".k".
    struct Case {
        int n;
        const char* name;
        const char* file;
    } files[] = {
        {0, "011", "rpath011.k"},           {9, "126", "rpath126.k"},
        {10, "000-07", "neigh000-07.k"},    {39, "102-10", "neigh102-10.k"},
        {40, "1-1_3-1_D2", "spath1-1_3-1_D2.k"}, {51, "9-1_9-8_D8", "spath9-1_9-8_D8.k"},
        {52, "A", "spathA.k"},              {55, "D8", "spathD8.k"},
        {62, "Q", "spathQ.k"},
    };
    for (const Case& c : files) {
        const char* name = nullptr;
        char file[64];
        // Stops the test on failure, before the null name could reach the string comparison.
        ASSERT_TRUE(welkarn_example_file(c.n, &name, file, sizeof file)) << c.n;
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(file, c.file);
    }
    for (int n : {-1, 63, 1000}) {
        const char* name = nullptr;
        char file[64];
        EXPECT_FALSE(welkarn_example_file(n, &name, file, sizeof file)) << n;
    }

    welkarn_switch_to_x_on_load = 1;
    // The switch of variant has to run before the load.
    EXPECT_EQ(lines_of([] { welkarn_example_load(9); }),
              (std::vector<std::string>{"panel set welkarn 3", "load rpath126.k"}));
    welkarn_switch_to_x_on_load = 0;
    EXPECT_EQ(lines_of([] { welkarn_example_load(30); }),
              (std::vector<std::string>{"load neigh008-99.k"}));
    welkarn_switch_to_x_on_load = 1;
    std::vector<std::string> lines;
    // Even with the switch turned on, a number out of range runs no line at all, so the range is
    // checked before the panel is touched. The lines are stored by reference because said_by
    // returns the text.
    std::string out = said_by([&] { lines = lines_of([] { welkarn_example_load(63); }); });
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(out.find(shown("!This can't happen!")), std::string::npos) << out;

    EXPECT_EQ(lines_of(welkarn_toggle_nodes), (std::vector<std::string>{"mode ~k"}));
}

TEST(WelkarnPages, OneFreeParameterLeavesTheXPageButtonsOn)
{
    start_command_lines();
    PanelObject objects[WELKARN_SOLUTION_BUTTONS] = {};
    Button buttons[WELKARN_SOLUTION_BUTTONS] = {};
    // The labels are written in place, so they need storage of their own: "incr i" takes 7 of the
    // 8 bytes with its terminator.
    char labels[WELKARN_SOLUTION_BUTTONS][8] = {};
    for (int k = 0; k < WELKARN_SOLUTION_BUTTONS; ++k) {
        snprintf(labels[k], sizeof labels[k], "?");
        buttons[k].on_label = buttons[k].off_label = labels[k];
        buttons[k].on_label_capacity = buttons[k].off_label_capacity = sizeof labels[k];
        objects[k].kind = PANEL_BUTTON;
        objects[k].widget.button = &buttons[k];
        welkarn_solution_buttons[k] = &objects[k];
    }
    struct Case {
        int free;
        // With one free parameter, buttons 4 and 5, the pair for the second parameter, are off,
        // while 6 and 7 stay on.
        int enabled[WELKARN_SOLUTION_BUTTONS];
    } cases[] = {
        {1, {1, 1, 1, 1, 0, 0, 1, 1}},
        {2, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    free_parameter_letters[0] = 'i';
    free_parameter_letters[1] = 'j';
    for (const Case& c : cases) {
        for (PanelObject& o : objects)
            o.enabled = 0;
        free_parameter_count = c.free;
        set_solution_buttons();
        for (int k = 0; k < WELKARN_SOLUTION_BUTTONS; ++k)
            EXPECT_EQ(objects[k].enabled, c.enabled[k]) << c.free << " free, button " << k;
    }
    EXPECT_STREQ(labels[2], "incr i");
    EXPECT_STREQ(labels[5], "decr j");
    // Button 6 is enabled but keeps its label: the letters go to the incr and decr buttons.
    EXPECT_STREQ(labels[6], "?");
    // The globals point at locals of this test; left in place, the next set_solution_buttons would
    // write through dead pointers.
    for (PanelObject*& b : welkarn_solution_buttons)
        b = nullptr;
    free_parameter_count = 1;
}

TEST(WelkarnPages, PreferenceLinesRoundTrip)
{
    start_command_lines();
    default_zoo_values();
    // Connects the hooks through which cmd_guipref reaches welkarn_guipref further down.
    welkarn_pages_install();
    EXPECT_EQ(preference_lines(), "") << "defaults are not written";
    struct Case {
        const char* word;
        int i3, i4;
        double r3, r4;
        const char* written;
    } cases[] = {
        {"zoo", 7, 2, 0, 0, "guipref Welkarn zoo 7 2\n"},
        {"ZOO", 5, 2, 0, 0, "guipref Welkarn zoo 5 2\n"},
        {"Zoo", 6, 1, 0, 0, "guipref Welkarn zoo 6 1\n"},
        {"tube", 0, 0, 0.5, 0.25, "guipref Welkarn tube 0.500000 0.250000\n"},
        {"3drpath", 2, 0, 0, 0, "guipref Welkarn 3drpath 2\n"},
        {"3drp", 2, 0, 0, 0, ""},  // the words are whole: nothing changes
        {"tub", 0, 0, 0.5, 0.25, ""},
    };
    for (const Case& c : cases) {
        // Back to the defaults each time, so what is written comes from this case alone. One
        // changed number is enough for a line: 5 2 and 6 1 are both written whole, against the
        // default 5 1.
        default_zoo_values();
        welkarn_guipref(c.word, c.i3, c.i4, c.r3, c.r4);
        EXPECT_EQ(preference_lines(), c.written) << c.word;
    }
    // Through the `guipref' command's hook, and back to the reaction paths' flag.
    default_zoo_values();
    // The handler's i3 and i4 are entries 2 and 3 of the array, so the 7 and the 2 must arrive as
    // size and mode.
    int ints[4] = {0, 0, 7, 2};
    double doubles[4] = {0, 0, 7, 2};
    cmd_guipref("Welkarn", "zoo", ints, doubles);
    EXPECT_EQ(welkarn_zoo_size, 7);
    EXPECT_EQ(welkarn_zoo_mode, 2);
    int graph[4] = {0, 0, 2, 0};
    // The first word may be shortened to "w", though the word after it may not. A 2 clears
    // welkarn_dist_graph_2d and a 1 sets it.
    cmd_guipref("w", "3drpath", graph, doubles);
    EXPECT_EQ(welkarn_dist_graph_2d, 0);
    graph[2] = 1;
    cmd_guipref("w", "3drpath", graph, doubles);
    EXPECT_EQ(welkarn_dist_graph_2d, 1);
    default_zoo_values();
}

TEST(WelkarnPages, InstallFillsTheSlots)
{
    welkarn_pages_install();
    EXPECT_EQ(page_hooks.welkarn_dyna_masses, welkarn_dyna_masses);
    EXPECT_EQ(page_hooks.set_welkarn_variant, set_welkarn_variant);
    EXPECT_EQ(page_hooks.welkarn_dyna_panel, welkarn_dyna_panel);
    EXPECT_EQ(page_hooks.welkarn_r_panel, welkarn_r_panel);
    EXPECT_EQ(page_hooks.welkarn_x_panel, welkarn_x_panel);
    EXPECT_EQ(page_hooks.welkarn_examples_panel, welkarn_examples_panel);
    EXPECT_NE(welkarn_pages_hook, nullptr);
    EXPECT_EQ(write_welkarn_preferences_hook, welkarn_write_guipref);
    EXPECT_EQ(welkarn_preferences_hook, welkarn_guipref);
    // Called through the slot, to see that it reaches the real function; variant 1 is put back for
    // the other tests.
    page_hooks.set_welkarn_variant(2);
    EXPECT_EQ(welkarn_variant, 2);
    page_hooks.set_welkarn_variant(1);
}

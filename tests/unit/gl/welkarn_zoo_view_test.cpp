// The Welkarn zoo on the real view window: "Load Zoo" opens the picker on
// the knot table, each cell shows its entry's caption, and a click on the
// first cell sets A/B to the table's first fraction, re-checks the pair and
// leaves the zoo with the zoo's tube sizes.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tangle/rational.h"
#include "tangle/welkarn.h"
#include "tangle/welkarn_zoo.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "ui/modes.h"
#include "ui/zoo.h"
#include "view_context.h"

namespace {

std::vector<std::string> captions;

TEST(WelkarnZooView, APickSetsTheFractionsAndRechecksThem)
{
    REQUIRE_VIEW();
    set_mode_record(MODE_ZOO_LOADING, zoo_loading_mode_record());
    set_mode_record(MODE_ZOO_PICKING, zoo_picking_mode_record());
    set_idle_function(MODE_NORMAL);
    welkarn_zoo_setup();
    captions.clear();
    set_info_text_hook = [](int on, const char* text) {
        if (on)
            captions.push_back(text);
    };
    conway_tables_free();
    conway_tables_create();
    std::string path = fixture_path("../../resources/resource/ConwayFractions.txt");
    delete[] conway_tables[0].file_name;
    conway_tables[0].file_name = new char[path.size() + 1];
    std::copy(path.c_str(), path.c_str() + path.size() + 1, conway_tables[0].file_name);
    conway_table_index = 0;
    welkarn_zoo_mode = 2;
    welkarn_zoo_size = 3;
    welkarn_A = 4;
    welkarn_B = 2;
    welkarn_check_fractions();
    ASSERT_EQ(welkarn_valid, 0);
    solution_index = 2;

    std::string printed = printed_by([] {
        welkarn_load_zoo(0);
        for (int i = 0; i < 1000 && interaction_mode == MODE_ZOO_LOADING; ++i)
            zoo_loading_idle();
    });
    ASSERT_EQ(interaction_mode, MODE_ZOO_PICKING) << printed;
    EXPECT_NE(printed.find("Click on a knot to set A and B values."), std::string::npos) << printed;
    ASSERT_EQ(captions.size(), 9u);
    EXPECT_EQ(captions[0], "0: 3_1*   3/1");
    EXPECT_EQ(captions[1], "1: 4_1   5/2");
    EXPECT_EQ(zoo_cell_key(0), 1);

    printed = printed_by([] { zoo_pick_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 3, 3); });  // top left
    EXPECT_EQ(interaction_mode, MODE_NORMAL);
    EXPECT_NE(printed.find("0: 3_1*   3/1"), std::string::npos) << printed;
    EXPECT_EQ(welkarn_A, 3);
    EXPECT_EQ(welkarn_B, 1);
    EXPECT_EQ(welkarn_valid, 1);
    EXPECT_EQ(solution_index, 0);
    EXPECT_EQ(ncomps, 0);
    EXPECT_DOUBLE_EQ(params.scale, welkarn_zoo_tube_scale);
    EXPECT_DOUBLE_EQ(params.cyl_rad, welkarn_zoo_tube_radius);

    set_info_text_hook = nullptr;
    welkarn_zoo_pick_hook = nullptr;
    welkarn_zoo_target_hook = nullptr;
    conway_tables_free();
    conway_tables_create();
}

}  // namespace

// The Welkarn zoo's cells and clicks: table cells (rational and catalogue
// modes, mirrored entries), the pair a click sets and the re-check, the
// pages of a table and of the lists, list cells past the end, the
// distance-1 list's click that solves and its prev/next, and the kind radio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tangle/rational.h"
#include "tangle/welkarn.h"
#include "tangle/welkarn_zoo.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/tangle/calculator_start.h"
#include "tests/unit/tangle/said.h"
#include "ui/zoo.h"

namespace {

// Table 0 becomes these lines (a count line first).
void use_table(const std::string& text)
{
    conway_tables_free();
    conway_tables_create();
    // a folder of this process's own: the zoo tests run side by side
    static TestFolder folder;
    std::string path = folder.write("zoo_table.txt", text);
    delete[] conway_tables[0].file_name;
    conway_tables[0].file_name = new char[path.size() + 1];
    std::copy(path.c_str(), path.c_str() + path.size() + 1, conway_tables[0].file_name);
    conway_table_index = 0;
    ASSERT_GT(conway_table_load(), 0);
}

std::string table_of(int count)
{
    std::string text = std::to_string(count) + "\n";
    for (int k = 0; k < count; ++k)
        text += "k" + std::to_string(k) + " " + std::to_string(2 * k + 3) + " 1\n";
    return text;
}

void fill_list(int which, const std::vector<std::pair<int, int>>& fractions, int first, int windowed)
{
    FractionList* list = fraction_list(which);
    fraction_list_clear(list);
    list->numerators = new int[fractions.size() + 1];
    list->denominators = new int[fractions.size() + 1];
    for (size_t k = 0; k < fractions.size(); ++k) {
        list->numerators[k] = fractions[k].first;
        list->denominators[k] = fractions[k].second;
    }
    list->count = (int)fractions.size();
    list->first = first;
    list->windowed = windowed;
}

class WelkarnZoo : public testing::Test {
protected:
    void SetUp() override
    {
        start_calculator();
        welkarn_zoo_mode = 2;
        welkarn_zoo_size = 5;
        welkarn_zoo_type = 0;
        welkarn_conway_target = 0;
        for (int& o : welkarn_zoo_offsets)
            o = 0;
        welkarn_A = 2;
        welkarn_B = 4;  // not co-prime: a pick must make the pair valid again
        welkarn_Z = 11;
        welkarn_V = 3;
        solution_index = 3;
        welkarn_check_fractions();
        solution_index = 3;
        zoo_picker_caption[0] = 0;
    }
    void TearDown() override
    {
        conway_tables_free();
        conway_tables_create();
        for (int k = 0; k < 3; ++k)
            fraction_list_clear(fraction_list(k));
        welkarn_zoo_type = 0;
    }
};

TEST_F(WelkarnZoo, TableCellsShowTheEntryAndAClickSetsThePair)
{
    use_table("3\n3_1^ 3 1\n4_1 5 2\nnosuchknot^ 7 2\n");
    EXPECT_EQ(said_by([] { welkarn_zoo_pick(0, 0); }), "");
    EXPECT_STREQ(zoo_picker_caption, "");

    // Rational mode: the calculator's N(p/q), one component.
    welkarn_zoo_pick(1, 0);
    EXPECT_STREQ(zoo_picker_caption, "0: 3_1*   3/1");
    EXPECT_EQ(ncomps, 1);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.4);
    std::vector<Vector> plain(beads, beads + nbeads);
    // Cell numbers wrap round the table: cell 4 is entry 0 again.
    welkarn_zoo_pick(5, 0);
    EXPECT_STREQ(zoo_picker_caption, "1: 4_1   5/2");
    welkarn_zoo_pick(4, 0);
    EXPECT_STREQ(zoo_picker_caption, "0: 3_1*   3/1");

    // Catalogue mode, the file missing: the same knot, mirrored in z.
    welkarn_zoo_mode = 1;
    welkarn_zoo_pick(3, 0);
    EXPECT_STREQ(zoo_picker_caption, "2: nosuchknot*   7/2");
    EXPECT_EQ(ncomps, 1);
    std::vector<Vector> built(beads, beads + nbeads);
    welkarn_zoo_mode = 2;
    welkarn_zoo_pick(3, 0);
    ASSERT_EQ((int)built.size(), nbeads);
    for (int k = 0; k < nbeads; ++k) {
        EXPECT_DOUBLE_EQ(built[k].x, beads[k].x);
        EXPECT_DOUBLE_EQ(built[k].z, -beads[k].z);
    }

    // A click: the caption printed, the link gone, A/B set and re-checked.
    params.scale = 1;
    std::string said = said_by([] { welkarn_zoo_pick(2, 1); });
    EXPECT_EQ(said, "1: 4_1   5/2\n");
    EXPECT_EQ(ncomps, 0);
    EXPECT_EQ(welkarn_A, 5);
    EXPECT_EQ(welkarn_B, 2);
    EXPECT_EQ(welkarn_valid, 1);
    EXPECT_EQ(solution_index, 0);
    EXPECT_DOUBLE_EQ(params.scale, welkarn_zoo_tube_scale);
    EXPECT_DOUBLE_EQ(params.cyl_rad, welkarn_zoo_tube_radius);

    // Z/V for the second target; nothing else for any other.
    welkarn_conway_target = 1;
    said_by([] { welkarn_zoo_pick(1, 1); });
    EXPECT_EQ(welkarn_Z, 3);
    EXPECT_EQ(welkarn_V, 1);
    EXPECT_EQ(welkarn_A, 5);
    welkarn_conway_target = 5;
    EXPECT_EQ(said_by([] { welkarn_zoo_pick(3, 1); }),
              "2: nosuchknot*   7/2\n" + shown("!Impossible (or at least extremely unlikely) situation. "
                                               "(welkarn_zoo_pick)\n"));
    EXPECT_EQ(welkarn_Z, 3);

    // An empty table picks nothing.
    conway_tables_free();
    conway_tables_create();
    EXPECT_EQ(said_by([] { welkarn_zoo_pick(1, 1); }), "");
}

TEST_F(WelkarnZoo, TablePagesStopAtTheEnds)
{
    use_table(table_of(60));
    struct Step {
        int direction, offset;
    };
    // 25 a page: down to 25, then 35 (the last full page) and there it stays.
    const Step steps[] = {{1, 25}, {1, 35}, {1, 35}, {0, 10}, {0, 0}, {0, 0}};
    for (const Step& s : steps) {
        said_by([&] { welkarn_zoo_page(s.direction); });
        EXPECT_EQ(welkarn_zoo_offsets[0], s.offset);
        EXPECT_EQ(welkarn_zoo_type, 0);
    }
    // Z/V keeps its own offset; the kind radio puts every offset back.
    said_by([] { welkarn_load_zoo(1); });
    said_by([] { welkarn_zoo_page(1); });
    EXPECT_EQ(welkarn_conway_target, 1);
    EXPECT_EQ(welkarn_zoo_offsets[1], 25);
    welkarn_zoo_kind = 2;
    welkarn_zoo_kind_changed();
    EXPECT_EQ(conway_table_index, 1);
    for (int o : welkarn_zoo_offsets)
        EXPECT_EQ(o, 0);
    welkarn_zoo_kind = 3;
    welkarn_zoo_kind_changed();
    EXPECT_EQ(conway_table_index, 1);
    welkarn_zoo_kind = 1;
    welkarn_zoo_kind_changed();
    EXPECT_EQ(conway_table_index, 0);
}

TEST_F(WelkarnZoo, ListCellsAndTheirClicks)
{
    use_table("1\n5_2 7 2\n");
    // An f1/g1 window from index 25: cell 26 is its first fraction.
    fill_list(1, {{7, 2}, {8, 3}}, 25, 1);
    welkarn_zoo_type = 2;
    welkarn_list_pick(26, 0);
    EXPECT_STREQ(zoo_picker_caption, "26: 5_2 7/2");
    EXPECT_GE(ncomps, 1);  // the tangle 7/2 itself
    welkarn_list_pick(27, 0);
    EXPECT_STREQ(zoo_picker_caption, "27:  8/3");
    // A click sets f1/g1 and does not solve.
    welkarn_solve_flag = 0;
    std::string said = said_by([] { welkarn_list_pick(27, 1); });
    EXPECT_EQ(welkarn_f1, 8);
    EXPECT_EQ(welkarn_g1, 3);
    EXPECT_EQ(said.find("construct"), std::string::npos) << said;
    EXPECT_EQ(ncomps, 0);
    // Before the window and past its end.
    for (int n : {25, 28}) {
        tangle_make_fraction(3, 1);
        tangle_calc_apply('N');
        EXPECT_EQ(said_by([&] { welkarn_list_pick(n, 0); }), shown("!index out of bounds.\n"));
        EXPECT_STREQ(zoo_picker_caption, "---");
        EXPECT_EQ(ncomps, 0);
    }
    EXPECT_EQ(said_by([] { welkarn_list_pick(0, 1); }), "");

    // f2/g2 likewise.
    fill_list(2, {{5, 1}}, 0, 1);
    welkarn_zoo_type = 3;
    said_by([] { welkarn_list_pick(1, 1); });
    EXPECT_EQ(welkarn_f2, 5);
    EXPECT_EQ(welkarn_g2, 1);

    welkarn_zoo_type = 9;
    EXPECT_EQ(said_by([] { welkarn_list_pick(1, 1); }),
              shown("!Impossible (or at least extremely unlikely) situation. (welkarn_list_pick)\n"));
}

TEST_F(WelkarnZoo, ListPagesAndWindows)
{
    welkarn_zoo_size = 3;  // 9 a page
    // The distance-1 list is not windowed: no step past its count.
    fill_list(0, {{3, 1}, {5, 1}, {7, 1}, {9, 1}, {11, 1}, {13, 1}, {15, 1}, {17, 1}, {19, 1}, {21, 1}},
              0, 0);
    welkarn_zoo_type = 4;
    said_by([] { welkarn_zoo_page(1); });
    EXPECT_EQ(fraction_list(0)->first, 9);
    said_by([] { welkarn_zoo_page(1); });
    EXPECT_EQ(fraction_list(0)->first, 9);
    said_by([] { welkarn_zoo_page(0); });
    said_by([] { welkarn_zoo_page(0); });
    EXPECT_EQ(fraction_list(0)->first, 0);
    // A windowed list takes any step: the next window is asked of dozo.
    fill_list(1, {}, 0, 1);
    welkarn_zoo_type = 2;
    for (int k = 0; k < 3; ++k)
        said_by([] { welkarn_zoo_page(1); });
    EXPECT_EQ(fraction_list(1)->first, 27);
    EXPECT_EQ(dozo_target, fraction_list(1));
    EXPECT_EQ(welkarn_zoo_type, 2);
}

TEST_F(WelkarnZoo, DistanceOneClicksSolveAndStepRoundTheList)
{
    fill_list(0, {{3, 1}, {5, 1}, {7, 2}}, 0, 0);
    welkarn_A = 5;
    welkarn_B = 2;
    welkarn_zoo_type = 4;
    welkarn_list_pick(2, 0);
    EXPECT_STREQ(zoo_picker_caption, "2:  5/1");
    EXPECT_EQ(ncomps, 1);  // N(5/1)
    std::string said = said_by([] { welkarn_list_pick(3, 1); });
    EXPECT_EQ(welkarn_Z, 7);
    EXPECT_EQ(welkarn_V, 2);
    EXPECT_EQ(fraction_list(0)->current, 2);
    EXPECT_NE(said.find("Welkarn"), std::string::npos) << said;  // the solver was asked
    // next wraps to the first, prev back to the last.
    said_by([] { welkarn_zoo_step(1); });
    EXPECT_EQ(welkarn_Z, 3);
    EXPECT_EQ(fraction_list(0)->current, 0);
    said_by([] { welkarn_zoo_step(-1); });
    EXPECT_EQ(welkarn_Z, 7);
    EXPECT_EQ(fraction_list(0)->current, 2);
    // An empty list: the complaint; no list at all: nothing.
    fill_list(0, {}, 0, 0);
    EXPECT_EQ(said_by([] { welkarn_zoo_step(1); }), shown("!Absurd size for distance 1 zoo!\n"));
    fraction_list_clear(fraction_list(0));
    EXPECT_EQ(said_by([] { welkarn_zoo_step(1); }), "");
}

}  // namespace

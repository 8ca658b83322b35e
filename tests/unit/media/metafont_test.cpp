// The METAFONT finder: crossings of the xy projection counted twice (once
// per bead), over and under from the heights, one erase line per crossing,
// the relaxation's velocities left alone; and the character forms of `mf`.
#include "media/metafont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "runtime/command_words.h"

namespace {

// Runs the mf command on knots whose crossing counts are known and checks the printed report, the
// .mf file and the global bead data. The over and under rule is tested apart from that, by calling
// mf_edge_crossing on two edges. The commands work on the current link, so start_command_lines and
// a link come before each run. count_of moves on by one character after a match, so overlapping
// matches count too.
int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A torus knot T(p,q) drawn this way crosses itself 3 times for T(2,3), 5 for T(2,5) and 8 for
// T(3,4). Two beads per crossing give 6, 10 and 16.
TEST(MetafontFinder, CountsTwoBeadsPerCrossing)
{
    start_command_lines();
    const struct {
        const char* name;
        std::vector<Vector> beads;
        int crossing_beads;
    } cases[] = {
        {"trefoil of 60 beads", torus_knot_beads(60, 2, 3), 6},
        {"T(2,5) of 100 beads", torus_knot_beads(100, 2, 5), 10},
        {"T(3,4) of 120 beads", torus_knot_beads(120, 3, 4), 16},
        {"circle", circle_beads(20, 5), 0},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_closed_link({c.beads});
        // A recognisable value in each bead, so the loop at the end can tell if the command
        // changed any of them.
        for (int i = 0; i < nbeads; ++i)
            velocities[i] = {1, 2, 3};
        // The crossing count is part of the name, so each case reads back a file of its own.
        std::string font = folder.path(std::string("f") + std::to_string(c.crossing_beads));
        std::string printed =
            printed_by([&] { cmd_mf(0, "A", WORD_TEXT, font.c_str(), "w", 3); });
        EXPECT_EQ(mf_crossing_beads, c.crossing_beads);
        EXPECT_NE(printed.find("Found " + std::to_string(c.crossing_beads) + " crossings."),
                  std::string::npos)
            << printed;
        std::string text = read_file(font + ".mf");
        int crossings = c.crossing_beads / 2;
        EXPECT_EQ(count_of(text, "erasestringdraw ("), crossings);
        // The search text also matches inside "erasestringdraw (", so each crossing counts one
        // erase and two plain draws: 9 for the trefoil.
        EXPECT_EQ(count_of(text, "stringdraw ("), 3 * crossings);
        EXPECT_EQ(count_of(printed, "DRAW:  "), crossings);
        EXPECT_EQ(count_of(text, "endchar;"), 1);
        int moved = 0;
        for (int i = 0; i < nbeads; ++i)
            moved += !(velocities[i].x == 1 && velocities[i].y == 2 && velocities[i].z == 3);
        EXPECT_EQ(moved, 0) << "velocities survive";
    }
}

TEST(MetafontFinder, TheHigherEdgeIsOver)
{
    const struct {
        double z_ab, z_cd;
        // 1 marks the edge that passes over, 2 the one under, and 0 an edge without a crossing.
        int type_ab, type_cd;
        double cd_x;  // where the second edge passes
    } cases[] = {
        {1, 0, 1, 2, 0},       // a-b above
        {-1, 0, 2, 1, 0},      // a-b below
        {1, 0, 0, 0, 3},       // apart in the plane
        {0, 0.5, 2, 1, 0.99},  // near the end of a-b
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cd_x);
        // Beads 0 and 1 span x from -1 to 1, and beads 2 and 3 run along y at cd_x. So 3 misses
        // the first edge, while 0.99 still meets it just before its end.
        make_link({{{{-1, 0, c.z_ab}, {1, 0, c.z_ab}}, 0}, {{{c.cd_x, -1, c.z_cd}, {c.cd_x, 1, c.z_cd}}, 0}});
        // No case expects -1, so a result that is left unset fails.
        int ab = -1, cd = -1;
        mf_edge_crossing(0, 1, 2, 3, ab, cd);
        EXPECT_EQ(ab, c.type_ab);
        EXPECT_EQ(cd, c.type_cd);
    }
}

TEST(MetafontCommand, CharacterFormsAndFiles)
{
    start_command_lines();
    make_closed_link({torus_knot_beads(60, 2, 3)});
    TestFolder folder;
    std::string font = folder.path("font");
    const struct {
        // The first three fields are the command's arguments as they are passed. A text word is
        // put in quotes in the head and an integer stays a bare number, except that the quote
        // character itself appears as its code 34.
        int code;
        const char* word;
        int kind;
        int count;
        const char* head;
    } cases[] = {
        {65, "A", WORD_TEXT, 3, "\nbeginknotchar (\"A\");  \"The letter A\";\n"},
        {65, "65", WORD_INTEGER, 3, "\nbeginknotchar (65);  \"The letter A\";\n"},
        {7, "7", WORD_INTEGER, 3, "\nbeginknotchar (7);  \n"},  // a number is a code
        {0, "7", WORD_TEXT, 3, "\nbeginknotchar (\"7\");  \"The numeral 7\";\n"},
        {0, "\"", WORD_TEXT, 3, "\nbeginknotchar (34);  \n"},
        {0, "!", WORD_TEXT, 3, "\nbeginknotchar (\"!\");  \"The punctuation !\";\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        std::string printed = printed_by(
            [&] { cmd_mf(c.code, c.word, c.kind, font.c_str(), "w", c.count); });
        std::string text = read_file(font + ".mf");
        std::string head = c.head;
        // Every case writes the same file in mode w, so its head must stand at the very start.
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_NE(printed.find("Data written to file `" + font + ".mf' as character ["),
                  std::string::npos);
    }
    // A mode other than w or a; fewer than 7 beads: nothing written.
    std::string refused = printed_by([&] { cmd_mf(0, "B", WORD_TEXT, font.c_str(), "r", 3); });
    EXPECT_NE(refused.find("file mode must be w or a"), std::string::npos) << refused;
    // A graph's beads have no rings: refused, nothing written.
    graph_mode = 1;
    std::string graph = printed_by([&] { cmd_mf(0, "G", WORD_TEXT, (font + "g").c_str(), "w", 3); });
    // The flag is global and would make the commands below refuse as well.
    graph_mode = 0;
    EXPECT_NE(graph.find("Not available in graph mode."), std::string::npos) << graph;
    EXPECT_EQ(read_file(font + "g.mf"), "");
    // One bead short of the minimum: the command says nothing at all.
    make_closed_link({circle_beads(6, 5)});
    std::string none = printed_by([&] { cmd_mf(0, "C", WORD_TEXT, (font + "6").c_str(), "w", 3); });
    EXPECT_EQ(none, "");
    EXPECT_EQ(read_file(font + "6.mf"), "");
}

}  // namespace

// The template files of the basic polyhedra and the sum template, checked
// by the links the calculator's letters make of them: determinants from the
// beads, against the knots of Conway's tables.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/tangle/calculator_start.h"
#include "tests/unit/tangle/link_invariants.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "tangle/calculator.h"
#include "tangle/holders.h"
#include "tangle/tangles.h"
#include "tangle/templates.h"

namespace {

void start_templates()
{
    start_calculator();
    while (tangle_templates)
        tangle_template_free(tangle_templates);
    add_to_read_path(QV_SOURCE_TREE "/resources/basic");
}

LinkInvariants run(const std::string& s)
{
    said_by([&] { tangle_calc_run(s.c_str(), 1); });
    return link_invariants(arena_link());
}

struct Case {
    const char* string;  // as the Conway notation gives it
    const char* knot;
    long long determinant;
    int components;
};

TEST(TangleTemplates, PolyhedraGiveTheKnotsOfConwaysTables)
{
    start_templates();
    const Case cases[] = {
        {"11111111f", "8* = 8_18", 45, 1},
        {"221111b", ".2.2 = 8_17", 37, 1},
        {"220*1111b", ".2.20 = 8_16", 35, 1},
        {"222111b", ".2.2.2 = 9_38", 57, 1},
        {"220*2111b", ".2.20.2 = 9_29", 51, 1},
        {"21*21111b", ".21.2 = 9_33", 61, 1},
        {"21*20*1111b", ".21.20 = 9_32", 59, 1},
        {"111111111g", "9* = 9_40", 75, 1},
        {"212120*1a", "2:2:20 = 9_39", 55, 1},
        {"20*120*120*1a", "20:20:20 = 9_41", 49, 1},
        {"20*1111111f", "8*20 = 9_34", 69, 1},
        {"1111111111h", "10* = 10_123", 121, 1},
        {"111111b", "6** = the Borromean rings", 16, 3},
        {"111111a", "6* = the Borromean rings", 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.string) + " " + c.knot);
        LinkInvariants k = run(c.string);
        EXPECT_EQ(k.determinant, c.determinant);
        EXPECT_EQ(k.components, c.components);
    }
}

// A 1 in every holder gives a reduced alternating diagram: as many crossings
// as vertices, and a determinant no smaller than that count.
TEST(TangleTemplates, OnesGiveAlternatingDiagrams)
{
    start_templates();
    const struct {
        const char* string;
        int vertices;
    } polyhedra[] = {{"111S", 3},          {"111111a", 6},        {"111111b", 6},
                     {"11111111f", 8},     {"111111111g", 9},     {"1111111111h", 10},
                     {"1111111111j", 10},  {"1111111111k", 10},   {"11111111111m", 11}};
    for (const auto& p : polyhedra) {
        SCOPED_TRACE(p.string);
        LinkInvariants k = run(p.string);
        EXPECT_EQ(k.crossings, p.vertices);
        EXPECT_GE(k.determinant, p.vertices);
        EXPECT_EQ(tangle_template_holders(p.string[p.vertices]), p.vertices);
    }
}

// A template file that is missing or has the wrong holders installs
// nothing: the letter falls through to the calculator, and the user's link
// is there again.
TEST(TangleTemplates, ABadTemplateFileLeavesTheUsersLink)
{
    start_templates();
    TestFolder folder;
    folder.write("6sstpolyx.k", read_file(QV_SOURCE_TREE "/resources/basic/stemplate.k"));
    add_to_read_path(folder.path().c_str());
    run("3");
    int user_beads = nbeads;
    ASSERT_GT(user_beads, 0);
    struct Bad {
        const char* suffix;
        const char* said;
    } bad[] = {
        {"x", "file `6sstpolyx.k' loaded, but has wrong number of tangle holders (has 2, "
              "expecting 6)"},
        {"y", "6sstpolyy.k"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.suffix);
        template_name_suffix = b.suffix;
        std::string out = said_by([] {
            for (char c : std::string("111111b"))
                tangle_calc_apply(c);
        });
        EXPECT_NE(out.find(b.said), std::string::npos) << out;
        EXPECT_NE(out.find("unknown tangle operator `b'"), std::string::npos) << out;
        EXPECT_EQ(nbeads, user_beads);
        EXPECT_EQ(ncomps, 1);
        EXPECT_EQ(tangle_template_find('b', 0), nullptr);
        while (tangle_pop())
            ;
    }
    template_name_suffix.clear();
    EXPECT_EQ(tangle_template_file_name('h'), "10stpoly.k");
    template_name_suffix = "x";
    EXPECT_EQ(tangle_template_file_name('h'), "10stpolyx.k");
    EXPECT_EQ(tangle_template_file_name('q'), "");
    template_name_suffix.clear();
}

// N(a/b + c/d) has determinant |ad + bc|: X pushed first, Y on top.
TEST(TangleTemplates, SumTemplateClosesTheSumOfItsTwoTangles)
{
    start_templates();
    said_by([] { tangle_template_install_file('s', "stemplate.k"); });
    ASSERT_NE(tangle_template_s_holder(0), nullptr);
    EXPECT_EQ(nbeads, 0);
    struct Sum {
        const char* string;
        long long determinant;
    } sums[] = {{"11s", 2}, {"31s", 4}, {"32s", 5}, {"(3/2)(1/3)s", 11}, {"(5/2)(3/1)s", 11},
                {"(1/2)(1/3)s", 5}, {"(7/3)(2/5)s", 41}};
    for (const Sum& c : sums) {
        SCOPED_TRACE(c.string);
        EXPECT_EQ(run(c.string).determinant, c.determinant);
    }
    // one box per holder, each counting the beads its tangle brought
    int n = 0;
    const TemplateBox* boxes = template_box_list(&n);
    ASSERT_EQ(n, 2);
    EXPECT_GT(boxes[0].count, 0);
    EXPECT_GT(boxes[1].count, 0);
    EXPECT_GT(boxes[0].radius, 0);
    EXPECT_GT(first_tangle_sphere_radius, 0);
}

}  // namespace

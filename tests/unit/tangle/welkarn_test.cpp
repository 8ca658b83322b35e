// The solver's state and the reaction-path trees: the children files a
// node reads, browsing solutions, the fraction checks, the memo of
// three-dimensional paths, and the determinants of the solver's views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/unit/tangle/link_invariants.h"
#include "tests/unit/tangle/said.h"

#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "tangle/paths.h"
#include "tangle/rational.h"
#include "tangle/templates.h"
#include "tangle/welkarn.h"
#include "tools/welkarn_solver/welkarn_solver.h"
#include "ui/modes.h"

namespace {

// Drives the solver and the reaction-path trees through the globals they share, with no window.
// write_bytes() makes the children files, pairs of raw 4-byte integers with some loose bytes at
// the end if asked, and children_of() turns the tree read from them back into text. Other tests
// set fractions, counts and indices and call one step at a time, so the order of the assignments
// matters. The last test follows the whole path: solve the equations, hand the tangles to the
// tsolver command, load the views and compare their determinants with the knots asked for.
std::string write_bytes(const std::string& name, const std::vector<int>& values, int extra_bytes = 0)
{
    std::string path = testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(values.data(), 4, values.size(), f);
    for (int k = 0; k < extra_bytes; ++k)
        fputc(7, f);
    fclose(f);
    return path;
}

// Keeps the order of the children and writes q as it was read, so 2/5 is not turned into 2/1.
std::vector<std::string> children_of(const ReactionPathNode* node)
{
    std::vector<std::string> out;
    for (int k = 0; k < node->child_count; ++k)
        out.push_back(std::to_string(node->children[k]->p) + "/" + std::to_string(node->children[k]->q));
    return out;
}

}  // namespace

TEST(ReactionPaths, ChildrenFiles)
{
    start_command_lines();
    // 6_3 has six crossings: 9/2 has as many and is dropped, 2/5 counts as
    // the Hopf link (q mod p), 13/5 itself is dropped too.
    std::string pairs = write_bytes("rp_pairs.bin", {3, 2, 9, 2, 1, 1, 2, 5, 13, 5, 7, 3});
    // n counts pairs read, not children kept: of the first three, 9/2 is dropped and two remain.
    // The short file has 5 loose bytes after two pairs, one integer and a piece, which make no
    // third pair.
    struct Case {
        const char* what;
        std::string file;
        int n;
        std::vector<std::string> children;
        const char* message;  // a part of what is said, or ""
    } cases[] = {
        {"all six pairs", pairs, 6, {"3/2", "1/1", "2/5", "7/3"}, ""},
        {"the first three", pairs, 3, {"3/2", "1/1"}, ""},
        {"more than the file holds", pairs, 1000000, {"3/2", "1/1", "2/5", "7/3"}, ""},
        {"a short file keeps its pairs", write_bytes("rp_short.bin", {3, 1, 5, 2}, 5), 4,
         {"3/1", "5/2"}, ""},
        {"none", pairs, 0, {}, ""},
        {"a negative count", pairs, -2, {}, "!negative number (-2) of fractions"},
        {"no file", testing::TempDir() + "rp_missing.bin", 2, {}, "!Can't open temporary file."},
    };
    for (const Case& c : cases) {
        ReactionPathNode* root = reaction_path_new_root(13, 5);
        EXPECT_EQ(root->crossings, 6);
        // Names the node that the pairs are meant for. The reader clears it in every case here,
        // also after a negative count or a missing file, so a failed expansion does not block the
        // next.
        rpath_expanding = root;
        std::string out = said_by([&] { reaction_path_read_children(c.n, c.file.c_str()); });
        EXPECT_EQ(rpath_expanding, nullptr) << c.what;
        EXPECT_EQ(children_of(root), c.children) << c.what;
        if (*c.message) {
            EXPECT_NE(out.find(shown(c.message)), std::string::npos) << c.what << ": " << out;
        }
        for (int k = 0; k < root->child_count; ++k) {
            EXPECT_EQ(root->children[k]->parent, root);
            EXPECT_EQ(root->children[k]->depth, 1);
        }
        // The children follow the root in the creation list.
        int listed = 0;
        for (ReactionPathNode* n = root->next; n; n = n->next)
            ++listed;
        EXPECT_EQ(listed, root->child_count) << c.what;
        reaction_path_free_tree(root);
    }
    // Outside an expansion nothing is read.
    std::string out = said_by([&] { reaction_path_read_children(2, pairs.c_str()); });
    // Each read in the loop has cleared rpath_expanding, so this call has no node to fill.
    EXPECT_NE(out.find(shown("!rpdata outside a reaction path expansion")), std::string::npos);
}

TEST(ReactionPaths, LabelsAndCrossings)
{
    start_command_lines();
    ReactionPathNode* a = reaction_path_new_root(2, 5);
    EXPECT_EQ(a->crossings, 2);  // the Hopf link
    EXPECT_STREQ(a->label, "2/5");
    reaction_path_free_tree(a);
    ReactionPathNode* b = reaction_path_new_root(-7, 3);
    // The sign does not count: 7/3 = 2 + 1/3, and 2 + 3 gives five crossings.
    EXPECT_EQ(b->crossings, 5);
    reaction_path_free_tree(b);
    ReactionPathNode* c = reaction_path_new_root(1, 1);
    EXPECT_EQ(c->crossings, 0);
    // The unknot has no children to find: no request is sent.
    std::string out = said_by([&] { reaction_path_add_children(c); });
    // expanded stays 0 as well, so the node is not marked as if an answer were on its way.
    EXPECT_EQ(c->expanded, 0);
    EXPECT_EQ(out, "");
    reaction_path_free_tree(c);
}

TEST(ReactionPaths, RadialLayout)
{
    start_command_lines();
    ReactionPathNode* root = reaction_path_new_root(13, 5);
    rpath_expanding = root;
    // All three have fewer crossings than the root's six, so none is dropped and the circle is
    // shared by three.
    std::string pairs = write_bytes("rp_layout.bin", {3, 2, 1, 1, 3, 1});
    said_by([&] { reaction_path_read_children(3, pairs.c_str()); });
    ASSERT_EQ(root->child_count, 3);
    rpath_graph_layout_node(root, 0, 0, 0, 2 * M_PI);
    // The first child starts the full circle at angle -pi.
    EXPECT_NEAR(root->children[0]->position.x, -102.2, 1e-9);
    EXPECT_NEAR(root->children[0]->position.y, 0, 1e-9);
    // Each child gets a third of the circle. The second is at -pi/3, about (51.1, -88.5).
    double t = -M_PI + 2 * M_PI / 3;
    EXPECT_NEAR(root->children[1]->position.x, 102.2 * cos(t), 1e-9);
    EXPECT_NEAR(root->children[1]->position.y, 102.2 * sin(t), 1e-9);
    EXPECT_LT(root->box_low.x, root->label_offset.x);
    EXPECT_DOUBLE_EQ(root->box_high.y, 12);
    reaction_path_free_tree(root);
}

TEST(Welkarn, FractionChecksAndBrowsing)
{
    start_command_lines();
    struct Check {
        int a, b, z, v, valid;
    } checks[] = {{2, 4, 3, 1, 0}, {3, 1, 5, 2, 1}, {-3, 1, 5, -2, 1}, {3, 1, 4, 2, 0}, {1, 0, 1, 1, 1}};
    // 2/4 and 4/2 are not reduced and make the pair invalid. Negative numbers are allowed, and so
    // is 1/0, whose greatest common divisor is 1.
    for (const Check& c : checks) {
        welkarn_A = c.a;
        welkarn_B = c.b;
        welkarn_Z = c.z;
        welkarn_V = c.v;
        solution_index = 5;
        welkarn_check_fractions();
        EXPECT_EQ(welkarn_valid, c.valid) << c.a << "/" << c.b << " " << c.z << "/" << c.v;
        EXPECT_EQ(welkarn_solve_flag, c.valid);
        EXPECT_EQ(solution_index, 0);
    }
    // Stepping with no solver on the path keeps the index it stepped to.
    welkarn_A = 1, welkarn_B = 1, welkarn_Z = 3, welkarn_V = 1;
    welkarn_check_fractions();
    solution_count = 3;
    // Set after the check, which puts the index back to 0. With three solutions code 0 steps on
    // from 2 and wraps to 0, and code 1 steps back from 0 and wraps to 2.
    solution_index = 2;
    said_by([] { welkarn_step_solution(0); });
    EXPECT_EQ(solution_index, 0);
    said_by([] { welkarn_step_solution(1); });
    EXPECT_EQ(solution_index, 2);
    said_by([] { welkarn_step_solution(2); });
    said_by([] { welkarn_step_solution(2); });
    said_by([] { welkarn_step_solution(5); });
    // Code 2 raises u1 by one at each call and code 5 lowers u2; neither moves the solution index.
    EXPECT_EQ(welkarn_u1, 2);
    EXPECT_EQ(welkarn_u2, -1);
    // With no solutions there is nothing to wrap around, and the index stays at the 2 it had.
    solution_count = 0;
    said_by([] { welkarn_step_solution(0); });
    EXPECT_EQ(solution_index, 2);
    // Fractions that are not reduced reset the browsing when solved.
    welkarn_B = 3;
    welkarn_A = 6;
    welkarn_check_fractions();
    // Set after the check, so the 0 below has to come from welkarn_solve.
    welkarn_u1 = 4;
    welkarn_solve();
    EXPECT_EQ(welkarn_u1, 0);
    EXPECT_EQ(welkarn_solve_flag, 0);
}

TEST(Welkarn, MemoOfShortestPaths)
{
    start_command_lines();
    int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    rpath_memo_add(3, 1, 5, 1);
    EXPECT_EQ(rpath_memo_count, 0);  // only with graphics
    graphics_enabled = 1;
    rpath_memo_add(3, 1, 5, 1);
    // The same pair again adds no second entry.
    rpath_memo_add(3, 1, 5, 1);
    EXPECT_EQ(rpath_memo_count, 1);
    EXPECT_STREQ(rpath_memos[0].label, "3/1 <> 5/1");
    for (int k = 2; k <= 7; ++k)
        rpath_memo_add(2 * k + 1, 1, 1, 1);
    // The count goes on to 7 though six entries are kept, so it is not the number of valid ones.
    // The pairs are 3/1 <> 5/1 and then 5, 7, 9, 11, 13 and 15 over 1; the rest move down one
    // place when the first is dropped.
    EXPECT_EQ(rpath_memo_count, 7);
    // The seventh distinct pair dropped the first.
    EXPECT_EQ(rpath_memos[0].v[0], 5);
    EXPECT_EQ(rpath_memos[5].v[0], 15);
    EXPECT_STREQ(rpath_memos[5].label, "15/1 <> 1/1");
    graphics_enabled = saved_graphics;
}

TEST(Welkarn, SolutionButtonsFollowTheFreeParameters)
{
    start_command_lines();
    std::string out = said_by([] {
        free_parameter_count = 3;
        set_solution_buttons();
    });
    // Three is refused with a complaint that names the number, while two passes without a word.
    EXPECT_NE(out.find(shown("!Bad value of 3 for num free params.")), std::string::npos) << out;
    out = said_by([] {
        free_parameter_count = 2;
        set_solution_buttons();
    });
    EXPECT_EQ(out, "");
}

TEST(Welkarn, FindNowRefusals)
{
    start_command_lines();
    struct Case {
        int a, b;
        // 6/4 fails both tests and gets the co-prime message, so that check comes first; 4/3 is
        // reduced and fails for its even A.
        const char* message;
    } cases[] = {{6, 4, "!A and B must be co-prime"}, {4, 3, "!A must be odd"}, {0, 0, "!A and B must be co-prime"}};
    for (const Case& c : cases) {
        welkarn_A = c.a;
        welkarn_B = c.b;
        // Starts at 1 so that the 0 must be the function's answer.
        int found = 1;
        std::string out = said_by([&] { found = knot_distance_neighbours(); });
        EXPECT_EQ(found, 0) << c.a << "/" << c.b;
        EXPECT_NE(out.find(shown(c.message)), std::string::npos) << out;
    }
    // The three lists exist afterwards, empty.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(fraction_list(k), nullptr);
}

// The upper views of a solution are N(U + O) and N(R + O), built by the
// template "s" from the strings the solver prints: their determinants are
// those of the two knots of the equations.
TEST(WelkarnViews, UpperViewsHaveTheDeterminantsOfTheEquations)
{
    start_command_lines();
    params.verbose = 0;
    params.tgas = 0;
    add_to_read_path(QV_SOURCE_TREE "/resources/basic");
    add_to_read_path(QV_SOURCE_TREE "/resources/resource");
    said_by([] { welkarn_setup(); });
    // The strings below close each sum with the letter s, so without its template no view could be
    // built.
    ASSERT_NE(tangle_template_find('s', 0), nullptr);
    struct Case {
        Fraction ab, zv, u;
        int flags;
    } cases[] = {
        {{1, 1}, {3, 1}, {0, 1}, 77},  // an unknot to a trefoil, Welkarn-X
        {{1, 1}, {5, 2}, {0, 1}, 77},
        {{3, 1}, {7, 3}, {0, 1}, 77},
        {{3, 1}, {5, 1}, {1, 1}, 8 | 64},  // Welkarn-R, U = 1
    };
    for (const Case& c : cases) {
        WelkarnRequest r;
        r.ab = c.ab;
        r.zv = c.zv;
        r.u = c.u;
        r.flags = c.flags;
        std::vector<WelkarnSolution> s = welkarn_solve_equations(r);
        // Also protects the indices below: size() - 1 of an empty list would wrap round to a huge
        // number.
        ASSERT_FALSE(s.empty()) << c.ab.p << "/" << c.ab.q;
        // In Welkarn-X U is 0/1; the other case brings its own U, 1/1.
        Fraction u = c.flags & welkarn_flag_x ? Fraction{0, 1} : c.u;
        // First, middle and last stand for the whole list; with a single solution all three are
        // index 0.
        for (size_t k : {(size_t)0, s.size() / 2, s.size() - 1}) {
            std::string o = tangle_fraction_text(s[k].o), rt = tangle_fraction_text(s[k].r);
            // Each s takes the two tangles before it, so the line holds two sums: U with O, then R
            // with O. They are read back below as .ul and .ur.
            std::string line = "tsolver eqbox " + tangle_fraction_text(u) + o + "s " + rt + o + "s";
            said_by([&] {
                execute_command_text("tsolver new 1 1 i j");
                execute_command_text(line.c_str());
            });
            std::string what = line + " for N(" + std::to_string(c.ab.p) + "/" + std::to_string(c.ab.q) +
                               ") to N(" + std::to_string(c.zv.p) + "/" + std::to_string(c.zv.q) + ")";
            ASSERT_EQ(memory_load(".ul", 0), 1) << what;
            // N(a/b) has determinant |a|: 1 for the unknot 1/1, 3 for the trefoil 3/1. b does not
            // enter, so 5/2 and 5/1 both ask for 5.
            EXPECT_EQ(link_invariants(arena_link()).determinant, std::llabs(c.ab.p)) << what;
            ASSERT_EQ(memory_load(".ur", 0), 1) << what;
            LinkInvariants product = link_invariants(arena_link());
            EXPECT_EQ(product.determinant, std::llabs(c.zv.p)) << what;
            // N(p/q) is a knot when p is odd and a link of two components when it is even.
            EXPECT_EQ(product.components, c.zv.p % 2 ? 1 : 2) << what;
        }
    }
    // Leaves no idle function set for the tests that follow.
    set_idle_function(0);
}

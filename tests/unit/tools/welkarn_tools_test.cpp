// The solver and the knot-distance constructors: Schubert's classification
// and the closure of a sum, the solutions that turn an unknot into a
// trefoil, the lines each program answers with, the distance-one
// neighbours and their binary file, and the paths built in three dimensions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tangle/paths.h"
#include "tangle/welkarn.h"
#include "tests/support/test_folder.h"
#include "tools/rude_vozodura/rude_vozodura.h"
#include "tools/welkarn_solver/welkarn_solver.h"

namespace {

struct Answer {
    int status;
    std::string out;
};

Answer run(int (*entry)(int, char**, FILE*), std::vector<std::string> words)
{
    words.insert(words.begin(), "QV-cons");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    int status = entry((int)words.size(), argv.data(), out);
    fclose(out);
    Answer a{status, std::string(text, size)};
    free(text);
    return a;
}

std::vector<std::string> solver_words(int a, int b, int z, int v, int index, int flags, int u1 = 0)
{
    std::vector<std::string> w = {"/tmp/base", "0", std::to_string(WELKARN_HANDSHAKE)};
    for (int n : {a, b, z, v, 0, 1, 2, 1, index, u1, 0, flags})
        w.push_back(std::to_string(n));
    return w;
}

std::vector<std::string> rv_words(const std::string& base, int p, int q, int flags,
                                  std::vector<int> extra = {})
{
    std::vector<std::string> w = {base, "0", std::to_string(RUDEVOZODURA_HANDSHAKE),
                                  std::to_string(p), std::to_string(q), "tDistvalues3.dat.gz", "/tmp",
                                  std::to_string(flags)};
    for (int n : extra)
        w.push_back(std::to_string(n));
    return w;
}

bool has_solution(const std::vector<WelkarnSolution>& s, Fraction o, Fraction r)
{
    for (const WelkarnSolution& x : s)
        if (x.o == o && x.r == r)
            return true;
    return false;
}

}  // namespace

TEST(TwoBridge, SchubertAndTheClosureOfASum)
{
    struct Case {
        Fraction a, b;
        bool same;
    } cases[] = {
        {{5, 2}, {5, 3}, true},   // 2 * 3 = 1 mod 5
        {{7, 3}, {7, 5}, true},   // 3 * 5 = 1 mod 7
        {{7, 3}, {7, 4}, false},  // the mirror image
        {{3, 1}, {3, 2}, false},  // the two trefoils
        {{3, 1}, {-3, 2}, true},  // the sign of p carried into q
        {{1, 5}, {1, 0}, true},   // unknots
        {{9, 2}, {7, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_two_bridge(c.a, c.b), c.same) << c.a.p << "/" << c.a.q << " " << c.b.p << "/" << c.b.q;
    // N(1 + 2) is N(3), and N(T + 0) names N(T) in the same convention.
    EXPECT_TRUE(same_two_bridge(closure_of_sum({1, 1}, {2, 1}), closure_of_sum({3, 1}, {0, 1})));
    EXPECT_FALSE(same_two_bridge(closure_of_sum({1, 1}, {-4, 1}), closure_of_sum({3, 1}, {0, 1})));
    // The numerator of the closure is the determinant ad + bc.
    EXPECT_EQ(closure_of_sum({2, 5}, {3, 7}).p, 2 * 7 + 5 * 3);
    struct Norm {
        Fraction in, out;
    } norms[] = {{{5, 3}, {5, 2}}, {{7, 5}, {7, 3}}, {{-7, -3}, {7, 3}}, {{7, -3}, {7, 2}},
                 {{1, 7}, {1, 1}}, {{0, 3}, {0, 1}}, {{12, 5}, {12, 5}}};
    for (const Norm& n : norms)
        EXPECT_EQ(normalise_two_bridge(n.in), n.out) << n.in.p << "/" << n.in.q;
}

TEST(WelkarnSolver, TanglesThatTurnAnUnknotIntoATrefoil)
{
    WelkarnRequest r;
    r.ab = {1, 1};
    r.zv = {3, 1};
    r.flags = welkarn_flag_x | welkarn_flag_unique | welkarn_flag_zero;
    std::vector<WelkarnSolution> s = welkarn_solve_equations(r);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(has_solution(s, {1, 1}, {2, 1}));  // N(1 + 2)
    EXPECT_TRUE(has_solution(s, {-1, 2}, {-1, 1}));
    EXPECT_FALSE(has_solution(s, {1, 2}, {1, 1}));  // its mirror image
    EXPECT_TRUE(has_solution(s, {-1, 1}, {4, 1}));
    EXPECT_FALSE(has_solution(s, {1, 1}, {-4, 1}));  // the other trefoil
    EXPECT_FALSE(has_solution(s, {2, 1}, {1, 1}));   // N(2) is no unknot
    EXPECT_FALSE(has_solution(s, {0, 1}, {3, 1}));   // nor is N(0), the unlink
    for (const WelkarnSolution& x : s) {
        EXPECT_EQ(std::llabs(closure_of_sum(x.o, {0, 1}).p), 1);
        EXPECT_EQ(std::llabs(closure_of_sum(x.o, x.r).p), 3);
        EXPECT_LE(x.o_sum, welkarn_base_limit);
        EXPECT_LE(x.r_sum, welkarn_base_limit);
    }
    // Without the zero option neither tangle is 0; with the free parameter
    // lowered the sums shrink, and more of them come with it raised.
    WelkarnRequest same = r;
    same.ab = {3, 1};
    EXPECT_TRUE(has_solution(welkarn_solve_equations(same), {3, 1}, {0, 1}));
    same.flags &= ~welkarn_flag_zero;
    EXPECT_FALSE(has_solution(welkarn_solve_equations(same), {3, 1}, {0, 1}));
    r.flags &= ~welkarn_flag_zero;
    std::vector<WelkarnSolution> no_zero = welkarn_solve_equations(r);
    r.u1 = -4;
    EXPECT_LT(welkarn_solve_equations(r).size(), no_zero.size());
    r.u1 = 2;
    EXPECT_GT(welkarn_solve_equations(r).size(), no_zero.size());
    // Every expansion counts without the duplicates filter: more solutions.
    r.u1 = 0;
    r.flags &= ~welkarn_flag_unique;
    EXPECT_GT(welkarn_solve_equations(r).size(), no_zero.size());
}

TEST(WelkarnSolver, FixedSecondTangleOfWelkarnR)
{
    WelkarnRequest r;
    r.ab = {1, 1};
    r.zv = {3, 1};
    r.u = {0, 1};
    r.r = {2, 1};
    r.flags = welkarn_flag_fixed_r | welkarn_flag_unique | welkarn_flag_zero;
    std::vector<WelkarnSolution> s = welkarn_solve_equations(r);
    ASSERT_FALSE(s.empty());
    for (const WelkarnSolution& x : s)
        EXPECT_EQ(x.r, (Fraction{2, 1}));
    EXPECT_TRUE(has_solution(s, {1, 1}, {2, 1}));
}

TEST(WelkarnSolver, AnswerLines)
{
    Answer a = run(welkarn_main, solver_words(1, 1, 3, 1, 0, 77));
    EXPECT_EQ(a.status, 0);
    ASSERT_EQ(a.out.rfind("% Quorvane\n", 0), 0u) << a.out;
    EXPECT_NE(a.out.find("\ntsolver new "), std::string::npos);
    EXPECT_NE(a.out.find(" 1 i j\ntsolver title \"Solution 1 of "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\ntsolver eqbox (0/1)("), std::string::npos) << a.out;
    // The index wraps round the solutions.
    WelkarnRequest r;
    r.ab = {1, 1};
    r.zv = {3, 1};
    r.flags = 77;
    size_t n = welkarn_solve_equations(r).size();
    Answer wrapped = run(welkarn_main, solver_words(1, 1, 3, 1, (int)n, 77));
    EXPECT_EQ(wrapped.out, a.out);
    // No solution (only the 0 tangle within a sum of 0): a count of 0 and a
    // title that says so.
    Answer none = run(welkarn_main, solver_words(1, 1, 2, 1, 0, 77, -8));
    EXPECT_NE(none.out.find("tsolver new 0 1 i j\ntsolver title \"No solutions"), std::string::npos)
        << none.out;
    // A wrong handshake or count is refused before the protocol line.
    std::vector<std::string> bad = solver_words(1, 1, 3, 1, 0, 77);
    bad[2] = "12";
    EXPECT_EQ(run(welkarn_main, bad).out.rfind("% Quorvane", 0), std::string::npos);
    bad = solver_words(1, 1, 3, 1, 0, 77);
    bad.pop_back();
    EXPECT_EQ(run(welkarn_main, bad).status, 1);
}

TEST(RudeVozodura, DistanceOneNeighbours)
{
    struct Case {
        Fraction knot;
        std::vector<Fraction> children;
    } cases[] = {
        {{3, 1}, {{1, 1}}},
        {{5, 2}, {{1, 1}}},          // the figure eight unknots both ways
        {{7, 3}, {{1, 1}, {3, 1}}},  // 5_2
        {{7, 2}, {{3, 2}, {1, 1}}},  // its mirror, down to the other trefoil
        {{5, 1}, {{3, 1}}},
        {{2, 1}, {{0, 1}}},  // the Hopf link unlinks
        {{1, 1}, {}},
        {{13, 5}, {{3, 2}, {1, 1}, {3, 1}}},  // 6_3 = [2, 1, 1, 2]: both trefoils
    };
    for (const Case& c : cases) {
        std::vector<Fraction> got = distance_one_neighbours(c.knot);
        ASSERT_EQ(got.size(), c.children.size()) << c.knot.p << "/" << c.knot.q;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k], c.children[k]) << c.knot.p << "/" << c.knot.q << " child " << k;
    }
}

TEST(RudeVozodura, FilesAndLines)
{
    TestFolder folder;
    std::string base = folder.path() + "/QVbase";
    Answer list = run(rude_vozodura_main, rv_words(base, 7, 3, 4));
    ASSERT_EQ(list.out, "% Quorvane\ntsolver distances \"" + base + "-rv.frac\" 2\n");
    std::ifstream in(base + "-rv.frac", std::ios::binary);
    int32_t pairs[4];
    in.read(reinterpret_cast<char*>(pairs), sizeof pairs);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 1);
    EXPECT_EQ(pairs[2], 3);
    EXPECT_EQ(pairs[3], 1);
    in.close();
    // Children of a node: only below the bound given.
    Answer children = run(rude_vozodura_main, rv_words(base, 7, 3, 5, {3}));
    EXPECT_EQ(children.out, "% Quorvane\ntsolver rpdata - - 1 \"" + base + "-rv.frac\"\n");
    // Paths in three dimensions: down to the unknot, the neighbourhood, and
    // the shortest path with its memo.
    Answer down = run(rude_vozodura_main, rv_words(base, 5, 1, 8 | 4));
    EXPECT_EQ(down.out, "% Quorvane\ntangle (5/1)\nsave __3drp_0.k\ntangle (3/1)\nsave __3drp_1.k\n"
                        "tangle (1/1)\nsave __3drp_2.k\nload __3drp_0.k\n");
    Answer near = run(rude_vozodura_main, rv_words(base, 7, 3, 8 | 16));
    EXPECT_EQ(near.out, "% Quorvane\ntangle (7/3)\nsave __3drp_0.k\ntangle (1/1)\nsave __3drp_1.k\n"
                        "tangle (3/1)\nsave __3drp_2.k\nload __3drp_0.k\n");
    Answer shortest = run(rude_vozodura_main, rv_words(base, 3, 1, 8 | 32, {5, 1, 0}));
    EXPECT_EQ(shortest.out, "% Quorvane\ntsolver action memo 3 1 5 1\ntangle (3/1)\nsave __3drp_0.k\n"
                            "tangle (5/1)\nsave __3drp_1.k\nload __3drp_0.k\n");
    Answer unknot = run(rude_vozodura_main, rv_words(base, 7, 3, 8 | 32 | 64, {0}));
    EXPECT_NE(unknot.out.find("tsolver action memo 7 3 1 1\n"), std::string::npos) << unknot.out;
    EXPECT_NE(unknot.out.find("tangle (1/1)\nsave __3drp_1.k\n"), std::string::npos) << unknot.out;
    // Refusals come before the protocol line.
    std::vector<std::string> bad = rv_words(base, 7, 3, 4);
    bad[2] = "1";
    EXPECT_EQ(run(rude_vozodura_main, bad).status, 1);
    EXPECT_EQ(run(rude_vozodura_main, rv_words(base, 0, 0, 4)).status, 1);
}

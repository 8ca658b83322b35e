// The tangle calculator checked by what its links are: determinants,
// components, crossings and linking numbers computed here from the beads,
// against the arithmetic of rational tangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/unit/tangle/said.h"
#include "tests/unit/tangle/calculator_start.h"
#include "tests/unit/tangle/link_invariants.h"

#include "knot/arena.h"
#include "knot/load_save.h"
#include "runtime/parameters.h"
#include "tangle/calculator.h"
#include "tangle/rational.h"
#include "tangle/tangles.h"

namespace {

// Runs calculator strings and measures what they leave in the arena: determinant, components,
// crossings and linking number, taken from the beads rather than from the calculator's own report.
// Closed links mostly go through run(), which executes a string with its output captured and then
// measures the arena. The stack tests leave tangles behind with a trailing comma and look at
// ntangles, the two stack ends and the messages. Arena, stack, sense, padding and the size limits
// are globals, so each test begins with start_calculator(), and a test that lowers a limit puts it
// back.
LinkInvariants run(const std::string& s)
{
    said_by([&] { tangle_calc_run(s.c_str(), 1); });
    return link_invariants(arena_link());
}

// Keeps the parentheses, so operators can be appended directly: fraction(5, 2) + "1#N" is
// "(5/2)1#N".
std::string fraction(int p, int q)
{
    return "(" + std::to_string(p) + "/" + std::to_string(q) + ")";
}

// Without a closing operator p/q is closed as N(p/q), whose determinant is |p|, while D gives |q|.
// Adding the tangle 1 gives (p+q)/q, hence |p+q|. For 5/2 the three values are 5, 2 and 7.
TEST(TangleCalculator, RationalClosuresHaveTheDeterminantsOfTheirFractions)
{
    start_calculator();
    // The closure's arcs pass over the tangle, and over its lower strands
    // too when the last term's tangle is much lower than the rest: the
    // tangle alone has the crossing number, its closure may have more.
    struct Case {
        int p, q;
        bool reduced;  // the closed picture has no more crossings
    } cases[] = {{1, 1, true},  {2, 1, true},  {3, 1, true},   {5, 2, true},    {7, 3, true},
                 {7, 2, true},  {8, 3, true},  {10, 3, true},  {12, 5, true},   {13, 5, true},
                 {25, 7, true}, {-5, 2, true}, {2, 5, true},   {17, 12, false}, {144, 89, false},
                 {29, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fraction(c.p, c.q));
        LinkInvariants n = run(fraction(c.p, c.q));
        EXPECT_EQ(n.determinant, std::abs(c.p));
        // With p and q coprime, as in every row, an odd p gives a knot and an even p two
        // components. The test also holds for -5, because -5 % 2 is -1 and so counts as true.
        EXPECT_EQ(n.components, c.p % 2 ? 1 : 2);
        // Crossings are compared only for fractions above 1, which leaves out 1/1, -5/2 and 2/5.
        if (0 < c.q && c.q < c.p) {
            if (c.reduced) {
                EXPECT_EQ(n.crossings, Nxings(c.p, c.q));
            } else {
                EXPECT_GT(n.crossings, Nxings(c.p, c.q));
            }
            // The final dot installs the tangle open, without closing arcs. Its crossings must
            // then equal Nxings even for rows such as 17/12, whose closed picture has more.
            run(fraction(c.p, c.q) + ".");
            EXPECT_EQ(link_invariants(arena_link(), arena_open()).crossings, Nxings(c.p, c.q));
        }
        LinkInvariants d = run(fraction(c.p, c.q) + "D");
        EXPECT_EQ(d.determinant, std::abs(c.q));
        LinkInvariants plus_one = run(fraction(c.p, c.q) + "1#N");
        EXPECT_EQ(plus_one.determinant, std::abs(c.p + c.q));
    }
}

// Strings of one fraction give one link, as Conway's theorem says.
TEST(TangleCalculator, EqualFractionsGiveEqualLinks)
{
    start_calculator();
    // Read as continued fractions, 11*2* is 2 + 1/(1 + 1/1) = 5/2 and 22* is 2 + 1/2 = 5/2.
    for (const char* s : {"11*2*", "22*", "2+@4#", "(5/2)"}) {
        SCOPED_TRACE(s);
        std::string t = s;
        // Determinant 5 alone would also fit 5/1 or 5/3. The D closure pins |q| to 2, and the sum
        // with 1 settles the sign: 5/2 gives 7, where -5/2 would give 3.
        EXPECT_EQ(run(t).determinant, 5);
        EXPECT_EQ(run(t + "D").determinant, 2);
        EXPECT_EQ(run(t + "1#N").determinant, 7);
    }
}

TEST(TangleCalculator, MontesinosSums)
{
    // The determinant of a closed sum is the product of the denominators times the absolute value
    // of the sum. Here that is 18 * 7/6 = 21, and with -1 added 18 * 1/6 = 3. The string 30*
    // stands for 0 + 1/3.
    start_calculator();
    // 1/3 + 1/3 + 1/2, and with -1 added.
    EXPECT_EQ(run("30*30*#20*#").determinant, 21);
    EXPECT_EQ(run("30*30*#20*#(-1)#").determinant, 3);
    EXPECT_EQ(run("30*30*#20*#").components, 1);
}

TEST(TangleCalculator, SenseAndMirrorsFlipTheLinkingNumber)
{
    start_calculator();
    struct Case {
        const char* s;
        int components, linking;
    } cases[] = {{"2", 2, 0}, {"4", 2, 0}, {"(-4)", 2, 0}, {"4Z", 2, 0}};
    int math[4];
    for (int k = 0; k < 4; ++k) {
        LinkInvariants v = run(cases[k].s);
        EXPECT_EQ(v.components, cases[k].components) << cases[k].s;
        math[k] = v.linking01;
    }
    // Every crossing of these closed twists lies between the two components and they share one
    // sign, so the linking number is half the crossings in size: 1 for "2" and 2 for "4". Its sign
    // depends on how the strands are directed, so signs are only compared between runs.
    EXPECT_EQ(std::abs(math[0]), 1);
    EXPECT_EQ(std::abs(math[1]), 2);
    EXPECT_EQ(math[2], -math[1]);
    EXPECT_EQ(math[3], math[2]);  // (-3) and 3Z give the same crossings
    // The other sense must build the same strings with mirrored crossings, which negates each
    // linking number. It is set back to 1 afterwards.
    tangle_sense = 2;
    EXPECT_EQ(run("2").linking01, -math[0]);
    EXPECT_EQ(run("4").linking01, -math[1]);
    tangle_sense = 1;
}

TEST(TangleCalculator, OpenAndClosedInstallations)
{
    start_calculator();
    // Here components counts strands and loops together, and closed counts only the loops. Closing
    // adds four beads: "3." has 20 and "3" has 24, "0." has 8 and "0" has 12. In "ii#." the sum
    // leaves a ring between two open strands, hence three components with one closed.
    struct Case {
        const char* s;
        int components, closed, beads;
    } cases[] = {
        {"3", 1, 1, 24},   {"3.", 2, 0, 20}, {"0", 2, 2, 12}, {"i", 1, 1, 12},
        {"0.", 2, 0, 8},   {"ii#.", 3, 1, 16}, {"_", 2, 2, 12}, {"(0/1)", 2, 2, 12},
        {"(1/0)", 1, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        run(c.s);
        EXPECT_EQ(ncomps, c.components);
        int closed = 0;
        for (int k = 0; k < ncomps; ++k)
            closed += comps[k].closed;
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(nbeads, c.beads);
        // Installing takes the tangle off the stack, so each row starts from an empty one.
        EXPECT_EQ(ntangles, 0);
    }
    // A trailing comma leaves the tangle on the stack instead of installing it. The 20 beads match
    // the open row "3.", so no closing arcs were added.
    said_by([] { tangle_calc_run("3,", 1); });
    EXPECT_EQ(ntangles, 1);
    EXPECT_EQ(tangle_bead_count(tangle_stack_top), 20);
    tangle_pop();
}

TEST(TangleCalculator, DuplicationCopiesClosedLoops)
{
    start_calculator();
    said_by([] { tangle_calc_run("ii#,", 1); });
    ASSERT_EQ(ntangles, 1);
    int size = tangle_bead_count(tangle_stack_top);
    // One of the two equal tangles is installed and the other stays, so the count is 1 again.
    said_by([] { tangle_calc_run("!.", 1); });
    EXPECT_EQ(ntangles, 1);
    // Each component becomes one number, its bead count plus 1000 if it is closed, so a ring and a
    // strand of equal length still differ.
    std::vector<int> lengths;
    for (int k = 0; k < ncomps; ++k)
        lengths.push_back(comps[k].last - comps[k].first + 1 + 1000 * comps[k].closed);
    EXPECT_EQ(nbeads, size);
    // Installs the tangle that was left, which empties the stack.
    said_by([] { tangle_calc_run(".", 1); });
    std::vector<int> original;
    for (int k = 0; k < ncomps; ++k)
        original.push_back(comps[k].last - comps[k].first + 1 + 1000 * comps[k].closed);
    // Sorting makes the comparison independent of the order in which the two installations number
    // their components.
    std::sort(lengths.begin(), lengths.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(lengths, original);
    EXPECT_EQ(ntangles, 0);
}

TEST(TangleCalculator, CombineStackIsTheChainOfProducts)
{
    start_calculator();
    // In these rows the operator o combines the whole stack from the bottom. The first two tangles
    // are summed when there are two or four and multiplied when there are three or five; each
    // later tangle is multiplied on.
    struct Case {
        const char* stack;
        const char* chain;
    } cases[] = {{"23o", "23#"}, {"123o", "12*3*"}, {"1234o", "12#3*4*"}, {"12345o", "12*3*4*5*"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        run(c.stack);
        // The first link has to be kept before the second run replaces the arena.
        std::vector<Polygon> a = arena_link();
        run(c.chain);
        std::vector<Polygon> b = arena_link();
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            // Sizes are asserted first because the loop below indexes both polygons. Comparing x
            // and y bead by bead asks for the same picture, not merely the same knot.
            ASSERT_EQ(a[k].size(), b[k].size());
            for (size_t j = 0; j < a[k].size(); ++j) {
                EXPECT_NEAR(a[k][j].x, b[k][j].x, 1e-12);
                EXPECT_NEAR(a[k][j].y, b[k][j].y, 1e-12);
            }
        }
    }
}

TEST(TangleStack, PopRotateExchange)
{
    start_calculator();
    // tangle_pop() returns how many tangles are left, and 0 on an empty stack too. That is why
    // start_calculator() can loop on it until the stack is empty.
    EXPECT_EQ(tangle_pop(), 0);
    EXPECT_EQ(tangle_stack_top, nullptr);
    said_by([] { tangle_calc_run("0i,", 1); });
    int bottom = tangle_stack_bottom->number, top = tangle_stack_top->number;
    // With two tangles, rotating either way is an exchange. The swap at the end of the loop
    // renames top and bottom to match the new state.
    for (int c : {'<', '>'}) {
        tangle_stack_rotate(c);
        EXPECT_EQ(tangle_stack_top->number, bottom);
        EXPECT_EQ(tangle_stack_bottom->number, top);
        std::swap(top, bottom);
    }
    tangle_stack_exchange();
    EXPECT_EQ(tangle_stack_top->number, bottom);
    EXPECT_EQ(tangle_stack_bottom->number, top);
    said_by([] { tangle_calc_run("1,", 1); });
    int third = tangle_stack_top->number;
    // Three tangles tell the directions apart: '>' sends the top to the bottom, where it must end
    // the list with a null next, and '<' brings it back.
    tangle_stack_rotate('>');
    EXPECT_EQ(tangle_stack_bottom->number, third);
    EXPECT_EQ(tangle_stack_bottom->next, nullptr);
    tangle_stack_rotate('<');
    EXPECT_EQ(tangle_stack_top->number, third);
    EXPECT_EQ(tangle_pop(), 2);
    EXPECT_EQ(tangle_pop(), 1);
    EXPECT_EQ(tangle_pop(), 0);
    EXPECT_EQ(tangle_stack_top, nullptr);
    EXPECT_EQ(tangle_stack_bottom, nullptr);
    // Popping must also give the beads back to the stack's running total.
    EXPECT_EQ(tangle_stack_beads, 0);
}

TEST(TangleStack, InstallationRefusesTooManyBeadsAndKeepsTheStack)
{
    start_calculator();
    // A twist of n has 6n + 2 beads here: 8 for 1, 20 for 3, and so 1802 for 300.
    said_by([] { tangle_calc_run("(300),", 1); });
    said_by([] { tangle_calc_run("(300),", 1); });
    ASSERT_EQ(ntangles, 2);
    int saved = maxbeads;
    // The sum is built although its 2 * 1802 = 3604 beads exceed this limit. Installing it under
    // the lower limit below is refused, and the tangle stays on the stack.
    maxbeads = 3000;
    std::string out = said_by([] { tangle_calc_run("#,", 1); });
    EXPECT_EQ(ntangles, 1);
    maxbeads = 2000;
    out = said_by([] { tangle_calc_run(".", 1); });
    EXPECT_NE(out.find(shown("!too many beads (3604) in tangle")), std::string::npos) << out;
    EXPECT_EQ(ntangles, 1);
    // The reported 6006 is the 3604 beads already on the stack plus 6 * 400 + 2 = 2402 for the new
    // tangle. The refused tangle must not remain, so the count stays 1.
    out = said_by([] { tangle_calc_run("(400),", 1); });
    EXPECT_NE(out.find(shown("!too many beads (6006) in tangle")), std::string::npos) << out;
    EXPECT_EQ(ntangles, 1);
    maxbeads = saved;
    tangle_pop();
}

TEST(TangleStack, SavedLinkKeepsItsDeterminant)
{
    start_calculator();
    run("(13/5)");
    std::string file = testing::TempDir() + "tangle_13_5.k";
    ASSERT_EQ(save_link(file.c_str(), 1), 1);
    // Measured on the file read back and not on the arena, so the saved positions must preserve
    // the crossings.
    LinkInvariants v = link_invariants(saved_link(file));
    EXPECT_EQ(v.determinant, 13);
    EXPECT_EQ(v.components, 1);
}


// Each row of the shipped fraction tables names a catalogue knot whose
// determinant is |p|, and with as many components as N(p/q) has.
TEST(ConwayFractionTables, RowsMatchTheirCatalogueKnots)
{
    start_calculator();
    for (const char* table : {"ConwayFractions.txt", "ConwayFractionsLinks.txt"}) {
        std::ifstream in(std::string(QV_SOURCE_TREE) + "/resources/resource/" + table);
        ASSERT_TRUE(in) << table;
        // The table opens with its own row count. Reading stops at the first row that does not
        // parse, so a damaged or cut table shows up as a mismatch at the end.
        int count = 0;
        in >> count;
        int rows = 0;
        std::string name;
        int p, q;
        while (in >> name >> p >> q) {
            SCOPED_TRACE(name);
            rows++;
            // The catalogue file is named by the part before the mark. Without a mark
            // find_first_of gives npos and substr keeps the whole name.
            std::string file = name.substr(0, name.find_first_of("^*"));
            std::vector<Polygon> link = saved_link(std::string(QV_BUILD_HOME) + "/basic/" + file);
            ASSERT_FALSE(link.empty());
            LinkInvariants v = link_invariants(link);
            EXPECT_EQ(v.determinant, std::abs(p));
            EXPECT_EQ(v.components, p % 2 ? 1 : 2);
            EXPECT_EQ(run(fraction(p, q)).determinant, std::abs(p));
            // The mark "^" says the catalogue holds the mirror of N(p/q).
            // Links are compared in both relative orientations.
            Laurent calc = normalised_bracket(arena_link());
            std::vector<Laurent> catalogue = {normalised_bracket(link)};
            // The normalised bracket depends on the relative direction of two components.
            // Reversing one of them gives the only other case, since reversing both changes
            // nothing.
            if (link.size() == 2) {
                std::reverse(link[1].begin(), link[1].end());
                catalogue.push_back(normalised_bracket(link));
            }
            bool same = false, mirror = false;
            for (const Laurent& f : catalogue) {
                same = same || f == calc;
                mirror = mirror || f == mirrored(calc);
            }
            bool marked = name.find_first_of("^*") != std::string::npos;
            EXPECT_TRUE(same || mirror);
            // A link equal to its own mirror sets both flags and must carry no mark, so the mark
            // is expected only when the mirror alone matches.
            EXPECT_EQ(marked, mirror && !same) << (mirror && !same ? "mirror" : "same");
        }
        EXPECT_EQ(rows, count) << table;
    }
}


TEST(TangleStack, InstallationRefusals)
{
    start_calculator();
    struct Case {
        const char* setup;
        int n;
        const char* complaint;
    } cases[] = {
        {"", 1, "!no tangles on tangle stack\n"},
        {"0,", 2, "!too few tangles to perform operation"},
    };
    for (const Case& c : cases) {
        // What a setup pushes is kept: the "0" of the second row is the one tangle that the checks
        // after this loop work on.
        said_by([&] { tangle_calc_run(c.setup, 1); });
        int before = ntangles;
        std::string out = said_by([&] { EXPECT_EQ(tangle_install(c.n), 0); });
        EXPECT_NE(out.find(shown(c.complaint)), std::string::npos) << out;
        EXPECT_EQ(ntangles, before);
    }
    // Asking for three tangles when one is on the stack makes the walk run off its end.
    std::string out = said_by([] { EXPECT_EQ(mark_beads_in_tangles(tangle_stack_top, 3), 0); });
    EXPECT_NE(out.find(shown("!mark_beads_in_tangles (): null TanglePtr")), std::string::npos);
    // With the marks cleared, the search finds nothing in the one tangle and has to go past it.
    for (TangleBead* b = tangle_stack_top->head; b; b = b->next)
        b->mark = 0;
    out = said_by([] { EXPECT_EQ(find_first_marked_bead_in_tangles(tangle_stack_top, 3), nullptr); });
    EXPECT_NE(out.find(shown("!find_first_marked_bead_in_tangles (): null TanglePtr")), std::string::npos);
    // More strands than the component table holds.
    int saved = maxcomps;
    maxcomps = 2;
    // The tangle 0 has two strands, and a limit of 2 already refuses it, so the count must stay
    // below maxcomps.
    out = said_by([] { EXPECT_EQ(tangle_install(1), 0); });
    maxcomps = saved;
    EXPECT_NE(out.find(shown("!too many strands (2) in tangle")), std::string::npos) << out;
    EXPECT_EQ(ntangles, 1);
    tangle_pop();
}

// A bead linked to nothing is reported and left out; the rest installs.
TEST(TangleStack, LoneBeadsAreSkipped)
{
    start_calculator();
    said_by([] { tangle_calc_run("1,", 1); });
    // Adds a bead to the tangle without linking it to a neighbour.
    TangleBead* lone = tangle_bead_at(tangle_stack_top, 5, 5, 0);
    EXPECT_EQ(said_by([&] { EXPECT_EQ(find_strand_end(lone), nullptr); }),
              shown("!Bead has no neighbours!") + "\n");
    std::string out = said_by([] { EXPECT_EQ(tangle_install(1), 1); });
    EXPECT_NE(out.find(shown("!Bead has no neighbours!")), std::string::npos);
    // Eight beads and two strands are the tangle 1 by itself; counting the lone bead would give
    // nine.
    EXPECT_EQ(nbeads, 8);
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(ntangles, 0);
}

TEST(TangleStack, StrandEnds)
{
    start_calculator();
    said_by([] { tangle_calc_run("ii#,", 1); });
    Tangle* t = tangle_stack_top;
    // From an end, from inside a strand, and on the ring.
    EXPECT_EQ(find_strand_end(t->end_nw), t->end_nw);
    // Steps one bead inward from an end. The walk may leave by either end of the eastern strand,
    // so both are accepted.
    TangleBead* inner = t->end_ne->neighbour1;
    TangleBead* end = find_strand_end(inner);
    EXPECT_TRUE(end == t->end_ne || end == t->end_se);
    // A bead with two neighbours that gets itself back lies on a ring, because from inside an open
    // strand the walk ends at an end bead.
    for (TangleBead* b = t->head; b; b = b->next)
        if (b->neighbour1 && b->neighbour2 && find_strand_end(b) == b) {
            EXPECT_NE(b, t->end_nw);
            tangle_pop();
            return;
        }
    ADD_FAILURE() << "no ring found";
}


TEST(TangleCalculator, PaddingAndFractionsOfOtherModules)
{
    start_calculator();
    auto beads_of = [](const char* s) {
        said_by([&] { tangle_calc_run(s, 1); });
        int n = tangle_bead_count(tangle_stack_top);
        tangle_pop();
        return n;
    };
    int plain = beads_of("22*1#,");
    tangle_padding = 1;
    EXPECT_EQ(beads_of("22*1#,"), plain + 4);  // both sums pad their lower right side
    // Two tangles of 8 beads make 16 with nothing added.
    EXPECT_EQ(beads_of("11#,"), 16);  // equal heights: nothing to pad
    tangle_padding = 0;

    params.verbose = 2;
    // tangle_make_fraction() is called directly and not through tangle_calc_run(), so the
    // parameters are loaded by hand after verbose is raised.
    std::string out = said_by([] {
        tangle_calc_load_parameters();
        tangle_make_fraction(5, -2);
    });
    params.verbose = 0;
    // The sign moves from the denominator to the numerator. The string builds 5/2 as 11*2* and
    // negates it with z.
    EXPECT_EQ(out, "(-5/2) --> 11*2*z\n");
    ASSERT_EQ(ntangles, 1);
    said_by([] { tangle_calc_run("N", 1); });
    EXPECT_EQ(link_invariants(arena_link()).determinant, 5);
    // 0/0 is no tangle, and nothing may be left on the stack.
    out = said_by([] { tangle_make_fraction(0, 0); });
    EXPECT_EQ(ntangles, 0);
    tangle_make_integer(-4);
    said_by([] { tangle_calc_run("N", 1); });
    LinkInvariants v = link_invariants(arena_link());
    EXPECT_EQ(v.determinant, 4);
    EXPECT_EQ(v.components, 2);
}


// The bracket's normalisation holds across diagrams: the unknot with one
// crossing gives 1, the trefoil's two pictures agree, and the mirror flips.
TEST(TestSideInvariants, NormalisedBracket)
{
    start_calculator();
    auto f = [](const char* s) {
        said_by([&] { tangle_calc_run(s, 1); });
        return normalised_bracket(arena_link());
    };
    // The constant 1 is exponent 0 with coefficient 1. The single crossings of "1" and "(-1)" have
    // opposite signs, so the normalisation has to cancel both.
    EXPECT_EQ(f("1"), (Laurent{{0, 1}}));
    EXPECT_EQ(f("(-1)"), (Laurent{{0, 1}}));
    EXPECT_EQ(f("i"), (Laurent{{0, 1}}));
    Laurent trefoil = f("3");
    EXPECT_EQ(f("21#"), trefoil);
    EXPECT_EQ(f("(3/1)"), trefoil);
    EXPECT_EQ(f("3Z"), mirrored(trefoil));
    // The trefoil differs from its mirror, which shows that the bracket sees handedness. The
    // figure eight equals its mirror and must give a symmetric polynomial.
    EXPECT_NE(trefoil, mirrored(trefoil));
    Laurent figure_eight = f("22*");
    EXPECT_EQ(figure_eight, mirrored(figure_eight));
}

}  // namespace

// Conway's notation: the calculator strings it becomes, its complaints and
// the parser's limit, and the links it builds checked against the
// catalogue by invariants computed here from the beads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/unit/tangle/calculator_start.h"
#include "tests/unit/tangle/link_invariants.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/load_save.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "tangle/calculator.h"
#include "tangle/conway.h"
#include "tangle/tangles.h"

namespace {

// The string, or "NULL"; what the conversion printed in `said`.
std::string converted(const std::string& text, std::string* said = nullptr)
{
    std::string result = "NULL";
    std::string out = said_by([&] {
        // The caller owns the returned string, so it is copied and freed here. On a refusal the
        // pointer is null, result keeps "NULL", and free() does nothing.
        char* s = conway_to_tcalc(text.c_str());
        if (s)
            result = s;
        free(s);
    });
    if (said)
        *said = out;
    return result;
}

// Wraps a single 1 in depth pairs of parentheses: nested(2) is "((1))".
std::string nested(int depth)
{
    return std::string(depth, '(') + "1" + std::string(depth, ')');
}

}  // namespace

// Checks the table row by row and then the lookup from a letter back to name and vertex count,
// which must agree with it.
TEST(ConwayNotation, PolyhedraTable)
{
    init_polyhedra_table();
    init_polyhedra_table();  // filled once
    struct Case {
        const char* name;
        char letter;
        int vertices;
    } cases[] = {{"1*", ' ', 1},    {"3*", 'S', 3},   {"6*", 'a', 6},    {"6**", 'b', 6},
                 {"6***", 'c', 6},  {"8*", 'f', 8},   {"9*", 'g', 9},    {"10*", 'h', 10},
                 {"10**", 'j', 10}, {"10***", 'k', 10}, {"11*", 'm', 11}};
    ASSERT_EQ(std::size(cases), (size_t)BASIC_POLYHEDRA);
    for (int i = 0; i < BASIC_POLYHEDRA; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_STREQ(basic_polyhedra[i].name, cases[i].name);
        EXPECT_EQ(basic_polyhedra[i].letter, cases[i].letter);
        EXPECT_EQ(basic_polyhedra[i].vertices, cases[i].vertices);
        // The blank of 1* is no operator letter. Looking it up gives 0, as the loop at the end
        // checks.
        if (cases[i].letter == ' ')
            continue;
        // The longest name looked up, "10***", takes six bytes with its terminator.
        char buffer[8] = "";
        EXPECT_EQ(polyhedron_for_letter(buffer, cases[i].letter), cases[i].vertices);
        EXPECT_STREQ(buffer, cases[i].name);
        // A null buffer asks for the vertex count alone.
        EXPECT_EQ(polyhedron_for_letter(nullptr, cases[i].letter), cases[i].vertices);
    }
    // None of these names a polyhedron: the blank, the closures N and D, an unused letter, a digit
    // and the terminator all give 0.
    for (int letter : {' ', 'N', 'D', 'x', '1', '\0'})
        EXPECT_EQ(polyhedron_for_letter(nullptr, letter), 0) << letter;
}

TEST(ConwayNotation, CalculatorStrings)
{
    // Terms side by side become a product, so 32 gives 32*, while a comma rotates both terms with
    // r and sums them, so 3,2 gives 3r2r#. A polyhedron lists its vertices first and its letter
    // last, with unfilled vertices set to 1: 6*2.3 gives 2, 3 and four 1s before the a.
    struct Case {
        const char* notation;
        const char* string;
    } cases[] = {
        // The worked examples.
        {"3", "3"},
        {"32", "32*"},
        {"3,2", "3r2r#"},
        {"(3,2)(2,1)", "3r2r#2r1r#*"},
        {"[3,2]2", "3r2r#2*"},
        {"6*2.3", "231111a"},
        {"3:2", "312111a"},
        {".3", "311111b"},
        {"8*", "11111111f"},
        {"3*2", "211S"},
        {"6***", "111111c"},
        // Rational knots: products of the terms.
        {"2112", "21*1*2*"},
        {"22", "22*"},
        // Precedence: '.' < ',' < postfix < '*'; all left-associative.
        {"3,2*2", "3r22*r#"},
        {"(3)*2+", "32*+"},
        {"3,2+", "3r2+r#"},
        {"6*3.2,2", "32r2r#1111a"},
        {"2+*3", "2+3*"},
        {"(1)*2*3", "12*3*"},
        {"1*2*3", "23*"},  // 1* in front
        // A sum chain stays flat; parentheses keep a sum whole.
        {"3,3,2", "3r3r#2r#"},
        {"3,3,2-", "3r3r#2-r#"},
        {"(3,2),1", "3r2r#r1r#"},
        {"3,(2,1)", "3r2r1r#r#"},
        {"i*3", "i3*"},
        {"A2", "A2*"},
        // Separators: ':' is two dots with a 1 between; empty vertices filled.
        {"3..2", "312111a"},
        {"3::2", "311121a"},
        {"3.2.1.1.1.1", "321111a"},
        {"9*3", "311111111g"},
        {"10**", "1111111111j"},
        {"1*3", "3"},
        {"1*", "1"},
        {"11*2.2", "22111111111m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(converted(c.notation), c.string) << c.notation;
}

// A refusal returns null and prints one line. The whole output is compared, so a second message
// would fail the row too.
TEST(ConwayNotation, RefusalsSayWhy)
{
    struct Case {
        const char* notation;
        const char* said;
    } cases[] = {
        {"4*", "conway: Unknown polyhedron.\n"},
        {"7**", "conway: Unknown polyhedron.\n"},
        {"123456789012*", "conway: Unknown polyhedron.\n"},
        {"*3", "conway: Invalid polyhedron specification\n"},
        {"3.2.1.1.1.1.1", "conway: Too many dots for indicated polyhedron type\n"},
        {"3*2.2.2.2", "conway: Too many dots for indicated polyhedron type\n"},
        {"2 1", "conway: parse error\n"},
        {"9*.", "conway: parse error\n"},
        {"3i", "conway: parse error\n"},
        {"i3", "conway: parse error\n"},
        {"3#2", "conway: parse error\n"},
        {"3D", "conway: parse error\n"},  // a closure, not a tangle
        {"(3,2", "conway: parse error\n"},
        {"3,2)", "conway: parse error\n"},
        {"3,,2", "conway: parse error\n"},
        {"+3", "conway: parse error\n"},
        {"()", "conway: parse error\n"},
        {"3:", "conway: parse error\n"},
        {"x", "conway: parse error\n"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(converted(c.notation, &said), "NULL") << c.notation;
        EXPECT_EQ(said, c.said) << c.notation;
    }
}

TEST(ConwayNotation, ParserStackLimit)
{
    // Each open parenthesis holds a state until its close: the start state,
    // the parentheses, the tangle and the closing one.
    std::string said;
    // Parentheses around a single tangle leave no trace in the string, at whatever depth still
    // fits.
    EXPECT_EQ(converted(nested(4000), &said), "1");
    EXPECT_EQ(said, "");
    // A depth of d holds d + 3 states at its fullest. CONWAY_STACK_LIMIT - 4 therefore needs one
    // less than the limit and passes, while one level more reaches the limit and is refused.
    EXPECT_EQ(converted(nested(CONWAY_STACK_LIMIT - 4), &said), "1");
    EXPECT_EQ(converted(nested(CONWAY_STACK_LIMIT - 3), &said), "NULL");
    EXPECT_EQ(said, "conway: parser stack overflow\n");
    EXPECT_EQ(converted(nested(20000), &said), "NULL");
    EXPECT_EQ(said, "conway: parser stack overflow\n");
    // A long flat chain needs no depth.
    std::string chain = "1";
    // Sums group to the left, so each new term is folded into the sum before it and 6001 terms
    // keep the stack shallow.
    for (int i = 0; i < 6000; ++i)
        chain += ",1";
    EXPECT_NE(converted(chain), "NULL");
}

// Blocks come back zeroed, and a request for 0 bytes still gives a pointer that is not null. The
// allocator keeps its own list, so blocks are released together by parser_free_all() and not freed
// one by one here.
TEST(ConwayNotation, AllocationList)
{
    std::vector<char*> blocks;
    for (size_t n : {0, 1, 64, 4096}) {
        auto* b = static_cast<char*>(parser_alloc(n));
        ASSERT_NE(b, nullptr);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(b[i], 0);
        blocks.push_back(b);
    }
    parser_free_all();
    parser_free_all();  // an empty list
}

// The links of rational knots in Conway's notation against their catalogue
// knots: same determinant and components, and the same bracket up to mirror.
TEST(ConwayNotation, RationalKnotsMatchTheCatalogue)
{
    start_calculator();
    // The determinant is the numerator of the continued fraction read from the last digit: 312 is
    // 2 + 1/(1 + 1/3) = 11/4, so 11, and 2112 is 13/5, so 13.
    struct Case {
        const char* notation;
        const char* knot;
        int determinant;
    } cases[] = {
        {"2", "2_2_1", 2},    {"3", "3_1", 3},      {"22", "4_1", 5},    {"5", "5_1", 5},
        {"32", "5_2", 7},     {"42", "6_1", 9},     {"312", "6_2", 11},  {"2112", "6_3", 13},
        {"7", "7_1", 7},      {"52", "7_2", 11},    {"43", "7_3", 13},   {"313", "7_4", 15},
        {"322", "7_5", 17},   {"2212", "7_6", 19},  {"21112", "7_7", 21}, {"4", "4_2_1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        std::string out = printed_by_line(std::string("conway ") + c.notation);
        EXPECT_EQ(out.substr(0, 7), "tangle ");
        std::string file = testing::TempDir() + "conway_" + c.notation + ".k";
        // The built link is saved and read back so that both links reach the invariants through
        // saved_link().
        ASSERT_EQ(save_link(file.c_str(), 1), 1);
        std::vector<Polygon> built = saved_link(file);
        std::vector<Polygon> table = saved_link(std::string(QV_BUILD_HOME) + "/basic/" + c.knot);
        ASSERT_FALSE(table.empty());
        LinkInvariants mine = link_invariants(built), theirs = link_invariants(table);
        EXPECT_EQ(mine.determinant, c.determinant);
        EXPECT_EQ(theirs.determinant, c.determinant);
        EXPECT_EQ(mine.components, theirs.components);
        // The bracket is compared only for knots. With two components it would depend on their
        // relative direction, which the two files need not share.
        if (table.size() == 1) {
            Laurent f = normalised_bracket(built), g = normalised_bracket(table);
            // Determinant and components cannot tell a knot from its mirror, so either handedness
            // is accepted.
            EXPECT_TRUE(f == g || mirrored(f) == g);
        }
    }
}

TEST(ConwayNotation, MontesinosSums)
{
    start_calculator();
    // The determinant is the product of the denominators times the absolute sum: 3,2 gives 6 * 5/6
    // = 5, 2,2,2 gives 8 * 3/2 = 12 and 3,3,3 gives 27 * 1 = 27.
    struct Case {
        const char* notation;
        int determinant;
        int components;
    } cases[] = {
        {"3,3,2", 21, 1},   // 1/3 + 1/3 + 1/2
        {"3,3,2-", 3, 1},   // the same with -1 added
        {"3,2", 5, 1},      // 1/3 + 1/2: the figure eight
        {"2,2,2", 12, 3},   // 3/2: the pretzel link of three rings
        {"3,3,3", 27, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        printed_by_line(std::string("conway ") + c.notation);
        // All rows share one file, so each row must save before it reads.
        std::string file = testing::TempDir() + "conway_sum.k";
        ASSERT_EQ(save_link(file.c_str(), 1), 1);
        LinkInvariants v = link_invariants(saved_link(file));
        EXPECT_EQ(v.determinant, c.determinant);
        EXPECT_EQ(v.components, c.components);
    }
}

// Letters of polyhedra fill templates only where templates exist.
TEST(ConwayNotation, PolyhedraNeedTemplates)
{
    start_calculator();
    // The hook may be null, so it is tested before the call. A count of 8 for f matches the eight
    // vertices of 8*.
    if (tangle_template_holders_hook && tangle_template_holders_hook('f') == 8) {
        // The directory must be on the read path before the first command needs a template.
        add_to_read_path(QV_SOURCE_TREE "/resources/basic");  // the template files
        struct Case {
            const char* notation;
            int determinant;
        } cases[] = {{"8*", 45}, {".2.2", 37}, {".2.20", 35}, {"9*", 75}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.notation);
            printed_by_line(std::string("conway ") + c.notation);
            EXPECT_EQ(link_invariants(arena_link()).determinant, c.determinant);
        }
        return;
    }
    // Without them the letter is refused and nothing is built.
    std::string out = said_by([] { execute_command_text("conway 8*"); });
    // The notation itself converts, to 11111111f. The refusal comes later, when the calculator
    // meets the operator f.
    EXPECT_NE(out.find("unknown tangle operator `f'"), std::string::npos) << out;
}

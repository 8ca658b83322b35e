// The exchange files of the polynomial programs: exact bytes, what the
// readers refuse, and the algebra scripts evaluated back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/knot_diagrams.h"

#include "analysis/polynomial_io.h"

namespace {

// Pins the text formats that carry knot diagrams to and from the polynomial programs. A braid word
// becomes a Gauss diagram, which is written directly as HOMFLY input or first reduced to an arc
// presentation for the Alexander input and the algebra scripts. Each format is compared byte for
// byte, and the two input formats are also parsed and written again, so writer and reader have to
// change together. The scripts are run through run_algebra_script, which must give the known
// polynomial. Tables of malformed texts fix what the readers refuse.
TEST(HomflyInput, WrittenAndReadBack)
{
    GaussDiagram hopf = gauss_of_braid(2, {1, 1});
    std::string text = homfly_input_text(hopf);
    // The component count comes first, then for each component its number of passages and pairs of
    // crossing id and flag, 1 for over and -1 for under. The closing lines give each crossing's id
    // and sign.
    EXPECT_EQ(text, "2\n\n2\n\n0 1  1 -1  \n\n2\n\n0 -1  1 1  \n\n0 1\n1 1\n");
    GaussDiagram back;
    std::string error;
    ASSERT_TRUE(parse_homfly_input(text.data(), text.size(), back, error)) << error;
    EXPECT_EQ(homfly_input_text(back), text);
    // Crossing ids need not start at 0; they are numbered by their sign lines.
    std::string sparse = "1\n\n2\n\n7 1  7 -1  \n\n7 -1\n";
    ASSERT_TRUE(parse_homfly_input(sparse.data(), sparse.size(), back, error)) << error;
    EXPECT_EQ(homfly_input_text(back), "1\n\n2\n\n0 1  0 -1  \n\n0 -1\n");
}

TEST(HomflyInput, RefusesMalformedFiles)
{
    // The later entries are near-valid files, most of them variations on the one-crossing loop, so
    // a reader that skips a single check accepts one of them.
    const char* bad[] = {
        "",
        "x",
        "-1",
        "1\n\n2\n\n0 1  0 1  \n\n0 1\n",       // over twice
        "1\n\n2\n\n0 1  1 -1  \n\n0 1\n1 1\n",  // each passed once
        "1\n\n1\n\n0 1  \n\n0 1\n",             // odd count
        "1\n\n2\n\n0 1  0 -1  \n\n1 1\n",       // no sign for 0
        "1\n\n2\n\n0 1  0 -1  \n\n0 2\n",       // sign 2
        "1\n\n2\n\n0 1  0 0  \n\n0 1\n",        // flag 0
        "1\n\n2\n\n0 1  0 -1  \n\n0 1\n5",      // trailing text
        "1\n\n2\n\n0 1  0 -1  \n\n0 1\n0 1\n",  // sign line twice
        "2\n\n2\n\n0 1  0 -1  \n\n",            // missing component
        "1\n\n99999999999\n\n",                 // count too large
        "1\n\n2\n\n0 1x 0 -1  \n\n0 1\n",       // junk in a number
    };
    for (const char* text : bad) {
        GaussDiagram d;
        std::string error;
        EXPECT_FALSE(parse_homfly_input(text, strlen(text), d, error)) << text;
        // A refusal must also say why, so each failing path in the reader has to set the error
        // text.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(AlexanderInput, ArcsAlongTheWalk)
{
    // The walk of the closed braid sigma_1^3: 0 over, 1 under, 2 over,
    // 0 under, 1 over, 2 under; under-passages number 1, 0, 2 as 1, 2, 3.
    ArcPresentation knot;
    ASSERT_TRUE(arc_presentation_of(gauss_of_braid(2, {1, 1, 1}), knot));
    std::string text = alexander_input_text(knot);
    // After the count, the lines follow the under-passages in walk order. Each gives the arc
    // passing over, numbered by the under-passage that ends it, and the crossing's sign. The first
    // under-passage is at crossing 1, whose over-passage lies between the second and third
    // under-passages, on arc 3, hence "3 1".
    EXPECT_EQ(text, "\n3\n3 1\n1 1\n2 1\n");
    ArcPresentation back;
    std::string error;
    ASSERT_TRUE(parse_alexander_input(text.data(), text.size(), back, error)) << error;
    EXPECT_EQ(alexander_input_text(back), text);
    // Links and diagrams with a crossing passed under twice have no arcs.
    EXPECT_FALSE(arc_presentation_of(gauss_of_braid(2, {1, 1}), knot));
    GaussDiagram twice{{{{0, false}, {0, false}}}, {1}};
    EXPECT_FALSE(arc_presentation_of(twice, knot));
}

TEST(AlexanderInput, RefusesMalformedFiles)
{
    // With n crossings there must be exactly n lines, arcs run from 1 to n and a sign is 1 or -1.
    // With n = 2, arcs 3 and 0 are both out of range.
    const char* bad[] = {"", "\n-1\n", "\n2\n1 1\n", "\n2\n1 1\n3 1\n", "\n2\n1 1\n0 1\n",
                         "\n2\n1 1\n2 0\n", "\n2\n1 1\n2 1\n9\n", "\n1\n1 +\n"};
    for (const char* text : bad) {
        ArcPresentation knot;
        std::string error;
        EXPECT_FALSE(parse_alexander_input(text, strlen(text), knot, error)) << text;
    }
    ArcPresentation empty;
    std::string error;
    // The length 3 covers the two newlines and the digit. A diagram with no crossings is a valid
    // knot, and its polynomial is 1.
    ASSERT_TRUE(parse_alexander_input("\n0\n", 3, empty, error));
    EXPECT_EQ(int_poly_text(alexander_polynomial(empty)), "1");
}

// Runs a script and returns its output, or the error text when it is refused. A result other than
// the expected one is reported together with the script, and the calling test goes on.
std::string evaluated(const std::string& script, bool expect_ok = true)
{
    std::string output, error;
    bool ok = run_algebra_script(script.data(), script.size(), output, error);
    EXPECT_EQ(ok, expect_ok) << error << "\n" << script;
    return ok ? output : error;
}

TEST(AlgebraScript, BothDialectsComputeTheNormalisedPolynomial)
{
    ArcPresentation trefoil, eight;
    ASSERT_TRUE(arc_presentation_of(gauss_of_braid(2, {1, 1, 1}), trefoil));
    ASSERT_TRUE(arc_presentation_of(gauss_of_braid(3, {1, -2, 1, -2}), eight));
    // Three crossings give a 2 by 2 matrix. Its determinant is t*t - (-1)(-t+1) = t^2-t+1, and at
    // t = -1 this is 3, the values the evaluated script prints below.
    EXPECT_EQ(alexander_script(trefoil, AlgebraDialect::maple),
              "# Alexander polynomial of a knot diagram of 3 crossings\n"
              "with(LinearAlgebra):\n"
              "A := Matrix(2, 2, {(1, 1) = t, (1, 2) = -1, (2, 1) = -t+1, (2, 2) = t}):\n"
              "p := Determinant(A):\n"
              "p := expand(p/t^ldegree(p, t)):\n"
              "p := expand(signum(lcoeff(p, t))*p):\n"
              "printf(\"Quorvane poly is [%a]\\n\", sort(p, t, descending)):\n"
              "printf(\"Quorvane Det = %d\\n\", abs(eval(p, t = -1))):\n");
    EXPECT_EQ(alexander_script(trefoil, AlgebraDialect::mathematica),
              "(* Alexander polynomial of a knot diagram of 3 crossings *)\n"
              "a = SparseArray[{{1, 1} -> t, {1, 2} -> -1, {2, 1} -> -t+1, {2, 2} -> t}, {2, 2}];\n"
              "p = Expand[Det[a]];\n"
              "p = Expand[p/t^Exponent[p, t, Min]];\n"
              "p = Expand[p*Sign[Coefficient[p, t, Exponent[p, t]]]];\n"
              "Print[\"Quorvane poly is {\", InputForm[p], \"}\"];\n"
              "Print[\"Quorvane Det = \", Abs[p /. t -> -1]];\n");
    EXPECT_EQ(evaluated(alexander_script(trefoil, AlgebraDialect::maple)),
              "Quorvane poly is [t^2-t+1]\nQuorvane Det = 3\n");
    EXPECT_EQ(evaluated(alexander_script(eight, AlgebraDialect::mathematica)),
              "Quorvane poly is {t^2-3*t+1}\nQuorvane Det = 5\n");
}

TEST(AlgebraScript, EntriesAreEvaluatedAsWritten)
{
    // Blanks, parentheses, powers and products; a negative determinant is
    // turned positive and the power of t divided out.
    std::string script = "A := Matrix(2,2,{(1,1) = (1-t)^2*t, (2,2) = -2*t^2 + 0*t}):\n"
                         "p := Determinant(A):\n"
                         "p := expand(p/t^ldegree(p, t)):\n"
                         "p := expand(signum(lcoeff(p, t))*p):\n"
                         "printf(\"Quorvane poly is [%a]\\n\", sort(p, t, descending)):\n";
    // The entries not listed are zero, so the determinant is (1-t)^2*t * (-2*t^2) =
    // -2*t^5+4*t^4-2*t^3. Dividing by t^3 and changing the sign gives the expected text.
    EXPECT_EQ(evaluated(script), "Quorvane poly is [2*t^2-4*t+2]\n");
}

TEST(AlgebraScript, RefusesWhatItCannotEvaluate)
{
    const std::string tail = "p := Determinant(A):\n";
    // Division is refused inside a matrix entry, although the scripts above divide by a power of t
    // in their normalising line. The huge powers and sizes are well-formed text, so they have to
    // be caught by limits and not by the grammar.
    const char* bad[] = {
        "p := Determinant(A):\n",                                  // no matrix
        "A := Matrix(2, 3, {}):\n",                                // not square
        "A := Matrix(2, 2, {(3, 1) = 1}):\n",                      // outside
        "A := Matrix(2, 2, {(1, 1) = 1, (1, 1) = 2}):\n",          // repeated
        "A := Matrix(2, 2, {(1, 1) = 1/t}):\n",                    // division
        "A := Matrix(2, 2, {(1, 1) = t^100000}):\n",               // power too high
        "A := Matrix(2, 2, {(1, 1) = 99^99991}):\n",               // a number too large
        "A := Matrix(2, 2, {(1, 1) = x}):\n",                      // unknown name
        "A := Matrix(2, 2, {}):\nsystem(\"ls\"):\n",               // anything else
        "A := Matrix(2, 2, {}):\nA := Matrix(2, 2, {}):\n",        // a second matrix
        "A := Matrix(999999999, 999999999, {}):\n",                // too large
        "printf(\"Quorvane Det = %d\\n\", abs(eval(p, t = -1))):\n",  // no polynomial
    };
    for (const char* text : bad)
        evaluated(text, false);
    // The parentheses balance and enclose a plain t, so only the depth of nesting, 500, is there
    // to be refused.
    std::string deep = "A := Matrix(1, 1, {(1, 1) = " + std::string(500, '(') + "t" +
                       std::string(500, ')') + "}):\n";
    evaluated(deep, false);
    // A script without statements is no error.
    EXPECT_EQ(evaluated("# nothing but a comment\n\n"), "");
}

}  // namespace

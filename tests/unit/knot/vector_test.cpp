// The vector and matrix library: arithmetic, tests and their tolerances,
// rotations, perpendiculars, random vectors through a scripted generator,
// frames, matrices, planes, printing, and every result written over each of
// its operands.
#include "knot/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Tolerance for results that pass through roots or trigonometry. cos(PI / 2) comes out near 6e-17
// instead of 0, so a rotated vector can't be compared with ==; 1e-12 absorbs that and still
// catches any real error in values of this small size.
constexpr double EPS = 1e-12;
constexpr double PI = std::numbers::pi;
const double ROOT2 = std::sqrt(2.0);
const double ROOT3 = std::sqrt(3.0);
// Written into an output before a call. No expected result equals it except where a function must
// leave its output alone, so a component that was skipped or wrongly written shows up. The three
// parts differ, so a swap shows too.
constexpr Vector SENTINEL = {7.0, 8.0, 9.0};

// The hooks as the library starts with them, before any test changes them.
void (*const initial_message_hook)(const char*) = vector_message_hook;
// This copy and the one above are what TearDown puts back. Two tests also install them on purpose,
// to run the library with its own generator and its own message output.
double (*const initial_uniform_hook)() = vector_uniform_hook;

// Text received since the last clear. One print call may reach the hook in several pieces; they
// are joined here, so a test compares the whole output and needn't know how it was split.
std::string messages;
void capture_message(const char* text)
{
    messages += text;
}

// Numbers the scripted generator hands out, front to back. A test that refills this must also set
// drawn to 0, or reading goes on from the old position.
std::vector<double> script;
size_t drawn = 0;
// Replaces the library's uniform generator, so a random vector becomes a fixed function of script.
// Past the end it returns 0.5 and leaves drawn as it is: drawn counts scripted numbers and never
// exceeds script.size().
double scripted_uniform()
{
    return drawn < script.size() ? script[drawn++] : 0.5;
}

// Compares each component within EPS. The table loops share a single call to this, so what has to
// carry the case name or a failure couldn't be traced to its row. A failed component doesn't stop
// the others from being checked.
void expect_vector(const Vector& got, const Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, EPS) << what;
    EXPECT_NEAR(got.y, want.y, EPS) << what;
    EXPECT_NEAR(got.z, want.z, EPS) << what;
}

// Compares with ==, for outputs that must be untouched or are plain assignments and exact
// conversions, where even a tiny change is an error. Zero and minus zero still count as equal.
void expect_exact(const Vector& got, const Vector& want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

// The library is steered through global variables: two hooks and the bead source. They outlive a
// test, so the fixture sets them before each one and restores them after it, which keeps the tests
// independent of their order.
class VectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        script.clear();
        drawn = 0;
        vector_message_hook = capture_message;
        vector_uniform_hook = scripted_uniform;
        // Kept because BeadPoint points the source at its own local arrays; those addresses are
        // dead once that test returns.
        saved_source = vector_bead_source;
    }
    void TearDown() override
    {
        vector_message_hook = initial_message_hook;
        vector_uniform_hook = initial_uniform_hook;
        vector_bead_source = saved_source;
    }
    VectorBeadSource saved_source{};
};

// ---- every function with a Vector result, over distinct and aliased results ----

// in[0 .. n-1] are the operands; run writes the result into u.
struct VectorCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; constants such
    // as an angle are written into the lambda body. Operands come as an array so that u can be one
    // of its elements.
    void (*run)(Vector& u, const Vector* in);
    // How many entries of in are real operands. The aliasing test stops there; entries past it are
    // zero and are not read by run.
    int n;
    Vector in[4];
    // The same answer is required whether u is a separate record or one of the operands.
    Vector expected;
};

// Rotation about an axis runs clockwise seen from the axis tip: x about z by pi/2 gives (0, -1,
// 0). The perpendiculars are v cross an axis: (1, 1, 1.5) cross x is (0, 1.5, -1), (1, 1, 1) cross
// z is (1, -1, 0). A tie picks the z axis: for (1, 2, 100), z*z is 10000 and 2000 * (1 + 4) is
// 10000 too, while 100.001 tips it to x. These results are not normalised.
const VectorCase vector_cases[] = {
    {"copy", [](Vector& u, const Vector* in) { copy_vector(u, in[0]); }, 1,
     {{1, -2, 3}}, {1, -2, 3}},
    {"negate", [](Vector& u, const Vector* in) { negate_vector(u, in[0]); }, 1,
     {{1, -2, 3}}, {-1, 2, -3}},
    {"add", [](Vector& u, const Vector* in) { add_vector(u, in[0], in[1]); }, 2,
     {{1, 2, 3}, {4, -5, 6}}, {5, -3, 9}},
    {"sub is first minus second",
     [](Vector& u, const Vector* in) { sub_vector(u, in[0], in[1]); }, 2,
     {{1, 2, 3}, {4, -5, 6}}, {-3, 7, -3}},
    {"mult", [](Vector& u, const Vector* in) { mult_vector(u, 2.0, in[0]); }, 1,
     {{1, -2, 0.5}}, {2, -4, 1}},
    {"midpoint", [](Vector& u, const Vector* in) { midpoint_vector(u, in[0], in[1]); }, 2,
     {{1, 2, 3}, {3, 6, -3}}, {2, 4, 0}},
    {"interpolate at 0.25",
     [](Vector& u, const Vector* in) { interpolate_vector(u, in[0], in[1], 0.25); }, 2,
     {{0, 0, 0}, {4, 8, -4}}, {1, 2, -1}},
    {"interpolate at 0 is the first",
     [](Vector& u, const Vector* in) { interpolate_vector(u, in[0], in[1], 0.0); }, 2,
     {{1, 2, 3}, {4, 8, -4}}, {1, 2, 3}},
    {"interpolate at 1 is the second",
     [](Vector& u, const Vector* in) { interpolate_vector(u, in[0], in[1], 1.0); }, 2,
     {{1, 2, 3}, {4, 8, -4}}, {4, 8, -4}},
    {"max", [](Vector& u, const Vector* in) { max_vector(u, in[0], in[1]); }, 2,
     {{1, -2, 3}, {0, 5, 3}}, {1, 5, 3}},
    {"min", [](Vector& u, const Vector* in) { min_vector(u, in[0], in[1]); }, 2,
     {{1, -2, 3}, {0, 5, 3}}, {0, -2, 3}},
    {"abs", [](Vector& u, const Vector* in) { abs_vector(u, in[0]); }, 1,
     {{-1, 2, -0.5}}, {1, 2, 0.5}},
    {"cross", [](Vector& u, const Vector* in) { cross_vector(u, in[0], in[1]); }, 2,
     {{1, 2, 3}, {4, 5, 6}}, {-3, 6, -3}},
    {"cross is anticommutative", [](Vector& u, const Vector* in) { cross_vector(u, in[0], in[1]); },
     2, {{4, 5, 6}, {1, 2, 3}}, {3, -6, 3}},
    {"normalize", [](Vector& u, const Vector* in) { normalize_vector(u, in[0]); }, 1,
     {{3, 0, 4}}, {0.6, 0, 0.8}},
    {"normalize_at", [](Vector& u, const Vector* in) { normalize_vector_at(u, in[0], 12, "f.cpp"); },
     1, {{0, -2, 0}}, {0, -1, 0}},
    {"rotate about z from x, angle 0",
     [](Vector& u, const Vector* in) { rotate_about_vector(u, in[0], in[1], 0.0); }, 2,
     {{0, 0, 1}, {1, 0, 0}}, {1, 0, 0}},
    {"rotate about z from x, angle pi/2",
     [](Vector& u, const Vector* in) { rotate_about_vector(u, in[0], in[1], PI / 2); }, 2,
     {{0, 0, 1}, {1, 0, 0}}, {0, -1, 0}},
    {"rotate about z from x, angle pi/6",
     [](Vector& u, const Vector* in) { rotate_about_vector(u, in[0], in[1], PI / 6); }, 2,
     {{0, 0, 1}, {1, 0, 0}}, {ROOT3 / 2, -0.5, 0}},
    {"rotate about z starts at the part of s perpendicular to it",
     [](Vector& u, const Vector* in) { rotate_about_vector(u, in[0], in[1], 0.0); }, 2,
     {{0, 0, 1}, {2, 0, 5}}, {1, 0, 0}},
    {"rotate about an axis parallel to s gives zero",
     [](Vector& u, const Vector* in) { rotate_about_vector(u, in[0], in[1], 0.3); }, 2,
     {{0, 0, 1}, {0, 0, 3}}, {0, 0, 0}},
    {"perpendicular of (1, 1, 1.5) uses the x axis",
     [](Vector& u, const Vector* in) { perpendicular_vector(u, in[0]); }, 1,
     {{1, 1, 1.5}}, {0, 1.5, -1}},
    {"perpendicular of (1, 1, 1) uses the z axis",
     [](Vector& u, const Vector* in) { perpendicular_vector(u, in[0]); }, 1,
     {{1, 1, 1}}, {1, -1, 0}},
    {"perpendicular at z*z equal to x*x + y*y uses the z axis",
     [](Vector& u, const Vector* in) { perpendicular_vector(u, in[0]); }, 1,
     {{3, 4, 5}}, {4, -3, 0}},
    {"perpendicular of (0.1, 0, 1) uses the x axis",
     [](Vector& u, const Vector* in) { perpendicular_vector(u, in[0]); }, 1,
     {{0.1, 0, 1}}, {0, 1, 0}},
    {"perpendicular_z of (0.1, 0, 1) uses the z axis",
     [](Vector& u, const Vector* in) { perpendicular_z_vector(u, in[0]); }, 1,
     {{0.1, 0, 1}}, {0, -0.1, 0}},
    {"perpendicular_z of (0.01, 0, 1) uses the x axis",
     [](Vector& u, const Vector* in) { perpendicular_z_vector(u, in[0]); }, 1,
     {{0.01, 0, 1}}, {0, 1, 0}},
    {"perpendicular_z at z*z equal to 2000 (x*x + y*y) uses the z axis",
     [](Vector& u, const Vector* in) { perpendicular_z_vector(u, in[0]); }, 1,
     {{1, 2, 100}}, {2, -1, 0}},
    {"perpendicular_z just above 2000 (x*x + y*y) uses the x axis",
     [](Vector& u, const Vector* in) { perpendicular_z_vector(u, in[0]); }, 1,
     {{1, 2, 100.001}}, {0, 100.001, -2}},
    {"from_basis", [](Vector& u, const Vector* in) { from_basis_vector(u, in[0], in[1], in[2], in[3]); },
     4, {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {3, 1, 2}},
    {"to_basis", [](Vector& u, const Vector* in) { to_basis_vector(u, in[0], in[1], in[2], in[3]); },
     4, {{3, 1, 2}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {1, 2, 3}},
    {"triangle normal",
     [](Vector& u, const Vector* in) { triangle_normal_vector(u, in[0], in[1], in[2]); }, 3,
     {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 0, 1}},
    {"triangle normal follows the order of the corners",
     [](Vector& u, const Vector* in) { triangle_normal_vector(u, in[0], in[1], in[2]); }, 3,
     {{1, 1, 1}, {1, 1, 3}, {1, 4, 1}}, {-1, 0, 0}},
    {"triangle normal of collinear corners is zero",
     [](Vector& u, const Vector* in) { triangle_normal_vector(u, in[0], in[1], in[2]); }, 3,
     {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
    {"sub_int_from",
     [](Vector& u, const Vector* in) { sub_int_from_vector(u, in[0], IntVector{1, 1, -1}); }, 1,
     {{1.5, 2, 3}}, {0.5, 1, 4}},
    {"circle tangent point",
     [](Vector& u, const Vector* in) { circle_tangent_point_vector(u, in[0], in[1], in[2], 1.0); },
     3, {{2, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {-0.5, ROOT3 / 2, 0}},
    {"circle tangent point, r above |a - b| clamps acos",
     [](Vector& u, const Vector* in) { circle_tangent_point_vector(u, in[0], in[1], in[2], 2.0); },
     3, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {-2, 2 * std::sin(PI), 0}},
};

TEST_F(VectorTest, EveryVectorResultIsRightIntoADistinctRecord)
{
    for (const VectorCase& c : vector_cases) {
        // Set afresh for each row, so a function that forgets a component can't pass on what the
        // previous row left there.
        Vector u = SENTINEL;
        c.run(u, c.in);
        expect_vector(u, c.expected, c.name);
    }
}

TEST_F(VectorTest, EveryVectorResultMayBeEachOfItsOperands)
{
    for (const VectorCase& c : vector_cases) {
        for (int k = 0; k < c.n; k++) {
            // A new copy for each k, because the call overwrites one operand and the table itself
            // is const.
            Vector in[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
            // The result reference is an element of the array being read. A function that stores
            // u.x before it has finished with its operands fails here: for (1, 2, 3) cross (4, 5,
            // 6), writing x = -3 first would turn y = 3*4 - 1*6 = 6 into 3*4 + 3*6 = 30.
            c.run(in[k], in);
            // The joined label is a temporary string; it lives until the end of this full
            // expression, which is long enough for expect_vector to use the pointer.
            expect_vector(in[k], c.expected, (std::string(c.name) + ", over operand " +
                                              std::to_string(k + 1)).c_str());
        }
    }
}

TEST_F(VectorTest, SettersAndInPlaceForms)
{
    struct Case {
        const char* name;
        // Takes just the vector being changed; the other arguments are fixed inside each lambda.
        void (*run)(Vector& v);
        Vector start, expected;
    };
    // Setters start from SENTINEL and must replace all three parts; in-place forms start from real
    // values. Spherical arguments are radius, polar angle from +z, then azimuth: unit spherical at
    // (PI / 3, PI / 2) is (0, sin 60, cos 60). Cycling by n moves component (i + n) mod 3 into
    // place i, so 1 turns (1, 2, 3) into (2, 3, 1), and -1 must act like 2, not index below 0.
    const Case cases[] = {
        {"set", [](Vector& v) { set_vector(v, 1, -2, 3.5); }, SENTINEL, {1, -2, 3.5}},
        {"zero", [](Vector& v) { zero_vector(v); }, SENTINEL, {0, 0, 0}},
        {"negate_self", [](Vector& v) { negate_self_vector(v); }, {1, -2, 3}, {-1, 2, -3}},
        {"add_xyz", [](Vector& v) { add_xyz_vector(v, 0.5, -2, 1); }, {1, 2, 3}, {1.5, 0, 4}},
        {"cylindrical", [](Vector& v) { cylindrical_vector(v, 2, PI / 2, 3); }, SENTINEL, {0, 2, 3}},
        {"cylindrical at angle pi", [](Vector& v) { cylindrical_vector(v, 2, PI, -1); }, SENTINEL,
         {-2, 0, -1}},
        {"spherical on the equator", [](Vector& v) { spherical_vector(v, 2, PI / 2, 0); }, SENTINEL,
         {2, 0, 0}},
        {"spherical at the south pole", [](Vector& v) { spherical_vector(v, 3, PI, 1.0); },
         SENTINEL, {0, 0, -3}},
        {"unit spherical", [](Vector& v) { unit_spherical_vector(v, PI / 3, PI / 2); }, SENTINEL,
         {0, ROOT3 / 2, 0.5}},
        {"cycle by 0", [](Vector& v) { cycle_vector(v, 0); }, {1, 2, 3}, {1, 2, 3}},
        {"cycle by 1", [](Vector& v) { cycle_vector(v, 1); }, {1, 2, 3}, {2, 3, 1}},
        {"cycle by 2", [](Vector& v) { cycle_vector(v, 2); }, {1, 2, 3}, {3, 1, 2}},
        {"cycle by 3", [](Vector& v) { cycle_vector(v, 3); }, {1, 2, 3}, {1, 2, 3}},
        {"cycle by 4", [](Vector& v) { cycle_vector(v, 4); }, {1, 2, 3}, {2, 3, 1}},
        {"cycle by -1 wraps", [](Vector& v) { cycle_vector(v, -1); }, {1, 2, 3}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        Vector v = c.start;
        c.run(v);
        expect_vector(v, c.expected, c.name);
    }
}

TEST_F(VectorTest, ScalarResults)
{
    struct Case {
        const char* name;
        // The call is made while the table is being built; the loop below just compares the stored
        // numbers.
        double got, expected;
    };
    // The inputs are chosen to give whole roots: 9 + 16 + 144 = 169 = 13 * 13, and the two points
    // differ by (3, 4, 0), at distance 5. Interpolation at 0.25 is 2 + 0.25 * 4 = 3.
    const Case cases[] = {
        {"dot", dot_vector({1, 2, 3}, {4, -5, 6}), 12},
        {"length squared", length_squared_vector({3, 4, 12}), 169},
        {"length", length_vector({3, 4, 12}), 13},
        {"length of zero", length_vector({0, 0, 0}), 0},
        {"distance", distance_vector({1, 2, 3}, {4, 6, 3}), 5},
        {"distance squared", distance_squared_vector({1, 2, 3}, {4, 6, 3}), 25},
        {"interpolate scalar", interpolate_scalar(2, 6, 0.25), 3},
        {"interpolate scalar at 0", interpolate_scalar(2, 6, 0), 2},
        {"interpolate scalar at 1", interpolate_scalar(2, 6, 1), 6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, EPS) << c.name;
}

// ---- zero lengths ----

TEST_F(VectorTest, NormalisingZeroWritesNothing)
{
    struct Case {
        const char* name;
        // The second form also takes a line and a file name, so it is wrapped in a lambda to fit
        // this signature; both forms then have to pass the same checks.
        void (*normalise)(Vector& u, const Vector& v);
    };
    const Case cases[] = {
        {"normalize", normalize_vector},
        {"normalize_at",
         [](Vector& u, const Vector& v) { normalize_vector_at(u, v, __LINE__, __FILE__); }},
    };
    for (const Case& c : cases) {
        Vector u = SENTINEL;
        // There is no direction to return, and dividing by the length would give NaN. The required
        // behaviour is to leave u alone, so a caller that needs a defined result has to set u
        // beforehand.
        c.normalise(u, Vector{0, 0, 0});
        expect_exact(u, SENTINEL, c.name);
        Vector z = {0, 0, 0};
        // With input and output the same record, leaving it alone means it stays zero.
        c.normalise(z, z);
        expect_exact(z, Vector{0, 0, 0}, c.name);
        // Tiny is not zero: still normalised...
        Vector t = SENTINEL;
        // The square is 1e-300, still an ordinary double, so the length comes out as 1e-150 and
        // the division gives 1.
        c.normalise(t, Vector{0, 1e-150, 0});
        expect_vector(t, Vector{0, 1, 0}, c.name);
        // ...unless its square underflows: the length is then exactly 0.
        t = SENTINEL;
        // The square would be 1e-340, below the smallest positive double of about 4.9e-324, so it
        // becomes 0 and the vector is treated like the zero vector.
        c.normalise(t, Vector{0, 1e-170, 0});
        expect_exact(t, SENTINEL, c.name);
    }
}

TEST_F(VectorTest, CircleTangentPointOfCoincidentPointsWritesNothing)
{
    // With a = b there is no line between the points to measure an angle from, so the output must
    // keep its earlier value, just as with normalising zero.
    Vector u = SENTINEL;
    circle_tangent_point_vector(u, Vector{1, 2, 3}, Vector{1, 2, 3}, Vector{0, 1, 0}, 1.0);
    expect_exact(u, SENTINEL, "a = b");
}

// ---- tests and tolerances ----

TEST_F(VectorTest, Predicates)
{
    struct Case {
        const char* name;
        // The predicates return int and are compared with exactly 1 or 0, so some other nonzero
        // value for true would fail.
        int got, expected;
    };
    const Vector o = {0, 0, 0};
    // Near-equality and near-zero are judged per component and include the bound: 1e-5 passes,
    // 1.1e-5 fails. The plane side is the sign of a*x + b*y + c*z + d: for z = 5, height 6 gives 1
    // and counts as above, while height 5 gives 0 and does not. The third argument of the line
    // test is a direction, not a second point: from (2, 2) along +y, the point (3, 2) lies to the
    // right. A point on the line is not right of it.
    const Case cases[] = {
        {"equal", equal_vector({1, 2, 3}, {1, 2, 3}), 1},
        {"equal is exact", equal_vector({1, 2, 3}, {1, 2, 3 + 1e-15}), 0},
        {"nearly equal at 1e-5", nearly_equal_vector(o, {1e-5, -1e-5, 1e-5}), 1},
        {"nearly equal within", nearly_equal_vector({2, 3, 4}, {2.000005, 3, 4}), 1},
        {"nearly equal beyond", nearly_equal_vector(o, {0, 1.1e-5, 0}), 0},
        {"nearly equal beyond in z", nearly_equal_vector(o, {0, 0, -1.1e-5}), 0},
        {"zero at 1e-5", is_zero_vector({1e-5, -1e-5, 0}), 1},
        {"zero beyond in x", is_zero_vector({1.1e-5, 0, 0}), 0},
        {"zero beyond in y", is_zero_vector({0, -1.1e-5, 0}), 0},
        {"zero beyond in z", is_zero_vector({0, 0, 1.1e-5}), 0},
        {"unit", is_unit_vector({0, 0, -1}), 1},
        {"unit at 0.99999", is_unit_vector({0.99999, 0, 0}), 1},
        {"unit at 1.00001", is_unit_vector({0, 1.00001, 0}), 1},
        {"unit below 0.99999", is_unit_vector({0.999989, 0, 0}), 0},
        {"unit above 1.00001", is_unit_vector({0, 0, 1.000011}), 0},
        // Squared, these two would fall outside [0.99999, 1.00001].
        {"unit tests the length: 1.000007", is_unit_vector({1.000007, 0, 0}), 1},
        {"unit tests the length: 0.999993", is_unit_vector({0, 0.999993, 0}), 1},
        {"unit of zero", is_unit_vector(o), 0},
        {"parallel", is_parallel_vector({1, 0, 0}, {2, 0, 0}), 1},
        {"antiparallel", is_parallel_vector({1, 0, 0}, {-3, 0, 0}), 1},
        {"parallel within 1e-5", is_parallel_vector({1, 0, 0}, {1, 1e-6, 0}), 1},
        {"parallel beyond 1e-5", is_parallel_vector({1, 0, 0}, {1, 2e-5, 0}), 0},
        {"perpendicular is not parallel", is_parallel_vector({1, 0, 0}, {0, 1, 0}), 0},
        {"zero is parallel to all", is_parallel_vector(o, {1, 2, 3}), 1},
        {"parallel xyz", is_parallel_xyz_vector(1, 0, 0, -3, 0, 0), 1},
        {"parallel xyz within", is_parallel_xyz_vector(1, 0, 0, 1, 1e-6, 0), 1},
        {"parallel xyz beyond", is_parallel_xyz_vector(1, 0, 0, 1, 2e-5, 0), 0},
        {"parallel xyz across", is_parallel_xyz_vector(0, 0, 1, 0, 1, 0), 0},
        {"plane side above", plane_side_vector({0, 0, 6}, {0, 0, 1, -5}), 1},
        {"plane side on", plane_side_vector({3, 4, 5}, {0, 0, 1, -5}), 0},
        {"plane side below", plane_side_vector({0, 0, 4}, {0, 0, 1, -5}), 0},
        {"plane side unnormalised", plane_side_vector({1, 0, 0}, {2, 0, 0, -1}), 1},
        {"right of line", right_of_line_2d_vector({1, -1, 0}, o, {1, 0, 0}), 1},
        {"left of line", right_of_line_2d_vector({1, 1, 0}, o, {1, 0, 0}), 0},
        {"on the line", right_of_line_2d_vector({5, 0, 0}, o, {1, 0, 0}), 0},
        {"right of line ignores z", right_of_line_2d_vector({1, -1, 100}, {0, 0, -7}, {1, 0, 9}), 1},
        {"right of a line through q", right_of_line_2d_vector({3, 2, 0}, {2, 2, 0}, {0, 1, 0}), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST_F(VectorTest, BoxesOverlapWithSlack)
{
    struct Case {
        const char* name;
        // Lowest and highest corner of the second box.
        Vector c, d;
        int expected;
    };
    // Against the box [0, 1]^3.
    const Case cases[] = {
        {"inside", {0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}, 1},
        {"containing", {-1, -1, -1}, {2, 2, 2}, 1},
        {"touching in x", {1, 0, 0}, {2, 1, 1}, 1},
        {"within the slack above in x", {1.000005, 0, 0}, {2, 1, 1}, 1},
        {"beyond the slack above in x", {1.00002, 0, 0}, {2, 1, 1}, 0},
        {"within the slack below in x", {-1, 0, 0}, {-0.000005, 1, 1}, 1},
        {"beyond the slack below in x", {-1, 0, 0}, {-0.00002, 1, 1}, 0},
        {"beyond above in y", {0, 1.00002, 0}, {1, 2, 1}, 0},
        {"beyond below in z", {0, 0, -2}, {1, 1, -0.00002}, 0},
        {"overlapping in x and y only", {0.5, 0.5, 3}, {2, 2, 4}, 0},
    };
    // Boxes overlap when their ranges meet on all three axes, so a gap in one axis is enough for
    // 0. The slack lies between 5e-6 and 2e-5, and it is applied on both sides of the fixed box.
    for (const Case& c : cases)
        EXPECT_EQ(boxes_overlap_vector({0, 0, 0}, {1, 1, 1}, c.c, c.d), c.expected) << c.name;
}

TEST_F(VectorTest, OrthonormalTriads)
{
    struct Case {
        const char* name;
        Vector u, v, w;
        int expected;
    };
    // Each failing row breaks a single condition, a length outside [0.99999, 1.00001] or one pair
    // that isn't perpendicular, so a check dropped from the function shows up by name. Handedness
    // isn't part of the test: w may be minus u cross v.
    const Case cases[] = {
        {"standard", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
        {"left-handed passes", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
        {"rotated", {ROOT2 / 2, ROOT2 / 2, 0}, {-ROOT2 / 2, ROOT2 / 2, 0}, {0, 0, 1}, 1},
        {"within the unit tolerance", {0.999995, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
        {"u too long", {1.00002, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {"w too short", {1, 0, 0}, {0, 1, 0}, {0, 0, 0.99998}, 0},
        {"u equals v", {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0},
        {"w not perpendicular to u", {1, 0, 0}, {0, 1, 0}, {ROOT2 / 2, 0, ROOT2 / 2}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_orthonormal_triad_vector(c.u, c.v, c.w), c.expected) << c.name;
}

TEST_F(VectorTest, InsideSegmentRectangle)
{
    struct Case {
        const char* name;
        Vector p;
        int expected;
    };
    // Segment (0, 0) to (2, 0), half-width 1; the left side is +y.
    const Case cases[] = {
        {"middle", {1, 0, 0}, 1},
        {"left half", {1, 0.5, 0}, 1},
        {"right half", {1, -0.5, 0}, 1},
        {"beyond the left edge", {1, 1.5, 0}, 0},
        {"on the left edge", {1, 1, 0}, 0},
        {"on the right edge", {1, -1, 0}, 1},
        {"beyond the right edge", {1, -1.5, 0}, 0},
        {"before a", {-0.5, 0, 0}, 0},
        {"at a", {0, 0, 0}, 0},
        {"at b", {2, 0, 0}, 1},
        {"beyond b", {2.5, 0, 0}, 0},
        {"z is ignored", {1, 0.5, 50}, 1},
    };
    // The rectangle is half open. The edge at a and the left edge are outside; the edge at b and
    // the right edge are inside. So where one segment ends and the next goes straight on, the
    // shared point belongs to the first alone.
    for (const Case& c : cases)
        EXPECT_EQ(inside_segment_rectangle_vector({0, 0, 0}, {2, 0, 0}, c.p, 1.0), c.expected)
            << c.name;
    // A segment along y with a z part: its direction is normalised in 3-D, so
    // the widths shrink by the z share (here to 0.6 h).
    EXPECT_EQ(inside_segment_rectangle_vector({0, 0, 0}, {0, 3, 4}, {-0.5, 1, 0}, 1.0), 1);
    // The direction of (0, 3, 4) is (0, 0.6, 0.8), so its part in the xy plane is 0.6 long. An
    // offset of 0.5 is inside and 0.7 is outside, though both are below the half-width of 1.
    EXPECT_EQ(inside_segment_rectangle_vector({0, 0, 0}, {0, 3, 4}, {-0.7, 1, 0}, 1.0), 0);
    // A segment of length 0 has no rectangle.
    EXPECT_EQ(inside_segment_rectangle_vector({1, 1, 0}, {1, 1, 0}, {1, 1, 0}, 1.0), 0);
}

// ---- coordinates ----

TEST_F(VectorTest, ToCylindricalAndSpherical)
{
    struct Case {
        const char* name;
        Vector v;
        double r, angle, z;  // z or polar
        // Chooses the conversion, and with it whether the z column holds a height or a polar
        // angle.
        bool spherical;
    };
    // For (1, 1, ROOT2) the radius is sqrt(1 + 1 + 2) = 2, the polar angle is acos(ROOT2 / 2) = 45
    // degrees and the azimuth is 45 degrees as well. On the axis the azimuth is whatever atan2(0,
    // 0) gives, and the zero vector has polar angle 0 instead of a division 0 / 0.
    const Case cases[] = {
        {"cylindrical", {3, 4, 5}, 5, std::atan2(4.0, 3.0), 5, false},
        {"cylindrical on the axis", {0, 0, 7}, 0, std::atan2(0.0, 0.0), 7, false},
        {"cylindrical behind", {-1, 0, -2}, 1, PI, -2, false},
        {"spherical", {1, 1, ROOT2}, 2, PI / 4, PI / 4, true},
        {"spherical south", {0, 0, -3}, 3, 0, PI, true},
        {"spherical on the equator", {0, -2, 0}, 2, -PI / 2, PI / 2, true},
        {"spherical of zero", {0, 0, 0}, 0, std::atan2(0.0, 0.0), 0, true},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an output that was never written is caught.
        double r = -1, a = -1, z = -1;
        if (c.spherical) {
            // The spherical form returns radius, polar angle, azimuth in that order, so z receives
            // the polar angle and a the azimuth; the cylindrical form has the angle in the middle.
            to_spherical_vector(c.v, r, z, a);
        } else {
            to_cylindrical_vector(c.v, r, a, z);
        }
        EXPECT_NEAR(r, c.r, EPS) << c.name;
        EXPECT_NEAR(a, c.angle, EPS) << c.name;
        EXPECT_NEAR(z, c.z, EPS) << c.name;
    }
}

TEST_F(VectorTest, CoordinateOutputsMayBeTheVectorsOwnComponents)
{
    Vector v = {3, 4, 5};
    // All three outputs must be worked out before the first is stored. If v.x became the radius 5
    // at once, the angle would be atan2(4, 5) instead of atan2(4, 3).
    to_cylindrical_vector(v, v.x, v.y, v.z);
    expect_vector(v, Vector{5, std::atan2(4.0, 3.0), 5}, "cylindrical over v");
    v = {1, 1, ROOT2};
    // The radius goes into v.z, which the polar angle is computed from. Stored too early, it would
    // give acos(2 / 2) = 0 in place of PI / 4.
    to_spherical_vector(v, v.z, v.x, v.y);
    expect_vector(v, Vector{PI / 4, PI / 4, 2}, "spherical over v");
}

TEST_F(VectorTest, Rotate2dLeavesZUnwritten)
{
    struct Case {
        const char* name;
        Vector v;
        double angle;
        double x, y;
    };
    // Positive angles turn counter-clockwise: (1, 2) by a quarter turn is (-2, 1). This is the
    // opposite sense to rotate_about_vector seen from +z.
    const Case cases[] = {
        {"quarter turn", {1, 2, 3}, PI / 2, -2, 1},
        {"no turn", {1, 2, 3}, 0, 1, 2},
        {"half turn", {1, 2, 3}, PI, -1, -2},
        {"sixth turn", {2, 0, 3}, PI / 3, 1, ROOT3},
    };
    for (const Case& c : cases) {
        Vector u = SENTINEL;
        rotate_2d_vector(u, c.v, c.angle);
        // The third part must still be the sentinel's 9, not the operand's 3: the function neither
        // copies nor clears z. A caller with a separate result has to set z itself.
        expect_vector(u, Vector{c.x, c.y, SENTINEL.z}, c.name);
        Vector w = c.v;
        // Here z stays the operand's own, because both are one record. The new y needs the old x,
        // which the new x is about to replace.
        rotate_2d_vector(w, w, c.angle);
        expect_vector(w, Vector{c.x, c.y, c.v.z}, c.name);
    }
}

TEST_F(VectorTest, TransformIncludesTheTranslation)
{
    // A quarter turn about z, then a move by (10, 20, 30), column-major.
    const Matrix4 M = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};
    Vector u = SENTINEL;
    transform_vector(u, M, Vector{1, 2, 3});
    // The turn takes (1, 2, 3) to (-2, 1, 3), and the move makes it (8, 21, 33). In elements, x is
    // M[0]*1 + M[4]*2 + M[8]*3 + M[12] = 0 - 2 + 0 + 10.
    expect_vector(u, Vector{8, 21, 33}, "distinct");
    Vector v = {1, 2, 3};
    transform_vector(v, M, v);
    expect_vector(v, Vector{8, 21, 33}, "over the operand");
}

// ---- perpendicular pairs and triads ----

TEST_F(VectorTest, PerpendicularPairs)
{
    struct Case {
        const char* name;
        // Both forms have this signature; they differ in how close to the z axis d must be before
        // the x axis is used as helper.
        void (*pair)(Vector& p, Vector& q, const Vector& d);
        Vector d, p, q;
    };
    const double h = ROOT2 / 2;
    // p is the normalised perpendicular and q is d cross p, so q is as long as d: for d = (0, 0,
    // 2), p is (0, 1, 0) and q is (-2, 0, 0). The order p, q, d is right-handed. For a zero d the
    // outputs are set to zero, unlike normalize_vector, which would leave them unwritten.
    const Case cases[] = {
        {"along z uses the x axis", perpendicular_pair_vector, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"p is normalised, q is not", perpendicular_pair_vector, {0, 0, 2}, {0, 1, 0}, {-2, 0, 0}},
        {"(1, 1, 1) uses the z axis", perpendicular_pair_vector, {1, 1, 1}, {h, -h, 0},
         {h, h, -2 * h}},
        {"(0.1, 0, 1) uses the x axis", perpendicular_pair_vector, {0.1, 0, 1}, {0, 1, 0},
         {-1, 0, 0.1}},
        {"z form of (0.1, 0, 1) uses the z axis", perpendicular_pair_z_vector, {0.1, 0, 1},
         {0, -1, 0}, {1, 0, -0.1}},
        {"z form of (0.01, 0, 1) uses the x axis", perpendicular_pair_z_vector, {0.01, 0, 1},
         {0, 1, 0}, {-1, 0, 0.01}},
        {"zero gives zeros", perpendicular_pair_vector, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"zero gives zeros, z form", perpendicular_pair_z_vector, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector p = SENTINEL, q = SENTINEL;
        c.pair(p, q, c.d);
        expect_vector(p, c.p, c.name);
        expect_vector(q, c.q, c.name);
        Vector d = c.d;
        q = SENTINEL;
        // p lands on d, yet q is still d cross p and needs the original d, so d has to be read in
        // full before p is stored.
        c.pair(d, q, d);
        expect_vector(d, c.p, (std::string(c.name) + ", p over d").c_str());
        expect_vector(q, c.q, (std::string(c.name) + ", p over d").c_str());
        d = c.d;
        p = SENTINEL;
        // The other overlap: q replaces d, and p must not be affected by it.
        c.pair(p, d, d);
        expect_vector(p, c.p, (std::string(c.name) + ", q over d").c_str());
        expect_vector(d, c.q, (std::string(c.name) + ", q over d").c_str());
    }
}

TEST_F(VectorTest, Triads)
{
    struct Case {
        const char* name;
        void (*run)(Triad& t);
        Triad start, expected;
    };
    const Triad standard = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // For functions that must fill the whole triad, so a part that isn't written stands out.
    const Triad junk = {SENTINEL, SENTINEL, SENTINEL};
    // Completion reads w, leaves it unchanged and derives u and v from it. With w = (0.1, 0, 1), v
    // is (-1, 0, 0.1), as long as w, so w has to be a unit vector if the triad is to be
    // orthonormal. Rotation takes u to cos * u + sin * v and v to cos * v - sin * u, so a quarter
    // turn moves u to v and v to -u; w is never changed.
    const Case cases[] = {
        {"basis", [](Triad& t) { standard_basis_vector(t.u, t.v, t.w); }, junk, standard},
        {"copy", [](Triad& t) { copy_triad_vector(t, Triad{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}); },
         junk, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"copy onto itself", [](Triad& t) { copy_triad_vector(t, t); }, standard, standard},
        {"complete from w along z", complete_triad_vector, {SENTINEL, SENTINEL, {0, 0, 1}},
         {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"complete from w near z", complete_triad_vector, {SENTINEL, SENTINEL, {0.1, 0, 1}},
         {{0, 1, 0}, {-1, 0, 0.1}, {0.1, 0, 1}}},
        {"complete, z form, keeps the z axis", complete_triad_z_vector,
         {SENTINEL, SENTINEL, {0.1, 0, 1}}, {{0, -1, 0}, {1, 0, -0.1}, {0.1, 0, 1}}},
        {"rotate a quarter turn about w", [](Triad& t) { rotate_triad_vector(t, PI / 2); },
         standard, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"rotate a twelfth turn about w", [](Triad& t) { rotate_triad_vector(t, PI / 6); },
         standard, {{ROOT3 / 2, 0.5, 0}, {-0.5, ROOT3 / 2, 0}, {0, 0, 1}}},
        {"rotate about a tilted w", [](Triad& t) { rotate_triad_vector(t, PI / 2); },
         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        Triad t = c.start;
        c.run(t);
        expect_vector(t.u, c.expected.u, c.name);
        expect_vector(t.v, c.expected.v, c.name);
        expect_vector(t.w, c.expected.w, c.name);
    }
}

TEST_F(VectorTest, StandardTriadWritesUxToStandardOutput)
{
    Triad t = {SENTINEL, SENTINEL, SENTINEL};
    testing::internal::CaptureStdout();
    standard_triad_vector(t);
    fflush(stdout);
    // This line goes straight to standard output, while messages stays empty: the function
    // bypasses the message hook, so replacing the hook doesn't silence it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "u [0] is 1.000000\n");
    expect_exact(t.u, Vector{1, 0, 0}, "u");
    expect_exact(t.v, Vector{0, 1, 0}, "v");
    expect_exact(t.w, Vector{0, 0, 1}, "w");
    EXPECT_EQ(messages, "");
}

// ---- random vectors through a scripted generator ----

TEST_F(VectorTest, RandomVectorsFromScriptedDraws)
{
    struct Case {
        const char* name;
        void (*run)(Vector& u);
        std::vector<double> draws;  // uniform numbers handed out in order
        Vector expected;
        // How many scripted numbers the call must consume. It pins down the redraws: the first row
        // takes two rounds of three.
        size_t used;
    };
    // For the unit and cube forms a draw t becomes (2t - 1) times the half-range: 0.65, 0.3, 0.5
    // give (0.3, -0.4, 0), of length 0.5, scaled to (0.6, -0.8, 0). The cone takes its full
    // opening angle, so PI allows a polar angle up to PI / 2. There the first draw is the cosine
    // itself: 0.5 gives z = 0.5 and a radius of ROOT3 / 2, and 0.25 puts the azimuth at 90
    // degrees, which is +y.
    const Case cases[] = {
        // rand_real(-1, 1) of 1, 1, 0 is (1, 1, -1): outside the ball, drawn again;
        // then (1, 0, 0), exactly on the sphere, is accepted.
        {"unit: outside the ball is drawn again, the sphere accepted", random_unit_vector,
         {1, 1, 0, 1, 0.5, 0.5}, {1, 0, 0}, 6},
        {"unit: normalised from inside the ball", random_unit_vector, {0.75, 0.5, 0.5}, {1, 0, 0},
         3},
        {"unit: draws x, y, z in order", random_unit_vector, {0.5, 0.5, 0.25}, {0, 0, -1}, 3},
        {"unit: (0.3, -0.4, 0) scaled up", random_unit_vector, {0.65, 0.3, 0.5}, {0.6, -0.8, 0},
         3},
        {"cube: x, y, z in order", [](Vector& u) { random_cube_vector(u, 2.0); }, {0, 0.5, 1},
         {-2, 0, 2}, 3},
        {"cone: polar from the first draw, azimuth from the second",
         [](Vector& u) { random_cone_vector(u, PI); }, {0.5, 0.25}, {0, ROOT3 / 2, 0.5}, 2},
        {"cone of opening 0 is +z", [](Vector& u) { random_cone_vector(u, 0.0); }, {0.3, 0.7},
         {0, 0, 1}, 2},
        {"cone clamps an acos argument above 1", [](Vector& u) { random_cone_vector(u, PI); },
         {1.5, 0}, {0, 0, 1}, 2},
    };
    for (const Case& c : cases) {
        // The script and its position are replaced together, so numbers left over from one row
        // can't reach the next.
        script = c.draws;
        drawn = 0;
        Vector u = SENTINEL;
        c.run(u);
        expect_vector(u, c.expected, c.name);
        EXPECT_EQ(drawn, c.used) << c.name;
    }
}

TEST_F(VectorTest, RandomTriadFromScriptedDraws)
{
    // w = (1, 0, 0); its pair is p = (0, -1, 0), q = (0, 0, -1); a = 2 pi 0.25.
    script = {1, 0.5, 0.5, 0.25};
    Vector u = SENTINEL, v = SENTINEL, w = SENTINEL;
    random_triad_vector(u, v, w);
    // The first three draws make w and the fourth the turn about it. At a = pi / 2, cosine 0 and
    // sine 1, u becomes q and v becomes -p, and u cross v is again w.
    expect_vector(w, Vector{1, 0, 0}, "w");
    expect_vector(u, Vector{0, 0, -1}, "u");
    expect_vector(v, Vector{0, 1, 0}, "v");
    EXPECT_EQ(drawn, 4u);
}

TEST_F(VectorTest, RandomVectorsFromTheStandIn)
{
    // Undoes the scripted generator from SetUp, so that properties are checked here instead of
    // fixed values.
    vector_uniform_hook = initial_uniform_hook;
    for (int i = 0; i < 2000; i++) {
        double x = vector_uniform_hook();
        // Both ends are excluded. The assertions in this loop are fatal, so a broken generator
        // stops at the first bad round instead of reporting up to 2000 of them.
        ASSERT_GT(x, 0.0);
        ASSERT_LT(x, 1.0);
        Vector u;
        random_unit_vector(u);
        ASSERT_TRUE(is_unit_vector(u));
        random_cone_vector(u, PI / 3);  // polar at most pi/6
        ASSERT_TRUE(is_unit_vector(u));
        // A full opening of PI / 3 allows PI / 6 on either side of +z, so z is at least cos(30
        // degrees), about 0.866. EPS leaves room for rounding at the rim.
        ASSERT_GE(u.z, std::cos(PI / 6) - EPS);
        random_cube_vector(u, 0.5);
        ASSERT_TRUE(std::fabs(u.x) <= 0.5 && std::fabs(u.y) <= 0.5 && std::fabs(u.z) <= 0.5);
        Vector a, b, c;
        random_triad_vector(a, b, c);
        // This check accepts left-handed triads as well, which is why the cross product is
        // compared separately below.
        ASSERT_TRUE(is_orthonormal_triad_vector(a, b, c));
        Vector ab;
        cross_vector(ab, a, b);
        ASSERT_TRUE(nearly_equal_vector(ab, c));  // right-handed
    }
}

// ---- the point at a fractional bead number ----

TEST_F(VectorTest, BeadPoint)
{
    // A square ring of four beads; the slot after them holds an edit anchor,
    // which is no bead of the link.
    Vector positions[9] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}};
    // next[i] is the bead that follows i, and bead 3 leads back to 0. Slot 4 points to itself,
    // apart from the ring.
    int next[9] = {1, 2, 3, 0, 4};
    int count = 4;
    Vector* positions_pointer = positions;
    int* next_pointer = next;
    char buffer[64];
    // The source holds the addresses of the variables, not the arrays themselves, plus the buffer
    // that receives complaints and its size.
    vector_bead_source = {&positions_pointer, &next_pointer, &count, buffer, sizeof buffer};

    struct Case {
        const char* name;
        double t;
        // The returned status. When it is 0 the point must be left unwritten, hence SENTINEL as
        // the expected vector.
        int ok;
        Vector expected;
        const char* complaint;
    };
    // The whole part of t picks the bead and the rest is the way to its successor: 3.25 starts at
    // (0, 1, 0) and goes a quarter of the way to (0, 0, 0), giving (0, 0.75, 0). The whole part is
    // rounded down, so -0.5 is bead -1 and is refused; cutting toward zero would accept it as bead
    // 0. Values too big for an int are reported as the largest int, and NaN is reported as 0 but
    // refused all the same.
    const Case cases[] = {
        {"a bead", 2, 1, {1, 1, 0}, ""},
        {"half way", 0.5, 1, {0.5, 0, 0}, ""},
        {"the last bead runs toward the first", 3.25, 1, {0, 0.75, 0}, ""},
        {"the first index past the link", 4, 0, SENTINEL, "!bad bead number of 4"},
        {"just below the end", 3.999, 1, {0, 0.001, 0}, ""},
        {"negative", -0.5, 0, SENTINEL, "!bad bead number of -1"},
        {"one further", 5, 0, SENTINEL, "!bad bead number of 5"},
        {"far above", 1e12, 0, SENTINEL, "!bad bead number of 2147483647"},
        {"not a number", std::nan(""), 0, SENTINEL, "!bad bead number of 0"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, since a successful call is expected to write no complaint and an
        // older one would otherwise still be there.
        buffer[0] = 0;
        Vector u = SENTINEL;
        EXPECT_EQ(bead_point_vector(u, c.t), c.ok) << c.name;
        expect_vector(u, c.expected, c.name);
        EXPECT_STREQ(buffer, c.complaint) << c.name;
    }

    // The arrays are read through their variables, so a grown arena is seen.
    Vector moved[9] = {{0, 0, 0}, {2, 0, 0}};
    positions_pointer = moved;
    Vector u = SENTINEL;
    // Half way from (0, 0, 0) to (2, 0, 0) is (1, 0, 0). A library that had remembered the first
    // array would answer (0.5, 0, 0).
    EXPECT_EQ(bead_point_vector(u, 0.5), 1);
    expect_vector(u, Vector{1, 0, 0}, "moved arrays");

    // Without a link (the constructor programs) every bead number fails.
    vector_bead_source = {nullptr, nullptr, nullptr, nullptr, 0};
    u = SENTINEL;
    // With null addresses the call has to fail before following any of them, and there is no
    // buffer to complain into.
    EXPECT_EQ(bead_point_vector(u, 0.5), 0);
    expect_exact(u, SENTINEL, "no link");
}

// ---- integer and float vectors ----

TEST_F(VectorTest, IntVectorsIncludingOverTheirOperands)
{
    struct Case {
        const char* name;
        void (*run)(IntVector& u, const IntVector* in);
        // Operands in use; the overlap loop below covers just these.
        int n;
        IntVector in[2];
        IntVector expected;
    };
    // Halves round away from zero: the midpoint of 1 and 2 is 2, of -1 and -2 it is -2, and 3 *
    // 0.5 becomes 2. For the far points the plain sum is 4294967292, beyond a 32-bit int, so it
    // can't be formed in int; the answer 2147483646 does fit.
    const Case cases[] = {
        {"copy", [](IntVector& u, const IntVector* in) { copy_int_vector(u, in[0]); }, 1,
         {{1, -2, 3}}, {1, -2, 3}},
        {"negate", [](IntVector& u, const IntVector* in) { negate_int_vector(u, in[0]); }, 1,
         {{1, -2, 3}}, {-1, 2, -3}},
        {"add", [](IntVector& u, const IntVector* in) { add_int_vector(u, in[0], in[1]); }, 2,
         {{1, 2, 3}, {4, -5, 6}}, {5, -3, 9}},
        {"sub", [](IntVector& u, const IntVector* in) { sub_int_vector(u, in[0], in[1]); }, 2,
         {{1, 2, 3}, {4, -5, 6}}, {-3, 7, -3}},
        {"mult", [](IntVector& u, const IntVector* in) { mult_int_vector(u, in[0], 3); }, 1,
         {{1, -2, 3}}, {3, -6, 9}},
        {"max", [](IntVector& u, const IntVector* in) { max_int_vector(u, in[0], in[1]); }, 2,
         {{1, -2, 3}, {0, 5, 3}}, {1, 5, 3}},
        {"min", [](IntVector& u, const IntVector* in) { min_int_vector(u, in[0], in[1]); }, 2,
         {{1, -2, 3}, {0, 5, 3}}, {0, -2, 3}},
        {"midpoint rounds halves away from zero",
         [](IntVector& u, const IntVector* in) { midpoint_int_vector(u, in[0], in[1]); }, 2,
         {{1, 0, -1}, {2, 0, -2}}, {2, 0, -2}},
        {"midpoint", [](IntVector& u, const IntVector* in) { midpoint_int_vector(u, in[0], in[1]); },
         2, {{0, 0, 0}, {1, -1, 3}}, {1, -1, 2}},
        {"midpoint of far points",
         [](IntVector& u, const IntVector* in) { midpoint_int_vector(u, in[0], in[1]); }, 2,
         {{2147483647, -2147483647, 0}, {2147483645, -2147483645, 0}},
         {2147483646, -2147483646, 0}},
        {"scale and round",
         [](IntVector& u, const IntVector* in) { scale_round_int_vector(u, in[0], 0.5); }, 1,
         {{1, -1, 3}}, {1, -1, 2}},
        {"scale and round down",
         [](IntVector& u, const IntVector* in) { scale_round_int_vector(u, in[0], 0.3); }, 1,
         {{1, -1, 10}}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        IntVector u = {77, 88, 99};
        c.run(u, c.in);
        EXPECT_TRUE(equal_int_vector(u, c.expected)) << c.name;
        for (int k = 0; k < c.n; k++) {
            // Copied again for each operand, since the call below overwrites one of the two.
            IntVector in[2] = {c.in[0], c.in[1]};
            c.run(in[k], in);
            EXPECT_TRUE(equal_int_vector(in[k], c.expected)) << c.name << ", over operand " << k + 1;
        }
    }
}

TEST_F(VectorTest, IntSettersTestsAndConversions)
{
    IntVector iu = {77, 88, 99};
    set_int_vector(iu, 4, -5, 6);
    EXPECT_TRUE(equal_int_vector(iu, IntVector{4, -5, 6}));
    // Equality has to look at every component: this pair differs in z alone and the next in x
    // alone.
    EXPECT_FALSE(equal_int_vector(iu, IntVector{4, -5, 7}));
    EXPECT_FALSE(equal_int_vector(iu, IntVector{0, -5, 6}));

    struct RoundCase {
        Vector v;
        IntVector expected;
    };
    // Rounding is to the nearest, halves away from zero, so -2.5 becomes -3. Values outside the
    // int range stop at its ends instead of overflowing. The lowest int is written as -2147483647
    // - 1 because 2147483648 itself doesn't fit an int.
    const RoundCase rounds[] = {
        {{0.5, -0.5, 2.49}, {1, -1, 2}},
        {{-2.5, 1.4999, 0}, {-3, 1, 0}},
        {{1e12, -1e12, -0.4}, {2147483647, -2147483647 - 1, 0}},
    };
    for (const RoundCase& c : rounds) {
        round_to_int_vector(iu, c.v);
        EXPECT_TRUE(equal_int_vector(iu, c.expected)) << c.v.x;
    }

    Vector v = SENTINEL;
    int_to_vector(v, IntVector{1, -2, 3});
    expect_exact(v, Vector{1, -2, 3}, "int to vector");
    // Unlike midpoint_int_vector, the result is a real vector and keeps the half: 1 and 2 give
    // 1.5.
    int_midpoint_vector(v, IntVector{1, 0, -1}, IntVector{2, 0, -2});
    expect_exact(v, Vector{1.5, 0, -1.5}, "int midpoint is not rounded");
    // The sum of the two ints would overflow, so the addition has to be done in double, where
    // 2147483647 and its double are both exact.
    int_midpoint_vector(v, IntVector{2147483647, 0, 0}, IntVector{2147483647, 0, 0});
    expect_exact(v, Vector{2147483647.0, 0, 0}, "int midpoint of far points");

    Int4Vector q = {0, 0, 0, 0}, r = {0, 0, 0, 0};
    set_int4_vector(q, 1, 2, 3, 4);
    copy_int4_vector(r, q);
    EXPECT_TRUE(r.x == 1 && r.y == 2 && r.z == 3 && r.w == 4);
    Int2Vector p = {0, 0};
    set_int2_vector(p, -7, 8);
    EXPECT_TRUE(p.x == -7 && p.y == 8);
}

TEST_F(VectorTest, FloatVectors)
{
    FloatVector f = {0, 0, 0};
    set_float_vector(f, 0.1, 2, -3);
    // The arguments are doubles narrowed on storing, so the stored value is 0.1f. Comparing it
    // with the double 0.1 would fail.
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(f.y, 2.0f);
    EXPECT_EQ(f.z, -3.0f);
    to_float_vector(f, Vector{1.0 / 3, 0.25, -1e10});
    // The expected side is narrowed in the same way as the stored one, which makes == valid for a
    // value such as 1 / 3 that neither type holds exactly.
    EXPECT_EQ(f.x, (float)(1.0 / 3));
    EXPECT_EQ(f.y, 0.25f);
    EXPECT_EQ(f.z, -1e10f);
    Vector v = SENTINEL;
    float_to_vector(v, FloatVector{0.1f, 2, -3});
    // Widening is exact, so the double equals 0.1f and not 0.1; the two differ by about 1.5e-9,
    // and the expected value needs the cast.
    expect_exact(v, Vector{(double)0.1f, 2, -3}, "float to vector keeps the float's value");
    FloatVector g = {0, 0, 0};
    negate_float_vector(g, FloatVector{1, -2, 3});
    EXPECT_TRUE(g.x == -1 && g.y == 2 && g.z == -3);
    // Negating in place a second time brings back (1, -2, 3), which shows the operand was read
    // correctly while being overwritten.
    negate_float_vector(g, g);
    EXPECT_TRUE(g.x == 1 && g.y == -2 && g.z == 3);
    negate_float_self_vector(g);
    EXPECT_TRUE(g.x == -1 && g.y == 2 && g.z == -3);
}

// ---- planes and spheres ----

TEST_F(VectorTest, Planes)
{
    struct Case {
        const char* name;
        Vector p1, p2, p3;
        Plane expected;
    };
    // (a, b, c) is (p2 - p1) cross (p3 - p1) and d is minus its dot product with p1. For the unit
    // points that is (-1, 1, 0) cross (-1, 0, 1) = (1, 1, 1), with d = -1. Swapping two points
    // flips all four signs, so the order decides which side counts as above. The normal keeps its
    // length: sides 2 and 3 give 6. Collinear points give four zeros, which is no plane.
    const Case cases[] = {
        {"through the unit points", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1, -1}},
        {"z = 5", {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1, -5}},
        {"z = 5, clockwise", {0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {0, 0, -1, 5}},
        {"not normalised", {0, 0, 0}, {0, 2, 0}, {0, 0, 3}, {6, 0, 0, 0}},
        {"collinear points", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Plane p = {7, 7, 7, 7};
        plane_vector(p, c.p1, c.p2, c.p3);
        EXPECT_NEAR(p.a, c.expected.a, EPS) << c.name;
        EXPECT_NEAR(p.b, c.expected.b, EPS) << c.name;
        EXPECT_NEAR(p.c, c.expected.c, EPS) << c.name;
        EXPECT_NEAR(p.d, c.expected.d, EPS) << c.name;
        Plane q = {7, 7, 7, 7};
        plane_from_triad_vector(q, Triad{c.p1, c.p2, c.p3});
        // Compared with ==, because both forms must do the same arithmetic on the same points,
        // with u, v and w taken as p1, p2 and p3.
        EXPECT_TRUE(q.a == p.a && q.b == p.b && q.c == p.c && q.d == p.d) << c.name;
    }
}

TEST_F(VectorTest, Circumsphere)
{
    struct Case {
        const char* name;
        Vector p[4];
        Vector centre;
        double radius;
    };
    // The second set is the centre (1, 2, 3) moved by 2 along +x, +y, +z and -x, so all four
    // points are at distance 2 from it.
    const Case cases[] = {
        {"unit sphere", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, 1},
        {"centre (1, 2, 3), radius 2", {{3, 2, 3}, {1, 4, 3}, {1, 2, 5}, {-1, 2, 3}}, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        Vector centre = SENTINEL;
        double radius = -1;
        circumsphere_vector(centre, radius, c.p);
        expect_vector(centre, c.centre, c.name);
        EXPECT_NEAR(radius, c.radius, EPS) << c.name;
        for (int k = 0; k < 4; k++) {
            Vector p[4] = {c.p[0], c.p[1], c.p[2], c.p[3]};
            // The centre replaces one of the four points it is computed from, so the radius must
            // not be measured to that point after the store. Each of the four positions is tried.
            circumsphere_vector(p[k], radius, p);
            expect_vector(p[k], c.centre, (std::string(c.name) + " over a point").c_str());
            EXPECT_NEAR(radius, c.radius, EPS) << c.name << " over point " << k;
        }
    }
    // Must come before the coplanar case, which adds a message; up to here no set of points may
    // have been found singular.
    EXPECT_EQ(messages, "");

    // Coplanar points: the singular matrix is reported once.
    const Vector flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Vector centre;
    double radius;
    // Four points in one plane don't fix a sphere. Only the message is checked here, so nothing
    // can be relied on for centre and radius.
    circumsphere_vector(centre, radius, flat);
    EXPECT_EQ(messages, "\n *** Determinant is zero! ***\n\n");
}

// ---- matrices ----

void expect_matrix3(const Matrix3& got, const Matrix3& want, const char* what)
{
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(got[i], want[i], EPS) << what << ", element " << i;
}

TEST_F(VectorTest, Matrix3Products)
{
    const Matrix3 A = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const Matrix3 B = {{0, 1, 0, 0, 0, 1, 1, 0, 0}};  // row i has its 1 in column i + 1
    const Matrix3 I = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    struct Case {
        const char* name;
        // Factors are given in the order a, b, which matters: A B and B A have different results
        // below.
        Matrix3 a, b, product;
    };
    // Elements are stored row by row. The first row of A B is 1 * (0, 1, 0) + 2 * (0, 0, 1) + 3 *
    // (1, 0, 0) = (3, 1, 2); in B A, the first row of B picks out the second row of A, (4, 5, 6).
    const Case cases[] = {
        {"A B moves columns", A, B, {{3, 1, 2, 6, 4, 5, 9, 7, 8}}},
        {"B A moves rows", B, A, {{4, 5, 6, 7, 8, 9, 1, 2, 3}}},
        {"A I", A, I, A},
        {"A A", A, A, {{30, 36, 42, 66, 81, 96, 102, 126, 150}}},
    };
    for (const Case& c : cases) {
        Matrix3 P;
        mult_matrix3(P, c.a, c.b);
        expect_matrix3(P, c.product, c.name);
        Matrix3 a = c.a, b = c.b;
        // Each element of the left factor is used for a whole row of the product, so storing
        // results as they are found would spoil the rest of that row.
        mult_matrix3(a, a, b);
        expect_matrix3(a, c.product, (std::string(c.name) + ", over A").c_str());
        // The previous call left the product in a, so the factor is restored before b takes its
        // turn as output.
        a = c.a;
        mult_matrix3(b, a, b);
        expect_matrix3(b, c.product, (std::string(c.name) + ", over B").c_str());
        Matrix3 s = c.a;
        mult_matrix3(s, s, s);
        Matrix3 square;
        // The reference is computed into a separate matrix from the untouched table entry and then
        // compared with the fully overlapped call.
        mult_matrix3(square, c.a, c.a);
        expect_matrix3(s, square, (std::string(c.name) + ", all three one").c_str());
    }
}

TEST_F(VectorTest, Matrix3DeterminantsAndInverses)
{
    struct Case {
        const char* name;
        Matrix3 a;
        double determinant;
        Matrix3 inverse;  // the matrix itself when singular
        bool singular;
    };
    // The general matrix has determinant 2 * (3*2 - 2*1) - 0 + 1 * (1*1 - 3*1) = 8 - 2 = 6. Its
    // singular neighbour differs in the last element alone: 2 * (3 - 2) + (1 - 3) = 0.
    const Case cases[] = {
        {"identity", {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 1, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, false},
        {"general", {{2, 0, 1, 1, 3, 2, 1, 1, 2}}, 6,
         {{2.0 / 3, 1.0 / 6, -0.5, 0, 0.5, -0.5, -1.0 / 3, -1.0 / 3, 1}}, false},
        {"diagonal", {{2, 0, 0, 0, -4, 0, 0, 0, 0.5}}, -4, {{0.5, 0, 0, 0, -0.25, 0, 0, 0, 2}},
         false},
        {"quarter turn", {{0, -1, 0, 1, 0, 0, 0, 0, 1}}, 1, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}, false},
        {"singular", {{2, 0, 1, 1, 3, 2, 1, 1, 1}}, 0, {{2, 0, 1, 1, 3, 2, 1, 1, 1}}, true},
        {"singular rows in sequence", {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, 0,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, true},
        {"zero", {{0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        // Cleared before the determinant call, so the message check further down covers both
        // calls: the determinant alone must not print even when it is 0.
        messages.clear();
        EXPECT_NEAR(determinant_matrix3(c.a), c.determinant, EPS) << c.name;
        Matrix3 a = c.a;
        invert_matrix3(a);
        if (c.singular) {
            // A singular matrix must come back exactly as it went in. The caller gets no status,
            // just the message, and goes on with an uninverted matrix.
            for (int i = 0; i < 9; i++)
                EXPECT_EQ(a[i], c.a[i]) << c.name;
            EXPECT_EQ(messages, "\n *** Determinant is zero! ***\n\n") << c.name;
        } else {
            expect_matrix3(a, c.inverse, c.name);
            EXPECT_EQ(messages, "") << c.name;
        }
    }
}

TEST_F(VectorTest, Matrix4Transposes)
{
    Matrix4 S;
    // Each element holds its own index, so any misplaced one can be recognised.
    for (int i = 0; i < 16; i++)
        S[i] = i;
    Matrix4 D;
    transpose_matrix4(D, S);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(D[r + 4 * c], 4 * r + c) << r << "," << c;
    EXPECT_EQ(D[1], 4);
    EXPECT_EQ(D[12], 3);
    // In place, each pair across the diagonal has to be exchanged. Copying one way would lose half
    // of the elements.
    transpose_matrix4(S, S);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(S[i], D[i]) << "over its operand, element " << i;
}

TEST_F(VectorTest, Matrix4FromAxes)
{
    struct Case {
        const char* name;
        Vector a, b;
        Matrix4 expected;
    };
    // The columns are a, b, a cross b and (0, 0, 0, 1), with no translation. Nothing is
    // normalised: (2, 0, 0) cross (0, 0, 3) is (0, -6, 0), so axes that are not unit vectors give
    // a third column of another length.
    const Case cases[] = {
        {"identity", {1, 0, 0}, {0, 1, 0}, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
        {"cycled", {0, 1, 0}, {0, 0, 1}, {{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}}},
        {"not unit", {2, 0, 0}, {0, 0, 3}, {{2, 0, 0, 0, 0, 0, 3, 0, 0, -6, 0, 0, 0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        Matrix4 M;
        // Filled with 99 so that the zeros and the final 1 have to be written by the function and
        // can't be there by luck.
        for (int i = 0; i < 16; i++)
            M[i] = 99;
        from_axes_matrix4(M, c.a, c.b);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(M[i], c.expected[i]) << c.name << ", element " << i;
    }
}

Matrix4 rotation_matrix4(const double r[9])  // from a row-major 3x3
{
    // Elements 12 to 14, the translation, are nonzero so that an angle routine that read them by
    // mistake would give wrong angles.
    Matrix4 M = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1}};
    // Turns the row-by-row input into column-major storage: r[6], third row and first column, ends
    // up in M[2].
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            M[row + 4 * col] = r[3 * row + col];
    return M;
}

TEST_F(VectorTest, EulerAngles)
{
    const double c30 = ROOT3 / 2, s30 = 0.5;
    const double c40 = std::cos(40 * PI / 180), s40 = std::sin(40 * PI / 180);
    const double c25 = std::cos(25 * PI / 180), s25 = std::sin(25 * PI / 180);
    struct Case {
        const char* name;
        double r[9];  // rotation part, row-major
        double x, y, z;
    };
    // The results are in degrees. y is minus the arc sine of element 2: a turn of 25 degrees about
    // y has -s25 there and gives +25, so +1 means -90. In the lock at +1, elements 4 and 8 are
    // -0.5 and -c30; with both signs turned round, their arc tangent is 30 degrees.
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0},
        {"30 degrees about x", {1, 0, 0, 0, c30, -s30, 0, s30, c30}, 30, 0, 0},
        {"25 degrees about y", {c25, 0, s25, 0, 1, 0, -s25, 0, c25}, 0, 25, 0},
        {"40 degrees about z", {c40, -s40, 0, s40, c40, 0, 0, 0, 1}, 0, 0, 40},
        // Element 2 exactly 1 or -1: z is 0, x from elements 4 and 8.
        {"gimbal lock at +1", {0, -0.5, -c30, 0, 0, 0, 1, 0, 0}, 30, -90, 0},
        {"gimbal lock at -1", {0, 0.5, c30, 0, 0, 0, -1, 0, 0}, 30, 90, 0},
        // Above 1 but not exactly 1: asin's argument is clamped, no NaN.
        {"element 2 above 1 is clamped", {1, 0, 0, 0, 1, 0, 1.5, 0, 1}, 0, -90, 0},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1, z = -1;
        euler_angles_matrix4(x, y, z, rotation_matrix4(c.r));
        // A wider tolerance than EPS, because converting to degrees multiplies rounding errors by
        // about 57.
        EXPECT_NEAR(x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(z, c.z, 1e-9) << c.name;
    }
    // The outputs may be elements of the matrix itself.
    const double r[9] = {1, 0, 0, 0, c30, -s30, 0, s30, c30};
    Matrix4 M = rotation_matrix4(r);
    // The angles go into elements 0, 1 and 2, and element 2 is also the source of y, so the
    // elements must be read before any angle is stored.
    euler_angles_matrix4(M[0], M[1], M[2], M);
    EXPECT_NEAR(M[0], 30, 1e-9);
    EXPECT_NEAR(M[1], 0, 1e-9);
    EXPECT_NEAR(M[2], 0, 1e-9);
}

// ---- printing ----

TEST_F(VectorTest, PrintingThroughTheMessageHook)
{
    struct Case {
        const char* name;
        void (*run)();
        const char* expected;
    };
    // Vectors print with six decimals, labelled ones with five, matrices with four. A label goes
    // out as plain text, so "%s" in it stays as it is and fetches no argument. In the triad, v has
    // length 2, which doubles the two cross products it takes part in. The matrix prints by rows
    // although it is stored by columns, so its first line is elements 0, 4, 8 and 12.
    const Case cases[] = {
        {"vector", [] { print_vector(Vector{1, -2.5, 0}); }, "(1.000000, -2.500000, 0.000000)"},
        {"with length", [] { print_with_length_vector(Vector{3, 4, 0}); },
         "(3.000000, 4.000000, 0.000000), len = 5.000000"},
        {"labelled", [] { print_labelled_vector("tip ", Vector{1, 2.5, -3}); },
         "tip 1.00000, 2.50000, -3.00000"},
        {"a label is not a format", [] { print_labelled_vector("100%s %d ", Vector{0, 0, 1}); },
         "100%s %d 0.00000, 0.00000, 1.00000"},
        {"triad",
         [] { print_triad_vector(Triad{{1, 0, 0}, {0, 2, 0}, {0, 0, 1}}); },
         "u = (1.000000, 0.000000, 0.000000) of length 1.000000\n"
         "v = (0.000000, 2.000000, 0.000000) of length 2.000000\n"
         "w = (0.000000, 0.000000, 1.000000) of length 1.000000\n"
         "mag (u X v) = 2.000000, mag (v X w) = 2.000000, mag (w X u) = 1.000000\n"},
        {"matrix4",
         [] {
             Matrix4 M;
             for (int i = 0; i < 16; i++)
                 M[i] = i;
             print_matrix4(M);
         },
         "0.0000 4.0000 8.0000 12.0000 \n"
         "1.0000 5.0000 9.0000 13.0000 \n"
         "2.0000 6.0000 10.0000 14.0000 \n"
         "3.0000 7.0000 11.0000 15.0000 \n"
         "\n"},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Standard output is captured as well, to show that these functions send everything
        // through the hook and nothing past it.
        testing::internal::CaptureStdout();
        c.run();
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(messages, c.expected) << c.name;
    }
}

TEST_F(VectorTest, PrintMatrix3PutsItsNewlinesOnStandardOutput)
{
    testing::internal::CaptureStdout();
    print_matrix3(Matrix3{{1, 2, 3, 4, 5, 6, 7, 8, -9.5}});
    fflush(stdout);
    // One newline per row and one more at the end go directly to standard output, while the
    // numbers go to the hook. With another hook installed, the two halves therefore land in
    // different places.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n\n\n");
    EXPECT_EQ(messages, "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 "
                        "7.000000 8.000000 -9.500000 ");
}

TEST_F(VectorTest, PrintMatrix4ToStandardOutput)
{
    Matrix4 M;
    // The last element shows the rounding to four decimals: -1.23456 prints as -1.2346.
    for (int i = 0; i < 16; i++)
        M[i] = i == 15 ? -1.23456 : i;
    testing::internal::CaptureStdout();
    print_matrix4_stdout(M);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0.0000 4.0000 8.0000 12.0000 \n"
              "1.0000 5.0000 9.0000 13.0000 \n"
              "2.0000 6.0000 10.0000 14.0000 \n"
              "3.0000 7.0000 11.0000 -1.2346 \n"
              "\n");
    // This variant ignores the hook altogether.
    EXPECT_EQ(messages, "");
}

TEST_F(VectorTest, WriteVectorToAFile)
{
    FILE* file = tmpfile();
    // Fatal, because tmpfile returns null when it can't create a file and the calls below need a
    // real stream.
    ASSERT_NE(file, nullptr);
    write_vector(file, Vector{1, -2, 0.5});
    // C requires a reposition or a flush between writing to a stream and reading from it; this
    // also goes back to the start.
    rewind(file);
    char text[128] = {};
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    // Each write starts and ends with a space, so vectors written one after another stay
    // separated. The length from fread is used, so stray bytes after the text would be noticed.
    EXPECT_EQ(std::string(text, n), " 1.000000 -2.000000 0.500000 ");
    EXPECT_EQ(messages, "");
}

TEST_F(VectorTest, TheMessageStandInWritesToStandardOutput)
{
    // With the library's own hook, both parts of print_matrix3 go to standard output, and the
    // numbers and newlines come out in the right order as a readable matrix.
    vector_message_hook = initial_message_hook;
    testing::internal::CaptureStdout();
    print_vector(Vector{1, 2, 3});
    print_matrix3(Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(1.000000, 2.000000, 3.000000)"
              "1.000000 0.000000 0.000000 \n"
              "0.000000 1.000000 0.000000 \n"
              "0.000000 0.000000 1.000000 \n\n");
}

TEST_F(VectorTest, HugeNumbersPrintWithoutOverflow)
{
    // Each "%f" of 1e308 is over 300 characters; the line still arrives whole.
    print_triad_vector(Triad{{1e308, -1e308, 1e308}, {0, 1, 0}, {0, 0, 1}});
    // rfind with start 0 can match at the beginning alone, so this checks the prefix without
    // searching the whole long text.
    EXPECT_EQ(messages.rfind("u = (1000000000000000", 0), 0u);
    // The length squares 1e308, which overflows to infinity and prints as "inf". Finding the end
    // of the first line followed directly by the second shows that the long line wasn't cut off.
    EXPECT_NE(messages.find(".000000) of length inf\nv = (0.000000, 1.000000"), std::string::npos);
}

}  // namespace

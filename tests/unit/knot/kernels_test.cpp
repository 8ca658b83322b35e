// The geometric kernels: segment distances against exact answers and against
// brute-force sampling, the box rejection and its counts, closest points,
// crossings in the projection, line meeting, frame interpolation and gcd.
#include "knot/kernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>

#include "tests/support/output_capture.h"
#include "tests/support/test_vectors.h"

#include "knot/view_matrix.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

// Tolerance for results that come out of square roots and divisions. It is also the default of
// expect_vector, where it applies to each coordinate by itself and not to the length of the
// difference.
constexpr double EPS = 1e-12;
// Must stay above segment_cases: objects of one source file that are initialised at run time are
// set in the order of their definitions, and the table copies this value.
const double ROOT2 = std::sqrt(2.0);
// Loaded into output arguments before a call, so that an output left alone can be told from one
// that was written. No table here expects this point as a real answer.
constexpr Vector SENTINEL = {7.0, 8.0, 9.0};

void expect_vector(const Vector& got, const Vector& want, const char* what, double eps = EPS)
{
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

double norm(const Vector& a)
{
    return std::sqrt(dot(a, a));
}

// One pair of segments, a to b and c to d, with the distance expected between them. e is the
// closest point on the first segment and f the one on the second. When writes is false, both must
// still hold SENTINEL afterwards.
struct SegmentCase {
    const char* name;
    Vector a, b, c, d;
    double distance;
    bool writes;  // e and f are written
    Vector e, f;
};

// The expected distances follow from the end points. In "parallel apart" the near ends are (1,0,0)
// and (3,1,0), which differ by 2 and 1, hence the root of 4 + 1. The rows with a segment of length
// 0 still give a distance, but leave e and f unwritten.
const SegmentCase segment_cases[] = {
    {"skew, interior closest points", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 2, true,
     {0, 0, 0}, {0, 0, 2}},
    {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1, true, {1, 0, 0},
     {1, 1, 0}},
    {"parallel apart", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {4, 1, 0}, std::sqrt(5.0), true,
     {1, 0, 0}, {3, 1, 0}},
    {"antiparallel apart", {0, 0, 0}, {1, 0, 0}, {4, 1, 0}, {3, 1, 0}, std::sqrt(5.0), true,
     {1, 0, 0}, {3, 1, 0}},
    {"collinear apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1, true, {1, 0, 0},
     {2, 0, 0}},
    {"collinear apart, reversed", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, 1, true,
     {1, 0, 0}, {2, 0, 0}},
    {"collinear apart along z", {0, 0, 3}, {0, 0, 1}, {0, 0, -1}, {0, 0, -4}, 2, true,
     {0, 0, 1}, {0, 0, -1}},
    {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0, true, {1, 0, 0},
     {1, 0, 0}},
    {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0, true, {0, 0, 0}, {0, 0, 0}},
    {"end of one against the middle of the other", {0, 0, 0}, {1, 0, 0}, {2, -1, 1},
     {2, 1, 1}, ROOT2, true, {1, 0, 0}, {2, 0, 1}},
    {"lines meet outside the segments", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 2, 0},
     std::sqrt(5.0), true, {1, 0, 0}, {3, 1, 0}},
    {"first of length 0", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, ROOT2, false, {}, {}},
    {"second of length 0", {0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 1, 1}, ROOT2, false, {}, {}},
    {"both of length 0", {0, 0, 0}, {0, 0, 0}, {0, 3, 4}, {0, 3, 4}, 5, false, {}, {}},
};

TEST(SegmentDistance, ExactAnswers)
{
    for (const SegmentCase& c : segment_cases) {
        Vector e = SENTINEL, f = SENTINEL;
        // The capture encloses the one call alone, so a message printed by the kernel is charged
        // to the right row.
        testing::internal::CaptureStdout();
        double distance = segment_distance(c.a, c.b, c.c, c.d, e, f);
        // Degenerate pairs, collinear ones among them, are answered quietly.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_NEAR(distance, c.distance, EPS) << c.name;
        expect_vector(e, c.writes ? c.e : SENTINEL, c.name);
        expect_vector(f, c.writes ? c.f : SENTINEL, c.name);
    }
}

// Compares without a tolerance. The coordinates are small whole numbers, so the gap 2 - 1 is exact
// in double and a rounding error here would show that the collinear branch takes a detour.
TEST(SegmentDistance, CollinearApartIsExact)
{
    Vector e, f;
    EXPECT_EQ(segment_distance({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, e, f), 1.0);
    EXPECT_TRUE(equal_vector(e, {1, 0, 0}));
    EXPECT_TRUE(equal_vector(f, {2, 0, 0}));
}

TEST(SegmentDistance, SkewMatchesTheCommonNormalFormula)
{
    // Closest points of the lines inside both segments.
    const Vector cases[][4] = {
        {{0, 0, 0}, {3, 1, 0}, {1, -1, 1}, {2, 2, 2}},
        {{-1, -1, -1}, {1, 1, 1}, {1, -1, 0.5}, {-1, 1, 0.25}},
        {{0.1, 0.2, 0.3}, {0.4, -0.2, 0.9}, {0.5, 0.1, 0.2}, {0.0, 0.3, 0.8}},
    };
    for (const auto& s : cases) {
        const Vector &a = s[0], &b = s[1], &c = s[2], &d = s[3];
        // The distance of two lines is the part of c - a that lies along n, the cross product of
        // their directions. In the first case the directions are (3,1,0) and (1,3,1), n is
        // (1,-3,8), c - a is (1,-1,1), and the distance is 12 over the root of 74. New cases must
        // not be parallel, since n would be zero and the formula would divide by it.
        Vector n = cross(minus(b, a), minus(d, c));
        double want = std::fabs(dot(minus(c, a), n)) / norm(n);
        Vector e, f;
        EXPECT_NEAR(segment_distance(a, b, c, d, e, f), want, 1e-12);
        // e - f runs along the common normal.
        EXPECT_NEAR(norm(cross(minus(f, e), n)), 0, 1e-12);
    }
}

// Random pairs in a cube, against the brute force at 400 by 400 samples:
// never above it, and below it by no more than the sample spacing allows.
TEST(SegmentDistance, AgreesWithSampling)
{
    // The fixed seed repeats the same pairs from run to run, so the pair number in a failure
    // message is enough to find it again.
    std::mt19937 generator(20261227);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    // The braces matter: the elements of a braced list are evaluated from left to right, so the
    // three draws go to x, y and z in a fixed order.
    auto point = [&] { return Vector{coordinate(generator), coordinate(generator), coordinate(generator)}; };
    const int n = 400;
    for (int pair = 0; pair < 300; pair++) {
        Vector a = point(), b = point(), c = point(), d = point();
        // Random directions are practically never parallel, so one pair in ten is made so: d is c
        // plus half of b - a, which gives 30 parallel pairs among the 300.
        if (pair % 10 == 0)
            d = {c.x + (b.x - a.x) / 2, c.y + (b.y - a.y) / 2, c.z + (b.z - a.z) / 2};  // parallel
        Vector e, f, se, sf;
        double exact = segment_distance(a, b, c, d, e, f);
        double sampled = segment_distance_sampled(a, b, c, d, se, sf, n);
        // The far end of a segment is not sampled, so the nearest sample can be one full step away
        // from the true closest point on each segment. The two steps together bound the excess;
        // for two unit segments that is 2/400 = 0.005.
        double spacing = (norm(minus(b, a)) + norm(minus(d, c))) / n;
        // The samples are points of the segments, so their smallest distance can't fall below the
        // true minimum except by rounding.
        EXPECT_LE(exact, sampled + 1e-12) << "pair " << pair;
        EXPECT_LE(sampled - exact, spacing) << "pair " << pair;
        EXPECT_NEAR(norm(minus(f, e)), exact, 1e-12) << "pair " << pair;
        // A distance of zero to its own segment shows that e really lies on a to b, and the next
        // line does the same for f. The distance between e and f alone would not reveal two points
        // that had slipped off together.
        EXPECT_NEAR(point_segment_distance(e, a, b), 0, 1e-9) << "pair " << pair;
        EXPECT_NEAR(point_segment_distance(f, c, d), 0, 1e-9) << "pair " << pair;
    }
}

TEST(SegmentDistanceSampled, SamplesWithoutTheFarEnds)
{
    // The nearest sampled pair of two collinear unit segments is 29/30, 2.
    Vector e = SENTINEL, f = SENTINEL;
    EXPECT_NEAR(segment_distance_sampled({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, e, f, 30),
                31.0 / 30, EPS);
    expect_vector(e, {29.0 / 30, 0, 0}, "e");
    expect_vector(f, {2, 0, 0}, "f");
    // A zero-length segment leaves the first candidate.
    EXPECT_NEAR(segment_distance_sampled({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {9, 9, 9}, e, f, 30), 5,
                EPS);
    expect_vector(e, {0, 0, 0}, "e");
    expect_vector(f, {3, 4, 0}, "f");
}

// The box rejection reads the global params.close, and the counted form adds to global counters.
// Both start afresh for each test, and the defaults are put back afterwards so that a changed
// close does not reach other tests.
class SegmentDistanceBoxed : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        reset_segment_distance_counts();
    }
    void TearDown() override { set_parameter_defaults(); }
};

TEST_F(SegmentDistanceBoxed, RejectsBoxesApartByMoreThanClose)
{
    struct Case {
        const char* name;
        Vector a, b, c, d;
        double close, distance;
        int counted;  // the counter that grows
    };
    // Counter 0 grows when the second box lies beyond the first in x, 3 when the first lies beyond
    // the second in y, 4 and 5 for the two sides in z, and 6 when the distance is computed. The
    // last row fixes the comparison as strict: a gap of 1 with close 1 is not rejected.
    const Case cases[] = {
        {"5 apart in z", {0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}, 1, SEGMENT_DISTANCE_FAR, 4},
        {"5 apart in z, other side", {0, 0, 5}, {1, 0, 5}, {0, 0, 0}, {1, 0, 0}, 1,
         SEGMENT_DISTANCE_FAR, 5},
        {"3 apart in x", {0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, 1, SEGMENT_DISTANCE_FAR, 0},
        {"3 apart in y, reversed ends", {0, 4, 0}, {0, 3, 0}, {0, 0, 0}, {1, 0, 0}, 1,
         SEGMENT_DISTANCE_FAR, 3},
        {"5 apart in z, close 10", {0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}, 10, 5, 6},
        {"0.9 apart in z, close 1", {0, 0, 0}, {1, 0, 0}, {0, 0, 0.9}, {1, 0, 0.9}, 1, 0.9, 6},
        {"exactly close apart is computed", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, 1, 1, 6},
    };
    for (const Case& c : cases) {
        params.close = c.close;
        Vector e = SENTINEL, f = SENTINEL;
        EXPECT_NEAR(segment_distance_boxed(c.a, c.b, c.c, c.d, e, f), c.distance, EPS) << c.name;
        // A rejected pair returns before any closest point is known, so e and f must be untouched.
        if (c.distance == SEGMENT_DISTANCE_FAR) {
            expect_vector(e, SENTINEL, c.name);
            expect_vector(f, SENTINEL, c.name);
        }
        // The counters run on from row to row, so only the difference across one call tells which
        // of the seven has grown.
        int before[7], after[7];
        segment_distance_counts(before);
        EXPECT_NEAR(segment_distance_boxed_counted(c.a, c.b, c.c, c.d, e, f), c.distance, EPS)
            << c.name;
        segment_distance_counts(after);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(after[i] - before[i], i == c.counted ? 1 : 0) << c.name << " counter " << i;
    }
}

TEST_F(SegmentDistanceBoxed, CountedFormPrintsEveryHundredthCall)
{
    params.close = 1;
    Vector e, f;
    testing::internal::CaptureStdout();
    // Relies on the counters being reset in SetUp. Of the 99 calls, i = 0, 3, ..., 96 are 33 pairs
    // that lie 3 apart in x and are rejected; the other 66 are 0.5 apart with close 1 and are
    // computed.
    for (int i = 0; i < 99; i++) {
        if (i % 3 == 0)
            segment_distance_boxed_counted({0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, e, f);
        else
            segment_distance_boxed_counted({0, 0, 0}, {1, 0, 0}, {0, 0, 0.5}, {1, 0, 0.5}, e, f);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    segment_distance_boxed_counted({0, 0, 0}, {1, 0, 0}, {0, 0, 0.5}, {1, 0, 0.5}, e, f);
    // The counts as they stood before the hundredth call.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "33 0 0 0 0 0 66\n");
}

TEST_F(SegmentDistanceBoxed, DefaultCloseIsSmall)
{
    Vector e, f;
    EXPECT_EQ(params.close, 0.12);
    // With the default of 0.12 a gap of 0.2 is rejected and one of 0.1 is measured.
    EXPECT_EQ(segment_distance_boxed({0, 0, 0}, {1, 0, 0}, {0, 0, 0.2}, {1, 0, 0.2}, e, f),
              SEGMENT_DISTANCE_FAR);
    EXPECT_NEAR(segment_distance_boxed({0, 0, 0}, {1, 0, 0}, {0, 0, 0.1}, {1, 0, 0.1}, e, f), 0.1,
                EPS);
}

TEST(ClosestPointOnSegment, ClampsToTheEnds)
{
    struct Case {
        const char* name;
        Vector p, a, b, q;
        double distance;
    };
    // "Beyond b" and "before a" are clamped to an end and leave a 3-4-5 triangle: (5,4,0) to
    // (2,0,0) differs by 3 and 4. A segment of length 0 answers with its single point.
    const Case cases[] = {
        {"inside", {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1},
        {"beyond b", {5, 4, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 5},
        {"before a", {-3, 0, 4}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 5},
        {"on the segment", {0.5, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0.5, 0, 0}, 0},
        {"a segment of length 0", {0, 3, 4}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        Vector q = SENTINEL;
        EXPECT_NEAR(closest_point_on_segment(q, c.p, c.a, c.b), c.distance, EPS) << c.name;
        expect_vector(q, c.q, c.name);
        EXPECT_NEAR(point_segment_distance(c.p, c.a, c.b), c.distance, EPS) << c.name;
    }
}

TEST(SegmentsCross2d, CrossingsOfTheProjection)
{
    Vector point = SENTINEL;
    double s = -1, t = -1;
    // The segments are 5 apart in z and still cross, as only x and y count. The point reported
    // lies on the first segment, so its z is 0, and s and t are half of the length 2 ROOT2.
    EXPECT_EQ(segments_cross_2d({0, 0, 0}, {2, 2, 0}, {0, 2, 5}, {2, 0, 5}, &point, &s, &t), 1);
    EXPECT_NEAR(s, ROOT2, EPS);
    EXPECT_NEAR(t, ROOT2, EPS);
    expect_vector(point, {1, 1, 0}, "point");
    // The outputs are optional.
    EXPECT_EQ(segments_cross_2d({0, 0, 0}, {2, 2, 0}, {0, 2, 5}, {2, 0, 5}), 1);
    // s and t are lengths along the segments in space, not in the projection.
    EXPECT_EQ(segments_cross_2d({0, 0, 0}, {2, 0, 2}, {1, -1, 0}, {1, 1, 0}, &point, &s, &t), 1);
    EXPECT_NEAR(s, ROOT2, EPS);
    EXPECT_NEAR(t, 1, EPS);
    expect_vector(point, {1, 0, 1}, "point in space");

    struct Case {
        const char* name;
        Vector p1, p2, q1, q2;
        int boxed, unboxed;
    };
    // The two result columns agree in each row, because the box test may only save work and not
    // change an answer. Touching at an end counts as a crossing; parallel or zero-length
    // projections do not.
    const Case cases[] = {
        {"vertical segment", {1, -1, 0}, {1, 1, 0}, {0, 0, 3}, {2, 0, -3}, 1, 1},
        {"boxes apart", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, 0, 0},
        {"boxes overlap, no crossing", {0, 0, 0}, {2, 2, 0}, {1.5, 0, 0}, {2, 0.4, 0}, 0, 0},
        {"parallel in space", {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, 0, 0},
        {"parallel only in the projection", {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 3}, 0, 0},
        {"first of length 0", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 2, 0}, 0, 0},
        {"second of length 0 in the projection", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1, 4}, 0, 0},
        {"touching at an end", {0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segments_cross_2d(c.p1, c.p2, c.q1, c.q2), c.boxed) << c.name;
        EXPECT_EQ(segments_cross_2d_unboxed(c.p1, c.p2, c.q1, c.q2), c.unboxed) << c.name;
    }
}

TEST(SegmentsCross2d, TIsWrittenWhenSFails)
{
    // The second segment's line crosses the first's line beyond p2.
    double s = -1, t = -1;
    // The crossing lies at x = 3 while the first segment ends at x = 1. The second segment has
    // length 2 and is met at its middle, so t becomes 1, and s keeps the -1 it was given.
    EXPECT_EQ(segments_cross_2d_unboxed({0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, nullptr, &s,
                                        &t),
              0);
    EXPECT_NEAR(t, 1, EPS);
    EXPECT_EQ(s, -1);
}

TEST(IntersectLines2d, MeetingPoint)
{
    double x = 0, y = 0;
    // The arguments are slope and intercept of each line: y = 2x + 1 and y = -x + 4 meet where 3x
    // = 3.
    intersect_lines_2d(x, y, 2, 1, -1, 4);
    EXPECT_NEAR(x, 1, EPS);
    EXPECT_NEAR(y, 3, EPS);
}

Matrix4 rotation(double degrees, Vector axis)
{
    Matrix4 R;
    rotation_matrix4(R, degrees, axis);
    return R;
}

// Compares the 3 by 3 rotation part, stored by columns with four elements to a column. The
// translation in elements 12 to 14 is not looked at, so callers check it themselves.
void expect_rotation(const Matrix4& got, const Matrix4& want, const char* what, double eps = 1e-9)
{
    for (int column = 0; column < 3; column++)
        for (int row = 0; row < 3; row++)
            EXPECT_NEAR(got[row + 4 * column], want[row + 4 * column], eps)
                << what << " element " << row + 4 * column;
}

void expect_finite_orthonormal(const Matrix4& M, const char* what)
{
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(std::isfinite(M[i])) << what << " element " << i;
    Matrix4 T, P;
    transpose_matrix4(T, M);
    multiply_matrix4(P, T, M);
    // The product of a rotation's transpose with the rotation is the identity, written here as a
    // turn by 0 degrees.
    expect_rotation(P, rotation(0, {0, 0, 1}), what);
}

TEST(InterpolateMatrix4, EndsAndMiddle)
{
    const Matrix4 A = rotation(30, {1, 0, 0});
    const Matrix4 B = rotation(90, {0, 0, 1});
    Matrix4 M;
    // At 0 the linear blend of A alone: A's rotation, no translation.
    EXPECT_EQ(interpolate_matrix4(M, A, B, 0), 0);
    expect_rotation(M, A, "f = 0");
    EXPECT_EQ(M[12], 0);
    EXPECT_EQ(M[15], 1);
    // At 1 B's rotation.
    double theta = interpolate_matrix4(M, A, B, 1);
    expect_rotation(M, B, "f = 1");
    // Halfway: the half rotation R^(1/2) A, so applying it twice gives B.
    Matrix4 half, twice, At;
    interpolate_matrix4(half, A, B, 0.5);
    copy_matrix4(At, A);
    transpose_rotation_matrix4(At);
    Matrix4 step;
    // half is R^(1/2) A, so multiplying by the transpose of A leaves R^(1/2) alone; applied to
    // half once more it gives R A, which is B.
    multiply_matrix4(step, half, At);
    multiply_matrix4(twice, step, half);
    expect_rotation(twice, B, "twice the half step");
    EXPECT_GT(theta, 0);
    // The return value is the whole angle from A to B, here a quarter turn, and not the fraction
    // of it that was applied.
    EXPECT_NEAR(interpolate_matrix4(M, rotation(0, {0, 0, 1}), B, 0.5), std::numbers::pi / 2, 1e-12);
    expect_rotation(M, rotation(45, {0, 0, 1}), "45 degrees");
}

TEST(InterpolateMatrix4, AcrossAHalfTurn)
{
    const Vector axes[] = {{0, 0, 1}, {1, 0, 0}, {1, 2, 2}, {-1, 2, -2}, {0.3, -0.4, 0.5}};
    const Matrix4 starts[] = {rotation(0, {0, 0, 1}), rotation(40, {1, 1, 0})};
    for (const Matrix4& A : starts) {
        for (const Vector& axis : axes) {
            Matrix4 turn, B, M;
            turn = rotation(180, axis);
            multiply_matrix4(B, turn, A);
            EXPECT_NEAR(interpolate_matrix4(M, A, B, 1), std::numbers::pi, 1e-6);
            expect_finite_orthonormal(M, "f = 1");
            expect_rotation(M, B, "f = 1", 1e-6);
            // Halfway is a quarter turn about the same axis (either sense).
            interpolate_matrix4(M, A, B, 0.5);
            expect_finite_orthonormal(M, "f = 0.5");
            // In this block the names plus and minus are matrices, and minus hides the vector
            // function of that name.
            Matrix4 plus, minus, Mp, Mm;
            plus = rotation(90, axis);
            minus = rotation(-90, axis);
            multiply_matrix4(Mp, plus, A);
            multiply_matrix4(Mm, minus, A);
            double off_plus = 0, off_minus = 0;
            for (int i = 0; i < 11; i++) {
                off_plus = std::max(off_plus, std::fabs(M[i] - Mp[i]));
                off_minus = std::max(off_minus, std::fabs(M[i] - Mm[i]));
            }
            // After a half turn both senses of rotation are right, but the result has to follow
            // one of them throughout. Taking the worst element for each sense first, and the
            // smaller of the two afterwards, refuses a matrix that mixes them.
            EXPECT_LT(std::min(off_plus, off_minus), 1e-6);
        }
    }
}

TEST(InterpolateLinearMatrix4, BlendsAndOrthonormalises)
{
    const Matrix4 A = rotation(0, {0, 0, 1});
    Matrix4 B = rotation(2, {0, 0, 1});
    // The translation must not enter the blend: half of 5 would put 2.5 into M[12], and 0 is
    // expected.
    B[12] = 5;
    Matrix4 M;
    interpolate_linear_matrix4(M, A, B, 0.5);
    expect_finite_orthonormal(M, "blend");
    expect_rotation(M, rotation(1, {0, 0, 1}), "blend");
    EXPECT_EQ(M[12], 0);
    // Opposite frames blend to nothing: zeros, not NaN.
    interpolate_linear_matrix4(M, A, rotation(180, {0, 0, 1}), 0.5);
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(std::isfinite(M[i]));
}

TEST(Matrix4Helpers, TransposeRotationAndCopy)
{
    Matrix4 M;
    // Each element holds its own index, so the expected table shows directly what moved: 1 with 4,
    // 2 with 8 and 6 with 9, while the bottom row and the translation stay.
    for (int i = 0; i < 16; i++)
        M[i] = i;
    Matrix4 C;
    copy_matrix4(C, M);
    transpose_rotation_matrix4(C);
    const double want[16] = {0, 4, 8, 3, 1, 5, 9, 7, 2, 6, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(C[i], want[i]) << i;
    EXPECT_EQ(M[1], 1);  // the copy is its own
}

TEST(Gcd, Euclid)
{
    struct Case {
        int a, b, want;
    };
    // The sign follows from C++ remainders, which take the sign of the dividend: (12, -18) goes to
    // (-18, 12), (12, -6) and (-6, 0), giving -6. The pair INT_MIN and -1 is there because INT_MIN
    // % -1 overflows in C++.
    const Case cases[] = {
        {12, 18, 6}, {18, 12, 6}, {5, 0, 5},   {0, 5, 5},  {0, 0, 0},         {7, 13, 1},
        {-12, 18, 6}, {12, -18, -6}, {1, 1, 1}, {INT_MIN, -1, -1}, {INT_MIN, 0, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gcd(c.a, c.b), c.want) << c.a << ", " << c.b;
}

}  // namespace

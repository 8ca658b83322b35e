// The 4D view and the spun surface: the rotation is a rotation, the
// projections keep the origin (and the Hopf map squares lengths), and the
// spun corners keep what turning about the spin plane must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "construct/fourd/ds_file.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

namespace {

constexpr double PI = std::numbers::pi;

// The sixteen numbers are stored column by column: row 1 of column 2 is at index 2 * 4 + 1 = 9.
double entry(int row, int col)
{
    return rotation4d[col * 4 + row];
}

double determinant4(const double m[4][4])
{
    // Laplace along the first row of 3x3 minors.
    auto det3 = [](double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double d = 0;
    for (int c = 0; c < 4; ++c) {
        // The minor for column c takes rows 1 to 3 without that column. j moves on only when a
        // column is kept, so it runs from 0 to 2 in each row.
        double minor[3][3];
        for (int r = 1; r < 4; ++r)
            for (int k = 0, j = 0; k < 4; ++k)
                if (k != c)
                    minor[r - 1][j++] = m[r][k];
        d += (c % 2 ? -1 : 1) * m[0][c] * det3(minor);
    }
    return d;
}

class FourD : public testing::Test {
protected:
    // Gives each test the same start: no graphics, a fresh arena, three known planes and zero
    // angles. The matrix is built last because it is computed from the planes and angles set
    // before it.
    void SetUp() override
    {
        start_command_lines();
        graphics_enabled = 0;
        init_knot_arena();
        printed_by_lines({"reset", "4dplane 0 0 3", "4dplane 1 1 2", "4dplane 2 2 3"});
        for (double& a : spin_angles)
            a = 0;
        build_rotation4d();
    }

    // The arc's first bead: A when it runs A .. B (b - a edges), else B.
    static int arc_first(int a, int b, int n, int edges)
    {
        // Adding n keeps the remainder positive when b is smaller than a. With n = 60 and beads 0
        // and 25, 25 edges mean the arc starts at 0 and 35 that it starts at 25. When both halves
        // are equally long the answer is a, so such a spin needs another way to tell them apart.
        return edges == (b - a + n) % n ? a : b;
    }

    // Writes the planes directly as one-bit masks: axis 0 becomes 8 and axis 3 becomes 1. The
    // matrix does not change with them, so a test that projects points itself must call
    // build_rotation4d() afterwards.
    static void set_planes(int a0, int b0, int a1, int b1, int a2, int b2)
    {
        int axes[6] = {a0, b0, a1, b1, a2, b2};
        for (int k = 0; k < 3; ++k) {
            rotation_planes[k][0] = 1 << (3 - axes[2 * k]);
            rotation_planes[k][1] = 1 << (3 - axes[2 * k + 1]);
        }
    }

    // A trefoil of n beads spun about the plane through beads a and b.
    static void spin_trefoil(int n, int a, int b, const char* extra = nullptr)
    {
        // The extra line goes in after the knot and the spin plane but before the spin, so that a
        // parameter set in it already holds when the surface is made.
        std::vector<std::string> lines = {"torus 2 3 " + std::to_string(n),
                                          "splane " + std::to_string(a) + " " + std::to_string(b)};
        if (extra)
            lines.push_back(extra);
        lines.push_back("spin 0 0 0");
        printed_by_lines(lines);
    }

    // Gives a point of the knot in the coordinates of the spun surface: its offset from the spin
    // centre, measured along the three axes of the spin frame. The third coordinate is the height
    // above the spin plane, and is zero for the two beads that define the plane.
    static Vector frame(const Vector& p)
    {
        Vector r{p.x - spin_centre.x, p.y - spin_centre.y, p.z - spin_centre.z};
        return Vector{dot_vector(spin_e0, r), dot_vector(spin_e1, r), dot_vector(spin_e2, r)};
    }
};

double distance4(const Point4d& a, const Point4d& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z) + (a.w - b.w) * (a.w - b.w));
}

TEST_F(FourD, TheRotationIsOrthogonalWithDeterminantOne)
{
    // A fixed seed, so that a failing trial number stands for the same planes and angles in the
    // next run.
    std::mt19937 random(2207);
    std::uniform_int_distribution<int> axis(0, 3);
    std::uniform_real_distribution<double> angle(-10, 10);
    for (int trial = 0; trial < 200; ++trial) {
        int axes[6];
        for (int k = 0; k < 3; ++k) {
            axes[2 * k] = axis(random);
            // The second axis is drawn again until it differs from the first, since one axis alone
            // spans no plane. Two of the three planes may still coincide.
            do
                axes[2 * k + 1] = axis(random);
            while (axes[2 * k + 1] == axes[2 * k]);
        }
        set_planes(axes[0], axes[1], axes[2], axes[3], axes[4], axes[5]);
        for (double& a : spin_angles)
            a = angle(random);
        build_rotation4d();
        double m[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                m[r][c] = entry(r, c);
                double dot = 0;
                // The dot product of columns r and c: 1 for a column with itself and 0 for two
                // different ones is what makes the matrix orthogonal.
                for (int k = 0; k < 4; ++k)
                    dot += entry(k, r) * entry(k, c);
                ASSERT_NEAR(dot, r == c ? 1 : 0, 1e-12) << trial;
            }
        // Orthogonality alone would also admit a reflection, whose determinant is -1.
        EXPECT_NEAR(determinant4(m), 1, 1e-12) << trial;
    }
}

TEST_F(FourD, PlaneZeroTurnsFirstAndMapsTheFirstAxisTowardsTheSecond)
{
    printed_by_line("4dto3d orthographic");
    // The planes share axes on purpose, so that the order of the turns matters. With only the
    // first angle set, (0, 1, 0, 0) gets x = cos * 0 + sin * 1 = 1.
    set_planes(0, 1, 1, 2, 2, 3);
    spin_angles[0] = PI / 2;
    build_rotation4d();
    // x_a -> cos x_a + sin x_b: the point on y lands on x.
    Vector q = project_4d_point(Point4d{0, 1, 0, 0});
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 0, 1e-12);
    spin_angles[1] = PI / 2;  // then (y, z): y -> z, nothing on y now
    build_rotation4d();
    // A point on z is untouched by plane 0, and plane 1 then carries it to y. In the opposite
    // order it would reach y first and be carried on to x, leaving y = 0.
    q = project_4d_point(Point4d{0, 0, 1, 0});
    EXPECT_NEAR(q.y, 1, 1e-12);
}

TEST_F(FourD, TheOriginProjectsToTheOriginInEveryMode)
{
    spin_angles[0] = 0.3, spin_angles[1] = 1.1, spin_angles[2] = 2.9;
    build_rotation4d();
    for (const char* mode : {"orthographic", "perspective", "hopf", "test", "3"}) {
        printed_by_line(std::string("4dto3d ") + mode);
        // The rotation is linear, so zero stays exactly zero at any angles and the comparisons
        // need no tolerance.
        Vector q = project_4d_point(Point4d{0, 0, 0, 0});
        EXPECT_EQ(q.x, 0) << mode;
        EXPECT_EQ(q.y, 0) << mode;
        EXPECT_EQ(q.z, 0) << mode;
    }
}

TEST_F(FourD, ThePerspectiveImageOfTheEyePlaneIsFinite)
{
    printed_by_line("4dto3d perspective");
    // The point's w equals the eye distance, and with the zero angles from SetUp it reaches the
    // projection unchanged. The difference 4deye - t that the projection divides by is therefore
    // exactly zero.
    params.p4deye = 40;
    Vector q = project_4d_point(Point4d{1, 2, 3, 40});
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    EXPECT_GT(q.x, 0);  // the sign of 4deye - t is kept: +0 gives +
}

TEST_F(FourD, TheHopfMapGivesEveryPointTheLengthSquared)
{
    printed_by_line("4dto3d hopf");
    std::mt19937 random(31);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int trial = 0; trial < 100; ++trial) {
        for (double& a : spin_angles)
            a = u(random);
        build_rotation4d();
        Point4d p{u(random), u(random), u(random), u(random)};
        Vector q = project_4d_point(p);
        // The length is taken before the rotation, which does not change it. The point (1, 2, 3,
        // 4) would have an image of length 30. The tolerance grows with the square because the
        // rounding error does.
        double squared = p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w;
        EXPECT_NEAR(length_vector(q), squared, 1e-9 * squared) << trial;
    }
}

TEST_F(FourD, AnglesAreKeptInOneTurn)
{
    // The lines run one after another on the same angles. A backquote or a missing number keeps an
    // angle, and results are brought into 0 to 360. The last line adds to 350, 45 and 0: 370
    // becomes 10, -5 becomes 355, and 5 stays.
    struct Case {
        const char* line;
        double degrees[3];
    } cases[] = {
        {"spin 370", {10, 0, 0}},
        {"spin -10 720 `", {350, 0, 0}},
        {"spin ` 45", {350, 45, 0}},
        {"spin incr 20 -50 5", {10, 355, 5}},
    };
    printed_by_line("torus 2 3 40");
    for (const Case& c : cases) {
        printed_by_line(c.line);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(spin_angle_degrees[k], c.degrees[k], 1e-9) << c.line << " " << k;
    }
}

TEST_F(FourD, EachRingKeepsXYAndTheRadiusInZW)
{
    spin_trefoil(60, 0, 25);
    ASSERT_GT(nspin_segments, 0);
    const int steps = params.p4dss;
    ASSERT_EQ(nspin_segments % steps, 0);
    // The array holds the arc edge by edge, with one quad for each spin step: step k of edge e is
    // at e * steps + k. The other surface tests use the same layout.
    for (int e = 0; e < nspin_segments / steps; ++e) {
        const SpinSegment4d& first = spin_segments[e * steps];
        // Spinning turns z and w into each other, so the sum of their squares stays that of the
        // first corner.
        double r0 = first.p0.z * first.p0.z + first.p0.w * first.p0.w;
        for (int k = 0; k < steps; ++k) {
            const SpinSegment4d& s = spin_segments[e * steps + k];
            for (const Point4d* p : {&s.p0, &s.p3}) {
                EXPECT_NEAR(p->x, first.p0.x, 1e-12);
                EXPECT_NEAR(p->y, first.p0.y, 1e-12);
                EXPECT_NEAR(p->z * p->z + p->w * p->w, r0, 1e-9);
            }
            // Quads of one ring join: this one's far side is the next one's near side.
            const SpinSegment4d& next = spin_segments[e * steps + (k + 1) % steps];
            EXPECT_EQ(s.p3.z, next.p0.z);
            EXPECT_EQ(s.p2.w, next.p1.w);
        }
    }
}

TEST_F(FourD, TheEndBeadsStayAndEveryQuadHasTheKnotsEdgeLengths)
{
    spin_trefoil(60, 0, 25);
    const int steps = params.p4dss;
    int edges = nspin_segments / steps;
    ASSERT_TRUE(edges == 25 || edges == 35) << edges;  // 0 to 25, or 25 round to 0
    // The arc's ends lie on the plane: z = 0 in the frame, so w stays 0 too.
    const SpinSegment4d& start = spin_segments[0];
    const SpinSegment4d& end = spin_segments[nspin_segments - 1];
    // A bead on the spin plane has radius zero, so its whole ring shrinks to one point. This is
    // checked with p0 on the first edge and with p1 on the last.
    for (int k = 0; k < steps; ++k) {
        EXPECT_NEAR(spin_segments[k].p0.z, 0, 1e-9);
        EXPECT_NEAR(spin_segments[k].p0.w, 0, 1e-9);
        EXPECT_NEAR(distance4(spin_segments[k].p0, start.p0), 0, 1e-9);
        const SpinSegment4d& last = spin_segments[(edges - 1) * steps + k];
        EXPECT_NEAR(distance4(last.p1, end.p1), 0, 1e-9);
        EXPECT_NEAR(last.p1.w, 0, 1e-9);
    }
    // Each quad's sides along the arc keep the length of its first side.
    for (int e = 0; e < edges; ++e) {
        const SpinSegment4d& s0 = spin_segments[e * steps];
        // The first step of an edge has w = 0, so x, y and z alone give its length. Turning
        // changes no lengths, so both long sides of the later quads must match it.
        Vector a{s0.p0.x, s0.p0.y, s0.p0.z}, b{s0.p1.x, s0.p1.y, s0.p1.z};
        double edge = distance_vector(a, b);
        for (int k = 0; k < steps; ++k) {
            const SpinSegment4d& s = spin_segments[e * steps + k];
            EXPECT_NEAR(distance4(s.p0, s.p1), edge, 1e-9);
            EXPECT_NEAR(distance4(s.p3, s.p2), edge, 1e-9);
        }
    }
    // and that is the knot's edge.
    int s = arc_first(0, 25, 60, edges);
    for (int e = 0; e < edges; ++e) {
        // The bead numbers wrap round the knot: on the arc starting at 25, edge 34 joins bead 59
        // to bead 0.
        int n = (s + e) % 60, m = (n + 1) % 60;
        const SpinSegment4d& q = spin_segments[e * steps];
        EXPECT_NEAR(distance4(q.p0, q.p1), distance_vector(beads[n], beads[m]), 1e-9) << e;
    }
}

TEST_F(FourD, TheSliceAtWZeroIsTheArcAndItsMirrorImage)
{
    spin_trefoil(60, 0, 25);
    const int steps = params.p4dss;  // even: the half turn is a spin step
    ASSERT_EQ(steps % 2, 0);
    int edges = nspin_segments / steps;
    int s = arc_first(0, 25, 60, edges);
    for (int e = 0; e < edges; ++e) {
        Vector knot = frame(beads[(s + e) % 60]);
        const Point4d& zero = spin_segments[e * steps].p0;
        // Half a turn takes (z, w) to (-z, -w). With 30 steps this is quad 15 of the edge, and it
        // needs an even step count to fall on a quad at all.
        const Point4d& half = spin_segments[e * steps + steps / 2].p0;
        EXPECT_NEAR(zero.w, 0, 1e-12);
        EXPECT_NEAR(half.w, 0, 1e-9);
        EXPECT_NEAR(zero.x, knot.x, 1e-9);
        EXPECT_NEAR(zero.y, knot.y, 1e-9);
        EXPECT_NEAR(zero.z, knot.z, 1e-9);
        // the mirror in the spin plane
        EXPECT_NEAR(half.x, knot.x, 1e-9);
        EXPECT_NEAR(half.y, knot.y, 1e-9);
        EXPECT_NEAR(half.z, -knot.z, 1e-9);
    }
}

TEST_F(FourD, OneSpinStepInTheZWPlanePermutesTheOrthographicRings)
{
    printed_by_line("4dto3d orthographic");
    // Plane 0 is now (z, w), the plane in which the surface itself was spun, and the other two
    // angles stay zero. A view turn there only moves each ring along itself.
    set_planes(2, 3, 0, 1, 1, 2);
    spin_trefoil(50, 3, 30);
    const int steps = params.p4dss;
    // The projected corners are copied first, because the spin below computes them anew in the
    // same array.
    std::vector<Vector> unturned;
    for (int i = 0; i < nspin_segments; ++i)
        unturned.push_back(spin_segments[i].q0);
    printed_by_line("spin " + std::to_string(360.0 / steps));
    for (int i = 0; i < nspin_segments; ++i) {
        int e = i / steps, k = i % steps;
        // A turn of one step puts step k where step k - 1 was. Adding steps before the remainder
        // sends step 0 to the last one instead of to -1.
        const Vector& before = unturned[e * steps + (k + steps - 1) % steps];
        EXPECT_NEAR(distance_vector(spin_segments[i].q0, before), 0, 1e-9) << i;
    }
}

TEST_F(FourD, WholeTwistsCloseEveryRingAndTwistTheArc)
{
    spin_trefoil(60, 0, 30);
    // A copy of the untwisted surface, since the second spin replaces what the global array holds.
    std::vector<SpinSegment4d> plain(spin_segments, spin_segments + nspin_segments);
    // The twisted stretch inside the arc, whichever half it is.
    int s = std::fabs(spin_segments[0].p0.y - frame(beads[0]).y) < 1e-9 ? 0 : 30;
    std::string twist = "tsba = " + std::to_string(s + 5) + " ; tsbb = " +
                        std::to_string(s + 15) + " ; tsn = 2";
    spin_trefoil(60, 0, 30, twist.c_str());
    ASSERT_EQ((size_t)nspin_segments, plain.size());
    const int steps = params.p4dss;
    // Closed rings alone would also pass if the twist had no effect, so at least one corner has to
    // differ from the plain surface.
    bool twisted = false;
    for (int e = 0; e < nspin_segments / steps; ++e) {
        const SpinSegment4d& first = spin_segments[e * steps];
        const SpinSegment4d& last = spin_segments[e * steps + steps - 1];
        EXPECT_EQ(distance4(last.p3, first.p0), 0) << e;
        EXPECT_EQ(distance4(last.p2, first.p1), 0) << e;
        for (int k = 0; k < steps; ++k)
            twisted = twisted || distance4(spin_segments[e * steps + k].p0,
                                           plain[e * steps + k].p0) > 1e-6;
    }
    EXPECT_TRUE(twisted);
    // The twist count is a parameter that outlives this test, and would twist later surfaces.
    printed_by_line("tsn = 0");
}

TEST_F(FourD, SpinningAgainWithNothingChangedOnlyProjects)
{
    spin_trefoil(40, 0, 20);
    SpinSegment4d* before = spin_segments;
    // The cleared byte is the probe: it survives while the quads are only projected again, and
    // comes back as 1 once the changed step count below forces a new spin.
    spin_segments[0].visible = 0;  // a respin would show it again
    printed_by_line("spin 30");
    EXPECT_EQ(spin_segments, before);
    EXPECT_EQ(spin_segments[0].visible, 0);
    printed_by_line("4dss = 20");
    printed_by_line("spin");
    EXPECT_EQ(nspin_segments % 20, 0);
    EXPECT_EQ(spin_segments[0].visible, 1);
    printed_by_line("4dss = 30");
}

TEST_F(FourD, MarkersAreReadFromTheFirstCorner)
{
    // A corner is a marker when x and y both round to 12345: 12344.5 and 12345.49 do, 12345.5 and
    // 12344.4 do not. The code is z rounded and reduced to one byte, so 4.4 gives 4, 258 gives 2
    // and -1 gives 255. A z that is not a number makes no marker.
    struct Case {
        Point4d p0;
        bool marker;
        int code;
    } cases[] = {
        {{12345, 12345, 2, 0}, true, 2},
        {{12344.5, 12345.49, 4.4, 0}, true, 4},
        {{12345.5, 12345, 2, 0}, false, 0},
        {{12345, 12344.4, 2, 0}, false, 0},
        {{12345, 12345, 258, 0}, true, 2},
        {{12345, 12345, -1, 0}, true, 255},
        {{12345, 12345, NAN, 0}, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_marker(c.p0), c.marker) << c.p0.x << " " << c.p0.y << " " << c.p0.z;
        if (c.marker) {
            EXPECT_EQ(marker_code(c.p0), c.code) << c.p0.z;
        }
    }
}

TEST_F(FourD, TheFileKeepsTheCornersAsSingles)
{
    spin_trefoil(30, 0, 12);
    FILE* file = tmpfile();
    ASSERT_TRUE(file);
    ASSERT_TRUE(write_4ds(file, spin_segments, nspin_segments));
    long size = ftell(file);
    // Eight bytes of header, then for each quad four corners of four singles: 4 * 4 * 4 = 64.
    EXPECT_EQ(size, 8 + 64L * nspin_segments);
    rewind(file);
    std::vector<float> corners;
    ASSERT_EQ(read_4ds(file, "t", size, &corners), nspin_segments);
    fclose(file);
    for (int i = 0; i < nspin_segments; ++i) {
        const SpinSegment4d& s = spin_segments[i];
        const Point4d* p[4] = {&s.p0, &s.p1, &s.p2, &s.p3};
        for (int c = 0; c < 4; ++c) {
            // Sixteen singles for each quad and four for each corner, with x first and w last:
            // corner 1 of quad 2 starts at 36. The values must equal the rounded doubles exactly.
            const float* f = &corners[i * 16 + c * 4];
            EXPECT_EQ(f[0], (float)p[c]->x);
            EXPECT_EQ(f[3], (float)p[c]->w);
        }
    }
}

TEST_F(FourD, ASuspendedLinkIsBuiltWithoutGraphics)
{
    printed_by_lines({"torus 2 4 40", "4dto3d orthographic", "suspend 0 90 0"});
    // There is one segment for each bead. Building the suspension makes it the current 4D object
    // and marks the spun surface as out of date.
    ASSERT_EQ(nsegments4d, nbeads);
    EXPECT_TRUE(suspension_current);
    EXPECT_FALSE(spin_segments_current);
    EXPECT_EQ(four_d_kind, 1);
    // Plane 1 (y, z) turned a quarter: (x, y, z) shows as (x, z, -y); w
    // stays, so the poles project to the origin orthographically.
    EXPECT_NEAR(length_vector(suspension_north_pole), 0, 1e-12);
    for (int i = 0; i < nbeads; ++i) {
        const Segment4d& s = segments4d[i];
        const Vector& p = beads[i];
        const Vector& q = beads[(i + 1) % nbeads];
        EXPECT_NEAR(s.a.x, p.x, 1e-12);
        EXPECT_NEAR(s.a.y, p.z, 1e-12);
        EXPECT_NEAR(s.a.z, -p.y, 1e-12);
        EXPECT_NEAR(s.b.z, -q.y, 1e-12);
        EXPECT_NEAR(dot_vector(s.north_normal, s.north_normal_negated), -1, 1e-9);
    }
    printed_by_line("4dto3d perspective");
    printed_by_line("suspend");
    // The north pole is the point at w = 4dw on the w axis. After the change of projection the
    // stored pole must be exactly what projecting that point gives, so suspend without angles has
    // to project again.
    Vector north = project_4d_point(Point4d{0, 0, 0, params.p4dw});
    EXPECT_TRUE(equal_vector(suspension_north_pole, north));
}

}  // namespace

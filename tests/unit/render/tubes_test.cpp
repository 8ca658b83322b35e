// The smooth tube sweep and its closing, the strip sweep, the ring limits and
// tables, the twist fixer, and the radius program with the surface colours,
// checked quad by quad through the recording callbacks.
#include "render/tubes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/test_links.h"
#include "tests/support/test_vectors.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/surface.h"
#include "render/tube_radius.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

constexpr double pi = std::numbers::pi;

// ---- shapes, by the short names the cases use ----

std::vector<Vector> square()
{
    return square_beads(4);
}

std::vector<Vector> circle(int n, double r)
{
    return circle_beads(n, r);
}

std::vector<Vector> torus_knot(int n, int p, int q)
{
    return torus_knot_beads(n, p, q);
}

// A path that never runs straight: y switches between 0 and 1.5 while z climbs 0.3 per bead, so no
// three beads in a row lie on a line or share a height. zigzag(3) gives (0, 0, 0), (2, 1.5, 0.3),
// (4, 0, 0.6).
std::vector<Vector> zigzag(int n)
{
    std::vector<Vector> v;
    for (int i = 0; i < n; ++i)
        v.push_back({2.0 * i, i % 2 ? 1.5 : 0.0, 0.3 * i});
    return v;
}

// ---- checks on what was recorded ----

bool finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Accurate near 0 and pi, unlike acos of the dot product.
double angle_between(const Vector& a, const Vector& b)
{
    // Both arguments carry the factor |a||b|, which cancels, so the vectors need not be unit
    // length. The result lies in 0 to pi and has no sign; callers that know a signed angle must
    // fold it first.
    return std::atan2(length(cross(a, b)), dot(a, b));
}

// With the default tolerance of 0 the <= still accepts equal coordinates, so the check means exact
// equality. A NaN coordinate makes a comparison false and so counts as different.
bool same(const Vector& a, const Vector& b, double tolerance = 0)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// The centre of a ring from the quads of one band: corner 0 walks the ring
// the band starts on, corner 3 the ring it ends on.
Vector ring_centre(const std::vector<RecordedQuad>& quads, int band, int nseg, int corner)
{
    // The mean works as a centre because the sides are evenly spaced and their offsets cancel. The
    // caller must make sure that quads holds at least (band + 1) * nseg entries, since the index
    // is not checked.
    Vector c{0, 0, 0};
    for (int i = 0; i < nseg; ++i) {
        const Vector& p = quads[band * nseg + i].corner[corner];
        c = Vector{c.x + p.x, c.y + p.y, c.z + p.z};
    }
    return Vector{c.x / nseg, c.y / nseg, c.z / nseg};
}

// The side of the ring a closing band starts on that its first quad joins.
int closing_offset(const std::vector<RecordedQuad>& quads, int nseg)
{
    // The closing band is the last one: 864 quads with 12 sides are 72 bands, so it is band 71.
    // The ring it starts on is the one band 70 ends on, which is why the search reads corner 3 of
    // the band before. At least two bands are needed.
    int closing = (int)quads.size() / nseg - 1;
    // The comparison is exact, so this relies on the closing band reusing the stored points of the
    // ring. If several sides coincide, as with radius 0, the smallest k is returned and says
    // nothing about the true offset.
    for (int k = 0; k < nseg; ++k)
        if (same(quads[closing * nseg].corner[0], quads[(closing - 1) * nseg + k].corner[3]))
            return k;
    // No side matched. A valid offset is 0 to nseg - 1, so -1 fails any comparison with an
    // expected one.
    return -1;
}

void define_program(std::vector<const char*> words)
{
    define_radius_program(words.data(), (int)words.size());
}

// Takes a plain function pointer, so only lambdas without captures fit. Google Test allows one
// stdout capture at a time, so the action must not start its own, and this must not be called
// while a test is capturing.
std::string captured(void (*action)())
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// The code under test works on globals: params, the bead and component arrays, tube_rings, the
// surface colours and the callbacks. The fixture brings them to one known state, and the two
// walkers below feed a component to the sweep, whose output lands in the recorder.
class TubeTest : public testing::Test {
protected:
    // Table-driven tests call this again for each row, so it has to undo whatever the previous row
    // did, including its component, its radius program and its recorded quads. A new global that a
    // test changes needs a line here or its own clean-up.
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        // Comes before the settings below, which adjust single parameters and limits on top of the
        // defaults. Tests make their own changes after SetUp for the same reason.
        set_parameter_defaults();
        params.verbose = 0;
        release_knot_arena();
        init_knot_arena();
        // With both counts at zero the next component added is number 0, which lets a test call
        // strip_component(0) without keeping the returned number.
        nbeads = ncomps = 0;
        // Captured because set_max_nseg reports the new limit on stdout. The limit of 40 also
        // undoes rows that shrank or enlarged the ring arrays.
        captured([] { set_max_nseg(40); });
        // Written directly, while the side limit goes through its setter. set_max_ncur would print
        // a line for this value.
        tube_rings.max_ncur = 60;
        // Without a program the radius comes from the default formula, which gives cyl_rad when
        // vcn is 0. That is the plain 0.9 most checks here count on.
        free_radius_program();
        reset_surface_colours(true);
        frame_time = 0;
        current_bead = -1;
        current_component = 0;
        first_drawn_component = 0;
        // A range from 0 to a number far above any component count, so that no component is left
        // out. The twist fixer test expects to find these same two values again afterwards.
        last_drawn_component = 1000000000;
        surface_callbacks = recording_callbacks();
        clear_recorded();
    }

    // Runs once per test, however many times a test called SetUp. It leaves an initialised, empty
    // arena and default parameters behind, so tests that follow in the same process do not inherit
    // beads, programs or colours.
    void TearDown() override
    {
        clear_recorded();
        free_radius_program();
        reset_surface_colours(true);
        captured([] { set_max_nseg(40); });
        release_knot_arena();
        init_knot_arena();
        set_parameter_defaults();
    }

    static int add_component(const std::vector<Vector>& points, int closed)
    {
        return add_link_component(points, closed);
    }

    // One smooth tube as the per-frame drawing drives it.
    static void sweep_component(int c)
    {
        // The reference stays valid because nothing here adds components. The component must
        // already be complete, since first and last give both the number of steps and the walk.
        const Component& k = comps[c];
        current_component = c;
        // The tables are built from the current nsegments and ncurve, so a test has to set those
        // before it calls this function.
        make_tube_circle_table();
        // Each bead contributes ncurve path steps. A 24-bead circle with ncurve 3 gives n = 72 and
        // an arc step HVC of 2 pi / 72, so the arc parameter goes once round 2 pi along the tube.
        int n = (k.last - k.first + 1) * params.ncurve;
        params.HVC = 2 * pi / n;
        params.HVB = 0;
        // Must be set before the first corner. The sweep keeps its rings between calls, and
        // without the flag a second sweep in the same test would carry on from the tube before.
        set_new_tube_flag(1);
        // The sweep adds to this counter, so it starts from zero here to be comparable with the
        // number of recorded quads.
        params.par_Npoly = 0;
        // A corner needs a neighbour on both sides. An open component therefore starts at its
        // second bead and ends at its last but one: six beads give four corners.
        int from = k.closed ? k.first : next_bead[k.first];
        int to = k.closed ? k.last : prev_bead[k.last];
        // Steps by index, not by next_bead, so the beads of a component have to lie in one
        // unbroken run from first to last.
        for (int h = from; h <= to; ++h) {
            // The radius step looks at current_bead to choose a surface colour, so it has to
            // change before the corner is added.
            current_bead = h;
            add_rounded_corner(beads[h], beads[prev_bead[h]], beads[next_bead[h]]);
        }
        // Only now are all rings of the tube known. Closing joins the last ring to the first and
        // also measures test_twist and best_twist, which the twist tests read after this call.
        if (k.closed)
            close_tube();
    }

    // The strip walk of a component: beads + 3 corners from its first bead.
    static void strip_component(int c)
    {
        const Component& k = comps[c];
        int n = k.last - k.first + 1;
        make_tube_circle_table();
        params.par_Npoly = 0;
        // The strip is told its number of bands in advance. The walk below goes three corners
        // further than one round, yet the cases expect exactly n x ncurve bands.
        start_strip_tube(n * params.ncurve);
        int h = k.first;
        for (int i = 0; i < n + 3; ++i) {
            add_rounded_strip_corner(beads[h], beads[prev_bead[h]], beads[next_bead[h]]);
            // Follows the links, not the index, so that the walk wraps from the last bead to the
            // first and can run on for the extra corners.
            h = next_bead[h];
        }
    }
};

// ---- the sweep ----

struct CountCase {
    // One path with its settings and the number of quads it must give. For the open zigzag, four
    // inner beads with three steps are 12 path points; two of them give no band, leaving 10 bands
    // of 12 sides, or 120 quads.
    const char* name;
    std::vector<Vector> beads;
    int closed, ncur, nseg;
    int quads;  // closed: beads x ncur bands; open: (inner beads x ncur - 2) bands
};

// Compares three independent counts: the assembled quads, the sweep's own par_Npoly and the raw
// begin, end, normal and vertex calls. A band that is drawn but not counted, or a quad left
// unfinished, shows up as a difference between them.
TEST_F(TubeTest, QuadCountsAndTheClosingBand)
{
    const CountCase cases[] = {
        {"square", square(), 1, 3, 12, 144},
        {"circle", circle(24, 5), 1, 3, 12, 24 * 3 * 12},
        {"coarse circle", circle(10, 5), 1, 1, 5, 50},
        {"trefoil", torus_knot(60, 2, 3), 1, 4, 8, 60 * 4 * 8},
        {"triangle, two sides", {{0, 0, 0}, {3, 0, 0}, {0, 3, 1}}, 1, 2, 2, 3 * 2 * 2},
        {"open zigzag", zigzag(6), 0, 3, 12, (4 * 3 - 2) * 12},
        {"open four", zigzag(4), 0, 2, 4, (2 * 2 - 2) * 4},
        {"open three", zigzag(3), 0, 2, 6, 0},
    };
    for (const CountCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Starts the row from a clean state. Otherwise the quads and components of the rows before
        // would be counted too.
        SetUp();
        params.ncurve = t.ncur;
        params.nsegments = t.nseg;
        sweep_component(add_component(t.beads, t.closed));

        bool well_formed = false;
        std::vector<RecordedQuad> quads = recorded_quads(&well_formed);
        EXPECT_TRUE(well_formed) << "four normal/vertex pairs between begin and end";
        ASSERT_EQ((int)quads.size(), t.quads);
        EXPECT_EQ(params.par_Npoly, t.quads);
        EXPECT_EQ(count_recorded(Primitive::begin_quad), t.quads);
        EXPECT_EQ(count_recorded(Primitive::end_quad), t.quads);
        EXPECT_EQ(count_recorded(Primitive::normal), 4 * t.quads);
        EXPECT_EQ(count_recorded(Primitive::vertex), 4 * t.quads);
        // Open tubes have no closing band, and with no quads at all the index computed below would
        // be negative.
        if (!t.closed || t.quads == 0)
            continue;
        // The closing band ends on the first ring: the ring band 0 starts on.
        int last = t.quads - t.nseg;
        // Corners 0 and 1 are sides i and i + 1 on the starting ring, corners 3 and 2 the same
        // sides on the ending ring. The match is exact, since the closing band has to reuse the
        // first ring's points; a recomputed ring could leave a hairline gap.
        for (int i = 0; i < t.nseg; ++i) {
            EXPECT_TRUE(same(quads[last + i].corner[3], quads[i].corner[0])) << "side " << i;
            EXPECT_TRUE(same(quads[last + i].corner[2], quads[i].corner[1])) << "side " << i;
            EXPECT_TRUE(same(quads[last + i].normal[3], quads[i].normal[0])) << "side " << i;
        }
    }
}

struct FrameCase {
    const char* name;
    std::vector<Vector> beads;
    int closed;
    // The twist is in thousandths of a radian per ring: 40 turns each ring 0.04 further than the
    // one before. bezcpp sets how far a corner is pulled towards its bead, with 0 and 1 as the
    // ends tried here.
    double twist, bezcpp;
};

// Rebuilds the path from the quads alone, by taking ring centres, and checks the frames against
// it. Each ring has to be square to the step that leads to it, whatever the twist or the shape of
// the corner.
TEST_F(TubeTest, NormalsAreUnitAndAcrossThePath)
{
    const FrameCase cases[] = {
        {"square", square(), 1, 0, 0.66666666},
        {"trefoil", torus_knot(60, 2, 3), 1, 0, 0.66666666},
        {"twisted trefoil", torus_knot(60, 2, 3), 1, 40, 0.66666666},
        {"open zigzag", zigzag(7), 0, 0, 0.66666666},
        {"straight corners", square(), 1, 0, 0},
        {"corners at the beads", torus_knot(30, 2, 5), 1, 0, 1},
    };
    for (const FrameCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        params.twist = t.twist;
        params.bezcpp = t.bezcpp;
        sweep_component(add_component(t.beads, t.closed));
        std::vector<RecordedQuad> quads = recorded_quads();
        int nseg = params.nsegments;
        // Stops the test before the loops index into the quads, and makes sure there are more than
        // two bands to look at.
        ASSERT_GT((int)quads.size(), 2 * nseg);
        for (const RecordedQuad& q : quads)
            for (const Vector& n : q.normal)
                EXPECT_NEAR(length(n), 1, 1e-12);
        // The closing band of a closed tube is left out, since it ends on the first ring and
        // brings no new one.
        int bands = (int)quads.size() / nseg - (t.closed ? 1 : 0);
        for (int b = 0; b < bands; ++b) {
            Vector from = ring_centre(quads, b, nseg, 0);
            Vector to = ring_centre(quads, b, nseg, 3);
            Vector tangent = minus(to, from);
            double l = length(tangent);
            // The division needs two ring centres that differ, so the paths in this table must not
            // contain null steps. Those are tried in the degenerate cases.
            tangent = Vector{tangent.x / l, tangent.y / l, tangent.z / l};
            for (int i = 0; i < nseg; ++i) {
                const RecordedQuad& q = quads[b * nseg + i];
                // Only the ending ring of the band is compared with the tangent. The starting ring
                // was made for the step before, so at a bend its normals are not square to this
                // one.
                EXPECT_NEAR(dot(q.normal[3], tangent), 0, 1e-9) << "band " << b;
                EXPECT_NEAR(dot(q.normal[2], tangent), 0, 1e-9) << "band " << b;
                // Each corner lies on its normal at the tube radius.
                Vector off = minus(q.corner[3], to);
                // The 0.9 is the default cyl_rad. No row here sets a radius, a ripple or a
                // program, so every ring has this size.
                EXPECT_TRUE(same(off, Vector{0.9 * q.normal[3].x, 0.9 * q.normal[3].y,
                                             0.9 * q.normal[3].z},
                                 1e-9));
            }
        }
    }
}

// The corner at bead (4, 0, 0) of the square, halfway between the edge
// midpoints (2, 0, 0) and (4, 2, 0): on their chord for bezcpp 0, pulled
// towards the bead as bezcpp grows.
TEST_F(TubeTest, CornerPullFollowsBezcpp)
{
    // The expected points fit a cubic Bezier curve whose inner control points lie the fraction
    // bezcpp of the way from each edge midpoint to the bead. At its middle that gives (3, 1, 0) +
    // bezcpp * (0.75, -0.75, 0), so 0.5 leads to (3.375, 0.625, 0).
    const struct {
        double bezcpp;
        Vector halfway;
    } cases[] = {
        {0, {3, 1, 0}},
        {0.5, {3.375, 0.625, 0}},
        {1, {3.75, 0.25, 0}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.bezcpp);
        SetUp();
        params.bezcpp = t.bezcpp;
        // Two steps per corner put a path point exactly at the middle of the curve, where the
        // expected value is easy to work out.
        params.ncurve = 2;
        sweep_component(add_component(square(), 1));
        std::vector<RecordedQuad> quads = recorded_quads();
        // Path points: the tube's start, then ring 0, ring 1 at (2, 0, 0), ring 2.
        EXPECT_TRUE(same(ring_centre(quads, 0, 12, 3), Vector{2, 0, 0}, 1e-12));
        // Band 1 ends on the second step of the corner at (4, 0, 0). Averaging the ring gives back
        // the path point, so the tube's radius does not enter into the comparison.
        EXPECT_TRUE(same(ring_centre(quads, 1, 12, 3), t.halfway, 1e-12));
    }
}

struct OffsetCase {
    const char* name;
    int atw, twalign, match;
    double twist;
    // The side of the last ring that quad 0 of the closing band starts on. Quad i then runs from
    // side (i + offset) % 12 of the last ring to side i of the first.
    int offset;
};

TEST_F(TubeTest, SideOffsetOfTheClosingBand)
{
    // 24 beads x 3 = 72 rings; the ring at the start turns 71 twist steps, so
    // this twist turns it by three sides and side 9 meets side 0 again.
    const double three_sides = 1000 * (pi / 2) / 71;
    // A twalign outside the ring is reduced to 0 to 11, also for negative values: -25 becomes 11
    // and INT_MIN, which is -8 modulo 12, becomes 4. The last ring turned by three sides has its
    // side 9 where side 12, that is side 0, would be, hence the 9.
    const OffsetCase cases[] = {
        {"nearest side of a plain circle", 0, 0, 0, 0, 0},
        {"twalign 3", 1, 3, 0, 0, 3},
        {"twalign past the ring", 1, 15, 0, 0, 3},
        {"negative twalign", 1, -1, 0, 0, 11},
        {"far negative twalign", 1, -25, 0, 0, 11},
        {"largest twalign", 1, INT_MAX, 0, 0, INT_MAX % 12},
        {"smallest twalign", 1, INT_MIN, 0, 0, 4},
        {"twalign without atw", 0, 5, 0, 0, 0},
        {"nearest side of a turned ring", 0, 0, 0, three_sides, 9},
        {"match keeps side 0", 0, 0, 1, three_sides, 0},
        {"atw wins over the distances", 1, 2, 0, three_sides, 2},
    };
    for (const OffsetCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        params.atw = t.atw;
        params.twalign = t.twalign;
        params.match = t.match;
        params.twist = t.twist;
        sweep_component(add_component(circle(24, 5), 1));
        std::vector<RecordedQuad> quads = recorded_quads();
        // The index arithmetic below assumes exactly 72 full bands, so a wrong count ends the test
        // here.
        ASSERT_EQ((int)quads.size(), 24 * 3 * 12);
        EXPECT_EQ(closing_offset(quads, 12), t.offset);
        // Side i of the last ring joins side (i + offset) of the first.
        int closing = (int)quads.size() - 12, before = closing - 12;
        // closing_offset looks at quad 0 only. This loop shows that the same shift holds all the
        // way round, with the modulo carrying it past side 11.
        for (int i = 0; i < 12; ++i) {
            EXPECT_TRUE(same(quads[closing + i].corner[0],
                             quads[before + (i + t.offset) % 12].corner[3]));
            EXPECT_TRUE(same(quads[closing + i].corner[1],
                             quads[before + (i + t.offset + 1) % 12].corner[3]));
            EXPECT_TRUE(same(quads[closing + i].corner[3], quads[i].corner[0]));
        }
        // The rows differ in whether the offset is searched for or given, and the twist
        // measurement has to be a usable number in all of them.
        EXPECT_TRUE(std::isfinite(params.test_twist));
        EXPECT_TRUE(std::isfinite(params.best_twist));
    }
}

// With radius 0 every side of the last ring is equally near: the search
// keeps side 0. The sides still differ by their normals.
TEST_F(TubeTest, EqualDistancesKeepTheSmallerSide)
{
    // The rows with atw set show that a given offset still applies when the distances cannot tell
    // the sides apart.
    const struct {
        int atw, twalign, offset;
    } cases[] = {{0, 0, 0}, {1, 3, 3}, {1, 11, 11}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.twalign);
        SetUp();
        // All corners of a ring now fall on its centre. closing_offset compares corners and would
        // answer 0 for every row, so the loop below compares normals.
        params.cyl_rad = 0;
        params.atw = t.atw;
        params.twalign = t.twalign;
        sweep_component(add_component(circle(24, 5), 1));
        std::vector<RecordedQuad> quads = recorded_quads();
        int closing = (int)quads.size() - 12, before = closing - 12;
        int offset = -1;
        for (int k = 0; k < 12 && offset < 0; ++k)
            if (same(quads[closing].normal[0], quads[before + k].normal[3]))
                offset = k;
        EXPECT_EQ(offset, t.offset);
    }
}

// The carried frame of a planar circle comes back to where it started, so both measured values
// have to be zero up to rounding. This is the baseline for the twist tests that follow.
TEST_F(TubeTest, PlanarCircleClosesWithoutCorrection)
{
    sweep_component(add_component(circle(24, 5), 1));
    EXPECT_EQ(closing_offset(recorded_quads(), 12), 0);
    EXPECT_NEAR(params.test_twist, 0, 1e-9);
    EXPECT_NEAR(params.best_twist, 0, 1e-9);
}

struct TwistCase {
    const char* name;
    std::vector<Vector> beads;
    // The twist the first sweep is made with. A base other than 0 shows that the correction is
    // relative: it is added to the twist in use and does not replace it.
    double base;
};

// The measured correction, added to the twist, closes the tube: measured
// again, the closing band turns by almost nothing.
TEST_F(TubeTest, TwistCorrectionClosesWithoutASeam)
{
    const TwistCase cases[] = {
        {"coarse trefoil", torus_knot(60, 2, 3), 0},
        {"trefoil", torus_knot(100, 2, 3), 0},
        {"fine trefoil", torus_knot(400, 2, 3), 0},
        {"cinquefoil", torus_knot(150, 2, 5), 0},
        {"(3, 4) torus knot", torus_knot(200, 3, 4), 0},
        {"trefoil from a twist", torus_knot(100, 2, 3), 3},
        {"circle from a twist", circle(40, 5), -2},
    };
    for (const TwistCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        // Added once and swept twice, so both measurements are made on the same beads.
        int c = add_component(t.beads, 1);
        params.twist = t.base;
        sweep_component(c);
        double before = params.best_twist;
        // Guards against an empty test. If the tube already closed, the comparison after the
        // correction would ask for a drop from almost nothing.
        EXPECT_GT(before, 0.005) << "the fixture must need a correction";
        // test_twist is in the units of params.twist and carries a sign, so it can be added
        // directly. best_twist is used in this test as the size of the misfit.
        params.twist = t.base + params.test_twist;
        // Drops the quads of the uncorrected sweep. Without this the last-band index below would
        // still be found, but the list would hold two tubes.
        clear_recorded();
        sweep_component(c);
        // Relative to the misfit before, since its size differs from knot to knot.
        EXPECT_LT(params.best_twist, 0.02 * before);
        // Seen on the quads: each side of the closing band starts where the
        // side of the first ring it joins points, across the band's axis.
        std::vector<RecordedQuad> quads = recorded_quads();
        int nseg = 12, closing = (int)quads.size() / nseg - 1;
        Vector from = ring_centre(quads, closing, nseg, 0);
        Vector to = ring_centre(quads, closing, nseg, 3);
        Vector axis = minus(to, from);
        double l = length(axis);
        axis = Vector{axis.x / l, axis.y / l, axis.z / l};
        for (int i = 0; i < nseg; ++i) {
            const RecordedQuad& q = quads[closing * nseg + i];
            Vector a = minus(q.corner[0], from), b = minus(q.corner[3], to);
            // The rings at the two ends of the closing band are not quite parallel. Removing the
            // part along the axis from both offsets leaves only the turn about it, which is what a
            // seam would show.
            double pa = dot(a, axis), pb = dot(b, axis);
            a = Vector{a.x - pa * axis.x, a.y - pa * axis.y, a.z - pa * axis.z};
            b = Vector{b.x - pb * axis.x, b.y - pb * axis.y, b.z - pb * axis.z};
            EXPECT_LT(angle_between(a, b), 0.01) << "side " << i;
        }
    }
}

// Sweeps the same circle twice, without and with a twist, and compares normals ring by ring. This
// pins down the unit of twist and that the turn adds up evenly along the tube.
TEST_F(TubeTest, TwistTurnsEachRingBySteadySteps)
{
    // On a circle the carried frame does not spin: with a twist, ring k is
    // the untwisted ring k turned by k twist / 1000 radians.
    const double twists[] = {0, 10, -35, 250};
    for (double twist : twists) {
        SCOPED_TRACE(twist);
        SetUp();
        int c = add_component(circle(24, 5), 1);
        sweep_component(c);
        std::vector<RecordedQuad> plain = recorded_quads();
        // The recorder appends, so it is emptied between the sweeps to keep the two lists the same
        // length and in step.
        clear_recorded();
        params.twist = twist;
        sweep_component(c);
        std::vector<RecordedQuad> twisted = recorded_quads();
        ASSERT_EQ(plain.size(), twisted.size());
        // Takes every seventh of the first 70 bands, which keeps clear of the closing band at
        // index 71.
        for (int band = 0; band < 70; band += 7) {
            int ring = band + 1;  // the ring band `band` ends on
            // angle_between cannot report more than pi, so the expected turn is folded into -pi to
            // pi and its sign dropped. With twist 250, ring 15 turns 3.75 radians, which folds to
            // about -2.53 and is compared as 2.53.
            double expected = std::remainder(ring * twist / 1000, 2 * pi);
            const Vector& p = plain[band * 12].normal[3];
            const Vector& q = twisted[band * 12].normal[3];
            EXPECT_NEAR(angle_between(p, q), std::fabs(expected), 1e-9) << "ring " << ring;
        }
    }
}

// ---- degenerate paths ----

struct DegenerateCase {
    const char* name;
    std::vector<Vector> beads;
    int closed;
    // Changes parameters for one row. It has to run after SetUp, which would put the defaults
    // back, and it cannot capture anything.
    void (*tweak)();
    // The count is left open with -1 where it depends on how many null steps the path loses. The
    // other checks still apply to those rows.
    int quads;  // -1: any number
};

TEST_F(TubeTest, DegeneratePathsGiveNoNaN)
{
    const Vector p{1, 2, 3};
    // Paths with no direction, no turn or a reversal, and settings at their extremes. Identical
    // beads give no step at all and so no quad, while a huge twist or a zero or negative radius
    // must still give the full count, for example 30 x 3 x 12.
    const DegenerateCase cases[] = {
        {"coincident beads", {p, p, p, p}, 1, [] {}, 0},
        {"coincident open beads", {p, p, p, p, p}, 0, [] {}, 0},
        {"zero-length edges",
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 1, [] {}, -1},
        {"straight closed line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1, [] {}, -1},
        {"straight open line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, 0,
         [] {}, -1},
        {"hairpins", {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 1, [] {}, -1},
        {"quarter turn in one step", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 1,
         [] { params.ncurve = 1; }, 48},
        {"corners at the beads", square(), 1, [] { params.bezcpp = 1; }, 144},
        {"large twalign", torus_knot(30, 2, 3), 1,
         [] {
             params.atw = 1;
             params.twalign = INT_MIN + 1;
         },
         30 * 3 * 12},
        {"huge twist", torus_knot(30, 2, 3), 1, [] { params.twist = 1e12; }, 30 * 3 * 12},
        {"radius zero", torus_knot(30, 2, 3), 1, [] { params.cyl_rad = 0; }, 30 * 3 * 12},
        {"negative radius", square(), 1, [] { params.cyl_rad = -0.5; }, 144},
        {"two sides", torus_knot(20, 2, 3), 1, [] { params.nsegments = 2; }, 20 * 3 * 2},
    };
    for (const DegenerateCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        t.tweak();
        testing::internal::CaptureStdout();
        sweep_component(add_component(t.beads, t.closed));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "") << "skipped steps are silent without PanicAllow";
        bool well_formed = false;
        std::vector<RecordedQuad> quads = recorded_quads(&well_formed);
        EXPECT_TRUE(well_formed);
        if (t.quads >= 0) {
            EXPECT_EQ((int)quads.size(), t.quads);
        }
        // Holds for the open counts as well: skipped steps must not be counted as drawn.
        EXPECT_EQ(params.par_Npoly, (int)quads.size());
        for (const RecordedQuad& q : quads)
            for (int k = 0; k < 4; ++k) {
                // ASSERT ends the test at the first bad value. An EXPECT would repeat the failure
                // for hundreds of corners.
                ASSERT_TRUE(finite(q.corner[k]));
                ASSERT_TRUE(finite(q.normal[k]));
            }
        EXPECT_TRUE(std::isfinite(params.test_twist));
        EXPECT_TRUE(std::isfinite(params.best_twist));
        // HVB is the arc position that the sweep moves along. If it went bad, each later radius
        // computed from it would too.
        EXPECT_TRUE(std::isfinite(params.HVB));
        // Without PanicAllow a null step is skipped and drawing stays on; the next tests show the
        // other choice.
        EXPECT_EQ(params.Drawing, 1);
    }
}

TEST_F(TubeTest, RadiusZeroMeasuresNoTwist)
{
    params.cyl_rad = 0;
    // Starts both from 7 so that the zeros checked below must have been written by this sweep and
    // cannot be left-over values.
    params.best_twist = params.test_twist = 7;
    sweep_component(add_component(torus_knot(40, 2, 3), 1));
    EXPECT_EQ(params.best_twist, 0);
    EXPECT_EQ(params.test_twist, 0);
}

// The same identical beads that are skipped silently by default now stop the drawing: a report,
// Drawing off, the frame flag set and no quad sent.
TEST_F(TubeTest, NullStepWithPanicAllowed)
{
    params.PanicAllow = 1;
    const Vector p{1, 2, 3};
    testing::internal::CaptureStdout();
    sweep_component(add_component({p, p, p, p}, 1));
    std::string out = testing::internal::GetCapturedStdout();
    // Position 0 means the output starts with the report. The line number after "Line " is not
    // compared, so edits to the source do not break the test.
    EXPECT_EQ(out.find(" *** Null vector along path.\n         Line "), 0u) << out;
    EXPECT_NE(out.find(" in file tubes.cpp\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" *** Graphics PANIC!  Setting parameter `Draw' to `off'.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(params.Drawing, 0);
    EXPECT_EQ(graphics_panic_in_frame, 1);
    EXPECT_EQ(recorded_quads().size(), 0u);
    // SetUp has no line for this global, so the test clears it itself to keep it away from the
    // tests that run next.
    graphics_panic_in_frame = 0;
}

// ---- strip tubes ----

struct StripCase {
    const char* name;
    std::vector<Vector> beads;
    int closed, ncur, nseg;
};

// The strip sweep has no closing step. It has to come round by walking on, so the checks are the
// exact band count and that the last ring falls on the first.
TEST_F(TubeTest, StripTubesEmitBeadsTimesNcurBands)
{
    const StripCase cases[] = {
        {"circle", circle(24, 5), 1, 3, 12},
        {"trefoil", torus_knot(60, 2, 3), 1, 2, 6},
        {"one step per corner", torus_knot(40, 2, 5), 1, 1, 8},
        {"open zigzag, walked as a ring", zigzag(8), 0, 3, 12},
    };
    for (const StripCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        params.ncurve = t.ncur;
        params.nsegments = t.nseg;
        // Paired with a program that would give 5. Since the corners are measured at 0.4 from the
        // centre below, the strip must take its radius straight from cyl_rad.
        params.cyl_rad = 0.4;
        define_program({"5"});  // not used by strips
        int n = (int)t.beads.size();
        strip_component(add_component(t.beads, t.closed));
        bool well_formed = false;
        std::vector<RecordedQuad> quads = recorded_quads(&well_formed);
        EXPECT_TRUE(well_formed);
        // Open components give the full n x ncur bands too, because the walk follows next_bead
        // round from the last bead to the first.
        ASSERT_EQ((int)quads.size(), n * t.ncur * t.nseg);
        EXPECT_EQ(params.par_Npoly, n * t.ncur * t.nseg);
        // The walk ends on the ring where it began.
        int last = (int)quads.size() - t.nseg;
        // Within a tolerance here, while the smooth tube's closing band has to match exactly: the
        // strip arrives at a new ring in the same place and does not reuse the first.
        for (int i = 0; i < t.nseg; ++i)
            EXPECT_TRUE(same(quads[last + i].corner[3], quads[i].corner[0], 1e-9));
        for (int b = 0; b < (int)quads.size() / t.nseg; ++b) {
            Vector to = ring_centre(quads, b, t.nseg, 3);
            for (int i = 0; i < t.nseg; ++i) {
                const RecordedQuad& q = quads[b * t.nseg + i];
                EXPECT_NEAR(length(q.normal[3]), 1, 1e-12);
                EXPECT_NEAR(length(minus(q.corner[3], to)), 0.4, 1e-9);
            }
        }
    }
}

// Beads in a line give no turn to build the ring's frame from. The bands there must still be
// drawn, so the count is the full 5 x 3 x 12 = 180, with no NaN from scaling a null vector.
TEST_F(TubeTest, StripThroughStraightStretchesStaysFinite)
{
    add_component({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 1);
    strip_component(0);
    std::vector<RecordedQuad> quads = recorded_quads();
    EXPECT_EQ((int)quads.size(), 5 * 3 * 12);
    for (const RecordedQuad& q : quads)
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(finite(q.corner[k]));
            ASSERT_TRUE(finite(q.normal[k]));
        }
}

struct StripPanicCase {
    const char* name;
    std::vector<Vector> beads;
    int ncur;
    // The start of the expected output. It names which of the three vectors was null, so a row
    // fails if another check catches the path first.
    const char* report;
};

TEST_F(TubeTest, StripNullVectorsWithPanicAllowed)
{
    const Vector a{1, 2, 3}, b{3, 2, 3};
    // Each path gets past the earlier checks and trips the next. Four equal beads have no step at
    // all; {a, a, b, a} moves only after standing still; the last path moves steadily but in a
    // straight line, so two equal tangents define no turn.
    const StripPanicCase cases[] = {
        {"tangent", {a, a, a, a}, 3, " *** Null vector along path (tangent).\n"},
        {"last tangent", {a, a, b, a}, 1, " *** Null vector along path (last_tangent).\n"},
        {"no turn", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 3,
         " *** Null vector along path (u).\n"},
    };
    for (const StripPanicCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        params.PanicAllow = 1;
        params.ncurve = t.ncur;
        add_component(t.beads, 1);
        testing::internal::CaptureStdout();
        strip_component(0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find(t.report), 0u) << out;
        EXPECT_NE(out.find(" *** Graphics PANIC!  Setting parameter `Draw' to `off'.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(params.Drawing, 0);
        // Cleared within the loop because SetUp, which starts the next row, has no line for it.
        graphics_panic_in_frame = 0;
    }
}

TEST_F(TubeTest, StripLastTangentReportShowsThePoints)
{
    // With one step per corner the walk's first points are a, a and the
    // midpoint (2, 2, 3) of the edge to b.
    params.PanicAllow = 1;
    // With one step per corner the path points are the edge midpoints alone. The tangent is then
    // (2, 2, 3) - (1, 2, 3) = (1, 0, 0), and the one before it is a - a = 0, as printed below.
    params.ncurve = 1;
    add_component({{1, 2, 3}, {1, 2, 3}, {3, 2, 3}, {1, 2, 3}}, 1);
    testing::internal::CaptureStdout();
    strip_component(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n   loc 2.00000, 2.00000, 3.00000\n"
                       "   last_loc 1.00000, 2.00000, 3.00000\n"
                       "   second_last_loc 1.00000, 2.00000, 3.00000\n"
                       "\n"
                       "   tangent 1.00000, 0.00000, 0.00000\n"
                       "   last_tangent 0.00000, 0.00000, 0.00000\n"),
              std::string::npos)
        << out;
}

// ---- tables and limits ----

struct MaxNsegCase {
    int n, nsegments;
    const char* output;
    // The limit and the number of sides afterwards. A refused value changes neither.
    int max_nseg, nsegments_after;
};

TEST_F(TubeTest, SetMaxNseg)
{
    // Values below 3 are refused with a message. An accepted limit also pulls nsegments into
    // range: a limit of 8 cuts 12 to 8, and a limit of 3 raises 1 to 2, the smallest number of
    // sides.
    const MaxNsegCase cases[] = {
        {2, 12, " *** That value of 2 is unacceptable.\n", 40, 12},
        {0, 12, " *** That value of 0 is unacceptable.\n", 40, 12},
        {-7, 12, " *** That value of -7 is unacceptable.\n", 40, 12},
        {50, 12, "Maximum allowable value for nseg set to 50.\n", 50, 12},
        {8, 12, "Maximum allowable value for nseg set to 8.\n", 8, 8},
        {3, 1, "Maximum allowable value for nseg set to 3.\n", 3, 2},
        {40, 40, "Maximum allowable value for nseg set to 40.\n", 40, 40},
    };
    for (const MaxNsegCase& t : cases) {
        SCOPED_TRACE(t.n);
        SetUp();
        params.nsegments = t.nsegments;
        int n = t.n;
        testing::internal::CaptureStdout();
        set_max_nseg(n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), t.output);
        EXPECT_EQ(tube_rings.max_nseg, t.max_nseg);
        EXPECT_EQ(params.nsegments, t.nsegments_after);
        // Picks the rows whose limit really changed, where the arrays and tables must have been
        // made anew for the new size.
        if (t.max_nseg != 40) {
            EXPECT_EQ(tube_rings.nseg, t.nsegments_after);
            // The table has one entry past the last side, for the full turn, so code that reads
            // side i + 1 needs no wrap-around.
            EXPECT_EQ(tube_rings.cos_table[t.nsegments_after], std::cos(2 * pi));
            // Includes index max_nseg itself, since the rings also have that one extra entry.
            for (int i = 0; i <= t.max_nseg; ++i)
                EXPECT_TRUE(same(tube_rings.cap_rings[1][i], Vector{0, 0, 0}));
        }
    }
}

// Unlike the side limit, a count below 1 is ignored without a message, and 1 is accepted.
TEST_F(TubeTest, SetMaxNcur)
{
    const struct {
        int n;
        const char* output;
        int max_ncur;
    } cases[] = {
        {0, "", 60},
        {-3, "", 60},
        {80, "Maximum allowable value for ncur set to 80.\n", 80},
        {1, "Maximum allowable value for ncur set to 1.\n", 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.n);
        SetUp();
        testing::internal::CaptureStdout();
        set_max_ncur(t.n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), t.output);
        EXPECT_EQ(tube_rings.max_ncur, t.max_ncur);
    }
}

TEST_F(TubeTest, CircleTable)
{
    const struct {
        int nsegments, ncurve;
        // May differ from the parameters: 41 sides and 61 steps are cut to the limits of 40 and 60
        // that SetUp puts in place.
        int nseg, ncur;  // what the tables are made for
    } cases[] = {
        {6, 3, 6, 3},
        {2, 1, 2, 1},
        {40, 60, 40, 60},
        {41, 61, 40, 60},  // kept within the ring arrays
        {0, 3, 12, 3},     // nothing for a count of 0
        {-4, 3, 12, 3},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.nsegments);
        SetUp();
        // Builds known tables for 12 sides and 3 steps first. The rows with a count of 0 or -4 can
        // then show that the old tables stay as they were.
        params.nsegments = 12;
        params.ncurve = 3;
        make_tube_circle_table();
        params.nsegments = t.nsegments;
        params.ncurve = t.ncurve;
        make_tube_circle_table();
        EXPECT_EQ(tube_rings.nseg, t.nseg);
        EXPECT_EQ(tube_rings.nseg_real, t.nseg);
        EXPECT_EQ(tube_rings.ncur, t.ncur);
        // Runs to nseg inclusive to cover the extra entry for the full turn.
        for (int j = 0; j <= t.nseg; ++j) {
            EXPECT_NEAR(tube_rings.cos_table[j], std::cos(2 * pi * j / t.nseg), 1e-14);
            EXPECT_NEAR(tube_rings.sin_table[j], std::sin(2 * pi * j / t.nseg), 1e-14);
        }
    }
}

// ---- the twist fixer ----

TEST_F(TubeTest, TwfixOnOneComponent)
{
    const struct {
        const char* name;
        int given;
        double base, twist;
    } cases[] = {
        {"from the current twist", 0, 0, 0},
        {"from a given twist", 1, 2.5, -1},
        {"from a twist already set", 0, 0, 1.5},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        int c = add_component(torus_knot(100, 2, 3), 1);
        // A given base wins over the current twist: the second row measures from 2.5 although
        // params.twist is -1.
        double base = t.given ? t.base : t.twist;
        params.twist = base;
        sweep_component(c);
        double expected = base + params.test_twist;
        // The sweep above filled the recorder. It must be empty before the command, because the
        // last check wants no quad at all.
        clear_recorded();

        params.twist = t.twist;
        // Set to 1 so that the 0 expected afterwards shows the command's work. With a single
        // component the one global twist is enough.
        params.itw = 1;
        // This and the drawing mode are values to be found unchanged after the command.
        params.scmode = 4;
        knot_drawing_mode = 0x12;
        params.dirty = 0;
        set_draw_function("normal");
        // Comes after set_draw_function, so that the recorder is what is in place when the command
        // starts.
        surface_callbacks = recording_callbacks();
        cmd_twfix(t.given, t.base);
        EXPECT_NEAR(params.twist, expected, 1e-12);
        EXPECT_NEAR(comps[c].twist, expected, 1e-12);
        EXPECT_EQ(params.itw, 0);
        EXPECT_EQ(params.scmode, 4);
        EXPECT_EQ(knot_drawing_mode, 0x12);
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(first_drawn_component, 0);
        EXPECT_EQ(last_drawn_component, 1000000000);
        EXPECT_STREQ(draw_function_name, "normal");
        EXPECT_EQ(count_recorded(Primitive::begin_quad), 0) << "measured with \"nothing\"";
    }
}

// With several components each closed one gets its own correction, measured from the shared
// starting twist. The open component between them shows that the loop passes over it and goes on.
TEST_F(TubeTest, TwfixGivesEachComponentItsTwist)
{
    std::vector<Vector> trefoil = torus_knot(100, 2, 3);
    std::vector<Vector> cinquefoil = torus_knot(150, 2, 5);
    // Moves the second knot well away from the first.
    for (Vector& v : cinquefoil)
        v.z += 40;
    int a = add_component(trefoil, 1);
    int open = add_component(zigzag(6), 0);
    int b = add_component(cinquefoil, 1);
    // A marker value: still 9 afterwards if the command leaves open components alone.
    comps[open].twist = 9;

    params.twist = 0.5;
    sweep_component(a);
    double twist_a = 0.5 + params.test_twist;
    sweep_component(b);
    double twist_b = 0.5 + params.test_twist;
    // The command starts from params.twist, so it must see the same 0.5 the expected values were
    // measured with.
    params.twist = 0.5;

    cmd_twfix(0, 0);
    EXPECT_NEAR(comps[a].twist, twist_a, 1e-12);
    EXPECT_NEAR(comps[b].twist, twist_b, 1e-12);
    EXPECT_EQ(comps[open].twist, 9) << "open components keep their twist";
    // The global twist ends up as that of the last closed component, while itw, now 1 and not 0 as
    // for a single component, goes with the separate twists.
    EXPECT_NEAR(params.twist, twist_b, 1e-12);
    EXPECT_EQ(params.itw, 1);
}

// ---- the radius program ----

struct RadiusCase {
    // The program in postfix order, one word per entry, and the radius it leaves. The pointers
    // refer to string literals, which outlive the program.
    std::vector<const char*> words;
    double radius;
};

TEST_F(TubeTest, RadiusProgramValues)
{
    // The radius is the value at the bottom of the stack, so 1 2 3 gives 1. In 1 2 min 3 add, min
    // leaves 1 and the sum is 4. Division by 0 keeps the dividend and the root of a negative
    // number keeps the number. The word init empties the stack before the part that follows it.
    const RadiusCase cases[] = {
        {{"1", "2", "3"}, 1},
        {{"cyl", "2", "div"}, 0.45},
        {{"cyl", "0", "div"}, 0.9},
        {{"5", "init", "cyl"}, 0.9},
        {{"1", "2", "min", "3", "add"}, 4},
        {{"pi", "cos"}, -1},
        {{"piby2", "sin"}, 1},
        {{"0", "csaw"}, 1},
        {{"pi", "csaw"}, -1},
        {{"piby2", "csaw"}, 0},
        {{"piby2", "ssaw"}, 1},
        {{"piby4", "ssaw"}, 0.5},
        {{"0", "ssaw"}, 0},
        {{"0", "csquare"}, 1},
        {{"pi", "csquare"}, -1},
        {{"piby2", "ssquare"}, 1},
        {{"0", "ssquare"}, -1},
        {{"pi", "piby2", "add", "ssquare"}, -1},
        {{"4", "sqrt"}, 2},
        {{"-4", "sqrt"}, -4},
        {{"-1", "clamp"}, 0},
        {{"2", "clamp"}, 1},
        {{"0.5", "clamp"}, 0.5},
        {{"5", "3", "sub"}, 2},
        {{"2", "3", "mul"}, 6},
        {{"6", "3", "div"}, 2},
        {{"6", "0", "div"}, 6},
        {{"3", "dup", "mul"}, 9},
        {{"1", "2", "exch", "sub"}, 1},
        {{"2", "1", "max"}, 2},
        {{"1", "2", "max"}, 2},
        {{"2", "1", "min"}, 1},
        {{"pi"}, pi},
        {{"piby4"}, pi / 4},
        {{"piby2"}, pi / 2},
        {{"twopi"}, 2 * pi},
        {{"arc"}, 0.7},
        {{"vcA"}, 0.5},
        {{"vcphi"}, 0.25},
        {{"vcn"}, 3},
        {{"cyl"}, 0.9},
        {{"T"}, 2.5},
        {{"-a"}, 0},
        {{"+"}, 0},
        {{".5"}, 0.5},
        {{"-.25"}, -0.25},
        {{"2abc"}, 2},
        {{"1e1"}, 10},
        {{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, 1},
        {{"cyl", "arc", "3", "mul", "cos", "0.3", "mul", "1", "add", "mul"},
         0.9 * (1 + 0.3 * std::cos(3 * 0.7))},
    };
    for (const RadiusCase& t : cases) {
        std::string name;
        for (const char* w : t.words)
            name += std::string(w) + " ";
        SCOPED_TRACE(name);
        SetUp();
        // Sources for the words arc, vcA, vcphi, vcn and T. In the last row 3 x 0.7 = 2.1, whose
        // cosine is about -0.505; times 0.3 plus 1 that is 0.849, and times 0.9 about 0.764.
        params.HVB = 0.7;
        params.vcA = 0.5;
        params.vcphi = 0.25;
        params.vcn = 3;
        frame_time = 2.5;
        testing::internal::CaptureStdout();
        define_radius_program(t.words.data(), (int)t.words.size());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(radius_program_active(), 1);
        // Runs the stored program and leaves the result in tube_rings.tube_radius, which the sweep
        // uses for the ring it makes next.
        compute_tube_radius();
        EXPECT_NEAR(tube_rings.tube_radius, t.radius, 1e-12);
    }
}

struct RadiusErrorCase {
    std::vector<const char*> words;
    // The whole expected output. A program with two unknown words names the first only, so reading
    // stops at the first error.
    const char* output;
};

TEST_F(TubeTest, RadiusProgramErrorsBringBackTheDefault)
{
    // Sixteen values fit on the stack, as the table before shows, and the seventeenth here
    // overflows. After init the stack is empty, so 1 init cos has nothing to work on. No words at
    // all, or nothing after init, removes the program without a message.
    const RadiusErrorCase cases[] = {
        {{"add"}, " *** stack underflow for `add' command\n"},
        {{"1", "2", "min", "add"}, " *** stack underflow for `add' command\n"},
        {{"1", "exch"}, " *** stack underflow for `exch' command\n"},
        {{"sqrt"}, " *** stack underflow for `sqrt' command\n"},
        {{"dup"}, " *** stack underflow for `dup' command\n"},
        {{"1", "init", "cos"}, " *** stack underflow for `cos' command\n"},
        {{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
         " *** Stack overflow.\n\n"},
        {{"foo"}, " *** parameter `foo' is not a number\n"},
        {{"1", "Cos"}, " *** parameter `Cos' is not a number\n"},
        {{"1", "2", "x", "add", "y"}, " *** parameter `x' is not a number\n"},
        {{}, ""},
        {{"5", "init"}, ""},
    };
    for (const RadiusErrorCase& t : cases) {
        std::string name;
        for (const char* w : t.words)
            name += std::string(w) + " ";
        SCOPED_TRACE(name);
        SetUp();
        // Puts a working program in place first. Ending at 0.9 and not at 2 then shows that a
        // failed definition also drops the old program.
        define_program({"2"});
        testing::internal::CaptureStdout();
        define_radius_program(t.words.data(), (int)t.words.size());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), t.output);
        EXPECT_EQ(radius_program_active(), 0);
        compute_tube_radius();
        EXPECT_EQ(tube_rings.tube_radius, 0.9);
    }
}

// Defined once and evaluated four times: the words cyl and arc are looked up at each evaluation
// and not fixed at definition. A negative sum is passed on as it is, with -1 + 0.25 giving -0.75.
TEST_F(TubeTest, RadiusProgramReadsParametersLive)
{
    define_program({"cyl", "arc", "add"});
    const struct {
        double cyl_rad, arc, radius;
    } cases[] = {{0.9, 0, 0.9}, {0.3, 0, 0.3}, {0.3, 1.5, 1.8}, {-1, 0.25, -0.75}};
    for (const auto& t : cases) {
        params.cyl_rad = t.cyl_rad;
        params.HVB = t.arc;
        compute_tube_radius();
        EXPECT_NEAR(tube_rings.tube_radius, t.radius, 1e-15);
    }
}

// The radius is cyl_rad times 1 plus a cosine ripple of height vcA with vcn waves round the tube.
// At vcn 3 and arc pi / 3 the cosine is -1, giving 0.9 x 0.5. With vcn 0 the ripple is off
// altogether, or the first row would give 1.35.
TEST_F(TubeTest, DefaultRadiusFormula)
{
    const struct {
        int vcn;
        double vcA, vcphi, arc, radius;
    } cases[] = {
        {0, 0.5, 0, 1, 0.9},
        {0, 0.5, 2, 3, 0.9},
        {3, 0.5, 0, 0, 0.9 * 1.5},
        {3, 0.5, 0, pi / 3, 0.9 * 0.5},
        {2, 0.25, pi / 2, 0, 0.9},
        {-1, 1, 0, pi, 0},
    };
    // No SetUp per row: each row sets all four values that it varies, and cyl_rad stays at its
    // default.
    for (const auto& t : cases) {
        params.vcn = t.vcn;
        params.vcA = t.vcA;
        params.vcphi = t.vcphi;
        params.HVB = t.arc;
        EXPECT_NEAR(default_tube_radius(), t.radius, 1e-12);
        // Checks that, with no program defined, the stored radius is the default formula's.
        compute_tube_radius();
        EXPECT_NEAR(tube_rings.tube_radius, t.radius, 1e-12);
    }
}

struct TubeRadiusCase {
    const char* name;
    std::vector<const char*> words;
    int vcn;
    // The expected radius as a function of the arc position, written independently of the
    // program's words.
    double (*radius)(double arc);
};

TEST_F(TubeTest, RingsFollowTheRadius)
{
    const TubeRadiusCase cases[] = {
        {"halved", {"cyl", "2", "div"}, 0, [](double) { return 0.45; }},
        {"along the arc", {"arc", "cos", "2", "add"}, 0,
         [](double arc) { return 2 + std::cos(arc); }},
        {"default ripple", {}, 3, [](double arc) { return 0.9 * (1 + 0.5 * std::cos(3 * arc)); }},
    };
    for (const TubeRadiusCase& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        params.vcn = t.vcn;
        // The last row has no words, which means no program, so its rings follow the default
        // ripple set by vcn.
        define_radius_program(t.words.data(), (int)t.words.size());
        sweep_component(add_component(circle(24, 5), 1));
        std::vector<RecordedQuad> quads = recorded_quads();
        ASSERT_EQ((int)quads.size(), 24 * 3 * 12);
        // Ring k (from 0 at the tube's second point) is made at arc k HVC.
        int bands = (int)quads.size() / 12 - 1;
        for (int b = 0; b < bands; ++b) {
            Vector to = ring_centre(quads, b, 12, 3);
            // Band b ends on ring b + 1. With 72 steps HVC is pi / 36, so band 0 ends at arc 0.087
            // and the radius is looked up there.
            double expected = t.radius((b + 1) * params.HVC);
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(length(minus(quads[b * 12 + i].corner[3], to)), expected, 1e-9)
                    << "band " << b;
        }
        // A radius periodic in the arc meets the first ring again.
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(same(quads[bands * 12 + i].corner[3], quads[i].corner[0], 1e-9));
    }
}

// ---- surface colours ----

TEST_F(TubeTest, SurfaceColoursTable)
{
    // The return value tells whether the bead has a place in the table, which runs from 0 to
    // maxbeads - 1: bead 0 is accepted, -1 and maxbeads are not.
    const struct {
        int bead;
        const char* colour;
        bool inside;
        double red, green, blue;
    } cases[] = {
        {0, "#ff0000", true, 1, 0, 0},
        {7, "#0000ff", true, 0, 0, 1},
        {-1, "#ff0000", false, 0, 0, 0},
        {maxbeads, "#ff0000", false, 0, 0, 0},
        {3, "", true, -1, 0, 0},  // refused: the entry stays without colour
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.bead);
        double rgb[3] = {0, 0, 0};
        testing::internal::CaptureStdout();
        EXPECT_EQ(set_surface_colour(t.bead, t.colour, rgb), t.inside);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "parsed silently";
        // The rgb result is compared only for beads inside the table.
        if (t.inside) {
            EXPECT_NEAR(rgb[0], t.red, 1e-12);
            EXPECT_NEAR(rgb[1], t.green, 1e-12);
            EXPECT_NEAR(rgb[2], t.blue, 1e-12);
        }
    }
    // Parsing is made quiet by changing params.silent for a while; leaving it set would mute the
    // messages of later commands.
    EXPECT_EQ(params.silent, 0) << "silent is put back";
}

TEST_F(TubeTest, SurfaceColoursRecolourTheTubeMaterial)
{
    const int tubes = material_number("smoothtubes");
    double rgb[3];
    set_surface_colour(2, "#00ff00", rgb);
    // A material colour with three different parts, so that a recoloured tube can be told from an
    // untouched one by any single part.
    set_material_rgb("smoothtubes", 3, 0.2, 0.5, 1);

    // Without a program the default radius applies, and no colour.
    current_bead = 2;
    compute_tube_radius();
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[1], 0.5f);

    // From here on a program is active, and with it the evaluation also applies the colour of the
    // current bead.
    define_program({"cyl"});
    current_bead = 1;  // uncoloured: the material stays
    compute_tube_radius();
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[0], 0.2f);
    current_bead = 2;
    compute_tube_radius();
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[2], 0.0f);

    // Once per bead: changed by hand, it stays while the sweep is on bead 2.
    set_material_rgb("smoothtubes", 3, 0.2, 0.5, 1);
    compute_tube_radius();
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[0], 0.2f);

    reset_surface_colours(false);
    // Goes to bead 1 and back so that bead 2 counts as newly reached. Staying on it would keep the
    // 0.2 even if the reset had failed, because a bead is coloured only once.
    current_bead = 1;
    compute_tube_radius();
    current_bead = 2;
    compute_tube_radius();
    EXPECT_FLOAT_EQ(material_record(tubes).diffuse[0], 0.2f) << "uncoloured by the reset";

    set_surface_colour(2, "#00ff00", rgb);
    // The argument true drops the radius program as well as the colours, which is why the radius
    // is back at the default of 0.9 below.
    reset_surface_colours(true);
    EXPECT_EQ(radius_program_active(), 0);
    current_bead = 3;
    compute_tube_radius();
    EXPECT_EQ(tube_rings.tube_radius, 0.9);
}

}  // namespace

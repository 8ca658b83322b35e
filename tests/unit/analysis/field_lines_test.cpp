// Field lines: the Lorenz lines at the system's fixed points, the standard
// maps without a kick, the field of a long straight wire (falling as 1/r,
// nothing on its line) and a line that circles it, lines ending at the first
// point that is not finite, the counts of each start-point method, and the
// lines kept while neither the link, the settings nor the Lorenz parameters
// change.
#include "analysis/field_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_links.h"
#include "tests/support/test_drawing.h"

#include "analysis/lorenz_system.h"
#include "knot/arena.h"

namespace {

// Checks the tracers against lines that can be worked out by hand, then the layers built on them.
// The first tests call a tracer directly with a start point and a FieldTrace, and read its
// vertices, runs and counts. Later ones go through field_trace, which picks tracer and start
// points from field_settings, and field_lines_for_frame, which keeps the last lines and counts its
// tracings in field_tracings. Settings, Lorenz parameters and the link are globals, so the fixture
// puts them back around each test.
class FieldLinesTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        saved_lorenz = lorenz_parameters;
        // K is set by hand because field_reset leaves it as it is; the last test of this file
        // holds it to that.
        field_settings.K = 0.6;
        field_reset();
    }

    void TearDown() override
    {
        lorenz_parameters = saved_lorenz;
        field_settings.K = 0.6;
        field_reset();
        // With both counts at 0 the link is empty, so no bead of this test is left for the next
        // one.
        nbeads = ncomps = 0;
    }

    LorenzParameters saved_lorenz;
};

// Several tests compare this with exactly 0, which asks for equal coordinates and not merely close
// ones.
double distance(const Vector& a, const Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

double length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A trace without vertices passes too, so callers also check the number of vertices or lines.
bool all_finite(const FieldTrace& t)
{
    for (const Vector& p : t.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// A wire along z through the origin, far longer than the distances tested.
void make_long_wire()
{
    // The final 0 leaves the piece open: two beads give one edge, with the current running toward
    // +z.
    make_link({{{{0, 0, -10000}, {0, 0, 10000}}, 0}});
}

TEST_F(FieldLinesTest, LorenzLinesStartedAtAFixedPointStayThere)
{
    const LorenzParameters& l = lorenz_parameters;
    // With x = y = c and z = r - 1 the three Lorenz derivatives vanish: y - x = 0, x (r - z) - y =
    // c - c, and x y - b z = c^2 - b (r - 1) = 0. This needs r of at least 1.
    const double c = std::sqrt(l.b * (l.r - 1));
    const Vector fixed[] = {{c, c, l.r - 1}, {-c, -c, l.r - 1}, {0, 0, 0}};
    for (const Vector& start : fixed) {
        SCOPED_TRACE(testing::Message() << start.x << " " << start.y << " " << start.z);
        FieldTrace t;
        trace_lorenz_line(start, t);
        ASSERT_EQ(t.runs.size(), 1u);
        ASSERT_EQ(t.vertices.size(), 433u) << "npoints + 1 vertices";
        // At 20 Euler steps a vertex, 432 points are 8640 steps. The square root in c is rounded,
        // so the start is a fixed point only to rounding, and the tolerance leaves room for that
        // error to grow.
        for (const Vector& p : t.vertices)
            ASSERT_LT(distance(p, start), 1e-9);
        EXPECT_EQ(t.line_count, 1);
        EXPECT_EQ(t.point_count, 432);
    }
    // Away from them the line moves on, 20 Euler steps between vertices.
    FieldTrace t;
    trace_lorenz_line({1, 1, 1}, t);
    Vector p = {1, 1, 1};
    for (int k = 0; k < 20; ++k)
        lorenz_euler_step(p, 0.001, lorenz_parameters);
    // Exact equality: the tracer must do the same arithmetic as 20 single steps of 0.001, the
    // default deltat.
    EXPECT_EQ(distance(t.vertices[1], p), 0);
}

TEST_F(FieldLinesTest, TheStandardMapsWithoutAKickKeepTheMomentum)
{
    struct Case {
        Vector start;
        double poff, toff;
    };
    // The last two cases set both offsets, which must leave the momentum alone as well.
    const Case cases[] = {
        {{-3.5, 2.25, 0}, 0, 0},
        {{7.1, -9.5, 0}, 1.3, 0.4},
        {{0.2, 0.3, 0}, -2, 5},
    };
    field_settings.K = 0;
    field_settings.npoints = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start.x << " " << c.start.y);
        field_settings.poff = c.poff;
        field_settings.toff = c.toff;
        FieldTrace t;
        trace_standard_map(c.start, t);
        ASSERT_EQ(t.vertices.size(), 201u);
        EXPECT_TRUE(t.runs[0].points) << "the maps are drawn as points";
        bool angle_moved = false;
        for (const Vector& p : t.vertices) {
            ASSERT_NEAR(p.x, c.start.x, 1e-9) << "x carries the momentum";
            ASSERT_EQ(p.z, 0);
            // The angle is wrapped into the half-open range from -10 up to, but not including, 10.
            ASSERT_GE(p.y, -10);
            ASSERT_LT(p.y, 10);
            // One moved vertex is enough. Without this check a tracer that repeated its start
            // point would pass.
            angle_moved = angle_moved || std::fabs(p.y - c.start.y) > 1e-6;
        }
        EXPECT_TRUE(angle_moved) << "the angle turns by the momentum";
    }
    // The 3d map kicks by 1.3 + 0.07 z: a z of -1.3 / 0.07 is no kick, and
    // z stays where it started.
    const Vector start = {4, -2, -1.3 / 0.07};
    FieldTrace t;
    trace_standard_map_3d(start, t);
    for (const Vector& p : t.vertices) {
        ASSERT_NEAR(p.x, start.x, 1e-9);
        ASSERT_EQ(p.z, start.z);
    }
    // With a kick the momentum changes.
    field_settings.K = 0.9;
    FieldTrace kicked;
    trace_standard_map({-3.5, 2.25, 0}, kicked);
    // Adding 3.5 gives the change from the starting momentum of -3.5 after one step of the map.
    EXPECT_GT(std::fabs(kicked.vertices[1].x + 3.5), 1e-3);
}

TEST_F(FieldLinesTest, TheFieldOfALongStraightSegmentFallsAsOneOverR)
{
    const Vector a = {0, 0, -10000}, b = {0, 0, 10000};
    for (double r : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0}) {
        SCOPED_TRACE(testing::Message() << "r = " << r);
        // (0.6, 0.8) has length 1, so p lies exactly r from the wire; z = 3 keeps it off the
        // middle.
        const Vector p = {r * 0.6, r * 0.8, 3};
        Vector field;
        segment_magnetic_field(field, p, a, b);
        // A finite wire gives 2 L / sqrt(L^2 + r^2) for field times r. With L = 10000 and r = 8
        // that is 2 less 6.4e-7, so the tolerance of 1e-6 just covers the largest distance; a
        // shorter wire or a larger r would need a wider one.
        EXPECT_NEAR(length(field) * r, 2, 1e-6);
        EXPECT_NEAR(field.x * p.x + field.y * p.y, 0, 1e-12) << "around the wire, not out";
        EXPECT_NEAR(field.z, 0, 1e-12);
        EXPECT_GT(p.x * field.y - p.y * field.x, 0) << "counter-clockwise about the current";
    }
    // On the segment's line, inside or beyond the segment, or within 1e-9 of
    // it, the field is 0; a point segment carries nothing.
    const Vector on_line[] = {{0, 0, 5}, {0, 0, 20000}, {5e-10, 0, 1}, {0, 0, -10000}};
    for (const Vector& p : on_line) {
        // Filled with ones to show that the call writes the zero itself and does not leave or add
        // to what was there.
        Vector field = {1, 1, 1};
        segment_magnetic_field(field, p, a, b);
        EXPECT_EQ(length(field), 0) << p.x << " " << p.z;
    }
    Vector field = {1, 1, 1};
    segment_magnetic_field(field, {1, 0, 0}, a, a);
    EXPECT_EQ(length(field), 0);
    // The link's field is the sum over its edges.
    make_long_wire();
    Vector from_link;
    link_magnetic_field(from_link, {0.6, 0.8, 0});
    segment_magnetic_field(field, {0.6, 0.8, 0}, a, b);
    EXPECT_LT(distance(from_link, field), 1e-15);
}

TEST_F(FieldLinesTest, ALineStartedNearTheMiddleOfAWireComesBackAfterOneTurn)
{
    make_long_wire();
    // Each step is step |B| = 0.002 long at r = 1: one turn takes about
    // pi / 0.001 steps.
    field_settings.step = 0.001;
    // A turn is 2 pi / 0.002, about 3142 steps, so 3600 go past the start again and the return can
    // be found.
    field_settings.npoints = 3600;
    const Vector start = {1, 0, 0};
    FieldTrace t;
    trace_magnetic_field_line(start, t);
    ASSERT_EQ(t.runs.size(), 2u) << "forwards, then backwards";
    const FieldRun& forward = t.runs[0];
    ASSERT_EQ(forward.count, 3601);
    double nearest = 1e9;
    int nearest_at = -1;
    for (int i = 0; i < forward.count; ++i) {
        const Vector& p = t.vertices[forward.first + i];
        // An Euler step goes along the tangent and so ends slightly outside the circle. Over 3600
        // steps of about 0.002 the radius grows from 1 to about 1.007, inside the 0.01 allowed.
        ASSERT_NEAR(std::hypot(p.x, p.y), 1, 0.01) << "on the circle, within the Euler drift";
        ASSERT_NEAR(p.z, 0, 1e-9);
        // Searching the second half alone leaves out the start itself, whose distance of 0 would
        // win at index 0.
        if (i > forward.count / 2 && distance(p, start) < nearest) {
            nearest = distance(p, start);
            nearest_at = i;
        }
    }
    EXPECT_LT(nearest, 0.01);
    // The step turns through a smaller angle as the radius grows, so the nearest vertex comes near
    // step 3161 instead of 3142.
    EXPECT_NEAR(nearest_at, M_PI / 0.001, 40) << "a little later as the radius drifts out";
    // The backward strip turns the other way.
    const Vector& back = t.vertices[t.runs[1].first + 10];
    const Vector& ahead = t.vertices[forward.first + 10];
    EXPECT_GT(ahead.y, 0);
    EXPECT_LT(back.y, 0);
    EXPECT_EQ(t.line_count, 1);
    // Two strips of 3600 steps make 7200 points, yet they count as one line; the start vertices
    // are not counted.
    EXPECT_EQ(t.point_count, 7200);
}

TEST_F(FieldLinesTest, EveryTracerEndsItsLineAtTheFirstPointThatIsNotFinite)
{
    make_long_wire();
    struct Case {
        const char* what;
        FieldTracer tracer;
        void (*settings)();
    };
    // Each case spoils its own tracer: a huge deltat makes the Lorenz steps overflow, while an
    // infinite step or K enters the sums directly. The 3d map's kick comes from z and not from a
    // setting, so that case is given an infinite z to start from.
    const Case cases[] = {
        {"lorenz", trace_lorenz_line, [] { field_settings.deltat = 10; }},
        {"magnetic", trace_magnetic_field_line, [] { field_settings.step = INFINITY; }},
        {"standard map", trace_standard_map, [] { field_settings.K = INFINITY; }},
        {"3d standard map", trace_standard_map_3d, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the settings of the case before, except K, which stays infinite for the 3d map;
        // that map does not take its kick from it.
        field_reset();
        c.settings();
        FieldTrace t;
        c.tracer(c.tracer == trace_standard_map_3d ? Vector{1, 1, INFINITY} : Vector{1, 2, 3}, t);
        EXPECT_TRUE(all_finite(t));
        // A full strip has 433 vertices, so fewer show that the line was cut short; it still
        // counts as one line.
        EXPECT_LT(t.vertices.size(), 433u);
        EXPECT_EQ(t.line_count, 1);
    }
    // A bead on the link's line gets no field from its own edges, so a line
    // traced from it stays finite.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1}});
    field_reset();
    FieldTrace t;
    trace_magnetic_field_line({0, 0, 0}, t);
    EXPECT_TRUE(all_finite(t));
    // Two full strips of 433 vertices: nothing ended the line early.
    EXPECT_EQ(t.vertices.size(), 866u);
}

TEST_F(FieldLinesTest, EachStartPointMethodTracesOneLinePerStartPoint)
{
    make_square_link(2);
    struct Case {
        const char* what;
        unsigned char type, method;
        int ncells;
        double start;
        int lines, points, starts;
    };
    // ncells cells have ncells + 1 points a side, so 4 give a grid of 25 and 2 give a cube of 27.
    // Magnetic lines have 2 x 432 points, the others 432: 25 x 864 = 21600. Start points are
    // listed for a start of 0.6 or 3 but not for 0.5, which fixes the threshold.
    const Case cases[] = {
        {"magnetic grid of 4 cells", FIELD_MAGNETIC, FIELD_GRID, 4, 0, 25, 21600, 0},
        {"magnetic beads", FIELD_MAGNETIC, FIELD_BEADS, 4, 0, 4, 4 * 864, 0},
        {"lorenz cube, start points", FIELD_LORENZ, FIELD_CUBIC, 2, 3, 27, 27 * 432, 27},
        {"standard map grid, start 0.5", FIELD_STANDARD_MAP, FIELD_GRID, 3, 0.5, 16, 16 * 432, 0},
        {"3d map beads, start 0.6", FIELD_STANDARD_MAP_3D, FIELD_BEADS, 8, 0.6, 4, 4 * 432, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field_settings.type = c.type;
        field_settings.method = c.method;
        field_settings.ncells = c.ncells;
        field_settings.start = c.start;
        FieldTrace t;
        field_trace(t);
        EXPECT_EQ(t.line_count, c.lines);
        EXPECT_EQ(t.point_count, c.points);
        EXPECT_EQ((int)t.starts.size(), c.starts);
    }
    // The grid runs x outer, y inner over -gsize .. gsize; the cube z innermost.
    std::vector<Vector> seen;
    // The tracer is a plain function pointer, so the lambdas below cannot capture; a static
    // pointer lets them reach the vector.
    static std::vector<Vector>* into;
    into = &seen;
    field_settings.ncells = 2;
    field_settings.gsize = 3;
    FieldTrace unused;
    field_starts_grid([](const Vector& p, FieldTrace&) { into->push_back(p); }, unused);
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(distance(seen[0], {-3, -3, 0}), 0);
    EXPECT_EQ(distance(seen[1], {-3, 0, 0}), 0);
    EXPECT_EQ(distance(seen[3], {0, -3, 0}), 0);
    EXPECT_EQ(distance(seen[8], {3, 3, 0}), 0);
    seen.clear();
    field_starts_cubic([](const Vector& p, FieldTrace&) { into->push_back(p); }, unused);
    ASSERT_EQ(seen.size(), 27u);
    // With three values a side, the next z is one entry on, the next y three and the next x nine.
    EXPECT_EQ(distance(seen[1], {-3, -3, 0}), 0);
    EXPECT_EQ(distance(seen[3], {-3, 0, -3}), 0);
    EXPECT_EQ(distance(seen[9], {0, -3, -3}), 0);
}

TEST_F(FieldLinesTest, LinesAreTracedAgainOnlyWhenTheirSourcesChange)
{
    make_square_link(2);
    field_settings.type = FIELD_MAGNETIC;
    field_settings.method = FIELD_GRID;
    field_settings.ncells = 2;
    field_settings.npoints = 50;
    // The counter runs on from earlier tests, so differences are compared and not totals.
    const int before = field_tracings;
    std::vector<Vector> first = field_lines_for_frame().vertices;
    field_lines_for_frame();
    EXPECT_EQ(field_tracings, before + 1) << "nothing changed: the lines are kept";
    EXPECT_EQ(field_line_count, 9);

    struct Change {
        const char* what;
        void (*change)();
        bool traced;
    };
    // The changes pile up and their order matters: the last one repeats a step of 0.03 that the
    // second has set. K and the Lorenz parameters cause a new tracing even though the lines drawn
    // here are magnetic.
    const Change changes[] = {
        {"a bead moved", [] { beads[1].x += 0.25; }, true},
        {"a setting", [] { field_settings.step = 0.03; }, true},
        {"K", [] { field_settings.K = 0.7; }, true},
        {"the Lorenz parameters", [] { lorenz_parameters.r = 20; }, true},
        {"velocities", [] { velocities[0].x = 1; }, false},
        {"the same value again", [] { field_settings.step = 0.03; }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        int n = field_tracings;
        c.change();
        field_lines_for_frame();
        EXPECT_EQ(field_tracings, n + (c.traced ? 1 : 0));
    }
    // The grid's Lorenz lines do not depend on the link; beads as start points do.
    field_settings.type = FIELD_LORENZ;
    field_lines_for_frame();
    int n = field_tracings;
    beads[2].y += 1;
    field_lines_for_frame();
    EXPECT_EQ(field_tracings, n);
    field_settings.method = FIELD_BEADS;
    field_lines_for_frame();
    // Read again because switching to beads has itself caused a tracing.
    n = field_tracings;
    beads[2].y += 1;
    field_lines_for_frame();
    EXPECT_EQ(field_tracings, n + 1);
    EXPECT_EQ(field_line_count, 4);
    // A reset forgets the lines and the counts.
    field_reset();
    EXPECT_EQ(field_line_count, 0);
    EXPECT_EQ(field_point_count, 0);
    n = field_tracings;
    field_lines_for_frame();
    EXPECT_EQ(field_tracings, n + 1);
}

TEST_F(FieldLinesTest, LinesTooLargeToKeepAreRefusedWithAComplaint)
{
    field_settings.method = FIELD_CUBIC;
    // The default of 8 cells gives 9^3 = 729 start points, so about 36 million vertices would be
    // needed. The refusal must leave the trace empty and its count at 0.
    field_settings.npoints = 50000;  // 729 lines of 50001 vertices
    FieldTrace t;
    testing::internal::CaptureStdout();
    field_trace(t);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, " *** 729 field lines of 50000 points are too many to draw\n");
    EXPECT_TRUE(t.vertices.empty());
    EXPECT_EQ(t.line_count, 0);
    // The same trace serves again after the refusal; 729 lines of 101 vertices are accepted
    // without a word.
    field_settings.npoints = 100;
    testing::internal::CaptureStdout();
    field_trace(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.line_count, 729);
}

TEST_F(FieldLinesTest, ResetBringsBackEveryDefaultButTheKick)
{
    // All values but the kick of 1.9 differ from the defaults below, so a field that the reset
    // forgot would show.
    field_settings = {FIELD_STANDARD_MAP, FIELD_CUBIC, 7, 3, 0.5, 2, 0.1, 1.9, 1, 2, 4};
    field_reset();
    const FieldSettings defaults = {FIELD_LORENZ, FIELD_BEADS, 432, 8, 0.02, 10, 0.001,
                                    1.9,          0,           0,   0};
    EXPECT_TRUE(field_settings == defaults);
}

}  // namespace

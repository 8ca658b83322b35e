// The 4D scene without GL: what each spun-surface style emits through the
// callbacks, hidden quads, the marker walk of the tube-and-sphere styles,
// the capture style, and the suspension's four triangles a bead.
#include "render/fourd_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construct/fourd/fourd.h"
#include "construct/fourd/fourd_scene.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/draw.h"
#include "runtime/parameters.h"
#include "surface_recorder.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_drawing.h"

namespace {

// Quads owned by the test, shown as the spun surface while it runs.
struct SpunQuads {
    // The global pointer set in the constructor aims into this vector, so it must not be resized
    // while the surface is shown.
    std::vector<SpinSegment4d> quads;
    // These initialisers run before the constructor body, so they catch the globals' old values
    // before the body overwrites them.
    SpinSegment4d* kept = spin_segments;
    int kept_count = nspin_segments, kept_kind = four_d_kind, kept_flags = four_d_flags;
    explicit SpunQuads(int n) : quads((size_t)n)
    {
        for (int i = 0; i < n; ++i) {
            SpinSegment4d& q = quads[(size_t)i];
            // Unit squares three apart never touch, so a recorded x tells which quad it came from:
            // quad 2 spans 6 to 7.
            double x = 3.0 * i;
            q.q0 = {x, 0, 0};
            q.q1 = {x + 1, 0, 0};
            q.q2 = {x + 1, 1, 0};
            q.q3 = {x, 1, 0};
            q.normal = {0, 0, 1};
            // The opposite of the normal, so that a recorded normal shows which of the two was
            // sent.
            q.reversed_normal = {0, 0, -1};
            q.colour = 0xff000000u | (uint32_t)i;
            q.visible = 1;
        }
        spin_segments = quads.data();
        nspin_segments = n;
        four_d_kind = 2;
        four_d_flags = FOUR_D_SURFACE;
        params.p4dscm = 2;
    }
    // The body runs before the vector is freed, so the global pointer never outlives the quads,
    // even when a failed ASSERT leaves the test early.
    ~SpunQuads()
    {
        spin_segments = kept;
        nspin_segments = kept_count;
        four_d_kind = kept_kind;
        four_d_flags = kept_flags;
    }
};

// Draws the scene once in the given style, with the record holding that draw alone. The recorder
// stays installed and the style stays set, so callers put params.p4dsm back to 1 themselves.
void draw_style(int style)
{
    params.p4dsm = style;
    surface_callbacks = recording_callbacks();
    clear_recorded();
    draw_4d_scene();
}

std::vector<Vector> recorded_vertices()
{
    std::vector<Vector> v;
    for (const RecordedPrimitive& p : recorded_primitives())
        if (p.kind == Primitive::vertex)
            v.push_back(p.v);
    return v;
}

// Exact equality is meant: corners, normals and poles are expected to reach the callbacks as
// stored, with no arithmetic in between.
bool same(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

TEST(FourDDraw, EachStyleEmitsItsPrimitivesForTheVisibleQuadsOnly)
{
    start_batch_drawing();
    SpunQuads s(3);
    // Hiding the middle quad, not the last, also shows that drawing goes on after a hidden one.
    s.quads[1].visible = 0;
    struct Case {
        int style;
        Primitive begin;
        std::vector<int> corners;  // of each drawn quad, in order
    };
    // The filled styles list the corners as 0, 3, 2, 1, the reverse of the stored order, which
    // agrees with the reversed normal checked below.
    const Case cases[] = {
        {0, Primitive::begin_polygon, {0, 3, 2, 1}},
        {1, Primitive::begin_line_strip, {0, 1, 2}},
        {11, Primitive::begin_line_strip, {0, 1, 2}},
        {2, Primitive::begin_line_strip, {0, 1}},
        {5, Primitive::begin_line_strip, {0, 1}},
        {12, Primitive::begin_line_strip, {0, 1}},
        {15, Primitive::begin_line_strip, {0, 1}},
        {3, Primitive::begin_line_strip, {1, 2}},
        {13, Primitive::begin_line_strip, {1, 2}},
        {4, Primitive::begin_line_loop, {0, 1, 2, 3}},
        {14, Primitive::begin_line_loop, {0, 1, 2, 3}},
        {7, Primitive::begin_line_loop, {0, 1, 2}},
        {17, Primitive::begin_line_loop, {0, 1, 2}},
        {10, Primitive::begin_polygon, {0, 3, 2, 1}},
        {102, Primitive::begin_line_strip, {0, 1, 2}},  // no capture here: style 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        draw_style(c.style);
        EXPECT_EQ(count_recorded(c.begin), 2);
        std::vector<Vector> v = recorded_vertices();
        ASSERT_EQ(v.size(), 2 * c.corners.size());
        // Runs on across both quads: with three corners a quad, entries 0 to 2 belong to quad 0
        // and 3 to 5 to quad 2. The size check above keeps it in range.
        int k = 0;
        for (int quad : {0, 2}) {
            const SpinSegment4d& q = s.quads[(size_t)quad];
            const Vector* corner[4] = {&q.q0, &q.q1, &q.q2, &q.q3};
            for (int index : c.corners)
                EXPECT_TRUE(same(v[(size_t)k++], *corner[index]));
        }
        if (c.begin == Primitive::begin_polygon) {
            for (const RecordedPrimitive& p : recorded_primitives()) {
                if (p.kind == Primitive::normal) {
                    EXPECT_TRUE(same(p.v, Vector{0, 0, -1})) << "the reversed normal";
                }
            }
        }
    }
    // These style numbers emit nothing, although two quads are still visible.
    for (int style : {6, 9, 19, 99}) {
        draw_style(style);
        EXPECT_TRUE(recorded_primitives().empty()) << style;
    }
    params.p4dsm = 1;
}

TEST(FourDDraw, MarkerCodesDriveSpheresAndTubes)
{
    start_batch_drawing();
    params.bead_radius = 0.25;
    // Code 3 skips; 4 puts a sphere on the next quad's first corner; 5 takes
    // the colour from the next quad and a sphere on the one after.
    {
        // The block ends this surface's life before the next one is made, so each saves and
        // restores the same original globals.
        SpunQuads s(3);
        for (auto& q : s.quads)
            q.visible = 3;
        draw_style(8);
        EXPECT_TRUE(recorded_primitives().empty());
    }
    // The spheres of codes 4 and 5 are GL's alone; the quads they read are
    // no tube points.
    for (int code : {4, 5}) {
        SCOPED_TRACE(code);
        // Four quads are enough for the longer code 5, which reads two quads past its own; the
        // rest keep code 3 and are skipped.
        SpunQuads s(4);
        for (auto& q : s.quads)
            q.visible = 3;
        s.quads[0].visible = (unsigned char)code;
        s.quads[1].visible = 1;
        if (code == 5)
            s.quads[2].visible = 1;
        draw_style(18);
        EXPECT_TRUE(recorded_primitives().empty());
    }
    // Plain points make one tube through their first corners.
    {
        // First corners lie on the x axis at 0, 3 and so on up to 15. Quad 0 merely starts the
        // tube, so nothing may appear before x = 3, while the far end may reach one tube radius
        // past 15.
        SpunQuads s(6);
        s.quads[0].visible = 2;  // a new tube; quads 1 and 2 lead into it
        draw_style(8);
        std::vector<Vector> v = recorded_vertices();
        ASSERT_FALSE(v.empty());
        for (const Vector& p : v) {
            EXPECT_GE(p.x, 3 - 1e-9);
            EXPECT_LE(p.x, 15 + params.cyl_rad + 1e-9);
            EXPECT_LE(std::hypot(p.y, p.z), params.cyl_rad + 1e-9) << "around the x axis";
        }
    }
    params.p4dsm = 1;
}

namespace {
// The hook lambdas capture nothing, so they count through variables at namespace scope.
int captured_quads = 0, capture_ends = 0;
}

TEST(FourDDraw, TheCaptureStyleHandsOverEachDrawnQuadThenFallsBackToStyleOne)
{
    start_batch_drawing();
    SpunQuads s(4);
    s.quads[2].visible = 0;
    captured_quads = capture_ends = 0;
    // Returning true lets the capture go ahead; quads are then handed over one by one, and the end
    // hook is called once.
    spun_capture_begin_hook = [] { return true; };
    spun_capture_quad_hook = [](const SpinSegment4d&) { ++captured_quads; };
    spun_capture_end_hook = [] { ++capture_ends; };
    // Both flags start at 0, so that the 1s checked below come from the draw, which asks for a new
    // spin and a redraw after changing the style.
    respin_needed = 0;
    params.dirty = 0;
    draw_style(102);
    EXPECT_EQ(captured_quads, 3);
    EXPECT_EQ(capture_ends, 1);
    // Capturing does not replace drawing: the three visible quads are still emitted as style 1
    // strips in the same call.
    EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 3);
    EXPECT_EQ(surface_style, 1);
    EXPECT_EQ(respin_needed, 1);
    EXPECT_EQ(params.dirty, 1);

    // A refused begin must skip the end hook as well as the quads, yet the surface is still drawn
    // as style 1.
    spun_capture_begin_hook = [] { return false; };  // the capture file did not open
    captured_quads = capture_ends = 0;
    draw_style(102);
    EXPECT_EQ(captured_quads, 0);
    EXPECT_EQ(capture_ends, 0);
    EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 3);
    // The hooks are global, and the style table's row for 102 relies on there being no capture.
    spun_capture_begin_hook = nullptr;
    spun_capture_quad_hook = nullptr;
    spun_capture_end_hook = nullptr;
    params.p4dsm = 1;
}

TEST(FourDDraw, TheSuspensionConesEveryEdgeToBothPoles)
{
    start_command_lines();
    start_batch_drawing();
    // The commands build the state in order: a loop of five beads, the projection to 3D, then the
    // suspension of that loop, which also switches the drawing mode.
    printed_by_lines({"unknot 5", "4dto3d orthographic", "suspend 0 0 0"});
    ASSERT_EQ(nbeads, 5);
    ASSERT_EQ(four_d_kind, 1);
    ASSERT_EQ(knot_drawing_mode, DRAW_FOUR_D);
    four_d_flags = FOUR_D_SURFACE;
    surface_callbacks = recording_callbacks();
    clear_recorded();
    draw_knot();
    EXPECT_EQ(count_recorded(Primitive::begin_polygon), 4 * 5);
    std::vector<Vector> v = recorded_vertices();
    ASSERT_EQ(v.size(), 3u * 4 * 5);
    // Triangles come in fours for each bead, two to the north pole and then two to the south, with
    // the pole as third corner. Triangle 5 gives 5 % 4 = 1, north; triangle 6 gives 2, south.
    for (size_t t = 0; t < v.size() / 3; ++t) {
        const Vector& pole = (t % 4) < 2 ? suspension_north_pole : suspension_south_pole;
        EXPECT_TRUE(same(v[3 * t + 2], pole)) << "triangle " << t;
    }
}

TEST(FourDDraw, ASpunSurfaceShowsWithNoBeadsLeft)
{
    start_batch_drawing();
    // With an empty arena, what is drawn can come only from the spun quads.
    ASSERT_EQ(nbeads, 0);
    knot_drawing_mode = DRAW_FOUR_D;
    params.p4dsm = 1;
    surface_callbacks = recording_callbacks();
    {
        SpunQuads s(2);
        clear_recorded();
        draw_knot();
        EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 2);
    }
    // Set after the block, because the destructor of the quads has just put the earlier kind back.
    four_d_kind = 0;
    clear_recorded();
    draw_knot();
    EXPECT_TRUE(recorded_primitives().empty()) << "nothing made, nothing drawn";
}

TEST(FourDDraw, TheSineCurveRunsAlongTheScreenBeforeTheMarkers)
{
    start_batch_drawing();
    SpunQuads s(2);
    for (auto& q : s.quads)
        q.visible = 3;  // no markers drawn
    // Five points, 0.5 apart in the curve's parameter, are joined by four cylinders.
    sine_curve = SineCurve{5, 0.5};
    four_d_hue_map.on = false;
    draw_style(28);
    std::vector<RecordedQuad> quads = recorded_quads();
    // The first point is a sphere (GL's alone), then a cylinder to each next one.
    EXPECT_EQ(quads.size(), (size_t)(4 * params.nsegments));
    for (size_t k = 0; k < quads.size(); ++k) {
        // Each cylinder contributes params.nsegments quads in a row, so the first that many values
        // of k give 1, the next 2, and so on up to 4.
        int i = (int)(k / params.nsegments) + 1;  // the cylinder ending at point i
        // The parameter runs negative, so the curve goes left from its start: point 0 is at x = -5
        // and y = -4.5, point 1 at x = -5.75.
        double t1 = -i * 0.5, t0 = -(i - 1) * 0.5;
        Vector a{-5 + 1.5 * t0, -5 + 0.2 * (2.5 * std::sin(t0) + 2.5), 0};
        Vector b{-5 + 1.5 * t1, -5 + 0.2 * (2.5 * std::sin(t1) + 2.5), 0};
        for (const Vector& c : quads[k].corner) {
            // Every corner lies at cfat from the segment a-b.
            Vector d{b.x - a.x, b.y - a.y, b.z - a.z}, e{c.x - a.x, c.y - a.y, c.z - a.z};
            // The fraction of the way from a to b at which the corner projects. Taking that part
            // away leaves the offset square to the axis, whose length must be the cylinder's
            // radius.
            double along = (d.x * e.x + d.y * e.y + d.z * e.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
            Vector f{e.x - along * d.x, e.y - along * d.y, e.z - along * d.z};
            EXPECT_NEAR(std::hypot(f.x, f.y, f.z), params.cfat, 1e-9) << k;
        }
    }
    // A curve of zero points draws nothing, which keeps it out of later scenes.
    sine_curve = SineCurve{0, 0.1};
    params.p4dsm = 1;
}

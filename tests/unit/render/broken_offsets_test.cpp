// The broken offsets on a whole swept tube, recorded quad by quad against
// the plain tube: a closed skew pentagon, whose quads are far from
// rectangles, so that an offset working in a skewed frame would show.
#include "render/tube_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_vectors.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

// A distance in model units; expect_corners compares squares, so it squares this too.
constexpr double tolerance = 1e-9;

// The corners and normals of every quad drawn, in emission order. Every
// style here emits four normal-vertex pairs per quad, whatever it begins
// the quad with.
struct DrawnQuad {
    Vector c[4], n[4];
};

// Picks the vertices and normals out of the recording and pairs them by position: the k-th of each
// belongs to quad k / 4, corner k % 4. Other primitives are skipped. The count checks don't stop
// the function, so the loop is bounded by both lists.
std::vector<DrawnQuad> drawn_quads()
{
    std::vector<Vector> corners, normals;
    for (const RecordedPrimitive& p : recorded_primitives()) {
        if (p.kind == Primitive::vertex)
            corners.push_back(p.v);
        else if (p.kind == Primitive::normal)
            normals.push_back(p.v);
    }
    EXPECT_EQ(corners.size(), normals.size());
    EXPECT_EQ(corners.size() % 4, 0u);
    std::vector<DrawnQuad> quads(corners.size() / 4);
    for (size_t k = 0; k < corners.size() && k < normals.size(); ++k) {
        quads[k / 4].c[k % 4] = corners[k];
        quads[k / 4].n[k % 4] = normals[k];
    }
    return quads;
}

// The quad's own orthonormal frame: e1 along its first edge, e3 across it.
struct Frame {
    Vector e1, e2, e3;
};

// Crossing e1 with the last edge gives the normal, and crossing back gives e2 in the quad's plane,
// on the side of corner 3. With c0 at the origin, c1 (2, 0, 0) and c3 (1, 1, 0), e2 is (0, 1, 0),
// not the slanted edge. The two edges must not be parallel.
Frame frame_of(const DrawnQuad& q)
{
    Frame f;
    f.e1 = unit(minus(q.c[1], q.c[0]));
    f.e3 = unit(cross(f.e1, minus(q.c[3], q.c[0])));
    f.e2 = cross(f.e3, f.e1);
    return f;
}

// Each test compares a "broken" drawing with the plain one made in SetUp, so the beads and the
// ring settings must stay as they are between the two.
class BrokenOffsetsTest : public testing::Test {
protected:
    // The defaults come first because the lines after them override some. The callbacks are saved
    // before the recorder replaces them, and the plain tube is drawn last, once the link and the
    // recorder are in place.
    void SetUp() override
    {
        graphics_enabled = 0;
        set_parameter_defaults();
        params.verbose = 0;
        params.nsegments = 5;
        params.ncurve = 2;
        init_knot_arena();
        if (!tube_rings.cos_table)
            set_max_nseg(40);
        knot_drawing_mode = 1;
        clear_per_component_drawing();
        first_drawn_component = 0;
        last_drawn_component = 1000000000;
        saved = surface_callbacks;
        saved_gl = gl_surface_callbacks;
        gl_surface_callbacks = recording_callbacks();
        surface_callbacks = gl_surface_callbacks;
        const Vector skew[] = {{0, 0, 0}, {2, 0, 0.5}, {2.5, 2, 1}, {0, 1.5, -0.5}, {-1, 0.5, 0.3}};
        nbeads = ncomps = 0;
        for (int b = 0; b < 5; ++b) {
            beads[b] = skew[b];
            velocities[b] = accelerations[b] = Vector{0, 0, 0};
        }
        append_component(5, 1);
        plain = draw_with("normal");
    }

    // Puts back the global drawing state that the tests change. The normal offset is assigned
    // again after the matrix is rebuilt, so it is the one selected whatever that call leaves
    // behind.
    void TearDown() override
    {
        set_draw_function("normal");
        surface_callbacks = saved;
        gl_surface_callbacks = saved_gl;
        broken_offset_function = normal_broken_offset;
        broken_grid = {{1.5, 0, 0}, {0, 0.2, 0}, {-5, -5, 0}};
        offset_translation = {0, 0, 0};
        offset_rotation = {0, 0, 0};
        offset_scale = {1, 1, 1};
        set_matrix_broken_offset();
        broken_offset_function = normal_broken_offset;
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // Clears the recording just before drawing, so the result holds this drawing alone. The style
    // stays selected afterwards.
    static std::vector<DrawnQuad> draw_with(const char* style)
    {
        set_draw_function(style);
        clear_recorded();
        draw_knot();
        return drawn_quads();
    }

    // Every corner of every broken quad where `expected` puts it, from the
    // plain quad and the corner's number.
    void expect_corners(const std::string& what,
                        const std::function<Vector(const DrawnQuad&, int, int)>& expected)
    {
        // Broken and plain quads are matched by emission order, so equal counts are asserted
        // before either list is indexed.
        std::vector<DrawnQuad> broken = draw_with("broken");
        ASSERT_EQ(broken.size(), plain.size()) << what;
        ASSERT_EQ(plain.size(), 5u * 2 * 5) << "beads x ring steps x sides";
        int wrong = 0;
        for (size_t k = 0; k < plain.size(); ++k)
            for (int i = 0; i < 4; ++i) {
                Vector want = expected(plain[k], (int)k, i);
                Vector d = minus(broken[k].c[i], want);
                // The increment sits behind the distance test, so every bad corner is counted but
                // only the first three are printed.
                if (dot(d, d) > tolerance * tolerance && wrong++ < 3)
                    ADD_FAILURE() << what << ": quad " << k << " corner " << i << " at ("
                                  << broken[k].c[i].x << ", " << broken[k].c[i].y << ", "
                                  << broken[k].c[i].z << "), expected (" << want.x << ", "
                                  << want.y << ", " << want.z << ")";
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    std::vector<DrawnQuad> plain;
    SurfaceCallbacks saved{}, saved_gl{};
};

// Guards the matrix test: if the first and last edges were square everywhere, a frame built on the
// raw edges would pass it too.
TEST_F(BrokenOffsetsTest, TheQuadsAreSkewed)
{
    double worst = 0;
    for (const DrawnQuad& q : plain) {
        double c = dot(unit(minus(q.c[1], q.c[0])), unit(minus(q.c[3], q.c[0])));
        worst = std::max(worst, std::fabs(c));
    }
    EXPECT_GT(worst, 0.05) << "some first and last edges are far from square";
}

// The four normals are summed, not averaged: four parallel unit normals with broff 0.1 move the
// quad by 0.4.
TEST_F(BrokenOffsetsTest, NormalOffsetMovesEachQuadAlongItsSummedNormals)
{
    params.broff = 0;
    expect_corners("broff 0", [](const DrawnQuad& q, int, int i) { return q.c[i]; });
    params.broff = 0.1;
    expect_corners("broff 0.1", [](const DrawnQuad& q, int, int i) {
        Vector s = plus(plus(q.n[0], q.n[1]), plus(q.n[2], q.n[3]));
        return plus(q.c[i], times(0.1, s));
    });
}

// Quad k has its first corner at side k % 5 and ring k / 5. Quad 7 is side 2, ring 1, so that
// corner goes to (0, 3.5, 1) and the opposite one, side 3 and ring 2, to (1, 4, 1). The indices
// don't wrap: the last quad reaches side 5 and ring 10, which lays the closed tube out flat.
TEST_F(BrokenOffsetsTest, BlendLaysTheTubeOntoTheGrid)
{
    params.broff = 0;
    set_broken_offset_function(2);
    broken_grid = {{1, 0, 0}, {0, 0.5, 0}, {-2, 3, 1}};
    params.par0 = 1;
    expect_corners("par0 1", [](const DrawnQuad&, int k, int i) {
        int side = k % 5 + (i == 1 || i == 2), ring = k / 5 + (i >= 2);
        return Vector{side - 2.0, 0.5 * ring + 3, 1};
    });
    // A quarter of the way to the grid: each corner keeps 0.75 of its plain position.
    params.par0 = 0.25;
    expect_corners("par0 0.25", [](const DrawnQuad& q, int k, int i) {
        int side = k % 5 + (i == 1 || i == 2), ring = k / 5 + (i >= 2);
        Vector g{side - 2.0, 0.5 * ring + 3, 1};
        return plus(times(0.75, q.c[i]), times(0.25, g));
    });
}

TEST_F(BrokenOffsetsTest, MatrixWorksInEachQuadsOwnOrthonormalFrame)
{
    params.broff = 0;
    struct Case {
        const char* what;
        Vector translation, rotation, scale;
        // the corner's local coordinates (x, y, z) as the matrix maps them
        std::function<Vector(const Vector&)> map;
    };
    // In the last case the point is turned first and then shifted along the unturned e1: (2, 1, 0)
    // turns to (-1, 2, 0) and ends at (0, 2, 0). The other order would give (-1, 3, 0).
    const Case cases[] = {
        {"identity leaves every quad as it is", {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
         [](const Vector& p) { return p; }},
        {"translation 1 0 0: one unit along the first edge", {1, 0, 0}, {0, 0, 0}, {1, 1, 1},
         [](const Vector& p) { return Vector{p.x + 1, p.y, p.z}; }},
        {"lifted off along the quad's normal", {0, 0, 0.5}, {0, 0, 0}, {1, 1, 1},
         [](const Vector& p) { return Vector{p.x, p.y, p.z + 0.5}; }},
        {"quarter turn about the normal", {0, 0, 0}, {0, 0, 90}, {1, 1, 1},
         [](const Vector& p) { return Vector{-p.y, p.x, p.z}; }},
        {"scaled twice along the first edge", {0, 0, 0}, {0, 0, 0}, {2, 1, 1},
         [](const Vector& p) { return Vector{2 * p.x, p.y, p.z}; }},
        {"translated, then turned", {1, 0, 0}, {0, 0, 90}, {1, 1, 1},
         [](const Vector& p) { return Vector{1 - p.y, p.x, p.z}; }},
    };
    for (const Case& c : cases) {
        offset_translation = c.translation;
        offset_rotation = c.rotation;
        offset_scale = c.scale;
        // Selected anew for each case, after the three offset vectors are set.
        set_broken_offset_function(3);
        expect_corners(c.what, [&](const DrawnQuad& q, int, int i) {
            Frame f = frame_of(q);
            Vector d = minus(q.c[i], q.c[0]);
            // Corner 0 is the local origin, so turning and scaling leave it in place and only a
            // translation moves it.
            Vector m = c.map({dot(d, f.e1), dot(d, f.e2), dot(d, f.e3)});
            return plus(q.c[0], plus(times(m.x, f.e1), plus(times(m.y, f.e2), times(m.z, f.e3))));
        });
    }
    // Every corner gets the moved quad's normal, unit((c1 - c0) x (c3 - c0)).
    offset_translation = {0, 0, 0};
    // A tilt about the first edge changes the quad's plane, so the old face normal would give a
    // dot product of only cos 30, about 0.87.
    offset_rotation = {30, 0, 0};
    offset_scale = {1, 1, 1};
    set_matrix_broken_offset();
    for (const DrawnQuad& q : draw_with("broken")) {
        Vector n = unit(cross(minus(q.c[1], q.c[0]), minus(q.c[3], q.c[0])));
        for (const Vector& m : q.n)
            EXPECT_NEAR(dot(m, n), 1, 1e-12);
    }
}

// The factor is v_dist / (v_dist - z), and z itself is kept. At z = 0 nothing moves; at z = 2 x
// and y grow by 6 / 4 = 1.5, and at z = -6 they halve. The formula needs z below v_dist, which
// this small pentagon keeps to.
TEST_F(BrokenOffsetsTest, PerspectiveScalesXAndYByTheirDepth)
{
    params.broff = 0;
    params.v_dist = 6;
    set_broken_offset_function(4);
    expect_corners("v-dist 6", [](const DrawnQuad& q, int, int i) {
        double p = 6 / (6 - q.c[i].z);
        return Vector{p * q.c[i].x, p * q.c[i].y, q.c[i].z};
    });
}

}  // namespace

// The per-frame knot drawing without GL: what each drawing-mode bit emits
// through the callbacks, the cylinder, mitre and end-cap geometry, the
// partial drawing of `head`, the per-component commands and the redraw check.
#include "render/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"
#include "tests/support/output_capture.h"

#include "knot/arena.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

// A link and its name for the traces.
struct Fixture {
    const char* name;
    std::vector<Piece> pieces;
};

// Closed, so it has as many edges as beads: 4.
const Piece square{square_beads(2), 1};
// Open, with 4 beads but 3 edges, and two inner beads at which the tube has corners. Its first
// edge runs along x and its last along (1, 0, 1), so the two end caps face different ways.
const Piece chain{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}}, 0};
// A single bead has no edge, the smallest input for the tube and cylinder code.
const Piece lone{{{5, 5, 5}}, 0};
const Piece hexagon{{{2, 0, 0}, {1, 1.7, 0}, {-1, 1.7, 0}, {-2, 0, 0}, {-1, -1.7, 0}, {1, -1.7, 0}},
                    1};
// Its beads don't lie in one plane, which the mitre test needs for joints whose neighbouring rings
// are not shared.
const Piece skew{{{0, 0, 0}, {2, 0, 0.5}, {2.5, 2, 1}, {0, 1.5, -0.5}, {-1, 0.5, 0.3}}, 1};

const Fixture square_knot{"square", {square}};
const Fixture chain_knot{"chain", {chain}};
const Fixture pair_link{"square and chain", {square, chain}};
const Fixture lone_bead{"lone bead", {lone}};

void build(const Fixture& f)
{
    make_link(f.pieces);
}

double distance_to_line(const Vector& x, const Vector& a, const Vector& b)
{
    // The length of the cross product is the area spanned by the edge and the vector to x; divided
    // by the edge's length it leaves the height. The line is taken as endless, so a point beyond a
    // or b can still be at distance 0, and a and b must differ.
    Vector d, e, c;
    sub_vector(d, b, a);
    sub_vector(e, x, a);
    cross_vector(c, d, e);
    return length_vector(c) / length_vector(d);
}

// The winding normal of a polygon (Newell's rule), not normalised.
Vector winding_normal(const std::vector<Vector>& loop)
{
    // The sum over the edges has twice the polygon's area as its length and points to the side
    // from which the corners run counterclockwise. The unit square (0,0), (1,0), (1,1), (0,1)
    // gives (0, 0, 2). The callers use its sign alone, so it can stay unscaled.
    Vector n{0, 0, 0};
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector& p = loop[i];
        const Vector& q = loop[(i + 1) % loop.size()];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n;
}

// The polygons of the record: their vertices and their first normal.
struct RecordedPolygon {
    std::vector<Vector> vertices;
    Vector normal;
};

std::vector<RecordedPolygon> recorded_polygons()
{
    std::vector<RecordedPolygon> polygons;
    // Points at the polygon being filled and is null between polygons, so the vertices and normals
    // of quads are passed over. It points into the vector, which may move its elements when it
    // grows, and is therefore set again after each push_back.
    RecordedPolygon* open = nullptr;
    for (const RecordedPrimitive& p : recorded_primitives()) {
        if (p.kind == Primitive::begin_polygon) {
            polygons.push_back({});
            open = &polygons.back();
        } else if (p.kind == Primitive::end_polygon)
            open = nullptr;
        else if (open && p.kind == Primitive::vertex)
            open->vertices.push_back(p.v);
        else if (open && p.kind == Primitive::normal && open->vertices.empty())
            open->normal = p.v;
    }
    return polygons;
}

// Draws into the recorder instead of GL. The drawing code works from globals: the link, the mode,
// the parameters, the head limit and the per-component switches. SetUp brings these to a plain
// state and TearDown undoes what the tests write directly.
class DrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_drawing();
        clear_per_component_drawing();
        // Without a head limit the knot is drawn whole, which the counts in most tests assume.
        set_head_drawing("off", 0, 0, 0, 0, "", 1);
        saved = surface_callbacks;
        // Both callback tables are kept and redirected, so primitives sent through either of them
        // end up in the same record.
        saved_gl = gl_surface_callbacks;
        surface_callbacks = recording_callbacks();
        gl_surface_callbacks = recording_callbacks();
        // Brings the table of ring directions in line with the number of sides before anything is
        // drawn.
        check_section_counts();
        clear_recorded();
    }

    void TearDown() override
    {
        surface_callbacks = saved;
        gl_surface_callbacks = saved_gl;
        // Leaves an empty link, so that no later test can draw this one by accident.
        nbeads = ncomps = 0;
        knot_drawing_mode = 1;
        clear_per_component_drawing();
        set_parameter_defaults();
    }

    // Runs a command line and returns what it printed.
    static std::string run(const char* line) { return printed_by_line(line); }

    SurfaceCallbacks saved{}, saved_gl{};
};

// ---- what each drawing-mode bit emits ----

struct ModeCase {
    const Fixture* fixture;
    int mode;
    int drecaps;
    int quads;
    int polygons;  // each with one normal and 12 vertices (end caps)
};

// The counts follow from rings and bands. The chain with flat caps has 1 + 3 * 2 + 2 = 9 rings, so
// 8 bands of 12 quads make 96; the square has 4 * 3 = 12 bands, which close on themselves, and
// makes 144. The pair is the sum, 240. Mode 0x100 ignores component borders and joins each bead
// but the last to the next: 7 * 12 = 84 for the pair and 3 * 12 = 36 for the square.
TEST_F(DrawTest, EachDrawingModeBitEmitsItsPrimitivesAndNothingElse)
{
    // 12 sides, 3 steps per corner. A closed tube has beads x 3 rings of 12
    // quads; an open one with flat caps 1 + 3 (beads - 2) + 2 rings, so one
    // band fewer; a cylinder per edge is 12 quads.
    const ModeCase cases[] = {
        {&square_knot, 0x1, 3, 144, 0},
        {&chain_knot, 0x1, 3, 96, 2},
        {&pair_link, 0x1, 3, 240, 2},
        {&lone_bead, 0x1, 3, 0, 0},
        {&square_knot, 0x2, 3, 48, 0},
        {&chain_knot, 0x2, 3, 36, 0},
        {&pair_link, 0x2, 3, 84, 0},
        {&lone_bead, 0x2, 3, 0, 0},
        {&square_knot, 0x4, 3, 48, 0},
        {&chain_knot, 0x4, 3, 36, 0},
        {&pair_link, 0x6, 3, 84, 0},          // c wins over V
        {&pair_link, 0x100, 3, 84, 0},        // beads 0 .. 6 to their next beads
        {&square_knot, 0x100, 3, 36, 0},
        {&pair_link, 0x102, 3, 84, 0},        // cylinders, not the chain
        {&square_knot, 0x200, 3, 144, 0},     // strips: beads x 3 bands
        {&chain_knot, 0x200, 3, 144, 0},      // open ones alike
        {&square_knot, 0x201, 3, 144, 0},     // smooth tubes, not strips
        {&square_knot, 0x3, 3, 192, 0},       // tubes and cylinders
        {&pair_link, 0x0, 3, 0, 0},
        // Only GL draws these, or their modules are not in this build.
        {&pair_link, 0x8, 3, 0, 0},
        {&pair_link, 0x10, 3, 0, 0},
        {&pair_link, 0x20, 3, 0, 0},
        {&pair_link, 0x40, 3, 0, 0},
        {&pair_link, 0x800, 3, 0, 0},
        {&pair_link, 0x2000, 3, 0, 0},
        {&pair_link, 0x4000, 3, 0, 0},
        {&pair_link, 0x8000, 3, 0, 0},
        {&pair_link, 0x10000, 3, 0, 0},
        {&pair_link, 0x20000, 3, 0, 0},
        {&pair_link, 0x40000, 3, 0, 0},
        {&pair_link, 0x80000, 3, 0, 0},
        {&pair_link, 0x100000, 3, 0, 0},
        {&pair_link, 0x200000, 3, 0, 0},
        {&pair_link, 0x400000, 3, 0, 0},
        {&pair_link, 0x800000, 3, 0, 0},
        {&pair_link, 0x1000000, 3, 0, 0},
        {&pair_link, 0x2000000, 3, 0, 0},
        {&pair_link, 0x4000000, 3, 0, 0},
        {&pair_link, 0x80, 3, 0, 0},          // no forces: no arrows
        {&square_knot, 0x40041, 3, 144, 0},   // points and direction arrows add nothing
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture->name) + " mode " + std::to_string(c.mode));
        build(*c.fixture);
        knot_drawing_mode = c.mode;
        params.drecaps = c.drecaps;
        // The record grows until it is cleared, so this has to come before each drawing that is
        // counted.
        clear_recorded();
        draw_knot();
        bool well_formed = false;
        EXPECT_EQ((int)recorded_quads(&well_formed).size(), c.quads);
        EXPECT_TRUE(well_formed);
        EXPECT_EQ(count_recorded(Primitive::end_quad), c.quads);
        EXPECT_EQ(count_recorded(Primitive::begin_polygon), c.polygons);
        EXPECT_EQ(count_recorded(Primitive::end_polygon), c.polygons);
        // A quad sends 4 vertices and 4 normals, a cap 12 vertices but one normal for its whole
        // disc. Comparing the totals also catches vertices sent outside a quad or polygon.
        EXPECT_EQ(count_recorded(Primitive::vertex), 4 * c.quads + 12 * c.polygons);
        EXPECT_EQ(count_recorded(Primitive::normal), 4 * c.quads + c.polygons);
        EXPECT_EQ(count_recorded(Primitive::begin_line_strip), 0);
        EXPECT_EQ(count_recorded(Primitive::begin_line_loop), 0);
        EXPECT_EQ(params.dirty, 0) << "a frame leaves the view clean";
        EXPECT_EQ(params.locdirty, 0);
    }
}

TEST_F(DrawTest, ForceArrowsGoThroughTheCallbacks)
{
    // Shaft and head: two polygons per side, for every bead with a force.
    struct Case {
        int forced_beads;
    } cases[] = {{0}, {1}, {4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced_beads);
        build(square_knot);
        for (int b = 0; b < c.forced_beads; ++b)
            accelerations[b] = Vector{0, 0, 1};
        knot_drawing_mode = 0x80;
        clear_recorded();
        draw_knot();
        // An arrow takes 2 * 12 = 24 polygons, so four forced beads give 96.
        EXPECT_EQ(count_recorded(Primitive::begin_polygon), 2 * 12 * c.forced_beads);
        EXPECT_EQ(count_recorded(Primitive::begin_quad), 0);
    }
}

// ---- cylinders ----

TEST_F(DrawTest, CylindersLieOnTheirEdgesAtTheRadius)
{
    struct Case {
        const Fixture* fixture;
        int nseg;
        double radius;
        int edges;
    } cases[] = {
        {&square_knot, 12, 0.9, 4},
        {&square_knot, 5, 0.3, 4},
        {&chain_knot, 12, 0.9, 3},  // no edge from the last bead back
        {&chain_knot, 3, 0.25, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture->name) + " nseg " + std::to_string(c.nseg));
        build(*c.fixture);
        params.nsegments = c.nseg;
        params.cyl_rad = c.radius;
        knot_drawing_mode = 0x2;
        clear_recorded();
        draw_knot();
        std::vector<RecordedQuad> quads = recorded_quads();
        ASSERT_EQ((int)quads.size(), c.edges * c.nseg);
        for (int e = 0; e < c.edges; ++e) {
            // The chain's 3 edges start at beads 0 to 2, so next_bead is asked only where a
            // following bead exists.
            const Vector& a = beads[e];
            const Vector& b = beads[next_bead[e]];
            for (int s = 0; s < c.nseg; ++s) {
                // The quads arrive edge by edge, nseg of them for each, so side s of edge e is
                // found by counting.
                const RecordedQuad& q = quads[e * c.nseg + s];
                // Corners 0 and 1 at a, 2 and 3 at b, all on the surface.
                Vector along;
                sub_vector(along, b, a);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_NEAR(distance_to_line(q.corner[k], a, b), c.radius, 1e-9);
                    Vector from_a;
                    sub_vector(from_a, q.corner[k], a);
                    // The position along the edge as a fraction: 0 in the plane through a, 1 in
                    // the plane through b. Together with the distance from the axis this fixes
                    // each corner to the right end circle.
                    double t = dot_vector(from_a, along) / dot_vector(along, along);
                    EXPECT_NEAR(t, k < 2 ? 0.0 : 1.0, 1e-9);
                    EXPECT_NEAR(length_vector(q.normal[k]), 1.0, 1e-9);
                    // The normal must stand at right angles to the axis, since a cylinder's side
                    // has no slope along its length.
                    EXPECT_NEAR(dot_vector(q.normal[k], along), 0.0, 1e-9);
                }
            }
        }
        EXPECT_EQ(last_cylinder_radius, c.radius);
    }
}

TEST_F(DrawTest, CoincidentEndsDrawNoCylinder)
{
    // With both ends in one place there is no axis to build a ring around, so nothing may be
    // emitted.
    draw_cylinder(Vector{1, 2, 3}, Vector{1, 2, 3}, 0.5);
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 0);
    draw_wire_cylinder(Vector{0, 0, 0}, Vector{1, 0, 0}, 0.5);  // plain GL only
    EXPECT_EQ(recorded_primitives().size(), 0u);
    draw_cylinder(Vector{0, 0, 0}, Vector{0, 0, 1}, 0.5);
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 12);
    EXPECT_EQ(params.par_Npoly, 12);
}

TEST_F(DrawTest, MultiValuedRadiiGiveEachComponentItsOwnCylinders)
{
    build(pair_link);
    comps[0].radius = 0.25;
    comps[1].radius = 0.5;
    // The radii stored in the components count only while this switch is on.
    multi_valued_cylinders = 1;
    knot_drawing_mode = 0x2;
    draw_knot();
    std::vector<RecordedQuad> quads = recorded_quads();
    ASSERT_EQ(quads.size(), 84u);
    EXPECT_NEAR(distance_to_line(quads[0].corner[0], beads[0], beads[1]), 0.25, 1e-9);
    // The square's 4 edges fill quads 0 to 47, so number 48 is the first of the chain, on the edge
    // from bead 4 to bead 5.
    EXPECT_NEAR(distance_to_line(quads[48].corner[0], beads[4], beads[5]), 0.5, 1e-9);
}

// ---- mitred joins ----

// The plane through joint q that bisects the bend x-q-y: its unit normal.
Vector mitre_normal(const Vector& x, const Vector& q, const Vector& y)
{
    // t and v are the unit directions from the joint to its two neighbours, and their difference
    // is the normal of the bisecting plane. For x = (-1,0,0), q = 0 and y = (0,1,0) it is (1,1,0)
    // / sqrt 2. On a straight run it is the direction of the path itself. A path that folds back
    // on itself would give a zero vector, so the pieces used here must not do that.
    Vector t, v, m;
    sub_vector(t, y, q);
    sub_vector(v, x, q);
    normalize_vector(t, t);
    normalize_vector(v, v);
    sub_vector(m, t, v);
    normalize_vector(m, m);
    return m;
}

TEST_F(DrawTest, MitredCornersLieAtTheRadiusInTheMitrePlanes)
{
    struct Case {
        const char* name;
        const Piece* piece;
        int nseg;
        double radius;
        bool exact_radius;  // corners on the cylinder itself, not only on the side planes
        // In a flat polygon the two segments at a joint cut their sides at the same points. The
        // skew pentagon turns out of the plane from edge to edge, so its rings need not meet and
        // the last check is left out for it.
        bool planar;        // neighbouring segments share their joint rings
    } cases[] = {
        {"square, 4 sides", &square, 4, 0.5, true, true},
        {"square, 12 sides", &square, 12, 0.3, false, true},
        {"hexagon, 8 sides", &hexagon, 8, 0.4, false, true},
        {"skew pentagon, 6 sides", &skew, 6, 0.2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(Fixture{c.name, {*c.piece}});
        params.nsegments = c.nseg;
        params.cyl_rad = c.radius;
        knot_drawing_mode = 0x4;
        clear_recorded();
        draw_knot();
        int n = (int)c.piece->beads.size();
        std::vector<RecordedQuad> quads = recorded_quads();
        ASSERT_EQ((int)quads.size(), n * c.nseg);
        for (int e = 0; e < n; ++e) {
            // A mitred segment needs four beads: its own two ends and the neighbour beyond each,
            // which sets the cutting plane there. The pieces used here are closed, so prev_bead
            // and next_bead lead round the ring for each edge.
            const Vector& p = beads[prev_bead[e]];
            const Vector& a = beads[e];
            const Vector& b = beads[next_bead[e]];
            const Vector& nn = beads[next_bead[next_bead[e]]];
            Vector ma = mitre_normal(p, a, b), mb = mitre_normal(a, b, nn);
            for (int s = 0; s < c.nseg; ++s) {
                const RecordedQuad& q = quads[e * c.nseg + s];
                for (int k = 0; k < 4; ++k) {
                    // The corners run the other way from those of the plain cylinders: 0 and 1 lie
                    // at the far end b, 2 and 3 at a.
                    const Vector& joint = k < 2 ? b : a;
                    Vector from;
                    sub_vector(from, q.corner[k], joint);
                    EXPECT_NEAR(dot_vector(from, k < 2 ? mb : ma), 0.0, 1e-9) << "in the mitre plane";
                    // Measured along the side's normal, not from the axis. With exact_radius the
                    // corners must also lie at the radius from the axis itself.
                    EXPECT_NEAR(dot_vector(from, q.normal[k]), c.radius, 1e-9)
                        << "on the side's plane at the radius";
                    if (c.exact_radius) {
                        EXPECT_NEAR(distance_to_line(q.corner[k], a, b), c.radius, 1e-9);
                    }
                }
            }
            if (!c.planar)
                continue;
            // The ring at b of this segment is the ring at b of the next one.
            const RecordedQuad* next_quads = &quads[((e + 1) % n) * c.nseg];
            for (int s = 0; s < c.nseg; ++s) {
                const Vector& end_corner = quads[e * c.nseg + s].corner[1];
                double nearest = 1e9;
                // The sides of two neighbouring segments need not be numbered from the same angle,
                // so the corner at b is compared with each corner that the next segment has there,
                // and the nearest must coincide. The segment after the last is the first, by the
                // remainder above.
                for (int t = 0; t < c.nseg; ++t)
                    nearest = std::min(nearest, distance_vector(end_corner, next_quads[t].corner[2]));
                EXPECT_NEAR(nearest, 0.0, 1e-9) << "no gap at the joint";
            }
        }
    }
}

TEST_F(DrawTest, MitredCylindersNeedTwoSides)
{
    // The four points make a proper bend with distinct joints, so the side count of 1 is the one
    // reason left for drawing nothing.
    params.nsegments = 1;
    draw_mitred_cylinder(Vector{-1, 1, 0}, Vector{0, 0, 0}, Vector{1, 0, 0}, Vector{2, 1, 0}, 0.5);
    EXPECT_EQ(recorded_primitives().size(), 0u);
}

// ---- end caps ----

TEST_F(DrawTest, OpenComponentsGetTheirEndCaps)
{
    // The chain's tube alone is the 6 corner points of its two inner beads.
    struct Case {
        int drecaps;
        int quads;
        int polygons;
    } cases[] = {
        {0, 48, 0},   // no caps: 5 rings
        {1, 72, 0},   // a cylinder on each end edge
        {2, 120, 0},  // a corner at each end: 3 more points each
        {3, 96, 2},   // 2 rings at the start, 2 at the end, and two discs
        {4, 48, 0},
    };
    // The bare tube has 5 rings, thus 4 bands of 12 quads: 48. Two cylinders add 24 and give 72.
    // Two rounded corners add 6 points to the 6 there are, which makes 11 rings and 10 bands: 120.
    // Two rings at each end make 9 rings and 96 quads. The value 4 is past the known kinds and
    // acts like 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drecaps);
        build(chain_knot);
        params.drecaps = c.drecaps;
        knot_drawing_mode = 0x1;
        clear_recorded();
        draw_knot();
        EXPECT_EQ(count_recorded(Primitive::begin_quad), c.quads);
        std::vector<RecordedPolygon> discs = recorded_polygons();
        ASSERT_EQ((int)discs.size(), c.polygons);
        if (c.polygons == 0)
            continue;
        // The discs lie at the end beads, facing out along the end edges,
        // wound as the tube's own quads are.
        struct End {
            Vector bead, outward;
        } ends[] = {{beads[0], {-1, 0, 0}}, {beads[3], {}}};
        // The last edge runs from (2,1,0) to (3,1,1), so the cap there must face along (1,0,1) /
        // sqrt 2. At the start the tube leaves along +x and the cap faces the opposite way.
        sub_vector(ends[1].outward, beads[3], beads[2]);
        normalize_vector(ends[1].outward, ends[1].outward);
        RecordedQuad quad = recorded_quads()[0];
        // The tube's first quad tells whether its corners run with or against its normal. That
        // sign is the reference for the caps, so the test doesn't fix which sense is the front,
        // only that tube and caps agree.
        double tube_winding =
            dot_vector(winding_normal({quad.corner[0], quad.corner[1], quad.corner[2],
                                       quad.corner[3]}),
                       quad.normal[0]);
        for (int i = 0; i < 2; ++i) {
            const RecordedPolygon& disc = discs[i];
            ASSERT_EQ(disc.vertices.size(), 12u);
            EXPECT_NEAR(distance_vector(disc.normal, ends[i].outward), 0.0, 1e-9);
            for (const Vector& v : disc.vertices) {
                // The rim points have the tube's radius around the end bead, and the dot product
                // below puts them in the plane across the end edge. Both together make a flat disc
                // closing the tube.
                EXPECT_NEAR(distance_vector(v, ends[i].bead), params.cyl_rad, 1e-9);
                Vector from;
                sub_vector(from, v, ends[i].bead);
                EXPECT_NEAR(dot_vector(from, ends[i].outward), 0.0, 1e-9);
            }
            double disc_winding = dot_vector(winding_normal(disc.vertices), disc.normal);
            // The product is positive when both windings have the same sign. Opposite signs would
            // put the cap's front on the inner side while the tube shows its outer one.
            EXPECT_GT(disc_winding * tube_winding, 0) << "end " << i;
        }
    }
}

// The drawing mode is not set here; the count of 144 relies on mode 1, the smooth tubes, being in
// force. It is the count the square gives in the mode table above, so none of the cap kinds may
// add to it.
TEST_F(DrawTest, ClosedComponentsGetNoCaps)
{
    for (int drecaps : {1, 2, 3}) {
        SCOPED_TRACE(drecaps);
        build(square_knot);
        params.drecaps = drecaps;
        clear_recorded();
        draw_knot();
        EXPECT_EQ(count_recorded(Primitive::begin_quad), 144);
        EXPECT_EQ(count_recorded(Primitive::begin_polygon), 0);
    }
}

// ---- partial drawing ----

TEST_F(DrawTest, HeadLimitsTubesAndCylindersToTheFirstBeads)
{
    const Piece ten{{{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 1},
                     {6, 1, 1}, {7, 0, 0}, {8, 2, 0}, {9, 0, 0}},
                    1};
    // The head number is the last bead drawn, counted from 0, so 5 takes six beads. Their 6 * 3 =
    // 18 points give 17 rings and 16 bands, because a cut tube is not joined back to its start.
    // For cylinders 0 still draws the one that starts at bead 0. A number past the ten beads means
    // the whole closed tube, 10 * 3 = 30 bands.
    struct Case {
        const char* form;
        int number;  // its integer
        int mode;
        int quads;
    } cases[] = {
        // Corners of beads 0 .. 5: 18 points, 17 rings, no closing.
        {"5", 5, 0x1, 16 * 12},
        // Cylinders from beads 0 .. 5.
        {"5", 5, 0x2, 6 * 12},
        {"0", 0, 0x2, 12},
        {"20", 20, 0x1, 30 * 12},  // the whole tube, closed
        {"off", 0, 0x2, 10 * 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("head ") + c.form);
        build(Fixture{"ten", {ten}});
        // The form is passed both as text and as its number; "off" is told by the text, since its
        // number 0 is a valid limit too.
        set_head_drawing(c.form, c.number, 0, 0, 0, "", 1);
        EXPECT_EQ(params.dirty, 1);
        knot_drawing_mode = c.mode;
        clear_recorded();
        draw_knot();
        EXPECT_EQ(count_recorded(Primitive::begin_quad), c.quads);
    }
}

// ---- section counts ----

TEST_F(DrawTest, SectionCountsAreKeptWithinTheirLimits)
{
    // The sides are kept within 2 and 40 and the curve steps within 1 and 60. Of these corrections
    // only the one for too many curve steps prints a message.
    struct Case {
        int nsegments, ncurve;
        int kept_nsegments, kept_ncurve;
        const char* message;
    } cases[] = {
        {12, 3, 12, 3, ""},
        {1, 0, 2, 1, ""},
        {500, 3, 40, 3, ""},
        {12, 500, 12, 60,
         " *** Absurdly large value (500) of ncur found, setting ncur to 60.\n"
         "use the command `3dop maxncur 500' to increase the maximum\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nsegments) + " " + std::to_string(c.ncurve));
        params.nsegments = c.nsegments;
        params.ncurve = c.ncurve;
        testing::internal::CaptureStdout();
        check_section_counts();
        // The second call finds the counts already corrected. If it judged the old value again,
        // the message would appear twice in the captured text.
        check_section_counts();  // unchanged counts: nothing more
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(params.nsegments, c.kept_nsegments);
        EXPECT_EQ(params.ncurve, c.kept_ncurve);
        // The ring table has to follow the corrected number, not the one asked for, because the
        // tubes take their sides from it.
        EXPECT_EQ(tube_rings.nseg, c.kept_nsegments);
    }
}

TEST_F(DrawTest, PerComponentSectionsShapeEachTube)
{
    build(pair_link);
    // The values go to the components in order: the square gets 1 curve step and 4 sides, the
    // chain 2 steps and 6 sides.
    run("ncur 1 2");
    run("nseg 4 6");
    EXPECT_EQ(per_component_sections, 1);
    knot_drawing_mode = 0x1;
    // Without caps the chain's bands come from its inner beads alone: 2 * 2 = 4 points make 3
    // rings and 2 bands of 6 quads, 12 in all. The square's 4 rings close into 4 bands of 4 quads,
    // 16.
    params.drecaps = 0;
    clear_recorded();
    draw_knot();
    // Square: 4 x 1 rings of 4 sides; chain: 2 x 2 points, 3 rings of 6.
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 16 + 12);
}

// ---- the per-component commands ----

TEST_F(DrawTest, ComponentCommandsSetTheirFieldsCyclically)
{
    // With three components two values have to start over: "0.2 0.5" gives 0.2, 0.5, 0.2. A single
    // value reaches all three.
    const Fixture three{"three", {square, chain, square}};
    struct Case {
        const char* line;
        std::function<double(const Component&)> field;
        double expected[3];
        int dirty;
        // The global switch that the command must turn on. The values in the components are of no
        // use to the drawing without it, so the test checks both.
        int* flag;
    } cases[] = {
        {"cyl-rad 0.2 0.5", [](const Component& k) { return k.radius; }, {0.2, 0.5, 0.2}, 0,
         &multi_valued_cylinders},
        {"ncur 2 100 0", [](const Component& k) { return (double)k.ncur; }, {2, 60, 1}, 1,
         &per_component_sections},
        {"nseg 7 1 99", [](const Component& k) { return (double)k.nseg; }, {7, 2, 40}, 1,
         &per_component_sections},
        {"twist 5", [](const Component& k) { return k.twist; }, {5, 5, 5}, 1, &params.itw},
        {"mcyl all 0.3", [](const Component& k) { return k.radius; }, {0.3, 0.3, 0.3}, 1,
         &multi_valued_cylinders},
        {"mcyl 2 0 0.4", [](const Component& k) { return k.radius; }, {0.4, 0.4, 0.4}, 1,
         &multi_valued_cylinders},
        {"mcyl 1 5 0.6", [](const Component& k) { return k.radius; }, {0.9, 0.6, 0.6}, 1,
         &multi_valued_cylinders},
        {"mcyl last 0.7", [](const Component& k) { return k.radius; }, {0.9, 0.9, 0.7}, 1,
         &multi_valued_cylinders},
    };
    // Values out of range are clipped per component: ncur 100 becomes 60 and 0 becomes 1, nseg 1
    // becomes 2 and 99 becomes 40. In mcyl the last number is the radius and those before it a
    // range, which may be given backwards: 2 0 covers 0 to 2. An end past the last component is
    // cut, so 1 5 means 1 to 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        build(three);
        // A radius that none of the rows uses, so components outside the range of an mcyl line can
        // be told from those it has set.
        for (int i = 0; i < ncomps; ++i)
            comps[i].radius = 0.9;
        clear_per_component_drawing();
        // The twist command turns on this parameter, which is cleared here by hand so that a 1
        // afterwards comes from the line just run.
        params.itw = 0;
        params.dirty = 0;
        EXPECT_EQ(run(c.line), "");
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(c.field(comps[i]), c.expected[i]) << "component " << i;
        EXPECT_EQ(params.dirty, c.dirty);
        EXPECT_EQ(*c.flag, 1);
    }
}

TEST_F(DrawTest, ComponentCommandsRefuseBadForms)
{
    build(Fixture{"three", {square, chain, square}});
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"cyl-rad", " *** needs at least one parameter\n"},
        {"ncur", " *** needs at least one parameter\n"},
        {"nseg", " *** needs at least one parameter\n"},
        {"twist", " *** needs at least one parameter\n"},
        {"mcyl 2 0", " *** Bad value for parameter.\n"},
        {"mcyl 5 7 0.3", " *** Bad value for parameter.\n"},
        {"mcyl 1", " *** Needs another parameter.\n"},
        {"mcyl 0 1 2 0.5", " *** Needs another parameter.\n"},
        {"mode cb 3", " *** Improper component numbers!\n"},
        {"mode cb -1 1", " *** Improper component numbers!\n"},
        {"mode cb 0 1 2", " *** Improper usage of command!\n"},
    };
    // A range that begins past the last component is refused, as in "mcyl 5 7 0.3", whereas one
    // that only ends there is cut. Component numbers for mode are not cut: 3 is refused when the
    // components are 0 to 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (int i = 0; i < ncomps; ++i)
            comps[i].radius = 0.9;
        EXPECT_EQ(run(c.line), c.printed);
        // Compared exactly, because a refused command must not have written the radius at all.
        for (int i = 0; i < ncomps; ++i)
            EXPECT_EQ(comps[i].radius, 0.9);
    }
}

TEST_F(DrawTest, ModeWithComponentsStoresTheirLetters)
{
    build(Fixture{"three", {square, chain, square}});
    struct Case {
        const char* line;
        const char* printed;
        const char* letters[3];
    } cases[] = {
        {"mode cb 1", "1 1\n", {"", "cb", ""}},
        {"mode sx all", "0 2\n", {"sx", "sx", "sx"}},
        {"mode Bcsxbcsx 2 1", "1 2\n", {"", "Bcsxbcs", "Bcsxbcs"}},
    };
    // The printed pair is the range after sorting, so "2 1" is reported as "1 2", and "all" as the
    // first and last number. Of the eight letters in the last row seven are kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Emptied per row, so letters in a component outside the range could only have come from
        // the line under test.
        for (int i = 0; i < ncomps; ++i)
            comps[i].mode[0] = '\0';
        params.dirty = 0;
        EXPECT_EQ(run(c.line), c.printed);
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(comps[i].mode, c.letters[i]);
        EXPECT_EQ(knot_drawing_mode, 1) << "the global mode stays";
        EXPECT_EQ(params.dirty, 1);
    }
}

TEST_F(DrawTest, ModeLettersSetTheDrawingMode)
{
    struct Case {
        const char* line;
        int before;
        int after;
        const char* printed;
    } cases[] = {
        {"mode cb", 1, 0x12, ""},
        {"mode +l", 0x12, 0x1a, ""},
        {"mode ~c", 0x1a, 0x18, ""},
        {"mode -", 0x18, 0, ""},
        {"mode 34", 0, 0x22, ""},
        {"mode 1.5", 0x22, 0x22, ""},
        {"mode x", 0x22, 0, " *** Unrecognized option x\n"},
        {"mode sxc", 0x1, 0x3, " *** Unrecognized option x\n"},
        {"mode hc", 0x1, 0x802, ""},
        {"mode ch", 0x1, 0x800, ""},
        {"mode s~cx", 0x12, 0x3, ""},
        {"mode ~-+x", 0x12, 0x12, ""},
        {"mode -c", 0x11, 0x2, ""},
        {"mode +b-", 0x1, 0x11, ""},
        {"mode VlbBpftCaLqEAFwkTOu", 0,
         0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x2000 | 0x4000 | 0x8000 | 0x10000 |
             0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x800000 |
             0x4000000,
         ""},
        {"mode", 0x33, 0x33, "mode scbB\n"},
        {"mode ?", 0x4c, 0x4c, "mode pl\n"},
        {"mode", 0, 0, "mode \n"},
    };
    // Letters without a sign start from an empty mode, so "cb" turns 1 into 0x12. A leading + adds
    // to the mode, 0x12 to 0x1a for l, and a leading ~ takes away, 0x1a to 0x18 for c. An unknown
    // letter is reported and the rest still count: "sxc" gives 0x3. The letter h drops what stands
    // before it, so "ch" leaves 0x800 and "hc" 0x802. A whole number sets the bits directly, 34 =
    // 0x22, while 1.5 changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Set afresh for each row, so the rows don't depend on one another, although some begin
        // where the one before ended.
        knot_drawing_mode = c.before;
        params.dirty = 0;
        EXPECT_EQ(run(c.line), c.printed);
        EXPECT_EQ(knot_drawing_mode, c.after);
    }
}

// ---- the redraw check ----

TEST_F(DrawTest, CheckForDirtWatchesTheDrawingParameters)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        // Some parameters matter only to certain drawings. A change of ncurve calls for a new
        // frame when tubes are drawn, but not with cylinders alone; bead_radius counts with either
        // bead bit, and fscale and ascale with the force arrows.
        int mode;         // the drawing mode while the change is made
        int broken;       // broken_drawing while the change is made
        int finds_dirt;
    } cases[] = {
        {"trx", [] { params.trx += 1; }, 1, 0, 1},
        {"try", [] { params.try_ += 1; }, 1, 0, 1},
        {"scale", [] { params.scale *= 2; }, 1, 0, 1},
        {"background", [] { params.background ^= 0xff; }, 1, 0, 1},
        {"twist", [] { params.twist += 1; }, 1, 0, 1},
        {"hstart", [] { params.hstart += 1; }, 1, 0, 1},
        {"hincr", [] { params.hincr += 1; }, 1, 0, 1},
        {"4dsm", [] { params.p4dsm += 1; }, 1, 0, 1},
        {"saturation", [] { params.saturation /= 2; }, 1, 0, 1},
        {"value", [] { params.value /= 2; }, 1, 0, 1},
        {"grmode", [] { params.grmode += 1; }, 1, 0, 1},
        {"vcn", [] { params.vcn += 1; }, 1, 0, 1},
        {"vcphi", [] { params.vcphi += 1; }, 1, 0, 1},
        {"scmode", [] { params.scmode = 4; }, 1, 0, 1},
        {"cluster-radius", [] { params.cluster_radius += 1; }, 1, 0, 1},
        {"vcA", [] { params.vcA += 1; }, 1, 0, 1},
        {"knot_drawing_mode", [] { knot_drawing_mode = 0x12; }, 1, 0, 1},
        {"nsegments", [] { params.nsegments += 1; }, 1, 0, 1},
        {"cyl-rad", [] { params.cyl_rad += 1; }, 1, 0, 1},
        {"grmajor", [] { params.grmajor += 1; }, 1, 0, 1},
        {"grminor", [] { params.grminor += 1; }, 1, 0, 1},
        {"grsize", [] { params.grsize += 1; }, 1, 0, 1},
        {"broff, broken", [] { params.broff += 1; }, 1, 1, 1},
        {"broff, not broken", [] { params.broff += 1; }, 1, 0, 0},
        {"ncurve, tubes", [] { params.ncurve += 1; }, 0x1, 0, 1},
        {"ncurve, cylinders", [] { params.ncurve += 1; }, 0x2, 0, 0},
        {"fscale, force arrows", [] { params.fscale += 1; }, 0x80, 0, 1},
        {"fscale, tubes", [] { params.fscale += 1; }, 0x1, 0, 0},
        {"ascale, force arrows", [] { params.ascale += 1; }, 0x81, 0, 1},
        {"ascale, tubes", [] { params.ascale += 1; }, 0x1, 0, 0},
        {"bead-radius, b", [] { params.bead_radius += 1; }, 0x10, 0, 1},
        {"bead-radius, B", [] { params.bead_radius += 1; }, 0x20, 0, 1},
        {"bead-radius, tubes", [] { params.bead_radius += 1; }, 0x1, 0, 0},
        {"flashpoint", [] { params.flashpoint += 1; }, 0x1, 0, 0},
        {"a parameter not watched", [] { params.tinc += 1; }, 0x1, 0, 0},
    };
    // TearDown doesn't restore this one, so the test does it itself after the loop.
    int saved_broken = broken_drawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot_drawing_mode = c.mode;
        broken_drawing = c.broken;
        // The mode and the broken flag have just been changed, which may itself count as dirt.
        // This call absorbs that, and the second one then shows that an unchanged state stays
        // clean.
        check_for_dirt();  // takes the copies
        params.dirty = 0;
        check_for_dirt();
        EXPECT_EQ(params.dirty, 0) << "nothing changed";
        // The rows that double or halve make a change only if the value is not 0, and the one for
        // scmode only if it is not 4 already.
        c.change();
        check_for_dirt();
        EXPECT_EQ(params.dirty, c.finds_dirt);
        params.dirty = 0;
        check_for_dirt();
        // If the check did not update its copies, a single change would ask for a new frame again
        // and again.
        EXPECT_EQ(params.dirty, 0) << "the copies follow the change";
    }
    broken_drawing = saved_broken;
}

TEST_F(DrawTest, CheckForDirtLeavesADirtyViewDirty)
{
    check_for_dirt();
    // Set by hand with nothing else changed, so the check finds no difference. It must still leave
    // the mark, since some other code may have asked for the redraw.
    params.dirty = 1;
    check_for_dirt();
    EXPECT_EQ(params.dirty, 1);
}

TEST_F(DrawTest, CheckForDirtReportsWithDebug)
{
    struct Case {
        int debug;
        const char* printed;
    } cases[] = {{3, ""}, {4, "check_for_dirt () finds dirt.\n"}};
    for (const Case& c : cases) {
        // Takes the copies while Debug is 0, so the output captured below can only be about the
        // change of trx.
        check_for_dirt();
        params.Debug = c.debug;
        params.trx += 1;
        testing::internal::CaptureStdout();
        check_for_dirt();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // Back to 0 before the next round, whose first check would otherwise run at the old level.
        params.Debug = 0;
    }
}

}  // namespace

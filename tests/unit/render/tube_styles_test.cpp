// The tube drawing functions on recorded quads: the broken offsets, skipping
// by quad number, texture windows, flat and outlined quads with their
// labels, the band colourings, the SE lighting and the breakup command.
#include "render/tube_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

// Absolute bound for geometry, which is computed in doubles; the colours read back from materials
// need the wider one below.
constexpr double tolerance = 1e-6;
constexpr double float_tolerance = 1e-5;  // materials keep floats

// Unit normals along +z at all four corners, so they sum to (0, 0, 4): an offset of 0.1 along the
// sum lifts the quad to z = 0.4, the figure used in the broken cases.
SurfaceQuad unit_square()
{
    SurfaceQuad q;
    q.c0 = {0, 0, 0};
    q.c1 = {1, 0, 0};
    q.c2 = {1, 1, 0};
    q.c3 = {0, 1, 0};
    q.nm0 = q.nm1 = q.nm2 = q.nm3 = Vector{0, 0, 1};
    return q;
}

// One quad by the generators' protocol, as quad number `number` of its tube.
void emit_quad(int number, const SurfaceQuad& quad = unit_square())
{
    // The number must be in place before the quad is emitted: the drawing functions work out side
    // and ring from it, number % nsegments and number / nsegments. The quad is assigned afresh on
    // each call because some functions use surface_quad as working storage.
    params.par_Npoly = number;
    surface_quad = quad;
    emit_surface_quad();
}

// Returns copies in the order of recording, so the result outlives a later clear_recorded().
std::vector<Vector> recorded(Primitive kind)
{
    std::vector<Vector> found;
    for (const RecordedPrimitive& p : recorded_primitives())
        if (p.kind == kind)
            found.push_back(p.v);
    return found;
}

// A bound of 0 asks for exact equality, which the tests use for values that must pass through
// untouched.
void expect_near(const Vector& got, const Vector& want, double within, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, within) << what;
    EXPECT_NEAR(got.y, want.y, within) << what;
    EXPECT_NEAR(got.z, want.z, within) << what;
}

Vector diffuse_of(int material)
{
    const Material& m = material_record(material);
    return {m.diffuse[0], m.diffuse[1], m.diffuse[2]};
}

Vector emission_of(int material)
{
    const Material& m = material_record(material);
    return {m.emission[0], m.emission[1], m.emission[2]};
}

// The drawing code works on global state, so the fixture builds a known knot and swaps in
// recording callbacks before each test, then puts the globals back for whichever test runs next.
class TubeStylesTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        // Set after the defaults, so it holds whatever verbosity they choose.
        params.verbose = 0;
        init_knot_arena();
        // The counts are saved before make_ring() overwrites them.
        saved_nbeads = nbeads;
        saved_ncomps = ncomps;
        make_ring(0, 5);
        // Both tables get the recorder: styles that fall back on the plain GL begin, vertex or end
        // are then recorded too, which the anormal test relies on when it counts a plain
        // end_polygon.
        gl_surface_callbacks = recording_callbacks();
        surface_callbacks = gl_surface_callbacks;
        broken_offset_function = normal_broken_offset;
        clear_recorded();
    }

    void TearDown() override
    {
        nbeads = saved_nbeads;
        ncomps = saved_ncomps;
        broken_offset_function = normal_broken_offset;
        // The x step, y step and origin of the unrolled grid. BreakupCommand expects exactly these
        // values in its first printout and then changes the x step, so they have to be restored
        // here.
        broken_grid = {{1.5, 0, 0}, {0, 0.2, 0}, {-5, -5, 0}};
        offset_translation = {0, 0, 0};
        offset_rotation = {0, 0, 0};
        offset_scale = {1, 1, 1};
        // The order is linear, quadratic, ambient, clamp, squared maximum distance; 1022 is what
        // prints as a distance of 31.97.
        rendering_parameters = {0, 1, 0, 0, 1022};
        set_draw_function("normal");
        clear_recorded();
        set_parameter_defaults();
    }

    // One closed component of n beads from bead `first` on, on the unit
    // circle; component 0 is the one being drawn.
    void make_ring(int first, int n)
    {
        // Beads below `first` still count in nbeads but belong to no component, so a test can tell
        // a global bead number from a position within the component.
        nbeads = first + n;
        ncomps = 1;
        Component& c = comps[0];
        c = Component{};
        c.first = first;
        c.last = first + n - 1;
        c.closed = 1;
        c.u_repeat = 1;
        c.v_repeat = 1;
        // Orange with three different channels, so swapped channels show up. The SE cases are
        // multiples of it: a factor of 0.5 gives (0.5, 0.25, 0).
        c.colour[0] = 1;
        c.colour[1] = 0.5;
        c.colour[2] = 0;
        for (int b = first; b < first + n; ++b) {
            // The angle is counted from `first`, which puts that bead at (1, 0, 0) wherever the
            // ring starts.
            double a = 2 * M_PI * (b - first) / n;
            beads[b] = {cos(a), sin(a), 0};
            accelerations[b] = {0, 0, 0};
            // The links close the ring: with beads 0 to 4, bead 4 leads to 0 and bead 0 back to 4.
            // A ring of one bead is linked to itself.
            next_bead[b] = b + 1 < first + n ? b + 1 : first;
            prev_bead[b] = b > first ? b - 1 : first + n - 1;
        }
        current_component = 0;
        current_bead = first;
    }

    int saved_nbeads = 0, saved_ncomps = 0;
};

TEST_F(TubeStylesTest, BrokenOffsetsMoveTheCorners)
{
    struct Case {
        const char* what;
        int type;  // as breakup f takes it
        double broff, par0;
        Vector translation, rotation, scale;
        int number;  // the quad's number on its tube (4 sides)
        Vector c0, c1, c2, c3;
    };
    const double p = 8 / 7.6;  // v-dist 8 over the depth left at z = 0.4
    // The rows follow from the unit square. Quad 5 with 4 sides is side 1, ring 1, so its c0 on
    // the grid is (-5 + 1.5, -5 + 0.2) = (-3.5, -4.8), and c1, one side on, has x = -2. At par0 =
    // 0.5 a corner is the mean of its tube and grid places: c1 of quad 0 is half of (1, 0) +
    // (-3.5, -5) = (-1.25, -2.5). Perspective scales x and y by 8 / (8 - 0.4) and leaves z at 0.4.
    const Case cases[] = {
        {"broff 0 draws the plain tube", 1, 0, 0, {}, {}, {1, 1, 1}, 0,
         {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {"outward along the summed normals", 1, 0.1, 0, {}, {}, {1, 1, 1}, 0,
         {0, 0, 0.4}, {1, 0, 0.4}, {1, 1, 0.4}, {0, 1, 0.4}},
        {"matrix: translation along the first edge", 3, 0, 0, {1, 0, 0}, {}, {1, 1, 1}, 0,
         {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
        {"matrix: translation besides the normal offset", 3, 0.1, 0, {1, 0, 0}, {}, {1, 1, 1},
         0, {1, 0, 0.4}, {2, 0, 0.4}, {2, 1, 0.4}, {1, 1, 0.4}},
        {"matrix: a quarter turn about the quad's normal", 3, 0, 0, {}, {0, 0, 90}, {1, 1, 1},
         0, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}},
        {"matrix: scaled along the first edge", 3, 0, 0, {}, {}, {2, 1, 1}, 0,
         {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}},
        {"blend: unrolled onto the grid at side 1, ring 1", 2, 0, 1, {}, {}, {1, 1, 1}, 5,
         {-3.5, -4.8, 0}, {-2, -4.8, 0}, {-2, -4.6, 0}, {-3.5, -4.6, 0}},
        {"blend: half way at side 0, ring 0", 2, 0, 0.5, {}, {}, {1, 1, 1}, 0,
         {-2.5, -2.5, 0}, {-1.25, -2.5, 0}, {-1.25, -1.9, 0}, {-2.5, -1.9, 0}},
        {"perspective after the normal offset", 4, 0.1, 0, {}, {}, {1, 1, 1}, 0,
         {0, 0, 0.4}, {p, 0, 0.4}, {p, p, 0.4}, {0, p, 0.4}},
    };
    params.nsegments = 4;
    for (const Case& c : cases) {
        params.broff = c.broff;
        params.par0 = c.par0;
        // The three offsets are assigned before the type is selected, so a matrix computed at
        // selection already holds this row's values.
        offset_translation = c.translation;
        offset_rotation = c.rotation;
        offset_scale = c.scale;
        set_draw_function("broken");
        set_broken_offset_function(c.type);
        clear_recorded();
        emit_quad(c.number);
        std::vector<Vector> v = recorded(Primitive::vertex);
        ASSERT_EQ(v.size(), 4u) << c.what;
        expect_near(v[0], c.c0, tolerance, std::string(c.what) + ", c0");
        expect_near(v[1], c.c1, tolerance, std::string(c.what) + ", c1");
        expect_near(v[2], c.c2, tolerance, std::string(c.what) + ", c2");
        expect_near(v[3], c.c3, tolerance, std::string(c.what) + ", c3");
        EXPECT_EQ(count_recorded(Primitive::begin_polygon), 1) << "the plain GL begin";
    }
}

TEST_F(TubeStylesTest, MatrixOffsetGivesEveryCornerTheMovedQuadsNormal)
{
    offset_rotation = {90, 0, 0};  // the quad turns up about its first edge
    set_matrix_broken_offset();
    // With no normal offset, the rotation alone decides the result.
    params.broff = 0;
    set_draw_function("broken");
    emit_quad(0);
    std::vector<Vector> n = recorded(Primitive::normal);
    ASSERT_EQ(n.size(), 4u);
    // The turn about x leaves c1 at (1, 0, 0) and lifts c3 to (0, 0, 1); their cross product is
    // (0, -1, 0). The square's own normals, (0, 0, 1), must not come through.
    for (const Vector& v : n)
        expect_near(v, {0, -1, 0}, tolerance, "unit((c1 - c0) x (c3 - c0)) of the moved quad");
}

TEST_F(TubeStylesTest, SkippingDrawsQuadsByTheirNumber)
{
    struct Case {
        int i, j, k;
        std::vector<int> drawn;  // among quads 0 .. 17
    };
    // The pattern has period i + j + k: i quads are dropped, k drawn, j dropped. For 2, 3, 1 the
    // period is 6 and remainder 2 is drawn, giving 2, 8, 14; for 1, 0, 2 the period is 3 and
    // remainders 1 and 2 are drawn.
    const Case cases[] = {
        {2, 3, 1, {2, 8, 14}},
        {0, 2, 1, {0, 3, 6, 9, 12, 15}},
        {1, 0, 2, {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17}},
        {0, 0, 1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        params.i = c.i;
        params.j = c.j;
        params.k = c.k;
        // Selected after i, j and k are set, because a period of 0 is refused at this point.
        set_draw_function("skipping");
        std::vector<int> drawn;
        for (int q = 0; q < 18; ++q) {
            clear_recorded();
            emit_quad(q);
            int vertices = count_recorded(Primitive::vertex);
            // A quad is drawn whole or not at all; losing single vertices would leave a broken
            // polygon.
            EXPECT_TRUE(vertices == 0 || vertices == 4) << "quad " << q;
            if (vertices == 4) {
                drawn.push_back(q);
                EXPECT_EQ(count_recorded(Primitive::begin_polygon), 1);
                EXPECT_EQ(count_recorded(Primitive::end_polygon), 1);
            } else
                EXPECT_EQ(recorded_primitives().size(), 0u) << "a dropped quad leaves no trace";
        }
        EXPECT_EQ(drawn, c.drawn) << c.i << " " << c.j << " " << c.k;
    }
}

// Refused at selection, a period of 0 set afterwards draws every quad.
TEST_F(TubeStylesTest, SkippingWithAPeriodOfZeroDrawsEveryQuad)
{
    // The selection has to come before the zeros. The period i + j + k is then 0 while drawing,
    // where it cannot serve as a divisor.
    set_draw_function("skipping");
    params.i = params.j = params.k = 0;
    for (int q = 0; q < 5; ++q) {
        clear_recorded();
        emit_quad(q);
        EXPECT_EQ(count_recorded(Primitive::vertex), 4) << "quad " << q;
    }
}

TEST_F(TubeStylesTest, TextureWindowsCoverTheRepeats)
{
    comps[0].u_repeat = 1;
    comps[0].v_repeat = 4;
    params.nsegments = 12;
    params.ncurve = 3;
    // Five beads with three rings each make 15 rings, and with 12 sides 180 quads, all of which
    // the loop below emits.
    const int N = 5 * 3;
    // No sweep runs here, so the test supplies the steps itself: 1/12 in u for one side and 4/15
    // in v for one ring.
    texture_u_step = comps[0].u_repeat / params.nsegments;
    texture_v_step = comps[0].v_repeat / N;
    set_draw_function("texture");
    double u_min = 1e9, u_max = -1e9, v_min = 1e9, v_max = -1e9;
    for (int q = 0; q < N * 12; ++q) {
        emit_quad(q);
        // The index moves on with each vertex and is back at 0 after the fourth, ready for the
        // next quad.
        EXPECT_EQ(quad_texcoords.index, 0) << "four corners use the four pairs";
        for (int k = 0; k < 4; ++k) {
            u_min = std::min(u_min, quad_texcoords.u[k]);
            u_max = std::max(u_max, quad_texcoords.u[k]);
            v_min = std::min(v_min, quad_texcoords.v[k]);
            v_max = std::max(v_max, quad_texcoords.v[k]);
        }
    }
    // The windows must reach both ends: the last side ends at 12/12 = 1 and the last ring at 15 x
    // 4/15 = 4, the repeat counts, instead of wrapping back to 0.
    EXPECT_NEAR(u_min, 0, tolerance);
    EXPECT_NEAR(u_max, 1, tolerance);
    EXPECT_NEAR(v_min, 0, tolerance);
    EXPECT_NEAR(v_max, 4, tolerance);

    // Quad 13 lies at side 1 of ring 1: its corners in the sweep's order.
    emit_quad(13);
    // 13 = 1 x 12 + 1. Corners c1 and c2 lie one side further, at 2/12, and c2 and c3 one ring
    // further, at 2 x 4/15.
    const double u[4] = {1.0 / 12, 2.0 / 12, 2.0 / 12, 1.0 / 12};
    const double v[4] = {4.0 / 15, 4.0 / 15, 8.0 / 15, 8.0 / 15};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(quad_texcoords.u[k], u[k], tolerance) << "corner " << k;
        EXPECT_NEAR(quad_texcoords.v[k], v[k], tolerance) << "corner " << k;
    }
    // The vertex slot steps through the pairs, then draws the plain vertex.
    clear_recorded();
    texture_begin_quad();
    texture_vertex({1, 2, 3});
    EXPECT_EQ(quad_texcoords.index, 1);
    ASSERT_EQ(recorded(Primitive::vertex).size(), 1u);
    expect_near(recorded(Primitive::vertex)[0], {1, 2, 3}, 0, "the plain vertex");
}

TEST_F(TubeStylesTest, FlatAndHflatDrawWholeQuads)
{
    // c3 is lifted out of the plane and the four normals differ, so the result shows which corners
    // and which normals a style really uses.
    SurfaceQuad q;
    q.c0 = {0, 0, 0};
    q.c1 = {2, 0, 0};
    q.c2 = {2, 3, 0};
    q.c3 = {0, 3, 1};
    q.nm0 = {1, 0, 0};
    q.nm1 = {0, 1, 0};
    q.nm2 = {0, 0, 1};
    q.nm3 = {0, 0, 3};

    set_draw_function("flat");
    emit_quad(0, q);
    std::vector<Vector> n = recorded(Primitive::normal);
    ASSERT_EQ(n.size(), 1u) << "one normal for the quad";
    // The edges are (2, 0, 0) and (0, 3, 1), and their cross product is (0, -2, 6); c2 plays no
    // part.
    expect_near(n[0], {0, -2, 6}, tolerance, "(c1 - c0) x (c3 - c0), not normalised");
    EXPECT_EQ(recorded(Primitive::vertex).size(), 4u);
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 1);
    EXPECT_EQ(count_recorded(Primitive::end_quad), 1);
    // flat computes in the global quad: the two edges stay in nm1 and nm3 and the product in nm0.
    // The local q is untouched, so it can be emitted again for hflat.
    expect_near(surface_quad.nm0, {0, -2, 6}, tolerance, "left in nm0");
    expect_near(surface_quad.nm1, {2, 0, 0}, tolerance, "left in nm1");
    expect_near(surface_quad.nm3, {0, 3, 1}, tolerance, "left in nm3");

    clear_recorded();
    set_draw_function("hflat");
    emit_quad(0, q);
    n = recorded(Primitive::normal);
    std::vector<Vector> v = recorded(Primitive::vertex);
    ASSERT_EQ(n.size(), 4u);
    ASSERT_EQ(v.size(), 4u);
    // hflat averages normals in pairs, nm0 with nm1 and nm2 with nm3, without normalising: (0, 0,
    // 1) and (0, 0, 3) give (0, 0, 2).
    expect_near(n[0], {0.5, 0.5, 0}, tolerance, "c0");
    expect_near(n[1], {0.5, 0.5, 0}, tolerance, "c1");
    expect_near(n[2], {0, 0, 2}, tolerance, "c2");
    expect_near(n[3], {0, 0, 2}, tolerance, "c3");
    expect_near(v[3], {0, 3, 1}, 0, "corners as given");
}

TEST_F(TubeStylesTest, OutlinesAndTheirLabels)
{
    // Starting at bead 10 shows that labels carry global bead numbers.
    make_ring(10, 5);
    params.ncurve = 4;
    params.nsegments = 3;
    params.Debug = 1;
    set_draw_function("dnormal");
    struct Case {
        int number;
        const char* label;  // after the quad
    };
    // A label is a bead and a ring within it, taken one ring back from the quad's own. Quad 15
    // starts ring 5; 4 = 1 x 4 + 0 gives "11 0". Quad 57 starts ring 19; 18 = 4 x 4 + 2 gives "14
    // 2". Quad 0 would fall on ring -1 and wraps to 19, hence "14 3".
    const Case cases[] = {
        {0, "14 3"},  // half a bead back from the start wraps to the last bead
        {1, "14 3"},  // not the first quad of its band: no new label
        {3, "10 0"},
        {6, "10 1"},
        {15, "11 0"},
        {57, "14 2"},
    };
    // The order of the rows matters: quad 1 sets no label, so it must find the one quad 0 left,
    // which clear_recorded() does not erase.
    for (const Case& c : cases) {
        clear_recorded();
        emit_quad(c.number);
        EXPECT_STREQ(last_outline_label(), c.label) << "quad " << c.number;
        EXPECT_EQ(count_recorded(Primitive::begin_line_loop), 1);
        EXPECT_EQ(count_recorded(Primitive::end_line_loop), 1);
        // Four vertices in total, so the corners go into the line loop and are not drawn a second
        // time as a filled polygon.
        EXPECT_EQ(count_recorded(Primitive::vertex), 4);
    }
    expect_near(last_band_colour(), {0x44 / 255.0, 0x99 / 255.0, 1}, tolerance, "light blue");
}

TEST_F(TubeStylesTest, BandColourings)
{
    params.nsegments = 4;
    params.ncurve = 3;  // N = 15 rings on the 5 beads
    struct Case {
        const char* function;
        int number;
        Vector expected;
        const char* what;
    };
    // With 4 sides, quad 20 starts ring 5: 5/15 x 180 = 60 degrees, yellow. Quad 40 starts ring
    // 10: 120 degrees, green. rnormal maps a coordinate c to (c + 10) / 20, so 1, 2, 3 become
    // 0.55, 0.6, 0.65. snormal takes the length of (3, 4, 0), which is 5, for a hue of 180.
    const Case gl_colour_cases[] = {
        {"spectrum", 0, {1, 0, 0}, "hue 0 at the first band"},
        {"spectrum", 20, {1, 1, 0}, "ring 5 of 15 over a range of 180"},
        {"bnormal", 40, {0, 1, 0}, "ring 10 of 15 over 180"},
        {"sbroken", 0, {1, 0.5, 0.5}, "saturation 0.5"},
        {"rnormal", 0, {0.55, 0.6, 0.65}, "the centre (1, 2, 3) shifted and scaled"},
        {"snormal", 0, {0, 1, 1}, "hue 36 x 5"},
    };
    tube_hue_range = 180;
    params.saturation = 0.5;
    // The sweep that would fill in the ring centre does not run, so the test places it by hand.
    tube_rings.last_centre = {1, 2, 3};
    for (const Case& c : gl_colour_cases) {
        // The new centre stays in force afterwards, so this row has to come after rnormal, which
        // needs (1, 2, 3).
        if (std::string(c.function) == "snormal")
            tube_rings.last_centre = {3, 4, 0};
        set_draw_function(c.function);
        emit_quad(c.number);
        expect_near(last_band_colour(), c.expected, float_tolerance,
                    std::string(c.function) + ": " + c.what);
        // Only the first quad of a band colours.
        Vector before = last_band_colour();
        // The next quad is side 1 of the same band and must leave the colour exactly as it was.
        emit_quad(c.number + 1);
        expect_near(last_band_colour(), before, 0, std::string(c.function) + ": mid-band");
    }

    params.saturation = 1;
    // cnormal spreads the full 360 degrees over the 15 rings whatever tube_hue_range says, so ring
    // 5 is at 120. For enormal the centre (0, 2, 0) lies at 90 degrees, and 15 x 2 more makes 120,
    // green.
    const Case material_cases[] = {
        {"cnormal", 0, {1, 0, 0}, "hue 0"},
        {"cnormal", 20, {0, 1, 0}, "ring 5 of 15: hue 120"},
        {"cnormal", 40, {0, 0, 1}, "ring 10 of 15: hue 240"},
        {"enormal", 0, {0, 1, 0}, "90 degrees + 15 x 2"},
    };
    params.par1 = 1;
    params.par0 = 15;
    params.par2 = 0;
    tube_rings.last_centre = {0, 2, 0};
    for (const Case& c : material_cases) {
        set_draw_function(c.function);
        emit_quad(c.number);
        expect_near(diffuse_of(7), c.expected, float_tolerance,
                    std::string(c.function) + ": " + c.what);
        Vector ambient = {material_record(7).ambient[0], material_record(7).ambient[1],
                          material_record(7).ambient[2]};
        // The ambient colour must be a fifth of the diffuse one: pure red goes with (0.2, 0, 0).
        Vector fifth;
        mult_vector(fifth, 0.2, c.expected);
        expect_near(ambient, fifth, float_tolerance, "the ambient follows");
    }
}

TEST_F(TubeStylesTest, CircColoursByTheTurnOfTheBead)
{
    params.hstart = 0;
    beads[0] = {1, 0, 0};
    current_bead = 0;
    struct Case {
        Vector next;
        Vector expected;
    };
    // The third row puts the next bead straight above this one, which leaves no step in the plane.
    // The turn is then 0, and 0 takes the same colour as a right turn.
    const Case cases[] = {
        {{1, 1, 0}, {1, 0, 0}},    // turning left: hstart
        {{1, -1, 0}, {0, 1, 1}},   // turning right: hstart + 180
        {{1, 0, 5}, {0, 1, 1}},    // only the turn in the plane counts
    };
    set_draw_function("circ");
    for (const Case& c : cases) {
        beads[next_bead[0]] = c.next;
        emit_quad(1);  // every quad, not only band starts
        expect_near(diffuse_of(7), c.expected, float_tolerance, "knot material");
    }
}

TEST_F(TubeStylesTest, NewbrokenShakesTheHue)
{
    params.nsegments = 4;
    set_draw_function("newbroken");
    // The hue varies from call to call, so the test repeats the draw and checks bounds instead of
    // one colour.
    for (int n = 0; n < 20; ++n) {
        emit_quad(0);
        Vector d = diffuse_of(7);
        // Within 20 degrees of red: red full, green or blue at most a third.
        EXPECT_NEAR(d.x, 1, float_tolerance);
        // A hue just above red adds green and one just below adds blue, never both, so the smaller
        // of the two stays 0.
        EXPECT_LE(std::min(d.y, d.z), float_tolerance);
        // The larger channel grows by 1/60 per degree, so 20 degrees give at most 20/60 = 1/3.
        EXPECT_LE(std::max(d.y, d.z), 1.0 / 3 + 1e-4);
    }
}

TEST_F(TubeStylesTest, ForcesColourTheEmission)
{
    params.nsegments = 2;
    params.fmax = 2;
    struct Case {
        int ncur;
        int ring;
        Vector emission;
    };
    accelerations[0] = {2, 0, 0};
    accelerations[1] = {0, 0, 0};
    accelerations[2] = {0, 2, 0};
    // With f the force over fmax, the value is f and the saturation 1 - f. Half way from bead 0
    // (force 2) to bead 1 (force 0) the force is 1, so f = 0.5: the largest channel is 0.5, the
    // smallest 0.25, and hue 22 puts green at 0.25 + 0.25 x 22/60 = 0.341667.
    const Case cases[] = {
        {1, 0, {0, 0, 0}},               // bead 1: no force, value 0
        {1, 1, {1, 1, 1}},               // bead 2: the largest force, saturation 0
        {2, 0, {1, 1, 1}},               // bead 0 starts the bead
        {2, 1, {0.5, 0.341667, 0.25}},   // half way to bead 1: hue 22, 0.5, 0.5
    };
    set_draw_function("forces");
    for (const Case& c : cases) {
        // Changed after the function was selected, so it has to be read while drawing.
        params.ncurve = c.ncur;
        // Bands are started in order from ring 0, as along a tube, so that anything carried from
        // one band to the next is in place before the ring being checked.
        for (int ring = 0; ring <= c.ring; ++ring)
            emit_quad(ring * params.nsegments);
        expect_near(emission_of(7), c.emission, 1e-4,
                    "ncur " + std::to_string(c.ncur) + ", ring " + std::to_string(c.ring));
    }
}

TEST_F(TubeStylesTest, SeCornerColourFromTheBeads)
{
    // A single bead leaves one light, at distance l = 2 from the corner at the origin, so each sum
    // can be done by hand.
    make_ring(0, 1);
    beads[0] = {0, 0, 2};
    struct Case {
        RenderingParameters parameters;
        Vector normal;
        Vector expected;
    };
    // In the first row the factor is 0.5 + 1/4 = 0.75, times the component's colour (1, 0.5, 0).
    // With quadratic 100 the factor is 25, and clamping works on the finished channels: 25 and
    // 12.5 both become 1, not 1 and 0.5. The squared distance 4 exceeds the limit of 1 in these
    // rows, yet the bead still lights the corner.
    const Case cases[] = {
        {{0, 1, 0.5, 0, 1}, {0, 0, 1}, {0.75, 0.375, 0}},    // ambient + (f / l) / l^2
        {{2, 0, 0, 0, 1}, {0, 0, 1}, {0.5, 0.25, 0}},        // 0.5 linear / l
        {{0, 1, 0.5, 0, 1}, {0, 0, -1}, {0.5, 0.25, 0}},     // the bead behind lends nothing
        {{0, 100, 0, 1, 1}, {0, 0, 1}, {1, 1, 0}},           // clamped
        {{0, 100, 0, 0, 1}, {0, 0, 1}, {25, 12.5, 0}},       // not clamped
    };
    for (const Case& c : cases) {
        rendering_parameters = c.parameters;
        expect_near(se_corner_colour(c.normal, {0, 0, 0}), c.expected, tolerance, "colour");
    }
    rendering_parameters = cases[0].parameters;
    set_draw_function("SE");
    emit_quad(0);
    EXPECT_EQ(count_recorded(Primitive::begin_polygon), 1);
    EXPECT_EQ(count_recorded(Primitive::end_polygon), 1);
    EXPECT_EQ(count_recorded(Primitive::normal), 4);
    EXPECT_EQ(count_recorded(Primitive::vertex), 4);
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 0);
}

TEST_F(TubeStylesTest, RenderingParametersByCount)
{
    struct Case {
        int count;
        double linear, quadratic, ambient, maxdist;
        int clamp;
        RenderingParameters after;
        const char* printed;
    };
    // The count says how many of the values apply, and the rows build on each other. In the third
    // row the negative linear and ambient are ignored, so linear keeps the 0.5 of the row before.
    // In the last, clamp is stored as given, and the distance -4 is kept as its square 16 and
    // printed as 4.00.
    const Case cases[] = {
        {0, 5, 5, 5, 5, 5, {0, 1, 0, 0, 1022},
         "linear = 0.000000, quadratic = 1.000000, ambient = 0.000000, clamp = 0, maxdist (not "
         "used) = 31.97"},
        {1, 0.5, 5, 5, 5, 5, {0.5, 1, 0, 0, 1022},
         "linear = 0.500000, quadratic = 1.000000, ambient = 0.000000, clamp = 0, maxdist (not "
         "used) = 31.97"},
        {3, -1, 0.25, -2, 5, 5, {0.5, 0.25, 0, 0, 1022},
         "linear = 0.500000, quadratic = 0.250000, ambient = 0.000000, clamp = 0, maxdist (not "
         "used) = 31.97"},
        {5, 1, 2, 3, -4, -7, {1, 2, 3, -7, 16},
         "linear = 1.000000, quadratic = 2.000000, ambient = 3.000000, clamp = -7, maxdist (not "
         "used) = 4.00"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // The clamp and the count come first in the call, unlike the order in the struct and in
        // the printed line.
        set_rendering_parameters(c.clamp, c.count, c.linear, c.quadratic, c.ambient, c.maxdist);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("Rendering parameters set to: ") + c.printed + "\n");
        const RenderingParameters& p = rendering_parameters;
        EXPECT_DOUBLE_EQ(p.linear, c.after.linear) << c.count;
        EXPECT_DOUBLE_EQ(p.quadratic, c.after.quadratic) << c.count;
        EXPECT_DOUBLE_EQ(p.ambient, c.after.ambient) << c.count;
        EXPECT_EQ(p.clamp, c.after.clamp) << c.count;
        EXPECT_DOUBLE_EQ(p.maxdist_squared, c.after.maxdist_squared) << c.count;
    }
}

TEST_F(TubeStylesTest, AnormalEndsThePlainPolygonAndDrawsNormalArrows)
{
    params.nsegments = 4;
    testing::internal::CaptureStdout();
    // The table is allocated just once per process, whichever test gets here first; 40 leaves
    // ample room for the 4 sides used.
    if (!tube_rings.cos_table)
        set_max_nseg(40);
    // Must follow the setting of nsegments, so that the arrows get four sides.
    make_tube_circle_table();
    testing::internal::GetCapturedStdout();
    set_draw_function("anormal");

    emit_quad(1);  // not the first quad of its band: no arrow
    EXPECT_EQ(count_recorded(Primitive::begin_quad), 1);
    EXPECT_EQ(count_recorded(Primitive::end_polygon), 1) << "the plain GL end";
    EXPECT_EQ(count_recorded(Primitive::end_quad), 0);
    EXPECT_EQ(count_recorded(Primitive::begin_polygon), 0);

    clear_recorded();
    emit_quad(0);  // an arrow from c0 along nm0, a shaft and a head per side
    // Each of the 4 sides has a shaft polygon and a head polygon. The ends come to one more,
    // because the quad itself is closed by the plain polygon end.
    EXPECT_EQ(count_recorded(Primitive::begin_polygon), 2 * 4);
    EXPECT_EQ(count_recorded(Primitive::end_polygon), 1 + 2 * 4);
    std::vector<Vector> v = recorded(Primitive::vertex);
    // Four corners of the quad, then for each side four for the shaft and three for the head.
    ASSERT_EQ(v.size(), 4u + 4 * (4 + 3));
    // With the default ascale: shaft radius 0.035 up to z = 1, the head from
    // 0.06 below that (radius 0.11) to its apex 0.15 above.
    double top = -1, head_base = 2;
    // The first four vertices are the quad's own corners, whose radii would fail the check below.
    for (size_t k = 4; k < v.size(); ++k) {
        double r = hypot(v[k].x, v[k].y);
        top = std::max(top, v[k].z);
        if (r > 0.1)
            head_base = std::min(head_base, v[k].z);
        // The three radii allowed are the shaft, the base of the head, and the apex on the axis.
        EXPECT_TRUE(fabs(r - 0.035) < tolerance || fabs(r - 0.11) < tolerance || r < tolerance)
            << "vertex " << k << " at radius " << r;
    }
    EXPECT_NEAR(top, 1.15, tolerance);
    EXPECT_NEAR(head_base, 0.94, tolerance);
}

// breakup WORDS, read as the tokeniser reads them.
std::string run_breakup(const char* line)
{
    static CommandWords w;
    // The words persist between calls, so they are cleared to keep arguments of a longer earlier
    // line out of this one.
    w = CommandWords{};
    std::string text = line;
    int k = 0;
    // strtok writes into its input, hence the copy in text, which must live until the loop ends.
    for (char* word = strtok(text.data(), " "); word; word = strtok(nullptr, " "), ++k) {
        snprintf(w.words[k], sizeof w.words[k], "%s", word);
        // Word 0 is the command itself, so the parsed kinds and values of word k are stored at k -
        // 1.
        if (k > 0)
            w.kinds[k - 1] =
                (uint8_t)parse_command_word(w.words[k], &w.ints[k - 1], &w.doubles[k - 1]);
    }
    // Counts the arguments without the command: "breakup x 1 0 0" gives 4.
    w.count = k - 1;
    w.command = "breakup";
    testing::internal::CaptureStdout();
    cmd_breakup(w);
    return testing::internal::GetCapturedStdout();
}

TEST_F(TubeStylesTest, BreakupCommand)
{
    const std::string grid =
        "xHat = (1.500, 0.000, 0.000)\nyHat = (0.000, 0.200, 0.000)\n"
        "origin = (-5.000, -5.000, 0.000)\n";
    struct Case {
        const char* line;
        std::string printed;
        int dirty;
    };
    // A bare breakup prints the grid and leaves the picture clean, while a letter without values
    // is refused. An unknown letter with a value changes nothing in the grid but still marks the
    // picture dirty; choosing an offset type prints nothing and does not.
    const Case cases[] = {
        {"breakup", grid, 0},
        {"breakup x", " *** Command needs some parameters.\n", 0},
        {"breakup q 1", grid, 1},
        {"breakup x 1 0 0",
         "xHat = (1.000, 0.000, 0.000)\nyHat = (0.000, 0.200, 0.000)\n"
         "origin = (-5.000, -5.000, 0.000)\n",
         1},
        {"breakup f 2", "", 0},
    };
    for (const Case& c : cases) {
        params.dirty = 0;
        EXPECT_EQ(run_breakup(c.line), c.printed) << c.line;
        EXPECT_EQ(params.dirty, c.dirty) << c.line;
    }
    EXPECT_EQ(broken_offset_function, blend_broken_offset);
    struct OffsetCase {
        const char* line;
        void (*function)();
    };
    // Type 7 names none of the four offsets and ends at the normal one; the word fun works like f.
    const OffsetCase offsets[] = {
        {"breakup f 4", perspective_broken_offset},
        {"breakup f 1", normal_broken_offset},
        {"breakup f 7", normal_broken_offset},
        {"breakup f 3", matrix_broken_offset},
        {"breakup fun 2", blend_broken_offset},
    };
    for (const OffsetCase& c : offsets) {
        EXPECT_EQ(run_breakup(c.line), "") << c.line;
        EXPECT_EQ(broken_offset_function, c.function) << c.line;
    }
    // Starting from the normal offset shows that giving a translation selects the matrix offset by
    // itself.
    broken_offset_function = normal_broken_offset;
    EXPECT_EQ(run_breakup("breakup t 1 2 3"), "");
    EXPECT_EQ(broken_offset_function, matrix_broken_offset);
    // The translation sits in elements 12 to 14, the column-major layout OpenGL uses; the scale
    // appears on the diagonal, 0, 5 and 10, since there is no rotation.
    EXPECT_DOUBLE_EQ(offset_matrix[12], 1);
    EXPECT_DOUBLE_EQ(offset_matrix[13], 2);
    EXPECT_DOUBLE_EQ(offset_matrix[14], 3);
    EXPECT_EQ(run_breakup("breakup s 2 3 4"), "");
    EXPECT_DOUBLE_EQ(offset_matrix[0], 2);
    EXPECT_DOUBLE_EQ(offset_matrix[5], 3);
    EXPECT_DOUBLE_EQ(offset_matrix[10], 4);
    EXPECT_DOUBLE_EQ(offset_matrix[12], 1) << "the translation stays";
}

}  // namespace

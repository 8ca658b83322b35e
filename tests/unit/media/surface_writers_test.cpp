// The export writers quad by quad: the record each writes, the face numbers
// of the Wavefront-style passes for closed and open tubes (checked against
// the corners of the quads themselves), progress reports, the twist fix, the
// export frame's restore, and the vertex and psdl commands.
#include "media/surface_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "export_helpers.h"
#include "knot/arena.h"
#include "render/draw.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

namespace {

// Fixture for tests that drive writers through shared globals: the quad being emitted, the
// callback slots, the face counter params.npoly, the affixes and the broken-surface settings.
// SetUp gives these known values and TearDown puts back the callbacks and parameter defaults, so a
// test may change them freely. A test that adds a new global switch must reset it here as well, or
// its value carries over into the next test.
class SurfaceWritersTest : public testing::Test {
protected:
    SurfaceCallbacks saved{};

    void SetUp() override
    {
        // Comes before the callbacks are saved, so the copy in `saved` holds whatever slots batch
        // drawing leaves in place.
        start_batch_drawing();
        saved = surface_callbacks;
        set_draw_function("nothing");
        set_wavefront_affixes("v ", "", "f ", "");
        wavefront_normals = 0;
        // Above 1, so that the vertex writer keeps each corner; tests that want corners dropped
        // lower it themselves.
        vertex_kept_fraction = 1.02;
        sdl_broken = 0;
        set_string(&sdl_shader_name, "KS");
        broken_offset_function = normal_broken_offset;
        optik_patch_counter = 0;
    }

    void TearDown() override
    {
        export_file = nullptr;
        surface_callbacks = saved;
        broken_offset_function = normal_broken_offset;
        set_string(&sdl_shader_name, nullptr);
        // Empties the link by its counts alone, so a test that needs a knot has to build one with
        // make_link.
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // Raises the permission flag before the lookup by name. Tests that emit quads directly come
    // through here, while the command tests leave the selection to the command itself.
    static void select_writer(const char* name)
    {
        allow_export_draw_functions = 1;
        set_draw_function(name);
    }
};

// The coordinates are integers or short binary fractions such as 0.125, so six printed decimals
// show them exactly. The four normals all differ, which makes a swapped corner or normal visible
// in the expected text.
SurfaceQuad sample_quad()
{
    SurfaceQuad q;
    q.c0 = {1.5, -2.25, 0.125};
    q.c1 = {4, 5, 6};
    q.c2 = {7, 8, 9.5};
    q.c3 = {-10, 11, 12};
    q.nm0 = {0, 0, 1};
    q.nm1 = {0, 1, 0};
    q.nm2 = {1, 0, 0};
    q.nm3 = {-1, 0, 0};
    return q;
}

// Loads the global quad and fires the selected writer once. The quad is copied in anew on each
// call, so a writer that moves the corners in place, as the broken ones do, does not affect the
// next call.
void emit(const SurfaceQuad& q)
{
    surface_quad = q;
    emit_surface_quad();
}

// Replaces the normal broken offset with a fixed move, so the expected text can be written by
// hand: x goes from 1.5 to 101.5 at C0 and from -10 to 90 at C3. It works on the global quad in
// place and leaves the normals as they are.
void shift_every_corner()
{
    surface_quad.c0.x += 100;
    surface_quad.c1.x += 100;
    surface_quad.c2.x += 100;
    surface_quad.c3.x += 100;
}

// The corners and normals of sample_quad as six-decimal text. They are typed out rather than
// computed, so a change to sample_quad has to be repeated here.
const char* const C0 = "1.500000 -2.250000 0.125000";
const char* const C1 = "4.000000 5.000000 6.000000";
const char* const C2 = "7.000000 8.000000 9.500000";
const char* const C3 = "-10.000000 11.000000 12.000000";
const char* const N0 = "0.000000 0.000000 1.000000";
const char* const N1 = "0.000000 1.000000 0.000000";
const char* const N2 = "1.000000 0.000000 0.000000";
const char* const N3 = "-1.000000 0.000000 0.000000";

// Builds the expected face record. The boundary has five control points for five knots: the four
// corners and then C0 again, which closes the outline. The corners must already be separated by
// commas, and only the fifth point ends with the extra bracket that closes the list.
std::string alias_face(int n, const char* shadow, const char* c0, const char* c1,
                       const char* c2, const char* c3)
{
    std::string s = "\n\nface KnotFace" + std::to_string(n) +
                    " (active = TRUE, divisions = 4,\n     shader = (KS),\n     casts_shadow = " +
                    shadow +
                    ",\n     boundaries = (\n         (degree = 1,\n"
                    "             knots = (0.0, 1.0, 2.0, 3.0, 4.0),\n             cvs = ( \n";
    for (const char* c : {c0, c1, c2, c3})
        s += std::string("                cv((") + c + "), 1.0),\n";
    s += std::string("                cv((") + c0 + "), 1.0))\n        )\n));\n";
    return s;
}

// Turns each blank into a comma and a blank, so "4.000000 5.000000 6.000000" becomes "4.000000,
// 5.000000, 6.000000". The input must have single blanks between numbers and none at the ends.
std::string comma_separated(const char* triple)
{
    std::string s = triple;
    std::string out;
    for (char ch : s)
        out += ch == ' ' ? std::string(", ") : std::string(1, ch);
    return out;
}

// Each row sets the face counter, emits one quad and compares both the whole record and the
// counter afterwards. The counter moves by one per quad for the numbered formats, even where four
// vertices or four normals are written, and stays put for the vertex list and the triangle
// patches.
TEST_F(SurfaceWritersTest, EachWriterWritesItsRecordForOneQuad)
{
    struct Case {
        const char* label;
        const char* writer;
        std::function<void()> setup;
        int npoly_before;
        std::string expected;
        int npoly_after;
    };
    const std::string v = std::string("v ");
    // The corners after shift_every_corner. Finding them in the output proves that the offset ran
    // before the record was written.
    const std::string b100_0 = "101.500000 -2.250000 0.125000", b100_1 = "104.000000 5.000000 6.000000",
                      b100_2 = "107.000000 8.000000 9.500000",
                      b100_3 = "90.000000 11.000000 12.000000";
    const std::string c0c = comma_separated(C0), c1c = comma_separated(C1),
                      c2c = comma_separated(C2), c3c = comma_separated(C3);
    // Face numbers in the broken format follow from the counter alone, since each quad owns four
    // vertices: quad 2 starts at 4 * 2 + 1 = 9 and so names 9 10 11 12. The triangle patches split
    // the quad along C0-C2 and take their names from a counter of their own, so a start of 7 gives
    // patches 7 and 8.
    const Case cases[] = {
        {"vertex list keeps every corner at 1.02", "vertex", [] {}, 5,
         std::string(C0) + "\n", 5},
        {"vertex list with fraction 0 writes nothing", "vertex",
         [] { vertex_kept_fraction = 0; }, 5, "", 5},
        {"OBJ vertex", "wavefront-1", [] {}, 5, v + C0 + "\n", 6},
        {"OBJ vertex with normal", "wavefront-1", [] { wavefront_normals = 1; }, 5,
         v + C0 + "\nvn " + N0 + "\n", 6},
        {"JVX point", "wavefront-1", [] { set_wavefront_affixes("<p>", "</p>", "<f>", "</f>"); },
         5, std::string("<p>") + C0 + "</p>\n", 6},
        {"broken vertices are moved first and ignore the prefix", "bwavefront-1",
         [] {
             broken_offset_function = shift_every_corner;
             set_wavefront_affixes("<p>", "</p>", "<f>", "</f>");
         },
         0, v + b100_0 + "\n" + v + b100_1 + "\n" + v + b100_2 + "\n" + v + b100_3 + "\n", 1},
        {"broken vertices with normals", "bwavefront-1",
         [] {
             broken_offset_function = shift_every_corner;
             wavefront_normals = 1;
         },
         0,
         v + b100_0 + "\n" + v + b100_1 + "\n" + v + b100_2 + "\n" + v + b100_3 + "\n" + "vn " +
             N0 + "\nvn " + N1 + "\nvn " + N2 + "\nvn " + N3 + "\n",
         1},
        {"broken face names its own four vertices", "bwavefront-2", [] {}, 2, "f 9 10 11 12\n", 3},
        {"broken face with normals has two blanks before the last pairs", "bwavefront-2",
         [] { wavefront_normals = 1; }, 2, "f 9//9 10//10  11//11  12//12\n", 3},
        {"SDL face", "alias", [] {}, 3, alias_face(3, "FALSE", c0c.c_str(), c1c.c_str(),
                                                    c2c.c_str(), c3c.c_str()),
         4},
        {"SDL face casting shadows", "alias", [] { params.shadows = 1; }, 0,
         alias_face(0, "TRUE", c0c.c_str(), c1c.c_str(), c2c.c_str(), c3c.c_str()), 1},
        {"broken SDL face", "alias",
         [] {
             sdl_broken = 1;
             broken_offset_function = shift_every_corner;
         },
         0,
         alias_face(0, "FALSE", comma_separated(b100_0.c_str()).c_str(),
                    comma_separated(b100_1.c_str()).c_str(),
                    comma_separated(b100_2.c_str()).c_str(),
                    comma_separated(b100_3.c_str()).c_str()),
         1},
        {"triangle patches", "optik", [] { optik_patch_counter = 7; }, 0,
         std::string("add object patch00007 triangle  ") + C0 + "  " + C1 + "  " + C2 + "  " + N0 +
             "  " + N1 + "  " + N2 + " \nsurface patch00007 ksurf\n" +
             "add object patch00008 triangle  " + C0 + "  " + C2 + "  " + C3 + "  " + N0 + "  " +
             N2 + "  " + N3 + " \nsurface patch00008 ksurf\n",
         0},
    };
    for (const Case& c : cases) {
        // Run again for each row because the rows alter globals such as the affixes and the offset
        // function. The row's own setup has to follow it, or its changes would be overwritten.
        SetUp();
        c.setup();
        select_writer(c.writer);
        params.npoly = c.npoly_before;
        export_quad_total = 0;  // no progress reports
        HeldExport held;
        emit(sample_quad());
        EXPECT_EQ(held.finish(), c.expected) << c.label;
        EXPECT_EQ(params.npoly, c.npoly_after) << c.label;
    }
}

// Three quads are kept at fraction 1.02 and a fourth is dropped at fraction 0. The counter and the
// number of lines must both be 3, which ties the count to what was really written.
TEST_F(SurfaceWritersTest, VertexListCountsWhatItKeeps)
{
    select_writer("vertex");
    HeldExport held;
    vertex_kept_count = 0;
    for (int i = 0; i < 3; ++i)
        emit(sample_quad());
    vertex_kept_fraction = 0;
    emit(sample_quad());
    EXPECT_EQ(vertex_kept_count, 3);
    EXPECT_EQ(text_lines(held.finish()).size(), 3u);
}

// Eight vectors of three doubles take 8 * 24 = 192 bytes, each corner being followed by its own
// normal. The values are compared exactly because no conversion to text comes between.
TEST_F(SurfaceWritersTest, RawQuadIsEightVectorsInMachineOrder)
{
    select_writer("raw");
    HeldExport held;
    params.npoly = 4;
    SurfaceQuad q = sample_quad();
    emit(q);
    std::string bytes = held.finish();
    const Vector order[8] = {q.c0, q.nm0, q.c1, q.nm1, q.c2, q.nm2, q.c3, q.nm3};
    ASSERT_EQ(bytes.size(), 192u);
    for (int i = 0; i < 8; ++i) {
        double xyz[3];
        // Copied out rather than read through a cast pointer, because the bytes of a string need
        // not be aligned for a double.
        memcpy(xyz, bytes.data() + 24 * i, sizeof xyz);
        EXPECT_EQ(xyz[0], order[i].x) << i;
        EXPECT_EQ(xyz[1], order[i].y) << i;
        EXPECT_EQ(xyz[2], order[i].z) << i;
    }
    EXPECT_EQ(params.npoly, 4) << "raw quads are not numbered";
}

// With four sides, quad n lies in ring n / 4 at side n % 4, and its C0 is vertex n + 1. Quad 3 is
// the last side of its ring, so its second corner wraps back to vertex 1; quad 8 is in the last
// ring, so its far corners wrap to vertices 2 and 1. With normals on, each number is doubled as
// 1//1 and the affixes are ignored.
TEST_F(SurfaceWritersTest, FaceLinesTakeTheAffixesOrTheNormalForm)
{
    struct Case {
        int n;
        bool normals;
        const char* prefix;
        const char* suffix;
        const char* expected;
    };
    // Four sides, three rings, closed; the plain numbering without offsets.
    const Case cases[] = {
        {0, false, "f ", "", "f 1 2 6 5\n"},
        {3, false, "f ", "", "f 4 1 5 8\n"},
        {8, false, "f ", "", "f 9 10 2 1\n"},
        {11, false, "f ", "", "f 12 9 1 4\n"},
        {0, true, "f ", "", "f 1//1 2//2 6//6 5//5\n"},
        {0, false, "<f>", "</f>", "<f>1 2 6 5</f>\n"},
        {0, true, "<f>", "</f>", "f 1//1 2//2 6//6 5//5\n"},
    };
    params.nsegments = 4;
    for (const Case& c : cases) {
        select_writer("wavefront-2");
        // Set by hand because no vertex pass runs here: four sides, 12 vertices written of 12,
        // closed, with both closing offsets at 0. The face writer takes its numbers from this
        // global and from params.npoly.
        export_numbering = TubeNumbering{4, 12, 12, true, 0, 0};
        set_wavefront_affixes("v ", "", c.prefix, c.suffix);
        wavefront_normals = c.normals;
        params.npoly = c.n;
        export_quad_total = 0;
        HeldExport held;
        emit(sample_quad());
        EXPECT_EQ(held.finish(), c.expected) << c.n;
        EXPECT_EQ(params.npoly, c.n + 1);
    }
}

// The final 1 in the numbering turns the first ring by one side where the tube closes. Quad 8
// therefore ends in 3 2 instead of 2 1, and for quad 10 the turn runs past the ring's end, giving
// 1 4. Quads outside the last ring, such as 0, 5 and 7, are not affected.
TEST_F(SurfaceWritersTest, PlainNumberingWithRingOffset)
{
    struct Case {
        int n;
        FaceNumbers f;
    };
    // Four sides, three rings; the last ring's side s meets the first ring's side s + 1.
    const Case cases[] = {
        {0, {1, 2, 6, 5}}, {5, {6, 7, 11, 10}}, {7, {8, 5, 9, 12}},
        {8, {9, 10, 3, 2}}, {10, {11, 12, 1, 4}}, {11, {12, 9, 2, 1}},
    };
    TubeNumbering t{4, 12, 12, true, 0, 1};
    for (const Case& c : cases) {
        FaceNumbers f{};
        ASSERT_TRUE(wavefront_face_numbers(t, c.n, f)) << c.n;
        EXPECT_EQ(f.a, c.f.a) << c.n;
        EXPECT_EQ(f.b, c.f.b) << c.n;
        EXPECT_EQ(f.c, c.f.c) << c.n;
        EXPECT_EQ(f.d, c.f.d) << c.n;
    }
    EXPECT_EQ(wavefront_face_count(t), 12);
}

// A tube of `rings` rings of `sides` distinct integer points, emitted band by
// band; closed, its last band runs from the last ring (starting at side
// `from_shift`) to the first (starting at side `to_shift`).
std::vector<SurfaceQuad> synthetic_tube(int sides, int rings, bool closed, int from_shift,
                                        int to_shift)
{
    // The index wraps in both directions, since the added `sides` corrects a negative remainder.
    // The y value tells the rings apart and the z value the sides, so no two points print alike
    // and a vertex can be recognised by its text.
    auto point = [&](int r, int i) {
        i = ((i % sides) + sides) % sides;
        return Vector{(double)(10 * r + i), (double)(r * r), (double)(i * i + 1)};
    };
    std::vector<SurfaceQuad> quads;
    // A closed tube has one band more than an open one, the band that leads back to the first
    // ring.
    int bands = closed ? rings : rings - 1;
    for (int r = 0; r < bands; ++r)
        for (int i = 0; i < sides; ++i) {
            SurfaceQuad q{};
            bool closing = closed && r == rings - 1;
            // The shifts apply to the closing band only. The last ring's vertices are written by
            // that band, so from_shift also turns the order in which they appear: with four sides,
            // three rings and a shift of 1, vertex 9 is side 1 and side 0 becomes vertex 12. Faces
            // of the band before it must then look for their far corners at those turned places.
            int f = closing ? from_shift : 0, t = closing ? to_shift : 0;
            int next = closing ? 0 : r + 1;
            q.c0 = point(r, i + f);
            q.c1 = point(r, i + f + 1);
            q.c2 = point(next, i + t + 1);
            q.c3 = point(next, i + t);
            quads.push_back(q);
        }
    return quads;
}

// Vertices stay as text so that they can be compared with formatted corners without rounding.
// Faces keep the numbers as written, counted from 1.
struct ParsedObj {
    std::vector<std::string> vertices;
    std::vector<std::vector<int>> faces;
};

// The blank in "v " keeps normal lines, which start with "vn", out of the vertices. The integer
// loop stops at the first slash, so this reads plain faces fully but would take just one number
// from a face written with normals.
ParsedObj parse_obj(const std::string& text)
{
    ParsedObj p;
    for (const std::string& line : text_lines(text)) {
        if (line.rfind("v ", 0) == 0)
            p.vertices.push_back(line.substr(2));
        else if (line.rfind("f ", 0) == 0) {
            std::vector<int> f;
            std::istringstream in(line.substr(2));
            for (int k; in >> k;)
                f.push_back(k);
            p.faces.push_back(f);
        }
    }
    return p;
}

// Runs both passes over the quads and checks that every face names the
// vertices at its quad's corners C0, C1, C2, C3.
void expect_faces_name_corners(const std::vector<SurfaceQuad>& quads, int quad_total,
                               bool closed, int expected_faces, const std::string& label)
{
    params.nsegments = quads.empty() ? 4 : params.nsegments;
    HeldExport held;
    allow_export_draw_functions = 1;
    set_draw_function("wavefront-1");
    // Must come before the first quad is emitted, and its partner after the last one, because the
    // face pass relies on the export_numbering that the two leave behind. The total given here is
    // what the component should have, which may be more than the quads that follow.
    begin_wavefront_vertex_pass(quad_total, closed);
    export_quad_total = 0;  // no progress reports
    params.npoly = 0;
    for (const SurfaceQuad& q : quads)
        emit(q);
    end_wavefront_vertex_pass();
    set_draw_function("wavefront-2");
    std::vector<int> quad_of_face;
    // The face pass counts from 0 again, so that quad n meets the same number as in the vertex
    // pass.
    params.npoly = 0;
    for (size_t n = 0; n < quads.size(); ++n) {
        FaceNumbers f;
        // Notes which quads should yield a face, because those without one leave no line and face
        // k need not belong to quad k.
        if (wavefront_face_numbers(export_numbering, (int)n, f))
            quad_of_face.push_back((int)n);
        emit(quads[n]);
    }
    ParsedObj obj = parse_obj(held.finish());
    // One vertex per quad, its C0, is what lets a face refer to its neighbours' corners by number.
    ASSERT_EQ(obj.vertices.size(), quads.size()) << label;
    ASSERT_EQ((int)obj.faces.size(), expected_faces) << label;
    ASSERT_EQ(obj.faces.size(), quad_of_face.size()) << label;
    EXPECT_EQ(wavefront_face_count(export_numbering), expected_faces) << label;
    for (size_t k = 0; k < obj.faces.size(); ++k) {
        const SurfaceQuad& q = quads[quad_of_face[k]];
        const Vector corners[4] = {q.c0, q.c1, q.c2, q.c3};
        ASSERT_EQ(obj.faces[k].size(), 4u) << label;
        for (int i = 0; i < 4; ++i) {
            int index = obj.faces[k][i];
            // The range is checked before the lookup, since a number of 0 or one past the end
            // would read outside the vertex list.
            ASSERT_GE(index, 1) << label;
            ASSERT_LE(index, (int)obj.vertices.size()) << label;
            EXPECT_EQ(obj.vertices[index - 1], fixed_text(corners[i]))
                << label << ": face of quad " << quad_of_face[k] << ", corner " << i;
        }
    }
}

// Runs through all 16 pairs of closing shifts for a tube of 12 quads. A closed tube must give a
// face for each quad whatever the shifts, so 12 are expected each time.
TEST_F(SurfaceWritersTest, ClosedTubeFacesNameTheirCornersWhateverTheClosingShifts)
{
    const int sides = 4, rings = 3;
    params.nsegments = sides;
    for (int from = 0; from < sides; ++from)
        for (int to = 0; to < sides; ++to) {
            auto quads = synthetic_tube(sides, rings, true, from, to);
            expect_faces_name_corners(quads, sides * rings, true, sides * rings,
                                      "closed, from " + std::to_string(from) + ", to " +
                                          std::to_string(to));
        }
}

// Just the C0 corners are written, so the far corners of the last band have no vertices and that
// band can have no faces. Five rings of four sides give 16 vertices and 12 faces; two rings give 4
// vertices and none at all.
TEST_F(SurfaceWritersTest, OpenTubeLastRingGetsNoFaces)
{
    struct Case {
        int sides, rings;
    };
    const Case cases[] = {{4, 2}, {4, 5}, {12, 9}, {3, 3}};
    for (const Case& c : cases) {
        params.nsegments = c.sides;
        auto quads = synthetic_tube(c.sides, c.rings, false, 0, 0);
        int written = (c.rings - 1) * c.sides;
        // The total of the closed count (one more band) does not change the open numbering.
        expect_faces_name_corners(quads, c.rings * c.sides, false, written - c.sides,
                                  "open, " + std::to_string(c.sides) + " sides, " +
                                      std::to_string(c.rings) + " rings");
    }
}

// The caller announces 16 quads and a closed tube, but 12 arrive. Wrapping to the first ring would
// join rings that do not meet, so the last four quads lose their faces and 8 remain.
TEST_F(SurfaceWritersTest, ClosedTubeDrawnShortIsNumberedAsOpen)
{
    // A closed component whose tube did not close (fewer quads than it has):
    // no face may reach past the vertices written.
    params.nsegments = 4;
    auto quads = synthetic_tube(4, 4, false, 0, 0);  // 12 quads written of 16
    expect_faces_name_corners(quads, 16, true, 8, "closed, drawn short");
}

// Valid quads run from 0 to vertex_count - 1, and zero sides must be refused as well. With four
// sides and eight vertices, open quad 3 may use 4 1 5 8, while quad 4 would need vertex 9 and has
// no face; when closed, quad 7 wraps to the first ring and keeps its face.
TEST_F(SurfaceWritersTest, NumberingEdgeCases)
{
    struct Case {
        const char* label;
        TubeNumbering t;
        int n;
        bool has_face;
    };
    const Case cases[] = {
        {"past the vertices", {4, 8, 8, true, 0, 0}, 8, false},
        {"negative quad", {4, 8, 8, true, 0, 0}, -1, false},
        {"no sides", {0, 8, 8, true, 0, 0}, 0, false},
        {"nothing written", {4, 0, 8, true, 0, 0}, 0, false},
        {"one ring, open", {4, 4, 8, false, 0, 0}, 0, false},
        {"two rings, closed", {4, 8, 8, true, 0, 0}, 7, true},
        {"two rings, open", {4, 8, 12, false, 0, 0}, 3, true},
        {"two rings, open, far ring", {4, 8, 12, false, 0, 0}, 4, false},
    };
    for (const Case& c : cases) {
        FaceNumbers f{};
        EXPECT_EQ(wavefront_face_numbers(c.t, c.n, f), c.has_face) << c.label;
        if (c.has_face) {
            for (int k : {f.a, f.b, f.c, f.d}) {
                EXPECT_GE(k, 1) << c.label;
                EXPECT_LE(k, c.t.vertex_count) << c.label;
            }
        }
    }
}

// The percentages fit (n + 1) / total, rounded: 1 / 144 shows as 1%, 103 / 144 as 72% and 205 /
// 144 as 142%. The last one passes 100 because the counter is set by hand beyond the total. Quad
// 102 reports in the vertex passes but not in the face pass, whose step is twice as long.
TEST_F(SurfaceWritersTest, ProgressReportsEvery102VerticesAnd204Faces)
{
    struct Case {
        const char* writer;
        int n;
        const char* shown;
    };
    const Case cases[] = {
        {"wavefront-1", 0, "- 1% \t"},    {"wavefront-1", 101, ""},
        {"wavefront-1", 102, "- 72% \t"}, {"bwavefront-1", 102, "- 72% \t"},
        {"wavefront-2", 102, ""},         {"wavefront-2", 0, "- 1% \t"},
        {"bwavefront-2", 204, "- 142% \t"}, {"alias", 0, ""},
    };
    params.nsegments = 12;
    for (const Case& c : cases) {
        select_writer(c.writer);
        export_quad_total = 144;
        export_numbering = TubeNumbering{12, 144, 144, true, 0, 0};
        params.npoly = c.n;
        HeldExport held;
        testing::internal::CaptureStdout();
        emit(sample_quad());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.writer << " " << c.n;
    }
    // No total, no report.
    select_writer("wavefront-1");
    // A total of 0 turns reports off even at quad 0, which would otherwise print one. Other tests
    // here depend on this to keep their output quiet.
    export_quad_total = 0;
    params.npoly = 0;
    HeldExport held;
    testing::internal::CaptureStdout();
    emit(sample_quad());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The scope has to give back three things together: the selected name, the broken flag and all
// callback slots. The inner select switches to a broken writer, so that the flag has really
// changed by the time the scope ends.
TEST_F(SurfaceWritersTest, ExportWriterScopeRestoresTheDrawingFunction)
{
    const char* before_names[] = {"cnormal", "nothing", "br", "s"};
    for (const char* name : before_names) {
        set_draw_function(name);
        SurfaceCallbacks before = surface_callbacks;
        int broken = broken_drawing;
        {
            ExportWriterScope writer("wavefront-1");
            EXPECT_EQ(surface_callbacks.end_quad, wavefront1_end_quad);
            writer.select("bwavefront-2");
            EXPECT_EQ(surface_callbacks.end_quad, bwavefront2_end_quad);
            EXPECT_EQ(broken_drawing, 1);
        }
        EXPECT_STREQ(draw_function_name, name);
        EXPECT_EQ(broken_drawing, broken) << name;
        EXPECT_EQ(memcmp(&surface_callbacks, &before, sizeof before), 0) << name;
    }
    // Before any selection by name the slots themselves come back.
    draw_function_name[0] = '\0';
    SurfaceCallbacks before = surface_callbacks;
    {
        ExportWriterScope writer("StL");
    }
    EXPECT_EQ(memcmp(&surface_callbacks, &before, sizeof before), 0);
}

// The smart switch alone decides whether the fix runs in these rows; force makes no difference to
// them. The fix must also leave atw as it found it, which is why rows with both 0 and 1 are
// present.
TEST_F(SurfaceWritersTest, TwistFixRunsOnlyWhenSmartAndGivesAtwBack)
{
    struct Case {
        int smart, force, atw;
        const char* shown;
    };
    const char* fixing = "Fixing the twist (set `smart = false' if you don't want this).\n";
    const Case cases[] = {
        {1, 1, 0, fixing}, {1, 0, 0, fixing}, {1, 1, 1, fixing}, {0, 1, 0, ""}, {0, 0, 1, ""},
    };
    // A planar circle twisted by 0.72: the fixer brings the twist back near 0.
    std::vector<Vector> circle;
    for (int i = 0; i < 24; ++i)
        circle.push_back({5 * std::cos(i * M_PI / 12), 5 * std::sin(i * M_PI / 12), 0});
    for (const Case& c : cases) {
        // Built afresh for each row, with the twist set back to 0.72, so that an earlier fix
        // cannot make a later row pass.
        make_link({{circle, 1}});
        params.smart = c.smart;
        params.atw = c.atw;
        params.twist = 0.72;
        testing::internal::CaptureStdout();
        fix_twist_for_export(c.force);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown);
        EXPECT_EQ(params.atw, c.atw);
        if (c.smart) {
            EXPECT_LT(std::fabs(params.twist), 0.05) << "fixed";
        } else {
            // Compared exactly, because a value that nobody touched must be the same double.
            EXPECT_EQ(params.twist, 0.72) << "left alone";
        }
    }
}

// ---- the commands, on a closed square of 4 beads (144 quads) ----

const Piece square{square_beads(2), 1};

std::string run(const std::string& line)
{
    return printed_by_line(line);
}

// The suffix is appended even when the name already ends in it, so "a.ver" becomes "a.ver.ver".
// Three rows share one file, and the row with fraction 0 finds it empty only if the command
// replaces the old contents.
TEST_F(SurfaceWritersTest, VertexCommandForms)
{
    TestFolder folder;
    make_link({square});
    struct Case {
        std::string arguments;
        std::string file;
        std::string count_line;  // empty: checked against the lines written
        int lines;               // -1: between 1 and 143
    };
    const std::string base = folder.path("a");
    const Case cases[] = {
        {" " + base, base + ".ver", "144 of 144 vertices output (100.00%).\n", 144},
        {" " + base + " 0", base + ".ver", "0 of 144 vertices output (0.00%).\n", 0},
        {" " + base + ".ver 1", base + ".ver.ver", "144 of 144 vertices output (100.00%).\n", 144},
        {" " + base + " 0.25", base + ".ver", "", -1},
    };
    for (const Case& c : cases) {
        std::string out = run("vertex" + c.arguments);
        ASSERT_TRUE(file_exists(c.file)) << c.arguments;
        std::vector<std::string> lines = text_lines(read_file(c.file));
        if (c.lines >= 0) {
            EXPECT_EQ((int)lines.size(), c.lines) << c.arguments;
        } else {
            EXPECT_GT(lines.size(), 0u);
            EXPECT_LT(lines.size(), 144u);
        }
        std::string count_line = c.count_line;
        // For a partial fraction the number kept is not known beforehand, so the expected line is
        // built from the file itself: 36 lines, for instance, would call for "36 of 144 vertices
        // output (25.00%)."
        if (count_line.empty()) {
            char text[96];
            snprintf(text, sizeof text, "%d of 144 vertices output (%.2f%%).\n",
                     (int)lines.size(), (double)lines.size() / 144 * 100);
            count_line = text;
        }
        EXPECT_EQ(out, "Data written to file `" + c.file + "'.\n" + count_line) << c.arguments;
        EXPECT_STREQ(draw_function_name, "nothing");
    }
}

// Draws the knot twice, first into the recorder and then through the command, and compares line i
// with the first corner of quad i. This checks order as well as content, and needs both drawings
// to produce the same quads in the same sequence.
TEST_F(SurfaceWritersTest, VertexCommandWritesTheFirstCornerOfEveryQuad)
{
    TestFolder folder;
    make_link({square});
    // The recorder's list is shared, so quads left by an earlier drawing would spoil the count of
    // 144.
    recorded_export_quads().clear();
    surface_callbacks = quad_recording_callbacks();
    draw_knot();
    set_draw_function("nothing");
    ASSERT_EQ(recorded_export_quads().size(), 144u);
    run("vertex " + folder.path("k"));
    std::vector<std::string> lines = text_lines(read_file(folder.path("k.ver")));
    ASSERT_EQ(lines.size(), 144u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], fixed_text(recorded_export_quads()[i].c0)) << i;
}

// The second argument names the shader, with KnotShader used when it is absent, and a third asks
// for the broken surface. "bro" is accepted as a shortened form while "brokenly" is not. A broken
// drawing function selected beforehand has the same effect without the argument.
TEST_F(SurfaceWritersTest, PsdlWritesDefinitionAndModel)
{
    TestFolder folder;
    make_link({square});
    const std::string base = folder.path("m");
    const char* fixing = "Fixing the twist (set `smart = false' if you don't want this).\n";
    struct Case {
        std::string arguments;
        const char* before;  // selected before the command
        bool broken;
        std::string shader;
    };
    const Case cases[] = {
        {" " + base, "nothing", false, "KnotShader"},
        {" " + base + " Gold", "nothing", false, "Gold"},
        {" " + base + " Gold bro", "nothing", true, "Gold"},
        {" " + base + " Gold brokenly", "nothing", false, "Gold"},
        {" " + base + " Gold", "broken", true, "Gold"},
    };
    for (const Case& c : cases) {
        set_draw_function(c.before);
        std::string out = run("psdl" + c.arguments);
        std::string expected = std::string(fixing) + (c.broken ? "Outputing broken surface.\n" : "") +
                               "SDL DEFINITION written to file `" + base + "D.sdl'.\n" +
                               "SDL MODEL written to file `" + base + "M.sdl'.\n";
        EXPECT_EQ(out, expected) << c.arguments;
        std::string definition = read_file(base + "D.sdl");
        EXPECT_NE(definition.find("face KnotFace0 (active"), std::string::npos);
        EXPECT_NE(definition.find("face KnotFace143 (active"), std::string::npos);
        // Faces are numbered from 0, so 144 quads end at 143. The definition and the model must
        // agree on this, since each model line refers to a face by name.
        EXPECT_EQ(definition.find("face KnotFace144 "), std::string::npos);
        EXPECT_NE(definition.find("shader = (" + c.shader + ")"), std::string::npos);
        std::vector<std::string> model = text_lines(read_file(base + "M.sdl"));
        ASSERT_EQ(model.size(), 144u) << c.arguments;
        EXPECT_EQ(model.front(), "   instance KnotFace0();");
        EXPECT_EQ(model.back(), "   instance KnotFace143();");
        EXPECT_EQ(sdl_shader_name, nullptr) << "freed at the end";
        EXPECT_STREQ(draw_function_name, c.before);
    }
}

// The error is the whole output: neither the twist message nor a line about the model file
// appears, so the command gives up before doing either. Even on this early exit the shader name is
// released and the former drawing function is back.
TEST_F(SurfaceWritersTest, PsdlWithoutItsDefinitionFileStops)
{
    make_link({square});
    set_draw_function("cnormal");
    std::string out = run("psdl /nonexistent-folder/x");
    EXPECT_EQ(out, " *** Can't open file `/nonexistent-folder/xD.sdl'\n");
    EXPECT_EQ(sdl_shader_name, nullptr);
    EXPECT_STREQ(draw_function_name, "cnormal");
}

}  // namespace

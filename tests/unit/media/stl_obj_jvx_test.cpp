// STL facets, headers, options and refusals; the OBJ files of one and of
// several components with faces that name the corners of the quads the tube
// sweep emits; the JVX geometries of tubes, cylinders and beads.
#include "media/stl_obj_jvx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "export_helpers.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "media/surface_writers.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// Tests start with empty memory slots, a draw function that does nothing and default STL settings.
// The exports work through globals, so TearDown empties the link and puts the settings, parameters
// and drawing mode back.
class MeshExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_drawing();
        memory_clear();
        set_draw_function("nothing");
        reset_stl_settings();
        stl_state.facet_count = 0;
        // The minimum starts high and the maximum low, so the first facet written replaces both.
        // Left at zero, the extent would wrongly take in the origin.
        stl_state.written_min = Vector{1e8, 1e8, 1e8};
        stl_state.written_max = Vector{-1e8, -1e8, -1e8};
    }

    void TearDown() override
    {
        export_file = nullptr;
        nbeads = ncomps = 0;
        memory_clear();
        reset_stl_settings();
        set_parameter_defaults();
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
    }
};

std::string run(const std::string& line)
{
    return printed_by_line(line);
}

std::vector<Vector> circle(int n, double r, double z = 0)
{
    return circle_beads(n, r, z);
}

// The second member says whether the piece is closed. The square has four beads and the chain
// five, which gives the sums of beads and rings used below.
const Piece square{square_beads(2), 1};
const Piece chain{{{0, 0, 0}, {2, 0, 0}, {4, 1, 0}, {6, 1, 1}, {8, 0, 1}}, 0};

// ---- STL facets ----

uint32_t le32(const std::string& s, size_t at)
{
    // The casts to unsigned char come first because a plain char of 0x80 or more may be negative
    // and would spread its sign over the higher bytes. Assembling the value by shifts makes the
    // result independent of the machine's byte order.
    return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
           (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}

float le_float(const std::string& s, size_t at)
{
    uint32_t u = le32(s, at);
    float f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules.
    memcpy(&f, &u, sizeof f);
    return f;
}

TEST_F(MeshExportTest, AsciiFacetRecordKeepsTheNormalAndOrdersTheCorners)
{
    struct Case {
        int ordering;
        Vector a, b, c;
        const char* expected;
    };
    // The normal comes from the corners as they are passed, (b - a) x (c - a) scaled to length 1,
    // and clockwise order then swaps the last two corners in the file alone. In the third row (0,
    // 2, 0) x (0, 0, 3) = (6, 0, 0), which gives 1 0 0. Coinciding corners have no direction and
    // are written with a zero normal.
    const Case cases[] = {
        {STL_COUNTER_CLOCKWISE, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
         "facet normal 0.000000 0.000000 1.000000\nouter loop\n"
         "vertex 0.000000 0.000000 0.000000\nvertex 1.000000 0.000000 0.000000\n"
         "vertex 0.000000 1.000000 0.000000\nendloop\nendfacet\n"},
        {STL_CLOCKWISE, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
         "facet normal 0.000000 0.000000 1.000000\nouter loop\n"
         "vertex 0.000000 0.000000 0.000000\nvertex 0.000000 1.000000 0.000000\n"
         "vertex 1.000000 0.000000 0.000000\nendloop\nendfacet\n"},
        {STL_COUNTER_CLOCKWISE, {1, 1, 1}, {1, 3, 1}, {1, 1, 4},
         "facet normal 1.000000 0.000000 0.000000\nouter loop\n"
         "vertex 1.000000 1.000000 1.000000\nvertex 1.000000 3.000000 1.000000\n"
         "vertex 1.000000 1.000000 4.000000\nendloop\nendfacet\n"},
        {STL_COUNTER_CLOCKWISE, {2, 2, 2}, {2, 2, 2}, {3, 3, 3},  // degenerate: zero normal
         "facet normal 0.000000 0.000000 0.000000\nouter loop\n"
         "vertex 2.000000 2.000000 2.000000\nvertex 2.000000 2.000000 2.000000\n"
         "vertex 3.000000 3.000000 3.000000\nendloop\nendfacet\n"},
    };
    for (const Case& c : cases) {
        stl_settings.flavour = STL_ASCII;
        stl_settings.ordering = c.ordering;
        // A new holder for each row means that finish returns the text of this one facet.
        HeldExport held;
        write_stl_facet(c.a, c.b, c.c);
        EXPECT_EQ(held.finish(), c.expected);
    }
}

TEST_F(MeshExportTest, BinaryFacetIsFiftyLittleEndianBytes)
{
    struct Case {
        int flavour, ordering;
        double colour[3];
        uint16_t attribute;
    };
    // The attribute is 0 for the plain binary flavour even though the component is red. In the
    // colour flavour bit 15 is set, and red, green and blue take five bits each from the top down,
    // scaled by 31.
    const Case cases[] = {
        {STL_BINARY, STL_COUNTER_CLOCKWISE, {1, 0, 0}, 0},
        {STL_BINARY, STL_CLOCKWISE, {1, 0, 0}, 0},
        {STL_COLOUR, STL_COUNTER_CLOCKWISE, {1, 0, 0}, 0x8000 | 0x7C00},  // red: bit 15, red bits
        {STL_COLOUR, STL_COUNTER_CLOCKWISE, {0, 0, 0}, 0x8000},
        {STL_COLOUR, STL_COUNTER_CLOCKWISE, {0, 1, 0}, 0x8000 | 0x03E0},
        {STL_COLOUR, STL_COUNTER_CLOCKWISE, {0, 0, 1}, 0x8000 | 0x001F},
        // 15.5 rounds away from zero to 16, 7.75 to 8.
        {STL_COLOUR, STL_CLOCKWISE, {0.5, 0.25, 1}, 0x8000 | 16 << 10 | 8 << 5 | 31},
    };
    make_link({square});
    // The colour written is that of the current component, which must therefore be the one whose
    // colour the loop changes.
    current_component = 0;
    const Vector a{0, 0, 0}, b{2, 0, 0}, c{0, 0.5, 0};
    for (const Case& k : cases) {
        stl_settings.flavour = k.flavour;
        stl_settings.ordering = k.ordering;
        memcpy(comps[0].colour, k.colour, sizeof k.colour);
        HeldExport held;
        write_stl_facet(a, b, c);
        std::string s = held.finish();
        // Twelve floats of 4 bytes and a 2-byte attribute make 50.
        ASSERT_EQ(s.size(), 50u);
        const Vector second = k.ordering == STL_CLOCKWISE ? c : b;
        const Vector third = k.ordering == STL_CLOCKWISE ? b : c;
        // The normal comes first and is the same for both orders, then corner a, then the two that
        // may change places. These values have exact float forms, so equality can be tested.
        const float expected[12] = {0, 0, 1, 0, 0, 0, (float)second.x, (float)second.y,
                                    (float)second.z, (float)third.x, (float)third.y,
                                    (float)third.z};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(le_float(s, 4 * i), expected[i]) << i;
        uint16_t attribute = (uint16_t)((unsigned char)s[48] | (unsigned char)s[49] << 8);
        EXPECT_EQ(attribute, k.attribute);
    }
}

TEST_F(MeshExportTest, FacetsExtendTheWrittenExtentAndAreCounted)
{
    stl_settings.flavour = STL_BINARY;
    HeldExport held;
    // This facet alone gives the minimum (0.5, -5, 3) and the maximum (4, 7, 6). The second one
    // lies inside that except for z = -9, so just one of the six numbers moves.
    write_stl_facet({1, 2, 3}, {4, -5, 6}, {0.5, 7, 3});
    write_stl_facet({2, 2, 2}, {2, 3, 2}, {2, 2, -9});
    EXPECT_EQ(stl_state.facet_count, 2);
    EXPECT_EQ(stl_state.written_min.x, 0.5);
    EXPECT_EQ(stl_state.written_min.y, -5);
    EXPECT_EQ(stl_state.written_min.z, -9);
    EXPECT_EQ(stl_state.written_max.x, 4);
    EXPECT_EQ(stl_state.written_max.y, 7);
    EXPECT_EQ(stl_state.written_max.z, 6);
}

TEST_F(MeshExportTest, BinaryHeaderHasNoZeroBytes)
{
    unsigned char header[80];
    stl_binary_header(header);
    // The explicit length keeps any zero byte in the string; built as a C string it would end
    // there and the search below could not find it.
    std::string text((const char*)header, 80);
    EXPECT_EQ(text.rfind("Created by Quorvane (", 0), 0u);
    EXPECT_NE(text.find(") "), std::string::npos);
    EXPECT_NE(text.find(" UTC\n"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(header[79], '\f');
    // The 5 is the length of " UTC\n". From there newlines fill the header up to the form feed in
    // its last byte.
    size_t end = text.find(" UTC\n") + 5;
    for (size_t i = end; i < 79; ++i)
        EXPECT_EQ(header[i], '\n') << i;
}

// The signed volume of the mesh in a binary STL file, and how many facets
// have a stored normal that agrees with their corner order.
struct BinaryMesh {
    uint32_t declared = 0;
    size_t facets = 0;
    double volume = 0;
    size_t agreeing = 0;
};

// The facets are counted from the file's size and not from the declared number, so the caller can
// compare the two.
BinaryMesh read_binary_stl(const std::string& s)
{
    BinaryMesh m;
    // The header takes 80 bytes and the count 4; anything shorter gives a mesh of zeros.
    if (s.size() < 84)
        return m;
    m.declared = le32(s, 80);
    m.facets = (s.size() - 84) / 50;
    for (size_t f = 0; f < m.facets; ++f) {
        size_t at = 84 + 50 * f;
        float v[12];
        for (int i = 0; i < 12; ++i)
            v[i] = le_float(s, at + 4 * i);
        double ax = v[3], ay = v[4], az = v[5], bx = v[6], by = v[7], bz = v[8], cx = v[9],
               cy = v[10], cz = v[11];
        // Each facet and the origin span a tetrahedron of signed volume a . (b x c) / 6. Over a
        // closed mesh the parts outside cancel, leaving the enclosed volume, which is positive
        // when the corners run counter-clockwise seen from outside.
        m.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
        double nx = (by - ay) * (cz - az) - (bz - az) * (cy - ay);
        double ny = (bz - az) * (cx - ax) - (bx - ax) * (cz - az);
        double nz = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        // The comparison is strict, so a facet without area or with a zero normal does not count
        // as agreeing.
        if (nx * v[0] + ny * v[1] + nz * v[2] > 0)
            ++m.agreeing;
    }
    return m;
}

TEST_F(MeshExportTest, BinaryStlOfAClosedTubeFacesOutward)
{
    TestFolder folder;
    struct Case {
        const char* ordering;
        bool outward;
    };
    const Case cases[] = {{"ccw", true}, {"cw", false}};
    for (const Case& c : cases) {
        make_link({{circle(24, 5), 1}});
        run(std::string("stlout ordering ") + c.ordering);
        run("stlout flavour binary");
        std::string out = run("stlout " + folder.path(c.ordering));
        std::string s = read_file(folder.path(c.ordering) + ".stl");
        // There are 2 triangles to a quad, 12 sides to a ring and 3 rings for each of the 24
        // beads: 1728 facets.
        const uint32_t expected = 2 * 12 * 3 * 24;
        ASSERT_EQ(s.size(), 84 + 50 * (size_t)expected) << out;
        BinaryMesh m = read_binary_stl(s);
        EXPECT_EQ(m.declared, expected);
        // A tube of radius 0.9 around a circle of radius 5: 2 pi^2 5 0.81, less the polygons' loss.
        // A 12-sided section holds 3 r^2 of the circle's pi r^2.
        double nominal = 2 * M_PI * M_PI * 5 * 0.81;
        // Clockwise corners turn the sign of the volume, so it is turned back before the size is
        // checked.
        double volume = c.outward ? m.volume : -m.volume;
        // The nominal volume is about 79.9. The 12-sided section keeps 3 / pi, or 95.5 percent, of
        // it and the polygon along the circle loses a little more, so 85 percent leaves room
        // without letting a mesh with holes or turned facets pass easily.
        EXPECT_GT(volume, 0.85 * nominal) << c.ordering;
        EXPECT_LT(volume, nominal) << c.ordering;
        if (c.outward)
            EXPECT_EQ(m.agreeing, m.facets) << "normals follow the corner order";
        else
            EXPECT_EQ(m.agreeing, 0u) << "the normal stays outward, the corners turn";
        EXPECT_EQ(out.find("error in number of facets"), std::string::npos) << out;
    }
}

TEST_F(MeshExportTest, AsciiStlMessagesAndFacetCount)
{
    TestFolder folder;
    make_link({{circle(24, 5), 1}});
    // With smart on, the twist is adjusted and a message about it is printed, which would upset
    // the count of three lines.
    params.smart = 0;
    std::string name = folder.path("ring");
    std::string out = run("stlout " + name + " 2 0.1");
    std::vector<std::string> lines = text_lines(out);
    ASSERT_EQ(lines.size(), 3u) << out;
    // The corner subtracted is the model's minimum less the margin: 5 for the circle, 0.9 for the
    // tube and 0.1 for the margin make 6 in x and y; in z it is 0.9 + 0.1 = 1.
    EXPECT_EQ(lines[0], "Vertex_StL = 2.000000 * [Vertex_QV - (-6.000000, -6.000000, -1.000000)], "
                        "using margin of 0.100000 QV units.");
    EXPECT_EQ(lines[1].rfind("Model extent: ", 0), 0u);
    EXPECT_EQ(lines[2], "Vertices ordered CCW as seen from outside. ASCII StL data (1728 facets) "
                        "written to file `" + name + ".stl'.");
    std::string text = read_file(name + ".stl");
    EXPECT_EQ(text.rfind("solid " + name + ".stl\nfacet normal ", 0), 0u);
    // The two closing lines are nine characters each, newline included.
    EXPECT_EQ(text.substr(text.size() - 18), "endfacet\nendsolid\n");
    size_t facets = 0;
    for (const std::string& line : text_lines(text))
        facets += line.rfind("facet normal ", 0) == 0;
    EXPECT_EQ(facets, 1728u);
    // Scale and margin given on the command line stay in the settings after the export.
    EXPECT_EQ(stl_settings.scale, 2);
    EXPECT_EQ(stl_settings.margin, 0.1);
}

TEST_F(MeshExportTest, StlRefusesBeforeDrawing)
{
    TestFolder folder;
    struct Case {
        const char* label;
        std::vector<Piece> link;
        int mode;
        std::string arguments;
        std::string expected;
        bool file_made;
    };
    const std::string x = folder.path("x");
    // The link and the drawing mode are checked before the file is opened, so those refusals leave
    // no file. The scale is checked afterwards, so its refusals leave an empty one, which
    // file_made records.
    const Case cases[] = {
        {"no components", {}, DRAW_SMOOTH_TUBES, " " + x, " *** nothing to output\n", false},
        {"cylinders too", {square}, DRAW_SMOOTH_TUBES | DRAW_CYLINDERS, " " + x,
         " *** only works for smooth tubes drawing mode\n", false},
        {"cylinders only", {square}, DRAW_CYLINDERS, " " + x,
         " *** only works for smooth tubes drawing mode\n", false},
        {"an open component", {square, chain}, DRAW_SMOOTH_TUBES, " " + x,
         " *** open ended components not supported yet\n", false},
        {"zero scale", {square}, DRAW_SMOOTH_TUBES, " " + x + " 0",
         " *** Scale must be positive.\n", true},
        {"negative scale", {square}, DRAW_SMOOTH_TUBES, " " + x + " -2 4",
         " *** Scale must be positive.\n", true},
    };
    for (const Case& c : cases) {
        // A file left by the row before would hide whether this row made one.
        unlink((x + ".stl").c_str());
        make_link(c.link);
        knot_drawing_mode = c.mode;
        EXPECT_EQ(run("stlout" + c.arguments), c.expected) << c.label;
        EXPECT_EQ(file_exists(x + ".stl"), c.file_made) << c.label;
        if (c.file_made) {
            EXPECT_EQ(read_file(x + ".stl"), "") << c.label;
        }
        // A refused scale is not stored, and neither is a margin given with it, as in `-2 4'.
        EXPECT_EQ(stl_settings.scale, 1) << c.label;
        EXPECT_EQ(stl_settings.margin, 0.5) << c.label;
        // The export has to leave the caller's draw function selected even when it refuses.
        EXPECT_STREQ(draw_function_name, "nothing") << c.label;
    }
}

TEST_F(MeshExportTest, StlOptionForms)
{
    struct Case {
        const char* line;
        const char* expected;
        int ordering, flavour;
    };
    // The rows build on each other, since nothing is reset between them: an unknown word must
    // leave the value set by an earlier row. A lone `c' means CW, while `CC' is enough for CCW.
    // Subcommands and values may be shortened and their case does not matter.
    const Case cases[] = {
        {"stlout o c", "Vertex ordering set to CW as seen from outside.\n", 1, 1},
        {"stlout ordering CC", "Vertex ordering set to CCW as seen from outside.\n", 2, 1},
        {"stlout ord Cw", "Vertex ordering set to CW as seen from outside.\n", 1, 1},
        {"stlout ordering x", " *** Unknown option, choose from CW or CCW.\n", 1, 1},
        {"stlout flavour b", "StL flavour set to binary.\n", 1, 2},
        {"stlout flavor COL", "StL flavour set to colour.\n", 1, 4},
        {"stlout fl color", "StL flavour set to colour.\n", 1, 4},
        {"stlout fl As", "StL flavour set to ASCII.\n", 1, 1},
        {"stlout f x", " *** unknown option, choose from ascii, binary, or colour\n", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), c.expected) << c.line;
        EXPECT_EQ(stl_settings.ordering, c.ordering) << c.line;
        EXPECT_EQ(stl_settings.flavour, c.flavour) << c.line;
    }
    // The four values all differ from the defaults, so a field that the reset missed would show.
    stl_settings = StlSettings{3, 2, 1, 4};
    reset_stl_settings();
    EXPECT_EQ(stl_settings.scale, 1);
    EXPECT_EQ(stl_settings.margin, 0.5);
    EXPECT_EQ(stl_settings.ordering, STL_COUNTER_CLOCKWISE);
    EXPECT_EQ(stl_settings.flavour, STL_ASCII);
}

// ---- OBJ ----

struct ObjFile {
    // Vertices and normals are kept as text because the tests compare them with numbers formatted
    // the same way, not with parsed ones.
    std::vector<std::string> vertices, normals;
    std::vector<std::vector<std::string>> faces;  // the words after "f"
    std::vector<std::string> groups;
};

ObjFile parse_obj_file(const std::string& text)
{
    ObjFile o;
    for (const std::string& line : text_lines(text)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        // Just the single separating blank is removed. A bare `g' line has nothing after it and is
        // stored as an empty group name.
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        if (word == "v")
            o.vertices.push_back(rest);
        else if (word == "vn")
            o.normals.push_back(rest);
        else if (word == "g")
            o.groups.push_back(rest);
        else if (word == "f") {
            std::vector<std::string> f;
            std::istringstream items(rest);
            for (std::string item; items >> item;)
                f.push_back(item);
            o.faces.push_back(f);
        }
    }
    return o;
}

// The link is drawn once more with callbacks that record the quads, which gives the exports
// something independent to be compared with. The caller must not change the link or the sweep
// parameters in between. The callbacks are put back before the return, and the result is a copy,
// so a later recording does not alter it.
std::vector<SurfaceQuad> record_frame()
{
    SurfaceCallbacks saved = surface_callbacks;
    recorded_export_quads().clear();
    surface_callbacks = quad_recording_callbacks();
    draw_knot();
    surface_callbacks = saved;
    return recorded_export_quads();
}

// Every face names the vertices at its quad's corners, in order; the faces
// follow the quads, none for the last ring of an open tube.
void expect_obj_faces_on_corners(const ObjFile& obj, const std::vector<SurfaceQuad>& quads,
                                 bool closed, const char* label)
{
    int sides = params.nsegments;
    ASSERT_EQ(obj.vertices.size(), quads.size()) << label;
    // The vertices of an open tube's last ring are written but have no next ring to join, so one
    // ring of faces is missing.
    size_t faces = closed ? quads.size() : quads.size() - sides;
    ASSERT_EQ(obj.faces.size(), faces) << label;
    for (size_t n = 0; n < faces; ++n) {
        const Vector corners[4] = {quads[n].c0, quads[n].c1, quads[n].c2, quads[n].c3};
        ASSERT_EQ(obj.faces[n].size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Conversion stops at the first character that is not a digit, so this also reads the
            // vertex number of an `a//a' item.
            int k = std::atoi(obj.faces[n][i].c_str());
            // OBJ numbers vertices from 1. Both limits are asserted before the number is used as
            // an index.
            ASSERT_GE(k, 1) << label;
            ASSERT_LE(k, (int)obj.vertices.size()) << label;
            // The corner is formatted like the file's numbers, so rounding to the printed digits
            // cannot cause a mismatch.
            EXPECT_EQ(obj.vertices[k - 1], fixed_text(corners[i]))
                << label << ": quad " << n << " corner " << i;
        }
    }
}

TEST_F(MeshExportTest, ObjFacesNameTheCornersOfTheSweptQuads)
{
    TestFolder folder;
    struct Case {
        const char* label;
        Piece piece;
        int twist_milli;
    };
    const Case cases[] = {
        {"closed square", square, 0},
        {"closed circle, twisted", {circle(30, 4), 1}, 40},
        {"open chain", chain, 0},
        {"open chain, twisted", chain, 70},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        params.smart = 0;  // the sweep below must be the exported one
        // The table holds thousandths, so 40 stands for a twist of 0.04.
        params.twist = c.twist_milli / 1000.0;
        std::string name = folder.path("t");
        // write_obj is called directly and not through run, so its progress text has to be caught
        // here.
        testing::internal::CaptureStdout();
        int written = write_obj(name.c_str(), "", 1);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(written, 1) << c.label;
        ObjFile obj = parse_obj_file(read_file(name + ".obj"));
        expect_obj_faces_on_corners(obj, record_frame(), c.piece.closed, c.label);
    }
}

TEST_F(MeshExportTest, ObjFileLayoutAndMessages)
{
    TestFolder folder;
    make_link({square});
    // The counter runs on from export to export and is not reset, so the expected group name is
    // built from its value before the command.
    int group = obj_group_counter;
    std::string name = folder.path("sq");
    std::string out = run("objout " + name);
    char group_line[32];
    snprintf(group_line, sizeof group_line, "g knot%02d", group);
    std::string text = read_file(name + ".obj");
    EXPECT_EQ(text.rfind("\ng\nv ", 0), 0u);
    // With 12 sides to a ring, vertex 13 lies next to vertex 1 along the tube. The first face goes
    // 1, 2 on the first ring and back 14, 13 on the second.
    EXPECT_NE(text.find(std::string("\n\n") + group_line + "\nf 1 2 14 13\n"), std::string::npos);
    EXPECT_EQ(out, "Fixing the twist (set `smart = false' if you don't want this).\n"
                   "Writing vertices.\n- 1% \t- 72% \t\nWriting polygons.\n- 1% \t\n"
                   "Data written to file `" + name + ".obj'.\n");
    // The next export's group has the next number; normals give vn lines and a//a faces.
    run("objout normals " + name);
    snprintf(group_line, sizeof group_line, "knot%02d", group + 1);
    ObjFile obj = parse_obj_file(read_file(name + ".obj"));
    // The bare `g' in front of the vertices counts as a group too.
    ASSERT_EQ(obj.groups.size(), 2u);
    EXPECT_EQ(obj.groups[0], "");
    EXPECT_EQ(obj.groups[1], group_line);
    // There is one normal for each vertex: 4 beads * 3 rings * 12 sides = 144.
    EXPECT_EQ(obj.normals.size(), 144u);
    ASSERT_EQ(obj.faces.size(), 144u);
    EXPECT_EQ(obj.faces[0], (std::vector<std::string>{"1//1", "2//2", "14//14", "13//13"}));
    // Broken: four vertices of every quad, faces 4n+1 .. 4n+4.
    set_draw_function("broken");
    std::string broken_out = run("objout " + name);
    EXPECT_EQ(broken_out.rfind("Fixing the twist (set `smart = false' if you don't want this).\n"
                               "Drawing as a broken surface.\nWriting vertices.\n",
                               0),
              0u);
    obj = parse_obj_file(read_file(name + ".obj"));
    EXPECT_EQ(obj.vertices.size(), 4 * 144u);
    ASSERT_EQ(obj.faces.size(), 144u);
    // A broken surface shares no vertices. Quad 143 has the numbers 4 * 143 + 1 = 573 to 576, the
    // last of the 576.
    EXPECT_EQ(obj.faces[143], (std::vector<std::string>{"573", "574", "575", "576"}));
    EXPECT_STREQ(draw_function_name, "broken");
}

TEST_F(MeshExportTest, ObjOfSeveralComponentsWritesOneFileEach)
{
    TestFolder folder;
    Piece second{{{10, 0, 0}, {12, 0, 0}, {12, 2, 0}, {10, 2, 0}}, 1};
    make_link({square, chain, second});
    // The beads are copied because the export handles the components one by one and must put the
    // whole link back afterwards.
    std::vector<Vector> before(beads, beads + nbeads);
    std::string base = folder.path("part");
    std::string out = run("objout " + base);
    EXPECT_NE(out.find("Each link component's data written to separate files:  `" + base +
                       "0.obj' `" + base + "1.obj' `" + base + "2.obj'.\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(ncomps, 3);
    // The pieces have 4, 5 and 4 beads.
    ASSERT_EQ(nbeads, 13);
    for (int i = 0; i < nbeads; ++i)
        EXPECT_EQ(fixed_text(beads[i]), fixed_text(before[i])) << i;
    EXPECT_NE(find_memory_slot(".objout"), nullptr);
    // The 0 marks the open chain, for which any positive number of vertices will do.
    const size_t vertices[3] = {144, 0, 144};
    for (int j = 0; j < 3; ++j) {
        ObjFile obj = parse_obj_file(read_file(base + std::to_string(j) + ".obj"));
        if (vertices[j]) {
            EXPECT_EQ(obj.vertices.size(), vertices[j]) << j;
        } else {
            EXPECT_GT(obj.vertices.size(), 0u) << j;
        }
        // The numbers must start afresh in each file; had they run on from the component before,
        // they would exceed this file's own vertices.
        for (const auto& f : obj.faces)
            for (const std::string& k : f)
                EXPECT_LE((size_t)std::atoi(k.c_str()), obj.vertices.size()) << j;
    }
    // The third component's file holds its own tube, not the first one's.
    ObjFile third = parse_obj_file(read_file(base + "2.obj"));
    // The conversion reads the x of the first vertex. The third piece starts at x = 10 and its
    // tube is 0.9 thick, so its vertices stay above 8, while the first square ends near 3.
    EXPECT_GT(std::atof(third.vertices[0].c_str()), 8.0);
}

TEST_F(MeshExportTest, ObjCommandForms)
{
    TestFolder folder;
    struct Case {
        const char* label;
        int components;
        std::string arguments;
        std::string expected;  // the whole output, or a prefix ending in "..."
    };
    const std::string a = folder.path("a");
    // An option's name may be shortened, so `nor' is taken for normals, but maxcomps must be
    // written in full. Four components exceed the limit of 3 that the loop sets.
    const Case cases[] = {
        {"limit", 2, " maxcomps 3", "Maximum number of components allowed set to 3.\n"},
        {"maxcomps is exact", 1, " maxcomp 3", " *** Unknown option: `maxcomp'.\n"},
        {"nothing", 0, "", " *** Nothing to export!\n"},
        {"too many", 4, "",
         "Too many components!  To increase the number use the command:\n"
         "    objout maxcomps N\nwhere `N' is an integer.\n"},
        {"too many words", 2, " normals " + a + " x",
         " *** Wrong number of arguments for this command.\n"},
        {"bad option", 2, " nor " + a, "Fixing the twist..."},
        {"bad option", 2, " xyz " + a, " *** Unknown option: `xyz'.\n"},
    };
    for (const Case& c : cases) {
        obj_component_limit = 3;
        std::vector<Piece> link;
        for (int i = 0; i < c.components; ++i) {
            Piece p = square;
            // The copies are moved 10 apart so that the components do not coincide.
            for (Vector& v : p.beads)
                v.x += 10 * i;
            link.push_back(p);
        }
        make_link(link);
        std::string out = run("objout" + c.arguments);
        // An expected text ending in three dots is compared as a prefix, because the rest of a
        // successful export's output is not of interest here.
        if (c.expected.size() > 3 && c.expected.substr(c.expected.size() - 3) == "...") {
            EXPECT_EQ(out.rfind(c.expected.substr(0, c.expected.size() - 3), 0), 0u) << c.label;
        } else {
            EXPECT_EQ(out, c.expected) << c.label;
        }
        // The link must come through whole, whether the command worked, was refused or exported
        // the components separately.
        EXPECT_EQ(ncomps, c.components) << c.label;
    }
    EXPECT_EQ(obj_component_limit, 3);
    // The limit is a global that TearDown does not restore.
    obj_component_limit = 12;
}

// ---- JVX ----

struct JvxGeometry {
    std::string name;
    // The -1 tells a missing count from a declared 0.
    int points_declared = -1, faces_declared = -1;
    std::vector<std::string> points, faces;
};

std::vector<JvxGeometry> parse_jvx(const std::string& text)
{
    std::vector<JvxGeometry> g;
    auto number_in = [](const std::string& line) {
        // The five characters of num=" are skipped so that the conversion starts at the first
        // digit.
        size_t q = line.find("num=\"");
        return std::atoi(line.c_str() + q + 5);
    };
    for (const std::string& line : text_lines(text)) {
        if (line.rfind("    <geometry name=\"", 0) == 0) {
            g.push_back({});
            // The name starts after the 20 characters of the opening text and runs to the next
            // quote.
            g.back().name = line.substr(20, line.find('"', 20) - 20);
        } else if (g.empty())
            continue;
        else if (line.rfind("        <points num=", 0) == 0)
            g.back().points_declared = number_in(line);
        else if (line.rfind("        <faces num=", 0) == 0)
            g.back().faces_declared = number_in(line);
        else if (line.rfind("<p>", 0) == 0)
            g.back().points.push_back(line.substr(3, line.size() - 7));
        else if (line.rfind("<f>", 0) == 0)
            g.back().faces.push_back(line.substr(3, line.size() - 7));
    }
    return g;
}

std::vector<int> numbers(const std::string& s)
{
    std::vector<int> v;
    std::istringstream in(s);
    for (int k; in >> k;)
        v.push_back(k);
    return v;
}

TEST_F(MeshExportTest, JvxComponentsCountWhatTheyHold)
{
    TestFolder folder;
    make_link({square, chain});
    // The recorded sweep has to be the exported one, so the twist must not be adjusted in between.
    params.smart = 0;
    std::string name = folder.path("j");
    std::string out = run("jvxout " + name);
    EXPECT_EQ(out, "Data written to file `" + name + ".jvx'.\n");
    std::string text = read_file(name + ".jvx");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n", 0),
              0u);
    EXPECT_NE(text.find("  <meta generator=\"Quorvane 1.0000 (build 4825Lx)\"/>\n"),
              std::string::npos);
    EXPECT_NE(text.find("  <title>" + name + ".jvx</title>\n  <geometries>\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 29), "  </geometries>\n</jvx-model>\n");
    std::vector<JvxGeometry> g = parse_jvx(text);
    ASSERT_EQ(g.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The drawing is narrowed to one component so that its quads can be compared with its own
        // geometry, and then widened again for the next pass.
        first_drawn_component = last_drawn_component = i;
        std::vector<SurfaceQuad> quads = record_frame();
        first_drawn_component = 0;
        last_drawn_component = 1000000000;
        const JvxGeometry& k = g[i];
        EXPECT_EQ(k.name, "Component #" + std::to_string(i));
        // One more point than quads is declared because an unused point at the origin fills index
        // 0. JVX counts from 0, and with that filler the faces can keep numbers that start at 1.
        ASSERT_EQ(k.points_declared, (int)quads.size() + 1);
        ASSERT_EQ((int)k.points.size(), k.points_declared);
        EXPECT_EQ(k.points[0], "0.0 0.0 0.0");
        EXPECT_EQ(k.faces_declared, (int)k.faces.size());
        // The open chain has no faces after its last ring of 12 corners.
        EXPECT_EQ(k.faces.size(), i == 0 ? quads.size() : quads.size() - 12);
        for (size_t n = 0; n < k.faces.size(); ++n) {
            std::vector<int> f = numbers(k.faces[n]);
            const Vector corners[4] = {quads[n].c0, quads[n].c1, quads[n].c2, quads[n].c3};
            ASSERT_EQ(f.size(), 4u);
            for (int c = 0; c < 4; ++c) {
                ASSERT_GE(f[c], 1);
                ASSERT_LT(f[c], k.points_declared);
                EXPECT_EQ(k.points[f[c]], fixed_text(corners[c])) << i << " " << n;
            }
        }
    }
    EXPECT_EQ(numbers(g[0].faces[0])[0], 1);
    EXPECT_EQ(numbers(g[0].faces[0])[1], 2);
    EXPECT_EQ(first_drawn_component, 0);
    EXPECT_EQ(last_drawn_component, 1000000000);
}

TEST_F(MeshExportTest, JvxCylindersAndBeads)
{
    TestFolder folder;
    // Edges of length 2 and 4: 2 and 4 pieces of about 0.9.
    make_link({{{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}}, 0}});
    struct Case {
        int mode;
        std::vector<std::string> names;
        std::vector<int> pieces;  // per cylinder
    };
    // The pieces of one drawing follow in the order tubes, cylinders, beads, and lines give no
    // geometry at all. The open link of three beads has two cylinders.
    const Case cases[] = {
        {DRAW_CYLINDERS, {"Cylinder #0", "Cylinder #1"}, {2, 4}},
        {DRAW_MITRED_CYLINDERS, {"Cylinder #0", "Cylinder #1"}, {2, 4}},
        {DRAW_BEADS, {"Bead #0", "Bead #1", "Bead #2"}, {}},
        {DRAW_LINES, {}, {}},
        {DRAW_SMOOTH_TUBES | DRAW_CYLINDERS | DRAW_BEADS,
         {"Component #0", "Cylinder #0", "Cylinder #1", "Bead #0", "Bead #1", "Bead #2"},
         {2, 4}},
    };
    std::string name = folder.path("c");
    for (const Case& c : cases) {
        knot_drawing_mode = c.mode;
        run("jvxout " + name);
        EXPECT_EQ(knot_drawing_mode, c.mode);
        std::vector<JvxGeometry> g = parse_jvx(read_file(name + ".jvx"));
        ASSERT_EQ(g.size(), c.names.size()) << c.mode;
        size_t cylinder = 0;
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].name, c.names[i]);
            EXPECT_EQ((int)g[i].points.size(), g[i].points_declared) << g[i].name;
            EXPECT_EQ((int)g[i].faces.size(), g[i].faces_declared) << g[i].name;
            if (g[i].name.rfind("Cylinder", 0) == 0) {
                // This counter moves on at cylinders alone, since tubes and beads share the list
                // of names but have no entry among the pieces.
                int p = c.pieces[cylinder++];
                // A cylinder of p pieces has p + 1 rings of 12 points. For p = 2 that makes 36
                // points and 24 faces.
                int n = 12 * (p + 1);
                EXPECT_EQ(g[i].points_declared, n) << g[i].name;
                EXPECT_EQ(g[i].faces_declared, 12 * p) << g[i].name;
                // The points run along the cylinder first, so the next side starts p + 1 further
                // on: for p = 2 the first face is 0 1 4 3. Unlike the tubes, cylinders have no
                // filler point and count from 0.
                EXPECT_EQ(g[i].faces[0], "0 1 " + std::to_string(p + 2) + " " +
                                             std::to_string(p + 1));
                for (const std::string& f : g[i].faces)
                    for (int k : numbers(f)) {
                        EXPECT_GE(k, 0);
                        EXPECT_LT(k, n);
                    }
            } else if (g[i].name.rfind("Bead", 0) == 0) {
                // A bead is drawn as an icosahedron, with 12 corners and 20 triangles.
                EXPECT_EQ(g[i].points_declared, 12);
                EXPECT_EQ(g[i].faces_declared, 20);
                EXPECT_EQ(g[i].faces[0], "9 10 11");
                EXPECT_EQ(g[i].faces[19], "2 4 0");
            }
        }
    }
    // A bead's first point: bead 0 plus bead-radius 0.18 times the first vertex.
    knot_drawing_mode = DRAW_BEADS;
    run("jvxout " + name);
    std::vector<JvxGeometry> g = parse_jvx(read_file(name + ".jvx"));
    char first[96];
    // The products are formatted with six decimals as in the file, so -0.17562186 becomes
    // -0.175622.
    snprintf(first, sizeof first, "%f %f %f", 0.18 * -0.975677, 0.18 * 0.177816, 0.18 * 0.128204);
    EXPECT_EQ(g[0].points[0], first);
}

TEST_F(MeshExportTest, JvxTitleEscapesMarkup)
{
    TestFolder folder;
    make_link({square});
    knot_drawing_mode = DRAW_LINES;  // an empty geometries element
    // The file itself keeps these characters in its name; they are replaced by entities in the
    // title alone, where they would otherwise be read as markup.
    std::string name = folder.path("a&b<c>\"d");
    testing::internal::CaptureStdout();
    // The direct call passes the name on unchanged, without the command line's splitting into
    // words.
    export_jvx(name.c_str());
    testing::internal::GetCapturedStdout();
    std::string text = read_file(name + ".jvx");
    std::string escaped = folder.path("a&amp;b&lt;c&gt;&quot;d");
    EXPECT_NE(text.find("  <title>" + escaped + ".jvx</title>\n  <geometries>\n  </geometries>\n"),
              std::string::npos)
        << text;
}

TEST_F(MeshExportTest, JvxAfterObjWithNormalsWritesPlainLines)
{
    TestFolder folder;
    make_link({square});
    params.smart = 0;
    run("objout normals " + folder.path("n"));
    // The flag is global and still set after the OBJ export, which is the condition this test
    // needs: the JVX writer must not follow it.
    ASSERT_EQ(wavefront_normals, 1);
    run("jvxout " + folder.path("n"));
    std::string text = read_file(folder.path("n.jvx"));
    EXPECT_EQ(text.find("vn "), std::string::npos);
    std::vector<JvxGeometry> g = parse_jvx(text);
    ASSERT_EQ(g.size(), 1u);
    for (const std::string& f : g[0].faces)
        EXPECT_EQ(f.find("//"), std::string::npos) << f;
    // The square has 144 corners, and the filler at index 0 makes 145.
    EXPECT_EQ(g[0].points.size(), 145u);
    EXPECT_EQ(g[0].faces.size(), 144u);
}

TEST_F(MeshExportTest, NothingToOutputInJvx)
{
    // No link is made here, so the command finds no components and refuses before it needs a file
    // name.
    EXPECT_EQ(run("jvxout"), " *** Nothing to output!\n");
}

}  // namespace

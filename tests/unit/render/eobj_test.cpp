// EOBJ objects: the reader over a table of small files (every attribute and
// entity line, titles, bounds, messages with their line numbers, chained
// objects, transforms), textures shared by file, the face-block writer byte
// for byte, objects from the link, recolouring, obstacle boxes, rasters and
// reference-counted freeing.
#include "render/eobj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

namespace {

// A cube of edge 4 with one corner at the origin. The corner order of each face gives an outward
// normal: for "f 0 3 2 1", A = (0,0,0), B = (0,4,0), C = (4,4,0), and (C - B) x (A - B) =
// (0,0,-16), which points down out of the z = 0 side.
constexpr const char* cube_text =
    "# cube\n8\n"
    "0 0 0\n4 0 0\n4 4 0\n0 4 0\n0 0 4\n4 0 4\n4 4 4\n0 4 4\n"
    "f 0 3 2 1\nf 4 5 6 7\nf 0 1 5 4\nf 3 7 6 2\nf 0 4 7 3\nf 1 2 6 5\n";

// Runs f and returns what it printed. The return value of f is not passed on, so callers let their
// lambda store results through captured references.
template <class F>
std::string said_by(F f)
{
    return as_written(printed_by(f));
}

// The outcome of one read. A null object means the text was refused; otherwise the test owns the
// whole chain and hands it to free_eobj.
struct Reading {
    eOBJptr object = nullptr;
    std::string printed;
};

// Feeds the text to read_eobj as a stream, so a case needs no file on disk. The size is passed
// explicitly, which lets a text with a NUL byte inside reach the reader in full.
Reading read_text(const std::string& text, int flags = 0, double alpha = 1.0)
{
    Reading r;
    r.printed = said_by([&] {
        // fmemopen takes a non-const buffer, but a stream opened with "r" does not write to it, so
        // dropping the const does no harm.
        FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        // POSIX lets fmemopen fail for a size of zero. /dev/null stands in for the empty file and
        // reports end of file on the first read.
        if (text.empty())
            file = fopen("/dev/null", "r");
        r.object = read_eobj(file, flags, alpha);
        fclose(file);
    });
    return r;
}

// Builds the line the reader prints for each object it completes, with the same %f format of six
// decimals, so that tests can compare the output exactly.
std::string bbox_line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    char line[200];
    snprintf(line, sizeof line, "EOBJ bounding box: (%f, %f, %f) to (%f, %f, %f)\n", x0, y0, z0, x1,
             y1, z1);
    return line;
}

// Copies the corner numbers only. For a fancy polygon index_count is the number of corners, not of
// values on the line; the normals are in normal_indices.
std::vector<int> indices_of(const EobjEntity* e)
{
    return std::vector<int>(e->indices, e->indices + e->index_count);
}

// Counts the entities of this one object by walking from head. Objects chained through the
// object's own next pointer are not included.
int entity_count(const eOBJ* o)
{
    int n = 0;
    for (const EobjEntity* e = o->head; e; e = e->next)
        ++n;
    return n;
}

// The small tolerance is for rotated vertices: the sine and cosine of 90 degrees are not exact in
// floating point, so results such as (1, 2, 1) can be off in the last digits.
void expect_vertex(const Vector& v, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(v.x, x, 1e-12) << what;
    EXPECT_NEAR(v.y, y, 1e-12) << what;
    EXPECT_NEAR(v.z, z, 1e-12) << what;
}

// The reader depends on global settings, so the fixture sets them to known values before each test
// and puts back those that tests change.
class EobjTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        set_parameter_defaults();
        params.verbose = 0;
        eobj_global_scale = 1.0;
        eobj_normal_index_first = false;
        // Drops what is remembered of complaints from an earlier test, so that the exact text
        // expected does not depend on the order in which tests run.
        forget_previous_complaint();
    }
    // Runs even when an ASSERT ends a test early, so a changed scale or pair order cannot leak
    // into the next test.
    void TearDown() override
    {
        eobj_global_scale = 1.0;
        eobj_normal_index_first = false;
        set_parameter_defaults();
    }
};

// Three vertices, then the body lines given.
std::string triangle(const std::string& body)
{
    return "3\n0 0 0\n1 0 0\n0 1 0\n" + body;
}

// Each text must give a null object and exactly the expected output. Errors within an entity line
// print two messages: first the reason, then "bad entity found" with the line number.
TEST_F(EobjTest, RefusedFilesSayWhyAndOnWhichLine)
{
    // Each of these lines is one character over its limit, not counting the newline: 1 + 200 = 201
    // for a header, 5 + 296 = 301 for a vertex line and 3 + 59998 = 60001 for a body line.
    const std::string long_header = "#" + std::string(200, 'x') + "\n";
    const std::string long_vertex = "1\n0 0 0" + std::string(296, ' ') + "\n";
    const std::string long_body = triangle("p 0" + std::string(59998, ' ') + "\n");
    struct Case {
        const char* what;
        std::string text;
        std::string printed;  // exact
    };
    const Case cases[] = {
        {"empty file", "", "!end of file before end of data (line #1)\n"},
        {"only a header", "# t\n# u\n", "!end of file before end of data (line #3)\n"},
        {"no vertices", "# t\n0\n", "!Absurd value of 0 for number of vertices! (line #2)\n"},
        {"negative count", "-4\n", "!Absurd value of -4 for number of vertices! (line #1)\n"},
        {"not a count", "many\n", "!Absurd value of 0 for number of vertices! (line #1)\n"},
        {"one over ten million", "10000001\n",
         "!Absurd value of 10000001 for number of vertices! (line #1)\n"},
        // Ten million is taken: the vertex block is what is missing.
        {"ten million", "10000000\n0 0 0\n", "!end of file before end of data (line #3)\n"},
        {"short vertex block", "3\n0 0 0\n1 1 1\n", "!end of file before end of data (line #4)\n"},
        {"two numbers", "2\n0 0 0\n1 0\n",
         "!error on input line, expecting three numbers (line #3)\n"},
        {"four numbers", "1\n0 0 0 0\n",
         "!error on input line, expecting three numbers (line #2)\n"},
        {"not a number", "1\n0 x 0\n", "!error on input line, expecting three numbers (line #2)\n"},
        {"nan", "1\n0 nan 0\n", "!error on input line, expecting three numbers (line #2)\n"},
        {"header too long", long_header, "!line longer than 200 characters (line #1)\n"},
        {"count line too long", "1" + std::string(200, ' ') + "\n",
         "!line longer than 200 characters (line #1)\n"},
        {"vertex line too long", long_vertex, "!line longer than 300 characters (line #2)\n"},
        {"body line too long", long_body, "!line longer than 60000 characters (line #5)\n"},
        {"empty body line", triangle("f 0 1 2\n\n"), "!error on input line (line #6)\n"},
        {"blank body line", triangle("   \n"), "!error on input line (line #5)\n"},
        {"no letter", triangle("7 0 1 2\n"), "!error on input line (line #5)\n"},
        {"colour short", triangle("c 1 1\n"),
         "!distressing number of data elements (expected 3, found 2) (line #5)\n"},
        {"bare colour", triangle("c\n"),
         "!distressing number of data elements (expected 3, found 0) (line #5)\n"},
        {"alpha twice", triangle("a 1 1\n"),
         "!distressing number of data elements (expected 1, found 2) (line #5)\n"},
        {"scale of a word", triangle("S big\n"), "!error on input line (line #5)\n"},
        {"cull not whole", triangle("b 0.5\n"),
         "!error on input line, expecting an integer (line #5)\n"},
        {"two-corner face", triangle("f 0 1\n"),
         "!bad polygon found with too few (2) vertices!\n!bad entity found (line #5)\n"},
        {"two-corner g", triangle("g 0 1\n"),
         "!bad polygon found with too few (2) vertices!\n!bad entity found (line #5)\n"},
        {"odd fancy", triangle("F 0 0 1 1 2\n"),
         "!bad fancy polygon found with too few or odd number (5) vertices!\n"
         "!bad entity found (line #5)\n"},
        {"short fancy", triangle("F 0 0 1 1\n"),
         "!bad fancy polygon found with too few or odd number (4) vertices!\n"
         "!bad entity found (line #5)\n"},
        {"minus sign", triangle("f 0 -1 2\n"),
         "!bad character `-' found\n!bad entity found (line #5)\n"},
        {"index too large", triangle("f 0 1 3\n"),
         "!alarming value of 3 found for vertex index\n!bad entity found (line #5)\n"},
        {"index beyond int", triangle("l 0 99999999999\n"),
         "!alarming value of 2147483647 found for vertex index\n!bad entity found (line #5)\n"},
        {"no number", triangle("p x\n"), "!error on input line\n!bad entity found (line #5)\n"},
        {"bare entity", triangle("f\n"), "!error on input line\n!bad entity found (line #5)\n"},
        {"unknown entity", triangle("q 0 1 2\n"),
         "!unknown entity `q' found!\n!bad entity found (line #5)\n"},
        {"texture without a name", triangle("i\n"),
         "!error on input line, expecting a texture file name\n!bad entity found (line #5)\n"},
        {"texture name too long", triangle("i " + std::string(222, 'n') + " 0 1 2\n"),
         "!texture file name longer than 221 characters\n!bad entity found (line #5)\n"},
        {"NUL byte", triangle(std::string("p 0\0 1\n", 7)),
         "!bad character `\x01' found\n!bad entity found (line #5)\n"},
    };
    // Checks are EXPECT rather than ASSERT, so one failing case does not hide the rest. Freeing is
    // for a text that is read against expectation; with the usual null it does nothing.
    for (const Case& c : cases) {
        forget_previous_complaint();
        const Reading r = read_text(c.text);
        EXPECT_EQ(r.object, nullptr) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
        free_eobj(r.object);
    }
}

TEST_F(EobjTest, TitlesComeFromTheFirstLineOnly)
{
    struct Case {
        const char* text;
        const char* title;  // null: none
    };
    // The title starts at the third character: the "#" and whatever follows it are dropped, so
    // "#-two words" gives "two words" and "#x" leaves nothing. A missing title is a null pointer,
    // not an empty string. The second header line of "# later" does not replace the first.
    const Case cases[] = {
        {"#x\n1\n0 0 0\n", nullptr},
        {"#\n1\n0 0 0\n", nullptr},
        {"# cube\n1\n0 0 0\n", "cube"},
        {"#-two words\n# later\n1\n0 0 0\n", "two words"},
        {"1\n0 0 0\n", nullptr},
    };
    for (const Case& c : cases) {
        const Reading r = read_text(c.text);
        ASSERT_NE(r.object, nullptr) << c.text;
        if (c.title)
            EXPECT_STREQ(r.object->title, c.title) << c.text;
        else
            EXPECT_EQ(r.object->title, nullptr) << c.text;
        // A single vertex at the origin gives a box whose two corners coincide.
        EXPECT_EQ(r.printed, bbox_line(0, 0, 0, 0, 0, 0)) << c.text;
        free_eobj(r.object);
    }
}

// An attribute line changes the values in force, and each entity keeps a copy of those at the
// point where it is read. Later attribute lines leave earlier entities as they were.
TEST_F(EobjTest, EntityLinesTakeTheAttributesInForce)
{
    // The tabs in the "l" line and the trailing blanks in the "s" line check that any such spacing
    // separates numbers and that blanks at the end are not taken for a missing index.
    const Reading r = read_text(triangle(
        "f 0 1 2\n"
        "c 0.5 0.25 1\nP 3\nL 2.5\nb 0\n"
        "g 2 1 0\n"
        "l\t0\t1\n"
        "s 1 2   \n"
        "p 2\n"
        "a 0.5\n"
        "F 0 2 1 0 2 1\n"));
    ASSERT_NE(r.object, nullptr) << r.printed;
    const eOBJ* o = r.object;
    EXPECT_EQ(o->vertex_count, 3);
    EXPECT_EQ(entity_count(o), 6);
    // The last "a" set the cull value again, so the object culls.
    EXPECT_EQ(o->flags, EOBJ_TRANSLUCENT | EOBJ_CULL);
    struct Want {
        int primitive, flags;
        std::vector<int> indices;
        double red, alpha, point, line;
    };
    // The first face has the defaults: white, opaque, sizes 1 and culling on. "g" makes a polygon
    // without ENTITY_FACE. The last line, "F 0 2 1 0 2 1", is the corner and normal pairs (0,2),
    // (1,0), (2,1), so its corners are 0, 1, 2.
    const Want want[] = {
        {EOBJ_POLYGON, ENTITY_FACE | ENTITY_CULL, {0, 1, 2}, 1, 1, 1, 1},
        {EOBJ_POLYGON, 0, {2, 1, 0}, 0.5, 1, 3, 2.5},
        {EOBJ_LINE_LOOP, 0, {0, 1}, 0.5, 1, 3, 2.5},
        {EOBJ_LINE_STRIP, 0, {1, 2}, 0.5, 1, 3, 2.5},
        {EOBJ_POINTS, 0, {2}, 0.5, 1, 3, 2.5},
        {EOBJ_POLYGON, ENTITY_FACE | ENTITY_FANCY | ENTITY_CULL | ENTITY_OWN_ALPHA, {0, 1, 2},
         0.5, 0.5, 3, 2.5},
    };
    const EobjEntity* e = o->head;
    for (const Want& w : want) {
        // Stops the test if the list is shorter than the table, before the null pointer would be
        // read.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->primitive, w.primitive);
        EXPECT_EQ(e->flags, w.flags) << w.primitive;
        EXPECT_EQ(indices_of(e), w.indices);
        EXPECT_EQ(e->red, w.red);
        EXPECT_EQ(e->alpha, w.alpha);
        EXPECT_EQ(e->point_size, w.point);
        EXPECT_EQ(e->line_width, w.line);
        e = e->next;
    }
    EXPECT_EQ(o->head->next->green, 0.25);
    EXPECT_EQ(o->head->next->blue, 1.0);
    // The face's normal is (C - B) x (A - B), and its plane has it on the positive side.
    expect_vertex(o->head->normal, 0, 0, 1, "normal");
    // The triangle lies in z = 0 and touches the origin, so a, b and d are exactly 0. Only the
    // sign of c is checked, which leaves the scale of the plane's coefficients open.
    const Plane& pl = o->head->plane;
    EXPECT_GT(pl.c, 0);
    EXPECT_EQ(pl.a, 0);
    EXPECT_EQ(pl.b, 0);
    EXPECT_EQ(pl.d, 0);
    free_eobj(r.object);
}

// With an alpha argument of 0 the entity still takes 0.3 from the file but does not get
// ENTITY_OWN_ALPHA, unlike with the argument 1 used elsewhere. The face keeps the culling in force
// when it was read, while the object's flag follows the value at the end of the file.
TEST_F(EobjTest, AlphaWithoutFactorAndFinalCull)
{
    const Reading r = read_text(triangle("a 0.3\nf 0 1 2\nb 0\n"), 0, 0.0);
    ASSERT_NE(r.object, nullptr) << r.printed;
    EXPECT_EQ(r.object->flags, EOBJ_TRANSLUCENT);  // the last "b" turned culling off
    EXPECT_EQ(r.object->head->flags, ENTITY_FACE | ENTITY_CULL);  // no own alpha
    EXPECT_EQ(r.object->head->alpha, 0.3);
    free_eobj(r.object);
}

// Normals are taken from the same vertex list as corners. Here 0 to 2 are corners and 4 to 6 are
// normals, so a reader that swapped the two halves of a pair would show at once.
TEST_F(EobjTest, FancyPolygonsReadTheirPairsInEitherOrder)
{
    const std::string text = "7\n0 0 0\n1 0 0\n0 1 0\n9 9 9\n0 0 1\n0 0 2\n0 0 3\n"
                             "F 0 4 1 5 2 6\n";
    Reading r = read_text(text);
    ASSERT_NE(r.object, nullptr) << r.printed;
    const EobjEntity* e = r.object->head;
    EXPECT_EQ(e->index_count, 3);
    EXPECT_EQ(indices_of(e), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(e->normal_indices, e->normal_indices + 3),
              (std::vector<int>{4, 5, 6}));
    free_eobj(r.object);

    // The setting must be made before the read, since the pairs are split as the line is parsed.
    // With it, "4 0 5 1 6 2" gives the same corners and normals as "0 4 1 5 2 6" without it.
    eobj_normal_index_first = true;
    r = read_text("7\n0 0 0\n1 0 0\n0 1 0\n9 9 9\n0 0 1\n0 0 2\n0 0 3\nF 4 0 5 1 6 2\n");
    ASSERT_NE(r.object, nullptr) << r.printed;
    e = r.object->head;
    EXPECT_EQ(indices_of(e), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(e->normal_indices, e->normal_indices + 3),
              (std::vector<int>{4, 5, 6}));
    free_eobj(r.object);
}

TEST_F(EobjTest, OutlineReadingTurnsFacesIntoLoops)
{
    const Reading r = read_text(triangle("f 0 1 2\nF 0 0 1 1 2 2\ng 0 1 2\ni\n"),
                                EOBJ_READ_OUTLINES);
    // "i" is still a textured face, and has no name here.
    EXPECT_EQ(r.object, nullptr);
    // The same text without the "i" line is accepted, which shows that this line alone caused the
    // refusal above.
    const Reading s = read_text(triangle("f 0 1 2\nF 0 0 1 1 2 2\ng 0 1 2\n"), EOBJ_READ_OUTLINES);
    ASSERT_NE(s.object, nullptr) << s.printed;
    EXPECT_EQ(s.object->flags & EOBJ_OUTLINES, EOBJ_OUTLINES);
    int loops = 0;
    for (const EobjEntity* e = s.object->head; e; e = e->next) {
        EXPECT_EQ(e->primitive, EOBJ_LINE_LOOP);
        EXPECT_EQ(e->flags & (ENTITY_FACE | ENTITY_FANCY), 0);
        ++loops;
    }
    EXPECT_EQ(loops, 3);
    // In outline mode the fancy line is not split into pairs: all six numbers stay as corners of
    // the loop, normals included.
    EXPECT_EQ(indices_of(s.object->head->next), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    free_eobj(s.object);
}

TEST_F(EobjTest, TransformsScaleMoveAndTurnInOrder)
{
    struct Case {
        const char* what;
        const char* body;
        double global;
        Vector want;  // where the vertex (2, 1, 1) goes
    };
    // Each row traces the vertex (2, 1, 1). With origin (1, 1, 1) and scale 3 it goes to (1, 0, 0)
    // and then (3, 0, 0), so the origin is subtracted first. The file's scale and the global one
    // multiply: 3 * 2 = 6 gives (12, 6, 6). For "x then y" the y turn gives (1, 1, -2) and the x
    // turn then (1, 2, 1). For "r 90 0 90" the z turn gives (-1, 2, 1) and the x turn then (-1,
    // -1, 2).
    const Case cases[] = {
        {"nothing", "", 1, {2, 1, 1}},
        {"global scale", "", 2, {4, 2, 2}},
        {"origin then scale", "o 1 1 1\nS 3\n", 1, {3, 0, 0}},
        {"scale and global", "S 3\n", 2, {12, 6, 6}},
        // M = Rx(90) Ry(90): the y turn acts first.
        {"x then y", "r 90 0 0\nr 0 90 0\n", 1, {1, 2, 1}},
        {"y then x", "r 0 90 0\nr 90 0 0\n", 1, {1, -1, -2}},
        // One line with both: the same matrix as the two lines x then y.
        {"both on one line", "r 90 90 0\n", 1, {1, 2, 1}},
        {"z on one line first", "r 90 0 90\n", 1, {-1, -1, 2}},
    };
    for (const Case& c : cases) {
        // The global scale is applied while the file is read, so it has to be set before
        // read_text.
        eobj_global_scale = c.global;
        const Reading r = read_text(std::string("1\n2 1 1\n") + c.body);
        ASSERT_NE(r.object, nullptr) << c.what << r.printed;
        expect_vertex(r.object->vertices[0], c.want.x, c.want.y, c.want.z, c.what);
        free_eobj(r.object);
    }
}

// A "#" line after the body ends one object, and the next object starts on the line after it with
// its own header, count and vertices. Vertex indices start again at 0 in each object.
TEST_F(EobjTest, ChainedObjectsFollowTheirHashLines)
{
    // "# second" is a title because a separate "#" line comes before it. "# end of second" is
    // itself the separator, so its words are not used as a title for the third object.
    const std::string text = "# first\n3\n0 0 0\n1 0 0\n0 1 0\nf 0 1 2\n#\n"
                             "# second\n2\n0 0 0\n0 0 5\nl 0 1\n# end of second\n"
                             "1\n7 7 7\np 0\n";
    const Reading r = read_text(text, EOBJ_READ_OUTLINES, 0.0);
    ASSERT_NE(r.object, nullptr) << r.printed;
    const eOBJ* a = r.object;
    ASSERT_NE(a->next, nullptr);
    const eOBJ* b = a->next;
    ASSERT_NE(b->next, nullptr);
    const eOBJ* c = b->next;
    EXPECT_EQ(c->next, nullptr);
    EXPECT_STREQ(a->title, "first");
    EXPECT_STREQ(b->title, "second");
    EXPECT_EQ(c->title, nullptr);  // the line after its "#" line is its count
    EXPECT_EQ(a->head->primitive, EOBJ_LINE_LOOP);  // reader flags of the first only
    EXPECT_EQ(b->flags & EOBJ_OUTLINES, 0);
    EXPECT_EQ(b->vertex_count, 2);
    // One box is printed per object, in file order, and covers that object's vertices only.
    EXPECT_EQ(r.printed, bbox_line(0, 0, 0, 1, 1, 0) + bbox_line(0, 0, 0, 0, 0, 5) +
                             bbox_line(7, 7, 7, 7, 7, 7));
    free_eobj(r.object);

    // A "#" line ending the file starts nothing.
    const Reading d = read_text(triangle("f 0 1 2\n#\n"));
    ASSERT_NE(d.object, nullptr) << d.printed;
    EXPECT_EQ(d.object->next, nullptr);
    free_eobj(d.object);

    // An error in a later object refuses the whole file, counting its lines.
    forget_previous_complaint();
    const Reading e = read_text(triangle("f 0 1 2\n#\n# two\n1\n0 0 0\nf 0 0\n"));
    EXPECT_EQ(e.object, nullptr);
    EXPECT_EQ(e.printed, bbox_line(0, 0, 0, 1, 1, 0) +
                             "!bad polygon found with too few (2) vertices!\n"
                             "!bad entity found (line #10)\n");
}

// Textures are counted per file name, one user for each entity that uses the file, across objects.
// The picture is dropped when its count reaches 0.
TEST_F(EobjTest, TexturesAreSharedByFileName)
{
    TestFolder folder;
    // The length 12 is 2 * 2 pixels of 3 bytes. It must be given because the pixel data holds NUL
    // bytes, at which a plain literal would be cut off.
    const std::string ppm = folder.write("red.ppm", std::string("P6\n2 2\n255\n") +
                                                        std::string("\xff\0\0\xff\0\0\xff\0\0\xff\0\0", 12));
    const std::string pam = folder.write(
        "grey.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n" +
                        std::string(1, '\x80'));
    const std::string body = "i " + ppm + " 0 1 2 3\ni " + ppm + " 3 2 1 0\nI " + pam +
                             " 0 1 2\n";
    Reading r = read_text("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n" + body);
    ASSERT_NE(r.object, nullptr) << r.printed;
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 2);
    EXPECT_EQ(eobj_texture_users(pam.c_str()), 1);
    const EobjEntity* e = r.object->head;
    // The entity that loads the picture does not carry the shared flag; one that finds it already
    // loaded does.
    EXPECT_EQ(e->flags & ENTITY_SHARED_TEXTURE, 0);
    EXPECT_EQ(e->next->flags & ENTITY_SHARED_TEXTURE, ENTITY_SHARED_TEXTURE);
    EXPECT_EQ(e->flags & ENTITY_FACE, ENTITY_FACE);
    EXPECT_EQ(indices_of(e), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(indices_of(e->next), (std::vector<int>{3, 2, 1, 0}));

    // A second object of the same file shares it too; freeing one keeps it.
    Reading s = read_text("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\ni " + ppm + " 0 1 2\n");
    ASSERT_NE(s.object, nullptr) << s.printed;
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 3);
    // Takes away two of the three users of the red picture, among them the entity that loaded it.
    // The texture must outlive that entity, as the second object still uses it.
    free_eobj(r.object);
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 1);
    EXPECT_EQ(eobj_texture_users(pam.c_str()), 0);
    free_eobj(s.object);
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 0);
    // Gone with its last user; a later load of the file gets a live one.
    s = read_text("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\ni " + ppm + " 0 1 2\n");
    ASSERT_NE(s.object, nullptr) << s.printed;
    EXPECT_EQ(s.object->head->flags & ENTITY_SHARED_TEXTURE, 0);
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 1);
    free_eobj(s.object);

    // A refused line gives its texture back; a missing picture refuses the file.
    forget_previous_complaint();
    // The texture is taken up before the two corners are found to be too few, so the refusal has
    // to give it back. A count of 0 shows that nothing is left holding it.
    r = read_text("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\ni " + ppm + " 0 1\n");
    EXPECT_EQ(r.object, nullptr);
    EXPECT_EQ(eobj_texture_users(ppm.c_str()), 0);
    const std::string missing = folder.path("none.ppm");
    r = read_text(triangle("i " + missing + " 0 1 2\n"));
    EXPECT_EQ(r.object, nullptr);
    EXPECT_NE(r.printed.find("!can't read texture image `" + missing + "'\n!bad entity found (line #5)\n"),
              std::string::npos)
        << r.printed;
}

TEST_F(EobjTest, TheFaceBlockIsWrittenByteForByte)
{
    // The mix covers what the writer must sort out: a line between faces, two faces in a row of
    // one colour, and a fancy polygon. The final "b 1" turns the object's culling on again, which
    // the block repeats as its own "b 1".
    const Reading r = read_text(
        "# two\n5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 2\n"
        "b 0\nf 0 1 2 3\nc 1 0 0\nl 0 4\nf 0 1 4\nf 1 2 4\nc 1 1 1\nF 2 4 3 4 4 4\nb 1\n");
    ASSERT_NE(r.object, nullptr) << r.printed;
    char* bytes = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&bytes, &length);
    const std::string printed = said_by([&] {
        // The false call writes the vertices, the true call the attributes and faces. The offset
        // is added to each index, so that the faces fit vertices placed after ten others: "f 0 1 2
        // 3" becomes "f 10 11 12 13".
        write_eobj_block(out, r.object, false, 0);
        write_eobj_block(out, r.object, true, 10);
    });
    // The buffer and its length are only settled once the stream is flushed or closed, so this
    // comes before they are read. The buffer then belongs to the test, which frees it.
    fclose(out);
    // The line entity is left out, a colour is written only where it differs from the one before,
    // and the fancy polygon comes out as a plain face with its corners 2, 3, 4 and no normals.
    EXPECT_EQ(std::string(bytes, length),
              "0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
              "1.000000 1.000000 0.000000\n0.000000 1.000000 0.000000\n"
              "0.500000 0.500000 2.000000\n"
              "b 1\n"
              "c 1.000000 1.000000 1.000000\nf 10 11 12 13\n"
              "c 1.000000 0.000000 0.000000\nf 10 11 14\nf 11 12 14\n"
              "c 1.000000 1.000000 1.000000\nf 12 13 14\n");
    EXPECT_EQ(printed, "saving faces with offset 10\n");
    free(bytes);
    free_eobj(r.object);

    // Without culling, and a first colour of (0, 0, -1) is not written.
    const Reading s = read_text(triangle("c 0 0 -1\nf 0 1 2\nb 0\n"));
    ASSERT_NE(s.object, nullptr) << s.printed;
    out = open_memstream(&bytes, &length);
    said_by([&] { write_eobj_block(out, s.object, true, 0); });
    fclose(out);
    EXPECT_EQ(std::string(bytes, length), "b 0\nf 0 1 2\n");
    free(bytes);
    free_eobj(s.object);
}

TEST_F(EobjTest, ObjectsFromTheLink)
{
    // The second value of each pair tells closed (1) from open (0): the open square becomes a line
    // strip further down, the closed one a loop.
    make_link({{square_beads(2), 1}, {square_beads(3), 0}});
    comps[0].colour[0] = 0.25;
    comps[1].colour[0] = 0.75;

    // Mode 1 makes one face of each component, the open one too. Beads are numbered on through the
    // link, so the second square has vertices 4 to 7. The flag 8 ends up on the object and not on
    // the faces.
    eOBJptr faces = eobj_from_link(1, 8);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->vertex_count, 8);
    EXPECT_EQ(faces->flags, 8);
    ASSERT_EQ(entity_count(faces), 2);
    EXPECT_EQ(indices_of(faces->head), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(faces->head->flags, ENTITY_FACE);
    EXPECT_EQ(faces->head->red, 0.25);
    EXPECT_EQ(faces->head->alpha, 1.0);
    EXPECT_EQ(indices_of(faces->tail), (std::vector<int>{4, 5, 6, 7}));
    expect_vertex(faces->head->normal, 0, 0, 1, "normal of the square");
    expect_vertex(faces->vertices[6], 3, 3, 0, "bead copied");
    free_eobj(faces);

    // Mode 4 draws each component as a line in its own colour, as a loop if closed and as a strip
    // if open.
    eOBJptr lines = eobj_from_link(4, 0);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->head->primitive, EOBJ_LINE_LOOP);
    EXPECT_EQ(lines->tail->primitive, EOBJ_LINE_STRIP);
    EXPECT_EQ(lines->tail->red, 0.75);
    EXPECT_EQ(lines->tail->flags, 0);
    free_eobj(lines);

    // Mode 2 joins bead i of one component to bead i of the next with a four-cornered face. With
    // four beads, side i is {i, i + 1, i + 5, i + 4}, and the last wraps round to {3, 0, 4, 7},
    // even though the second square is open. The colour is that of the first component.
    eOBJptr quads = nullptr;
    std::string printed = said_by([&] { quads = eobj_from_link(2, 4); });
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(printed, "eobj_flags are 4\n");
    const std::vector<std::vector<int>> want = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                                                {3, 0, 4, 7}};
    std::vector<std::vector<int>> got;
    for (const EobjEntity* e = quads->head; e; e = e->next) {
        got.push_back(indices_of(e));
        EXPECT_EQ(e->flags, 4 | ENTITY_FACE);
        EXPECT_EQ(e->red, 0.25);
    }
    EXPECT_EQ(got, want);
    free_eobj(quads);

    // Mode 3 copies the beads as vertices and makes no entities; here an object without entities
    // is a valid result.
    eOBJptr bare = eobj_from_link(3, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->head, nullptr);
    EXPECT_EQ(bare->vertex_count, 8);
    free_eobj(bare);

    // Four beads cannot be paired with five, so the only pair is skipped. In this mode ending up
    // with no entities is a failure, and null is returned.
    make_link({{square_beads(2), 1}, {circle_beads(5, 1), 1}});
    forget_previous_complaint();
    printed = said_by([&] { quads = eobj_from_link(2, 0); });
    EXPECT_EQ(quads, nullptr);
    EXPECT_EQ(printed, "!skipping components 0 and 1 because they differ in number of beads\n"
                       "!no entities created!\n");

    make_link({{line_beads(2), 0}});
    printed = said_by([&] { quads = eobj_from_link(1, 0); });
    EXPECT_EQ(quads, nullptr);
    EXPECT_EQ(printed, "!can't work with that\n");
}

TEST_F(EobjTest, RecolouringKeepsOwnAlpha)
{
    const Reading r = read_text(triangle("f 0 1 2\nl 0 1\np 2\na 0.2\nf 2 1 0\n"));
    ASSERT_NE(r.object, nullptr);
    eOBJptr o = r.object;
    // Cleared so that the translucent flag found afterwards can only have come from set_eobj_alpha
    // and not from the "a" line in the text.
    o->flags = 0;
    set_eobj_alpha(o, 0.6);
    EXPECT_EQ(o->flags & EOBJ_TRANSLUCENT, EOBJ_TRANSLUCENT);
    EXPECT_EQ(o->head->alpha, 0.6);
    EXPECT_EQ(o->head->next->alpha, 0.6);
    EXPECT_EQ(o->head->next->flags & ENTITY_CULL, ENTITY_CULL);
    EXPECT_EQ(o->tail->alpha, 0.2);  // its own

    const double green[3] = {0, 1, 0};
    // The range is a number of corners, both ends included: the line with 2 and the point with 1
    // are recoloured, the face with 3 is not. White already has green 1, so it is the red value
    // that tells the two apart.
    set_eobj_colour_range(o, green, 1, 2);
    EXPECT_EQ(o->head->green, 1.0);  // three corners: outside the range
    EXPECT_EQ(o->head->red, 1.0);
    EXPECT_EQ(o->head->next->red, 0.0);
    EXPECT_EQ(o->head->next->next->red, 0.0);
    free_eobj(o);
}

TEST_F(EobjTest, ObstacleBoxesHoldTheirBounds)
{
    const Reading r = read_text(cube_text);
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(r.printed, bbox_line(0, 0, 0, 4, 4, 4));
    // The inside point lies on the box itself, at the largest x and the smallest y, so the bounds
    // count as inside. The other is only 0.001 beyond.
    const Vector inside{4, 0, 2}, outside{4.001, 2, 2};
    // Without EOBJ_ACTIVE no point is held, so this check has to come before the flag is set. A
    // null object holds nothing either.
    EXPECT_FALSE(eobj_box_contains(r.object, inside));  // not active yet
    r.object->flags |= EOBJ_ACTIVE;
    EXPECT_TRUE(eobj_box_contains(r.object, inside));
    EXPECT_FALSE(eobj_box_contains(r.object, outside));
    EXPECT_FALSE(eobj_box_contains(nullptr, inside));
    free_eobj(r.object);
}

TEST_F(EobjTest, ACubeFillsExactlyItsCells)
{
    const Reading r = read_text(cube_text);
    ASSERT_NE(r.object, nullptr);
    constexpr int side = 12;
    std::vector<unsigned char> lattice(side * side * side, 0);
    // The offset moves the cube to cells 3 to 7, 2 to 6 and 5 to 9. The box printed is two cells
    // wider on each side, (1, 0, 3) to (9, 8, 11), and so just fits a lattice with cells 0 to 11.
    const int offset[3] = {3, 2, 5};
    const std::string printed = said_by(
        [&] { EXPECT_TRUE(rasterize_eobj(r.object, 7, lattice.data(), side, offset)); });
    EXPECT_EQ(printed, "rasterizing scenery object `cube' into cubic lattice with value 7\n"
                       "lattice bbox: (1, 0, 3) --> (9, 8, 11)\n");
    int filled = 0;
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Cells are stored with x running fastest, then y, then z.
                const unsigned char v = lattice[(z * side + y) * side + x];
                const bool in = x >= 3 && x <= 7 && y >= 2 && y <= 6 && z >= 5 && z <= 9;
                EXPECT_EQ(v, in ? 7 : 0) << x << " " << y << " " << z;
                filled += v != 0;
            }
    // Both end cells are filled, so an edge of length 4 covers 5 cells: 5 * 5 * 5 = 125.
    EXPECT_EQ(filled, 125);

    // One cell too far: nothing is filled.
    std::vector<unsigned char> small(side * side * side, 0);
    // With z moved on by one, the widened box would reach cell 12. The cube itself would still
    // fit, at 6 to 10, but the whole box is tested before a cell is written.
    const int shifted[3] = {3, 2, 6};
    forget_previous_complaint();
    const std::string refused = said_by(
        [&] { EXPECT_FALSE(rasterize_eobj(r.object, 7, small.data(), side, shifted)); });
    EXPECT_EQ(refused, "rasterizing scenery object `cube' into cubic lattice with value 7\n"
                       "!bounding box of object doesn't lie within lattice\n");
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), side * side * side);
    free_eobj(r.object);
}

TEST_F(EobjTest, FreeingWaitsForTheLastReference)
{
    // With this on, freeing prints "del:" and the title, which is how the test can see when an
    // object really goes.
    params.Debug = 1;
    Reading r = read_text("# held\n1\n0 0 0\n#\n# next\n1\n1 1 1\n");
    ASSERT_NE(r.object, nullptr);
    // Set by hand to stand for a second holder. The first free only lowers the count and leaves
    // the object readable; the second frees it together with the object chained to it, so r.object
    // must not be used after that.
    r.object->reference_count = 2;
    EXPECT_EQ(said_by([&] { free_eobj(r.object); }), "");
    EXPECT_EQ(r.object->reference_count, 1);
    EXPECT_EQ(said_by([&] { free_eobj(r.object); }), "del: held del: next ");
    free_eobj(nullptr);
    free_entities(nullptr);  // nothing to do
}

}  // namespace

namespace {

// The sample objects that ship with the program read, with their titles and
// chains.
TEST_F(EobjTest, TheSampleObjectsRead)
{
    // objects is the length of the chain, while title, vertices and entities describe its first
    // object only.
    struct Case {
        const char* file;
        const char* title;
        int objects, vertices, entities;
    };
    const Case cases[] = {
        {"cube.eobj", "cube", 1, 8, 6},
        {"tetrahedron.eobj", "tetrahedron", 1, 4, 4},
        {"frame.eobj", "frame", 1, 7, 5},
        {"pyramid_pair.eobj", "pyramid", 2, 5, 5},
        {"bfacf/marker.eobj", "lattice site marker", 1, 6, 8},
    };
    for (const Case& c : cases) {
        // The path starts from the source tree named by the build, so the test does not depend on
        // the directory it is run from.
        const std::string path = std::string(QV_SOURCE_TREE) + "/resources/basic/" + c.file;
        eOBJptr o = nullptr;
        said_by([&] { o = read_eobj_file(path.c_str(), 0, 1.0); });
        ASSERT_NE(o, nullptr) << c.file;
        EXPECT_STREQ(o->title, c.title);
        int objects = 0;
        for (const eOBJ* p = o; p; p = p->next)
            ++objects;
        EXPECT_EQ(objects, c.objects) << c.file;
        EXPECT_EQ(o->vertex_count, c.vertices) << c.file;
        EXPECT_EQ(entity_count(o), c.entities) << c.file;
        // Faces turn outward: the centre of the box is on the inner side of each.
        Vector centre;
        midpoint_vector(centre, o->box_min, o->box_max);
        // plane_side_vector is true on the side the normal points to, so false for the centre
        // means the normal points away from it. Entities without ENTITY_FACE are passed over, and
        // only the first object of a chain is checked.
        for (const EobjEntity* e = o->head; e; e = e->next) {
            if (e->flags & ENTITY_FACE) {
                EXPECT_FALSE(plane_side_vector(centre, e->plane)) << c.file;
            }
        }
        free_eobj(o);
    }
}

}  // namespace

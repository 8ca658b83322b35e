// The arrow scenery constructor: its first-pass script, the lines and EOBJ
// files of the second pass on files written here and on files the program
// itself writes, every fatal end, and the built executable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"
#include "tests/support/test_vectors.h"

#include "runtime/programs.h"
#include "tools/arrow/arrow.h"

namespace {

using ArrowRun = ToolRun;

// Runs the two-pass arrow tool and checks what it prints and the EOBJ file it writes. Pass 0
// prints a script that makes the program save a temporary text and an OBJ export; pass 1 reads
// both, builds the object and prints the lines that load it. The earlier tests write both inputs
// from an ideal cylinder, so expected vertices can be computed. The later ones let the program
// write them, and the last starts the built executable instead of calling arrow_main here.
ArrowRun run_arrow(const std::vector<std::string>& words)
{
    return run_tool_in_process(arrow_main, set_arrow_output, "QV-cons-arrow", words);
}

// A newline at the end adds no empty line, and empty text gives an empty list, so a caller must
// check for that before it takes front() or back().
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Vector vector_of(const std::string& text)
{
    // Coordinates missing at the end of a line stay NaN, and NaN fails EXPECT_NEAR at any
    // tolerance. A line "1 2" therefore cannot pass for one whose z is 0.
    Vector v{NAN, NAN, NAN};
    std::istringstream(text) >> v.x >> v.y >> v.z;
    return v;
}

// Drops the leading f or F and stops at the first text that is not a number. That suits EOBJ
// faces; OBJ corners such as 5//5 are cut up in read_obj instead.
std::vector<long long> numbers_after_word(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<long long> numbers;
    for (long long n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// An EOBJ file cut into its parts.
struct Eobj {
    std::string title;
    // Stays -1 when the file is missing or has fewer than two lines, so it cannot be mistaken for
    // an object without vertices.
    long long count = -1;
    std::vector<Vector> lines;  // the vertex lines
    std::string colour;
    std::vector<std::string> faces;
};

// Takes the file by position: title, count, that many vertex lines, the colour, and the rest as
// faces. A file cut short yields fewer lines than its count, which is why tests look at both
// e.count and e.lines.size().
Eobj read_eobj(const std::string& path)
{
    std::vector<std::string> lines = lines_of(read_file(path));
    Eobj e;
    if (lines.size() < 2)
        return e;
    e.title = lines[0];
    e.count = std::stoll(lines[1]);
    size_t at = 2;
    for (long long i = 0; i < e.count && at < lines.size(); ++i)
        e.lines.push_back(vector_of(lines[at++]));
    if (at < lines.size())
        e.colour = lines[at++];
    while (at < lines.size())
        e.faces.push_back(lines[at++]);
    return e;
}

// An OBJ file's positions, normals and faces (1-based vertex numbers).
struct Obj {
    std::vector<Vector> positions, normals;
    std::vector<std::vector<long long>> faces;
};

Obj read_obj(const std::string& path)
{
    Obj o;
    for (const std::string& line : lines_of(read_file(path))) {
        // The space belongs to the prefix, so a "vn" line is not taken for a "v" line.
        if (line.rfind("vn ", 0) == 0)
            o.normals.push_back(vector_of(line.substr(3)));
        else if (line.rfind("v ", 0) == 0)
            o.positions.push_back(vector_of(line.substr(2)));
        else if (line.rfind("f ", 0) == 0) {
            std::vector<long long> face;
            std::istringstream in(line.substr(2));
            // A corner "5//5" is cut at its first slash and gives 5. Without a slash, find returns
            // npos and the whole word is kept.
            for (std::string corner; in >> corner;)
                face.push_back(std::stoll(corner.substr(0, corner.find('/'))));
            o.faces.push_back(face);
        }
    }
    return o;
}

void expect_near(const Vector& a, const Vector& b, double tolerance, const std::string& where)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << where;
    EXPECT_NEAR(a.y, b.y, tolerance) << where;
    EXPECT_NEAR(a.z, b.z, tolerance) << where;
}

// A straight tube along x: section r at x = r, side k of n at angle 2 pi k / n,
// radius 2, normal pointing out; vertex r n + k.
Vector cylinder_normal(int vertex, int n)
{
    // Vertex 13 with n = 8 is side 5, since 13 mod 8 = 5, at 225 degrees.
    double angle = 2 * M_PI * (vertex % n) / n;
    return {0, std::cos(angle), std::sin(angle)};
}

Vector cylinder_position(int vertex, int n)
{
    // The division must be done on integers before the cast, so that the vertices of one section
    // share the same x: vertex 13 with n = 8 lies at x = 1, not 1.625.
    return plus(Vector{static_cast<double>(vertex / n), 0, 0}, times(2, cylinder_normal(vertex, n)));
}

std::string line_of(const Vector& v)
{
    char text[200];
    // Six decimals round by up to 5e-7. Position, scaled normal and the tool's own output each add
    // such an error, which is why most comparisons of computed vertices allow 2e-6.
    snprintf(text, sizeof text, "%f %f %f", v.x, v.y, v.z);
    return text;
}

// The OBJ export of that tube, vertices and normals interleaved as the
// program writes them, with a face per side of each section but the last.
std::string cylinder_obj(int sections, int n)
{
    std::string text = "g\n";
    for (int v = 0; v < sections * n; ++v)
        text += "v " + line_of(cylinder_position(v, n)) + "\nvn " + line_of(cylinder_normal(v, n)) + "\n";
    // No face joins the last section to the first, so 8 sections of 8 sides give 56 faces, while
    // the tool announces the 64 of a closed tube from the counts.
    for (int r = 0; r + 1 < sections; ++r)
        for (int k = 0; k < n; ++k) {
            // Numbers are 1-based, and the last side closes on the first: with n = 8, r = 0 and k
            // = 7 the corners are 8, 1, 9 and 16.
            int a = r * n + k + 1, b = r * n + (k + 1) % n + 1;
            int c = b + n, d = a + n;
            text += "f " + std::to_string(a) + "//" + std::to_string(a) + " " + std::to_string(b) +
                    "//" + std::to_string(b) + "  " + std::to_string(c) + "//" + std::to_string(c) +
                    "  " + std::to_string(d) + "//" + std::to_string(d) + "\n";
        }
    return text;
}

// The second pass works from the first four numbers: sections per bead are ncurnbeads / nbeads,
// and a closed tube has nseg x ncurnbeads vertices. With 4, 8 and 8 that is ncur = 2 and 64
// vertices. The colour is read from the line after them.
std::string temporary_text(int ncomps, int nbeads, int nseg, int ncurnbeads, bool open = false)
{
    char text[300];
    snprintf(text, sizeof text,
             "%d %d %d %d %d -9.034 11 -10.46 10.46 -2.75 2.75 0 0 0 11 2306\n"
             "0: 0.200000 0.400000 0.600000\nComponent #0 is %s.  \n",
             ncomps, nbeads, nseg, ncurnbeads, nseg * ncurnbeads, open ? "opened" : "closed");
    return text;
}

// What a second pass prints that ends well: the counts line, any lines
// after it, and the two lines that load the object.
std::string second_pass_output(const std::string& counts, const std::string& base,
                               const std::string& between = "")
{
    // The count of components is fixed at 1 because a link of several ends in an error instead.
    return "% Quorvane\necho ncomps = 1, " + counts + "\n" + between + "scen on\nscen obj " + base +
           ".eobj\n";
}

// The counts line of the program's (2, 3) torus knot in arrow mode.
const char* const torus_counts =
    "nseg = 12, ncur = 3, nvertices = 2880, npolygons = 2880, rgb = (1.00, 0.55, 0.00)";

// ---- the first pass ----

TEST(ArrowTool, FirstPassScripts)
{
    const std::string arrow = "% Quorvane\n% run again\ninfo s > /t/QV1\ncolour >> /t/QV1\n"
                              "open >> /t/QV1\nsilent=t\nobjout norm /t/QV1\nsilent=f\n";
    // In tube mode the draw mode and broff are changed before the export, so both changes and the
    // export sit between parsave and parrestore.
    const std::string tube = "% Quorvane\n% run again\ninfo s > /t/QV1\ncolour >> /t/QV1\n"
                             "open >> /t/QV1\nsilent=t\nparsave\ndraw brok\nbroff=0\n"
                             "objout norm /t/QV1\nparrestore\nsilent=f\n";
    struct Case {
        std::vector<std::string> words;
        // A reference suffices because both scripts outlive the table. The word must match "tube"
        // exactly, in case and length, or the script is the arrow's; the numbers after it do not
        // change this pass.
        const std::string& expected;
    } cases[] = {
        {{"/t/QV1", "0"}, arrow},
        {{"/t/QV1", "0", "tube"}, tube},
        {{"/t/QV1", "0", "Tube"}, arrow},
        {{"/t/QV1", "0", "tubes"}, arrow},
        {{"/t/QV1", "0", "arrow", "1", "2", "3", "4"}, arrow},
        {{"/t/QV1", "0", "tube", "1", "2"}, tube},
    };
    for (const Case& c : cases) {
        ArrowRun run = run_arrow(c.words);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.expected) << c.words.size();
    }
}

// ---- the second pass on files written here ----

class ArrowPass : public testing::Test {
protected:
    // The folder has to be declared before base, because members are initialised in this order and
    // base asks the folder for its path.
    TestFolder folder;
    std::string base = folder.path("QV1");

    // The names must agree with base: the tool opens base itself for the counts and colour, and
    // base with .obj added for the export.
    void write_files(const std::string& temporary, const std::string& obj)
    {
        folder.write("QV1", temporary);
        folder.write("QV1.obj", obj);
    }

    // The words are taken by value so that the base name and the pass number can be put in front
    // of them.
    ArrowRun second(std::vector<std::string> words = {})
    {
        words.insert(words.begin(), {base, "1"});
        return run_arrow(words);
    }

};

TEST_F(ArrowPass, PlainArrowWithDefaults)
{
    // 8 sides, 4 beads of 2 sections, a closed tube of 8 sections.
    write_files(temporary_text(1, 4, 8, 8), cylinder_obj(8, 8));
    ArrowRun run = second();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, second_pass_output("nseg = 8, ncur = 2, nvertices = 64, npolygons = 64, "
                                          "rgb = (0.20, 0.40, 0.60)",
                                          base));
    Eobj e = read_eobj(base + ".eobj");
    // With no length given the shaft runs 108 sections, bounded by 109 rings of 8, so r = 872. The
    // count is then 872 + 8 for the head's ring + 1 for the tip = 881.
    const int n = 8, m = 108, r = (m + 1) * n;
    // At 8 sides the object has one line per vertex and no normals. The tests with 12 sides get
    // scenery B, with normals.
    EXPECT_EQ(e.title, "# scenery C");
    EXPECT_EQ(e.count, r + n + 1);
    ASSERT_EQ(e.lines.size(), static_cast<size_t>(r + n + 1));
    for (int i = 0; i < r; ++i) {  // round the 64 vertices again and again
        int k = i % 64;
        Vector lifted = plus(cylinder_position(k, n), times(0.4, cylinder_normal(k, n)));
        expect_near(e.lines[i], lifted, 2e-6, "shaft " + std::to_string(i));
    }
    // The head stands on section 108 mod 8 = 4, its tip 4 along the axis x.
    Vector centre{4, 0, 0};
    // Section 4 starts at vertex 4 x 8 = 32. The head's ring stands out 0.84 from the tube,
    // further than the shaft's 0.4.
    for (int i = 0; i < n; ++i) {
        Vector ring = plus(cylinder_position(32 + i, n), times(0.84, cylinder_normal(32 + i, n)));
        expect_near(e.lines[r + i], ring, 2e-6, "ring " + std::to_string(i));
    }
    expect_near(e.lines[r + n], plus(centre, Vector{4, 0, 0}), 2e-6, "tip");
    EXPECT_EQ(e.colour, "c 0.200000 0.400000 0.600000");
    // 108 x 8 = 864 shaft quads, one cap under the head and 8 triangles up to the tip.
    ASSERT_EQ(e.faces.size(), static_cast<size_t>(m * n + 1 + n));
    EXPECT_EQ(e.faces[0], "f 0 1 9 8");
    // The last side closes on the first: its corners are 7 and 0, then 8 and 15 in the next ring.
    EXPECT_EQ(e.faces[7], "f 7 0 8 15");
    EXPECT_EQ(e.faces[m * n - 1], "f " + std::to_string(r - n - 1) + " " +
                                      std::to_string(r - 2 * n) + " " + std::to_string(r - n) +
                                      " " + std::to_string(r - 1));
    EXPECT_EQ(e.faces[m * n], "f 879 878 877 876 875 874 873 872");
    EXPECT_EQ(e.faces[m * n + 1], "f 872 873 880");
    EXPECT_EQ(e.faces[m * n + n], "f 879 872 880");
}

TEST_F(ArrowPass, FancyArrowOfTwoSections)
{
    // 12 sides, 10 beads of 3 sections: m = 2 is 0.5 beads (1.5 + 0.5 truncated).
    write_files(temporary_text(1, 10, 12, 30), cylinder_obj(30, 12));
    // The numbers are the start in beads, the length in beads, the length of the tip and the
    // distance of the shaft from the tube.
    ArrowRun run = second({"arrow", "1", "0.5", "3", "0.5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, second_pass_output("nseg = 12, ncur = 3, nvertices = 360, npolygons = 360, "
                                          "rgb = (0.20, 0.40, 0.60)",
                                          base));
    Eobj e = read_eobj(base + ".eobj");
    const int n = 12, s = 3, r = 36;  // s = 1 x 3 + 0.5 truncated
    EXPECT_EQ(e.title, "# scenery B");
    // 36 shaft vertices take two lines each, 72 in all. The ring adds 12, the tip 1 and the cone's
    // normals 24.
    EXPECT_EQ(e.count, 109);
    ASSERT_EQ(e.lines.size(), 109u);
    for (int i = 0; i < r; ++i) {
        int k = s * n + i;
        expect_near(e.lines[2 * i], cylinder_normal(k, n), 2e-6, "normal " + std::to_string(i));
        expect_near(e.lines[2 * i + 1], plus(cylinder_position(k, n), times(0.5, cylinder_normal(k, n))),
                    2e-6, "position " + std::to_string(i));
    }
    const int L = 2 * r, T = L + n;
    Vector tip{s + 2 + 3.0, 0, 0};
    expect_near(e.lines[T], tip, 2e-6, "tip");
    for (int i = 1; i <= n; ++i) {
        // The cone normal of base point i - 1: unit, perpendicular to the slant
        // line to the tip, on the side of the tube's normal.
        int q = (s + 2) * n + i - 1;
        Vector foot = plus(cylinder_position(q, n), times(0.5 + 1.08, cylinder_normal(q, n)));
        Vector g = e.lines[T + 2 * i - 1];
        // Checked by properties rather than by value: unit length and a right angle to the slant
        // leave two directions, and the sign of the product with the tube's normal picks the outer
        // one.
        EXPECT_NEAR(dot(g, g), 1, 1e-5);
        EXPECT_NEAR(dot(g, minus(tip, foot)), 0, 1e-5);
        EXPECT_GT(dot(g, cylinder_normal(q, n)), 0);
        Vector shared = e.lines[T + 2 * i];
        EXPECT_NEAR(dot(shared, shared), 1, 1e-5);
    }
    ASSERT_EQ(e.faces.size(), 2u * n + 1 + n);
    // Shaft and head pairs name the position line first, the normal line second.
    EXPECT_EQ(e.faces[0], "F 1 0 3 2 27 26 25 24");
    EXPECT_EQ(e.faces[11], "F 23 22 1 0 25 24 47 46");
    EXPECT_EQ(e.faces[23], "F 47 46 25 24 49 48 71 70");
    EXPECT_EQ(e.faces[24], "f 83 82 81 80 79 78 77 76 75 74 73 72");
    EXPECT_EQ(e.faces[25], "F 72 85 73 87 84 86");
    // The last triangle goes back to ring point 72 and so reuses normal 85, but its corner at the
    // tip has a normal of its own, 108.
    EXPECT_EQ(e.faces[36], "F 83 107 72 85 84 108");
}

TEST_F(ArrowPass, ArrowNearTheEndWrapsRound)
{
    // 8 sections of 8 sides; the arrow starts in section 7 (3.5 beads x 2
    // + 0.5) and runs 2 sections (1 bead x 2 + 0.5) into sections 0 and 1.
    write_files(temporary_text(1, 4, 8, 8), cylinder_obj(8, 8));
    ArrowRun run = second({"Tube", "3.5", "1", "4", "0"});
    EXPECT_EQ(run.status, 0);
    Eobj e = read_eobj(base + ".eobj");
    EXPECT_EQ(e.title, "# scenery C");  // "Tube" is not tube mode
    ASSERT_EQ(e.count, 3 * 8 + 8 + 1);
    // Two sections are bounded by three rings. The distance from the tube is 0, so the shaft
    // vertices must equal the cylinder's own.
    const int sections[] = {7, 0, 1};
    for (int i = 0; i < 24; ++i) {
        int k = sections[i / 8] * 8 + i % 8;
        expect_near(e.lines[i], cylinder_position(k, 8), 2e-6, "shaft " + std::to_string(i));
    }
    // The last ring stands on section 1, so a tip of length 4 ends at x = 5.
    expect_near(e.lines[32], Vector{1 + 4.0, 0, 0}, 2e-6, "tip");
}

TEST_F(ArrowPass, LengthIsAtLeastOneSection)
{
    write_files(temporary_text(1, 4, 8, 8), cylinder_obj(8, 8));
    // A length of 0 gives 0 x 2 + 0.5, truncated to 0, and -3 gives less; both are raised to 1.
    // Converting NaN to an integer is undefined in C++, so it has to be caught before that step.
    for (const char* length : {"0", "-3", "nan"}) {
        ArrowRun run = second({"arrow", "0", length});
        EXPECT_EQ(run.status, 0) << length;
        Eobj e = read_eobj(base + ".eobj");
        // One section needs two rings: 16 shaft vertices, 8 in the ring and the tip make 25. Its
        // faces are 8 quads, the cap and 8 triangles.
        EXPECT_EQ(e.count, 2 * 8 + 8 + 1) << length;
        EXPECT_EQ(e.faces.size(), 8u + 1 + 8) << length;
    }
}

TEST_F(ArrowPass, TubeObjectAndAdjustedCount)
{
    // Two separate quads, the second naming vertex 9 of 8: numbers run
    // modulo the count read. 3 sections of 4 sides expect 48 vertices.
    std::string obj = "g\n";
    // The vertices differ in x and the normals alternate, so a line put in the wrong place shows.
    for (int v = 0; v < 8; ++v)
        obj += "v " + line_of(Vector{double(v), 1, 2}) + "\nvn " + line_of(Vector{0, 0, double(v % 2)}) + "\n";
    obj += "f 1//1 2//2  3//3  4//4\nf 5//5 6//6  7//7  9//9\n";
    write_files(temporary_text(1, 3, 4, 3), obj);
    // The numbers after "tube" cut nothing out: the whole export is converted.
    ArrowRun run = second({"tube", "5", "5"});
    EXPECT_EQ(run.status, 0);
    // A tube counts four vertices to a polygon, 3 x 4 x 4 = 48 for 12 polygons. In arrow mode
    // neighbours share vertices and the two counts are equal.
    EXPECT_EQ(run.out, second_pass_output("nseg = 4, ncur = 1, nvertices = 48, npolygons = 12, "
                                          "rgb = (0.20, 0.40, 0.60)",
                                          base, "echo adjusting number of vertices from 48 to 8\n"));
    Eobj e = read_eobj(base + ".eobj");
    EXPECT_EQ(e.title, "# scenery A");
    EXPECT_EQ(e.count, 16);
    ASSERT_EQ(e.lines.size(), 16u);
    for (int v = 0; v < 8; ++v) {
        expect_near(e.lines[2 * v], Vector{0, 0, double(v % 2)}, 0, "normal");
        expect_near(e.lines[2 * v + 1], Vector{double(v), 1, 2}, 0, "position");
    }
    EXPECT_EQ(e.colour, "c 0.200000 0.400000 0.600000");
    ASSERT_EQ(e.faces.size(), 2u);
    EXPECT_EQ(e.faces[0], "F 1 0 3 2 5 4 7 6");
    EXPECT_EQ(e.faces[1], "F 9 8 11 10 13 12 1 0");
}

TEST_F(ArrowPass, LongLinesArePassedOverWhole)
{
    // A first line past the read limit: its tail is not taken for the colour.
    std::string first = "1 4 8 8 " + std::string(300, '7') + "\n";
    write_files(first + "0: 0.1 0.2 0.3\nComponent #0 is opened.  \n", cylinder_obj(8, 8));
    ArrowRun run = second();
    EXPECT_EQ(run.status, 0);
    // Open: 8 x 8 less 8 x 2.
    EXPECT_EQ(lines_of(run.out)[1], "echo ncomps = 1, nseg = 8, ncur = 2, nvertices = 48, "
                                    "npolygons = 48, rgb = (0.10, 0.20, 0.30)");
    // The export still holds 64 vertices. A number other than the expected one is reported and the
    // number read is used, without ending the run.
    EXPECT_EQ(lines_of(run.out)[2], "echo adjusting number of vertices from 48 to 64");
}

TEST_F(ArrowPass, EveryFatalEnd)
{
    const std::string good_temporary = temporary_text(1, 4, 8, 8);
    const std::string good_obj = cylinder_obj(8, 8);
    std::string many_vertices, many_normals, many_faces = good_obj;
    // Some excess is accepted, as 64 vertices against an expected 48 in the test above, so these
    // files go 109 past the expected 64.
    for (int i = 0; i < 64 + 109; ++i) {
        many_vertices += "v 1 2 3\n";
        many_normals += "vn 1 2 3\n";
    }
    // These faces follow a good export, so their vertices exist and their number alone is at
    // fault.
    for (int i = 0; i < 64 + 109; ++i)
        many_faces += "f 1//1 2//2 3//3 4//4\n";
    // The case of 40000 x 40000 is 1,600,000,000, which still fits the int product in
    // temporary_text. The opened knot of one bead loses one bead's sections, 8 - 8 x 1 = 0, so it
    // has no polygons left.
    struct Case {
        const char* what;
        std::string temporary;  // "-" for no file
        std::string obj;
        const char* message;
    } cases[] = {
        {"no temporary file", "-", good_obj, "can't open temporary file"},
        {"three counts", "1 4 8\n0: 1 1 1\n", good_obj, "invalid data in temporary file"},
        {"empty file", "", good_obj, "invalid data in temporary file"},
        {"count beyond an int", "1 4 8 99999999999\n0: 1 1 1\n", good_obj,
         "invalid data in temporary file"},
        {"zero beads", temporary_text(1, 0, 8, 8), good_obj, "invalid data in temporary file"},
        {"zero sides", temporary_text(1, 4, 0, 8), good_obj, "invalid data in temporary file"},
        {"negative sides", temporary_text(1, 4, -8, 8), good_obj, "invalid data in temporary file"},
        {"no polygons", temporary_text(1, 4, 8, 0), good_obj, "invalid data in temporary file"},
        {"open, no polygons", temporary_text(1, 1, 8, 1, true), good_obj,
         "invalid data in temporary file"},
        {"too many to count", temporary_text(1, 4, 40000, 40000), good_obj,
         "invalid data in temporary file"},
        {"two colours", "1 4 8 8\n0: 1 1\n", good_obj, "invalid colour data in temporary file"},
        {"no colour line", "1 4 8 8\n", good_obj, "invalid colour data in temporary file"},
        {"two components", temporary_text(2, 4, 8, 8), good_obj,
         "only works for proper knots (one string)"},
        {"no OBJ file", good_temporary, "-", "can't open OBJ file"},
        {"short normal", good_temporary, "vn 1 2\n", "bad data for normal"},
        {"short vertex", good_temporary, "v 1 2\n", "bad data for vertex"},
        {"face without normals", good_temporary, good_obj + "f 1 2 3 4\n", "bad data for vertex"},
        {"face of three corners", good_temporary, good_obj + "f 1//1 2//2 3//3\n",
         "bad data for vertex"},
        {"too many vertices", good_temporary, many_vertices, "too many vertices"},
        {"too many normals", good_temporary, many_normals, "too many normals"},
        {"too many faces", good_temporary, many_faces, "too many faces"},
        {"no vertices", good_temporary, "g\n", "no vertices in OBJ file"},
    };
    for (const Case& c : cases) {
        // Files of the case before must go first, or "no temporary file" and "no OBJ file" would
        // find one.
        for (const char* name : {"QV1", "QV1.obj", "QV1.eobj"})
            remove(folder.path(name).c_str());
        if (c.temporary != "-")
            folder.write("QV1", c.temporary);
        if (c.obj != "-")
            folder.write("QV1.obj", c.obj);
        ArrowRun run = second();
        EXPECT_EQ(run.status, 102) << c.what;
        std::vector<std::string> lines = lines_of(run.out);
        // Calling front() or back() on an empty list is undefined, so the test stops here if
        // nothing was printed.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "% Quorvane") << c.what;
        // The error is looked for in the last line because the tool may have printed its counts
        // line before it met the fault.
        EXPECT_EQ(lines.back(), std::string("echo *** error: ") + c.message) << c.what;
        // Without a scen line the program that runs this output is not told to load an object.
        EXPECT_EQ(run.out.find("scen"), std::string::npos) << c.what;
        // A missing file reads as an empty string.
        EXPECT_EQ(read_file(base + ".eobj"), "") << c.what;
    }
}

TEST_F(ArrowPass, UnwritableObjectAndUnusableWords)
{
    write_files(temporary_text(1, 4, 8, 8), cylinder_obj(8, 8));
    // A folder under the object's name makes opening it for writing fail whatever rights the test
    // runs with, which a read-only file would not do for root.
    ASSERT_EQ(mkdir((base + ".eobj").c_str(), 0700), 0);
    for (const char* mode : {"tube", "arrow"}) {
        ArrowRun run = second({mode});
        EXPECT_EQ(run.status, 102);
        EXPECT_EQ(lines_of(run.out).back(), "echo *** error: can't open EOBJ file") << mode;
    }
    // Base names that would change the command lines they are printed into
    // are refused, and echoed with the unsafe characters replaced.
    struct Case {
        std::vector<std::string> words;
        const char* line;
    } cases[] = {
        {{}, "echo *** error: needs a base name and a pass number"},
        {{"/tmp/x"}, "echo *** error: needs a base name and a pass number"},
        {{"/tmp/a;exit", "0"}, "echo *** error: unsafe temporary base name `/tmp/a?exit'"},
        {{"a b", "1"}, "echo *** error: unsafe temporary base name `a b'"},
        {{"a\"<>%\\\n", "0"}, "echo *** error: unsafe temporary base name `a\?\?\?\?\?\?'"},
        {{"", "0"}, "echo *** error: unsafe temporary base name `'"},
    };
    for (const Case& c : cases) {
        ArrowRun run = run_arrow(c.words);
        EXPECT_EQ(run.status, 102);
        // The output is the heading and this one line, so the name is refused before the tool
        // tries to open a file. A space is refused in a name but echoed as it is.
        EXPECT_EQ(run.out, std::string("% Quorvane\n") + c.line + "\n");
    }
    // Letters, digits and the space pass, while the other characters here, tab and delete among
    // them, become one question mark each, so the length stays the same.
    EXPECT_EQ(echo_safe_text("ok text; \"q\" \\ <a> 5% \t\x7f"), "ok text? ?q? ? ?a? 5? ??");
}

// ---- the program's own files ----

// Runs the program on the lines with a home and folder of the test's own;
// its standard output.
std::string run_program(const TestFolder& folder, const std::string& lines)
{
    std::string script = folder.write("script.qvs", lines);
    std::string log = folder.path("program.log");
    const char* home = getenv("HOME");
    // A copy is needed because setenv may invalidate the pointer that getenv returned.
    std::string saved = home ? home : "";
    // The program inherits this environment, so its home is the test's folder and not that of
    // whoever runs the tests.
    setenv("HOME", folder.path().c_str(), 1);
    const char* argv[] = {QV_PROGRAM, "-nographics", "-stdin", nullptr};
    int pid = start_program(QV_PROGRAM, const_cast<char* const*>(argv), script.c_str(), log.c_str(),
                            nullptr);
    // The log is complete once the program has ended, so the wait comes before the read.
    int status = finish_program(pid, nullptr);
    if (home)
        setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(status, 0);
    return read_file(log);
}

// The knot, then the first pass's script as the program would run it.
void write_with_program(const TestFolder& folder, const std::string& knot, const std::string& base,
                        const std::vector<std::string>& words)
{
    // The script must be made with the words the second pass will get, since tube and arrow mode
    // export differently. It runs after the knot's own lines, so the export shows that knot.
    std::vector<std::string> all = {base, "0"};
    all.insert(all.end(), words.begin(), words.end());
    ArrowRun first = run_arrow(all);
    ASSERT_EQ(first.status, 0);
    run_program(folder, knot + "\n" + first.out);
}

TEST(ArrowWithProgram, TubeMatchesTheExport)
{
    TestFolder folder;
    std::string base = folder.path("QV7");
    write_with_program(folder, "torus 2 3", base, {"tube"});
    ArrowRun run = run_arrow({base, "1", "tube"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, second_pass_output("nseg = 12, ncur = 3, nvertices = 11520, "
                                          "npolygons = 2880, rgb = (1.00, 0.55, 0.00)",
                                          base));
    Obj obj = read_obj(base + ".obj");
    Eobj e = read_eobj(base + ".eobj");
    ASSERT_EQ(obj.positions.size(), 11520u);
    ASSERT_EQ(obj.normals.size(), 11520u);
    EXPECT_EQ(e.title, "# scenery A");
    ASSERT_EQ(e.lines.size(), 2 * obj.positions.size());
    for (size_t v = 0; v < obj.positions.size(); ++v) {
        // Tolerance 0 holds because the numbers pass from one text to the other with the same six
        // decimals. In an arrow, the shaft is moved outward and a rounding error must be allowed.
        expect_near(e.lines[2 * v], obj.normals[v], 0, "normal");
        expect_near(e.lines[2 * v + 1], obj.positions[v], 0, "position");
    }
    EXPECT_EQ(e.colour, "c 1.000000 0.550000 0.000000");
    ASSERT_EQ(e.faces.size(), obj.faces.size());
    for (size_t f = 0; f < e.faces.size(); ++f) {
        std::vector<long long> pairs = numbers_after_word(e.faces[f]);
        ASSERT_EQ(pairs.size(), 8u);
        ASSERT_EQ(obj.faces[f].size(), 4u);
        for (int c = 0; c < 4; ++c) {
            long long a = obj.faces[f][c] - 1;
            EXPECT_EQ(pairs[2 * c], 2 * a + 1);  // position line first
            EXPECT_EQ(pairs[2 * c + 1], 2 * a);
        }
    }
}

TEST(ArrowWithProgram, ArrowRunsOnTheTubeAcrossTheEnd)
{
    // 240 sections of 12 sides: from section 210 (bead 70) for 45 sections
    // (15 beads), round the end of the closed knot into section 14.
    TestFolder folder;
    std::string base = folder.path("QV8");
    std::vector<std::string> words = {"arrow", "70", "15", "3", "0.5"};
    write_with_program(folder, "torus 2 3", base, words);
    words.insert(words.begin(), {base, "1"});
    ArrowRun run = run_arrow(words);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, second_pass_output(torus_counts, base));
    Obj obj = read_obj(base + ".obj");
    Eobj e = read_eobj(base + ".eobj");
    // The 45 sections are bounded by 46 rings, so r = 46 x 12 = 552. The count below is then 1104
    // + 36 + 1 = 1141.
    const long long n = 12, s = 210, m = 45, r = (m + 1) * n, P = 2880;
    ASSERT_EQ(obj.positions.size(), size_t(P));
    EXPECT_EQ(e.title, "# scenery B");
    EXPECT_EQ(e.count, 2 * r + 3 * n + 1);
    ASSERT_EQ(e.lines.size(), size_t(e.count));
    // Gives the export's vertex for shaft vertex i. The shaft starts at 210 x 12 = 2520, so i =
    // 360 reaches 2880 and wraps to vertex 0.
    auto vertex_of_shaft = [&](long long i) { return (s * n + i) % P; };
    for (long long i = 0; i < r; ++i) {
        long long k = vertex_of_shaft(i);
        expect_near(e.lines[2 * i], obj.normals[k], 0, "normal");
        expect_near(e.lines[2 * i + 1], plus(obj.positions[k], times(0.5, obj.normals[k])), 2e-6,
                    "position");
    }
    for (long long i = 0; i < n; ++i) {
        // Section 210 + 45 = 255 is section 15 after the wrap, so the ring stands on vertices 180
        // to 191.
        long long k = (n * (s + m) + i) % P;
        expect_near(e.lines[2 * r + i], plus(obj.positions[k], times(0.94, obj.normals[k])), 3e-6,
                    "ring");
    }
    // Every shaft face is a quad of the export with its corners in the same
    // turn (so wound outward as the export is), named by its position lines
    // with each corner's normal line beside it.
    std::map<std::vector<long long>, std::vector<long long>> quads;  // corner set -> face
    // The face is copied, so taking 1 off its numbers leaves the export as read. The sorted
    // corners serve as the key because the tool may start a quad at a different corner, and the
    // value keeps the order in which they turn.
    for (std::vector<long long> face : obj.faces) {
        for (long long& v : face)
            --v;
        std::vector<long long> sorted = face;
        std::sort(sorted.begin(), sorted.end());
        quads[sorted] = face;
    }
    // The faces after the first 540 are the cap and the cone, which have no counterpart in the
    // export.
    ASSERT_GE(e.faces.size(), size_t(m * n));
    for (long long f = 0; f < m * n; ++f) {
        std::vector<long long> pairs = numbers_after_word(e.faces[f]);
        ASSERT_EQ(pairs.size(), 8u);
        std::vector<long long> corners;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(pairs[2 * c] % 2, 1);
            EXPECT_EQ(pairs[2 * c + 1], pairs[2 * c] - 1);
            corners.push_back(vertex_of_shaft(pairs[2 * c] / 2));
        }
        std::vector<long long> sorted = corners;
        std::sort(sorted.begin(), sorted.end());
        auto found = quads.find(sorted);
        // The test has to stop here when no quad matches, since found is dereferenced below.
        ASSERT_NE(found, quads.end()) << e.faces[f];
        std::vector<long long> turned = corners;
        // Both quads now start at the same corner, so they are equal only if they turn the same
        // way: 0 1 2 3 against 0 3 2 1 would fail. The search succeeds because the corner sets are
        // equal.
        std::rotate(turned.begin(), std::find(turned.begin(), turned.end(), found->second[0]),
                    turned.end());
        EXPECT_EQ(turned, found->second) << e.faces[f];
    }
}

TEST(ArrowWithProgram, OpenKnotIsAdjusted)
{
    TestFolder folder;
    std::string base = folder.path("QV9");
    write_with_program(folder, "torus 2 3\nopen 0", base, {});
    ArrowRun run = run_arrow({base, "1"});
    EXPECT_EQ(run.status, 0);
    Obj obj = read_obj(base + ".obj");
    // Opening takes one bead of 3 sections off, 2880 - 3 x 12 = 2844. The number the export really
    // holds is read from it, not fixed here.
    EXPECT_EQ(run.out, second_pass_output("nseg = 12, ncur = 3, nvertices = 2844, npolygons = 2844, "
                                          "rgb = (1.00, 0.55, 0.00)",
                                          base,
                                          "echo adjusting number of vertices from 2844 to " +
                                              std::to_string(obj.positions.size()) + "\n"));
    // 109 rings of 12 vertices with two lines each, and 37 for the head: 12 in the ring, the tip
    // and 24 normals.
    EXPECT_EQ(read_eobj(base + ".eobj").count, 109 * 12 * 2 + 37);
}

// ---- the built executable ----

std::string run_executable(const TestFolder& folder, const std::vector<std::string>& words,
                           int& status)
{
    // The pointers in argv lead into these strings, so the list must be complete before they are
    // taken and must live until the program has started.
    std::vector<std::string> copies = {QV_ARROW_PROGRAM};
    copies.insert(copies.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : copies)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string log = folder.path("arrow.log");
    int pid = start_program(QV_ARROW_PROGRAM, argv.data(), nullptr, log.c_str(), nullptr);
    status = finish_program(pid, nullptr);
    return read_file(log);
}

TEST(ArrowExecutable, PassesAndALink)
{
    TestFolder folder;
    std::string base = folder.path("QV3");
    // Starts at a value that neither expected end gives, so a status that was not set would show.
    int status = -1;
    std::string first = run_executable(folder, {base, "0", "tube"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(first, run_arrow({base, "0", "tube"}).out);
    // A (2, 2) torus link has two components, since 2 and 2 share a factor, and the second pass
    // takes one only.
    run_program(folder, "torus 2 2\n" + first);
    std::string second = run_executable(folder, {base, "1", "tube"}, status);
    EXPECT_EQ(status, 102);
    EXPECT_EQ(second, "% Quorvane\necho *** error: only works for proper knots (one string)\n");

    // These files replace those of the link under the same base name. The (2, 5) knot gives the
    // same counts line as the (2, 3), so torus_counts serves for both.
    run_program(folder, "torus 2 5\n" + run_arrow({base, "0"}).out);
    second = run_executable(folder, {base, "1"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(second, second_pass_output(torus_counts, base));
    EXPECT_EQ(read_eobj(base + ".eobj").count, 109 * 12 * 2 + 37);
}

}  // namespace

// The utility sphere: the command's settings (refinement clamps, cheapo
// counts, colour alpha, resets), the inside test at its edges, the
// reflection of the beads inside across the viewing direction, and the
// vertex dump that the next icosahedral build writes.
#include "render/utility_sphere.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

#include "analysis/forces.h"
#include "knot/arena.h"
#include "knot/icosahedron.h"
#include "knot/view_matrix.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"

namespace {

// Compares each component with an absolute tolerance of 1e-12, since the centres and reflected
// beads come out of floating-point arithmetic. EXPECT, not ASSERT, so a wrong x still lets y and z
// be reported.
void expect_vector(const Vector& seen, const Vector& wanted, const std::string& what = "")
{
    EXPECT_NEAR(seen.x, wanted.x, 1e-12) << what;
    EXPECT_NEAR(seen.y, wanted.y, 1e-12) << what;
    EXPECT_NEAR(seen.z, wanted.z, 1e-12) << what;
}

// The command keeps its settings in globals, so they are reset both before and after each test. A
// test may then count on the defaults (radius 6, refinement 2, centre at the origin) and leaves
// none of its own settings to the next one.
class UtilitySphereTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        special_mode = 0;
        secure_mode = 0;
        set_view_rotation_identity();
        reset_utility_sphere();
    }
    void TearDown() override
    {
        reset_utility_sphere();
        special_mode = 0;
        secure_mode = 0;
        // The colour tests change this word. All bits set is opaque white in the byte order those
        // tests spell out.
        special_options.colus = 0xffffffff;
        set_view_rotation_identity();
        // Empties the link that the reflection test builds.
        nbeads = ncomps = 0;
    }
    // sphere with these words, as the command gives them.
    static std::string sphere(std::vector<std::string> words)
    {
        // Slots without a word stay an empty string and 0, never null. Only three words are kept
        // as text but four as numbers, because the longest form, radius and centre, has four
        // numbers. Pass at most four words.
        const char* w[3] = {"", "", ""};
        double d[4] = {0, 0, 0, 0};
        int n[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < words.size() && k < 4; ++k) {
            if (k < 3)
                w[k] = words[k].c_str();
            // atof yields 0 for a word that is no number, so {"icos", "9"} arrives as d = {0, 9,
            // 0, 0}.
            d[k] = atof(words[k].c_str());
            n[k] = (int)lround(d[k]);
        }
        // The word count is what tells a missing argument from a given 0: {"cheapo", "5"} and
        // {"cheapo", "5", "0"} fill the arrays with the same numbers.
        return printed_by([&] { sphere_command(w, d, n, (int)words.size()); });
    }
};

TEST_F(UtilitySphereTest, CommandSettings)
{
    sphere({"3"});
    EXPECT_EQ(utility_sphere_radius, 3);
    // Two numbers are x and y of the centre; the radius of 3 from the command before must survive.
    sphere({"1", "2"});
    expect_vector(utility_sphere_centre, Vector{1, 2, 0});
    EXPECT_EQ(utility_sphere_radius, 3);
    // With four numbers the radius comes first and the centre after it.
    sphere({"2", "1", "2", "3"});
    expect_vector(utility_sphere_centre, Vector{1, 2, 3});
    EXPECT_EQ(utility_sphere_radius, 2);

    // The rows run in order on one shared state, so each expects what earlier rows left.
    // Refinement 4 comes from the luxo row and is still there for teapot and cheapo, and 9, 20 and
    // 10 are the defaults until the first cheapo row. Moving a row changes the expected values of
    // others.
    struct Case {
        std::vector<std::string> words;
        int kind, refine, parallels, meridians;
        double start;
    } cases[] = {
        {{"icos", "9"}, SPHERE_ICOS, 7, 9, 20, 10},
        {{"icos", "-1"}, SPHERE_ICOS, 0, 9, 20, 10},
        {{"luxo", "4"}, SPHERE_LUXO, 4, 9, 20, 10},
        {{"teapot"}, SPHERE_TEAPOT, 4, 9, 20, 10},
        {{"cheapo", "0", "0"}, SPHERE_CHEAPO, 4, 1, 1, 10},
        {{"cheapo", "5"}, SPHERE_CHEAPO, 4, 5, 1, 10},  // words not given stay
        {{"cheapo", "7", "12", "25"}, SPHERE_CHEAPO, 4, 7, 12, 25},
    };
    for (const Case& c : cases) {
        sphere(c.words);
        const UtilitySphere& u = utility_sphere;
        EXPECT_EQ(u.kind, c.kind) << c.words[0];
        EXPECT_EQ(u.refine, c.refine) << c.words[0];
        EXPECT_EQ(u.parallels, c.parallels) << c.words[0];
        EXPECT_EQ(u.meridians, c.meridians) << c.words[0];
        EXPECT_EQ(u.colatitude_start, c.start) << c.words[0];
    }
    // The wire and solid drawers are set separately: the last cheapo row chose the wire one, while
    // the solid one is still the teapot picked three rows before.
    EXPECT_EQ(utility_sphere.wire, draw_cheapo_sphere);
    EXPECT_EQ(utility_sphere.solid, draw_teapot);
    sphere({"reset"});
    EXPECT_EQ(utility_sphere_radius, 6);
    expect_vector(utility_sphere_centre, Vector{0, 0, 0});
    EXPECT_EQ(utility_sphere.solid, draw_luxo_sphere);
    EXPECT_EQ(utility_sphere.refine, 2);
    EXPECT_EQ(utility_sphere.parallels, 9);
}

TEST_F(UtilitySphereTest, ColourAlphaIsClampedAndRounded)
{
    // The word holds alpha in its top byte, then blue, green and red, so 1/2/3 becomes 030201
    // below the alpha. A missing alpha means ff, and values outside 0 to 1 are clamped. The
    // refused colour expects the word of the row above it, so those two must stay in this order.
    struct Case {
        std::vector<std::string> words;
        uint32_t colus;
    } cases[] = {
        {{"colour", "rgbi:255/0/0", "0.5"}, 0x800000ffu},  // 127.5 rounds up
        {{"color", "rgbi:1/2/3"}, 0xff030201u},
        {{"colour", "rgbi:1/2/3", "2"}, 0xff030201u},
        {{"colour", "rgbi:1/2/3", "-1"}, 0x00030201u},
        {{"colour", "nosuchcolour"}, 0x00030201u},  // refused: unchanged
    };
    for (const Case& c : cases) {
        sphere(c.words);
        EXPECT_EQ(special_options.colus, c.colus) << c.words[1];
    }
}

TEST_F(UtilitySphereTest, ShowBitAndVerboseLine)
{
    params.verbose = 1;
    EXPECT_EQ(sphere({"on"}), "Utility sphere of radius 6.00 at (0.00, 0.00, 0.00) on\n");
    EXPECT_TRUE(special_mode & SPECIAL_SPHERE);
    // The toggle's own state has to follow the bit in special_mode, both when switched on and when
    // toggled off.
    EXPECT_EQ(utility_sphere.show_toggle, 1);
    sphere({"toggle"});
    EXPECT_FALSE(special_mode & SPECIAL_SPHERE);
    EXPECT_EQ(utility_sphere.show_toggle, 0);
    params.verbose = 0;
    EXPECT_EQ(sphere({"on"}), "");
}

// The test is strict: a point at exactly the radius is outside. From centre (1, 2, 3) with radius
// 2, x = 3 is 2 away and out, while x = 2.999 is 1.999 away and in.
TEST_F(UtilitySphereTest, InsideAtTheEdges)
{
    utility_sphere_centre = Vector{1, 2, 3};
    utility_sphere_radius = 2;
    struct Case {
        Vector p;
        bool inside;
    } cases[] = {
        {{1, 2, 3}, true},          {{2.999, 2, 3}, true}, {{3, 2, 3}, false},
        {{1, 2, 5.001}, false},     {{1, 0, 3}, false},    {{1, 0.0001, 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside_utility_sphere(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    // Even the centre fails here, since its distance 0 is not less than 0.
    utility_sphere_radius = 0;
    EXPECT_FALSE(inside_utility_sphere(Vector{1, 2, 3})) << "a sphere of radius 0 holds nothing";
}

TEST_F(UtilitySphereTest, ReflectionMirrorsTheBeadsInsideAcrossTheView)
{
    utility_sphere_centre = Vector{1, 2, 3};
    utility_sphere_radius = 2;
    // Offsets from the centre along z change sign: (1, 2, 4) is 1 above and lands 1 below, at z =
    // 2. The bead at (3, 2, 3) is exactly on the sphere and the one at (10, 0, 0) far outside, so
    // both stay.
    const std::vector<Vector> before = {{1, 2, 4}, {1.5, 2.5, 3.5}, {3, 2, 3}, {10, 0, 0}};
    make_link({{before, 1}});
    reflect_beads_in_sphere();
    // Straight view: the plane through the centre across z.
    const std::vector<Vector> after = {{1, 2, 2}, {1.5, 2.5, 2.5}, {3, 2, 3}, {10, 0, 0}};
    for (size_t k = 0; k < after.size(); ++k)
        expect_vector(beads[k], after[k], std::to_string(k));

    // Looking along x: the third row of the view rotation is (1, 0, 0).
    Matrix4 turned{};
    // Entries are stored by column, row + 4 * column, which makes the rows (0, 1, 0), (0, 0, 1)
    // and (1, 0, 0).
    turned.m[0 + 4 * 1] = 1;
    turned.m[1 + 4 * 2] = 1;
    turned.m[2 + 4 * 0] = 1;
    turned.m[15] = 1;
    view_matrix = turned;
    // Now x is mirrored about the centre's x = 1: 2.5 is 1.5 beyond it and goes to -0.5, and 0
    // goes to 2. Both beads are less than 2 from the centre.
    make_link({{{{2.5, 2, 3}, {0, 2.5, 3.5}}, 1}});
    reflect_beads_in_sphere();
    expect_vector(beads[0], Vector{-0.5, 2, 3});
    expect_vector(beads[1], Vector{2, 2.5, 3.5});
}

// Takes the normal (b - a) x (c - a) and checks that it points the same way as the sum of the
// corners, which points outward for a small triangle on a sphere about the origin. For the unit
// points on x, y and z, the normal and the sum are both (1, 1, 1), giving 3 > 0.
bool counter_clockwise_from_outside(const Vector& a, const Vector& b, const Vector& c)
{
    Vector ab, ac, n, s;
    sub_vector(ab, b, a);
    sub_vector(ac, c, a);
    cross_vector(n, ab, ac);
    add_vector(s, a, b);
    add_vector(s, s, c);
    return dot_vector(n, s) > 0;
}

TEST_F(UtilitySphereTest, VertexDumpOfTheNextIcosBuild)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The dump is written under a relative name, so the test works inside a temporary folder and
    // goes back to the old directory at the end.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    params.verbose = 1;
    sphere({"icos", "1"});
    // The command only sets the flag. The file is written by the next build of the sphere, which
    // then clears the flag, so a second draw prints nothing.
    EXPECT_EQ(sphere({"eobj"}), "will write vertices\n");
    EXPECT_EQ(utility_sphere.dump_vertices, 1);
    EXPECT_EQ(printed_by([] { draw_icos_sphere(); }), "vertices written to file `__icos-tmp.txt'\n");
    EXPECT_EQ(utility_sphere.dump_vertices, 0);
    EXPECT_EQ(printed_by([] { draw_icos_sphere(); }), "") << "written once";

    std::ifstream in(folder.path(ICOS_DUMP_FILE));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // ASSERT, because lines[0] is read below.
    ASSERT_EQ(lines.size(), 80u) << "20 x 4 triangles at refinement 1";
    // The walk starts at the last stored triangle {7, 2, 11} turned to
    // (7, 11, 2); its first quarter runs from corner 7 to the edge midpoints.
    const Vector& a = icosahedron_corners[7];
    Vector ab, ca;
    midpoint_vector(ab, a, icosahedron_corners[11]);
    // An edge midpoint lies inside the sphere, so refinement pushes it out to length 1.
    normalize_vector(ab, ab);
    midpoint_vector(ca, icosahedron_corners[2], a);
    normalize_vector(ca, ca);
    char first[200];
    // The same six-decimal text form as the file, so the line can be compared as a string.
    snprintf(first, sizeof first, "%f %f %f|%f %f %f|%f %f %f", a.x, a.y, a.z, ab.x, ab.y, ab.z,
             ca.x, ca.y, ca.z);
    EXPECT_EQ(lines[0], first);
    for (const std::string& line : lines) {
        Vector v[3];
        ASSERT_EQ(sscanf(line.c_str(), "%lf %lf %lf|%lf %lf %lf|%lf %lf %lf", &v[0].x, &v[0].y,
                         &v[0].z, &v[1].x, &v[1].y, &v[1].z, &v[2].x, &v[2].y, &v[2].z),
                  9)
            << line;
        for (const Vector& p : v)
            EXPECT_NEAR(length_vector(p), 1, 2e-6) << line;
        // Each triangle must keep its outward winding through the refinement. The length check
        // above allows 2e-6 because six decimals may shift each coordinate by 5e-7, which is under
        // 1e-6 in length.
        EXPECT_TRUE(counter_clockwise_from_outside(v[0], v[1], v[2])) << line;
    }
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(UtilitySphereTest, VertexDumpRefusedSecurely)
{
    secure_mode = 1;
    // Captured and dropped, to keep anything written to stderr out of the test's own output.
    testing::internal::CaptureStderr();
    std::string out = sphere({"eobj"});
    testing::internal::GetCapturedStderr();
    // With the flag still 0, no later build will write the file.
    EXPECT_EQ(utility_sphere.dump_vertices, 0);
    EXPECT_EQ(out.find("will write"), std::string::npos);
}

}  // namespace

// Brush-map planes: three integer points scaled and rounded halves away from
// zero, the texture a plane's normal picks, and the texture fixed for good
// by the first bns export.
#include "media/brush_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

namespace {

// Runs write_brush_plane on planes given by an origin, two spanning vectors and a normal, and
// compares the exact line it prints. A memory stream takes the place of the export file, so the
// text of each plane is read back alone. The one test checks the normals first and the bns export
// after them, since that export settles the texture for the planes that follow.
std::string plane_text(const Vector& origin, const Vector& u, const Vector& v, const Vector& n,
                       int swap, double distance)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    qmap_set_file(file);
    write_brush_plane(origin, u, v, n, swap, distance);
    // Closing flushes the stream; text and size are settled only then, and the buffer is the
    // caller's to free.
    fclose(file);
    qmap_set_file(nullptr);
    std::string s(text, size);
    free(text);
    return s;
}

struct PlaneCase {
    const char* what;
    Vector origin, u, v, n;
    int swap;
    double distance;
    const char* line;
};

const Vector X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

void expect_planes(const PlaneCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const PlaneCase& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plane_text(c.origin, c.u, c.v, c.n, c.swap, c.distance), c.line);
    }
}

TEST(BrushMap, PlanesAndTheTexturesTheirNormalsPick)
{
    start_command_lines();
    qmap_init_settings();
    // Points come out ten times larger, the second and third 30 units along v and u: y = 2 gives
    // (2 + 30) * 10 = 320. A swap of 1 exchanges the first two points. In the rounding row 0.05,
    // -0.05 and 0.25 scale to 0.5, -0.5 and 2.5, which print as 1, -1 and 3.
    const PlaneCase picked[] = {
        {"facing up, moved along n", {1, 2, 3}, X, Y, Z, 0, 0.5,
         "  (10 20 35) (10 320 35) (310 20 35)  CRETE2_FLR01 0 0 0 1.0 1.0\n"},
        {"swapped", {1, 2, 3}, X, Y, Z, 1, 0.5,
         "  (10 320 35) (10 20 35) (310 20 35)  CRETE2_FLR01 0 0 0 1.0 1.0\n"},
        {"halves away from zero", {0.05, -0.05, 0.25}, X, Y, {0, 0.43589, 0.9}, 0, 0,
         "  (1 -1 3) (1 300 3) (301 -1 3)  CRETE2_FLR01 0 0 0 1.0 1.0\n"},
        {"facing down", {0, 0, 0}, Y, X, {0, 0.43589, -0.9}, 0, 0,
         "  (0 0 0) (300 0 0) (0 300 0)  CRETE4_FLR01 0 0 0 1.0 1.0\n"},
        {"z of 0.8 is a wall", {0, 0, 0}, X, Y, {0, 0.6, 0.8}, 0, 0,
         "  (0 0 0) (0 300 0) (300 0 0)  CRETE3_WALL01 0 0 0 1.0 1.0\n"},
    };
    expect_planes(picked, std::size(picked));

    // After a bns export every plane keeps the texture in force, the
    // cylinder texture.
    TestFolder folder;
    make_square_link(4);
    std::string printed = printed_by_line("qmapout bns " + folder.path("square"));
    EXPECT_NE(printed.find("QMAP output (8 brushes, 3 entities)"), std::string::npos) << printed;
    // The first normal picked CRETE2_FLR01 before the export.
    const PlaneCase fixed[] = {
        {"facing up after bns", {1, 2, 3}, X, Y, {0, 0.43589, 0.9}, 0, 0,
         "  (10 20 30) (10 320 30) (310 20 30)  C3A1_W3C 0 0 0 1.0 1.0\n"},
        {"a wall after bns", {0, 0, 0}, X, Y, X, 0, 0,
         "  (0 0 0) (0 300 0) (300 0 0)  C3A1_W3C 0 0 0 1.0 1.0\n"},
    };
    expect_planes(fixed, std::size(fixed));
}

}  // namespace

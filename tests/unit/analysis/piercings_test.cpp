// Sphere piercings and octants on small links with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

#include "analysis/piercings.h"

namespace {

// Checks how octants are numbered, and where a link meets a sphere about the origin. The octant
// table reads as three sign bits, with x worth 4, y worth 2 and z worth 1, and a zero of either
// sign counts as not negative. The piercing test builds one link per case, has stats_pierce print
// a count and write its points to a file, then compares both with the known answer.
TEST(OctantOf, SignsPickTheOctant)
{
    struct Case {
        Vector p;
        int octant;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0},    {{0, 0, 0}, 0},    {{1, 1, -1}, 1},   {{1, -1, 1}, 2},
        {{1, -1, -1}, 3},  {{-1, 1, 1}, 4},   {{-1, 1, -1}, 5},  {{-1, -1, 1}, 6},
        {{-1, -1, -1}, 7}, {{-0.0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(octant_of(c.p), c.octant) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(StatsPierce, CountsAndCrossingPoints)
{
    start_command_lines();
    struct Case {
        const char* name;
        Piece piece;
        double radius;
        int count;
    };
    // The square's corners lie 2.83 from the origin and its edge midpoints 2, so at radius 2.5
    // each of the four edges crosses twice, giving 8.
    const Case cases[] = {
        {"a chord enters and leaves", {{{-5, 0.5, 0}, {5, 0.5, 0}}, 0}, 1, 2},
        // The first midpoint is one crossing point; the other lies in a half.
        {"a chord halved on the sphere", {{{-4, 0, 0}, {2, 0, 0}}, 0}, 1, 2},
        {"a chord that misses", {{{-5, 1.5, 0}, {5, 1.5, 0}}, 0}, 1, 0},
        // Rounding leaves pieces near the touching point undecided; the
        // search still ends.
        {"a chord grazing the sphere", {{{-5, 1 - 1e-13, 0}, {5, 1 - 1e-13, 0}}, 0}, 1, 2},
        {"a closed square about the origin", {{{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}}, 1}, 2.5, 8},
        {"a bead at the origin: its two edges cross once each", {square_beads(4), 1}, 2.5, 2},
    };
    for (const Case& c : cases) {
        make_link({c.piece});
        TestFolder folder;
        std::string file = folder.path("points.txt");
        testing::internal::CaptureStdout();
        stats_pierce(file.c_str(), 3, c.radius);
        std::string printed = testing::internal::GetCapturedStdout();
        // The leading space keeps an expected 2 from matching the end of 12.
        EXPECT_NE(printed.find(" " + std::to_string(c.count) + " time"), std::string::npos)
            << c.name << ": " << printed;
        // Every point written lies on the sphere.
        std::istringstream points(read_file(file));
        double x, y, z;
        int written = 0;
        while (points >> x >> y >> z) {
            EXPECT_NEAR(x * x + y * y + z * z, c.radius * c.radius, 1e-4) << c.name;
            ++written;
        }
        // Leaves out the chords at y = 1 - 1e-13 and y = 1.5: for the grazing one only the printed
        // count is fixed, not the number of points written.
        if (c.piece.beads[0].y < 0.9) {
            EXPECT_EQ(written, c.count) << c.name;
        }
    }
}

}  // namespace

// The byte cube of the link and its projection, the potential slices, the
// stick frames composed back into the beads, the MRC header carried through
// a read and a write, and height grids cut short.
#include "media/voxels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "media/height_grid.h"
#include "media/mrc.h"
#include "media/sticks.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"

namespace {

// Runs each test inside a temporary folder with default parameters and an empty arena, so that
// files written under bare names land in the folder and are read back from it. The link, the
// parameters and the working directory are process-wide and are put back in TearDown.
class VolumeTest : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        // Set after the defaults, so that this value is the one that stands during the test.
        params.verbose = 0;
        graphics_enabled = 0;
        init_knot_arena();
        ASSERT_FALSE(folder.path().empty());
        ASSERT_NE(getcwd(old_folder, sizeof old_folder), nullptr);
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
        // Files open first in the temporary folder, whatever the paths.
        saved_temporary = folders[TEMPORARY_FOLDER];
        // The table borrows a raw pointer, so TearDown has to put the saved one back before the
        // fixture is destroyed.
        folders[TEMPORARY_FOLDER] = const_cast<char*>(folder.path().c_str());
    }
    void TearDown() override
    {
        folders[TEMPORARY_FOLDER] = saved_temporary;
        // Members are destroyed after TearDown, so the process has left the folder by the time the
        // folder object goes.
        EXPECT_EQ(chdir(old_folder), 0);
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
    TestFolder folder;
    char old_folder[4096];
    char* saved_temporary = nullptr;
};

// The scan runs upwards, so the indices come out ascending and can be compared directly with a
// list in the same order.
std::vector<int> marked(const std::vector<unsigned char>& cube)
{
    std::vector<int> at;
    for (size_t i = 0; i < cube.size(); ++i)
        if (cube[i])
            at.push_back((int)i);
    return at;
}

TEST_F(VolumeTest, RasteriserMarksBlocksAroundSamples)
{
    struct Case {
        std::vector<Piece> link;
        int n, samples, half;
        double scale;
        std::vector<int> expected;  // marked indices x + n (y + n z)
    };
    // With n = 10 and c = 5 the centre voxel is 5 + 10 (5 + 10 x 5) = 555, and the pinned bead at
    // (7, 2, 5) is 527.
    const int n = 10, c = 5;
    auto at = [&](int x, int y, int z) { return x + n * (y + n * z); };
    // Samples start at an edge's first bead and stop short of its second. In the last case the
    // edge is 0.5 long, so the second sample lies at 0.25; the scale makes that 0.5, which rounds
    // to 1 and lands on voxel 6.
    const Case cases[] = {
        // A bead at the origin lands on (n div 2)^3.
        {{{{{0, 0, 0}, {0, 0, 0}}, 0}}, n, 3, 0, 1.0, {at(c, c, c)}},
        // Half-width 1 fills the 27 voxels around it.
        {{{{{0, 0, 0}, {0, 0, 0}}, 0}}, n, 1, 1, 1.0, {}},
        // No samples, no marks.
        {{{square_beads(2), 1}}, n, 0, 1, 1.0, {}},
        // Far beyond the cube: pinned to voxel 2 or n - 3.
        {{{{{100, -100, 0}, {100, -100, 0}}, 0}}, n, 1, 0, 1.0, {at(n - 3, 2, c)}},
        // Two samples per edge, halves rounded away from zero: 0 and 0.5 give 5 and 6.
        {{{{{0, 0, 0}, {1, 0, 0}}, 0}}, n, 2, 0, 1.0, {at(c, c, c), at(c + 1, c, c)}},
        // Scaled by 2: the sample at 0.5 lands on 6, the one at 0 on 5.
        {{{{{0, 0, 0}, {0.5, 0, 0}}, 0}}, n, 2, 0, 2.0, {at(c, c, c), at(c + 1, c, c)}},
    };
    for (const Case& k : cases) {
        make_link(k.link);
        std::vector<unsigned char> cube((size_t)k.n * k.n * k.n, 0);
        rasterize_knot_voxels(cube.data(), k.n, k.samples, k.half, 7, k.scale);
        std::vector<int> expected = k.expected;
        // Picks out the one case whose list was left empty to be filled here; the square also has
        // half-width 1 but takes no samples and must stay without marks.
        if (k.half == 1 && k.samples == 1) {
            for (int z = c - 1; z <= c + 1; ++z)
                for (int y = c - 1; y <= c + 1; ++y)
                    for (int x = c - 1; x <= c + 1; ++x)
                        expected.push_back(at(x, y, z));
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(marked(cube), expected) << "samples " << k.samples << " half " << k.half;
        for (int i : marked(cube))
            EXPECT_EQ(cube[i], 7);
    }
}

TEST_F(VolumeTest, RasteriserSkipsTheBlockOutsideTheCube)
{
    make_link({{{{0, 0, 0}, {0, 0, 0}}, 0}});
    const int n = 6;
    std::vector<unsigned char> cube(n * n * n, 0);
    // The block would reach a million voxels past each face. It has to be clipped to the cube
    // before anything is written, and what is left is the whole cube, 216 voxels.
    rasterize_knot_voxels(cube.data(), n, 1, 1000000, 1, 1.0);  // wider than the cube
    EXPECT_EQ(marked(cube).size(), (size_t)n * n * n);
}

TEST_F(VolumeTest, ProjectionSumsSignedBytesAlongZ)
{
    const int n = 4;
    std::vector<unsigned char> cube(n * n * n, 0);
    // Column (1, 0): 100 + 100 + 100 + 100 at factor 2 gives 2 x 400 / 4 = 200.
    for (int z = 0; z < n; ++z)
        cube[1 + n * n * z] = 100;
    // Column (2, 0): -128 four times clamps to 0.
    for (int z = 0; z < n; ++z)
        cube[2 + n * n * z] = 0x80;
    // Column (3, 0): 127 x 4 x 3 / 4 = 381 clamps to 255.
    for (int z = 0; z < n; ++z)
        cube[3 + n * n * z] = 127;
    // Column (0, 1): only slice 0 holds 3; 3 x 2 / 4 = 1.5 rounds to 2.
    cube[n] = 3;
    // The projection is written over slice 0 of the same cube, so the results are read at x + n y.
    // Bytes count as signed: 0x80 is -128, which makes column (2, 0) negative.
    project_voxels(cube.data(), n, 2.0);
    EXPECT_EQ(cube[0], 0);
    EXPECT_EQ(cube[1], 200);
    EXPECT_EQ(cube[2], 0);
    EXPECT_EQ(cube[n], 2);
    // Slice 0 now holds the first projection. Column (3, 0) got 254 there, which reads back as -2,
    // so its sum is 379 and 379 x 3 / 4 is still above 255.
    project_voxels(cube.data(), n, 3.0);
    EXPECT_EQ(cube[3], 255);
}

TEST_F(VolumeTest, PotentialSlicesHoldTheBeadsPotentialAtTheGridPoints)
{
    make_link({{{{1, 0, 0}, {-1, 0.5, 0}, {0, -1, 0.5}}, 1}});
    const int n = 6;
    const double scale = 40;
    printed_by([&] { write_potential_slices(n, scale, false); });
    update_force_constants();
    // The link was centred first: the grid spans the centred box.
    double m = 0;
    // Taken after the slices are written, because writing them moves the beads; the box is the
    // smallest cube about the origin that holds all of them.
    for (int b = 0; b < nbeads; ++b)
        m = std::max({m, std::fabs(beads[b].x), std::fabs(beads[b].y), std::fabs(beads[b].z)});
    for (int g = 0; g < n; ++g) {
        // Slice g is in a file named g + 1, with one byte per grid point and no header.
        std::string bytes = read_file(folder.path(std::to_string(g + 1)));
        ASSERT_EQ(bytes.size(), (size_t)n * n);
        for (int l = 0; l < n; ++l)
            for (int k = 0; k < n; ++k) {
                // The step is 2m / n from -m, so the far face is not sampled: with n = 6 the last
                // point lies at 2m / 3. In the file x changes slowest and y fastest, as the index
                // l n + k shows.
                Vector p{-m + l * 2 * m / n, -m + k * 2 * m / n, -m + g * 2 * m / n};
                double sum = 0;
                for (int b = 0; b < nbeads; ++b)
                    sum += electric_potential(p, beads[b]);
                // The scaled sum is cut to a whole number and its low byte kept, so large values
                // wrap instead of clamping: 300.7 becomes 300 and then 44.
                EXPECT_EQ((unsigned char)bytes[l * n + k], (unsigned char)((long long)(sum * scale) & 0xff));
            }
    }
}

// Each stick's rotation rows and translation, composed from the top, give
// back every bead and every edge.
TEST_F(VolumeTest, StickFramesComposeBackToTheBeads)
{
    const std::vector<Piece> links[] = {
        {{trefoil_beads(30), 1}},
        {{{{0, 0, 0}, {0, 0, 2}, {0, 0, 2}, {1, 0, 2}, {1, 1, 1}}, 0}},  // along z, then a zero edge
        {{square_beads(2), 1}, {line_beads(4, 3, 1), 0}},
    };
    for (const auto& link : links) {
        make_link(link);
        ASSERT_TRUE(write_stick_file("frames"));
        std::istringstream in(read_file(folder.path("frames.anim")));
        std::string word;
        in >> word;
        ASSERT_EQ(word, "1");
        // Several components sit inside one outer node, whose 20 words are passed over here; a
        // single component has no such wrapper.
        if (ncomps > 1) {
            std::string skip;
            for (int k = 0; k < 1 + 4 + 3 + 9 + 3; ++k)
                in >> skip;  // begin, empty 0 0 0, 0 0 0, identity, 1 1 1
        }
        for (int i = 0; i < ncomps; ++i) {
            const Component& c = comps[i];
            // Each component starts again from the identity at the origin, since its first stick
            // is placed independently of the component before.
            double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            Vector origin{0, 0, 0};
            // A closed component has a stick for each bead, the last one leading back to the
            // first; an open one has one fewer, so 5 beads give 4 sticks.
            int sticks = c.closed ? c.last - c.first + 1 : c.last - c.first;
            for (int s = 0; s < sticks; ++s) {
                double colour[3], t[3], r[9], scale[3];
                in >> word;
                ASSERT_EQ(word, "begin");
                in >> word;
                ASSERT_EQ(word, "stick");
                in >> colour[0] >> colour[1] >> colour[2] >> t[0] >> t[1] >> t[2];
                for (double& v : r)
                    in >> v;
                in >> scale[0] >> scale[1] >> scale[2];
                // The translation is given in the parent stick's frame, so the origin has to move
                // along the old axes before these are replaced below.
                for (int a = 0; a < 3; ++a)
                    origin = Vector{origin.x + t[a] * axes[a][0], origin.y + t[a] * axes[a][1],
                                    origin.z + t[a] * axes[a][2]};
                const Vector& bead = beads[c.first + s];
                EXPECT_NEAR(origin.x, bead.x, 1e-4);
                EXPECT_NEAR(origin.y, bead.y, 1e-4);
                EXPECT_NEAR(origin.z, bead.z, 1e-4);
                // The new rows are built aside because each of them mixes all three old rows;
                // writing into axes directly would spoil the rows still to be computed.
                double next[3][3];
                for (int row = 0; row < 3; ++row)
                    for (int k = 0; k < 3; ++k)
                        next[row][k] = r[3 * row] * axes[0][k] + r[3 * row + 1] * axes[1][k] +
                                       r[3 * row + 2] * axes[2][k];
                memcpy(axes, next, sizeof axes);
                EXPECT_EQ(scale[0], 1);
            }
            // Each stick is nested in the one before it, so the closing words come together after
            // the last stick, one for each.
            for (int s = 0; s < sticks; ++s) {
                in >> word;
                EXPECT_EQ(word, "end");
            }
        }
        if (ncomps > 1) {
            in >> word;
            EXPECT_EQ(word, "end");
        }
        // Reading one more word must fail, which shows that nothing follows the last closing word.
        EXPECT_FALSE(in >> word) << word;
    }
}

std::string header_bytes(const std::string& file)
{
    return file.substr(0, MRC_HEADER_SIZE);
}

// Copies the four bytes instead of casting the pointer, because the string's data need not be
// aligned for a float. The caller must leave at least four bytes after the offset; the value is
// read in the machine's own byte order.
float float_at(const std::string& bytes, size_t at)
{
    float f;
    memcpy(&f, bytes.data() + at, 4);
    return f;
}

int32_t int_at(const std::string& bytes, size_t at)
{
    int32_t v;
    memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(VolumeTest, MapReadThenWrittenCarriesTheKeptFields)
{
    make_link({{square_beads(1), 1}});
    mrc_size = 12;
    printed_by([] { write_mrc_map("first"); });
    std::string first = read_file(folder.path("first.mrc"));
    // One byte per voxel: 12 cubed is 1728 bytes after the header.
    ASSERT_EQ(first.size(), (size_t)MRC_HEADER_SIZE + 12 * 12 * 12);
    // Change kept fields in the file, read it, write again.
    std::string changed = first;
    // These values differ from what the first map holds, so finding them in the second map shows
    // that they came through the read. They are patched in at the offsets of the MRC header: cell
    // angle at 52, axis order at 64, origin at 196.
    float angle = 60, origin = 2.5;
    int32_t order[3] = {3, 1, 2};
    memcpy(&changed[52], &angle, 4);
    memcpy(&changed[64], order, 12);
    memcpy(&changed[196], &origin, 4);
    folder.write("changed.mrc", changed);
    int nx = 0, ny = 0, nz = 0;
    std::string shown = printed_by([&] { EXPECT_TRUE(mrc_read_map("changed.mrc", &nx, &ny, &nz)); });
    EXPECT_EQ(nx, 12);
    EXPECT_EQ(nz, 12);
    EXPECT_NE(shown.find("alpha = 60.000000, beta = 90.000000"), std::string::npos) << shown;
    EXPECT_NE(shown.find("mapc = 3, mapr = 1, maps = 2"), std::string::npos);
    printed_by([] { write_mrc_map("second"); });
    std::string second = header_bytes(read_file(folder.path("second.mrc")));
    EXPECT_EQ(float_at(second, 52), 60);
    EXPECT_EQ(int_at(second, 64), 3);
    EXPECT_EQ(int_at(second, 68), 1);
    EXPECT_EQ(float_at(second, 196), 2.5);
    // Bytes 108 and 220 were not patched: in the MRC2014 layout they hold the format version and
    // the number of labels in use.
    EXPECT_EQ(int_at(second, 108), 20140);
    EXPECT_EQ(int_at(second, 220), 3);
    // The voxel statistics are the data's.
    size_t on = 0;
    std::string data = read_file(folder.path("second.mrc")).substr(MRC_HEADER_SIZE);
    // The voxels take two values, 126 and -128, so counting the 126s is enough to get the mean:
    // with half of them on it would be -1. Minimum, maximum and mean are at 76, 80 and 84.
    for (char v : data)
        on += (signed char)v == 126;
    double mean = (126.0 * on - 128.0 * (data.size() - on)) / data.size();
    EXPECT_EQ(float_at(second, 76), -128);
    EXPECT_EQ(float_at(second, 80), 126);
    EXPECT_NEAR(float_at(second, 84), mean, 1e-4);
    // The kept fields live in a global, and left there they would go into the maps that later
    // tests write.
    mrc_header = MrcHeader{};
    mrc_size = 200;
}

TEST_F(VolumeTest, HeightGridRowsCutShortReportEachRow)
{
    // n is the number of values in a row and m the number of rows. Five values for 3 x 3 fill row
    // 0, leave row 1 one short and row 2 empty, hence two reports and five beads.
    struct Case {
        std::string text;
        int n, m, count;
        int beads;
        int reports;  // rows that end early
    };
    const Case cases[] = {
        {"1 2 3\n4 5 6\n", 3, 2, 3, 6, 0},
        {"1 2 3 4 5\n", 3, 3, 3, 5, 2},       // row 1 ends early, row 2 finds nothing
        {"7 8 x 9\n", 2, 2, 2, 2, 1},         // a word that is no number stops it for good
        {"", 2, 5, 3, 0, 5},                  // no value: no component
        {"-3 +4 99999999999\n", 3, 1, 3, 3, 0},
    };
    for (const Case& k : cases) {
        // The file carries the .afm ending while the reader is given the bare name and adds the
        // ending itself.
        folder.write("grid.afm", k.text);
        std::string out = printed_by([&] { EXPECT_EQ(read_afm_data("grid", k.n, k.m, k.count), k.beads); });
        EXPECT_EQ(nbeads, k.beads);
        EXPECT_EQ(ncomps, k.beads ? 1 : 0);
        size_t reports = 0;
        for (size_t at = out.find("End of data"); at != std::string::npos;
             at = out.find("End of data", at + 1))
            ++reports;
        EXPECT_EQ(reports, (size_t)k.reports) << k.text << out;
        if (k.beads) {
            EXPECT_EQ(comps[0].closed, 0);
            EXPECT_EQ(comps[0].radius, 0.9);
        }
    }
    // The arena still holds the last case: the number too large for a 32-bit integer was held at
    // the largest one, and the signs of -3 and +4 were read as part of the numbers.
    EXPECT_EQ(beads[2].z, 2147483647.0);
    EXPECT_EQ(beads[0].z, -3);
}

}  // namespace

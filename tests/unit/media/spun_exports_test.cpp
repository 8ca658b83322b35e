// Where the spun surface's quads go in its exports: the SDL patch's rows
// (the start point, then one spin step of every edge), the DXF net (the pole
// row, then q1 of every quad in storage order) and the faces of the visible
// quads only.
#include "construct/fourd/spun_exports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_folder.h"

#include "construct/fourd/fourd.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

constexpr int STEPS = 3, EDGES = 2;

// Quad k's corners q0..q3 are (k, c, 0) for corner c; spin_loaded keeps
// the exports from spinning again.
class SpunExportsTest : public testing::Test {
protected:
    std::vector<SpinSegment4d> quads;

    void SetUp() override
    {
        start_batch_drawing();
        params.p4dss = STEPS;
        quads.assign(STEPS * EDGES, SpinSegment4d{});
        for (int k = 0; k < (int)quads.size(); ++k) {
            SpinSegment4d& s = quads[k];
            s.q0 = Vector{(double)k, 0, 0};
            s.q1 = Vector{(double)k, 1, 0};
            s.q2 = Vector{(double)k, 2, 0};
            s.q3 = Vector{(double)k, 3, 0};
            s.visible = k != 4;
        }
        spin_segments = quads.data();
        nspin_segments = (int)quads.size();
        spin_loaded = 1;
        spin_segments_current = 1;
    }
    void TearDown() override
    {
        spin_segments = nullptr;
        nspin_segments = 0;
        spin_loaded = 0;
        spin_segments_current = 0;
        set_parameter_defaults();
    }
};

// Every (x, y, z) triple of a pattern, in file order.
std::vector<Vector> triples(const std::string& text, const std::string& pattern)
{
    std::vector<Vector> out;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(Vector{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return out;
}

bool same(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(SpunExportsTest, SdlRowsStartAtThePoleAndTakeOneStepOfEveryEdge)
{
    TestFolder folder;
    std::string name = folder.path("s.sdl");
    printed_by([&] { EXPECT_EQ(write_spun_sdl(name.c_str(), "P", "S"), 1); });
    std::vector<Vector> cvs =
        triples(read_file(name), R"(cv\(\( (-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\))");
    // U = EDGES + 1 rows (sides s), each V + 3 = STEPS + 3 entries (rings r).
    const int U = EDGES + 1;
    ASSERT_EQ((int)cvs.size(), U * (STEPS + 3));
    for (int s = 0; s < U; ++s)
        for (int j = 0; j < STEPS + 3; ++j) {
            int r = j % STEPS;
            Vector want = s == 0 ? quads[r].q0 : quads[(s - 1) * STEPS + r].q1;
            EXPECT_TRUE(same(cvs[s * (STEPS + 3) + j], want)) << "side " << s << " entry " << j;
        }
}

TEST_F(SpunExportsTest, DxfNetWithAndWithoutThePoleRow)
{
    TestFolder folder;
    for (bool pole : {true, false}) {
        std::string name = folder.path(pole ? "pole.dxf" : "bare.dxf");
        printed_by([&] { EXPECT_EQ(write_spun_dxf(name.c_str(), pole), 1); });
        std::vector<Vector> points =
            triples(read_file(name), R"(VERTEX\n  8\n0\n 10\n(-?[\d.]+)\n 20\n(-?[\d.]+)\n 30\n(-?[\d.]+))");
        ASSERT_EQ((int)points.size(), STEPS * (EDGES + (pole ? 1 : 0)));
        int first = pole ? STEPS : 0;
        for (int s = 0; s < first; ++s)
            EXPECT_TRUE(same(points[s], quads[0].q0));
        for (int k = 0; k < STEPS * EDGES; ++k)
            EXPECT_TRUE(same(points[first + k], quads[k].q1)) << k;
    }
}

TEST_F(SpunExportsTest, FacesOfTheVisibleQuadsOnly)
{
    TestFolder folder;
    std::string name = folder.path("f.dxf");
    std::string printed = printed_by([&] { EXPECT_EQ(write_spun_faces(name.c_str()), 1); });
    EXPECT_EQ(printed.rfind("number of faces is 6\n", 0), 0u);
    std::vector<Vector> first_corners =
        triples(read_file(name), R"(3DFACE\n  8\n0\n 10\n(-?[\d.]+)\n 20\n(-?[\d.]+)\n 30\n(-?[\d.]+))");
    ASSERT_EQ(first_corners.size(), 5u);  // quad 4 is hidden
    const int shown[] = {0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(same(first_corners[i], quads[shown[i]].q0)) << i;
    // The fourth corner is q3.
    std::vector<Vector> last_corners =
        triples(read_file(name), R"( 13\n(-?[\d.]+)\n 23\n(-?[\d.]+)\n 33\n(-?[\d.]+))");
    ASSERT_EQ(last_corners.size(), 5u);
    EXPECT_TRUE(same(last_corners[4], quads[5].q3));
}

}  // namespace

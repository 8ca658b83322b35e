// The deformations and warps as a user meets them: each change stores one
// undo level and marks the picture changed (and the geometry, where the
// bead positions of a component or the whole link are remapped), undo gives
// the link back, a refusal stores nothing and moves no bead; reflect's
// letters are all checked first and W mirrors a negative writhe; scale_link
// as the tangle panels call it; a random swirl axis; the Hausdorff distance
// of copies and of concentric circles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_links.h"

#include "analysis/linking.h"
#include "construct/deform.h"
#include "construct/warp.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "link_measures.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"

namespace {

class DeformTest : public testing::Test {
protected:
    void SetUp() override
    {
        run_lines({});
        memory_clear();
    }
    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
    }
};

// A trefoil and a ring of as many beads, off the z axis and off centre,
// so that every map moves some bead.
void base_link()
{
    std::vector<Vector> ring = circle_beads(40, 2, 1.5);
    for (Vector& p : ring)
        p.x += 3;
    make_closed_link({torus_knot_beads(40, 2, 3), ring});
}

struct Flags {
    int levels, dirty, locdirty;
};

// Runs the line as a typed one (undo armed, its output dropped), with the
// redraw flags clear before it.
Flags run_typed(const char* line)
{
    params.dirty = params.locdirty = 0;
    int levels = levels_stored_by(line);
    return Flags{levels, params.dirty, params.locdirty};
}

int silent_writhe()
{
    testing::internal::CaptureStdout();
    int w = cmd_lnknumber(0, 1, 0, 0, "", "", 0);
    testing::internal::GetCapturedStdout();
    return w;
}

TEST_F(DeformTest, EachChangeStoresOneUndoLevelAndMarksThePicture)
{
    struct Case {
        const char* line;
        int locdirty;
    };
    const Case cases[] = {
        {"swirl", 0},
        {"swirl z 10", 0},
        {"swirl 0 5", 0},
        {"swirl ends", 0},
        {"skew 3", 0},
        {"skew x", 0},
        {"stretch z -1 1 2", 1},
        {"stretch y 5 1 2", 1},
        {"scale 2", 1},
        {"scale keep 2", 1},
        {"scale 1 2 3", 1},
        {"scale 1 1 -1 last", 1},
        {"reflect xyz", 0},
        {"reflect gxG 1", 1},
        {"warp x", 1},
        {"warp z 5", 1},
        {"warp rec2ann", 1},
        {"warp rec2ann 0 0 2 2", 1},
        {"warp ann2ann 2 4 3", 1},
        {"warp sannulus 2", 1},
        {"warp xlorenz", 1},
        {"warp ylorenz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        base_link();
        std::vector<Vector> before = link_positions();
        Flags flags = run_typed(c.line);
        EXPECT_FALSE(same_positions(before)) << "the link changed";
        EXPECT_EQ(flags.levels, 1);
        EXPECT_EQ(flags.dirty, 1);
        EXPECT_EQ(flags.locdirty, c.locdirty);
        execute_command_text("undo 1");
        EXPECT_TRUE(same_positions(before)) << "undo gives the link back";
    }
}

TEST_F(DeformTest, RefusalsStoreNothingAndMoveNoBead)
{
    const char* lines[] = {
        "swirl q",          "swirl 1 2 3",         "skew q 3",         "stretch y 1 2",
        "stretch w 1 2 3",  "stretch 3 1 2 3",     "scale",            "scale 1 2 3 4 5",
        "scale keeps 2",    "scale keep 0",        "scale 1 1 1 9",    "reflect",
        "reflect xyq",      "reflect x 7",         "warp q",           "warp X",
        "warp rec2ann 1 2", "warp rec2ann 0 0 0 2", "warp ann2ann 1 2", "warp ann2ann 0 1 2",
        "warp ann2ann 2 2 3", "warp conformal",    "warp boundary",    "warp bbconformal",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        base_link();
        std::vector<Vector> before = link_positions();
        Flags flags = run_typed(line);
        EXPECT_TRUE(same_positions(before));
        EXPECT_EQ(flags.levels, 0);
        EXPECT_EQ(flags.dirty, 0);
    }
}

TEST_F(DeformTest, TheWarpingPathIsInstalledFromTwoEqualComponentsOnly)
{
    base_link();
    run_typed("warp install");
    const Vector *a = nullptr, *b = nullptr;
    ASSERT_EQ(warp_path_rails(&a, &b), 40);
    EXPECT_TRUE(equal_vector(a[5], beads[5]));
    EXPECT_TRUE(equal_vector(b[5], beads[45]));

    std::vector<Vector> before = link_positions();
    Flags flags = run_typed("warp along");
    EXPECT_FALSE(same_positions(before));
    EXPECT_EQ(flags.levels, 1);
    EXPECT_EQ(flags.dirty, 1);
    EXPECT_EQ(flags.locdirty, 1);

    // A refused install forgets the path it replaces.
    make_closed_link({circle_beads(12, 1), circle_beads(13, 2)});
    run_typed("warp install");
    EXPECT_EQ(warp_path_rails(nullptr, nullptr), 0);
    before = link_positions();
    flags = run_typed("warp along");
    EXPECT_TRUE(same_positions(before));
    EXPECT_EQ(flags.levels, 0);
}

TEST_F(DeformTest, ReflectWMakesANegativeWritheItsPositive)
{
    make_closed_link({torus_knot_beads(60, 2, 3)});
    int writhe = silent_writhe();
    ASSERT_NE(writhe, 0);
    if (writhe > 0)
        execute_command_text("reflect z");
    ASSERT_LT(silent_writhe(), 0);
    Flags flags = run_typed("reflect W");
    EXPECT_EQ(silent_writhe(), std::abs(writhe));
    EXPECT_EQ(flags.levels, 1);
    EXPECT_EQ(flags.dirty, 1);

    // Positive: W ends the word at once; nothing after it runs.
    std::vector<Vector> before = link_positions();
    flags = run_typed("reflect Wx");
    EXPECT_TRUE(same_positions(before));
    EXPECT_EQ(flags.dirty, 0);

    // What the letters before W did is still shown, the one component's
    // geometry included.
    flags = run_typed("reflect xxW 0");
    EXPECT_TRUE(same_positions(before));  // x twice gives the beads back
    EXPECT_EQ(flags.levels, 1);
    EXPECT_EQ(flags.dirty, 1);
    EXPECT_EQ(flags.locdirty, 1);
}

TEST_F(DeformTest, ScaleLinkIsScaleWithoutAFirstWord)
{
    base_link();
    std::vector<Vector> before = link_positions();
    scale_link(0, "", 3, 1, 1, -1);  // the mirror in z the tangle panels use
    for (int b = 0; b < nbeads; ++b)
        EXPECT_TRUE(equal_vector(beads[b], Vector{before[b].x, before[b].y, -before[b].z})) << b;
    scale_link(1, "", 4, 2, 2, 2);
    EXPECT_TRUE(equal_vector(beads[0], Vector{before[0].x, before[0].y, -before[0].z}));
    EXPECT_DOUBLE_EQ(beads[40].x, 2 * before[40].x);
    std::vector<Vector> scaled = link_positions();
    testing::internal::CaptureStdout();
    scale_link(0, "", 2, 2, 2, 2);  // keep needs its word
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Unknown option, choose from: keep\n");
    EXPECT_TRUE(same_positions(scaled));
}

TEST_F(DeformTest, ARandomSwirlAxisIsAUnitVectorTheBeadsTurnAbout)
{
    base_link();
    std::vector<Vector> before = link_positions();
    run_typed("swirl r 7");
    EXPECT_NEAR(length_vector(swirl_axis), 1, 1e-12);
    for (int b = 0; b < nbeads; ++b) {
        SCOPED_TRACE(b);
        EXPECT_NEAR(dot_vector(beads[b], swirl_axis), dot_vector(before[b], swirl_axis), 1e-9);
        EXPECT_NEAR(length_vector(beads[b]), length_vector(before[b]), 1e-9);
    }
    const Vector axis = swirl_axis;
    run_typed("swirl a");
    EXPECT_TRUE(equal_vector(swirl_axis, axis));
}

TEST_F(DeformTest, HausdorffDistanceOfCopiesAndOfConcentricCircles)
{
    make_closed_link({trefoil_beads(30), trefoil_beads(30)});
    EXPECT_EQ(directed_hausdorff(0, 1), 0);
    EXPECT_EQ(directed_hausdorff(1, 0), 0);

    make_closed_link({circle_beads(24, 1), circle_beads(24, 2)});
    EXPECT_NEAR(directed_hausdorff(0, 1), 1, 1e-12);
    EXPECT_NEAR(directed_hausdorff(1, 0), 1, 1e-12);

    // One way only: a far bead of the second counts from its side.
    std::vector<Vector> more = circle_beads(24, 1);
    more.push_back(Vector{5, 0, 0});
    make_closed_link({circle_beads(24, 1), more});
    EXPECT_EQ(directed_hausdorff(0, 1), 0);
    EXPECT_NEAR(directed_hausdorff(1, 0), 4, 1e-12);
}

}  // namespace

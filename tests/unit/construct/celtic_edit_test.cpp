// The Celtic grid and its edits: the generated shapes, renumbering, mirrored
// breaklines, transforms, activity by radius, random designs and clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construct/celtic/celtic.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

namespace {

// The grid, its paths and the auto-diagram switch are globals, so each test starts with the switch
// off and leaves no grid behind. The switch goes back to 1 at the end for tests outside this
// fixture.
class CelticEdit : public testing::Test {
protected:
    void SetUp() override
    {
        params.verbose = 0;
        celtic_auto_diagram = 0;
    }
    void TearDown() override
    {
        celtic_clear_paths();
        celtic_free_cells();
        celtic_grid_present = 0;
        celtic_auto_diagram = 1;
    }
};

// Cells lie in one block, row by row from the top, so the cell at a row and column has index row *
// columns + column. The pointer holds only until the next grid is made.
CelticCell* cell_at(int index)
{
    return &celtic_cells[index];
}

// Makes a grid and returns what was printed while doing so. The return code goes through result,
// which may be left out when only the grid matters.
std::string made(int columns, int rows, int32_t shape, double parameter, int* result = nullptr)
{
    testing::internal::CaptureStdout();
    int r = make_celtic_grid(columns, rows, shape, parameter);
    if (result)
        *result = r;
    return testing::internal::GetCapturedStdout();
}

void expect_near(const Vector& v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-12) << what;
    EXPECT_NEAR(v.y, y, 1e-12) << what;
    EXPECT_NEAR(v.z, z, 1e-12) << what;
}

// Follows the next links instead of an index, so it needs no cell count and gives 0 when there are
// no cells.
int active_count()
{
    int n = 0;
    for (CelticCell* c = celtic_cells; c; c = c->next)
        n += c->active;
    return n;
}

TEST_F(CelticEdit, OneByOneGridHasOneCellWithoutNeighbours)
{
    int result = 0;
    EXPECT_EQ(made(1, 1, CELTIC_RECT, 0, &result), "") << "nothing reported";
    ASSERT_EQ(result, 1);
    ASSERT_EQ(celtic_cell_count(), 1);
    CelticCell* c = cell_at(0);
    // Cells are 2 units wide and the grid is centred on the origin. Corners run counterclockwise
    // from the lower left, which gives the normal +z. Edge k leaves corner k, so edges 0 to 3 are
    // bottom, right, top and left.
    expect_near(c->corners[0], -1, -1, 0, "corner 0");
    expect_near(c->corners[1], 1, -1, 0, "corner 1");
    expect_near(c->corners[2], 1, 1, 0, "corner 2");
    expect_near(c->corners[3], -1, 1, 0, "corner 3");
    expect_near(c->normal, 0, 0, 1, "normal");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c->neighbours[k], nullptr);
        EXPECT_EQ(c->diagonals[k], nullptr);
    }
    EXPECT_EQ(celtic_grid_code, CELTIC_GRID_RECORD);
    EXPECT_EQ(celtic_grid_present, 1);
}

// Covers a ring of only two cells, counts of zero and below, and 501 x 500 = 250500 cells, which
// is over the limit.
TEST_F(CelticEdit, RefusedSizesKeepTheOldGrid)
{
    made(2, 2, CELTIC_RECT, 0);
    CelticCell* before = celtic_cells;
    const struct {
        int columns, rows;
        int32_t shape;
    } cases[] = {{2, 1, CELTIC_CIRC}, {0, 3, CELTIC_RECT}, {3, -1, CELTIC_RECT}, {501, 500, CELTIC_RECT}};
    for (const auto& c : cases) {
        // Starts at 1 so that the 0 expected below must come from the call.
        int result = 1;
        EXPECT_EQ(made(c.columns, c.rows, c.shape, 4, &result), " *** Bad value for parameter.\n");
        EXPECT_EQ(result, 0);
        // The same pointer, not just an equal count: a refusal must come before the old cells are
        // given up.
        EXPECT_EQ(celtic_cells, before);
        EXPECT_EQ(celtic_cell_count(), 4);
    }
}

// Three is a small ring that still closes: a ring of two is refused above. Edges 1 and 3 lead
// around it, so cell 0 has cell 1 on one side and cell 2 on the other, while edges 0 and 2 lie on
// the rims and have no neighbour.
TEST_F(CelticEdit, ThreeCellsInOneRingNeighbourEachOther)
{
    made(3, 1, CELTIC_CIRC, 4);
    ASSERT_EQ(celtic_cell_count(), 3);
    EXPECT_EQ(celtic_grid_code, CELTIC_SHAPED_GRID_RECORD);
    for (int i = 0; i < 3; ++i) {
        CelticCell* c = cell_at(i);
        EXPECT_EQ(c->neighbours[0], nullptr);
        EXPECT_EQ(c->neighbours[2], nullptr);
        EXPECT_EQ(c->neighbours[1], cell_at((i + 1) % 3));
        EXPECT_EQ(c->neighbours[3], cell_at((i + 2) % 3));
        for (const Vector& corner : c->corners) {
            double r = length_vector(corner);
            // The parameter 4 is the inner radius, and one row of height 2 puts the outer rim at
            // 6.
            EXPECT_TRUE(std::fabs(r - 4) < 1e-9 || std::fabs(r - 6) < 1e-9) << r;
        }
    }
}

TEST_F(CelticEdit, RenumberingFourTimesRestoresTheCell)
{
    made(3, 3, CELTIC_RECT, 0);
    CelticCell* centre = cell_at(4);
    // Different kinds on different edges, so a break that lands on the wrong edge or in the wrong
    // array is noticed.
    celtic_set_primary_break(centre, 0, 1);
    celtic_set_secondary_break(centre, 1, 1);
    CelticCell before = *centre;
    // The edge numbers by which the four neighbours refer back to the centre. They have to change
    // with every renumbering, so they are saved here in the order in which the last loop reads
    // them.
    std::vector<int8_t> facing_back;
    for (CelticCell* n : before.neighbours)
        for (int k = 0; k < 4; ++k)
            if (n->neighbours[k] == centre)
                facing_back.push_back(n->facing[k]);

    celtic_rotate_cell(centre);
    // One step moves slot k + 1 into slot k and slot 0 into slot 3. That is why the break set on
    // edge 0 is now on edge 3, and why the neighbour facing edge 0 must now say 3.
    EXPECT_EQ(centre->neighbours[0], before.neighbours[1]) << "one step of renumbering";
    EXPECT_EQ(centre->primary_breaks[3], 1);
    EXPECT_EQ(cell_at(7)->facing[2], 3) << "the neighbour below now faces edge 3";
    // Three more steps make four, a full round.
    for (int turn = 1; turn < 4; ++turn)
        celtic_rotate_cell(centre);

    for (int k = 0; k < 4; ++k) {
        expect_near(centre->corners[k], before.corners[k].x, before.corners[k].y, 0, "corner");
        EXPECT_EQ(centre->facing[k], before.facing[k]);
        EXPECT_EQ(centre->primary_breaks[k], before.primary_breaks[k]);
        EXPECT_EQ(centre->secondary_breaks[k], before.secondary_breaks[k]);
        EXPECT_EQ(centre->neighbours[k], before.neighbours[k]);
    }
    size_t at = 0;
    for (CelticCell* n : before.neighbours)
        for (int k = 0; k < 4; ++k)
            if (n->neighbours[k] == centre) {
                EXPECT_EQ(n->facing[k], facing_back[at++]);
            }
    // Makes sure the comparison ran for all four neighbours and did not pass by finding none.
    EXPECT_EQ(at, 4u);
}

// Edge 1 of cell 0 and edge 3 of cell 1 are the same line. Setting or clearing from either cell
// must show on the other, and a border edge changes its own cell alone.
TEST_F(CelticEdit, BreaklinesAreSetAndClearedOnBothSides)
{
    made(2, 1, CELTIC_RECT, 0);
    celtic_set_primary_break(cell_at(0), 1, 1);
    EXPECT_EQ(cell_at(1)->primary_breaks[3], 1);
    celtic_set_secondary_break(cell_at(1), 3, 1);
    EXPECT_EQ(cell_at(0)->secondary_breaks[1], 1);
    celtic_set_primary_break(cell_at(1), 3, 0);
    EXPECT_EQ(cell_at(0)->primary_breaks[1], 0);
    celtic_set_secondary_break(cell_at(0), 0, 1);  // no neighbour below
    EXPECT_EQ(cell_at(0)->secondary_breaks[0], 1);
}

TEST_F(CelticEdit, DegenerateCellHasZeroNormalAndTolerance)
{
    made(1, 1, CELTIC_RECT, 0);
    CelticCell* c = cell_at(0);
    // All corners on one point leave no area and so no direction for a normal. The zero vector is
    // expected here, not the result of dividing by a zero length.
    for (Vector& corner : c->corners)
        corner = {2, 3, 4};
    // Changing corners by hand leaves normal, centre and tolerance stale until they are derived
    // again.
    celtic_derive_points(c);
    expect_near(c->normal, 0, 0, 0, "normal");
    EXPECT_EQ(c->pick_tolerance, 0);
    expect_near(c->centre, 2, 3, 4, "centre");
    celtic_sphere_project(10);
    // The corner keeps its direction and moves to distance 10. Its length was sqrt(4 + 9 + 16) =
    // sqrt(29).
    expect_near(c->corners[0], 2 * 10 / std::sqrt(29), 3 * 10 / std::sqrt(29),
                4 * 10 / std::sqrt(29), "projected");
}

TEST_F(CelticEdit, MirroringFlipsTheCellsAndTwiceRestores)
{
    made(2, 1, CELTIC_RECT, 0);
    // Taken by value, since mirroring changes the corner in place. Cell 1 covers x from 0 to 2, so
    // this is (2, -1, 0).
    Vector c1 = cell_at(1)->corners[1];
    celtic_mirror('x');
    expect_near(cell_at(1)->corners[1], -c1.x, c1.y, 0, "x negated");
    // Negating one coordinate reverses the turning sense of the corners and with it the normal; a
    // second mirroring turns it back.
    expect_near(cell_at(1)->normal, 0, 0, -1, "turned over");
    EXPECT_EQ(celtic_grid_code, CELTIC_MESH_RECORD) << "the mirror image is no generated grid";
    celtic_mirror('y');
    expect_near(cell_at(1)->corners[1], -c1.x, -c1.y, 0, "y negated");
    expect_near(cell_at(1)->normal, 0, 0, 1, "over again");
    celtic_mirror('y');
    celtic_mirror('x');
    expect_near(cell_at(1)->corners[1], c1.x, c1.y, 0, "restored");
    EXPECT_EQ(cell_at(0)->neighbours[1], cell_at(1)) << "the neighbours stay";
}

TEST_F(CelticEdit, TransformsMoveEveryCornerAndMakeAMesh)
{
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        void (*run)();
        double x, y, z;  // where corner 1 of the 1 x 1 grid, (1, -1, 0), goes
    } cases[] = {
        {"rotate 90 clockwise", [] { celtic_rotate_grid(90); }, -1, -1, 0},
        {"translate", [] { celtic_translate_grid(2, 0.5); }, 3, -0.5, 0},
        {"scale", [] { celtic_scale_grid(2, 3, 4); }, 2, -3, 0},
        {"sphere", [] { celtic_sphere_project(10); }, 10 / std::sqrt(2), -10 / std::sqrt(2), 0},
        {"dual relabels only", [] { celtic_dual(); }, 1, -1, 0},
    };
    for (const auto& c : cases) {
        // A fresh grid for each case keeps the transforms from adding up, and sets the record code
        // back so that its change to a mesh can be seen.
        made(1, 1, CELTIC_RECT, 0);
        c.run();
        expect_near(cell_at(0)->corners[1], c.x, c.y, c.z, c.what);
        EXPECT_EQ(celtic_grid_code, CELTIC_MESH_RECORD) << c.what;
        Vector centre = cell_at(0)->centre;
        EXPECT_NEAR(centre.x, (cell_at(0)->corners[0].x + cell_at(0)->corners[2].x) / 2, 1e-12)
            << c.what << ": derived points follow";
    }
}

TEST_F(CelticEdit, BorderLeavesAFrameActive)
{
    // celtic_border makes the grid itself. A frame 2 wide leaves rows and columns 2 to 9 inactive:
    // 144 - 8 x 8 = 80. The 5 x 3 grid with a frame of 1 loses only the 3 x 1 cells in its middle.
    celtic_border(12, 12, 2, 0);
    EXPECT_EQ(active_count(), 80);
    EXPECT_EQ(cell_at(2 * 12 + 2)->active, 0);
    EXPECT_EQ(cell_at(2 * 12 + 1)->active, 1);
    EXPECT_EQ(cell_at(9 * 12 + 9)->active, 0);
    EXPECT_EQ(cell_at(10 * 12 + 9)->active, 1);
    celtic_border(5, 3, 1, 0);
    EXPECT_EQ(active_count(), 15 - 3);
}

TEST_F(CelticEdit, InsideAndOutsideTheRadii)
{
    // The centres of a 4 x 4 grid lie at radii sqrt(2), sqrt(10) and sqrt(18).
    const struct {
        int inside;
        double rmin, rmax;
        int expected_active;
    } cases[] = {
        {1, 1, 5, 0},     // every centre strictly between
        {1, 1.5, 5, 4},   // the four inner cells stay
        {1, 5, 1, 16},    // rmin >= rmax: nothing changes
        {1, 3, 3, 16},
        {0, 5, 1, 0},     // outside with the same bounds: every cell
        {0, 1.5, 4, 8},   // the inner four and the four corners
    };
    for (const auto& c : cases) {
        made(4, 4, CELTIC_RECT, 0);
        celtic_inside_outside(c.inside, c.rmin, c.rmax, 0);
        EXPECT_EQ(active_count(), c.expected_active) << c.inside << " " << c.rmin << " " << c.rmax;
    }
    // The last argument is the activity given to the chosen cells. With 1 it brings back the cells
    // that the last case switched off.
    celtic_inside_outside(1, 0, 100, 1);
    EXPECT_EQ(active_count(), 16);
}

// Draws the numbers first, then sets the same state again, so the test knows which draw each cell
// gets. This fixes one draw per cell, in index order; an extra draw anywhere would shift the rest.
TEST_F(CelticEdit, RandomActiveCellsFollowTheGenerator)
{
    made(5, 4, CELTIC_RECT, 0);
    set_rand_state(12345);
    std::vector<double> draws;
    for (int i = 0; i < 20; ++i)
        draws.push_back(rand_uniform());
    set_rand_state(12345);
    celtic_random("a", 0.5, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(cell_at(i)->active, 0.5 > draws[i] ? 1 : 0) << i;
    set_rand_state(7);
    celtic_random("act", 0, 0);  // no probability: 0.8
    // With 0.8 about 16 of 20 cells are expected. The bounds only tell this from none, half or
    // all.
    int n = active_count();
    EXPECT_GT(n, 10);
    EXPECT_LT(n, 20);
}

TEST_F(CelticEdit, RandomBreaklinesStayMirroredAndExclusive)
{
    const char* kinds[] = {"secondary", "primary"};
    for (const char* kind : kinds) {
        made(6, 5, CELTIC_RECT, 0);
        // Cell 7 is in row 1, column 1 of six columns, so it has a neighbour on all four sides and
        // tests the rule for inactive cells from both directions.
        cell_at(7)->active = 0;
        set_rand_state(99);
        celtic_random("primary", 0.5, 1);
        // The second pass runs over edges that may already hold a primary break, which is where
        // both kinds could end up on one edge.
        celtic_random(kind, 0.5, 1);
        int set = 0;
        for (CelticCell* c = celtic_cells; c; c = c->next)
            for (int k = 0; k < 4; ++k) {
                CelticCell* n = c->neighbours[k];
                if (!n)
                    continue;
                int f = c->facing[k];
                EXPECT_EQ(c->primary_breaks[k], n->primary_breaks[f]);
                EXPECT_EQ(c->secondary_breaks[k], n->secondary_breaks[f]);
                EXPECT_FALSE(c->primary_breaks[k] && c->secondary_breaks[k]);
                if (c == cell_at(7) || n == cell_at(7)) {
                    EXPECT_FALSE(c->primary_breaks[k] || c->secondary_breaks[k])
                        << "no edge of an inactive cell is decided";
                }
                set += c->secondary_breaks[k] + c->primary_breaks[k];
            }
        // Without any break set, the checks above would all hold for nothing.
        EXPECT_GT(set, 0) << kind;
    }
    made(2, 1, CELTIC_RECT, 0);
    celtic_random("secondary", 1, 1);
    EXPECT_EQ(cell_at(0)->secondary_breaks[1], 1);
    celtic_random("nothing", 1, 1);
    EXPECT_EQ(cell_at(0)->secondary_breaks[1], 1) << "an unknown word changes nothing";
}

TEST_F(CelticEdit, ClearingByWordAndBits)
{
    // each breakline kind and activity: 1 left as it was, 0 cleared
    const struct {
        const char* word;
        int bits;  // for celtic_clear_breaks, -1 to use the word
        int primary, secondary, inactive;
    } cases[] = {
        {"all", -1, 0, 0, 1},     {"a", -1, 0, 0, 1},       {"s", -1, 1, 0, 1},
        {"primary", -1, 0, 1, 1}, {"ac", -1, 1, 1, 0},      {"xyz", -1, 0, 0, 0},
        {"", -1, 0, 0, 0},        {nullptr, 1, 0, 1, 1},    {nullptr, 2, 1, 0, 1},
        {nullptr, 4, 1, 1, 0},    {nullptr, 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        made(2, 2, CELTIC_RECT, 0);
        celtic_set_primary_break(cell_at(0), 1, 1);
        celtic_set_secondary_break(cell_at(0), 0, 1);
        cell_at(3)->active = 0;
        if (c.bits < 0)
            celtic_clear(c.word);
        else
            celtic_clear_breaks(c.bits);
        std::string what = c.word ? c.word : std::to_string(c.bits);
        // The breaks were set from cell 0 and are read from cells 1 and 2, so clearing has to
        // reach both sides of an edge.
        EXPECT_EQ(cell_at(1)->primary_breaks[3], c.primary) << what;
        EXPECT_EQ(cell_at(2)->secondary_breaks[2], c.secondary) << what;
        EXPECT_EQ(cell_at(3)->active, c.inactive ? 0 : 1) << what;
    }
}

// The tracing position points into the cells, which a new grid replaces. Left alone, the pointers
// would refer to the old cells; -1 means no current point.
TEST_F(CelticEdit, ANewGridEndsTheTracingPosition)
{
    made(2, 2, CELTIC_RECT, 0);
    celtic_current_cell = cell_at(1);
    celtic_current_point = 2;
    celtic_previous_cell = cell_at(0);
    made(3, 3, CELTIC_RECT, 0);
    EXPECT_EQ(celtic_current_cell, nullptr);
    EXPECT_EQ(celtic_previous_cell, nullptr);
    EXPECT_EQ(celtic_current_point, -1);
}

}  // namespace

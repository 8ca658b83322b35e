// The zoo's grid without a window: cell sizes and margins, each cell's
// viewport, the cell under a click (the strips past the grid and the cells
// never loaded are none), the grid checks, and the keys: in order from the
// first, or random ones that fill a whole pool with every key once.
#include "ui/zoo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/random.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

namespace {

struct LayoutCase {
    int width, height, rows, columns;
    double border;
    int cell_width, cell_height, margin;
};

TEST(ZooLayout, CellsAndTheirMarginFromTheSmallerSide)
{
    const LayoutCase cases[] = {
        {1000, 800, 5, 5, 0.1, 200, 160, 8},   // the height's margin is the smaller
        {1000, 400, 4, 4, 0.1, 250, 100, 5},
        {300, 1000, 2, 2, 0.1, 150, 500, 7},   // the width's
        {1003, 803, 5, 5, 0.1, 200, 160, 8},   // pixels past the grid are left over
        {1000, 800, 5, 5, 0.0, 200, 160, 0},   // zooborder 0: no margin
        {826, 826, 4, 4, 0.5, 206, 206, 51},
        {10, 10, 8, 8, 0.1, 1, 1, 0},
        {1000, 800, 5, 5, 1.5, 200, 160, 79},  // a pixel or two stays inside
        {1000, 800, 5, 5, -1, 200, 160, 0},
    };
    for (const LayoutCase& c : cases) {
        ZooLayout l = zoo_layout(c.width, c.height, c.rows, c.columns, c.border);
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " border " +
                           std::to_string(c.border);
        EXPECT_EQ(l.cell_width, c.cell_width) << what;
        EXPECT_EQ(l.cell_height, c.cell_height) << what;
        EXPECT_EQ(l.margin, c.margin) << what;
        EXPECT_EQ(l.inner_width, c.cell_width - 2 * c.margin) << what;
        EXPECT_EQ(l.inner_height, c.cell_height - 2 * c.margin) << what;
    }
}

TEST(ZooLayout, CellsFillRowByRowFromTheTopLeft)
{
    ZooLayout l = zoo_layout(1000, 800, 4, 5, 0.1);  // cells 200 x 200, margin 10
    struct {
        int k, x, y;
    } cells[] = {
        {0, 10, 610}, {1, 210, 610}, {4, 810, 610}, {5, 10, 410}, {19, 810, 10},
    };
    for (const auto& c : cells) {
        int viewport[4];
        zoo_cell_viewport(l, c.k, viewport);
        EXPECT_EQ(viewport[0], c.x) << "cell " << c.k;
        EXPECT_EQ(viewport[1], c.y) << "cell " << c.k;
        EXPECT_EQ(viewport[2], 180) << "cell " << c.k;
        EXPECT_EQ(viewport[3], 180) << "cell " << c.k;
    }
    ZooLayout bare = zoo_layout(1000, 800, 4, 5, 0);
    int viewport[4];
    zoo_cell_viewport(bare, 6, viewport);
    EXPECT_EQ(viewport[0], 200);
    EXPECT_EQ(viewport[1], 400);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 200);
}

TEST(ZooLayout, TheCellUnderAClick)
{
    // 5 x 5 cells of 200 x 160 in a 1003 x 803 window: strips of 3 pixels
    // right of and below the grid. Click y counts from the top.
    ZooLayout l = zoo_layout(1003, 803, 5, 5, 0.1);
    struct {
        int x, y, loaded, cell;
    } clicks[] = {
        {0, 0, 25, 0},       {199, 159, 25, 0},  {200, 0, 25, 1},     {999, 0, 25, 4},
        {0, 160, 25, 5},     {999, 799, 25, 24}, {1000, 0, 25, -1},   {1002, 400, 25, -1},
        {0, 800, 25, -1},    {500, 802, 25, -1}, {1001, 801, 25, -1}, {-1, 0, 25, -1},
        {0, -1, 25, -1},     {210, 170, 7, 6},   {210, 170, 6, -1},   {0, 0, 0, -1},
        {999, 799, 24, -1},
    };
    for (const auto& c : clicks)
        EXPECT_EQ(zoo_pick_cell(l, c.x, c.y, c.loaded), c.cell)
            << "(" << c.x << ", " << c.y << ") with " << c.loaded << " loaded";
    EXPECT_EQ(zoo_pick_cell(ZooLayout{}, 0, 0, 25), -1) << "no grid";
}

class ZooGrid : public ::testing::Test {
protected:
    void SetUp() override { start_command_lines(); }
};

TEST_F(ZooGrid, SizesByTheCountOfNumbers)
{
    struct {
        int kind, N, A, B, count, size;
    } grids[] = {
        {ZOO_CATALOGUE, 0, 0, 0, 0, 25}, {ZOO_CATALOGUE, 1, 0, 0, 1, 25},
        {ZOO_CATALOGUE, 1, 4, 0, 2, 16}, {ZOO_CATALOGUE, 1, 3, 6, 3, 18},
        {ZOO_CATALOGUE, 0, 16, 24, 3, 384}, {ZOO_TORUS, 0, 10, 16, 3, 160},
        {ZOO_TORUS, 1, 13, 0, 2, 169},  // counted from 1, not drawn from the pool
        {ZOO_PICKER, 0, 3, 0, 2, 9},
    };
    for (const auto& g : grids) {
        std::string printed;
        int ok = 0;
        printed = printed_by([&] { ok = zoo_set_grid(g.kind, g.N, g.A, g.B, g.count); });
        EXPECT_EQ(ok, 1) << g.A << " x " << g.B;
        EXPECT_EQ(printed, "");
        EXPECT_EQ(zoo_grid_size(), g.size) << g.A << " x " << g.B;
        EXPECT_EQ(zoo_loaded_count(), 0);
    }
}

TEST_F(ZooGrid, RefusedGridsChangeNothing)
{
    ASSERT_EQ(zoo_set_grid(ZOO_TORUS, 3, 2, 0, 2), 1);
    ASSERT_EQ(zoo_next_key(), 3);
    const std::string rows = " *** Number of rows and number of columns in zoo should be greater than 1.\n";
    const std::string large = " *** Zoo too large.\n";
    struct {
        int kind, N, A, B, count;
        const std::string& message;
    } refused[] = {
        {ZOO_TORUS, 0, 13, 0, 2, large},     {ZOO_TORUS, -4, 13, 0, 2, large},
        {ZOO_CATALOGUE, 1, 20, 20, 3, large}, {ZOO_CATALOGUE, 0, 17, 23, 3, large},
        {ZOO_CATALOGUE, 1, 1, 0, 2, rows},   {ZOO_CATALOGUE, 1, 3, 1, 3, rows},
        {ZOO_TORUS, 1, 1, 5, 3, rows},       {ZOO_TORUS, 1, -2, -2, 3, rows},
        {ZOO_TORUS, 1, 3000, 3000, 3, large},  // more cells than a screen has pixels
    };
    for (const auto& r : refused) {
        int ok = 1;
        std::string printed = printed_by([&] { ok = zoo_set_grid(r.kind, r.N, r.A, r.B, r.count); });
        EXPECT_EQ(ok, 0) << r.A << " x " << r.B;
        EXPECT_EQ(printed, r.message) << r.A << " x " << r.B;
    }
    // The running zoo keeps its grid and its cells.
    EXPECT_EQ(zoo_grid_size(), 4);
    EXPECT_EQ(zoo_loaded_count(), 1);
    EXPECT_EQ(zoo_cell_key(0), 3);
    EXPECT_EQ(zoo_next_key(), 4);
}

TEST_F(ZooGrid, KeysInOrderFromTheFirst)
{
    ASSERT_EQ(zoo_set_grid(ZOO_CATALOGUE, 381, 2, 0, 2), 1);
    for (int key : {381, 382, 383, 384})
        EXPECT_EQ(zoo_next_key(), key);
    EXPECT_EQ(zoo_next_key(), 0) << "the grid is full";
    EXPECT_EQ(zoo_loaded_count(), 4);
    EXPECT_TRUE(zoo_has_key(384));
    EXPECT_FALSE(zoo_has_key(380));
    EXPECT_EQ(zoo_cell_key(2), 383);
    EXPECT_EQ(zoo_cell_key(4), 0) << "past the loaded cells";
    EXPECT_EQ(zoo_cell_key(-1), 0);
}

TEST_F(ZooGrid, RandomKeysFillTheWholePoolOnce)
{
    struct {
        int kind, rows, columns, pool;
    } zoos[] = {{ZOO_CATALOGUE, 16, 24, ZOO_CATALOGUE_POOL}, {ZOO_TORUS, 10, 16, ZOO_TORUS_POOL}};
    for (const auto& z : zoos)
        for (int seed : {1, 7, 12345}) {
            set_rand_state(seed);
            ASSERT_EQ(zoo_set_grid(z.kind, 0, z.rows, z.columns, 3), 1);
            std::set<int> seen;
            for (int cell = 0; cell < z.pool; ++cell) {
                int key = zoo_next_key();
                ASSERT_GE(key, 1) << "cell " << cell;
                ASSERT_LE(key, z.pool) << "cell " << cell;
                EXPECT_TRUE(seen.insert(key).second) << "key " << key << " twice";
                EXPECT_TRUE(zoo_has_key(key));
            }
            EXPECT_EQ((int)seen.size(), z.pool);
            EXPECT_EQ(zoo_random_key(), 0) << "the pool is used up";
            EXPECT_EQ(zoo_next_key(), 0);
        }
}

TEST_F(ZooGrid, ARandomZooDrawsFromTheWholePool)
{
    // 5 x 5 torus zoos: over many, both ends of the pool come up.
    std::set<int> seen;
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(zoo_set_grid(ZOO_TORUS, 0, 5, 0, 2), 1);
        for (int cell = 0; cell < 25; ++cell)
            seen.insert(zoo_next_key());
    }
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), ZOO_TORUS_POOL);
    EXPECT_EQ((int)seen.size(), ZOO_TORUS_POOL);
}

}  // namespace

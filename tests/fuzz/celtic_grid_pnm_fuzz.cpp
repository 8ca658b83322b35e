// Fuzzes the grid tool's image reader on a memory file. It either ends
// through the fatal exit, or its grid has one unit square per dark pixel
// inside the image, every link answered across a shared edge (the same links
// as the pair loop on small grids), and a knot file of the exact length.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tools/celtic_grid/celtic_grid.h"

namespace {

FILE* discard = nullptr;

bool unit_square(const GridCell& c)
{
    const Vector& p = c.corners[0];
    if (p.z != 0 || p.x != std::floor(p.x) || p.y != std::floor(p.y) || p.x < 0 || p.y < 0 ||
        p.x >= GRID_IMAGE_SIZE_LIMIT || p.y >= GRID_IMAGE_SIZE_LIMIT)
        return false;
    const double dx[4] = {0, 1, 1, 0}, dy[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k)
        if (c.corners[k].x != p.x + dx[k] || c.corners[k].y != p.y + dy[k] || c.corners[k].z != 0)
            return false;
    return true;
}

void check_links()
{
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k) {
            const GridCell* b = grid_cells[i].neighbours[k];
            if (!b)
                continue;
            if (b < grid_cells || b >= grid_cells + grid_cell_count || b == &grid_cells[i])
                abort();
            int f = grid_cells[i].neighbour_edges[k];
            if (f > 3 || b->neighbours[f] != &grid_cells[i] || b->neighbour_edges[f] != k)
                abort();
            const Vector &p = grid_cells[i].corners[k], &q = b->corners[(f + 1) % 4];
            if (p.x != q.x || p.y != q.y)
                abort();
        }
}

// The links again through the pair loop, which must give the same.
void check_against_pair_loop()
{
    std::vector<const GridCell*> before;
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k) {
            before.push_back(grid_cells[i].neighbours[k]);
            grid_cells[i].neighbours[k] = nullptr;
            grid_cells[i].neighbour_edges[k] = 0;
        }
    for (long a = 0; a < grid_cell_count; ++a)
        for (long b = a + 1; b < grid_cell_count; ++b)
            link_cell_pair(&grid_cells[a], &grid_cells[b]);
    size_t n = 0;
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k)
            if (grid_cells[i].neighbours[k] != before[n++])
                abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discard = fopen("/dev/null", "w");
    celtic_grid_set_output(discard, discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    int status = build_image_grid_from(file, "fuzz.pgm");
    fclose(file);
    if (status != 0) {
        if (status != GRID_FATAL_STATUS)
            abort();
        return 0;
    }
    if (grid_cell_count < 1 || grid_cell_count > GRID_CELL_LIMIT || (size_t)grid_cell_count > size)
        abort();
    for (long i = 0; i < grid_cell_count; ++i)
        if (grid_cells[i].index != i || !unit_square(grid_cells[i]))
            abort();
    check_links();
    if (grid_cell_count <= 200)
        check_against_pair_loop();

    char* written = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&written, &length);
    if (!out)
        return 0;
    int complete = write_grid_knot_stream(out);
    fclose(out);
    if (!complete || length != 38 + 69 * (size_t)grid_cell_count)
        abort();
    free(written);
    return 0;
}

// The Celtic grid itself: its cells, their derived points and diagonals,
// renumbering, and the two generated shapes.
#include "construct/celtic/celtic.h"

#include <cmath>
#include <new>
#include <numbers>

#include "runtime/messages.h"

// Holds the one grid and its shared settings, and builds, links and frees its cells. The cells
// form a single array that is also chained by prev and next, and edges are joined by neighbours
// plus facing, the number of the same edge as the neighbour counts it. make_celtic_grid allocates
// the array, fills in links and corners, has celtic_derive_points compute the rest of each cell,
// and calls celtic_link_diagonals last, since that needs every neighbour set. Code that moves
// corners must derive the points again, and code that changes the links must link the diagonals
// again.
CelticCell* celtic_cells = nullptr;
CelticCell* celtic_last_cell = nullptr;
CelticCell* celtic_hovered_cell = nullptr;
int32_t celtic_rows = 0, celtic_columns = 0;
int32_t celtic_shape = 0;
double celtic_shape_parameter = 0;
// Decides which kind of record is saved: make_celtic_grid sets it for the two generated shapes,
// and the transforms switch it to a mesh.
int32_t celtic_grid_code = CELTIC_SHAPED_GRID_RECORD;
Vector celtic_basis_a = {1, 0, 0}, celtic_basis_b = {0, 1, 0};
// Saving needs both this flag and cells; either one alone writes nothing.
int32_t celtic_grid_present = 0;
CelticPath* celtic_paths = nullptr;
CelticPath* celtic_current_path = nullptr;
int32_t celtic_show_flags = 43;
int32_t celtic_auto_diagram = 1;
int32_t celtic_smallest = 0;
unsigned char celtic_no_nugatories = 0;
double celtic_hue = 33;
int32_t celtic_point_ids = 0;
int32_t celtic_step_verbose = 1;
int32_t celtic_bad_path = 0;
int32_t celtic_turning = 0;
int32_t celtic_crossings = 0, celtic_nugatories = 0, celtic_smallest_path = 0;

CelticCell* celtic_current_cell = nullptr;
// -1 means that no point is chosen; celtic_free_cells returns to it because the cells these pairs
// refer to are gone.
int32_t celtic_current_point = -1;
CelticCell* celtic_previous_cell = nullptr;
int32_t celtic_previous_point = -1;

// The column count is also the fallback for both sizes of the grid commands, so a bare "celtic
// grid" starts out as 4 x 4.
int32_t celtic_panel_ncols = 4, celtic_panel_nrows = 2;
int32_t celtic_panel_ncircum = 12, celtic_panel_nradial = 3;
double celtic_panel_inner_radius = 3.0;
int32_t celtic_after_copy = 7;

// The hooks may stay null, and the redraw functions then do nothing, so the grid also works
// without a view or panel.
void (*celtic_redraw_view_hook)() = nullptr;
void (*celtic_redraw_panel_hook)() = nullptr;
int (*celtic_page_shown_hook)() = nullptr;

void celtic_redraw_view()
{
    if (celtic_redraw_view_hook)
        celtic_redraw_view_hook();
}

void celtic_redraw_panel()
{
    if (celtic_redraw_panel_hook)
        celtic_redraw_panel_hook();
}

int celtic_cell_count()
{
    // Relies on indexes running without gaps in list order, as celtic_allocate_cells assigns them.
    return celtic_last_cell ? celtic_last_cell->index + 1 : 0;
}

void celtic_derive_points(CelticCell* cell)
{
    Vector sum;
    zero_vector(sum);
    for (int k = 0; k < 4; ++k)
        add_vector(sum, sum, cell->corners[k]);
    mult_vector(cell->centre, 0.25, sum);
    for (int k = 0; k < 4; ++k) {
        // Edge k runs from corner k to corner k + 1, and edge 3 closes the ring back to corner 0.
        midpoint_vector(cell->edge_midpoints[k], cell->corners[k], cell->corners[(k + 1) % 4]);
        midpoint_vector(cell->inner_points[k], cell->centre, cell->corners[k]);
    }
    Vector a, b, n;
    sub_vector(a, cell->corners[1], cell->corners[0]);
    sub_vector(b, cell->corners[3], cell->corners[0]);
    // The normal comes from the two edges that meet at corner 0, so counter-clockwise corners face
    // the viewer; the fourth point only matters for the centre.
    cross_vector(n, a, b);
    // Only an exact zero has no direction: small cells keep their normal.
    zero_vector(cell->normal);
    normalize_vector(cell->normal, n);
    // A fifth of the mean length of those two edges: 0.4 for a generated 2 x 2 square.
    cell->pick_tolerance = (length_vector(a) + length_vector(b)) / 10;
}

void celtic_link_diagonals(CelticCell* first)
{
    for (CelticCell* p = first; p; p = p->next) {
        for (int k = 0; k < 4; ++k) {
            // Edges k and k - 1 meet at corner k, so the diagonal cell there can be reached
            // through either neighbour, and both ways must agree. In a rectangular grid, corner 0
            // leads down then left, or left then down, to the same cell.
            int kb = (k + 3) % 4;
            CelticCell* a = p->neighbours[k];
            CelticCell* b = p->neighbours[kb];
            if (!a || !b)
                continue;
            // Facing entries come from files too: keep the lookups in 0..3.
            int fa = (p->facing[k] + 1) & 3, fb = (p->facing[kb] + 3) & 3;
            if (a->neighbours[fa] != b->neighbours[fb]) {
                print_error("!Error, inconsistent neighbour information!!");
                // Stops at the first contradiction; diagonals set before it remain.
                return;
            }
            p->diagonals[k] = a->neighbours[fa];
        }
    }
}

static void free_paths()
{
    celtic_free_path_points();
    for (CelticPath* path = celtic_paths; path;) {
        // The link is read before the delete because it lives in the path being freed.
        CelticPath* next = path->next;
        delete path;
        path = next;
    }
    celtic_paths = nullptr;
    celtic_current_path = nullptr;
}

void celtic_clear_paths()
{
    // Besides freeing the paths, this resets the tracing marks in each cell, so that nothing of
    // the old trace carries into the next and point numbers start from 0 again.
    free_paths();
    celtic_point_ids = 0;
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        for (int k = 0; k < 4; ++k) {
            cell->crossing_points[k] = nullptr;
            cell->visits[k] = 0;
            for (int m = 0; m < 6; ++m)
                cell->used_moves[k][m] = 0;
        }
    }
}

// Each neighbour's facing entry that points back at edge k.
static int8_t* facing_back(CelticCell* cell, int k)
{
    CelticCell* n = cell->neighbours[k];
    if (!n)
        return nullptr;
    int f = cell->facing[k] & 3;
    // Returned only if the neighbour really links back, so a one-sided link cannot alter an
    // unrelated edge.
    return n->neighbours[f] == cell ? &n->facing[f] : nullptr;
}

void celtic_rotate_cell(CelticCell* cell)
{
    // Corner 1 becomes corner 0, so old edge k is now edge k - 1. The shape stays where it is;
    // only the numbering turns.
    Vector c0 = cell->corners[0];
    for (int k = 0; k < 3; ++k)
        cell->corners[k] = cell->corners[k + 1];
    cell->corners[3] = c0;
    celtic_derive_points(cell);
    // Must run before the cell's own entries turn, since facing_back looks them up by the old
    // numbers. Adding 3 modulo 4 is one step back: 0 becomes 3, 2 becomes 1.
    for (int k = 0; k < 4; ++k)
        if (int8_t* back = facing_back(cell, k))
            *back = (int8_t)((*back + 3) % 4);
    auto rotate = [](auto* entries) {
        auto e0 = entries[0];
        for (int k = 0; k < 3; ++k)
            entries[k] = entries[k + 1];
        entries[3] = e0;
    };
    rotate(cell->facing);
    rotate(cell->primary_breaks);
    rotate(cell->secondary_breaks);
    rotate(cell->neighbours);
    celtic_clear_paths();
    // The diagonals are looked up through neighbours and facing, so they are linked again once
    // both have turned.
    celtic_link_diagonals(celtic_cells);
}

void celtic_reset()
{
    // Only these two settings go back to their starting values; cells and paths are not touched.
    celtic_smallest = 0;
    celtic_no_nugatories = 0;
}

void celtic_free_cells()
{
    // Every global that points into the array is cleared with it. The paths are not freed here.
    delete[] celtic_cells;
    celtic_cells = nullptr;
    celtic_last_cell = nullptr;
    celtic_hovered_cell = nullptr;
    celtic_current_cell = nullptr;
    celtic_previous_cell = nullptr;
    celtic_current_point = celtic_previous_point = -1;
}

bool celtic_allocate_cells(long count)
{
    if (count < 1 || count > CELTIC_CELL_LIMIT)
        return false;
    // Allocated before the old cells are freed, so a failure leaves the current grid intact. The
    // trailing () value-initializes the cells: make_celtic_grid assigns only the neighbours that
    // exist and counts on the others being null.
    CelticCell* cells = new (std::nothrow) CelticCell[count]();
    if (!cells)
        return false;
    celtic_free_cells();
    celtic_cells = cells;
    for (long i = 0; i < count; ++i) {
        cells[i].index = (int32_t)i;
        cells[i].prev = i > 0 ? &cells[i - 1] : nullptr;
        cells[i].next = i + 1 < count ? &cells[i + 1] : nullptr;
    }
    celtic_last_cell = &cells[count - 1];
    return true;
}

static Vector polar(double r, double a)
{
    return {r * std::cos(a), r * std::sin(a), 0};
}

int make_celtic_grid(int columns, int rows, int32_t shape, double parameter)
{
    // A ring needs three columns, as with two the left and right neighbours would be the same
    // cell. The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32.
    // Allocation comes last, so refused sizes never cost the user the present grid.
    if (columns <= 0 || rows <= 0 || (shape == CELTIC_CIRC && columns <= 2) ||
        (long long)columns * rows > CELTIC_CELL_LIMIT ||
        !celtic_allocate_cells((long)columns * rows)) {
        print_error("!Bad value for parameter.");
        return 0;
    }
    celtic_grid_present = 1;
    celtic_rows = rows;
    celtic_columns = columns;
    celtic_shape = shape;
    celtic_shape_parameter = parameter;
    if (shape == CELTIC_CIRC)
        celtic_grid_code = CELTIC_SHAPED_GRID_RECORD;
    else if (shape == CELTIC_RECT)
        celtic_grid_code = CELTIC_GRID_RECORD;
    celtic_point_ids = 0;
    const bool round = shape == CELTIC_CIRC;
    // The angle of one column in a ring: 30 degrees for 12 columns.
    const double step = 2 * std::numbers::pi / columns;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            CelticCell& cell = celtic_cells[(long)i * columns + j];
            auto at = [&](int row, int column) { return &celtic_cells[(long)row * columns + column]; };
            if (i < rows - 1)
                cell.neighbours[0] = at(i + 1, j);
            if (i > 0)
                cell.neighbours[2] = at(i - 1, j);
            if (round) {
                // Columns wrap around, so a ring has no left or right border; adding columns
                // before the remainder keeps column 0 from going negative.
                cell.neighbours[3] = at(i, (j + columns - 1) % columns);
                cell.neighbours[1] = at(i, (j + 1) % columns);
            } else {
                if (j > 0)
                    cell.neighbours[3] = at(i, j - 1);
                if (j < columns - 1)
                    cell.neighbours[1] = at(i, j + 1);
            }
            // Opposite edges meet: edge 0 lies on the neighbour's edge 2 and edge 1 on its edge 3.
            // Entries at the border are set too but have no neighbour to refer to.
            cell.facing[0] = 2, cell.facing[1] = 3, cell.facing[2] = 0, cell.facing[3] = 1;
            cell.active = 1;
            if (shape == CELTIC_RECT) {
                // Squares of side 2 centred on the origin, row 0 on top: 4 columns and 2 rows span
                // x from -4 to 4 and y from -2 to 2.
                double x0 = -columns + 2.0 * j, y0 = rows - 2 - 2.0 * i;
                cell.corners[0] = {x0, y0, 0};
                cell.corners[1] = {x0 + 2, y0, 0};
                cell.corners[2] = {x0 + 2, y0 + 2, 0};
                cell.corners[3] = {x0, y0 + 2, 0};
            } else if (round) {
                // Row 0 is the outermost ring and the last row's inner radius equals the
                // parameter: with parameter 4 and 2 rows, the rings are 6 to 8 and 4 to 6.
                double ro = parameter + 2.0 * rows - 2.0 * i, ri = ro - 2;
                // Columns start at the bottom and run clockwise. With the inner corners first,
                // this order makes the normals face +z, as in the rectangular grid.
                double a0 = -std::numbers::pi / 2 - j * step, a1 = a0 - step;
                cell.corners[0] = polar(ri, a0);
                cell.corners[1] = polar(ri, a1);
                cell.corners[2] = polar(ro, a1);
                cell.corners[3] = polar(ro, a0);
            }
            celtic_derive_points(&cell);
        }
    }
    celtic_link_diagonals(celtic_cells);
    return 1;
}

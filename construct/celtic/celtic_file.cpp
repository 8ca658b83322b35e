// The Celtic grid in the knot file's CELT section. The knot file's reader
// checks each record's sizes, count, neighbours and facing edges before it
// hands the record over, so the readers here meet only what fits the grid.
#include <cstdio>

#include "construct/celtic/celtic.h"
#include "knot/fields.h"
#include "knot/knot_file.h"
#include "runtime/messages.h"

static_assert(CELT_CELL_LIMIT == CELTIC_CELL_LIMIT, "the reader refuses what the grid cannot hold");

static constexpr int MESH_CELL_BYTES = 69;
static constexpr int INACTIVE_FLAGS = 255;

static bool is_grid_record(int32_t code)
{
    return code == CELTIC_GRID_RECORD || code == CELTIC_SHAPED_GRID_RECORD ||
           code == CELTIC_BASIS_GRID_RECORD;
}

static int32_t read_int(FILE* file)
{
    int32_t value = 0;
    return read_be32(&value, file) ? value : 0;
}

// ---- flag bytes ----

void celtic_read_flags(CelticCell* cell, FILE* file)
{
    int flags = fgetc(file);
    if (flags == EOF)
        return;
    if (flags == INACTIVE_FLAGS) {
        cell->active = 0;
        return;
    }
    // Only set, never cleared: a neighbour read earlier keeps its own.
    for (int k = 0; k < 4; ++k) {
        if (flags & (1 << k))
            cell->secondary_breaks[k] = 1;
        if (flags & (16 << k))
            celtic_set_primary_break(cell, k, 1);
    }
}

void celtic_write_flags(CelticCell* cell, FILE* file)
{
    int flags = 0;
    if (!cell->active)
        flags = INACTIVE_FLAGS;
    else
        for (int k = 0; k < 4; ++k)
            flags |= (cell->secondary_breaks[k] ? 1 << k : 0) | (cell->primary_breaks[k] ? 16 << k : 0);
    fputc(flags, file);
}

// ---- reading ----

int read_celtic_grid(FILE* file, int32_t code)
{
    int32_t shape = CELTIC_RECT;
    double parameter = 0;
    Vector basis_a = {1, 0, 0}, basis_b = {0, 1, 0};
    int32_t rows = read_int(file), columns = read_int(file);
    if (code == CELTIC_BASIS_GRID_RECORD) {
        read_be_vector(&basis_a, file);
        read_be_vector(&basis_b, file);
    }
    if (code != CELTIC_GRID_RECORD) {
        shape = read_int(file);
        read_be_float_to_double(&parameter, file);
    }
    if (!make_celtic_grid(columns, rows, shape, parameter)) {
        skip_file_bytes((long long)rows * columns, file);
        return 0;
    }
    celtic_basis_a = basis_a;
    celtic_basis_b = basis_b;
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next)
        celtic_read_flags(cell, file);
    return 1;
}

int read_celtic_mesh(FILE* file)
{
    int32_t count = read_int(file);
    celtic_free_cells();
    celtic_grid_code = CELTIC_MESH_RECORD;
    celtic_grid_present = 1;
    if (!celtic_allocate_cells(count)) {
        print_error("!Can't get memory!");
        return 0;
    }
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        for (int k = 0; k < 4; ++k) {
            read_be_vector(&cell->corners[k], file);
            int32_t n = read_int(file);
            cell->neighbours[k] = n >= 0 && n < count ? &celtic_cells[n] : nullptr;
        }
        for (int k = 0; k < 4; ++k)
            cell->facing[k] = (int8_t)(fgetc(file) & 3);
        celtic_derive_points(cell);
        cell->active = 1;
        celtic_read_flags(cell, file);
    }
    return 1;
}

// file holds the record code and the body. Paths are discarded once the
// record replaces the grid; a grid record of sizes the grid refuses is
// passed over and changes nothing.
int celtic_handle_CELT_record(FILE* file)
{
    int32_t code = read_int(file);
    if (code == 1)
        code = CELTIC_GRID_RECORD;
    if (is_grid_record(code)) {
        if (!read_celtic_grid(file, code))
            return 1;
    } else if (code == CELTIC_MESH_RECORD) {
        celtic_clear_paths();
        if (!read_celtic_mesh(file))
            return 1;
    } else
        return 1;
    celtic_clear_paths();
    celtic_grid_code = code;
    celtic_redraw_view();
    return 1;
}

// ---- writing ----

void write_celtic_grid(FILE* file, int32_t code)
{
    int32_t count = celtic_rows * celtic_columns;
    int32_t fixed = code == CELTIC_GRID_RECORD ? 12 : code == CELTIC_SHAPED_GRID_RECORD ? 20 : 44;
    write_be32(count + fixed, file);
    write_be32(code, file);
    write_be32(celtic_rows, file);
    write_be32(celtic_columns, file);
    if (code == CELTIC_BASIS_GRID_RECORD) {
        write_be_vector(celtic_basis_a, file);
        write_be_vector(celtic_basis_b, file);
    }
    if (code != CELTIC_GRID_RECORD) {
        write_be32(celtic_shape, file);
        write_be_float_from_double(celtic_shape_parameter, file);
    }
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next)
        celtic_write_flags(cell, file);
}

void write_celtic_mesh(FILE* file)
{
    int32_t count = 0;
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next)
        cell->index = count++;
    write_be32(MESH_CELL_BYTES * count + 8, file);
    write_be32(CELTIC_MESH_RECORD, file);
    write_be32(count, file);
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        for (int k = 0; k < 4; ++k) {
            write_be_vector(cell->corners[k], file);
            write_be32(cell->neighbours[k] ? cell->neighbours[k]->index : -1, file);
        }
        for (int k = 0; k < 4; ++k)
            fputc(cell->facing[k] & 3, file);
        celtic_write_flags(cell, file);
    }
}

// Only while a grid is present (reset forgets it, keeping the cells).
// Cells that are not what the grid's sizes describe go out as a mesh.
void celtic_write_CELT_section(FILE* file)
{
    if (!celtic_grid_present || !celtic_cells)
        return;
    int32_t code = celtic_grid_code;
    if (!is_grid_record(code) || (long long)celtic_rows * celtic_columns != celtic_cell_count())
        code = CELTIC_MESH_RECORD;
    fwrite("CELT", 1, 4, file);
    if (code == CELTIC_MESH_RECORD)
        write_celtic_mesh(file);
    else
        write_celtic_grid(file, code);
}

int celtic_grid_to_save()
{
    return celtic_grid_present && celtic_cells;
}

// The Celtic knotwork designer: a grid of quadrilateral cells with
// breaklines, the strands traced through it, and the state the editor, the
// `celtic` command and the knot file share. One grid at a time.
#pragma once
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

struct CommandWords;

// Four letters as one big-endian integer, so the file shows them as letters.
constexpr int32_t celtic_code(const char (&s)[5])
{
    return (int32_t)((uint32_t)(unsigned char)s[0] << 24 | (uint32_t)(unsigned char)s[1] << 16 |
                     (uint32_t)(unsigned char)s[2] << 8 | (uint32_t)(unsigned char)s[3]);
}
constexpr int32_t CELTIC_RECT = celtic_code("RECT");
constexpr int32_t CELTIC_CIRC = celtic_code("CIRC");
constexpr int32_t CELTIC_GRID_RECORD = celtic_code("grid");
constexpr int32_t CELTIC_SHAPED_GRID_RECORD = celtic_code("Grid");
constexpr int32_t CELTIC_BASIS_GRID_RECORD = celtic_code("AGrd");
constexpr int32_t CELTIC_MESH_RECORD = celtic_code("Mesh");

// Generated and read grids stop here; more cells would only exhaust memory.
constexpr long CELTIC_CELL_LIMIT = 250000;

struct CelticPathPoint;

struct CelticCell {
    Vector corners[4];         // counter-clockwise seen from the normal
    Vector centre;
    Vector edge_midpoints[4];  // edge k runs from corner k to corner k+1
    Vector inner_points[4];    // halfway from the centre to corner k
    Vector normal;
    CelticCell* neighbours[4];  // across edge k
    CelticCell* diagonals[4];   // touching corner k only (drawing)
    CelticCell* dual_cell;
    CelticCell* prev;
    CelticCell* next;
    CelticPathPoint* crossing_points[4];  // the point whose move crossed edge k
    int32_t index;
    int32_t hover_edge;
    double pick_tolerance;
    int8_t facing[4];  // the neighbour's own number of edge k
    int8_t visits[4];
    unsigned char used_moves[4][6];
    unsigned char secondary_breaks[4];  // on spoke k
    unsigned char primary_breaks[4];    // on edge k
    unsigned char highlighted;
    unsigned char active;
};

struct CelticPathPoint {
    CelticPathPoint* next;
    CelticPathPoint* partner;  // the other strand's point at the same crossing
    int32_t sign;              // +1 over, -1 under at the crossing after this point
    Vector position;
    int32_t cell_index;
    int32_t point_number;
    Vector normal;
    int32_t turning;
    int32_t id;
};

struct CelticPath {
    CelticPathPoint* first_point;
    CelticPathPoint* last_point;
    CelticPath* next;
    int32_t point_count;
    int32_t complete;
    double red, green, blue;
};

// ---- the designer's state ----
extern CelticCell* celtic_cells;  // the array; null when there is no grid
extern CelticCell* celtic_last_cell;
extern CelticCell* celtic_hovered_cell;
extern int32_t celtic_rows, celtic_columns;
extern int32_t celtic_shape;
extern double celtic_shape_parameter;
extern int32_t celtic_grid_code;
extern Vector celtic_basis_a, celtic_basis_b;
extern int32_t celtic_grid_present;
extern CelticPath* celtic_paths;
extern CelticPath* celtic_current_path;
extern int32_t celtic_show_flags;
extern int32_t celtic_auto_diagram;
extern int32_t celtic_smallest;
extern unsigned char celtic_no_nugatories;
extern double celtic_hue;
extern int32_t celtic_point_ids;
extern int32_t celtic_step_verbose;
extern int32_t celtic_bad_path;
extern int32_t celtic_turning;
extern int32_t celtic_crossings, celtic_nugatories, celtic_smallest_path;

// The tracing position: where the path being traced stands and where it
// came from (none and -1 at a path's start). A new grid ends it.
extern CelticCell* celtic_current_cell;
extern int32_t celtic_current_point;
extern CelticCell* celtic_previous_cell;
extern int32_t celtic_previous_point;

// The sizes the Celtic page's sliders hold, which `celtic grid` also reads.
extern int32_t celtic_panel_ncols, celtic_panel_nrows;
extern int32_t celtic_panel_ncircum, celtic_panel_nradial;
extern double celtic_panel_inner_radius;
// The page's after-copy choices: 1 set cyl-rad, 2 set ortho, 4 show arena.
extern int32_t celtic_after_copy;

// The drawing side fills these; empty without a window.
extern void (*celtic_redraw_view_hook)();
extern void (*celtic_redraw_panel_hook)();
// True while the control panel shows the Sketch page's Celtic subpanel.
extern int (*celtic_page_shown_hook)();

void celtic_redraw_view();
void celtic_redraw_panel();

// ---- the grid (celtic_grid.cpp) ----
int celtic_cell_count();
void celtic_derive_points(CelticCell* cell);
void celtic_link_diagonals(CelticCell* first);
void celtic_rotate_cell(CelticCell* cell);
void celtic_reset();
void celtic_clear_paths();
// Replaces the grid by count zeroed cells linked in order; false (nothing
// changed) when memory fails. Ends the tracing position and the hover state.
bool celtic_allocate_cells(long count);
void celtic_free_cells();
int make_celtic_grid(int columns, int rows, int32_t shape, double parameter);

// ---- building and editing (celtic_edit.cpp) ----
// Breaklines set or cleared on both sides of an edge or spoke.
void celtic_set_primary_break(CelticCell* cell, int k, int value);
void celtic_set_secondary_break(CelticCell* cell, int k, int value);
void celtic_rotate_grid(double degrees);
void celtic_translate_grid(double dx, double dy);
void celtic_scale_grid(double sx, double sy, double sz);
void celtic_sphere_project(double radius);
void celtic_inside_outside(int inside, double rmin, double rmax, int value);
void celtic_random(const char* word, double probability, int probability_given);
void celtic_clear(const char* word);
void celtic_clear_breaks(int bits);
void celtic_mirror(char axis);
void celtic_dual();
void celtic_border(int columns, int rows, int width, double parameter);
// Re-traces the diagram when auto diagram is on.
void celtic_auto_retrace();

// ---- tracing and the copy to the link (celtic_trace.cpp) ----
void celtic_new_path();
// Frees every path point at once; only clearing the paths may call it.
void celtic_free_path_points();
int celtic_start_path(int verbose);
int celtic_path_step();
int celtic_diagram(int* segments, int* paths);
void celtic_assign_crossings();
// The point count of a complete path (0 otherwise); counts nugatory
// crossings into celtic_nugatories and hands each to mark when it is given.
// The first path of the list starts the count again, so a walk over every
// path recounts instead of adding to the last count.
int celtic_path_size(CelticPath* path, void (*mark)(const Vector& point));
void celtic_copy_to_link(int origin);
void celtic_print_path(CelticPath* path);

// ---- the knot file's CELT section (celtic_file.cpp) ----
void celtic_read_flags(CelticCell* cell, FILE* file);
void celtic_write_flags(CelticCell* cell, FILE* file);
// After the sizes' check of the knot file's reader. The grid reader answers
// 0, having passed over the flag bytes and changed nothing, when
// make_celtic_grid refuses the sizes; the mesh reader 0 when memory failed
// (no grid is left).
int read_celtic_grid(FILE* file, int32_t code);
int read_celtic_mesh(FILE* file);
void write_celtic_grid(FILE* file, int32_t code);
void write_celtic_mesh(FILE* file);  // renumbers the cells in list order
// The record a checked CELT section holds (its code, then the body); 1 to go
// on with the load.
int celtic_handle_CELT_record(FILE* file);
// The whole section, tag included; nothing when there are no cells or no
// grid is present.
void celtic_write_CELT_section(FILE* file);
// True while a save writes a grid.
int celtic_grid_to_save();

// ---- the command (celtic_command.cpp) ----
void cmd_celtic(CommandWords& w);

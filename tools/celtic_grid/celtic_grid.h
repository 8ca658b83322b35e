// The Celtic grid constructor: builds a grid of quadrilateral cells (box
// faces, a star of sectors or the dark pixels of a PGM image), links the cells
// that share an edge and writes them as a knot file for the designer to load.
// One grid at a time; the tests and the fuzzer call it in-process.
#pragma once
#include <cstdio>
#include <string>

#include "knot/vector.h"

struct GridCell {
    Vector corners[4];            // in order around the cell
    GridCell* neighbours[4];      // across the edge from corner k to corner k+1
    unsigned char neighbour_edges[4];  // the neighbour's number of that edge; 0 with none
    int index;
};

// What a fatal exit returns; a POSIX parent sees it as 254.
constexpr int GRID_FATAL_STATUS = 1022;
constexpr long GRID_CELL_LIMIT = 250000;
// Two corners match when every coordinate is this close.
constexpr double GRID_CORNER_TOLERANCE = 0.01;
constexpr int GRID_IMAGE_SIZE_LIMIT = 2000;
constexpr int GRID_BLACK_LEVEL = 200;  // pixels below it are cells
// The longest line, without its newline, the program takes from us.
constexpr int GRID_LINE_LIMIT = 554;

// The grid of the last build; kept until the next one.
extern GridCell* grid_cells;
extern long grid_cell_count;

// argv[1] the base name, [2] the pass, [3] the guard number, [4] the grid
// type, [5] the image, [6..9] numbers (absent ones read as 0). Returns the
// exit status: 0, or GRID_FATAL_STATUS after the fatal lines.
int celtic_grid_main(int argc, char** argv);

// Where the protocol lines and the diagnostics go (null: stdout, stderr).
void celtic_grid_set_output(FILE* out, FILE* err);

// 1 box, 2 star, 3 image, 4 voxel, 0 when word abbreviates none of them.
int grid_type_code(const char* word);

// These return 0, or GRID_FATAL_STATUS once grid_fatal has spoken.
int build_box_grid(int a, int b, int c, int faces);
int build_star_grid(int sectors, int rings, double size, double angle);
int build_image_grid(const char* name);
// The image grid from a file already open at its start; name is for messages.
int build_image_grid_from(FILE* file, const char* name);

// Fills rows x columns cells from cells on, row by row; returns the next cell.
GridCell* subdivide_quad(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                         int rows, int columns, GridCell* cells);

// Links a and b across every edge pair whose corners match in reverse order.
void link_cell_pair(GridCell* a, GridCell* b);
// The links link_cell_pair gives over every pair a < b in index order, last
// match winning, found through a table of rounded corners. 0, or
// GRID_FATAL_STATUS when there is no memory for the table.
int link_grid_cells();

struct GridPnmHeader {
    char type;  // '4', '5' or '6'
    int width, height;
};
// Reads the header lines of an open PNM file, leaving the file at the pixels.
// 1, or 0 after describing the problem on the diagnostics stream.
int grid_read_pnm_header(FILE* file, const char* name, GridPnmHeader& header);

// text, or text + suffix when text does not end with it (case ignored).
std::string add_suffix_once(const char* text, const char* suffix);

// The knot file of the grid: header, one CELT "Mesh" section, end tag.
int write_grid_knot_file(const char* name);
// The same bytes on an open stream; 1 unless the stream reports an error.
int write_grid_knot_stream(FILE* file);

// Prints the lines that end a run ("% no temp files", "echo *** TEXT") and
// returns GRID_FATAL_STATUS. Characters the command language would act on
// are shown as '?'; a text too long for one line ends in "...".
[[gnu::format(printf, 1, 2)]] int grid_fatal(const char* format, ...);

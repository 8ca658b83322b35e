// QV-cons-arrow: turns the tube of a one-component knot into a scenery
// object, the whole tube or an arrow along its surface ending in a cone.
// Every exit is a returned status, so tests and fuzzers call it in-process.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "knot/vector.h"

inline constexpr int arrow_fatal_status = 102;
// Characters of a line that are read; the rest of a longer line is passed over.
inline constexpr int arrow_line_limit = 101;
// Room beyond the expected count of every mesh array.
inline constexpr int arrow_room_margin = 108;

// What the program wrote into the temporary file: its `info s`, `colour`
// and `open` listings.
struct ArrowKnotData {
    int ncomps = 0;
    int nbeads = 0;
    int nseg = 0;        // sides of a tube section
    int ncurnbeads = 0;  // tube sections of the whole knot
    double rgb[3] = {0, 0, 0};
    bool open = false;
};

// The tube read from the OBJ export, kept until the next read. Quads hold
// 0-based vertex numbers as written, not yet reduced into range.
struct ArrowMesh {
    std::vector<Vector> positions;
    std::vector<Vector> normals;
    std::vector<long long> quads;  // four per face
    int nvertices = 0;
    int nnormals = 0;
    int nquads = 0;
};

// Program entry: argv[1] base name, argv[2] pass, then the words given to
// the constructor. Writes protocol lines to the output; 0 or 102.
int arrow_main(int argc, char** argv);
// Where the protocol lines go; null puts them back on standard output.
void set_arrow_output(FILE* out);

// Prints the error line the program echoes and gives the fatal status.
int arrow_fatal(const char* text);
// The three listing lines; 0 or the fatal status.
int read_temporary_file(FILE* file, ArrowKnotData& data);
// Positions, normals and quads of an `objout norm` file, each with room for
// its expected count and the margin; 0 or the fatal status.
int read_obj_mesh(FILE* file, int expected_vertices, int expected_polygons);
const ArrowMesh& arrow_mesh();

// The writers take counts of at least 1 (nvertices, npolygons, nseg) and
// name vertices of the mesh read last; a normal it lacks is the zero vector.
int write_tube_eobj(const char* name, int nvertices, int npolygons, const double rgb[3]);
// s and m in sections, m at least 1; vertex numbers run modulo npolygons.
int write_arrow_eobj(const char* name, int npolygons, bool fancy, bool head, long long s,
                     long long m, double head_length, const double rgb[3], int nseg);
void write_arrowhead_vertices(FILE* file, int npolygons, long long base, int nseg, bool fancy,
                              double head_length);
void write_arrowhead_faces(FILE* file, long long first_line, int nseg, bool fancy);

// Argument text as it may stand in an `echo` line: ';', '"', '\', '<', '>',
// '%' and control characters become '?'.
std::string echo_safe_text(const char* text);

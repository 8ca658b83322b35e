// What the 4D scene shows and how: the shown parts, the polytope read from
// its data file, the sine curve, and the visible bytes of the spun quads
// that `spslice` and `spactivate` set. The drawing itself is the render
// folder's.
#pragma once
#include <cstdio>
#include <vector>

#include "construct/fourd/fourd.h"

// Bits of four_d_flags (spin_values.h).
constexpr int FOUR_D_SURFACE = 1;
constexpr int FOUR_D_CUBE = 2;
constexpr int FOUR_D_AXES = 4;
constexpr int FOUR_D_POLYTOPE = 8;

// `4doptions display MODE [INDEX]`: the letters a (axes), c (cube),
// p (polytope) and s (surface); a leading "+" adds them, "~" toggles them as
// a group, else they replace the flags. word_count counts the words after
// "display"; with 'p' and two or more, next_word's integer is the polytope.
void set_4d_drawing_mode(const char* mode, const char* next_word, int word_count);

// ---- the polytope ----

constexpr int POLYTOPE_TABLE_SIZE = 8;
extern const int polytope_numbers[POLYTOPE_TABLE_SIZE];  // 5, 8, 16, 24, 120, 600, 108, 109
constexpr int POLYTOPE_MAX_VERTICES = 100000;
constexpr int POLYTOPE_MAX_EDGES = 1000000;
constexpr int POLYTOPE_LINE_LIMIT = 101;  // characters of a line, without its newline

struct Polytope {
    std::vector<Point4d> vertices;
    std::vector<int> edges;  // vertex index pairs
};
extern int polytope_selected;     // index into polytope_numbers (4 at start)
extern int polytope_last_loaded;  // -1 before the first try
extern bool polytope_loaded;
extern Polytope polytope;

// Reads a polytope file into `out`: false (after "!bad polytope file `%s'")
// for a short, malformed or oversized file, leaving `out` as it was. An edge
// index outside the vertices is reported and read as 0.
bool read_polytope(FILE* file, const char* name, Polytope& out);
// Each frame: loads the selected polytope when it is not the one last tried.
// False when nothing is there to draw.
bool prepare_polytope();

// ---- the sine curve ----

struct SineCurve {
    int count;         // segments (0 at start)
    double increment;  // phase step (0.1 at start)
};
extern SineCurve sine_curve;

// ---- visible bytes ----

// `spslice`: a non-zero message for a refusal, else null after slicing.
const char* slice_spin_segments(int pole, int slice, int gap);
// `spactivate`: the quads of the latitude range [low, high) get `value`;
// from and to receive the range.
void activate_spin_segments(double latitude0, double latitude1, unsigned char value, int* from,
                            int* to);

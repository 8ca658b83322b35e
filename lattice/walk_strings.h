// Cubic-lattice walks as step codes: the direction letters, a bit stream
// over a file, and the CUBE section of the knot file and of binary lattice
// sequence files.
#pragma once
#include <cstdio>

#include "knot/vector.h"

struct LatticeKnot;
struct LatticeEdge;

// Direction codes, as the lattice engine numbers them; 6 and 7 are invalid.
enum : int {
    STEP_NORTH = 0,  // +y
    STEP_EAST = 1,   // +x
    STEP_WEST = 2,   // -x
    STEP_SOUTH = 3,  // -y
    STEP_UP = 4,     // +z
    STEP_DOWN = 5,   // -z
};

// Bits least significant first. Reading fetches a byte whenever the
// position is a multiple of 8; writing puts out a byte when it is full.
struct BitStream {
    FILE* file;
    int byte;
    int position;  // 0-7 in the current byte (8 while reading: fetch next)
};

inline BitStream bit_stream(FILE* file)
{
    return BitStream{file, 0, 0};
}

// The next bit, or -1 at the end of the file.
int bits_read(BitStream& stream);
void bits_write(BitStream& stream, int bit);
// A 3-bit code, bit 0 first; -1 at the end of the file.
int bits_read3(BitStream& stream);
void bits_write3(BitStream& stream, int code);
// Fills the current byte with 1-bits and puts it out (nothing when empty).
void bits_flush_ones(BitStream& stream);
// The code of the step read into step; false at an invalid code or the end
// of the file.
bool cube_read_step(IntVector& step, BitStream& stream);

// The code of a unit lattice step, -1 for any other step.
int step_code(const IntVector& step);
// The letter N, E, W, S, U or D of the step rounded to integers; false,
// leaving the letter, when it is no unit step.
bool step_direction_letter(char* letter, const Vector& step);

// The section of component c, tag included: the count, the start point and
// one code per bead, the closing step too. 0, after "bad increment ..." on
// standard error, when a step is no unit lattice step; the section is then
// left unfinished. A component without beads writes nothing.
int write_CUBE_section(FILE* file, int c);
// Called after the tag: appends the walk to the last component. 1 to go on,
// 0 (after a message) to fail the load.
int handle_CUBE_section(FILE* file);
// One whole record of a sequence file, tag included, into points from 0:
// false at the end of the file, on a bad record, or when the walk holds
// more than capacity points.
bool cube_read_walk(int* count, FILE* file, Vector* points, int capacity);

// ---- lattice knots ----
// One record per component of the lattice knot: its edge count, the start
// of its first edge in knot coordinates and the codes of its edges in ring
// order. False, after "bad increment ..." on standard error, at an edge
// that is no unit step.
bool write_CUBE_records(FILE* file, const LatticeKnot* clk);
// The edge dump: a header line, then one line per edge in component and
// ring order with its start, direction, pool slot, neighbours and strand
// passage partners. False when the file cannot be written.
bool clk_write_csv(const LatticeKnot* clk, const char* name);
// The tight-clasp and parallel-site partners the dump shows; null hooks
// (or no partner) print -1. Set by the app.
extern LatticeEdge* (*clk_tclasp_partner_hook)(const LatticeKnot* clk, const LatticeEdge* e);
extern LatticeEdge* (*clk_parsite_partner_hook)(const LatticeKnot* clk, const LatticeEdge* e);

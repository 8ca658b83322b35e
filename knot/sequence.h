// Knot sequences: files of many knots read one after another, of five
// kinds, and the file the lattice engine appends its walks to.
#pragma once
#include <cstdio>

struct Vector;

enum class SequenceKind { cube, three_d, increment, short_path, text_lattice };

// Values of one text lattice line the reader keeps; more end the sequence.
constexpr int SEQUENCE_LINE_VALUES = 60000;
// Characters of a short path line, its line end excluded.
constexpr int SHORT_PATH_LINE_LENGTH = 107;

// The lattice floor's reader of one CUBE record (tag included) into points
// from 0; start-up sets it, none until then.
extern bool (*cube_read_walk_hook)(int* count, FILE* file, Vector* points, int capacity);
// Drawing lattice walks with cylinders; start-up sets it.
extern void (*use_cylinders_for_lattice_hook)();

// Closes what is open, opens the file along the read path, detects its kind
// and shows its first knot.
void open_sequence(const char* name);
// Closes the write file when one is open, else the read sequence.
void close_sequence();
void open_sequence_write_file(const char* name);

// The kind of the file from its first line; leaves the file where that
// kind's reader starts (rewound, or past the first line for increments).
SequenceKind detect_sequence_kind(FILE* file);
// Takes over the open file positioned by detect_sequence_kind: says what it
// is, reads the first knot. The file is closed by the next open or close.
void start_sequence(FILE* file, const char* name, SequenceKind kind);
// Replaces the link with the next knot; 0 (nothing changed) when no
// sequence is open or its end was reached.
int next_sequence_knot();

// True when no sequence is open or its end was reached (`until seqend`).
int sequence_at_end();
// The file the lattice engine appends CUBE records to while it is open.
FILE* sequence_write_file();

// Base-pair triads and base sequences: a frame and a base at every bead, a
// letter sequence per component, their atoms and base shapes, and the TRIA
// and ATGC sections of the knot file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "knot/vector.h"

struct BasePairTriad {
    Triad frame;  // w along the chain
    int base;     // 0 A, 1 T, 2 G, 3 C
};

constexpr int TRIADS_LIST_LIMIT = 108;    // atom and base lists
constexpr int TRIADS_SHOWN_LIMIT = 155;   // longest sequence shown as text
constexpr int TRIADS_PRINT_LIMIT = 200;   // components below this many beads print theirs
constexpr int TRIADS_SUNG_LIMIT = 108;    // letters of a sequence spoken
constexpr int BASE_LINE_LIMIT = 101;      // characters of an instruction read at a time
constexpr int BASE_STACK_LIMIT = 24;      // nested pushes a base keeps
constexpr double TRIAD_SCALE_DEFAULT = 5.0 / 17.0;

// One instruction of a base shape: 'P' push, 'p' pop, 'a' atom n at (x, y, z),
// 'r' rotate by a[0] degrees about (a[1], a[2], a[3]), 's' scale by a[0],
// 't' translate by (a[0], a[1], a[2]).
struct BaseInstruction {
    char op;
    int atom;
    double a[4];
};

// The tables brought to the bead and component capacities (cleared when
// either changed); every command and section reader calls it first.
void triads_fit_capacity();
int triads_in_use();
int sequences_in_use();
const BasePairTriad* triad_record(int bead);  // null outside the table
// The sequence of component c, null when it has none.
const std::string* component_sequence(int c);

// dna_set_sequence: random letters, or the word repeated over the link; 0
// after a message when the word is empty or has a letter other than ACGT.
int dna_set_sequence(bool random, const char* word);
// Every bead's frame transported along its component, turned by angle
// degrees more at each bead.
void dna_transport_frames(double angle);
void dna_world_frames(bool given, double x, double y, double z);
void dna_triad_set(int index, int k, const double* numbers);

// Reads a base instruction file: each line of at most BASE_LINE_LIMIT
// characters is one instruction; others are reported and skipped.
std::vector<BaseInstruction> read_base_instructions(FILE* file);

// The espeak-ng voice for one of the five voice names (any case), or the
// name itself.
const char* triads_speech_voice(const char* name);

void triads_draw();
// Atom shape 0 and the triad scale back to 5/17.
void triads_reset();

// The knot file's hooks (see knot/knot_file.h).
void triads_load_begin();
// After every load: one that read no knot-file sections (a text format)
// leaves no triads or sequences either.
void triads_after_load();
int handle_TRIA_payload(FILE* file, int length);
int handle_ATGC_payload(FILE* file, int length);
void write_TRIA_payload(FILE* file, int c);
void write_ATGC_payload(FILE* file, int c);
// Points the knot file's TRIA and ATGC hooks here.
void triads_take_sections();

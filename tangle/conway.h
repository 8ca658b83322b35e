// Conway's notation for knots and tangles, turned into tangle-calculator
// strings; the table of basic polyhedra the template letters name.
#pragma once
#include <cstddef>

struct BasicPolyhedron {
    int vertices;
    int stars;
    char letter;  // the calculator's letter; ' ' for 1*, which needs none
    char name[7];  // "6**"
};
constexpr int BASIC_POLYHEDRA = 11;
// Filled by init_polyhedra_table, in the order the page shows their keys.
extern BasicPolyhedron basic_polyhedra[BASIC_POLYHEDRA];

// Fills the table on its first call.
void init_polyhedra_table();
// The vertex count of the polyhedron of that letter, 0 for none; buffer (at
// least 8 bytes) then holds its name, such as "10**".
int polyhedron_for_letter(char* buffer, int letter);

// Blocks that live until parser_free_all: every string a conversion makes.
void* parser_alloc(size_t size);
void parser_free_all();

// The calculator string for the notation, from malloc (the caller frees
// it), or null after the reasons were printed ("conway: ...").
char* conway_to_tcalc(const char* text);

// The parser's state-stack limit, in entries.
constexpr int CONWAY_STACK_LIMIT = 10000;

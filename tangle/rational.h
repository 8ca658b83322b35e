// Rational tangles: continued fractions, the calculator strings of p/q, the
// crossing number of N(p/q), the binary fraction lists and the Conway
// fraction tables.
#pragma once

constexpr int FRACTION_TERMS = 20;  // room in a term array; results hold at most 19

// The terms of alpha/beta (odd in number); 0 on failure.
int FractionExpand(int alpha, int beta, int* terms);
// A calculator string building the tangle p/q (the caller frees it with
// delete[]), or null after a message.
char* rational_to_tcalc_string(int p, int q);
int Nxings(int p, int q);

struct FractionList {
    int count;
    int first;
    int current;
    int windowed;
    int* numerators;
    int* denominators;
};
// The lists of Welkarn: distance 1, f1/g1 and f2/g2; made empty on first use.
FractionList* fraction_list(int which);
// The list the last dozo run was asked to fill; none before.
extern FractionList* dozo_target;
void fraction_list_clear(FractionList* list);
void tsolver_read_fractions(const char* name, int n, FractionList* list);

struct ConwayEntry {
    char* file_name;
    char* label;
    int p;
    int q;
    int mirrored;
};
struct ConwayTable {
    int count;
    ConwayEntry* entries;
    char* file_name;
};
extern ConwayTable* conway_tables;  // two, once the page that reads them is built
extern int conway_table_index;
void conway_tables_create();
void conway_tables_free();
int conway_table_load();
const ConwayEntry* conway_table_find(int p, int q);

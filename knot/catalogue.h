// The shipped knot catalogues: the table of prime knots and links by entry
// number, the numbered folders c3..c8 and d3..d8, and the special collection
// that "SpecialKnots.txt" lists.
#pragma once
#include <cstddef>
#include <cstdio>

constexpr int CATALOG_COMPONENT_ROWS = 5;   // 1 to 5 components
constexpr int CATALOG_CROSSING_COLUMNS = 11;  // crossing numbers 0 to 10
constexpr int CATALOG_ENTRIES = 384;
// Entries per component count (rows) and crossing number (columns), numbered
// from 1 row by row: 1-250 knots, 251-342, 343-378, 379-383, 384.
extern const int CatalogTable[CATALOG_COMPONENT_ROWS][CATALOG_CROSSING_COLUMNS];

// Files of the numbered folders per crossing number 3..8.
constexpr int CD_CATALOG_FIRST = 3;
constexpr int CD_CATALOG_LAST = 8;
int cd_catalog_count(char family, int crossings);  // 0 outside the folders

// 0: entries are named "3.1", "4.2.1"; 1: the writhe naming "3_1", "4_2_1".
extern int catalog_style;

constexpr int CATALOG_NAME_SIZE = 32;
// Entry n's crossing number, index and component count (any pointer may be
// null) and its name in the current naming; 0 after "!Table doesn't go that
// far." when n is not an entry.
int catalog_index_to_name(int n, int* crossings, int* index, int* components, char* name,
                          size_t size);

// A random entry of component class 1 to 4 (class 1 leaves out the unknot);
// any other class draws from entries 1 to 383.
int catalog_random_entry(int component_class);

// The `knot' command's body: the first word and its integer, the second
// word and its integer, the third word and the count of argument words.
void knot_command(const char* first, int first_int, const char* second, int second_int,
                  const char* third, int count);
// The same with an empty second word, for buttons and the screen saver.
void select_catalog_knot(const char* word, int number, const char* folder, int count);

// The file of a numbered catalogue: crossing number 0 (or count 1 or less)
// draws one of 3..8, a family word beginning "a" (or count below 3) draws
// c or d; 0 after "!Bad catalogue number (%d)." for other crossing numbers.
int cd_catalog_file_name(int crossings, const char* family, int count, char* name, size_t size);
// Loads such a file; 1 when it loaded.
int load_cd_catalog_knot(int crossings, const char* family, int count);

// ---- the special collection ----

constexpr int SPECIAL_ENTRIES_LIMIT = 100000;
constexpr int SPECIAL_NAME_LIMIT = 203;  // characters of one file name
// Replaces the collection by what the file lists (a count, then one file
// name a line); the number of entries kept, 0 after the messages when the
// file is refused.
int read_special_collection(FILE* file);
int special_collection_size();
const char* special_collection_entry(int i);
int special_collection_counter(int i);
// Draws an entry not among the last quarter or so shown and marks it shown;
// -1 for an empty collection.
int choose_special_entry();
// Opens "SpecialKnots.txt" on the first call only, then loads a chosen entry.
void load_special_knot();
// Empties the collection; the next load_special_knot reads the file again.
void forget_special_collection();

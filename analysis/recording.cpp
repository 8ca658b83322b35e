// Data recording.
#include "analysis/recording.h"

unsigned char data_file_open = 0;

// The slots and the data file follow; until then no file can be open and
// the setters keep nothing.
void record_string_value(char, const char*) {}
void record_int_value(char, int) {}
void record_indexed_int_value(char, int, int) {}
void record_real_value(char, double) {}
void record_linking_matrix(char, const int*, int) {}

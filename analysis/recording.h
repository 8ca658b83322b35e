// Data recording: measured values kept in lettered slots while a data file
// is open, and written one record per trial by the `data` command.
#pragma once

// A data file is open: the measurements hand their values to the setters.
extern unsigned char data_file_open;

void record_string_value(char letter, const char* text);
void record_int_value(char letter, int value);
void record_indexed_int_value(char letter, int value, int index);
void record_real_value(char letter, double value);
void record_linking_matrix(char letter, const int* matrix, int n);

// Data recording: measured values kept in lettered slots while a data file
// is open, and written one record per trial by the `data` command.
#pragma once

// A data file is open: the measurements hand their values to the setters.
extern unsigned char data_file_open;
// While 0 the writer outputs nothing (the silent trial of a new format).
extern unsigned char data_output_on;

// The setters store a value in the slot of its letter. 'd' and 'h' collect
// pieces: a text beginning with "!" empties them.
void record_string_value(char letter, const char* text);
void record_int_value(char letter, int value);
// 'B' with index -2, 0 or +2: one of the three move counts.
void record_indexed_int_value(char letter, int value, int index);
void record_real_value(char letter, double value);
// Only 'F': a copy of the n by n linking numbers, row by row.
void record_linking_matrix(char letter, const int* matrix, int n);

// Writes one record of the format, or its header line (the column titles),
// to the messages and the open data file. False after the message when the
// format has an unknown field or escape, or there is no format.
bool write_data_record(bool header, const char* format);
// n < 1 reports the open file; else opens the named one for the records.
void data_open(const char* name, int n);
void data_close();
// The reset's step: the file is closed and recording stops.
void data_recording_reset();

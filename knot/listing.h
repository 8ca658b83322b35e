// Listing and naming the link: bead coordinates, the summary of counts and
// extent, the link's name and the knot-name label of pictures.
#pragma once
#include <cstdio>

// The knot-name label is drawn on pictures while this is on; its numbers are
// the named parameters nmnum, nmsb (subscript) and nmsp (superscript).
// Loading a link clears it.
extern int knot_name_label;

// Replaces the link's name with a copy of text (none clears it).
void set_link_name(const char* text);

// count 0: label off; 2: nmnum, nmsb; 3: nmnum, nmsp, nmsb; any other count
// turns the label off with a complaint.
void set_knot_name_numbers(int first, int second, int third, int count);
// Writes nload's picture under a one-letter name; none until start-up sets it.
extern void (*nload_picture_hook)(const char* name);

// The graph's own listing, which `coords` gives in graph mode: 1, or 0
// when the file cannot be opened; start-up sets it.
extern int (*print_graph_hook)(const char* path, int to_file);

// Keeps a value for the data record under its letter while a data file is
// open (the summary's R and V); nothing until start-up sets it.
extern void (*record_real_hook)(char letter, double value);

// The summary of the link, long or (first word abbreviating "short") on one
// line, each long line beginning with prefix; into file, or as messages when
// file is standard output. Centre x, centre y and the largest distance of a
// bead from the centre go wherever a pointer is given (nothing is written
// for an empty link).
void cmd_information(const char* first_word, FILE* file, const char* prefix,
                     double* centre_x = nullptr, double* centre_y = nullptr,
                     double* radius = nullptr);

// The scratch-file way of writing psout: one text line per fragment, sorted outside.
#pragma once
#include <cstdio>

// One export; count is the number of psout arguments.
void psout_scratch_method(const char* file, const char* word2, const char* text, int count);

// The scratch lines of the marks (surface lines of 13 numbers, string lines of 9).
void write_depth_markers_scratch(FILE* f, bool surface);
void write_spin_plane_corners(FILE* f, bool surface);
void write_crossings_scratch(FILE* f, bool surface);
void write_cluster_marks_scratch(FILE* f, bool surface);
// The data lines from a sorted scratch file.
void read_quad_scratch(FILE* out, FILE* in);
void read_string_scratch(FILE* out, FILE* in);

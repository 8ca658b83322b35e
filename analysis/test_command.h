// The `test` experiment bench: its dispatcher, and the few experiments with
// logic of their own, reachable without the command line.
#pragma once
#include <cstddef>
#include <cstdio>

#include "knot/vector.h"

// What the experiments need of the floors above; start-up points them at
// their owners, and a null hook leaves that part undone.
extern void (*test_view_rotation_hook)(const char* name, int count, double angle);
extern void (*test_view_rows_hook)(const Vector& a, const Vector& b);
extern void (*test_unproject_hook)(Vector& world, const Vector& window);
// One 8-bit RGB picture, top row first, as PNG into a stream open for writing.
// Prints the tracking device's cursor position.
extern void (*test_cursor_hook)();
// Embeds the link in the cubic lattice (the lattice floor sets it).
extern void (*test_clk_embed_hook)();
// One draw of the oracle's lottery.
extern void (*test_649_hook)();
extern bool (*test_write_png_hook)(FILE* file, const unsigned char* rgb, int width, int height);
// Reads a PAM picture and lets it go; false when it was not read.
extern bool (*test_load_pam_hook)(const char* name, int* width, int* height);
// Reads an MRC map (printing its header); false when it was not read.
extern bool (*test_read_mrc_hook)(const char* name, int* nx, int* ny, int* nz);

// n rounded to an integer with commas every three digits ("-1,234,568").
void format_with_commas(char* text, size_t size, double n);

// Keeps only digits, minus signs and one blank before each run of them, the
// form both codes of the there-and-back test are compared in.
void normalise_dt_code(char* out, size_t size, const char* code);
// A code the test may pass on to the diagram constructor: digits, "-",
// blanks and "|" only.
bool is_plain_dt_code(const char* code);

// One raw PPM picture (P6, 8-bit samples).
struct PpmImage {
    int width = 0, height = 0, maxval = 0;
    unsigned char* pixels = nullptr;  // width x height x 3, top row first; free()
};
// False, the image empty, for a missing file or a header that is not P6 with
// a maxval 1..255, or short pixel data.
bool read_ppm_image(const char* name, PpmImage& image);
// For each pixel, the index of the image whose grey (r + g + b) / 3 is
// nearest target: the first of equals, and the first image unless another
// is nearer than 99999.
int bracket_choice(const unsigned char* const pixel[3], int target);

// The nine counts of the direction histogram: of n random directions of the
// upper half sphere, those within 10 degrees of the reference direction at
// polar angle 10 k degrees.
void direction_histogram(int n, int counts[9]);

// The cell wire file of the link with s components per slice; 0 when the
// file could not be written.
int write_cell_file(const char* name, int s);

// The volume |a . (b x c)| / 6 of the tetrahedron of the origin and three points.
double tetrahedron_volume(const Vector& a, const Vector& b, const Vector& c);

// Frames A (a1, a2, a1 x a2) and B blended by f, rows 0 and 1 of the result.
void blend_frames(Vector& row0, Vector& row1, const Vector& a1, const Vector& a2,
                  const Vector& b1, const Vector& b2, double f);

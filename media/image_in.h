// Readers of the pictures the program takes in: raw PGM and PPM, PAM, and
// the run-length PIX and MATTE files, plain and with a transparent key colour.
#pragma once
#include <cstdint>
#include <cstdio>

// Three bytes R, G, B a pixel; four-byte words placed by the shifts below.
// Both are allocated by the reader (malloc) and freed by the caller (free).
using RgbImage = unsigned char*;
using RgbaImage = uint32_t*;

// So that an RgbaImage word holds the bytes R, G, B, A in memory.
extern int red_shift, green_shift, blue_shift, alpha_shift;

constexpr int IMAGE_SIZE_LIMIT = 8192;        // widths and heights are 1..8192
constexpr int IMAGE_HEADER_LINE_LIMIT = 300;  // characters of a kept header line

// What the PAM reader greys colour pictures for: the anaglyph display, and the
// 3-D settings' option that keeps texture colours under it. A null hook
// answers 0.
extern int (*image_anaglyph_texture_hook)();

// Opens a raw PBM, PGM or PPM file and reads its header; 1 with the file at
// the first data byte and *kind_out '4', '5' or '6', else 0. *file_out holds
// the file once it is open; the caller closes it in every case.
int read_pnm_header(FILE** file_out, const char* path, int* width_out, int* height_out,
                    int* kind_out);

// PGM rows in file order, PPM rows bottom-up. Null on failure.
RgbImage load_pnm(const char* path, int* width_out, int* height_out);
// PPM only, bottom-up; with keyed the key colour gets alpha 0.
RgbaImage load_ppm_keyed(const char* path, int* width_out, int* height_out, unsigned char key_red,
                         unsigned char key_green, unsigned char key_blue, int keyed);
// PIX or MATTE rows in file order.
RgbImage load_pix_matte(const char* path, int* width_out, int* height_out);
// PIX or MATTE rows bottom-up.
RgbaImage load_pix_matte_keyed(const char* path, int* width_out, int* height_out,
                               unsigned char key_red, unsigned char key_green,
                               unsigned char key_blue, int keyed);
// PAM, rows bottom-up. grey_alpha makes a GRAYSCALE picture its own grey with
// inverted alpha; alpha_factor scales the alpha of RGB and RGBA pictures.
RgbaImage load_pam(const char* path, int* width_out, int* height_out, int grey_alpha,
                   double alpha_factor);
RgbaImage load_pam_file(const char* path, int* width_out, int* height_out);
RgbaImage load_pam_texture(const char* path, int* width_out, int* height_out,
                           double alpha_factor);

// `test pam NAME`: false when the picture was not read.
bool test_load_pam(const char* name, int* width_out, int* height_out);

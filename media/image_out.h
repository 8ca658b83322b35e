// Pictures of what the program shows: the frame-buffer read-back, imgout's
// image files and depth maps, imtile's images larger than the window, and
// the character plot of the beads.
#pragma once
#include <cstdint>

// Image formats, one bit each; the bit's position orders their names.
enum : int {
    IMAGE_PPM = 1,
    IMAGE_PGM = 2,
    IMAGE_RAW = 4,
    IMAGE_BMP = 8,
    IMAGE_JPEG = 16,
    IMAGE_PNG = 32,
    IMAGE_TIFF = 64,
    IMAGE_GIF = 128,
    IMAGE_JP2 = 256,
};
constexpr int IMAGE_FORMAT_COUNT = 9;

extern int image_squish;        // each output pixel averages squish x squish window pixels
extern int image_format;        // for names without a known extension
extern double jpeg_quality;     // 0 .. 1, shown and set as 0 .. 100
extern double depth_near;       // the depth map's range: signed distances from the
extern double depth_far;        //   origin toward the viewer
extern int image_window;        // 0 view, 1 control panel, 2 command window
extern int imtile_format;       // IMAGE_PPM or IMAGE_RAW
extern int imtile_maxdimen;     // largest width and height of a tiled image

// A new zero-filled block of width x height x 4 bytes (free it with free),
// rows bottom-up, read from buffer (GL_FRONT, GL_BACK) of the current GLUT
// window in format (GL_RGBA, or GL_RGB packed at the start). A width or
// height of 0 or less, or beyond the window, is the window's; both are
// written back. A pending frame of the view is drawn first. None when
// memory runs out, or without graphics.
unsigned char* read_frame_buffer(int& width, int& height, unsigned buffer, unsigned format);

// The buffer that holds what the current window shows (Mesa keeps a
// swapped frame in the back buffer).
unsigned shown_buffer();

// The selected window's picture into name (given its format's extension),
// shrunk by squish.
void write_view_image(const char* name, int format, int squish);
// The view's depth buffer as a PGM depth map, or as a floating-point depth
// file when the name ends in ".fdm".
void write_depth_image(const char* name);

// The `imgout` words: count arguments, ints and doubles of arguments 1 ...
void cmd_imgout(const char* word1, const char* word2, const char* word3, const int* ints,
                const double* doubles, int count);
void imgout_format(const char* word, int count);
void imgout_depth(const char* word2, const char* word3, int count, double value2, double value3);
// "max" or "min" and an optional number: the beads' largest or smallest z
// plus that number; any other word leaves value as it is.
double depth_bound_word(double value, const char* word);

// `imtile`: the integers of argument words 2 to 5, count arguments.
void cmd_imtile(const char* word1, int n_columns, int n_rows, int tile_width, int tile_height,
                int count);
// The scene of one tile, without a swap.
void imtile_draw_tile();

// `ascii`: the integers of argument words 1 and 2.
void cmd_ascii(int width, int height, int count);
void cmd_gentrace();

// ---- the parts without GL ----

// The format whose extension ends the name (letters without regard to
// case), else fallback.
int image_format_from_name(const char* name, int fallback);
// "PPM" ... "JP2", the printed name ("JPEG", "JPEG 2000"), ".ppm" ...; none
// for a code that is not a format.
const char* image_format_word(int format);
const char* image_format_title(int format);
const char* image_format_suffix(int format);

// Shrinks a bottom-up RGBA block in place by the integer mean of each
// squish x squish square; the right and top remainders are dropped.
void squish_rgba(unsigned char* rgba, int& width, int& height, int squish);

// The tiles of a width x height image in the order they render: the top
// row first, left to right; the right column and the top row narrower when
// the tile size does not divide the image.
struct TileGrid {
    int image_width, image_height;
    int tile_width, tile_height;
    int columns, rows;
};
struct TileRect {
    int x, y;           // lower left corner in the image, from its lower left
    int width, height;
    int column;         // from the left
};
TileGrid make_tile_grid(int image_width, int image_height, int tile_width, int tile_height);
TileRect tile_rect(const TileGrid& grid, int k);
// The whole image's projection (column-major) narrowed to one tile: for a
// frustum or a box, the sub-frustum or sub-box the tile sees.
void tile_projection(double out[16], const double whole[16], const TileGrid& grid,
                     const TileRect& tile);

// The proximity map's data: the distance between two beads or edges in four
// kinds, the packed matrix of every pair, the five heat maps, the cursor
// cell and the map's files. The window that shows it lives in the interface.
#pragma once
#include <cstdint>

// Distance kinds; the bit number indexes map_mode_names.
enum : int { MAP_EDGES = 1, MAP_BEADS = 2, MAP_LATTICE = 4, MAP_ANGLE = 8 };

extern int map_mode;
extern const char map_mode_names[4][8];
// The name of the current mode ("edges" ...), "" for a mode of no bit.
const char* map_mode_name();

// The upper triangle with its diagonal, row by row: (0,0) .. (0,n-1), (1,1) ..
extern double* distance_matrix;
extern int matrix_beads;
extern int map_bead_limit;
extern int map_reported_count;  // the bead count the limit was last reported for

// Heat-map settings.
extern double map_cldist, map_hstart, map_hrange;
extern double map_band_centre, map_band_width, map_step_size;
extern int map_steps;
using HeatColourFunction = void (*)(double d, double rgb[3]);
extern HeatColourFunction heat_colour;
extern int heatmap_number;
extern int heatmap_bits;
constexpr int HEATMAP_COUNT = 5;
void heat_hue(double d, double rgb[3]);
void heat_grey(double d, double rgb[3]);
void heat_sinusoidal(double d, double rgb[3]);
void heat_steps(double d, double rgb[3]);
void heat_band(double d, double rgb[3]);
extern const HeatColourFunction heat_maps[HEATMAP_COUNT];

// The picture's transform.
extern double map_scale, map_angle, map_xoff, map_yoff;
extern int map_on_top;

// The window's record; the interface opens and closes it.
extern unsigned char proximity_map_open;
extern int map_window_id;

// The cursor cell, marked in the map and (its two elements) in the view.
extern unsigned char map_cursor_shown;
extern int map_cursor_i, map_cursor_j;

// Posts a redisplay of the map window and makes the view current again;
// none until the window module sets it.
extern void (*post_map_redisplay_hook)();

double proximity_distance(int i, int j);
// The stored value of pair (i, j), either order; the matrix must exist.
double stored_distance(int i, int j);
// Packed index of (i, j) with i <= j < n.
inline long packed_index(int i, int j, int n)
{
    return (long)i * n - (long)i * (i - 1) / 2 + (j - i);
}
void compute_proximity_map();
// What the `map` command means by recomputing: the limit is reported again.
void recompute_proximity_map_now();
// The hook of link changes, sketching and bead edits: only with graphics
// and the window open.
void proximity_map_recompute();
int proximity_map_is_open();
void proximity_map_reset();
void hide_map_cursor();
// The matrix exists for the current link.
bool map_matrix_ready();
// 0 .. 4; false (nothing changed) for another number.
bool select_heatmap(int number);

// The cursor to the largest (up) or smallest neighbour of its 3 x 3 cells.
void map_step_cursor(bool up);

void write_map_image(const char* name, int count);
void write_map_csv(const char* name, int count);

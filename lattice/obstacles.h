// The bfacf options that check, measure and confine the engine's knot:
// fills and clears, boxes, spheres, slabs, walls, curbs, dilation and
// inversion of the site lattice, and the check and statistics reports.
#pragma once

struct CommandWords;
struct LatticeKnot;

// Each reads the bfacf line w: words[1] is the option word, ints[i] and
// doubles[i] the numbers of the i-th word after "bfacf", count the words
// after "bfacf".
void bfacf_qvinfo_option(const CommandWords& w);
void bfacf_distance_option(const CommandWords& w);
void bfacf_check_option(const CommandWords& w);
void bfacf_statistics_option(const CommandWords& w);
void bfacf_stos_option(const CommandWords& w);
void bfacf_vtos_option(const CommandWords& w);
void bfacf_fill_alone_option(const CommandWords& w);
void bfacf_fill_0moves_option(const CommandWords& w);
void bfacf_clear_0moves_option(const CommandWords& w);
void bfacf_fill_tube_option(const CommandWords& w);
void bfacf_clear_tube_option(const CommandWords& w);
void bfacf_object_option(const CommandWords& w);
void bfacf_fill_option(const CommandWords& w);   // sphere or region
void bfacf_clear_option(const CommandWords& w);  // sphere or region
void bfacf_image_option(const CommandWords& w);
void bfacf_ldslab_option(const CommandWords& w);
void bfacf_fitslab_option(const CommandWords& w);
void bfacf_sphere_option(const CommandWords& w);
void bfacf_box_option(const CommandWords& w);
void bfacf_invert_option(const CommandWords& w);
void bfacf_dilate_option(const CommandWords& w);
void bfacf_wall_option(const CommandWords& w);
void bfacf_smbox_option(const CommandWords& w);
void bfacf_squish_option(const CommandWords& w);
void bfacf_curb_option(const CommandWords& w);
void bfacf_fcoffset_option(const CommandWords& w);

// The services above the lattice floor these options use; null until the
// app sets them (the options then say they are not available).
// Marks the link's tube in a cube of side n of bytes.
extern void (*clk_rasterize_link_hook)(unsigned char* cube, int n, int samples, int half_width,
                                       unsigned char value, double scale);
// Rasterises scenery object id into a cubic lattice moved by offset.
extern bool (*clk_rasterize_object_hook)(int id, unsigned char value, unsigned char* lattice, int side,
                                         const int offset[3]);
// Writes the knot's edge list as comma-separated values; false when the
// file cannot be written.
extern bool (*clk_write_csv_hook)(const LatticeKnot* clk, const char* file);
// Music is on: curbs then play their notes.
extern int (*bfacf_music_on_hook)();

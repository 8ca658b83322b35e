// The display extras' settings (`3doptions`): axis labels and colours, the
// packed colours of the specials, point and line drawing, and the picture
// drawn behind or inside the scene.
#pragma once
#include <cstdint>

#include "knot/colour.h"
#include "knot/vector.h"

struct CommandWords;


struct SpecialOptions {
    char* axis_labels[3];  // heap
    double ascale;
    int font;
    PackedColour colx, coly, colz, colg, colG, cole, cols, colt, colp;
    PackedColour cola, colb, colc, cold, colF, colus, colo;
    double oscale;
    int ostep;   // at least 1
    int ostart;  // at least 0
    int anagtex;
    double ipos[3];  // window x, y and depth of the overlay line
    double ochmax;
};
extern SpecialOptions special_options;

struct BackgroundImage {
    unsigned texture;  // 0: none
    Vector corner0, corner1;
    double scale;             // the current scale
    double default_scale;     // what a scale of 0 asks for
    double scale_multiplier;
    double draw_scale;        // the panel's slider
    double depth_offset;
    int alpha_key;
    unsigned char key[3];
    int background;  // drawn behind everything; set by the word "background"
};
extern BackgroundImage background_image;

// What lines are drawn with in the knot's line style, before the tile and
// scale factors.
extern double base_line_width;

// The picture readers, which live on a floor above and start-up sets. Each
// returns malloc'd pixels (bytes R, G, B, A; rows bottom-up) or null after
// its own message.
extern uint32_t* (*bg_load_ppm_keyed_hook)(const char* path, int* width, int* height,
                                           unsigned char red, unsigned char green,
                                           unsigned char blue, int keyed);
extern uint32_t* (*bg_load_pix_keyed_hook)(const char* path, int* width, int* height,
                                           unsigned char red, unsigned char green,
                                           unsigned char blue, int keyed);
extern uint32_t* (*bg_load_pam_hook)(const char* path, int* width, int* height);
// Bytes R, G, B of the given buffer of the current window; 0 sizes take the
// window's.
extern unsigned char* (*bg_read_frame_buffer_hook)(int& width, int& height, unsigned buffer,
                                                   unsigned format);

// Defaults, with the grey palette when grey is non-zero (anaglyph).
void init_3d_options(int grey);
// `reset`: the defaults for the current anaglyph state, the alpha key off.
void reset_3d_options();
// The `anagtex` setting: PAM textures keep their colours under anaglyph.
int anaglyph_texture_option();

// Words 2 to 4 of w: one word (count 2) is a colour specification, else
// they are hue, saturation and value. False after an error.
bool parse_special_colour(PackedColour* target, const CommandWords& w, int count);
// Word 2 of w is the choice, word 3 its value; n counts the words after the option.
void cmd_point_options(const CommandWords& w, int n);
void cmd_line_options(const CommandWords& w, int n);
void set_open_hue_max(double h);
// Words 2 to 4 of w; n counts the words after `bgimage`.
void cmd_bgimage(const CommandWords& w, int n);

// The picture where it stands, inside the current transform.
void draw_background_quad();
// The same behind everything: the display functions call it right after
// the clear while the background flag is set.
void draw_background_image();
// True when a frame should begin with draw_background_image.
bool background_image_shown();

// The knot's one texture (a checkerboard, a grab of the view or an image
// file), how it is applied and how its coordinates arise, the per-component
// repeats of tube coordinates, and the texture makers other drawings use.
#pragma once
#include <cstdint>

// The picture readers, which live on a floor above and start-up sets. Each
// returns malloc'd pixels with rows bottom-up, or null after its own message.
extern unsigned char* (*texture_load_ppm_hook)(const char* path, int* width, int* height);
extern unsigned char* (*texture_load_pix_hook)(const char* path, int* width, int* height);
extern uint32_t* (*texture_load_pam_hook)(const char* path, int* width, int* height,
                                          double alpha_factor);

// How texture coordinates arise.
enum TextureGenMode : int {
    TEXTURE_GEN_NORMAL = 2,  // from the tube drawing functions
    TEXTURE_GEN_OBJECT = 4,
    TEXTURE_GEN_EYE = 8,
    TEXTURE_GEN_ENVIRONMENT = 16,
};

// The waiting image becomes a width x height checkerboard of 8 x 8 squares:
// count 3 takes both, 2 width x width, else 128 x 128. False for sizes
// outside 1..8192.
bool make_checker_texture(int width, int height, int count);
// A PIX, PAM or raw PPM file (".ppm" added to other names) becomes the
// waiting image; false when the reader gave no pixels.
bool load_texture_image(const char* name);
// False, after the two-line complaint, for a word that names no mode.
bool set_texture_app_mode(const char* word);
bool set_texture_gen_mode(const char* word);
// The application and coordinate modes onto the knot's texture.
void apply_texture_modes();
// u_repeat and v_repeat of every component: -1 for u is nseg, -1 for v is
// the link's beads times ncur; 0 for u is 4, 0 for v follows from the
// component's length so that the texture's squares come out about square.
void set_texture_repeats(int u, int v);
// The waiting image becomes the knot's texture, replacing the old one.
void bind_texture_image();

// All mipmap levels of the pixels (GL_RGB or GL_RGBA bytes) as a new
// texture, clamped, left bound; its name.
unsigned make_mipmapped_texture(const void* pixels, int width, int height, unsigned format);
unsigned make_rgb_texture(const void* pixels, int width, int height);

// True while the knot is drawn textured.
bool knot_texturing();
// Around the knot's drawing while it is textured: the knot's texture bound
// with its modes, and 2-D texturing switched on, then off again.
void begin_knot_texturing();
void end_knot_texturing();

// `reset`: texturing off; the alpha factor of PAM textures back to 1.
void texturing_off();
void reset_texture_factor();

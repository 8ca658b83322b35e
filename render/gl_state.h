// The OpenGL state the view's drawing relies on: the lights and two-sided
// lighting, polygon mode and shading, culling, the depth test and function,
// blending, and the outline pass drawn after the knot.
#pragma once

constexpr int DEFINABLE_LIGHTS = 8;  // `light define` takes 0 .. 7

struct Light {
    float ambient[4];   // RGBA
    float diffuse[4];
    float specular[4];
    float position[4];  // x y z w
    int on;
};

// The light table holds one record per OpenGL light; it is made by the
// first reset_lights (with graphics), and light_count is 0 until then.
extern int light_count;
extern int defined_light;  // the light "ambient", "colour", ... and "position" change
extern int twosided_lighting;
extern int lights_reset_count;

// Every line width and point size the drawing sets is multiplied by it:
// imtile's whole-number magnification while its tiles render, else 1.
extern double line_width_factor;
const Light* light_record(int index);  // none outside the table

extern unsigned char blending_on;
extern unsigned char flat_shading;
extern unsigned char outline_on;  // display_scene then runs draw_outline_pass

// Each does nothing without graphics.
void reset_lights();
void apply_light(int index, int on);
void set_twosided_lighting(int on);
// word may be none; count is 0 without a word.
void set_shade_model(const char* word, int count);
void set_silhouette(int on);
void draw_outline_pass();
void cmd_backface(int on);
void cmd_zbuffer(int on);
// word1 "off" switches blending off; else word1 and word2 name the source and
// destination factors; count is the number of words.
void cmd_blendfunction(const char* word1, const char* word2, int count);
// Blending on with the factors that draw by alpha (the `alpha` command).
void enable_alpha_blending();

// The file that keeps the two-sided lighting preference, under the
// preferences folder; empty while that folder is not known.
const char* twosided_preference_path();

// ---- what `reset` restores; each does nothing without graphics ----

void reset_gl_options();  // polygons filled, smooth shading (`gloption reset`)
// The view window current, without passive-motion and idle callbacks, lit,
// no scissor test.
void reset_view_window_state();
void reset_view_viewport();  // the whole view window
// Blending off, depth test and culling as at start-up, colour and depth
// cleared each frame, double buffering.
void reset_gl_switches();
// The knot's part materials, a white bead highlight, no glow of knot and tubes.
void reset_materials();
void reset_lighting_switches();  // lighting on, texturing and fog off
// GL lighting on or off; nothing without graphics.
void set_gl_lighting(bool on);

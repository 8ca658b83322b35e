// The GLSL program the knot may be drawn through, its uniforms, the
// animated offset and the per-bead updates.
#pragma once
#include <string>

#include "knot/vector.h"

struct CommandWords;

// What the bead drawing hands the program before each bead sphere.
enum BeadUniformMode : int {
    BEAD_UNIFORM_NONE = 0,
    BEAD_UNIFORM_POSITION = 1,         // the bead's place as "Offset"
    BEAD_UNIFORM_SCALED_POSITION = 2,  // bead_offset_scale times the place as "Offset"
    BEAD_UNIFORM_ORB_COLOUR = 3,       // the bead's orb colour now as "OrbColour"
};

extern unsigned int shader_program;  // 0: fixed-function drawing
extern unsigned int noise_texture;   // 0: the program samples none
extern int bead_uniform_mode;
extern double bead_offset_scale;

// The animated "Offset": each component bounces between its limits.
struct ShaderOffsets {
    float offsets[4], minimums[4], maximums[4], steps[4];
};
extern bool offset_animated;
extern ShaderOffsets shader_offsets;

// Loads the program named by word 2 and gives it the uniforms of its name.
void glsl_load_shader(CommandWords& w);
// No program, no noise texture, no animation or per-bead updates.
void glsl_off();
// One frame of the "Offset" animation; only with a program and animation on.
void glsl_animate_offset();
// Before bead sphere `bead` while a program exists.
void glsl_bead_uniform(int bead);
// The whole text of shaders/NAME.EXTENSION found along the read path.
bool read_shader_source(const char* name, const char* extension, std::string& text);

// The colour after KEYWORD among words 3 on (any case, abbreviated), else
// the default; a bad colour word leaves the default after its message.
void shader_colour_option(Vector& colour, const char* keyword, const CommandWords& w, double red,
                          double green, double blue);

// Around the scene of a frame: the program made current, its offset
// advanced and its noise texture bound; afterwards fixed-function again.
void glsl_begin_scene();
void glsl_end_scene();

// The radius of each tube ring: a cosine ripple by default, or a small
// reverse-Polish program compiled by `surface radfunction`; and the per-bead
// colours of `surface colour` that recolour the tube as the sweep passes.
#pragma once

constexpr int RADIUS_STACK_SIZE = 16;

// One compiled word. A push reads the value at `value`: its own constant, or
// a named parameter's storage read live at run time.
struct RadiusNode {
    RadiusNode* next;
    const double* value;
    double constant;
    void (*operation)(const RadiusNode& node);
};

// Appends one word to the program; false after an error, when the whole
// program has already been discarded.
bool compile_radius_word(const char* word);
// Discards the program, compiles words[0 .. count - 1] up to the first failure
// and uses the program when anything remains of it (else the default formula).
void define_radius_program(const char* const* words, int count);
// 1 while a compiled program gives the radius.
int radius_program_active();
// Sets the radius of the ring being built and applies the bead colour.
void compute_tube_radius();
// `cyl-rad` rippled by `vcn`, `vcA` and `vcphi` along the arc `HVB`.
double default_tube_radius();
void free_radius_program();

// Makes the colour table if needed and sets bead `bead` to the colour word,
// parsed silently (a word the parser refuses leaves the entry as it was); the
// entry goes to rgb. False, changing nothing, for a bead outside the table.
bool set_surface_colour(int bead, const char* colour, double rgb[3]);
// drop: back to the default radius and the table freed; else every bead
// uncoloured.
void reset_surface_colours(bool drop);

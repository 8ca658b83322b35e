// The tube drawing functions the selector installs: per-band colourings,
// broken surfaces, texture windows, flat, outlined and skipped quads, the SE
// lighting by the beads, and the arrow primitive.
#pragma once
#include "knot/vector.h"

// ---- callbacks; each works on surface_quad and `par-Npoly` ----
void anormal_end_quad();
void spectrum_begin_quad();
void forces_begin_quad();
void broken_begin_quad();
void sbroken_begin_quad();
void newbroken_begin_quad();
void tbroken_begin_quad();
void texture_begin_quad();
void texture_vertex(const Vector& v);
void rnormal_begin_quad();
void snormal_begin_quad();
void cnormal_begin_quad();
void dnormal_begin_quad();
void dnormal_end_quad();
void circ_begin_quad();
void flat_end_quad();
void se_end_quad();
void hflat_end_quad();
void enormal_begin_quad();
void skipping_begin_quad();

// The "forces" selection: stores the largest bead force in `fmax` (with
// its message) when `fmax` is 0, so that the colouring has a scale.
void prepare_forces_colouring();

// ---- broken surfaces ----
// The offset the broken drawing functions apply to each quad.
extern void (*broken_offset_function)();
void normal_broken_offset();
void blend_broken_offset();
void matrix_broken_offset();
void perspective_broken_offset();
void matrix_offset_corner(Vector& corner, const Vector& e1, const Vector& e2, const Vector& e3,
                          const Vector& origin);
// 2 blend, 3 matrix (rebuilt), 4 perspective, anything else normal.
void set_broken_offset_function(int type);
// Makes the matrix offset current and rebuilds offset_matrix.
void set_matrix_broken_offset();

// The grid the blend offset unrolls a tube onto: a x_hat + b y_hat + origin.
struct BrokenGrid {
    Vector x_hat, y_hat, origin;
};
extern BrokenGrid broken_grid;
extern Matrix4 offset_matrix;  // column-major
extern Vector offset_translation;
extern Vector offset_rotation;  // degrees about x, y, z
extern Vector offset_scale;

// ---- texture windows ----
// The (u, v) pairs of the current quad's corners and the next one to use.
struct QuadTexcoords {
    double u[4], v[4];
    int index;
};
extern QuadTexcoords quad_texcoords;
// Set at the start of each component's tube: u_repeat / nseg, v_repeat / N.
extern double texture_u_step, texture_v_step;

// ---- SE rendering ----
struct RenderingParameters {
    double linear, quadratic, ambient;
    int clamp;
    double maxdist_squared;  // not used in drawing
};
extern RenderingParameters rendering_parameters;
void set_rendering_parameters(int clamp, int count, double linear, double quadratic,
                              double ambient, double maxdist);
// The colour every bead lends to a corner with that normal, as a small lamp
// of its component's colour.
Vector se_corner_colour(const Vector& normal, const Vector& corner);

// The colour the colouring callbacks last handed to GL (red, green, blue).
Vector last_band_colour();
// The text of the last bead label the outline drawing put on a band.
const char* last_outline_label();

// An arrow from `from` along `direction` (length factor times it), its
// sizes in units of `ascale`, through surface_callbacks with the sides of
// the tube circle table; `count` is not used.
void draw_arrow(const Vector& from, const Vector& direction, int count, double length_factor,
                double shaft, double head, double head_length, double set_back);

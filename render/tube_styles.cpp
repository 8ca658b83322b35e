// The tube drawing functions: the callbacks the selector installs, the
// broken-surface offsets and the breakup command, the SE lighting and the
// arrow primitive.
#include "render/tube_styles.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>

#include "analysis/pairs.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/program.h"

// The active displacement for the broken styles. Their begin functions call it on each quad before
// opening the polygon, and it edits `surface_quad` in place; `set_broken_offset_function` swaps
// it.
void (*broken_offset_function)() = normal_broken_offset;
// The flat sheet that `blend_broken_offset` pulls the tube towards: one `x_hat` per side, one
// `y_hat` per ring, starting at `origin`.
BrokenGrid broken_grid = {{1.5, 0, 0}, {0, 0.2, 0}, {-5, -5, 0}};
// Column-major as in GL, with the translation in elements 12 to 14. It is derived from the three
// vectors below, so change those and call `set_matrix_broken_offset` rather than editing it.
Matrix4 offset_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
Vector offset_translation = {0, 0, 0};
Vector offset_rotation = {0, 0, 0};
Vector offset_scale = {1, 1, 1};
QuadTexcoords quad_texcoords;
double texture_u_step = 0, texture_v_step = 0;
RenderingParameters rendering_parameters = {0, 1, 0, 0, 1022};

constexpr double pi = 3.14159265358979323846;

// The last colour set through `set_gl_colour`, recorded even when no graphics are up.
static Vector band_colour = {0, 0, 0};
static char outline_label[32];

// ---- where the quad lies on its tube ----

static int positive_mod(int a, int n)
{
    // C++ gives the remainder the sign of the dividend, so -1 % 8 is -1 and has to be lifted to 7.
    int r = a % n;
    return r < 0 ? r + n : r;
}

// Never below 1, because the quad counter is divided by it.
static int sides()
{
    return params.nsegments > 0 ? params.nsegments : 1;
}

static int curve_steps()
{
    return params.ncurve > 0 ? params.ncurve : 1;
}

// `par_Npoly` counts quads around one ring and then on to the next. With 8 sides, quad 19 is side
// 3 of ring 2.
static int quad_side()
{
    return positive_mod(params.par_Npoly, sides());
}

static int quad_ring()
{
    return params.par_Npoly / sides();
}

// True on the first quad of each ring. Most colourings set their colour only here and let it
// persist as current state for the rest of the band, so quads must arrive in counter order.
static bool at_band_start()
{
    return quad_side() == 0;
}

// Null when no valid component is current; callers then fall back to hue 0 or skip the work that
// needs a component.
static const Component* drawn_component()
{
    if (!comps || current_component < 0 || current_component >= ncomps)
        return nullptr;
    return &comps[current_component];
}

// N: the rings of the whole tube of the current component.
static double tube_rings_count()
{
    const Component* c = drawn_component();
    if (!c)
        return 0;
    return (double)(c->last - c->first + 1) * curve_steps();
}

// ring x span / N, 0 while no component is being drawn.
static double ring_hue(double span)
{
    // With 10 beads and 10 curve steps there are 100 rings, so ring 25 with a span of 360 gets hue
    // 90.
    double n = tube_rings_count();
    return n > 0 ? quad_ring() * span / n : 0;
}

static bool is_bead(int b)
{
    return beads && b >= 0 && b < nbeads;
}

// Goes straight to the GL table, not to `surface_callbacks`, whose entries a style such as
// `skipping_begin_quad` may have replaced.
static void plain_begin()
{
    gl_surface_callbacks.begin_polygon();
}

static void plain_end()
{
    gl_surface_callbacks.end_polygon();
}

static void set_gl_colour(double red, double green, double blue, double alpha = 1)
{
    // Recorded before the graphics test so that `last_band_colour` also works without a window.
    set_vector(band_colour, red, green, blue);
    if (graphics_up())
        glColor4d(red, green, blue, alpha);
}

static void set_gl_hue(double hue, double saturation, double value)
{
    double red = 0, green = 0, blue = 0;
    hue_colour_mapping(hue, saturation, value, &red, &green, &blue);
    set_gl_colour(red, green, blue);
}

Vector last_band_colour()
{
    return band_colour;
}

// The band's step since the tube began, shifted back by half a bead so that
// a bead's colour is centred on it; wrapped around the component.
static int band_step(const Component& c)
{
    int ncur = curve_steps();
    // With 10 steps per bead, ring 4 gives 0 and ring 14 gives 10, the starts of the first and
    // second beads' bands. Ring 0 gives -4, which on a 3-bead component wraps to 26: step 6 of the
    // last bead. One wrap is enough because the shift is less than a bead.
    int r = quad_ring() - ncur / 2 + 1;
    if (r < 0)
        r += ncur * (c.last - c.first + 1);
    return r;
}

// ---- colourings ----

void spectrum_begin_quad()
{
    if (at_band_start())
        set_gl_hue(ring_hue(tube_hue_range), 1, 1);
    plain_begin();
}

void cnormal_begin_quad()
{
    // One full turn of hue over the length of the component.
    if (at_band_start())
        set_material_hsv("knot", 4, ring_hue(360), params.saturation, params.value);
    plain_begin();
}

void rnormal_begin_quad()
{
    if (at_band_start()) {
        const Vector& p = tube_rings.last_centre;
        // Maps the ring centre's x, y and z to red, green and blue, offset first and then scaled.
        // With an offset of 5 and a scale of 0.1, coordinates from -5 to 5 cover 0 to 1.
        set_gl_colour((p.x + params.rnoffset) * params.rnscale,
                      (p.y + params.rnoffset) * params.rnscale,
                      (p.z + params.rnoffset) * params.rnscale);
    }
    plain_begin();
}

void snormal_begin_quad()
{
    // The hue goes once round for every 10 units of distance from the origin.
    if (at_band_start())
        set_gl_hue(36 * length_vector(tube_rings.last_centre), 1, 1);
    plain_begin();
}

void enormal_begin_quad()
{
    if (at_band_start()) {
        const Vector& p = tube_rings.last_centre;
        double angle = atan2(p.y, p.x) * 180 / pi;
        // `par1` weights the angle about the z axis in degrees, `par0` the distance from the
        // origin, and `par2` shifts the result. Setting `par1` = 1 and the others 0 gives a plain
        // colour wheel.
        set_material_hsv("knot", 2, params.par1 * angle + params.par0 * length_vector(p) + params.par2,
                         1, 1);
    }
    plain_begin();
}

// Colours a bead by which way the chain turns about the z axis as it goes on to the next bead. A
// bead with no valid successor keeps the material already set.
void circ_begin_quad()
{
    if (is_bead(current_bead) && next_bead && is_bead(next_bead[current_bead])) {
        const Vector& b = beads[current_bead];
        Vector d, w;
        sub_vector(d, beads[next_bead[current_bead]], b);
        d.z = 0;
        cross_vector(w, b, d);
        // w.z is b.x * d.y - b.y * d.x, positive for counter-clockwise motion seen from +z. From
        // (1, 0) to (1, 1) it is 1, giving `hstart`; clockwise or purely radial motion gets the
        // opposite hue.
        set_material_hsv("knot", 2, w.z > 0 ? params.hstart : params.hstart + 180, 1, 1);
    }
    plain_begin();
}

// The force colours scale by `fmax`; unset, it is found as `fmax set` does.
void prepare_forces_colouring()
{
    if (params.fmax == 0)
        find_max_force(true);
}

void forces_begin_quad()
{
    // Static because the bead's two magnitudes are read only on its first band, while the later
    // bands, each a separate call, still interpolate between them.
    static double a0 = 0, a1 = 0;  // kept from the band that began the bead
    const Component* c = drawn_component();
    if (c && at_band_start() && accelerations) {
        int ncur = curve_steps();
        int r = band_step(*c);
        int f = positive_mod(r, ncur);
        if (f == 0) {
            int bead = c->first + r / ncur;
            if (is_bead(bead)) {
                a0 = length_vector(accelerations[bead]);
                int next = next_bead ? next_bead[bead] : -1;
                // At the end of an open chain there is no next bead, so the colour stays constant
                // instead of fading.
                a1 = is_bead(next) ? length_vector(accelerations[next]) : a0;
            }
        }
        double t = (double)f / ncur;
        // With 10 steps, magnitudes 2 and 4 and `fmax` 8, step 5 gives h = 3 / 8 = 0.375, so hue
        // 16.5, saturation 0.625 and value 0.375. A non-positive `fmax` gives h = 0.
        double h = params.fmax > 0 ? (t * a1 + (1 - t) * a0) / params.fmax : 0;
        set_material_hsv_component("knot", 'e', 5, 44 * h, 1 - h, h);
    }
    plain_begin();
}

// ---- broken surfaces ----

void normal_broken_offset()
{
    SurfaceQuad& q = surface_quad;
    Vector s;
    add_vector(s, q.nm0, q.nm1);
    add_vector(s, s, q.nm2);
    add_vector(s, s, q.nm3);
    mult_vector(s, params.broff, s);
    add_vector(q.c0, q.c0, s);
    add_vector(q.c1, q.c1, s);
    add_vector(q.c2, q.c2, s);
    add_vector(q.c3, q.c3, s);
}

// With the initial grid, side 3 of ring 10 lies at (-5 + 4.5, -5 + 2, 0) = (-0.5, -3, 0).
static Vector grid_point(double a, double b)
{
    Vector g, t;
    mult_vector(g, a, broken_grid.x_hat);
    mult_vector(t, b, broken_grid.y_hat);
    add_vector(g, g, t);
    add_vector(g, g, broken_grid.origin);
    return g;
}

static void blend_toward(Vector& corner, const Vector& g)
{
    // `par0` is the blend weight between the tube corner and its grid point.
    interpolate_vector(corner, corner, g, params.par0);
}

void blend_broken_offset()
{
    normal_broken_offset();
    double side = quad_side(), ring = quad_ring();
    SurfaceQuad& q = surface_quad;
    blend_toward(q.c0, grid_point(side, ring));
    // side + 1 is deliberately not wrapped: the last side must end at column `sides()`, or its
    // quad would stretch back across the whole sheet to column 0.
    blend_toward(q.c1, grid_point(side + 1, ring));
    blend_toward(q.c2, grid_point(side + 1, ring + 1));
    blend_toward(q.c3, grid_point(side, ring + 1));
}

// Expresses the corner in the frame e1, e2, e3 about `origin`, applies the affine part of
// `offset_matrix`, and converts back. The same matrix thus acts on every quad relative to its own
// plane: a z translation of 2 lifts it 2 along e3. `origin` must not alias `corner`, which is
// overwritten.
void matrix_offset_corner(Vector& corner, const Vector& e1, const Vector& e2, const Vector& e3,
                          const Vector& origin)
{
    Vector d;
    sub_vector(d, corner, origin);
    double x = dot_vector(d, e1), y = dot_vector(d, e2), z = dot_vector(d, e3);
    const Matrix4& m = offset_matrix;
    double xm = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ym = m[1] * x + m[5] * y + m[9] * z + m[13];
    double zm = m[2] * x + m[6] * y + m[10] * z + m[14];
    Vector moved = origin, t;
    mult_vector(t, xm, e1);
    add_vector(moved, moved, t);
    mult_vector(t, ym, e2);
    add_vector(moved, moved, t);
    mult_vector(t, zm, e3);
    add_vector(corner, moved, t);
}

void matrix_broken_offset()
{
    normal_broken_offset();
    SurfaceQuad& q = surface_quad;
    // An orthonormal frame, so that the identity leaves a skewed quad as it
    // is; for a rectangle it is unit(c1 - c0), unit(c3 - c0) and their product.
    Vector o = q.c0, e1, e2, e3, along;
    sub_vector(e1, q.c1, q.c0);
    normalize_vector(e1, e1);
    sub_vector(along, q.c3, q.c0);
    cross_vector(e3, e1, along);
    normalize_vector(e3, e3);
    // Already of unit length, being the product of two perpendicular unit vectors.
    cross_vector(e2, e3, e1);
    matrix_offset_corner(q.c0, e1, e2, e3, o);
    matrix_offset_corner(q.c1, e1, e2, e3, o);
    matrix_offset_corner(q.c2, e1, e2, e3, o);
    matrix_offset_corner(q.c3, e1, e2, e3, o);
    Vector a, b, n;
    // The matrix may have tilted the quad, so its old normals no longer fit. One normal from the
    // moved edges serves all four corners and shades the quad flat.
    sub_vector(a, q.c1, q.c0);
    sub_vector(b, q.c3, q.c0);
    cross_vector(n, a, b);
    normalize_vector(n, n);
    q.nm0 = q.nm1 = q.nm2 = q.nm3 = n;
}

static void perspective_corner(Vector& c, double d)
{
    // The eye is on the z axis at height d. A corner at z = 0 stays put and one at z = d / 2 has x
    // and y doubled; z is kept. At z = d the scale would be infinite, so the corner is left alone.
    double depth = d - c.z;
    if (depth == 0)
        return;
    c.x *= d / depth;
    c.y *= d / depth;
}

void perspective_broken_offset()
{
    normal_broken_offset();
    double d = params.v_dist;
    perspective_corner(surface_quad.c0, d);
    perspective_corner(surface_quad.c1, d);
    perspective_corner(surface_quad.c2, d);
    perspective_corner(surface_quad.c3, d);
}

// Rebuilds the matrix from the stored translation, rotation and scale instead of multiplying onto
// the old one, so repeating a command does not accumulate. Calling it also makes the matrix style
// the active offset.
void set_matrix_broken_offset()
{
    broken_offset_function = matrix_broken_offset;
    // translate, then turn about x, y and z, then scale, as GL would compose them
    Matrix4 step;
    translation_matrix4(offset_matrix, offset_translation.x, offset_translation.y,
                        offset_translation.z);
    const Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double angles[3] = {offset_rotation.x, offset_rotation.y, offset_rotation.z};
    for (int i = 0; i < 3; ++i) {
        rotation_matrix4(step, angles[i], axes[i]);
        multiply_matrix4(offset_matrix, offset_matrix, step);
    }
    scaling_matrix4(step, offset_scale.x, offset_scale.y, offset_scale.z);
    // The last factor acts first on a corner: it is scaled, turned about z, y and x, and finally
    // translated.
    multiply_matrix4(offset_matrix, offset_matrix, step);
    params.dirty = 1;  // the dispatcher's redraw check posts the redisplay
}

void set_broken_offset_function(int type)
{
    switch (type) {
    case 2:
        broken_offset_function = blend_broken_offset;
        break;
    case 3:
        // Goes through the setter so the matrix is up to date when it is first used.
        set_matrix_broken_offset();
        break;
    case 4:
        broken_offset_function = perspective_broken_offset;
        break;
    // Any other number, 1 included, selects the plain offset along the normals.
    default:
        broken_offset_function = normal_broken_offset;
    }
}

void broken_begin_quad()
{
    broken_offset_function();
    plain_begin();
}

void sbroken_begin_quad()
{
    if (at_band_start())
        set_gl_hue(ring_hue(360), params.saturation, params.value);
    broken_offset_function();
    plain_begin();
}

void newbroken_begin_quad()
{
    // The random shift is drawn once per band, so a ring has one hue, but a redraw picks new ones.
    if (at_band_start())
        set_material_hsv("knot", 2, ring_hue(360) + rand_real(-20, 20), 1, 1);
    broken_offset_function();
    plain_begin();
}

// breakup [f N | t|r|s X Y Z | x|y|o X Y Z]
void cmd_breakup(CommandWords& w)
{
    if (w.count == 1) {
        print_error("!Command needs some parameters.");
        return;
    }
    if (w.count >= 2) {
        Vector v = {w.doubles[1], w.doubles[2], w.doubles[3]};
        switch (w.words[1][0]) {
        case 'f':
            set_broken_offset_function(w.ints[1]);
            return;
        case 't':
            offset_translation = v;
            set_matrix_broken_offset();
            return;
        case 'r':
            offset_rotation = v;
            set_matrix_broken_offset();
            return;
        case 's':
            offset_scale = v;
            set_matrix_broken_offset();
            return;
        case 'x':
            broken_grid.x_hat = v;
            break;
        case 'y':
            broken_grid.y_hat = v;
            break;
        case 'o':
            broken_grid.origin = v;
            break;
        }
    }
    const Vector& x = broken_grid.x_hat;
    const Vector& y = broken_grid.y_hat;
    const Vector& o = broken_grid.origin;
    print_message("xHat = (%.3f, %.3f, %.3f)\n", x.x, x.y, x.z);
    print_message("yHat = (%.3f, %.3f, %.3f)\n", y.x, y.y, y.z);
    print_message("origin = (%.3f, %.3f, %.3f)\n", o.x, o.y, o.z);
    if (w.count > 0)
        params.dirty = 1;
}

// ---- texture windows ----

static void set_texture_window()
{
    double ua = quad_side() * texture_u_step, ub = ua + texture_u_step;
    double va = quad_ring() * texture_v_step, vb = va + texture_v_step;
    // Corners follow the c0 to c3 order: u runs around the tube and v along it. With a u step of
    // 0.125, side 3 spans 0.375 to 0.5. The index restarts at 0 so the quad's first vertex takes
    // the first corner.
    quad_texcoords = {{ua, ub, ub, ua}, {va, va, vb, vb}, 0};
}

void texture_begin_quad()
{
    set_texture_window();
    plain_begin();
}

void tbroken_begin_quad()
{
    broken_offset_function();
    set_texture_window();
    plain_begin();
}

// Relies on vertices being emitted in corner order, since it pairs them with the window by
// counting calls.
void texture_vertex(const Vector& v)
{
    int i = quad_texcoords.index & 3;
    // GL attaches the current texture coordinate to a vertex when the vertex is issued, so this
    // has to come first.
    if (graphics_up())
        glTexCoord2d(quad_texcoords.u[i], quad_texcoords.v[i]);
    quad_texcoords.index = (i + 1) % 4;
    gl_surface_callbacks.emit_vertex(v);
}

// ---- outlines, flat and skipped quads ----

void dnormal_begin_quad()
{
    set_gl_colour(0x44 / 255.0, 0x99 / 255.0, 0xff / 255.0, 0xff / 255.0);
    surface_callbacks.begin_line_loop();
}

static void draw_label(const Vector& at, const char* text)
{
    if (!graphics_up())
        return;
    glRasterPos3d(at.x, at.y, at.z);
    // GLUT advances the raster position after each character, so the position is set only once.
    for (const char* p = text; *p; ++p)
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *p);
}

const char* last_outline_label()
{
    return outline_label;
}

// In debug mode also labels the first quad of each band, at its centre, with its bead and the step
// within that bead. With 10 steps and a first bead of 0, ring 17 gives r = 13 and the label "1 3".
void dnormal_end_quad()
{
    surface_callbacks.end_line_loop();
    const Component* c = drawn_component();
    if (!params.Debug || !at_band_start() || !c)
        return;
    const SurfaceQuad& q = surface_quad;
    Vector at;
    add_vector(at, q.c0, q.c1);
    add_vector(at, at, q.c2);
    add_vector(at, at, q.c3);
    mult_vector(at, 0.25, at);
    int ncur = curve_steps();
    int r = band_step(*c);
    // 32 bytes are enough for two full-range 32-bit integers, the space and the terminator. The
    // text is written even when nothing can be drawn, for `last_outline_label`.
    snprintf(outline_label, sizeof outline_label, "%d %d", c->first + r / ncur,
             positive_mod(r, ncur));
    draw_label(at, outline_label);
}

// Draws `k` quads out of every i + j + k and drops the rest. With i = 1, j = 2 and k = 3, places 1
// to 3 of each six are drawn and 0, 4 and 5 are not. A period of zero or less draws everything.
// The count runs on across rings, so the pattern spirals unless the period divides the number of
// sides.
void skipping_begin_quad()
{
    int period = params.i + params.j + params.k;
    int q = period > 0 ? positive_mod(params.par_Npoly, period) : params.i;
    if (period <= 0 || (params.i <= q && q < params.i + params.k)) {
        // The callbacks persist from quad to quad, so both branches set all three; otherwise one
        // skipped quad would silence those after it.
        surface_callbacks.end_quad = gl_surface_callbacks.end_polygon;
        surface_callbacks.emit_normal = gl_surface_callbacks.emit_normal;
        surface_callbacks.emit_vertex = gl_surface_callbacks.emit_vertex;
        plain_begin();
    } else {
        // No polygon is begun in this branch, so the end must do nothing as well.
        surface_callbacks.end_quad = empty_callback;
        surface_callbacks.emit_normal = discard_vertex;
        surface_callbacks.emit_vertex = discard_vertex;
    }
}

void anormal_end_quad()
{
    // The quad must be closed first because the arrow opens polygons of its own, and GL does not
    // allow them to nest.
    plain_end();
    if (at_band_start())
        draw_arrow(surface_quad.c0, surface_quad.nm0, sides(), params.nscale, 7, 22, 42, 12);
}

void flat_end_quad()
{
    SurfaceQuad& q = surface_quad;
    // nm1 and nm3 serve as scratch space for the two edges at c0, so the quad's original normals
    // are lost here, apart from nm2.
    sub_vector(q.nm1, q.c1, q.c0);
    sub_vector(q.nm3, q.c3, q.c0);
    cross_vector(q.nm0, q.nm1, q.nm3);
    const SurfaceCallbacks& gl = gl_surface_callbacks;
    gl.begin_quad();
    gl.emit_normal(q.nm0);
    gl.emit_vertex(q.c0);
    gl.emit_vertex(q.c1);
    gl.emit_vertex(q.c2);
    gl.emit_vertex(q.c3);
    gl.end_quad();
}

// Gives both corners of a ring edge the mean of their normals, so each side looks flat across
// while the shading still varies smoothly along the tube.
void hflat_end_quad()
{
    const SurfaceQuad& q = surface_quad;
    Vector a, b;
    midpoint_vector(a, q.nm0, q.nm1);
    midpoint_vector(b, q.nm2, q.nm3);
    const SurfaceCallbacks& gl = gl_surface_callbacks;
    gl.begin_quad();
    gl.emit_normal(a);
    gl.emit_vertex(q.c0);
    gl.emit_normal(a);
    gl.emit_vertex(q.c1);
    gl.emit_normal(b);
    gl.emit_vertex(q.c2);
    gl.emit_normal(b);
    gl.emit_vertex(q.c3);
    gl.end_quad();
}

// ---- SE: the beads light the tube ----

void set_rendering_parameters(int clamp, int count, double linear, double quadratic,
                              double ambient, double maxdist)
{
    RenderingParameters& p = rendering_parameters;
    if (count >= 1 && linear >= 0)
        p.linear = linear;
    if (count >= 2 && quadratic >= 0)
        p.quadratic = quadratic;
    if (count >= 3 && ambient >= 0)
        p.ambient = ambient;
    if (count >= 4)
        p.clamp = clamp;
    if (count >= 5)
        p.maxdist_squared = maxdist * maxdist;
    print_message("Rendering parameters set to: linear = %f, quadratic = %f, ambient = %f, "
                  "clamp = %d, maxdist (not used) = %.2f\n",
                  p.linear, p.quadratic, p.ambient, p.clamp, sqrt(p.maxdist_squared));
}

// Adds the light of every bead of all components to an ambient share of the drawn component's
// colour. Nothing tests whether the tube blocks a bead. The cost is one pass over the beads per
// corner, so four per quad.
Vector se_corner_colour(const Vector& normal, const Vector& corner)
{
    const RenderingParameters& p = rendering_parameters;
    Vector colour = {0, 0, 0};
    if (const Component* c = drawn_component())
        set_vector(colour, p.ambient * c->colour[0], p.ambient * c->colour[1],
                   p.ambient * c->colour[2]);
    for (int k = 0; comps && beads && k < ncomps; ++k) {
        const Component& c = comps[k];
        for (int b = c.first; b <= c.last && b < nbeads; ++b) {
            if (b < 0)
                continue;
            Vector d;
            sub_vector(d, beads[b], corner);
            double f = dot_vector(d, normal);
            // The bead lies behind the surface or in its plane. The test also ensures that l below
            // is not zero.
            if (f <= 0)
                continue;
            double l = length_vector(d);
            // For a unit normal, f / l is the cosine of the angle of incidence. A bead straight
            // above at distance 2, with quadratic 4 and linear 2, weighs 1 * (4 / 4 + 0.5 * 2 / 2)
            // = 1.5, so sums can exceed 1 before the clamp.
            double weight = (f / l) * (p.quadratic / (l * l) + 0.5 * p.linear / l);
            colour.x += c.colour[0] * params.value * weight;
            colour.y += c.colour[1] * params.value * weight;
            colour.z += c.colour[2] * params.value * weight;
        }
    }
    if (p.clamp) {
        colour.x = fmin(colour.x, 1);
        colour.y = fmin(colour.y, 1);
        colour.z = fmin(colour.z, 1);
    }
    return colour;
}

void se_end_quad()
{
    // The light is computed here per corner, and GL lighting would take the place of these
    // colours. It is switched off at the first quad and not restored in this function.
    if (params.par_Npoly == 0 && graphics_up())
        glDisable(GL_LIGHTING);
    const SurfaceQuad& q = surface_quad;
    const Vector* corners[4] = {&q.c0, &q.c1, &q.c2, &q.c3};
    const Vector* normals[4] = {&q.nm0, &q.nm1, &q.nm2, &q.nm3};
    const SurfaceCallbacks& gl = gl_surface_callbacks;
    gl.begin_polygon();
    for (int i = 0; i < 4; ++i) {
        gl.emit_normal(*normals[i]);
        Vector colour = se_corner_colour(*normals[i], *corners[i]);
        // Set before the vertex, which takes the current colour as it is issued.
        set_gl_colour(colour.x, colour.y, colour.z);
        gl.emit_vertex(*corners[i]);
    }
    gl.end_polygon();
}

// ---- arrows ----

void draw_arrow(const Vector& from, const Vector& direction, int, double length_factor,
                double shaft, double head, double head_length, double set_back)
{
    double length = length_vector(direction);
    int nseg = tube_rings.nseg;
    // Through the callbacks, so that batch exports get the arrows too.
    if (length == 0 || nseg < 1 || !tube_rings.cos_table || !tube_rings.sin_table)
        return;
    double a = params.ascale;
    double r = shaft * a, h = head * a, d = head_length * a, e = set_back * a;
    Vector end, unit_dir, apex, base, t;
    mult_vector(t, length_factor, direction);
    add_vector(end, from, t);
    mult_vector(unit_dir, 1 / length, direction);
    // The head starts e behind the shaft's end and its tip is d - e beyond it. With the sizes from
    // `anormal_end_quad`, the cone is still 22 * 30 / 42, about 15.7, wide in radius where the
    // shaft of radius 7 ends, so the shaft's open end is hidden inside.
    mult_vector(t, d - e, unit_dir);
    add_vector(apex, end, t);
    mult_vector(t, -e, unit_dir);
    add_vector(base, end, t);
    // w = direction x u: the ring turns counter-clockwise about the arrow,
    // so its sides run counter-clockwise seen from outside.
    Vector u, w;
    perpendicular_vector(u, direction);
    cross_vector(w, direction, u);
    normalize_vector(u, u);
    normalize_vector(w, w);

    // Unit ring direction j: the shaft is it times r, the head's base it times h.
    auto ring = [&](int j) {
        Vector v, s;
        mult_vector(v, tube_rings.cos_table[j], u);
        mult_vector(s, tube_rings.sin_table[j], w);
        add_vector(v, v, s);
        return v;
    };
    const SurfaceCallbacks& s = surface_callbacks;
    for (int j = 0; j < nseg; ++j) {
        // The last pass reads entry `nseg`, so the tables must hold nseg + 1 values, the final one
        // closing the ring.
        Vector n0 = ring(j), n1 = ring(j + 1), o0, o1, p;
        mult_vector(o0, r, n0);
        mult_vector(o1, r, n1);
        Vector un0, un1;
        normalize_vector(un0, o0);
        normalize_vector(un1, o1);
        s.begin_polygon();
        s.emit_normal(un0);
        add_vector(p, from, o0);
        s.emit_vertex(p);
        s.emit_normal(un1);
        add_vector(p, from, o1);
        s.emit_vertex(p);
        add_vector(p, end, o1);
        s.emit_vertex(p);
        // The far edge runs back from o1 to o0, so the second vertex of it needs the first normal
        // again. Sharing normals between neighbouring sides makes the shaft look round.
        s.emit_normal(un0);
        add_vector(p, end, o0);
        s.emit_vertex(p);
        s.end_polygon();

        Vector b0, b1, e1, e2, normal;
        mult_vector(t, h, n0);
        add_vector(b0, base, t);
        mult_vector(t, h, n1);
        add_vector(b1, base, t);
        sub_vector(e1, b1, b0);
        sub_vector(e2, apex, b0);
        // One normal per face, so the head looks faceted. It points outwards because b0, b1, apex
        // run counter-clockwise seen from outside.
        cross_vector(normal, e1, e2);
        normalize_vector(normal, normal);
        s.begin_polygon();
        s.emit_normal(normal);
        s.emit_vertex(b0);
        s.emit_vertex(b1);
        s.emit_vertex(apex);
        s.end_polygon();
    }
}

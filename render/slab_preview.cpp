// The slab preview of the brush-map export and its neighbouring style hooks.
#include "render/slab_preview.h"

#include <GL/gl.h>
#include <cmath>

#include "knot/arena.h"
#include "knot/beads.h"
#include "render/materials.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

// Turns the edge between two linked beads into an oriented box and draws its four long sides in
// GL, leaving both ends open. The walk over the edges fills a fresh SlabFrame for each one and
// passes it straight to the face drawing, so nothing is cached. The aspect is read at each
// computation, so a change shows at the next drawing.
double qmap_slab_aspect = 0.125;
int qmap_slab_preview_mode = 0;

void qmap_slab_frame(int k, SlabFrame& f)
{
    const Vector& a = beads[k];
    const Vector& b = beads[next_bead[k]];
    double aspect = qmap_slab_aspect;
    // h and t satisfy h*h + t*t = cyl_rad squared, so the slab's corners lie on the cylinder of
    // that radius around the edge. With aspect 0.125 and radius 1, h is about 0.992 and t about
    // 0.124.
    f.h = params.cyl_rad / std::sqrt(aspect * aspect + 1);
    f.t = aspect * f.h;
    sub_vector(f.d, b, a);
    f.length = length_vector(f.d);
    normalize_vector(f.d, f.d);
    midpoint_vector(f.mid, a, b);
    const Vector z{0, 0, 1}, x{1, 0, 0};
    cross_vector(f.w, f.d, z);
    // An edge along z has no horizontal cross direction: take one across x.
    if (length_vector(f.w) < 1e-12)
        cross_vector(f.w, f.d, x);
    normalize_vector(f.w, f.w);
    cross_vector(f.c, f.d, f.w);
}

// One face centred at mid + offset n, half-extents a along e1 and b along e2,
// wound counter-clockwise seen from n's side.
static void slab_face(const SlabFrame& f, const Vector& n, double offset, const Vector& e1,
                      double a, const Vector& e2, double b)
{
    Vector centre, side, across, check;
    mult_vector(centre, offset, n);
    add_vector(centre, centre, f.mid);
    cross_vector(check, e1, e2);
    // Negating e2 reverses the corner order but covers the same rectangle. For minus_c, d x w is
    // c, so the dot product is -1 and the flip keeps that face counter-clockwise from outside.
    double turn = dot_vector(check, n) >= 0 ? 1 : -1;
    mult_vector(side, a, e1);
    mult_vector(across, turn * b, e2);
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glNormal3d(n.x, n.y, n.z);
    for (const auto& k : corners)
        glVertex3d(centre.x + k[0] * side.x + k[1] * across.x,
                   centre.y + k[0] * side.y + k[1] * across.y,
                   centre.z + k[0] * side.z + k[1] * across.z);
}

void qmap_draw_slab_faces(const SlabFrame& f)
{
    if (!graphics_up())
        return;
    Vector minus_c, minus_w;
    negate_vector(minus_c, f.c);
    negate_vector(minus_w, f.w);
    double half = f.length / 2;
    glBegin(GL_QUADS);
    slab_face(f, f.c, f.t, f.d, half, f.w, f.h);
    slab_face(f, minus_c, f.t, f.d, half, f.w, f.h);
    slab_face(f, f.w, f.h, f.c, f.t, f.d, half);
    slab_face(f, minus_w, f.h, f.c, f.t, f.d, half);
    glEnd();
}

static void preview_edge(int b, int)
{
    SlabFrame f;
    qmap_slab_frame(b, f);
    qmap_draw_slab_faces(f);
}

void qmap_draw_slab_preview()
{
    qmap_slab_preview_mode = 1;
    use_material(2);
    for_each_edge(preview_edge);
}

void qmap_edge_angle_overlay()
{
    use_material(2);
}

void draw_empty_style() {}

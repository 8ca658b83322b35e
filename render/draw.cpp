// The per-frame drawing of the link: tubes, cylinders, beads and the other
// styles of knot_drawing_mode, their primitives, the commands that set the
// styles and the per-component tube settings, and the redraw check.
#include "render/draw.h"
#include "render/slab_preview.h"
#include "render/wavefront.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>

#include "analysis/forces.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/display_options.h"
#include "render/fourd_draw.h"
#include "render/field_draw.h"
#include "render/frame_cache.h"
#include "render/gl_state.h"
#include "render/graph_draw.h"
#include "render/materials.h"
#include "render/shaders.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "render/utility_sphere.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Draws the link for one frame and holds the commands that choose how it looks. draw_knot is the
// entry: it brings the ring tables up to date, hands a graph to draw_graph, and otherwise builds
// tubes and cylinders between start_link_geometry and finish_link_geometry, or lets a kept copy be
// replayed. The overlays follow on each such frame, one per bit of knot_drawing_mode. Cylinder
// sides pass through the shared surface_quad and use the circle tables that check_section_counts
// has made, so without tables no sides come out. The commands write to params, to the components
// and to the module state below; most then raise params.dirty, and check_for_dirt raises it for
// watched values that changed by another route.
int per_component_sections = 0;
// Bounds on the components that draw_smooth_tubes draws; it cuts them to the components that
// exist, so the huge default end means all. Strip tubes, cylinders and overlays do not look at
// them.
int first_drawn_component = 0;
int last_drawn_component = 1000000000;
// Set while smooth tubes are swept: the component by draw_smooth_tube, the bead just before each
// corner. Strip tubes and cylinders leave both as the last sweep left them.
int current_component = 0;
int current_bead = 0;
// Rewritten for each component by sweep_component_tube: 360 for a closed one,
// special_options.ochmax for an open one.
double tube_hue_range = 360;
double frame_time = 0;
double last_tube_radius = 0.9;      // the default of cfat
double last_cylinder_radius = 0.06;  // the default of cthin
double nonprop_factors[3] = {1, 1, 1};

// Both start below the smallest counts allowed (2 and 1), so the first check_section_counts does
// not return early and the circle table gets made.
static int last_section_counts[2] = {-1, -1};


// ---- module state ----

namespace {

// Each size is a straight line in the tube radius. With the defaults and cyl-rad 0.5 the cone's
// base radius is 2 * 0.5 + 0.1 = 1.1, its height 4 * 0.5 + 0.2 = 2.2 and its shift -0.1, which
// moves it slightly backwards along the tube.
struct ArrowParameters {
    double b0, b1;  // cone base radius b1 cyl-rad + b0
    double h0, h1;  // cone height h1 cyl-rad + h0
    double o0, o1;  // shift along the tube o1 cyl-rad + o0
    int N;          // an arrow every N beads
    int slices, stacks;
    int cap;  // close the cone's base
};

}  // namespace

constexpr ArrowParameters default_arrows{
    .b0 = 0.1, .b1 = 2, .h0 = 0.2, .h1 = 4, .o0 = -0.1, .o1 = 0,
    .N = 30, .slices = 12, .stacks = 5, .cap = 0,
};
static ArrowParameters arrows = default_arrows;
// The sizes are baked into the display list when it is compiled, so a change to the arrow settings
// must raise arrow_list_stale; draw_direction_arrows then rebuilds under the same list number.
static GLuint arrow_list = 0;
static int arrow_list_stale = 1;

// A display list of a unit sphere, shared by all beads, anchors and clusters; draw_sphere moves
// and scales it for each use. The number is kept apart from the built flag so that a change of
// resolution recompiles into the same list.
static GLuint sphere_list = 0;
static bool sphere_list_built = false;
static int sphere_slices = 15;
static int sphere_stacks = 15;

// State of the `head` command, which draws just the beginning of each component. `tset` records a
// target number of beads, a period in seconds and the start time, and each `tdraw` turns the time
// elapsed into head_count.
static unsigned char head_on = 0;
static int head_count = 0;
static double head_target = 0;
static double head_period = 10.8;
static double head_start = 0;
static std::string head_command;

// ---- small geometry ----

static Vector unit_of(const Vector& v)
{
    Vector u = v;
    normalize_vector(u, u);  // a zero vector stays zero
    return u;
}

// u c + w s
static Vector combine(const Vector& u, double c, const Vector& w, double s)
{
    return Vector{u.x * c + w.x * s, u.y * c + w.y * s, u.z * c + w.z * s};
}

static Vector offset_point(const Vector& p, const Vector& d, double s)
{
    return Vector{p.x + d.x * s, p.y + d.y * s, p.z + d.z * s};
}

// The sides of a ring the circle tables are made for; 0 before they exist.
static int ring_sides()
{
    // Callers treat 0 as nothing to draw, which keeps them from reading the cosine and sine tables
    // before those exist.
    return tube_rings.cos_table ? tube_rings.nseg : 0;
}

// ---- cylinders ----

// The radius-long pair across the axis a-b; false when a and b coincide.
static bool cylinder_frame(const Vector& a, const Vector& b, double r, Vector& u, Vector& w)
{
    // Coinciding ends leave no axis to be perpendicular to, so the cylinder is dropped and not
    // drawn with made-up directions.
    if (equal_vector(a, b) || ring_sides() == 0)
        return false;
    Vector d;
    sub_vector(d, b, a);
    perpendicular_vector(u, d);
    // w is the product d x u in this order, so u, w and d are right-handed; the winding of the
    // quads in cylinder_side depends on it. Its length comes from d, hence both vectors are
    // brought to unit length before they are scaled to r.
    cross_vector(w, d, u);
    u = unit_of(u);
    w = unit_of(w);
    mult_vector(u, r, u);
    mult_vector(w, r, w);
    return true;
}

// Side i of the cylinder into surface_quad.
static void cylinder_side(const Vector& a, const Vector& b, const Vector& u, const Vector& w,
                          int i)
{
    const double* c = tube_rings.cos_table;
    const double* s = tube_rings.sin_table;
    // Side i spans the table angles i and i + 1. The last side reads entry nseg, so the tables
    // need one entry more than the ring has sides, and that entry has to repeat the first for the
    // cylinder to close.
    Vector A = combine(u, c[i], w, s[i]);
    Vector B = combine(u, c[i + 1], w, s[i + 1]);
    // w = d x u: A to B turns counter-clockwise about the axis, so the quad
    // a+A, a+B, b+B, b+A runs counter-clockwise seen from outside.
    SurfaceQuad& q = surface_quad;
    add_vector(q.c0, a, A);
    add_vector(q.c1, a, B);
    add_vector(q.c2, b, B);
    add_vector(q.c3, b, A);
    // Normals point straight out from the axis and belong to the corner's angle, not to the flat
    // side. Neighbouring sides therefore share a normal along their common edge and the shading
    // runs smoothly round the cylinder.
    q.nm0 = q.nm3 = unit_of(A);
    q.nm1 = q.nm2 = unit_of(B);
}

// Open at both ends: only the sides are emitted. It overwrites surface_quad, so a caller must not
// expect that buffer to survive the call.
void draw_cylinder(const Vector& a, const Vector& b, double r)
{
    Vector u, w;
    if (!cylinder_frame(a, b, r, u, w))
        return;
    for (int i = 0; i < ring_sides(); ++i) {
        cylinder_side(a, b, u, w, i);
        emit_surface_quad();
    }
}

void draw_wire_cylinder(const Vector& a, const Vector& b, double r)
{
    Vector u, w;
    // The outline goes straight to GL and not through emit_surface_quad, so a running display is
    // checked here, before any GL call.
    if (!graphics_up() || !cylinder_frame(a, b, r, u, w))
        return;
    const SurfaceQuad& q = surface_quad;
    for (int i = 0; i < ring_sides(); ++i) {
        cylinder_side(a, b, u, w, i);
        glBegin(GL_LINE_LOOP);
        glVertex3dv(&q.c0.x);
        glVertex3dv(&q.c1.x);
        glVertex3dv(&q.c2.x);
        glVertex3dv(&q.c3.x);
        glEnd();
    }
}

// The mitre plane at joint q between the edge from x and the edge to y: e1
// along the bisector of the bend, e2 across it, both in the plane.
static void mitre_frame(const Vector& x, const Vector& q, const Vector& y, Vector& e1, Vector& e2)
{
    // Both directions lead away from the joint, so their sum bisects the bend and their difference
    // is the plane's normal, along the direction of travel. For x = (-1,0,0), q at the origin and
    // y = (0,1,0), e1 is (-1,1,0)/sqrt 2, the normal (1,1,0)/sqrt 2 and e2 = (0,0,1).
    Vector t, v, m;
    sub_vector(t, y, q);
    sub_vector(v, x, q);
    t = unit_of(t);
    v = unit_of(v);
    add_vector(e1, v, t);
    sub_vector(m, t, v);
    e1 = unit_of(e1);
    m = unit_of(m);
    // A straight joint has no bisector (the plane is square to the edges),
    // a joint that folds back no plane normal: any vector in the plane will do.
    if (is_zero_vector(m))
        m = unit_of(e1);
    // On a straight run t and v cancel and e1 is zero, while m still points along the run. A
    // perpendicular of m then serves as e1, and the cut comes out square.
    if (is_zero_vector(e1))
        perpendicular_vector(e1, m);
    else if (is_zero_vector(m))
        perpendicular_vector(m, e1);
    e1 = unit_of(e1);
    cross_vector(e2, m, e1);
    e2 = unit_of(e2);
}

// The ring index whose mitre direction best follows u (the first maximum).
static int mitre_alignment(const Vector& e1, const Vector& e2, const Vector& u, int n)
{
    const double* c = tube_rings.cos_table;
    const double* s = tube_rings.sin_table;
    int best = 0;
    double best_dot = 0;
    for (int i = 0; i < n; ++i) {
        double d = dot_vector(combine(e1, c[i], e2, s[i]), u);
        // The first direction is taken whatever its sign, since its dot product may be negative
        // and lose to the starting 0. The strict comparison afterwards keeps the lower index on a
        // tie.
        if (i == 0 || d > best_dot) {
            best = i;
            best_dot = d;
        }
    }
    return best;
}

// The point along L from the joint that lies r out along the side normal N.
static Vector mitre_corner(const Vector& joint, const Vector& L, const Vector& N, double r)
{
    // Solves (s L) . N = r for s, so that the corner stands exactly r out as seen along the side's
    // normal, however slanted the cut is. With L at 45 degrees to N and r = 1, along is 0.707 and
    // the corner lies 1.414 from the joint.
    double along = dot_vector(N, L);
    if (std::fabs(along) < 1e-12)  // L square to N: only a degenerate joint
        return offset_point(joint, N, r);
    return offset_point(joint, L, r / along);
}

// Draws the edge from a to b with its ends cut along the mitre planes, so that consecutive edges
// meet without a gap or overlap. p and n, the points before a and after b, serve only to place
// those planes.
void draw_mitred_cylinder(const Vector& p, const Vector& a, const Vector& b, const Vector& n,
                          double r)
{
    int nseg = ring_sides();
    if (params.nsegments < 2 || nseg < 2)
        return;
    Vector axis, u, w;
    sub_vector(axis, b, a);
    axis = unit_of(axis);
    perpendicular_pair_vector(u, w, axis);
    Vector e1, e2, f1, f2;
    mitre_frame(p, a, b, e1, e2);
    mitre_frame(a, b, n, f1, f2);
    // The two mitre planes have unrelated starting directions. Finding the index nearest u in each
    // gives both ends a common zero, without which the sides would run twisted from one end to the
    // other.
    int oa = mitre_alignment(e1, e2, u, nseg);
    int ob = mitre_alignment(f1, f2, u, nseg);

    const double* c = tube_rings.cos_table;
    const double* s = tube_rings.sin_table;
    SurfaceQuad& q = surface_quad;
    for (int t = 0; t < nseg; ++t) {
        Vector N0 = combine(u, c[t + 1], w, s[t + 1]);
        Vector N1 = combine(u, c[t], w, s[t]);
        // Shifts side t into each plane's own numbering, wrapping round the ring. With 8 sides, ob
        // = 3 and t = 6, the corners at b use indices m = 9 % 8 = 1 and l = 10 % 8 = 2. l and j
        // belong to normal N0, m and k to N1.
        int l = (t + ob + 1) % nseg, m = (t + ob) % nseg;
        int k = (t + oa) % nseg, j = (t + oa + 1) % nseg;
        q.c0 = mitre_corner(b, combine(f1, c[l], f2, s[l]), N0, r);
        q.c1 = mitre_corner(b, combine(f1, c[m], f2, s[m]), N1, r);
        q.c2 = mitre_corner(a, combine(e1, c[k], e2, s[k]), N1, r);
        q.c3 = mitre_corner(a, combine(e1, c[j], e2, s[j]), N0, r);
        q.nm0 = q.nm3 = N0;
        q.nm1 = q.nm2 = N1;
        emit_surface_quad();
    }
}

// Finds the points that draw_mitred_cylinder needs beyond both ends of edge e. At a free end it
// continues the edge by its own length, which makes the joint straight and the cut square. For an
// open component e must not be the last bead, since no edge starts there.
void mitre_neighbours(const Component& k, int e, Vector& before, Vector& after)
{
    int next = next_bead[e];
    const Vector& a = beads[e];
    const Vector& b = beads[next];
    Vector d;
    sub_vector(d, b, a);
    if (!k.closed && e == k.first)
        sub_vector(before, a, d);
    else
        before = beads[prev_bead[e]];
    if (!k.closed && next == k.last)
        add_vector(after, b, d);
    else
        after = beads[next_bead[next]];
}

// ---- end caps ----

// The flat disc: a short run of rings up to the end bead, then a polygon
// through the ring at the bead, facing outward along the end edge.
static void draw_flat_end_cap(int end, const Vector& bead, const Vector& inner)
{
    // The number of steps the half edge from bead to midpoint is divided into, at least 2. With
    // ncurve 8 it is 4, so each step is an eighth of the end edge.
    int k = params.ncurve < 4 ? 2 : params.ncurve / 2;
    Vector middle, step;
    midpoint_vector(middle, bead, inner);
    Vector* kept = tube_rings.cap_rings[end];
    int nseg = ring_sides();
    if (!kept || nseg == 0)
        return;
    if (end == 0) {
        sub_vector(step, middle, bead);
        mult_vector(step, 1.0 / k, step);
        // The run starts one step outside the bead, passes the bead at j = 0, where the ring is
        // kept for the disc, and stops before the midpoint. With k = 4, j goes -1, 0, 1, 2, so the
        // last ring is half way to the midpoint.
        for (int j = -1; j <= k - 2; ++j) {
            sweep_tube_ring(offset_point(bead, step, j));
            if (j == 0)
                std::copy(tube_rings.prev_points, tube_rings.prev_points + nseg, kept);
        }
    } else {
        sub_vector(step, bead, middle);
        mult_vector(step, 1.0 / k, step);
        // At the far end the sweep travels outward, from one step past the midpoint to the bead
        // itself at j = k. The last ring swept is thus the one the disc is drawn through.
        for (int j = 1; j <= k; ++j)
            sweep_tube_ring(offset_point(middle, step, j));
        std::copy(tube_rings.prev_points, tube_rings.prev_points + nseg, kept);
    }
    if (nseg < 3)
        return;
    Vector outward;
    sub_vector(outward, bead, inner);
    outward = unit_of(outward);
    surface_callbacks.begin_polygon();
    surface_callbacks.emit_normal(outward);
    // The kept ring runs the same way round the direction of travel at both ends, but outward
    // points against the travel at the first bead. Reading the ring backwards there makes the disc
    // counter-clockwise seen from outside.
    for (int i = 0; i < nseg; ++i)
        surface_callbacks.emit_vertex(kept[end == 0 ? nseg - 1 - i : i]);
    surface_callbacks.end_polygon();
}

// Closes one end of an open component: end 0 is its first bead, any other value its last.
// params.drecaps picks a plain cylinder (1), a rounded corner (2) or a flat disc (3); other values
// leave the end as it is.
void draw_end_cap(int end, int c)
{
    const Component& k = comps[c];
    int b = end == 0 ? k.first : k.last;
    int inner = end == 0 ? next_bead[k.first] : prev_bead[k.last];
    const Vector& bead = beads[b];
    const Vector& neighbour = beads[inner];
    switch (params.drecaps) {
    case 1:
        draw_cylinder(bead, neighbour, params.cyl_rad);
        break;
    case 2: {
        // A corner whose outer neighbour lies a tenth of the end edge beyond the bead.
        Vector outer, edge;
        sub_vector(edge, bead, neighbour);
        outer = offset_point(bead, edge, 0.1);
        // add_rounded_corner takes the bead, its predecessor and its successor. The invented point
        // stands in for the missing one, before the bead at the start and after it at the end, so
        // the sweep keeps its direction.
        if (end == 0)
            add_rounded_corner(bead, outer, neighbour);
        else
            add_rounded_corner(bead, neighbour, outer);
        break;
    }
    case 3:
        draw_flat_end_cap(end, bead, neighbour);
        break;
    default:
        break;
    }
}

// ---- spheres ----

void draw_sphere(const Vector& centre, double r)
{
    if (!graphics_up())
        return;
    // Built at first use, when a display is known to be up. A new list number is asked for just
    // once; later rebuilds replace the contents under the old number.
    if (!sphere_list_built) {
        if (sphere_list == 0)
            sphere_list = glGenLists(1);
        glNewList(sphere_list, GL_COMPILE);
        glutSolidSphere(1.0, sphere_slices, sphere_stacks);
        glEndList();
        sphere_list_built = true;
    }
    glPushMatrix();
    glTranslated(centre.x, centre.y, centre.z);
    glScaled(r, r, r);
    glCallList(sphere_list);
    glPopMatrix();
}

void set_sphere_resolution(int slices, int stacks)
{
    // Out-of-range values are pulled in without a message: 100 slices and 3 stacks become 60 and
    // 6.
    sphere_slices = std::clamp(slices, 5, 60);
    sphere_stacks = std::clamp(stacks, 6, 60);
    sphere_list_built = false;  // rebuilt at its next use
}

// Marks the plain average of all bead positions, over all components together. With fewer than two
// beads nothing is drawn, which also keeps the division by nbeads away from zero.
void draw_centroid_sphere()
{
    if (!graphics_up() || nbeads < 2)
        return;
    Vector sum{0, 0, 0};
    for (int b = 0; b < nbeads; ++b)
        add_vector(sum, sum, beads[b]);
    mult_vector(sum, 1.0 / nbeads, sum);
    use_material(8);
    draw_sphere(sum, params.cluster_radius);
}

int drawn_head_count()
{
    // -1 stands for no limit, the same meaning a negative head_limit has in sweep_component_tube.
    return head_on ? head_count : -1;
}

void draw_component_beads(int c)
{
    if (!graphics_up())
        return;
    const Component& k = comps[c];
    // The extra bead is the far end of the last cylinder drawn. With first bead 0 and head_count
    // 5, draw_cylinders ends with the edge from bead 5 to bead 6, so beads 0 to 6 are shown here.
    int last = head_on ? std::min(k.last, k.first + head_count + 1) : k.last;
    use_material(1);
    for (int b = k.first; b <= last; ++b) {
        // The bead's index must reach the shader before its sphere is drawn, so it is set anew for
        // each bead.
        if (shader_program)
            glsl_bead_uniform(b);
        draw_sphere(beads[b], params.bead_radius);
    }
}

// ---- direction arrows ----

void reset_arrow_parameters()
{
    arrows = default_arrows;
    arrow_list_stale = 1;
}

// The arrow head: a cone along z, sized by the tube radius at build time.
static void build_arrow_list()
{
    if (arrow_list == 0)
        arrow_list = glGenLists(1);
    double r = params.cyl_rad;
    double base = arrows.b1 * r + arrows.b0;
    glNewList(arrow_list, GL_COMPILE);
    // The shift is compiled into the list and changes the current matrix, so whoever calls the
    // list must put glPushMatrix and glPopMatrix around it.
    glTranslated(0, 0, r * arrows.o1 + arrows.o0);
    glutSolidCone(base, arrows.h1 * r + arrows.h0, arrows.slices, arrows.stacks);
    if (arrows.cap) {
        glBegin(GL_POLYGON);
        glNormal3d(0, 0, -1);
        // Clockwise seen from the tip: counter-clockwise from below, where it faces.
        for (int i = 0; i < arrows.slices; ++i) {
            double angle = (90.0 - i * 360.0 / arrows.slices) * std::numbers::pi / 180.0;
            glVertex3d(base * std::cos(angle), base * std::sin(angle), 0);
        }
        glEnd();
    }
    glEndList();
    arrow_list_stale = 0;
}

static void draw_direction_arrows(int c)
{
    if (!graphics_up())
        return;
    if (arrow_list_stale)
        build_arrow_list();
    const Component& k = comps[c];
    // Counts down from the last bead, so that bead is considered first and any uneven gap falls at
    // the start. For beads 0 to 99 and N = 30 the arrows stand at 99, 69, 39 and 9. The step is
    // held at 1 or more, as a step of 0 would loop for ever.
    for (int h = k.last; h >= k.first; h -= std::max(arrows.N, 1)) {
        const Vector* from = &beads[prev_bead[h]];
        const Vector* to = &beads[next_bead[h]];
        // The direction normally comes from the neighbours on both sides. A free end has just one,
        // so the bead itself replaces the other and the arrow follows the end edge.
        if (!k.closed && h == k.first)
            from = &beads[h];
        if (!k.closed && h == k.last)
            to = &beads[h];
        Vector d;
        sub_vector(d, *to, *from);
        d = unit_of(d);
        // When the two points coincide there is no direction to build axes from, so this arrow is
        // left out.
        if (is_zero_vector(d))
            continue;
        Vector p, q;
        perpendicular_pair_vector(p, q, d);
        Matrix4 axes;
        from_axes_matrix4(axes, p, q);  // columns p, q and p x q = d
        glPushMatrix();
        glTranslated(beads[h].x, beads[h].y, beads[h].z);
        glMultMatrixd(axes.m);
        glCallList(arrow_list);
        glPopMatrix();
    }
}

// ---- the tube branches ----

static void set_tube_material(const Component& k, const char* name)
{
    // Mode 1 uses the standard tube material, modes 2 and 4 the component's own colour. In any
    // other mode nothing is set here and the material already in force carries on.
    if (params.scmode == 1)
        use_material(0);
    else if (params.scmode == 2 || params.scmode == 4)
        set_material_rgb(name, 4, k.colour[0], k.colour[1], k.colour[2]);
}

// The automatic recolouring: hue colours while tubes and cylinders take them.
static bool automatic_colouring()
{
    int m = knot_drawing_mode;
    // Lines and coloured cylinders read the same component colours as the tubes. While either is
    // shown, the colours are recomputed only if ccmode also asks for automatic ones; draw_lines,
    // which runs with DRAW_LINES set, therefore depends on ccmode being 2.
    return params.scmode == 2 && (params.ccmode == 2 || (m & (DRAW_CYLINDERS | DRAW_LINES)) == 0);
}

// Sets the steps for hue and texture so that a whole component makes one turn. 20 beads with
// ncurve 8 give n = 160 and a hue step of 2 pi / 160. It divides by params.ncurve and
// params.nsegments, so check_section_counts must have run with this component's counts first.
void start_component_tube(int c)
{
    const Component& k = comps[c];
    int n = (k.last - k.first + 1) * params.ncurve;
    params.HVC = 2 * std::numbers::pi / n;
    params.HVB = 0;
    texture_u_step = k.u_repeat / params.nsegments;
    texture_v_step = k.v_repeat / n;
    if (params.itw)
        params.twist = k.twist;
    set_new_tube_flag(1);
    params.par_Npoly = 0;
    set_tube_material(k, "smoothtubes");
}

// Sweeps the rounded corners of one component in bead order. A closed component has a corner at
// every bead; an open one has corners at its inner beads, with the end caps before and after them.
// A negative head_limit means no limit.
void sweep_component_tube(int c, int head_limit)
{
    const Component& k = comps[c];
    int first, last;
    if (k.closed) {
        first = k.first;
        last = k.last;
        tube_hue_range = 360;
    } else {
        first = next_bead[k.first];
        last = prev_bead[k.last];
        draw_end_cap(0, c);
        tube_hue_range = special_options.ochmax;
    }
    // The limit counts from the component's first bead: with first bead 20 and a limit of 5, the
    // last corner is at bead 25.
    if (head_limit >= 0)
        last = std::min(last, k.first + head_limit);
    for (int h = first; h <= last; ++h) {
        current_bead = h;
        add_rounded_corner(beads[h], beads[prev_bead[h]], beads[next_bead[h]]);
    }
    // A closed tube is joined to its beginning only if the sweep reached the last bead. One cut
    // short by the head limit stays open.
    if (!k.closed)
        draw_end_cap(1, c);
    else if (last == k.last)
        close_tube();
}

static void draw_smooth_tube(int c)
{
    current_component = c;
    const Component& k = comps[c];
    // The sweep reads its counts from params, so the component's own are put there and checked,
    // which remakes the circle table when they differ from the last ones. This has to come before
    // start_component_tube, whose steps are computed from them.
    if (per_component_sections) {
        params.nsegments = k.nseg;
        params.ncurve = k.ncur;
        check_section_counts();
    }
    if (k.last <= k.first)  // a lone bead has no tube
        return;
    start_component_tube(c);
    // The sweep takes its radius from params.cyl_rad, so the component's own is written there and
    // stays after the call. draw_cylinders, by contrast, passes the radius as an argument.
    if (multi_valued_cylinders)
        params.cyl_rad = k.radius;
    sweep_component_tube(c, head_on ? head_count : -1);
    if (knot_drawing_mode & DRAW_DIRECTION_ARROWS)
        draw_direction_arrows(c);
}

static void draw_smooth_tubes()
{
    if (automatic_colouring())
        colour_components(0);
    // With three components the default bounds 0 and 1000000000 become 0 and 2. Bounds that end up
    // crossed draw nothing.
    int from = std::max(first_drawn_component, 0);
    int to = std::min(last_drawn_component, ncomps - 1);
    for (int c = from; c <= to; ++c)
        draw_smooth_tube(c);
    last_tube_radius = params.cyl_rad;
}

static void draw_strip_tubes()
{
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last <= k.first)
            continue;
        params.par_Npoly = 0;
        set_tube_material(k, "smoo");
        start_strip_tube((k.last - k.first + 1) * params.ncurve);
        int b = k.first;
        // Goes three corners beyond one full round, following next_bead past the start, so that
        // the strip overlaps its own beginning. A closed component with beads 0 to 9 gets 13
        // corners, the last three at beads 0, 1 and 2.
        for (int i = 0; i < k.last - k.first + 4; ++i) {
            add_rounded_strip_corner(beads[b], beads[prev_bead[b]], beads[next_bead[b]]);
            b = next_bead[b];
        }
    }
}

// ---- cylinders ----

static void draw_cylinders()
{
    if (graphics_up() && params.ccmode == 1)
        use_material(7);
    if (params.ccmode == 2)
        colour_components(1);
    // This function serves both cylinder bits, and the plain one wins: ends are mitred only when
    // DRAW_CYLINDERS is off.
    bool mitred = !(knot_drawing_mode & DRAW_CYLINDERS);
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (params.ccmode == 2 || params.ccmode == 4)
            set_material_rgb("cyl", 4, k.colour[0], k.colour[1], k.colour[2]);
        if (k.last <= k.first)
            continue;
        // Edges are named by the bead they start at. In a closed component the last bead starts
        // the edge back to the first; in an open one the last edge starts one bead earlier.
        int last = k.closed ? k.last : prev_bead[k.last];
        if (head_on)
            last = std::min(last, k.first + head_count);
        double r = multi_valued_cylinders ? k.radius : params.cyl_rad;
        for (int e = k.first; e <= last; ++e) {
            int next = next_bead[e];
            if (mitred) {
                Vector before, after;
                mitre_neighbours(k, e, before, after);
                draw_mitred_cylinder(before, beads[e], beads[next], after, r);
            } else {
                draw_cylinder(beads[e], beads[next], r);
            }
        }
    }
    last_cylinder_radius = params.cyl_rad;
}

static void draw_bead_chain()
{
    if (graphics_up())
        use_material(0);
    // The last bead in the array starts no cylinder, so a single closed component appears as an
    // open chain, without its closing edge.
    for (int i = 0; i + 1 < nbeads; ++i)
        draw_cylinder(beads[i], beads[next_bead[i]], params.cyl_rad);
}

// ---- overlays ----

static void draw_bead_spheres()
{
    if (!graphics_up())
        return;
    use_material(1);
    // Remembers which material is in force so that it is changed only when a bead lies on the
    // other side of the sphere from the one before. The starting 0 must agree with the
    // use_material(1) just above.
    int inside = 0;  // the material in use is the plain one
    for (int b = 0; b < nbeads; ++b) {
        // With hbeads, beads inside the utility sphere are highlighted.
        if (params.hbeads) {
            int now = inside_utility_sphere(beads[b]) ? 1 : 0;
            if (now != inside)
                use_material(now ? 4 : 1);
            inside = now;
        }
        draw_sphere(beads[b], params.bead_radius);
    }
}

static void draw_points()
{
    if (!graphics_up())
        return;
    // Points are unlit so that they show the packed colour as it is. The saved groups cover the
    // lighting switch and the current colour, and both return to their former values at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    set_gl_colour_packed(special_options.colp);
    glBegin(GL_POINTS);
    for (int b = 0; b < nbeads; ++b)
        glVertex3dv(&beads[b].x);
    glEnd();
    glPopAttrib();
}

static void draw_cluster_spheres()
{
    // With no clusters the marks left in the array are stale.
    if (!bead_clusters || nclusters <= 0)
        return;
    use_material(8);
    for (int b = 0; b < nbeads; ++b)
        if (bead_clusters[b] > 0)
            draw_sphere(beads[b], params.cluster_radius);
}

// A sphere at every anchor and a line from each bead to its anchor.
static void draw_anchors()
{
    if (!params.anchor)
        return;
    // The anchor array is read right below, so this call has to come before the loop.
    init_anchors();
    use_material(4);
    for (int b = 0; b < nbeads; ++b)
        draw_sphere(anchors[b], params.bead_radius);
    // A line has no surface and so no normal of its own. The view's z axis is used, which lights
    // the lines as though they faced the viewer.
    surface_callbacks.emit_normal(Vector{view_matrix[2], view_matrix[6], view_matrix[10]});
    double red, green, blue;
    hue_colour_mapping(0, 0.6, 1, &red, &green, &blue);
    if (graphics_up())
        glColor4d(red, green, blue, 1);
    for (int b = 0; b < nbeads; ++b) {
        surface_callbacks.begin_line_strip();
        surface_callbacks.emit_vertex(beads[b]);
        surface_callbacks.emit_vertex(anchors[b]);
        surface_callbacks.end_line_strip();
    }
}

static void draw_lines()
{
    if (automatic_colouring())
        colour_components(0);
    if (!graphics_up())
        return;
    glDisable(GL_LIGHTING);
    // The width follows params.scale, so lines thicken with the zoom as the solid styles do.
    glLineWidth((float)(base_line_width * line_width_factor * params.scale));
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        glColor3dv(k.colour);
        glBegin(k.closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (int b = k.first; b <= k.last; ++b)
            glVertex3dv(&beads[b].x);
        glEnd();
    }
    // Lighting is switched on whatever it was before, unlike in draw_points, which restores the
    // saved state.
    glEnable(GL_LIGHTING);
}

// ---- faces ----

constexpr int FACE_POOL_SIZE = 1024;
// Storage for the vertices the tessellator makes where contours cross. GLU keeps the pointers
// until the polygon is finished, so they need a place that outlives the callback. draw_faces
// starts again at slot 0 for each polygon.
static double face_pool[FACE_POOL_SIZE][3];
static int face_pool_index;
static GLUtesselator* face_tessellator;

static void face_combine(GLdouble coords[3], void* [4], GLfloat [4], void** out)
{
    double* v = face_pool[face_pool_index];
    v[0] = coords[0];
    v[1] = coords[1];
    v[2] = coords[2];
    // The index stops at 1022, so the array is not overrun. Crossings beyond that share slot 1022,
    // and each one overwrites the position stored by the one before.
    if (face_pool_index < FACE_POOL_SIZE - 2)
        face_pool_index++;
    *out = v;
}

static void face_vertex(void* data)
{
    // The pointer is the one given to gluTessVertex or returned by face_combine. Both lead to
    // three doubles in a row, which requires x, y and z to lie side by side in Vector.
    glVertex3dv(static_cast<const GLdouble*>(data));
}

static void face_begin(GLenum type)
{
    glBegin(type);
}

static void face_end()
{
    glEnd();
}

// Makes the tessellator and its callbacks once and keeps them for later frames. False means GLU
// gave no object; the faces are then skipped and the next call tries again.
static bool make_face_tessellator()
{
    if (face_tessellator)
        return true;
    face_tessellator = gluNewTess();
    if (!face_tessellator)
        return false;
    using Callback = void (*)();
    gluTessCallback(face_tessellator, GLU_TESS_VERTEX, reinterpret_cast<Callback>(face_vertex));
    gluTessCallback(face_tessellator, GLU_TESS_BEGIN, reinterpret_cast<Callback>(face_begin));
    gluTessCallback(face_tessellator, GLU_TESS_END, reinterpret_cast<Callback>(face_end));
    gluTessCallback(face_tessellator, GLU_TESS_COMBINE, reinterpret_cast<Callback>(face_combine));
    // With the odd rule a region is filled when the contours wind round it an odd number of times.
    // Where two simple loops overlap, the common part is left empty.
    gluTessProperty(face_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    return true;
}

// The closed components, flattened onto the screen plane through the
// origin, as one polygon of one contour each.
static void draw_faces()
{
    if (automatic_colouring())
        colour_components(0);
    if (!graphics_up() || !make_face_tessellator())
        return;
    Vector n{view_matrix[2], view_matrix[6], view_matrix[10]};
    glDisable(GL_LIGHTING);
    glNormal3dv(&n.x);
    // Triangles counter-clockwise about n face the viewer, however the
    // contours run on the screen.
    gluTessNormal(face_tessellator, n.x, n.y, n.z);
    face_pool_index = 0;
    gluTessBeginPolygon(face_tessellator, nullptr);
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // An open component bounds no area, so it adds no contour.
        if (!k.closed)
            continue;
        glColor3dv(k.colour);
        gluTessBeginContour(face_tessellator);
        for (int b = k.first; b <= k.last; ++b) {
            // The flattened points go into scratch_beads, one slot per bead, because GLU holds
            // pointers to them until gluTessEndPolygon. A local variable would be gone by then,
            // and nothing else may write to that array in between.
            Vector& flat = scratch_beads[b];
            // Takes away the part of the position along n. With n = (0,0,1) the bead (1,2,5)
            // becomes (1,2,0).
            flat = offset_point(beads[b], n, -dot_vector(beads[b], n));
            gluTessVertex(face_tessellator, &flat.x, &flat.x);
        }
        gluTessEndContour(face_tessellator);
    }
    gluTessEndPolygon(face_tessellator);
    glEnable(GL_LIGHTING);
}

static void draw_end_spheres()
{
    use_material(8);
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.closed || k.last < k.first)
            continue;
        draw_sphere(beads[k.first], params.cluster_radius);
        // A component of one bead has both ends in the same place and gets one sphere.
        if (k.last != k.first)
            draw_sphere(beads[k.last], params.cluster_radius);
    }
}

static void draw_velocity_spheres()
{
    use_material(1);
    for (int b = 0; b < nbeads; ++b) {
        Vector at;
        // The spheres stand in velocity space: each lies at par0 times the bead's velocity,
        // measured from the origin and not from the bead.
        mult_vector(at, params.par0, velocities[b]);
        draw_sphere(at, params.bead_radius);
    }
}

static void draw_force_arrows()
{
    use_material(2);
    for (int b = 0; b < nbeads; ++b)
        draw_arrow(beads[b], accelerations[b], params.nsegments, params.fscale, 7, 22, 42, 12);
}

// May stay null; draw_overlays tests it before the call, so the triads bit alone draws nothing.
void (*triads_draw_hook)() = nullptr;

// The overlays in their drawing order.
static void draw_overlays()
{
    int m = knot_drawing_mode;
    if (m & DRAW_BEAD_SPHERES)
        draw_bead_spheres();
    if (m & (DRAW_BEADS | DRAW_LARGE_BEADS))
        for (int c = 0; c < ncomps; ++c)
            draw_component_beads(c);
    if (m & DRAW_POINTS)
        draw_points();
    if (m & DRAW_CLUSTERS)
        draw_cluster_spheres();
    if (m & DRAW_ANCHORS)
        draw_anchors();
    if (m & DRAW_LINES)
        draw_lines();
    if (m & DRAW_FACES)
        draw_faces();
    if (m & DRAW_FIELD_LINES)
        field_draw();
    if (m & DRAW_WAVE_FRONTS)
        draw_wavefronts();
    if (m & DRAW_END_SPHERES)
        draw_end_spheres();
    if (m & DRAW_EMPTY_STYLE)
        draw_empty_style();
    if (m & DRAW_SLAB_PREVIEW)
        qmap_draw_slab_preview();
    if (m & DRAW_EDGE_ANGLES)
        qmap_edge_angle_overlay();
    if (m & DRAW_TRIADS) {
        use_material(2);
        if (triads_draw_hook)
            triads_draw_hook();
    }
    if (m & (DRAW_VELOCITIES | DRAW_VELOCITIES_2))
        draw_velocity_spheres();
    if (m & DRAW_FORCE_ARROWS)
        draw_force_arrows();
}

void draw_knot()
{
    graphics_panic_in_frame = 0;
    frame_time = timer_elapsed_time();
    // With per-component counts this check is left to draw_smooth_tube, which makes it for each
    // component after loading that component's numbers.
    if (!per_component_sections)
        check_section_counts();
    // A spun surface or suspension stays on view when the knot is gone.
    if (nbeads == 0 && four_d_kind == 0)
        return;
    params.npoly = 0;
    // Asked once and remembered, so that end_knot_texturing is called exactly when
    // begin_knot_texturing was, on both ways out below.
    bool textured = knot_texturing();
    if (textured)
        begin_knot_texturing();
    // Without rings (graph mode, or its arrays after HVA was cleared) the
    // beads are a graph's vertices.
    if (graph_mode || !next_bead || !prev_bead) {
        draw_graph();
        if (textured)
            end_knot_texturing();  // what is drawn after the graph stays untextured
        return;
    }

    int m = knot_drawing_mode;
    // Outside the kept geometry: the 4D view changes without the link changing.
    if (!(m & (DRAW_SMOOTH_TUBES | DRAW_STRIP_TUBES)) && (m & DRAW_FOUR_D))
        draw_4d_scene();
    // A replayed copy already contains the tubes and cylinders, so both building and finishing are
    // skipped. In a fresh build, everything between this call and finish_link_geometry belongs to
    // the kept copy.
    if (start_link_geometry() != LINK_GEOMETRY_REPLAYED) {
        if (m & DRAW_SMOOTH_TUBES)
            draw_smooth_tubes();
        else if (m & DRAW_STRIP_TUBES)
            draw_strip_tubes();

        if (m & (DRAW_CYLINDERS | DRAW_MITRED_CYLINDERS))
            draw_cylinders();
        else if (m & DRAW_BEAD_CHAIN)
            draw_bead_chain();
        finish_link_geometry();
    }

    // Drawn outside the kept geometry, so the overlays follow the current beads and settings even
    // when the tubes were replayed.
    draw_overlays();
    if (textured)
        end_knot_texturing();
    params.locdirty = 0;
    params.dirty = 0;
}

// ---- section counts and the redraw check ----

void check_section_counts()
{
    // Called on every frame, and for each component when the counts differ between them, so it
    // returns at once while both counts are those of the last table.
    if (params.nsegments == last_section_counts[0] && params.ncurve == last_section_counts[1])
        return;
    int max_ncur = std::max(tube_rings.max_ncur, 1);
    if (params.ncurve > max_ncur) {
        // Reported before the clamp, so that the message shows the number asked for. With a
        // maximum of 32, ncurve 50 gives this error and becomes 32; too small an ncurve or an
        // nsegments out of range is corrected silently.
        print_error("Absurdly large value (%d) of ncur found, setting ncur to %d.", params.ncurve,
                    max_ncur);
        print_message("use the command `3dop maxncur %d' to increase the maximum\n", params.ncurve);
    }
    params.ncurve = std::clamp(params.ncurve, 1, max_ncur);
    params.nsegments = std::clamp(params.nsegments, 2, std::max(tube_rings.max_nseg, 2));
    // The corrected counts are remembered. They were also written back to params, so the next call
    // finds them equal and does not remake the table or repeat the message.
    last_section_counts[0] = params.nsegments;
    last_section_counts[1] = params.ncurve;
    make_tube_circle_table();
}

namespace {

// One value the redraw check watches, and whether it counts now.
struct WatchedValue {
    double value;
    bool watched;
};

}  // namespace

constexpr int WATCHED_COUNT = 30;
// All zero at the start, so the first check finds dirt as soon as one watched value is not zero.
static double dirt_copies[WATCHED_COUNT];

// Compares the present settings with those copied at the last change found, and raises
// params.dirty if a watched one differs. It does not lower the flag; draw_knot does that after
// drawing.
void check_for_dirt()
{
    const NamedParams& p = params;
    int m = knot_drawing_mode;
    // In the order of the comparison. The specials' mode and the flash point
    // join once their modules exist.
    // trz is watched too: a script that only moves the camera along its axis
    // must see the moved view in its next picture.
    const WatchedValue now[] = {
        {p.trx, true},
        {p.try_, true},
        {p.trz, true},
        {p.scale, true},
        {(double)p.background, true},
        {p.twist, true},
        {p.hstart, true},
        {p.hincr, true},
        {(double)p.p4dsm, true},
        {p.saturation, true},
        {p.value, true},
        {(double)p.grmode, true},
        {(double)p.vcn, true},
        {p.vcphi, true},
        {(double)p.scmode, true},
        {p.cluster_radius, true},
        {p.vcA, true},
        {(double)knot_drawing_mode, true},
        {(double)p.nsegments, true},
        {p.cyl_rad, true},
        {(double)p.grmajor, true},
        {(double)p.grminor, true},
        {p.grsize, true},
        {p.broff, broken_drawing != 0},
        {(double)p.ncurve, (m & DRAW_SMOOTH_TUBES) != 0},
        {p.fscale, (m & DRAW_FORCE_ARROWS) != 0},
        {p.ascale, (m & DRAW_FORCE_ARROWS) != 0},
        {p.bead_radius, (m & (DRAW_BEADS | DRAW_LARGE_BEADS)) != 0},
        {(double)four_d_flags, true},
        {(double)four_d_projection_mode[0], true},
    };
    // A value added to the list without raising the count would have no copy to be compared with,
    // so a mismatch stops the build.
    static_assert(std::size(now) == WATCHED_COUNT);
    bool found = false;
    for (int i = 0; i < WATCHED_COUNT && !found; ++i)
        found = now[i].watched && now[i].value != dirt_copies[i];
    if (!found)
        return;
    params.dirty = 1;
    if (params.Debug > 3)
        print_message_text("check_for_dirt () finds dirt.\n");
    // Unwatched values are copied as well. One that depends on a mode bit may have an old copy
    // when the bit comes on, but the change of knot_drawing_mode is itself watched and brings all
    // copies up to date.
    for (int i = 0; i < WATCHED_COUNT; ++i)
        dirt_copies[i] = now[i].value;
}

// ---- start-up and reset ----

void set_nonprop_factors(double x, double y, double z)
{
    nonprop_factors[0] = x;
    nonprop_factors[1] = y;
    nonprop_factors[2] = z;
}

// Only the switches are cleared. The radii and section counts stored in the components stay and
// count again once a command turns the switches back on.
void clear_per_component_drawing()
{
    per_component_sections = 0;
    multi_valued_cylinders = 0;
}

// ---- commands ----

// Index of the first keyword that word abbreviates, in list order; -1 if none.
template <size_t N>
static int keyword_index(const char* word, const char* const (&keywords)[N])
{
    // The first match wins, so the order of a list decides what a short word means: in the list of
    // `arrows`, an s that fits both slices and stacks gives slices.
    for (size_t k = 0; k < N; ++k)
        if (is_abbrev(word, keywords[k]))
            return (int)k;
    return -1;
}

// The value of argument i (from 1), 0 when it was not given.
static double argument_value(const CommandWords& w, int i)
{
    // The numeric arrays start at argument 1, while in words the first argument is words[1]; hence
    // the index is one lower here.
    return i <= w.count ? w.doubles[i - 1] : 0.0;
}

static int argument_int(const CommandWords& w, int i)
{
    return i <= w.count ? w.ints[i - 1] : 0;
}

namespace {

struct ModeLetter {
    char letter;
    int bit;
};

// The letters of `mode`; "h" is read apart, since it also changes how the
// letters after it count.
constexpr ModeLetter mode_letters[] = {
    {'s', DRAW_SMOOTH_TUBES},  {'c', DRAW_CYLINDERS},    {'V', DRAW_MITRED_CYLINDERS},
    {'l', DRAW_LINES},         {'b', DRAW_BEADS},        {'B', DRAW_LARGE_BEADS},
    {'p', DRAW_POINTS},        {'f', DRAW_FORCE_ARROWS}, {'t', DRAW_BEAD_CHAIN},
    {'h', DRAW_FOUR_D},        {'C', DRAW_CLUSTERS},     {'a', DRAW_ANCHORS},
    {'L', DRAW_EMPTY_STYLE},   {'q', DRAW_SLAB_PREVIEW}, {'E', DRAW_FACES},
    {'A', DRAW_DIRECTION_ARROWS}, {'F', DRAW_FIELD_LINES}, {'w', DRAW_WAVE_FRONTS},
    {'k', DRAW_END_SPHERES},   {'T', DRAW_TRIADS},       {'O', DRAW_BEAD_SPHERES},
    {'u', DRAW_EDGE_ANGLES},
};

}  // namespace

// The bit of a mode letter; -1 for a character that is none.
static int mode_letter_bit(char letter)
{
    for (const ModeLetter& l : mode_letters)
        if (l.letter == letter)
            return l.bit;
    return -1;
}

static void print_drawing_mode()
{
    std::string text = "mode ";
    // Only these six letters are reported; the bits of the other styles may be set without showing
    // in the text.
    for (char letter : {'s', 'c', 'b', 'B', 'p', 'l'})
        if (knot_drawing_mode & mode_letter_bit(letter))
            text += letter;
    text += '\n';
    print_message_text(text.c_str());
}

// The first letter replaces the mode, later ones add to it; "+" makes the
// first one add too, "~" makes every later letter toggle.
static void read_mode_letters(const char* letters)
{
    // With "sb", s replaces the mode and b is added; "+b" adds b to the present mode; "~b" flips b
    // and leaves the rest.
    bool first = true, add = false, toggle = false;
    for (const char* l = letters; *l; ++l) {
        char ch = *l;
        int bit = mode_letter_bit(ch);
        if (toggle) {
            // While toggling, a character that is no mode letter is passed over without a message.
            if (bit > 0)
                knot_drawing_mode ^= bit;
        } else if (ch == '~')
            toggle = true;
        else if (ch == '+') {
            // A plus sign counts only before the first letter; later ones change nothing, as later
            // letters add anyway.
            if (first)
                add = true;
        } else if (ch == 'h') {
            // Replaces the mode even after other letters or a plus sign. "sh" leaves the 4D bit
            // alone, while "hs" gives both, since s then counts as a later letter.
            knot_drawing_mode = DRAW_FOUR_D;
            first = false;
        } else {
            if (bit < 0) {
                // A dash or an unknown character contributes no bits. In first place it still
                // replaces the mode, so "mode -" turns every style off.
                bit = 0;
                if (ch != '-')
                    print_error("!Unrecognized option %c", ch);
            }
            if (first && !add)
                knot_drawing_mode = bit;
            else
                knot_drawing_mode |= bit;
            first = false;
        }
        if (params.Debug)
            print_message("mode = %d.\n", knot_drawing_mode);
    }
}

static void set_global_mode(CommandWords& w)
{
    const char* what = w.words[1];
    if (params.Debug) {
        print_message("---> value = %d, what = %s, type = %d, npar = %d\n", w.ints[0], what,
                      w.kinds[0], w.count);
        print_message("strlen (what) = %d.\n", (int)strlen(what));
    }
    if (w.count == 0 || (what[0] == '?' && what[1] == '\0')) {
        print_drawing_mode();
        return;
    }
    bool number = (w.kinds[0] & (WORD_REAL | WORD_INTEGER)) != 0;
    // Words such as "+s" or "~b" do not begin with a letter but are no numbers either, so they are
    // read as letters too. A whole number sets the bits directly.
    if (isalpha((unsigned char)what[0]) || !number)
        read_mode_letters(what);
    else if (w.kinds[0] & WORD_INTEGER)
        knot_drawing_mode = w.ints[0];
    params.dirty = 1;
    if (params.Debug)
        print_message("knot_drawing_mode set to %d\n", knot_drawing_mode);
}

// mode [LETTERS | NUMBER | ?]
// mode LETTERS all|N
// mode LETTERS A B
void cmd_mode(CommandWords& w)
{
    if (w.count <= 1) {
        set_global_mode(w);
        return;
    }
    if (w.count > 3) {
        print_error("!Improper usage of command!");
        return;
    }
    int first, last;
    if (w.count == 2 && is_abbrev(w.words[2], "all")) {
        first = 0;
        last = ncomps - 1;
    } else {
        // ints[1] belongs to the second argument, the first component number. The two numbers may
        // come in either order.
        first = w.ints[1];
        last = w.count == 3 ? w.ints[2] : first;
        if (first > last)
            std::swap(first, last);
    }
    // Also catches `all` when there are no components, since last is then -1.
    if (first < 0 || last > ncomps - 1 || first > last) {
        print_error("!Improper component numbers!");
        return;
    }
    print_message("%d %d\n", first, last);
    // At most seven letters are stored for each component, and longer words are cut. The letters
    // are not checked at this point.
    for (int c = first; c <= last; ++c)
        snprintf(comps[c].mode, sizeof comps[c].mode, "%.7s", w.words[1]);
    // The per-component letters are drawn by the display mode "new".
    set_display_function_mode(DISPLAY_TROUGH);
    params.dirty = 1;
}

// mcyl off|on
// mcyl all|N|last R
// mcyl A B R
void cmd_mcyl(CommandWords& w)
{
    static bool radii_set = false;
    if (!radii_set) {
        radii_set = true;
        // Done once, at the first use of the command, and for the spare slots as well, so that
        // components added later have a radius before one is set for them.
        for (int c = 0; c < maxcomps + COMPONENT_SLACK && comps; ++c)
            comps[c].radius = params.cfat;
    }
    const char* word = w.words[1];
    int n = is_abbrev(word, "last") ? ncomps - 1 : w.ints[0];
    static constexpr const char* switches[] = {"off", "on"};
    switch (w.count >= 1 ? keyword_index(word, switches) : -1) {
    case 0:
        multi_valued_cylinders = 0;
        print_message_text("Multi-valued cylinders disabled.\n");
        params.dirty = 1;
        return;
    case 1:
        multi_valued_cylinders = 1;
        print_message_text("Multi-valued cylinders enabled.\n");
        params.dirty = 1;
        return;
    }
    int first, last;
    double r;
    if (w.count == 2 && is_abbrev(word, "all")) {
        first = 0;
        last = ncomps - 1;
        r = w.doubles[1];
    } else if (w.count == 2) {
        first = last = n;
        r = w.doubles[1];
    } else if (w.count == 3) {
        // Either order of the two numbers works, and the range is cut to the components that
        // exist. With four components, `mcyl last 0 0.2` has n = 3 and sets components 0 to 3.
        first = std::max(std::min(n, w.ints[1]), 0);
        last = std::min(std::max(n, w.ints[1]), ncomps - 1);
        r = w.doubles[2];
    } else {
        print_error("!Needs another parameter.");
        return;
    }
    // A radius of 0 is refused, and so is a range that is empty after the cut.
    if (first > last || r == 0) {
        print_error("!Bad value for parameter.");
        return;
    }
    multi_valued_cylinders = 1;
    if (params.verbose)
        print_message("Setting cyl-rad of components #%d to #%d to %f.\n", first, last, r);
    // For a single number out of range the loop is empty: component 9 of three gives 9 to 2, so no
    // radius is written.
    for (int c = std::max(first, 0); c <= std::min(last, ncomps - 1); ++c)
        comps[c].radius = r;
    params.dirty = 1;
}

// cyl-rad R ...: component i gets the (i mod count)-th radius.
void cmd_cyl_rad(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!needs at least one parameter");
        return;
    }
    multi_valued_cylinders = 1;
    // The radii are reused in turn: with two radii and five components, components 0, 2 and 4 take
    // the first, 1 and 3 the second.
    for (int c = 0; c < ncomps; ++c)
        comps[c].radius = w.doubles[c % w.count];
}

// ncur N ..., nseg N ...: the section counts of the components, cyclically.
static void set_component_sections(CommandWords& w, bool curve)
{
    if (w.count < 1) {
        print_error("!needs at least one parameter");
        return;
    }
    for (int c = 0; c < ncomps; ++c) {
        int n = w.ints[c % w.count];
        // Clamped to the limits check_section_counts uses, so the stored counts pass there without
        // an error message.
        if (curve)
            comps[c].ncur = std::clamp(n, 1, std::max(tube_rings.max_ncur, 1));
        else
            comps[c].nseg = std::clamp(n, 2, std::max(tube_rings.max_nseg, 2));
    }
    // From now on both counts are taken from the components, including the one this command did
    // not set.
    per_component_sections = 1;
    params.dirty = 1;
}

void cmd_ncur(CommandWords& w)
{
    set_component_sections(w, true);
}

void cmd_nseg(CommandWords& w)
{
    set_component_sections(w, false);
}

// twist T ...: the components' own twists, cyclically, and in use.
void cmd_twist(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!needs at least one parameter");
        return;
    }
    for (int c = 0; c < ncomps; ++c)
        comps[c].twist = w.doubles[c % w.count];
    // Without this flag start_component_tube leaves params.twist alone and the values stored above
    // have no effect.
    params.itw = 1;
    params.dirty = 1;
}

// arrows [base X Y | height X Y | offset X Y | slices N | stacks N | N N | cap N | reset | init]
void cmd_arrows(CommandWords& w)
{
    if (w.count == 0) {
        print_message("b0 = %f, b1 = %f, h0 = %f, h1 = %f, o0 = %f, o1 = %f\n"
                      "slices = %d, stacks = %d, N = %d ",
                      arrows.b0, arrows.b1, arrows.h0, arrows.h1, arrows.o0, arrows.o1,
                      arrows.slices, arrows.stacks, arrows.N);
        print_message_text(arrows.cap ? "cap = true\n" : "cap = false\n");
        return;
    }
    // Order picks the abbreviations.
    static constexpr const char* keywords[] = {"base",   "height", "offset", "slices", "stacks",
                                               "N",      "cap",    "reset",  "init"};
    // Values left out read as 0, so `arrows base 0.3` also sets b1 to 0 and the cone no longer
    // grows with the tube.
    double x = argument_value(w, 2), y = argument_value(w, 3);
    int n = argument_int(w, 2);
    int which = keyword_index(w.words[1], keywords);
    switch (which) {
    case 0:
        arrows.b0 = x;
        arrows.b1 = y;
        break;
    case 1:
        arrows.h0 = x;
        arrows.h1 = y;
        break;
    case 2:
        arrows.o0 = x;
        arrows.o1 = y;
        break;
    case 3:
        arrows.slices = std::clamp(n, 2, 50);
        break;
    case 4:
        arrows.stacks = std::min(n, 20);
        break;
    case 5:
        arrows.N = std::max(n, 1);
        break;
    case 6:
        arrows.cap = n;
        break;
    case 7:
    case 8:
        reset_arrow_parameters();
        break;
    }
    // N only decides which beads carry an arrow, so the compiled cone can stay. The other settings
    // are part of the list and need a rebuild.
    if (which >= 0 && which != 5)
        arrow_list_stale = 1;
    params.dirty = 1;
}

// Works out how much of each component is shown. A first word that matches no keyword is taken by
// its numeric value, as a fixed number of beads. Each call ends with a redraw, so repeated `tdraw`
// calls animate the growth.
void set_head_drawing(const char* word1, int word1_int, int word2_int, double word2_real,
                      double word3_real, const char* word4, int count)
{
    // Order picks the abbreviations.
    static constexpr const char* keywords[] = {"init", "off", "tset", "tdraw"};
    // Switched on in advance; `init` and `off`, and a finished `tdraw`, switch it off again.
    head_on = 1;
    switch (keyword_index(word1, keywords)) {
    case 0:
    case 1:
        head_on = 0;
        break;
    case 2:
        // A missing or zero count means all beads of the first component, or 0 when there are
        // none. A missing or zero period keeps the earlier one.
        if (word2_int != 0)
            head_target = word2_real;
        else
            head_target = ncomps > 0 ? comps[0].last - comps[0].first + 1 : 0;
        if (word3_real != 0)
            head_period = word3_real;
        head_start = get_time();
        if (params.verbose)
            print_message("drawing %.2f beads every %.2f seconds\n", head_target, head_period);
        if (count >= 4)
            head_command = word4;
        break;
    case 3: {
        // Grows in proportion to the time since `tset`: with a target of 100 beads and a period of
        // 10 seconds, 25 beads are reached after 2.5 seconds. The count is not capped at the
        // target.
        head_count = round_to_int((get_time() - head_start) * head_target / head_period);
        bool more = false;
        // The animation lasts while some component has at least head_count beads. Once the count
        // exceeds the longest one, the limit is dropped and the stored command runs.
        for (int c = 0; c < ncomps && !more; ++c)
            more = comps[c].last - comps[c].first + 1 >= head_count;
        if (!more) {
            head_on = 0;
            if (!head_command.empty()) {
                std::string command = head_command;  // it may set a new one
                // Cleared before the command runs, so that it runs once and a new command set by a
                // further `tset` inside it is not wiped out.
                head_command.clear();
                execute_command_text(command.c_str());
            }
        }
        break;
    }
    default:
        head_count = word1_int;
        if (params.verbose)
            print_message("drawing only first %d beads of each component\n", head_count);
        break;
    }
    params.dirty = 1;
    redraw_view_window();
}

// head N | init | off | tset [N [T [CMD]]] | tdraw
void cmd_head(CommandWords& w)
{
    if (!graphics_up())
        return;
    // Copied: the command may run further lines.
    std::string word1 = w.words[1], word4 = w.words[4];
    set_head_drawing(word1.c_str(), w.ints[0], argument_int(w, 2), argument_value(w, 2),
                     argument_value(w, 3), word4.c_str(), w.count);
}

// nonprop [X [Y [Z]]]: values not given count as 0.
void cmd_nonprop(CommandWords& w)
{
    if (w.count == 0) {
        print_message("Current non-proportional scaling: (%.3f, %.3f, %.3f).\n",
                      nonprop_factors[0], nonprop_factors[1], nonprop_factors[2]);
        return;
    }
    set_nonprop_factors(argument_value(w, 1), argument_value(w, 2), argument_value(w, 3));
    params.dirty = 1;
}

void apply_axes_matrix(const Vector& x, const Vector& y, const Vector& z)
{
    // GL reads the array column by column, so x, y and z become the images of the three coordinate
    // axes. The matrix multiplies the current one, which the caller must save if it is needed
    // afterwards.
    const double m[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
    glMultMatrixd(m);
}

void get_view_axes(Vector& x, Vector& y, Vector& z)
{
    const Matrix4& v = view_matrix;
    // The view matrix is stored by columns, so entries 0, 4 and 8 form its first row. The rows are
    // the screen's axes expressed in the link's coordinates; the third is the normal that
    // draw_faces and draw_anchors use.
    x = Vector{v[0], v[4], v[8]};
    y = Vector{v[1], v[5], v[9]};
    z = Vector{v[2], v[6], v[10]};
}

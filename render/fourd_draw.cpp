// The 4D scene, drawn through the surface callbacks so that the export
// drawing functions capture it too.
#include "render/fourd_draw.h"

#include <GL/freeglut.h>

#include <cmath>

#include "construct/fourd/fourd.h"
#include "construct/fourd/fourd_scene.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "render/materials.h"
#include "render/screen_strings.h"
#include "render/surface.h"
#include "render/text_hooks.h"
#include "render/tubes.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

// Draws one frame of the 4D scene: the spun surface or the suspension first, then the cube,
// polytope and axes as four_d_flags asks. Shapes go out through surface_callbacks or the tube,
// sphere and cylinder calls, while colour and lighting are set in GL beside them. The surface is
// drawn even without graphics, but the other parts need it. In the capture style, draw_4d_scene
// calls the begin hook before any quad, draw_line_style hands over each visible quad, and the end
// hook follows the surface.
bool (*spun_capture_begin_hook)() = nullptr;
void (*spun_capture_quad_hook)(const SpinSegment4d& quad) = nullptr;
void (*spun_capture_end_hook)() = nullptr;

constexpr int CAPTURE_STYLE = 102;
// Packed colours hold red in the lowest byte, then green, blue and alpha. Here 0xffff0000 unpacks
// in set_colour to red 0, green 0, blue 255, alpha 255.
constexpr PackedColour TESSERACT_BLUE = 0xffff0000;
constexpr PackedColour TESSERACT_RED = 0xff0000ff;
constexpr PackedColour TESSERACT_GREEN = 0xff00ff00;

// Does nothing without graphics, so the surface code can call it freely while its vertices still
// go to the callbacks.
static void set_colour(PackedColour c)
{
    if (graphics_up())
        glColor4ub(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, (c >> 24) & 0xff);
}

// The view's third basis vector: the normal of everything drawn flat to the screen.
static Vector view_normal()
{
    return Vector{view_matrix[8], view_matrix[9], view_matrix[10]};
}

static void emit_strip(const Vector* const* points, int count, bool loop)
{
    (loop ? surface_callbacks.begin_line_loop : surface_callbacks.begin_line_strip)();
    for (int k = 0; k < count; ++k)
        surface_callbacks.emit_vertex(*points[k]);
    (loop ? surface_callbacks.end_line_loop : surface_callbacks.end_line_strip)();
}

// ---- the spun surface ----

static void draw_quad_polygon(const SpinSegment4d& s)
{
    // The corners go out backwards, 0, 3, 2, 1, so that the winding agrees with the reversed
    // normal.
    surface_callbacks.begin_polygon();
    surface_callbacks.emit_normal(s.reversed_normal);
    surface_callbacks.emit_vertex(s.q0);
    surface_callbacks.emit_vertex(s.q3);
    surface_callbacks.emit_vertex(s.q2);
    surface_callbacks.emit_vertex(s.q1);
    surface_callbacks.end_polygon();
}

// The line styles: which corners, closed or not, and what they do to lighting.
namespace {
// With off, lighting stays off after the lines; saved_off puts the earlier state back when
// graphics is up; unchanged never touches it.
enum class Lighting { off, saved_off, unchanged };
struct LineStyle {
    int corners[4];
    int count;
    bool loop;
    Lighting lighting;
};
}  // namespace

// Fills out and answers true for a style drawn as lines. On false, out is left unset and the
// caller must handle the style itself. Corners index q0 to q3 of a quad: style 3 draws the single
// edge from q1 to q2, style 4 the closed outline.
static bool line_style(int style, LineStyle& out)
{
    switch (style) {
    case 1:
    case 11:
        out = {{0, 1, 2}, 3, false, Lighting::saved_off};
        return true;
    case 2:
    case 12:
    case 5:
    case 15:
        out = {{0, 1}, 2, false, Lighting::off};
        return true;
    case 3:
    case 13:
        out = {{1, 2}, 2, false, Lighting::unchanged};
        return true;
    case 4:
    case 14:
        out = {{0, 1, 2, 3}, 4, true, Lighting::off};
        return true;
    case 7:
    case 17:
        out = {{0, 1, 2}, 3, true, Lighting::off};
        return true;
    case CAPTURE_STYLE:
        out = {{0, 1, 2}, 3, false, Lighting::unchanged};
        return true;
    default:
        return false;
    }
}

static void draw_line_style(const LineStyle& ls, bool capture)
{
    // The same flag guards the push and the pop, so the GL attribute stack stays balanced even
    // without graphics.
    bool saved = ls.lighting == Lighting::saved_off && graphics_up();
    if (saved)
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
    if (ls.lighting != Lighting::unchanged)
        set_gl_lighting(false);
    for (int i = 0; i < nspin_segments; ++i) {
        const SpinSegment4d& s = spin_segments[i];
        if (!s.visible)
            continue;
        const Vector* q[4] = {&s.q0, &s.q1, &s.q2, &s.q3};
        const Vector* points[4];
        for (int k = 0; k < ls.count; ++k)
            points[k] = q[ls.corners[k]];
        set_colour(s.colour);
        emit_strip(points, ls.count, ls.loop);
        // Runs after the quad's own lines, and only for visible quads, so the hook sees just what
        // was drawn, in the same order.
        if (capture && spun_capture_quad_hook)
            spun_capture_quad_hook(s);
    }
    if (saved)
        glPopAttrib();
}

// Tubes and spheres from the marker codes of a loaded point list.
static void draw_marked_points()
{
    // Here visible is a code that says how to read the entry and those after it, so each case must
    // advance i by the number of entries it uses. The index is tested again before each look
    // ahead, since a list may end in the middle of a group.
    const int n = nspin_segments;
    const SpinSegment4d* s = spin_segments;
    bool colour_material = graphics_up();
    if (colour_material) {
        glPushAttrib(GL_ENABLE_BIT);
        // Lets the colours from set_colour act on lit tubes and spheres; the push and pop keep
        // this setting to the function.
        glEnable(GL_COLOR_MATERIAL);
    }
    set_new_tube_flag(1);
    params.par_Npoly = 0;
    int i = 0;
    while (i < n) {
        switch (s[i].visible) {
        // Starts a new tube and steps over the marker and the first two points, which have no
        // complete corner yet. With the marker at 0, entry 3 draws the first corner, at point 2
        // between points 1 and 3.
        case 2:
            set_new_tube_flag(1);
            i += 3;
            break;
        case 3:
            i += 1;
            break;
        // A bead takes two entries: the marker, then the one with its colour and centre.
        case 4:
            i += 1;
            if (i < n) {
                set_colour(s[i].colour);
                draw_sphere(s[i].q0, params.bead_radius);
            }
            i += 1;
            break;
        // A bead with its own colour takes three entries: the marker, one whose p0 holds the
        // colour as hue, saturation and value, and one with the centre.
        case 5:
            if (i + 1 < n)
                set_colour(four_d_colour(s[i + 1].p0.x, s[i + 1].p0.y, s[i + 1].p0.z));
            i += 2;
            if (i < n)
                draw_sphere(s[i].q0, params.bead_radius);
            i += 1;
            break;
        default:
            // The corner lies at the entry before this one, with its neighbours on both sides, so
            // tubes lag one point behind i. The first two entries of the list have too few points
            // before them.
            if (i >= 2) {
                set_colour(s[i - 1].colour);
                add_rounded_corner(s[i - 1].q0, s[i - 2].q0, s[i].q0);
            }
            i += 1;
            break;
        }
    }
    if (colour_material)
        glPopAttrib();
}

// A bead marks the first point, and cylinders join each later one to the point before. The curve
// is laid out along the view's basis vectors, so it lies flat to the screen.
static void draw_sine_curve()
{
    const Vector e0{view_matrix[0], view_matrix[1], view_matrix[2]};
    const Vector e1{view_matrix[4], view_matrix[5], view_matrix[6]};
    const Vector e2{view_matrix[8], view_matrix[9], view_matrix[10]};
    bool colour_material = graphics_up();
    if (colour_material) {
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_COLOR_MATERIAL);
    }
    Vector previous{0, 0, 0};
    for (int i = 0; i < sine_curve.count; ++i) {
        // The sine is shifted to run from 0 to 5, which keeps y between -5 and -4. The first point
        // has t = 0, so s = 2.5, x = -5 and y = -4.5.
        double t = -i * sine_curve.increment;
        double s = 2.5 * std::sin(t) + 2.5;
        double x = -5 + 1.5 * t, y = -5 + 0.2 * s, z = 0;
        Vector p{x * e0.x + y * e1.x + z * e2.x, x * e0.y + y * e1.y + z * e2.y,
                 x * e0.z + y * e1.z + z * e2.z};
        // Without a hue map the hue is linear in the height s: the first point, at s = 2.5, gets
        // 10 * p4dhmult + p4dhue.
        double hue = four_d_hue_map.on ? four_d_map_hue(s)
                                       : 4 * s * params.p4dhmult + params.p4dhue;
        set_colour(four_d_colour(hue, params.p4dsat, 1));
        if (i == 0)
            draw_sphere(p, params.bead_radius);
        else
            draw_cylinder(previous, p, params.cfat);
        previous = p;
    }
    if (colour_material)
        glPopAttrib();
}

static void draw_spun_surface(int style)
{
    if (!spin_segments)
        return;
    LineStyle ls;
    // Line styles are settled here, so the switch below sees only filled quads, marked point lists
    // and styles that draw nothing.
    if (line_style(style, ls)) {
        draw_line_style(ls, style == CAPTURE_STYLE);
        return;
    }
    switch (style) {
    case 0:
        for (int i = 0; i < nspin_segments; ++i)
            if (spin_segments[i].visible)
                draw_quad_polygon(spin_segments[i]);
        set_gl_lighting(true);
        break;
    case 10:
        set_gl_lighting(false);
        for (int i = 0; i < nspin_segments; ++i)
            if (spin_segments[i].visible) {
                set_colour(spin_segments[i].colour);
                draw_quad_polygon(spin_segments[i]);
            }
        set_gl_lighting(true);
        break;
    case 28:
        draw_sine_curve();
        draw_marked_points();
        break;
    case 8:
    case 18:
        draw_marked_points();
        break;
    default:
        break;
    }
}

// ---- the suspension ----

static void emit_triangle(const Vector& a, const Vector& b, const Vector& c, const Vector& n)
{
    surface_callbacks.begin_polygon();
    surface_callbacks.emit_normal(n);
    surface_callbacks.emit_vertex(a);
    surface_callbacks.emit_vertex(b);
    surface_callbacks.emit_vertex(c);
    surface_callbacks.end_polygon();
}

static void draw_suspension()
{
    if (nbeads == 0)
        return;
    // A suspension that is marked stale or was built for another number of beads is rebuilt first.
    // The same count is tested again afterwards, so a rebuild that did not produce matching
    // segments draws nothing.
    if (!suspension_current || nbeads != nsegments4d)
        suspend_knot();
    if (!segments4d || nbeads != nsegments4d)
        return;
    const Vector& north = suspension_north_pole;
    const Vector& south = suspension_south_pole;
    for (int i = 0; i < nsegments4d; ++i) {
        const Segment4d& s = segments4d[i];
        // Each segment forms a triangle with either pole, and each triangle is sent twice, with
        // opposite winding and normal, so that both sides have a face of their own.
        emit_triangle(s.a, s.b, north, s.north_normal);
        emit_triangle(s.b, s.a, north, s.north_normal_negated);
        emit_triangle(s.b, s.a, south, s.south_normal);
        emit_triangle(s.a, s.b, south, s.south_normal_negated);
    }
}

// ---- the 4D cube, the polytope and the axes ----

static Vector projected(double x, double y, double z, double w)
{
    return point_projection(Point4d{x, y, z, w});
}

// The cube at w: two loops at z = +s and -s, then four edges along z.
static void draw_cube_at(double s, double w)
{
    // Neighbouring corners differ in one coordinate, so the closed loop follows the sides of the
    // square and never its diagonals.
    static const double corners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (double z : {s, -s}) {
        surface_callbacks.begin_line_loop();
        for (const auto& c : corners)
            surface_callbacks.emit_vertex(projected(c[0] * s, c[1] * s, z, w));
        surface_callbacks.end_line_loop();
    }
    static const double sides[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& c : sides) {
        surface_callbacks.begin_line_strip();
        surface_callbacks.emit_vertex(projected(c[0] * s, c[1] * s, -s, w));
        surface_callbacks.emit_vertex(projected(c[0] * s, c[1] * s, s, w));
        surface_callbacks.end_line_strip();
    }
}

// The cubes at w = s and w = -s give 12 edges each, and 8 more join their matching corners, 32 in
// all.
static void draw_tesseract()
{
    const double s = params.p4dw;
    surface_callbacks.emit_normal(view_normal());
    set_colour(TESSERACT_BLUE);
    draw_cube_at(s, s);
    set_colour(TESSERACT_RED);
    draw_cube_at(s, -s);
    set_colour(TESSERACT_GREEN);
    for (int v = 0; v < 8; ++v) {
        // The three bits of v choose the signs of x, y and z: v = 5 gives (s, -s, s).
        double x = (v & 4) ? s : -s, y = (v & 2) ? s : -s, z = (v & 1) ? s : -s;
        surface_callbacks.begin_line_strip();
        surface_callbacks.emit_vertex(projected(x, y, z, s));
        surface_callbacks.emit_vertex(projected(x, y, z, -s));
        surface_callbacks.end_line_strip();
    }
}

static void draw_4d_segment(const Point4d& a, const Point4d& b)
{
    draw_cylinder(point_projection(a), point_projection(b), params.cfat);
}

static void draw_polytope()
{
    if (!prepare_polytope())
        return;
    const std::vector<Point4d>& v = polytope.vertices;
    // Edges are a flat list of vertex indices taken in pairs: entries 0 and 1 are the first edge,
    // 2 and 3 the second. The bound e + 1 leaves out an unpaired last index.
    for (size_t e = 0; e + 1 < polytope.edges.size(); e += 2)
        draw_4d_segment(v[polytope.edges[e]], v[polytope.edges[e + 1]]);
}

// The four axes take hues 0, 90, 180 and 270. Lines and labels are drawn unlit so that these
// colours show as given, and lighting is switched on again at the end.
static void draw_axes()
{
    set_gl_lighting(false);
    surface_callbacks.emit_normal(view_normal());
    const Vector origin{0, 0, 0};
    for (int axis = 0; axis < 4; ++axis) {
        set_colour(four_d_colour(90.0 * axis, 0.7, 1));
        surface_callbacks.begin_line_strip();
        surface_callbacks.emit_vertex(origin);
        surface_callbacks.emit_vertex(four_d_axis_ends[axis]);
        surface_callbacks.end_line_strip();
    }
    for (int axis = 0; axis < 4; ++axis)
        if (four_d_axis_labels[axis]) {
            set_colour(four_d_colour(90.0 * axis, 0.7, 1));  // each label in its axis' hue
            const Vector& end = four_d_axis_ends[axis];
            hooked_text_in_font(four_d_label_font, four_d_axis_labels[axis], end.x, end.y,
                                end.z);
        }
    set_gl_lighting(true);
}

void draw_4d_scene()
{
    recompute_surface_style();
    // The begin hook is called only for the capture style. If it is unset or answers false, the
    // frame goes on in style 1, and neither of the other hooks runs.
    if (surface_style == CAPTURE_STYLE && !(spun_capture_begin_hook && spun_capture_begin_hook()))
        surface_style = 1;
    const bool captured = surface_style == CAPTURE_STYLE;
    if (graphics_up())
        use_material(5);
    if (four_d_flags & FOUR_D_SURFACE) {
        if (four_d_kind == 2)
            draw_spun_surface(surface_style);
        else if (four_d_kind == 1)
            draw_suspension();
    }
    // The end hook runs whatever the surface drew, even nothing, so that each successful begin is
    // matched. The style then returns to 1, and a respin and a redraw are requested.
    if (captured) {
        if (spun_capture_end_hook)
            spun_capture_end_hook();
        surface_style = 1;
        respin_needed = 1;
        params.dirty = 1;
    }
    if (!graphics_up())
        return;
    // The cube is drawn as unlit lines. The polytope is made of cylinders, so it selects its own
    // material and turns lighting on.
    set_gl_lighting(false);
    if (four_d_flags & FOUR_D_CUBE)
        draw_tesseract();
    if (four_d_flags & FOUR_D_POLYTOPE) {
        use_material(7);
        set_gl_lighting(true);
        draw_polytope();
    }
    if (four_d_flags & FOUR_D_AXES)
        draw_axes();
}

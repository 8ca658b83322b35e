// The per-frame overlay of the selection and edit tools: the picked bead or
// cylinder outlined, the tool's preview, texts, hints and component handles.
#include "ui/edit_overlay.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/forces.h"
#include "construct/modify.h"
#include "knot/drawing_styles.h"
#include "render/display_extras.h"
#include "ui/edit.h"
#include "ui/panel_objects.h"
#include "ui/picking.h"

#include "knot/arena.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "render/view.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/fonts.h"
#include "ui/select.h"
#include "ui/text_objects.h"

// Draws what the current tool is about to do, or is doing, to the picked object: outline, preview,
// measurements and hints. draw_edit_overlay runs once a frame, resets the two text lines, switches
// lighting off in plain mode and calls tool_overlay. That pointer is chosen from edit_tool by
// set_edit_tool_overlay, which must be called after a tool change. The tool functions read the
// pick, hover and grab state that the mouse code sets and do not move beads. Each text drawn moves
// its line down, so the order of calls is the order on screen.
int overlays_on = 0;
// Null for a tool without an overlay; draw_edit_overlay then draws nothing for the pick.
void (*tool_overlay)() = nullptr;
void (*draw_proximity_pair_hook)() = nullptr;
void (*flex_preview_overlay)() = nullptr;
uint32_t selection_colour = 0xffffffff;

// Draws the component's tube a second time as an unlit wire mesh, 1.3 times as thick, so it
// surrounds the real tube: a radius of 0.5 becomes 0.65. A closed component gets a corner at each
// bead and is then closed; an open one gets corners at its inner beads only, between two end caps.
void draw_hovered_component(int c)
{
    if (c < 0 || c >= ncomps || !graphics_up())
        return;
    const Component& k = comps[c];
    if (k.last <= k.first)  // a lone bead has no tube
        return;
    // Saves the polygon mode, lighting switch and colour, so that wire drawing does not carry over
    // to what is drawn next.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    set_gl_colour_packed(selection_colour);
    // Only the radius is borrowed: the saved display set stays the user's.
    double radius = params.cyl_rad;
    params.cyl_rad *= 1.3;
    set_new_tube_flag(1);
    if (k.closed) {
        for (int b = k.first; b <= k.last; ++b)
            add_rounded_corner(beads[b], beads[prev_bead[b]], beads[next_bead[b]]);
        close_tube();
    } else {
        draw_end_cap(0, c);
        for (int b = k.first + 1; b < k.last; ++b)
            add_rounded_corner(beads[b], beads[prev_bead[b]], beads[next_bead[b]]);
        draw_end_cap(1, c);
    }
    params.cyl_rad = radius;
    glPopAttrib();
}

// The label of the component under the mouse, just right of and below the pointer.
static void draw_pointer_label()
{
    int x, y;
    const char* text = pointer_label(x, y);
    // The text objects draw it while their display is on.
    if (!text || !graphics_up() || !text_state.display_off)
        return;
    Vector world{0, 0, 0};
    // The pointer's y counts from the top but window coordinates count from the bottom, hence
    // height - y. With height 600 and the pointer at y = 100, the text sits at 600 - 100 - 16 =
    // 484.
    unproject_from_window(world, Vector{x + 12.0, windows[VIEW_WINDOW].height - y - 16.0, 0.05});
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(1, .8, .6);
    draw_text_8x13(text, world.x, world.y, world.z);
    glPopAttrib();
}

// ---- texts and hints ----

static int text_line_y = 0;
static int hint_line_y = 75;

// The place is fixed in window pixels and converted back to world coordinates, so the text stays
// put when the view turns. In a window 600 high the first line is at 580 and the next at 565.
void draw_overlay_text(const char* text)
{
    glColor3d(1, .8, .6);
    Vector world{0, 0, 0};
    unproject_from_window(world, Vector{20, (double)text_line_y, 0.5});
    draw_text_at(1, 0, text, world.x, world.y, world.z);
    text_line_y -= 15;
}

void draw_hint(const char* text)
{
    // Returns before the line moves, so hidden hints take up no room.
    if (!(edit_show_flags & SHOW_HELP_TEXT))
        return;
    glColor3d(1, .9, .8);
    // Centres the text: 300 pixels of text in a window 800 wide start at 250. The font that is
    // current here must be the one that draws it.
    double x = (windows[VIEW_WINDOW].width - text_width_current_font(text)) / 2.0;
    Vector world{0, 0, 0};
    unproject_from_window(world, Vector{x, (double)hint_line_y, 0.1});
    draw_text_at(1, 0, text, world.x, world.y, world.z);
    hint_line_y -= 15;
}

// ---- shapes ----

static void wire_icosahedron(const Vector& p, double size)
{
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    glutWireIcosahedron();
    glPopMatrix();
}

static void wire_cube(const Vector& p, double size)
{
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    // A cube of edge 2 reaches 1 from its centre, so size is half the edge here, comparable with
    // the icosahedron's radius.
    glutWireCube(2);
    glPopMatrix();
}

static void line(const Vector& a, const Vector& b)
{
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

// Each end has its own colour, and with smooth shading the line blends from one to the other.
static void coloured_line(const Vector& a, const double* ca, const Vector& b, const double* cb)
{
    glBegin(GL_LINES);
    glColor3dv(ca);
    glVertex3d(a.x, a.y, a.z);
    glColor3dv(cb);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

static const double RED[3] = {1, 0, 0};
static const double YELLOW[3] = {1, 1, 0};

// With beads drawn, twice the bead radius encloses the bead. With beads hidden, the marker must
// clear the tube instead: for a tube radius of 0.5 and a bead radius of 0.7 the size is 1.4 with
// beads and 1.0 without.
static double bead_marker_size()
{
    if (knot_drawing_mode & DRAW_BEADS)
        return 2 * params.bead_radius;
    return std::max(2 * params.cyl_rad, params.bead_radius);
}

static double cylinder_marker_radius()
{
    return std::max(2 * params.cyl_rad, params.bead_radius);
}

// The index is checked against the current count, because the pick may outlast an edit that
// removed beads or components. A handle's index counts components; a bead's index, and that of a
// cylinder named by its first bead, count beads.
static bool picked(int kind)
{
    return pick_kind == kind && pick_index >= 0 &&
           (kind == PICK_HANDLE ? pick_index < ncomps : pick_index < nbeads);
}

static bool button_is_up()
{
    return button_up != 0;
}

static void cylinder_midpoint(int b, Vector& p)
{
    midpoint_vector(p, beads[b], beads[next_bead[b]]);
}

static bool is_open_end(int b)
{
    const Component& k = comps[component_of_bead(b)];
    return !k.closed && (b == k.first || b == k.last);
}

// Expects unit vectors. Rounding can push their dot product just past 1 or -1, where acos gives
// NaN, so it is clamped first. A dot product of 0 gives 90.
double edge_angle_degrees(const Vector& u, const Vector& v)
{
    double c = std::clamp(dot_vector(u, v), -1.0, 1.0);
    return std::acos(c) * 57.29577951308232;
}

// Works in a local frame with u as x, n as z and w = n x u as y, so turning from 0 to the angle a
// sweeps from u to v. Both must be unit vectors.
void draw_angle_sector(const Vector& centre, const Vector& u, const Vector& v, double radius)
{
    glPushMatrix();
    glTranslated(centre.x, centre.y, centre.z);
    double a = std::acos(std::clamp(dot_vector(u, v), -1.0, 1.0));
    Vector n, w;
    cross_vector(n, u, v);
    if (length_vector(n) == 0) {
        // A straight or folded bead: any plane through u will do.
        Vector q;
        perpendicular_pair_vector(n, q, u);
    }
    normalize_vector(n, n);
    cross_vector(w, n, u);
    apply_axes_matrix(u, w, n);
    glPushAttrib(GL_ENABLE_BIT);
    // The sector is flat and may be seen from behind, where culling would drop it.
    glDisable(GL_CULL_FACE);
    glNormal3d(0, 0, 1);
    // The number of triangles grows with the angle: 90 degrees gives 10.2 x 1.571, cut to 16, and
    // 180 degrees gives 32. At least 2 keeps the fan valid for a tiny angle.
    int count = std::max(2, (int)(10.2 * a));
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d(0, 0);
    for (int k = 0; k <= count; ++k) {
        double t = a * k / count;
        glVertex2d(radius * std::cos(t), radius * std::sin(t));
    }
    glEnd();
    glPopAttrib();
    glPopMatrix();
}

// ---- overlay pieces ----

void draw_join_candidates()
{
    // Either end is -1 while there is no candidate. The upper bound guards against beads deleted
    // since the ends were found.
    if (join_end_a < 0 || join_end_b < 0 || join_end_a >= nbeads || join_end_b >= nbeads)
        return;
    draw_hint("Release mouse to join beads.");
    glColor3d(0, 1, 0);
    line(beads[join_end_a], beads[join_end_b]);
    double size = 2.4 * std::max(params.cyl_rad, params.bead_radius);
    wire_icosahedron(beads[join_end_a], size);
    wire_icosahedron(beads[join_end_b], size);
}

void draw_cylinder_length()
{
    if (!picked(PICK_CYLINDER) || !(edit_show_flags & SHOW_CYLINDER_LENGTH))
        return;
    char text[64];
    std::snprintf(text, sizeof text, "length = %.3f",
                  distance_vector(beads[pick_index], beads[next_bead[pick_index]]));
    draw_overlay_text(text);
}

// Needs an edge on both sides, so open ends and lone beads are skipped. The two angles add up to
// 180: a straight bead shows an edge angle of 180 and a turning angle of 0.
void draw_bead_angles()
{
    if (!picked(PICK_BEAD) || is_open_end(pick_index) ||
        !(edit_show_flags & (SHOW_EDGE_ANGLE | SHOW_TURNING_ANGLE)))
        return;
    const Component& k = comps[component_of_bead(pick_index)];
    if (k.last == k.first)
        return;
    const Vector& p = beads[pick_index];
    Vector u, v;
    sub_vector(u, beads[prev_bead[pick_index]], p);
    sub_vector(v, beads[next_bead[pick_index]], p);
    normalize_vector(u, u);
    normalize_vector(v, v);
    char text[64];
    if (edit_show_flags & SHOW_EDGE_ANGLE) {
        std::snprintf(text, sizeof text, "edge angle = %.3f deg", edge_angle_degrees(u, v));
        draw_overlay_text(text);
        glColor3d(1, 0, 0);
        draw_angle_sector(p, u, v, 1);
    }
    if (edit_show_flags & SHOW_TURNING_ANGLE) {
        // Turns u round in place, so it points along the incoming edge. The edge angle needs the
        // old u and must come first.
        negate_self_vector(u);
        std::snprintf(text, sizeof text, "turning angle = %.3f deg", edge_angle_degrees(u, v));
        draw_overlay_text(text);
        glColor3d(0, 1, 0);
        draw_angle_sector(p, u, v, 1);
    }
}

// Draws a line along each axis that is not masked, 1.5 to either side of p. With only x masked,
// the y and z lines remain; with no constraint there is no cross at all.
void draw_constraint_cross(const Vector& p)
{
    if (movement_constraint == CONSTRAINT_NONE)
        return;
    glColor3d(1, .6, .2);
    if (!(movement_constraint & CONSTRAINT_X_MASK))
        line(Vector{p.x - 1.5, p.y, p.z}, Vector{p.x + 1.5, p.y, p.z});
    if (!(movement_constraint & CONSTRAINT_Y_MASK))
        line(Vector{p.x, p.y - 1.5, p.z}, Vector{p.x, p.y + 1.5, p.z});
    if (!(movement_constraint & CONSTRAINT_Z_MASK))
        line(Vector{p.x, p.y, p.z - 1.5}, Vector{p.x, p.y, p.z + 1.5});
}

// The grabbed bead red and, in grab mode, the anchor yellow with a line between.
static void draw_grabbed(double size, bool cube_anchor)
{
    glColor3dv(RED);
    wire_icosahedron(beads[grabbed_bead], size);
    if (!grab_mode)
        return;
    glColor3dv(YELLOW);
    if (cube_anchor)
        wire_cube(grab_anchor_point(), size);
    else
        wire_icosahedron(grab_anchor_point(), size);
    coloured_line(grab_anchor_point(), YELLOW, beads[grabbed_bead], RED);
}

static bool grabbed_valid()
{
    return grabbed_bead >= 0 && grabbed_bead < nbeads;
}

// Serves both the move and the length tool. The picked object sets p, the bead itself or the
// cylinder's midpoint, and the position text and the cross then use it. A handle only gets its
// hint, since there is no point to measure.
static void draw_move_overlay()
{
    Vector p{0, 0, 0};
    if (picked(PICK_BEAD)) {
        if (!grabbed_valid()) {
            glColor3d(1, .8, .5);
            wire_icosahedron(beads[pick_index], bead_marker_size());
        } else {
            draw_grabbed(bead_marker_size(), false);
        }
        p = beads[pick_index];
    } else if (picked(PICK_HANDLE)) {
        draw_hint(comps[pick_index].flags & COMPONENT_FLAG_MARKED
                      ? "Click to unselect this component."
                      : "Click to select this component.");
        return;
    } else if (picked(PICK_CYLINDER)) {
        glColor3d(0, 1, 1);
        draw_wire_cylinder(beads[pick_index], beads[next_bead[pick_index]],
                           cylinder_marker_radius());
        cylinder_midpoint(pick_index, p);
    } else {
        return;
    }
    if (edit_show_flags & SHOW_POSITION) {
        char text[160];
        std::snprintf(text, sizeof text, "%d: x = %.3f, y = %.3f, z = %.3f, r = %.3f", pick_index,
                      p.x, p.y, p.z, length_vector(p));
        draw_overlay_text(text);
        // The shift is measured from drag_origin, so it is shown only while a move drag is
        // running.
        if (drag_active && edit_tool == EDIT_TOOL_MOVE) {
            Vector d;
            sub_vector(d, p, drag_origin);
            std::snprintf(text, sizeof text, "dx = %.3f,  dy = %.3f, dz = %.3f, dr = %.3f", d.x,
                          d.y, d.z, length_vector(d));
            draw_overlay_text(text);
        }
    }
    draw_join_candidates();
    draw_cylinder_length();
    if (edit_tool == EDIT_TOOL_MOVE) {
        draw_bead_angles();
        draw_constraint_cross(p);
        draw_hint(button_is_up() ? "Click to move" : "Move to new position (may change knot type)");
    } else if (picked(PICK_CYLINDER)) {
        draw_hint(button_is_up() ? "Click to change cylinder length"
                                 : "Mouse left to reduce length, mouse right to increase");
    }
}

static void draw_delete_overlay()
{
    Vector p{0, 0, 0};
    glColor3d(1, .6, 0);
    if (picked(PICK_BEAD)) {
        wire_icosahedron(beads[pick_index], 2 * params.bead_radius);
        draw_hint(button_is_up() ? "Click to delete bead" : "Release button to delete bead");
        p = beads[pick_index];
    } else if (picked(PICK_CYLINDER)) {
        draw_wire_cylinder(beads[pick_index], beads[next_bead[pick_index]], 2 * params.cyl_rad);
        draw_hint(button_is_up() ? "Click to cut string" : "Release button to cut string");
        cylinder_midpoint(pick_index, p);
    } else {
        return;
    }
    // The cross is built on the view's own axes, so it faces the viewer however the link is
    // turned.
    Vector sx, sy, sz;
    get_view_axes(sx, sy, sz);
    // Half the length and half the width of each bar, sized by the thicker of bead and tube: a
    // radius of 0.7 gives bars 4.2 long and 0.21 wide.
    double g = 3 * std::max(params.bead_radius, params.cyl_rad);
    double o = 0.05 * g;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    apply_axes_matrix(sx, sy, sz);
    // Lifts the cross off the object's centre along the third view axis before the 45 degree turn
    // makes an X of the two upright bars.
    glTranslated(0, 0, 0.2);
    glRotated(45, 0, 0, 1);
    glColor3d(1, 0, 0);
    glPushAttrib(GL_ENABLE_BIT);
    // Keeps the flat bars visible whichever way the frame makes them face.
    glDisable(GL_CULL_FACE);
    glRectd(-g, -o, g, o);
    glRectd(-o, -g, o, g);
    glPopAttrib();
    glPopMatrix();
}

// A bead gets no marker here, in line with edit_mouse, which refuses to start a split on one.
static void draw_split_overlay()
{
    if (!picked(PICK_CYLINDER))
        return;
    draw_hint("Click to split cylinder");
    glColor3d(1, 1, 0);
    double r = cylinder_marker_radius();
    draw_wire_cylinder(beads[pick_index], beads[next_bead[pick_index]], r);
    Vector p;
    cylinder_midpoint(pick_index, p);
    wire_icosahedron(p, r);
    draw_cylinder_length();
}

static void draw_add_loop_overlay()
{
    if (!picked(PICK_BEAD) && !picked(PICK_CYLINDER))
        return;
    Vector a1, a2, centre;
    double r;
    int n;
    // The same call that the release makes, so the sizes, the offset and the minimum of 3 beads
    // agree with the loop that gets built.
    add_loop_frame(pick_kind, pick_index, a1, a2, centre, r, n);
    Vector a3;
    // The third axis completes the frame. The ring then lies in the local xy plane and needs only
    // a cosine and a sine for each bead.
    cross_vector(a3, a1, a2);
    glColor3d(.2, 1, .2);
    glPushMatrix();
    glTranslated(centre.x, centre.y, centre.z);
    apply_axes_matrix(a1, a2, a3);
    for (int k = 0; k < n; ++k) {
        // s is the angle of the bead before. At k = 0 it is negative, -45 degrees for 8 beads,
        // which is the last bead's place, so the first edge closes the ring.
        double t = 2 * M_PI * k / n, s = 2 * M_PI * (k - 1) / n;
        Vector here{r * std::cos(t), r * std::sin(t), 0};
        wire_icosahedron(here, params.bead_radius);
        // One strip draws the edge from the previous bead and then the spoke to the centre.
        glBegin(GL_LINE_STRIP);
        glVertex3d(r * std::cos(s), r * std::sin(s), 0);
        glVertex3d(here.x, here.y, 0);
        glVertex3d(0, 0, 0);
        glEnd();
    }
    glPopMatrix();
    draw_hint("Click to add loop.");
}

static void draw_flex_overlay()
{
    if (!picked(PICK_BEAD) || !can_flex_bead(pick_index))
        return;
    int b = pick_index;
    Vector target;
    // The target is prev + next - bead, the bead mirrored through the midpoint of its neighbours.
    // With neighbours (0,0,0) and (2,0,0), a bead at (1,1,0) goes to (1,-1,0). The two edge
    // lengths change places but stay the same, so the strand's length is kept.
    add_vector(target, beads[prev_bead[b]], beads[next_bead[b]]);
    sub_vector(target, target, beads[b]);
    glColor3d(1, 1, 1);
    wire_icosahedron(beads[b], 2 * params.bead_radius);
    glColor3d(1, .6, 0);
    wire_icosahedron(target, 2 * params.bead_radius);
    glBegin(GL_LINE_STRIP);
    glVertex3d(beads[next_bead[b]].x, beads[next_bead[b]].y, beads[next_bead[b]].z);
    glVertex3d(target.x, target.y, target.z);
    glVertex3d(beads[prev_bead[b]].x, beads[prev_bead[b]].y, beads[prev_bead[b]].z);
    glEnd();
    if (button_is_up())
        draw_hint("Click to flex bead");
    char text[160];
    std::snprintf(text, sizeof text, "Current location: %f %f %f", beads[b].x, beads[b].y,
                  beads[b].z);
    draw_overlay_text(text);
    std::snprintf(text, sizeof text, "Flex to : %f %f %f", target.x, target.y, target.z);
    draw_overlay_text(text);
}

static void draw_worm_angle_overlay()
{
    if (!picked(PICK_BEAD)) {
        // Dropped as soon as no bead is picked, so no segment of an earlier pick is left behind.
        picked_worm_segment = nullptr;
        return;
    }
    if (!worm_display_on_hook || !worm_display_on_hook())
        return;
    // Looked up afresh in each frame that gets this far. Without the hook, or for a bead that has
    // no segment, it is null and nothing is drawn.
    picked_worm_segment = worm_find_segment_hook ? worm_find_segment_hook(pick_index) : nullptr;
    if (!picked_worm_segment)
        return;
    glColor3d(1, 1, 1);
    wire_icosahedron(beads[pick_index], 2 * params.bead_radius);
    static const char* const names[3] = {"theta", "phi", "tau"};
    char text[160];
    if (button_is_up()) {
        std::snprintf(text, sizeof text, "Click and drag to modify %s%s", names[worm_angle_index % 3],
                      worm_all_following ? " (to end)" : "");
        draw_hint(text);
    }
    double angle[3] = {0, 0, 0};
    // The hook's radians become degrees. Without the hook the loop does not run and the three
    // angles show as 0.
    for (int k = 0; k < 3 && worm_segment_angle_hook; ++k)
        angle[k] = worm_segment_angle_hook(picked_worm_segment, k) * 57.29577951308232;
    std::snprintf(text, sizeof text, "%d: theta = %f, phi = %f, tau = %f", pick_index, angle[0],
                  angle[1], angle[2]);
    draw_overlay_text(text);
}

static void draw_grab_overlay()
{
    // A bead in the grip takes precedence over the one under the pointer, so the marker does not
    // jump to other beads during a drag.
    if (grabbed_valid()) {
        draw_grabbed(bead_marker_size(), false);
    } else if (hover_bead >= 0 && hover_bead < nbeads) {
        glColor3d(1, 1, 1);
        wire_icosahedron(beads[hover_bead], bead_marker_size());
    }
    draw_join_candidates();
}

// Like the grab overlay but with cubes: the hovered bead is yellow for push and cyan for pull, and
// a grabbed bead gets a cube at its anchor.
static void draw_push_overlay()
{
    double size = 2 * params.bead_radius;
    if (grabbed_valid()) {
        draw_grabbed(size, true);
    } else if (hover_bead >= 0 && hover_bead < nbeads) {
        if (edit_tool == EDIT_TOOL_PUSH)
            glColor3d(1, 1, 0);
        else
            glColor3d(0, 1, 1);
        wire_cube(beads[hover_bead], size);
    }
}

// Works in two passes: the first averages the window depth of the first beads into handle_depth,
// the second asks for each handle's position and draws it. Depths of 0.4 and 0.6 give 0.5.
void draw_component_handles()
{
    if (ncomps <= 0)
        return;
    double depth = 0;
    for (int c = 0; c < ncomps; ++c) {
        Vector w;
        project_to_window(w, beads[comps[c].first]);
        depth += w.z;
    }
    handle_depth = depth / ncomps;
    // Dividing by the view scale cancels the zoom, so handles keep their size on screen: at scale
    // 2 they are half as large in world units.
    double size = 0.35 / params.scale;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // An empty component has no bead to hang a handle on.
        if (k.last < k.first)
            continue;
        Vector window, world;
        component_handle_position(k.first, window, world);
        bool marked = k.flags & COMPONENT_FLAG_MARKED;
        // GLUT's dodecahedron has radius sqrt(3) and its octahedron radius 1, so the factors .3
        // and .4 give about .52 and .4, and a marked handle looks a little larger.
        double s = size * (marked ? .3 : .4);
        glPushMatrix();
        glTranslated(world.x, world.y, world.z);
        glScaled(s, s, s);
        glColor3d(0, 0, 0);
        if (marked)
            glutWireDodecahedron();
        else
            glutWireOctahedron();
        // The solid is drawn slightly smaller than the black wire, so that its faces do not hide
        // the edges.
        glScaled(.94, .94, .94);
        if (marked) {
            glColor3d(1, .7, .4);
            glutSolidDodecahedron();
        } else {
            glColor3d(.4, .5, .6);
            glutSolidOctahedron();
        }
        glPopMatrix();
        Vector mid = beads[k.first];
        // The handle's line ends at the middle of the first edge. An open component of one bead
        // has no edge, so there it ends at the bead.
        if (k.last > k.first || k.closed)
            midpoint_vector(mid, beads[k.first], beads[next_bead[k.first]]);
        line(world, mid);
    }
}

// Makes two grips, one to the right of the utility sphere and one above it as seen in the view.
// Each starts at the sphere's outline and is moved 30 pixels outwards in the window, so the gap
// looks the same at any zoom.
void draw_sphere_grips()
{
    Vector axes[3];
    get_view_axes(axes[0], axes[1], axes[2]);
    const Vector& centre = utility_sphere_centre;
    double radius = utility_sphere_radius;
    for (int k = 0; k < 2; ++k) {
        Vector q, window, grip, dir, on_sphere;
        Vector s;
        normalize_vector(s, axes[k]);
        mult_vector(q, radius, s);
        add_vector(q, q, centre);
        project_to_window(window, q);
        if (k == 0)
            window.x += 30;
        else
            window.y += 30;
        unproject_from_window(grip, window);
        sub_vector(dir, grip, centre);
        normalize_vector(dir, dir);
        // The foot of the line is worked out again from the direction of the grip, so the line
        // stands straight out from the sphere even where the pixel shift has changed the
        // direction.
        mult_vector(on_sphere, radius, dir);
        add_vector(on_sphere, on_sphere, centre);
        wire_icosahedron(grip, 0.133 / params.scale);
        line(on_sphere, grip);
    }
}

// ---- the table of tools ----

void set_edit_tool_overlay()
{
    switch (edit_tool) {
    case EDIT_TOOL_MOVE:
    case EDIT_TOOL_LENGTH: tool_overlay = draw_move_overlay; break;
    case EDIT_TOOL_DELETE: tool_overlay = draw_delete_overlay; break;
    case EDIT_TOOL_SPLIT: tool_overlay = draw_split_overlay; break;
    case EDIT_TOOL_ADD_LOOP: tool_overlay = draw_add_loop_overlay; break;
    case EDIT_TOOL_FLEX: tool_overlay = draw_flex_overlay; break;
    case EDIT_TOOL_WORM_ANGLE: tool_overlay = draw_worm_angle_overlay; break;
    case EDIT_TOOL_PULL:
    case EDIT_TOOL_PUSH: tool_overlay = draw_push_overlay; break;
    case EDIT_TOOL_GRAB: tool_overlay = draw_grab_overlay; break;
    default: tool_overlay = nullptr; break;
    }
    post_window_redisplay(VIEW_WINDOW);
}

static constexpr uint32_t EDIT_PAGE_PANEL = 0x80;

// The proximity pair and the hovered component come before the overlays_on test, so they also show
// when editing is off. The rest needs both overlays_on and graphics.
void draw_edit_overlay()
{
    if (draw_proximity_pair_hook)
        draw_proximity_pair_hook();
    if (selection_mode & SELECTION_ON) {
        draw_hovered_component(hover_component);
        draw_pointer_label();
    }
    if (!overlays_on || !graphics_up())
        return;
    // Without this reset the texts would creep further down with each frame.
    text_line_y = windows[VIEW_WINDOW].height - 20;
    hint_line_y = 75;
    // Kept in a variable so that the push below and the pop at the end go by the same answer and
    // the attribute stack stays balanced.
    bool plain = special_mode == 0;
    if (plain) {
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
    }
    bool on_edit_page = current_panel == EDIT_PAGE_PANEL;
    if (pick_kind != PICK_NOTHING && pick_index >= 0) {
        if (tool_overlay)
            tool_overlay();
    } else if (button_is_up() && on_edit_page) {
        // The four hints come out at heights 75, 60, 45 and 30, top to bottom in the order of
        // these calls. They appear only when nothing is picked, the button is up and the edit page
        // is showing.
        draw_hint("Click on a bead or a cylinder to edit it");
        draw_hint("Click on background for usual view change operations");
        draw_hint("Click on component handles to select component (Ctrl-A selects all, Ctrl-Z "
                  "toggles selected)");
        draw_hint("DEL deletes selected components, SHIFT-DEL keeps selected");
    }
    // Handles are drawn whether or not something is picked, after the tool's overlay.
    if ((edit_show_flags & SHOW_COMPONENT_HANDLES) && on_edit_page)
        draw_component_handles();
    if (special_mode & 0x400)
        draw_sphere_grips();
    if (plain)
        glPopAttrib();
}

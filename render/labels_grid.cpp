// Bead labels, the backdrop and `drop`, grids and circles, and the small
// view-derived frames and drawings the other extras share.
#include "render/labels_grid.h"

#include <GL/gl.h>
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/memory.h"
#include "knot/reshape.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/draw.h"
#include "render/extras_draw.h"
#include "render/gl_state.h"
#include "render/stereo.h"
#include "render/surface.h"
#include "render/text_hooks.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Draws bead labels, a gradient background, grids, a panel and lines of file text around the link,
// and turns a mouse pick into an edit of a component. Leader lines, spokes and circles go out
// through surface_callbacks, while the backdrop and the square grid issue GL calls directly.
// Labels and file text are placed along the axes from get_view_axes, so they follow the view as it
// turns. The backdrop colours are shared state and stay zero until reset_backdrop_colours or the
// drop command fills them.
PackedColour backdrop_colours[4];
Vector backdrop_corners[4];

int (*component_at_point_hook)(int, int) = nullptr;
void (*draw_panel_objects_hook)() = nullptr;
void (*panel_logical_size_hook)(double&, double&) = nullptr;

// ---- bead labels ----

static void emit_segment(const Vector& a, const Vector& b)
{
    surface_callbacks.begin_line_strip();
    surface_callbacks.emit_vertex(a);
    surface_callbacks.emit_vertex(b);
    surface_callbacks.end_line_strip();
}

// Without a mass table a bead counts as mass 1.0 and shows 100. Bead 7 with mass 1.25 gives "125"
// in mode 1 and "7:125" in mode 2.
void bead_label_text(char* text, int size, int j)
{
    int mass = round_to_int(100 * (bead_masses ? bead_masses[j] : 1.0));
    if (params.label_mode == 1)
        snprintf(text, (size_t)size, "%d", mass);
    else if (params.label_mode == 2)
        snprintf(text, (size_t)size, "%d:%d", j, mass);
    else
        snprintf(text, (size_t)size, "%d", j);
}

static void draw_graph_labels()
{
    set_gl_colour_packed(special_options.cola);
    char text[24];
    for (int i = 0; i < nbeads; ++i) {
        snprintf(text, sizeof text, "  %d", i);
        hooked_text_8x13(text, beads[i].x, beads[i].y, beads[i].z);
    }
}

void draw_bead_labels()
{
    if (graph_mode) {
        draw_graph_labels();
        return;
    }
    Vector a, b, z;
    get_view_axes(a, b, z);
    // The leader starts at the bead's centre, so the tube radius is added to leave about one unit
    // showing outside the tube.
    double w = params.cyl_rad + 1.022;
    char text[40];
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        for (int j = k.first; j <= k.last; ++j) {
            const Vector& p = beads[j];
            const Vector& n = beads[next_bead[j]];
            Vector d, q, at;
            sub_vector(d, n, p);
            // The leader takes the screen axis that the edge follows less, so it crosses the edge
            // and does not lie along it. An edge with 0.9 along a and 0.2 along b gets a leader
            // along b; the side of the origin the bead is on decides the sign, which points the
            // leader outward.
            if (fabs(dot_vector(d, a)) > fabs(dot_vector(d, b))) {
                mult_vector(q, dot_vector(p, b) > 0 ? w : -w, b);
                add_vector(q, p, q);
                at = q;
            } else if (dot_vector(p, a) > 0) {
                mult_vector(q, w, a);
                add_vector(q, p, q);
                at = q;
            } else {
                mult_vector(q, -w, a);
                add_vector(q, p, q);
                // Text grows to the right of its anchor, so on the left side the anchor moves 0.6
                // further out to keep the label off the leader.
                mult_vector(at, -0.6, a);
                add_vector(at, q, at);
            }
            set_gl_colour_packed(special_options.colb);
            emit_segment(p, q);
            bead_label_text(text, sizeof text, j);
            set_gl_colour_packed(special_options.colc);
            hooked_text_8x13(text, at.x, at.y, at.z);
            // Counted from the component's first bead: 40 beads get tags at offsets 0, 15 and 30,
            // and even the shortest component gets one.
            if ((j - k.first) % 15 == 0) {
                Vector perp, m, s;
                perpendicular_vector(perp, d);
                // m is a unit vector at right angles to the edge, so the tag line ends 3.5 tube
                // radii to the side of the next bead.
                cross_vector(m, perp, d);
                normalize_vector(m, m);
                mult_vector(s, 3.5 * params.cyl_rad, m);
                add_vector(s, s, d);
                add_vector(s, s, p);
                set_gl_colour_packed(special_options.cold);
                emit_segment(p, s);
                snprintf(text, sizeof text, " Comp #%d", c);
                hooked_text_8x13(text, s.x, s.y, s.z);
            }
        }
    }
}

// ---- backdrop ----

void reset_backdrop_colours()
{
    // Red is in the lowest byte, then green, blue and alpha: 0xff884422 is red 0x22, green 0x44,
    // blue 0x88, opaque. The anaglyph values have equal channels, so they are grey.
    PackedColour low = anaglyph_on ? 0xff555555u : 0xff884422u;
    PackedColour high = anaglyph_on ? 0xff292929u : 0xff330033u;
    backdrop_colours[0] = backdrop_colours[1] = low;
    backdrop_colours[2] = backdrop_colours[3] = high;
}

void drop_command(const char* w1, const char* w2, int count, double x, double y, double z)
{
    if (is_abbrev(w1, "all"))
        return;
    // The second letter picks the corner: "cb" gives 1, the bottom right. In a one-letter word
    // w1[1] is the terminator, which gives a negative index and is refused below.
    int corner = w1[0] ? w1[1] - 'a' : -1;
    if (corner < 0 || corner > 3) {
        print_error("!Bad value for index.");
        return;
    }
    if (w1[0] == 'c') {
        int r = 0, g = 0, b = 0;
        if (!parse_colour_ints(w2, &r, &g, &b, nullptr, nullptr, nullptr))
            return;
        // Anaglyph takes the mean of the channels: 255, 0, 0 becomes 85, 85, 85.
        if (anaglyph_on)
            r = g = b = (r + g + b) / 3;
        // Each channel has to fit in eight bits, or it would spill into the next one.
        backdrop_colours[corner] =
            (PackedColour)r | (PackedColour)g << 8 | (PackedColour)b << 16 | 0xff000000u;
    } else if (w1[0] == 'p') {
        backdrop_corners[corner] = Vector{x, y, z};
    } else {
        print_error("!Unknown option.");
        return;
    }
    params.dirty = 1;
}

// drop all | drop cX COLOUR | drop pX X Y Z
void cmd_drop(CommandWords& w)
{
    drop_command(w.words[1], w.words[2], w.count, w.doubles[1], w.doubles[2], w.doubles[3]);
}

// Turns the viewport's corners into scene points at window depth 0.999, near the far end of the
// default depth range, so that the scene can be drawn in front. GL counts window y from the
// bottom, which makes corner 0 the lower left.
void compute_backdrop_corners()
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    const double windows[4][2] = {
        {(double)v[0], (double)v[1]},
        {(double)(v[0] + v[2]), (double)v[1]},
        {(double)(v[0] + v[2]), (double)(v[1] + v[3])},
        {(double)v[0], (double)(v[1] + v[3])},
    };
    for (int k = 0; k < 4; ++k)
        unproject_overlay_point(backdrop_corners[k], Vector{windows[k][0], windows[k][1], 0.999});
}

// The corner colours blend across one polygon. That needs smooth shading and no lighting, which
// would replace the colours, and with culling off the winding does not matter. The saved groups
// cover the current colour, the shade model and the enable flags.
void draw_backdrop()
{
    compute_backdrop_corners();
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBegin(GL_POLYGON);
    for (int k = 0; k < 4; ++k) {
        set_gl_colour_packed(backdrop_colours[k]);
        glVertex3d(backdrop_corners[k].x, backdrop_corners[k].y, backdrop_corners[k].z);
    }
    glEnd();
    glPopAttrib();
}

// ---- grids ----

void draw_line_2d(double x0, double y0, double x1, double y1)
{
    // Gives vertices only, so it has to run between glBegin(GL_LINES) and glEnd.
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
}

void draw_grid(PackedColour major, PackedColour minor, int lines, int subdivisions, double size)
{
    if (lines <= 0 || !graphics_up())
        return;
    const double s = size;
    glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
    set_gl_colour_packed(major);
    glLineWidth((float)(params.grlwidth * line_width_factor * params.scale));
    glBegin(GL_LINES);
    for (int i = 0; i <= lines; ++i) {
        double u = -s + i * (2 * s / lines);
        draw_line_2d(u, -s, u, s);
        draw_line_2d(-s, u, s, u);
    }
    glEnd();
    if (subdivisions > 1) {
        set_gl_colour_packed(minor);
        glBegin(GL_LINES);
        int n = lines * subdivisions;
        for (int i = 0; i <= n; ++i) {
            // A major line is already there. With 4 lines and 5 subdivisions n is 20, and i = 0,
            // 5, 10, 15 and 20 are skipped.
            if (i % subdivisions == 0)
                continue;
            double u = -s + i * (2 * s / n);
            draw_line_2d(u, -s, u, s);
            draw_line_2d(-s, u, s, u);
        }
        glEnd();
    }
    glPopAttrib();
}

void draw_grid_special()
{
    if (params.grmode & 1)
        draw_grid(special_options.colG, special_options.colg, params.grmajor, params.grminor,
                  params.grsize);
}

// Spokes start on the circle and end at spoke_factor times that point: 0 runs them to the centre,
// 2 outward to twice the radius.
void draw_polar_grid(int spokes, double spoke_factor, double radius, double ring_step)
{
    if (spokes < 1)
        spokes = 1;
    for (int i = 0; i < spokes; ++i) {
        double a = 2 * M_PI * i / spokes;
        Vector p{radius * cos(a), radius * sin(a), 0}, q;
        mult_vector(q, spoke_factor, p);
        emit_segment(p, q);
    }
    // A step of zero or less would keep the loop below from ending.
    if (ring_step <= 0 || radius + 0.001 <= ring_step)
        return;
    // With radius 2 and step 1, the ring at 2 is drawn only thanks to the 0.001 slack, which also
    // absorbs rounding in the repeated addition.
    for (double r = ring_step; r < radius + 0.001; r += ring_step)
        draw_circle_loop(50, r);
}

void draw_circle_loop(int segments, double radius)
{
    // Always 50 points: the rings of the polar grid use the same circle.
    (void)segments;
    surface_callbacks.begin_line_loop();
    for (int i = 0; i < 50; ++i) {
        double a = 2 * M_PI * i / 50;
        surface_callbacks.emit_vertex(Vector{radius * cos(a), radius * sin(a), 0});
    }
    surface_callbacks.end_line_loop();
}

// ---- frames and small drawings ----

void emit_view_normal()
{
    Vector x, y, z;
    get_view_axes(x, y, z);
    surface_callbacks.emit_normal(z);
}

void draw_panel_in_scene()
{
    if (!draw_panel_objects_hook)
        return;
    double width = 0, height = 0;
    if (panel_logical_size_hook)
        panel_logical_size_hook(width, height);
    glPushMatrix();
    // GL applies the last transform first: the panel is centred on the origin in its own units,
    // then shrunk to a twentieth, so 400 by 200 becomes 20 by 10. Without a size hook the offset
    // is zero.
    glScaled(0.05, 0.05, 0.05);
    glTranslated(-0.5 * width, -0.5 * height, 0);
    draw_panel_objects_hook();
    glPopMatrix();
}

void draw_text_file_block(const char* name)
{
    FILE* file = nullptr;
    if (!open_in_path(name, "r", &file) || !file)
        return;
    glPushAttrib(GL_CURRENT_BIT);
    glColor3d(1, 1, 1);
    Vector sx, sy, sz;
    get_view_axes(sx, sy, sz);
    double scale = params.scale != 0 ? params.scale : 1;
    double y = 4.2;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    int number = 0;
    while ((n = getline(&line, &capacity, file)) >= 0) {
        ++number;
        if (n > 0 && line[n - 1] == '\n')
            line[--n] = 0;
        // An overlong line is reported by its number in the file and takes up no row, since y does
        // not move.
        if (n > 199) {
            print_error("!line %d of `%s' is too long (over 199 characters)", number, name);
            continue;
        }
        // Camera-aligned: the point in screen axes, turned into the world.
        double cx = (-4.2 - params.trx) / scale, cy = (y - params.try_) / scale,
               cz = -params.trz / scale;
        // Taking off the shift and dividing by the scale cancels the view's own pan and zoom, so
        // the block keeps its place on screen.
        Vector p{cx * sx.x + cy * sy.x + cz * sz.x, cx * sx.y + cy * sy.y + cz * sz.y,
                 cx * sx.z + cy * sy.z + cz * sz.z};
        hooked_text_8x13(line, p.x, p.y, p.z);
        y -= 0.2;
    }
    free(line);
    close_file(file);
    glPopAttrib();
}

void pick_component_action(int button, int x, int y)
{
    if (ncomps <= 0 || !component_at_point_hook)
        return;
    int c = component_at_point_hook(x, y);
    if (c < 0 || c >= ncomps)
        return;
    // Saved after the hit test and before the edit, so a click that hits no component leaves the
    // undo state alone.
    undo_save();
    if (button == 0) {
        duplicate_component(c);
        print_message("Component #%d duplicated.\n", c);
    } else if (button == 1 || button == 2) {
        delete_component(c, "", 1);
        print_message("Component #%d deleted.\n", c);
    }
    if (graphics_up())
        glutPostRedisplay();
}

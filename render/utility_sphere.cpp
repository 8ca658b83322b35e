// The utility sphere: its settings, `sphere`, the four unit shapes as
// display lists, and the services that read its centre and radius.
#include "render/utility_sphere.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/forces.h"
#include "analysis/knot_changed.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/materials.h"
#include "render/render_local.h"
#include "render/sphere_subdivision.h"
#include "render/stereo.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Draws one sphere, or a teapot in its place, from four shapes of unit size, each kept in its own
// display list. sphere_command, reset_utility_sphere and their helpers change the settings and
// mark lists stale; the next draw recompiles such a list in call_list, with the builder for that
// shape. draw_placed then applies centre and radius outside the list, so moving or resizing the
// sphere needs no rebuild. The same centre and radius decide which beads the reflection moves.
UtilitySphere utility_sphere = {SPHERE_CHEAPO, 2, 9, 20, 10, draw_cheapo_sphere, draw_luxo_sphere,
                                0, 0};

// One display list per kind; valid once built for the settings in force.
enum { LIST_CHEAPO, LIST_ICOS, LIST_LUXO, LIST_TEAPOT, LIST_COUNT };
// A name of 0 means that none has been generated yet; glGenLists gives non-zero names on success.
static unsigned lists[LIST_COUNT];
static bool list_valid[LIST_COUNT];

// Makes no GL call, so settings can change without graphics; the old contents stay until the next
// draw replaces them.
static void invalidate(int list)
{
    list_valid[list] = false;
}

// Calls the kind's list, compiling it first (and drawing while compiling)
// when it is not valid. Without graphics the shape is only walked, so the
// vertex dump still comes out.
static void call_list(int list, void (*build)())
{
    // The list stays invalid on this path, so it is still compiled once graphics come up.
    if (!graphics_up()) {
        build();
        return;
    }
    if (list_valid[list]) {
        glCallList(lists[list]);
        return;
    }
    // The name is generated once and kept: glNewList on an existing name replaces its contents.
    if (!lists[list])
        lists[list] = glGenLists(1);
    glNewList(lists[list], GL_COMPILE_AND_EXECUTE);
    // Only GL commands are recorded. Messages, file writes and tests inside a builder run here,
    // once per rebuild, and not when the list is replayed.
    build();
    glEndList();
    list_valid[list] = true;
}

// ---- the unit shapes ----

static void unit_sphere_point(double colatitude, double longitude)
{
    // Degrees in, with colatitude measured from +z: (0, any) is the pole (0, 0, 1), and (90, 0) is
    // (1, 0, 0).
    double t = colatitude * M_PI / 180, f = longitude * M_PI / 180;
    glVertex3d(std::cos(f) * std::sin(t), std::sin(f) * std::sin(t), std::cos(t));
}

// Parallels lie at colatitudes a, a + b, ... (p of them), meridians at longitudes c, c + d, ... (m
// of them), all in degrees.
void draw_sphere_grid(int p, int m, double a, double b, double c, double d)
{
    if (!graphics_up())
        return;
    // Meridians are open strips from the first parallel to the last, so a start above 0 leaves the
    // caps round the poles empty.
    for (int j = 0; j < m; ++j) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < p; ++i)
            unit_sphere_point(a + i * b, c + j * d);
        glEnd();
    }
    // Parallels are closed loops: the closing edge from the last meridian to the first fits the
    // others when m * d is 360.
    for (int i = 0; i < p; ++i) {
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j < m; ++j)
            unit_sphere_point(a + i * b, c + j * d);
        glEnd();
    }
}

static void build_cheapo()
{
    const UtilitySphere& u = utility_sphere;
    // One parallel has no step between parallels.
    double b = u.parallels > 1 ? (180 - 2 * u.colatitude_start) / (u.parallels - 1) : 0;
    // sphere_command stores no count below 1, so this does not divide by 0. With the default 9
    // parallels, 20 meridians and start 10, b is 160 / 8 = 20, giving colatitudes 10, 30, ... 170,
    // and d is 18.
    double d = 360.0 / u.meridians;
    if (params.verbose > 1)
        print_message("colatitude / longitude increment = %f / %f, colatitude start = %f\n", b, d,
                      u.colatitude_start);
    draw_sphere_grid(u.parallels, u.meridians, u.colatitude_start, b, 0, d);
}

static void build_icos()
{
    UtilitySphere& u = utility_sphere;
    FILE* dump = nullptr;
    if (u.dump_vertices) {
        dump = fopen(ICOS_DUMP_FILE, "w");
        if (!dump)
            print_error("!cannot open `%s' for writing", ICOS_DUMP_FILE);
    }
    // Set just for the draw_icosahedron call below and cleared before fclose, so later triangles
    // cannot go to a closed file.
    triangle_dump = dump;
    if (graphics_up()) {
        // The polygon mode is saved and restored within the list itself, so a replay does not
        // leave later polygons drawn as outlines.
        glPushAttrib(GL_POLYGON_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_TRIANGLES);
    }
    draw_icosahedron(u.refine, 0);
    if (graphics_up()) {
        glEnd();
        glPopAttrib();
    }
    triangle_dump = nullptr;
    if (dump) {
        fclose(dump);
        // The request is dropped only once a file has been written; after a failed open it stands
        // for the next rebuild.
        u.dump_vertices = 0;
        print_message("vertices written to file `%s'\n", ICOS_DUMP_FILE);
    }
}

static void build_luxo()
{
    if (!graphics_up())
        return;
    use_material(11);
    glPushAttrib(GL_ENABLE_BIT);
    // On a closed sphere seen from outside, the back faces are hidden by the front ones, so
    // leaving them out loses nothing.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBegin(GL_TRIANGLES);
    draw_icosahedron(utility_sphere.refine, 1);
    glEnd();
    glPopAttrib();
}

static void build_teapot()
{
    if (!graphics_up())
        return;
    use_material(11);
    glPushMatrix();
    // A quarter turn about x carries the teapot's +y axis to +z.
    glRotated(90, 1, 0, 0);
    glutSolidTeapot(1);
    glPopMatrix();
}

void draw_cheapo_sphere()
{
    call_list(LIST_CHEAPO, build_cheapo);
}

void draw_icos_sphere()
{
    call_list(LIST_ICOS, build_icos);
}

void draw_luxo_sphere()
{
    call_list(LIST_LUXO, build_luxo);
}

// freeglut's teapot is wound clockwise: its front faces are the other way
// round from the scene's, mirrored view or not, and the scene's come back.
void draw_teapot()
{
    GLint front = GL_CCW;
    if (graphics_up()) {
        // Read and switched outside the list, because the winding in force can differ from one
        // draw to the next and a compiled list would freeze it.
        glGetIntegerv(GL_FRONT_FACE, &front);
        glFrontFace(front == GL_CCW ? GL_CW : GL_CCW);
    }
    call_list(LIST_TEAPOT, build_teapot);
    if (graphics_up())
        glFrontFace((GLenum)front);
}

// ---- drawing in the scene ----

static void draw_placed(void (*shape)())
{
    // Needs graphics, which both callers check. Vertices are scaled first and then moved: with
    // radius 6 and centre (0, 0, 2), the unit point (1, 0, 0) lands on (6, 0, 2).
    glPushMatrix();
    const Vector& c = utility_sphere_centre;
    glTranslated(c.x, c.y, c.z);
    double r = utility_sphere_radius;
    glScaled(r, r, r);
    shape();
    glPopMatrix();
}

void draw_utility_sphere_solid()
{
    // The kind is tested as a bit mask: filled shapes draw here and line shapes in
    // draw_utility_sphere_wire, so the other function returns without drawing.
    if (graphics_up() && (utility_sphere.kind & (SPHERE_LUXO | SPHERE_TEAPOT)))
        draw_placed(utility_sphere.solid);
}

void draw_utility_sphere_wire()
{
    if (!graphics_up() || !(utility_sphere.kind & (SPHERE_CHEAPO | SPHERE_ICOS)))
        return;
    // The colour is set outside the list, so a new one needs no rebuild. The anaglyph value is an
    // opaque grey, 0x99 in each channel.
    set_gl_colour_packed(anaglyph_on ? 0xff999999u : special_options.colus);
    draw_placed(utility_sphere.wire);
}

// ---- services ----

bool inside_utility_sphere(const Vector& point)
{
    // Squares are compared, which spares a root. The test is strict: at radius 6 a point exactly 6
    // away is outside.
    double r = utility_sphere_radius;
    return distance_squared_vector(point, utility_sphere_centre) < r * r;
}

// Mirrors the beads inside the sphere in the plane through its centre across the viewing
// direction: o becomes o - 2 (v . o) v, which needs v of unit length. With v = (0, 0, 1) and the
// centre at the origin, (1, 2, 3) goes to (1, 2, -3). The distance to the centre is kept, so a
// moved bead stays inside.
void reflect_beads_in_sphere()
{
    // The third row of the view rotation: the viewing direction in the model.
    Vector v{view_matrix.m[2], view_matrix.m[6], view_matrix.m[10]};
    const Vector& c = utility_sphere_centre;
    for (int b = 0; b < nbeads; ++b) {
        if (!inside_utility_sphere(beads[b]))
            continue;
        Vector o, step;
        sub_vector(o, beads[b], c);
        mult_vector(step, 2 * dot_vector(v, o), v);
        sub_vector(o, o, step);
        add_vector(beads[b], c, o);
    }
    // Called once after the loop, when all beads have their new places, and before the scene is
    // drawn from them.
    knot_changed();
    display_scene();
}

// The special_mode bit decides and show_toggle only copies it. The caller passes the value it had
// before, so an unchanged state posts no redisplay; value may be null.
void sync_sphere_show_toggle(int old_value, int* value)
{
    utility_sphere.show_toggle = (special_mode & SPECIAL_SPHERE) ? 1 : 0;
    if (value)
        *value = utility_sphere.show_toggle;
    if (utility_sphere.show_toggle != old_value)
        post_window_redisplay(VIEW_WINDOW);
}

void reset_utility_sphere()
{
    UtilitySphere& u = utility_sphere;
    // Compared before the assignments below overwrite the settings, so a list already built for
    // the defaults is kept. The same defaults also stand in the initialiser of utility_sphere.
    if (u.parallels != 9 || u.meridians != 20 || u.colatitude_start != 10)
        invalidate(LIST_CHEAPO);
    if (u.refine != 2) {
        invalidate(LIST_LUXO);
        invalidate(LIST_ICOS);
    }
    utility_sphere_centre = Vector{0, 0, 0};
    utility_sphere_radius = 6;
    u.refine = 2;
    u.parallels = 9;
    u.meridians = 20;
    u.colatitude_start = 10;
    u.wire = draw_cheapo_sphere;
    u.solid = draw_luxo_sphere;
    u.kind = SPHERE_CHEAPO;
}

// ---- the command ----

// Order picks abbreviations.
static constexpr const char* sphere_words[] = {"on",    "off",   "toggle", "cheapo", "icos",
                                               "luxo",  "teapot", "reset", "init",   "colour",
                                               "color"};
// Must keep the order of sphere_words: the switch takes the result of find_keyword as an index
// into that table.
enum {
    SPHERE_ON, SPHERE_OFF, SPHERE_TOGGLE, SPHERE_W_CHEAPO, SPHERE_W_ICOS, SPHERE_W_LUXO,
    SPHERE_W_TEAPOT, SPHERE_RESET, SPHERE_INIT, SPHERE_COLOUR, SPHERE_COLOR
};

// The icosahedral kinds: a refinement word, clamped to 0..7, rebuilds the list.
static void set_refined_kind(int kind, int list, int count, int refine)
{
    // Without a refinement word only the kind changes.
    utility_sphere.kind = kind;
    if (count > 1) {
        utility_sphere.refine = std::clamp(refine, 0, 7);
        invalidate(list);
    }
}

static void set_sphere_colour(const char* text, bool with_alpha, double alpha)
{
    int red, green, blue;
    double rd, gd, bd;
    // Text that does not parse leaves the old colour in place.
    if (!parse_colour_ints(text, &red, &green, &blue, &rd, &gd, &bd))
        return;
    int a = with_alpha ? round_to_int(255 * std::clamp(alpha, 0.0, 1.0)) : 255;
    // Red is the lowest byte and alpha the highest: 255, 128, 0 with alpha 255 packs to
    // 0xff0080ff. The casts come before the shifts because 255 << 24 does not fit a signed 32-bit
    // int.
    special_options.colus = (PackedColour)red | (PackedColour)green << 8 |
                            (PackedColour)blue << 16 | (PackedColour)a << 24;
}

// The three arrays are indexed by argument, so words[1], doubles[1] and ints[1] are readings of
// the same second argument.
void sphere_command(const char* const words[3], const double doubles[4], const int ints[4],
                    int count)
{
    UtilitySphere& u = utility_sphere;
    const char* word1 = count > 0 ? words[0] : "";
    if (strcmp(word1, "eobj") == 0) {  // exact: the dump is asked for by its full name
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "sphere eobj");
            return;
        }
        // Nothing is written yet: build_icos opens the file when the icosahedron is next drawn.
        u.dump_vertices = 1;
        // The list may be built already; the next drawing builds it again.
        invalidate(LIST_ICOS);
        print_message("will write vertices\n");
        return;
    }
    switch (find_keyword(word1, sphere_words)) {
    case SPHERE_ON: special_mode |= SPECIAL_SPHERE; break;
    case SPHERE_OFF: special_mode &= ~SPECIAL_SPHERE; break;
    case SPHERE_TOGGLE: special_mode ^= SPECIAL_SPHERE; break;
    case SPHERE_W_CHEAPO:
        u.wire = draw_cheapo_sphere;
        u.kind = SPHERE_CHEAPO;
        // Arguments left out keep their old values. `cheapo 5 8 30` gives parallels at 30, 60, 90,
        // 120 and 150 degrees and meridians 45 degrees apart.
        if (count > 1) {
            u.parallels = std::max(1, ints[1]);
            if (count > 2)
                u.meridians = std::max(1, ints[2]);
            if (count > 3)
                u.colatitude_start = doubles[3];
            invalidate(LIST_CHEAPO);
        }
        break;
    case SPHERE_W_ICOS:
        u.wire = draw_icos_sphere;
        set_refined_kind(SPHERE_ICOS, LIST_ICOS, count, ints[1]);
        break;
    case SPHERE_W_LUXO:
        u.solid = draw_luxo_sphere;
        set_refined_kind(SPHERE_LUXO, LIST_LUXO, count, ints[1]);
        break;
    case SPHERE_W_TEAPOT:
        u.solid = draw_teapot;
        // The teapot depends on no setting, so its list is not invalidated.
        u.kind = SPHERE_TEAPOT;
        break;
    case SPHERE_RESET:
    case SPHERE_INIT: reset_utility_sphere(); break;
    case SPHERE_COLOUR:
    case SPHERE_COLOR: set_sphere_colour(count > 1 ? words[1] : "", count > 2, doubles[2]); break;
    default:
        // Plain numbers come here, and their count picks the meaning: `4` sets the radius, `1 2`
        // the centre (1, 2, 0), and `4 1 2 3` radius 4 at (1, 2, 3).
        if (count == 1)
            utility_sphere_radius = doubles[0];
        else if (count == 2 || count == 3)
            utility_sphere_centre = Vector{doubles[0], doubles[1], count == 3 ? doubles[2] : 0};
        else if (count >= 4) {
            utility_sphere_radius = doubles[0];
            utility_sphere_centre = Vector{doubles[1], doubles[2], doubles[3]};
        }
        if (special_mode & SPECIAL_SPHERE)
            params.dirty = 1;
        break;
    }
    if (params.verbose) {
        const Vector& c = utility_sphere_centre;
        print_message("Utility sphere of radius %.2f at (%.2f, %.2f, %.2f) %s\n",
                      utility_sphere_radius, c.x, c.y, c.z,
                      (special_mode & SPECIAL_SPHERE) ? "on" : "off");
    }
    post_window_redisplay(VIEW_WINDOW);
    // show_toggle still holds the state before this command, so the sync can tell whether on, off
    // or toggle changed it.
    int old = u.show_toggle;
    sync_sphere_show_toggle(old, nullptr);
}

// sphere on|off|toggle | cheapo [P [M [S]]] | icos [R] | luxo [R] | teapot
//        | reset | colour C [A] | eobj | R | X Y [Z] | R X Y Z
void cmd_sphere(CommandWords& w)
{
    // Shifted by one: w.words has the command itself in front, while w.doubles and w.ints start at
    // the first argument.
    const char* words[3] = {w.words[1], w.words[2], w.words[3]};
    sphere_command(words, w.doubles, w.ints, w.count);
}

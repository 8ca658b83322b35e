// The scenery's frame: placing, turning, sizing and spinning every object,
// the depth sort, snapshots of the link and the crossing-number sphere.
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/crossings.h"
#include "analysis/geometry.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/bead_frames.h"
#include "render/component_colours.h"
#include "render/component_groups.h"
#include "render/draw.h"
#include "render/eobj.h"
#include "render/render_local.h"
#include "render/scenery.h"
#include "render/scenery_scale.h"
#include "render/sphere_subdivision.h"
#include "render/texture.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/scripts.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Draws the scenery each frame and builds the textures and display list it uses. draw_scenery
// sorts the list if asked, then has each object located, oriented, scaled, spun and drawn, passing
// along the seconds since the previous frame so that sizes change at a steady rate. The sort uses
// the positions left by the previous drawing, because locating happens in the drawing loop. The
// crossing-number sphere is compiled once into a display list and replayed until a rebuild is
// requested. Snapshots render the link into the back buffer, read it back as a texture and join
// the same list as quads. All of it needs a current GL context.
static double last_draw_time = -1;  // before the first frame
// Number of snapshots taken without arguments; each one goes to the next component in turn.
static int snapshot_counter = 0;

// Clamping to the target keeps a long frame from overshooting and then oscillating. Size 1 with
// target 2 and grow rate 1 gives 1.5 after half a second, and exactly 2 after three seconds.
double scenery_size_step(double size, double target, double elapsed, double grow_rate,
                         double shrink_rate)
{
    if (size < target)
        return std::min(target, size + elapsed * grow_rate);
    if (size > target)
        return std::max(target, size - elapsed * shrink_rate);
    return size;
}

// ---- placing one object ----

// The object's located point into its position; false when its index names
// nothing this frame.
static bool locate_object(SceneryObject* o)
{
    // The index is checked afresh every frame, since beads and components can change after the
    // object was placed. A failed check only hides the object for that frame; it stays in the
    // list.
    const int i = o->location_index;
    if (o->flags & (SCENERY_BCOMP | SCENERY_ECOMP | SCENERY_CMCOMP)) {
        if (i < 0 || i >= ncomps)
            return false;
        const Component& c = comps[i];
        // An empty component has its last bead before its first, so it offers no bead to stand on.
        if (c.last < c.first)
            return false;
        if (o->flags & SCENERY_BCOMP)
            o->position = beads[c.first];
        else if (o->flags & SCENERY_ECOMP)
            o->position = beads[c.last];
        else
            component_centroid(o->position, i);
    } else if (o->flags & SCENERY_BEAD) {
        if (i < 0 || i >= nbeads || !next_bead)  // graph mode keeps no rings
            return false;
        interpolate_vector(o->position, beads[i], beads[next_bead[i]], o->edge_fraction);
    } else if (o->flags & SCENERY_TXT) {
        // Without the hook, or without any location bit, the position keeps its earlier value.
        if (scenery_text_position_hook)
            o->position = scenery_text_position_hook(i);
    }
    // Tested after the location bits, so a four-dimensional point overrides whatever they
    // produced.
    if ((o->flags & SCENERY_4D) && scenery_project_4d_hook)
        o->position = scenery_project_4d_hook(o->point_4d);
    return true;
}

// The bead an orientation frame is taken at.
static int located_bead(const SceneryObject* o)
{
    const int i = o->location_index;
    if ((o->flags & (SCENERY_BCOMP | SCENERY_ECOMP)) && i >= 0 && i < ncomps)
        return (o->flags & SCENERY_BCOMP) ? comps[i].first : comps[i].last;
    if (o->flags & SCENERY_BEAD)
        return i;
    // Centroids, text objects and free points have no bead of their own and borrow the frame of
    // bead 0.
    return 0;
}

// Multiplies the object's rotation onto the matrix, which must already be translated to its
// position. If several orientation bits were set, the first one tested here would win; with none,
// or with an unusable bead, the axes stay as they are.
static void orient_object(const SceneryObject* o, const double billboard[16])
{
    const int f = o->flags;
    if (f & SCENERY_BILLBOARD) {
        glMultMatrixd(billboard);
        return;
    }
    if (f & (SCENERY_ORIENTATION | SCENERY_WALK | SCENERY_YORIENTATION)) {
        const int bead = located_bead(o);
        if (bead < 0 || bead >= nbeads || !next_bead || !prev_bead)
            return;
        if (f & SCENERY_ORIENTATION) {
            bead_frame_view_z(bead);
            // Lifts the object along the frame's z axis by an amount that follows the tube radius:
            // radius 0.5 gives 0.7. This comes before the object's own scaling, so its size does
            // not change the lift.
            glTranslated(0, 0, 1.2 * params.cyl_rad + 0.1);
        } else if (f & SCENERY_WALK) {
            bead_frame_world_z(bead);
        } else {
            bead_frame_view_y(bead);
        }
        return;
    }
    if (f & SCENERY_TESTING) {
        const Vector* t = scenery_settings.test_frame;
        // GL reads matrices column by column, so the three test vectors become the images of the
        // x, y and z axes.
        const double m[16] = {t[0].x, t[0].y, t[0].z, 0, t[1].x, t[1].y, t[1].z, 0,
                              t[2].x, t[2].y, t[2].z, 0, 0,      0,      0,      1};
        glMultMatrixd(m);
    }
}

// White leaves the texture's colours untinted, and the texture's alpha works through the blending
// draw_scenery has enabled. Texturing is switched off again so that the next object does not
// inherit it.
static void draw_quad(const SceneryQuad* q)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, q->texture);
    glColor4d(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3d(q->normal.x, q->normal.y, q->normal.z);
    for (int k = 0; k < 4; ++k) {
        glTexCoord2d(q->texture_coordinates[k][0], q->texture_coordinates[k][1]);
        glVertex3d(q->corners[k].x, q->corners[k].y, q->corners[k].z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// GL applies the last transformation to the vertices first: the object is spun about its own
// origin, then offset, sized, oriented and finally moved into place. Reordering these calls would,
// for instance, make the object orbit its offset. An unlocatable object returns before the matrix
// push, so the stack stays balanced.
static void draw_object(SceneryObject* o, const double billboard[16], double now, double elapsed)
{
    if (!locate_object(o))
        return;
    if (o->rolling) {
        o->position.y -= group_rolling_distance_at(o->group, o->roll_time, now);
        // Moving the start time up makes the next frame subtract only the distance rolled since
        // this one.
        o->roll_time = now;
    }
    glPushMatrix();
    glTranslated(o->position.x, o->position.y, o->position.z);
    orient_object(o, billboard);
    // A global scale of 2 is cancelled by a factor of 0.5; a zero scale has no inverse and is left
    // alone.
    if ((o->flags & SCENERY_CONSTANT_SIZE) && params.scale != 0)
        glScaled(1 / params.scale, 1 / params.scale, 1 / params.scale);
    o->size = scenery_size_step(o->size, o->target_size, elapsed, o->grow_rate, o->shrink_rate);
    const double size = o->size * scenery_display_scale;
    glScaled(size, size, size);
    // Coming after the scaling, the offset is in the object's own units and grows with it.
    glTranslated(o->offset.x, o->offset.y, o->offset.z);
    // The angle comes from absolute time, not from adding up steps, so the frame rate cannot make
    // it drift. At 90 degrees per second with phase 30, time 5 gives 480, which wraps to 120.
    const double angle = positive_fmod(o->spin_rate * now + o->spin_phase, 360);
    if (angle != 0)
        glRotated(angle, o->spin_axis.x, o->spin_axis.y, o->spin_axis.z);
    switch (o->kind) {
    case SCENERY_GROUP: draw_component_group(o->group); break;
    case SCENERY_EOBJ: draw_eobj(o->eobj); break;
    case SCENERY_QUAD: draw_quad(o->quad); break;
    default: break;
    }
    glPopMatrix();
}

// ---- sorting ----

void scenery_sort()
{
    std::vector<SceneryObject*> objects;
    for (SceneryObject* o = scenery_head; o; o = o->next) {
        project_to_window(o->window_position, o->position);
        if (o->kind == SCENERY_EOBJ) {
            if (!o->eobj) {
                if (params.Debug)
                    fprintf(stderr, "NULL pointer in scenery_sort()!\n");
            } else if (!o->eobj->head) {
                if (params.Debug)
                    fprintf(stderr, "NULL pointer (first_entity) in scenery_sort()!\n");
            } else if (!(o->eobj->flags & EOBJ_TRANSLUCENT) && o->eobj->head->texture == 0) {
                o->window_position.z = 100000;  // opaque and plain: drawn first
            }
        }
        objects.push_back(o);
    }
    // The window positions are already stored by now, and a list of none or one needs no
    // relinking.
    if (objects.size() < 2)
        return;
    // Larger depths go first, so that translucent objects blend over what lies behind them.
    // Priority settles equal depths, which matters chiefly for the opaque objects sharing 100000:
    // priority 5 is drawn before 2. Stability keeps remaining ties in list order from frame to
    // frame.
    std::stable_sort(objects.begin(), objects.end(), [](const SceneryObject* a, const SceneryObject* b) {
        if (a->window_position.z != b->window_position.z)
            return a->window_position.z > b->window_position.z;
        return a->priority > b->priority;
    });
    scenery_head = objects.front();
    scenery_tail = objects.back();
    // The vector holds every object of the old list, so rewriting both links of each one rebuilds
    // the chain without losing any.
    for (size_t k = 0; k < objects.size(); ++k) {
        objects[k]->prev = k > 0 ? objects[k - 1] : nullptr;
        objects[k]->next = k + 1 < objects.size() ? objects[k + 1] : nullptr;
    }
}

// ---- the crossing-number sphere ----

static unsigned sphere_list = 0;
static int sphere_triangles = 0, sphere_colour_changes = 0, sphere_last_k = -1;

// Colours one triangle by the count seen along the direction of its centre. This runs while the
// display list is being compiled, so the costly counting is done once per build and only the
// colours and vertices are replayed.
static void acn_sphere_triangle(const Vector& a, const Vector& b, const Vector& c, double)
{
    const ScenerySettings& s = scenery_settings;
    Vector sum, d;
    add_vector(sum, a, b);
    add_vector(sum, sum, c);
    normalize_vector(d, sum);
    const int n = s.acn_degree ? max_plane_intersections(d) : count_projection_crossings(d);
    // With a minimum of 3, a count of 5 gives step 2: the hue moves two increments and alpha is
    // 0.5. Counts up to the minimum give step 0, which is fully transparent; alpha stops at 0.75
    // from step 3, and the hue stops changing at step 20.
    const int k = std::clamp(n - s.acn_min_crossings, 0, 20);
    // GL keeps the current colour between vertices, so a run of triangles with the same step needs
    // only one colour call in the list.
    if (k != sphere_last_k) {
        double r = 0, g = 0, bl = 0;
        hsv_to_rgb(s.acn_hue_start + k * s.acn_hue_increment, 1, 1, &r, &g, &bl);
        glColor4d(r, g, bl, std::min(k, 3) * 0.25);
        sphere_last_k = k;
        ++sphere_colour_changes;
    }
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glVertex3d(c.x, c.y, c.z);
    ++sphere_triangles;
    if (params.verbose && sphere_triangles % 10220 == 0)
        print_percent(sphere_triangles, 20.0 * std::pow(4.0, s.acn_level));
}

// Zeroing the name makes draw_acn_sphere build a new list the next time the sphere is shown.
void scenery_delete_sphere_list()
{
    if (sphere_list)
        glDeleteLists(sphere_list, 1);
    sphere_list = 0;
}

static void build_acn_sphere()
{
    ScenerySettings& s = scenery_settings;
    s.acn_rebuild = false;
    if (params.verbose)
        print_message("Generating scenery sphere at level %d, minimum xing number %d, hue "
                      "start/incr = %.1f/%.1f...\n",
                      s.acn_level, s.acn_min_crossings, s.acn_hue_start, s.acn_hue_increment);
    // An existing list name is reused; compiling into it replaces the old contents.
    if (!sphere_list)
        sphere_list = glGenLists(1);
    sphere_triangles = sphere_colour_changes = 0;
    // No step is negative, so the first triangle is certain to set its colour.
    sphere_last_k = -1;
    const double start = get_time();
    double estimate = 0;
    glNewList(sphere_list, GL_COMPILE);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_TRIANGLES);
    // The callback emits vertices, so the subdivision has to run between glBegin and glEnd. If
    // time runs out, the list is still closed properly and holds the triangles made so far.
    const bool finished = subdivide_icosahedron_timed(&estimate, std::max(0, s.acn_level),
                                                      acn_sphere_triangle, s.acn_time_limit);
    glEnd();
    glPopAttrib();
    glEndList();
    char text[64];
    if (params.verbose) {
        duration_text(text, sizeof text, get_time() - start);
        print_message("\nDone!  (%d triangles (%d), %s)\n", sphere_triangles,
                      sphere_colour_changes, text);
    }
    // The script is read only after the list is closed, so nothing it draws can be compiled into
    // the sphere.
    if (!finished) {
        cmd_read("icos_subd_timout.qvs");
        print_message("Current settings equivalent to `scenery acn time %.1f'\n",
                      s.acn_time_limit);
        const double required = estimate * 1.022;
        duration_text(text, sizeof text, required);
        print_message("Required time for subdivision level %d is about %s (%.0f secs),\nenter "
                      "command `scenery acn time %.0f' to allow enough time.\n",
                      s.acn_level, text, required, required);
    }
}

// The radius is applied at replay, so changing it needs no rebuild, unlike settings that affect
// the counting or colours.
static void draw_acn_sphere()
{
    if (scenery_settings.acn_rebuild || !sphere_list)
        build_acn_sphere();
    const double r = scenery_settings.acn_radius;
    glPushMatrix();
    glScaled(r, r, r);
    glCallList(sphere_list);
    glPopMatrix();
}

// ---- the frame ----

void draw_scenery()
{
    if (!graphics_up())
        return;
    const double now = get_time();
    // The first frame thus sees zero elapsed time and no size jumps.
    if (last_draw_time < 0)
        last_draw_time = now;
    if (scenery_head) {
        const double* v = view_matrix.m;
        // The transposed rotation part of the view matrix, which for a pure rotation is its
        // inverse. Multiplied after the view, it cancels the turning, so billboards face the
        // viewer.
        const double billboard[16] = {v[0], v[4], v[8],  0, v[1], v[5], v[9], 0,
                                      v[2], v[6], v[10], 0, 0,    0,    0,    1};
        if (scenery_settings.sorting)
            scenery_sort();
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const double elapsed = now - last_draw_time;
        for (SceneryObject* o = scenery_head; o; o = o->next)
            draw_object(o, billboard, now, elapsed);
        glPopAttrib();
    }
    // Updated even when the list is empty; otherwise the first object added after a pause would
    // grow by the whole pause at once.
    last_draw_time = now;
    if (scenery_settings.acn_on)
        draw_acn_sphere();
}

// ---- snapshots ----

// The link drawn into the back buffer from the front, its pixels read back
// with black made transparent; malloc'd, or null.
static unsigned char* snapshot_pixels(int side)
{
    unsigned char* pixels = (unsigned char*)malloc((size_t)side * side * 4);
    if (!pixels) {
        print_error("can't get memory for buffer");
        return nullptr;
    }
    // Saves the viewport, draw buffer, clear colour and matrix mode. Matrices are not attributes,
    // so both are pushed separately and popped before this is.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0, 0, -5);  // the eye at (0, 0, 5) looking at the origin, y up
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, side, side);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_knot();
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    for (size_t k = 0; k < (size_t)side * side; ++k) {
        unsigned char* p = pixels + 4 * k;
        // The channel sum decides: 6, 7, 7 makes 20 and is opaque, while 6, 6, 7 makes 19 and is
        // transparent. Very dark parts of the link vanish along with the background.
        p[3] = p[0] + p[1] + p[2] >= 20 ? 255 : 0;
    }
    return pixels;
}

// Takes the picture first and creates the object only once the texture exists, so a failure on the
// way adds nothing to the list. Each early exit after the allocation frees the quad.
void scenery_snapshot(const char* const* words, const double* numbers, int count)
{
    ScenerySettings& s = scenery_settings;
    int location = SCENERY_BCOMP, index = 0;
    double fraction = 0;
    if (count == 0) {
        // A number past the last component is accepted here; locate_object then skips the object
        // when drawing.
        index = snapshot_counter++;
    } else if (count == 1) {
        index = (int)numbers[0];
    } else {
        location = scenery_location_kind(words[0]);
        if (!location)
            return;
        double at = numbers[1];
        if (location == SCENERY_ARCLENGTH) {
            // Turns a share of the whole length into a bead number: 0.5 with 101 beads gives 50.5,
            // that is bead 50 and fraction 0.5.
            at *= nbeads;
            location = SCENERY_BEAD;
        }
        index = (int)std::floor(at);
        if (location == SCENERY_BEAD)
            fraction = at - std::floor(at);
    }
    SceneryQuad* quad = (SceneryQuad*)calloc(1, sizeof(SceneryQuad));
    if (!quad) {
        print_error("!out of memory for scenery");
        return;
    }
    // The display parameters in a copy of our own: a mode may hold parsave's.
    DisplayParameters kept;
    // Must come before the radius, fit and luxo changes below, which are meant for the picture
    // alone. The restore precedes the null test, so a failed snapshot also gets the user's display
    // back.
    save_display_parameters(kept);
    params.cyl_rad = s.snapshot_cyl_rad;
    execute_command_text("fitto 9");
    if (s.snapshot_luxo)
        execute_command_text("luxo");
    make_view_window_current();
    unsigned char* pixels = snapshot_pixels(s.snapshot_size);
    restore_display_parameters(kept);
    view_matrices_state = 1;
    if (!pixels) {
        free(quad);
        return;
    }
    quad->texture = make_mipmapped_texture(pixels, s.snapshot_size, s.snapshot_size, GL_RGBA);
    free(pixels);
    static constexpr double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        quad->corners[k] = Vector{corners[k][0], corners[k][1], 0};
        // Maps -1 to 0 and 1 to 1. glReadPixels returns the bottom row first, so the lower corners
        // take texture row 0 and the picture stands upright.
        quad->texture_coordinates[k][0] = (corners[k][0] + 1) / 2;
        quad->texture_coordinates[k][1] = (corners[k][1] + 1) / 2;
    }
    quad->normal = Vector{0, 0, 1};
    // The origin is a placeholder; the location bits set below make locate_object replace it when
    // drawing.
    SceneryObject* o = scenery_new_object(SCENERY_QUAD, Vector{0, 0, 0});
    if (!o) {
        glDeleteTextures(1, &quad->texture);
        free(quad);
        return;
    }
    // From here the object holds the quad and its texture, so neither is released in this
    // function.
    o->quad = quad;
    // Overwrites the flags the new object came with. Snapshots always face the viewer, and those
    // tied to a text object also ignore the global scale.
    o->flags = location | SCENERY_BILLBOARD | (location == SCENERY_TXT ? SCENERY_CONSTANT_SIZE : 0);
    o->location_index = index;
    o->edge_fraction = fraction;
    params.dirty = 1;
}

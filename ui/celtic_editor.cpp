// The Celtic editor's mode of the view window: an orthographic picture of
// the grid in layers, the edge, spoke or cell under the pointer, breaklines
// and active cells toggled with the left button, and the editor's keys.
#include "ui/celtic_editor.h"

#include <GL/freeglut.h>
#include <cstdio>

#include "construct/celtic/celtic.h"
#include "knot/vector.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/gl_state.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/window_table.h"
#include "ui/fonts.h"
#include "ui/modes.h"

CelticEditorFlags celtic_editor = {0, 0, 0, 0, 0, 0, -1022};

// Bits of celtic_show_flags. The first four, the three grids and the breaklines, add up to 15, the
// mask that show_only keeps.
constexpr int LAYER_PRIMARY = 1, LAYER_SECONDARY = 2, LAYER_TERTIARY = 4, LAYER_BREAKLINES = 8,
              LAYER_CENTRELINES = 16, LAYER_INTERLACE = 32, LAYER_NUGATORIES = 64;
constexpr double LAYER_STEP = 0.1;  // later layers lie above earlier ones
constexpr double HOVER_LIFT = 1;    // the highlight above every layer

InteractionModeRecord celtic_mode_record()
{
    // The mask names the same seven callbacks that are filled in below it, so a further callback
    // needs both its bit and its function.
    InteractionModeRecord record;
    record.slots = SLOT_DISPLAY | SLOT_RESHAPE | SLOT_MOUSE | SLOT_MOTION | SLOT_PASSIVE_MOTION |
                   SLOT_KEYBOARD | SLOT_KEYBOARD_UP;
    record.callbacks.display = celtic_display;
    record.callbacks.reshape = celtic_reshape;
    record.callbacks.mouse = celtic_mouse;
    record.callbacks.motion = celtic_motion;
    record.callbacks.passive_motion = celtic_passive_motion;
    record.callbacks.keyboard = celtic_keyboard;
    record.callbacks.keyboard_up = celtic_keyboard_up;
    // Pictures and `display` draw what the window shows; the next mode
    // switch installs the display function again.
    record.enter = [] { display_function = celtic_display; };
    return record;
}

// ---- drawing helpers ----

static void vertex(const Vector& v)
{
    glVertex3d(v.x, v.y, v.z);
}

// Two vertices of a GL_LINES batch: the caller must have opened glBegin(GL_LINES), and can send
// many lines in one batch.
static void line(const Vector& a, const Vector& b)
{
    vertex(a);
    vertex(b);
}

// Opens and closes its own batch, so it must not be called between another glBegin and glEnd.
static void outline(const CelticCell& cell)
{
    glBegin(GL_LINE_LOOP);
    for (const Vector& corner : cell.corners)
        vertex(corner);
    glEnd();
}

// Changes the current matrix and adds to earlier lifts, so a lift meant for one item needs
// glPushMatrix and glPopMatrix around it.
static void lift(double dz)
{
    glTranslated(0, 0, dz);
}

// The neighbour's edge number of edge k, kept in 0..3 for read grids.
static int facing_edge(const CelticCell& cell, int k)
{
    return cell.facing[k] & 3;
}

static void draw_number(int n, const Vector& at)
{
    char text[16];
    snprintf(text, sizeof text, "%d", n);
    draw_text_current_font(text, at.x, at.y, at.z);
}

// Each inner point beside edge k to the neighbour's inner point across it.
static void facing_links(const CelticCell& cell, int k, const CelticCell& nb)
{
    // Two cells that share an edge number its ends in opposite directions, so k pairs with f + 1
    // and k + 1 with f. For k = 1 and f = 3, inner point 1 goes to the neighbour's 0 and inner
    // point 2 to its 3.
    int f = facing_edge(cell, k);
    line(cell.inner_points[k], nb.inner_points[(f + 1) % 4]);
    line(cell.inner_points[(k + 1) % 4], nb.inner_points[f]);
}

// ---- layers ----

void celtic_draw_primary()
{
    glColor3d(0, 0.4, 0.4);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active)
            continue;
        outline(*c);
        if (celtic_editor.index_labels) {
            draw_number(c->index, c->centre);
            for (int k = 0; k < 4; ++k)
                draw_number(k, c->inner_points[k]);
        }
    }
    CelticCell* h = celtic_hovered_cell;
    if (!h)
        return;
    // The lift is undone afterwards, so the next layers keep their own heights. With all six
    // layers shown the top one is at 0.6, while this highlight is at 0.3 + 1 = 1.3.
    glPushMatrix();
    lift(HOVER_LIFT);
    glColor3d(0, 1, 1);
    int k = h->hover_edge & 3;
    // An edge crossed by a secondary break is not highlighted, because edit_hovered refuses a
    // primary break there. The other branch takes inactive cells too: they are missing from the
    // grid, and the outline shows which one a click would turn on.
    if (celtic_editor.hovered_edge && h->active && !h->secondary_breaks[k]) {
        glBegin(GL_LINES);
        line(h->corners[k], h->corners[(k + 1) % 4]);
        glEnd();
    } else if (celtic_editor.active_edit) {
        outline(*h);
        glBegin(GL_LINES);
        for (int e = 0; e < 4; ++e)
            if (h->neighbours[e])
                facing_links(*h, e, *h->neighbours[e]);
        glEnd();
    }
    glPopMatrix();
}

void celtic_draw_secondary()
{
    glColor3d(0.2, 0.2, 0.2);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active)
            continue;
        outline(*c);
        glBegin(GL_LINES);
        for (const Vector& midpoint : c->edge_midpoints)
            line(c->centre, midpoint);
        glEnd();
    }
    CelticCell* h = celtic_hovered_cell;
    if (!h || !celtic_editor.hovered_spoke || !h->active)
        return;
    int k = h->hover_edge & 3;
    CelticCell* nb = h->neighbours[k];
    // A secondary break runs from centre to centre, so the spoke needs a cell on its far side and
    // no primary break across its way. These are the conditions edit_hovered sets for a spoke.
    if (!nb || h->primary_breaks[k])
        return;
    glPushMatrix();
    lift(HOVER_LIFT);
    glColor3d(1, 1, 1);
    glBegin(GL_LINES);
    line(h->centre, h->edge_midpoints[k]);
    // The neighbour's half of the spoke ends at its own midpoint of the shared edge, which it
    // knows by another number than k.
    line(nb->centre, nb->edge_midpoints[facing_edge(*h, k)]);
    glEnd();
    glPopMatrix();
}

// The inner point of the diagonal cell at the corner it shares with this one.
static const Vector& diagonal_inner_point(const CelticCell& diagonal, const Vector& corner)
{
    // There is no facing number for diagonal cells, so the shared corner is found as the nearest
    // of the four. Corner k and inner point k belong together, which lets the corner's number
    // select the inner point. A negative `best` means that nothing has been measured yet, and
    // squared distances give the same order as true ones.
    int nearest = 0;
    double best = -1;
    for (int k = 0; k < 4; ++k) {
        double d = distance_squared_vector(diagonal.corners[k], corner);
        if (best < 0 || d < best) {
            best = d;
            nearest = k;
        }
    }
    return diagonal.inner_points[nearest];
}

void celtic_draw_tertiary()
{
    glColor3d(0, 0.5, 0);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active)
            continue;
        glBegin(GL_LINE_LOOP);
        for (const Vector& p : c->inner_points)
            vertex(p);
        glEnd();
        glBegin(GL_LINES);
        line(c->inner_points[0], c->inner_points[2]);
        line(c->inner_points[1], c->inner_points[3]);
        for (int k = 0; k < 4; ++k) {
            CelticCell* nb = c->neighbours[k];
            // Each shared edge once, from the cell of the lower index.
            if (!nb || nb->index < c->index || !nb->active)
                continue;
            int f = facing_edge(*c, k);
            facing_links(*c, k, *nb);
            // With the two links just drawn, these join both inner points on this side to both on
            // the other. For k = 0 and f = 2, facing_links draws 0 to 3 and 1 to 2, and these
            // lines add 0 to 2 and 1 to 3.
            line(c->inner_points[k], nb->inner_points[f]);
            line(c->inner_points[(k + 1) % 4], nb->inner_points[(f + 1) % 4]);
        }
        for (int k = 0; k < 4; ++k) {
            CelticCell* d = c->diagonals[k];
            if (d && d->active)
                line(c->inner_points[k], diagonal_inner_point(*d, c->corners[k]));
        }
        glEnd();
    }
}

void celtic_draw_breaklines()
{
    // One batch serves all cells, since GL accepts colour changes between vertices. A secondary
    // break is drawn in red from the centre to the edge, this cell's half of it, so the other half
    // appears through the neighbour's own flag. A primary break is drawn in orange along the edge
    // itself.
    glBegin(GL_LINES);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active)
            continue;
        for (int k = 0; k < 4; ++k) {
            if (c->secondary_breaks[k]) {
                glColor3d(1, 0, 0);
                line(c->centre, c->edge_midpoints[k]);
            }
            if (c->primary_breaks[k]) {
                glColor3d(1, 0.6, 0);
                line(c->corners[k], c->corners[(k + 1) % 4]);
            }
        }
    }
    glEnd();
}

// The points of a path in order; a complete path closes on its first.
template <typename Visit>
static void each_point(const CelticPath& path, Visit visit)
{
    // The count ends the walk, so the links may run in a ring; a null link ends it early. The last
    // point is given the first as its `next` even on an open path: points A, B, C yield (A, B),
    // (B, C), (C, A). A visitor that draws segments must therefore skip incomplete paths, as the
    // interlace does.
    CelticPathPoint* p = path.first_point;
    for (int i = 0; p && i < path.point_count; ++i) {
        CelticPathPoint* next = i + 1 < path.point_count ? p->next : path.first_point;
        visit(*p, next);
        p = p->next;
    }
}

void celtic_draw_centrelines()
{
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        glColor3d(path->red, path->green, path->blue);
        // A path still being traced is drawn open, so the gap between its ends stays visible.
        glBegin(path->complete ? GL_LINE_LOOP : GL_LINE_STRIP);
        each_point(*path, [](const CelticPathPoint& p, CelticPathPoint*) { vertex(p.position); });
        glEnd();
    }
}

// The point a fraction t of the way from a to b: 0 gives a, 1 gives b.
static Vector along(const Vector& a, const Vector& b, double t)
{
    Vector d, out;
    sub_vector(d, b, a);
    mult_vector(d, t, d);
    add_vector(out, a, d);
    return out;
}

void celtic_draw_interlace()
{
    // The width grows with the zoom, so strands keep their thickness relative to the grid. GL does
    // not accept a width change inside glBegin and glEnd, so it is set before the batch and put
    // back after it.
    glLineWidth((float)(5 * params.scale * line_width_factor));
    glBegin(GL_LINES);
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        if (!path->complete)
            continue;
        glColor3d(path->red, path->green, path->blue);
        each_point(*path, [](const CelticPathPoint& p, CelticPathPoint* next) {
            if (!next)
                return;
            // The sign belongs to the point where the segment starts. A segment from 0 to 8 that
            // passes under is drawn from 0 to 2 and from 6 to 8.
            if (p.sign == -1) {
                // The strand passes under here: its middle half is left out.
                line(p.position, along(p.position, next->position, 0.25));
                line(along(p.position, next->position, 0.75), next->position);
            } else {
                line(p.position, next->position);
            }
        });
    }
    glEnd();
    glLineWidth((float)line_width_factor);
}

// Handed to celtic_path_size as its callback; the vertex falls into the GL_POINTS batch that
// celtic_draw_nugatories holds open around the call.
static void mark_nugatory(const Vector& point)
{
    vertex(point);
}

// With draw 0 it makes no GL calls of its own and just refreshes the counts, so it can serve
// without a picture.
void celtic_draw_nugatories(int draw)
{
    // Recounted at each drawing, so that redraws do not add up.
    celtic_nugatories = 0;
    // A start value meant to exceed any path's size; it stays as it is when there are no paths.
    celtic_smallest_path = 1000000;
    if (draw) {
        glColor3d(0.3, 0.5, 0.7);
        glPointSize((float)(16 * line_width_factor));
        glBegin(GL_POINTS);
    }
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        int size = celtic_path_size(path, draw ? mark_nugatory : nullptr);
        if (size < celtic_smallest_path)
            celtic_smallest_path = size;
    }
    if (draw) {
        glEnd();
        glPointSize((float)line_width_factor);
    }
}

// ---- the mode's callbacks ----

void celtic_reshape(int width, int height)
{
    // A window can be reported with no width or height, and the ratio below divides by the height.
    if (width <= 0)
        width = 1;
    if (height <= 0)
        height = 1;
    double a = (double)width / height;
    Matrix4 projection;
    // The shorter side spans -10 to 10 and the longer one more, so the central 20 by 20 square
    // stays in view undistorted. A window of 800 by 400 gives a = 2 and x from -20 to 20; one of
    // 400 by 800 gives a = 0.5 and y from -20 to 20.
    if (a > 1)
        ortho_matrix4(projection, -10 * a, 10 * a, -10, 10, -10, 10);
    else
        ortho_matrix4(projection, -10, 10, -10 / a, 10 / a, -10, 10);
    load_projection_matrix(projection);
    if (graphics_up()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, width, height);
    }
    // Stored without graphics as well; celtic_passive_motion needs the height to turn the
    // pointer's y round.
    windows[VIEW_WINDOW].width = width;
    windows[VIEW_WINDOW].height = height;
    view_matrices_state = 1;
}

void celtic_display()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // Saves the enable flags, colour, line and point state that this function and the layers
    // change; the matching glPopAttrib gives them back to the other modes.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    view_redisplay_pending = 0;
    update_clear_colour((uint32_t)params.background);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL applies the later call to the points first: they are scaled about the origin and then
    // moved, so the shift does not grow with the zoom.
    glTranslated(params.trx, params.try_, params.trz);
    glScaled(params.scale, params.scale, params.scale);
    // Bottom to top; the nugatory markers stay on the interlace's level.
    static constexpr struct {
        int bit;
        void (*draw)();
    } layers[] = {
        {LAYER_TERTIARY, celtic_draw_tertiary},     {LAYER_SECONDARY, celtic_draw_secondary},
        {LAYER_PRIMARY, celtic_draw_primary},       {LAYER_BREAKLINES, celtic_draw_breaklines},
        {LAYER_CENTRELINES, celtic_draw_centrelines}, {LAYER_INTERLACE, celtic_draw_interlace},
    };
    // A hidden layer adds no lift: with just the tertiary grid and the interlace shown, they lie
    // at 0.1 and 0.2 before scaling.
    for (const auto& layer : layers) {
        if (!(celtic_show_flags & layer.bit))
            continue;
        lift(LAYER_STEP);
        layer.draw();
    }
    if (celtic_show_flags & LAYER_NUGATORIES)
        celtic_draw_nugatories(1);
    glPopMatrix();
    glPopAttrib();
    if (double_buffered)
        glutSwapBuffers();
    else
        glFlush();
}

// edge_hit sets these and does not reset them, so each pointer move has to start from here.
static void clear_hover()
{
    celtic_editor.hovered_edge = 0;
    celtic_editor.hovered_spoke = 0;
    celtic_hovered_cell = nullptr;
}

// The whole cell under the pointer, for activating it.
static bool cell_hit(const CelticCell& c, const Vector& p)
{
    // The cell is taken as a rectangle about the line from midpoint 0 to midpoint 2, reaching h to
    // either side. If midpoints 1 and 3 are 4 apart, h is 2.
    double h = distance_vector(c.edge_midpoints[1], c.edge_midpoints[3]) / 2;
    return inside_segment_rectangle_vector(c.edge_midpoints[0], c.edge_midpoints[2], p, h);
}

static void list_cell(const CelticCell& c)
{
    // Pointer moves arrive in quick succession, so a cell is listed once on entry and again only
    // after another has been listed. The remembered index outlives the key's release: pressing 'i'
    // again over the same cell prints nothing.
    if (!celtic_editor.cell_info || c.index == celtic_editor.last_info_cell)
        return;
    celtic_editor.last_info_cell = c.index;
    print_message("index: %d mark:%d %d %d %d  pbreak %d %d %d %d\n", c.index, c.visits[0],
                  c.visits[1], c.visits[2], c.visits[3], c.primary_breaks[0], c.primary_breaks[1],
                  c.primary_breaks[2], c.primary_breaks[3]);
}

// The first edge or spoke of the cell under the pointer, as the shown grids allow.
static bool edge_hit(CelticCell& c, const Vector& p)
{
    // The first hit in order of k wins, and for one k the edge goes before the spoke, so a single
    // flag is set at a time. A grid that is not shown cannot be picked.
    for (int k = 0; k < 4; ++k) {
        double h = c.pick_tolerance;
        bool edge = (celtic_show_flags & LAYER_PRIMARY) &&
                    inside_segment_rectangle_vector(c.corners[k], c.corners[(k + 1) % 4], p, h);
        bool spoke = !edge && (celtic_show_flags & LAYER_SECONDARY) &&
                     inside_segment_rectangle_vector(c.centre, c.edge_midpoints[k], p, h);
        if (edge || spoke) {
            c.highlighted = 1;
            c.hover_edge = k;
            celtic_hovered_cell = &c;
            (edge ? celtic_editor.hovered_edge : celtic_editor.hovered_spoke) = 1;
            return true;
        }
    }
    return false;
}

void celtic_passive_motion(int x, int y)
{
    // The window counts y downwards and GL upwards: in a window 600 high, y = 100 becomes 500.
    Vector window{(double)x, (double)(windows[VIEW_WINDOW].height - y), 0}, p;
    unproject_from_window(p, window);
    clear_hover();
    bool found = false;
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        // Done for every cell, which is why the loop runs on after a hit: the old highlight may be
        // on a later cell.
        c->highlighted = 0;
        if (celtic_editor.active_edit) {
            if (cell_hit(*c, p)) {
                celtic_hovered_cell = c;  // a later cell wins
                list_cell(*c);
            }
        } else if (!found) {
            found = edge_hit(*c, p);
        }
    }
    celtic_redraw_view();
}

// Toggles what the pointer is on; false when nothing there can change.
static bool edit_hovered()
{
    CelticCell* c = celtic_hovered_cell;
    if (!c)
        return false;
    int k = c->hover_edge & 3;
    // Each kind of break is refused while the other lies on the same edge, so a click here cannot
    // make the two cross. The old break must be removed first.
    if (celtic_editor.hovered_spoke && c->neighbours[k] && !c->primary_breaks[k]) {
        celtic_set_secondary_break(c, k, !c->secondary_breaks[k]);
        c->highlighted = 0;
        return true;
    }
    if (celtic_editor.hovered_edge && !c->secondary_breaks[k]) {
        celtic_set_primary_break(c, k, !c->primary_breaks[k]);
        c->highlighted = 0;
        return true;
    }
    if (celtic_editor.active_edit) {
        // Reached by inactive cells too, since cell_hit does not look at `active`; that is how a
        // cell is switched back on.
        c->active = !c->active;
        return true;
    }
    return false;
}

void celtic_mouse(int button, int state, int x, int y)
{
    // The other buttons move the view. view_drag remembers that one of them is down, so that
    // celtic_motion ignores drags with the left button.
    if (button != GLUT_LEFT_BUTTON) {
        trackmouse_press(button, state, x, y);
        celtic_editor.view_drag = state == GLUT_DOWN;
        return;
    }
    if (state != GLUT_DOWN) {
        // After the release a spoke has to be hovered again before another click changes it, while
        // an edge can be toggled repeatedly without moving the pointer.
        celtic_editor.hovered_spoke = 0;
        return;
    }
    // The paths are traced again only if the click changed the grid.
    if (edit_hovered())
        celtic_auto_retrace();
    celtic_redraw_view();
}

void celtic_motion(int x, int y)
{
    if (celtic_editor.view_drag)
        trackmouse_motion(x, y);
}

void celtic_step_idle()
{
    // One step for each idle call, so the path is seen growing. When no step is left the callback
    // removes itself, and the redraw still follows to show the final state.
    if (!celtic_path_step())
        set_idle_callback(nullptr);
    celtic_redraw_view();
}

// Only the shown grids and interlace stay, with the layer wanted on top.
static void show_only(int layer)
{
    // With flags 41 (1 + 8 + 32) and layer 16, 41 & 15 leaves 9, and the result is 25: the
    // interlace goes and the centrelines come.
    celtic_show_flags = (celtic_show_flags & 15) | layer;
}

static void rotate_random_cell()
{
    // An empty grid has no last cell to read an index from. The cells are also reached as an array
    // starting at celtic_cells, so the number selects one without walking the list.
    if (!celtic_cells)
        return;
    int k = rand_integer(0, celtic_last_cell->index + 1);
    print_message("rotating cell #%d\n", k);
    celtic_rotate_cell(&celtic_cells[k]);
}

void celtic_keyboard(unsigned char key, int, int)
{
    // Kept for comparison at the end: the view is redrawn after any key, the panel only when the
    // shown layers have changed.
    int flags = celtic_show_flags;
    switch (key) {
    case 'D': celtic_dual(); break;
    case 'I': celtic_editor.index_labels = !celtic_editor.index_labels; break;
    case 'K': celtic_copy_to_link(0); break;
    case 'R':
        celtic_auto_diagram = !celtic_auto_diagram;
        celtic_redraw_panel();
        print_message_text("Auto complete turned ");
        print_message_text(celtic_auto_diagram ? "on.\n" : "off.\n");
        break;
    case 'c': celtic_clear_breaks(7); break;
    case 'd': celtic_clear_paths(); break;
    case 'i':
        celtic_editor.cell_info = 1;
        // 'i' does what 'a' does and lists the cells as well; both last while the key is held,
        // until celtic_keyboard_up.
        celtic_editor.active_edit = 1;
        break;
    case 'a': celtic_editor.active_edit = 1; break;
    case 'k':
        celtic_step_verbose = 1;
        celtic_path_step();
        show_only(LAYER_CENTRELINES);
        break;
    case 'n':
        celtic_start_path(1);
        show_only(LAYER_CENTRELINES);
        break;
    case 'p':
        if (celtic_current_path)
            celtic_print_path(celtic_current_path);
        break;
    case 'r':
        celtic_diagram(nullptr, nullptr);
        show_only(LAYER_INTERLACE);
        break;
    case 't':
        celtic_step_verbose = 0;
        // Returns at once; celtic_step_idle then traces step by step and ends itself. 'k' takes a
        // single step, with verbose output.
        set_idle_callback(celtic_step_idle);
        show_only(LAYER_CENTRELINES);
        break;
    case 'x': celtic_mirror('x'); break;
    case 'y': celtic_mirror('y'); break;
    case 'z': rotate_random_cell(); break;
    }
    celtic_redraw_view();
    if (celtic_show_flags != flags)
        celtic_redraw_panel();
}

void celtic_keyboard_up(unsigned char key, int, int)
{
    // Releasing any key ends the listing, but cell editing ends only with its own keys. Escape
    // (27) acts on release, not on the press.
    celtic_editor.cell_info = 0;
    if (key == 27)
        execute_command_text("exit force");
    else if (key == 'a' || key == 'i')
        celtic_editor.active_edit = 0;
}

// The window picker and the ray picker of the view window.
#include "ui/picking.h"

#include <cmath>
#include <limits>
#include <vector>

#include <GL/freeglut.h>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/view_matrix.h"
#include "render/view.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"

// Finds what lies under a point of the view window in two independent ways. The window pick
// compares projected handles, beads and edges with the mouse in pixels; the ray pick turns the
// point into a line in space and takes the bead nearest to it in angle. A window pick works
// through the shared run record, which pick_in_view fills before calling the candidate functions,
// and leaves its answer in pick_kind and pick_index. Handles beat beads, and beads beat cylinders.
int pick_kind = PICK_NOTHING;
int pick_index = -1;
double pick_radius = 12.0;
bool pick_exclude_beads = false, pick_exclude_cylinders = false;
int edit_show_flags = 15;
double handle_depth = 0;

static int reported_kind = PICK_NOTHING, reported_index = -1;

namespace {

// The pick running now, for its candidate callbacks.
struct PickRun {
    const PickView* view = nullptr;
    Vector mouse{0, 0, 0};
    double best = 0;
    std::vector<Vector> window;  // every bead projected once, depth 0; NaN without an image
};

}  // namespace

static PickRun run;

static void project_flat(const PickView& view, const Vector& world, Vector& window)
{
    // A point that cannot be projected becomes NaN, and since comparisons with NaN are false, its
    // distance passes neither the radius test nor the nearest test.
    if (!project_point_matrix4(window, world, view.modelview, view.projection, view.viewport)) {
        double nan = std::numeric_limits<double>::quiet_NaN();
        window = Vector{nan, nan, nan};
    }
    // Depth is dropped so that distance_vector measures pixels in the window plane.
    window.z = 0;
}

// ---- the handle ----

void handle_window_point(const PickView& view, int first_bead, Vector& window)
{
    // Everything is taken relative to the window centre, so that pm itself is the outward
    // direction.
    Vector centre{view.width / 2.0, view.height / 2.0, 0};
    const Vector& f = beads[first_bead];
    const Vector& g = beads[next_bead[first_bead]];
    Vector middle, p0, p1, pm;
    midpoint_vector(middle, f, g);
    project_flat(view, f, p0);
    project_flat(view, g, p1);
    project_flat(view, middle, pm);
    sub_vector(p0, p0, centre);
    sub_vector(p1, p1, centre);
    sub_vector(pm, pm, centre);

    Vector e, r{0, 0, 0}, n{0, 0, 0}, side;
    sub_vector(e, p1, p0);
    normalize_vector(r, pm);
    cross_vector(side, r, e);
    // e x (r x e) is the part of r at right angles to e, so the offset points away from the
    // centre. With p0 = (25, 40), p1 = (35, 40) and pm = (30, 40), r is (0.6, 0.8), side becomes
    // (0, 80) and n (0, 1): the handle sits at (30, 80) from the centre.
    cross_vector(side, e, side);
    normalize_vector(n, side);  // stays zero when r runs along e
    mult_vector(n, HANDLE_OFFSET_PIXELS, n);
    add_vector(window, pm, n);
    add_vector(window, window, centre);
    window.z = handle_depth;
}

void handle_position_in_view(const PickView& view, int first_bead, Vector& window, Vector& world)
{
    handle_window_point(view, first_bead, window);
    world = Vector{0, 0, 0};
    unproject_point_matrix4(world, window, view.modelview, view.projection, view.viewport);
}

// ---- the window pick ----

// The cache as it stands, refreshed only when something marked it stale.
static void cached_pick_view(PickView& view)
{
    update_view_matrices();
    view.modelview = cached_modelview;
    view.projection = cached_projection;
    for (int i = 0; i < 4; ++i)
        view.viewport[i] = cached_viewport[i];
    // Falls back to the cached viewport while the window table has no positive size.
    view.width = windows[VIEW_WINDOW].width > 0 ? windows[VIEW_WINDOW].width : cached_viewport[2];
    view.height = windows[VIEW_WINDOW].height > 0 ? windows[VIEW_WINDOW].height : cached_viewport[3];
}

void pick_component_handle(int component)
{
    if (!run.view)
        return;
    const Component& k = comps[component];
    if (k.last < k.first)
        return;
    Vector handle;
    handle_window_point(*run.view, k.first, handle);
    // The handle comes back with handle_depth in z, which would add to the pixel distance.
    handle.z = 0;
    double d = distance_vector(handle, run.mouse);
    if (d <= pick_radius && d < run.best) {
        run.best = d;
        pick_index = component;
        pick_kind = PICK_HANDLE;
    }
}

void pick_bead_at(int bead)
{
    if (!run.view)
        return;
    double d = distance_vector(run.window[bead], run.mouse);
    if (d <= pick_radius && d < run.best) {  // equals keep the earlier bead
        run.best = d;
        pick_index = bead;
        pick_kind = PICK_BEAD;
    }
}

void pick_cylinder_at(int bead, int)
{
    if (!run.view)
        return;
    // No distance is compared: the last edge whose strip holds the mouse wins.
    if (inside_segment_rectangle_vector(run.window[bead], run.window[next_bead[bead]], run.mouse,
                                        pick_radius)) {
        pick_index = bead;
        pick_kind = PICK_CYLINDER;
    }
}

int pick_in_view(const PickView& view, int x, int y)
{
    pick_kind = PICK_NOTHING;
    pick_index = -1;
    run.view = &view;
    // GLUT counts y down from the top and the projected points count up: y = 10 in a window 600
    // high becomes 590.
    run.mouse = Vector{(double)x, (double)(view.height - y), 0};
    // Starts beyond a positive radius, so the first candidate within it is accepted. With a radius
    // of 0 no distance is below best, and no handle or bead is picked.
    run.best = pick_radius * 102.2;

    if ((edit_show_flags & SHOW_COMPONENT_HANDLES) && ncomps > 0) {
        for (int c = 0; c < ncomps; ++c)
            pick_component_handle(c);
    }
    // A handle hit ends the search. The projection must precede both loops, because beads and
    // cylinders read run.window.
    if (pick_kind != PICK_HANDLE && nbeads > 0 &&
        (!pick_exclude_beads || !pick_exclude_cylinders)) {
        run.window.resize(nbeads);
        for (int b = 0; b < nbeads; ++b)
            project_flat(view, beads[b], run.window[b]);
        if (!pick_exclude_beads)
            for (int b = 0; b < nbeads; ++b)
                pick_bead_at(b);
        if (pick_kind == PICK_NOTHING && !pick_exclude_cylinders)
            for_each_edge(pick_cylinder_at);
    }
    // The view belongs to the caller, so the pointer must not outlive the call.
    run.view = nullptr;
    return pick_index;
}

void current_pick_view(PickView& view)
{
    // Marks the cache stale, so that the copy below starts from rebuilt matrices.
    view_matrices_state = 1;
    cached_pick_view(view);
}

int pick_bead_or_cylinder(int x, int y)
{
    PickView view;
    current_pick_view(view);
    pick_in_view(view, x, y);
    if (pick_kind != reported_kind || pick_index != reported_index) {
        post_window_redisplay(VIEW_WINDOW);
        reported_kind = pick_kind;
        reported_index = pick_index;
    }
    return pick_index;
}

void set_pick_kinds(const char* letters)
{
    pick_exclude_beads = pick_exclude_cylinders = true;
    for (const char* p = letters; p && *p; ++p) {
        if (*p == 'b')
            pick_exclude_beads = false;
        else if (*p == 'c')
            pick_exclude_cylinders = false;
    }
}

void component_handle_position(int first_bead, Vector& window, Vector& world)
{
    PickView view;
    current_pick_view(view);
    handle_position_in_view(view, first_bead, window, world);
}

void reset_pick_state()
{
    pick_kind = PICK_NOTHING;
    pick_index = -1;
    reported_kind = PICK_NOTHING;
    reported_index = -1;
}

// ---- the ray picker ----

void window_point_to_ray(const PickView& view, int x, int y, Vector& origin, Vector& direction)
{
    Vector near_window{(double)x, (double)(view.height - y), 0};
    Vector far_window{(double)x, (double)(view.height - y), 1};
    Vector far_point{0, 0, 0};
    origin = Vector{0, 0, 0};
    unproject_point_matrix4(origin, near_window, view.modelview, view.projection, view.viewport);
    unproject_point_matrix4(far_point, far_window, view.modelview, view.projection, view.viewport);
    Vector towards_viewer;
    sub_vector(towards_viewer, origin, far_point);
    direction = Vector{0, 0, 0};
    normalize_vector(direction, towards_viewer);
}

double ray_alignment(const Vector& origin, const Vector& direction, const Vector& point)
{
    Vector v, unit_v{0, 0, 0};
    sub_vector(v, point, origin);
    normalize_vector(unit_v, v);
    // The absolute cosine of the angle between them: direction (0, 0, 1) and an offset of (3, 0,
    // -4) give 0.8.
    return std::fabs(dot_vector(direction, unit_v));
}

int bead_closest_to_ray(const Vector& origin, const Vector& direction, double* alignment)
{
    double best = -1;
    int result = 0;
    for (int i = 0; i < nbeads; ++i) {
        double a = ray_alignment(origin, direction, beads[i]);
        if (params.Debug)
            print_message("%d:  %f\n", i, a);
        if (a > best) {
            best = a;
            result = i;
        }
    }
    if (alignment)
        *alignment = best;
    return result;
}

bool screen_point_to_ray(int x, int y, Vector& origin, Vector& direction)
{
    PickView view;
    // Unlike the window pick, this takes the cached matrices without forcing a rebuild.
    cached_pick_view(view);
    window_point_to_ray(view, x, y, origin, direction);
    return true;
}

void screen_centre_ray(Vector& origin, Vector& direction)
{
    PickView view;
    cached_pick_view(view);
    int width = view.width, height = view.height;
    if (graphics_up()) {
        // glutGet answers for the current window, so the view window has to be current for this to
        // be the view's centre.
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    window_point_to_ray(view, width / 2, height / 2, origin, direction);
}

int bead_at_screen_point(int x, int y)
{
    Vector origin, direction;
    screen_point_to_ray(x, y, origin, direction);
    // There is no pixel limit here: a point far from the link still yields its best aligned bead.
    return bead_closest_to_ray(origin, direction, nullptr);
}

int component_at_screen_point(int x, int y)
{
    return component_of_bead(bead_at_screen_point(x, y));
}

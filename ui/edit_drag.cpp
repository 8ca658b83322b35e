// The tools of edit mode that act while the mouse is dragged: the move tool
// with its region of influence and constraint, the join offer for open ends,
// grab, push and pull during relaxation, the length tool and the worm angles.
#include <GL/freeglut.h>

#include <cmath>

#include "analysis/forces.h"
#include "analysis/knot_changed.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/component_edit.h"
#include "knot/memory.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "ui/edit.h"
#include "ui/picking.h"
#include "ui/windows.h"

// Turns mouse motion between press and release into new bead positions or a new worm angle. A
// tool's button routine records the start state in the globals below, and its motion routine works
// from that state and the pick, so the press must come first. The move, length and worm tools
// measure from the press point, while grab only moves an anchor and leaves the bead where it is.
// Move and grab also keep a candidate pair of open ends up to date, which join_picked_ends joins
// and then tests for safety.
Vector grab_start{0, 0, 0};
// Set and cleared together: the first is an end of the candidate component, the second an end of
// the picked one, and -1 means no offer.
int join_end_a = -1, join_end_b = -1;
int drag_active = 0;
int drag_bead = -1;
int drag_component = 0;
Vector drag_origin{0, 0, 0};
Vector drag_origin_window{0, 0, 0};
Vector stretch_centre{0, 0, 0}, stretch_half{0, 0, 0};
void* picked_worm_segment = nullptr;
int worm_angle_index = 0;
double worm_angle_start = 0;
double worm_press_time = 0;
int worm_all_following = 0;

int move_mode = 2;
int movement_constraint = CONSTRAINT_NONE;
int join_open_ends = 1;

// Null until a worm display installs them, so calls through them have to test first.
int (*worm_display_on_hook)() = nullptr;
void* (*worm_find_segment_hook)(int) = nullptr;
double (*worm_segment_angle_hook)(void*, int) = nullptr;
void (*worm_set_angle_hook)(void*, int, double, int) = nullptr;
void (*worm_rebuild_all_hook)() = nullptr;

static constexpr const char* JOIN_SNAPSHOT = ".join";

static void redisplay()
{
    post_window_redisplay(VIEW_WINDOW);
}

// The range test keeps an outdated or empty pick from indexing the bead arrays.
static bool bead_or_cylinder_picked()
{
    return (pick_kind == PICK_BEAD || pick_kind == PICK_CYLINDER) && pick_index >= 0 &&
           pick_index < nbeads;
}

void apply_movement_constraint(Vector& v)
{
    if (movement_constraint == CONSTRAINT_NONE)
        return;
    // The masks overlap so that a two-axis bit clears both components: CONSTRAINT_NO_XY (32) is in
    // the x and y masks, leaving only z. CONSTRAINT_KEEP_RADIUS is in none of them and is handled
    // in edit_drag.
    if (movement_constraint & CONSTRAINT_X_MASK)
        v.x = 0;
    if (movement_constraint & CONSTRAINT_Y_MASK)
        v.y = 0;
    if (movement_constraint & CONSTRAINT_Z_MASK)
        v.z = 0;
}

// ---- the move tool ----

void move_motion(int x, int y)
{
    if (!bead_or_cylinder_picked())
        return;
    edit_drag(x, y);
    // Searched after the drag because the ends' window distances have just changed.
    find_join_candidates();
}

void begin_edit_drag(int state)
{
    if (state != GLUT_DOWN) {
        drag_active = 0;
        return;
    }
    view_matrices_state = 1;
    if (pick_kind == PICK_CYLINDER) {
        drag_bead = pick_index;
        midpoint_vector(drag_origin, beads[pick_index], beads[next_bead[pick_index]]);
    } else if (pick_kind == PICK_BEAD) {
        drag_bead = pick_index;
        drag_origin = beads[pick_index];
    } else {
        return;
    }
    // The window position keeps its depth, which edit_drag reuses so that the target stays at the
    // depth of the press.
    project_to_window(drag_origin_window, drag_origin);
    drag_active = 1;
    drag_component = component_of_bead(drag_bead);
}

// A walker's step along the component: -1 past an open end.
static int walk_step(int bead, int backward)
{
    const Component& k = comps[component_of_bead(bead)];
    if (!k.closed && bead == (backward ? k.first : k.last))
        return -1;
    return backward ? prev_bead[bead] : next_bead[bead];
}

void walk_drag(int backward_start, int forward_start, int budget, int rings, double factor,
               Vector d)
{
    int back = backward_start, forward = forward_start;
    // Each move spends one of the budget, so a closed ring's walkers stop
    // before they meet on a bead already moved.
    for (int pass = -1; pass < rings && budget > 0; ++pass) {
        if (back >= 0) {
            add_vector(beads[back], beads[back], d);
            back = walk_step(back, 1);
            if (--budget <= 0)
                break;
        }
        if (forward >= 0) {
            add_vector(beads[forward], beads[forward], d);
            forward = walk_step(forward, 0);
            if (--budget <= 0)
                break;
        }
        if (back < 0 && forward < 0)
            break;
        mult_vector(d, factor, d);
    }
}

void edit_drag(int x, int y)
{
    if (!drag_active || drag_bead < 0 || drag_bead >= nbeads)
        return;
    // The y difference is reversed because GLUT counts y downwards and window coordinates count it
    // upwards.
    Vector window{drag_origin_window.x + (x - press_x), drag_origin_window.y + (press_y - y),
                  drag_origin_window.z};
    Vector target;
    unproject_from_window(target, window);
    const Component& k = comps[drag_component];
    int n_comp = k.last - k.first + 1;
    // Mode 2 fades the move over roisize rings; otherwise factor 1 and a ring count of the whole
    // component shift every bead of it equally.
    double factor = move_mode == 2 ? params.roidecay : 1.0;
    int rings = move_mode == 2 ? params.roisize : n_comp;
    Vector d;
    if (pick_kind == PICK_CYLINDER) {
        Vector mid;
        midpoint_vector(mid, beads[drag_bead], beads[next_bead[drag_bead]]);
        // Measured from the present midpoint, not the press, so earlier motion events are not
        // added a second time.
        sub_vector(d, target, mid);
        apply_movement_constraint(d);
        // The walkers start on the cylinder's two beads, so both take the full d and the midpoint
        // reaches the target when unconstrained. Each bead costs one of the budget.
        walk_drag(drag_bead, walk_step(drag_bead, 0), n_comp, rings, factor, d);
    } else {
        sub_vector(d, target, beads[drag_bead]);
        apply_movement_constraint(d);
        bool keep_radius = movement_constraint & CONSTRAINT_KEEP_RADIUS;
        // The radius is taken before the bead moves, since it is the one to restore.
        double r = length_vector(beads[drag_bead]);
        // Both walkers start on the bead: taken once here, it ends at bead + d.
        sub_vector(beads[drag_bead], beads[drag_bead], d);
        // The extra one in the budget pays for the dragged bead being moved twice: in a ring of
        // 10, the 11 moves are two for it and one for each of the other nine.
        walk_drag(drag_bead, drag_bead, n_comp + 1, rings, factor, d);
        if (keep_radius && movement_constraint != CONSTRAINT_NONE) {
            Vector u = beads[drag_bead];
            normalize_vector(u, u);
            // A bead that landed on the origin has no direction to scale along, so it is left
            // there. Only the dragged bead gets its radius back, not its neighbours.
            if (length_vector(u) > 0)
                mult_vector(beads[drag_bead], r, u);
        }
    }
    if (proximity_map_recompute_hook)
        proximity_map_recompute_hook();
    params.locdirty = 1;
    params.dirty = 1;
    redisplay();
}

// ---- joining open ends ----

double window_distance_of_beads(int a, int b)
{
    // The 1e8 returned here equals the starting best in find_join_candidates, whose strict
    // comparison therefore never picks such a pair.
    if (a == b || a < 0 || b < 0 || a >= nbeads || b >= nbeads)
        return 1e8;
    Vector pa, pb;
    project_to_window(pa, beads[a]);
    project_to_window(pb, beads[b]);
    double dx = pa.x - pb.x, dy = pa.y - pb.y;
    double d = std::sqrt(dx * dx + dy * dy);
    return d > 4 * pick_radius ? 1e8 : d;
}

// Compares both ends of the picked open component with both ends of each open component, its own
// included, so its two ends can be offered to each other and close it. The nearest pair within
// reach wins, and the first found wins a tie.
void find_join_candidates()
{
    join_end_a = join_end_b = -1;
    if (!join_open_ends || pick_index < 0 || pick_index >= nbeads)
        return;
    const Component& b = comps[component_of_bead(pick_index)];
    if (b.closed)
        return;
    double best = 1e8;
    for (int j = 0; j < ncomps; ++j) {
        const Component& J = comps[j];
        if (J.closed || J.last < J.first)
            continue;
        const int pairs[4][2] = {
            {J.first, b.first}, {J.first, b.last}, {J.last, b.first}, {J.last, b.last}};
        for (const auto& p : pairs) {
            double d = window_distance_of_beads(p[0], p[1]);
            if (d < best) {
                best = d;
                join_end_a = p[0];
                join_end_b = p[1];
            }
        }
    }
}

void join_picked_ends()
{
    if (join_end_a < 0 || join_end_b < 0)
        return;
    // Saved before the join, so that undo goes back to the separate ends.
    undo_armed = 1;
    undo_save();
    // Its own snapshot: the press's may be missing or older than this gesture's drag.
    bool saved = memory_save(JOIN_SNAPSHOT) == 1;
    join_components_at_beads(join_end_a, join_end_b);
    redisplay();
    if (configuration_is_safe()) {
        print_message_text("\n\n *** Joining ends, click `undo' button if you didn't want that.\n\n");
    } else {
        if (saved)
            memory_load(JOIN_SNAPSHOT, 0);
        print_error("Not allowing join because it would lead to unsafe position.");
    }
    memory_free(JOIN_SNAPSHOT);
}

// ---- grab, push and pull ----

// The anchor under the mouse at the grabbed bead's depth.
static void place_anchor_window(int x, int y)
{
    grab_anchor_window.x = x;
    PickView view;
    current_pick_view(view);
    grab_anchor_window.y = view.height - y;
    // The depth is the one projected at the press. While push or pull is active, only the window
    // position follows the mouse.
    if (!push_pull_active)
        unproject_from_window(grab_anchor_point(), grab_anchor_window);
}

void grab_button(int state, int x, int y)
{
    if (pick_kind != PICK_BEAD)
        return;
    redisplay();
    // Refreshed before the release branch so that the join uses the ends' present positions.
    find_join_candidates();
    if (state != GLUT_DOWN) {
        join_picked_ends();
        join_end_a = join_end_b = hover_bead = grabbed_bead = -1;
        return;
    }
    Vector origin, direction;
    if (screen_point_to_ray(x, y, origin, direction))
        grab_ray = direction;
    grabbed_bead = hover_bead;
    if (grabbed_bead < 0 || grabbed_bead >= nbeads) {
        std::printf("hover_bead is %d!!\n", grabbed_bead);
        std::fflush(stdout);
        grabbed_bead = -1;
        return;
    }
    grab_start = beads[grabbed_bead];
    grab_anchor_point() = grab_start;
    view_matrices_state = 1;
    // Has to come before place_anchor_window, which replaces x and y but relies on the depth
    // stored here.
    project_to_window(grab_anchor_window, grab_start);
    place_anchor_window(x, y);
    find_join_candidates();
    redisplay();
}

void grab_motion(int x, int y)
{
    if (pick_kind != PICK_BEAD)
        return;
    place_anchor_window(x, y);
    find_join_candidates();
    redisplay();
}

// ---- the length tool ----

void stretch_button(int state)
{
    redisplay();
    if (state != GLUT_DOWN) {
        cmd_cursor(0, 1);
        join_end_a = join_end_b = hover_bead = grabbed_bead = -1;
        return;
    }
    if (pick_kind == PICK_BEAD) {
        print_message_text("\n\n *** Not implemented for beads yet, try clicking on a cylinder.\n\n");
        return;
    }
    if (pick_kind != PICK_CYLINDER)
        return;
    const Vector& a = beads[pick_index];
    const Vector& b = beads[next_bead[pick_index]];
    midpoint_vector(stretch_centre, a, b);
    // Half the edge as a vector from the picked bead to the next one; stretch_motion scales this
    // stored copy, not the current edge.
    sub_vector(stretch_half, b, a);
    mult_vector(stretch_half, 0.5, stretch_half);
    print_message_text(
        "\n\n *** Move mouse to the left to decrease length, to the right to increase length.\n\n");
    if (graphics_up())
        glutSetCursor(GLUT_CURSOR_LEFT_RIGHT);
}

void stretch_motion(int x, int y)
{
    (void)y;
    if (pick_kind != PICK_CYLINDER || pick_index < 0 || pick_index >= nbeads)
        return;
    redisplay();
    // 200 pixels to the right double the length and 200 to the left halve it, so it never reaches
    // zero or flips. Going back to the press point restores the starting length.
    double s = std::pow(2.0, (x - press_x) / 200.0);
    Vector half;
    mult_vector(half, s, stretch_half);
    // The ends move symmetrically about the stored centre. No other bead moves, so the adjoining
    // edges take up the change.
    add_vector(beads[next_bead[pick_index]], stretch_centre, half);
    sub_vector(beads[pick_index], stretch_centre, half);
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- worm angles ----

void worm_angle_button(int state, int x)
{
    if (pick_kind != PICK_BEAD || !picked_worm_segment)
        return;
    worm_all_following =
        graphics_up() ? (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0 : 0;
    double t = get_time();
    if (state != GLUT_DOWN) {
        // A quick release within 9 pixels of the press counts as a click and steps to the next
        // angle, 0, 1, 2 and back to 0. Any other release ends a drag and rebuilds the worms.
        if (t - worm_press_time < 0.2 && std::abs(x - press_x) <= 9)
            worm_angle_index = (worm_angle_index + 1) % 3;
        else if (worm_rebuild_all_hook)
            worm_rebuild_all_hook();
    } else {
        worm_press_time = t;
        // Read at the press so that worm_angle_motion can add the whole mouse offset to a fixed
        // start.
        if (worm_segment_angle_hook)
            worm_angle_start = worm_segment_angle_hook(picked_worm_segment, worm_angle_index);
    }
    redisplay();
}

void worm_angle_motion(int x, int y)
{
    (void)y;
    if (pick_kind != PICK_BEAD || !picked_worm_segment)
        return;
    // 108 pixels make one radian, and the result wraps into one turn: from a start of 0, 54 pixels
    // to the left give -0.5, which becomes about 5.78.
    double v = positive_fmod((x - press_x) / 108.0 + worm_angle_start, 2 * M_PI);
    if (worm_set_angle_hook)
        worm_set_angle_hook(picked_worm_segment, worm_angle_index, v, worm_all_following);
    redisplay();
}

void reset_edit_state()
{
    edit_tool = default_edit_tool;
    grabbed_bead = hover_bead = hover_cylinder = -1;
    join_end_a = join_end_b = -1;
    // With this cleared, edit_drag ignores motion until begin_edit_drag accepts a new press.
    drag_active = 0;
    drag_bead = -1;
    pressed_index = -1;
    pressed_kind = PICK_NOTHING;
    button_up = 1;
    restore_tool_on_release = false;
    picked_worm_segment = nullptr;
}

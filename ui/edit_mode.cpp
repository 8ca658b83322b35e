// Edit mode: the tool keys, the view window's edit mouse and the tools that
// act at the button's release (delete, cut, split, add loop, flex), with the
// snapshot that undoes a gesture that made the link unsafe.
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "construct/lines.h"
#include "construct/modify.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/commands.h"
#include "knot/component_edit.h"
#include "knot/memory.h"
#include "render/trackball.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/edit.h"
#include "ui/edit_overlay.h"
#include "ui/modes.h"
#include "ui/panel_window.h"
#include "ui/picking.h"

// Turns keys and mouse buttons in the view window into edits of the link. A key sets edit_tool; at
// a press edit_mouse records the object under the pointer and installs the motion callback that
// suits the tool, and at the release it runs the tool's action. Delete and split compare the
// pressed object with the current pick, so dragging away cancels them. With prohibit_unsafe set,
// the press also saves a snapshot, which release_block loads back if a safe link became unsafe.
// The action must therefore come before release_block, which also clears the pick that the action
// reads.
int edit_tool = EDIT_TOOL_MOVE;
int default_edit_tool = EDIT_TOOL_MOVE;
int grab_mode = 0;
// Holds the state of the last button event. GLUT_DOWN is 0 and GLUT_UP is 1, so nonzero means that
// the button is up.
int button_up = 1;
int key_down = 0;
// Set when a key comes up in the middle of a drag; release_block then puts default_edit_tool back
// and clears it.
bool restore_tool_on_release = false;
int pressed_index = -1, pressed_kind = PICK_NOTHING;
int press_x = 0, press_y = 0;
int hover_bead = -1, hover_cylinder = -1;
// Refreshed at a press only while prohibit_unsafe is on, so it has a meaning only together with
// press_snapshot_taken.
bool press_was_safe = true;

int prohibit_unsafe = 1;
int loop_bead_count = 8;
double loop_edge_length = 1.0;
double loop_offset = 0;
// 2 takes loop_offset as a multiple of the loop's radius; another value takes it as a plain
// length.
int loop_offset_mode = 2;

void (*text_autohide_motion_hook)(int x, int y) = nullptr;
// Takes the place of glutGetModifiers when set. Its result is compared with GLUT_ACTIVE_SHIFT, so
// it must use GLUT's modifier bits.
int (*edit_modifiers_hook)() = nullptr;

static constexpr const char* PRESS_SNAPSHOT = ".temp";

// Whether the press took the ".temp" snapshot the release may reload.
static bool press_snapshot_taken = false;

static void redisplay()
{
    post_window_redisplay(VIEW_WINDOW);
}

// The mask names the motion slot alone, because the other members of c are left unset here. A null
// motion ends a tool's drag handling.
static void set_motion(void (*motion)(int, int))
{
    ViewCallbacks c;
    c.motion = motion;
    install_view_callbacks(SLOT_MOTION, c);
}

// The view's rotation callbacks back, the passive motion to the text
// objects' autohide when they have one.
static void install_rotation_callbacks()
{
    ViewCallbacks c;
    c.mouse = trackmouse_mouse;
    c.motion = trackmouse_motion;
    c.passive_motion = text_autohide_motion_hook;
    install_view_callbacks(SLOT_MOUSE | SLOT_MOTION | SLOT_PASSIVE_MOTION, c);
}

// The motion slot is in the mask although c.motion is not filled in: this takes the rotation's
// drag callback out, and edit_mouse installs one to suit each press.
static void install_edit_callbacks()
{
    ViewCallbacks c;
    c.mouse = edit_mouse;
    c.passive_motion = edit_passive_motion;
    install_view_callbacks(SLOT_MOUSE | SLOT_MOTION | SLOT_PASSIVE_MOTION, c);
}

// Acts on a change only: switching on twice or off twice does nothing, so a tool chosen since then
// is not reset.
void set_edit_mode(int on)
{
    if (grab_mode && !on) {
        grab_mode = 0;
        make_view_window_current();
        overlays_on = 0;
        install_rotation_callbacks();
        grabbed_bead = hover_bead = -1;
        pick_kind = PICK_NOTHING;
    } else if (!grab_mode && on) {
        grab_mode = 1;
        // A default above 9999 is kept along with the current tool. Otherwise both become grab,
        // and letting go of a tool key returns to grab.
        if (default_edit_tool <= 9999)
            default_edit_tool = edit_tool = EDIT_TOOL_GRAB;
        set_edit_tool_overlay();
        set_pick_kinds("bc");
        make_view_window_current();
        overlays_on = 1;
        install_edit_callbacks();
    }
}

// Unlike set_edit_mode, this leaves grab_mode and the tool alone and reinstalls the callbacks at
// each call, even when nothing changes.
void set_edit_callbacks(int on)
{
    make_view_window_current();
    overlays_on = on;
    if (on) {
        install_edit_callbacks();
        set_pick_kinds("bc");
    } else {
        install_rotation_callbacks();
        grabbed_bead = hover_bead = -1;
    }
}

// The pick comes first, since the hover indices are copied from it. At most one of them is set,
// and over a handle or the background both stay -1.
void edit_passive_motion(int x, int y)
{
    pick_bead_or_cylinder(x, y);
    hover_bead = hover_cylinder = -1;
    if (pick_kind == PICK_BEAD)
        hover_bead = pick_index;
    else if (pick_kind == PICK_CYLINDER)
        hover_cylinder = pick_index;
    if (text_autohide_motion_hook)
        text_autohide_motion_hook(x, y);
}

static int current_modifiers()
{
    // The hook is asked first, so modifiers can be supplied without a window. With neither hook
    // nor graphics no modifier is reported, and DEL deletes the marked components.
    if (edit_modifiers_hook)
        return edit_modifiers_hook();
    return graphics_up() ? glutGetModifiers() : 0;
}

static bool grab_tool_on()
{
    return edit_tool == EDIT_TOOL_PULL || edit_tool == EDIT_TOOL_PUSH || edit_tool == EDIT_TOOL_GRAB;
}

// The grab keys while relaxing; false when the key goes on to the tool keys.
static bool grab_key(unsigned char key, int pressed, int x, int y)
{
    if (pressed) {
        Vector origin, direction;
        // A point that gives no ray leaves the earlier grab_ray in place.
        if (screen_point_to_ray(x, y, origin, direction))
            grab_ray = direction;
        switch (key) {
        case 'e':
            edit_tool = EDIT_TOOL_GRAB;
            break;
        case 'w':
            // The sign is 1 for push and -1 for pull. The active flag lasts until the next key
            // event, because edit_key clears it on entry.
            push_pull_sign = 1;
            push_pull_active = 1;
            edit_tool = EDIT_TOOL_PUSH;
            break;
        case 'q':
            push_pull_sign = -1;
            push_pull_active = 1;
            edit_tool = EDIT_TOOL_PULL;
            break;
        default:
            std::printf("%d\n", key);
            std::fflush(stdout);
            return false;
        }
        set_edit_tool_overlay();
        return true;
    }
    // Letting go of e, q or w goes back to plain grab rather than to default_edit_tool. The
    // release of another key returns false and takes edit_key's usual path.
    if (key != 'e' && key != 'q' && key != 'w')
        return false;
    edit_tool = EDIT_TOOL_GRAB;
    set_edit_tool_overlay();
    return true;
}

static void tool_key(unsigned char key)
{
    switch (key) {
    case 'a': edit_tool = EDIT_TOOL_LENGTH; break;
    case 'c':
    case 'd': edit_tool = EDIT_TOOL_DELETE; break;
    case 'f': edit_tool = EDIT_TOOL_FLEX; break;
    case 'm': edit_tool = EDIT_TOOL_MOVE; break;
    case 'p': edit_tool = EDIT_TOOL_WORM_ANGLE; break;
    case 's': edit_tool = EDIT_TOOL_SPLIT; break;
    case 'u': edit_tool = EDIT_TOOL_ADD_LOOP; break;
    case 'x':
    case 'y':
    // The axis is the letter's distance from the first of its group: 'y' - 'x' is 1 and 'k' - 'i'
    // is 2. The release in edit_key resets it with (0, 0).
    case 'z': set_trackmouse_axis(1, key - 'x'); break;
    case 'i':
    case 'j':
    case 'k': set_trackmouse_axis(2, key - 'i'); break;
    default: nag_about_typing(); break;
    }
    set_edit_tool_overlay();
}

// The order of the tests matters. Deleting and marking work with whatever tool is on, even during
// a drag; then the grab keys get their turn while relaxing; a tool key counts only when the button
// is up.
void edit_key(unsigned char key, int pressed, int x, int y)
{
    push_pull_active = 0;
    restore_tool_on_release = false;
    key_down = pressed;
    if (key == 127 && pressed) {
        // SHIFT-DEL keeps the selected components: the others go.
        delete_marked_components(current_modifiers() == GLUT_ACTIVE_SHIFT ? 1 : 0);
        redisplay();
        return;
    }
    // 26 is Ctrl-Z, which toggles the marks, and 1 is Ctrl-A, which sets them all. Their release
    // is swallowed so that it does not fall through and reset the tool.
    if (key == 26 || key == 1) {
        if (!pressed)
            return;
        for (int c = 0; c < ncomps; ++c)
            comps[c].flags = key == 26 ? comps[c].flags ^ COMPONENT_FLAG_MARKED
                                       : comps[c].flags | COMPONENT_FLAG_MARKED;
        redisplay();
        return;
    }
    if (relaxing && grab_tool_on() && grab_key(key, pressed, x, y))
        return;
    // A key pressed during a drag is ignored, so the release is handled by the same tool that
    // installed the motion callback.
    if (!button_up) {
        // A tool chosen for this gesture stays until the button comes up.
        if (!pressed)
            restore_tool_on_release = true;
        return;
    }
    if (pressed) {
        tool_key(key);
        return;
    }
    // A tool lasts as long as its key is held: hold d, click, let go, and the default tool is
    // back.
    edit_tool = default_edit_tool;
    set_trackmouse_axis(0, 0);
    set_edit_tool_overlay();
}

// ---- the loop frame ----

static bool is_open_first(int b, const Component& k)
{
    return !k.closed && b == k.first;
}

static bool is_open_last(int b, const Component& k)
{
    return !k.closed && b == k.last;
}

// Gives the unit vector in the plane of the two edges, at right angles to the chord between the
// neighbours and pointing to the bead's side. With neighbours (-1,0,0) and (1,0,0) and the bead at
// (0,1,0), a x b is (0,0,-2), c x (a x b) is (0,4,0) and the result is (0,1,0). An index out of
// range, an open end or a lone bead gives zero.
Vector edit_normal_at_bead(int bead)
{
    Vector n{0, 0, 0};
    if (bead < 0 || bead >= nbeads)
        return n;
    const Component& k = comps[component_of_bead(bead)];
    if (is_open_first(bead, k) || is_open_last(bead, k) || k.last == k.first)
        return n;
    Vector a, b, c, axb, t;
    sub_vector(a, beads[bead], beads[prev_bead[bead]]);
    sub_vector(b, beads[next_bead[bead]], beads[bead]);
    sub_vector(c, beads[next_bead[bead]], beads[prev_bead[bead]]);
    cross_vector(axb, a, b);
    cross_vector(t, c, axb);
    normalize_vector(n, t);
    return n;
}

// Both the preview and add_loop_release call this, so the ring shown is the ring built. The two
// axes span the plane across the strand, and the centre moves along the bead normal by the offset.
void add_loop_frame(int kind, int index, Vector& axis1, Vector& axis2, Vector& centre,
                    double& radius, int& count)
{
    Vector tangent{0, 0, 1}, normal{0, 0, 0};
    centre = Vector{0, 0, 0};
    if (index >= 0 && index < nbeads) {
        const Component& k = comps[component_of_bead(index)];
        if (kind == PICK_BEAD) {
            centre = beads[index];
            if (k.last == k.first)
                tangent = Vector{0, 0, 1};
            else if (is_open_first(index, k))
                sub_vector(tangent, beads[next_bead[index]], beads[index]);
            else if (is_open_last(index, k))
                sub_vector(tangent, beads[index], beads[prev_bead[index]]);
            else
                sub_vector(tangent, beads[next_bead[index]], beads[prev_bead[index]]);
            normal = edit_normal_at_bead(index);
        } else if (kind == PICK_CYLINDER) {
            int j = next_bead[index];
            midpoint_vector(centre, beads[index], beads[j]);
            sub_vector(tangent, beads[j], beads[index]);
            Vector sum;
            add_vector(sum, edit_normal_at_bead(index), edit_normal_at_bead(j));
            normalize_vector(normal, sum);
            // Both ends may lack a normal, or the two may cancel. The zero sum is then used as it
            // is, so the centre gets no shift.
            if (length_vector(sum) == 0)
                normal = sum;
        }
    }
    // Coinciding neighbours give no direction to normalize, so the z axis stands in.
    if (length_vector(tangent) == 0)
        tangent = Vector{0, 0, 1};
    normalize_vector(tangent, tangent);
    perpendicular_pair_vector(axis1, axis2, tangent);
    // Typed values are not bounded by the slider: a loop needs 3 beads and edges.
    count = loop_bead_count < 3 ? 3 : loop_bead_count;
    double edge = loop_edge_length > 0 ? loop_edge_length : 1.0;
    // Radius of the circle through the corners of a regular polygon with this edge: 6 beads with
    // edge 1 give 1 / (2 sin 30) = 1, and 8 beads give about 1.307.
    radius = edge / (2 * std::sin(M_PI / count));
    double offset = loop_offset;
    // In this mode an offset of 1 moves the centre by a full radius, so at a bent bead the circle
    // passes through the bead itself.
    if (loop_offset_mode == 2)
        offset *= radius;
    Vector shift;
    mult_vector(shift, offset, normal);
    add_vector(centre, centre, shift);
}

// ---- the mouse ----

void pick_same_or_clear(int x, int y)
{
    pick_bead_or_cylinder(x, y);
    if (pick_index != pressed_index || pick_kind != pressed_kind) {
        pick_index = -1;
        pick_kind = PICK_NOTHING;
    }
}

// Lets the pick follow the pointer, so flex acts on the bead under it at the release, not on the
// one pressed.
void repick_motion(int x, int y)
{
    pick_bead_or_cylinder(x, y);
}

// Keeps add loop's pick fixed during a drag, so the preview stays on the pressed object.
static void empty_motion(int, int) {}

// Ends a gesture. The indices are dropped because the edit may have renumbered or removed what
// they point to, and the safety test judges the link as the tool left it. A link that was already
// unsafe at the press is not rolled back.
static void release_block()
{
    join_end_a = join_end_b = hover_cylinder = hover_bead = grabbed_bead = -1;
    pick_kind = PICK_NOTHING;
    pressed_index = -1;
    pressed_kind = PICK_NOTHING;
    set_motion(nullptr);
    if (restore_tool_on_release) {
        edit_tool = default_edit_tool;
        set_edit_tool_overlay();
        restore_tool_on_release = false;
    }
    // Only a gesture that made a safe link unsafe is undone.
    if (prohibit_unsafe && press_snapshot_taken && press_was_safe && !configuration_is_safe()) {
        redisplay();
        memory_load(PRESS_SNAPSHOT, 0);
        print_message_text("\n");
        print_error("!Prohibiting operation because it creates an unsafe position.");
    }
    // A snapshot serves one gesture; without this a later release could load it again.
    press_snapshot_taken = false;
}

static void delete_release()
{
    if (pressed_index != pick_index || pressed_kind != pick_kind)
        return;
    if (pick_kind == PICK_CYLINDER) {
        undo_armed = 1;
        open_component_at_bead(pick_index, 1);
    } else if (pick_kind == PICK_BEAD) {
        undo_armed = 1;
        delete_bead(pick_index);
    }
}

// Goes through the command handler: for cylinder 5 it fills in the words "split cyl 5 1" and
// passes them to split_edges.
static void split_release()
{
    if (pressed_index != pick_index || pressed_kind != pick_kind || pick_kind != PICK_CYLINDER)
        return;
    undo_armed = 1;
    static CommandWords w;
    // The static buffer is emptied each time, so no word of an earlier split remains.
    w = CommandWords{};
    std::strcpy(w.words[0], "split");
    std::strcpy(w.words[1], "cyl");
    std::snprintf(w.words[2], sizeof w.words[2], "%d", pick_index);
    std::strcpy(w.words[3], "1");
    w.ints[1] = pick_index;
    w.ints[2] = 1;
    w.count = 3;
    split_edges(w);
    redisplay();
}

static void add_loop_release()
{
    if (pressed_kind == PICK_BEAD || pressed_kind == PICK_CYLINDER) {
        int saved_new = params.new_;
        // Held at 0 for the construct_unknot call only, then put back to the user's value.
        params.new_ = 0;
        Vector a1, a2, centre;
        double radius;
        int count;
        add_loop_frame(pressed_kind, pressed_index, a1, a2, centre, radius, count);
        undo_armed = 1;
        construct_unknot(count, a1, a2, centre, radius);
        params.new_ = saved_new;
    } else {
        print_message_text("Not implemented yet.\n");
    }
    redisplay();
}

static void flex_release()
{
    // Tests the current pick again, since repick_motion may have moved it to a bead that cannot
    // flex; the link is then left as it is.
    if (pick_kind == PICK_BEAD && can_flex_bead(pick_index)) {
        undo_armed = 1;
        flex_bead(pick_index);
        redisplay();
    }
}

// Every button but the left goes to the view's own mouse.
static void pass_to_trackball(int button, int state, int x, int y)
{
    set_motion(trackmouse_motion);
    trackmouse_mouse(button, state, x, y);
}

static bool bead_or_cylinder_picked()
{
    return pick_kind == PICK_BEAD || pick_kind == PICK_CYLINDER;
}

void edit_mouse(int button, int state, int x, int y)
{
    bool press = state == GLUT_DOWN;
    if (press) {
        // Picks at the press only. At the release the pick is what the motion callback last left,
        // and the tools rely on that.
        pick_bead_or_cylinder(x, y);
        pressed_index = pick_index;
        pressed_kind = pick_kind;
        press_x = x;
        press_y = y;
        press_snapshot_taken = false;
        // Done before any tool touches the beads, and for each button. If the save does not return
        // 1, release_block has nothing to load and lets the edit stand.
        if (prohibit_unsafe) {
            press_was_safe = configuration_is_safe();
            press_snapshot_taken = memory_save(PRESS_SNAPSHOT) == 1;
        }
    }
    if (button != GLUT_LEFT_BUTTON) {
        pick_kind = PICK_NOTHING;
        button_up = state;
        pass_to_trackball(button, state, x, y);
        return;
    }
    button_up = state;
    // A handle toggles its mark at the press, whatever the tool; the release only tidies up.
    if (pick_kind == PICK_HANDLE) {
        if (press) {
            if (pick_index >= 0 && pick_index < ncomps)
                comps[pick_index].flags ^= COMPONENT_FLAG_MARKED;
            set_motion(nullptr);
            redisplay();
        } else {
            release_block();
        }
        return;
    }
    if (pick_kind == PICK_NOTHING) {
        // Dragged off the pressed object: the gesture ends without its action.
        if (!press && pressed_kind != PICK_NOTHING) {
            release_block();
            return;
        }
        // A press on the background turns the view, and its release comes here too, so the
        // trackball sees both ends of the drag.
        pass_to_trackball(button, state, x, y);
        return;
    }
    switch (edit_tool) {
    case EDIT_TOOL_MOVE:
        if (!bead_or_cylinder_picked())
            break;
        set_motion(move_motion);
        begin_edit_drag(state);
        find_join_candidates();
        redisplay();
        if (!press) {
            // The join must come before release_block, which resets join_end_a and join_end_b to
            // -1.
            join_picked_ends();
            join_end_a = join_end_b = hover_bead = grabbed_bead = -1;
            release_block();
        }
        return;
    case EDIT_TOOL_DELETE:
        set_motion(pick_same_or_clear);
        redisplay();
        if (!press) {
            delete_release();
            release_block();
        }
        return;
    case EDIT_TOOL_SPLIT:
        set_motion(pick_same_or_clear);
        // Split takes cylinders only. Clearing both kinds at a press on a bead keeps the release
        // from acting.
        if (press && pick_kind != PICK_CYLINDER) {
            pick_kind = PICK_NOTHING;
            pressed_kind = PICK_NOTHING;
            redisplay();
        }
        if (!press) {
            split_release();
            release_block();
        }
        return;
    case EDIT_TOOL_ADD_LOOP:
        set_motion(empty_motion);
        if (!press) {
            add_loop_release();
            release_block();
        }
        return;
    case EDIT_TOOL_LENGTH:
        if (!bead_or_cylinder_picked())
            break;
        set_motion(stretch_motion);
        stretch_button(state);
        if (!press)
            release_block();
        return;
    case EDIT_TOOL_FLEX:
        if (pick_kind != PICK_BEAD)
            break;
        set_motion(repick_motion);
        if (!press)
            flex_release();
        // Leaves the switch so that the shared release below ends the gesture, after flex_release
        // has read the pick.
        break;
    case EDIT_TOOL_WORM_ANGLE:
        if (pick_kind != PICK_BEAD)
            return;
        set_motion(worm_angle_motion);
        worm_angle_button(state, x);
        return;
    case EDIT_TOOL_PULL:
    case EDIT_TOOL_PUSH:
    case EDIT_TOOL_GRAB:
        set_motion(grab_motion);
        grab_button(state, x, y);
        if (!press)
            release_block();
        return;
    default:
        break;
    }
    // Reached by flex and by tools whose pick did not suit them, so these gestures also end with
    // the state cleared.
    if (!press)
        release_block();
}

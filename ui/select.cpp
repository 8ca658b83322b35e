// `select`: labels and command lines per component number, the view's
// callbacks that show them under the mouse and run them on a click, and the
// lattice selection's callbacks.
#include "ui/select.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <string>

#include "knot/arena.h"
#include "render/trackball.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/edit_overlay.h"
#include "ui/modes.h"
#include "ui/picking.h"
#include "ui/text_objects.h"

// Turns mouse events in the view window into hover labels and command runs. A passive move picks
// what lies under the pointer and sets hover_component and pointer_outside; a press then either
// goes to the trackball or records pressed_component, and a release over that same component runs
// its action. Drags go back through the passive handler, so hover stays current while a button is
// held. Lattice selection shares the press and drag steps but picks beads and runs no command.
// set_selection chooses which set of handlers the view gets and edits the records.
SelectionAction* selection_action = nullptr;
int nselection_actions = 0;
int selection_mode = SELECTION_OFF;
int hover_component = -1;
int pressed_component = -1;
int pointer_outside = 1;

// The hover last drawn, so that a move within one component posts no further redraw on its
// account.
static int reported_hover = -1;
static int reported_lattice_kind = -108;  // the first event always redraws

static char* label_text = nullptr;
static int label_x = 0, label_y = 0;

// ---- the records ----

static void free_record(SelectionAction& record)
{
    free(record.action);
    free(record.text);
    record.action = record.text = nullptr;
}

// Empties the records but keeps the array and its count. The freed pointers are nulled by
// free_record, so a second call does no harm and later lookups find blank records.
void free_selection_actions()
{
    for (int i = 0; i < nselection_actions; ++i)
        free_record(selection_action[i]);
}

void allocation_selection_action()
{
    // Enough records means the labels survive. Growing drops them: with 50 records and maxcomps at
    // 100, the 50 old pairs are freed and 100 blank ones take their place.
    if (nselection_actions >= maxcomps)
        return;
    free_selection_actions();
    free(selection_action);
    selection_action = static_cast<SelectionAction*>(calloc((size_t)maxcomps, sizeof *selection_action));
    // After a failed allocation the count is 0, so record_of returns null for any index and the
    // array is not touched.
    nselection_actions = selection_action ? maxcomps : 0;
}

// The bounds check that lets callers pass hover_component while it is -1.
static const SelectionAction* record_of(int component)
{
    if (component < 0 || component >= nselection_actions)
        return nullptr;
    return &selection_action[component];
}

// ---- state ----

void clear_selection_state()
{
    selection_mode = SELECTION_OFF;
    hover_component = -1;
}

void reset_edit_pick_state()
{
    reset_pick_state();
    clear_selection_state();
}

void clear_selection_pointer()
{
    pointer_outside = 1;
    pressed_component = -1;
    reported_hover = -1;
    reported_lattice_kind = -108;
    set_pointer_label(nullptr, 0, 0);
}

const char* pointer_label(int& x, int& y)
{
    x = label_x;
    y = label_y;
    return label_text;
}

void set_pointer_label(const char* text, int x, int y)
{
    // An empty text counts as no label. The text objects are then handed label_text rather than
    // the argument, so they too get null in that case.
    set_string(&label_text, text && text[0] ? text : nullptr);
    label_x = x;
    label_y = y;
    txt_set_pointer_label(label_text, x, y);
}

// ---- selection on ----

void mouseMoveSelect(int x, int y)
{
    // Starts from "over nothing" and corrects it only for a cylinder pick, so a miss needs no
    // branch of its own.
    hover_component = -1;
    pointer_outside = 1;
    pick_bead_or_cylinder(x, y);
    set_pointer_label(nullptr, 0, 0);
    if (pick_kind == PICK_CYLINDER) {
        hover_component = component_of_bead(pick_index);
        pointer_outside = 0;
        const SelectionAction* record = record_of(hover_component);
        if (record && record->text) {
            set_pointer_label(record->text, x, y);
            post_window_redisplay(VIEW_WINDOW);  // the label follows the mouse
        }
    }
    // Catches the changes the label does not: moving from component 2 to one without text, or off
    // to -1, still redraws once.
    if (hover_component != reported_hover) {
        post_window_redisplay(VIEW_WINDOW);
        reported_hover = hover_component;
    }
}

// The view's own mouse outside anything selectable, and the press; true when
// the event is used up.
static bool selection_press(int button, int state, int x, int y)
{
    // pointer_outside comes from the last passive move, not from a pick made here, so the press is
    // judged by what was last hovered.
    if (pointer_outside) {
        trackmouse_mouse(button, state, x, y);
        return true;
    }
    if (state == GLUT_DOWN) {
        pressed_component = hover_component;
        return true;
    }
    // A release that began inside is left to the caller, which decides whether it was a click and
    // then calls end_selection_press.
    return false;
}

static void end_selection_press()
{
    pointer_outside = 1;
    pressed_component = hover_component = -1;
}

// The view's own drag outside; else the passive steps with the pointer kept
// inside. True when the drag has left the pressed component.
static bool selection_drag(void (*passive)(int, int), int x, int y)
{
    if (pointer_outside) {
        trackmouse_motion(x, y);
        return false;
    }
    passive(x, y);
    // The passive handler sets this to 1 when the drag runs off everything. Left so, the trackball
    // would take over in mid-press and the release would never reach the selection code.
    pointer_outside = 0;
    return hover_component != pressed_component;
}

void selection_mouse(int button, int state, int x, int y)
{
    if (selection_press(button, state, x, y))
        return;
    const SelectionAction* record = record_of(hover_component);
    // A click needs press and release on one real component; the test for >= 0 matters because
    // both indices are -1 when idle.
    if (hover_component >= 0 && hover_component == pressed_component && record &&
        record->action && record->action[0]) {
        // The line runs from a copy: it may replace or free the records.
        std::string line = record->action;
        if (!execute_command_line(line.data()))
            exit_program();
    }
    end_selection_press();
}

void selection_motion(int x, int y)
{
    // Pressing on 2 and dragging to 3 leaves hover at -1, so a release there runs nothing.
    // Dragging back onto 2 before the release sets hover to 2 again, and the click counts.
    if (selection_drag(mouseMoveSelect, x, y)) {  // leaving the pressed component cancels the click
        hover_component = -1;
        set_pointer_label(nullptr, 0, 0);
    }
}

// ---- lattice selection ----

void lattice_selection_passive(int x, int y)
{
    pointer_outside = 1;
    pick_bead_or_cylinder(x, y);
    if (pick_kind == PICK_BEAD) {
        pointer_outside = 0;
        tool_overlay = flex_preview_overlay;
    }
    if (pick_kind != reported_lattice_kind) {
        post_window_redisplay(VIEW_WINDOW);
        reported_lattice_kind = pick_kind;
    }
}

void lattice_selection_motion(int x, int y)
{
    // The lattice passive handler does not write hover_component, so the index copied at the press
    // normally still matches here.
    if (selection_drag(lattice_selection_passive, x, y))
        hover_component = -1;
}

void lattice_selection_mouse(int button, int state, int x, int y)
{
    if (!selection_press(button, state, x, y))
        end_selection_press();
}

// ---- the command ----

// Callbacks go to the view window only with graphics; the rest holds without.
static void install_selection_callbacks(unsigned slots, const ViewCallbacks& callbacks)
{
    if (graphics_up())
        install_view_callbacks(slots, callbacks);
}

static void selection_off()
{
    selection_mode = SELECTION_OFF;
    ViewCallbacks c;
    c.mouse = trackmouse_mouse;
    c.motion = trackmouse_motion;
    install_selection_callbacks(SLOT_PASSIVE_MOTION | SLOT_MOUSE | SLOT_MOTION, c);
    hover_component = -1;
    set_pointer_label(nullptr, 0, 0);
}

static void selection_on()
{
    // The records must exist before the handlers go in, since hovering looks them up at once.
    allocation_selection_action();
    set_pick_kinds("c");
    selection_mode = SELECTION_ON;
    ViewCallbacks c;
    c.passive_motion = mouseMoveSelect;
    c.motion = selection_motion;
    c.mouse = selection_mouse;
    install_selection_callbacks(SLOT_PASSIVE_MOTION | SLOT_MOUSE | SLOT_MOTION, c);
}

static void lattice_selection_on()
{
    overlays_on = 1;
    set_pick_kinds("bc");
    selection_mode = SELECTION_LATTICE;
    ViewCallbacks c;
    c.passive_motion = lattice_selection_passive;
    c.motion = lattice_selection_motion;
    c.mouse = lattice_selection_mouse;
    install_selection_callbacks(SLOT_PASSIVE_MOTION | SLOT_MOUSE | SLOT_MOTION, c);
}

// The caller must have checked that the index is in range and that text is not null; only a null
// action is handled here.
static void print_selection_record(int component)
{
    const SelectionAction& r = selection_action[component];
    print_message("Component #%d: text `%s', action `%s'\n", component, r.text,
                  r.action ? r.action : "");
}

// select action N [TEXT [ACTION]]
static void set_selection_action(const CommandWords& w)
{
    // Comes before the range test because the count is 0 until the first allocation, which would
    // reject each number.
    allocation_selection_action();
    int n = w.ints[1];
    if (n < 0 || n >= maxcomps || n >= nselection_actions) {
        print_error("!Bad value for component number");
        return;
    }
    if (w.count >= 3) {
        SelectionAction& r = selection_action[n];
        // Both strings are replaced together: giving only TEXT clears an earlier action instead of
        // keeping it.
        free_record(r);
        set_string(&r.text, w.words[3]);
        set_string(&r.action, w.count >= 4 ? w.words[4] : "");
    }
    if (!params.verbose || ncomps <= 0)
        return;
    if (w.count >= 2) {
        if (n < ncomps && selection_action[n].text)
            print_selection_record(n);
        return;
    }
    // With no number given, lists the labelled components that exist now; records kept for higher
    // numbers are passed over.
    for (int c = 0; c < ncomps && c < nselection_actions; ++c)
        if (selection_action[c].text)
            print_selection_record(c);
}

// select off | init | on | z | bfacf | action N [TEXT [ACTION]]
void set_selection(CommandWords& w)
{
    make_view_window_current();
    const char* word = w.words[1];
    // Order picks abbreviations: "o" is off, "i" init.
    if (is_abbrev(word, "off")) {
        selection_off();
    } else if (is_abbrev(word, "init")) {
        selection_off();
        free_selection_actions();
    } else if (is_abbrev(word, "on")) {
        selection_on();
    } else if (is_abbrev(word, "z")) {
        // Replaces the mouse handler alone; the selection mode, the pick kinds and the motion
        // handlers stay as they were.
        ViewCallbacks c;
        c.mouse = selection_mouse;
        install_selection_callbacks(SLOT_MOUSE, c);
    } else if (is_abbrev(word, "bfacf")) {
        lattice_selection_on();
    } else if (is_abbrev(word, "action")) {
        set_selection_action(w);
    } else {
        print_error("!Unknown option");
    }
}

// Component selection in the view window: a label and a command line per
// component number, the view's mouse callbacks that show and run them, and
// the lattice selection's callbacks.
#pragma once

// One per component number; both strings are heap copies owned here.
struct SelectionAction {
    char* action;  // run when the component is clicked; none or empty: nothing
    char* text;    // shown beside the mouse while it is over the component
};

constexpr int SELECTION_OFF = 0;
constexpr int SELECTION_LATTICE = 3;
constexpr int SELECTION_ON = 4;

extern SelectionAction* selection_action;  // none until first needed
extern int nselection_actions;
extern int selection_mode;
extern int hover_component;
extern int pressed_component;
extern int pointer_outside;  // the mouse is over nothing selectable: the view turns

// Grows the records to the component capacity, emptying them, when they are fewer.
void allocation_selection_action();
void free_selection_actions();

// `reset`: the pick and the selection mode and hover cleared.
void reset_edit_pick_state();
void clear_selection_state();
// `reset` with graphics: the press, the reports and the pointer label forgotten.
void clear_selection_pointer();

// The label at the mouse, none when hidden; x and y in GLUT's coordinates.
const char* pointer_label(int& x, int& y);
void set_pointer_label(const char* text, int x, int y);

// The view's callbacks of `select on` and `select bfacf`.
void mouseMoveSelect(int x, int y);
void selection_motion(int x, int y);
void selection_mouse(int button, int state, int x, int y);
void lattice_selection_passive(int x, int y);
void lattice_selection_motion(int x, int y);
void lattice_selection_mouse(int button, int state, int x, int y);

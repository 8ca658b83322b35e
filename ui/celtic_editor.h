// The Celtic editor: the view window's mode for designing knotwork on the
// grid, its drawing layers, pointer picking, mouse editing and keys.
#pragma once

struct InteractionModeRecord;

// What the pointer and the held keys leave for the next event.
struct CelticEditorFlags {
    unsigned char hovered_edge;   // the pointer is on a primary edge
    unsigned char hovered_spoke;  // the pointer is on a spoke
    unsigned char active_edit;    // 'a' or 'i' held: cells are picked whole
    unsigned char cell_info;      // 'i' held: a picked cell is listed
    unsigned char index_labels;   // 'I': cell and inner point numbers drawn
    unsigned char view_drag;      // a button other than the left is down
    int last_info_cell;           // the cell listed last
};
extern CelticEditorFlags celtic_editor;

// The mode's callbacks as the mode table takes them.
InteractionModeRecord celtic_mode_record();

void celtic_reshape(int width, int height);
void celtic_display();
void celtic_passive_motion(int x, int y);
void celtic_mouse(int button, int state, int x, int y);
void celtic_motion(int x, int y);
void celtic_keyboard(unsigned char key, int x, int y);
void celtic_keyboard_up(unsigned char key, int x, int y);
// One step of the path being traced, as the idle callback the 't' key sets.
void celtic_step_idle();

// The layers of the picture, each drawn in the model space of the view.
void celtic_draw_primary();
void celtic_draw_secondary();
void celtic_draw_tertiary();
void celtic_draw_breaklines();
void celtic_draw_centrelines();
void celtic_draw_interlace();
// Counts the nugatory crossings afresh (and the smallest path); with draw
// set, a marker at each.
void celtic_draw_nugatories(int draw);

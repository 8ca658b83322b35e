// The "Celtic knotting" page, the Sketch page's second subpanel: entering
// it lends the view window to the Celtic editor, leaving gives it back.
#pragma once

void celtic_panel_enter();
void celtic_panel_leave();
// The page's widgets, made on the first entry of a run.
void celtic_build_panel();

// The page's callbacks.
void celtic_panel_button(int code);
void celtic_create_grid(int code);  // 0 the regular grid, 1 the circular one
void celtic_regular_slider();
void celtic_circular_slider();
void celtic_copy_note(int old_value, int* value);

// While the page is entered (between celtic_panel_enter and _leave).
bool celtic_panel_entered();
// The view scale the editor had when it was left last; negative before.
double celtic_remembered_scale();

// The tangle calculator's view (interaction mode 4: the whole stack, one
// tangle per cell) and its control-panel page, a keypad of operators.
#pragma once

struct Tangle;
struct InteractionModeRecord;

// The value of the page's " N" slider: the integer "<-- create" makes.
extern int tangle_page_integer;

// The cell of the i-th tangle from the top among n in a W x H window: a
// k x k grid, k the rounded ceiling of sqrt(n); the top one bottom right,
// then leftwards and row by row upwards.
struct TangleCell {
    int x, y, width, height;
};
TangleCell tangle_grid_cell(int i, int n, int window_width, int window_height);

void tangle_calc_display_function();
void tangle_draw(Tangle* tangle, const char* label);
InteractionModeRecord tangle_calc_mode_record();

// The page's entry and exit, and its operator keys.
void tangle_calc_panel_enter();
void tangle_calc_panel_leave();
void tangle_calc_button(int letter);

void build_tangle_calculator_page();
void tangle_create_integer(int code);
// 0: the calculator page; otherwise the Welkarn page on subpanel 1 << code.
void welkarn_panel_tab_action(int code);

// The knot zoo: a grid of small knot pictures drawn cell by cell in the
// view's idle loop (mode 8), then a click on a cell loads that knot (mode 11).
#pragma once

struct InteractionModeRecord;

extern int zoo_info_text;  // show each knot's name while the zoo loads
extern int zoo_scissor;    // draw each cell through a scissored redisplay

// What a zoo holds: 0 catalogue knots by entry number, 1 torus knots by
// number, 2 the tangle analysis's knots.
enum : int { ZOO_CATALOGUE = 0, ZOO_TORUS = 1, ZOO_PICKER = 2 };
// The random pools: every catalogue entry and the first torus knots.
constexpr int ZOO_CATALOGUE_POOL = 384;
constexpr int ZOO_TORUS_POOL = 160;

// The cells of a window: each cell_width x cell_height, the knot drawn
// inside a margin on every side.
struct ZooLayout {
    int rows = 0, columns = 0;
    int cell_width = 0, cell_height = 0;
    int margin = 0;
    int inner_width = 0, inner_height = 0;
};
// The layout of a width x height window; border is `zooborder`, the margin
// a part of the smaller cell side.
ZooLayout zoo_layout(int width, int height, int rows, int columns, double border);
// Cell k's viewport (x, y from the bottom left, width, height): cells are
// filled row by row from the top left.
void zoo_cell_viewport(const ZooLayout& layout, int k, int viewport[4]);
// The cell under window point (x, y), y from the top; -1 outside the grid
// (the strips right of and below it) or on a cell past the first loaded ones.
int zoo_pick_cell(const ZooLayout& layout, int x, int y, int loaded);

// The zoo's grid and keys as `zoo` asks for them: N the first key (0 or
// less: random keys), A and B rows and columns by the count of numbers
// given. 0 after the complaint, with nothing changed.
int zoo_set_grid(int kind, int N, int A, int B, int count);
// Whether key is among the keys of the cells loaded so far.
bool zoo_has_key(int key);
// A key of the pool not loaded yet, uniformly: one draw for any fill.
// 0 once the pool is used up.
int zoo_random_key();
// The key of the next cell, random or the next in order, kept in the table.
int zoo_next_key();
int zoo_cell_key(int cell);  // 0 for a cell not loaded
int zoo_loaded_count();
int zoo_grid_size();

void zoo_start_catalogue(int N, int A, int B, int count);
void zoo_start_torus(int N, int A, int B, int count);
// The tangle analysis's zoo; refused while its picker is not there.
void zoo_start_picker(int N, int A, int B, int count);
// Loads a catalogue file for a cell, as the tangle analysis does for its knots.
int zoo_load_link(const char* name);

// The view's callbacks in the two modes.
void zoo_loading_idle();
void zoo_loading_mouse(int button, int state, int x, int y);
void zoo_pick_mouse(int button, int state, int x, int y);
void zoo_display();
// Modes 8 and 11 with their callbacks and the end that restores what the
// zoo changed; start-up fills them.
InteractionModeRecord zoo_loading_mode_record();
InteractionModeRecord zoo_picking_mode_record();

// What the zoo reaches of modules that come later; null does nothing (the
// picker kind is refused). The info text line of the view; the special
// displays' text overlays; the tangle analysis's handling of its knot N
// (mode 0 shows it in a cell, 1 takes it) and the values it sets next
// (0 A and B, 1 Z and V, 2 f1 and g1, 3 f2 and g2).
extern void (*set_info_text_hook)(int on, const char* text);
extern void (*draw_special_overlays_hook)();
extern void (*welkarn_zoo_pick_hook)(int key, int mode);
extern int (*welkarn_zoo_target_hook)();
// The name a picker cell shows, when its fill sets one (else its number);
// cleared before each fill.
constexpr int ZOO_CAPTION_SIZE = 128;
extern char zoo_picker_caption[ZOO_CAPTION_SIZE];

// Tangle holders: four open ends of the link that frame a square where a
// tangle can be placed, their frames, the cube and the mouse selection.
#pragma once
#include <cstdint>
#include "knot/vector.h"

struct CommandWords;

constexpr int MAX_TANGLE_HOLDERS = 30;

// bead[0..3] at the north-east, north-west, south-west and south-east
// corners; u east, v north, w = u x v (reversed when mirrored).
struct TangleHolder {
    int32_t bead[4];
    int32_t mirrored;  // 1 left-handed
    int32_t valid;     // the frame was computed from the current beads
    double size;       // half the diagonal of the frame
    double mass;
    Vector centre;
    Vector u, v, w;
};

// Filled from index 0 without gaps. The knot file keeps their bead numbers
// through bead edits; read them through tholder_sync first.
extern TangleHolder tangle_holders[MAX_TANGLE_HOLDERS];
extern int nholders;
extern unsigned char holder_selecting;  // 1 while mode 12 runs

void cmd_tholder(CommandWords& w);

// Takes the bead numbers the bead code renumbered, and the holders a load
// appended; returns nholders.
int tholder_sync();
// Writes the table's bead numbers back to the knot file's store.
void tholder_publish();

// 1 when the holder's beads are open ends and its frame was computed.
int tholder_make_frame(TangleHolder* h);
// flag 0: frames of the holders not yet valid; else every frame. Stops at
// the first failure; returns 1 when all succeeded.
int tholder_check_all(int flag);
void tholder_embed(double size);
int tholder_of_bead(int n);
// Adds a holder as `tholder a b c d [L]` does; 1 on success.
int tholder_add(int a, int b, int c, int d, int mirrored);
void tholder_select_start();
void tholder_select_exit();
void tholder_select_mouse(int button, int state, int x, int y);
// count is the number of words after "cube" (0..3) that n, b, c came from.
void tholder_cube(int count, int n, double b, double c);
void tholder_current();

// Forgets every holder (after an installation or a template load).
void tangle_holders_clear();
// For drawing: the number of holders, and one's centre, size and u, v, w.
int tangle_holder_count();
void tangle_holder_frame(int k, Vector& centre, double& size, Vector axes[3]);
// The knot-file load finished; holders_before is how many of the table's
// holders the load kept (0 for a load into an empty link).
void tholder_after_load(int holders_before);

// Tangle holders: the table, frames, the cube and the mouse selection.
#include "tangle/holders.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"

TangleHolder tangle_holders[MAX_TANGLE_HOLDERS];
int nholders = 0;
unsigned char holder_selecting = 0;

static void not_yet()
{
    print_error("!command `%s' is not available in this build", "tholder");
}

void cmd_tholder(CommandWords&) { not_yet(); }
int tholder_sync() { return nholders; }
void tholder_publish() {}
int tholder_make_frame(TangleHolder*) { not_yet(); return 0; }
int tholder_check_all(int) { return nholders == 0; }
void tholder_embed(double) { not_yet(); }
int tholder_of_bead(int) { return -1; }
int tholder_add(int, int, int, int, int) { not_yet(); return 0; }
void tholder_select_start() { not_yet(); }
void tholder_select_exit() { not_yet(); }
void tholder_select_mouse(int, int, int, int) {}
void tholder_cube(int, int, double, double) { not_yet(); }
void tholder_current() { not_yet(); }
void tangle_holders_clear() { nholders = 0; }
int tangle_holder_count() { return nholders; }
void tangle_holder_frame(int, Vector& centre, double& size, Vector axes[3])
{
    centre = Vector{0, 0, 0};
    size = 0;
    axes[0] = axes[1] = axes[2] = Vector{0, 0, 0};
}
void tholder_after_load(int) {}

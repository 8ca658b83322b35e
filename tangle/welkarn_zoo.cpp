// The Welkarn zoo: what "Load Zoo", "Find Now", the zoo pages and a pick do.
#include "tangle/welkarn_zoo.h"

#include "runtime/messages.h"

int welkarn_zoo_size = 5;
int welkarn_zoo_kind = 1;
double welkarn_zoo_tube_scale = 0.35;
double welkarn_zoo_tube_radius = 0.4;
int welkarn_zoo_offsets[4] = {0, 0, 0, 0};
int welkarn_zoo_type = 0;
int welkarn_conway_target = 0;
PanelObject* welkarn_zoo_prev_button = nullptr;
PanelObject* welkarn_zoo_next_button = nullptr;

static void not_yet()
{
    print_error("!command `zoo' is not available in this build");
}

void welkarn_load_zoo(int) { not_yet(); }
void welkarn_zoo_page(int) { not_yet(); }
void welkarn_zoo_pick(int, int) { not_yet(); }
void welkarn_list_pick(int, int) { not_yet(); }
void welkarn_zoo_step(int) { not_yet(); }
void welkarn_zoo_kind_changed() { not_yet(); }
void welkarn_zoo_setup() {}

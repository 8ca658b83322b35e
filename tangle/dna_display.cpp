// The looping model's display state, drawing, pages and DNAL section.
#include "tangle/dna_display.h"

int dna_display_flags = 1;
double dna_cone_height = 1;
int dna_cone_slices = 16;
int dna_cone_stacks = 10;
double dna_fan_height = 1;
double dna_label_offset = 0.7;
double dna_vscale = 1;
int dna_label_font = 1;
int dna_save_level = 0;

void dna_set_display_flags(int flags) { dna_display_flags = flags; }
void dna_zones_changed() {}
void dna_redisplay_view() {}
void dna_draw_model() {}
void dna_status_label() {}
void dna_panel_action(int) {}
void dna_search_panel() {}
void dna_display_panel() {}
void dna_write_guipref(FILE*) {}
void dna_model_replaced() {}
void dna_read_DNAL_payload(const unsigned char*, int) {}
void dna_write_DNAL(FILE*) {}
void dna_display_setup() {}
void dna_display_reset() {}

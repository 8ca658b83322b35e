// The looping model's drawing over the knot, its status label, the two CONS
// pages that drive it, its line of the GUI preference memo, and the DNAL
// section of knot files.
#pragma once
#include <cstdio>

// Display flags, one bit per item drawn (`ldna draw`, the "Show:" toggles).
constexpr int DNA_SHOW_ARCS = 1;
constexpr int DNA_SHOW_POINTS = 2;
constexpr int DNA_SHOW_VECTORS = 4;
constexpr int DNA_SHOW_CONES = 8;
constexpr int DNA_SHOW_FANS = 16;
constexpr int DNA_SHOW_ZONES = 32;
constexpr int DNA_SHOW_PERPS = 64;
constexpr int DNA_SHOW_CHORDS = 128;
constexpr int DNA_SHOW_TEXT = 256;

extern int dna_display_flags;   // 1
extern double dna_cone_height;  // 1, in R
extern int dna_cone_slices;     // 16
extern int dna_cone_stacks;     // 10
extern double dna_fan_height;   // 1, in R
extern double dna_label_offset; // 0.7
extern double dna_vscale;       // 1
extern int dna_label_font;      // 1 Helvetica, 2 Helvetica (sm), 4 Times, 8 Other

// `ldna draw FLAGS`: the flags, the knot drawn as tubes when bit 0 is set
// (nothing otherwise), and the view redisplayed.
void dna_set_display_flags(int flags);
// The closest arc distance changed: the zone caps are rebuilt on next use,
// and the view redisplayed while zones are shown.
void dna_zones_changed();
// Redisplays the view window, when there is one.
void dna_redisplay_view();

// Per frame, while the display flags are non-zero (after the knot).
void dna_draw_model();
// Shows or hides the status label after the model or the flags changed.
void dna_status_label();

// The action buttons of the two pages (codes 1-5, 102-110); the results
// module fetches a knot through it as well.
void dna_panel_action(int code);
// The two pages of panel "CONS": subpanel 2 (search), subpanel 4 (display).
void dna_search_panel();
void dna_display_panel();

// The GUI preference memo's line: "ldna draw FLAGS" unless the flags are 1.
void dna_write_guipref(FILE* file);

// A search, a read, `remake` or `reset` replaced the model: the DNAL section
// of the last load is no longer written back by the next save.
void dna_model_replaced();

// The knot-file reader's hand-over of a checked DNAL payload (104, 108 or
// 128 bytes); a null payload is a section of another length, already
// reported and skipped.
void dna_read_DNAL_payload(const unsigned char* payload, int length);
// The writer's: the model's section while a solution is found, else the
// section of the last load as it was read, else nothing.
void dna_write_DNAL(FILE* file);
// Start-up: the knot-file, preference, page and reset hooks.
void dna_display_setup();
// `reset`: flags 1 and the loaded section forgotten.
void dna_display_reset();

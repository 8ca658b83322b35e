// Moving knots between the link and the lattice engine: embedding, loading,
// write-back, NEWS walks, the lattice image, regions, the small reports, the
// site display and the markers of the lattice scans.
#pragma once
#include <cstddef>

#include "knot/vector.h"

struct LatticeKnot;
struct LatticeEdge;

// ---- settings the bfacf command owns and these routines read ----
// Defined in clk_load_settings.cpp so the loaders, the site display and the
// panel page link without the command; the command sets and resets them.
extern int bfacf_equilateral;         // write-back: a bead per vertex (1) or per corner (0)
extern int bfacf_show_bits;           // 1 knot, 2 occupied, 4 empty, 8 length, 16 R of G, 32 ACN
extern IntVector bfacf_show_box[2];   // sites drawn as points, knot coordinates
extern double bfacf_occupied_colour[3];
extern double bfacf_empty_colour[3];
extern IntVector bfacf_fill_offset;   // added to fill, clear and box regions
extern int bfacf_energy_filtering;    // copied into clkp->energy
extern double bfacf_nap;              // seconds after each idle batch (when > 0)
extern int bfacf_plot_kind;           // 1 nothing, 2 length, 4 R of G, 8 ACN, ... 128
extern int bfacf_auto_centre;         // run "centre" after write-back
extern double bfacf_jitter;           // jitter_beads amplitude after write-back (when > 0)
// The name the fallback loader recorded last; empty until then.
extern char clk_last_knot_name[256];

// Values the bfacf command's init gives the settings above.
void reset_bfacf_load_settings();
// Cylinders and beads for a smooth or undrawn knot, thin enough to show the
// lattice steps.
void use_lattice_knot_mode();

// ---- the link and the engine ----
// Turns the current link into lattice walks in place; false with no
// component or when the bead list fills up.
bool clk_embed_knot();
// A new lattice knot from a link whose consecutive beads are lattice
// neighbours; null after a message. The caller makes it clkp.
LatticeKnot* clk_load_link();
// A knot is loaded and, under the pivot method, has one component; false
// after the message saying which is not so.
bool bfacf_knot_usable(const LatticeKnot* clk);
// Replaces the link by the lattice knot (clkp when clk is null).
void clk_write_to_link(LatticeKnot* clk);

// ---- NEWS walks ----
// Loads a NEWS string into the link, then runs "centre", "trans to
// lattice" and "bfacf load"; false, with the link unchanged, when refused.
bool news_string_load(const char* text);
// The news option: word2 may be null.
void bfacf_news(const char* word, const char* word2);
// The raw NEWS string of clk (one letter per edge, component after
// component); false and an empty buffer without a knot or when it does not
// fit.
bool clk_news_string(const LatticeKnot* clk, char* buffer, size_t size);
// With clkp, its NEWS string in canonical form (achiral: mirror images too);
// without, an empty buffer and false. Until a canonicaliser is installed the
// raw string is given.
bool clk_canonical_news(char* buffer, size_t size, int achiral);
extern bool (*news_canonical_form_hook)(char* buffer, size_t size, int achiral);

// ---- the site lattice ----
// Writes value into every site of lo..hi (knot coordinates, moved by
// clkp's origin), clipped to the lattice. Nothing without clkp.
void lattice_fill_box(const IntVector& lo, const IntVector& hi, unsigned char value);
// The image option: count is the number of words after "image" (0: no
// file name); a and b are the optional z numbers.
bool lattice_fill_image(const char* file, int a, int b, int count);
// Reads an RGB image, rows bottom-up, three bytes per pixel, malloc'd;
// null on failure. Set by the app (the image reader lives above).
extern unsigned char* (*lattice_image_reader_hook)(const char* path, int* width, int* height);
// A region option: ints[1..] are the numbers after the option word and
// count the number of words including the option word.
bool bfacf_parse_region(const char* option, IntVector& lo, IntVector& hi, const int* ints, int count);

// ---- reports ----
void bfacf_info(const LatticeKnot* clk);
void bfacf_test_dump(const LatticeKnot* clk);

// ---- display ----
// Sites of the show box as GL points by show bits 2 and 4; reached through
// bfacf_draw_marked_sites_hook.
void bfacf_draw_marked_sites();
// The GL side of the site display (set by the app; null without graphics).
extern void (*clk_draw_site_points_hook)(const IntVector* points, int count, const double colour[3]);

// ---- scan callbacks ----
void tclasp_marker(const IntVector& site1, const IntVector& site2);
void parsite_marker(const LatticeEdge* e1, const LatticeEdge* e2);
void recombo_site_label(const LatticeEdge* e1, const LatticeEdge* e2);
void bfacf_list_site(const LatticeEdge* e1, const LatticeEdge* e2);
void orient_site_once(const LatticeEdge* e1, const LatticeEdge* e2);
void bfacf_orient_site();
// The recombination site scan and the arc separation of a pair; null until
// the recombination module is built (then the orient word finds no site
// and labels read "inf").
extern int (*recombo_scan_sites_hook)(void (*callback)(const LatticeEdge*, const LatticeEdge*));
extern int (*clk_arc_separation_hook)(const LatticeEdge* e1, const LatticeEdge* e2);
// Scenery placement from the lattice floor (render sets it).
extern void (*clk_scenery_add_eobj_at_hook)(const char* name, const Vector& point);
extern void (*clk_txt_save_state_hook)(int save);

// ---- fallback coordinate loader ----
bool clk_load_coords_fallback(const char* name);

// ---- the panel page (ui sets these; null without graphics) ----
extern void (*bfacf_build_panel_hook)();
extern void (*bfacf_update_z_widgets_hook)();
extern void (*bfacf_apply_show_hook)();
extern void (*bfacf_plot_report_hook)();
// Call the hooks above when set.
void bfacf_build_panel();
void bfacf_update_z_widgets();
void bfacf_apply_show();
void bfacf_plot_report();

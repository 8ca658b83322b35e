// Strand passage on the lattice knot: tight clasps (two hooked U-turns,
// passed by straightening both) and parallel sites (one strand wrapped
// around a detour of its neighbour).
#pragma once
#include "knot/vector.h"

struct LatticeKnot;
struct LatticeComponent;
struct LatticeEdge;

// The edge whose U-turn hooks into e's; null when e's U-turn has none.
LatticeEdge* find_tclasp_partner(const LatticeKnot* clk, const LatticeEdge* e);
// The parallel edge two sites away across free room; null when none.
LatticeEdge* find_parsite_partner(const LatticeKnot* clk, const LatticeEdge* e);

// Each clasp once, with the start sites of both middle edges (lattice
// coordinates); callback may be null.
int scan_tclasp_sites(const LatticeKnot* clk, void (*callback)(const IntVector& a, const IntVector& b));
// Every edge with a parallel-site partner; callback may be null.
int scan_parsite_sites(const LatticeKnot* clk, void (*callback)(const LatticeEdge* e, const LatticeEdge* f));

// A passage at a clasp or site chosen from a random start in every
// component; false when none was made.
bool tclasp_pass_random(LatticeKnot* clk);
bool bfacf_parsite_pass(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
bool parsite_pass_random(LatticeKnot* clk);

// B becomes A's successor; A's increment, direction and start site follow.
void clk_link_edges(LatticeKnot* clk, LatticeEdge* a, LatticeEdge* b);
// One line on standard output: the edge, its links and four link checks.
void print_edge_trace(const char* label, const LatticeEdge* e);

// The tclasp and parsites options of the bfacf command: count is the
// number of words after "bfacf", word the one after the option, next the
// one after that and k its number (0 when absent).
void bfacf_tclasp_option(int count, const char* word, const char* next, int k);
void bfacf_parsites_option(int count, const char* word, const char* next, int k);

// The scenery and text group of the scan markers (235,255,122).
constexpr int CLK_MARKER_GROUP = 235 * 65536 + 255 * 256 + 122;

// Set by the app: deletes the scenery and text objects of a group, and plays
// a note while music is on. Null: nothing happens.
extern void (*clk_delete_marker_group_hook)(int group, bool text_too);
extern void (*bfacf_play_note_hook)(int note, int velocity);

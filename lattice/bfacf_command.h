// Settings of the bfacf command that the panel page and the loaders read
// (the rest sit in clk_load.h, clk_methods.h and bfacf_search.h).
#pragma once

// Set by options that erase knot sites: the knot is marked again before
// the next moves.
extern int bfacf_refill_needed;
extern int bfacf_stop_at_target;  // "stop when target is reached"
extern int bfacf_wall_x;
extern char* bfacf_wall_action;
extern int bfacf_curbs[6];  // x, y, z low, then high; 1123123 = none
extern char* tclasp_command;
extern char* parsite_command;
extern int recombo_limiting, recombo_direct;
extern int recombo_min_distance, recombo_max_distance;  // max 0: no maximum

// Jitters the written-back beads (construction sets it).
extern void (*bfacf_jitter_hook)(double amplitude);
// Pushes one value onto the strip chart; null until the chart is built.
extern void (*bfacf_plot_push_hook)(double value);

// The value the strip chart plots for bfacf_plot_kind.
double bfacf_plot_value();
// Direction changes along every ring of the engine's knot; 0 without one.
int bfacf_count_sticks();

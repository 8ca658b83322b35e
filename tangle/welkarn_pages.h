// The Welkarn control-panel pages (Dyna, R, X and the examples, subpanels
// 2, 4, 8 and 16 of page 9): their widgets, bound values and callbacks, the
// relaxation choices of the Dyna page and the Welkarn preference lines.
#pragma once
#include <cstdio>

struct PanelObject;

// The Dyna page's relaxation parameters: inside and outside the sphere.
extern double welkarn_dyna_inside_hooke, welkarn_dyna_inside_charge;
extern double welkarn_dyna_outside_hooke, welkarn_dyna_outside_charge;
// "relax inside", "relax outside", "relax all": 1 while that relaxation runs.
extern int welkarn_dyna_states[3];
// The X page's "dist graph" radio: 1 2D, 2 3D.
extern int welkarn_dist_graph;
extern int welkarn_switch_to_x_on_load;
extern int welkarn_examples_per_row;

// The Dyna page's " radius" slider; null before the page is built.
extern PanelObject* welkarn_radius_slider;

// Example buttons: 0-9 reaction paths, 10-39 neighbourhoods, 40-62 shortest paths.
constexpr int WELKARN_EXAMPLES = 63;
// The button text of example n and the file it loads; false for n out of range.
bool welkarn_example_file(int n, const char** name, char* file, int size);
// The example buttons in creation order; null before the page is built.
extern PanelObject* welkarn_example_buttons[WELKARN_EXAMPLES];

// The page builders; each builds its page once, and only with graphics.
void welkarn_dyna_panel();
void welkarn_r_panel();
void welkarn_x_panel();
void welkarn_examples_panel();
void set_welkarn_variant(int variant);

// Callbacks.
void welkarn_dyna_masses(int code);  // 0 inside, 1 outside, 2 all off, 3 relax all
void welkarn_dyna_inside_params();
void welkarn_dyna_outside_params();
void welkarn_random();
void welkarn_filter_f2g2_changed();
void welkarn_auto_radius_changed();
void welkarn_radius_changed();
void welkarn_example_load(int n);
void welkarn_toggle_nodes();
// The dist graph radio: keeps the reaction-path requests' 2D flag in step.
void welkarn_dist_graph_changed();

// The Welkarn lines of "guipref.qvs", each only when it differs from the default.
void welkarn_write_guipref(FILE* file);
// guipref Welkarn zoo SIZE MODE | tube . . SCALE RADIUS | 3drpath CHOICE
void welkarn_guipref(const char* word, int int3, int int4, double real3, double real4);

// Fills the page slots, the solver's page hook and the preference hooks.
void welkarn_pages_install();

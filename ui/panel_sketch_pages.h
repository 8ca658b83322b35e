// The Sketch page (sketch mode's buttons, turning and mirroring the
// drawing), the 4D page (spin, projection and scene of four-dimensional
// knots) and the Lorenz page's sliders.
#pragma once

// One-time builders; app/hooks.cpp gives them to the page callbacks.
void build_sketch_page();
void build_4d_page();
void build_lorenz_sliders();

// 0-2 turn the link 90 degrees about x, y, z; 3-5 by -90; 6-8 mirror in x,
// y, z; 9 mirror in a random plane through the origin.
void sketch_rotate_reflect(int code);
// SKETCH on subpanel 1 << code.
void sketch_subpanel_switch(int code);

// Sketch mode's operations and switches as the page's buttons reach them;
// sketch mode fills them. A null operation makes its button do nothing; a
// null switch binds its widget to a placeholder no one reads.
struct SketchPageHooks {
    void (*delete_all_sketch)();
    void (*delete_last_sketch_bead)();
    void (*finish_sketch)();
    void (*toggle_backdrop)();
    void (*complete_sketch_component)(int closed);
    int* backdrop_button;  // the backdrop toggle's state
    int* auto_splitting;   // " enable auto splitting", off at start
};
extern SketchPageHooks sketch_page_hooks;

// The 4D page's callbacks, null (nothing happens) until the
// four-dimension module sets them; its run toggle goes through
// toggle_spin_run_hook of ui/panel_main_page.h.
extern void (*apply_spin_angles_hook)();
extern void (*respin_and_redraw_hook)();
extern void (*spin_latitude_changed_hook)();

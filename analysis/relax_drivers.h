// What runs the relaxation step: the foreground loops, the idle callbacks of
// the relaxing modes, rmsgo until a distance is reached, and snaff's trace
// image.
#pragma once

extern int relax_steps_left;  // -1 after the bead limit stopped a run
extern int relax_bead_limit;  // with graphics, more beads do not relax
extern double frame_interval; // least seconds between two paced steps
extern double last_step_time; // -1022 after `go N limit F`: the first paced step runs at once
extern double rmsgo_next_check;
extern int dbeads_explained;

// The idle-driven forms: N steps, one per idle event (N below 1 stops them).
void start_relaxation(int n);
// max(n, 1) steps at once, redrawing every dstep steps with graphics.
void relax_iterations(int n);
// Up to max(n, 1) steps, stopping after the first step that ends more than
// the given seconds after the start.
void relax_until_time(int n, double seconds);
// With graphics and more beads than the limit: says so, stops every
// relaxation and gives true.
bool relax_bead_limit_exceeded();
// The idle callbacks of the relaxing modes 1 and 13 (mode 13 paces itself
// to one step every frame_interval seconds).
void relax_idle_callback();
void relax_idle_callback_limited();
// The panel's "go" toggle, after it flipped relaxing, and its "dbeads" button.
void go_button(int n);
void dbeads_button();
// Root of the summed squared distances of the beads from their saved
// positions (not divided by the bead count).
double rms_distance_to_saved();

// What the drivers call of the floors above; null while this build lacks it.
extern void (*set_interaction_mode_hook)(int mode);  // 0 normal, 1 relaxing, 13 paced
extern void (*draw_control_panel_hook)();            // draws the panel now, view current after
extern void (*view_display_hook)();                  // the view's current display function, now
extern int (*interrupt_requested_hook)();            // the user asked to stop a long job

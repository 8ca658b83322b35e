// What runs the relaxation step: the foreground loops, the idle callbacks of
// the relaxing modes, rmsgo until a distance is reached, and snaff's trace
// image.
#pragma once

extern int relax_steps_left;  // -1 after the bead limit stopped a run
extern int relax_bead_limit;  // with graphics, more beads do not relax
extern double frame_interval; // least seconds between two paced steps
extern double last_step_time;

void start_relaxation(int n);
void relax_iterations(int n);
void relax_until_time(int n, double seconds);
bool relax_bead_limit_exceeded();
void relax_idle_callback();
void relax_idle_callback_limited();
void go_button(int n);
void dbeads_button();
double rms_distance_to_saved();

// What the Display settings page shares: the widgets' own copies of the
// accumulation values, and the switch of its perspective-only controls.
#pragma once

// The accumulation switch and its weights as the page shows them.
extern int accumulation_switch;
extern double accumulation_decay, accumulation_accum, accumulation_return;
extern double accumulation_depth;
// Clears the accumulation buffer when the switch changes; none in this build.
extern void (*accum_clear_hook)();

// The FOV and Distance sliders and the coupling choice count only in
// perspective; the projections switch them (0 dims them).
void enable_perspective_controls(int enabled);

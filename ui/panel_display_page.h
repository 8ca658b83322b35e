// What the Display settings page shares: the switch of its perspective-only
// controls. Its accumulation widgets show the accumulation module's values.
#pragma once

// The FOV and Distance sliders and the coupling choice count only in
// perspective; the projections switch them (0 dims them).
void enable_perspective_controls(int enabled);

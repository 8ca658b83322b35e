// The 4D page's callbacks: angles from the sliders, a rebuild after a colour
// or eye change, the latitude band and the movie's run toggle.
#pragma once

void apply_spin_angles();
void respin_and_redraw();
void spin_latitude_changed();
void toggle_spin_run();
// The page's "Reset": 1 zeroes the increments, 0 the angles.
void reset_spin(int increments);
// Quads of latitude centre - range .. centre + range visible, the rest hidden.
void set_spin_latitude_band(double centre, double range);

// Installs the idle command (null clears it); start-up sets it.
extern void (*four_d_idle_command_hook)(const char* line);

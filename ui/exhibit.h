// The exhibit mode's part in the interface: what timed commands and the demo
// sequencer ask of the windows during an unattended show.
#pragma once

// Clears the two user-activity flags of the exhibit mode; every timed command
// calls it in exhibit mode.
void exhibit_clear_activity();
// Called once per timed command in exhibit mode.
void exhibit_step_hook();
// Console output and the command window's drawing off, then the control-panel
// and command windows destroyed (destroy != 0) or iconified, the view current.
void close_control_windows(int destroy);

// The exhibit mode's part in the interface: the `exhibit` and `identify`
// commands, and what timed commands and the demo sequencer ask of the
// windows during an unattended show.
#pragma once
#include <string>

// `exhibit fullscreen 0` keeps the show out of full screen.
extern bool exhibit_no_fullscreen;

// Clears the two user-activity flags of the exhibit mode; every timed command
// calls it in exhibit mode.
void exhibit_clear_activity();
// Either user-activity flag is set.
bool exhibit_activity();
// Called once per timed command in exhibit mode and once per relaxation step.
void exhibit_step_hook();
// Console output and the command window's drawing off, then the control-panel
// and command windows destroyed (destroy != 0) or iconified, the view current.
void close_control_windows(int destroy);

// "construct identify" and the words, each one argument of that line again:
// a word holding a blank, ";" or "%", or an empty one, goes in double quotes.
// False, and the line untouched, for a word holding a double quote, which
// no form of the line keeps whole.
bool identify_command_line(const char* const* words, int count, std::string& line);

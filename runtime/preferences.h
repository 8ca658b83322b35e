// The user's preferences folder and its memo scripts.
#pragma once

// The preferences folder, or none when it is not known.
const char* preferences_folder();
// True when HOME/.Quorvane exists afterwards (made private to the user).
bool open_preferences_folder();
// Finds the folder and runs the user's "pref.qvs" (and, with graphics, the memo scripts).
void load_preferences();

// `special` and `show`: which display extras are on (special_mode). The
// drawing of each extra lives with its own module.
#pragma once

// One word: "?" prints the mode; "+", "-", "!" or "~" before a name adds,
// removes or flips its bit; a plain name makes its bit the only one.
void special_command(const char* word);

// The number every `cons lsys` line carries after its form word, and the
// L-system constructor checks before anything else, with the form words and
// flag bits of those lines: both sides build from this one header.
#pragma once

inline constexpr int lsystem_guard = 81427;
// Form words other than the flag word of an L-system.
inline constexpr int lsystem_form_lattice = 4;
inline constexpr int lsystem_form_anewsud = 8;
// Bits of the flag word: the rules come through the rules file; Debug is on.
inline constexpr int lsystem_flag_two_pass = 1;
inline constexpr int lsystem_flag_debug = 2;

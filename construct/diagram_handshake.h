// The number the `diagram` command sends its constructor and the
// constructor checks first, so a stray program of the same name is refused;
// and the bits of the flags word that follows it.
#pragma once

inline constexpr int diagram_handshake = 51966;
inline constexpr int diagram_flag_relax = 1;   // relax the new knot
inline constexpr int diagram_flag_align = 2;   // centre it and fit it to size
inline constexpr int diagram_flag_report = 4;  // say how many crossings it has

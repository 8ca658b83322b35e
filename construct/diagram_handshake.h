// The number the `diagram` command sends its constructor and the
// constructor checks first, so a stray program of the same name is refused.
#pragma once

inline constexpr int diagram_handshake = 51966;

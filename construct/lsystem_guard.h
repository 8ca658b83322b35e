// The number every `cons lsys` line carries after its form word, and the
// L-system constructor checks before anything else: both sides build from
// this one header.
#pragma once

inline constexpr int lsystem_guard = 81427;

// The word of optional display extras drawn around the link.
#pragma once
#include <cstdint>

// Bit 26: the STL space bounds.
constexpr uint32_t SPECIAL_STL_BOUNDS = 0x4000000;

extern uint32_t special_mode;  // 0 at start: no extras

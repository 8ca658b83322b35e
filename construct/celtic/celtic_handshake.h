// The number the designer passes to the grid constructor program and the
// program checks first: both sides build from this one header.
#pragma once

constexpr int CELTIC_HANDSHAKE_BASE = 48250000;
constexpr int CELTIC_GRID_VERSION = 2;
constexpr int CELTIC_HANDSHAKE = CELTIC_HANDSHAKE_BASE + CELTIC_GRID_VERSION;

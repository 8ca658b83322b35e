// The switches of the display extras drawn around the link, and the
// backdrop picture's scale. The extras' drawing joins these with its module.
#pragma once

// One bit per extra; bits 0-12 are the Main page's show boxes (labels,
// axes, grid, orientation, attitude, tholders, energy, euler, acn, rog,
// sphere, backdrop, scenery).
extern int special_mode;
// Bit 26: the STL space bounds.
constexpr int SPECIAL_STL_BOUNDS = 0x4000000;
// The scale of the backdrop picture; the DemoB page's slider sets it.
extern double backdrop_scale;
